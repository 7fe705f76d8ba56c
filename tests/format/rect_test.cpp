// Rectangles and the body's opening, read and written, and the movies the format library writes
// whole.
#include "format/body.h"
#include "format/bodyopening.h"
#include "format/codes.h"
#include "format/header.h"
#include "format/rect.h"
#include "format/tags.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace lancador::swf;

// A rectangle's first five bits give the width of its four fields; the bytes it takes round up.
TEST(Rect, SizesARectangleFromItsFirstByte) {
    struct Case {
        quint8 first;
        int bytes;
    };
    const std::vector<Case> cases = {
        {0x00, 1},  // no bits a field: five bits
        {0x08, 2},  // 1 bit a field: 9 bits
        {0x18, 3},  // 3 bits: 17 bits
        {0x50, 6},  // 10 bits: 45 bits
        {0x57, 6},  // the first field's bits do not count
        {0x78, 9},  // 15 bits: 65 bits
        {0xf8, 17}, // 31 bits: 129 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(rectSize(c.first), c.bytes) << "first byte 0x" << std::hex << int(c.first);
}

// Rectangles written as narrow as their largest field allows, and read back, negative fields
// included.
TEST(Rect, WritesTheNarrowestFieldsAndReadsThemBack) {
    struct Case {
        const char* name;
        Rect rect;
        QByteArray bytes; // hex
    };
    const std::vector<Case> cases = {
        {"all zero: no bits a field", {0, 0, 0, 0}, "00"},
        {"one pixel square", {0, 20, 0, 20}, "300a00a0"},
        {"800 x 600 pixels", {0, 16000, 0, 12000}, "780007d00000177000"},
        {"negative corners", {-20, 20, -1, 1}, "358a7e08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray written;
        appendRect(written, c.rect);
        EXPECT_EQ(written.toHex(), c.bytes);
        EXPECT_EQ(rectSize(quint8(written[0])), written.size());
        const std::optional<Rect> read = readRect(written);
        ASSERT_TRUE(read);
        EXPECT_TRUE(*read == c.rect);
        EXPECT_FALSE(readRect(written.chopped(1))) << "a rectangle cut short";
    }
    EXPECT_FALSE(readRect({}));
}

TEST(BodyOpening, ReadsTheStageTheRateAndTheFrameCount) {
    QByteArray body;
    appendBodyOpening(body, {{0, 16000, 0, 12000}, 24.5, 300});
    EXPECT_EQ(bodyOpeningSize(quint8(body[0])), body.size());
    body.append("\x40\x00", 2); // the first tag follows
    const std::optional<BodyOpening> opening = readBodyOpening(body);
    ASSERT_TRUE(opening);
    EXPECT_TRUE(opening->stage == (Rect{0, 16000, 0, 12000}));
    EXPECT_EQ(opening->frameRate, 24.5);
    EXPECT_EQ(opening->frameCount, 300);
    EXPECT_FALSE(readBodyOpening(body.first(bodyOpeningSize(quint8(body[0])) - 1))) << "no frame count";
    EXPECT_FALSE(readBodyOpening({}));
}

// A plain movie's header counts the whole movie. The page's script carries the bytes of the empty
// movie it plays out of sight while it warms (EMPTY_MOVIE in stage.js): they are those this library
// writes for one empty frame on a stage of one pixel.
TEST(PlainMovie, WritesTheHeaderOpeningAndTagsAsThePagesEmptyMovieHasThem) {
    QByteArray tags;
    appendTagHeader(tags, TagShowFrame, 0);
    appendTagHeader(tags, TagEnd, 0);
    const QByteArray movie = plainMovie(10, {{0, 20, 0, 20}, 12, 1}, tags);
    const std::optional<Header> header = readHeader(movie);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->compression, Compression::None);
    EXPECT_EQ(header->version, 10);
    EXPECT_EQ(header->declaredLength, quint32(movie.size()));

    QFile script(QStringLiteral(LANCADOR_STAGE_SCRIPT));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch empty = QRegularExpression(QStringLiteral(R"(const EMPTY_MOVIE = \[([^\]]*)\])"))
                                              .match(QString::fromUtf8(script.readAll()));
    ASSERT_TRUE(empty.hasMatch()) << "no EMPTY_MOVIE in the page's script";
    QString numbers = empty.captured(1);
    numbers.remove(QRegularExpression(QStringLiteral("//[^\n]*")));
    QByteArray pageBytes;
    for (const QString& number : numbers.split(u',')) {
        if (number.trimmed().isEmpty())
            continue; // after the last number's comma
        bool ok = false;
        pageBytes.append(char(number.trimmed().toInt(&ok)));
        EXPECT_TRUE(ok) << number.toStdString();
    }
    EXPECT_EQ(pageBytes.toHex().toStdString(), movie.toHex().toStdString());
}

} // namespace
