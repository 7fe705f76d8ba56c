// Fingers on touch screens and interactive boards: taps delivered as a touch screen's, through
// the system's own routing to whatever lies under the finger, on the real windows and the real
// movie engine. A tap on a tile enters it as a click does and a second tap confirms it; a tap on
// OK, Voltar or Sair sends its command; a double tap on a list row opens it; a tap in an activity
// reaches the movie as a press.

#include "windows/sampleyearmenu.h"

#include "classlib/tshape.h"
#include "movie/shockwaveflash.h"
#include "support/eventually.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "swfwriter/samplemovies.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"
#include "windows/listrows.h"

#include <QPointingDevice>
#include <QScopeGuard>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 60000;

QPointingDevice* touchScreen() {
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

// A finger down at `at` in the window, and up again. What the finger's press does runs before the
// press returns, a modal window included; a screen's finger comes up meanwhile, so a test whose
// press opens a window lifts the finger from inside that window's loop (liftFinger), where a real
// release would arrive. Left down, the touch point would still be held by the first window when
// the next tap comes, and Qt would send that tap's release nowhere.
void fingerDown(QWidget* window, QPoint at) {
    QWindow* handle = window->windowHandle();
    QTest::touchEvent(handle, touchScreen()).press(0, at, handle).commit();
}

void fingerUp(QWidget* window, QPoint at) {
    QWindow* handle = window->windowHandle();
    QTest::touchEvent(handle, touchScreen()).release(0, at, handle).commit();
    QCoreApplication::processEvents();
}

// A quick tap whose press opens no modal window.
void tapAt(QWidget* window, QPoint at) {
    fingerDown(window, at);
    fingerUp(window, at);
}

// A tap on the middle of a movie, once it is on the screen.
void tap(TShockwaveFlash* control) {
    ASSERT_TRUE(movietest::movieOnScreen(control)) << control->objectName().toStdString();
    QWidget* window = control->window();
    tapAt(window, control->mapTo(window, control->rect().center()));
}

using TouchWalk = menutest::SampleYearMenu;

TEST_F(TouchWalk, TapsChooseAndConfirmTilesPressButtonsOpenRowsAndReachTheActivity) {
    bool disciplineChosen = false;
    bool rowOpened = false;
    bool pressReachedTheMovie = false;
    bool listClosed = false;
    bool disciplineClosed = false;

    // The finger whose second tap on a row opened the player, until it comes up.
    std::function<void()> liftFinger;
    auto lift = [&] {
        if (auto up = std::exchange(liftFinger, nullptr))
            up();
    };

    // The player: a tap on the activity is a press its movie sees.
    auto inPlayer = [&] {
        const auto close = qScopeGuard([] { FRMswf->close(); });
        rowOpened = true;
        lift();
        TShockwaveFlash* movie = FRMswf->SWF;
        ASSERT_TRUE(movietest::movieOnScreen(movie));
        QSignalSpy commands(movie, &TShockwaveFlash::OnFSCommand);
        movie->setMovie(m_dir.path() + u"/botao-toque.swf"_s);
        // The row's movie may still be the one on the screen for a moment.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QVariantMap state = movietest::playerState(movie);
                return state.value(u"shown"_s).toBool() &&
                       state.value(u"url"_s).toString().endsWith(u"botao-toque.swf"_s);
            },
            loadTimeoutMs));
        tap(movie);
        // The command may have come while the tap was being delivered, before any wait here.
        pressReachedTheMovie = QTest::qWaitFor([&] { return !commands.isEmpty(); }, 10000) &&
                               commands.first().at(1).toString() == u"tocou"_s;
    };
    // The list: a double tap on a row, then a tap on Voltar.
    auto inList = [&] {
        const int row = listtest::firstPlayableMovieRow();
        ASSERT_GE(row, 0);
        lancador::DataGrid* grid = FRMAtividades->DBGrid1;
        const QRect cell = grid->visualRect(FRMAtividades->DataSource1->index(row, 2));
        const QPoint at = grid->viewport()->mapTo(FRMAtividades, cell.center());
        menutest::whenReady([] { return FRMswf && FRMswf->isVisible(); }, inPlayer, loadTimeoutMs);
        tapAt(FRMAtividades, at);
        QTest::qWait(120);
        liftFinger = [at] {
            fingerUp(FRMAtividades, at);
        };
        fingerDown(FRMAtividades, at);
        lift();
        // Back here once the player has closed, or at once when the double tap opened nothing.
        if (!rowOpened)
            QTest::qWait(3000);
        tap(FRMAtividades->SWFsair);
        listClosed = QTest::qWaitFor([] { return FRMAtividades == nullptr; }, loadTimeoutMs);
    };
    menutest::whenReady(
        [] { return menutest::shownAndActive(FRMfundI); },
        [&] {
            menutest::whenReady([] { return menutest::shownAndActive(FRMAtividades); }, inList, loadTimeoutMs * 3);
            tap(FRMfundI->SWFmat);
            disciplineChosen = QTest::qWaitFor([] { return FRMfundI->Shape1->PenColor() == 255; }, loadTimeoutMs);
            if (!disciplineChosen)
                return;
            tap(FRMfundI->SWFok);
            if (!FRMfundI)
                return;
            // The list opens from the OK's command and is walked above; back here once it closed.
            if (!QTest::qWaitFor([&] { return listClosed; }, loadTimeoutMs * 3))
                return;
            tap(FRMfundI->SWFvoltar);
            disciplineClosed = QTest::qWaitFor([] { return FRMfundI == nullptr; }, loadTimeoutMs);
        },
        loadTimeoutMs * 3);

    ASSERT_TRUE(swf::writeFile(m_dir.path() + u"/botao-toque.swf"_s,
                               swf::buttonMovie(u"Toque"_s, u"tocou"_s, QString(), 400, 300)));
    // The year tile: the first tap chooses it, the second confirms it.
    tap(FRMmain->SwFef2);
    ASSERT_TRUE(QTest::qWaitFor([] { return FRMmain->Shape3->PenColor() == 255; }, loadTimeoutMs))
        << "the first tap did not choose the tile";
    // A person's second tap comes a moment later; the page has let go of the first by then.
    QTest::qWait(500);
    tap(FRMmain->SwFef2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disciplineClosed; }, loadTimeoutMs * 6));

    EXPECT_EQ(CurrentSerie, u"3A"_s);
    EXPECT_TRUE(disciplineChosen);
    EXPECT_EQ(CurrentDiscipline, u"Matemática"_s);
    EXPECT_TRUE(rowOpened) << "the double tap on a row opened no player";
    EXPECT_TRUE(pressReachedTheMovie);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(disciplineClosed);
    EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.value(0).text.toStdString();

    // Sair ends the program: the year menu closes.
    tap(FRMmain->SWFsair);
    EXPECT_TRUE(QTest::qWaitFor([] { return !FRMmain->isVisible(); }, loadTimeoutMs));
}

} // namespace
