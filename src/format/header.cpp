/*
 * Recognises, reads and writes the fixed header that precedes a movie's body, compressed or not.
 */
#include "format/header.h"

#include "format/littleendian.h"

namespace lancador::swf {

char Header::signature() const {
    switch (compression) {
    case Compression::Zlib:
        return 'C';
    case Compression::Lzma:
        return 'Z';
    case Compression::None:
        break;
    }
    return 'F';
}

bool hasMovieSignature(QByteArrayView bytes) {
    if (bytes.size() < 3 || bytes[1] != 'W' || bytes[2] != 'S')
        return false;
    return bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z';
}

std::optional<Header> readHeader(QByteArrayView bytes) {
    // The signature test needs only three bytes, so the full header size is checked separately
    // before the version and length are read.
    if (bytes.size() < HeaderSize || !hasMovieSignature(bytes))
        return std::nullopt;
    Header header;
    // The signature test has already limited the first byte to F, C or Z, so the last branch can
    // only be Z.
    header.compression = bytes[0] == 'F'   ? Compression::None
                         : bytes[0] == 'C' ? Compression::Zlib
                                           : Compression::Lzma;
    header.version = quint8(bytes[3]);
    // Taken as written, without comparing it to the bytes at hand; readBody does its own checks.
    header.declaredLength = le::u32(bytes.data() + 4);
    return header;
}

void appendHeader(QByteArray& out, const Header& header) {
    out.append(header.signature());
    out.append("WS", 2);
    out.append(char(header.version));
    le::appendU32(out, header.declaredLength);
}

} // namespace lancador::swf
