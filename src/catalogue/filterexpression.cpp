/*
 * Turns a filter text into a flat list of nodes and tests table rows against it. The tokenizer
 * hands out one token at a time, and a recursive-descent parser with one token of lookahead
 * appends each node after its children, so nodes refer to one another by index and the root comes
 * last. Field names become field indexes during parsing, so evaluation looks up no names. The
 * first error is the one kept, and the parsing methods unwind once it is set. Evaluation starts at
 * the root and reads the values of a single row.
 */
#include "catalogue/filterexpression.h"

#include <algorithm>
#include <cstring>

namespace lancador {

namespace {

enum class TokenType { End, Name, Text, Number, Minus, LeftParen, RightParen, Compare, Invalid };

// For an Invalid token, text holds a phrase that describes the problem, which the parser places
// after "unexpected". The op field has meaning only for a Compare token.
struct Token {
    TokenType type = TokenType::End;
    QString text;           // a name, an unquoted text literal or a number as written
    qsizetype position = 0; // 1-based character position, for messages
    FilterExpression::CompareOp op = FilterExpression::CompareOp::Equal;
};

bool isNameStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Splits a filter text into tokens. A quote ends its literal, so a word may follow it directly
// ("serie='1A'and ...").
class Tokenizer {
public:
    explicit Tokenizer(QStringView text)
        : m_text(text) {}

    Token next() {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
        Token token;
        // Taken after the spaces are skipped, so a message points at the token itself. At the end
        // of the text it is one past the last character: "a =" gives position 4 for the End token.
        token.position = m_at + 1;
        if (m_at >= m_text.size())
            return token;
        const QChar c = m_text[m_at];
        if (c == u'\'') {
            ++m_at;
            while (true) {
                if (m_at >= m_text.size()) {
                    token.type = TokenType::Invalid;
                    token.text = QStringLiteral("a quoted text that is never closed");
                    return token;
                }
                if (m_text[m_at] == u'\'') {
                    // A doubled quote stands for one quote inside the literal, so 'D''Avila'
                    // yields D'Avila. The next character has to be checked before the literal is
                    // closed, or the text would be cut off at the D.
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\'') {
                        token.text.append(u'\'');
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    break;
                }
                token.text.append(m_text[m_at++]);
            }
            token.type = TokenType::Text;
            return token;
        }
        if (c == u'[') {
            // Everything up to the first closing bracket is the name, spaces included, so [ano
            // letivo] can name a field that a bare word could not.
            const qsizetype close = m_text.indexOf(u']', m_at + 1);
            if (close < 0) {
                token.type = TokenType::Invalid;
                token.text = QStringLiteral("a field name in brackets that is never closed");
                return token;
            }
            token.type = TokenType::Name;
            token.text = m_text.mid(m_at + 1, close - m_at - 1).toString();
            m_at = close + 1;
            return token;
        }
        if (isNameStart(c)) {
            const qsizetype start = m_at;
            while (m_at < m_text.size() && isNamePart(m_text[m_at]))
                ++m_at;
            token.type = TokenType::Name;
            token.text = m_text.mid(start, m_at - start).toString();
            return token;
        }
        // A point starts a number only when a digit follows, as in ".5"; a lone point falls
        // through to the Invalid case. The scan accepts repeated points, so "1.2.3" is one token,
        // which the parser rejects when it converts it.
        if (c.isDigit() || (c == u'.' && m_at + 1 < m_text.size() && m_text[m_at + 1].isDigit())) {
            const qsizetype start = m_at;
            while (m_at < m_text.size() && (m_text[m_at].isDigit() || m_text[m_at] == u'.'))
                ++m_at;
            token.type = TokenType::Number;
            token.text = m_text.mid(start, m_at - start).toString();
            return token;
        }
        // The character is consumed before the switch, so that take looks at the one after it.
        ++m_at;
        using Op = FilterExpression::CompareOp;
        auto take = [&](QChar following) {
            if (m_at < m_text.size() && m_text[m_at] == following) {
                ++m_at;
                return true;
            }
            return false;
        };
        switch (c.unicode()) {
        case u'(':
            token.type = TokenType::LeftParen;
            return token;
        case u')':
            token.type = TokenType::RightParen;
            return token;
        case u'-':
            token.type = TokenType::Minus;
            return token;
        case u'=':
            token.type = TokenType::Compare;
            token.op = Op::Equal;
            return token;
        case u'<':
            token.type = TokenType::Compare;
            // A failed take consumes nothing, so the second one tests the same character. "<>" and
            // "<=" are each one token, while "< >" with a space gives two comparisons, which the
            // parser rejects.
            token.op = take(u'>') ? Op::NotEqual : take(u'=') ? Op::LessOrEqual : Op::Less;
            return token;
        case u'>':
            token.type = TokenType::Compare;
            token.op = take(u'=') ? Op::GreaterOrEqual : Op::Greater;
            return token;
        default:
            token.type = TokenType::Invalid;
            token.text = QStringLiteral("the character '%1'").arg(c);
            return token;
        }
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

bool isKeyword(const Token& token, QLatin1String word) {
    return token.type == TokenType::Name && token.text.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

// Grammar (keywords in any letter case):
//
//   expression ::= and-group ( "or" and-group )*
//   and-group  ::= negation ( "and" negation )*
//   negation   ::= "not" negation | primary
//   primary    ::= "(" expression ")"
//                | operand comparison operand
//                | operand "is" [ "not" ] "null"
//   comparison ::= "=" | "<>" | "<" | ">" | "<=" | ">="
//   operand    ::= field | text | number
//   field      ::= name | "[" any text but "]" "]"
//   text       ::= "'" ( any character but "'" | "''" )* "'"
//   number     ::= [ "-" ] digits [ "." digits ]
//
// A name is a letter or "_" followed by letters, digits or "_". The words and, or, not, is and null
// are keywords wherever a field name could stand.
class FilterParser {
public:
    // Loads the first token, since the parsing methods expect the current token to be in m_token
    // already. The table is held by reference and must outlive the parser.
    FilterParser(QStringView text, const RowTable& table)
        : m_tokens(text)
        , m_table(table) {
        advance();
    }

    FilterParseResult parse() {
        const int root = expression();
        // The grammar stops at the first token it cannot use, so whatever is left over has to be
        // reported here: "a = 1)" would otherwise be accepted with its stray parenthesis ignored.
        if (m_error.isEmpty() && m_token.type != TokenType::End)
            fail(QStringLiteral("unexpected %1").arg(describe(m_token)));
        FilterParseResult result;
        if (!m_error.isEmpty()) {
            result.error = m_error;
            return result;
        }
        // The filter is moved out with its root set, so a parser object serves for a single parse.
        m_filter.m_root = root;
        result.expression = std::move(m_filter);
        return result;
    }

private:
    using Node = FilterExpression::Node;
    using Operand = FilterExpression::Operand;

    // Deep enough for any real filter, shallow enough for the stack.
    static constexpr int kMaximumDepth = 200;
    // Evaluation recurses along and/or chains, so their length is bounded as well.
    static constexpr std::size_t kMaximumNodes = 4096;

    void advance() {
        m_token = m_tokens.next();
        if (m_token.type == TokenType::Invalid)
            fail(QStringLiteral("unexpected %1").arg(m_token.text));
    }

    // Keeps the first message and drops later ones, which lets callers report a failure without
    // checking whether a deeper call has already done so. The position is that of the current
    // token. The returned -1 is the "no node" index that the parsing methods pass upwards.
    int fail(const QString& message) {
        if (m_error.isEmpty())
            m_error =
                QStringLiteral("Invalid filter expression at position %1: %2").arg(m_token.position).arg(message);
        return -1;
    }

    static QString describe(const Token& token) {
        switch (token.type) {
        case TokenType::End:
            return QStringLiteral("end of the expression");
        case TokenType::Text:
            return QStringLiteral("text '%1'").arg(token.text);
        case TokenType::Name:
        case TokenType::Number:
            return QStringLiteral("'%1'").arg(token.text);
        case TokenType::LeftParen:
            return QStringLiteral("'('");
        case TokenType::RightParen:
            return QStringLiteral("')'");
        case TokenType::Minus:
            return QStringLiteral("'-'");
        case TokenType::Compare:
            return QStringLiteral("comparison");
        case TokenType::Invalid:
            return token.text;
        }
        return {};
    }

    // Returns the index of the new node rather than a pointer, because the vector may move its
    // nodes as it grows.
    int add(Node node) {
        if (m_filter.m_nodes.size() >= kMaximumNodes)
            return fail(QStringLiteral("the expression is too long"));
        m_filter.m_nodes.push_back(std::move(node));
        return int(m_filter.m_nodes.size()) - 1;
    }

    // The check comes first because after an error left or right may be -1, and such a node must
    // not enter the list.
    int binary(Node::Type type, int left, int right) {
        if (!m_error.isEmpty())
            return -1;
        Node node;
        node.type = type;
        node.left = left;
        node.right = right;
        return add(std::move(node));
    }

    // Joins its groups from the left: "a=1 or b=2 and c=3" stores the three comparisons as nodes
    // 0, 1 and 2, then And(1, 2) as 3 and Or(0, 3) as 4. The early return leaves m_depth raised,
    // which does not matter because the error ends the parse.
    int expression() {
        if (++m_depth > kMaximumDepth)
            return fail(QStringLiteral("the expression is nested too deeply"));
        int left = andGroup();
        while (m_error.isEmpty() && isKeyword(m_token, QLatin1String("or"))) {
            advance();
            const int right = andGroup();
            left = binary(Node::Type::Or, left, right);
        }
        --m_depth;
        return m_error.isEmpty() ? left : -1;
    }

    // Sits one level below expression, which is what makes "and" bind tighter than "or".
    int andGroup() {
        int left = negation();
        while (m_error.isEmpty() && isKeyword(m_token, QLatin1String("and"))) {
            advance();
            const int right = negation();
            left = binary(Node::Type::And, left, right);
        }
        return left;
    }

    // Counts the "not" words in a loop, then wraps the primary once for each of them. They apply
    // to that primary alone: "not a = 1 and b = 2" negates just the first comparison. Not nodes
    // use left and leave right at -1.
    int negation() {
        int nots = 0;
        while (m_error.isEmpty() && isKeyword(m_token, QLatin1String("not"))) {
            if (++nots > kMaximumDepth)
                return fail(QStringLiteral("the expression is nested too deeply"));
            advance();
        }
        int inner = primary();
        for (; nots > 0 && m_error.isEmpty(); --nots)
            inner = binary(Node::Type::Not, inner, -1);
        return inner;
    }

    // Reads a parenthesised expression, a null test or a comparison. Parentheses add no node of
    // their own; the index of the inner expression is passed through.
    int primary() {
        if (!m_error.isEmpty())
            return -1;
        if (m_token.type == TokenType::LeftParen) {
            advance();
            const int inner = expression();
            if (!m_error.isEmpty())
                return -1;
            if (m_token.type != TokenType::RightParen)
                return fail(QStringLiteral("expected ')' but found %1").arg(describe(m_token)));
            advance();
            return inner;
        }
        Node node;
        if (!operand(node.a))
            return -1;
        if (isKeyword(m_token, QLatin1String("is"))) {
            advance();
            node.type = Node::Type::IsNull;
            if (isKeyword(m_token, QLatin1String("not"))) {
                node.type = Node::Type::IsNotNull;
                advance();
            }
            if (!isKeyword(m_token, QLatin1String("null")))
                return fail(QStringLiteral("expected 'null' but found %1").arg(describe(m_token)));
            advance();
            return add(std::move(node));
        }
        if (m_token.type != TokenType::Compare)
            return fail(QStringLiteral("expected a comparison but found %1").arg(describe(m_token)));
        node.type = Node::Type::Compare;
        node.op = m_token.op;
        advance();
        // The types are checked once both operands are known, because a text literal may have to
        // become a number to suit the other side.
        if (!operand(node.b) || !typesAgree(node))
            return -1;
        return add(std::move(node));
    }

    bool operand(Operand& out) {
        if (!m_error.isEmpty())
            return false;
        // A copy, because advance replaces m_token while the token is still needed.
        const Token token = m_token;
        switch (token.type) {
        case TokenType::Text:
            out.kind = Operand::Kind::Text;
            out.text = token.text;
            advance();
            return m_error.isEmpty();
        case TokenType::Minus:
        case TokenType::Number: {
            QString written = token.text;
            if (token.type == TokenType::Minus) {
                advance();
                // The minus is a separate token, so it is joined to the number here; "- 5" with a
                // space is read as -5 too.
                if (m_token.type != TokenType::Number) {
                    fail(QStringLiteral("expected a number after '-' but found %1").arg(describe(m_token)));
                    return false;
                }
                written = u'-' + m_token.text;
            }
            bool ok = false;
            out.kind = Operand::Kind::Number;
            out.numeric = true;
            out.text = written;
            out.number = written.toDouble(&ok);
            if (!ok) {
                fail(QStringLiteral("'%1' is not a number").arg(written));
                return false;
            }
            advance();
            return m_error.isEmpty();
        }
        case TokenType::Name: {
            // Keywords arrive as Name tokens, so they are refused before the field lookup. "and =
            // 1" therefore reports the misplaced word instead of a missing field.
            static const char* const keywords[] = {"and", "or", "not", "is", "null"};
            for (const char* keyword : keywords) {
                if (isKeyword(token, QLatin1String(keyword))) {
                    fail(QStringLiteral("expected a field, a text or a number but found '%1'").arg(token.text));
                    return false;
                }
            }
            const int field = m_table.fieldIndex(token.text);
            if (field < 0) {
                // Set directly rather than through fail, so this message carries no position; the
                // type mismatch messages do the same.
                m_error = QStringLiteral("Field '%1' not found").arg(token.text);
                return false;
            }
            out.kind = Operand::Kind::Field;
            out.field = field;
            out.numeric = m_table.fields()[std::size_t(field)].isNumeric();
            advance();
            return m_error.isEmpty();
        }
        default:
            fail(QStringLiteral("expected a field, a text or a number but found %1").arg(describe(token)));
            return false;
        }
    }

    // A numeric field compares with numbers, or with texts that read as numbers; a text field
    // compares with texts.
    bool typesAgree(Node& node) {
        // Each operand is checked against the other in both orders, so "5 = '7'" and "'7' = 5" are
        // treated alike. When this succeeds, either both operands are numeric or neither is, and
        // compare relies on that to choose its branch.
        for (auto [mine, other] : {std::pair{&node.a, &node.b}, std::pair{&node.b, &node.a}}) {
            if (!mine->numeric)
                continue;
            if (other->kind == Operand::Kind::Text) {
                bool ok = false;
                // The literal is converted once here, with outer spaces ignored, so ' 7 ' counts
                // as 7 and no row has to convert it again.
                other->number = other->text.trimmed().toDouble(&ok);
                if (!ok) {
                    m_error = QStringLiteral("Type mismatch in expression: '%1' is not a number").arg(other->text);
                    return false;
                }
                other->numeric = true;
            } else if (other->kind == Operand::Kind::Field && !other->numeric) {
                m_error = QStringLiteral("Type mismatch in expression: the field '%1' is not numeric")
                              .arg(m_table.fields()[std::size_t(other->field)].name);
                return false;
            }
        }
        return true;
    }

    Tokenizer m_tokens;
    const RowTable& m_table;
    Token m_token;
    FilterExpression m_filter;
    QString m_error;
    int m_depth = 0;
};

FilterParseResult parseFilter(QStringView text, const RowTable& table) {
    return FilterParser(text, table).parse();
}

// Goes through both operands of each node. And, Or and Not nodes keep default operands of kind
// Text, so they add nothing. Fields come out in the order in which they first appear in the node
// list.
std::vector<int> FilterExpression::fieldsRead() const {
    std::vector<int> fields;
    for (const Node& node : m_nodes) {
        for (const Operand* operand : {&node.a, &node.b}) {
            if (operand->kind == Operand::Kind::Field &&
                std::find(fields.begin(), fields.end(), operand->field) == fields.end())
                fields.push_back(operand->field);
        }
    }
    return fields;
}

// The node must be a valid index, and the table must have the fields in the order the filter was
// parsed with, since operands hold field indexes. The logic has two values only: for a null field,
// "x = 1" is false, so "not x = 1" is true.
bool FilterExpression::evaluate(const RowTable& table, int row, int node) const {
    const Node& n = m_nodes[std::size_t(node)];
    switch (n.type) {
    case Node::Type::And:
        return evaluate(table, row, n.left) && evaluate(table, row, n.right);
    case Node::Type::Or:
        return evaluate(table, row, n.left) || evaluate(table, row, n.right);
    case Node::Type::Not:
        return !evaluate(table, row, n.left);
    case Node::Type::IsNull:
    case Node::Type::IsNotNull: {
        // A literal is never null, so "'a' is null" is false for each row and "'a' is not null" is
        // true.
        const bool null = n.a.kind == Operand::Kind::Field && table.isNull(row, n.a.field);
        return (n.type == Node::Type::IsNull) == null;
    }
    case Node::Type::Compare:
        return compare(table, row, n);
    }
    return false;
}

bool FilterExpression::compare(const RowTable& table, int row, const Node& node) {
    int order = 0;
    if (node.a.numeric && node.b.numeric) {
        double values[2];
        const Operand* operands[2] = {&node.a, &node.b};
        for (int i = 0; i < 2; ++i) {
            const Operand& o = *operands[i];
            if (o.kind != Operand::Kind::Field) {
                values[i] = o.number;
                continue;
            }
            if (table.isNull(row, o.field))
                return false;
            bool ok = false;
            values[i] = table.text(row, o.field).toDouble(&ok);
            // Field text that does not read as a number makes the comparison false whatever the
            // operator, just like a null.
            if (!ok)
                return false;
        }
        order = values[0] < values[1] ? -1 : values[0] > values[1] ? 1 : 0;
    } else {
        QStringView texts[2];
        const Operand* operands[2] = {&node.a, &node.b};
        for (int i = 0; i < 2; ++i) {
            const Operand& o = *operands[i];
            if (o.kind != Operand::Kind::Field) {
                texts[i] = o.text;
                continue;
            }
            if (table.isNull(row, o.field))
                return false;
            texts[i] = table.text(row, o.field);
        }
        // Whole values, exact: equal sizes first, then the units (the common case of a filter).
        const auto same = [&texts] {
            // An empty value may have no storage at all: memcmp is only given real text.
            return texts[0].size() == texts[1].size() &&
                   (texts[0].isEmpty() || std::memcmp(texts[0].utf16(), texts[1].utf16(),
                                                      std::size_t(texts[0].size()) * sizeof(char16_t)) == 0);
        };
        if (node.op == CompareOp::Equal)
            return same();
        if (node.op == CompareOp::NotEqual)
            return !same();
        // Ordering goes by characters, not by numeric value: a text field holding "10" is less
        // than '9'.
        order = texts[0].compare(texts[1]);
    }
    // Text equality has already returned above, so the Equal and NotEqual cases here serve
    // numbers.
    switch (node.op) {
    case CompareOp::Equal:
        return order == 0;
    case CompareOp::NotEqual:
        return order != 0;
    case CompareOp::Less:
        return order < 0;
    case CompareOp::Greater:
        return order > 0;
    case CompareOp::LessOrEqual:
        return order <= 0;
    case CompareOp::GreaterOrEqual:
        return order >= 0;
    }
    return false;
}

} // namespace lancador
