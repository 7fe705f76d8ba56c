#include "sample/samplecollection.h"
#include "support/printers.h"
#include "swfwriter/samplemovies.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every file below a folder with its size and time: what a run that writes nothing leaves alone.
QStringList snapshot(const QString& root) {
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries
            << u"%1 %2 %3"_s.arg(info.filePath()).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    }
    entries.sort();
    return entries;
}

struct RunResult {
    bool finished = false;
    int exitCode = -1;
};

RunResult run(const QString& program, const QStringList& arguments, const QString& workingDirectory,
              const QProcessEnvironment& environment, int timeoutMs) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return {};
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5000);
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit, process.exitCode()};
}

// Installs the build into a temporary prefix once for the whole suite.
class InstalledLauncher : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_prefix = new QTemporaryDir;
        const RunResult installed =
            run(QStringLiteral(LANCADOR_CMAKE_COMMAND),
                {u"--install"_s, QStringLiteral(LANCADOR_BUILD_DIR), u"--prefix"_s, s_prefix->path()},
                s_prefix->path(), QProcessEnvironment::systemEnvironment(), 120000);
        s_installed = installed.finished && installed.exitCode == 0;
    }

    static void TearDownTestSuite() {
        delete s_prefix;
        s_prefix = nullptr;
    }

    void SetUp() override { ASSERT_TRUE(s_installed) << "cmake --install failed"; }

    static QString prefix() { return s_prefix->path(); }

    static inline QTemporaryDir* s_prefix = nullptr;
    static inline bool s_installed = false;
};

TEST_F(InstalledLauncher, InstallsProgramsRuntimeFilesAndDesktopEntry) {
    for (const QString& file :
         {u"bin/lancador"_s, u"bin/lancador-check"_s, u"bin/lancador-sample"_s, u"bin/lancador-abrir"_s,
          u"share/lancador/ruffle/ruffle.js"_s, u"share/applications/lancador.desktop"_s,
          u"share/icons/hicolor/scalable/apps/lancador.svg"_s}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_TRUE(QFileInfo::exists(prefix() + u'/' + file));
    }
    const RunResult version = run(prefix() + u"/bin/lancador-check"_s, {u"--version"_s}, prefix(),
                                  QProcessEnvironment::systemEnvironment(), 30000);
    EXPECT_TRUE(version.finished);
    EXPECT_EQ(version.exitCode, 0);
}

// The installed launcher finds Ruffle next to its own binary and the collection in its current
// folder; started directly or through the wrapper, it plays the collection's exit movie (which
// sends "Sair" on its first frame), ends with exit code 0, and leaves the collection and HOME as
// they were.
TEST_F(InstalledLauncher, StartsFromACollectionFolderAndWritesNothing) {
    struct Way {
        const char* name;
        QString program;
        bool folderAsArgument;
    };
    const std::vector<Way> ways = {
        {"lancador in the collection folder", prefix() + u"/bin/lancador"_s, false},
        {"lancador-abrir FOLDER from elsewhere", prefix() + u"/bin/lancador-abrir"_s, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QTemporaryDir collection;
        QTemporaryDir home;
        QTemporaryDir elsewhere;
        QString error;
        ASSERT_TRUE(sample::writeCollection(collection.path(), &error)) << error.toStdString();
        ASSERT_TRUE(swf::writeFile(collection.path() + u"/config/Sair.swf"_s,
                                   swf::firstFrameCommandMovie(u"Sair"_s, {}, 48, 23)));
        const QStringList collectionBefore = snapshot(collection.path());

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"HOME"_s, home.path());
        environment.insert(u"XDG_CACHE_HOME"_s, home.path() + u"/.cache"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/.config"_s);
        environment.insert(u"XDG_DATA_HOME"_s, home.path() + u"/.local/share"_s);
        const RunResult result = way.folderAsArgument
                                     ? run(way.program, {collection.path()}, elsewhere.path(), environment, 90000)
                                     : run(way.program, {}, collection.path(), environment, 90000);
        EXPECT_TRUE(result.finished) << "the launcher kept running or crashed";
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(snapshot(collection.path()), collectionBefore);
        EXPECT_EQ(snapshot(home.path()), QStringList());
        EXPECT_EQ(snapshot(elsewhere.path()), QStringList());
    }
}

TEST_F(InstalledLauncher, WrapperRefusesAMissingFolder) {
    const RunResult result = run(prefix() + u"/bin/lancador-abrir"_s, {prefix() + u"/nao-existe"_s}, prefix(),
                                 QProcessEnvironment::systemEnvironment(), 30000);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(result.exitCode, 2);
}

} // namespace
