// The activity list and the player, measured in one process.
//
//   windows_bench firstframe [ROUNDS]       real engine: double-click on a movie row until the
//                                           movie's first frame is on screen in the player, against
//                                           the same movie loaded alone in a new window
//   windows_bench projector [ROUNDS]        real engine: double-click until the movie's first frame is
//                                           on screen in the player, for the same movie as a movie
//                                           row, as a projector row (a small program with the movie
//                                           appended) and as a projector of 150 MB, in turn
//   windows_bench memory [ROUNDS] [plain]   opens and closes the discipline menu, the activity list
//                                           and the player ROUNDS times; resident memory after the
//                                           first rounds and at the end
//   windows_bench walk                      real engine, one round of a child's walk: start (less the
//                                           benchmark's writing of its collection) until the
//                                           year menu's movies are on screen; a confirming entry on a
//                                           year tile until the discipline menu's are; OK until the
//                                           activity list's are; a double-click on a row until the
//                                           activity is; CPU of the process tree with the year menu
//                                           (eight single-frame movies) at rest; the PSS of the
//                                           process tree with each window's movies on screen.
//                                           bench/windows/run.sh runs it in rounds.
//   windows_bench start                     real engine: the steps of the start, in milliseconds
//                                           from the process's start (less the benchmark's
//                                           writing of its collection) to the year menu's movies
//                                           on screen: main(), the application object, the main
//                                           window, the page's script, its channel, the player's
//                                           engine fetched, each player loaded, read, drawn.
//                                           bench/windows/profile.sh runs it in rounds.
//
// Runs in a sample collection written to a temporary folder. Prints one line of JSON.
#include "catalogue/dataset.h"
#include "classlib/application.h"
#include "common/benchscale.h"
#include "common/eventwait.h"
#include "common/processtree.h"
#include "core/collection.h"
#include "core/pathresolver.h"
#include "format/projector.h"
#include "movie/movieengine.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "support/listcatalogue.h"
#include "swfwriter/samplemovies.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"
#include <QWebEnginePage>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

qint64 residentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Runs `action` from the event loop (possibly a modal window's) once `ready` holds.
void whenReady(std::function<bool()> ready, std::function<void()> action) {
    auto* timer = new QTimer;
    timer->setInterval(2);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ready, action] {
        if (!ready())
            return;
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool waitShown(TShockwaveFlash* control, QElapsedTimer& clock, double* ms) {
    auto* stage = control->window()->findChild<lancador::RuffleStage*>();
    bool shown = false;
    if (stage)
        QObject::connect(stage, &lancador::RuffleStage::movieShown, control, [&](TShockwaveFlash* c) {
            if (c == control && !shown) {
                shown = true;
                *ms = double(clock.nsecsElapsed()) / 1e6;
            }
        });
    return benchwait::until([&] { return shown; }, 30000);
}

int firstPlayableMovieRow() {
    const lancador::DataSet& data = *FRMAtividades->cdxtb;
    const lancador::PathResolver resolver(FRMmain->BaseDir);
    for (int row = 0; row < data.visibleRowCount(); ++row)
        if (data.text(row, data.fieldIndex(u"executavel")) != QStringLiteral("S") &&
            resolver.resolve(FRMmain->BaseDir + data.text(row, data.fieldIndex(u"caminho"))).found())
            return row;
    return -1;
}

int firstFrame(int rounds) {
    CurrentSerie = QStringLiteral("3A");
    CurrentDiscipline = QStringLiteral("Matemática");
    FRMAtividades = new TFRMAtividades(FRMmain);
    FRMAtividades->show();
    if (!QTest::qWaitForWindowExposed(FRMAtividades))
        return 1;
    const int row = firstPlayableMovieRow();
    if (row < 0)
        return 1;
    FRMAtividades->cdxtb->setCurrentRow(row);
    const QString movie = FRMmain->BaseDir + FRMAtividades->cdxtb->fieldAsText(u"caminho");

    std::vector<double> viaList, alone;
    for (int i = 0; i < rounds; ++i) {
        // Through the list: double-click until the first frame is on screen in the player.
        QElapsedTimer clock;
        double ms = -1;
        whenReady([] { return FRMswf && FRMswf->isVisible(); },
                  [&] {
                      if (waitShown(FRMswf->SWF, clock, &ms))
                          viaList.push_back(ms);
                      FRMswf->close();
                  });
        clock.start();
        FRMAtividades->DBGrid1DblClick(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Alone: a new window of the same size with one control.
        {
            // Modal over the others, as the player is, so the windows beneath pause alike.
            QWidget window;
            window.setWindowModality(Qt::ApplicationModal);
            window.setGeometry(FRMAtividades->screen()->availableGeometry());
            auto* control = new TShockwaveFlash(&window);
            control->setGeometry(1, 1, window.width() - 2, window.height() - 43);
            clock.start();
            control->setMovie(movie);
            window.show();
            if (waitShown(control, clock, &ms))
                alone.push_back(ms);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete FRMAtividades;
    const double list = median(viaList), single = median(alone);
    std::printf("{\"rounds\": %d, \"shown_via_list\": %zu, \"shown_alone\": %zu, \"list_ms_median\": %.1f, "
                "\"alone_ms_median\": %.1f, \"ratio\": %.3f}\n",
                rounds, viaList.size(), alone.size(), list, single, single > 0 ? list / single : 0.0);
    return 0;
}

// The same movie in three rows of the third year's Mathematics: as a movie file, inside a projector
// whose program part is small, and inside one of 150 MB. Each round double-clicks the three in turn.
int projectorFirstFrame(const QString& root, int rounds) {
    // An activity of the sample collection: the first movie of its first folder, by name.
    QStringList movies;
    for (QDirIterator it(root + u"/Atividades"_s, {u"*.swf"_s}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        movies << it.next();
    movies.sort();
    QFile source(movies.value(0));
    if (!source.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray movie = source.readAll();
    const QByteArray footer = lancador::swf::projectorFooter(quint32(movie.size()));
    const QByteArray smallProgram = "MZ" + QByteArray(600 * 1024, '\x90');
    const auto write = [&](const QString& name, const QByteArray& program) {
        QFile file(root + u"/Atividades/Projetor/"_s + name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        return file.open(QIODevice::WriteOnly) && file.write(program) == program.size() &&
               file.write(movie) == movie.size() && file.write(footer) == footer.size();
    };
    QByteArray bigProgram(150 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bigProgram.size(); ++i)
        bigProgram[i] = char(i * 7);
    if (!write(u"filme.swf"_s, {}) || !write(u"projetor.exe"_s, smallProgram) ||
        !write(u"grande.exe"_s, bigProgram))
        return 1;
    bigProgram.clear();
    // The movie row's file is the movie alone, without the footer.
    if (!QFile::resize(root + u"/Atividades/Projetor/filme.swf"_s, movie.size()))
        return 1;
    const auto row = [](const char* code, const QString& caminho, const QString& executavel) {
        return listtest::Activity{u"3A"_s, u"Matemática"_s, u"quiz"_s, QString::fromLatin1(code), caminho,
                                  u"Jogos"_s, caminho, executavel, 1};
    };
    if (!listtest::writeCatalogue(root + u"/config/dorvi.xml"_s,
                                  {row("1", u"\\Atividades\\Projetor\\filme.swf"_s, u"N"_s),
                                   row("2", u"\\Atividades\\Projetor\\projetor.exe"_s, u"S"_s),
                                   row("3", u"\\Atividades\\Projetor\\grande.exe"_s, u"S"_s)}))
        return 1;

    CurrentSerie = QStringLiteral("3A");
    CurrentDiscipline = QStringLiteral("Matemática");
    FRMAtividades = new TFRMAtividades(FRMmain);
    FRMAtividades->show();
    if (!QTest::qWaitForWindowExposed(FRMAtividades) || FRMAtividades->cdxtb->visibleRowCount() != 3)
        return 1;
    std::vector<double> times[3];
    for (int i = 0; i < rounds; ++i) {
        for (int kind = 0; kind < 3; ++kind) {
            FRMAtividades->cdxtb->setCurrentRow(kind);
            QElapsedTimer clock;
            double ms = -1;
            whenReady([] { return FRMswf && FRMswf->isVisible(); },
                      [&] {
                          if (waitShown(FRMswf->SWF, clock, &ms))
                              times[kind].push_back(ms);
                          FRMswf->close();
                      });
            clock.start();
            FRMAtividades->DBGrid1DblClick(nullptr);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::qWait(300);
        }
    }
    delete FRMAtividades;
    const double movieMs = median(times[0]), projectorMs = median(times[1]), bigMs = median(times[2]);
    std::printf("{\"rounds\": %d, \"shown\": [%zu, %zu, %zu], \"movie_ms_median\": %.1f, "
                "\"projector_ms_median\": %.1f, \"big_projector_ms_median\": %.1f, \"projector_ratio\": %.3f, "
                "\"big_projector_ratio\": %.3f}\n",
                rounds, times[0].size(), times[1].size(), times[2].size(), movieMs, projectorMs, bigMs,
                movieMs > 0 ? projectorMs / movieMs : 0.0, movieMs > 0 ? bigMs / movieMs : 0.0);
    return 0;
}

// One pass along the chain: discipline menu, activity list, player, and back, each window shown
// modally by the one beneath as the program does.
void oneChain() {
    CurrentSerie = QStringLiteral("3A");
    whenReady([] { return FRMfundI && FRMfundI->isVisible(); },
              [] {
                  CurrentDiscipline = QStringLiteral("Matemática");
                  whenReady([] { return FRMAtividades && FRMAtividades->isVisible(); },
                            [] {
                                FRMAtividades->cdxtb->setCurrentRow(std::max(0, firstPlayableMovieRow()));
                                whenReady([] { return FRMswf && FRMswf->isVisible(); }, [] { FRMswf->close(); });
                                FRMAtividades->DBGrid1DblClick(nullptr);
                                FRMAtividades->close();
                            });
                  FRMAtividades = new TFRMAtividades(FRMfundI);
                  FRMAtividades->ShowModal();
                  FRMfundI->close();
              });
    FRMfundI = new TFRMfundI(FRMmain);
    FRMfundI->ShowModal();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

int memory(int rounds) {
    const int warmUp = std::min(5, rounds);
    for (int i = 0; i < warmUp; ++i)
        oneChain();
    benchwait::wait(200);
    const qint64 rssStart = residentKiB();
    const qint64 pssStart = benchtree::pssKiB(benchtree::processTree());
    QElapsedTimer clock;
    clock.start();
    for (int i = warmUp; i < rounds; ++i)
        oneChain();
    benchwait::wait(200);
    const qint64 rssEnd = residentKiB();
    const qint64 pssEnd = benchtree::pssKiB(benchtree::processTree());
    std::printf("{\"rounds\": %d, \"warm_up\": %d, \"rss_kib_after_warm_up\": %lld, \"rss_kib_end\": %lld, "
                "\"rss_growth_percent\": %.2f, \"tree_pss_kib_after_warm_up\": %lld, \"tree_pss_kib_end\": %lld, "
                "\"ms_per_chain\": %.1f}\n",
                rounds, warmUp, rssStart, rssEnd, 100.0 * double(rssEnd - rssStart) / double(rssStart), pssStart,
                pssEnd, double(clock.elapsed()) / std::max(1, rounds - warmUp));
    return 0;
}

// When each movie of the program drew its first frame on screen, in nanoseconds of `clock`. Every
// window's stage is found as soon as it exists (a stage only shows movies after its page is up, so
// a poll every few milliseconds misses none).
class ShownMovies : public QObject {
public:
    explicit ShownMovies(const QElapsedTimer& clock)
        : m_clock(clock) {
        m_poll.setInterval(2);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets())
                for (lancador::RuffleStage* stage : window->findChildren<lancador::RuffleStage*>())
                    if (!m_stages.contains(stage)) {
                        m_stages.insert(stage);
                        QObject::connect(
                            stage, &lancador::RuffleStage::movieShown, this,
                            [this](TShockwaveFlash* c) { m_shown.insert(c, m_clock.nsecsElapsed()); });
                    }
        });
        m_poll.start();
    }

    // Milliseconds on `clock` at which the last of the window's movies was on the screen: the page
    // has reported every control's first frame and the screen shows a picture there (not one
    // colour all over). Waits for that at most 60 s; -1 when it never comes.
    double allShown(QWidget* window) {
        const auto controls = window->findChildren<TShockwaveFlash*>();
        QSet<TShockwaveFlash*> drawn;
        double last = -1;
        const bool done = benchwait::until(
            [&] {
                bool all = true;
                for (TShockwaveFlash* control : controls) {
                    if (control->Movie().isEmpty() || !control->isVisible() || drawn.contains(control))
                        continue;
                    if (!m_shown.contains(control) || !showsAPicture(control)) {
                        all = false;
                        continue;
                    }
                    drawn.insert(control);
                    last = std::max(last, double(m_clock.nsecsElapsed()) / 1e6);
                }
                return all;
            },
            60000, 10);
        return done ? last : -1;
    }

    static bool showsAPicture(TShockwaveFlash* control) {
        const QPoint at = control->mapToGlobal(QPoint(0, 0));
        const QImage image = QGuiApplication::primaryScreen()
                                 ->grabWindow(0, at.x(), at.y(), control->width(), control->height())
                                 .toImage();
        if (image.isNull())
            return false;
        const QRgb first = image.pixel(0, 0);
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                if (image.pixel(x, y) != first)
                    return true;
        return false;
    }
    void forget() { m_shown.clear(); }

private:
    const QElapsedTimer& m_clock;
    QTimer m_poll;
    QSet<lancador::RuffleStage*> m_stages;
    QHash<TShockwaveFlash*, qint64> m_shown;
};

// Waits until the launcher has made its page for the next window, which it does while the
// windows rest.
void waitForSparePage() {
    benchwait::until([] { return lancador::RuffleStage::hasSparePage(); }, 20000);
}

// The year menu's logo and tiles as single-frame pictures, as many collections draw them (the
// sample's tiles move gently): its OK and Sair buttons stand still too, so the menu at rest shows
// eight movies that do not change.
bool stillYearMenu(const QString& root) {
    const QString config = root + u'/' + lancador::collection::configFolder() + u'/';
    bool written =
        swf::writeFile(config + lancador::collection::logoMovie(),
                       swf::stillTileMovie(QStringLiteral("Fundamental I"), QColor(0x3a, 0x86, 0xff), 400, 120));
    for (const lancador::collection::Year& year : lancador::collection::years())
        written = written && swf::writeFile(config + year.tileMovie,
                                            swf::stillTileMovie(year.title, QColor(0xff, 0x9f, 0x1c), 161, 135));
    return written;
}

// A child looks at a window for a moment before acting in it.
constexpr int lookMs = 3000;

// The look, and then the launcher's page for the next window made (it makes it while the window
// rests; it takes more than the look on one core): each step is then measured from the same
// state in every round. Without the wait, a step came 0.3 s or 1 s after its click by whether the
// page happened to be made in time, and medians of a few rounds told nothing.
void lookAtTheWindow() {
    benchwait::wait(lookMs);
    waitForSparePage();
}

// `entryMs`: main() came this long after the process's start; `preparationMs`: the time the
// benchmark itself spent before the launcher's windows, writing the collection; the start is
// counted from the process's start, without the benchmark's writing.
int walk(const QElapsedTimer& sinceStart, double entryMs, double preparationMs) {
    ShownMovies shown(sinceStart);
    const auto now = [&] {
        return double(sinceStart.nsecsElapsed()) / 1e6;
    };
    // Milliseconds from the user's action to the last of the window's movies on screen.
    // The start counts from the process's start, before main(): the libraries' loading is part of
    // what a user waits for.
    double action = preparationMs - entryMs;
    const auto toScreen = [&](QWidget* window) {
        const double last = shown.allShown(window);
        return last < 0 ? -1.0 : last - action;
    };
    double yearMenuMs = -1, disciplineMs = -1, listMs = -1, activityMs = -1;
    // The process tree's PSS with each window's movies on the screen, in MiB.
    const auto pssNow = [] {
        return double(benchtree::pssKiB(benchtree::processTree())) / 1024.0;
    };
    double disciplinePss = -1, listPss = -1, activityPss = -1;

    // As the launcher starts: the engine and the year menu's page first, then the window.
    lancador::startMovieEngine(lancador::collection::yearMenuMovies());
    FRMmain = new TFRMmain;
    FRMmain->show();
    yearMenuMs = toScreen(FRMmain);
    // At rest: the year menu's movies on screen, nothing happening (the launcher has made its page
    // for the next window, when it makes one).
    lookAtTheWindow();
    const double restCores = benchtree::coresBusy(5000);
    const qint64 pss = benchtree::pssKiB(benchtree::processTree());

    bool finished = false;
    whenReady([] { return FRMfundI && FRMfundI->isVisible(); },
              [&] {
                  disciplineMs = toScreen(FRMfundI);
                  disciplinePss = pssNow();
                  lookAtTheWindow();
                  FRMfundI->SWFmat->movieEntered(); // Matemática, then OK
                  QCoreApplication::processEvents();
                  whenReady([] { return FRMAtividades && FRMAtividades->isVisible(); },
                            [&] {
                                listMs = toScreen(FRMAtividades);
                                listPss = pssNow();
                                lookAtTheWindow();
                                FRMAtividades->cdxtb->setCurrentRow(std::max(0, firstPlayableMovieRow()));
                                whenReady([] { return FRMswf && FRMswf->isVisible(); },
                                          [&] {
                                              activityMs = toScreen(FRMswf);
                                              activityPss = pssNow();
                                              FRMswf->close();
                                          });
                                action = now();
                                FRMAtividades->DBGrid1DblClick(nullptr);
                                FRMAtividades->close();
                            });
                  action = now();
                  FRMfundI->btok->click();
                  FRMfundI->close();
                  finished = true;
              });
    // The 3º Ano tile entered twice: chosen, then confirmed.
    FRMmain->SwFef2->movieEntered();
    QCoreApplication::processEvents();
    action = now();
    FRMmain->SwFef2->movieEntered();
    if (!benchwait::until([&] { return finished; }, 300000))
        return 1;

    std::printf(
        "{\"start_to_year_menu_ms\": %.1f, \"year_to_discipline_menu_ms\": %.1f, "
        "\"ok_to_activity_list_ms\": %.1f, \"double_click_to_activity_ms\": %.1f, "
        "\"year_menu_at_rest_cores\": %.3f, \"year_menu_pss_mib\": %.1f, \"discipline_menu_pss_mib\": %.1f, "
        "\"activity_list_pss_mib\": %.1f, \"activity_pss_mib\": %.1f, \"scale\": %.2f}\n",
        yearMenuMs, disciplineMs, listMs, activityMs, restCores, double(pss) / 1024.0, disciplinePss, listPss,
        activityPss, QGuiApplication::primaryScreen()->devicePixelRatio());
    return yearMenuMs < 0 || disciplineMs < 0 || listMs < 0 || activityMs < 0 ? 1 : 0;
}

// Milliseconds from the process's start (its exec, before the libraries are loaded) to now, from
// /proc: the start in clock ticks after boot against the time since boot. Good to 10 ms.
double sinceProcessStartMs() {
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // starttime, the 22nd field
    const double upSeconds = uptime.readAll().split(' ').value(0).toDouble();
    return upSeconds * 1000.0 - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The start, step by step. `entryMs`: main() was entered this long after the process's start;
// `applicationMs`: the application object was made; `sinceEntry` runs from main()'s entry;
// `preparationMs`: the benchmark's own writing of its collection, left out of what follows it.
int startProfile(double entryMs, double applicationMs, const QElapsedTimer& sinceEntry, double preparationMs) {
    ShownMovies shown(sinceEntry);
    const auto fromStart = [&](double sinceEntryMs) {
        return entryMs + sinceEntryMs - preparationMs;
    };
    const qint64 windowAtEpoch = QDateTime::currentMSecsSinceEpoch();
    const double windowMs = double(sinceEntry.nsecsElapsed()) / 1e6;
    lancador::startMovieEngine(lancador::collection::yearMenuMovies());
    FRMmain = new TFRMmain;
    const double constructedMs = double(sinceEntry.nsecsElapsed()) / 1e6;
    FRMmain->show();
    const double onScreenMs = shown.allShown(FRMmain);
    if (onScreenMs < 0)
        return 1;

    // The page's own marks, on the epoch's clock.
    auto* stage = FRMmain->findChild<lancador::RuffleStage*>();
    QString timeline;
    bool answered = false;
    stage->page()->runJavaScript(
        QStringLiteral("JSON.stringify({origin: performance.timeOrigin,"
                       " marks: performance.getEntriesByType('mark').map(m => [m.name, m.startTime]),"
                       " resources: performance.getEntriesByType('resource').map(r => [r.name, r.responseEnd])})"),
        [&](const QVariant& value) {
            timeline = value.toString();
            answered = true;
        });
    if (!benchwait::until([&] { return answered; }, 10000))
        return 1;
    const QJsonObject page = QJsonDocument::fromJson(timeline.toUtf8()).object();
    // Every mark and file of the page, for a closer look, on stderr.
    std::fprintf(stderr, "page timeline (ms from its navigation): %s\n", qPrintable(timeline));
    // A time on the page's clock, in milliseconds from the process's start.
    const double origin = page.value(u"origin").toDouble();
    const auto pageTime = [&](double pageMs) {
        return fromStart(windowMs) + (origin + pageMs - double(windowAtEpoch));
    };
    QJsonObject steps;
    steps[u"main_entry_ms"] = entryMs;
    steps[u"application_ms"] = applicationMs;
    steps[u"window_made_ms"] = fromStart(constructedMs);
    steps[u"page_navigation_ms"] = pageTime(0);
    double firstLoad = -1, lastLoad = -1, firstMetadata = -1, lastMetadata = -1, firstShown = -1, lastShown = -1;
    const auto span = [](double at, double& first, double& last) {
        first = first < 0 ? at : std::min(first, at);
        last = std::max(last, at);
    };
    for (const QJsonValue& mark : page.value(u"marks").toArray()) {
        const QString name = mark.toArray().at(0).toString();
        const double at = pageTime(mark.toArray().at(1).toDouble());
        if (name == u"lancador: script")
            steps[u"page_script_ms"] = at;
        else if (name == u"lancador: channel")
            steps[u"page_channel_ms"] = at;
        else if (name.startsWith(u"lancador: load "))
            span(at, firstLoad, lastLoad);
        else if (name.startsWith(u"lancador: metadata "))
            span(at, firstMetadata, lastMetadata);
        else if (name.startsWith(u"lancador: shown "))
            span(at, firstShown, lastShown);
    }
    for (const QJsonValue& resource : page.value(u"resources").toArray()) {
        const QString name = resource.toArray().at(0).toString();
        const double at = pageTime(resource.toArray().at(1).toDouble());
        if (name.endsWith(u"/ruffle/ruffle.js"))
            steps[u"ruffle_script_fetched_ms"] = at;
        else if (name.endsWith(u".wasm"))
            steps[u"engine_fetched_ms"] = std::max(at, steps.value(u"engine_fetched_ms").toDouble());
    }
    steps[u"first_player_loading_ms"] = firstLoad;
    steps[u"last_player_loading_ms"] = lastLoad;
    steps[u"first_movie_read_ms"] = firstMetadata;
    steps[u"last_movie_read_ms"] = lastMetadata;
    steps[u"first_movie_drawn_ms"] = firstShown;
    steps[u"last_movie_drawn_ms"] = lastShown;
    steps[u"all_on_screen_ms"] = fromStart(onScreenMs);
    std::printf("%s\n", QJsonDocument(steps).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    const double entryMs = sinceProcessStartMs();
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QStringList args = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i)
            list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    const QString mode = args.value(0, QStringLiteral("memory"));
    const int rounds = args.value(1, QStringLiteral("20")).toInt();
    const bool plain = args.value(2) == QStringLiteral("plain");
    lancador::MovieEngine::setKind(plain ? lancador::MovieEngine::Kind::Plain
                                         : lancador::MovieEngine::Kind::Ruffle);
    lancador::prepareMovieEngine();
    QApplication app(argc, argv);
    if (applyBenchScale() == 0) {
        std::fprintf(stderr, "LANCADOR_BENCH_ESCALA: fit, or a scale from 1 to 4 in steps of 0.25\n");
        return 2;
    }
    const double applicationMs = entryMs + double(sinceStart.nsecsElapsed()) / 1e6;

    QElapsedTimer preparation;
    preparation.start();
    QTemporaryDir dir;
    QString error;
    if (!sample::writeCollection(dir.path(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QDir::setCurrent(dir.path());
    // The benchmark answers no dialog.
    Application->setDialogHook([](const TApplication::Dialog& dialog) {
        std::fprintf(stderr, "dialog: %s\n", qPrintable(dialog.text));
        return TApplication::IDOK;
    });
    if (mode == QStringLiteral("start")) {
        if (!stillYearMenu(dir.path()))
            return 1;
        const int result =
            startProfile(entryMs, applicationMs, sinceStart, double(preparation.nsecsElapsed()) / 1e6);
        delete FRMmain;
        return result;
    }
    if (mode == QStringLiteral("walk")) {
        if (!stillYearMenu(dir.path()))
            return 1;
        const int result = walk(sinceStart, entryMs, double(preparation.nsecsElapsed()) / 1e6);
        delete FRMmain;
        return result;
    }
    FRMmain = new TFRMmain;
    FRMmain->show();
    if (!QTest::qWaitForWindowExposed(FRMmain))
        return 1;

    const int result = mode == QStringLiteral("firstframe")  ? firstFrame(rounds)
                       : mode == QStringLiteral("projector") ? projectorFirstFrame(dir.path(), rounds)
                                                             : memory(rounds);
    delete FRMmain;
    return result;
}
