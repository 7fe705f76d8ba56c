// What the movie engine does for a movie without a screen: accents typed with dead keys, and
// which movies need the computer's fonts and the font movie they get.
#include "movie/deadkeys.h"
#include "movie/devicefonts.h"
#include "movie/movietraits.h"
#include "movie/systemmemory.h"
#include "support/printers.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using lancador::DeadKeys;

// An accent and a letter that combine give one character. A pair with no combined form gives the
// accent followed by the text, so acute and "x" give "´x". A space or an empty text gives the
// accent alone.
TEST(DeadKeysTest, ComposeAsABrazilianKeyboardTypes) {
    struct Case {
        int deadKey;
        QString typed;
        QString result;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Dead_Acute, u"a"_s, u"á"_s},
        {Qt::Key_Dead_Acute, u"E"_s, u"É"_s},
        {Qt::Key_Dead_Tilde, u"a"_s, u"ã"_s},
        {Qt::Key_Dead_Tilde, u"O"_s, u"Õ"_s},
        {Qt::Key_Dead_Circumflex, u"e"_s, u"ê"_s},
        {Qt::Key_Dead_Grave, u"a"_s, u"à"_s},
        {Qt::Key_Dead_Diaeresis, u"u"_s, u"ü"_s},
        {Qt::Key_Dead_Cedilla, u"c"_s, u"ç"_s},
        // The accent alone, and an accent on a letter that takes none: both come out.
        {Qt::Key_Dead_Acute, u" "_s, u"´"_s},
        {Qt::Key_Dead_Tilde, u" "_s, u"~"_s},
        {Qt::Key_Dead_Acute, u"x"_s, u"´x"_s},
        {Qt::Key_Dead_Tilde, u"1"_s, u"~1"_s},
        {Qt::Key_Dead_Acute, QString(), u"´"_s},
    };
    // The trace names only the typed text, and "a" occurs under three accents, so the compared
    // values are needed to tell which row failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const QChar accent = DeadKeys::accentOf(c.deadKey);
        // The dead key must map to an accent before compose is worth calling, so a null one ends
        // the whole test here instead of failing again on the result.
        ASSERT_FALSE(accent.isNull());
        EXPECT_EQ(DeadKeys::compose(accent, c.typed), c.result);
    }
    // A null QChar is the answer for a key that is no dead key, and also for a dead key without a
    // supported accent, such as the ogonek.
    EXPECT_TRUE(DeadKeys::accentOf(Qt::Key_A).isNull());
    EXPECT_TRUE(DeadKeys::accentOf(Qt::Key_Dead_Ogonek).isNull());
}

// The build function runs before the only showFrame, so whatever it writes belongs to the first
// frame.
QByteArray movieWith(const std::function<void(swf::Writer&)>& build) {
    swf::Writer movie(200, 100);
    build(movie);
    movie.showFrame();
    return movie.finish();
}

TEST(DeviceFontsTest, TellsWhichMoviesNeedTheComputersFonts) {
    const QByteArray shapesOnly = movieWith([](swf::Writer& movie) {
        swf::Shape box;
        box.addRect(QRectF(0, 0, 50, 50), box.addSolidFill(Qt::red));
        movie.placeObject(movie.defineShape(box), 1);
    });
    const QByteArray deviceText = movieWith([](swf::Writer& movie) {
        swf::Writer::EditText field;
        field.fontId = movie.defineDeviceFont(u"Arial"_s);
        field.bounds = QRectF(0, 0, 100, 20);
        field.text = u"Olá"_s;
        movie.placeObject(movie.defineEditText(field), 1);
    });
    // The field names no font at all and starts empty, yet it must count: what is typed into it
    // has to be drawn with something.
    const QByteArray fieldWithoutFont = movieWith([](swf::Writer& movie) {
        swf::Writer::EditText field;
        field.bounds = QRectF(0, 0, 100, 20);
        field.input = true;
        movie.placeObject(movie.defineEditText(field), 1);
    });
    // No text field tag exists here, so only the script's bytes can give the need away. The movie
    // is never run in this test, so the call needs no object or arguments on the stack.
    const QByteArray fieldMadeByScript = movieWith([](swf::Writer& movie) {
        movie.writeTag(swf::TagDoAction, swf::ActionBytes()
                                             .pushText(u"campo"_s)
                                             .pushText(u"createTextField"_s)
                                             .action(swf::ActionCallMethod)
                                             .doActionBody());
    });
    // Half of the compressed file is gone, so the body cannot be inflated to its end. The expected
    // answer is then true, the same as for bytes that are no movie: when in doubt, the fonts are
    // provided.
    QByteArray brokenCompressed = swf::compressMovie(deviceText, 'C');
    brokenCompressed.truncate(brokenCompressed.size() / 2);

    struct Case {
        const char* name;
        QByteArray movie;
        bool needsFonts;
    };
    const std::vector<Case> cases = {
        {"shapes only", shapesOnly, false},
        {"shapes only, zlib", swf::compressMovie(shapesOnly, 'C'), false},
        {"text field in a device font", deviceText, true},
        {"the same, zlib", swf::compressMovie(deviceText, 'C'), true},
        {"the same, LZMA", swf::compressMovie(deviceText, 'Z'), true},
        {"text field without a font", fieldWithoutFont, true},
        {"text field made by script", fieldMadeByScript, true},
        {"zlib body cut short", brokenCompressed, true},
        {"not a movie", QByteArray("GIF89a"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lancador::movieTraits(c.movie).usesDeviceFonts, c.needsFonts);
    }
}

TEST(DeviceFontsTest, TheFontMovieCarriesTheInstalledFacesUnderTheNamesMoviesAsk) {
    // The setup installs the Liberation and DejaVu faces.
    for (const lancador::DeviceFont& font : lancador::deviceFonts()) {
        SCOPED_TRACE(font.name.toStdString());
        // Only the first face of each font is looked up, and first() needs a list that is not
        // empty.
        EXPECT_FALSE(lancador::installedFontFile(font.faces.first()).isEmpty());
    }
    EXPECT_EQ(lancador::sansFontName(), u"Arial"_s);
    EXPECT_EQ(lancador::serifFontName(), u"Times New Roman"_s);
    EXPECT_EQ(lancador::typewriterFontName(), u"Courier New"_s);

    const QByteArray movie = lancador::deviceFontMovie(lancador::deviceFonts());
    // This must be an ASSERT, because the lines below index bytes 4 to 7 of the array.
    ASSERT_GT(movie.size(), 1000000);
    // "FWS" marks an uncompressed movie. The search for font names at the end of the test depends
    // on it, since it looks for them in the raw bytes.
    EXPECT_EQ(movie.left(4), QByteArray("FWS\x0a"));
    // The length is stored lowest byte first: 40 42 0f 00 reads as 0x000f4240, or 1000000. The
    // quint8 casts keep bytes above 0x7f from turning negative, and the last one is widened to
    // quint32 so that its shift cannot reach the sign bit of an int.
    const quint32 declared =
        quint8(movie[4]) | quint8(movie[5]) << 8 | quint8(movie[6]) << 16 | quint32(quint8(movie[7])) << 24;
    EXPECT_EQ(declared, quint32(movie.size()));
    // One font tag for every installed face, each named as movies name the font.
    for (const lancador::DeviceFont& font : lancador::deviceFonts())
        EXPECT_GE(movie.count(font.name.toUtf8() + '\0'), font.faces.size()) << font.name.toStdString();
}

} // namespace

namespace {

// How much memory the system has to spare decides whether a page is made ahead; the figure is
// read from /proc/meminfo as Linux writes it.
TEST(SystemMemory, ReadsTheAvailableMemory) {
    struct Case {
        const char* name;
        QByteArray meminfo;
        qint64 bytes;
    };
    // With the unit kB the figure is multiplied by 1024, so 786432 kB is 805306368 bytes; without
    // a unit, 4096 stays 4096. MemFree comes first in the first row, so taking the wrong line
    // would show. A result of -1 means unknown, which is different from no memory left.
    const std::vector<Case> cases = {
        {"a lab computer with 2 GB",
         "MemTotal:        2014336 kB\nMemFree:          102400 kB\nMemAvailable:     786432 kB\nBuffers: 1 kB\n",
         qint64(786432) * 1024},
        {"the line first, no unit", "MemAvailable: 4096\n", 4096},
        {"an old kernel that does not say", "MemTotal: 2014336 kB\nMemFree: 102400 kB\n", -1},
        {"a figure that is no number", "MemAvailable: lots kB\n", -1},
        {"nothing", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lancador::availableMemoryFrom(c.meminfo), c.bytes);
    }
    // This machine says (a Linux one), and has some.
    EXPECT_GT(lancador::availableMemoryBytes(), 0);
}

} // namespace
