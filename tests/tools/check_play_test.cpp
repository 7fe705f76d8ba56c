// lancador-check --play on movies of our own writer, each made to end with one badge, and the
// contact sheet it writes, read in the web engine as a person reads it at 1280×1024.
#include "format/projector.h"
#include "support/packetfiles.h"
#include "support/printers.h"
#include "swfwriter/actionbytes.h"
#include "swfwriter/samplemovies.h"
#include "swfwriter/swfwriter.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

using lancador::testing::catalogueFields;
using lancador::testing::dataPacket;
using lancador::testing::writeFile;

// Frame one draws a box of `colour`, runs `script` (a DoAction body, when there is one) and stops
// unless the script never ends.
QByteArray boxMovie(QColor colour, const QByteArray& script = {}, bool stops = true) {
    swf::Writer movie(200, 150);
    swf::Shape box;
    box.addRect(QRectF(20, 20, 160, 110), box.addSolidFill(colour));
    movie.placeObject(movie.defineShape(box), 1);
    if (!script.isEmpty())
        movie.writeTag(swf::TagDoAction, script);
    if (stops)
        movie.doAction(swf::Actions().stop());
    movie.showFrame();
    return movie.finish();
}

// A red box that stands still: it plays, but does not change.
QByteArray boxMovie() {
    return boxMovie(QColor(0xd0, 0x30, 0x30));
}

// A white stage and nothing on it, on every frame.
QByteArray whiteMovie() {
    swf::Writer movie(200, 150);
    movie.setBackgroundColor(Qt::white);
    movie.showFrame();
    movie.showFrame();
    return movie.finish();
}

// Stops on its first frame, which is empty: its drawing is on a frame never reached.
QByteArray emptyFrameMovie() {
    swf::Writer movie(200, 150);
    movie.setBackgroundColor(QColor(0x30, 0x60, 0xc0));
    movie.doAction(swf::Actions().stop());
    movie.showFrame();
    swf::Shape box;
    box.addRect(QRectF(20, 20, 160, 110), box.addSolidFill(Qt::yellow));
    movie.placeObject(movie.defineShape(box), 1);
    movie.showFrame();
    return movie.finish();
}

// Frame one's script jumps to itself for ever: the frame never ends.
QByteArray endlessFrameMovie() {
    const QByteArray toItself("\xfb\xff", 2); // -5: back over the jump's own five bytes
    return boxMovie(Qt::green, swf::ActionBytes().action(swf::ActionCodeJump, toItself).doActionBody(), false);
}

// Draws a box, then its script does what the engine reads but leaves undone: it says so on the
// console and plays on. System.showSettings(): the settings panel, which the engine does not have.
QByteArray unsupportedCallMovie() {
    return boxMovie(QColor(0x80, 0x40, 0xa0), swf::ActionBytes()
                                                  .pushInteger(0)
                                                  .pushText(QStringLiteral("System"))
                                                  .action(swf::ActionCodeGetVariable)
                                                  .pushText(QStringLiteral("showSettings"))
                                                  .action(swf::ActionCodeCallMethod)
                                                  .action(swf::ActionCodePop)
                                                  .doActionBody());
}

// Draws a box, but its script holds an action the engine does not know: an error it reports.
QByteArray unknownActionMovie() {
    return boxMovie(QColor(0x40, 0xa0, 0xa0), swf::ActionBytes().action(0x02).doActionBody());
}

QByteArray row(const char* code, const char* serie, const char* disciplina, const char* descricao,
               const char* caminho, const char* executavel = "N") {
    return QByteArray("<ROW cod_disp=\"1\" cod_web=\"") + code + "\" serie=\"" + serie + "\" disciplina=\"" +
           disciplina + "\" tipo=\"quiz\" descricao=\"" + descricao + "\" caminho=\"" + caminho +
           "\" executavel=\"" + executavel + "\"/>";
}

// A Flash projector: made-up program bytes, the movie, and the footer that finds the movie.
QByteArray projector(const QByteArray& movie) {
    return "MZ" + QByteArray(8192, '\x90') + movie + lancador::swf::projectorFooter(quint32(movie.size()));
}

// A projector whose movie is over the launcher's size limit, on a sparse file that takes no disk.
void writeHugeProjector(const QString& path) {
    constexpr qint64 MovieBytes = qint64(300) * 1024 * 1024;
    const QByteArray program = "MZ" + QByteArray(8190, '\x90');
    writeFile(path, program + swf::compressMovie(boxMovie(), 'C'));
    QFile file(path);
    if (file.open(QIODevice::ReadWrite) && file.resize(program.size() + MovieBytes) &&
        file.seek(program.size() + MovieBytes))
        file.write(lancador::swf::projectorFooter(quint32(MovieBytes)));
}

struct Case {
    const char* code;
    const char* badge; // as the terminal shows it; "toca" is not listed there
};

// The menus' movies, which every collection has.
const char* const interfaceMovies[] = {
    "logo.swf",  "1ano.swf",  "2ano.swf",   "3ANO.swf",  "4ANO.swf",  "5ANO.swf",  "Ok.swf",     "Sair.swf",
    "efmat.swf", "efpor.swf", "efesso.swf", "efing.swf", "efcie.swf", "efinf.swf", "Voltar.swf", "aguarde_f1.swf"};

// Every file below `folder`, with its size: what a run may not change.
std::map<QString, qint64> filesBelow(const QString& folder) {
    std::map<QString, qint64> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files[it.filePath()] = it.fileInfo().size();
    }
    return files;
}

// One run over a collection that holds a movie of every kind, shared by the tests below.
class PlayRun {
public:
    static PlayRun& instance() {
        static PlayRun run;
        return run;
    }

    QString root;
    QString reportDir;
    QString text;
    int exitCode = -1;
    std::map<QString, qint64> before;
    std::map<QString, qint64> after;
    // code -> the badge the terminal lists it with
    std::map<QString, QString> listed;

private:
    PlayRun() {
        // A folder name with a space, an accent and a "%2", as a copy may be named.
        root = m_dir.path() + QStringLiteral("/coleção 100%2");
        reportDir = m_dir.path() + QStringLiteral("/relatorio");
        const QByteArray draws = swf::animationMovie(200, 150, QColor(0x20, 0x80, 0x40));
        for (const char* name : interfaceMovies)
            writeFile(root + QStringLiteral("/config/") + QString::fromLatin1(name), draws);
        writeFile(root + QStringLiteral("/a/anima.swf"), draws);
        writeFile(root + QStringLiteral("/b/mesma.swf"), draws); // the same file under another name
        writeFile(root + QStringLiteral("/a/caixa.swf"), boxMovie());
        writeFile(root + QStringLiteral("/a/branco.swf"), whiteMovie());
        writeFile(root + QStringLiteral("/a/vazio.swf"), emptyFrameMovie());
        writeFile(root + QStringLiteral("/a/sem_fim.swf"), endlessFrameMovie());
        writeFile(root + QStringLiteral("/a/carrega.swf"),
                  swf::loaderMovie(QStringLiteral("partes\\falta.swf"), 200, 150));
        writeFile(root + QStringLiteral("/a/fora.swf"),
                  swf::loaderMovie(QStringLiteral("http://example.com/fora.swf"), 200, 150));
        writeFile(root + QStringLiteral("/a/aviso.swf"), unsupportedCallMovie());
        writeFile(root + QStringLiteral("/a/codigo.swf"), unknownActionMovie());
        // Projectors play their movie, whose parts come from the projector's folder; a Windows
        // program that holds no movie is not on the sheet.
        writeFile(
            root + QStringLiteral("/a/projetor.exe"),
            projector(swf::compressMovie(swf::loaderMovie(QStringLiteral("partes\\PARTE.SWF"), 200, 150), 'C')));
        writeFile(root + QStringLiteral("/a/partes/parte.swf"), boxMovie(QColor(0x30, 0x70, 0xd0)));
        writeFile(root + QStringLiteral("/a/sem_parte.exe"),
                  projector(swf::loaderMovie(QStringLiteral("partes\\nada.swf"), 200, 150)));
        writeHugeProjector(root + QStringLiteral("/a/enorme.exe"));
        writeFile(root + QStringLiteral("/a/programa.exe"), "MZ" + QByteArray(8190, '\x90'));
        const QByteArray rows = row("1", "1A", "Matem\xE1tica", "Anima", "\\a\\anima.swf") +
                                row("2", "1A", "Matem\xE1tica", "Mesma", "\\b\\mesma.swf") +
                                row("3", "2A", "Portugu\xEAs", "Caixa", "\\a\\caixa.swf") +
                                row("4", "2A", "Portugu\xEAs", "Branco", "\\a\\branco.swf") +
                                row("5", "3A", "Ci\xEAncias", "Vazio", "\\a\\vazio.swf") +
                                row("6", "3A", "Ci\xEAncias", "Sem fim", "\\a\\sem_fim.swf") +
                                row("7", "4A", "Geografia", "Carrega", "\\a\\carrega.swf") +
                                row("8", "4A", "Geografia", "Fora", "\\a\\fora.swf") +
                                row("9", "5A", "Ingl\xEAs", "Ausente", "\\a\\ausente.swf") +
                                row("10", "5A", "Ingl\xEAs", "Aviso", "\\a\\aviso.swf") +
                                row("11", "5A", "Ingl\xEAs",
                                    "C\xF3"
                                    "digo",
                                    "\\a\\codigo.swf") +
                                row("12", "5A", "Ingl\xEAs", "Projetor", "\\a\\projetor.exe", "S") +
                                row("13", "5A", "Ingl\xEAs", "Projetor sem parte", "\\a\\sem_parte.exe", "S") +
                                row("14", "5A", "Ingl\xEAs", "Enorme", "\\a\\enorme.exe", "S") +
                                row("15", "5A", "Ingl\xEAs", "Windows", "\\a\\programa.exe", "S");
        writeFile(root + QStringLiteral("/config/dorvi.xml"), dataPacket(catalogueFields(), rows));

        before = filesBelow(root);
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(LANCADOR_CHECK_PROGRAM),
                      {QStringLiteral("--play"), QStringLiteral("--seconds"), QStringLiteral("1"),
                       QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--report"), reportDir,
                       root});
        process.waitForFinished(300000);
        text = QString::fromUtf8(process.readAllStandardOutput());
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        after = filesBelow(root);
        static const QRegularExpression listedLine(QStringLiteral("^\\[([^\\]]+)\\] (\\d+)  "),
                                                   QRegularExpression::MultilineOption);
        for (auto match = listedLine.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            listed[found.captured(2)] = found.captured(1);
        }
    }

    QTemporaryDir m_dir;
};

TEST(CheckPlayTest, EachMovieGetsItsBadge) {
    const PlayRun& run = PlayRun::instance();
    ASSERT_EQ(run.exitCode, 1) << run.text.toStdString();
    const Case cases[] = {
        {"1", "toca"},         {"2", "toca"},          {"3", "toca"},           {"4", "em branco"},
        {"5", "em branco"},    {"6", "erro do motor"}, {"7", "falta parte"},    {"8", "endereço bloqueado"},
        {"9", "falta parte"},  {"10", "toca"},         {"11", "erro do motor"}, {"12", "toca"},
        {"13", "falta parte"}, {"14", "falta parte"},
    };
    for (const Case& c : cases) {
        const auto found = run.listed.find(QString::fromLatin1(c.code));
        const QString badge = found == run.listed.end() ? QStringLiteral("toca") : found->second;
        EXPECT_EQ(badge, QString::fromUtf8(c.badge)) << "activity " << c.code << "\n" << run.text.toStdString();
    }
    // What is missing or blocked is named.
    EXPECT_TRUE(run.text.contains(QStringLiteral("falta a parte \"a/partes/falta.swf\"")))
        << run.text.toStdString();
    EXPECT_TRUE(run.text.contains(QStringLiteral("endereço bloqueado: http://example.com/fora.swf")))
        << run.text.toStdString();
    // A projector's part is looked for in the projector's folder, and the projector is named as one.
    EXPECT_TRUE(run.text.contains(QStringLiteral("[falta parte] 13  Projetor sem parte  \"\\a\\sem_parte.exe\" "
                                                 "(projetor Flash)\n    falta a parte \"a/partes/nada.swf\"\n")))
        << run.text.toStdString();
    EXPECT_TRUE(
        run.text.contains(QStringLiteral("[falta parte] 14  Enorme  \"\\a\\enorme.exe\" (projetor Flash)\n"
                                         "    o lançador não o toca: o filme Flash dentro dele tem 300 MiB")))
        << run.text.toStdString();
    EXPECT_EQ(run.listed.count(QStringLiteral("15")), 0u) << run.text.toStdString();
    // What the engine reported: an error makes the badge, a feature it lacks is said on the sheet.
    EXPECT_TRUE(run.text.contains(QStringLiteral("erro do motor: Unknown AVM1 opcode"))) << run.text.toStdString();
    QFile sheet(run.reportDir + QStringLiteral("/index.html"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(sheet.readAll())
                    .contains(QStringLiteral("aviso do motor: Encountered stub: AVM1 System.showSettings()")));
}

TEST(CheckPlayTest, PlaysEachDistinctFileOnceAndWritesOnlyTheReport) {
    const PlayRun& run = PlayRun::instance();
    // Eleven distinct movies: the interface movies and two rows share one file, and the projectors'
    // movies play (the one over the size limit does not).
    EXPECT_TRUE(run.text.contains(QStringLiteral("Filmes tocados: 11 "))) << run.text.toStdString();
    EXPECT_TRUE(run.text.contains(QStringLiteral("toca: 21\n"))) << run.text.toStdString();
    EXPECT_EQ(run.before, run.after);
    const QStringList written = QDir(run.reportDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(written, (QStringList{QStringLiteral("imagens"), QStringLiteral("index.html")}));
    // The sheet names the collection's folder as it is.
    QFile sheet(run.reportDir + QStringLiteral("/index.html"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(sheet.readAll()).contains(run.root + QStringLiteral(" · 30 atividades")));
}

// lancador-play with one movie starting at a time: a page plays one movie after another, and each
// result holds what its own movie did, nothing of the movie before it in the same page.
TEST(PlayOneAfterAnotherTest, EachMovieKeepsWhatItDid) {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/colecao");
    const QString pictures = dir.path() + QStringLiteral("/imagens");
    ASSERT_TRUE(QDir().mkpath(pictures));
    writeFile(root + QStringLiteral("/caixa.swf"), boxMovie());
    writeFile(root + QStringLiteral("/carrega.swf"),
              swf::loaderMovie(QStringLiteral("partes/falta.swf"), 200, 150));
    writeFile(root + QStringLiteral("/fora.swf"),
              swf::loaderMovie(QStringLiteral("http://example.com/fora.swf"), 200, 150));
    writeFile(root + QStringLiteral("/aviso.swf"), unsupportedCallMovie());
    writeFile(root + QStringLiteral("/codigo.swf"), unknownActionMovie());

    // Each odd movie leaves something behind that the clean box after it must not get.
    const struct {
        const char* file;
        const char* loads;    // kind:path, by "|"
        const char* messages; // level:the text's start, by "|"
    } movies[] = {
        {"carrega.swf", "missing:partes/falta.swf", nullptr},
        {"caixa.swf", "", ""},
        {"aviso.swf", "", "warning:Encountered stub: AVM1 System.showSettings()"},
        {"caixa.swf", "", ""},
        {"fora.swf", "blocked:http://example.com/fora.swf", nullptr},
        {"caixa.swf", "", ""},
        {"codigo.swf", "", "error:Unknown AVM1 opcode"},
        {"caixa.swf", "", ""},
        {"caixa.swf", "", ""},
    };
    QByteArray list;
    for (std::size_t i = 0; i < std::size(movies); ++i)
        list += "k" + QByteArray::number(qulonglong(i)) + '\t' + movies[i].file + '\n';

    QProcess play;
    play.start(QStringLiteral(LANCADOR_PLAY_PROGRAM),
               {QStringLiteral("--collection"), root, QStringLiteral("--pictures"), pictures,
                QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--seconds"), QStringLiteral("1")});
    ASSERT_TRUE(play.waitForStarted());
    play.write(list);
    play.closeWriteChannel();
    ASSERT_TRUE(play.waitForFinished(180000));
    ASSERT_EQ(play.exitCode(), 0) << play.readAllStandardError().toStdString();

    std::map<QString, QJsonObject> results;
    for (const QByteArray& line : play.readAllStandardOutput().split('\n')) {
        const QJsonObject result = QJsonDocument::fromJson(line).object();
        if (!result.isEmpty())
            results[result.value(QStringLiteral("key")).toString()] = result;
    }
    ASSERT_EQ(results.size(), std::size(movies));
    int laterInTheirPage = 0;
    for (std::size_t i = 0; i < std::size(movies); ++i) {
        const QJsonObject& result = results[QStringLiteral("k%1").arg(i)];
        const std::string what =
            QStringLiteral("k%1 %2: ").arg(i).arg(QString::fromLatin1(movies[i].file)).toStdString() +
            QJsonDocument(result).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(result.value(QStringLiteral("outcome")).toString(), QStringLiteral("played")) << what;
        EXPECT_TRUE(result.value(QStringLiteral("drew")).toBool()) << what;
        QStringList loads;
        for (const QJsonValue& load : result.value(QStringLiteral("loads")).toArray())
            loads << load[QStringLiteral("kind")].toString() + u':' + load[QStringLiteral("path")].toString();
        EXPECT_EQ(loads.join(u'|'), QString::fromLatin1(movies[i].loads)) << what;
        if (movies[i].messages) {
            QStringList messages;
            for (const QJsonValue& message : result.value(QStringLiteral("messages")).toArray())
                messages << message[QStringLiteral("level")].toString() + u':' +
                                message[QStringLiteral("text")].toString();
            const QString expected = QString::fromLatin1(movies[i].messages);
            if (expected.isEmpty())
                EXPECT_TRUE(messages.isEmpty()) << what;
            else
                EXPECT_TRUE(messages.size() == 1 && messages.front().startsWith(expected)) << what;
        }
        if (result.value(QStringLiteral("player")).toInt() > 1)
            ++laterInTheirPage;
    }
    // The pages were used again: most movies came into a page that had played one before.
    EXPECT_GE(laterInTheirPage, int(std::size(movies)) / 2);
}

// Runs a script on the sheet and waits for its value.
QVariant evaluate(QWebEnginePage* page, const QString& script) {
    auto result = std::make_shared<std::optional<QVariant>>();
    page->runJavaScript(script, [result](const QVariant& value) { *result = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return result->has_value(); }, 10000)) << script.toStdString();
    return result->value_or(QVariant());
}

TEST(CheckPlayTest, SheetShowsPicturesAndFiltersByBadge) {
    const PlayRun& run = PlayRun::instance();
    ASSERT_TRUE(QFileInfo(run.reportDir + QStringLiteral("/index.html")).isFile());
    QWebEngineView view;
    view.resize(1280, 1024);
    view.show();
    bool loaded = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&loaded](bool ok) { loaded = ok; });
    view.load(QUrl::fromLocalFile(run.reportDir + QStringLiteral("/index.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    QWebEnginePage* page = view.page();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("[...document.images].every((i) => i.complete)")).toBool(); },
        10000));

    // Every picture came, and the movies that play have two.
    const int images = evaluate(page, QStringLiteral("document.images.length")).toInt();
    EXPECT_GE(images, 2 * 21);
    EXPECT_EQ(
        evaluate(page, QStringLiteral("[...document.images].filter((i) => i.naturalWidth > 0).length")).toInt(),
        images);
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelectorAll('.atividade').length")).toInt(), 30);
    // The projectors carry their mark beside the file.
    EXPECT_EQ(evaluate(page, QStringLiteral("[...document.querySelectorAll('.atividade')]"
                                            ".filter((c) => c.querySelector('.marca')?.textContent === "
                                            "'projetor Flash')"
                                            ".map((c) => c.querySelector('.titulo').textContent).join('|')"))
                  .toString(),
              QStringLiteral("Projetor|Projetor sem parte|Enorme"));

    // Whether the movie changed in its first seconds: the animation moves, the box stands still.
    const QString motionOf = QStringLiteral(
        "[...document.querySelectorAll('.atividade')].find((c) => c.querySelector('.titulo').textContent === '%1')"
        ".querySelector('.muda').textContent");
    EXPECT_EQ(evaluate(page, motionOf.arg(QStringLiteral("Anima"))).toString(), QStringLiteral("muda"));
    EXPECT_EQ(evaluate(page, motionOf.arg(QStringLiteral("Caixa"))).toString(), QStringLiteral("parado"));

    // Each filter leaves the cards of its badge and the groups that hold them.
    const QString visibleCards =
        QStringLiteral("[...document.querySelectorAll('.atividade')].filter((c) => c.offsetParent !== null)"
                       ".map((c) => c.querySelector('.titulo').textContent).join('|')");
    const QString visibleGroups =
        QStringLiteral("[...document.querySelectorAll('section.grupo')].filter((g) => g.offsetParent !== null)"
                       ".length");
    const struct {
        const char* badge;
        const char* titles;
        int groups;
    } filters[] = {
        {"falta", "Carrega|Projetor sem parte|Enorme|Ausente", 2},
        {"branco", "Branco|Vazio", 2},
        {"erro", "Sem fim|Código", 2},
        {"bloqueado", "Fora", 1},
    };
    for (const auto& filter : filters) {
        evaluate(page, QStringLiteral("document.querySelector('nav button[data-selo=\"%1\"]').click()")
                           .arg(QString::fromLatin1(filter.badge)));
        EXPECT_EQ(evaluate(page, visibleCards).toString(), QString::fromUtf8(filter.titles)) << filter.badge;
        EXPECT_EQ(evaluate(page, visibleGroups).toInt(), filter.groups) << filter.badge;
    }
    evaluate(page, QStringLiteral("document.querySelector('nav button[data-selo=\"todos\"]').click()"));
    EXPECT_EQ(evaluate(page, visibleCards).toString().count(u'|'), 29);

    // It reads at 1280 pixels: nothing runs off to the side.
    EXPECT_LE(evaluate(page, QStringLiteral("document.documentElement.scrollWidth")).toInt(), 1280);
    if (qEnvironmentVariableIsSet("LANCADOR_SHEET_SCREENSHOT")) {
        QTest::qWait(500);
        view.grab().save(qEnvironmentVariable("LANCADOR_SHEET_SCREENSHOT"));
    }
}

// ---- Clicks ----

// A button for the movies below: where it stands, how large, what it runs and on which transition.
struct Button {
    QPointF at;
    QSizeF size{120, 50};
    swf::Actions actions;
    quint16 conditions = swf::OverDownToOverUp;
};

swf::Actions goTo(int frame) {
    return swf::Actions().gotoFrame(frame);
}

// Frame one shows a grey box behind `buttons` and stops; each later frame shows the box in another
// colour and stops, so that a button that goes to one changes the picture. In a frame after the
// first the buttons are gone when `buttonsGo`.
QByteArray buttonsMovie(QSize stage, const std::vector<Button>& buttons, int laterFrames = 0,
                        bool buttonsGo = false) {
    swf::Writer movie(stage.width(), stage.height());
    movie.setBackgroundColor(Qt::white);
    const auto box = [&movie, stage](const QColor& colour) {
        swf::Shape shape;
        shape.addRect(QRectF(10, 10, stage.width() - 20, stage.height() - 20), shape.addSolidFill(colour));
        return movie.defineShape(shape);
    };
    movie.placeObject(box(QColor(0xc0, 0xc0, 0xc0)), 1);
    int depth = 10;
    for (const Button& button : buttons) {
        swf::ButtonAction action;
        action.conditions = button.conditions;
        action.actions = button.actions;
        movie.placeObject(
            swf::defineLabelButton(movie, QStringLiteral("OK"), button.size, QColor(0x1d, 0x6f, 0xb8), {action}),
            depth++, QTransform::fromTranslate(button.at.x(), button.at.y()));
    }
    movie.doAction(swf::Actions().stop());
    movie.showFrame();
    const QColor colours[] = {QColor(0xd0, 0x30, 0x30), QColor(0x30, 0xa0, 0x40), QColor(0xe0, 0xa0, 0x20)};
    for (int frame = 0; frame < laterFrames; ++frame) {
        movie.replaceObject(box(colours[frame % 3]), 1);
        if (buttonsGo && frame == 0) {
            for (int gone = 10; gone < depth; ++gone)
                movie.removeObject(gone);
        }
        movie.doAction(swf::Actions().stop());
        movie.showFrame();
    }
    return movie.finish();
}

QByteArray oneButtonMovie(const swf::Actions& actions, quint16 conditions = swf::OverDownToOverUp) {
    return buttonsMovie({200, 150}, {{{40, 50}, {120, 50}, actions, conditions}}, 1);
}

// Raw action records: an action the engine does not know (0x02), or SetTarget.
swf::Actions unknownAction() {
    return swf::Actions().append(QByteArray(1, '\x02'));
}

swf::Actions onRoot(const swf::Actions& actions) {
    const auto setTarget = [](const char* target) {
        return swf::ActionBytes().action(0x8b, QByteArray(target) + '\0').doActionBody().chopped(1);
    };
    return swf::Actions().append(setTarget("_root")).append(actions.bytes()).append(setTarget(""));
}

// Not a button: a clip whose release action takes the movie to its second frame.
QByteArray releaseClipMovie() {
    swf::Writer movie(200, 150);
    movie.setBackgroundColor(Qt::white);
    swf::Shape face;
    face.addRect(QRectF(0, 0, 100, 60), face.addSolidFill(QColor(0x80, 0x40, 0xa0)));
    const quint16 clip = movie.defineClip(movie.defineShape(face));
    movie.placeClip(clip, 10, QTransform::fromTranslate(50, 45), {{swf::ClipEventRelease, onRoot(goTo(1))}});
    movie.doAction(swf::Actions().stop());
    movie.showFrame();
    swf::Shape mark;
    mark.addEllipse(QRectF(10, 10, 40, 40), mark.addSolidFill(QColor(0x30, 0xa0, 0x40)));
    movie.placeObject(movie.defineShape(mark), 2);
    movie.doAction(swf::Actions().stop());
    movie.showFrame();
    return movie.finish();
}

struct ClickCase {
    const char* code;
    const char* file; // below the collection's "c" folder
    const char* title;
    const char* badge;  // as the terminal lists it; "toca" is not listed there
    const char* detail; // the detail the terminal gives under it, or null
    const char* clicks; // what the sheet says of the clicks, or "" for a movie with nothing to click
};

const ClickCase clickCases[] = {
    {"21", "tres.swf", "Três botões", "toca", nullptr, "3 alvos, 3 responderam"},
    {"22", "parte.swf", "Parte que falta", "falta parte",
     "depois do clique 1: falta a parte \"c/partes/parte2.swf\"", "1 alvo, 1 respondeu"},
    {"23", "erro.swf", "Erro no botão", "erro do motor", "depois do clique 1: erro do motor: Unknown AVM1 opcode",
     nullptr},
    {"24", "fora.swf", "Página de fora", "endereço bloqueado",
     "depois do clique 1: endereço bloqueado: http://example.com/pagina.html", nullptr},
    {"25", "clipe.swf", "Clipe", "toca", nullptr, "1 alvo, 1 respondeu"},
    {"26", "canto.swf", "Canto", "toca", nullptr, "1 alvo, 1 respondeu"},
    {"27", "palco.swf", "Fora do palco", "toca", nullptr, ""},
    {"28", "caixa.swf", "Sem botão", "toca", nullptr, ""},
    {"29", "trava.swf", "Trava", "erro do motor", "travou depois do clique 2", nullptr},
    {"30", "nada.swf", "Nada acontece", "toca", nullptr, "1 alvo, 0 responderam · não respondeu aos cliques"},
    {"31", "some.swf", "Some", "toca", nullptr, "2 alvos, 1 respondeu"},
};

// One run over a collection of movies made to be clicked, shared by the tests below.
class ClickRun {
public:
    static ClickRun& instance() {
        static ClickRun run;
        return run;
    }

    QString root;
    QString reportDir;
    QString text;
    int exitCode = -1;
    // code -> the badge the terminal lists it with, and the lines under it
    std::map<QString, QString> listed;
    std::map<QString, QString> details;

private:
    ClickRun() {
        root = m_dir.path() + QStringLiteral("/colecao");
        reportDir = m_dir.path() + QStringLiteral("/relatorio");
        const QByteArray draws = swf::animationMovie(200, 150, QColor(0x20, 0x80, 0x40));
        for (const char* name : interfaceMovies)
            writeFile(root + QStringLiteral("/config/") + QString::fromLatin1(name), draws);
        const auto movie = [this](const char* name, const QByteArray& bytes) {
            writeFile(root + QStringLiteral("/c/") + QString::fromLatin1(name), bytes);
        };
        // Three buttons in a row, each to a colour of its own.
        movie("tres.swf", buttonsMovie({400, 150},
                                       {{{20, 50}, {110, 50}, goTo(1)},
                                        {{145, 50}, {110, 50}, goTo(2)},
                                        {{270, 50}, {110, 50}, goTo(3)}},
                                       3));
        movie("parte.swf",
              oneButtonMovie(swf::Actions().loadMovieNum(QStringLiteral("partes\\parte2.swf"), 1).gotoFrame(1),
                             swf::OverUpToOverDown));
        movie("erro.swf", oneButtonMovie(unknownAction()));
        movie("fora.swf", oneButtonMovie(swf::Actions().getUrl(QStringLiteral("http://example.com/pagina.html"),
                                                               QStringLiteral("_blank"))));
        movie("clipe.swf", releaseClipMovie());
        // The smallest button, in the corner of a large stage.
        movie("canto.swf", buttonsMovie({800, 600}, {{{752, 577}, {48, 23}, goTo(1)}}, 1));
        // Above a wide stage, where the player would show it: no one can click there in the launcher.
        movie("palco.swf", buttonsMovie({400, 150}, {{{150, -60}, {100, 40}, goTo(1)}}, 1));
        movie("caixa.swf", boxMovie());
        // The first button answers; the second's press never ends.
        movie("trava.swf", buttonsMovie({200, 150},
                                        {{{40, 20}, {120, 40}, goTo(1)},
                                         {{40, 90}, {120, 40}, swf::Actions().jump(-5), swf::OverUpToOverDown}},
                                        1));
        movie("nada.swf",
              oneButtonMovie(swf::Actions().push(QStringLiteral("x")).push(QStringLiteral("1")).setVariable()));
        // The first click takes the second button away.
        movie("some.swf",
              buttonsMovie({200, 150}, {{{40, 20}, {120, 40}, goTo(1)}, {{40, 90}, {120, 40}, goTo(1)}}, 1, true));
        QByteArray rows;
        for (const ClickCase& c : clickCases)
            rows += row(c.code, "3A", "Matem\xE1tica", QString::fromUtf8(c.title).toLatin1().constData(),
                        (QByteArray("\\c\\") + c.file).constData());
        writeFile(root + QStringLiteral("/config/dorvi.xml"), dataPacket(catalogueFields(), rows));

        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.start(QStringLiteral(LANCADOR_CHECK_PROGRAM),
                      {QStringLiteral("--play"), QStringLiteral("--seconds"), QStringLiteral("1"),
                       QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--report"), reportDir,
                       root});
        process.waitForFinished(300000);
        text = QString::fromUtf8(process.readAllStandardOutput());
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        static const QRegularExpression listedBlock(
            QStringLiteral("^\\[([^\\]]+)\\] (\\d+)  [^\\n]*\\n((?:    [^\\n]*\\n)*)"),
            QRegularExpression::MultilineOption);
        for (auto match = listedBlock.globalMatch(text); match.hasNext();) {
            const auto found = match.next();
            listed[found.captured(2)] = found.captured(1);
            details[found.captured(2)] = found.captured(3);
        }
    }

    QTemporaryDir m_dir;
};

TEST(CheckClicksTest, EachTargetIsClickedAndWhatFailsAfterAClickIsNamed) {
    const ClickRun& run = ClickRun::instance();
    ASSERT_EQ(run.exitCode, 1) << run.text.toStdString();
    for (const ClickCase& c : clickCases) {
        const QString code = QString::fromLatin1(c.code);
        const auto found = run.listed.find(code);
        const QString badge = found == run.listed.end() ? QStringLiteral("toca") : found->second;
        EXPECT_EQ(badge, QString::fromUtf8(c.badge)) << "activity " << c.code << "\n" << run.text.toStdString();
        if (c.detail) {
            const QString details = run.details.count(code) ? run.details.at(code) : QString();
            EXPECT_TRUE(details.contains(QString::fromUtf8(c.detail))) << "activity " << c.code << "\n"
                                                                       << run.text.toStdString();
        }
    }
    // The frozen movie cost only itself: every movie was played, and its first click was answered.
    EXPECT_TRUE(run.text.contains(QStringLiteral("Filmes tocados: 12 "))) << run.text.toStdString();
    const auto frozen = run.details.find(QStringLiteral("29"));
    ASSERT_NE(frozen, run.details.end()) << run.text.toStdString();
    EXPECT_FALSE(frozen->second.contains(QStringLiteral("clique 1"))) << run.text.toStdString();
    // A movie that answers none of its clicks is set apart, not a problem.
    static const QRegularExpression ignoredSection(
        QStringLiteral("== Não responderam aos cliques[^\\n]*\\n((?:- [^\\n]*\\n)*)"));
    EXPECT_EQ(ignoredSection.match(run.text).captured(1),
              QStringLiteral("- 30  Nada acontece  \"\\c\\nada.swf\": 1 alvo, 0 responderam\n"))
        << run.text.toStdString();
    // The engine's words name the collection's files, never the file server's address.
    EXPECT_FALSE(run.text.contains(QStringLiteral("127.0.0.1"))) << run.text.toStdString();
}

TEST(CheckClicksTest, SheetShowsTheClicksAndEveryProblemAtTheTop) {
    const ClickRun& run = ClickRun::instance();
    ASSERT_TRUE(QFileInfo(run.reportDir + QStringLiteral("/index.html")).isFile());
    QWebEngineView view;
    view.resize(1280, 1024);
    view.show();
    bool loaded = false;
    QObject::connect(view.page(), &QWebEnginePage::loadFinished, &view, [&loaded](bool ok) { loaded = ok; });
    view.load(QUrl::fromLocalFile(run.reportDir + QStringLiteral("/index.html")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 20000));
    QWebEnginePage* page = view.page();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return evaluate(page, QStringLiteral("[...document.images].every((i) => i.complete)")).toBool(); },
        10000));
    EXPECT_EQ(
        evaluate(page, QStringLiteral("[...document.images].filter((i) => i.naturalWidth === 0).length")).toInt(),
        0);

    // What each card says of its clicks, and the picture after them where there were targets.
    const QString cardOf = QStringLiteral("[...document.querySelectorAll('.atividade')].find((c) => "
                                          "c.querySelector('.titulo').textContent === '%1')");
    for (const ClickCase& c : clickCases) {
        if (!c.clicks)
            continue;
        const QString card = cardOf.arg(QString::fromUtf8(c.title));
        EXPECT_EQ(evaluate(page, card + QStringLiteral(".querySelector('.alvos')?.textContent ?? ''")).toString(),
                  QString::fromUtf8(c.clicks))
            << c.title;
        const QString third =
            evaluate(
                page,
                QStringLiteral("((e) => e.alt || e.textContent)(%1.querySelectorAll('.fotos > *')[2])").arg(card))
                .toString();
        EXPECT_EQ(third, *c.clicks ? QStringLiteral("depois dos cliques") : QStringLiteral("nada a clicar"))
            << c.title;
    }

    // The problems first, each with its activity, its file and the click it came after; the one
    // that answered nothing apart.
    const QStringList problems =
        evaluate(page, QStringLiteral("[...document.querySelectorAll('details.problemas > ol > li')].map((li) => "
                                      "li.textContent).join('\\n')"))
            .toString()
            .split(u'\n');
    QStringList expected;
    for (const ClickCase& c : clickCases) {
        if (QString::fromUtf8(c.badge) != u"toca")
            expected << QString::fromUtf8(c.title);
    }
    ASSERT_EQ(problems.size(), expected.size()) << problems.join(u'\n').toStdString();
    for (qsizetype i = 0; i < problems.size(); ++i) {
        const ClickCase* c = std::find_if(std::begin(clickCases), std::end(clickCases), [&](const ClickCase& k) {
            return QString::fromUtf8(k.title) == expected[i];
        });
        EXPECT_TRUE(
            problems[i].startsWith(expected[i] + QStringLiteral(" · código ") + QString::fromLatin1(c->code)))
            << problems[i].toStdString();
        EXPECT_TRUE(problems[i].contains(QStringLiteral("\\c\\") + QString::fromLatin1(c->file)))
            << problems[i].toStdString();
        EXPECT_TRUE(problems[i].contains(QString::fromUtf8(c->detail))) << problems[i].toStdString();
    }
    EXPECT_EQ(evaluate(page, QStringLiteral("[...document.querySelectorAll('details.ignorados li a')].map((a) => "
                                            "a.textContent).join('|')"))
                  .toString(),
              QStringLiteral("Nada acontece"));
    // A problem's name leads to its card.
    evaluate(page, QStringLiteral("document.querySelector('details.problemas li a').click()"));
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelector('.atividade:target .titulo').textContent"))
                  .toString(),
              expected.value(0));

    EXPECT_LE(evaluate(page, QStringLiteral("document.documentElement.scrollWidth")).toInt(), 1280);
    // Three cards a row, each with its three pictures.
    EXPECT_EQ(evaluate(page, QStringLiteral("new Set([...document.querySelectorAll('.atividade')].slice(0, 6)"
                                            ".map((c) => c.getBoundingClientRect().top)).size"))
                  .toInt(),
              2);
    // The picture for the README: the problems, and the cards of those the engine failed on.
    if (qEnvironmentVariableIsSet("LANCADOR_CLICK_SHEET_SCREENSHOT")) {
        evaluate(page, QStringLiteral("document.querySelector('nav button[data-selo=\"erro\"]').click()"));
        evaluate(page, QStringLiteral("window.scrollTo(0, 0)"));
        QTest::qWait(500);
        view.grab().save(qEnvironmentVariable("LANCADOR_CLICK_SHEET_SCREENSHOT"));
    }
}

// lancador-play --sem-cliques only plays: the same buttons are neither looked for nor clicked.
TEST(PlayClicksTest, WithoutClicksNothingIsClicked) {
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/colecao");
    const QString pictures = dir.path() + QStringLiteral("/imagens");
    ASSERT_TRUE(QDir().mkpath(pictures));
    writeFile(root + QStringLiteral("/botao.swf"), oneButtonMovie(goTo(1)));
    for (const bool clicks : {true, false}) {
        QStringList arguments{QStringLiteral("--collection"), root,
                              QStringLiteral("--pictures"),   pictures,
                              QStringLiteral("--seconds"),    QStringLiteral("1")};
        if (!clicks)
            arguments << QStringLiteral("--sem-cliques");
        QProcess play;
        play.start(QStringLiteral(LANCADOR_PLAY_PROGRAM), arguments);
        ASSERT_TRUE(play.waitForStarted());
        play.write("k\tbotao.swf\n");
        play.closeWriteChannel();
        ASSERT_TRUE(play.waitForFinished(120000));
        const QJsonObject result = QJsonDocument::fromJson(play.readAllStandardOutput().trimmed()).object();
        EXPECT_EQ(result.value(QStringLiteral("targets")).toInt(), clicks ? 1 : 0) << clicks;
        EXPECT_EQ(result.value(QStringLiteral("clicks")).toArray().size(), clicks ? 1 : 0) << clicks;
        EXPECT_EQ(result.value(QStringLiteral("afterClicks")).toString().isEmpty(), !clicks) << clicks;
    }
}

} // namespace
