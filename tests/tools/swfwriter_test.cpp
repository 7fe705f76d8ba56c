/*
 * Builds movies with the writer and the sample builders, parses them back with Movie::parse and
 * compares what comes out with what went in. Writer and reader are thus checked against each
 * other, with raw byte checks for the bitmap format, where a shared mistake could hide.
 * Table-driven tests cover sample movies, shapes, matrices and damaged files; single tests cover
 * actions, buttons, tag headers, compression and saving. Parsing reports failure through isValid
 * and errorString, so the tests check validity before they look at the contents.
 */
#include "swfwriter/actionbytes.h"
#include "swfwriter/samplemovies.h"
#include "swfwriter/swfreader.h"
#include "swfwriter/swfwriter.h"

#include "support/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

using namespace swf;

namespace {

// The name and argument of one FSCommand. The defaulted comparison is what lets whole lists of
// them be compared with EXPECT_EQ.
struct Command {
    QString command;
    QString args;
    bool operator==(const Command&) const = default;
};

// GoogleTest finds this overload through the argument's namespace and uses it in failure messages,
// where a command reads as name/argument, for example Sair/já agora.
void PrintTo(const Command& command, std::ostream* out) {
    *out << command.command.toStdString() << '/' << command.args.toStdString();
}

// FSCommands sent by GetURL actions, as the player's FSCommand handler would receive them.
QList<Command> commandsIn(const QList<Action>& actions) {
    QList<Command> commands;
    for (const Action& action : actions) {
        // The prefix is matched in any letter case and is 10 characters long, so mid(10) keeps
        // what follows it. A URL of FSCommand:Sair with the target "já agora" gives the pair Sair
        // and "já agora". Other URLs and other actions are passed over.
        if (action.code == ActionGetUrl && action.url.startsWith(QLatin1String("FSCommand:"), Qt::CaseInsensitive))
            commands.append({action.url.mid(10), action.target});
    }
    return commands;
}

// The movie is held as a function, not as bytes, so it is built while the test runs and can be
// built a second time for comparison. The frame count is a lower bound; the width and height must
// match exactly.
struct SampleCase {
    const char* name;
    std::function<QByteArray()> make;
    int width;
    int height;
    int minFrames;
    QList<Command> frameCommands;
    QList<Command> pressCommands; // sent by a button on press
};

void PrintTo(const SampleCase& row, std::ostream* out) {
    *out << row.name;
}

class SampleMovieTest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleMovieTest, ParsesBackWithTheRightHeaderFramesAndCommands) {
    const SampleCase& sample = GetParam();
    const QByteArray bytes = sample.make();
    const Movie movie = Movie::parse(bytes);
    // An assertion and not an expectation, because the checks below have no meaning for a movie
    // that did not parse.
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();

    EXPECT_EQ(movie.compression(), 'F');
    EXPECT_EQ(movie.version(), 8);
    // The length in the header counts the whole file, header included.
    EXPECT_EQ(movie.declaredLength(), quint32(bytes.size()));
    EXPECT_EQ(movie.width(), sample.width);
    EXPECT_EQ(movie.height(), sample.height);
    EXPECT_GT(movie.frameRate(), 0);
    // The count in the header and the number of ShowFrame tags are separate pieces of data in the
    // file, so a writer that forgot to update the header would fail here.
    EXPECT_EQ(movie.declaredFrameCount(), movie.shownFrameCount());
    EXPECT_GE(movie.shownFrameCount(), sample.minFrames);

    const QList<int> codes = movie.tagCodes();
    // Must stay ahead of the checks below, because first, last and at(size - 2) need a list long
    // enough to index.
    ASSERT_GE(codes.size(), 3);
    EXPECT_EQ(codes.first(), TagFileAttributes) << "version 8 movies start with their attributes";
    EXPECT_EQ(codes.last(), TagEnd);
    EXPECT_EQ(codes.count(TagEnd), 1);
    EXPECT_EQ(codes.at(codes.size() - 2), TagShowFrame) << "the last frame is shown";
    // Every placed character is defined before it is placed.
    EXPECT_LT(codes.indexOf(TagDefineShape3), codes.indexOf(TagPlaceObject2));

    // Commands of all frames are joined in frame order, so the comparison fixes their sequence but
    // not the frame that sent each one.
    QList<Command> frameCommands;
    for (const QList<Action>& actions : movie.frameActions())
        frameCommands += commandsIn(actions);
    EXPECT_EQ(frameCommands, sample.frameCommands);

    QList<Command> pressCommands;
    for (const Button& button : movie.buttons()) {
        EXPECT_EQ(button.stateFlags, 0x0f) << "up, over, down and hit states all drawn";
        for (const ButtonActions& entry : button.actions) {
            // Compares the whole condition value, so an entry that also reacted to another mouse
            // transition would fail.
            EXPECT_EQ(entry.conditions, OverUpToOverDown);
            pressCommands += commandsIn(entry.actions);
        }
    }
    // Rows with an empty list are a check too: a tile movie whose button sent a command would fail
    // here.
    EXPECT_EQ(pressCommands, sample.pressCommands);

    QString shapeError;
    const QList<ShapeOutline> shapes = movie.shapes(&shapeError);
    // The error text is filled in by the shapes call, so it can be read only after it. An empty
    // text means the shape records were decoded without trouble.
    EXPECT_TRUE(shapeError.isEmpty()) << shapeError.toStdString();
    EXPECT_FALSE(shapes.isEmpty());
    for (const ShapeOutline& shape : shapes) {
        for (const QList<QPoint>& contour : shape.contours)
            EXPECT_EQ(contour.first(), contour.last()) << "shape " << shape.id << " leaves a contour open";
    }

    // Builds the movie again from nothing, so output that depended on the time, on chance or on
    // state left by the first call would show up as a difference.
    EXPECT_EQ(sample.make(), bytes) << "the same arguments give the same bytes";
}

// The last argument turns the row name into the end of the test name, as in
// Movies/SampleMovieTest.ParsesBackWithTheRightHeaderFramesAndCommands/YearTile. Row names must
// therefore be unique and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Movies, SampleMovieTest,
    testing::Values(
        SampleCase{"YearTile",
                   [] { return tileMovie(QStringLiteral("1º Ano"), QColor(0x8e, 0x44, 0xad), 161, 135); },
                   161,
                   135,
                   2,
                   {},
                   {}},
        SampleCase{"DisciplineTile",
                   [] { return tileMovie(QStringLiteral("Matemática"), QColor(0xff, 0x8c, 0x1a), 156, 116); },
                   156,
                   116,
                   2,
                   {},
                   {}},
        SampleCase{
            "TinyButton",
            [] { return buttonMovie(QStringLiteral("Voltar"), QStringLiteral("Voltar"), QString(), 48, 23); },
            48,
            23,
            1,
            {},
            {{QStringLiteral("Voltar"), QString()}}},
        SampleCase{"ButtonWithArgs",
                   [] {
                       // The argument has a space and accented letters, so this row also checks
                       // that such text survives being written and read.
                       return buttonMovie(QStringLiteral("Sair"), QStringLiteral("Sair"),
                                          QStringLiteral("já agora"), 200, 96, Qt::red);
                   },
                   200,
                   96,
                   1,
                   {},
                   {{QStringLiteral("Sair"), QStringLiteral("já agora")}}},
        SampleCase{
            "FirstFrameCommand",
            [] { return firstFrameCommandMovie(QStringLiteral("abrir"), QStringLiteral("ação 1"), 800, 600); },
            800,
            600,
            1,
            {{QStringLiteral("abrir"), QStringLiteral("ação 1")}},
            {}},
        SampleCase{"Animation", [] { return animationMovie(300, 200, Qt::blue); }, 300, 200, 10, {}, {}}),
    [](const testing::TestParamInfo<SampleCase>& row) { return std::string(row.param.name); });

// Two values switch an exact check off: an invalid expectedBounds skips the comparison of bounds,
// and a contours of 0 asks for more than three contours instead of a fixed number.
struct ShapeCase {
    const char* name;
    std::function<void(Shape&)> draw;
    QRect expectedBounds; // twips
    int contours;
};

void PrintTo(const ShapeCase& row, std::ostream* out) {
    *out << row.name;
}

class ShapeRecordTest : public testing::TestWithParam<ShapeCase> {};

// The bit-packed records read back into closed contours that stay inside the declared bounds.
TEST_P(ShapeRecordTest, ContoursCloseInsideTheirBounds) {
    Shape shape;
    GetParam().draw(shape);
    Writer writer(200, 200);
    // The inner call runs first, so the definition is in the movie before the tag that places it.
    writer.placeObject(writer.defineShape(shape), 1);
    writer.showFrame();
    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    QString error;
    const QList<ShapeOutline> shapes = movie.shapes(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_EQ(shapes.size(), 1);
    const ShapeOutline& outline = shapes.first();
    // A default QRect is invalid, which is how the text row opts out. An exact size for text would
    // tie the test to the font in use.
    if (GetParam().expectedBounds.isValid()) {
        EXPECT_EQ(outline.bounds, GetParam().expectedBounds);
    }
    if (GetParam().contours > 0) {
        EXPECT_EQ(outline.contours.size(), GetParam().contours);
    } else {
        EXPECT_GT(outline.contours.size(), 3);
    }
    // Allows one twip, a twentieth of a pixel, on each side for rounding of coordinates.
    const QRect tolerance = outline.bounds.adjusted(-1, -1, 1, 1);
    for (const QList<QPoint>& contour : outline.contours) {
        // The starting point is repeated at the end, so a contour of three entries may have just
        // two different points.
        EXPECT_GE(contour.size(), 3);
        EXPECT_EQ(contour.first(), contour.last());
        for (const QPoint& point : contour)
            EXPECT_TRUE(tolerance.contains(point)) << point.x() << "," << point.y();
    }
}

// Bounds are in twips, 20 to the pixel. The first rectangle runs from (10, 20) to (40, 60) pixels,
// so from (200, 400) to (800, 1200). The second has its right edge at -12.25 + 7.1 = -5.15 pixels,
// which is -103. QRect is built from two corners because its right and bottom are then exactly the
// values given, without the one-off of a width and height.
INSTANTIATE_TEST_SUITE_P(
    Writer, ShapeRecordTest,
    testing::Values(
        ShapeCase{"Rectangle", [](Shape& s) { s.addRect(QRectF(10, 20, 30, 40), s.addSolidFill(Qt::red)); },
                  QRect(QPoint(200, 400), QPoint(800, 1200)), 1},
        ShapeCase{"NegativeAndFractional",
                  [](Shape& s) { s.addRect(QRectF(-12.25, -3.5, 7.1, 100), s.addSolidFill(Qt::red)); },
                  QRect(QPoint(-245, -70), QPoint(-103, 1930)), 1},
        ShapeCase{"OutlinedRoundedRectangle",
                  [](Shape& s) {
                      // The line is centred on the edge, so a width of 4 pixels adds 2 pixels, or
                      // 40 twips, on each side: 100 by 50 pixels becomes -40 to 2040 and -40 to
                      // 1040.
                      s.addRoundedRect(QRectF(0, 0, 100, 50), 12, s.addSolidFill(Qt::blue),
                                       s.addLineStyle(4, Qt::black));
                  },
                  QRect(QPoint(-40, -40), QPoint(2040, 1040)), 1},
        ShapeCase{"SeveralFillsAndEllipses",
                  [](Shape& s) {
                      // The last ellipse starts at 4 * 30 = 120 pixels and ends at 145, which
                      // gives the right bound of 2900 twips. Each ellipse has a fill of its own
                      // and must come back as a contour of its own.
                      for (int i = 0; i < 5; ++i)
                          s.addEllipse(QRectF(i * 30, 0, 25, 25), s.addSolidFill(QColor(i * 50, 0, 0)));
                  },
                  QRect(QPoint(0, 0), QPoint(2900, 500)), 5},
        ShapeCase{"TwoLinesOfText",
                  [](Shape& s) {
                      s = textShape(QStringLiteral("Olá\nMundo"), QRectF(0, 0, 180, 120), Qt::white, Qt::black, 2);
                  },
                  QRect(), 0},
        ShapeCase{"EdgesLongerThanOneRecordHolds",
                  [](Shape& s) {
                      // An edge record stores signed values of at most 17 bits, so up to 65535
                      // twips. The 5000-pixel side is 100000 twips and has to be split over
                      // several records, yet the pieces must still join into one contour per
                      // figure. The 60000 twips of the next row fit in one record.
                      s.addRect(QRectF(0, 0, 5000, 4000), s.addSolidFill(Qt::red));
                      s.addEllipse(QRectF(0, 0, 5000, 4000), s.addSolidFill(Qt::blue));
                  },
                  QRect(QPoint(0, 0), QPoint(100000, 80000)), 2},
        ShapeCase{"LargeShape", [](Shape& s) { s.addRect(QRectF(0, 0, 3000, 2000), s.addSolidFill(Qt::red)); },
                  QRect(QPoint(0, 0), QPoint(60000, 40000)), 1}),
    [](const testing::TestParamInfo<ShapeCase>& row) { return std::string(row.param.name); });

struct MatrixCase {
    const char* name;
    QTransform transform;
};

void PrintTo(const MatrixCase& row, std::ostream* out) {
    *out << row.name;
}

class PlacementMatrixTest : public testing::TestWithParam<MatrixCase> {};

TEST_P(PlacementMatrixTest, ReadsBackAsWritten) {
    const QTransform& t = GetParam().transform;
    // The same matrix goes through both ways of writing it, first with a new character and then as
    // a change to what already stands at depth 3.
    Writer writer(100, 100);
    Shape shape;
    shape.addRect(QRectF(0, 0, 10, 10), shape.addSolidFill(Qt::green));
    const quint16 id = writer.defineShape(shape);
    writer.placeObject(id, 3, t);
    writer.showFrame();
    writer.moveObject(3, t);
    writer.showFrame();
    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    const QList<Placement> placements = movie.placements();
    ASSERT_EQ(placements.size(), 2);
    EXPECT_EQ(placements[0].characterId, id);
    EXPECT_FALSE(placements[0].move);
    // A move names no character, since it acts on whatever is at that depth, and the reader gives
    // 0 for it.
    EXPECT_EQ(placements[1].characterId, 0);
    EXPECT_TRUE(placements[1].move);
    for (const Placement& p : placements) {
        EXPECT_EQ(p.depth, 3);
        ASSERT_TRUE(p.hasMatrix);
        // Scale and skew are stored as 16.16 fixed point, so one step is 1/65536. Translation is
        // stored in twips, so one step is 1/20 = 0.05 pixel.
        EXPECT_NEAR(p.matrix.scaleX, t.m11(), 1.0 / 65536);
        EXPECT_NEAR(p.matrix.scaleY, t.m22(), 1.0 / 65536);
        EXPECT_NEAR(p.matrix.rotateSkew0, t.m12(), 1.0 / 65536);
        EXPECT_NEAR(p.matrix.rotateSkew1, t.m21(), 1.0 / 65536);
        EXPECT_NEAR(p.matrix.translateX, t.dx(), 0.05);
        EXPECT_NEAR(p.matrix.translateY, t.dy(), 0.05);
    }
}

// The rotation and shear rows tell the two skew fields apart. At 30 degrees m12 is 0.5 and m21 is
// -0.5, and the shear has 0.25 and -0.75, so swapped fields could not pass. The negative and
// fractional values exercise the sign and the rounding.
INSTANTIATE_TEST_SUITE_P(Writer, PlacementMatrixTest,
                         testing::Values(MatrixCase{"Identity", QTransform()},
                                         MatrixCase{"Translation", QTransform::fromTranslate(-3.5, 1000)},
                                         MatrixCase{"Scale", QTransform::fromScale(0.5, 2.25)},
                                         MatrixCase{"Mirror", QTransform::fromScale(-1, 1)},
                                         MatrixCase{"Rotation", QTransform().translate(400, 300).rotate(30)},
                                         MatrixCase{"Shear", QTransform(1, 0.25, -0.75, 1, 0, 0)}),
                         [](const testing::TestParamInfo<MatrixCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(SwfWriter, FrameActionsRoundTripInOrder) {
    Writer writer(10, 10);
    writer.doAction(Actions()
                        .gotoFrame(3)
                        .play()
                        .getUrl(QStringLiteral("FSCommand:quit"), QString())
                        .stop()
                        .getUrl(QStringLiteral("https://exemplo.pt/ç"), QStringLiteral("_blank")));
    writer.showFrame();
    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    const QList<QList<Action>> frames = movie.frameActions();
    ASSERT_EQ(frames.size(), 1);
    const QList<Action>& actions = frames.first();
    // Guards the indexing below, and also shows that the terminating action is not reported as one
    // of the five.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions[0].code, ActionGotoFrame);
    // The frame number comes back as it was given, with no shift between counting from 0 and from
    // 1.
    EXPECT_EQ(actions[0].frame, 3);
    EXPECT_EQ(actions[1].code, ActionPlay);
    EXPECT_EQ(actions[2].url, QStringLiteral("FSCommand:quit"));
    // A null and an empty QString compare equal, so it makes no difference which one the reader
    // returns for an empty target.
    EXPECT_EQ(actions[2].target, QString());
    EXPECT_EQ(actions[3].code, ActionStop);
    EXPECT_EQ(actions[4].url, QStringLiteral("https://exemplo.pt/ç"));
    EXPECT_EQ(actions[4].target, QStringLiteral("_blank"));
}

// Several condition actions chain by their size fields; a wrong size loses all but the first.
TEST(SwfWriter, ButtonKeepsEveryConditionActionAndRecord) {
    Writer writer(100, 50);
    Shape shape;
    shape.addRect(QRectF(0, 0, 100, 50), shape.addSolidFill(Qt::green));
    const quint16 face = writer.defineShape(shape);
    // Each record sets two of the four button states and the other sets the remaining two, so 0x0f
    // below needs both to be read. The matrices have a varying bit length, and misreading the
    // first would put the reader in the wrong place for the second.
    const QList<ButtonRecord> records = {
        {face, 1, true, false, false, true, QTransform::fromTranslate(-3.5, 1000)},
        {face, 2, false, true, true, false, QTransform(0.5, 0.25, -0.25, 2, 12, -7)},
    };
    ButtonAction press{OverUpToOverDown, {}};
    press.actions.fsCommand(QStringLiteral("um"), QStringLiteral("1"));
    ButtonAction release{OverDownToOverUp, {}};
    // This middle entry holds two actions, so its size differs from that of its neighbours and the
    // step to the third entry depends on reading it correctly.
    release.actions.fsCommand(QStringLiteral("dois"), QStringLiteral("2")).gotoFrame(1);
    ButtonAction hover{IdleToOverUp, {}};
    hover.actions.play();
    writer.defineButton(records, {press, release, hover});
    writer.showFrame();

    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    const QList<Button> buttons = movie.buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0].recordCount, 2);
    EXPECT_EQ(buttons[0].stateFlags, 0x0f);
    ASSERT_EQ(buttons[0].actions.size(), 3);
    EXPECT_EQ(buttons[0].actions[0].conditions, OverUpToOverDown);
    EXPECT_EQ(commandsIn(buttons[0].actions[0].actions),
              (QList<Command>{{QStringLiteral("um"), QStringLiteral("1")}}));
    EXPECT_EQ(buttons[0].actions[1].conditions, OverDownToOverUp);
    // Checked before indexing, and it makes sure that the actions of one entry do not run on into
    // the next.
    ASSERT_EQ(buttons[0].actions[1].actions.size(), 2);
    EXPECT_EQ(buttons[0].actions[1].actions[1].frame, 1);
    EXPECT_EQ(buttons[0].actions[2].conditions, IdleToOverUp);
    ASSERT_EQ(buttons[0].actions[2].actions.size(), 1);
    EXPECT_EQ(buttons[0].actions[2].actions[0].code, ActionPlay);
}

// Tags of 63 bytes or more need the long header; the reader must land on the next tag either way.
TEST(SwfWriter, ShortAndLongTagHeadersBothReadBack) {
    Writer writer(10, 10);
    // The short header has six bits for the length, and 63 in that field announces the long form.
    // The sizes 62, 63 and 64 stand around that switch, while 0 checks a tag with no body.
    for (const int size : {0, 1, 62, 63, 64, 300}) {
        // A tag code has ten bits, and 777 is below 1024, so the mask leaves it unchanged.
        writer.writeTag(777 & 0x3ff, QByteArray(size, 'x'));
    }
    writer.showFrame();
    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
    QList<qsizetype> sizes;
    for (const Tag& tag : movie.tags()) {
        // Picks out the test's own tags, because the writer adds others around them, such as the
        // attributes and the End tag.
        if (tag.code == (777 & 0x3ff))
            sizes.append(tag.body.size());
    }
    EXPECT_EQ(sizes, (QList<qsizetype>{0, 1, 62, 63, 64, 300}));
}

// The bitmap holds premultiplied ARGB bytes in a bare zlib stream.
TEST(SwfWriter, BitmapPixelsAreArgbInABareZlibStream) {
    QImage image(3, 2, QImage::Format_ARGB32);
    // A new QImage has undefined contents, so without the fill the pixels that are not set below
    // could hold anything.
    image.fill(Qt::transparent);
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    image.setPixelColor(2, 1, QColor(0, 0, 255, 128));
    Writer writer(10, 10);
    writer.defineBitmap(image);
    writer.showFrame();
    const Movie movie = Movie::parse(writer.finish());
    ASSERT_TRUE(movie.isValid());
    // Searched by code because the position of the bitmap tag depends on what the writer puts
    // ahead of it.
    const auto it = std::find_if(movie.tags().begin(), movie.tags().end(),
                                 [](const Tag& tag) { return tag.code == TagDefineBitsLossless2; });
    ASSERT_NE(it, movie.tags().end());
    const QByteArray& body = it->body;
    // The body starts with a two-byte character id, followed by the format byte, two bytes of
    // width and two of height, so the pixel stream begins at 2 + 1 + 2 + 2 = 7.
    EXPECT_EQ(quint8(body[2]), 5); // 32-bit format
    EXPECT_EQ(qFromLittleEndian<quint16>(body.constData() + 3), 3);
    EXPECT_EQ(qFromLittleEndian<quint16>(body.constData() + 5), 2);
    ASSERT_EQ(body.at(7), char(0x78)) << "a zlib stream starts right after the size fields";
    // qUncompress expects the unpacked size as four big-endian bytes ahead of the zlib stream,
    // which the movie does not store. The size here is 3 * 2 pixels of 4 bytes, 24.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(3 * 2 * 4, framed.data());
    const QByteArray pixels = qUncompress(framed + body.mid(7));
    ASSERT_EQ(pixels.size(), 24);
    EXPECT_EQ(pixels.mid(0, 4), QByteArray::fromHex("ffff0000"));
    EXPECT_EQ(pixels.mid(4, 4), QByteArray::fromHex("00000000"));
    // Pixel (2, 1) is number 1 * 3 + 2 = 5, so it starts at byte 20. Its blue of 255 at alpha 128
    // is scaled to 128, or 0x80, and the bytes read alpha, red, green, blue.
    EXPECT_EQ(pixels.mid(20, 4), QByteArray::fromHex("80000080")) << "alpha premultiplied";
}

// The damage function gets its own copy of a good movie and returns the broken one. The error is a
// fragment looked for inside the message, so the rest of the wording is free to change.
struct BrokenCase {
    const char* name;
    std::function<QByteArray(QByteArray)> damage;
    const char* error;
};

void PrintTo(const BrokenCase& row, std::ostream* out) {
    *out << row.name;
}

class BrokenMovieTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMovieTest, IsRejectedWithAReason) {
    const QByteArray good = firstFrameCommandMovie(QStringLiteral("x"), QString(), 20, 20);
    // Shows that the undamaged movie is accepted, so the rejection that follows can only come from
    // the damage.
    ASSERT_TRUE(Movie::parse(good).isValid());
    const Movie movie = Movie::parse(GetParam().damage(good));
    EXPECT_FALSE(movie.isValid());
    EXPECT_TRUE(movie.errorString().contains(QLatin1String(GetParam().error)))
        << movie.errorString().toStdString();
}

// Truncated and TrailingBytes both expect a length error, one from a file shorter than its header
// declares and one from a longer file.
INSTANTIATE_TEST_SUITE_P(
    Reader, BrokenMovieTest,
    testing::Values(BrokenCase{"Empty", [](QByteArray) { return QByteArray(); }, "signature"},
                    BrokenCase{"NotFlash", [](QByteArray b) { return b.replace(0, 3, "GIF"); }, "signature"},
                    BrokenCase{"Truncated", [](QByteArray b) { return b.left(b.size() - 5); }, "length"},
                    BrokenCase{"CompressedWithAHugeLength",
                               [](QByteArray b) {
                                   // The body is left uncompressed here as well, so getting
                                   // "implausible" and not "unpack" shows that the length is
                                   // judged before unpacking is tried.
                                   b[0] = 'C';
                                   qToLittleEndian<quint32>(0xfffffff0u, b.data() + 4);
                                   return b;
                               },
                               "implausible"},
                    BrokenCase{"CompressedBodyThatIsNot",
                               [](QByteArray b) {
                                   // Changes just the signature and leaves a believable length, so
                                   // the reader goes on to unpack plain data as zlib and fails
                                   // there.
                                   b[0] = 'C';
                                   return b;
                               },
                               "unpack"},
                    BrokenCase{"TrailingBytes", [](QByteArray b) { return b + "zz"; }, "length"},
                    BrokenCase{"TagPastEnd",
                               [](QByteArray b) {
                                   // Keep the declared length right but cut the End tag off.
                                   b.chop(2);
                                   // Without the corrected length this movie would be refused for
                                   // its length, as in the Truncated row, and the missing End tag
                                   // would not be reached.
                                   qToLittleEndian<quint32>(quint32(b.size()), b.data() + 4);
                                   return b;
                               },
                               "End"}),
    [](const testing::TestParamInfo<BrokenCase>& row) { return std::string(row.param.name); });

TEST(SwfWriter, CompressedMoviesAreReadToo) {
    const QByteArray plain = animationMovie(50, 40, Qt::red);
    QByteArray zlib = plain.left(8);
    zlib[0] = 'C';
    // The first eight bytes of a compressed movie stay plain, and the rest is packed. qCompress
    // puts a four-byte size ahead of its stream, which is not part of the format, so mid(4) drops
    // it.
    zlib += qCompress(plain.mid(8)).mid(4);
    const std::vector<std::pair<char, QByteArray>> cases = {{'C', zlib}, {'Z', compressMovie(plain, 'Z')}};
    for (const auto& [kind, compressed] : cases) {
        SCOPED_TRACE(kind);
        const Movie movie = Movie::parse(compressed);
        ASSERT_TRUE(movie.isValid()) << movie.errorString().toStdString();
        EXPECT_EQ(movie.compression(), kind);
        // The same tags in the same order as in the plain movie show that the body was unpacked
        // whole.
        EXPECT_EQ(movie.tagCodes(), Movie::parse(plain).tagCodes());
    }
}

TEST(SwfWriter, WriteFileCreatesParentFolders) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder is new and empty, so none of the three folders in this path exists yet.
    const QString path = dir.filePath(QStringLiteral("Atividades/MAT/1ano/Mat_Adicao01.swf"));
    const QByteArray movie = animationMovie(40, 30, Qt::green);
    ASSERT_TRUE(writeFile(path, movie));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the file back from disk, so a write that reported success but left the content short
    // or changed would fail.
    EXPECT_EQ(file.readAll(), movie);
    // A path below a regular file cannot be created.
    EXPECT_FALSE(writeFile(dir.filePath(QStringLiteral("Atividades/MAT/1ano/Mat_Adicao01.swf/x.swf")), movie));
}

} // namespace
