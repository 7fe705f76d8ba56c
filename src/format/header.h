#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The eight bytes a Flash movie starts with: a signature that says how the rest is compressed
// ("FWS" none, "CWS" zlib, "ZWS" LZMA), the version, and the length of the whole movie once
// decompressed (header included), 32 bits little-endian.
namespace lancador::swf {

enum class Compression { None, Zlib, Lzma };

inline constexpr int HeaderSize = 8;
// The shortest movie the player can read: the header, then a stage rectangle of one byte (no
// bits per side), the frame rate and the frame count.
inline constexpr quint32 MinimumMovieLength = HeaderSize + 5;

struct Header {
    Compression compression = Compression::None;
    int version = 0;
    quint32 declaredLength = 0;

    char signature() const; // 'F', 'C' or 'Z'
};

// Whether the bytes start with one of the three signatures (only the first three are looked at).
bool hasMovieSignature(QByteArrayView bytes);

// The header at the start of the bytes, or nothing when they hold fewer than eight bytes or no
// signature. The values are as written: the caller judges them.
std::optional<Header> readHeader(QByteArrayView bytes);

// Appends the header's eight bytes.
void appendHeader(QByteArray& out, const Header& header);

} // namespace lancador::swf
