/*
 * Checks how a catalogue path becomes a program start: whether the file runs natively, through
 * Wine or as a Flash movie in the player, and why it is refused. The fixture tests lay files out
 * in a temporary collection, ask programStartFor for a decision and compare its program, kind or
 * failure text. Where Wine matters, its presence is faked through a ProgramHost. Two tests go on
 * to startProgram, which does not wait for the program, so they poll a marker file that the
 * started script writes.
 */
#include "catalogue/activitylauncher.h"
#include "core/pathresolver.h"
#include "format/projector.h"
#include "support/printers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lancador::ProgramHost;
using lancador::programStartFor;

namespace {

// A collection with a few program activities. The test programs are shell scripts run directly
// through their "#!" line; each writes its own name and arguments into a marker file, so a test
// sees exactly what ran and with which arguments.
class LauncherTest : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test writes files under
        // an empty root path.
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path() + u"/colecao"_s;
        QDir().mkpath(root + u"/Programas/Jogos"_s);
        QDir().mkpath(root + u"/pasta.exe"_s);
        marker = m_dir.path() + u"/ran.txt"_s;
    }

    // The script appends one line to the marker: its own path from $0, a bar, then its arguments
    // joined by blanks from $*. Run without arguments it leaves nothing after the bar. The parent
    // folder must exist already, since QFile creates no folders; SetUp makes Programas/Jogos for
    // this.
    void writeScript(const QString& relative, bool executable = true) {
        QFile file(root + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nprintf '%s|%s\\n' \"$0\" \"$*\" >> '" + marker.toUtf8() + "'\n");
        // Closing writes out what QFile still buffers. Linux also refuses to execute a file that
        // is open for writing, so the script could not start before this.
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            permissions |= QFile::ExeOwner;
        file.setPermissions(permissions);
    }

    void writeFile(const QString& relative) {
        QFile file(root + u'/' + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MZ");
    }

    // Waits for the detached program to leave its marker.
    QString waitForMarker() const {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 10000) {
            QFile file(marker);
            if (file.open(QIODevice::ReadOnly)) {
                const QByteArray content = file.readAll();
                // The shell creates the file before printf fills it, so an existing marker may
                // still be empty. The final line break shows that the line is complete; until then
                // the loop reads again from the start.
                if (content.endsWith('\n'))
                    return QString::fromUtf8(content);
            }
            QThread::msleep(10);
        }
        return {};
    }

    // Describes a machine that cannot run Windows programs itself and finds only the name wine, at
    // the path given; an empty path stands for Wine not being installed. The lookup captures the
    // path by value because the host outlives this function's argument.
    static ProgramHost hostWithWine(const QString& wine) {
        ProgramHost host;
        host.runsWindowsPrograms = false;
        host.findExecutable = [wine](const QString& name) {
            return name == u"wine"_s ? wine : QString();
        };
        return host;
    }

    QTemporaryDir m_dir;
    QString root;
    QString marker;
};

TEST(ActivityKindOfRow, OnlyAnUpperCaseSIsAProgram) {
    EXPECT_EQ(lancador::activityKindOfRow(u"S"_s), lancador::ActivityKindOfRow::Program);
    for (const QString& value : {u"s"_s, u"N"_s, QString(), u" S"_s, u"S "_s, u"Sim"_s})
        EXPECT_EQ(lancador::activityKindOfRow(value), lancador::ActivityKindOfRow::Movie) << value.toStdString();
}

TEST_F(LauncherTest, DecidesHowToStartEachKindOfFile) {
    writeScript(u"Programas/Jogos/Jogo.sh"_s);
    writeScript(u"Programas/parado.sh"_s, false);
    writeFile(u"Programas/Jogos/Quebra.EXE"_s);
    writeFile(u"Programas/velho.bat"_s);
    writeFile(u"Programas/antigo.com"_s);

    const ProgramHost noWine = hostWithWine(QString());
    const ProgramHost wine = hostWithWine(u"/opt/wine/bin/wine"_s);
    struct Case {
        const char* name;
        QString caminho;
        const ProgramHost* host;
        QString program; // "" when the program cannot start
        QStringList arguments;
        QString failure;
    };
    const QString game = root + u"/Programas/Jogos/Jogo.sh"_s;
    const QString exe = root + u"/Programas/Jogos/Quebra.EXE"_s;
    // The leading backslash stands for the collection's root. The first row spells the path in
    // other letter cases and must still yield the name as it is on disk. Climbing out of the root
    // is refused as such, not reported as missing. Quebra.EXE goes to Wine despite its upper-case
    // extension, as Wine's single argument. An empty path gets the same answer as the folder
    // pasta.exe.
    const std::vector<Case> cases = {
        {"native program, any letter case", u"\\programas\\JOGOS\\jogo.sh"_s, &noWine, game, {}, {}},
        {"missing file", u"\\Programas\\falta.exe"_s, &wine, {}, {}, u"o arquivo não foi encontrado"_s},
        {"outside the collection", u"\\..\\..\\bin\\sh"_s, &wine, {}, {}, u"o arquivo fica fora da coleção"_s},
        {"a folder", u"\\pasta.exe"_s, &wine, {}, {}, u"o caminho não é um arquivo"_s},
        {"not executable",
         u"\\Programas\\parado.sh"_s,
         &noWine,
         {},
         {},
         u"o arquivo não é um programa executável"_s},
        {"Windows program without wine",
         u"\\Programas\\Jogos\\Quebra.EXE"_s,
         &noWine,
         {},
         {},
         u"é um programa para Windows e o Wine não está instalado"_s},
        {"Windows program through wine",
         u"\\Programas\\Jogos\\Quebra.EXE"_s,
         &wine,
         u"/opt/wine/bin/wine"_s,
         {exe},
         {}},
        {"batch file through wine",
         u"\\Programas\\velho.bat"_s,
         &wine,
         u"/opt/wine/bin/wine"_s,
         {root + u"/Programas/velho.bat"_s},
         {}},
        {"com file through wine",
         u"\\Programas\\antigo.com"_s,
         &wine,
         u"/opt/wine/bin/wine"_s,
         {root + u"/Programas/antigo.com"_s},
         {}},
        {"empty path", QString(), &wine, {}, {}, u"o caminho não é um arquivo"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lancador::ProgramStart start = programStartFor(root, c.caminho, *c.host);
        EXPECT_EQ(start.failure, c.failure);
        EXPECT_EQ(start.canStart(), c.failure.isEmpty());
        if (c.failure.isEmpty()) {
            EXPECT_EQ(QFileInfo(start.program).absoluteFilePath(), QFileInfo(c.program).absoluteFilePath());
            // Fatal, because the loop below indexes both lists by the expected size.
            ASSERT_EQ(start.arguments.size(), c.arguments.size());
            for (qsizetype i = 0; i < c.arguments.size(); ++i)
                EXPECT_EQ(QFileInfo(start.arguments[i]).absoluteFilePath(),
                          QFileInfo(c.arguments[i]).absoluteFilePath());
            EXPECT_EQ(start.workingDirectory, root);
        }
    }
}

// A movie's header (signature, version 8, declared length) and `length` bytes in all.
QByteArray movieBytes(char compression, qint64 length, quint32 declared = 0) {
    // The signature letter, WS and the version byte make four bytes; the other four are the
    // length, borrowed from the second half of a projector footer, which stores it in the same
    // form. For a length of 300 that leaves 292 bytes of padding. A declared value of 0 means the
    // real length, so a header declaring zero cannot be built here.
    QByteArray movie = QByteArray(1, compression) + "WS\x08";
    movie += lancador::swf::projectorFooter(declared ? declared : quint32(length)).mid(4);
    movie += QByteArray(length - movie.size(), 'm');
    return movie;
}

// A stub program, then the movie, then the footer that names its length.
QByteArray projector(const QByteArray& movie) {
    // The stub is 2 + 4000 bytes, so the movie starts at offset 4002. With a 300-byte movie the
    // file has 4002 + 300 + 8 = 4310 bytes.
    return "MZ" + QByteArray(4000, 'p') + movie + lancador::swf::projectorFooter(quint32(movie.size()));
}

// Activities shipped as Windows programs: a Flash projector, whatever its name, plays its movie in
// the launcher's player, with or without Wine; a file whose footer lies is an ordinary program.
TEST_F(LauncherTest, AProjectorPlaysInThePlayerAndAFooterThatLiesIsAProgram) {
    using lancador::ProgramKind;
    const QByteArray program = "MZ" + QByteArray(4000, 'p');
    const QByteArray movie = movieBytes('F', 300);
    const QString noWine = u"é um programa para Windows e o Wine não está instalado"_s;
    struct Case {
        const char* name;
        QString file;
        QByteArray bytes;
        ProgramKind kind;
        QString failure;
        qint64 movieOffset = -1; // where the player's movie starts in the file, -1 when none
    };
    // A footer counts only when it leads back to a believable movie. In a 4310-byte file a length
    // of 5000 would start before the file, and 310 gives 4302 - 310 = 3992, ten bytes early among
    // the stub's 'p' bytes. An uncompressed movie declaring 301 bytes but having 300 is refused,
    // while compressed ones may declare 5000 and hold 120, since their header gives the unpacked
    // size. The footer-only file has no Windows extension, so it is judged as a native program and
    // lacks the execute permission.
    const std::vector<Case> cases = {
        {"uncompressed projector", u"Jogo.exe"_s, projector(movie), ProgramKind::FlashProjector, {}, 4002},
        {"zlib projector, upper case",
         u"JOGO2.EXE"_s,
         projector(movieBytes('C', 120, 5000)),
         ProgramKind::FlashProjector,
         {},
         4002},
        {"LZMA projector, no extension",
         u"jogo3"_s,
         projector(movieBytes('Z', 120, 5000)),
         ProgramKind::FlashProjector,
         {},
         4002},
        {"a movie renamed .exe", u"filme.exe"_s, movie, ProgramKind::FlashMovie, {}, 0},
        {"footer with length zero", u"zero.exe"_s, program + lancador::swf::projectorFooter(0),
         ProgramKind::WindowsProgram, noWine},
        {"footer longer than the file", u"longo.exe"_s, program + movie + lancador::swf::projectorFooter(5000),
         ProgramKind::WindowsProgram, noWine},
        {"footer landing inside the program", u"dentro.exe"_s,
         program + movie + lancador::swf::projectorFooter(quint32(movie.size() + 10)), ProgramKind::WindowsProgram,
         noWine},
        {"footer on a movie declaring more than it has", u"curto.exe"_s, projector(movieBytes('F', 300, 301)),
         ProgramKind::WindowsProgram, noWine},
        {"footer on a movie of version 0", u"versao.exe"_s,
         projector(QByteArray(movieBytes('F', 300)).replace(3, 1, QByteArray(1, '\0'))),
         ProgramKind::WindowsProgram, noWine},
        {"program with no footer", u"programa.exe"_s, program + movie, ProgramKind::WindowsProgram, noWine},
        {"empty file", u"vazio.exe"_s, {}, ProgramKind::WindowsProgram, noWine},
        {"three bytes", u"tres.exe"_s, "MZ!", ProgramKind::WindowsProgram, noWine},
        {"footer alone, no extension", u"rodape"_s, lancador::swf::projectorFooter(0), ProgramKind::Program,
         u"o arquivo não é um programa executável"_s},
    };
    const ProgramHost withoutWine = hostWithWine(QString());
    const ProgramHost withWine = hostWithWine(u"/opt/wine/bin/wine"_s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(root + u"/Programas/"_s + c.file);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        const QString caminho = u"\\Programas\\"_s + c.file;
        const lancador::ProgramStart start = programStartFor(root, caminho, withoutWine);
        EXPECT_EQ(start.kind, c.kind);
        EXPECT_EQ(start.failure, c.failure);
        const bool plays = c.movieOffset >= 0;
        EXPECT_EQ(start.playsInPlayer(), plays);
        // The movie control takes the file exactly when the player is to play it.
        EXPECT_EQ(lancador::looksLikeFlashMovie(file.fileName()), plays);
        const lancador::swf::MovieLocation found = lancador::swf::movieLocationOfFile(file.fileName());
        EXPECT_EQ(found.found(), plays);
        if (plays) {
            EXPECT_EQ(found.offset, c.movieOffset);
            // Movie and footer must reach exactly the end of the file: 4002 + 300 + 8 = 4310 for
            // the first row, and 0 + 300 for the bare movie, which has no footer.
            EXPECT_EQ(found.offset + found.length + (found.isProjector() ? 8 : 0), c.bytes.size());
            EXPECT_EQ(start.program, file.fileName());
        }
        // With Wine installed a projector still plays in the launcher; the others go through Wine.
        const lancador::ProgramStart wineStart = programStartFor(root, caminho, withWine);
        EXPECT_EQ(wineStart.playsInPlayer(), plays);
        if (c.kind == ProgramKind::WindowsProgram) {
            EXPECT_EQ(wineStart.program, u"/opt/wine/bin/wine"_s);
        }
    }
}

// A projector whose movie is larger than the player takes is refused, saying why; the program
// around a small movie does not count, however large.
TEST_F(LauncherTest, TheSizeLimitCountsTheProjectorsMovie) {
    // Writes only the stub's first bytes, the movie's header and the footer; resize stretches the
    // file over the rest, which file systems with sparse files keep without using disk space. The
    // footer goes past the resized end and adds eight bytes. Header and footer declare the same
    // full length, so only the size is left to decide.
    const auto writeSparseProjector = [this](const QString& name, qint64 programBytes, qint64 movieBytes) {
        QFile file(root + u"/Programas/"_s + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MZ");
        EXPECT_TRUE(file.resize(programBytes + movieBytes));
        EXPECT_TRUE(file.seek(programBytes));
        file.write(QByteArray("FWS\x08") + lancador::swf::projectorFooter(quint32(movieBytes)).mid(4));
        EXPECT_TRUE(file.seek(programBytes + movieBytes));
        file.write(lancador::swf::projectorFooter(quint32(movieBytes)));
    };
    // One byte over the limit; the expected message gives it as 257 MiB, so the size is rounded up
    // and does not read as equal to the limit.
    writeSparseProjector(u"enorme.exe"_s, 4096, lancador::maxMovieFileBytes + 1);
    // Here the stub alone exceeds the limit while the movie has 4096 bytes, so a check of the
    // whole file's size would refuse it.
    writeSparseProjector(u"programa-grande.exe"_s, lancador::maxMovieFileBytes + 4096, 4096);

    const lancador::ProgramStart huge =
        programStartFor(root, u"\\Programas\\enorme.exe"_s, ProgramHost::current());
    EXPECT_EQ(huge.kind, lancador::ProgramKind::FlashProjector);
    EXPECT_FALSE(huge.playsInPlayer());
    EXPECT_EQ(huge.failure,
              u"o filme Flash dentro dele tem 257 MiB, mais do que os 256 MiB que o tocador aceita"_s);
    EXPECT_FALSE(lancador::looksLikeFlashMovie(root + u"/Programas/enorme.exe"_s));

    const lancador::ProgramStart small =
        programStartFor(root, u"\\Programas\\programa-grande.exe"_s, ProgramHost::current());
    EXPECT_TRUE(small.playsInPlayer()) << small.failure.toStdString();
    EXPECT_TRUE(lancador::looksLikeFlashMovie(root + u"/Programas/programa-grande.exe"_s));
}

TEST_F(LauncherTest, StartsTheProgramDetachedWithoutArguments) {
    writeScript(u"Programas/Jogos/Jogo.sh"_s);
    const lancador::ProgramStart start =
        programStartFor(root, u"\\Programas\\Jogos\\Jogo.sh"_s, ProgramHost::current());
    ASSERT_TRUE(start.canStart()) << start.failure.toStdString();
    EXPECT_EQ(lancador::startProgram(start), QString());
    EXPECT_EQ(waitForMarker(), root + u"/Programas/Jogos/Jogo.sh|\n"_s);
}

// Hostile paths name one file, whatever characters it holds: no shell ever reads them, so no
// command hidden in the name runs and the words are not split into arguments.
TEST_F(LauncherTest, HostilePathsAreNeverReadByAShell) {
    // A shell would run "touch planted" in the program's working folder, the collection's root.
    const QString planted = root + u"/planted"_s;
    const QStringList names = {
        u"a; touch planted"_s,   u"$(touch planted)"_s,
        u"`touch planted`"_s,    u"com espaços e \"aspas\" e 'apóstrofos'"_s,
        u"b && touch planted"_s, u"c | touch planted"_s,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The scripts append to the marker, so the line left by the previous name must go first;
        // otherwise the wait would end at once on old text.
        QFile::remove(marker);
        const QString relative = u"Programas/"_s + name;
        writeScript(relative);
        const QString caminho = u"\\"_s + QString(relative).replace(u'/', u'\\');
        const lancador::ProgramStart start = programStartFor(root, caminho, ProgramHost::current());
        ASSERT_TRUE(start.canStart()) << start.failure.toStdString();
        EXPECT_TRUE(start.arguments.isEmpty());
        EXPECT_EQ(lancador::startProgram(start), QString());
        // The whole name arrives in $0 with nothing after the bar. Had it been split at its
        // blanks, $0 would end early or words would follow the bar.
        EXPECT_EQ(waitForMarker(), root + u'/' + relative + u"|\n"_s);
        EXPECT_FALSE(QFileInfo::exists(planted));
    }

    // A hostile path that names no file does not run anything either.
    QFile::remove(marker);
    const lancador::ProgramStart missing =
        programStartFor(root, u"\\Programas\\nada; touch planted"_s, ProgramHost::current());
    EXPECT_FALSE(missing.canStart());
    EXPECT_EQ(lancador::startProgram(missing), u"o arquivo não foi encontrado"_s);
    // An absence cannot be waited for, so a program started by mistake gets a short time to leave
    // its traces. The marker was removed above, so finding one would mean that something ran.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(planted));
    EXPECT_FALSE(QFileInfo::exists(marker));
}

// The message puts the activity's name in quotes and adds the final period itself, which is why
// the failure texts above end without one.
TEST(CannotStartMessage, NamesTheActivityAndTheReason) {
    EXPECT_EQ(lancador::cannotStartMessage(u"Quebra-cabeça"_s, u"o arquivo não foi encontrado"_s),
              u"Não foi possível iniciar a atividade \"Quebra-cabeça\": o arquivo não foi encontrado."_s);
}

} // namespace
