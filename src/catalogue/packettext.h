#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lancador {

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves unassigned map to the C1 controls
// of the same value, as Windows itself converts them.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// How a data packet's bytes are written.
enum class PacketEncoding { Utf8, Windows1252, Utf16LE, Utf16BE };

// The encoding chosen for a data packet, looking at its bytes once: the encoding the XML
// declaration names; else UTF-8 when the bytes are valid UTF-8; else Windows-1252, which is what
// programs that write no declaration usually meant. A byte order mark decides for UTF-8 and
// UTF-16. error is set when the bytes cannot be read at all (an encoding the reader does not know,
// or a file declared as UTF-8 that is not).
struct PacketTextEncoding {
    PacketEncoding encoding = PacketEncoding::Utf8;
    qsizetype byteOrderMark = 0; // bytes of the byte order mark the text starts with
    QString error;
};
PacketTextEncoding choosePacketEncoding(QByteArrayView bytes);

// The bytes decoded to UTF-8, or an error message. The text is written into a buffer of its own
// and the bytes are left as they are, so that a fault found in the text can be placed in them.
struct DecodedText {
    QByteArray utf8;
    QString error;
};
// Decodes in the encoding chosen for these bytes, without looking at them again to choose it.
DecodedText decodePacketText(QByteArrayView bytes, const PacketTextEncoding& encoding);
// Chooses the encoding and decodes, as readDataPacket does.
DecodedText decodeDataPacketText(QByteArrayView bytes);

// "line L, column C" of a byte offset into the UTF-8 text decodePacketText gives for these bytes,
// counted in the bytes as they are (columns count characters). The text need not be at hand: the
// XML parser rewrites it as it reads.
QString describePacketPosition(QByteArrayView bytes, const PacketTextEncoding& encoding, qsizetype utf8Offset);

// "line L, column C" for a byte offset into UTF-8 text (columns count characters).
QString describeXmlPosition(QByteArrayView utf8, qsizetype offset);

} // namespace lancador
