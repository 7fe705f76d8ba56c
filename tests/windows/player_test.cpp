/*
 * Tests the window that plays an activity's movie, on the Plain movie engine and a small
 * collection of two movies. The fixture builds the main window and the activity list, and
 * Carregar_animacao() on the list opens the player and does not return until the player closes.
 * Tests that go through that call therefore queue their checks with whenReady() first, and the
 * queued code must close the player to let the test go on. The global FRMswf points at the open
 * player and is null again as soon as it closes, while the window object itself lives until
 * deferred deletions are flushed.
 */
#include "movie/shockwaveflash.h"
#include "support/printers.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmswf.h"
#include "windows/windowfixture.h"

#include "support/listcatalogue.h"

#include <QApplication>
#include <QFrame>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Hidden windows count too, as does a closed player still waiting for its deletion, so a result of
// 0 means that none is left in memory.
int playerWindows() {
    int count = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<TFRMswf*>(window))
            ++count;
    return count;
}

// Counts the times a window is shown.
class ShowCounter : public QObject {
public:
    int shows = 0;

protected:
    // Show events of child widgets are passed over. The base class's result is returned so that
    // the watched window still gets its event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            ++shows;
        return QObject::eventFilter(watched, event);
    }
};

class Player : public testing::Test {
protected:
    // The engine kind is set once for the suite, before the first SetUp() creates a window.
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Plain); }

    void SetUp() override {
        ASSERT_TRUE(collection.write(u"atividades/mat/adicao.swf"_s, windowtest::tinyMovie()));
        ASSERT_TRUE(collection.write(u"atividades/mat/tab5.swf"_s, windowtest::tinyMovie()));
        ASSERT_TRUE(listtest::writeCatalogue(collection.path() + u"/config/dorvi.xml"_s,
                                             listtest::thirdYearMathematics()));
        FRMmain = new TFRMmain;
        // No menu is walked here, so the year and discipline are set by hand before the list
        // window is built.
        CurrentSerie = u"3A"_s;
        CurrentDiscipline = u"Matemática"_s;
        FRMAtividades = new TFRMAtividades(FRMmain);
        FRMAtividades->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(FRMAtividades));
    }

    void TearDown() override {
        delete FRMAtividades;
        delete FRMmain;
        // The flush has to come before the count below, because playerWindows() would still find a
        // player that was closed but not yet deleted.
        windowtest::flushDeferredDeletes();
        EXPECT_EQ(FRMswf, nullptr);
        EXPECT_EQ(playerWindows(), 0);
    }

    QString baseDir() const { return FRMmain->BaseDir; }

    // Members are destroyed after TearDown(), so the collection object outlives the windows that
    // use its files.
    windowtest::Collection collection;
    windowtest::DialogCapture dialogs;
};

// The player opened from the list: one window, its movie, the list's handler waiting for it; the
// waiting animation whenever the control holds none; the movie's commands ignored.
TEST_F(Player, PlaysOneMovieModallyAndLoadsTheWaitingAnimationWhenEmpty) {
    const QString movie = baseDir() + u"\\atividades\\mat\\adicao.swf"_s;
    const QString waiting = TFRMswf::waitingAnimationPath();
    EXPECT_EQ(waiting, baseDir() + QDir::separator() + u"config"_s + QDir::separator() + u"aguarde_f1.swf"_s);

    // Still false inside the queued code, which shows that the code runs while Carregar_animacao()
    // is waiting.
    bool handlerReturned = false;
    // Set at the end of the queued code. Without it the test could pass although none of those
    // checks had run.
    bool checked = false;
    ShowCounter showCounter;
    // A QPointer turns null when its window is deleted, so it can tell closing from deletion after
    // FRMswf has been cleared.
    QPointer<TFRMswf> opened;
    windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                          [&] {
                              opened = FRMswf;
                              // Installed once the window is already visible, so the first showing
                              // is not counted and any later one would be.
                              opened->installEventFilter(&showCounter);
                              EXPECT_FALSE(handlerReturned);
                              EXPECT_EQ(playerWindows(), 1);
                              EXPECT_TRUE(opened->isModal());
                              EXPECT_EQ(opened->parentWidget(), FRMAtividades);
                              EXPECT_EQ(opened->SWF->Movie(), movie);
                              EXPECT_TRUE(opened->Timer1->isActive());
                              EXPECT_EQ(opened->Timer1->interval(), 20);

                              // A command from the movie changes nothing.
                              opened->SWF->movieSentCommand(u"quit"_s, u"true"_s);
                              opened->SWF->movieSentCommand(u"Voltar"_s, QString());
                              EXPECT_TRUE(opened->isVisible());
                              EXPECT_EQ(opened->SWF->Movie(), movie);

                              // Another call while it is open only changes the movie.
                              const QString other = baseDir() + u"\\ATIVIDADES\\Mat\\TAB5.swf"_s;
                              FRMAtividades->Carregar_animacao(other);
                              EXPECT_EQ(opened->SWF->Movie(), other);
                              EXPECT_EQ(playerWindows(), 1);

                              // A movie that cannot be loaded leaves the control empty; within one
                              // tick the waiting animation takes its place, in the same window.
                              opened->SWF->setMovie(baseDir() + u"\\atividades\\falta.swf"_s);
                              EXPECT_EQ(opened->SWF->Movie(), QString());
                              // The tick is called directly, with no event loop run since the
                              // failed load. The second round, below, leaves it to the running
                              // timer: 1000 ms allows about 50 ticks of 20 ms.
                              opened->Timer1Timer(opened->Timer1);
                              EXPECT_EQ(opened->SWF->Movie(), waiting);
                              opened->SWF->setMovie(QString());
                              EXPECT_TRUE(
                                  windowtest::waitFor([&] { return opened->SWF->Movie() == waiting; }, 1000));
                              EXPECT_EQ(playerWindows(), 1);
                              EXPECT_EQ(showCounter.shows, 0);
                              checked = true;
                              opened->close();
                          });
    FRMAtividades->Carregar_animacao(movie);
    handlerReturned = true;
    EXPECT_TRUE(checked);
    EXPECT_EQ(FRMswf, nullptr);
    // The window goes once control is back in the event loop.
    windowtest::flushDeferredDeletes();
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

// A movie that is missing from the start: the waiting animation shows at the first tick.
TEST_F(Player, MissingMovieShowsTheWaitingAnimation) {
    // One entry proves that the queued code ran once. The value is not compared, since a tick may
    // already have replaced the empty movie.
    std::vector<QString> seen;
    windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                          [&] {
                              seen.push_back(FRMswf->SWF->Movie());
                              EXPECT_TRUE(windowtest::waitFor(
                                  [&] { return FRMswf->SWF->Movie() == TFRMswf::waitingAnimationPath(); }, 1000));
                              EXPECT_EQ(playerWindows(), 1);
                              FRMswf->close();
                          });
    FRMAtividades->Carregar_animacao(baseDir() + u"\\atividades\\nao_existe.swf"_s);
    ASSERT_EQ(seen.size(), 1U);
    EXPECT_EQ(FRMswf, nullptr);
}

// Closing destroys the movie control first and stops the timer; the next call makes a fresh
// window whose timer waits until it is shown.
TEST_F(Player, CloseReleasesTheMovieAndTheNextCallMakesAFreshWindow) {
    QPointer<TFRMswf> first;
    windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                          [&] {
                              first = FRMswf;
                              first->close();
                              // The window object outlives close(), so its members can still be
                              // read here through the pointer saved beforehand.
                              EXPECT_EQ(first->SWF, nullptr);
                              EXPECT_EQ(first->findChild<TShockwaveFlash*>(), nullptr);
                              EXPECT_FALSE(first->Timer1->isActive());
                              EXPECT_EQ(FRMswf, nullptr);
                          });
    FRMAtividades->Carregar_animacao(baseDir() + u"\\atividades\\mat\\adicao.swf"_s);
    windowtest::flushDeferredDeletes();
    EXPECT_TRUE(first.isNull());

    // Built directly and never shown, to see the state the constructor alone leaves: interval set,
    // timer idle, no movie.
    auto* fresh = new TFRMswf(FRMAtividades);
    EXPECT_FALSE(fresh->Timer1->isActive());
    EXPECT_EQ(fresh->Timer1->interval(), 20);
    EXPECT_EQ(fresh->SWF->Movie(), QString());
    delete fresh;

    bool secondOpened = false;
    windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                          [&] {
                              secondOpened = true;
                              EXPECT_TRUE(FRMswf->Timer1->isActive());
                              FRMswf->close();
                          });
    FRMAtividades->Carregar_animacao(baseDir() + u"\\atividades\\mat\\tab5.swf"_s);
    EXPECT_TRUE(secondOpened);
}

// The window fills the work area; the bar along the bottom keeps 41 pixels at every size and the
// movie takes the rest, inside the panel's bevel.
TEST_F(Player, BottomBarStays41PixelsAtAnySize) {
    auto* player = new TFRMswf(FRMAtividades);
    EXPECT_EQ(player->windowTitle(), QString());
    EXPECT_TRUE(player->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(player->BorderStyle(), TForm::bsDialog);
    player->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(player));
    const QRect area = player->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(player->frameGeometry()))
        << "frame outside the work area: " << player->frameGeometry().x() << "," << player->frameGeometry().y()
        << " " << player->frameGeometry().width() << "x" << player->frameGeometry().height() << " in "
        << area.width() << "x" << area.height();
    // width() and height() leave out the window frame, hence the slack: a 1920x1080 work area asks
    // for at least 1900x1020.
    EXPECT_GE(player->width(), area.width() - 20);
    EXPECT_GE(player->height(), area.height() - 60);

    // Expected places come from the window's actual size, not the requested one. At 640x480 the
    // bar is 640x41 at y 439, the panel 640x439, and the movie 638x437 starting at (1, 1).
    auto checkLayout = [player] {
        const QRect client = player->rect();
        EXPECT_EQ(player->p2->geometry(), QRect(0, client.height() - 41, client.width(), 41));
        EXPECT_EQ(player->p1->geometry(), QRect(0, 0, client.width(), client.height() - 41));
        EXPECT_EQ(player->SWF->geometry(), player->p1->rect().adjusted(1, 1, -1, -1));
        EXPECT_EQ(player->p2->children().size(), 0) << "the bar stays empty";
    };
    checkLayout();
    for (const QSize size : {QSize(1024, 633), QSize(640, 480), QSize(1280, 1024), QSize(300, 200)}) {
        SCOPED_TRACE(size.width());
        // The window starts maximized, and that state is cleared so that resize() can take effect.
        // The short wait afterwards lets the resize events reach the layout.
        player->setWindowState(Qt::WindowNoState);
        player->resize(size);
        QTest::qWait(20);
        checkLayout();
    }
    delete player;
}

} // namespace
