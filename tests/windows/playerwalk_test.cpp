// The whole road of one activity on the real movie engine, in the sample collection: year,
// discipline, the activity list, a real double-click on a movie row, its first frame on screen in
// the player, close, back, back, and the exit movie. The menus' movies are entered and pressed
// through the events their clicks raise once each is on screen; the menus' own tests click them.
//
// With LANCADOR_SCREENSHOT_DIR set, pictures of the list and the player are saved there.

#include "classlib/tshape.h"
#include "movie/shockwaveflash.h"
#include "sample/samplecollection.h"
#include "support/moviewait.h"
#include "support/printers.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"
#include "windows/frmswf.h"
#include "windows/listrows.h"
#include "windows/sampleyearmenu.h"
#include "windows/windowfixture.h"

#include <QApplication>
#include <QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int loadTimeoutMs = 60000;

using movietest::movieOnScreen;

// The focus entry a click on a tile raises, once the tile's movie is on screen.
void enterTile(TShockwaveFlash* control) {
    ASSERT_TRUE(movieOnScreen(control)) << control->objectName().toStdString();
    control->movieEntered();
}

// The command a button movie sends when pressed, once the button is on screen.
void pressButton(TShockwaveFlash* control, const QString& command) {
    ASSERT_TRUE(movieOnScreen(control)) << control->objectName().toStdString();
    control->movieSentCommand(command, QString());
}

bool shownAndActive(QWidget* window) {
    return window && window->isVisible() && window->isActiveWindow();
}

void screenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("LANCADOR_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    const QRect r = window->frameGeometry();
    window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(dir + u'/' + name);
}

class RealEngineRoad : public menutest::SampleYearMenu {
protected:
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Ruffle); }
};

TEST_F(RealEngineRoad, YearDisciplineListMovieAndBackToSair) {
    QString played;
    bool firstFrameShown = false;
    bool playerClosed = false;
    bool listClosed = false;
    bool disciplineClosed = false;
    int players = 0;

    // The player: its movie's first frame on screen, then the close box.
    auto inPlayer = [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            players += qobject_cast<TFRMswf*>(w) != nullptr;
        played = FRMswf->SWF->Movie();
        firstFrameShown = movieOnScreen(FRMswf->SWF);
        screenshot(FRMswf, u"player.png"_s);
        FRMswf->close();
    };
    // The list: a double-click on a movie row, then back.
    auto inList = [&] {
        ASSERT_TRUE(movieOnScreen(FRMAtividades->SWFsair));
        ASSERT_TRUE(movieOnScreen(FRMAtividades->SWF1));
        screenshot(FRMAtividades, u"activity-list.png"_s);
        const int row = listtest::firstPlayableMovieRow();
        ASSERT_GE(row, 0) << "the sample lists no movie for this year and discipline";
        windowtest::whenReady([] { return shownAndActive(FRMswf); }, inPlayer, loadTimeoutMs);
        lancador::DataGrid* grid = FRMAtividades->DBGrid1;
        grid->scrollTo(FRMAtividades->DataSource1->index(row, 2));
        const QRect cell = grid->visualRect(FRMAtividades->DataSource1->index(row, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        ASSERT_EQ(FRMAtividades->cdxtb->currentRow(), row);
        const QString expected = FRMmain->BaseDir + FRMAtividades->cdxtb->fieldAsText(u"caminho");
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Back here only once the player has closed.
        playerClosed = FRMswf == nullptr;
        EXPECT_EQ(played, expected);
        pressButton(FRMAtividades->SWFsair, u"Voltar"_s);
        listClosed = QTest::qWaitFor([] { return FRMAtividades == nullptr; }, loadTimeoutMs);
    };
    windowtest::whenReady(
        [] { return shownAndActive(FRMfundI); },
        [&] {
            windowtest::whenReady([] { return shownAndActive(FRMAtividades); }, inList, loadTimeoutMs * 3);
            enterTile(FRMfundI->SWFmat);
            ASSERT_TRUE(QTest::qWaitFor([] { return FRMfundI->Shape1->PenColor() == 255; }, loadTimeoutMs));
            enterTile(FRMfundI->SWFmat);
            if (!FRMfundI)
                return;
            pressButton(FRMfundI->SWFvoltar, u"Voltar"_s);
            disciplineClosed = QTest::qWaitFor([] { return FRMfundI == nullptr; }, loadTimeoutMs);
        },
        loadTimeoutMs * 3);

    enterTile(FRMmain->SwFef2);
    ASSERT_TRUE(QTest::qWaitFor([] { return FRMmain->Shape3->PenColor() == 255; }, loadTimeoutMs));
    enterTile(FRMmain->SwFef2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disciplineClosed; }, loadTimeoutMs * 6));

    EXPECT_EQ(CurrentSerie, u"3A"_s);
    EXPECT_EQ(CurrentDiscipline, u"Matemática"_s);
    EXPECT_EQ(players, 1);
    EXPECT_TRUE(firstFrameShown) << played.toStdString();
    EXPECT_TRUE(playerClosed);
    EXPECT_TRUE(listClosed);
    EXPECT_TRUE(dialogs.dialogs.isEmpty()) << dialogs.dialogs.value(0).text.toStdString();

    // "Sair" ends the program: the year menu closes.
    pressButton(FRMmain->SWFsair, u"Sair"_s);
    EXPECT_TRUE(QTest::qWaitFor([] { return !FRMmain->isVisible(); }, loadTimeoutMs));
}

} // namespace
