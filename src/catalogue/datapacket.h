#pragma once

// Reading a client data set's XML data packet (the activity catalogue) into rows. The parts:
// packettext.h chooses the encoding and decodes, fieldvalues.h reads typed values, rowtable.h
// holds the rows; packetscanner.h and packetdocumentreader.h are the two readers this entry
// chooses between.

#include "catalogue/fieldvalues.h"
#include "catalogue/packettext.h"
#include "catalogue/rowtable.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace lancador {

// What reading a data packet gave: the rows, or an error message ready for the error dialog
// (the data set's name is added by the caller).
struct DataPacketResult {
    std::optional<RowTable> table;
    QString error;
    // When the XML itself is malformed: the byte offset of the fault in the UTF-8 text the reader
    // parsed, and where that is, "line L, column C" (see describePacketPosition).
    std::optional<qsizetype> xmlErrorOffset;
    QString xmlErrorPosition;
};

// Reads a client data set's XML data packet. The bytes are decoded once: the encoding the XML
// declaration names; else UTF-8 when the bytes are valid UTF-8; else Windows-1252, which is what
// programs that write no declaration usually meant. Only current rows are kept: a change log's
// before-images and deleted rows are dropped. The buffer is consumed; nothing of the file text is
// kept once the rows are built.
//
// Packets as the data set's programs write them are read in one pass straight from the bytes
// (scanDataPacket); anything else, faults included, goes through the full XML parser
// (readDataPacketDocument), which gives the same rows or says exactly what is wrong and where.
// The encoding is chosen once and both readers are given it: the one-pass reader decodes the
// values it keeps, the XML parser's reader decodes the text once into the buffer it parses and
// places a fault by line and column in the bytes, which it leaves as they are.
DataPacketResult readDataPacket(QByteArray bytes);

// The one-pass reader alone: the rows, or nothing when the packet holds anything it leaves to
// the full XML parser (comments, DOCTYPE, unusual layout, references or encodings, and every
// fault). When it gives rows they are the rows readDataPacketDocument gives.
std::optional<RowTable> scanDataPacket(QByteArrayView bytes);

// The reader through the full XML parser and its document tree.
DataPacketResult readDataPacketDocument(QByteArray bytes);

} // namespace lancador
