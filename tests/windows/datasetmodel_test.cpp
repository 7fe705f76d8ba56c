/*
 * Checks how DataSetModel shows a DataSet to Qt views and how DataGrid stays in step with it. The
 * tests run queries and searches on the data set directly, never through the model, so the model
 * has to notice each change and pass it on to the view. In the other direction, clicks, keys and
 * setCurrentRow travel through the model back to the data set. Every test starts from a catalogue
 * written to a temporary folder.
 */
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "support/listcatalogue.h"
#include "support/printers.h"
#include "windows/datagrid.h"
#include "windows/datasetmodel.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using lancador::ActivityKind;
using lancador::DataSet;
using lancador::DataSetModel;

namespace {

// Tests create their models as locals on &dataSet, so each model is destroyed before the data set
// it points to.
class DataSetModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        query.folders = lancador::collectionFoldersFrom(m_dir.path());
        query.currentSerie = u"3A"_s;
        query.currentDiscipline = u"Matemática"_s;
        // configDir already ends in a separator, so the file name is appended directly.
        ASSERT_TRUE(
            listtest::writeCatalogue(query.folders.configDir + u"dorvi.xml"_s, listtest::thirdYearMathematics()));
    }

    // Returns nullopt on success and the error text on failure. The file is read again on each
    // call, which lets a test change or remove it between two runs.
    std::optional<QString> run(ActivityKind kind) {
        query.kind = kind;
        return lancador::runCatalogueQuery(dataSet, query);
    }

    // Reads through index() and data() as a view would, so it sees the model's answers and not the
    // data set's fields.
    QStringList column(const DataSetModel& model, int column) const {
        QStringList values;
        for (int row = 0; row < model.rowCount(); ++row)
            values << model.index(row, column).data().toString();
        return values;
    }

    QTemporaryDir m_dir;
    lancador::CatalogueQuery query;
    DataSet dataSet;
};

TEST_F(DataSetModelTest, ListsTheVisibleRowsThroughEveryQueryAndFailure) {
    DataSetModel model(&dataSet);
    // The tester checks the model whenever it signals a change and aborts on an inconsistency, so
    // every query below also tests the change signals. It must exist before the first query.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    // Before any query there are no rows, yet the four columns and their titles are already there,
    // so a grid can be laid out early.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 4);
    const QStringList titles = {u"Codigo"_s, u"Disciplina"_s, u"Descrição"_s, u"Categoria"_s};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(model.headerData(c, Qt::Horizontal).toString(), titles[c]);

    ASSERT_EQ(run(ActivityKind::Quizzes), std::nullopt);
    EXPECT_EQ(column(model, 0), (QStringList{u"1201"_s, u"1205"_s, u"1300"_s}));
    EXPECT_EQ(column(model, 1), (QStringList{u"Matemática"_s, u"Matemática"_s, u"Matemática"_s}));
    EXPECT_EQ(column(model, 2), (QStringList{u"Adição com reserva"_s, u"Tabuada do 5"_s, u"Mercadinho"_s}));
    EXPECT_EQ(column(model, 3), (QStringList{u"Números"_s, u"Números"_s, u"Jogos"_s}));
    EXPECT_EQ(model.fieldWidth(2), 100);

    ASSERT_EQ(run(ActivityKind::Lessons), std::nullopt);
    EXPECT_EQ(column(model, 0), (QStringList{u"300"_s, u"301"_s}));

    // A catalogue that disappears leaves the data set closed: no rows, no fields.
    QFile::remove(query.folders.configDir + u"dorvi.xml"_s);
    EXPECT_TRUE(run(ActivityKind::Quizzes).has_value());
    EXPECT_EQ(model.rowCount(), 0);
    // With the data set closed there is no field behind the column, so the width falls back to 0
    // where the open set gave 100 for column 2.
    EXPECT_EQ(model.fieldWidth(0), 0);

    // A file without categoria shows that column empty.
    QByteArray bytes = listtest::catalogueBytes(listtest::thirdYearMathematics());
    // The text must match the generated field declaration exactly. If it did not, nothing would be
    // replaced and column 3 would still show its categories.
    bytes.replace(R"(<FIELD attrname="categoria" fieldtype="string" WIDTH="30"/>)", "");
    ASSERT_TRUE(listtest::writeBytes(query.folders.configDir + u"dorvi.xml"_s, bytes));
    ASSERT_EQ(run(ActivityKind::Quizzes), std::nullopt);
    // Three empty strings, not an empty list: the rows remain, and the column keeps its place
    // instead of shifting the others.
    EXPECT_EQ(column(model, 3), (QStringList{QString(), QString(), QString()}));
    EXPECT_EQ(column(model, 0), (QStringList{u"1201"_s, u"1205"_s, u"1300"_s}));
}

TEST_F(DataSetModelTest, IsReadOnlyAndMarksTheCurrentRow) {
    DataSetModel model(&dataSet);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Attached before the query so that it also records the move to the first row that opening
    // causes.
    QSignalSpy moves(&model, &DataSetModel::currentRowChanged);
    ASSERT_EQ(run(ActivityKind::Quizzes), std::nullopt);

    // Row 1, column 2 is "Tabuada do 5"; it is read again after the refused edits to show that
    // nothing changed.
    const QModelIndex cell = model.index(1, 2);
    EXPECT_FALSE(model.flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(cell, u"x"_s));
    EXPECT_FALSE(model.insertRows(0, 1));
    EXPECT_FALSE(model.removeRows(0, 1));
    EXPECT_EQ(cell.data().toString(), u"Tabuada do 5"_s);

    // Collects the vertical header texts, where only the current row has a non-empty mark.
    auto marks = [&model] {
        QStringList m;
        for (int row = 0; row < model.rowCount(); ++row)
            m << model.headerData(row, Qt::Vertical).toString();
        return m;
    };
    EXPECT_EQ(model.currentRow(), 0);
    EXPECT_FALSE(marks()[0].isEmpty());
    EXPECT_TRUE(marks()[1].isEmpty());
    EXPECT_FALSE(moves.isEmpty());

    // The search moves the data set; the model follows.
    ASSERT_EQ(lancador::runCatalogueSearch(dataSet, u"merc"_s), std::nullopt);
    EXPECT_EQ(model.currentRow(), 2);
    // The signal's first argument is the new row, here 2 for "Mercadinho".
    EXPECT_EQ(moves.last().at(0).toInt(), 2);
    EXPECT_TRUE(marks()[0].isEmpty());
    EXPECT_FALSE(marks()[2].isEmpty());

    // The user moves the data set through the model.
    model.setCurrentRow(1);
    EXPECT_EQ(dataSet.currentRow(), 1);
    EXPECT_EQ(dataSet.fieldAsText(u"cod_web"), u"1205"_s);
    // Only rows 0 to 2 exist, so 7 is ignored and row 1 stays current.
    model.setCurrentRow(7);
    EXPECT_EQ(dataSet.currentRow(), 1);
}

// The grid and the data set share one current row, whichever side moves it.
TEST_F(DataSetModelTest, GridFollowsTheDataSetAndTheUserMovesIt) {
    DataSetModel model(&dataSet);
    lancador::DataGrid grid;
    grid.setDataSetModel(&model);
    // A width of 0 leaves the size to the grid: columns 1 and 2 must be exactly 103 and 331, while
    // 0 and 3 are only checked to be wide enough for their title or text.
    grid.setColumnWidths({0, 103, 331, 0});
    grid.resize(617, 273);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    ASSERT_EQ(run(ActivityKind::Quizzes), std::nullopt);

    // Qt lists a row here only if all its columns are selected, so this also proves whole-row
    // selection.
    auto selectedRows = [&grid] {
        QList<int> rows;
        for (const QModelIndex& index : grid.selectionModel()->selectedRows())
            rows << index.row();
        return rows;
    };
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{0});
    EXPECT_EQ(grid.columnWidth(1), 103);
    EXPECT_EQ(grid.columnWidth(2), 331);
    EXPECT_GT(grid.columnWidth(0), grid.fontMetrics().horizontalAdvance(u"Codigo"_s));
    EXPECT_GT(grid.columnWidth(3), 10 * grid.fontMetrics().averageCharWidth());

    ASSERT_EQ(lancador::runCatalogueSearch(dataSet, u"1205"_s), std::nullopt);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(selectedRows(), QList<int>{1});

    // A click on a cell selects its whole row and makes it the data set's current row.
    const QRect cell = grid.visualRect(model.index(2, 3));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(dataSet.currentRow(), 2);
    EXPECT_EQ(selectedRows(), QList<int>{2});
    EXPECT_EQ(dataSet.fieldAsText(u"descricao"), u"Mercadinho"_s);

    // Keys move it too; editing keys do nothing.
    grid.setFocus();
    QTest::keyClick(&grid, Qt::Key_Up);
    EXPECT_EQ(dataSet.currentRow(), 1);
    // F2, Delete and plain letters are the usual ways to start an edit. The checks below look for
    // an editor widget, the old text and the old row count.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QTest::keyClicks(&grid, u"zz"_s);
    EXPECT_EQ(grid.indexWidget(grid.currentIndex()), nullptr);
    EXPECT_EQ(grid.findChild<QLineEdit*>(), nullptr);
    EXPECT_EQ(model.index(1, 2).data().toString(), u"Tabuada do 5"_s);
    EXPECT_EQ(model.rowCount(), 3);

    // A new query puts the grid on its first row.
    ASSERT_EQ(run(ActivityKind::Lessons), std::nullopt);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(selectedRows(), QList<int>{0});

    // Double-clicks anywhere are reported: a cell, the title row, the indicator column.
    QSignalSpy doubleClicks(&grid, &lancador::DataGrid::doubleClickedAnywhere);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid.visualRect(model.index(1, 1)).center());
    QTest::mouseDClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 5));
    QTest::mouseDClick(grid.verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(3, 5));
    EXPECT_EQ(doubleClicks.count(), 3);
    // The first double-click made row 1 current. The two on the headers must leave it there, even
    // though the indicator click lands beside the top row.
    EXPECT_EQ(dataSet.currentRow(), 1);
}

} // namespace
