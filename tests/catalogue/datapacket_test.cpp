// The one-pass reader of data packets against the reader through the full XML parser: on every
// packet the one-pass reader takes it must give the same rows, and every packet it leaves must
// still be read, by the parser, as before.
#include "catalogue/datapacket.h"
#include "support/packetfiles.h"
#include "support/printers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lancador::DataPacketResult;
using lancador::RowTable;
using lancador::testing::catalogueFields;
using lancador::testing::dataPacket;

// Where two readings of a packet differ, or empty when they agree.
std::string differences(const DataPacketResult& a, const DataPacketResult& b) {
    // The error text and fault offset count as part of the result, so two failures agree only when
    // they fail alike. The fault's line and column are not compared here.
    if (a.table.has_value() != b.table.has_value() || a.error != b.error || a.xmlErrorOffset != b.xmlErrorOffset)
        return "results differ: '" + a.error.toStdString() + "' / '" + b.error.toStdString() + "'";
    if (!a.table)
        return {};
    const RowTable& x = *a.table;
    const RowTable& y = *b.table;
    // Counts are compared first because the loops below use x's counts to index both tables.
    if (x.fieldCount() != y.fieldCount() || x.rowCount() != y.rowCount())
        return "field or row counts differ";
    for (int f = 0; f < x.fieldCount(); ++f) {
        const auto& fx = x.fields()[std::size_t(f)];
        const auto& fy = y.fields()[std::size_t(f)];
        if (fx.name != fy.name || fx.typeName != fy.typeName || fx.subtype != fy.subtype || fx.width != fy.width ||
            fx.kind != fy.kind)
            return "field " + std::to_string(f) + " differs";
    }
    for (int row = 0; row < x.rowCount(); ++row) {
        for (int f = 0; f < x.fieldCount(); ++f) {
            // isNull is compared besides the text, so one reader giving null where the other gives
            // an empty text counts as a difference.
            if (x.isNull(row, f) != y.isNull(row, f) || x.text(row, f) != y.text(row, f))
                return "row " + std::to_string(row) + " field " + std::to_string(f) + ": '" +
                       x.text(row, f).toString().toStdString() + "' / '" +
                       y.text(row, f).toString().toStdString() + "'";
        }
    }
    return {};
}

struct Case {
    const char* what;
    QByteArray bytes;
    int rows; // rows read, -1 for a packet that cannot be read
};

// Packets as the data set's programs write them: the one-pass reader takes every one.
TEST(DataPacketReader, ReadsWrittenPacketsInOnePassAsTheXmlParserDoes) {
    const QByteArray fields = catalogueFields();
    // Fields of many types, with the attributes that refine a type (SUBTYPE, DECIMALS, WIDTH), for
    // the case below that fills them with values.
    const QByteArray typed =
        R"(<FIELD attrname="cod_disp" fieldtype="i4"/>)"
        R"(<FIELD attrname="cod_web" fieldtype="string" WIDTH="10"/>)"
        R"(<FIELD attrname="u" fieldtype="ui4"/><FIELD attrname="r" fieldtype="r8" SUBTYPE="Money"/>)"
        R"(<FIELD attrname="x" fieldtype="fixed" DECIMALS="2" WIDTH="10"/>)"
        R"(<FIELD attrname="b" fieldtype="boolean"/><FIELD attrname="d" fieldtype="date"/>)"
        R"(<FIELD attrname="t" fieldtype="time"/><FIELD attrname="dt" fieldtype="dateTime"/>)"
        R"(<FIELD attrname="blob" fieldtype="bin.hex" SUBTYPE="Binary" WIDTH="4"/>)"
        R"(<FIELD attrname="memo" fieldtype="bin.hex" SUBTYPE="Text" WIDTH="1"/>)";
    // The counts follow from what makes a row. In the change log six ROW elements give 3 rows,
    // because RowState 1, 2 and 6 drop the row; where RowState comes last, the values read before
    // it must be dropped too. A nested data set's rows belong to their parent, so that packet
    // gives 2, not 4. Rows whose attributes change place from one to the next, or share a
    // beginning as cod_web and cod_webx do, check that a field is found by its whole name and not
    // by its position.
    const std::vector<Case> cases = {
        {"Windows-1252, no encoding declared",
         dataPacket(fields, "<ROW serie=\"3A\" disciplina=\"Hist\xF3ria\" cod_web=\"12\" cod_disp=\"4\" "
                            "descricao=\"\x80 \x93\xEDndios\x94 \x81\"/><ROW cod_disp=\"5\"/>"),
         2},
        {"UTF-8 with a byte order mark, four-byte characters",
         "\xEF\xBB\xBF" + dataPacket(fields,
                                     "<ROW descricao=\"Hist\xC3\xB3ria \xF0\x9F\x98\x80\" cod_disp=\"1\"/>",
                                     R"(<?xml version="1.0" encoding="UTF-8"?>)"),
         1},
        {"ISO-8859-1 declared",
         dataPacket(fields, "<ROW descricao=\"Ci\xEAncias\"/>", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"),
         1},
        {"no declaration", dataPacket(fields, "<ROW descricao=\"a\"/>", {}), 1},
        {"references",
         dataPacket(fields, R"(<ROW descricao="a&#013;&#010;b&#009;c&#092;d&#xE1;&#x1F600;&#128512;" )"
                            R"(categoria="&lt;&gt;&amp;&apos;&quot;" caminho="a>b" cod_disp="&#49;2"/>)"),
         1},
        {"every field type",
         dataPacket(
             typed,
             R"(<ROW cod_disp="012" cod_web="" u="4294967295" r="12.5" x="-12.50" b="TRUE" )"
             R"(d="19960615" t="01:05:03000" dt="19950202T01:05:03000" blob="DEADBEEF" memo="l1&#013;&#010;l2"/>)"
             R"(<ROW cod_disp="+7" u="" b="false" r="1e3"/>)"
             R"(<ROW b="True" r="-1.5E-20" x="+.5" t="23:59:59" dt="19881228"/>)"
             R"(<ROW dt="19880503T12:00:00000"/><ROW dt="19880418T00:00:00"/><ROW dt=""/>)"),
         6},
        {"a change log, RowState after the values too",
         dataPacket(fields,
                    R"(<ROW cod_disp="1" cod_web="plain"/><ROW RowState="1" cod_disp="2"/>)"
                    R"(<ROW RowState="8" cod_disp="2" cod_web="after"/><ROW cod_disp="9" RowState="2"/>)"
                    R"(<ROW cod_disp="3" descricao="gone" RowState="6"/><ROW cod_disp="6" RowState="12"/>)"),
         3},
        {"nested data sets",
         dataPacket(
             fields + R"(<FIELD attrname="anexos" fieldtype="nested"><FIELDS>)"
                      R"(<FIELD attrname="nome" fieldtype="string" WIDTH="10"/></FIELDS><PARAMS/></FIELD>)",
             R"(<ROW cod_disp="1" descricao="Com"><anexos><ROWanexos nome="a"/><ROW nome="b"/></anexos></ROW>)"
             R"(<ROW cod_disp="2" nome="x"/>)"),
         2},
        {"names in another case, any order, unknown and repeated attributes",
         dataPacket(fields, R"(<ROW COD_DISP="1" Descricao="a" outro="x"/><ROW descricao="b" cod_disp="2"/>)"
                            R"(<ROW cod_disp="3" cod_disp="4" descricao="c" descricao="d"/>)"),
         3},
        {"names that change from row to row at one position",
         dataPacket(fields, R"(<ROW cod_web="1" cod_disp="2"/><ROW cod_disp="3" cod_web="4"/>)"
                            R"(<ROW cod_webx="5" cod_disp="6"/><ROW cod_we="7" cod_disp="8"/>)"
                            R"(<ROW COD_WEB="9" cod_disp="10"/><ROW cod_web="11" cod_disp="12"/>)"),
         6},
        {"integers in every form",
         dataPacket(fields, R"(<ROW cod_disp="0"/><ROW cod_disp="-0"/><ROW cod_disp="007"/><ROW cod_disp="-12"/>)"
                            R"(<ROW cod_disp="+0"/><ROW cod_disp="123456789012345678"/>)"
                            R"(<ROW cod_disp="-1234567890123456789"/><ROW cod_disp="9223372036854775807"/>)"),
         8},
        {"laid out on lines, single quotes, text between elements",
         "<?xml version='1.0'?>\r\n<DATAPACKET Version='2.0'>\n  <METADATA>\n    <FIELDS>\n      "
         "<FIELD attrname='cod_disp' fieldtype='i4'/>\n      <FIELD\tattrname='cod_web'  fieldtype='string' "
         "WIDTH='10' />\n    </FIELDS>\n    <PARAMS/>\n  </METADATA>\n  <ROWDATA>\n    <ROW cod_disp='1' "
         "cod_web='\"a\"'/>\n    x &amp; y\n    <ROW cod_disp='2'></ROW>\n  </ROWDATA>\n</DATAPACKET>\n",
         2},
        {"no rows", dataPacket(fields, ""), 0},
        {"no ROWDATA",
         R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="a" fieldtype="i4"/></FIELDS></METADATA></DATAPACKET>)",
         0},
        {"a field type that is a byte order mark (found by the fuzzer)",
         "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"y\" fieldtype=\"\xEF\xBB\xBF\"/></FIELDS></METADATA>"
         "</DATAPACKET>",
         0},
        {"a second ROWDATA is not read",
         dataPacket(fields, R"(<ROW cod_disp="1"/>)")
             .replace("</DATAPACKET>", R"(<ROWDATA><ROW cod_disp="2"/></ROWDATA></DATAPACKET>)"),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scanner returns only an optional table. Wrapping it in a result with no error lets
        // differences() compare it with the parser's, and also demands that the parser reported
        // none.
        DataPacketResult fast;
        fast.table = lancador::scanDataPacket(c.bytes);
        ASSERT_TRUE(fast.table.has_value());
        const RowTable* scanned = &*fast.table;
        // This entry goes straight to the full parser, so the scanner is not compared with itself.
        const DataPacketResult parsed = lancador::readDataPacketDocument(c.bytes);
        ASSERT_TRUE(parsed.table) << parsed.error.toStdString();
        EXPECT_EQ(differences(fast, parsed), "");
        // The count is checked against the table too, since two readers that make the same mistake
        // would still agree.
        EXPECT_EQ(scanned->rowCount(), c.rows);
    }
}

// Values are decoded in blocks of bytes: a byte that needs more than widening is decoded right
// wherever it falls in a value, at either end or across a block's edge, in every encoding.
TEST(DataPacketReader, DecodesSpecialBytesAtEveryPlaceInAValue) {
    struct Special {
        const char* what;
        QByteArray declaration;
        QByteArray bytes;
        QString text;
    };
    const QByteArray utf8 = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // An empty declaration leaves the XML declaration out, and the bytes are then read as
    // Windows-1252: \x93 becomes U+201C, and \x81, which that code page leaves unassigned, becomes
    // U+0081. U+1F600 takes two UTF-16 units, whether it comes from four UTF-8 bytes or from the
    // nine characters of its reference, so the length of the text cannot be taken from the length
    // of the input.
    const std::vector<Special> specials = {
        {"Windows-1252 letter", {}, "\xE1", QStringLiteral("\u00E1")},
        {"Windows-1252 quote", {}, "\x93", QStringLiteral("\u201C")},
        {"Windows-1252 unassigned byte", {}, "\x81", QStringLiteral("\u0081")},
        {"UTF-8 letter", utf8, "\xC3\xA1", QStringLiteral("\u00E1")},
        {"UTF-8 four bytes", utf8, "\xF0\x9F\x98\x80", QStringLiteral("\U0001F600")},
        {"named reference", {}, "&amp;", QStringLiteral("&")},
        {"character reference", {}, "&#x1F600;", QStringLiteral("\U0001F600")},
        {"the other quote", {}, "'", QStringLiteral("'")},
        {"a control byte", {}, "\x01", QStringLiteral("\u0001")},
    };
    for (const Special& special : specials) {
        SCOPED_TRACE(special.what);
        // With 0 to 33 bytes before it, the special byte falls at every place of two 16-byte
        // blocks and just beyond them. The counts after it put it last in the value (0) or near a
        // distance of 8, 16 or 32 bytes from the end. That makes 34 x 8 = 272 packets for each
        // special.
        for (int before = 0; before <= 33; ++before) {
            for (const int after : {0, 1, 7, 8, 15, 16, 17, 31}) {
                const QByteArray value = QByteArray(before, 'a') + special.bytes + QByteArray(after, 'b');
                const QString expected = QString(before, u'a') + special.text + QString(after, u'b');
                const QByteArray bytes = dataPacket(
                    catalogueFields(), "<ROW descricao=\"" + value + "\" cod_web=\"x\"/>", special.declaration);
                const std::optional<RowTable> table = lancador::scanDataPacket(bytes);
                ASSERT_TRUE(table.has_value()) << before << " + " << after;
                ASSERT_EQ(table->text(0, table->fieldIndex(u"descricao")), expected) << before << " + " << after;
                // The attribute after the value shows that the scanner found the closing quote and
                // went on from the right byte.
                ASSERT_EQ(table->text(0, table->fieldIndex(u"cod_web")), QStringLiteral("x"));
            }
        }
    }
}

// Anything else goes through the XML parser, with the same result as before: the rows, or the
// message that says what is wrong.
TEST(DataPacketReader, LeavesEverythingElseToTheXmlParser) {
    const QByteArray fields = catalogueFields();
    const QByteArray oneRow = R"(<ROW cod_disp="1"/>)";
    const QByteArray packet = dataPacket(fields, oneRow);
    // A count of 1 marks packets the parser accepts although the scanner declines them. A bad
    // integer such as 3,5 is an error in a live row, but in a row dropped by RowState 1 it is
    // passed over and leaves 0 rows. Byte strings holding NUL need their length given, as a plain
    // literal would end at the NUL: 19 characters and the NUL make 20. The UTF-16 text is 13
    // characters of two bytes, hence 26, and chopped(13) takes off exactly the closing DATAPACKET
    // tag.
    const std::vector<Case> cases = {
        {"a comment", "<!-- x -->" + packet, 1},
        {"a comment inside", dataPacket(fields, "<!-- x -->" + oneRow), 1},
        {"a DOCTYPE", "<!DOCTYPE DATAPACKET>" + dataPacket(fields, oneRow, {}), 1},
        {"CDATA", dataPacket(fields, "<![CDATA[x]]>" + oneRow), 1},
        {"a processing instruction", dataPacket(fields, "<?p x?>" + oneRow), 1},
        {"a tab in a value", dataPacket(fields, "<ROW cod_disp=\"1\" descricao=\"a\tb\"/>"), 1},
        {"line breaks in a value", dataPacket(fields, "<ROW cod_disp=\"1\" descricao=\"a\r\nb\nc\rd\"/>"), 1},
        {"< in a value", dataPacket(fields, "<ROW cod_disp=\"1\" descricao=\"a<b\"/>"), 1},
        {"unknown entity, &#X, &#0;, surrogate, no semicolon",
         dataPacket(fields, R"(<ROW descricao="&bogus;&#X41;&#0;&#xD800;&#65"/>)"), 1},
        {"a huge reference", dataPacket(fields, R"(<ROW descricao="&#99999999999999999999;&#x110000;"/>)"), 1},
        {"blanks around =", dataPacket(fields, R"(<ROW cod_disp = "1"/>)"), 1},
        {"blanks in an end tag", dataPacket(fields, "<ROW cod_disp=\"1\"></ROW >"), 1},
        {"an accented field name",
         dataPacket(fields + "<FIELD attrname=\"descri\xE7\xE3o\" fieldtype=\"string\" WIDTH=\"9\"/>",
                    "<ROW descri\xE7\xE3o=\"x\"/>"),
         1},
        {"text after the root", packet + "x", 1},
        {"a second root", packet + "<DATAPACKET/>", 1},
        {"rows before the field list",
         R"(<DATAPACKET><ROWDATA><ROW a="1"/></ROWDATA><METADATA><FIELDS><FIELD attrname="a" fieldtype="i4"/></FIELDS></METADATA></DATAPACKET>)",
         1},
        {"an odd WIDTH",
         dataPacket(R"(<FIELD attrname="a" fieldtype="string" WIDTH=" 0x10"/>)", R"(<ROW a="x"/>)"), 1},
        {"a value of a field type with letters", dataPacket(fields, "<ROW cod_disp=\"\xB9\"/>"), -1},
        {"UTF-16",
         QByteArray("\xFF\xFE", 2) +
             QByteArray(reinterpret_cast<const char*>(QStringLiteral("<DATAPACKET/>").utf16()), 26),
         -1},
        {"another root", "<FOO/>", -1},
        {"not XML", "hello", -1},
        {"NUL in the text", dataPacket(fields, QByteArray("<ROW cod_disp=\"1\"/>\0", 20)), -1},
        {"NUL in a value", dataPacket(fields, QByteArray("<ROW descricao=\"a\0\"/>", 21)), -1},
        {"cut inside an attribute", packet.chopped(30), -1},
        {"cut before the last end tag", packet.chopped(13), -1},
        {"end tag of another element", dataPacket(fields, "<ROW></WOR>"), -1},
        {"no blank between attributes", dataPacket(fields, R"(<ROW cod_disp="1"cod_web="2"/>)"), -1},
        {"no field list", "<DATAPACKET><ROWDATA/></DATAPACKET>", -1},
        {"nameless field", dataPacket(R"(<FIELD attrname="" fieldtype="i4"/>)", ""), -1},
        {"untyped field", dataPacket(R"(<FIELD attrname="a"/>)", ""), -1},
        {"duplicate field", dataPacket(fields + R"(<FIELD attrname="COD_WEB" fieldtype="i4"/>)", ""), -1},
        {"bad RowState", dataPacket(fields, R"(<ROW cod_disp="1" RowState="x1"/>)"), -1},
        {"bad integer in a skipped row's first value", dataPacket(fields, R"(<ROW cod_disp="3,5" RowState="1"/>)"),
         0},
        {"bad integer", dataPacket(fields, R"(<ROW cod_disp="3,5"/>)"), -1},
        {"UTF-8 declared, other bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET a=\"\xE1\"/>", -1},
        {"unknown encoding", R"(<?xml version="1.0" encoding="EBCDIC"?><DATAPACKET/>)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scanner declines broken packets as well as unusual ones and gives no reason, so the
        // messages have to come from the parser.
        EXPECT_FALSE(lancador::scanDataPacket(c.bytes).has_value());
        // readDataPacket is the entry that may use either reader; for these packets its answer
        // must equal the parser's, down to the error text and fault offset.
        const DataPacketResult read = lancador::readDataPacket(c.bytes);
        const DataPacketResult parsed = lancador::readDataPacketDocument(c.bytes);
        EXPECT_EQ(differences(read, parsed), "");
        if (c.rows < 0) {
            EXPECT_FALSE(read.table);
            // A packet that cannot be read must say why; a failure without a text would leave the
            // caller nothing to show.
            EXPECT_FALSE(read.error.isEmpty());
        } else {
            ASSERT_TRUE(read.table) << read.error.toStdString();
            EXPECT_EQ(read.table->rowCount(), c.rows);
        }
    }
}

// A fault in the XML is placed by line and column in the text as decoded, whatever the file's
// encoding: columns count characters, and the line breaks and references before the fault count as
// written, though the parser rewrites them as it reads (a break after a tag's name ends the name, one
// in a value becomes a space, "&amp;" becomes one character). The character beyond U+FFFF on the
// line before takes four bytes in UTF-8 and two units in UTF-16.
TEST(DataPacketReader, PlacesXmlFaultsInTheDecodedText) {
    const QString declaration = QStringLiteral("<?xml version=\"1.0\"?>\n");
    const QString body = QStringLiteral(
        "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"a\" fieldtype=\"string\"/><FIELD attrname=\"b\" "
        "fieldtype=\"string\"/></FIELDS></METADATA><ROWDATA><ROW\na=\"Matem\u00E1tica \U0001F600 &amp;\n"
        "Hist\u00F3ria\"/><ROW a=\"\u00C9&lt;\" b=y/></ROWDATA></DATAPACKET>");
    const QString text = declaration + body;
    // Writes the byte order mark and then each UTF-16 unit as two bytes, low byte first for
    // little-endian: U+00E1 becomes E1 00, or 00 E1 in big-endian. Working on units keeps
    // surrogates as they are, even a lone one.
    const auto utf16 = [](const QString& units, bool littleEndian) {
        QByteArray bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
        for (const QChar c : units) {
            bytes += char(littleEndian ? c.unicode() & 0xFF : c.unicode() >> 8);
            bytes += char(littleEndian ? c.unicode() >> 8 : c.unicode() & 0xFF);
        }
        return bytes;
    };
    // A second byte order mark, which the decoder drops, and half a surrogate pair on line 3, which
    // becomes "?".
    QString oddUnits = QChar(0xFEFF) + text;
    oddUnits.insert(oddUnits.indexOf(u"Matem"), QChar(0xD800));
    struct Fault {
        const char* what;
        QByteArray bytes;
    };
    const std::vector<Fault> faults = {
        {"Windows-1252, no encoding declared", text.toLatin1()},
        {"Windows-1252 declared",
         QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n") + body.toLatin1()},
        {"UTF-8 after a byte order mark", "\xEF\xBB\xBF" + text.toUtf8()},
        {"UTF-16", utf16(text, true)},
        {"UTF-16, big-endian", utf16(text, false)},
        {"UTF-16, odd units before the fault", utf16(oddUnits, true)},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        const DataPacketResult read = lancador::readDataPacket(f.bytes);
        ASSERT_FALSE(read.table);
        EXPECT_EQ(read.error, QStringLiteral("Error parsing element attribute"));
        ASSERT_TRUE(read.xmlErrorOffset);
        EXPECT_EQ(read.xmlErrorPosition, QStringLiteral("line 4, column 29"));
        const DataPacketResult parsed = lancador::readDataPacketDocument(f.bytes);
        EXPECT_EQ(differences(read, parsed), "");
        // differences() leaves the line and column out, so they are compared on their own.
        EXPECT_EQ(parsed.xmlErrorPosition, read.xmlErrorPosition);
    }
}

} // namespace
