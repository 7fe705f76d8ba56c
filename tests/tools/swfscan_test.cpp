// The movie reader the checker uses: which movies the player can read, and which files their
// ActionScript 2 actions load, on movies made with our writer or built byte by byte.
#include "format/tags.h"
#include "swfscan/actionloads.h"
#include "swfscan/moviescan.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/swfwriter.h"

#include "support/printers.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using lancador::MovieScan;
using swf::ActionBytes;

// The parameter is taken by value because QBuffer keeps a pointer to the array and needs a
// non-const one. The copy lives until the function returns, which covers the whole scan.
MovieScan scan(QByteArray bytes) {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return lancador::scanMovie(buffer);
}

// Collects the URLs in the order the callback receives them, so the comparisons with an expected
// list check order and repeats as well as content.
QStringList loadsOf(const ActionBytes& actions, int version = 8) {
    QStringList urls;
    lancador::findLoadedFiles(actions.doActionBody(), version, [&urls](const QString& url) { urls << url; });
    return urls;
}

// A movie whose first frame runs the actions.
QByteArray movieWith(const ActionBytes& actions, int version = 8) {
    // The action tag has to be written before showFrame, since a ShowFrame tag ends the frame that
    // the tags before it belong to.
    swf::Writer writer(100, 100, 12, version);
    writer.writeTag(swf::TagDoAction, actions.doActionBody());
    writer.showFrame();
    return writer.finish();
}

// A tag with the long header, whatever its length.
QByteArray tag(int code, const QByteArray& body) {
    QByteArray bytes;
    swf::appendTag(bytes, code, body, true);
    return bytes;
}

// A movie of the given tags, written byte by byte, version 8, with the length it really has.
QByteArray movieOfTags(const QByteArray& tags) {
    // The pieces are the signature with version 8, four bytes kept free for the length, a one-byte
    // empty frame rectangle, the rate and the frame count, then the tags and a two-byte End tag.
    // The explicit sizes matter because the literals hold zero bytes, at which a plain C string
    // would stop.
    QByteArray file = QByteArray("FWS\x08", 4) + QByteArray(4, '\0') + QByteArray("\x00\x00\x0c\x01\x00", 5) +
                      tags + QByteArray(2, '\0');
    // Writes the length low byte first over the four free bytes. A file of 300 bytes, 0x12c, gets
    // 2c 01 00 00. It has to run after the concatenation, because the length counts the header and
    // the End tag too.
    for (int i = 0; i < 4; ++i)
        file[4 + i] = char((file.size() >> (8 * i)) & 0xff);
    return file;
}

// The forms the authoring tool compiles loading scripts to, with the URL they load.
TEST(MovieLoads, FindsConstantUrlsOfEveryLoadingForm) {
    struct Case {
        const char* what;
        ActionBytes actions;
        QStringList expected;
    };
    // Call arguments are pushed last first, followed by their count, the object and the method
    // name. In the loadSound row, false therefore goes in before the URL, and the URL ends up
    // right below the count of 2. For GetURL2 the URL is pushed before the target, and 0xC0 joins
    // the clip bit 0x40 with the variables bit 0x80 used in the rows above it.
    const std::vector<Case> cases = {
        {"loadMovieNum with constants (GetURL to a level)",
         ActionBytes().getUrl(u"a.swf"_s, u"_level1"_s),
         {u"a.swf"_s}},
        {"getURL to a window opens a page", ActionBytes().getUrl(u"a.html"_s, u"_blank"_s), {}},
        {"getURL into a clip", ActionBytes().getUrl(u"a.swf"_s, u"/tela"_s), {u"a.swf"_s}},
        {"FSCommand is no load", ActionBytes().getUrl(u"FSCommand:Sair"_s, u""_s), {}},
        {"loadMovie into a clip (GetURL2, target a clip)",
         ActionBytes().pushText(u"fase1.swf"_s).pushText(u"tela"_s).getUrl2(0x40),
         {u"fase1.swf"_s}},
        {"loadMovieNum (GetURL2 to a level)",
         ActionBytes().pushText(u"fase2.swf"_s).pushText(u"_level3"_s).getUrl2(0),
         {u"fase2.swf"_s}},
        {"getURL to a window (GetURL2)",
         ActionBytes().pushText(u"http://x"_s).pushText(u"_blank"_s).getUrl2(0),
         {}},
        {"loadVariablesNum",
         ActionBytes().pushText(u"dados.txt"_s).pushText(u"_level0"_s).getUrl2(0x80),
         {u"dados.txt"_s}},
        {"loadVariables into a clip, URL from the constant pool",
         ActionBytes().constantPool({u"tela"_s, u"dados.txt"_s}).pushConstant(1).pushConstant(0).getUrl2(0xC0),
         {u"dados.txt"_s}},
        {"loadSound: s.loadSound(\"som.mp3\", false) with the constant pool",
         ActionBytes()
             .constantPool({u"som.mp3"_s, u"s"_s, u"loadSound"_s})
             .action(0x96, QByteArray("\x05\x00", 2)) // false
             .pushConstant(0)
             .pushInteger(2)
             .pushConstant(1)
             .action(swf::ActionGetVariable)
             .pushConstant(2)
             .action(swf::ActionCallMethod),
         {u"som.mp3"_s}},
        {"XML.load and LoadVars.load",
         ActionBytes()
             .pushText(u"perguntas.xml"_s)
             .pushInteger(1)
             .pushText(u"x"_s)
             .action(swf::ActionGetVariable)
             .pushText(u"load"_s)
             .action(swf::ActionCallMethod)
             .pushText(u"vars.txt"_s)
             .pushInteger(1)
             .pushText(u"v"_s)
             .action(swf::ActionGetVariable)
             .pushText(u"load"_s)
             .action(swf::ActionCallMethod),
         {u"perguntas.xml"_s, u"vars.txt"_s}},
        {"MovieClipLoader.loadClip(url, target): the URL is the first argument",
         ActionBytes()
             .pushText(u"alvo"_s)
             .action(swf::ActionGetVariable)
             .pushText(u"parte.swf"_s)
             .pushInteger(2)
             .pushText(u"mcl"_s)
             .action(swf::ActionGetVariable)
             .pushText(u"loadClip"_s)
             .action(swf::ActionCallMethod),
         {u"parte.swf"_s}},
        {"loadMovieNum called as a function",
         ActionBytes()
             .pushInteger(1)
             .pushText(u"b.swf"_s)
             .pushInteger(2)
             .pushText(u"loadMovieNum"_s)
             .action(swf::ActionCallFunction),
         {u"b.swf"_s}},
        {"a URL built at run time is not reported",
         ActionBytes().pushText(u"nome"_s).action(swf::ActionGetVariable).pushText(u"tela"_s).getUrl2(0x40),
         {}},
        {"a jump forgets what was pushed",
         ActionBytes()
             .pushText(u"talvez.swf"_s)
             .action(swf::ActionJump, QByteArray(2, '\0'))
             .pushText(u"tela"_s)
             .getUrl2(0x40),
         {}},
        {"a load method of an unknown argument count is not reported",
         ActionBytes()
             .pushText(u"a.xml"_s)
             .pushText(u"n"_s)
             .action(swf::ActionGetVariable)
             .pushText(u"x"_s)
             .pushText(u"load"_s)
             .action(swf::ActionCallMethod),
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(loadsOf(c.actions), c.expected);
    }
    // A constant index past the pool, and actions cut inside a record, end without a load.
    EXPECT_EQ(loadsOf(ActionBytes().constantPool({u"a"_s}).pushConstant(300).pushText(u"t"_s).getUrl2(0x40)),
              QStringList());
    // The record still states its full length while the last bytes it counts are gone, so a reader
    // that relied on that field would run past the end of the array.
    const QByteArray cut = ActionBytes().getUrl(u"a.swf"_s, u"_level1"_s).doActionBody().chopped(3);
    QStringList urls;
    lancador::findLoadedFiles(cut, 8, [&urls](const QString& url) { urls << url; });
    EXPECT_TRUE(urls.isEmpty());
}

// Actions are found wherever a movie keeps them: frames, sprites, buttons, clip events.
TEST(MovieScan, FindsLoadsInFramesSpritesButtonsAndClipEvents) {
    // Each place gets a file name of its own, so a failing comparison shows which kind of
    // container was not searched.
    const QByteArray frame = ActionBytes().getUrl(u"quadro.swf"_s, u"_level1"_s).doActionBody();
    const QByteArray inSprite = ActionBytes().getUrl(u"sprite.swf"_s, u"_level1"_s).doActionBody();
    const QByteArray clipEvent = ActionBytes().getUrl(u"evento.swf"_s, u"_level1"_s).doActionBody();
    // PlaceObject2 with a character and clip actions: reserved, all events, one event, the end.
    QByteArray place("\x82\x01\x00\x01\x00", 5);
    // Two reserved bytes come first, then the mask of all events. Event masks take four bytes from
    // version 6 on and two before that, so these bytes suit a movie of version 6 or later.
    place += QByteArray("\x00\x00\x01\x00\x00\x00", 6);
    place += QByteArray("\x01\x00\x00\x00", 4);
    // The record size is a 32-bit little-endian number, written here as one byte and three zeros,
    // which holds while the actions stay under 256 bytes. The last four zeros are the empty event
    // mask that ends the list.
    place += char(clipEvent.size()) + QByteArray(3, '\0') + clipEvent + QByteArray(4, '\0');
    swf::Writer writer(100, 100);
    writer.writeTag(swf::TagDoAction, frame);
    // The sprite body is its id 5, a frame count of 1 and then a tag list of its own, closed by a
    // two-byte End tag.
    writer.writeTag(swf::TagDefineSprite,
                    QByteArray("\x05\x00\x01\x00", 4) + tag(swf::TagDoAction, inSprite) + QByteArray(2, '\0'));
    swf::Actions press;
    press.getUrl(u"botao.swf"_s, u"_level2"_s);
    // The button record refers to the shape by id, so the shape is defined first. The lambda is
    // called on the spot and hands over the finished shape.
    const quint16 shape = writer.defineShape([] {
        swf::Shape s;
        s.addRect({0, 0, 10, 10}, s.addSolidFill(Qt::red));
        return s;
    }());
    swf::ButtonRecord record;
    record.characterId = shape;
    writer.defineButton({record}, {swf::ButtonAction{swf::OverUpToOverDown, press}});
    writer.writeTag(swf::TagPlaceObject2, place);
    writer.showFrame();
    const MovieScan found = scan(writer.finish());
    ASSERT_TRUE(found.readable()) << found.problem.toStdString();
    // The expected order is that of the tags in the file: frame actions, sprite, button, and the
    // placed clip last.
    EXPECT_EQ(found.loads, (QStringList{u"quadro.swf"_s, u"sprite.swf"_s, u"botao.swf"_s, u"evento.swf"_s}));
}

// What the player can read, and why it cannot read the rest.
TEST(MovieScan, ReadsEveryCompressionAndSaysWhyAMovieCannotBeRead) {
    // Version 6 differs from the default of 8 used by the helpers, so the version check at the end
    // can't pass on a default value.
    const QByteArray plain = movieWith(ActionBytes().getUrl(u"parte.swf"_s, u"_level1"_s), 6);
    const QByteArray zlib = swf::compressMovie(plain, 'C');
    const QByteArray lzma = swf::compressMovie(plain, 'Z');
    QByteArray badZlib = zlib;
    // Damage starts at byte 12, which leaves the 8-byte movie header and the first four bytes of
    // the zlib stream as they were. The stream is still recognised as zlib and fails in its data.
    // XOR with a nonzero value changes each byte it touches.
    for (qsizetype i = 12; i < badZlib.size(); ++i)
        badZlib[i] = char(badZlib[i] ^ 0x5A);
    QByteArray badLzma = lzma;
    // The movie header, the compressed length and the LZMA properties take 8 + 4 + 5 = 17 bytes.
    // Starting at 20 keeps them intact, so it is the coded data that fails.
    for (qsizetype i = 20; i < badLzma.size(); ++i)
        badLzma[i] = char(0xFF);
    // An LZMA body whose data goes on past the length its header declares: the player reads the
    // declared length and no further.
    QByteArray lzmaDeclaredShorter = swf::compressMovie(plain + QByteArray(40, '\x7f'), 'Z');
    // Bytes 4 to 7 hold the declared length. With those of the plain movie, the header counts 40
    // bytes fewer than were compressed.
    lzmaDeclaredShorter.replace(4, 4, plain.mid(4, 4));
    QByteArray declaredLonger = zlib;
    // Raises just the low byte of the length, without a carry. The figure of plain.size() + 10 in
    // the expected message holds as long as that low byte is below 246.
    declaredLonger[4] = char(uchar(declaredLonger[4]) + 10);
    QByteArray hugeDeclared = plain;
    hugeDeclared.replace(4, 4, QByteArray("\xff\xff\xff\xff", 4));
    QByteArray as3Flag = plain;
    // The FileAttributes tag comes right after the 8 header bytes, the frame rectangle, rate and count.
    const qsizetype rectBytes = (5 + 4 * (uchar(plain[8]) >> 3) + 7) / 8;
    // Skips the header, the rectangle, four bytes of rate and count, and the two-byte short header
    // of the tag, to reach its flags. With 12-bit rectangle fields, 5 + 48 = 53 bits round up to 7
    // bytes, and the flags are at 8 + 7 + 4 + 2 = 21.
    as3Flag[8 + rectBytes + 4 + 2] = char(0x08);
    swf::Writer abcWriter(10, 10, 12, 9);
    abcWriter.writeTag(swf::TagDoAbc, QByteArray("\x01\x00\x00\x00\x00\x10\x00\x2e\x00", 9));
    const QByteArray abc = abcWriter.finish();
    // Sprites nested deeper than the reader follows.
    QByteArray nested = tag(swf::TagDoAction, ActionBytes().doActionBody());
    // Each turn wraps the result so far in one more sprite. Forty levels are well past the 32 that
    // the expected finding names.
    for (int depth = 0; depth < 40; ++depth)
        nested = tag(swf::TagDefineSprite, QByteArray("\x01\x00\x01\x00", 4) + nested);

    // One damaged or intact movie and what the scan should say of it. The compression is 0 where
    // the signature is not recognised, but a file cut after its signature still reports its
    // letter.
    struct Case {
        const char* what;
        QByteArray bytes;
        QString problem; // the start of the finding; empty for a movie that reads
        char compression;
        bool actionScript3 = false;
        quint64 extraBytes = 0;
    };
    // The cut and corrupt rows differ in their expected text, so a scan that mixed up a short
    // download with damaged data would fail here. The findings are matched word for word, accents
    // included, up to where each expected text ends.
    const std::vector<Case> cases = {
        {"plain", plain, {}, 'F'},
        {"zlib", zlib, {}, 'C'},
        {"LZMA", lzma, {}, 'Z'},
        {"bytes after the declared end", plain + "lixo", {}, 'F', false, 4},
        {"not a movie", "<html></html>", u"não é um filme Flash"_s, 0},
        {"empty", "", u"não é um filme Flash"_s, 0},
        {"cut in the header", plain.left(6), u"o arquivo está cortado no cabeçalho"_s, 'F'},
        {"plain, cut", plain.left(plain.size() / 2),
         u"o arquivo está cortado: tem %1 bytes, o cabeçalho declara %2"_s.arg(plain.size() / 2).arg(plain.size()),
         'F'},
        {"zlib, cut", zlib.left(zlib.size() - 10),
         u"o arquivo está cortado: o conteúdo comprimido (zlib) para no meio"_s, 'C'},
        {"zlib, corrupt", badZlib, u"o conteúdo comprimido (zlib) não se descomprime"_s, 'C'},
        {"LZMA, cut", lzma.left(lzma.size() - 10),
         u"o arquivo está cortado: o conteúdo comprimido (LZMA) para no meio"_s, 'Z'},
        {"LZMA, corrupt", badLzma, u"o conteúdo comprimido (LZMA) não se descomprime"_s, 'Z'},
        {"LZMA, declared shorter than its data", lzmaDeclaredShorter, {}, 'Z'},
        {"zlib, declared longer than the body", declaredLonger,
         u"o conteúdo descomprimido tem %1 bytes, o cabeçalho declara %2"_s.arg(plain.size())
             .arg(plain.size() + 10),
         'C'},
        {"a declared length of 4 GB", hugeDeclared, u"o arquivo está cortado: tem"_s, 'F'},
        {"ActionScript 3 by its attributes", as3Flag, {}, 'F', true},
        {"ActionScript 3 by its code", abc, {}, 'F', true},
        {"sprites nested too deep", movieOfTags(nested), u"sprites aninhados em mais de 32 níveis"_s, 'F'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MovieScan found = scan(c.bytes);
        if (c.problem.isEmpty()) {
            EXPECT_TRUE(found.readable()) << found.problem.toStdString();
        } else {
            EXPECT_TRUE(found.problem.startsWith(c.problem)) << found.problem.toStdString();
        }
        EXPECT_EQ(found.compression, c.compression);
        EXPECT_EQ(found.actionScript3, c.actionScript3);
        EXPECT_EQ(found.extraBytes, c.extraBytes);
        // The readable rows without ActionScript 3 all come from the same plain movie, so they
        // share its single load. Unreadable movies and ActionScript 3 ones are not held to a list.
        if (found.readable() && !c.actionScript3) {
            EXPECT_EQ(found.loads, QStringList{u"parte.swf"_s});
        }
    }
    EXPECT_EQ(scan(plain).version, 6);
}

} // namespace
