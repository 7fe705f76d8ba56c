/*
 * Checks the activity list from file to current row: a query loads config/dorvi.xml into a data
 * set, sorts it, filters it by year, discipline and kind and puts the current row on the first
 * match; a search then moves that row. The fixture writes a sample packet into a temporary
 * collection and keeps one data set, which later queries in the same test reuse. A search works on
 * what the last query left, so a query must come first. Both return nothing on success and an
 * error text otherwise, and a search without a match counts as success.
 */
#include "catalogue/catalogue.h"
#include "catalogue/dataset.h"
#include "support/packetfiles.h"
#include "support/printers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace lancador;
using lancador::testing::catalogueFields;
using lancador::testing::dataPacket;
using lancador::testing::writeFile;

// A null descricao leaves the attribute out, so the row has no description at all instead of an
// empty one. The path follows from the code: 120 gives \atividades\120.swf. Values are pasted in
// unescaped, so they must not contain double quotes or ampersands.
QByteArray row(const char* disp, const char* web, const char* serie, const char* disciplina, const char* tipo,
               const char* descricao) {
    QByteArray text = QByteArray("<ROW cod_disp=\"") + disp + "\" cod_web=\"" + web + "\" serie=\"" + serie +
                      "\" disciplina=\"" + disciplina + "\" tipo=\"" + tipo + "\"";
    if (descricao)
        text += QByteArray(" descricao=\"") + descricao + "\"";
    return text + " caminho=\"\\atividades\\" + web + ".swf\"/>";
}

// A catalogue in Windows-1252, as the schools' files are. The 1A ESSO quizzes, in index order:
//   1 "31" (no description)   2 "12" Índios         3 "120" Mapas       4 "500" 88 zebras
//   5 "2147483648" 12 zonas   6 "77" 2147483648 ... 7 "-2147483648" 12a  8 "78" x1 abaixo
//   9 "40" Matas
QByteArray sampleCatalogue() {
    // The rows are stored out of index order, so a listing in file order would fail the tests.
    // Disp 10 stands before 9 here and must come after it, which a comparison as text would get
    // wrong. Under disp 9 code 12 must precede 120, and under disp 11 code 2147483648 precedes 77
    // because codes compare as text.
    const QByteArray rows = row("10", "500", "1A", "Geografia", "quiz", "88 zebras") +
                            row("9", "120", "1A", "Geografia", "quiz", "Mapas do Brasil") +
                            row("9", "12", "1A", "Hist\xF3ria", "quiz",
                                "\xCD"
                                "ndios do Brasil") +
                            row("9", "7", "1A", "ESSO", "quiz", "Linha ESSO") +
                            row("1", "30", "1A", "Geografia", "lumarend", "Relevo") +
                            row("1", "31", "1A", "Hist\xF3ria", "LUMAREND", nullptr) +
                            row("1", "5", "1a", "Geografia", "quiz", "S\xE9rie min\xFAscula") +
                            row("11", "2147483648", "1A", "Geografia", "quiz", "12 zonas") +
                            row("11", "77", "1A", "Geografia", "quiz", "2147483648 pontos") +
                            row("12", "-2147483648", "1A", "Hist\xF3ria", "quiz", "12a s\xE9rie") +
                            row("12", "78", "1A", "Hist\xF3ria", "quiz", "x1 abaixo") +
                            row("13", "40", "1A", "Hist\xF3ria", "quiz", "Matas") +
                            row("0", "1", "1A", "Matem\xE1tica", "quiz", "Matem\xE1tica: somas") +
                            row("0", "2", "1A", "Matem\xE1tica", "lumarend", "Matem\xE1tica: aula") +
                            row("2", "3", "2A", "Geografia", "quiz", "Outro ano");
    return dataPacket(catalogueFields(), rows);
}

class CatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path() + QStringLiteral("/colecao");
        ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), sampleCatalogue()));
    }

    CatalogueQuery query(const QString& serie, const QString& discipline, ActivityKind kind,
                         FilterBuilder builder = FilterBuilder::FormCreate) const {
        return {collectionFoldersFrom(root), serie, discipline, kind, builder};
    }

    // The cod_web of every visible row, in order.
    QStringList codes() const {
        QStringList list;
        for (int r = 0; r < dataSet.visibleRowCount(); ++r)
            list << dataSet.text(r, dataSet.fieldIndex(u"cod_web"));
        return list;
    }

    QTemporaryDir m_dir;
    QString root;
    DataSet dataSet;
};

// The two builders differ by one blank: for a single discipline RadioButton puts no space between
// the year and the word after it. For ESSO, which stands for Geografia or História, both give the
// same text. A quiz is whatever type is not lumarend, so an unfamiliar type lists as a quiz.
TEST_F(CatalogueTest, BuildsTheFilterTextsPieceByPiece) {
    EXPECT_EQ(catalogueFilterText(ActivityKind::Quizzes, FilterBuilder::FormCreate, QStringLiteral("3A"),
                                  QStringLiteral("Matemática")),
              QStringLiteral("serie='3A' and disciplina='Matemática' and tipo<>'lumarend'"));
    EXPECT_EQ(catalogueFilterText(ActivityKind::Lessons, FilterBuilder::RadioButton, QStringLiteral("3A"),
                                  QStringLiteral("Inglês")),
              QStringLiteral("serie='3A'and disciplina='Inglês' and tipo='lumarend'"));
    for (const FilterBuilder builder : {FilterBuilder::FormCreate, FilterBuilder::RadioButton}) {
        EXPECT_EQ(
            catalogueFilterText(ActivityKind::Lessons, builder, QStringLiteral("1A"), QStringLiteral("ESSO")),
            QStringLiteral("serie='1A' and (disciplina='Geografia' or disciplina='História') and "
                           "tipo='lumarend'"));
        EXPECT_EQ(
            catalogueFilterText(ActivityKind::Quizzes, builder, QStringLiteral("1A"), QStringLiteral("ESSO")),
            QStringLiteral("serie='1A' and (disciplina='Geografia' or disciplina='História') and "
                           "tipo<>'lumarend'"));
    }
}

// The longest list can be traced in the sample: 31 (disp 1), then 12 and 120 (9), 500 (10),
// 2147483648 and 77 (11), -2147483648 and 78 (12) and 40 (13). Geografia alone drops the História
// codes from it. Only the exact spelling ESSO combines the two disciplines; esso matches nothing.
TEST_F(CatalogueTest, ListsTheRowsOfYearDisciplineAndKind) {
    struct Case {
        QString serie;
        QString discipline;
        ActivityKind kind;
        QStringList expected;
    };
    const std::vector<Case> cases = {
        // ESSO: Geografia and História rows; never the row stored as "ESSO"; "LUMAREND" is a quiz;
        // serie "1a" is not "1A". Index order: cod_disp by value, then cod_web as text.
        {QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Quizzes,
         QString::fromLatin1("31 12 120 500 2147483648 77 -2147483648 78 40").split(u' ')},
        {QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Lessons, {QStringLiteral("30")}},
        {QStringLiteral("1A"), QStringLiteral("Matemática"), ActivityKind::Quizzes, {QStringLiteral("1")}},
        {QStringLiteral("1A"), QStringLiteral("Matemática"), ActivityKind::Lessons, {QStringLiteral("2")}},
        {QStringLiteral("1A"), QStringLiteral("Geografia"), ActivityKind::Quizzes,
         QString::fromLatin1("120 500 2147483648 77").split(u' ')},
        {QStringLiteral("2A"), QStringLiteral("ESSO"), ActivityKind::Quizzes, {QStringLiteral("3")}},
        {QStringLiteral("1a"), QStringLiteral("Geografia"), ActivityKind::Quizzes, {QStringLiteral("5")}},
        {QStringLiteral("3A"), QStringLiteral("ESSO"), ActivityKind::Quizzes, {}},
        {QStringLiteral("1A"), QStringLiteral("esso"), ActivityKind::Quizzes, {}},
    };
    for (const Case& c : cases) {
        // Both builders must select the same rows although their texts differ. The data set is not
        // reset between cases, so each query also has to replace the filter and rows of the one
        // before.
        for (const FilterBuilder builder : {FilterBuilder::FormCreate, FilterBuilder::RadioButton}) {
            SCOPED_TRACE(c.serie.toStdString() + " " + c.discipline.toStdString() +
                         (builder == FilterBuilder::FormCreate ? " FormCreate" : " radio"));
            EXPECT_EQ(runCatalogueQuery(dataSet, query(c.serie, c.discipline, c.kind, builder)), std::nullopt);
            EXPECT_TRUE(dataSet.isFiltered());
            EXPECT_EQ(codes(), c.expected);
            EXPECT_EQ(dataSet.currentRow(), c.expected.isEmpty() ? -1 : 0);
        }
    }
}

TEST_F(CatalogueTest, FindsTheCatalogueInAnyLetterCase) {
    const QString other = m_dir.path() + QStringLiteral("/copia");
    ASSERT_TRUE(writeFile(other + QStringLiteral("/CONFIG/DORVI.XML"), sampleCatalogue()));
    const CollectionFolders folders = collectionFoldersFrom(other);
    // The name comes back as it is spelled on disk. Both collections hold the same rows, so this
    // check, not the codes below, tells which file was found.
    EXPECT_EQ(catalogueFileName(folders), other + QStringLiteral("/CONFIG/DORVI.XML"));
    CatalogueQuery q = query(QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Lessons);
    q.folders = folders;
    EXPECT_EQ(runCatalogueQuery(dataSet, q), std::nullopt);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("30")});
}

TEST_F(CatalogueTest, SearchesCodesOrDescriptions) {
    struct Case {
        QString text;
        int current; // 1-based position after the search from the first row; 1 = nothing moved
    };
    // An integer text is compared with the start of cod_web, anything else with the start of the
    // description, and the first match in index order wins. So 50 finds code 500 at position 4.
    // The text 2147483648 tells the two apart: as a code it stands at position 5, but it does not
    // fit 32 bits, so the description at 6 is found.
    const std::vector<Case> cases = {
        {QStringLiteral("12"), 2},          // the first code that begins with 12, in index order
        {QStringLiteral("120"), 3},         //
        {QStringLiteral("50"), 4},          //
        {QStringLiteral("88"), 1},          // an integer: codes only, no fall-back to "88 zebras"
        {QStringLiteral("12a"), 7},         // not an integer: descriptions
        {QStringLiteral("12 "), 5},         // a trailing blank: descriptions
        {QStringLiteral("abc"), 1},         // nothing found: nothing moves
        {QStringLiteral("mapas"), 3},       // letter case ignored
        {QStringLiteral("mat"), 9},         //
        {QStringLiteral("índios"), 2},      // Í = í
        {QStringLiteral("ÍNDIOS DO"), 2},   //
        {QStringLiteral("2147483648"), 6},  // beyond 32 bits: descriptions
        {QStringLiteral("-2147483648"), 7}, // an integer: the code as typed
        {QStringLiteral("x1"), 1},          // hexadecimal: codes only, and no code reads "x1"
        {QStringLiteral(" 12"), 1},         // leading blanks: an integer, searched as typed
        {QStringLiteral("+12"), 1},         //
        {QStringLiteral(""), 2},            // every description begins with "": the first that has one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The query runs again for each text to put the current row back on the first one. A
        // search without a match leaves the row alone, so only from a known start does position 1
        // mean that nothing moved.
        ASSERT_EQ(
            runCatalogueQuery(dataSet, query(QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Quizzes)),
            std::nullopt);
        ASSERT_EQ(dataSet.currentRow(), 0);
        EXPECT_EQ(runCatalogueSearch(dataSet, c.text), std::nullopt);
        EXPECT_EQ(dataSet.currentRow() + 1, c.current);
    }
}

TEST_F(CatalogueTest, SearchFromAMovedRowStartsAtTheFirstRow) {
    ASSERT_EQ(
        runCatalogueQuery(dataSet, query(QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Quizzes)),
        std::nullopt);
    EXPECT_EQ(runCatalogueSearch(dataSet, QStringLiteral("matas")), std::nullopt);
    EXPECT_EQ(dataSet.currentRow(), 8);
    // Matas at row 8, counted from zero, also begins with m, so looking onward from there would
    // not give 2. Landing on Mapas do Brasil shows that the search goes from the top.
    EXPECT_EQ(runCatalogueSearch(dataSet, QStringLiteral("m")), std::nullopt);
    EXPECT_EQ(dataSet.currentRow(), 2);
    EXPECT_EQ(dataSet.fieldAsText(u"caminho"), QStringLiteral("\\atividades\\120.swf"));
    EXPECT_EQ(runCatalogueSearch(dataSet, QStringLiteral("zzz")), std::nullopt);
    EXPECT_EQ(dataSet.currentRow(), 2);
}

TEST_F(CatalogueTest, FailedLoadLeavesNoRowsAndSearchesFail) {
    const QString missing = QStringLiteral("cdxtb: Missing data provider or data packet");
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("/config/dorvi.xml")));
    EXPECT_EQ(
        runCatalogueQuery(dataSet, query(QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Quizzes)),
        missing);
    // After a failed load the data set is closed yet can still be asked: it reports zero rows and
    // empty field texts.
    EXPECT_FALSE(dataSet.isOpen());
    EXPECT_EQ(dataSet.visibleRowCount(), 0);
    const QString closed = QStringLiteral("cdxtb: Cannot perform this operation on a closed dataset");
    // The text 12 searches codes and mapas searches descriptions; both ways must report the closed
    // data set, unlike a search that merely finds nothing.
    EXPECT_EQ(runCatalogueSearch(dataSet, QStringLiteral("12")), closed);
    EXPECT_EQ(runCatalogueSearch(dataSet, QStringLiteral("mapas")), closed);
    EXPECT_TRUE(dataSet.fieldAsText(u"caminho").isEmpty());

    // The next query tries again.
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"), sampleCatalogue()));
    EXPECT_EQ(
        runCatalogueQuery(dataSet, query(QStringLiteral("1A"), QStringLiteral("ESSO"), ActivityKind::Lessons)),
        std::nullopt);
    EXPECT_EQ(codes(), QStringList{QStringLiteral("30")});
}

// The packet lacks tipo, so the filter cannot be applied, but the load itself succeeded. The error
// is returned while the data set stays open and unfiltered, showing both rows in index order: a
// (disp 1) before b (disp 2), although only b is of year 1A and neither has a discipline.
TEST_F(CatalogueTest, FilterFieldMissingLeavesEveryRowVisible) {
    const QByteArray fields = R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)"
                              R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="10"/>)"
                              R"(<FIELD attrname="serie" fieldtype="string" WIDTH="2"/>)"
                              R"(<FIELD attrname="disciplina" fieldtype="string" WIDTH="20"/>)";
    ASSERT_TRUE(writeFile(root + QStringLiteral("/config/dorvi.xml"),
                          dataPacket(fields, R"(<ROW cod_disp="2" cod_web="b" serie="1A"/>)"
                                             R"(<ROW cod_disp="1" cod_web="a" serie="2A"/>)")));
    EXPECT_EQ(
        runCatalogueQuery(dataSet, query(QStringLiteral("1A"), QStringLiteral("Inglês"), ActivityKind::Quizzes)),
        QStringLiteral("cdxtb: Field 'tipo' not found"));
    EXPECT_TRUE(dataSet.isOpen());
    EXPECT_FALSE(dataSet.isFiltered());
    EXPECT_EQ(codes(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(dataSet.currentRow(), 0);
}

// The answer decides whether a search looks in codes or descriptions. Leading blanks and one sign
// are allowed, trailing blanks and tabs are not. Decimal values must fit a signed 32-bit integer.
// Hexadecimal ones, after $, x or 0x, may fill all 32 bits: $FFFFFFFF passes and $1FFFFFFFF, one
// digit more, does not. Leading zeros do not count towards the size, and a prefix or sign without
// digits is no integer.
TEST(IntegerText, FollowsTheSearchRules) {
    const std::vector<std::pair<QString, bool>> cases = {
        {QStringLiteral("12"), true},
        {QStringLiteral("0"), true},
        {QStringLiteral("   12"), true},
        {QStringLiteral("+12"), true},
        {QStringLiteral("-3"), true},
        {QStringLiteral("2147483647"), true},
        {QStringLiteral("2147483648"), false},
        {QStringLiteral("-2147483648"), true},
        {QStringLiteral("-2147483649"), false},
        {QStringLiteral("0000000000002147483647"), true},
        {QStringLiteral("99999999999999999999"), false},
        {QStringLiteral("$1F"), true},
        {QStringLiteral("x1"), true},
        {QStringLiteral("X1"), true},
        {QStringLiteral("0x1F"), true},
        {QStringLiteral("0XaBc"), true},
        {QStringLiteral("-$10"), true},
        {QStringLiteral("$FFFFFFFF"), true},
        {QStringLiteral("$000FFFFFFFF"), true},
        {QStringLiteral("$1FFFFFFFF"), false},
        {QStringLiteral("$"), false},
        {QStringLiteral("0x"), false},
        {QStringLiteral("$G"), false},
        {QStringLiteral(""), false},
        {QStringLiteral(" "), false},
        {QStringLiteral("-"), false},
        {QStringLiteral("12 "), false},
        {QStringLiteral("12a"), false},
        {QStringLiteral("abc"), false},
        {QStringLiteral("\t12"), false},
        {QStringLiteral("+-1"), false},
        {QStringLiteral("1.5"), false},
        {QStringLiteral("١٢"), false}, // digits of another script
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(isIntegerText(text), expected) << '"' << text.toStdString() << '"';
}

} // namespace
