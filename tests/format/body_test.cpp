// A movie's body read whole into memory: as it is, or decompressed from zlib or LZMA up to the
// length its header declares.
#include "format/body.h"
#include "format/header.h"
#include "swfwriter/actionbytes.h"

#include "support/printers.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <vector>

namespace {

using lancador::swf::HeaderSize;

// Bytes that compress, but not to nothing.
QByteArray someBody() {
    QByteArray body;
    for (int i = 0; i < 3000; ++i)
        body.append(char((i * 7) % 251));
    return body;
}

QByteArray plainMovie(const QByteArray& body) {
    QByteArray movie("FWS\x0a", 4);
    movie.append(QByteArray(4, '\0')).append(body);
    qToLittleEndian<quint32>(quint32(movie.size()), movie.data() + 4);
    return movie;
}

QByteArray declaring(QByteArray movie, quint32 length) {
    qToLittleEndian<quint32>(length, movie.data() + 4);
    return movie;
}

TEST(MovieBody, IsReadAsThePlayerReadsItOrSaysWhyNot) {
    const QByteArray body = someBody();
    const quint32 length = quint32(HeaderSize + body.size());
    const QByteArray plain = plainMovie(body);
    const QByteArray zlib = swf::compressMovie(plain, 'C');
    const QByteArray lzma = swf::compressMovie(plain, 'Z');
    QByteArray lzmaBadProperties = lzma;
    lzmaBadProperties[HeaderSize + 4] = char(0xff); // after the compressed length: lc, lp and pb
    QByteArray notZlib = plain;
    notZlib[0] = 'C';
    constexpr qint64 Cap = 1024 * 1024;

    struct Case {
        const char* name;
        QByteArray movie;
        qint64 maxBody;
        QByteArray body;   // when it reads
        const char* error; // a part of the reason when it does not
    };
    const std::vector<Case> cases = {
        {"uncompressed", plain, Cap, body, nullptr},
        {"uncompressed, with bytes past its declared length", plain + "zz", Cap, body + "zz", nullptr},
        {"zlib", zlib, Cap, body, nullptr},
        {"LZMA", lzma, Cap, body, nullptr},
        {"zlib, with bytes after its stream", zlib + "junk", Cap, body, nullptr},
        {"zlib declaring less than it holds", declaring(zlib, HeaderSize + 1000), Cap, body.left(1000), nullptr},
        {"zlib declaring just the largest body", zlib, body.size(), body, nullptr},
        {"zlib declaring a byte more than the largest body", zlib, body.size() - 1, {}, "impossível"},
        {"LZMA declaring a byte more than the largest body", lzma, body.size() - 1, {}, "impossível"},
        {"zlib declaring 4 GiB", declaring(zlib, 0xffffffff), 64 * Cap, {}, "impossível"},
        {"zlib declaring less than its own header", declaring(zlib, HeaderSize - 1), Cap, {}, "impossível"},
        {"zlib cut short", zlib.left(zlib.size() / 2), Cap, {}, "para antes"},
        {"LZMA cut short", lzma.left(lzma.size() / 2), Cap, {}, "para antes"},
        {"zlib declaring more than it holds", declaring(zlib, length + 100), Cap, {}, "para antes"},
        {"zlib that is no zlib", notZlib, Cap, {}, "não se descomprime"},
        {"LZMA with impossible properties", lzmaBadProperties, Cap, {}, "não se descomprime"},
        {"seven bytes of a header", plain.left(HeaderSize - 1), Cap, {}, "não é um filme"},
        {"not a movie", QByteArray("GIF89a\x01\x00\x01\x00", 10), Cap, {}, "não é um filme"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QByteArray read = lancador::swf::readBody(c.movie, c.maxBody, &error);
        EXPECT_EQ(read, c.body);
        if (c.error)
            EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        else
            EXPECT_EQ(error, QString());
    }
}

} // namespace
