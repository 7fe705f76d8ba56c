// The movie control on the real engine: Ruffle in a web view, movies written by our own writer.
#include "core/pathresolver.h"
#include "movie/movieengine.h"
#include "movie/moviefileserver.h"
#include "movie/movietraits.h"
#include "movie/playeroptions.h"
#include "movie/rufflestage.h"
#include "movie/shockwaveflash.h"
#include "movie/stagebridge.h"
#include "movie/stagecontext.h"
#include "movie/stagepage.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "support/screen.h"
#include "swfwriter/samplemovies.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

using lancador::MovieEngine;
using lancador::RuffleStage;
using lancador::StageContext;
using lancador::StagePage;

namespace {

constexpr int LoadTimeout = 20000;

// One collection for the whole program: interface movies in "config", as the windows use them.
class Collection {
public:
    Collection() {
        // A child process of this test plays the collection its parent wrote.
        m_root = qEnvironmentVariable("LANCADOR_TEST_COLLECTION");
        if (!m_root.isEmpty())
            return;
        m_dir = std::make_unique<QTemporaryDir>();
        m_root = m_dir->path();
        const QString config = root() + QStringLiteral("/config/");
        swf::writeFile(config + QStringLiteral("Botao.swf"),
                       swf::buttonMovie(QStringLiteral("OK"), QStringLiteral("Confirma"),
                                        QStringLiteral("um dois"), 160, 80));
        // The size the menus draw their OK, exit and back buttons at.
        swf::writeFile(config + QStringLiteral("Ok.swf"),
                       swf::buttonMovie(QStringLiteral("OK"), QStringLiteral("OK"), QString(), 48, 23));
        swf::writeFile(config + QStringLiteral("Voltar.swf"),
                       swf::buttonMovie(QStringLiteral("Voltar"), QStringLiteral("Voltar"), QString(), 160, 80));
        swf::writeFile(config + QStringLiteral("Sair.swf"),
                       swf::firstFrameCommandMovie(QStringLiteral("Sair"), QStringLiteral("agora"), 100, 100));
        swf::writeFile(config + QStringLiteral("1ano.swf"),
                       swf::tileMovie(QStringLiteral("1º"), QColor(0x33, 0x99, 0xff), 120, 120));
        swf::writeFile(config + QStringLiteral("anima.swf"), swf::animationMovie(160, 120, Qt::red));
        QFile text(config + QStringLiteral("leiame.txt"));
        text.open(QIODevice::WriteOnly);
        text.write("not a movie");
        text.close();
        // Starts like a movie, then nothing a player can read.
        QFile corrupt(config + QStringLiteral("quebrado.swf"));
        corrupt.open(QIODevice::WriteOnly);
        corrupt.write(QByteArray("CWS\x0a\x40\x00\x00\x00", 8) + QByteArray(56, '\xff'));
        corrupt.close();
        // A movie in a file far larger than any activity (a broken copy): sparse, it takes no disk.
        QFile huge(config + QStringLiteral("enorme.swf"));
        huge.open(QIODevice::WriteOnly);
        huge.write(swf::animationMovie(160, 120, Qt::red));
        huge.resize(lancador::maxMovieFileBytes + 1);
        huge.close();
    }

    QString root() const { return m_root; }
    QString config() const { return root() + QStringLiteral("/config/"); }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
};

Collection& collection() {
    static Collection instance;
    return instance;
}

// A window with movie controls and one ordinary button, P1, that can take the focus away.
class MovieControlTest : public testing::Test {
protected:
    void SetUp() override {
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        m_window = std::make_unique<QWidget>();
        m_window->resize(640, 480);
        m_p1 = new QPushButton(QStringLiteral("P1"), m_window.get());
        m_p1->setGeometry(500, 420, 100, 40);
    }

    TShockwaveFlash* addControl(const QRect& rect) {
        auto* control = new TShockwaveFlash(m_window.get());
        control->setGeometry(rect);
        control->show();
        return control;
    }

    void showWindow() {
        m_window->show();
        m_window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    }

    RuffleStage* stage() const { return m_window->findChild<RuffleStage*>(QString(), Qt::FindDirectChildrenOnly); }

    // Loads the movie and waits for its first frame on screen.
    bool loadAndShow(TShockwaveFlash* control, const QString& path) {
        RuffleStage* s = stage();
        if (!s) {
            control->setMovie(path);
            s = stage();
        }
        QSignalSpy shown(s, &RuffleStage::movieShown);
        if (control->Movie() != path)
            control->setMovie(path);
        return QTest::qWaitFor(
            [&] {
                for (const QList<QVariant>& args : shown) {
                    if (args.at(0).value<TShockwaveFlash*>() == control)
                        return true;
                }
                return false;
            },
            LoadTimeout);
    }

    QVariantMap query(TShockwaveFlash* control) {
        QVariantMap answer;
        bool answered = false;
        stage()->queryPlayer(control, [&](const QVariantMap& map) {
            answer = map;
            answered = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, LoadTimeout));
        return answer;
    }

    QVariantMap pageState() {
        QVariant result;
        bool answered = false;
        stage()->page()->runJavaScript(
            QStringLiteral("({players: document.querySelectorAll('ruffle-player').length, "
                           "panics: [...document.querySelectorAll('ruffle-player')].filter(p => p.shadowRoot "
                           "&& p.shadowRoot.querySelector('#panic, #message-overlay')).length})"),
            [&](const QVariant& value) {
                result = value;
                answered = true;
            });
        EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, LoadTimeout));
        return result.toMap();
    }

    // Clicks the middle of the control where the user sees it: on the web view over it.
    void clickMovie(TShockwaveFlash* control) {
        QWebEngineView* view = stage()->view();
        QWidget* target = view->focusProxy() ? view->focusProxy() : view;
        const QPoint at = control->mapTo(m_window.get(), control->rect().center());
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(m_window.get(), at));
    }

    std::unique_ptr<QWidget> m_window;
    QPushButton* m_p1 = nullptr;
};

TEST_F(MovieControlTest, PlaysAMovieAndReadsBackThePathAsWritten) {
    auto* control = addControl(QRect(20, 20, 160, 80));
    showWindow();
    // Windows-style, in another letter case than on disk.
    const QString path = collection().root() + QStringLiteral("\\CONFIG\\botao.SWF");
    ASSERT_TRUE(loadAndShow(control, path));
    EXPECT_EQ(control->Movie(), path);
    const QVariantMap state = query(control);
    EXPECT_TRUE(state.value(QStringLiteral("exists")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("displayed")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("playing")).toBool());

    // The view covers the window but lets through everything outside the movie.
    QWebEngineView* view = stage()->view();
    EXPECT_EQ(view->geometry(), m_window->rect());
    EXPECT_EQ(view->mask(), QRegion(20, 20, 160, 80));
    EXPECT_EQ(m_window->childAt(m_p1->geometry().center()), m_p1);

    // A new movie replaces the old one in the same player slot.
    ASSERT_TRUE(loadAndShow(control, collection().config() + QStringLiteral("1ano.swf")));
    EXPECT_EQ(pageState().value(QStringLiteral("players")).toInt(), 1);
}

// A window that comes back sets its movies again, the same ones; a question asked at once (is the
// movie in, does it take a click?) must be about the movie now set, not the one it replaces.
TEST_F(MovieControlTest, AQuestionRightAfterAMovieIsSetIsAboutThatMovie) {
    auto* control = addControl(QRect(20, 20, 160, 80));
    showWindow();
    const QString ok = collection().config() + QStringLiteral("Ok.swf");
    const QString tile = collection().config() + QStringLiteral("1ano.swf");
    ASSERT_TRUE(loadAndShow(control, ok));

    control->setMovie(ok);
    QVariantMap state = query(control);
    EXPECT_FALSE(state.value(QStringLiteral("shown")).toBool()) << "the movie set again was reported shown";

    ASSERT_TRUE(loadAndShow(control, tile));
    control->setMovie(ok);
    state = query(control);
    EXPECT_TRUE(state.value(QStringLiteral("url")).toString().endsWith(QStringLiteral("/Ok.swf")))
        << state.value(QStringLiteral("url")).toString().toStdString();
    EXPECT_FALSE(state.value(QStringLiteral("shown")).toBool());
}

// Once the windows rest, the launcher makes a page for the next window with the player's engine
// already in it. The next window takes it: its movie is drawn on the screen in that page, which
// holds none of the warm-up's player, and the page is no longer waiting for a window.
TEST_F(MovieControlTest, TheNextWindowTakesThePageMadeAhead) {
    auto* control = addControl(QRect(20, 20, 160, 80));
    showWindow();
    ASSERT_TRUE(loadAndShow(control, collection().config() + QStringLiteral("Botao.swf")));
    ASSERT_TRUE(QTest::qWaitFor([] { return RuffleStage::hasSparePage(); }, LoadTimeout));

    QWidget next;
    next.setGeometry(700, 100, 300, 200);
    auto* tile = new TShockwaveFlash(&next);
    tile->setGeometry(20, 20, 120, 120);
    next.show();
    tile->setMovie(collection().config() + QStringLiteral("1ano.swf"));
    EXPECT_FALSE(RuffleStage::hasSparePage());
    ASSERT_TRUE(movietest::movieOnScreen(tile));
    const QRect onScreen(tile->mapToGlobal(QPoint(0, 0)), tile->size());
    // The page draws into its new window a moment after it reports the frame.
    int tileColour = 0;
    (void)QTest::qWaitFor(
        [&] {
            tileColour = screentest::pixelsNear(screentest::grabScreen(), onScreen, QColor(0x33, 0x99, 0xff));
            return tileColour > onScreen.width() * onScreen.height() / 4;
        },
        10000);
    EXPECT_GT(tileColour, onScreen.width() * onScreen.height() / 4) << "pixels of the tile's colour";

    QVariant players;
    movietest::stageOf(&next)->page()->runJavaScript(
        QStringLiteral("document.querySelectorAll('ruffle-player').length"),
        [&](const QVariant& value) { players = value; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return players.isValid(); }, LoadTimeout));
    EXPECT_EQ(players.toInt(), 1);
}

TEST_F(MovieControlTest, HoldsNoMovieForPathsThatNameNone) {
    auto* good = addControl(QRect(20, 20, 120, 120));
    auto* control = addControl(QRect(200, 20, 120, 120));
    showWindow();
    ASSERT_TRUE(loadAndShow(good, collection().config() + QStringLiteral("1ano.swf")));

    struct Case {
        const char* name;
        QString path;
    };
    const std::vector<Case> immediate = {
        {"missing file", collection().config() + QStringLiteral("nada.swf")},
        {"folder", collection().config()},
        {"not a movie", collection().config() + QStringLiteral("leiame.txt")},
        {"outside the collection", collection().root() + QStringLiteral("\\..\\x.swf")},
        {"larger than any movie played", collection().config() + QStringLiteral("enorme.swf")},
    };
    for (const Case& c : immediate) {
        SCOPED_TRACE(c.name);
        control->setMovie(collection().config() + QStringLiteral("anima.swf"));
        control->setMovie(c.path);
        EXPECT_EQ(control->Movie(), QString());
        QTest::qWait(50);
        EXPECT_FALSE(query(control).value(QStringLiteral("exists")).toBool());
    }

    // A file that starts like a movie but is not one: the player fails, the control lets go
    // and nothing of the player's error panel is left on the page.
    const QString corrupt = collection().config() + QStringLiteral("quebrado.swf");
    control->setMovie(corrupt);
    EXPECT_EQ(control->Movie(), corrupt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->Movie().isEmpty(); }, LoadTimeout));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !query(control).value(QStringLiteral("exists")).toBool(); }, 5000));
    const QVariantMap page = pageState();
    EXPECT_EQ(page.value(QStringLiteral("players")).toInt(), 1);
    EXPECT_EQ(page.value(QStringLiteral("panics")).toInt(), 0);
    EXPECT_EQ(stage()->view()->mask(), QRegion(20, 20, 120, 120));
    EXPECT_EQ(good->Movie(), collection().config() + QStringLiteral("1ano.swf"));
}

TEST_F(MovieControlTest, FSCommandsReachTheControlThatPlaysTheMovie) {
    auto* tile = addControl(QRect(20, 20, 120, 120));
    auto* sair = addControl(QRect(200, 20, 100, 100));
    auto* ok = addControl(QRect(20, 300, 160, 80));
    QSignalSpy tileCommands(tile, &TShockwaveFlash::OnFSCommand);
    QSignalSpy sairCommands(sair, &TShockwaveFlash::OnFSCommand);
    QSignalSpy okCommands(ok, &TShockwaveFlash::OnFSCommand);
    // The control delivers commands whatever AllowScriptAccess says.
    ok->setAllowScriptAccess(QStringLiteral("never"));
    showWindow();
    tile->setMovie(collection().config() + QStringLiteral("1ano.swf"));
    ASSERT_TRUE(loadAndShow(ok, collection().config() + QStringLiteral("Botao.swf")));

    // A command sent by the first frame.
    sair->setMovie(collection().config() + QStringLiteral("Sair.swf"));
    ASSERT_TRUE(sairCommands.wait(LoadTimeout));
    EXPECT_EQ(sairCommands.first().at(0).value<QObject*>(), sair);
    EXPECT_EQ(sairCommands.first().at(1).toString(), QStringLiteral("Sair"));
    EXPECT_EQ(sairCommands.first().at(2).toString(), QStringLiteral("agora"));

    // A command sent by a button press.
    clickMovie(ok);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !okCommands.isEmpty(); }, 10000));
    EXPECT_EQ(okCommands.size(), 1);
    EXPECT_EQ(okCommands.first().at(0).value<QObject*>(), ok);
    EXPECT_EQ(okCommands.first().at(1).toString(), QStringLiteral("Confirma"));
    EXPECT_EQ(okCommands.first().at(2).toString(), QStringLiteral("um dois"));
    EXPECT_TRUE(tileCommands.isEmpty());
    EXPECT_EQ(sairCommands.size(), 1);

    // A button as small as the menus' OK button answers a press too.
    auto* small = addControl(QRect(300, 300, 48, 23));
    QSignalSpy smallCommands(small, &TShockwaveFlash::OnFSCommand);
    ASSERT_TRUE(loadAndShow(small, collection().config() + QStringLiteral("Ok.swf")));
    clickMovie(small);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !smallCommands.isEmpty(); }, 10000));
    EXPECT_EQ(smallCommands.first().at(1).toString(), QStringLiteral("OK"));
}

TEST_F(MovieControlTest, AClickIsOneEntryAndAnotherAfterTheFocusLeft) {
    auto* first = addControl(QRect(20, 20, 120, 120));
    auto* second = addControl(QRect(200, 20, 120, 120));
    QSignalSpy firstEntries(first, &TShockwaveFlash::OnEnter);
    QSignalSpy secondEntries(second, &TShockwaveFlash::OnEnter);
    showWindow();
    first->setMovie(collection().config() + QStringLiteral("1ano.swf"));
    ASSERT_TRUE(loadAndShow(second, collection().config() + QStringLiteral("1ano.swf")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return query(first).value(QStringLiteral("playing")).toBool(); }, LoadTimeout));

    clickMovie(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEntries.size() == 1; }, 5000));
    EXPECT_EQ(firstEntries.first().at(0).value<QObject*>(), first);
    // A second click while the movie keeps the focus is no new entry.
    clickMovie(first);
    QTest::qWait(500);
    EXPECT_EQ(firstEntries.size(), 1);

    // Another movie of the same window is an entry of its own.
    clickMovie(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondEntries.size() == 1; }, 5000));

    // The window moves the focus elsewhere: the next click on the same movie enters again.
    m_p1->setFocus();
    QTest::qWait(300);
    clickMovie(second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return secondEntries.size() == 2; }, 5000));
    m_p1->setFocus();
    QTest::qWait(300);
    clickMovie(first);
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstEntries.size() == 2; }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(firstEntries.size(), 2);
    EXPECT_EQ(secondEntries.size(), 2);
}

// A modal window over the whole of another one pauses that window's movies until it goes; one
// that leaves part of the window in sight, or lets it show through, pauses nothing.
TEST_F(MovieControlTest, MoviesPauseWhileAModalWindowCoversTheirWindow) {
    auto* anim = addControl(QRect(20, 20, 160, 120));
    showWindow();
    anim->setMovie(collection().config() + QStringLiteral("anima.swf"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return query(anim).value(QStringLiteral("playing")).toBool(); }, LoadTimeout));

    struct Cover {
        const char* name;
        int margin;      // beyond the window's frame on every side; negative leaves a border in sight
        bool seeThrough; // masked to a corner
        bool pauses;
    };
    const Cover covers[] = {
        {"opaque, over all of it", 10, false, true},
        {"opaque, leaving a border", -40, false, false},
        {"see-through, over all of it", 10, true, false},
    };
    for (const Cover& row : covers) {
        SCOPED_TRACE(row.name);
        QWidget cover;
        cover.setWindowModality(Qt::ApplicationModal);
        const QRect frame = m_window->frameGeometry();
        cover.setGeometry(frame.adjusted(-row.margin, -row.margin, row.margin, row.margin));
        if (row.seeThrough)
            cover.setMask(QRegion(0, 0, 20, 20));
        cover.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&cover));
        if (row.pauses) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return query(anim).value(QStringLiteral("suspended")).toBool(); }, 5000));
            EXPECT_FALSE(query(anim).value(QStringLiteral("displayed")).toBool());
        } else {
            QTest::qWait(1000);
            const QVariantMap state = query(anim);
            EXPECT_TRUE(state.value(QStringLiteral("playing")).toBool());
            EXPECT_TRUE(state.value(QStringLiteral("displayed")).toBool());
        }
        cover.close();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QVariantMap state = query(anim);
                return state.value(QStringLiteral("playing")).toBool() &&
                       state.value(QStringLiteral("displayed")).toBool();
            },
            5000))
            << "the movie plays again once the cover is gone";
    }
    EXPECT_EQ(anim->Movie(), collection().config() + QStringLiteral("anima.swf"));
}

TEST_F(MovieControlTest, HiddenMoviesLeaveTheScreenAndStopAndDeletedOnesGo) {
    auto* anim = addControl(QRect(20, 20, 160, 120));
    auto* tile = addControl(QRect(300, 20, 120, 120));
    showWindow();
    anim->setMovie(collection().config() + QStringLiteral("anima.swf"));
    ASSERT_TRUE(loadAndShow(tile, collection().config() + QStringLiteral("1ano.swf")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return query(anim).value(QStringLiteral("playing")).toBool(); }, LoadTimeout));

    anim->setVisible(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !query(anim).value(QStringLiteral("displayed")).toBool(); }, 5000));
    QVariantMap state = query(anim);
    EXPECT_TRUE(state.value(QStringLiteral("suspended")).toBool());
    EXPECT_FALSE(state.value(QStringLiteral("playing")).toBool());
    EXPECT_EQ(stage()->view()->mask(), QRegion(300, 20, 120, 120));
    EXPECT_TRUE(query(tile).value(QStringLiteral("playing")).toBool());

    anim->setVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return query(anim).value(QStringLiteral("displayed")).toBool(); }, 5000));
    state = query(anim);
    EXPECT_FALSE(state.value(QStringLiteral("suspended")).toBool());
    EXPECT_TRUE(state.value(QStringLiteral("playing")).toBool());
    EXPECT_EQ(anim->Movie(), collection().config() + QStringLiteral("anima.swf"));

    // Hiding a container hides the movies inside it too.
    auto* panel = new QWidget(m_window.get());
    panel->setGeometry(0, 200, 640, 200);
    auto* inner = new TShockwaveFlash(panel);
    inner->setGeometry(10, 10, 120, 120);
    panel->show();
    ASSERT_TRUE(loadAndShow(inner, collection().config() + QStringLiteral("1ano.swf")));
    EXPECT_TRUE(stage()->view()->mask().contains(QRect(10, 210, 120, 120)));
    panel->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return query(inner).value(QStringLiteral("suspended")).toBool(); }, 5000));
    EXPECT_FALSE(query(inner).value(QStringLiteral("displayed")).toBool());
    // Moving the container moves the movie.
    panel->move(0, 250);
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stage()->view()->mask().contains(QRect(10, 260, 120, 120)); }, 5000));

    // A movie loaded while its control is hidden waits suspended and plays once shown.
    auto* later = addControl(QRect(450, 200, 120, 120));
    later->hide();
    later->setMovie(collection().config() + QStringLiteral("anima.swf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return query(later).value(QStringLiteral("exists")).toBool(); }, 5000));
    QTest::qWait(3000);
    EXPECT_FALSE(query(later).value(QStringLiteral("displayed")).toBool());
    EXPECT_FALSE(query(later).value(QStringLiteral("playing")).toBool());
    EXPECT_FALSE(stage()->view()->mask().intersects(QRect(450, 200, 120, 120)));
    later->show();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return query(later).value(QStringLiteral("playing")).toBool(); }, LoadTimeout));
    EXPECT_TRUE(query(later).value(QStringLiteral("displayed")).toBool());
    EXPECT_TRUE(stage()->view()->mask().contains(QRect(450, 200, 120, 120)));
    delete later;

    // Deleting a control takes its player off the page at once.
    EXPECT_EQ(pageState().value(QStringLiteral("players")).toInt(), 3);
    delete anim;
    EXPECT_EQ(pageState().value(QStringLiteral("players")).toInt(), 2);
    EXPECT_FALSE(stage()->view()->mask().intersects(QRect(20, 20, 160, 120)));
    delete inner;
    delete tile;
    EXPECT_EQ(pageState().value(QStringLiteral("players")).toInt(), 0);
    QTest::qWait(50);
    EXPECT_FALSE(stage()->view()->isVisible());
}

TEST_F(MovieControlTest, MoviesComeBackWhenTheRendererDies) {
    auto* tile = addControl(QRect(20, 20, 120, 120));
    auto* ok = addControl(QRect(200, 20, 160, 80));
    auto* sair = addControl(QRect(400, 20, 100, 100));
    showWindow();
    tile->setMovie(collection().config() + QStringLiteral("1ano.swf"));
    ASSERT_TRUE(loadAndShow(ok, collection().config() + QStringLiteral("Botao.swf")));
    QSignalSpy sairCommands(sair, &TShockwaveFlash::OnFSCommand);
    sair->setMovie(collection().config() + QStringLiteral("Sair.swf"));
    ASSERT_TRUE(sairCommands.wait(LoadTimeout));

    const qint64 pid = stage()->page()->renderProcessPid();
    ASSERT_GT(pid, 0);
    QSignalSpy ready(stage(), &RuffleStage::pageReady);
    QSignalSpy shown(stage(), &RuffleStage::movieShown);
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);

    ASSERT_TRUE(ready.wait(LoadTimeout));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 3; }, LoadTimeout));
    EXPECT_NE(stage()->page()->renderProcessPid(), pid);
    EXPECT_EQ(tile->Movie(), collection().config() + QStringLiteral("1ano.swf"));
    EXPECT_EQ(pageState().value(QStringLiteral("players")).toInt(), 3);
    // The movie that speaks on its first frame spoke again; the button still answers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return sairCommands.size() == 2; }, 5000));
    QSignalSpy okCommands(ok, &TShockwaveFlash::OnFSCommand);
    clickMovie(ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return okCommands.size() == 1; }, 10000));
}

// A window that took the page made ahead gets its movies back when the renderer dies, whenever it
// dies: while the page is still making room, as the movies come up, or with them on the screen. The
// tile is looked for on the screen too, since a page that never comes back leaves it white.
TEST_F(MovieControlTest, MoviesOfAPageMadeAheadComeBackWhenTheRendererDies) {
    auto* first = addControl(QRect(20, 20, 160, 80));
    showWindow();
    ASSERT_TRUE(loadAndShow(first, collection().config() + QStringLiteral("Botao.swf")));

    for (const int killAfterMs : {0, 300, 1500, 3000}) {
        SCOPED_TRACE(killAfterMs);
        // The page made ahead comes once the windows rest again after the last renderer's death.
        ASSERT_TRUE(QTest::qWaitFor([] { return RuffleStage::hasSparePage(); }, 3 * LoadTimeout));
        QWidget next;
        next.setGeometry(700, 100, 400, 200);
        auto* tile = new TShockwaveFlash(&next);
        tile->setGeometry(20, 20, 120, 120);
        auto* button = new TShockwaveFlash(&next);
        button->setGeometry(200, 20, 160, 80);
        next.show();
        tile->setMovie(collection().config() + QStringLiteral("1ano.swf"));
        button->setMovie(collection().config() + QStringLiteral("Botao.swf"));
        RuffleStage* nextStage = movietest::stageOf(&next);
        ASSERT_TRUE(nextStage);
        QTest::qWait(killAfterMs);
        ASSERT_TRUE(QTest::qWaitFor([&] { return nextStage->page()->renderProcessPid() > 0; }, LoadTimeout));
        ASSERT_EQ(::kill(pid_t(nextStage->page()->renderProcessPid()), SIGKILL), 0);

        EXPECT_TRUE(movietest::movieOnScreen(tile, 15000));
        EXPECT_TRUE(movietest::movieOnScreen(button, 15000));
        EXPECT_TRUE(movietest::movieOnScreen(first, 15000));
        const QRect onScreen(tile->mapToGlobal(QPoint(0, 0)), tile->size());
        int tileColour = 0;
        (void)QTest::qWaitFor(
            [&] {
                tileColour = screentest::pixelsNear(screentest::grabScreen(), onScreen, QColor(0x33, 0x99, 0xff));
                return tileColour > onScreen.width() * onScreen.height() / 4;
            },
            5000);
        EXPECT_GT(tileColour, onScreen.width() * onScreen.height() / 4) << "pixels of the tile's colour";
    }
}

// Eight players that start together in one page, as a menu's do. The player's engine grows its
// memory a little at a time as they start, and once the page's memory is large the JavaScript
// engine ran a full garbage collection at every growth: some sixty while a menu's players
// started, each holding up the page's thread. The child plays the eight movies with the engine's
// collections traced on its output (line by line, so that none is lost when the renderer is
// ended); the parent counts the full ones.
TEST(MovieControlMemory, EightPlayersStartWithoutASeriesOfCollections) {
    if (qEnvironmentVariableIsSet("LANCADOR_TEST_EIGHT_PLAYERS")) {
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        QWidget window;
        window.resize(640, 300);
        std::vector<TShockwaveFlash*> controls;
        for (int i = 0; i < 8; ++i) {
            auto* control = new TShockwaveFlash(&window);
            control->setGeometry(10 + (i % 4) * 150, 10 + (i / 4) * 140, 130, 130);
            controls.push_back(control);
        }
        window.show();
        for (TShockwaveFlash* control : controls)
            control->setMovie(collection().config() + QStringLiteral("1ano.swf"));
        auto* stage = window.findChild<RuffleStage*>();
        ASSERT_NE(stage, nullptr);
        QSignalSpy shown(stage, &RuffleStage::movieShown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 8; }, LoadTimeout));
        QTest::qWait(500);
        return;
    }
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the line-by-line output comes from a preloaded library, which the address sanitizer refuses";
#else
    const QString stdbuf = QStandardPaths::findExecutable(QStringLiteral("stdbuf"));
    ASSERT_FALSE(stdbuf.isEmpty()) << "stdbuf (coreutils) is needed";
    collection();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANCADOR_TEST_EIGHT_PLAYERS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANCADOR_TEST_COLLECTION"), collection().root());
    // The launcher's own flag for the JavaScript engine, and its trace of collections.
    const QString flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       (flags + QStringLiteral(" --js-flags=--wasm-lazy-compilation,--trace-gc")).trimmed());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(stdbuf, {QStringLiteral("-oL"), QCoreApplication::applicationFilePath(),
                         QStringLiteral(
                             "--gtest_filter=MovieControlMemory.EightPlayersStartWithoutASeriesOfCollections")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    ASSERT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();

    // "Mark-sweep" or "Mark-Compact", by the engine's version; the young generation's
    // collections show that the trace is there at all.
    const qsizetype full = output.count(QRegularExpression(QStringLiteral("ms: Mark-(sweep|Compact) ")));
    const qsizetype young = output.count(QRegularExpression(QStringLiteral("ms: (Scavenge|Minor)")));
    ASSERT_GT(full + young, 0) << "no collection traced";
    EXPECT_LE(full, 12) << output.toStdString();
#endif
}

// Runs one test of this program again in a fresh child process, with `variable` set to `value`
// and the collection this process wrote: its pages are all made after what the child sets up
// first. True when the child passed it.
bool passesInAChild(const char* test, const char* variable, const QString& value = QStringLiteral("1")) {
    collection();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    environment.insert(QStringLiteral("LANCADOR_TEST_COLLECTION"), collection().root());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + QLatin1String(test)});
    EXPECT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAllStandardOutput());
    const bool passed = child.exitCode() == 0 && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    EXPECT_TRUE(passed) << output.toStdString();
    return passed;
}

// Watches the engine's allocator where the page takes it: the first read of an instance's
// exports is the page's watcher (the loader then reads the exports the watcher hands on). `mode`
// is "hide" (exports without the allocator), "record" (the page's calls, those made from its
// makeRoom, are counted with the size asked for; the engine's own calls pass as they are) or
// "fail" (as "record", and the page's first call traps as a failed allocation does). What is seen
// is in window.allocator.
void watchTheAllocator(const QString& mode) {
    QWebEngineScript watch;
    watch.setName(QStringLiteral("allocator"));
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setWorldId(QWebEngineScript::MainWorld);
    watch.setSourceCode(QStringLiteral(R"((() => {
        const mode = "%1";
        const exports = Object.getOwnPropertyDescriptor(WebAssembly.Instance.prototype, "exports");
        const read = new WeakSet();
        const seen = { hidden: 0, asked: [], failed: 0, askedAfterFailure: 0 };
        window.allocator = seen;
        Object.defineProperty(WebAssembly.Instance.prototype, "exports", {
            configurable: true,
            get() {
                const all = exports.get.call(this);
                if (read.has(this) || typeof all.__wbindgen_malloc !== "function") {
                    return all;
                }
                read.add(this);
                if (mode === "hide") {
                    seen.hidden++;
                    const { __wbindgen_malloc, __wbindgen_free, ...others } = all;
                    return others;
                }
                const malloc = all.__wbindgen_malloc;
                return {
                    ...all,
                    __wbindgen_malloc(size, align) {
                        if (!String(new Error().stack).includes("makeRoom")) {
                            return malloc(size, align);
                        }
                        if (seen.failed > 0) {
                            seen.askedAfterFailure++;
                        }
                        seen.asked.push(size);
                        if (mode === "fail") {
                            seen.failed++;
                            throw new WebAssembly.RuntimeError("unreachable");
                        }
                        return malloc(size, align);
                    },
                };
            },
        });
    })())")
                            .arg(mode));
    StageContext::instance()->profile()->scripts()->insert(watch);
}

// What a page has seen of the allocator (see watchTheAllocator); empty when the page does not say.
QVariantMap allocatorSeenBy(QWebEnginePage* page) {
    QVariant seen;
    page->runJavaScript(QStringLiteral("window.allocator"), [&](const QVariant& value) { seen = value; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.isValid(); }, LoadTimeout));
    return seen.toMap();
}

// The room the page makes at once is capped by the program, on the channel, from the page's first
// moment: a page made ahead that warms before any movie is loaded in it (when no load has said
// anything yet), then a movie loaded in it, never ask the engine for more. The child makes such a
// page itself, with a cap far below the room a player is given where the memory allows.
TEST(MovieControlMemory, APageNeverAsksForRoomOverItsCap) {
    constexpr qint64 Cap = 3 * 1024 * 1024;
    if (qEnvironmentVariableIsSet("LANCADOR_TEST_ROOM_CAP")) {
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        watchTheAllocator(QStringLiteral("record"));
        StageContext* context = StageContext::instance();
        StagePage page(context->profile(), context->home(), Cap, nullptr);
        page.bridge()->setWarmFor(2);
        page.loadHome();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.bridge()->isWarm(); }, LoadTimeout))
            << "the page never warmed";

        lancador::MovieFileServer* server = context->server();
        server->setCollectionRoot(collection().root());
        const QString movie = collection().config() + QStringLiteral("Botao.swf");
        emit page.bridge()->place(1, 0, 0, 160, 80, true);
        emit page.bridge()->load(1, lancador::playerLoadOptions(*server, server->fileUrl(movie),
                                                                lancador::movieTraitsOfFile(movie), {}));
        // The page takes its orders in turn: once it answers, the load has made its room.
        bool answered = false;
        page.bridge()->ask(1, [&](const QVariantMap&) { answered = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, LoadTimeout));

        const QVariantList asked = allocatorSeenBy(&page).value(QStringLiteral("asked")).toList();
        // The warm-up's players and the movie's each had room made for them.
        EXPECT_GE(asked.size(), 3);
        for (const QVariant& size : asked)
            EXPECT_LE(size.toLongLong(), Cap) << "room asked for over the cap";
        return;
    }
    passesInAChild("MovieControlMemory.APageNeverAsksForRoomOverItsCap", "LANCADOR_TEST_ROOM_CAP");
}

// The page makes room in the engine's memory through the allocator the engine exports. Where it
// cannot, its movies play all the same: an engine built without the allocator in its exports gets
// no room, and after the allocator failed once (it traps, and may be left in any state) the page
// never asks it again. The child plays a button and clicks it, then plays a second movie, for
// which the page would make room again.
TEST(MovieControlMemory, AMoviePlaysWhereThePageCannotMakeRoom) {
    if (qEnvironmentVariableIsSet("LANCADOR_TEST_ALLOCATOR")) {
        const QString mode = qEnvironmentVariable("LANCADOR_TEST_ALLOCATOR");
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        watchTheAllocator(mode);

        QWidget window;
        window.resize(400, 200);
        auto* ok = new TShockwaveFlash(&window);
        ok->setGeometry(20, 20, 160, 80);
        auto* next = new TShockwaveFlash(&window);
        next->setGeometry(200, 20, 160, 120);
        window.show();
        QSignalSpy commands(ok, &TShockwaveFlash::OnFSCommand);
        ok->setMovie(collection().config() + QStringLiteral("Botao.swf"));
        ASSERT_TRUE(movietest::movieOnScreen(ok));
        RuffleStage* stage = window.findChild<RuffleStage*>();
        ASSERT_NE(stage, nullptr);
        QWidget* target = stage->view()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(100, 60));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !commands.isEmpty(); }, 10000)) << "the button took no click";
        next->setMovie(collection().config() + QStringLiteral("anima.swf"));
        EXPECT_TRUE(movietest::movieOnScreen(next));

        const QVariantMap seen = allocatorSeenBy(stage->page());
        if (mode == u"hide") {
            EXPECT_EQ(seen.value(QStringLiteral("hidden")).toInt(), 1)
                << "the engine's instantiation was not seen without its allocator";
            EXPECT_TRUE(seen.value(QStringLiteral("asked")).toList().isEmpty());
        } else {
            EXPECT_EQ(seen.value(QStringLiteral("failed")).toInt(), 1) << "the allocator never failed";
            EXPECT_EQ(seen.value(QStringLiteral("askedAfterFailure")).toInt(), 0)
                << "room asked for after a failure";
        }
        return;
    }
    for (const char* mode : {"hide", "fail"}) {
        SCOPED_TRACE(mode);
        passesInAChild("MovieControlMemory.AMoviePlaysWhereThePageCannotMakeRoom", "LANCADOR_TEST_ALLOCATOR",
                       QString::fromLatin1(mode));
    }
}

// Plays movies in a child process whose home and data folders are an empty scratch folder, then
// checks that neither that folder nor the collection gained or changed a file.
TEST(MovieControlWritesNothing, HomeAndCollectionStayUnchanged) {
    if (qEnvironmentVariableIsSet("LANCADOR_TEST_PLAY_ONLY")) {
        // The child: play, click, hide, delete.
        MovieEngine::setKind(MovieEngine::Kind::Ruffle);
        MovieEngine::setCollectionRoot(collection().root());
        QWidget window;
        window.resize(400, 300);
        auto* tile = new TShockwaveFlash(&window);
        tile->setGeometry(10, 10, 120, 120);
        auto* ok = new TShockwaveFlash(&window);
        ok->setGeometry(200, 10, 160, 80);
        window.show();
        QSignalSpy commands(ok, &TShockwaveFlash::OnFSCommand);
        tile->setMovie(collection().config() + QStringLiteral("anima.swf"));
        ok->setMovie(collection().config() + QStringLiteral("Botao.swf"));
        auto* stage = window.findChild<RuffleStage*>();
        ASSERT_NE(stage, nullptr);
        QSignalSpy shown(stage, &RuffleStage::movieShown);
        ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() >= 2; }, LoadTimeout));
        QWidget* target = stage->view()->focusProxy();
        ASSERT_NE(target, nullptr);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(280, 50));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !commands.isEmpty(); }, 10000));
        tile->hide();
        QTest::qWait(1000);
        delete tile;
        return;
    }

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    collection(); // written before the snapshot
    const auto snapshot = [](const QString& root) {
        QStringList entries;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            entries << QStringLiteral("%1 %2 %3")
                           .arg(info.filePath())
                           .arg(info.size())
                           .arg(info.lastModified().toMSecsSinceEpoch());
        }
        entries.sort();
        return entries;
    };

    QTemporaryDir scratchTemp;
    // Sockets go to the runtime folder, which a desktop session keeps in memory.
    QTemporaryDir runtime;
    const QStringList before = snapshot(scratch.path());
    const QStringList collectionBefore = snapshot(collection().root());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANCADOR_TEST_PLAY_ONLY"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANCADOR_TEST_COLLECTION"), collection().root());
    environment.insert(QStringLiteral("HOME"), scratch.path());
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), scratch.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), scratch.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), scratch.path() + QStringLiteral("/.local/state"));
    environment.insert(QStringLiteral("TMPDIR"), scratchTemp.path());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MovieControlWritesNothing.HomeAndCollectionStayUnchanged")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QByteArray output = child.readAllStandardOutput();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    EXPECT_EQ(snapshot(scratch.path()), before);
    EXPECT_EQ(snapshot(scratchTemp.path()), QStringList());
    EXPECT_EQ(snapshot(collection().root()), collectionBefore);
}

} // namespace
