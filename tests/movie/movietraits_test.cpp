// Which movies stand still and which never make a sound, read from their tags: a page of still
// movies rests while no one touches it, a page of silent ones keeps its audio outputs stopped.
#include "core/pathresolver.h"
#include "format/littleendian.h"
#include "format/projector.h"
#include "format/tags.h"
#include "movie/movietraits.h"
#include "support/memory.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// All content goes on the first frame. Further frames are empty and only raise the frame count,
// which is enough to make a movie count as moving.
QByteArray movieWith(const std::function<void(swf::Writer&)>& build, int frames = 1) {
    swf::Writer movie(200, 100);
    build(movie);
    for (int i = 0; i < frames; ++i)
        movie.showFrame();
    return movie.finish();
}

// Only defines the shape and returns its id; the caller decides whether it is placed.
quint16 box(swf::Writer& movie) {
    swf::Shape shape;
    shape.addRect(QRectF(0, 0, 50, 50), shape.addSolidFill(Qt::red));
    return movie.defineShape(shape);
}

// A sprite of `frames` frames whose first runs `actions`.
QByteArray spriteTag(quint16 id, int frames, const swf::Actions& actions) {
    // The body is the id, the frame count and then the sprite's own tags, closed by an End tag.
    // The action tag comes before the first ShowFrame, which is what puts it on frame one.
    QByteArray body;
    lancador::le::appendU16(body, id);
    lancador::le::appendU16(body, quint16(frames));
    // A zero byte ends the list of actions inside the tag.
    swf::appendTag(body, swf::TagDoAction, actions.bytes() + QByteArray(1, '\0'), true);
    // ShowFrame and End carry no data, so a header with length 0 is the whole tag.
    for (int i = 0; i < frames; ++i)
        swf::appendTagHeader(body, swf::TagShowFrame, 0);
    swf::appendTagHeader(body, swf::TagEnd, 0);
    return body;
}

// The two traits are judged separately, and each is granted only when the tags prove it. A movie
// that cannot be read gets neither.
TEST(MovieTraitsTest, TellsWhichMoviesStandStillAndWhichMakeNoSound) {
    const QByteArray shapes = movieWith([](swf::Writer& movie) { movie.placeObject(box(movie), 1); });
    // The release action is the same stop() in every button, so the press action and the click
    // sound are what make the cases differ.
    const auto button = [](const swf::Actions& onPress, bool clicks) {
        return movieWith([onPress, clicks](swf::Writer& movie) {
            swf::ButtonRecord record;
            record.characterId = box(movie);
            record.hitTest = true;
            swf::ButtonAction release;
            release.conditions = swf::OverDownToOverUp;
            release.actions.stop();
            swf::ButtonAction press;
            press.actions = onPress;
            // The button must be defined first, because the press sound refers to it by its id.
            const quint16 id = movie.defineButton({record}, {release, press});
            if (clicks)
                movie.defineButtonPressSound(id, movie.defineSound(QByteArray(2000, '\0'), 11025));
            movie.placeObject(id, 1);
            movie.doAction(swf::Actions().stop());
        });
    };
    const swf::Actions sendOk = swf::Actions().fsCommand(QStringLiteral("OK"), QString());
    const QByteArray soundOnTheFrame =
        movieWith([](swf::Writer& movie) { movie.startSound(movie.defineSound(QByteArray(2000, '\0'), 11025)); });
    const auto field = [](bool input) {
        return movieWith([input](swf::Writer& movie) {
            swf::Writer::EditText text;
            text.fontId = movie.defineDeviceFont(QStringLiteral("Arial"));
            text.bounds = QRectF(0, 0, 100, 20);
            text.input = input;
            movie.placeObject(movie.defineEditText(text), 1);
        });
    };
    // The sprite is defined but never placed, so these cases show that the definition alone is
    // examined. With two frames it counts as moving even though its first frame calls stop().
    const auto sprite = [](int frames, const swf::Actions& actions) {
        return movieWith([frames, actions](swf::Writer& movie) {
            movie.writeTag(swf::TagDefineSprite, spriteTag(100, frames, actions));
        });
    };
    // PlaceObject2 whose first flag says the clip carries event actions (the actions themselves
    // are not looked at).
    const QByteArray clipEvents = movieWith([](swf::Writer& movie) {
        // The flag byte 0xc2 has its top bit, 0x80, set; that is the flag meant above.
        movie.writeTag(swf::TagPlaceObject2, QByteArray::fromHex("c20100640000000000"));
    });
    // The movie holds no script, only the declaration in its attributes, and that alone costs it
    // both traits.
    const QByteArray actionScript3 = movieWith(
        [](swf::Writer& movie) { movie.writeTag(swf::TagFileAttributes, QByteArray::fromHex("08000000")); });
    // Only the head of the stream is written, with no sound data after it; announcing a stream is
    // already enough.
    const QByteArray soundStream = movieWith(
        [](swf::Writer& movie) { movie.writeTag(swf::TagSoundStreamHead, QByteArray::fromHex("02020000")); });
    QByteArray cutShort = swf::compressMovie(shapes, 'C');
    cutShort.truncate(cutShort.size() / 2);
    QByteArray lzmaCutShort = swf::compressMovie(shapes, 'Z');
    lzmaCutShort.truncate(lzmaCutShort.size() / 2);
    // A small zlib movie whose header claims a body of 65 MiB: not inflated into that much memory.
    QByteArray claimsTooMuch = swf::compressMovie(shapes, 'C');
    const quint32 claimed = 65 * 1024 * 1024;
    // The length field at bytes 4 to 7 stays uncompressed even in a zlib movie, so it can be
    // overwritten in place. It is stored lowest byte first: 65 MiB is 0x04100000, written as 00 00
    // 10 04.
    for (int i = 0; i < 4; ++i)
        claimsTooMuch[4 + i] = char((claimed >> (8 * i)) & 0xff);

    struct Case {
        const char* name;
        QByteArray movie;
        bool still;
        bool silent;
    };
    // Loading a movie costs both traits, since the loaded one may move or make a sound. A sound
    // that is merely defined, or tied to a button press, leaves the movie still but not silent;
    // one started by the frame itself takes both.
    const std::vector<Case> cases = {
        {"shapes on one frame", shapes, true, true},
        {"the same, zlib", swf::compressMovie(shapes, 'C'), true, true},
        {"a button that sends an FSCommand, and stop() on the frame", button(sendOk, false), true, true},
        {"the same button with a click sound", button(sendOk, true), true, false},
        {"a button that loads a movie", button(swf::Actions().loadMovieNum(QStringLiteral("b.swf"), 1), false),
         false, false},
        {"an FSCommand on the frame",
         movieWith([](swf::Writer& movie) { movie.doAction(swf::Actions().fsCommand(QStringLiteral("a"), {})); }),
         true, true},
        {"a frame that loads a movie", movieWith([](swf::Writer& movie) {
             movie.doAction(swf::Actions().loadMovieNum(QStringLiteral("a.swf"), 1));
         }),
         false, false},
        {"a sound started on the frame", soundOnTheFrame, false, false},
        {"a sound defined and never started", movieWith([](swf::Writer& movie) {
             movie.defineSound(QByteArray(2000, '\0'), 11025);
             movie.placeObject(box(movie), 1);
         }),
         true, false},
        {"shapes on two frames", movieWith([](swf::Writer& movie) { movie.placeObject(box(movie), 1); }, 2), false,
         true},
        {"a read-only text field", field(false), true, true},
        {"an input field", field(true), false, true},
        {"a sprite of one frame that stops", sprite(1, swf::Actions().stop()), true, true},
        {"a sprite of two frames", sprite(2, swf::Actions().stop()), false, true},
        {"a sprite that loads a movie", sprite(1, swf::Actions().loadMovieNum(QStringLiteral("c.swf"), 2)), false,
         false},
        {"a clip with event actions", clipEvents, false, false},
        {"ActionScript 3", actionScript3, false, false},
        {"a sound stream", soundStream, false, false},
        {"shapes, LZMA", swf::compressMovie(shapes, 'Z'), true, true},
        {"the button with a click sound, LZMA", swf::compressMovie(button(sendOk, true), 'Z'), true, false},
        {"zlib body cut short", cutShort, false, false},
        {"LZMA body cut short", lzmaCutShort, false, false},
        {"zlib body claimed far larger than a movie's", claimsTooMuch, false, false},
        {"not a movie", QByteArray("GIF89a"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One call gives both answers, so each row checks them against the same reading of the
        // tags.
        const lancador::MovieTraits traits = lancador::movieTraits(c.movie);
        EXPECT_EQ(traits.standsStill, c.still);
        EXPECT_EQ(traits.makesNoSound, c.silent);
    }
}

// The stage reads a movie's tags on the GUI thread: a file far larger than any activity's movie
// (a broken copy, a sparse file) is not read, and keeps every service a player could need.
TEST(MovieTraitsTest, ReadsNoMovieFileFarLargerThanAnActivity) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // This movie is still and silent, so a row that expects false for both can only come from the
    // size of the file, not from its content.
    const QByteArray still = movieWith([](swf::Writer& movie) { movie.placeObject(box(movie), 1); });
    struct Case {
        const char* name;
        qint64 size; // padded with zeros after the movie's end, without using the disk
        bool still;
        bool silent;
    };
    // Zeros after the movie's end do no harm by themselves, as the mebibyte row shows; from 32 MiB
    // on the answer is the one for an unreadable movie. The last size starts from a qint64 because
    // 2147483648 is one more than an int can hold.
    const std::vector<Case> cases = {
        {"as written", still.size(), true, true},
        {"padded to a mebibyte", 1024 * 1024, true, true},
        {"padded to 32 MiB", 32 * 1024 * 1024, false, false},
        {"one byte over the largest movie played", lancador::maxMovieFileBytes + 1, false, false},
        {"two gibibytes", qint64(2) * 1024 * 1024 * 1024, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".swf"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(still), still.size());
        // Growing the file after the write leaves the movie at its start and fills the rest with
        // zeros. The first row resizes to the size it already has.
        ASSERT_TRUE(file.resize(c.size));
        file.close();
        // The peak only ever rises until it is reset, so without this an earlier row's use could
        // hide what this one takes. The starting value has to be read after the reset and before
        // the call.
        ASSERT_TRUE(memorywatch::resetPeak());
        const qint64 before = memorywatch::peakBytes();
        const lancador::MovieTraits traits = lancador::movieTraitsOfFile(path);
        EXPECT_EQ(traits.standsStill, c.still);
        EXPECT_EQ(traits.makesNoSound, c.silent);
        // The bound lies below 32 MiB, so loading any of the three larger files whole would break
        // it.
        EXPECT_LT(memorywatch::peakBytes() - before, 24 * 1024 * 1024);
    }
}

// A projector is a program with its movie at the end: only the movie is read, however large the
// program in front of it.
TEST(MovieTraitsTest, ReadsOnlyTheMovieAtTheEndOfAProjector) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Still, but with a sound in it: neither what a movie that cannot be read gets, nor a silent one.
    const QByteArray stillWithSound = movieWith([](swf::Writer& movie) {
        movie.defineSound(QByteArray(2000, '\0'), 11025);
        movie.placeObject(box(movie), 1);
    });
    struct Case {
        const char* name;
        qint64 programSize; // zeros after "MZ", without using the disk
        QByteArray movie;
        bool still;
        bool silent;
    };
    // The compressed rows must give the same traits as the plain one: finding the movie behind the
    // program and unpacking it are both needed to get there.
    const std::vector<Case> cases = {
        {"a small program", 4096, stillWithSound, true, false},
        {"a program of 40 MiB", 40 * 1024 * 1024, stillWithSound, true, false},
        {"a program of 40 MiB, the movie zlib", 40 * 1024 * 1024, swf::compressMovie(stillWithSound, 'C'), true,
         false},
        {"a program of 40 MiB, the movie LZMA", 40 * 1024 * 1024, swf::compressMovie(stillWithSound, 'Z'), true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".exe"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("MZ"), 2);
        ASSERT_TRUE(file.resize(c.programSize));
        // Resizing does not move the write position, which is still 2, just after "MZ". Without
        // the seek the movie would land inside the program instead of at its end.
        ASSERT_TRUE(file.seek(c.programSize));
        // The footer closes the file and holds the movie's size as stored, compressed or not.
        // Counting back from the end by the footer and that size leads to the movie's first byte,
        // at 4096 in the first row.
        const QByteArray movieAndFooter = c.movie + swf::projectorFooter(quint32(c.movie.size()));
        ASSERT_EQ(file.write(movieAndFooter), movieAndFooter.size());
        file.close();
        ASSERT_TRUE(memorywatch::resetPeak());
        const qint64 before = memorywatch::peakBytes();
        const lancador::MovieTraits traits = lancador::movieTraitsOfFile(path);
        EXPECT_EQ(traits.standsStill, c.still);
        EXPECT_EQ(traits.makesNoSound, c.silent);
        // Reading the 40 MiB program along with the movie would go far past this bound.
        EXPECT_LT(memorywatch::peakBytes() - before, 8 * 1024 * 1024);
    }
}

} // namespace
