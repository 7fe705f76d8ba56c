// Which movies can make no sound, read from their tags: the stage keeps their audio off.
#include "movie/movietraits.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

QByteArray movieWith(const std::function<void(swf::Writer&)>& build, int frames = 1) {
    swf::Writer movie(200, 100);
    build(movie);
    for (int i = 0; i < frames; ++i)
        movie.showFrame();
    return movie.finish();
}

quint16 box(swf::Writer& movie) {
    swf::Shape shape;
    shape.addRect(QRectF(0, 0, 50, 50), shape.addSolidFill(Qt::red));
    return movie.defineShape(shape);
}

// A sprite of one frame that runs `actions`.
QByteArray spriteTag(quint16 id, const swf::Actions& actions) {
    const QByteArray doAction = actions.bytes() + QByteArray(1, '\0');
    QByteArray body;
    body.append(char(id & 0xff)).append(char(id >> 8));
    body.append(char(1)).append(char(0));
    const int header = (swf::TagDoAction << 6) | 0x3f; // the long form: the length follows
    body.append(char(header & 0xff)).append(char(header >> 8));
    for (int shift = 0; shift < 32; shift += 8)
        body.append(char((doAction.size() >> shift) & 0xff));
    body.append(doAction);
    body.append(char(swf::TagShowFrame << 6)).append(char(0));
    body.append(char(0)).append(char(0));
    return body;
}

TEST(MovieTraitsTest, TellsWhichMoviesCanMakeNoSound) {
    const QByteArray shapes = movieWith([](swf::Writer& movie) { movie.placeObject(box(movie), 1); });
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
    const QByteArray field = movieWith([](swf::Writer& movie) {
        swf::Writer::EditText text;
        text.fontId = movie.defineDeviceFont(QStringLiteral("Arial"));
        text.bounds = QRectF(0, 0, 100, 20);
        text.input = true;
        movie.placeObject(movie.defineEditText(text), 1);
    });
    const auto sprite = [](const swf::Actions& actions) {
        return movieWith([actions](swf::Writer& movie) { movie.writeTag(39, spriteTag(100, actions)); });
    };
    // PlaceObject2 whose first flag says the clip carries event actions (the actions themselves
    // are not looked at).
    const QByteArray clipEvents = movieWith([](swf::Writer& movie) {
        movie.writeTag(swf::TagPlaceObject2, QByteArray::fromHex("c20100640000000000"));
    });
    const QByteArray actionScript3 = movieWith(
        [](swf::Writer& movie) { movie.writeTag(swf::TagFileAttributes, QByteArray::fromHex("08000000")); });
    const QByteArray soundStream =
        movieWith([](swf::Writer& movie) { movie.writeTag(18, QByteArray::fromHex("02020000")); });
    QByteArray cutShort = swf::compressMovie(shapes, 'C');
    cutShort.truncate(cutShort.size() / 2);

    struct Case {
        const char* name;
        QByteArray movie;
        bool silent;
    };
    const std::vector<Case> cases = {
        {"shapes", shapes, true},
        {"the same, zlib", swf::compressMovie(shapes, 'C'), true},
        {"a button that sends an FSCommand, and stop() on the frame", button(sendOk, false), true},
        {"the same button with a click sound", button(sendOk, true), false},
        {"a button that loads a movie", button(swf::Actions().loadMovieNum(QStringLiteral("b.swf"), 1), false),
         false},
        {"an FSCommand on the frame",
         movieWith([](swf::Writer& movie) { movie.doAction(swf::Actions().fsCommand(QStringLiteral("a"), {})); }),
         true},
        {"a frame that loads a movie", movieWith([](swf::Writer& movie) {
             movie.doAction(swf::Actions().loadMovieNum(QStringLiteral("a.swf"), 1));
         }),
         false},
        {"a sound started on the frame", soundOnTheFrame, false},
        {"a text field", field, true},
        {"a sprite that stops", sprite(swf::Actions().stop()), true},
        {"a sprite that loads a movie", sprite(swf::Actions().loadMovieNum(QStringLiteral("c.swf"), 2)), false},
        {"a clip with event actions", clipEvents, false},
        {"ActionScript 3", actionScript3, false},
        {"a sound stream", soundStream, false},
        {"LZMA, which is not looked into", swf::compressMovie(shapes, 'Z'), false},
        {"zlib body cut short", cutShort, false},
        {"not a movie", QByteArray("GIF89a"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lancador::movieTraits(c.movie).silent, c.silent);
    }
}

} // namespace
