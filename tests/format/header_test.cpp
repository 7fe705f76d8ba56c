// The eight bytes a movie starts with, and the size of a stage rectangle.
#include "format/header.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lancador::swf;

TEST(Header, ReadsTheSignatureVersionAndDeclaredLength) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool movie;
        Compression compression;
        int version;
        quint32 declaredLength;
    };
    const std::vector<Case> cases = {
        {"uncompressed", QByteArray::fromHex("4657530839300000"), true, Compression::None, 8, 12345},
        {"zlib", QByteArray::fromHex("4357530a10000000"), true, Compression::Zlib, 10, 16},
        {"LZMA, with bytes after the header", QByteArray::fromHex("5a57530d0d000000ffff"), true, Compression::Lzma,
         13, 13},
        {"the largest version and length", QByteArray::fromHex("465753fffeffffff"), true, Compression::None, 255,
         0xfffffffe},
        {"seven bytes", QByteArray::fromHex("46575308393000"), false, {}, 0, 0},
        {"nothing", QByteArray(), false, {}, 0, 0},
        {"a GIF", QByteArray("GIF89a\x01\x00", 8), false, {}, 0, 0},
        {"the signature in lower case", QByteArray("fws\x08\x0d\x00\x00\x00", 8), false, {}, 0, 0},
        {"another first letter", QByteArray("AWS\x08\x0d\x00\x00\x00", 8), false, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Header> header = readHeader(c.bytes);
        ASSERT_EQ(header.has_value(), c.movie);
        EXPECT_EQ(hasMovieSignature(c.bytes), c.movie || c.bytes.startsWith("FWS"));
        if (!header)
            continue;
        EXPECT_EQ(header->compression, c.compression);
        EXPECT_EQ(header->version, c.version);
        EXPECT_EQ(header->declaredLength, c.declaredLength);
        EXPECT_EQ(header->signature(), c.bytes.at(0)) << "the signature's letter comes back";
    }
}

// Three bytes are enough to tell a movie's signature; fewer are not.
TEST(Header, TellsAMovieFromItsFirstThreeBytes) {
    EXPECT_TRUE(hasMovieSignature("ZWS"));
    EXPECT_TRUE(hasMovieSignature("CWS"));
    EXPECT_FALSE(hasMovieSignature("CW"));
    EXPECT_FALSE(hasMovieSignature("CWZ"));
}

} // namespace
