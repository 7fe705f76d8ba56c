#pragma once

#include "catalogue/packettext.h"
#include "catalogue/rowtable.h"

#include <QByteArrayView>

#include <optional>

namespace lancador {

// The one-pass reader: reads the rows straight from the file's bytes, past any byte order mark,
// decoding each value it keeps as it goes. encoding is the one chosen for the bytes, UTF-8 (the
// bytes are then known to be valid UTF-8) or Windows-1252. Gives nothing when the packet holds
// anything it leaves to the full XML parser (comments, DOCTYPE, unusual layout or references, and
// every fault); when it gives rows they are the rows the XML parser's reader gives.
std::optional<RowTable> scanPacketText(QByteArrayView text, PacketEncoding encoding);

} // namespace lancador
