#pragma once

#include "catalogue/datapacket.h"
#include "catalogue/packettext.h"

#include <QByteArray>

namespace lancador {

// Reads a data packet through the full XML parser and its document tree: the bytes are decoded
// once, in the encoding chosen for them, into the buffer the parser works in. When the XML itself
// is malformed, the result gives the fault's byte offset in the decoded text and its line and
// column, counted in the bytes, which the parser leaves as they are. The bytes are released once
// the text is parsed.
DataPacketResult readPacketDocument(QByteArray bytes, const PacketTextEncoding& encoding);

} // namespace lancador
