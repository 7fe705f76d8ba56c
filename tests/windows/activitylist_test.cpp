/*
 * Drives the activity list window with real clicks and key strokes and checks what its grid,
 * search box, dialogs and player do. The fixture writes a catalogue file, creates the main window
 * and sets the current year and discipline; a list built after that picks these globals up. Apart
 * from the caption test, tests go through open(), which stores the window in the global
 * FRMAtividades that the helpers read. Data then runs from the file through the data set cdxtb and
 * the model DataSource1 to DBGrid1, so tests rewrite the file to see when it is read again.
 */
#include "catalogue/dataset.h"
#include "movie/shockwaveflash.h"
#include "support/printers.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"
#include "windows/frmatividades.h"
#include "windows/frmfundi.h"
#include "windows/frmswf.h"
#include "windows/windowfixture.h"

#include "support/listcatalogue.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QThread>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The third year's Mathematics, with the rows the launching cases need: a program that leaves a
// marker, a program that is missing, a program whose name would be a shell command, movies whose
// executavel is "s", "N" and empty.
std::vector<listtest::Activity> launchRows() {
    // Fixes the year, discipline, kind and category, so that the rows differ only in what
    // launching depends on.
    auto row = [](const char* code, const char* description, const QString& caminho, const QString& executavel,
                  int order) {
        return listtest::Activity{u"3A"_s,
                                  u"Matemática"_s,
                                  u"quiz"_s,
                                  QString::fromUtf8(code),
                                  QString::fromUtf8(description),
                                  u"Jogos"_s,
                                  caminho,
                                  executavel,
                                  order};
    };
    // Codes and order numbers both rise, so grid row n is entry n here: doubleClickRow(2) hits
    // code 12 and rows 3 to 5 are the movies. Insert new rows at the end or adjust those indices.
    return {
        row("10", "Programa que marca", u"\\programas\\marca.sh"_s, u"S"_s, 1),
        row("11", "Programa que falta", u"\\programas\\falta.exe"_s, u"S"_s, 2),
        row("12", "Programa com nome hostil", u"\\programas\\x; touch planted"_s, u"S"_s, 3),
        row("13", "Filme minúsculo", u"\\filmes\\um.swf"_s, u"s"_s, 4),
        row("14", "Filme N", u"\\Filmes\\Dois.SWF"_s, u"N"_s, 5),
        row("15", "Filme vazio", u"\\filmes\\tres.swf"_s, QString(), 6),
    };
}

class ActivityList : public testing::Test {
protected:
    // The engine kind is chosen once, before the first test creates a window that holds movies.
    static void SetUpTestSuite() { lancador::MovieEngine::setKind(lancador::MovieEngine::Kind::Plain); }

    // CurrentSerie and CurrentDiscipline must be set before open(), because the list runs its
    // first query while opening.
    void SetUp() override {
        writeCatalogue(listtest::thirdYearMathematics());
        FRMmain = new TFRMmain;
        CurrentSerie = u"3A"_s;
        CurrentDiscipline = u"Matemática"_s;
    }

    // The list goes before the main window it was constructed with. Deleting a null pointer does
    // nothing, so a test may end without an open list.
    void TearDown() override {
        delete FRMAtividades;
        delete FRMmain;
        // Windows that were closed but only scheduled for deletion go now, so none is left for the
        // next test to find.
        windowtest::flushDeferredDeletes();
    }

    // Replaces the whole catalogue; calling it again in the middle of a test changes what the next
    // query reads. It returns void because ASSERT_TRUE cannot be used in a function that returns a
    // value.
    void writeCatalogue(const std::vector<listtest::Activity>& rows) {
        ASSERT_TRUE(listtest::writeCatalogue(collection.path() + u"/config/dorvi.xml"_s, rows));
    }

    TFRMAtividades* open() {
        FRMAtividades = new TFRMAtividades(FRMmain);
        FRMAtividades->show();
        // Mouse positions come from the grid's laid-out cells, so the window must be on screen
        // before a helper clicks. EXPECT is used because this function returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FRMAtividades));
        return FRMAtividades;
    }

    // Reads column 0 from the model in row order, so a comparison checks both which activities are
    // listed and their order.
    static QStringList codes() {
        QStringList list;
        for (int row = 0; row < FRMAtividades->DataSource1->rowCount(); ++row)
            list << FRMAtividades->DataSource1->index(row, 0).data().toString();
        return list;
    }

    // This is the view's row, not the data set's; tests compare it with cdxtb->currentRow() to
    // show that the two agree. With no current cell it is -1.
    static int gridRow() { return FRMAtividades->DBGrid1->currentIndex().row(); }

    static void selectRow(int row) {
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the grid itself.
        const QRect cell = FRMAtividades->DBGrid1->visualRect(FRMAtividades->DataSource1->index(row, 2));
        QTest::mouseClick(FRMAtividades->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // The double-click has to make the row current by itself: the program test calls this without
    // selectRow first.
    static void doubleClickRow(int row) {
        const QRect cell = FRMAtividades->DBGrid1->visualRect(FRMAtividades->DataSource1->index(row, 2));
        QTest::mouseDClick(FRMAtividades->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Members are built before SetUp and destroyed after TearDown, so the folder and the dialog
    // capture outlast every window of the test.
    windowtest::Collection collection;
    windowtest::DialogCapture dialogs;
};

// The year must match exactly. Lower case "3a", "3A " with a trailing blank, the unknown "6A" and
// an empty year all fall back to the bare caption.
TEST_F(ActivityList, CaptionFollowsTheYear) {
    const std::vector<std::pair<QString, QString>> cases = {
        {u"1A"_s, u"Atividades - 1º Ano - Fundamental I"_s},
        {u"2A"_s, u"Atividades - 2º Ano - Fundamental I"_s},
        {u"3A"_s, u"Atividades - 3º Ano - Fundamental I"_s},
        {u"4A"_s, u"Atividades - 4º Ano - Fundamental I"_s},
        {u"5A"_s, u"Atividades - 5º Ano - Fundamental I"_s},
        {u"3a"_s, u"Atividades"_s},
        {u"6A"_s, u"Atividades"_s},
        {QString(), u"Atividades"_s},
        {u"3A "_s, u"Atividades"_s},
    };
    for (const auto& [serie, caption] : cases) {
        CurrentSerie = serie;
        // Built after CurrentSerie is set and destroyed at the end of each pass, so every year
        // gets a fresh window; it need not be shown for its title to be read.
        TFRMAtividades window(FRMmain);
        EXPECT_EQ(window.windowTitle(), caption) << serie.toStdString();
    }
}

// The kind buttons are drawn on their own turquoise, past the end of their captions too.
TEST_F(ActivityList, KindButtonsShowTheirBackgroundColours) {
    open();
    const std::vector<std::pair<QRadioButton*, QColor>> cases = {
        {FRMAtividades->r2, QColor(0, 221, 221)},
        {FRMAtividades->r1, QColor(0, 202, 202)},
    };
    for (const auto& [radio, colour] : cases) {
        const QImage picture = radio->grab().toImage();
        // Three pixels from the right edge at half height lies past the caption, so only
        // background is sampled. Comparing names gives readable failures: 221 is hex dd, so r2
        // must yield #00dddd, and 202 is ca, so r1 must yield #00caca.
        EXPECT_EQ(picture.pixelColor(picture.width() - 3, picture.height() / 2).name(), colour.name())
            << radio->objectName().toStdString();
    }
}

TEST_F(ActivityList, OpensOnTheQuizzesWithTheFirstRowCurrent) {
    open();
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    EXPECT_TRUE(FRMAtividades->r2->isChecked());
    EXPECT_FALSE(FRMAtividades->r1->isChecked());
    EXPECT_EQ(FRMAtividades->r2->text(), u"Tamboli"_s);
    EXPECT_EQ(FRMAtividades->r1->text(), u"Corvesa"_s);
    EXPECT_EQ(FRMAtividades->Label3->text(), u"Pesquisa:"_s);
    EXPECT_EQ(FRMAtividades->e1->text(), QString());
    // Only the quizzes are listed; the lessons 300 and 301 of the same year and discipline stay
    // out until r1 is chosen.
    EXPECT_EQ(codes(), (QStringList{u"1201"_s, u"1205"_s, u"1300"_s}));
    EXPECT_EQ(FRMAtividades->cdxtb->currentRow(), 0);
    EXPECT_EQ(gridRow(), 0);
    EXPECT_EQ(FRMAtividades->SWF1->Movie(), FRMmain->ConfigDir + u"logo.swf"_s);
    EXPECT_EQ(FRMAtividades->SWFsair->Movie(), FRMmain->ConfigDir + u"Voltar.swf"_s);
    EXPECT_EQ(FRMAtividades->size(), QSize(790, 536));

    // The grid: titles, widths, whole rows, read-only.
    const QHeaderView* titles = FRMAtividades->DBGrid1->horizontalHeader();
    QStringList titleTexts;
    // The column order matters to the helpers too: codes() reads column 0, and the click helpers
    // aim at column 2, the widest fixed one.
    for (int c = 0; c < 4; ++c)
        titleTexts << FRMAtividades->DataSource1->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titleTexts, (QStringList{u"Codigo"_s, u"Disciplina"_s, u"Descrição"_s, u"Categoria"_s}));
    EXPECT_EQ(titles->sectionSize(1), 103);
    EXPECT_EQ(titles->sectionSize(2), 331);
    EXPECT_TRUE(FRMAtividades->DBGrid1->verticalHeader()->isVisible()) << "indicator column";
    EXPECT_EQ(FRMAtividades->DBGrid1->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(FRMAtividades->DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(FRMAtividades->DBGrid1->geometry(), QRect(88, 148, 617, 273));
}

// A catalogue that is missing, empty or unreadable: the error dialog, then an open window with
// its movies and caption and an empty grid. A later switch of kind tries again.
TEST_F(ActivityList, FailedFirstQueryShowsTheDialogAndTheWindowStillOpens) {
    const QString file = collection.path() + u"/config/dorvi.xml"_s;
    struct Case {
        const char* name;
        QByteArray bytes; // empty with remove: no file at all
        bool remove;
        QString messageStart;
    };
    // A file that is absent and one of zero bytes must give the same message. For broken XML only
    // the prefix is checked, as the rest is left open.
    const std::vector<Case> cases = {
        {"missing", {}, true, u"cdxtb: Missing data provider or data packet"_s},
        {"empty", {}, false, u"cdxtb: Missing data provider or data packet"_s},
        {"broken", "<DATAPACKET><METADATA><FIELDS>", false, u"cdxtb: "_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counts below are absolute (1, then 2), so messages from the previous case must go
        // first.
        dialogs.dialogs.clear();
        // The previous case ended by writing a good catalogue, so the file is removed every time
        // and written again only where the case wants one.
        QFile::remove(file);
        if (!c.remove) {
            ASSERT_TRUE(listtest::writeBytes(file, c.bytes));
        }
        open();
        ASSERT_EQ(dialogs.dialogs.size(), 1);
        EXPECT_TRUE(dialogs.dialogs[0].text.startsWith(c.messageStart)) << dialogs.dialogs[0].text.toStdString();
        // The mask keeps bits 4 to 6, which hold the icon, so the button flags do not affect the
        // comparison.
        EXPECT_EQ(dialogs.dialogs[0].flags & 0x70, TApplication::MB_ICONSTOP);
        EXPECT_TRUE(FRMAtividades->isVisible());
        EXPECT_EQ(FRMAtividades->windowTitle(), u"Atividades - 3º Ano - Fundamental I"_s);
        EXPECT_EQ(FRMAtividades->SWF1->Movie(), FRMmain->ConfigDir + u"logo.swf"_s);
        EXPECT_EQ(FRMAtividades->DataSource1->rowCount(), 0);

        // A search in the closed data set reaches the dialog; a double-click does nothing.
        QTest::keyClicks(FRMAtividades->e1, u"1"_s);
        // One key typed is one search, hence exactly one more message.
        EXPECT_EQ(dialogs.dialogs.size(), 2);
        // The handler is called directly because there is no row to click. The count staying at 2
        // shows that it ends silently.
        FRMAtividades->DBGrid1DblClick(FRMAtividades->DBGrid1);
        EXPECT_EQ(FRMswf, nullptr);
        EXPECT_EQ(dialogs.dialogs.size(), 2);

        writeCatalogue(listtest::thirdYearMathematics());
        // The query succeeds now that the file is good, although the window opened with a closed
        // data set.
        QTest::mouseClick(FRMAtividades->r1, Qt::LeftButton);
        EXPECT_EQ(codes(), (QStringList{u"300"_s, u"301"_s}));
        // The next case needs a window of its own. TearDown deletes the same global again after
        // the last case, so the window must reset FRMAtividades when it is destroyed.
        delete FRMAtividades;
    }
}

TEST_F(ActivityList, KindsSwitchOnceAndReadTheFileAnew) {
    open();
    // "tab" matches "Tabuada do 5" regardless of case, which moves the grid to row 1. That makes
    // the return to row 0 after the switch visible.
    QTest::keyClicks(FRMAtividades->e1, u"tab"_s);
    EXPECT_EQ(gridRow(), 1);

    QTest::mouseClick(FRMAtividades->r1, Qt::LeftButton);
    EXPECT_TRUE(FRMAtividades->r1->isChecked());
    EXPECT_FALSE(FRMAtividades->r2->isChecked());
    EXPECT_EQ(codes(), (QStringList{u"300"_s, u"301"_s}));
    // The new query starts on its first row; the text left in the search box is not searched for
    // again.
    EXPECT_EQ(gridRow(), 0);
    EXPECT_EQ(FRMAtividades->e1->text(), u"tab"_s);

    // Another lesson in the file: clicking the checked button again reads nothing.
    std::vector<listtest::Activity> rows = listtest::thirdYearMathematics();
    // One new row per kind: 302 belongs under r1 and 1100 under r2, so each button can show
    // whether it read the changed file.
    rows.push_back({u"3A"_s, u"Matemática"_s, u"lumarend"_s, u"302"_s, u"Medidas de comprimento"_s, u"Grandezas"_s,
                    u"\\aulas\\mat\\metro.swf"_s, u"N"_s, 1});
    rows.push_back({u"3A"_s, u"Matemática"_s, u"quiz"_s, u"1100"_s, u"Contagem"_s, u"Números"_s,
                    u"\\atividades\\mat\\conta.swf"_s, u"N"_s, 0});
    writeCatalogue(rows);
    // Leaving row 0 makes a repeated query show up twice over: it would add 302 and put the grid
    // back on row 0.
    selectRow(1);
    QTest::mouseClick(FRMAtividades->r1, Qt::LeftButton);
    EXPECT_EQ(codes(), (QStringList{u"300"_s, u"301"_s}));
    EXPECT_EQ(gridRow(), 1);

    // Quizzes again, from the changed file; the search text stays.
    QTest::mouseClick(FRMAtividades->r2, Qt::LeftButton);
    // 1100 was appended last to the file but is listed first, so the list is sorted and does not
    // follow file order.
    EXPECT_EQ(codes(), (QStringList{u"1100"_s, u"1201"_s, u"1205"_s, u"1300"_s}));
    EXPECT_EQ(gridRow(), 0);
    EXPECT_EQ(FRMAtividades->e1->text(), u"tab"_s);

    // From the keyboard as well.
    FRMAtividades->r1->setFocus();
    // Space checks the focused button without a mouse click and must run the same query; 302
    // appears only now.
    QTest::keyClick(FRMAtividades->r1, Qt::Key_Space);
    EXPECT_TRUE(FRMAtividades->r1->isChecked());
    EXPECT_EQ(codes(), (QStringList{u"300"_s, u"301"_s, u"302"_s}));
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

// Checks after every text that the box, the grid and the data set agree, and that a text without a
// match leaves the row alone.
TEST_F(ActivityList, SearchBoxMovesTheGrid) {
    open();
    struct Case {
        QString text;
        int row;
    };
    // Each text replaces the box's text, typed key by key; the row is where the grid stands after
    // the last key ("1205 " finds 1205 on its way, then the blank makes it a description).
    const std::vector<Case> cases = {
        {u"1205"_s, 1}, {u"13"_s, 2},  {u"999"_s, 2},   {u"adi"_s, 0},
        {u"MERC"_s, 2}, {u"xyz"_s, 2}, {u"1205 "_s, 1}, {QString(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // With everything selected, the first key replaces the old text. Clearing the box
        // separately would run an empty search, move to row 0 and break the cases that expect to
        // stay on row 2.
        FRMAtividades->e1->selectAll();
        // keyClicks sends nothing for an empty string, so the selected text is removed with
        // Delete.
        if (c.text.isEmpty())
            QTest::keyClick(FRMAtividades->e1, Qt::Key_Delete);
        else
            QTest::keyClicks(FRMAtividades->e1, c.text);
        EXPECT_EQ(FRMAtividades->e1->text(), c.text);
        EXPECT_EQ(gridRow(), c.row);
        EXPECT_EQ(FRMAtividades->cdxtb->currentRow(), c.row);
    }
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

TEST_F(ActivityList, DoubleClickStartsAProgramWithoutThePlayer) {
    writeCatalogue(launchRows());
    const QString marker = collection.path() + u"/marker.txt"_s;
    // The catalogue says \programas\marca.sh while the file is written with forward slashes, so
    // launching must translate the separators to find it.
    ASSERT_TRUE(
        collection.write(u"programas/marca.sh"_s, "#!/bin/sh\necho ran > '" + marker.toUtf8() + "'\n", true));
    // If the name were handed to a shell, the part after the semicolon would run as a command and
    // create a file named planted.
    ASSERT_TRUE(collection.write(u"programas/x; touch planted"_s,
                                 "#!/bin/sh\necho hostile >> '" + marker.toUtf8() + "'\n", true));
    open();

    doubleClickRow(0);
    EXPECT_EQ(FRMswf, nullptr);
    // The program runs as a separate process, so its marker can appear some time after the
    // double-click has returned.
    EXPECT_TRUE(windowtest::waitFor([&] { return QFileInfo::exists(marker); }, 10000));
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
    EXPECT_TRUE(FRMAtividades->isVisible());

    // The program whose name holds a shell command runs under that name; the command does not.
    QFile::remove(marker);
    doubleClickRow(2);
    EXPECT_TRUE(windowtest::waitFor([&] { return QFileInfo::exists(marker); }, 10000));
    // Gives a stray command time to create its file; an immediate check for absence would prove
    // little.
    QThread::msleep(100);
    EXPECT_FALSE(QFileInfo::exists(collection.path() + u"/planted"_s));
    EXPECT_EQ(FRMswf, nullptr);

    // A program that cannot start: one message naming the activity and the reason.
    doubleClickRow(1);
    // The capture was not cleared, so a count of 1 also shows that the second launch raised no
    // message.
    ASSERT_EQ(dialogs.dialogs.size(), 1);
    EXPECT_EQ(dialogs.dialogs[0].text,
              u"Não foi possível iniciar a atividade \"Programa que falta\": o arquivo não foi encontrado."_s);
    EXPECT_EQ(dialogs.dialogs[0].caption, u"Atenção"_s);
    EXPECT_EQ(FRMswf, nullptr);
}

TEST_F(ActivityList, DoubleClickOnAMovieOpensThePlayerWithBaseDirAndPath) {
    writeCatalogue(launchRows());
    ASSERT_TRUE(collection.write(u"filmes/um.swf"_s, windowtest::tinyMovie()));
    ASSERT_TRUE(collection.write(u"Filmes/Dois.SWF"_s, windowtest::tinyMovie()));
    ASSERT_TRUE(collection.write(u"filmes/tres.swf"_s, windowtest::tinyMovie()));
    open();
    // These rows hold "s", "N" and an empty executavel. All three open the player, so only a
    // capital "S" marks a program.
    for (int row : {3, 4, 5}) {
        SCOPED_TRACE(row);
        selectRow(row);
        // The path is appended exactly as stored, backslashes and letter case included: row 4 must
        // end in \Filmes\Dois.SWF.
        const QString expected = FRMmain->BaseDir + FRMAtividades->cdxtb->fieldAsText(u"caminho");
        QString played;
        int players = 0;
        // The callback is registered before the double-click because it must run while that call
        // is still in progress: played is compared right after the call returns, and the callback
        // also closes the player.
        windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                              [&] {
                                  played = FRMswf->SWF->Movie();
                                  // Counting the top-level players shows that one double-click
                                  // opens one player, not one per mouse press.
                                  for (QWidget* w : QApplication::topLevelWidgets())
                                      players += qobject_cast<TFRMswf*>(w) != nullptr;
                                  FRMswf->close();
                              });
        doubleClickRow(row);
        EXPECT_EQ(played, expected);
        EXPECT_EQ(players, 1);
        EXPECT_EQ(FRMswf, nullptr);
        // Removes the closed player, which would otherwise still be counted among the top-level
        // widgets in the next pass.
        windowtest::flushDeferredDeletes();
    }
    // A double-click on the title row acts on the current row.
    selectRow(4);
    bool opened = false;
    windowtest::whenReady([] { return FRMswf && FRMswf->isVisible(); },
                          [&] {
                              opened = FRMswf->SWF->Movie().endsWith(u"\\Filmes\\Dois.SWF"_s);
                              FRMswf->close();
                          });
    // The title row is a separate widget with its own viewport. The point names no data row, so
    // the movie played must come from the current row 4.
    QTest::mouseDClick(FRMAtividades->DBGrid1->horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(30, 5));
    EXPECT_TRUE(opened);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

// Here the query succeeds but finds nothing, unlike a failed query: the data set is empty and no
// message appears.
TEST_F(ActivityList, DoubleClickWithNoRowsDoesNothing) {
    CurrentDiscipline = u"Informática"_s;
    open();
    ASSERT_EQ(FRMAtividades->DataSource1->rowCount(), 0);
    QTest::mouseDClick(FRMAtividades->DBGrid1->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    // Leaves time for a player or message that would arrive through the event queue.
    QTest::qWait(50);
    EXPECT_EQ(FRMswf, nullptr);
    EXPECT_TRUE(dialogs.dialogs.isEmpty());
}

TEST_F(ActivityList, OnlyTheExactVoltarClosesTheList) {
    // The QPointer turns null when the window object is destroyed, so the test can tell closing
    // from deletion.
    QPointer<TFRMAtividades> window = open();
    // Near misses in case, a trailing blank, an empty command and another word: the comparison
    // must be exact.
    for (const QString& command : {u"voltar"_s, u"VOLTAR"_s, u"Voltar "_s, QString(), u"Sair"_s}) {
        window->SWFsair->movieSentCommand(command, {});
        // Commands are queued, so without this the visibility check would pass before the window
        // had seen the command.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window->isVisible()) << command.toStdString();
        EXPECT_EQ(FRMAtividades, window.data());
    }
    window->SWFsair->movieSentCommand(u"Voltar"_s, u"ignored"_s);
    // The command reaches the window through the event queue.
    EXPECT_TRUE(windowtest::waitFor([&] { return window.isNull() || !window->isVisible(); }, 2000));
    // The global is cleared on closing, even if the object itself waits for its deferred deletion,
    // which the next line carries out.
    EXPECT_EQ(FRMAtividades, nullptr);
    windowtest::flushDeferredDeletes();
    EXPECT_TRUE(window.isNull());

    // A new list reads the catalogue anew.
    writeCatalogue({});
    open();
    EXPECT_EQ(FRMAtividades->DataSource1->rowCount(), 0);
}

} // namespace
