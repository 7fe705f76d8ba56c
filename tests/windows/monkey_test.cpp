// A monkey on the real windows: a seeded random walk of clicks, double-clicks, keys, rows of the
// activity list, letters in its search box, close requests and killed renderers, always on the
// window on top (year menu, discipline menu, activity list, player), on the sample collection and
// the real movie engine. After each step the program must still turn its event loop and the window
// on top must show every movie it holds: the page says it is drawn and playing, and now and then
// the screen itself shows more than one flat colour where the movie is.
//
// LANCADOR_MONKEY_SEED makes the same choices again (their timing still differs from run to run);
// LANCADOR_MONKEY_SECONDS is how long the walk lasts (120 by default);
// LANCADOR_MONKEY_SETTLE_SECONDS how long a window may take to show its movies after a step (10 by
// default); LANCADOR_MONKEY_VERBOSE prints every step as it is taken. Once a minute the walk prints
// its progress and the PSS of the whole process tree, so a long run (scripts/soak) shows whether
// memory keeps growing.

#include "catalogue/activitylauncher.h"
#include "catalogue/dataset.h"
#include "common/processtree.h"
#include "format/projector.h"
#include "movie/movieengine.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "support/moviewait.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"
#include "windows/menufixture.h"
#include "windows/sampleyearmenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include <signal.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

struct MonkeySettings {
    quint64 seed = 0;
    int seconds = 120;
    int settleMs = 10000;      // how long the window on top may take to show its movies after a step
    int firstSettleMs = 60000; // the year menu's first start, with no page made ahead
};

MonkeySettings settingsFromEnvironment() {
    MonkeySettings settings;
    bool ok = false;
    settings.seed = qEnvironmentVariable("LANCADOR_MONKEY_SEED").toULongLong(&ok);
    if (!ok)
        settings.seed = quint64(QDateTime::currentMSecsSinceEpoch()) % 1000000000u;
    if (const int seconds = qEnvironmentVariableIntValue("LANCADOR_MONKEY_SECONDS", &ok); ok && seconds > 0)
        settings.seconds = seconds;
    if (const int seconds = qEnvironmentVariableIntValue("LANCADOR_MONKEY_SETTLE_SECONDS", &ok); ok && seconds > 0)
        settings.settleMs = seconds * 1000;
    return settings;
}

void say(const QString& line) {
    std::fputs(qPrintable(u"monkey: "_s + line + u'\n'), stdout);
    std::fflush(stdout);
}

QString describe(const QVariantMap& state) {
    return state.isEmpty() ? u"empty answer"_s
                           : QString::fromUtf8(QJsonDocument::fromVariant(state).toJson(QJsonDocument::Compact));
}

// The window every action goes to: the modal window on top, or the year menu under them all.
QWidget* topWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return FRMmain;
}

// The movie controls of `window` (not of the windows it opened) that hold a movie and are shown.
QList<TShockwaveFlash*> moviesShownBy(QWidget* window) {
    QList<TShockwaveFlash*> shown;
    if (!window)
        return shown;
    for (TShockwaveFlash* control : window->findChildren<TShockwaveFlash*>()) {
        if (control->window() == window && control->isVisible() && !control->Movie().isEmpty() &&
            !control->size().isEmpty())
            shown.append(control);
    }
    return shown;
}

// Whether the control's rectangle on the screen picture is a single flat colour (all white, all
// black, nothing drawn): what a person sees when the movie is not there.
bool flatOnScreen(const QImage& screen, const TShockwaveFlash* control, QColor* colour) {
    const QRect area = QRect(control->mapToGlobal(QPoint(0, 0)), control->size()) & screen.rect();
    if (area.isEmpty())
        return false;
    const QRgb first = screen.pixel(area.topLeft());
    *colour = QColor(first);
    constexpr int tolerance = 6;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x];
            if (std::abs(qRed(pixel) - qRed(first)) > tolerance ||
                std::abs(qGreen(pixel) - qGreen(first)) > tolerance ||
                std::abs(qBlue(pixel) - qBlue(first)) > tolerance)
                return false;
        }
    }
    return true;
}

// Calls `onStall` from a thread of its own when the event loop has not turned for `limitSeconds`:
// a hung program cannot fail a test from the thread that is stuck.
class Watchdog {
public:
    Watchdog(int limitSeconds, std::function<void()> onStall)
        : m_thread([this, limitSeconds, onStall = std::move(onStall)](std::stop_token stop) {
            while (!stop.stop_requested()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
                if (now() - m_lastTurn.load() > qint64(limitSeconds) * 1000) {
                    onStall();
                    return;
                }
            }
        }) {}
    void turned() { m_lastTurn = now(); }

private:
    static qint64 now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    std::atomic<qint64> m_lastTurn{now()};
    std::jthread m_thread;
};

// The walk. Everything runs from timers on the event loop, which also turn inside the nested loops
// of modal windows: an action that opens a window runs from a timer of its own and stays blocked
// while the walk goes on in the window it opened, as a person's session does. No part of the walk
// itself waits or sleeps.
class Monkey : public QObject {
public:
    struct Totals {
        int steps = 0;
        int hurried = 0; // steps whose check was left to the step after
        int kills = 0;
        int whiteWindows = 0;
        int exitRequests = 0;
        int skipped = 0; // actions whose window was no longer on top when their turn came
        int screenChecks = 0;
        qint64 longestStallMs = 0;
        QMap<QString, int> stepsOn;
        QMap<QString, int> visits; // times the walk came to a window
    };

    explicit Monkey(const MonkeySettings& settings)
        : m_settings(settings)
        , m_random(settings.seed)
        , m_watchdog(60, [this] {
            std::fprintf(stderr, "monkey: the event loop has not turned for 60 s: seed %llu, step %d; giving up\n",
                         static_cast<unsigned long long>(m_settings.seed), m_stepNow.load());
            std::abort();
        }) {}

    // Walks for the set time, then closes the windows above the year menu. Returns when they are
    // closed, or when they would not close.
    Totals run() {
        say(u"seed %1 (LANCADOR_MONKEY_SEED=%1 makes the same choices), %2 s"_s.arg(m_settings.seed)
                .arg(m_settings.seconds));
        // Sair in the year menu ends the program: the walk keeps the menu open and counts it.
        FRMmain->installEventFilter(this);
        m_clock.start();
        m_checkClock.start();
        m_lastTurn.start();

        QTimer heartbeat;
        heartbeat.setInterval(100);
        connect(&heartbeat, &QTimer::timeout, this, [this] {
            m_totals.longestStallMs = std::max(m_totals.longestStallMs, m_lastTurn.restart());
            m_watchdog.turned();
        });
        QTimer minutes;
        minutes.setInterval(60000);
        minutes.setTimerType(Qt::PreciseTimer);
        connect(&minutes, &QTimer::timeout, this, [this] { reportMinute(); });
        QTimer ticks;
        ticks.setInterval(20);
        connect(&ticks, &QTimer::timeout, this, [this] { tick(); });
        QEventLoop loop;
        m_loop = &loop;
        heartbeat.start();
        minutes.start();
        ticks.start();
        loop.exec();
        m_loop = nullptr;
        FRMmain->removeEventFilter(this);

        say(u"seed %1: %2 steps in %3 s (%4 hurried, %5 skipped), %6 renderer kills, %7 white windows, "
            "%8 exit requests kept back, %9 screen checks"_s.arg(m_settings.seed)
                .arg(m_totals.steps)
                .arg(m_clock.elapsed() / 1000)
                .arg(m_totals.hurried)
                .arg(m_totals.skipped)
                .arg(m_totals.kills)
                .arg(m_totals.whiteWindows)
                .arg(m_totals.exitRequests)
                .arg(m_totals.screenChecks));
        QStringList perWindow;
        for (auto it = m_totals.stepsOn.cbegin(); it != m_totals.stepsOn.cend(); ++it)
            perWindow.append(
                u"%1 %2 steps in %3 visits"_s.arg(it.key()).arg(it.value()).arg(m_totals.visits.value(it.key())));
        say(u"per window: "_s + perWindow.join(u", "_s) +
            u"; longest stand-still of the event loop %1 ms"_s.arg(m_totals.longestStallMs));
        return m_totals;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FRMmain && event->type() == QEvent::Close) {
            ++m_totals.exitRequests;
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    enum class Phase { Act, Pause, Check };

    // --- random choices, all from the seed ---
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    QPoint somewhereIn(const QRect& r) {
        const QRect inside = r.adjusted(2, 2, -2, -2);
        return inside.isValid()
                   ? QPoint(between(inside.left(), inside.right()), between(inside.top(), inside.bottom()))
                   : r.center();
    }

    // Runs `part` of the current step from the event loop after `delayMs`. The step's check waits
    // until every part has started; a part that opens a modal window stays inside it.
    void later(int delayMs, std::function<void()> part) {
        ++m_partsPending;
        QTimer::singleShot(delayMs, this, [this, part = std::move(part)] {
            --m_partsPending;
            part();
        });
    }

    bool onTop(const QWidget* window) {
        if (window && window == topWindow() && window->isVisible())
            return true;
        ++m_totals.skipped;
        return false;
    }

    void tick() {
        if (m_stopping) {
            closeWindowsAbove();
            return;
        }
        switch (m_phase) {
        case Phase::Act:
            if (m_clock.elapsed() >= qint64(m_settings.seconds) * 1000) {
                m_stopping = true;
                return;
            }
            step();
            m_phase = Phase::Pause;
            m_pauseUntil = m_clock.elapsed() + between(50, 400);
            return;
        case Phase::Pause:
            if (m_partsPending > 0 || m_clock.elapsed() < m_pauseUntil)
                return;
            if (m_hurry) {
                ++m_totals.hurried;
                m_phase = Phase::Act;
                return;
            }
            m_phase = Phase::Check;
            m_checkClock.restart();
            m_checkedWindow = topWindow();
            return;
        case Phase::Check:
            check();
            return;
        }
    }

    // --- the steps ---

    void step() {
        QWidget* top = topWindow();
        ++m_totals.steps;
        m_stepNow = m_totals.steps;
        ++m_totals.stepsOn[top->objectName()];
        if (top != m_lastStepWindow)
            ++m_totals.visits[top->objectName()];
        m_lastStepWindow = top;
        m_hurry = chance(0.12);
        const Place place = top == FRMmain || top == FRMfundI       ? Place::Menu
                            : FRMAtividades && top == FRMAtividades ? Place::List
                                                                    : Place::Player;
        int total = 0;
        for (const MoveWeight& weight : moveWeights)
            total += weight.of(place, top == FRMmain);
        int chosen = below(total);
        for (const MoveWeight& weight : moveWeights) {
            const int w = weight.of(place, top == FRMmain);
            if (chosen < w) {
                m_what.clear();
                perform(weight.move, top);
                trace(u"step %1 at %2 s on %3: %4%5"_s.arg(m_totals.steps)
                          .arg(double(m_clock.elapsed()) / 1000.0, 0, 'f', 1)
                          .arg(top->objectName(), m_what, m_hurry ? u" (hurried)"_s : QString()));
                return;
            }
            chosen -= w;
        }
    }

    enum class Move {
        Click,
        ClickTwice,
        DoubleClick,
        ClickAnywhere,
        Key,
        KillRenderer,
        Close,
        Row,
        RowDouble,
        Search,
        Kind
    };
    enum class Place { Menu, List, Player };

    // How often each move is chosen on each window: the menus lean on their movies, the list on
    // its grid, and the player is closed often enough for the walk to come back up and go on.
    struct MoveWeight {
        Move move;
        int menu;
        int list;
        int player;
        int of(Place place, bool yearMenu) const {
            if (move == Move::Close && yearMenu)
                return 0; // closing the year menu ends the program
            return place == Place::Menu ? menu : place == Place::List ? list : player;
        }
    };
    static constexpr MoveWeight moveWeights[] = {
        {Move::Click, 30, 12, 25},      {Move::ClickTwice, 18, 3, 0}, {Move::DoubleClick, 8, 3, 5},
        {Move::ClickAnywhere, 4, 4, 4}, {Move::Key, 12, 10, 10},      {Move::KillRenderer, 3, 3, 3},
        {Move::Close, 4, 4, 14},        {Move::Row, 0, 10, 0},        {Move::RowDouble, 0, 14, 0},
        {Move::Search, 0, 8, 0},        {Move::Kind, 0, 5, 0},
    };

    void perform(Move move, QWidget* top) {
        switch (move) {
        case Move::Click:
            return clickMovie(top, Click::Once);
        case Move::ClickTwice:
            return clickMovie(top, Click::TwiceWithPause);
        case Move::DoubleClick:
            return clickMovie(top, Click::Double);
        case Move::ClickAnywhere:
            return clickAnywhere(top);
        case Move::Key:
            return pressKey();
        case Move::KillRenderer:
            return killRenderer(top);
        case Move::Close:
            return closeWindow(top);
        case Move::Row:
            return clickRow(false);
        case Move::RowDouble:
            return clickRow(true);
        case Move::Search:
            return typeSearch();
        case Move::Kind:
            return clickKind();
        }
    }

    // The last steps, printed when a window stays white; every step with LANCADOR_MONKEY_VERBOSE.
    void trace(const QString& line) {
        if (m_verbose)
            say(line);
        m_trace.append(line);
        if (m_trace.size() > 25)
            m_trace.removeFirst();
    }

    enum class Click { Once, TwiceWithPause, Double };

    // A click into one of the window's movies at a random point of it; the pointer comes over it
    // first, as a hand brings it there.
    void clickMovie(QWidget* top, Click how) {
        const QList<TShockwaveFlash*> movies = moviesShownBy(top);
        if (movies.isEmpty())
            return clickAnywhere(top);
        TShockwaveFlash* control = movies.at(below(int(movies.size())));
        const QPoint at = control->mapTo(top, somewhereIn(control->rect()));
        m_what = control->objectName() + u" "_s;
        clickAt(top, at, how);
    }

    void clickAnywhere(QWidget* top) { clickAt(top, somewhereIn(top->rect()), Click::Once); }

    void clickAt(QWidget* top, QPoint at, Click how) {
        static const QString names[] = {u"click"_s, u"click, and again"_s, u"double-click"_s};
        m_what += names[int(how)] + u" at %1,%2"_s.arg(at.x()).arg(at.y());
        QPointer<QWidget> window(top);
        later(0, [this, window, at] {
            if (onTop(window))
                QTest::mouseMove(window->windowHandle(), at);
        });
        const int first = between(40, 150);
        later(first, [this, window, at, how] {
            if (!onTop(window))
                return;
            if (how == Click::Double)
                QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        });
        if (how == Click::TwiceWithPause) {
            later(first + between(150, 700), [this, window, at] {
                if (onTop(window))
                    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
            });
        }
    }

    // A key typed on the X server's keyboard: it goes where the focus is, a movie or a widget.
    void pressKey() {
        static const QStringList keys{u"Tab"_s,       u"Tab"_s,    u"Tab"_s,    u"shift+Tab"_s,
                                      u"shift+Tab"_s, u"Return"_s, u"Return"_s, u"Escape"_s};
        const QString key = keys.at(below(int(keys.size())));
        m_what = u"key "_s + key;
        if (m_keys) {
            m_what += u" (not typed: the last key is still on its way)"_s;
            return;
        }
        auto* xdotool = new QProcess(this);
        m_keys = xdotool;
        ++m_partsPending;
        const auto done = [this, xdotool] {
            if (m_keys != xdotool)
                return;
            m_keys = nullptr;
            --m_partsPending;
            xdotool->deleteLater();
        };
        connect(xdotool, &QProcess::finished, this, done);
        connect(xdotool, &QProcess::errorOccurred, this, done);
        xdotool->start(u"xdotool"_s, {u"key"_s, key});
    }

    // A close request on the window on top, as its title bar's close button makes.
    void closeWindow(QWidget* top) {
        m_what = u"close"_s;
        QPointer<QWidget> window(top);
        later(0, [this, window] {
            if (onTop(window) && window != FRMmain)
                window->close();
        });
    }

    void killRenderer(QWidget* top) {
        lancador::RuffleStage* stage = movietest::stageOf(top);
        const qint64 pid = stage && stage->page() ? stage->page()->renderProcessPid() : 0;
        if (pid <= 0 || pid == QCoreApplication::applicationPid())
            return;
        QStringList open;
        for (QWidget* window : {static_cast<QWidget*>(FRMmain), static_cast<QWidget*>(FRMfundI),
                                static_cast<QWidget*>(FRMAtividades), static_cast<QWidget*>(FRMswf)}) {
            if (window)
                open.append(window->objectName());
        }
        m_what = u"kill the renderer %1"_s.arg(pid);
        ::kill(pid_t(pid), SIGKILL);
        ++m_totals.kills;
        m_lastKill = u"step %1, %2 open"_s.arg(m_totals.steps).arg(open.join(u" > "_s));
        m_sinceKill.start();
        m_killPending = true;
        m_screenDue = true;
    }

    // A click, or a double-click, on a random row of the activity list's grid.
    void clickRow(bool twice) {
        QPointer<TFRMAtividades> list(FRMAtividades);
        const int rows = list->DataSource1->rowCount();
        if (rows == 0)
            return clickAnywhere(list);
        const int row = below(rows);
        m_what = (twice ? u"double-click row %1"_s : u"click row %1"_s).arg(row);
        later(between(0, 100), [this, list, row, twice] {
            if (!onTop(list) || row >= list->DataSource1->rowCount())
                return;
            lancador::DataGrid* grid = list->DBGrid1;
            const QModelIndex index = list->DataSource1->index(row, 2);
            grid->scrollTo(index);
            const QPoint at = grid->visualRect(index).center();
            if (twice)
                QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            else
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        });
    }

    // A few letters into the search box, or the box emptied.
    void typeSearch() {
        QPointer<TFRMAtividades> list(FRMAtividades);
        const bool empty = chance(0.35);
        QString letters;
        for (int n = between(1, 3); n > 0; --n)
            letters += u"aeioumcrstp"_s.at(below(11));
        m_what = empty ? u"empty the search box"_s : u"type \"%1\" into the search box"_s.arg(letters);
        later(between(0, 100), [this, list, empty, letters] {
            if (!onTop(list))
                return;
            QTest::mouseClick(list->e1, Qt::LeftButton, Qt::NoModifier, list->e1->rect().center());
            if (empty) {
                list->e1->selectAll();
                QTest::keyClick(list->e1, Qt::Key_Backspace);
            } else {
                QTest::keyClicks(list->e1, letters);
            }
        });
    }

    // Lessons or quizzes.
    void clickKind() {
        QPointer<TFRMAtividades> list(FRMAtividades);
        const bool lessons = chance(0.5);
        m_what = lessons ? u"lessons"_s : u"quizzes"_s;
        later(between(0, 100), [this, list, lessons] {
            if (!onTop(list))
                return;
            QRadioButton* radio = lessons ? list->r1 : list->r2;
            QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(8, radio->height() / 2));
        });
    }

    // --- the check after a step ---

    void check() {
        QWidget* top = topWindow();
        if (top != m_checkedWindow) {
            // A window opened or closed during the check: it gets its own time to show its movies.
            m_checkedWindow = top;
            m_checkClock.restart();
            m_answers.reset();
            m_screenDue = true;
        }
        if (m_grab)
            return;
        const qint64 limit = m_firstCheck ? m_settings.firstSettleMs : m_settings.settleMs;

        if (m_answers) {
            const bool late = m_answers->asked.elapsed() > 5000;
            if (m_answers->pending > 0 && !late)
                return;
            const QString missing = m_answers->missing();
            m_answers.reset();
            if (top == m_whiteWindow) {
                // Reported once; the walk goes on from it and tells whether it ever comes back.
                if (missing.isEmpty()) {
                    say(u"step %1: %2 shows its movies again, %3 s after it was reported white"_s
                            .arg(m_totals.steps)
                            .arg(top->objectName())
                            .arg(m_whiteSince.elapsed() / 1000));
                    m_whiteWindow = nullptr;
                }
                return passed();
            }
            if (missing.isEmpty()) {
                if (!m_screenReadable || (!m_screenDue && m_checks++ % 10 != 0))
                    return passed();
                return grabScreen(top);
            }
            if (m_checkClock.elapsed() > limit)
                return white(top, missing);
            m_nextAskAt = m_clock.elapsed() + 100;
            return;
        }
        if (m_clock.elapsed() < m_nextAskAt)
            return;
        ask(top);
    }

    // Asks the page of `top` about every movie the window holds.
    struct Answers {
        int pending = 0;
        QElapsedTimer asked;
        QStringList notShown;
        QStringList unanswered;
        QString missing() const {
            const QStringList all = notShown + unanswered;
            return all.join(u"; "_s);
        }
    };

    void ask(QWidget* top) {
        auto answers = std::make_shared<Answers>();
        answers->asked.start();
        m_answers = answers;
        lancador::RuffleStage* stage = movietest::stageOf(top);
        const QList<TShockwaveFlash*> movies = moviesShownBy(top);
        if (!movies.isEmpty() && stage && !stage->isReady())
            answers->notShown.append(u"the page is not up"_s);
        for (TShockwaveFlash* control : movies) {
            if (!stage) {
                answers->notShown.append(control->objectName() + u" (the window has no stage)"_s);
                continue;
            }
            ++answers->pending;
            const QString late = control->objectName() + u": no answer in 5 s"_s;
            answers->unanswered.append(late);
            const QString name = control->objectName();
            stage->queryPlayer(control, [answers, name, late](const QVariantMap& state) {
                answers->unanswered.removeOne(late);
                --answers->pending;
                if (!state.value(u"displayed"_s).toBool() || !state.value(u"playing"_s).toBool())
                    answers->notShown.append(name + u": "_s + describe(state));
            });
        }
    }

    // The screen as X shows it, read by a program of its own so the walk does not wait for it.
    void grabScreen(QWidget* top) {
        ++m_totals.screenChecks;
        auto* import = new QProcess(this);
        m_grab = import;
        QPointer<QWidget> window(top);
        const auto unreadable = [this] {
            // Without a picture of the screen the walk goes on with the page's word alone.
            ADD_FAILURE() << "the screen cannot be read with ImageMagick's import; no more screen checks";
            m_screenReadable = false;
            passed();
        };
        connect(import, &QProcess::errorOccurred, this, [this, import, unreadable](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            m_grab = nullptr;
            import->deleteLater();
            unreadable();
        });
        connect(import, &QProcess::finished, this, [this, import, window, unreadable] {
            m_grab = nullptr;
            import->deleteLater();
            const QImage screen =
                QImage::fromData(import->readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
            if (screen.isNull())
                return unreadable();
            if (window != topWindow())
                return; // the window on top is asked again on the next tick
            QStringList flat;
            for (TShockwaveFlash* control : moviesShownBy(window)) {
                QColor colour;
                if (flatOnScreen(screen, control, &colour))
                    flat.append(control->objectName() + u" shows only "_s + colour.name() + u" on the screen"_s);
            }
            if (flat.isEmpty())
                return passed();
            if (m_checkClock.elapsed() > m_settings.settleMs)
                return white(window, flat.join(u"; "_s));
            m_nextAskAt = m_clock.elapsed() + 300;
        });
        import->start(u"import"_s, {u"-window"_s, u"root"_s, u"png:-"_s});
    }

    void passed() {
        if (m_killPending && m_checkedWindow != m_whiteWindow) {
            say(u"renderer kill at %1: %2 shows its movies again %3 s later"_s.arg(m_lastKill)
                    .arg(m_checkedWindow ? m_checkedWindow->objectName() : QString())
                    .arg(double(m_sinceKill.elapsed()) / 1000.0, 0, 'f', 1));
        }
        m_killPending = false;
        m_firstCheck = false;
        m_screenDue = false;
        m_phase = Phase::Act;
    }

    // The window on top stayed white: the test fails, and the walk goes on from it.
    void white(QWidget* top, const QString& what) {
        ++m_totals.whiteWindows;
        ADD_FAILURE() << qPrintable(
            u"seed %1, step %2: %3 still does not show its movies %4 s after the step: %5 (%6)"_s
                .arg(m_settings.seed)
                .arg(m_totals.steps)
                .arg(top->objectName())
                .arg(m_checkClock.elapsed() / 1000)
                .arg(what, m_lastKill.isEmpty()
                               ? u"no renderer killed so far"_s
                               : u"the last renderer kill %1 s before, at %2"_s.arg(m_sinceKill.elapsed() / 1000)
                                     .arg(m_lastKill)));
        say(u"its page: "_s + pageState(top));
        askPageScript(top);
        say(u"the last steps before it:"_s);
        for (const QString& line : std::as_const(m_trace))
            say(u"  "_s + line);
        m_whiteWindow = top;
        m_whiteSince.start();
        passed();
    }

    // What the program knows of the window's page: its address (the token left out), its title
    // and its renderer process, alive or not.
    static QString pageState(QWidget* window) {
        lancador::RuffleStage* stage = movietest::stageOf(window);
        QWebEnginePage* page = stage ? stage->page() : nullptr;
        if (!page)
            return u"none"_s;
        const qint64 pid = page->renderProcessPid();
        return u"%1, title \"%2\", renderer %3 (%4), %5 players"_s
            .arg(page->url().adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).toString(), page->title())
            .arg(pid)
            .arg(pid > 0 && ::kill(pid_t(pid), 0) == 0 ? u"running"_s : u"gone"_s)
            .arg(stage->playerCount());
    }

    // Whether the page's script is there and can reach the program: the answer comes later.
    void askPageScript(QWidget* window) {
        lancador::RuffleStage* stage = movietest::stageOf(window);
        if (!stage || !stage->page())
            return;
        const QString name = window->objectName();
        const int step = m_totals.steps;
        stage->page()->runJavaScript(
            u"[document.readyState, typeof qt === 'undefined' ? 'no qt' : typeof qt.webChannelTransport, "
            "typeof QWebChannel, typeof window.lancadorStage].join(' / ')"_s,
            [name, step](const QVariant& answer) {
                say(u"step %1: %2's page answers: document, channel transport, QWebChannel, lancadorStage: %3"_s
                        .arg(step)
                        .arg(name, answer.toString()));
            });
    }

    void reportMinute() {
        say(u"minute %1: %2 steps, %3 renderer kills, %4 white windows, PSS %5 MiB"_s.arg(++m_minutes)
                .arg(m_totals.steps)
                .arg(m_totals.kills)
                .arg(m_totals.whiteWindows)
                .arg(benchtree::pssKiB(benchtree::processTree()) / 1024));
    }

    // At the end, the windows above the year menu close from the top, as a person closes them.
    void closeWindowsAbove() {
        if (m_partsPending > 0 || m_grab || m_keys)
            return;
        QWidget* top = topWindow();
        if (top == FRMmain || !top) {
            m_loop->quit();
            return;
        }
        if (m_lastClosed == top && m_closedAt.elapsed() < 1000)
            return;
        if (m_closeTries++ > 20) {
            ADD_FAILURE() << "seed " << m_settings.seed << ": " << qPrintable(top->objectName())
                          << " does not close at the end of the walk";
            m_loop->quit();
            return;
        }
        m_lastClosed = top;
        m_closedAt.start();
        top->close();
    }

    MonkeySettings m_settings;
    std::mt19937_64 m_random;
    Totals m_totals;
    std::atomic<int> m_stepNow{0};
    Watchdog m_watchdog;
    QEventLoop* m_loop = nullptr;
    QElapsedTimer m_clock;
    QElapsedTimer m_lastTurn;
    Phase m_phase = Phase::Check; // the year menu's movies first
    bool m_firstCheck = true;
    bool m_hurry = false;
    bool m_verbose = qEnvironmentVariableIsSet("LANCADOR_MONKEY_VERBOSE");
    QString m_what; // the step's move, for the trace
    QStringList m_trace;
    QPointer<QWidget> m_lastStepWindow;
    int m_minutes = 0;
    bool m_stopping = false;
    qint64 m_pauseUntil = 0;
    int m_partsPending = 0;
    QPointer<QProcess> m_keys;
    QPointer<QProcess> m_grab;
    // The check in progress.
    QPointer<QWidget> m_checkedWindow;
    QElapsedTimer m_checkClock;
    std::shared_ptr<Answers> m_answers;
    qint64 m_nextAskAt = 0;
    bool m_screenDue = true;
    bool m_screenReadable = true;
    int m_checks = 0;
    QPointer<QWidget> m_whiteWindow; // reported once; the walk goes on without failing on it again
    QElapsedTimer m_whiteSince;
    QString m_lastKill; // when, and which windows were open
    QElapsedTimer m_sinceKill;
    bool m_killPending = false; // the next check tells whether the window came back
    // The end.
    QPointer<QWidget> m_lastClosed;
    QElapsedTimer m_closedAt;
    int m_closeTries = 0;
};

class MonkeyWalk : public menutest::SampleYearMenu {
protected:
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Ruffle); }

    void SetUp() override {
        SampleYearMenu::SetUp();
        if (HasFatalFailure())
            return;
        // The sample's programs open a window of their own, which would lie over the launcher's
        // for good; here they start and end at once, so the list still starts a real program. Its
        // Flash projector stays: it plays in the launcher's player.
        for (const sample::Activity& activity : sample::activities()) {
            if (lancador::activityKindOfRow(activity.executavel) != lancador::ActivityKindOfRow::Program)
                continue;
            if (lancador::swf::movieLocationOfFile(m_dir.filePath(activity.diskPath)).found())
                continue;
            QFile script(m_dir.filePath(activity.diskPath));
            ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate))
                << activity.diskPath.toStdString();
            script.write("#!/bin/sh\nexit 0\n");
        }
    }
};

TEST_F(MonkeyWalk, RandomStepsKeepTheWindowOnTopShowingItsMovies) {
    Monkey monkey(settingsFromEnvironment());
    const Monkey::Totals totals = monkey.run();

    EXPECT_GT(totals.steps, 0) << "the walk took no step";
    EXPECT_EQ(totals.whiteWindows, 0);
    EXPECT_LT(totals.longestStallMs, 10000) << "the event loop stood still";
    ASSERT_NE(FRMmain, nullptr);
    EXPECT_TRUE(FRMmain->isVisible());
    EXPECT_EQ(topWindow(), FRMmain);
    // The only message a child can bring up is the one asking to choose a tile before OK.
    for (const TApplication::Dialog& dialog : dialogs.dialogs)
        EXPECT_EQ(dialog.text.trimmed(), u"Selecione uma das opções."_s);
}

} // namespace
