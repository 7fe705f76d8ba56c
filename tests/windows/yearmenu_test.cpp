// The year menu driven by real clicks on its tiles (plain movie engine: the window logic is what
// is checked here), with the discipline menu opened modally above it.

#include "windows/menufixture.h"

#include "classlib/tshape.h"
#include "movie/movieengine.h"
#include "movie/shockwaveflash.h"
#include "support/printers.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmmain.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Closes every discipline menu that opens, through its back movie, and notes what it saw.
class DisciplineMenuResponder {
public:
    // Snapshot of the year menu taken while a discipline menu is open above it. The flags start
    // false, so one that is never filled in fails the expectation that reads it.
    struct Visit {
        QString serie;
        QString caption;
        bool yearTilesHidden = false;
        bool yearTilesEmpty = false;
        bool logoEmpty = false;
        bool buttonsKept = false;
        bool timerRunning = false;
    };

    // Opening the discipline menu blocks the click or command that caused it, so the test body
    // cannot act on it. The timer still fires inside the menu's modal loop and closes it from
    // there. A responder must therefore exist before any event that may open the menu.
    DisciplineMenuResponder() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { poll(); });
        m_timer.start();
    }

    std::vector<Visit> visits;

private:
    // Ticks that find no active discipline menu do nothing. Otherwise everything is read first and
    // the back command is sent last, because that command closes the window being read.
    void poll() {
        if (!menutest::shownAndActive(FRMfundI))
            return;
        TFRMmain* m = FRMmain;
        Visit visit;
        visit.serie = CurrentSerie;
        visit.caption = FRMfundI->windowTitle();
        // The two tile flags start true and are narrowed by each tile, so a single tile still
        // shown, or still holding a movie, turns its flag false for the whole visit.
        visit.yearTilesHidden = true;
        visit.yearTilesEmpty = true;
        for (TShockwaveFlash* tile : {m->SWFinf, m->SWFef1, m->SwFef2, m->swftem, m->swfcd}) {
            visit.yearTilesHidden = visit.yearTilesHidden && tile->isHidden();
            visit.yearTilesEmpty = visit.yearTilesEmpty && tile->Movie().isEmpty();
        }
        // Two facts in one flag: the logo has lost its movie, yet its control is still visible,
        // unlike the year tiles, which are hidden as well.
        visit.logoEmpty = m->SWF1->Movie().isEmpty() && m->SWF1->isVisible();
        visit.buttonsKept = m->SWFok->isVisible() && m->SWFsair->isVisible() && !m->SWFok->Movie().isEmpty() &&
                            !m->SWFsair->Movie().isEmpty();
        visit.timerRunning = m->Timer1->isActive();
        visits.push_back(visit);
        menutest::send(FRMfundI->SWFvoltar, u"Voltar"_s, {});
    }

    QTimer m_timer;
};

class YearMenu : public ::testing::Test {
protected:
    // The engine kind is chosen once, before the first test creates a window with movie controls
    // in it.
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Plain); }

    // CurrentSerie and the selection counters are not part of the window object and keep their
    // values when it is deleted. They are cleared before the new window is built, so no test
    // starts with the choice of the one before.
    void SetUp() override {
        CurrentSerie.clear();
        TFRMmain::SelectionCounters.clearRange(1, 10);
        FRMmain = new TFRMmain;
        ASSERT_TRUE(menutest::activate(FRMmain));
    }

    void TearDown() override { delete FRMmain; }

    // Years run from 1 to 5 and are not checked: year 3 gives index 2, the SwFef2 tile.
    TShockwaveFlash* tile(int year) const {
        TShockwaveFlash* tiles[] = {FRMmain->SWFinf, FRMmain->SWFef1, FRMmain->SwFef2, FRMmain->swftem,
                                    FRMmain->swfcd};
        return tiles[year - 1];
    }

    // "R" for a red frame and "." for a black one, years 1 to 5.
    static std::string frames() {
        // Shape4 is not among the frames, so years 4 and 5 read Shape5 and Shape6. A pen colour
        // that is neither 255 nor 0 gives "?", which matches no expected text.
        std::string text;
        for (TShape* frame : {FRMmain->Shape1, FRMmain->Shape2, FRMmain->Shape3, FRMmain->Shape5, FRMmain->Shape6})
            text += frame->PenColor() == 255 ? 'R' : frame->PenColor() == 0 ? '.' : '?';
        return text;
    }

    static std::string counters() {
        // Slot 1 comes first, so "0100000000" means that only slot 2 holds a 1.
        std::string text;
        for (int k = 1; k <= 10; ++k)
            text += std::to_string(TFRMmain::SelectionCounters.at(k));
        return text;
    }

    // "1".."5" clicks that year's tile; "OK" is the OK movie's command.
    void play(const std::vector<std::string>& events) {
        for (const std::string& event : events) {
            if (event == "OK") {
                menutest::send(FRMmain->SWFok, QString(), QString());
            } else {
                // A click that confirms returns only after the responder has closed the discipline
                // menu, so the focus is checked with the year menu back in control.
                menutest::click(tile(std::stoi(event)));
                EXPECT_EQ(FRMmain->focusWidget(), FRMmain->P1) << "after entering tile " << event;
            }
            // Checked after every event and not just at the end, so a counter that passes 1 midway
            // is caught even if a later event clears it.
            for (int k = 1; k <= 10; ++k)
                EXPECT_LE(TFRMmain::SelectionCounters.at(k), 1) << "slot " << k << " after " << event;
        }
    }

    // Fixture members are built before SetUp and destroyed after TearDown, so the folder and the
    // dialog capture outlive the window that uses them.
    menutest::Collection collection;
    menutest::DialogCapture dialogs;
};

// One sequence of events and the state it must leave: frames and counters as the helpers spell
// them, and the number of message boxes shown on the way.
struct ProtocolRow {
    const char* name;
    std::vector<std::string> events;
    const char* frames;
    const char* counters;
    std::vector<QString> confirmed; // CurrentSerie at each discipline menu that opened
    int messages;
};

TEST_F(YearMenu, TileSelectionProtocol) {
    // In "1", "2", "1" each click moves the selection, so slot 1 ends at 1 and nothing is
    // confirmed. In "2", "2", "OK" the second click confirms and clears the counters, but the
    // frame stays red, and OK goes by that choice: 2A is confirmed twice.
    const std::vector<ProtocolRow> rows = {
        {"A A confirms A", {"1", "1"}, "R....", "0000000000", {u"1A"_s}, 0},
        {"A B A confirms nothing, A selected", {"1", "2", "1"}, "R....", "1000000000", {}, 0},
        {"A then OK confirms A", {"4", "OK"}, "...R.", "0000000000", {u"4A"_s}, 0},
        {"OK alone asks for a choice", {"OK"}, ".....", "0000000000", {}, 1},
        {"B B, back, OK reopens B", {"2", "2", "OK"}, ".R...", "0000000000", {u"2A"_s, u"2A"_s}, 0},
        {"B B, back, one click only selects", {"2", "2", "2"}, ".R...", "0100000000", {u"2A"_s}, 0},
        {"3 3", {"3", "3"}, "..R..", "0000000000", {u"3A"_s}, 0},
        {"5 5 (slot 6)", {"5", "5"}, "....R", "0000000000", {u"5A"_s}, 0},
        {"5 4 4", {"5", "4", "4"}, "...R.", "0000000000", {u"4A"_s}, 0},
    };
    // Each row needs an untouched window, so the fixture is torn down and set up by hand. The last
    // window is left for the framework's own TearDown.
    for (const ProtocolRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        dialogs.dialogs.clear();
        SetUp();
        DisciplineMenuResponder responder;
        play(row.events);
        EXPECT_EQ(frames(), row.frames);
        EXPECT_EQ(counters(), row.counters);
        std::vector<QString> confirmed;
        for (const auto& visit : responder.visits)
            confirmed.push_back(visit.serie);
        EXPECT_EQ(confirmed, row.confirmed);
        // The texts are compared exactly, including the two spaces that end the message.
        ASSERT_EQ(dialogs.dialogs.size(), row.messages);
        for (const TApplication::Dialog& dialog : dialogs.dialogs) {
            EXPECT_EQ(dialog.text, u"Selecione uma das opções.  "_s);
            EXPECT_EQ(dialog.caption, u"Atenção"_s);
            EXPECT_EQ(dialog.flags, 48);
        }
        // back() on an empty vector is undefined, so rows that confirm nothing skip this check.
        if (!row.confirmed.empty()) {
            EXPECT_EQ(CurrentSerie, row.confirmed.back());
        }
        EXPECT_EQ(FRMfundI, nullptr);
    }
}

TEST_F(YearMenu, ConfirmWithdrawsTheMenuWhileTheDisciplineMenuIsOpenAndShowsItAfter) {
    EXPECT_TRUE(CurrentSerie.isEmpty());
    EXPECT_FALSE(FRMmain->Timer1->isActive());
    DisciplineMenuResponder responder;
    play({"2", "OK"});
    // A fatal check, because the next line reads the first visit.
    ASSERT_EQ(responder.visits.size(), 1u);
    const auto& visit = responder.visits[0];
    EXPECT_EQ(visit.caption, u"2º Ano - Fundamental I"_s);
    EXPECT_TRUE(visit.yearTilesHidden);
    EXPECT_TRUE(visit.yearTilesEmpty) << "withdrawn tiles hold no movie";
    EXPECT_TRUE(visit.logoEmpty);
    EXPECT_TRUE(visit.buttonsKept);
    EXPECT_TRUE(visit.timerRunning);

    // From here on the discipline menu has closed: the timer has stopped and each control must
    // have its movie back.
    EXPECT_FALSE(FRMmain->Timer1->isActive());
    const QString config = FRMmain->ConfigDir;
    // The comparison is case sensitive, so the mixed spelling of these names, such as 1ano.swf and
    // 3ANO.swf, matters.
    const std::pair<TShockwaveFlash*, QString> movies[] = {
        {FRMmain->SWF1, u"logo.swf"_s},   {FRMmain->SWFinf, u"1ano.swf"_s},  {FRMmain->SWFef1, u"2ano.swf"_s},
        {FRMmain->SwFef2, u"3ANO.swf"_s}, {FRMmain->swftem, u"4ANO.swf"_s},  {FRMmain->swfcd, u"5ANO.swf"_s},
        {FRMmain->SWFok, u"Ok.swf"_s},    {FRMmain->SWFsair, u"Sair.swf"_s},
    };
    for (const auto& [control, file] : movies) {
        EXPECT_EQ(control->Movie(), config + file);
        EXPECT_TRUE(control->isVisible()) << control->objectName().toStdString();
    }
}

TEST_F(YearMenu, AnyOkCommandConfirms) {
    DisciplineMenuResponder responder;
    // One click selects year 3 without opening anything. The four commands that follow each open
    // the menu, so the selection has to survive every return from it.
    play({"3"});
    const QString commands[] = {QString(), u"ok"_s, u"Voltar"_s, u"qualquer coisa"_s};
    for (const QString& command : commands)
        menutest::send(FRMmain->SWFok, command, u"args"_s);
    EXPECT_EQ(responder.visits.size(), std::size(commands));
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

TEST_F(YearMenu, OnlyTheExactSairCommandClosesTheWindow) {
    // Wrong case, a trailing space, an empty command and another button's command must all leave
    // the window open. The exact command comes last because it closes the window; its arguments
    // make no difference.
    for (const QString& command : {u"sair"_s, u"SAIR"_s, u"Sair "_s, QString(), u"Voltar"_s}) {
        menutest::send(FRMmain->SWFsair, command, {});
        EXPECT_TRUE(FRMmain->isVisible()) << command.toStdString();
    }
    menutest::send(FRMmain->SWFsair, u"Sair"_s, u"anything"_s);
    EXPECT_FALSE(FRMmain->isVisible());
}

TEST_F(YearMenu, LayoutFollowsTheDesign) {
    EXPECT_EQ(FRMmain->size(), QSize(790, 536));
    EXPECT_EQ(FRMmain->P1->geometry(), QRect(54, 112, 690, 343));
    EXPECT_EQ(FRMmain->ScrollBox1->geometry(), QRect(3, 3, 684, 337));
    EXPECT_EQ(FRMmain->SWF1->geometry(), QRect(337, 11, 121, 69));
    EXPECT_EQ(FRMmain->SWFsair->geometry(), QRect(618, 487, 48, 23));
    EXPECT_EQ(FRMmain->SWFok->geometry(), QRect(689, 486, 48, 23));
    EXPECT_EQ(FRMmain->Shape3->geometry(), QRect(497, 5, 172, 145));
    EXPECT_EQ(FRMmain->swfcd->geometry(), QRect(383, 175, 161, 135));
    EXPECT_TRUE(FRMmain->btok->isHidden());
    EXPECT_EQ(FRMmain->Timer1->interval(), 2000);
    EXPECT_FALSE(FRMmain->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(FRMmain->windowFlags() & Qt::WindowMinimizeButtonHint);
    // Every caption fits its box in the fonts this system has.
    for (QLabel* label :
         {FRMmain->Label10, FRMmain->Label3, FRMmain->Label5, FRMmain->Label6, FRMmain->Label8, FRMmain->Label7}) {
        // Measured with the font each label really has, with two pixels of slack in both
        // directions.
        const QFontMetrics metrics(label->font());
        EXPECT_LE(metrics.horizontalAdvance(label->text()), label->width() + 2) << label->text().toStdString();
        EXPECT_LE(metrics.height(), label->height() + 2) << label->text().toStdString();
    }
    // It opens with nothing selected and the focus off the tiles.
    for (int year = 1; year <= 5; ++year)
        EXPECT_FALSE(tile(year)->hasFocus());
    EXPECT_EQ(frames(), ".....");
}

} // namespace
