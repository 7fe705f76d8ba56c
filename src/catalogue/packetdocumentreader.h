#pragma once

#include "catalogue/datapacket.h"

#include <QByteArray>

namespace lancador {

// Reads a data packet already decoded to UTF-8 through the full XML parser and its document tree.
// When the XML itself is malformed, the result gives the fault's byte offset in this text and its
// line and column, counted in the same text. The text is released once it is parsed.
DataPacketResult readPacketDocument(QByteArray utf8);

} // namespace lancador
