#include "catalogue/dataset.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace lancador {

namespace {

// Asks the memory for what a loop reads a few rows on; only a hint, and nothing where the
// compiler offers no way to give it.
inline void prefetch(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Files above this size are refused instead of read into memory; a catalogue is a few megabytes.
constexpr qint64 kMaximumFileSize = qint64(1) << 30;

char16_t foldCase(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    return char16_t(QChar::toCaseFolded(char32_t(c)));
}

// A numeric value's text as the reader writes it ("-12", "1.5", "1e+20"): plain digits are read
// here, anything else by Qt.
double numberOf(QStringView text) {
    double value = 0;
    qsizetype at = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++at;
    if (at == text.size() || text.size() > 15)
        return text.toDouble();
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9')
            return text.toDouble();
        value = value * 10 + (c - u'0');
    }
    return negative ? -value : value;
}

// Reading a column of the table, the values of the row this many rows ahead are asked of memory:
// a row's values lie together in the table, but far from the next row's.
constexpr int kRowsAhead = 8;

// A row's place in the index "discip" is cod_disp, then cod_web. Each key is summed up in
// 64-bit ranks taken out of the rows once, so that sorting compares integers: an integer key's two
// ranks order as its exact value (sign, then the value), another number's one rank as its value,
// a text's two ranks as its first eight units; nulls rank 0, first. Only texts whose ranks tie are
// compared in full. Equal keys keep the file's order.

// How the index compares a key field.
enum class KeyKind { Integer, Number, Text };

// The two ranks of an integer as the reader writes it ("-12", "18446744073709551615"): 1 for a
// negative value and 2 for another, then the value's bits, moved for negatives so that they
// order too. Integers of 64 bits do not all fit a double, so they are never read as one.
std::pair<std::uint64_t, std::uint64_t> integerRanks(QStringView text) {
    const bool negative = !text.isEmpty() && text[0] == u'-';
    std::uint64_t magnitude = 0;
    for (qsizetype at = negative ? 1 : 0; at < text.size(); ++at)
        magnitude = magnitude * 10 + std::uint64_t(text[at].unicode() - u'0');
    if (!negative)
        return {2, magnitude};
    // -magnitude as a 64-bit value, shifted so that -2^63 ranks 0 and -1 ranks 2^63 - 1.
    return {1, (std::uint64_t(0) - magnitude) ^ (std::uint64_t(1) << 63)};
}

// The rank of a number: its bits, flipped so that unsigned order is numeric order; never 0.
std::uint64_t numberRank(double value) {
    value += 0.0; // -0 ranks as 0
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & (std::uint64_t(1) << 63)) ? ~bits : bits | (std::uint64_t(1) << 63);
}

// Four units of a text from the given one on, packed so that they compare in order.
std::uint64_t textRank(QStringView text, qsizetype from) {
    std::uint64_t head = 0;
    for (qsizetype i = from; i < from + 4; ++i)
        head = (head << 16) | (i < text.size() ? text[i].unicode() : 0u);
    return head;
}

// The rows ordered by their ranks, the first rank the most significant, rows of equal ranks in
// file order. A least-significant-digit radix sort: one stable counting pass per byte of a rank,
// skipping the bytes that are the same in every row (most of them, in a catalogue).
std::vector<int> orderByRanks(const std::vector<std::vector<std::uint64_t>>& ranks, std::size_t rows) {
    struct Item {
        std::uint64_t rank;
        int row;
    };
    std::vector<Item> items(rows), sorted(rows);
    for (std::size_t i = 0; i < rows; ++i)
        items[i].row = int(i);
    for (auto rank = ranks.rbegin(); rank != ranks.rend(); ++rank) {
        std::array<std::array<std::size_t, 256>, 8> counts{};
        for (Item& item : items) {
            item.rank = (*rank)[std::size_t(item.row)];
            for (int byte = 0; byte < 8; ++byte)
                ++counts[std::size_t(byte)][(item.rank >> (8 * byte)) & 0xFF];
        }
        for (int byte = 0; byte < 8; ++byte) {
            std::array<std::size_t, 256>& count = counts[std::size_t(byte)];
            if (std::find(count.begin(), count.end(), rows) != count.end())
                continue; // every row has the same byte here
            std::size_t start = 0;
            for (std::size_t& n : count)
                start += std::exchange(n, start);
            for (const Item& item : items)
                sorted[count[(item.rank >> (8 * byte)) & 0xFF]++] = item;
            items.swap(sorted);
        }
    }
    std::vector<int> order(rows);
    for (std::size_t i = 0; i < rows; ++i)
        order[i] = items[i].row;
    return order;
}

} // namespace

DataSet::DataSet(QString name, QObject* parent)
    : QObject(parent)
    , m_name(std::move(name)) {}

DataSet::~DataSet() = default;

bool DataSet::fail(const QString& message) {
    m_error = m_name + QStringLiteral(": ") + message;
    return false;
}

void DataSet::close() {
    const bool wasOpen = isOpen();
    m_table.reset();
    m_order = {};
    m_visible = {};
    m_current = -1;
    m_searchField = -1;
    if (wasOpen)
        emit rowsReset();
}

bool DataSet::open() {
    close();
    m_error.clear();
    QFile file(m_fileName);
    const QFileInfo info(m_fileName);
    if (m_fileName.isEmpty() || !info.exists() || (info.isFile() && info.size() == 0))
        return fail(QStringLiteral("Missing data provider or data packet"));
    if (!info.isFile())
        return fail(QStringLiteral("Cannot read '%1': it is not a file").arg(m_fileName));
    if (info.size() > kMaximumFileSize)
        return fail(
            QStringLiteral("Cannot read '%1': the file is too large (%2 bytes)").arg(m_fileName).arg(info.size()));
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read '%1': %2").arg(m_fileName, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("Cannot read '%1': %2").arg(m_fileName, file.errorString()));
    file.close();
    if (bytes.isEmpty())
        return fail(QStringLiteral("Missing data provider or data packet"));

    DataPacketResult result = readDataPacket(std::move(bytes));
    if (!result.table) {
        QString message = result.error;
        if (result.xmlErrorOffset)
            message = QStringLiteral("XML error: %1 at %2").arg(result.error, result.xmlErrorPosition);
        return fail(QStringLiteral("Cannot read '%1': %2").arg(m_fileName, message));
    }
    m_table = std::move(result.table);
    if (!buildIndex()) {
        m_table.reset();
        m_order = {};
        return false;
    }
    showAllRows();
    m_current = m_visible.empty() ? -1 : 0;
    emit rowsReset();
    emit currentRowChanged(m_current);
    return true;
}

bool DataSet::buildIndex() {
    const RowTable& table = *m_table;
    const std::size_t rows = std::size_t(table.rowCount());
    const QString names[2] = {QStringLiteral("cod_disp"), QStringLiteral("cod_web")};
    int fields[2];
    KeyKind kinds[2];
    bool numeric[2];
    for (int k = 0; k < 2; ++k) {
        fields[k] = table.fieldIndex(names[k]);
        if (fields[k] < 0)
            return fail(QStringLiteral("Field '%1' not found").arg(names[k]));
        const FieldDef& def = table.fields()[std::size_t(fields[k])];
        kinds[k] = def.kind == FieldKind::Integer ? KeyKind::Integer
                   : def.isNumeric()              ? KeyKind::Number
                                                  : KeyKind::Text;
        numeric[k] = kinds[k] != KeyKind::Text;
    }
    // The ranks, most significant first: one for a number that is not an integer, two for an
    // integer or a text, read in one pass over the rows.
    const auto wordsOf = [](KeyKind kind) {
        return kind == KeyKind::Number ? 1 : 2;
    };
    std::vector<std::vector<std::uint64_t>> ranks(std::size_t(wordsOf(kinds[0]) + wordsOf(kinds[1])),
                                                  std::vector<std::uint64_t>(rows));
    // Whether texts of equal ranks can differ: only when one is longer than eight units or holds
    // a U+0000 (whose rank is that of a shorter text), or when there are both nulls and empty
    // texts. Catalogues' codes are short, so their ranks usually decide alone.
    bool longOrZero = false, anyNull = false, anyEmpty = false;
    for (std::size_t row = 0; row < rows; ++row) {
        if (row + std::size_t(kRowsAhead) < rows) {
            for (const int field : fields)
                prefetch(table.pool() + table.cellSpan(int(row) + kRowsAhead, field).first);
        }
        std::size_t word = 0;
        for (int k = 0; k < 2; ++k) {
            const bool null = table.isNull(int(row), fields[k]);
            const QStringView value = table.text(int(row), fields[k]);
            if (kinds[k] == KeyKind::Integer) {
                const auto [sign, bits] = null ? std::pair<std::uint64_t, std::uint64_t>() : integerRanks(value);
                ranks[word++][row] = sign;
                ranks[word++][row] = bits;
            } else if (kinds[k] == KeyKind::Number) {
                ranks[word++][row] = null ? 0 : numberRank(numberOf(value));
            } else {
                ranks[word++][row] = null ? 0 : textRank(value, 0);
                ranks[word++][row] = null ? 0 : textRank(value, 4);
                anyNull = anyNull || null;
                anyEmpty = anyEmpty || (!null && value.isEmpty());
                longOrZero = longOrZero || value.size() > 8 || value.contains(QChar(0));
            }
        }
    }
    m_order = orderByRanks(ranks, rows);
    if (!longOrZero && !(anyNull && anyEmpty))
        return true; // equal ranks are equal keys, and equal keys are in file order
    // The rows are now in order of their ranks, rows of equal ranks in file order. Where a text
    // key's ranks tie, its full texts decide; a null comes before any text, an empty one included.
    const auto compareKeys = [&table, &fields, &numeric](int a, int b, int k) {
        if (numeric[k])
            return 0; // equal ranks are equal numbers
        const bool nullA = table.isNull(a, fields[k]), nullB = table.isNull(b, fields[k]);
        if (nullA || nullB)
            return int(nullB) - int(nullA);
        const QStringView x = table.text(a, fields[k]), y = table.text(b, fields[k]);
        return std::u16string_view(x.utf16(), std::size_t(x.size()))
            .compare(std::u16string_view(y.utf16(), std::size_t(y.size())));
    };
    // The stretch of m_order from start whose rows have the same ranks from word `from` to `to`.
    const auto runEnd = [&](std::size_t start, std::size_t from, std::size_t to) {
        std::size_t end = start + 1;
        const auto same = [&](int a, int b) {
            for (std::size_t word = from; word < to; ++word) {
                if (ranks[word][std::size_t(a)] != ranks[word][std::size_t(b)])
                    return false;
            }
            return true;
        };
        while (end < rows && same(m_order[start], m_order[end]))
            ++end;
        return end;
    };
    const auto at = [this](std::size_t position) {
        return m_order.begin() + std::ptrdiff_t(position);
    };
    const std::size_t firstWords = std::size_t(wordsOf(kinds[0]));
    for (std::size_t start = 0; start < rows;) {
        // Rows of equal cod_disp ranks. When their cod_disp texts differ, the stretch is sorted
        // on the full keys; else only stretches of equal cod_web ranks can be out of order.
        const std::size_t end = runEnd(start, 0, firstWords);
        const bool firstTies =
            std::all_of(at(start + 1), at(end), [&](int row) { return compareKeys(m_order[start], row, 0) == 0; });
        if (!firstTies) {
            std::stable_sort(at(start), at(end), [&](int a, int b) {
                if (const int order = compareKeys(a, b, 0); order != 0)
                    return order < 0;
                for (std::size_t word = firstWords; word < ranks.size(); ++word) {
                    if (ranks[word][std::size_t(a)] != ranks[word][std::size_t(b)])
                        return ranks[word][std::size_t(a)] < ranks[word][std::size_t(b)];
                }
                return compareKeys(a, b, 1) < 0;
            });
        } else if (!numeric[1]) {
            for (std::size_t from = start; from < end;) {
                const std::size_t to = std::min(end, runEnd(from, firstWords, ranks.size()));
                if (to - from > 1)
                    std::stable_sort(at(from), at(to), [&](int a, int b) { return compareKeys(a, b, 1) < 0; });
                from = to;
            }
        }
        start = end;
    }
    return true;
}

void DataSet::showAllRows() {
    m_visible = m_order;
}

bool DataSet::setFiltered(bool on) {
    m_error.clear();
    if (!isOpen()) {
        m_filtered = on;
        return true;
    }
    bool ok = true;
    if (!on) {
        m_filtered = false;
        showAllRows();
    } else {
        FilterParseResult parsed = parseFilter(m_filterText, *m_table);
        if (!parsed.expression) {
            m_filtered = false;
            showAllRows();
            ok = fail(parsed.error);
        } else {
            m_filtered = true;
            m_searchField = -1;
            // The rows are tested in file order, which reads the table front to back, and then
            // taken in index order. The values the filter reads are asked of memory a few rows
            // ahead.
            const int rows = m_table->rowCount();
            const std::vector<int> fieldsRead = parsed.expression->fieldsRead();
            std::vector<unsigned char> passes(std::size_t(rows), 0);
            std::size_t passing = 0;
            for (int row = 0; row < rows; ++row) {
                if (row + kRowsAhead < rows) {
                    for (const int field : fieldsRead)
                        prefetch(m_table->pool() + m_table->cellSpan(row + kRowsAhead, field).first);
                }
                passes[std::size_t(row)] = parsed.expression->matches(*m_table, row) ? 1 : 0;
                passing += passes[std::size_t(row)];
            }
            std::vector<int> visible;
            visible.reserve(passing);
            for (const int row : m_order) {
                if (passes[std::size_t(row)])
                    visible.push_back(row);
            }
            m_visible = std::move(visible);
        }
    }
    m_current = m_visible.empty() ? -1 : 0;
    emit rowsReset();
    emit currentRowChanged(m_current);
    return ok;
}

void DataSet::first() {
    moveTo(m_visible.empty() ? -1 : 0);
}

void DataSet::setCurrentRow(int visibleRow) {
    if (visibleRow >= 0 && visibleRow < visibleRowCount())
        moveTo(visibleRow);
}

void DataSet::moveTo(int visibleRow) {
    if (visibleRow == m_current)
        return;
    m_current = visibleRow;
    emit currentRowChanged(m_current);
}

DataSet::LocateResult DataSet::locate(const QString& fieldName, const QString& text) {
    m_error.clear();
    if (!isOpen()) {
        fail(QStringLiteral("Cannot perform this operation on a closed dataset"));
        return LocateResult::Failed;
    }
    const int field = m_table->fieldIndex(fieldName);
    if (field < 0) {
        fail(QStringLiteral("Field '%1' not found").arg(fieldName));
        return LocateResult::Failed;
    }
    std::u16string folded(std::size_t(text.size()), u'\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[std::size_t(i)] = foldCase(text[i].unicode());
    const std::int32_t length = std::int32_t(folded.size());
    const char16_t* pool = m_table->pool();
    const std::vector<SearchEntry>& column = searchColumn(field);
    for (std::size_t position = 0; position < column.size(); ++position) {
        const SearchEntry& entry = column[position];
        if (entry.length < length)
            continue; // shorter, or null
        if (length > 0 && entry.head[0] != folded[0])
            continue;
        if (length > 1 && entry.head[1] != folded[1])
            continue;
        const char16_t* units = pool + entry.offset;
        std::int32_t i = 2;
        while (i < length && foldCase(units[i]) == folded[std::size_t(i)])
            ++i;
        if (i >= length) {
            moveTo(int(position));
            return LocateResult::Found;
        }
    }
    return LocateResult::NotFound;
}

const std::vector<DataSet::SearchEntry>& DataSet::searchColumn(int field) {
    if (m_searchField == field)
        return m_searchColumn;
    m_searchColumn.resize(m_visible.size());
    const char16_t* pool = m_table->pool();
    for (std::size_t position = 0; position < m_visible.size(); ++position) {
        const auto [offset, length] = m_table->cellSpan(m_visible[position], field);
        SearchEntry& entry = m_searchColumn[position];
        entry.offset = offset;
        entry.length = length;
        entry.head[0] = length > 0 ? foldCase(pool[offset]) : u'\0';
        entry.head[1] = length > 1 ? foldCase(pool[offset + 1]) : u'\0';
    }
    m_searchField = field;
    return m_searchColumn;
}

int DataSet::fieldCount() const {
    return m_table ? m_table->fieldCount() : 0;
}

QString DataSet::text(int visibleRow, int field) const {
    if (!m_table || visibleRow < 0 || visibleRow >= visibleRowCount() || field < 0 || field >= fieldCount())
        return {};
    return m_table->text(m_visible[std::size_t(visibleRow)], field).toString();
}

bool DataSet::isNull(int visibleRow, int field) const {
    if (!m_table || visibleRow < 0 || visibleRow >= visibleRowCount() || field < 0 || field >= fieldCount())
        return true;
    return m_table->isNull(m_visible[std::size_t(visibleRow)], field);
}

QString DataSet::fieldAsText(QStringView fieldName) const {
    return text(m_current, fieldIndex(fieldName));
}

std::size_t DataSet::memoryUsed() const {
    return (m_table ? m_table->memoryUsed() : 0) + (m_order.capacity() + m_visible.capacity()) * sizeof(int);
}

} // namespace lancador
