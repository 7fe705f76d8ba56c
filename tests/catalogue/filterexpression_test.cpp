#include "catalogue/filterexpression.h"
#include "support/packetfiles.h"
#include "support/printers.h"

#include <gtest/gtest.h>

namespace {

using lancador::parseFilter;
using lancador::readDataPacket;
using lancador::RowTable;

// Five rows: a text field, a numeric one, and nulls.
RowTable sampleTable() {
    const QByteArray fields = R"(<FIELD attrname="serie" fieldtype="string" WIDTH="2"/>)"
                              R"(<FIELD attrname="disciplina" fieldtype="string" WIDTH="20"/>)"
                              R"(<FIELD attrname="tipo" fieldtype="string" WIDTH="10"/>)"
                              R"(<FIELD attrname="nivel" fieldtype="i4"/>)";
    const QByteArray rows = R"(<ROW serie="1A" disciplina="Geografia" tipo="lumarend" nivel="1"/>)"
                            R"(<ROW serie="1A" disciplina="Hist&#xF3;ria" tipo="quiz" nivel="2"/>)"
                            R"(<ROW serie="1a" disciplina="Geografia" tipo="LUMAREND" nivel="10"/>)"
                            R"(<ROW serie="2A" disciplina="It's" tipo=""/>)"
                            R"(<ROW serie="2A"/>)";
    auto result = readDataPacket(lancador::testing::dataPacket(fields, rows));
    EXPECT_TRUE(result.table.has_value()) << result.error.toStdString();
    return std::move(*result.table);
}

QString selectedRows(const QString& filter, const RowTable& table) {
    const auto parsed = parseFilter(filter, table);
    if (!parsed.expression)
        return QStringLiteral("error: ") + parsed.error;
    QString rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (parsed.expression->matches(table, row))
            rows += QString::number(row);
    }
    return rows;
}

TEST(FilterExpression, SelectsRows) {
    const RowTable table = sampleTable();
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("serie='1A'"), QStringLiteral("01")},
        {QStringLiteral("serie = '1A' and disciplina = 'Geografia'"), QStringLiteral("0")},
        {QStringLiteral("serie='1A'and disciplina='Geografia'"), QStringLiteral("0")},
        {QStringLiteral("serie='1A' AND tipo<>'lumarend'"), QStringLiteral("1")},
        {QStringLiteral("tipo<>'lumarend'"), QStringLiteral("123")},
        {QStringLiteral("tipo='lumarend'"), QStringLiteral("0")},
        {QStringLiteral("serie='1A' and (disciplina='Geografia' or disciplina='História') and tipo<>'lumarend'"),
         QStringLiteral("1")},
        {QStringLiteral("disciplina='Geografia' or disciplina='História' and serie='2A'"), QStringLiteral("02")},
        {QStringLiteral("disciplina='It''s'"), QStringLiteral("3")},
        {QStringLiteral("not serie='1A'"), QStringLiteral("234")},
        {QStringLiteral("not (serie='1A' or serie='2A')"), QStringLiteral("2")},
        {QStringLiteral("tipo is null"), QStringLiteral("4")},
        {QStringLiteral("tipo IS NOT NULL and tipo=''"), QStringLiteral("3")},
        {QStringLiteral("nivel > 1"), QStringLiteral("12")},
        {QStringLiteral("nivel >= '2' and nivel<10"), QStringLiteral("1")},
        {QStringLiteral("nivel <= -1"), QString()},
        {QStringLiteral("serie < '2A'"), QStringLiteral("012")},
        {QStringLiteral("[serie]='2A' and SERIE>='2A'"), QStringLiteral("34")},
        {QStringLiteral("serie=serie"), QStringLiteral("01234")},
        {QStringLiteral("'a'='a'"), QStringLiteral("01234")},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(selectedRows(filter, table), expected) << filter.toStdString();
}

TEST(FilterExpression, RejectsWhatItCannotRead) {
    const RowTable table = sampleTable();
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("ano='1A'"), QStringLiteral("Field 'ano' not found")},
        {QStringLiteral("serie='1A"),
         QStringLiteral("Invalid filter expression at position 7: unexpected a quoted text "
                        "that is never closed")},
        {QStringLiteral("serie='1A' and"),
         QStringLiteral("Invalid filter expression at position 15: expected a field, "
                        "a text or a number but found end of the expression")},
        {QStringLiteral("serie"),
         QStringLiteral("Invalid filter expression at position 6: expected a comparison but "
                        "found end of the expression")},
        {QStringLiteral("(serie='1A'"),
         QStringLiteral("Invalid filter expression at position 12: expected ')' but "
                        "found end of the expression")},
        {QStringLiteral("serie='1A')"),
         QStringLiteral("Invalid filter expression at position 11: unexpected ')'")},
        {QStringLiteral("serie=='1A'"),
         QStringLiteral("Invalid filter expression at position 7: expected a field, a "
                        "text or a number but found comparison")},
        {QStringLiteral("serie='1A' & tipo='x'"), QStringLiteral("Invalid filter expression at position 12: "
                                                                 "unexpected the character '&'")},
        {QStringLiteral("nivel='dois'"), QStringLiteral("Type mismatch in expression: 'dois' is not a number")},
        {QStringLiteral("tipo is 'x'"), QStringLiteral("Invalid filter expression at position 9: expected 'null' "
                                                       "but found text 'x'")},
        {QStringLiteral("and='x'"),
         QStringLiteral("Invalid filter expression at position 1: expected a field, a text "
                        "or a number but found 'and'")},
        {QString(),
         QStringLiteral("Invalid filter expression at position 1: expected a field, a text or a number but "
                        "found end of the expression")},
        {QString(300, u'(') + QStringLiteral("serie='1A'") + QString(300, u')'),
         QStringLiteral("Invalid filter expression at position 201: the expression is nested too deeply")},
    };
    for (const auto& [filter, expected] : cases)
        EXPECT_EQ(selectedRows(filter, table), QStringLiteral("error: ") + expected) << filter.toStdString();
}

} // namespace
