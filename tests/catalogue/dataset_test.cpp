/*
 * Checks how a DataSet turns an XML data packet into rows: text decoding, field types, change-log
 * filtering, index order, signals and error messages. Nearly every test builds a packet as bytes
 * with dataPacket(), and the fixture writes it to a temporary file and opens the data set on it,
 * so the whole path from raw bytes to displayed text is exercised. Results are then read back
 * through fieldAsText(), text(), isNull() and visibleRowCount(). A packet has to declare cod_disp
 * and cod_web, since open() builds its index on them; tests about other fields carry these two
 * along for that reason.
 */
#include "catalogue/dataset.h"
#include "support/packetfiles.h"
#include "support/printers.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <string>

#include <gtest/gtest.h>

namespace {

using lancador::DataSet;
using lancador::testing::catalogueFields;
using lancador::testing::dataPacket;
using lancador::testing::writeFile;

// The test framework builds a new fixture for each test, so each starts with an empty temporary
// directory and a data set not yet opened. Within one test the data set is reused from case to
// case.
class DataSetTest : public ::testing::Test {
protected:
    // Opens a data set on a file holding the bytes; the data set's error is reported on failure.
    bool openWith(const QByteArray& bytes) {
        // The file name is the same at each call, so a looping test replaces the previous case's
        // file. Such loops do not call close() in between, hence setFileName() and open() together
        // must cope with a data set that is already open and load the new bytes.
        path = m_dir.path() + QStringLiteral("/dorvi.xml");
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns bool.
        EXPECT_TRUE(writeFile(path, bytes));
        dataSet.setFileName(path);
        return dataSet.open();
    }

    // A packet with one text field "valor" and one row whose value is written as given.
    bool openWithValue(const QByteArray& fieldAttributes, const QByteArray& value,
                       const QByteArray& declaration = R"(<?xml version="1.0" standalone="yes"?>)") {
        // The value goes between the quotes unescaped, so the caller writes entities and
        // references itself and can pass bytes in any encoding. The attributes must include the
        // fieldtype. The other two fields are there for the index.
        return openWith(dataPacket(R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)"
                                   R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="10"/>)"
                                   "<FIELD attrname=\"valor\" " +
                                       fieldAttributes + "/>",
                                   "<ROW cod_disp=\"1\" cod_web=\"1\" valor=\"" + value + "\"/>", declaration));
    }

    // Reads by field name without giving a row; openWithValue() writes a single row, so there is
    // no other it could come from.
    QString value() const { return dataSet.fieldAsText(u"valor"); }

    // Declared before the data set, so it is destroyed after it: the data set is gone by the time
    // the directory and its file are removed.
    QTemporaryDir m_dir;
    QString path;
    DataSet dataSet;
};

// Text as the files in the schools hold it, with and without a declared encoding.
TEST_F(DataSetTest, DecodesTheTextOnce) {
    // The declaration is put in front of the packet as it stands, which lets a case change it,
    // leave it out or prefix a byte order mark. The value holds raw file bytes, while expected is
    // the decoded text.
    struct Case {
        const char* what;
        QByteArray declaration;
        QByteArray value;
        QString expected;
    };
    const QByteArray standalone = R"(<?xml version="1.0" standalone="yes"?>)";
    // With no encoding declared, the bytes decide. In "Matem\xE1tica" the byte E1 is followed by
    // "t", which is not valid UTF-8, so it is read as Windows-1252 and gives "á". C3 A1 is valid
    // UTF-8 and gives one "á", where Windows-1252 would give two characters. The references show
    // that decoding happens once and that line breaks written as &#013;&#010; survive, though a
    // literal line break in an attribute would be normalised to a space.
    const std::vector<Case> cases = {
        {"Windows-1252 bytes, no encoding declared", standalone, "Matem\xE1tica", QStringLiteral("Matemática")},
        {"only Windows-1252 letters", standalone, "\xC1\xE1\x80\x9F", QStringLiteral("Áá€Ÿ")},
        {"UTF-8 bytes, no encoding declared", standalone, "Matem\xC3\xA1tica", QStringLiteral("Matemática")},
        {"Windows-1252 declared", R"(<?xml version="1.0" encoding="windows-1252"?>)", "\x80 5 \x93x\x94",
         QStringLiteral("€ 5 “x”")},
        {"ISO-8859-1 declared", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", "Ci\xEAncias",
         QStringLiteral("Ciências")},
        {"UTF-8 declared", R"(<?xml version="1.0" encoding="UTF-8"?>)", "Ingl\xC3\xAAs", QStringLiteral("Inglês")},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF" + standalone, "Hist\xC3\xB3ria", QStringLiteral("História")},
        {"no declaration at all", {}, "Portugu\xEAs", QStringLiteral("Português")},
        {"numeric references", standalone, "a&#013;&#010;b&#009;c&#092;d&#xE1;", QStringLiteral("a\r\nb\tc\\dá")},
        {"the five entities", standalone, "&lt;&gt;&amp;&apos;&quot;", QStringLiteral("<>&'\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ASSERT ends the test at the first packet that does not open, since the value read
        // afterwards would say nothing about decoding.
        ASSERT_TRUE(openWithValue(R"(fieldtype="string" WIDTH="40")", c.value, c.declaration))
            << dataSet.errorString().toStdString();
        EXPECT_EQ(value(), c.expected);
    }
}

TEST_F(DataSetTest, ReadsEveryFieldTypeAsText) {
    // The field member holds the attributes of the FIELD element after its name, so a case can set
    // subtype, width and decimals along with the type.
    struct Case {
        QByteArray field;
        QByteArray value;
        QString expected;
    };
    // Integers are shown from their parsed value, so "012" becomes "12", while fixed types keep
    // their decimals, as in "12.50". Text keeps its outer blanks. A time drops its milliseconds,
    // but these still count when midnight is recognised: T00:00:00000 shows the date alone,
    // whereas T00:00:00001 shows 00:00:00 as well. An expected QString() stands for empty text; Qt
    // compares null and empty strings as equal, so these cases do not tell whether the field is
    // null.
    const std::vector<Case> cases = {
        {R"(fieldtype="string" WIDTH="10")", "  texto ", QStringLiteral("  texto ")},
        {R"(fieldtype="string.uni" WIDTH="10")", "\xC3\xA7", QStringLiteral("ç")},
        {R"(fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1")", "linha 1&#013;&#010;linha 2",
         QStringLiteral("linha 1\r\nlinha 2")},
        {R"(fieldtype="i4")", "012", QStringLiteral("12")},
        {R"(fieldtype="i2")", "-7", QStringLiteral("-7")},
        {R"(fieldtype="ui4")", "4294967295", QStringLiteral("4294967295")},
        {R"(fieldtype="i8")", "-9223372036854775808", QStringLiteral("-9223372036854775808")},
        {R"(fieldtype="r8" SUBTYPE="Money")", "12.5", QStringLiteral("12.5")},
        {R"(fieldtype="fixed" DECIMALS="2" WIDTH="10")", "12.50", QStringLiteral("12.50")},
        {R"(fieldtype="boolean")", "TRUE", QStringLiteral("True")},
        {R"(fieldtype="boolean")", "FALSE", QStringLiteral("False")},
        {R"(fieldtype="date")", "19960615", QStringLiteral("15/06/1996")},
        {R"(fieldtype="time")", "01:05:03000", QStringLiteral("01:05:03")},
        {R"(fieldtype="boolean")", "true", QStringLiteral("True")},
        {R"(fieldtype="boolean")", "False", QStringLiteral("False")},
        {R"(fieldtype="r8")", "1.5E20", QStringLiteral("1.5e+20")},
        {R"(fieldtype="r8")", "-2.5e-3", QStringLiteral("-0.0025")},
        {R"(fieldtype="fixedFMT" DECIMALS="2" WIDTH="10")", "-0.50", QStringLiteral("-0.50")},
        {R"(fieldtype="time")", "01:05:03", QStringLiteral("01:05:03")},
        {R"(fieldtype="time")", "00:00:00000", QStringLiteral("00:00:00")},
        // Date-times with and without milliseconds, and a midnight written as the date alone,
        // which the data set shows without a time.
        {R"(fieldtype="dateTime")", "19950202T01:05:03000", QStringLiteral("02/02/1995 01:05:03")},
        {R"(fieldtype="dateTime")", "19950202T01:05:03", QStringLiteral("02/02/1995 01:05:03")},
        {R"(fieldtype="dateTime")", "19881228", QStringLiteral("28/12/1988")},
        {R"(fieldtype="dateTime")", "19881228T00:00:00000", QStringLiteral("28/12/1988")},
        {R"(fieldtype="dateTime")", "19881228T00:00:00001", QStringLiteral("28/12/1988 00:00:00")},
        {R"(fieldtype="SQLdateTime")", "19880418", QStringLiteral("18/04/1988")},
        {R"(fieldtype="SQLdateTime")", "19880503T12:00:00000", QStringLiteral("03/05/1988 12:00:00")},
        {R"(fieldtype="SQLdateTime")", "19880503T12:00:00", QStringLiteral("03/05/1988 12:00:00")},
        {R"(fieldtype="dateTime")", "", QString()},
        {R"(fieldtype="bin.hex" SUBTYPE="Binary" WIDTH="4")", "DEADBEEF", QString()},
        {R"(fieldtype="i4")", "", QString()},
    };
    for (const Case& c : cases) {
        // Several cases share a type, so the trace needs both the attributes and the value to
        // single one out.
        SCOPED_TRACE(c.field.toStdString() + " " + c.value.toStdString());
        ASSERT_TRUE(openWithValue(c.field, c.value)) << dataSet.errorString().toStdString();
        EXPECT_EQ(value(), c.expected);
    }
}

// Null means the attribute is missing from the ROW element. An attribute present with no
// characters is a text of length zero, and the two must stay distinct for text fields because
// their text looks the same.
TEST_F(DataSetTest, AbsentAttributeIsNullAndEmptyTextIsNot) {
    ASSERT_TRUE(openWith(dataPacket(catalogueFields(), R"(<ROW cod_disp="1" cod_web="1" descricao=""/>)")))
        << dataSet.errorString().toStdString();
    const int descricao = dataSet.fieldIndex(u"descricao");
    const int categoria = dataSet.fieldIndex(u"categoria");
    // descricao is written as "" and is therefore not null; categoria is not written in the row at
    // all and is.
    EXPECT_FALSE(dataSet.isNull(0, descricao));
    EXPECT_TRUE(dataSet.text(0, descricao).isEmpty());
    EXPECT_TRUE(dataSet.isNull(0, categoria));
}

TEST_F(DataSetTest, KeepsOnlyTheCurrentRowsOfAChangeLog) {
    // RowState: 1 before-image of a changed row, 2 deleted, 4 inserted, 8 the changed row.
    const QByteArray rows = R"(<ROW cod_disp="1" cod_web="plain"/>)"
                            R"(<ROW RowState="1" cod_disp="2" cod_web="before"/>)"
                            R"(<ROW RowState="8" cod_disp="2" cod_web="after"/>)"
                            R"(<ROW RowState="4" cod_disp="3" cod_web="inserted"/>)"
                            R"(<ROW RowState="2" cod_disp="4" cod_web="deleted"/>)"
                            R"(<ROW RowState="6" cod_disp="5" cod_web="inserted then deleted"/>)"
                            R"(<ROW RowState="12" cod_disp="6" cod_web="inserted then changed"/>)";
    ASSERT_TRUE(openWith(dataPacket(catalogueFields(), rows))) << dataSet.errorString().toStdString();
    QStringList codes;
    for (int row = 0; row < dataSet.visibleRowCount(); ++row)
        codes << dataSet.text(row, dataSet.fieldIndex(u"cod_web"));
    // The rows' cod_disp values rise in file order, so the index leaves the surviving rows in the
    // order they were written and the list can be compared directly.
    EXPECT_EQ(codes, (QStringList{QStringLiteral("plain"), QStringLiteral("after"), QStringLiteral("inserted"),
                                  QStringLiteral("inserted then changed")}));
}

TEST_F(DataSetTest, IgnoresNestedDataSets) {
    // The nested field has a field list of its own inside its FIELD element, which the reader has
    // to step over without losing its place in the outer list.
    const QByteArray fields = catalogueFields() + R"(<FIELD attrname="anexos" fieldtype="nested"><FIELDS>)"
                                                  R"(<FIELD attrname="nome" fieldtype="string" WIDTH="10"/>)"
                                                  R"(</FIELDS><PARAMS/></FIELD>)";
    // The first ROW has child elements and a separate end tag, unlike the second, so both forms of
    // a row are read.
    const QByteArray rows = R"(<ROW cod_disp="1" cod_web="10" descricao="Com anexos">)"
                            R"(<anexos><ROWanexos nome="a"/><ROWanexos nome="b"/></anexos></ROW>)"
                            R"(<ROW cod_disp="2" cod_web="20" descricao="Sem anexos"/>)";
    ASSERT_TRUE(openWith(dataPacket(fields, rows))) << dataSet.errorString().toStdString();
    // The two ROWanexos elements must not be counted as rows, which would give four. ASSERT,
    // because the lines below read row 0.
    ASSERT_EQ(dataSet.visibleRowCount(), 2);
    EXPECT_EQ(dataSet.text(0, dataSet.fieldIndex(u"descricao")), QStringLiteral("Com anexos"));
    EXPECT_TRUE(dataSet.text(0, dataSet.fieldIndex(u"anexos")).isEmpty());
}

TEST_F(DataSetTest, MatchesFieldNamesWithoutRegardToCase) {
    // The rows spell the attributes just as the field list does; what differs in case is the name
    // asked for by the caller. Opening also depends on this, as the index looks for cod_disp and
    // finds COD_DISP.
    const QByteArray fields = R"(<FIELD attrname="COD_DISP" fieldtype="i4"/>)"
                              R"(<FIELD attrname="Cod_Web" fieldtype="string" WIDTH="10"/>)"
                              R"(<FIELD attrname="DESCRICAO" fieldtype="string" WIDTH="10"/>)";
    ASSERT_TRUE(openWith(dataPacket(fields, R"(<ROW COD_DISP="1" Cod_Web="7" DESCRICAO="Sete"/>)")))
        << dataSet.errorString().toStdString();
    EXPECT_EQ(dataSet.fieldAsText(u"cod_web"), QStringLiteral("7"));
    EXPECT_EQ(dataSet.fieldAsText(u"descricao"), QStringLiteral("Sete"));
}

// Index "discip": cod_disp then cod_web, each by its declared type; equal keys keep file order.
TEST_F(DataSetTest, OrdersRowsByTheDiscipIndex) {
    const QByteArray fields = R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)"
                              R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="10"/>)"
                              R"(<FIELD attrname="descricao" fieldtype="string" WIDTH="20"/>)";
    // The descriptions a to f name the place each row should take among those with a positive
    // cod_disp, and the file holds them out of order. The two rows with keys 9 and "12" tie, so a
    // must stay ahead of b.
    const QByteArray rows = R"(<ROW cod_disp="10" cod_web="1" descricao="d"/>)"
                            R"(<ROW cod_disp="9" cod_web="120" descricao="c"/>)"
                            R"(<ROW cod_disp="9" cod_web="12" descricao="a"/>)"
                            R"(<ROW cod_disp="9" cod_web="12" descricao="b"/>)"
                            R"(<ROW cod_web="0" descricao="null first"/>)"
                            R"(<ROW cod_disp="-1" cod_web="9" descricao="negative"/>)"
                            R"(<ROW cod_disp="11" cod_web="abcdefgh9" descricao="f"/>)"
                            R"(<ROW cod_disp="11" cod_web="abcdefgh10" descricao="e"/>)";
    ASSERT_TRUE(openWith(dataPacket(fields, rows))) << dataSet.errorString().toStdString();
    QStringList order;
    for (int row = 0; row < dataSet.visibleRowCount(); ++row)
        order << dataSet.text(row, dataSet.fieldIndex(u"descricao"));
    // The missing cod_disp comes first, then -1. 9 precedes 10 because the field is an integer; as
    // text "10" would come first. cod_web is text here, so "12" precedes "120", and "abcdefgh10"
    // precedes "abcdefgh9": the first eight characters are equal and "1" sorts before "9".
    EXPECT_EQ(order.join(u','), QStringLiteral("null first,negative,a,b,c,d,e,f"));

    // A numeric cod_web orders by value, not by text.
    const QByteArray numeric = R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)"
                               R"(<FIELD attrname="cod_web" fieldtype="i4"/>)";
    ASSERT_TRUE(
        openWith(dataPacket(numeric, R"(<ROW cod_disp="1" cod_web="120"/><ROW cod_disp="1" cod_web="13"/>)")));
    // Column 1 is cod_web, the second field declared. As text "120" would come before "13"; as
    // integers 13 is the smaller.
    EXPECT_EQ(dataSet.text(0, 1), QStringLiteral("13"));
}

// 64-bit integer keys order by their exact values, also where a double could not tell them apart.
TEST_F(DataSetTest, OrdersSixtyFourBitKeysExactly) {
    // Keys are kept as text, so that the numbers written and compared are exact and do not pass
    // through a conversion in the test itself.
    struct Case {
        const char* type;
        std::vector<const char*> inFileOrder;
        std::vector<const char*> expected;
    };
    // 9007199254740993 is 2^53 + 1, which a double rounds to 2^53. Compared as doubles the first
    // pair would tie and stay in file order, so the file holds the larger one first to make that
    // visible. The second case takes in both ends of the signed range, where the difference of two
    // keys overflows. The top two ui8 values likewise round to the same double.
    const std::vector<Case> cases = {
        {"i8", {"9007199254740993", "9007199254740992"}, {"9007199254740992", "9007199254740993"}},
        {"i8",
         {"9223372036854775807", "-9223372036854775807", "0", "-9223372036854775808", "-1", "9223372036854775806"},
         {"-9223372036854775808", "-9223372036854775807", "-1", "0", "9223372036854775806",
          "9223372036854775807"}},
        {"ui8",
         {"18446744073709551615", "18446744073709551614", "9223372036854775808"},
         {"9223372036854775808", "18446744073709551614", "18446744073709551615"}},
    };
    for (const Case& c : cases) {
        // Each case runs twice, with the 64-bit type on the first key and then on the second, as
        // either part of the index could lose precision.
        for (const char* key : {"cod_disp", "cod_web"}) {
            SCOPED_TRACE(std::string(c.type) + " " + key);
            const bool first = std::strcmp(key, "cod_disp") == 0;
            const QByteArray fields =
                "<FIELD attrname=\"cod_disp\" fieldtype=\"" + QByteArray(first ? c.type : "i4") +
                "\"/><FIELD attrname=\"cod_web\" fieldtype=\"" + QByteArray(first ? "i4" : c.type) + "\"/>";
            QByteArray rows;
            // The other key is the constant 1, so the key under test alone decides the order. With
            // cod_disp under test a row reads <ROW cod_web="1" cod_disp="0"/>.
            for (const char* value : c.inFileOrder)
                rows += "<ROW " + QByteArray(first ? "cod_web=\"1\" cod_disp" : "cod_disp=\"1\" cod_web") + "=\"" +
                        value + "\"/>";
            ASSERT_TRUE(openWith(dataPacket(fields, rows))) << dataSet.errorString().toStdString();
            QStringList order;
            // Comparing the texts also checks that the extreme values come back digit for digit,
            // besides being in the right order.
            for (int row = 0; row < dataSet.visibleRowCount(); ++row)
                order << dataSet.text(row, dataSet.fieldIndex(QString::fromLatin1(key)));
            QStringList expected;
            for (const char* value : c.expected)
                expected << QString::fromLatin1(value);
            EXPECT_EQ(order, expected);
        }
    }
}

// The index on thousands of rows whose keys tie often: numbers of either sign, nulls, empty texts,
// texts that share their first eight units, units above 0xFF. The order must be the one a plain
// stable sort by (cod_disp, cod_web) gives, nulls first and equal keys in file order.
TEST_F(DataSetTest, OrdersManyRowsLikeAPlainStableSort) {
    // The test's own model of one key value. Either number or text is used, depending on the
    // column's type, and neither counts while null is true. An empty text with null false is a
    // separate key that sorts after null.
    struct Key {
        bool null = true;
        double number = 0;
        std::u16string text;
    };
    struct Case {
        const char* dispType;
        const char* webType;
        std::size_t texts; // how many of the texts below are written: the short ones come first
    };
    // Texts of at most eight units, with or without the empty one, are told apart by their ranks
    // alone, but for an empty text and a null; the longer ones only by their full units.
    const std::vector<Case> cases = {{"i4", "string", 11}, {"string", "string", 11}, {"r8", "i4", 0},
                                     {"string", "i2", 11}, {"i4", "i4", 0},          {"string", "string", 8},
                                     {"i4", "string", 8},  {"string", "i4", 7}};
    const std::vector<QString> texts = {QStringLiteral("b"),
                                        QStringLiteral("a"),
                                        QStringLiteral("a\u0001"),
                                        QStringLiteral("abcdefgh"),
                                        QStringLiteral("abcdefg"),
                                        QStringLiteral("\u4E00b"),
                                        QStringLiteral("\u00E1"),
                                        QString(),
                                        QStringLiteral("abcdefghZ"),
                                        QStringLiteral("abcdefghA"),
                                        QStringLiteral("abcdefgh\u4E00")};
    // Both signs and values on either side of a byte boundary, 255 and 256. In integer columns
    // -1.5 is cut to -1 and ties with the -1 already in the list.
    const std::vector<double> numbers = {-300, -1.5, -1, 0, 1, 2, 255, 256, 65536, 1e9};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dispType) + "/" + c.webType + ", texts " + std::to_string(c.texts));
        // A fixed seed, set again for each case, makes a failure repeatable and keeps a case's
        // data independent of the cases before it.
        std::mt19937 random(7);
        const auto keyFor = [&](const char* type) {
            Key key;
            // About one key in eight is null. With at most eleven other values per column there
            // are no more than 144 different key pairs for 3000 rows, so ties are certain and the
            // stable order is really tested.
            if (random() % 8 == 0)
                return key; // null
            key.null = false;
            const bool text = std::strcmp(type, "string") == 0;
            if (text) {
                const QString& t = texts[random() % c.texts];
                // Copies the UTF-16 units, so that the model compares units and not characters or
                // locale rules. The length is passed explicitly and is 0 for the empty text.
                key.text.assign(reinterpret_cast<const char16_t*>(t.utf16()), std::size_t(t.size()));
            } else {
                double n = numbers[random() % numbers.size()];
                // Integer fields refuse a value with a fraction, so it is cut off here, before the
                // number goes both into the packet and into the model.
                if (std::strcmp(type, "r8") != 0)
                    n = std::trunc(n);
                // Brings the large numbers into the range of a 16-bit integer: 65536 becomes 5536
                // and 1000000000 becomes 10000. Smaller ones, negative ones included, are
                // unchanged.
                key.number = std::strcmp(type, "i2") == 0 ? std::fmod(n, 30000) : n;
            }
            return key;
        };
        const auto attribute = [](const char* name, const Key& key, bool text) -> QByteArray {
            // A null key leaves the whole attribute out, whereas an empty text is written as
            // name="". That is the difference the data set uses to tell them apart.
            if (key.null)
                return {};
            QByteArray value;
            if (text) {
                // Units outside printable ASCII become decimal references, for example &#19968;
                // for U+4E00. The packet is then pure ASCII and the result does not depend on how
                // the encoding is detected. None of the texts holds a quote, "&" or "<", so the
                // other units need no escaping.
                for (const char16_t unit : key.text)
                    value += unit < 0x80 && unit >= 0x20 ? QByteArray(1, char(unit))
                                                         : "&#" + QByteArray::number(int(unit)) + ";";
            } else {
                // Fifteen significant digits, because the default of six would write 1000000000 as
                // 1e+09, which is not the form of an integer.
                value = QByteArray::number(key.number, 'g', 15);
            }
            return " " + QByteArray(name) + "=\"" + value + "\"";
        };
        const bool dispText = std::strcmp(c.dispType, "string") == 0;
        const bool webText = std::strcmp(c.webType, "string") == 0;
        const int rowCount = 3000;
        // Indexed by the row's position in the file, so that expected can hold row numbers and
        // look the keys up here.
        std::vector<std::pair<Key, Key>> keys;
        QByteArray rows;
        for (int row = 0; row < rowCount; ++row) {
            // The two arguments may be evaluated in either order, so which key is drawn first can
            // differ between compilers. The check holds either way, as the packet and the expected
            // order come from the same stored keys.
            keys.emplace_back(keyFor(c.dispType), keyFor(c.webType));
            // descricao carries the row's number in the file. It is the one thing that identifies
            // a row among equal keys, and so what lets the test see a tie in the wrong order.
            rows += "<ROW" + attribute("cod_disp", keys.back().first, dispText) +
                    attribute("cod_web", keys.back().second, webText) + " descricao=\"" + QByteArray::number(row) +
                    "\"/>";
        }
        const QByteArray fields =
            "<FIELD attrname=\"cod_disp\" fieldtype=\"" + QByteArray(c.dispType) +
            "\" WIDTH=\"20\"/><FIELD attrname=\"cod_web\" fieldtype=\"" + QByteArray(c.webType) +
            "\" WIDTH=\"20\"/><FIELD attrname=\"descricao\" fieldtype=\"string\" WIDTH=\"9\"/>";
        ASSERT_TRUE(openWith(dataPacket(fields, rows))) << dataSet.errorString().toStdString();

        // Negative if a comes first, positive if b does, 0 for a tie. With a null and b not, the
        // first branch gives 0 - 1 = -1, so nulls lead; two nulls give 0 and count as equal.
        const auto compare = [](const Key& a, const Key& b, bool text) {
            if (a.null || b.null)
                return int(b.null) - int(a.null);
            if (text)
                return a.text.compare(b.text);
            return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
        };
        // Starts as the file order 0, 1, 2 and so on; the stable sort then moves numbers only
        // where the keys differ, leaving ties in that order.
        std::vector<int> expected(static_cast<std::size_t>(rowCount));
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const auto& x = keys[std::size_t(a)];
            const auto& y = keys[std::size_t(b)];
            // The second key is consulted only when the first ones tie, two nulls included.
            if (const int order = compare(x.first, y.first, dispText); order != 0)
                return order < 0;
            return compare(x.second, y.second, webText) < 0;
        });
        // Checked before the loop, which reads each position up to rowCount.
        ASSERT_EQ(dataSet.visibleRowCount(), rowCount);
        const int descricao = dataSet.fieldIndex(u"descricao");
        for (int position = 0; position < rowCount; ++position) {
            // Stops at the first mismatch, since one misplaced row shifts those after it and could
            // bring thousands of further failures. The position in the message shows where the
            // order first departs.
            ASSERT_EQ(dataSet.text(position, descricao).toInt(), expected[std::size_t(position)])
                << "at position " << position;
        }
    }
}

TEST_F(DataSetTest, ReadsTheFileAnewAtEveryOpen) {
    ASSERT_TRUE(openWith(dataPacket(catalogueFields(), R"(<ROW cod_disp="1" cod_web="1"/>)")));
    EXPECT_EQ(dataSet.visibleRowCount(), 1);
    // Replaces the file while the data set is still open, so opening must not leave it locked
    // against writing. The new packet has one row more, which tells the old contents from the new.
    ASSERT_TRUE(writeFile(
        path, dataPacket(catalogueFields(), R"(<ROW cod_disp="1" cod_web="1"/><ROW cod_disp="2" cod_web="2"/>)")));
    dataSet.close();
    EXPECT_FALSE(dataSet.isOpen());
    // Closing drops the rows and leaves no current row, shown as -1, rather than keeping the last
    // state readable.
    EXPECT_EQ(dataSet.visibleRowCount(), 0);
    EXPECT_EQ(dataSet.currentRow(), -1);
    // No setFileName() here: the name survives close(), and open() reads the file again instead of
    // reusing the single row loaded before.
    ASSERT_TRUE(dataSet.open());
    EXPECT_EQ(dataSet.visibleRowCount(), 2);
}

TEST_F(DataSetTest, TellsViewsWhenRowsAndTheCurrentRowChange) {
    // Both spies are attached before the file is opened, or the reset sent during opening would be
    // missed.
    QSignalSpy reset(&dataSet, &DataSet::rowsReset);
    QSignalSpy current(&dataSet, &DataSet::currentRowChanged);
    ASSERT_TRUE(openWith(dataPacket(catalogueFields(), R"(<ROW cod_disp="1" cod_web="1" descricao="Um"/>)"
                                                       R"(<ROW cod_disp="2" cod_web="2" descricao="Dois"/>)")));
    // At least one: how often views are told to reset while opening is left free.
    EXPECT_GE(reset.count(), 1);
    // Opening may itself have moved the current row. Clearing the spy leaves only what locate()
    // sends to be counted.
    current.clear();
    // "do" matches the start of "Dois", so locate() accepts part of the text and disregards case.
    EXPECT_EQ(dataSet.locate(QStringLiteral("descricao"), QStringLiteral("do")), DataSet::LocateResult::Found);
    // ASSERT, because the next line takes the first recorded signal and needs one to exist.
    ASSERT_EQ(current.count(), 1);
    // The signal's first argument is the new row, counted from 0, so the second row is 1.
    EXPECT_EQ(current.first().first().toInt(), 1);
}

// Every file the data set cannot read ends in a message that says what and where, and the data
// set stays closed.
TEST_F(DataSetTest, ReportsBrokenFiles) {
    // Shared by two situations that get the same message: a file with no bytes and a file that
    // does not exist.
    const QString missing = QStringLiteral("cdxtb: Missing data provider or data packet");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString expected; // "%1" stands for the file's path
    };
    const QByteArray fields = catalogueFields();
    // Columns count from 1 in characters of the file, not of the decoded text. In b="\xC9&amp;"
    // c=x the "x" is column 14: the accented letter counts as one and &amp; as five. Columns 649
    // and 665 depend on the exact text made by catalogueFields() and dataPacket(), so changing
    // either helper moves them. Row numbers also start at 1. Missing index fields are reported
    // without the path, unlike the other faults found in a file's contents.
    const std::vector<Case> cases = {
        {"empty file", QByteArray(), missing},
        {"not XML", "hello",
         QStringLiteral("cdxtb: Cannot read '%1': XML error: No document element found at line 1, column 5")},
        {"cut inside an attribute", dataPacket(fields, R"(<ROW cod_disp="1" cod_web="1"/>)").chopped(30),
         QStringLiteral(
             "cdxtb: Cannot read '%1': XML error: Error parsing element attribute at line 1, column 649")},
        {"cut before the last end tag", dataPacket(fields, R"(<ROW cod_disp="1" cod_web="1"/>)").chopped(13),
         QStringLiteral("cdxtb: Cannot read '%1': XML error: Start-end tags mismatch at line 1, column 665")},
        {"broken on line 3", "<DATAPACKET>\n<METADATA>\n<FIELDS><FIELD attrname=x/>",
         QStringLiteral(
             "cdxtb: Cannot read '%1': XML error: Error parsing element attribute at line 3, column 25")},
        {"broken after Windows-1252 text and line breaks in a tag and a value",
         "<DATAPACKET a=\"Matem\xE1tica\nHist\xF3ria\">\n<ROW\nb=\"\xC9&amp;\" c=x/>",
         QStringLiteral(
             "cdxtb: Cannot read '%1': XML error: Error parsing element attribute at line 4, column 14")},
        {"another root", "<FOO/>",
         QStringLiteral("cdxtb: Cannot read '%1': The file is not a data packet: its root element is <FOO>, not "
                        "<DATAPACKET>")},
        {"no field list", "<DATAPACKET><ROWDATA/></DATAPACKET>",
         QStringLiteral("cdxtb: Cannot read '%1': The data packet has no field list (METADATA/FIELDS)")},
        {"nameless field", dataPacket(R"(<FIELD fieldtype="i4"/>)", ""),
         QStringLiteral("cdxtb: Cannot read '%1': Field 1 of the field list has no name (attrname)")},
        {"untyped field", dataPacket(R"(<FIELD attrname="cod_disp"/>)", ""),
         QStringLiteral("cdxtb: Cannot read '%1': Field 'cod_disp' has no type (fieldtype)")},
        {"duplicate field", dataPacket(fields + R"(<FIELD attrname="COD_WEB" fieldtype="i4"/>)", ""),
         QStringLiteral("cdxtb: Cannot read '%1': The field list names the field 'COD_WEB' twice")},
        {"bad RowState", dataPacket(fields, R"(<ROW cod_disp="1"/><ROW RowState="x1" cod_disp="1"/>)"),
         QStringLiteral("cdxtb: Cannot read '%1': Row 2 has an invalid RowState 'x1'")},
        {"bad integer", dataPacket(fields, R"(<ROW cod_disp="1"/><ROW cod_disp="3,5"/>)"),
         QStringLiteral(
             "cdxtb: Cannot read '%1': Row 2 has an invalid value '3,5' for the field 'cod_disp' (i4)")},
        {"bad date", dataPacket(R"(<FIELD attrname="d" fieldtype="date"/>)", R"(<ROW d="19961315"/>)"),
         QStringLiteral(
             "cdxtb: Cannot read '%1': Row 1 has an invalid value '19961315' for the field 'd' (date)")},
        {"date-time with a cut time",
         dataPacket(R"(<FIELD attrname="HireDate" fieldtype="dateTime"/>)",
                    R"(<ROW HireDate="19880418"/><ROW HireDate="19880503T12:00"/>)"),
         QStringLiteral("cdxtb: Cannot read '%1': Row 2 has an invalid value '19880503T12:00' for the field "
                        "'HireDate' (dateTime)")},
        {"date-time with a T and no time",
         dataPacket(R"(<FIELD attrname="HireDate" fieldtype="SQLdateTime"/>)", R"(<ROW HireDate="19881228T"/>)"),
         QStringLiteral("cdxtb: Cannot read '%1': Row 1 has an invalid value '19881228T' for the field "
                        "'HireDate' (SQLdateTime)")},
        {"date-time in dashes",
         dataPacket(R"(<FIELD attrname="HireDate" fieldtype="dateTime"/>)", R"(<ROW HireDate="1988-12-28"/>)"),
         QStringLiteral("cdxtb: Cannot read '%1': Row 1 has an invalid value '1988-12-28' for the field "
                        "'HireDate' (dateTime)")},
        {"time without seconds", dataPacket(R"(<FIELD attrname="t" fieldtype="time"/>)", R"(<ROW t="12:00"/>)"),
         QStringLiteral("cdxtb: Cannot read '%1': Row 1 has an invalid value '12:00' for the field 't' (time)")},
        {"UTF-8 declared, other bytes",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET a=\"Matem\xE1tica\"/>",
         QStringLiteral(
             "cdxtb: Cannot read '%1': The file is declared as UTF-8 but holds a byte that is not UTF-8 "
             "at line 2, column 21")},
        {"unknown encoding", R"(<?xml version="1.0" encoding="EBCDIC"?><DATAPACKET/>)",
         QStringLiteral("cdxtb: Cannot read '%1': The file's encoding 'ebcdic' is not supported")},
        {"no cod_disp for the index",
         dataPacket(R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="9"/>)", ""),
         QStringLiteral("cdxtb: Field 'cod_disp' not found")},
        {"no cod_web for the index", dataPacket(R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)", ""),
         QStringLiteral("cdxtb: Field 'cod_web' not found")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(openWith(c.bytes));
        // The path is known only after openWith() has set it. Messages without "%1" skip arg(),
        // which would log a warning about the missing placeholder.
        const QString expected = c.expected.contains(u"%1") ? c.expected.arg(path) : c.expected;
        EXPECT_EQ(dataSet.errorString(), expected);
        // A failed open must leave nothing half loaded, even when the fault lies in the second row
        // and the first was already read.
        EXPECT_FALSE(dataSet.isOpen());
        EXPECT_EQ(dataSet.visibleRowCount(), 0);
    }

    // Set directly and not through openWith(), which would create the file that has to be missing
    // here.
    dataSet.setFileName(m_dir.path() + QStringLiteral("/falta.xml"));
    EXPECT_FALSE(dataSet.open());
    EXPECT_EQ(dataSet.errorString(), missing);
}

TEST_F(DataSetTest, ClosedDataSetRefusesToLocate) {
    // The data set has not been opened yet, so the complaint is about its being closed, not about
    // the field, although no field list is loaded either.
    EXPECT_EQ(dataSet.locate(QStringLiteral("descricao"), QStringLiteral("a")), DataSet::LocateResult::Failed);
    EXPECT_EQ(dataSet.errorString(), QStringLiteral("cdxtb: Cannot perform this operation on a closed dataset"));
    ASSERT_TRUE(openWith(dataPacket(catalogueFields(), R"(<ROW cod_disp="1" cod_web="1"/>)")));
    // Once open, the same result code covers an unknown field; only errorString() tells the two
    // failures apart.
    EXPECT_EQ(dataSet.locate(QStringLiteral("assunto"), QStringLiteral("a")), DataSet::LocateResult::Failed);
    EXPECT_EQ(dataSet.errorString(), QStringLiteral("cdxtb: Field 'assunto' not found"));
}

} // namespace
