#pragma once

#include "catalogue/datapacket.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lancador {

// A filter expression of the client data set, parsed once and bound to a table's fields, then
// evaluated per row. Comparisons are exact and case-sensitive; a comparison with a null value is
// false, so a row without a value passes neither "=" nor "<>".
class FilterExpression {
public:
    enum class CompareOp { Equal, NotEqual, Less, Greater, LessOrEqual, GreaterOrEqual };

    bool matches(const RowTable& table, int row) const { return evaluate(table, row, m_root); }

    // The fields whose values the expression reads, each once.
    std::vector<int> fieldsRead() const;

private:
    friend class FilterParser;

    struct Operand {
        enum class Kind { Field, Text, Number } kind = Kind::Text;
        int field = -1;
        bool numeric = false; // a numeric field or literal: compared as a number
        QString text;
        double number = 0;
    };

    struct Node {
        enum class Type { And, Or, Not, Compare, IsNull, IsNotNull } type = Type::Compare;
        int left = -1; // And, Or, Not
        int right = -1;
        CompareOp op = CompareOp::Equal;
        Operand a; // Compare, IsNull, IsNotNull
        Operand b;
    };

    bool evaluate(const RowTable& table, int row, int node) const;
    static bool compare(const RowTable& table, int row, const Node& node);

    std::vector<Node> m_nodes;
    int m_root = -1;
};

struct FilterParseResult {
    std::optional<FilterExpression> expression;
    QString error; // the data set's message, without its name
};

// Parses a filter text against the fields of a table. A text the grammar rejects, or a field the
// table lacks, gives an error that says what and where.
FilterParseResult parseFilter(QStringView text, const RowTable& table);

} // namespace lancador
