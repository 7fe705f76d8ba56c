// The discipline menu: its layout per year, the choice of a discipline by real clicks, the
// activity list it opens, the back movie, and the colour key that lets the year menu show
// through.

#include "windows/menufixture.h"

#include "classlib/tshape.h"
#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "support/eventually.h"
#include "support/printers.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Shared ground for these tests. Each one starts with a fresh year menu and cleared selection
// globals, then either builds the discipline menu directly to inspect it or opens it through
// openFor as a user would. The members are constructed before SetUp and destroyed after TearDown,
// so the collection folder is current for the whole life of FRMmain.
class DisciplineMenu : public ::testing::Test {
protected:
    // The plain engine plays no movie content, so the tests supply the movies' commands themselves
    // through menutest::send.
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Plain); }

    // The serie, the discipline and the counters are globals that outlive the windows, so a value
    // left by an earlier test would change which click confirms. If activation fails, the test
    // body is skipped, but TearDown still deletes the window.
    void SetUp() override {
        CurrentSerie.clear();
        CurrentDiscipline.clear();
        TFRMfundI::SelectionCounters.clearRange(1, 10);
        FRMmain = new TFRMmain;
        ASSERT_TRUE(menutest::activate(FRMmain));
    }
    void TearDown() override { delete FRMmain; }

    // Confirms `year` in the year menu with two clicks and runs `inside` while the discipline
    // menu is open and active. The year menu's confirm returns once the menu has closed; a menu
    // left open is closed through its back movie.
    void openFor(int year, const std::function<void()>& inside) {
        // Indexed by year - 1, so year must lie between 1 and 5; year 4 picks swftem, for
        // instance.
        TShockwaveFlash* tiles[] = {FRMmain->SWFinf, FRMmain->SWFef1, FRMmain->SwFef2, FRMmain->swftem,
                                    FRMmain->swfcd};
        // Registered before the clicks, because the confirming click does not return until the
        // discipline menu has closed; anything placed after it would run too late.
        menutest::whenReady([] { return menutest::shownAndActive(FRMfundI); },
                            [inside] {
                                inside();
                                // Null when `inside` has already closed the menu itself. An ASSERT
                                // that fails in `inside` leaves just that function, so the menu is
                                // still closed here and the blocked click can return.
                                if (FRMfundI)
                                    menutest::send(FRMfundI->SWFvoltar, u"Voltar"_s, {});
                            });
        menutest::click(tiles[year - 1]);
        // The first click selects the year and the second, on the same tile, confirms it.
        menutest::click(tiles[year - 1]);
    }

    // One character for each discipline frame, in tile order: R for a red pen, a dot for black, a
    // question mark for another colour. With Matemática alone selected it gives "R.....". The menu
    // must be open, since the shapes are read through FRMfundI.
    static std::string frames() {
        std::string text;
        for (TShape* f : {FRMfundI->Shape1, FRMfundI->Shape2, FRMfundI->Shape3, FRMfundI->Shape4, FRMfundI->Shape5,
                          FRMfundI->Shape6})
            text += f->PenColor() == 255 ? 'R' : f->PenColor() == 0 ? '.' : '?';
        return text;
    }

    // Counters 1 to 10 written side by side, so a single selection of the first tile reads
    // "1000000000". The positions line up while each counter stays below 10.
    static std::string counters() {
        std::string text;
        for (int k = 1; k <= 10; ++k)
            text += std::to_string(TFRMfundI::SelectionCounters.at(k));
        return text;
    }

    menutest::Collection collection;
    menutest::DialogCapture dialogs;
};

// The menu is built but never shown, so the checks use isHidden, which reflects a control's own
// setting; isVisible would be false for every control here.
TEST_F(DisciplineMenu, CaptionAndTileLayoutFollowTheYear) {
    struct Row {
        QString serie;
        QString caption;
        bool english;
        int shape5, cie, l5, shape6, inf, l6;
    };
    // Without English, the fifth and sixth tiles close the gap: Shape5 goes from 263 to 157 and
    // Shape6 from 463 to 357, both 106 to the left. The labels move by their own amounts, L5 by
    // 107 and L6 by 111. The last two rows show that an empty or lower-case serie matches no year
    // and gets the general caption with the full layout.
    const Row rows[] = {
        {u"1A"_s, u"1º Ano - Fundamental I"_s, false, 157, 162, 202, 357, 362, 392},
        {u"2A"_s, u"2º Ano - Fundamental I"_s, false, 157, 162, 202, 357, 362, 392},
        {u"3A"_s, u"3º Ano - Fundamental I"_s, true, 263, 268, 309, 463, 468, 503},
        {u"4A"_s, u"4º Ano - Fundamental I"_s, true, 263, 268, 309, 463, 468, 503},
        {u"5A"_s, u"5º Ano - Fundamental I"_s, true, 263, 268, 309, 463, 468, 503},
        {QString(), u"Fundamental I"_s, true, 263, 268, 309, 463, 468, 503},
        {u"1a"_s, u"Fundamental I"_s, true, 263, 268, 309, 463, 468, 503},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.serie.toStdString());
        CurrentSerie = row.serie;
        // A non-zero start value, without which the check that creation clears the counters could
        // not fail.
        TFRMfundI::SelectionCounters.set(2, 1);
        // CurrentSerie has to be set by now, because caption and layout are settled during
        // construction.
        auto menu = std::make_unique<TFRMfundI>(FRMmain);
        EXPECT_EQ(menu->windowTitle(), row.caption);
        EXPECT_EQ(TFRMfundI::SelectionCounters.at(2), 0) << "creation clears the counters";
        EXPECT_EQ(!menu->SwFing->isHidden(), row.english);
        EXPECT_EQ(!menu->Shape4->isHidden(), row.english);
        EXPECT_EQ(!menu->L4->isHidden(), row.english);
        EXPECT_EQ(menu->Shape5->x(), row.shape5);
        EXPECT_EQ(menu->SwFcie->x(), row.cie);
        EXPECT_EQ(menu->L5->x(), row.l5);
        EXPECT_EQ(menu->Shape6->x(), row.shape6);
        EXPECT_EQ(menu->SwFinf->x(), row.inf);
        EXPECT_EQ(menu->L6->x(), row.l6);
        EXPECT_EQ(menu->L4->x(), 103);
        // The hidden English tile still gets its movie; every movie comes from the config folder.
        EXPECT_EQ(menu->SwFing->Movie(), FRMmain->ConfigDir + u"efing.swf"_s);
        EXPECT_EQ(menu->SWF1->Movie(), FRMmain->ConfigDir + u"logo.swf"_s);
        EXPECT_EQ(menu->SWFvoltar->Movie(), FRMmain->ConfigDir + u"Voltar.swf"_s);
        EXPECT_EQ(menu->SWFok->Movie(), FRMmain->ConfigDir + u"Ok.swf"_s);
        // Destroyed explicitly so that the next check can see the global pointer cleared, and
        // before the next row builds its own menu.
        menu.reset();
        EXPECT_EQ(FRMfundI, nullptr);
    }
}

TEST_F(DisciplineMenu, DesignGeometryFontsAndSettings) {
    CurrentSerie = u"3A"_s;
    // A local object with FRMmain as its parent: it is destroyed at the end of the test, before
    // TearDown deletes FRMmain, so the parent never deletes it a second time.
    TFRMfundI menu(FRMmain);
    EXPECT_EQ(menu.size(), QSize(790, 536));
    EXPECT_EQ(menu.P1->geometry(), QRect(62, 112, 689, 344));
    EXPECT_EQ(menu.SWFmat->geometry(), QRect(68, 15, 156, 116));
    EXPECT_EQ(menu.Swfesso->geometry(), QRect(464, 16, 156, 116));
    EXPECT_EQ(menu.SWFvoltar->geometry(), QRect(619, 490, 48, 23));
    EXPECT_EQ(menu.SWFok->geometry(), QRect(690, 490, 48, 23));
    EXPECT_EQ(menu.SWF1->geometry(), QRect(345, 11, 121, 69));
    EXPECT_EQ(menu.btok->geometry(), QRect(398, 462, 25, 25));
    EXPECT_TRUE(menu.btok->isHidden());
    EXPECT_EQ(menu.BorderStyle(), TForm::bsDialog);
    EXPECT_EQ(menu.Position(), TForm::poMainFormCenter);
    EXPECT_TRUE(menu.TransparentColor());
    // In hexadecimal this is 40FF00, with blue in the high byte and red in the low one: red 0,
    // green 255, blue 64. It is the same colour as the key in the show-through test below.
    EXPECT_EQ(menu.TransparentColorValue(), 4259584);
    for (TShockwaveFlash* c : {menu.SWFmat, menu.SwFport, menu.Swfesso, menu.SwFing, menu.SwFcie, menu.SwFinf,
                               menu.SWFok, menu.SWFvoltar}) {
        EXPECT_EQ(c->AllowScriptAccess(), u"always"_s);
        EXPECT_FALSE(c->Menu());
    }
    EXPECT_TRUE(menu.SWF1->Menu());
    for (QLabel* label : {menu.Label1, menu.Label2, menu.Label3, menu.L4, menu.L5, menu.L6}) {
        const QFontMetrics metrics(label->font());
        EXPECT_EQ(label->font().pixelSize(), 17);
        EXPECT_TRUE(label->font().bold());
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
        // The text must fit its label on one line, with two pixels of tolerance for differences in
        // font metrics.
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width() + 2) << label->text().toStdString();
    }
}

TEST_F(DisciplineMenu, ChoosingADisciplineStoresItAndOpensTheActivityList) {
    struct Row {
        const char* name;
        int year;
        // A function rather than a pointer, because the rows are built before any discipline menu
        // exists; FRMfundI is read once the menu is open.
        std::function<TShockwaveFlash*()> tile;
        QString discipline;
    };
    // Every tile is chosen once, and each in a year that shows it: Inglês needs year 3 or later.
    // Ciências is taken in year 1 to prove that the tile still works at its shifted position.
    const Row rows[] = {
        {"Matemática", 3, [] { return FRMfundI->SWFmat; }, u"Matemática"_s},
        {"Português", 1, [] { return FRMfundI->SwFport; }, u"Português"_s},
        {"Geografia/História stores ESSO", 2, [] { return FRMfundI->Swfesso; }, u"ESSO"_s},
        {"Inglês", 4, [] { return FRMfundI->SwFing; }, u"Inglês"_s},
        {"Ciências, moved in year 1", 1, [] { return FRMfundI->SwFcie; }, u"Ciências"_s},
        {"Informática", 5, [] { return FRMfundI->SwFinf; }, u"Informática"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A value no tile stores, so a choice that failed to write the discipline would be
        // noticed.
        CurrentDiscipline = u"stale"_s;
        QString seenInList;
        bool listModal = false;
        std::string framesAfter;
        bool logoReloaded = false;
        openFor(row.year, [&] {
            // Waiting for the list has to be arranged before the second click on the tile, which
            // blocks until the list closes.
            menutest::whenReady([] { return menutest::shownAndActive(FRMAtividades); },
                                [&] {
                                    seenInList = CurrentDiscipline;
                                    listModal =
                                        FRMAtividades->isModal() && FRMAtividades->parentWidget() == FRMfundI;
                                    logoReloaded = FRMmain->SWF1->Movie() == FRMmain->ConfigDir + u"logo.swf"_s;
                                    // Confirming has already reset the selection by the time the
                                    // list is up, so the next choice starts from nothing.
                                    EXPECT_EQ(counters(), "0000000000");
                                    menutest::send(FRMAtividades->SWFsair, u"Voltar"_s, {});
                                });
            menutest::click(row.tile());
            // After the first click the focus rests on the panel, not on the tile, so a second
            // click on the same tile counts as a new entry and can confirm.
            EXPECT_EQ(FRMfundI->focusWidget(), FRMfundI->P1);
            menutest::click(row.tile());
            framesAfter = frames();
        });
        EXPECT_EQ(seenInList, row.discipline);
        EXPECT_TRUE(listModal);
        EXPECT_TRUE(logoReloaded);
        EXPECT_EQ(framesAfter, "......") << "activation after the list closes paints the frames black";
        EXPECT_EQ(CurrentDiscipline, row.discipline) << "survives the menu's close";
        EXPECT_EQ(FRMAtividades, nullptr);
    }
}

TEST_F(DisciplineMenu, ProtocolInTheDisciplineMenu) {
    std::string afterABA, afterOkAlone, afterReturnAndOk;
    // These start values, like the true in englishEntered, all fail the checks at the end, so a
    // menu that never opened cannot pass the test.
    int messagesAfterOkAlone = -1, messagesAtEnd = -1;
    bool englishEntered = true;
    int listsOpened = 0;
    openFor(1, [&] {
        // The hidden English tile: a click where it would be reaches the panel, not the tile.
        menutest::clickAt(FRMfundI, FRMfundI->P1->mapTo(FRMfundI, FRMfundI->SwFing->geometry().center()));
        englishEntered = FRMfundI->Shape4->PenColor() != 0 || TFRMfundI::SelectionCounters.at(4) != 0;

        // OK reacts to a command of any text: "x" here and the empty string further down each
        // bring up the message, unlike the back movie, which compares its command exactly.
        menutest::send(FRMfundI->SWFok, u"x"_s, {});
        afterOkAlone = frames() + counters();
        messagesAfterOkAlone = static_cast<int>(dialogs.dialogs.size());

        // Choosing another tile resets the earlier one: the counters go 1000000000, 0100000000,
        // 1000000000. Were the first count kept, the third click would be Matemática's second and
        // would open the list.
        menutest::click(FRMfundI->SWFmat);
        menutest::click(FRMfundI->SwFport);
        menutest::click(FRMfundI->SWFmat);
        afterABA = frames() + counters();

        // Português twice, back from the list, then OK: nothing is selected any more.
        menutest::whenReady([] { return menutest::shownAndActive(FRMAtividades); },
                            [&] {
                                ++listsOpened;
                                menutest::send(FRMAtividades->SWFsair, u"Voltar"_s, {});
                            });
        menutest::click(FRMfundI->SwFport);
        menutest::click(FRMfundI->SwFport);
        menutest::send(FRMfundI->SWFok, QString(), {});
        afterReturnAndOk = frames() + counters();
        messagesAtEnd = static_cast<int>(dialogs.dialogs.size());
    });
    EXPECT_FALSE(englishEntered);
    EXPECT_EQ(afterOkAlone, "......0000000000");
    EXPECT_EQ(messagesAfterOkAlone, 1);
    EXPECT_EQ(afterABA, "R.....1000000000");
    EXPECT_EQ(listsOpened, 1);
    EXPECT_EQ(afterReturnAndOk, "......0000000000");
    EXPECT_EQ(messagesAtEnd, 2);
    for (const TApplication::Dialog& dialog : dialogs.dialogs) {
        EXPECT_EQ(dialog.text, u"Selecione uma das opções.  "_s);
        EXPECT_EQ(dialog.caption, u"Atenção"_s);
        EXPECT_EQ(dialog.flags, 48);
    }
    EXPECT_EQ(CurrentDiscipline, u"Português"_s);
}

TEST_F(DisciplineMenu, OnlyTheExactVoltarClosesAndClosingRestoresTheYearMenu) {
    bool stillOpen = false;
    bool tilesFreed = false, yearMenuBack = false, timerStopped = false, cleared = false;
    openFor(3, [&] {
        // A guarded pointer, which turns null if one of the wrong commands destroys the menu.
        QPointer<TFRMfundI> menu = FRMfundI;
        for (const QString& command : {u"voltar"_s, u"VOLTAR"_s, u"Voltar "_s, QString(), u"Sair"_s})
            menutest::send(FRMfundI->SWFvoltar, command, {});
        stillOpen = FRMfundI == menu && menu->isVisible();

        // Taken while the menu still exists, since its members can't be read once it has closed;
        // each pointer turns null when its tile is destroyed.
        const QPointer<TShockwaveFlash> tiles[] = {menu->SWFmat, menu->SwFport, menu->Swfesso,
                                                   menu->SwFing, menu->SwFcie,  menu->SwFinf};
        EXPECT_TRUE(FRMmain->SWFinf->isHidden());
        // The argument plays no part in closing. The menu is gone when this returns, so from here
        // on the checks use the guarded pointers and FRMmain.
        menutest::send(menu->SWFvoltar, u"Voltar"_s, u"ignored"_s);
        tilesFreed = std::all_of(std::begin(tiles), std::end(tiles), [](const auto& t) { return t.isNull(); });
        cleared = FRMfundI == nullptr;
        yearMenuBack = FRMmain->SWFinf->isVisible() && !FRMmain->SWFinf->Movie().isEmpty();
        timerStopped = !FRMmain->Timer1->isActive();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(tilesFreed);
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(yearMenuBack);
    EXPECT_TRUE(timerStopped);
    EXPECT_EQ(FRMmain->Shape3->PenColor(), 255) << "the confirmed year keeps its red frame";
}

TEST_F(DisciplineMenu, TheKeyColourLetsTheYearMenuShowThroughAndTakeTheClicks) {
    QImage shot;
    QRegion region;
    QRegion movies;
    openFor(4, [&] {
        // The tiles are children of the panel, so their rectangles are mapped to the menu's
        // coordinates, which are also those of the screenshot.
        for (TShockwaveFlash* control : FRMfundI->findChildren<TShockwaveFlash*>())
            movies += QRect(control->mapTo(FRMfundI, QPoint(0, 0)), control->size());
        // Called directly instead of waiting for a tick. It brings the menu over the year menu,
        // and the pixel comparison at the end relies on both windows sharing one origin.
        FRMmain->Timer1Timer(FRMmain->Timer1);
        ASSERT_EVENTUALLY_EQ(FRMfundI->pos(), FRMmain->pos(), 5000);
        // Gives the screen time to show the moved window before it is captured.
        QTest::qWait(100);
        region = FRMfundI->visibleRegion();
        const QRect frame = FRMfundI->geometry();
        // Grabs the screen rather than the widget, because only the screen holds what is seen
        // through the menu's holes.
        shot = FRMfundI->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    });
    // An ASSERT that fails inside the callback merely leaves the callback, so the image stays null
    // and the test stops here.
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(region.contains(QRect(62, 112, 689, 344)));
    EXPECT_TRUE(region.contains(QRect(345, 11, 121, 69)));
    EXPECT_FALSE(region.contains(QPoint(20, 20)));
    // No pixel of the key colour reaches the screen outside the movie controls (which the plain
    // engine leaves empty); the year menu's picture is seen instead.
    const QColor key(0, 255, 64);
    // Every third pixel in both directions is sampled: for a 790x536 capture that is 264 by 179
    // points, enough to find any sizeable patch of the key colour.
    int keyPixels = 0;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            if (shot.pixelColor(x, y) == key && !movies.contains(QPoint(x, y)))
                ++keyPixels;
    EXPECT_EQ(keyPixels, 0);
    // The label above the panel belongs to the year menu and shows through.
    const QImage menuShot = FRMmain->grab().toImage();
    // The point lies left of the panel, which begins at x = 62, so the capture must show there
    // what the year menu itself paints.
    EXPECT_EQ(shot.pixelColor(10, 300), menuShot.pixelColor(10, 300));
    if (qEnvironmentVariableIsSet("LANCADOR_SCREENSHOT_DIR"))
        shot.save(qEnvironmentVariable("LANCADOR_SCREENSHOT_DIR") + u"/discipline-menu.png"_s);
}

} // namespace
