// A part of a file read as the whole of it, and a file opened as a player gets it: a projector's
// movie alone, any other file whole, each from one opening of the file.

#include "core/filewindow.h"
#include "core/playedfile.h"
#include "support/packetfiles.h"
#include "support/printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

using lancador::FileWindow;
using lancador::openAsPlayed;
using lancador::testing::writeFile;
namespace swf = lancador::swf;

std::unique_ptr<QFile> opened(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    return file->open(QIODevice::ReadOnly) ? std::move(file) : nullptr;
}

// The file is looked at, then replaced by another under its name (as a copy over it does), and
// only then read through the window: what is read is the file that was looked at.
TEST(FileWindow, ReadsTheFileItWasHandedEvenOnceAnotherTakesItsName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"jogo.exe"_s);
    ASSERT_TRUE(writeFile(path, "MZ..the movie looked at"));
    std::unique_ptr<QFile> file = opened(path);
    ASSERT_TRUE(file);

    const QString other = dir.filePath(u"outro"_s);
    ASSERT_TRUE(writeFile(other, "MZ..another file by now"));
    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);

    FileWindow window(std::move(file), 4, 19);
    ASSERT_TRUE(window.open(QIODevice::ReadOnly)) << window.errorString().toStdString();
    EXPECT_EQ(window.readAll(), "the movie looked at");
}

// Parts of a file of 16 bytes: what opens, what a read from the start gives, and where a seek may go.
TEST(FileWindow, ReadsItsPartAloneAndRefusesAPartTheFileDoesNotHold) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"arquivo"_s);
    ASSERT_TRUE(writeFile(path, "0123456789abcdef"));
    struct Case {
        const char* what;
        qint64 offset;
        qint64 length;
        std::optional<QByteArray> read; // nothing: the window does not open
    };
    const Case cases[] = {
        {"the whole file", 0, 16, "0123456789abcdef"}, {"a part in the middle", 4, 6, "456789"},
        {"a part up to the end", 10, 6, "abcdef"},     {"an empty part", 16, 0, ""},
        {"a part past the end", 10, 7, std::nullopt},  {"a part after the end", 17, 1, std::nullopt},
        {"a negative offset", -1, 4, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FileWindow window(opened(path), c.offset, c.length);
        ASSERT_EQ(window.open(QIODevice::ReadOnly), c.read.has_value());
        if (!c.read)
            continue;
        EXPECT_EQ(window.size(), c.length);
        EXPECT_EQ(window.readAll(), *c.read);
        EXPECT_TRUE(window.atEnd());
        // A seek stays inside the part: to its start, and no further than its end.
        ASSERT_TRUE(window.seek(0));
        EXPECT_EQ(window.read(2), c.read->left(2));
        EXPECT_TRUE(window.seek(c.length));
        EXPECT_FALSE(window.seek(c.length + 1));
        EXPECT_FALSE(window.seek(-1));
    }
    FileWindow past(opened(path), 10, 7);
    EXPECT_FALSE(past.open(QIODevice::ReadOnly));
    EXPECT_FALSE(past.errorString().isEmpty());
    FileWindow closed(std::make_unique<QFile>(path), 0, 4);
    EXPECT_FALSE(closed.open(QIODevice::ReadOnly)) << "a file that was never opened";
}

// What a player gets of each kind of file, and where its movie lies.
TEST(OpenAsPlayed, GivesAProjectorsMovieAloneAndAnyOtherFileWhole) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray movie("FWS\x0a\x0d\x00\x00\x00\x00\x00\x0c\x01\x00", 13);
    const QByteArray program = "MZ" + QByteArray(100, '\0');
    struct Case {
        const char* name;
        QByteArray bytes;
        swf::MovieLocation::Kind kind;
        QByteArray played;
    };
    const Case cases[] = {
        {"filme.swf", movie, swf::MovieLocation::Kind::Movie, movie},
        {"jogo.exe", program + movie + swf::projectorFooter(quint32(movie.size())),
         swf::MovieLocation::Kind::Projector, movie},
        {"programa.exe", program, swf::MovieLocation::Kind::None, program},
        {"dados.xml", "<x/>", swf::MovieLocation::Kind::None, "<x/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(writeFile(path, c.bytes));
        swf::MovieLocation location;
        QString error;
        const std::unique_ptr<QIODevice> file = openAsPlayed(path, &location, &error);
        ASSERT_TRUE(file) << error.toStdString();
        EXPECT_EQ(location.kind, c.kind);
        EXPECT_EQ(file->readAll(), c.played);
    }

    // Neither a folder nor a FIFO is opened: a FIFO would wait for a writer that never comes.
    const QString fifo = dir.filePath(u"fila.swf"_s);
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& path : {dir.path(), fifo, dir.filePath(u"falta.swf"_s)}) {
        SCOPED_TRACE(path.toStdString());
        swf::MovieLocation location;
        QString error;
        EXPECT_FALSE(openAsPlayed(path, &location, &error));
        EXPECT_FALSE(location.found());
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace
