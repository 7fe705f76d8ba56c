// The year menu's timer keeps the discipline menu and the activity list at its top-left corner.

#include "windows/menufixture.h"

#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "support/eventually.h"
#include "support/printers.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"

#include <QEvent>

#include <gtest/gtest.h>

#include <string>

using namespace Qt::StringLiterals;

namespace {

// Counts paints and notes the order in which watched windows were moved.
class WindowWatch : public QObject {
public:
    // The tag is the letter that stands for this window in moves. Qt drops the filter when the
    // watcher is destroyed, so a local watcher needs no clean-up.
    void watch(QWidget* window, char tag) {
        m_tags[window] = tag;
        window->installEventFilter(this);
    }
    // Holds each tag once, in the order of the windows' first moves: "DA" means D moved before A,
    // however often either moved.
    std::string moves;
    // One total over all watched windows; a test may reset it to count from a given moment.
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Move && moves.find(m_tags[watched]) == std::string::npos)
            moves += m_tags[watched];
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so watching does not change how the windows behave.
        return false;
    }

private:
    QHash<QObject*, char> m_tags;
};

// Runs its checks while the menus are open, inside callbacks, with the main window at a known
// place.
class Alignment : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Plain); }

    void SetUp() override {
        FRMmain = new TFRMmain;
        ASSERT_TRUE(menutest::activate(FRMmain));
        // Moves the main window to a known corner away from the origin, then waits, because the
        // window system may apply a move late.
        FRMmain->move(60, 40);
        ASSERT_EVENTUALLY_EQ(FRMmain->pos(), QPoint(60, 40), 5000);
    }
    void TearDown() override { delete FRMmain; }

    // Opens the discipline menu for year 3 and runs `inside` while it is open; then closes it.
    void withDisciplineMenu(const std::function<void()>& inside) {
        // Registered before the clicks because the tests expect the callback to have finished when
        // this function returns: they read their ran flag straight afterwards.
        menutest::whenReady([] { return menutest::shownAndActive(FRMfundI); },
                            [inside] {
                                inside();
                                // The callback may have closed the menu itself, in which case
                                // there is nothing left to send to.
                                if (FRMfundI)
                                    menutest::send(FRMfundI->SWFvoltar, u"Voltar"_s, {});
                            });
        menutest::click(FRMmain->SwFef2);
        menutest::click(FRMmain->SwFef2);
    }

    // Read afresh at each call, so expected positions follow the main window wherever it really
    // is.
    static QPoint mainCorner() { return QPoint(FRMmain->Left(), FRMmain->Top()); }
    static QPoint corner(TForm* form) { return QPoint(form->Left(), form->Top()); }

    menutest::Collection collection;
    menutest::DialogCapture dialogs;
};

TEST_F(Alignment, AChildMovedAwayComesBackAtTheNextTickKeepingItsSize) {
    struct Row {
        const char* name;
        QPoint offset;
    };
    // Each axis is shifted alone and then both together, so a tick that looked at only one
    // coordinate would be caught. With the corner at (60, 40), "left only" puts the menu at (35,
    // 40).
    const Row rows[] = {
        {"top only", QPoint(0, 37)},
        {"left only", QPoint(-25, 0)},
        {"both", QPoint(80, 90)},
    };
    // The checks live in a callback; without this flag the test would pass if the menu never
    // opened.
    bool ran = false;
    withDisciplineMenu([&] {
        ran = true;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            const QSize size = FRMfundI->size();
            FRMfundI->move(mainCorner() + row.offset);
            // The move must have arrived before the tick, or the tick would find the menu still in
            // place and do nothing.
            ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner() + row.offset, 5000);
            // Calls the handler directly, so the three rows need not wait for the timer.
            FRMmain->Timer1Timer(FRMmain->Timer1);
            ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner(), 5000);
            EXPECT_EQ(FRMfundI->size(), size);
        }
        // The real timer does the same within its 2000 ms period.
        EXPECT_TRUE(FRMmain->Timer1->isActive());
        FRMfundI->move(mainCorner() + QPoint(50, 50));
        // 4000 ms is two timer periods, which leaves room for a tick that has just passed.
        ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner(), 4000);
    });
    EXPECT_TRUE(ran);
}

TEST_F(Alignment, BothChildrenAreAlignedInOneTickDisciplineMenuFirst) {
    bool ran = false;
    withDisciplineMenu([&] {
        // Nested one level deeper: the activity list opens from the discipline menu, and its
        // callback must be registered before the clicks on SWFmat below.
        menutest::whenReady([] { return menutest::shownAndActive(FRMAtividades); },
                            [&] {
                                ran = true;
                                FRMfundI->move(mainCorner() + QPoint(30, 20));
                                FRMAtividades->move(mainCorner() + QPoint(70, 10));
                                ASSERT_EVENTUALLY_EQ(corner(FRMAtividades), mainCorner() + QPoint(70, 10), 5000);
                                ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner() + QPoint(30, 20), 5000);
                                // Created only after both displacements have arrived, so the order
                                // it records comes from the tick alone.
                                WindowWatch watch;
                                watch.watch(FRMfundI, 'D');
                                watch.watch(FRMAtividades, 'A');
                                FRMmain->Timer1Timer(FRMmain->Timer1);
                                ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner(), 5000);
                                ASSERT_EVENTUALLY_EQ(corner(FRMAtividades), mainCorner(), 5000);
                                EXPECT_EQ(watch.moves, "DA");
                                // Closes the list first, so that the outer callback can go on to
                                // close the discipline menu.
                                menutest::send(FRMAtividades->SWFsair, u"Voltar"_s, {});
                            });
        menutest::click(FRMfundI->SWFmat);
        menutest::click(FRMfundI->SWFmat);
    });
    EXPECT_TRUE(ran);
}

TEST_F(Alignment, ATickWithNothingMovedChangesAndPaintsNothing) {
    bool ran = false;
    withDisciplineMenu([&] {
        ran = true;
        // A first tick and a short wait settle any initial misalignment and pending paints, which
        // would otherwise be counted below.
        FRMmain->Timer1Timer(FRMmain->Timer1);
        ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner(), 5000);
        QTest::qWait(50);
        WindowWatch watch;
        watch.watch(FRMmain, 'M');
        watch.watch(FRMfundI, 'D');
        FRMmain->Timer1Timer(FRMmain->Timer1);
        QTest::qWait(50);
        EXPECT_EQ(watch.moves, "");
        EXPECT_EQ(watch.paints, 0);

        // A moved child makes the tick repaint both windows at once.
        FRMfundI->move(mainCorner() + QPoint(10, 10));
        ASSERT_EVENTUALLY_EQ(corner(FRMfundI), mainCorner() + QPoint(10, 10), 5000);
        QTest::qWait(50);
        // Discards the paints caused by moving the menu away.
        watch.paints = 0;
        FRMmain->Timer1Timer(FRMmain->Timer1);
        // Checked without running the event loop in between, so the paints must have happened
        // inside the tick. Two is the least for one paint in each of the two watched windows.
        EXPECT_GE(watch.paints, 2);
    });
    EXPECT_TRUE(ran);
}

} // namespace
