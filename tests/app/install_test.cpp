#include "sample/samplecollection.h"
#include "support/printers.h"
#include "swfwriter/samplemovies.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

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

// The launcher's environment in these tests: a use of freed memory shows as a crash, not by luck.
QProcessEnvironment perturbedEnvironment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"MALLOC_PERTURB_"_s, u"165"_s);
    environment.insert(u"GLIBC_TUNABLES"_s, u"glibc.malloc.tcache_count=0"_s);
    return environment;
}

// The processes below `pid`, children of children included, that are still running (a process
// that has ended but was not yet collected by its parent counts as gone).
QList<qint64> runningDescendants(qint64 pid) {
    QHash<qint64, qint64> parents;
    QSet<qint64> running;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        const qint64 id = entry.toLongLong(&isPid);
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        if (!isPid || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        parents.insert(id, fields.at(1).toLongLong());
        if (fields.at(0) != "Z" && fields.at(0) != "X")
            running.insert(id);
    }
    QList<qint64> found;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (qint64 up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (up == pid) {
                if (running.contains(it.key()))
                    found.append(it.key());
                break;
            }
        }
    }
    return found;
}

QStringList xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(u"xdotool"_s, arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Waits for the launcher's window titled `title` (its only one: a dialog), presses Return in it
// as a user would, and waits for the launcher to end; false when no such window came or the
// launcher went on.
bool closeDialogTitled(QProcess& launcher, const QString& title) {
    QString window;
    for (int look = 0; look < 150 && window.isEmpty(); ++look) {
        QThread::msleep(200);
        for (const QString& id :
             xdotool({u"search"_s, u"--onlyvisible"_s, u"--pid"_s, QString::number(launcher.processId())})) {
            if (xdotool({u"getwindowname"_s, id}).value(0).trimmed() == title)
                window = id.trimmed();
        }
    }
    if (!window.isEmpty()) {
        xdotool({u"windowfocus"_s, window});
        QThread::msleep(300);
        xdotool({u"key"_s, u"Return"_s});
    }
    const bool finished = launcher.waitForFinished(window.isEmpty() ? 1000 : 30000);
    if (!finished) {
        launcher.kill();
        launcher.waitForFinished(5000);
    }
    return !window.isEmpty() && finished;
}

bool stillRunning(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const QByteArray state = line.mid(line.lastIndexOf(')') + 2, 1);
    return state != "Z" && state != "X";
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
          u"share/icons/hicolor/scalable/apps/lancador.svg"_s, u"share/doc/lancador/copyright"_s,
          u"bin/lancador-play"_s, u"share/man/man1/lancador.1.gz"_s, u"share/man/man1/lancador-play.1.gz"_s,
          u"etc/lancador/colecao"_s}) {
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
    enum class Folder { Current, Argument, Setting };
    struct Way {
        const char* name;
        QString program;
        Folder folder;
    };
    const std::vector<Way> ways = {
        {"lancador in the collection folder", prefix() + u"/bin/lancador"_s, Folder::Current},
        {"lancador-abrir FOLDER from elsewhere", prefix() + u"/bin/lancador-abrir"_s, Folder::Argument},
        {"lancador-abrir with the folder in the school's setting", prefix() + u"/bin/lancador-abrir"_s,
         Folder::Setting},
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

        QProcessEnvironment environment = perturbedEnvironment();
        environment.insert(u"HOME"_s, home.path());
        environment.insert(u"XDG_CACHE_HOME"_s, home.path() + u"/.cache"_s);
        environment.insert(u"XDG_CONFIG_HOME"_s, home.path() + u"/.config"_s);
        environment.insert(u"XDG_DATA_HOME"_s, home.path() + u"/.local/share"_s);
        QTemporaryDir settings;
        QFile setting(settings.filePath(u"colecao"_s));
        ASSERT_TRUE(setting.open(QIODevice::WriteOnly));
        setting.write("# A pasta da coleção:\n" + collection.path().toUtf8() + '\n');
        setting.close();
        environment.insert(u"LANCADOR_COLLECTION_FILE"_s, setting.fileName());
        const RunResult result = way.folder == Folder::Current
                                     ? run(way.program, {}, collection.path(), environment, 90000)
                                 : way.folder == Folder::Argument
                                     ? run(way.program, {collection.path()}, elsewhere.path(), environment, 90000)
                                     : run(way.program, {}, elsewhere.path(), environment, 90000);
        EXPECT_TRUE(result.finished) << "the launcher kept running or crashed";
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(snapshot(collection.path()), collectionBefore);
        EXPECT_EQ(snapshot(home.path()), QStringList());
        EXPECT_EQ(snapshot(elsewhere.path()), QStringList());
    }
}

// lancador-abrir, which the desktop menu runs, tells what to set when no collection is set or the
// one set cannot be opened, in the launcher's dialog and on stderr, and ends with status 1.
TEST_F(InstalledLauncher, SaysWhatToSetWhenTheCollectionCannotBeOpened) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"casa"_s));
    const QString settings = dir.filePath(u"colecao"_s);
    QFile example(prefix() + u"/etc/lancador/colecao"_s);
    ASSERT_TRUE(example.open(QIODevice::ReadOnly)) << "the install holds no example of the setting";
    struct Case {
        const char* name;
        std::optional<QByteArray> setting; // none: no setting file at all
        QStringList arguments;
        QStringList says;
    };
    const std::vector<Case> cases = {
        {"no setting file", std::nullopt, {}, {u"Nenhuma coleção"_s, settings}},
        {"the commented example the install puts there",
         example.readAll(),
         {},
         {u"Nenhuma coleção"_s, settings, u"lancador-abrir PASTA_DA_COLEÇÃO"_s}},
        {"a folder that is not there (a pen drive left out)",
         dir.filePath(u"pendrive"_s).toUtf8(),
         {},
         {u"pendrive não foi encontrada"_s, settings}},
        {"a folder that is no collection",
         dir.filePath(u"casa"_s).toUtf8(),
         {},
         {u"casa não é uma coleção de atividades"_s, settings}},
        {"a folder given that is not there",
         std::nullopt,
         {dir.filePath(u"nada"_s)},
         {u"nada não foi encontrada"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(settings);
        if (c.setting) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.setting);
        }
        QProcessEnvironment environment = perturbedEnvironment();
        environment.insert(u"LANCADOR_COLLECTION_FILE"_s, settings);
        QProcess wrapper;
        wrapper.setProgram(prefix() + u"/bin/lancador-abrir"_s);
        wrapper.setArguments(c.arguments);
        wrapper.setWorkingDirectory(dir.path());
        wrapper.setProcessEnvironment(environment);
        wrapper.start();
        ASSERT_TRUE(wrapper.waitForStarted(10000));
        ASSERT_TRUE(closeDialogTitled(wrapper, u"Lançador"_s)) << "no dialog, or it did not end the program";
        EXPECT_EQ(wrapper.exitCode(), 1);
        const QString said = QString::fromUtf8(wrapper.readAllStandardError());
        for (const QString& part : c.says)
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
    }
}

} // namespace

namespace {

// A session that logs out, Ctrl+C in a terminal or a terminal that closes end the launcher as its
// exit movie does: through the main window's closing, with exit code 0, and with none of the web
// engine's helper processes left behind; on the way it printed nothing of the engine's set-up.
TEST_F(InstalledLauncher, EndsOnSignalsAsTheExitMovieDoes) {
    QTemporaryDir collection;
    QString error;
    ASSERT_TRUE(sample::writeCollection(collection.path(), &error)) << error.toStdString();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess launcher;
        launcher.setProgram(prefix() + u"/bin/lancador"_s);
        launcher.setWorkingDirectory(collection.path());
        launcher.setProcessEnvironment(perturbedEnvironment());
        launcher.start();
        ASSERT_TRUE(launcher.waitForStarted(10000));
        // The year menu is up once the web engine's renderer runs; a moment more lets its movies
        // come, so the signal finds a launcher at work.
        QList<qint64> helpers;
        for (int look = 0; look < 300 && helpers.isEmpty(); ++look) {
            QThread::msleep(100);
            helpers = runningDescendants(launcher.processId());
        }
        ASSERT_FALSE(helpers.isEmpty()) << "the web engine's renderer never came";
        QThread::msleep(3000);
        helpers = runningDescendants(launcher.processId());
        ASSERT_EQ(::kill(pid_t(launcher.processId()), signal), 0);

        const bool finished = launcher.waitForFinished(30000);
        if (!finished) {
            launcher.kill();
            launcher.waitForFinished(5000);
        }
        ASSERT_TRUE(finished) << "the launcher kept running";
        EXPECT_EQ(launcher.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(launcher.exitCode(), 0);
        // The web engine's account of its set-up is printed only when asked for.
        const QByteArray said = launcher.readAllStandardError();
        EXPECT_FALSE(said.contains("qt.webenginecontext")) << said.toStdString();
        QList<qint64> left = helpers;
        for (int look = 0; look < 100 && !left.isEmpty(); ++look) {
            QThread::msleep(100);
            left.removeIf([](qint64 pid) { return !stillRunning(pid); });
        }
        EXPECT_EQ(left, QList<qint64>()) << "helper processes left running";
    }
}

// An install without the page that hosts the player, or without the player's engine, says what is
// missing, in a dialog and on stderr, instead of opening windows that can show nothing, and ends
// with a non-zero status once the dialog is closed.
TEST_F(InstalledLauncher, NamesMissingRuntimeFilesAndEnds) {
    struct Case {
        const char* name;
        QString missing;
    };
    const std::vector<Case> cases = {
        {"the page's script", u"share/lancador/web/stage.js"_s},
        {"the player's engine", u"share/lancador/ruffle/ruffle.js"_s},
    };
    QTemporaryDir collection;
    QString error;
    ASSERT_TRUE(sample::writeCollection(collection.path(), &error)) << error.toStdString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy of the install without that one file.
        QTemporaryDir broken;
        QDirIterator it(prefix(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString relative = QDir(prefix()).relativeFilePath(from);
            if (relative == c.missing)
                continue;
            ASSERT_TRUE(QDir().mkpath(QFileInfo(broken.filePath(relative)).absolutePath()));
            ASSERT_TRUE(QFile::copy(from, broken.filePath(relative)));
            QFile::setPermissions(broken.filePath(relative), QFileInfo(from).permissions());
        }
        QProcess launcher;
        launcher.setProgram(broken.filePath(u"bin/lancador"_s));
        launcher.setWorkingDirectory(collection.path());
        launcher.setProcessEnvironment(perturbedEnvironment());
        launcher.start();
        ASSERT_TRUE(launcher.waitForStarted(10000));
        const bool finished = closeDialogTitled(launcher, u"Lançador"_s);
        ASSERT_TRUE(finished) << "the dialog did not end the launcher";
        EXPECT_EQ(launcher.exitCode(), 1);
        const QString said = QString::fromUtf8(launcher.readAllStandardError());
        EXPECT_TRUE(said.contains(QFileInfo(c.missing).fileName())) << said.toStdString();
        EXPECT_TRUE(said.contains(u"Faltam arquivos do lançador"_s)) << said.toStdString();
    }
}

} // namespace

namespace {

// Started in a folder that is not a collection (the desktop menu starts it in the user's home),
// the launcher names the folder and says how to open a collection, then ends with status 1,
// instead of showing empty frames a child cannot leave.
TEST_F(InstalledLauncher, SaysWhenItsFolderIsNoCollection) {
    QTemporaryDir home;
    QFile notes(home.filePath(u"notas.txt"_s));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.close();
    QProcess launcher;
    launcher.setProgram(prefix() + u"/bin/lancador"_s);
    launcher.setWorkingDirectory(home.path());
    launcher.setProcessEnvironment(perturbedEnvironment());
    launcher.start();
    ASSERT_TRUE(launcher.waitForStarted(10000));
    ASSERT_TRUE(closeDialogTitled(launcher, u"Lançador"_s)) << "no dialog, or it did not end the launcher";
    EXPECT_EQ(launcher.exitCode(), 1);
    const QString said = QString::fromUtf8(launcher.readAllStandardError());
    EXPECT_TRUE(said.contains(u"não é uma coleção"_s)) << said.toStdString();
    EXPECT_TRUE(said.contains(QFileInfo(home.path()).canonicalFilePath()) || said.contains(home.path()))
        << said.toStdString();
    EXPECT_TRUE(said.contains(u"lancador-abrir"_s)) << said.toStdString();
}

// The four programs' options, in Portuguese; what one does not know ends it with status 2 before
// any window.
TEST_F(InstalledLauncher, AnswerTheirOptions) {
    struct Case {
        QString program;
        QStringList arguments;
        int status;
        QString says; // on stdout for 0, on stderr otherwise
    };
    const std::vector<Case> cases = {
        {u"lancador"_s, {u"--help"_s}, 0, u"uso: lancador"_s},
        {u"lancador"_s, {u"-h"_s}, 0, u"mostra esta ajuda"_s},
        {u"lancador"_s, {u"--version"_s}, 0, u"lancador 0.1.0"_s},
        {u"lancador"_s, {u"--colecao"_s}, 2, u"opção desconhecida: --colecao"_s},
        {u"lancador"_s, {u"/media/colecao"_s}, 2, u"opção desconhecida: /media/colecao"_s},
        {u"lancador"_s, {u"--escala"_s, u"0"_s}, 2, u"escala inválida: 0 (de 1 a 4, em passos de 0,25"_s},
        {u"lancador"_s, {u"--escala"_s, u"5"_s}, 2, u"escala inválida: 5"_s},
        {u"lancador"_s, {u"--escala=abc"_s}, 2, u"escala inválida: abc"_s},
        {u"lancador"_s, {u"--escala"_s}, 2, u"falta o valor de --escala"_s},
        {u"lancador"_s, {u"--help"_s}, 0, u"--escala N"_s},
        {u"lancador-abrir"_s, {u"--help"_s}, 0, u"/etc/lancador/colecao"_s},
        {u"lancador-abrir"_s, {u"--version"_s}, 0, u"lancador-abrir 0.1.0"_s},
        {u"lancador-abrir"_s, {u"--pasta"_s}, 2, u"opção desconhecida: --pasta"_s},
        {u"lancador-abrir"_s, {u"a"_s, u"b"_s}, 2, u"só uma pasta"_s},
        {u"lancador-abrir"_s, {u"--escala"_s, u"abc"_s, u"a"_s}, 2, u"escala inválida: abc"_s},
        {u"lancador-check"_s, {u"--help"_s}, 0, u"Status de saída"_s},
        {u"lancador-check"_s, {u"--version"_s}, 0, u"lancador-check 0.1.0"_s},
        {u"lancador-check"_s, {u"--lista"_s}, 2, u"opção desconhecida: --lista"_s},
        {u"lancador-check"_s, {u"--play"_s, u"--jobs"_s}, 2, u"falta o valor de --jobs"_s},
        {u"lancador-play"_s, {u"--help"_s}, 0, u"uso: lancador-play"_s},
        {u"lancador-play"_s, {u"--version"_s}, 0, u"lancador-play 0.1.0"_s},
        {u"lancador-play"_s, {u"--tocar"_s}, 2, u"opção desconhecida: --tocar"_s},
        {u"lancador-sample"_s, {u"--help"_s}, 0, u"uso: lancador-sample PASTA"_s},
        {u"lancador-sample"_s, {u"--version"_s}, 0, u"lancador-sample 0.1.0"_s},
        {u"lancador-sample"_s, {u"--saida"_s}, 2, u"opção desconhecida: --saida"_s},
        {u"lancador-sample"_s, {}, 2, u"diga em que pasta"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.program + u' ' + c.arguments.join(u' ')).toStdString());
        QProcess program;
        program.start(prefix() + u"/bin/"_s + c.program, c.arguments);
        ASSERT_TRUE(program.waitForFinished(60000));
        EXPECT_EQ(program.exitCode(), c.status);
        const QString said =
            QString::fromUtf8(c.status == 0 ? program.readAllStandardOutput() : program.readAllStandardError());
        EXPECT_TRUE(said.contains(c.says)) << said.toStdString();
    }
}

} // namespace
