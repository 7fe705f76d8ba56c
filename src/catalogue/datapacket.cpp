#include "catalogue/datapacket.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>
#include <QTime>

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace lancador {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five the code page leaves unassigned map to the C1 controls
// of the same value, as Windows itself converts them.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// A row that would need more cells than this many per byte of the file is refused: a few bytes
// of "<ROW/>" must not make the reader allocate gigabytes for a packet that declares many fields.
constexpr std::size_t kCellsPerByte = 2;
constexpr std::size_t kCellAllowance = 1u << 20;

// The offset of the first byte that breaks strict UTF-8 (overlong forms, surrogates and values
// above U+10FFFF included), or -1 when the whole text is valid.
qsizetype firstInvalidUtf8(const char* text, qsizetype size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        // Plain ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if (chunk & 0x8080808080808080ull)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return qsizetype(p - reinterpret_cast<const unsigned char*>(text));
        }
        p += length;
    }
    return -1;
}

// Converts the buffer in place: it grows by what the characters above 0x7F need, and is
// rewritten from its end, so no second copy of the file is made.
void windows1252ToUtf8(QByteArray& bytes) {
    const qsizetype size = bytes.size();
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The bytes each character adds to the text when written as UTF-8.
    static const auto extraBytes = [] {
        std::array<unsigned char, 256> table{};
        for (int c = 0x80; c < 0x100; ++c)
            table[std::size_t(c)] = (c >= 0xA0 || kWindows1252High[c - 0x80] < 0x800) ? 1 : 2;
        return table;
    }();
    qsizetype firstHigh = -1;
    qsizetype extra = 0;
    for (qsizetype i = 0; i < size;) {
        if (size - i >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, in + i, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                i += 8; // plain ASCII adds nothing
                continue;
            }
        }
        if (in[i] >= 0x80 && firstHigh < 0)
            firstHigh = i;
        extra += extraBytes[in[i++]];
    }
    if (extra == 0)
        return;
    bytes.resize(size + extra);
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    qsizetype from = size, to = size + extra;
    while (from > firstHigh) {
        if (from - firstHigh >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, data + from - 8, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                from -= 8;
                to -= 8;
                std::memmove(data + to, data + from, 8);
                continue;
            }
        }
        const unsigned char c = data[--from];
        if (c < 0x80) {
            data[--to] = c;
            continue;
        }
        const char16_t u = c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c);
        if (u < 0x800) {
            data[--to] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            data[--to] = static_cast<unsigned char>(0xC0 | (u >> 6));
        } else {
            data[--to] = static_cast<unsigned char>(0x80 | (u & 0x3F));
            data[--to] = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            data[--to] = static_cast<unsigned char>(0xE0 | (u >> 12));
        }
    }
}

// The value of encoding="..." in an XML declaration at the start of the text, lower-cased;
// empty when there is no declaration or it names no encoding.
QByteArray declaredEncoding(const QByteArray& bytes) {
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype close = bytes.indexOf("?>");
    if (close < 0 || close > 1024)
        return {};
    const QByteArray declaration = bytes.left(close);
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    auto skipBlanks = [&] {
        while (at < declaration.size() && (declaration[at] == ' ' || declaration[at] == '\t' ||
                                           declaration[at] == '\r' || declaration[at] == '\n'))
            ++at;
    };
    skipBlanks();
    if (at >= declaration.size() || declaration[at] != '=')
        return {};
    ++at;
    skipBlanks();
    if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
        return {};
    const char quote = declaration[at++];
    const qsizetype end = declaration.indexOf(quote, at);
    if (end < 0)
        return {};
    return declaration.mid(at, end - at).trimmed().toLower();
}

bool isUtf8Name(const QByteArray& name) {
    return name == "utf-8" || name == "utf8";
}

bool isWindows1252Name(const QByteArray& name) {
    // Latin-1 and ASCII are read as Windows-1252, its superset as far as printable text goes.
    static const char* const names[] = {"windows-1252", "cp1252",     "x-cp1252", "iso-8859-1",
                                        "iso8859-1",    "iso_8859-1", "latin1",   "latin-1",
                                        "l1",           "us-ascii",   "ascii"};
    for (const char* candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Appends UTF-8 text as UTF-16. The text comes from the XML parser, so it is nearly always valid;
// any broken sequence (a character reference to a surrogate, say) becomes U+FFFD.
void appendUtf8(TextPool& pool, const char* text, std::size_t size) {
    char16_t* const start = pool.reserveAtEnd(size);
    char16_t* out = start;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    while (p < end) {
        if (end - p >= 8) {
            std::uint64_t chunk;
            std::memcpy(&chunk, p, 8);
            if ((chunk & 0x8080808080808080ull) == 0) {
                for (int i = 0; i < 8; ++i)
                    out[i] = p[i];
                out += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            *out++ = c;
            ++p;
            continue;
        }
        char32_t value = 0;
        int length = 0;
        char32_t minimum = 0;
        if (c >= 0xC0 && c <= 0xDF) {
            value = c & 0x1F;
            length = 2;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            value = c & 0x0F;
            length = 3;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            value = c & 0x07;
            length = 4;
            minimum = 0x10000;
        }
        bool valid = length > 0 && end - p >= length;
        for (int i = 1; valid && i < length; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                valid = false;
            else
                value = (value << 6) | (p[i] & 0x3F);
        }
        if (valid && (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)))
            valid = false;
        if (!valid) {
            *out++ = 0xFFFD;
            ++p;
            continue;
        }
        if (value >= 0x10000) {
            value -= 0x10000;
            *out++ = char16_t(0xD800 + (value >> 10));
            *out++ = char16_t(0xDC00 + (value & 0x3FF));
        } else {
            *out++ = char16_t(value);
        }
        p += length;
    }
    pool.commit(std::size_t(out - start));
}

// Writes a signed 64-bit integer value in plain decimal form; false when the text is not one
// (unsigned 64-bit values and errors are left to typedValueText).
bool appendInteger(TextPool& pool, const char* text, std::size_t size) {
    const char* begin = text + (size > 0 && text[0] == '+' ? 1 : 0);
    long long value = 0;
    const auto [end, error] = std::from_chars(begin, text + size, value);
    if (error != std::errc() || end != text + size || begin == end)
        return false;
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value).ptr;
    char16_t* out = pool.reserveAtEnd(std::size_t(written - digits));
    for (const char* p = digits; p != written; ++p)
        *out++ = char16_t(*p);
    pool.commit(std::size_t(written - digits));
    return true;
}

FieldKind fieldKindOf(const QString& type, const QString& subtype) {
    static const char* const integers[] = {"i1", "i2", "i4", "i8", "ui1", "ui2", "ui4", "ui8"};
    for (const char* name : integers) {
        if (type == QLatin1String(name))
            return FieldKind::Integer;
    }
    if (type == u"r8" || type == u"r4")
        return FieldKind::Float;
    if (type == u"fixed" || type == u"fixedFMT")
        return FieldKind::Fixed;
    if (type == u"boolean")
        return FieldKind::Boolean;
    if (type == u"date")
        return FieldKind::Date;
    if (type == u"time")
        return FieldKind::Time;
    if (type == u"dateTime" || type == u"SQLdateTime")
        return FieldKind::DateTime;
    if (type == u"bin.hex") {
        if (subtype.compare(u"Text", Qt::CaseInsensitive) == 0 ||
            subtype.compare(u"WideText", Qt::CaseInsensitive) == 0)
            return FieldKind::Text;
        return FieldKind::Skipped;
    }
    if (type == u"nested")
        return FieldKind::Skipped;
    return FieldKind::Text; // string, string.uni and anything newer are read as text
}

bool allDigits(std::string_view text) {
    if (text.empty())
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

int digitsValue(std::string_view text) {
    int value = 0;
    for (const char c : text)
        value = value * 10 + (c - '0');
    return value;
}

std::optional<QDate> packetDate(std::string_view text) {
    if (text.size() != 8 || !allDigits(text))
        return std::nullopt;
    const QDate date(digitsValue(text.substr(0, 4)), digitsValue(text.substr(4, 2)),
                     digitsValue(text.substr(6, 2)));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// hh:mm:ss with optional milliseconds written straight after the seconds ("01:05:03000").
std::optional<QTime> packetTime(std::string_view text) {
    if (text.size() < 8 || text[2] != ':' || text[5] != ':')
        return std::nullopt;
    const std::string_view hours = text.substr(0, 2), minutes = text.substr(3, 2), seconds = text.substr(6, 2);
    const std::string_view millis = text.substr(8);
    if (!allDigits(hours) || !allDigits(minutes) || !allDigits(seconds) || millis.size() > 3 ||
        (!millis.empty() && !allDigits(millis)))
        return std::nullopt;
    const QTime time(digitsValue(hours), digitsValue(minutes), digitsValue(seconds),
                     millis.empty() ? 0 : digitsValue(millis));
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The text a typed value reads as, or nothing when the value does not fit its type.
std::optional<QString> typedValueText(FieldKind kind, std::string_view text) {
    switch (kind) {
    case FieldKind::Integer: {
        const char* begin = text.data();
        if (!text.empty() && text.front() == '+')
            ++begin;
        long long value = 0;
        const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
        if (error == std::errc() && end == text.data() + text.size() && begin != end)
            return QString::number(value);
        unsigned long long unsignedValue = 0;
        const auto [uend, uerror] = std::from_chars(begin, text.data() + text.size(), unsignedValue);
        if (uerror == std::errc() && uend == text.data() + text.size() && begin != uend)
            return QString::number(unsignedValue);
        return std::nullopt;
    }
    case FieldKind::Float: {
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
            return std::nullopt;
        return QString::number(value, 'g', 15);
    }
    case FieldKind::Fixed: {
        std::string_view digits = text;
        if (!digits.empty() && (digits.front() == '-' || digits.front() == '+'))
            digits.remove_prefix(1);
        const std::size_t point = digits.find('.');
        const std::string_view whole = digits.substr(0, point);
        const std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : digits.substr(point + 1);
        if ((whole.empty() && fraction.empty()) || (!whole.empty() && !allDigits(whole)) ||
            (point != std::string_view::npos && !allDigits(fraction)))
            return std::nullopt;
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    }
    case FieldKind::Boolean: {
        const QByteArray upper = QByteArray(text.data(), qsizetype(text.size())).toUpper();
        if (upper == "TRUE")
            return QStringLiteral("True");
        if (upper == "FALSE")
            return QStringLiteral("False");
        return std::nullopt;
    }
    case FieldKind::Date:
        if (const auto date = packetDate(text))
            return date->toString(u"dd/MM/yyyy");
        return std::nullopt;
    case FieldKind::Time:
        if (const auto time = packetTime(text))
            return time->toString(u"hh:mm:ss");
        return std::nullopt;
    case FieldKind::DateTime: {
        const std::size_t t = text.find('T');
        if (t == std::string_view::npos)
            return std::nullopt;
        const auto date = packetDate(text.substr(0, t));
        const auto time = packetTime(text.substr(t + 1));
        if (!date || !time)
            return std::nullopt;
        return date->toString(u"dd/MM/yyyy") + QLatin1Char(' ') + time->toString(u"hh:mm:ss");
    }
    case FieldKind::Text:
    case FieldKind::Skipped:
        break;
    }
    return std::nullopt;
}

QString shortened(const char* text) {
    QString value = QString::fromUtf8(text);
    if (value.size() > 40)
        value = value.left(40) + QStringLiteral("...");
    return value;
}

} // namespace

void TextPool::Free::operator()(char16_t* p) const {
    std::free(p);
}

void TextPool::reallocate(std::size_t capacity) {
    auto* grown =
        static_cast<char16_t*>(std::realloc(m_data.get(), std::max<std::size_t>(capacity, 1) * sizeof(char16_t)));
    if (!grown)
        throw std::bad_alloc();
    m_data.release();
    m_data.reset(grown);
    m_capacity = capacity;
}

char16_t* TextPool::reserveAtEnd(std::size_t n) {
    if (m_capacity - m_size < n)
        reallocate(std::max(m_capacity * 2, m_size + n));
    return m_data.get() + m_size;
}

void TextPool::append(const char16_t* units, std::size_t n) {
    std::memcpy(reserveAtEnd(n), units, n * sizeof(char16_t));
    commit(n);
}

void TextPool::shrinkToFit() {
    if (m_capacity > m_size)
        reallocate(m_size);
}

int RowTable::fieldIndex(QStringView name) const {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// Turns a parsed data packet into a RowTable.
class DataPacketBuilder {
public:
    explicit DataPacketBuilder(std::size_t textBytes)
        : m_textBytes(textBytes) {}

    DataPacketResult build(const pugi::xml_document& document) {
        const pugi::xml_node packet = document.document_element();
        if (std::strcmp(packet.name(), "DATAPACKET") != 0)
            return failure(
                QStringLiteral("The file is not a data packet: its root element is <%1>, not <DATAPACKET>")
                    .arg(shortened(packet.name())));
        const pugi::xml_node fields = packet.child("METADATA").child("FIELDS");
        if (!fields)
            return failure(QStringLiteral("The data packet has no field list (METADATA/FIELDS)"));
        if (const QString error = readFields(fields); !error.isEmpty())
            return failure(error);
        if (const QString error = readRows(packet.child("ROWDATA")); !error.isEmpty())
            return failure(error);
        if (m_table.m_pool.capacity() > m_table.m_pool.size() + m_table.m_pool.size() / 4)
            m_table.m_pool.shrinkToFit();
        DataPacketResult result;
        result.table = std::move(m_table);
        return result;
    }

private:
    static DataPacketResult failure(const QString& message) {
        DataPacketResult result;
        result.error = message;
        return result;
    }

    QString readFields(const pugi::xml_node& fields) {
        int position = 0;
        for (const pugi::xml_node field : fields.children("FIELD")) {
            ++position;
            FieldDef def;
            const pugi::xml_attribute name = field.attribute("attrname");
            if (!name || !*name.value())
                return QStringLiteral("Field %1 of the field list has no name (attrname)").arg(position);
            def.name = QString::fromUtf8(name.value());
            const QString folded = def.name.toCaseFolded();
            if (m_foldedNames.contains(folded))
                return QStringLiteral("The field list names the field '%1' twice").arg(def.name);
            m_foldedNames.insert(folded, int(m_table.m_fields.size()));
            m_exactNames.emplace(name.value(), int(m_table.m_fields.size()));
            const pugi::xml_attribute type = field.attribute("fieldtype");
            if (!type)
                return QStringLiteral("Field '%1' has no type (fieldtype)").arg(def.name);
            def.typeName = QString::fromUtf8(type.value());
            def.subtype = QString::fromUtf8(field.attribute("SUBTYPE").value());
            def.width = field.attribute("WIDTH").as_int();
            def.kind = fieldKindOf(def.typeName, def.subtype);
            m_table.m_fields.push_back(std::move(def));
            m_names.emplace_back(name.value());
        }
        return {};
    }

    // The field an attribute of a ROW names. Rows repeat their attributes in one order, so the
    // field found for the same position last time is tried first.
    int fieldForAttribute(std::size_t position, const char* name) {
        if (position < m_lastFieldAt.size()) {
            const int guess = m_lastFieldAt[position];
            if (guess >= 0 && std::strcmp(m_names[std::size_t(guess)].c_str(), name) == 0)
                return guess;
        } else {
            m_lastFieldAt.resize(position + 1, -1);
        }
        int found = -1;
        if (const auto exact = m_exactNames.find(name); exact != m_exactNames.end())
            found = exact->second;
        else
            found = m_foldedNames.value(QString::fromUtf8(name).toCaseFolded(), -1);
        m_lastFieldAt[position] = found;
        return found;
    }

    QString readRows(const pugi::xml_node& rowData) {
        const std::size_t fieldCount = m_table.m_fields.size();
        const std::size_t cellLimit = m_textBytes * kCellsPerByte + kCellAllowance;
        m_table.m_pool.reserveAtEnd(m_textBytes / 2);
        std::size_t rowCount = 0;
        for (auto row = rowData.child("ROW"); row; row = row.next_sibling("ROW"))
            ++rowCount;
        // Every cell starts as a null; rows of the change log that are skipped are cut off at the end.
        m_table.m_cells.resize(std::min(rowCount * fieldCount, cellLimit));
        std::size_t base = 0;
        int position = 0;
        for (const pugi::xml_node row : rowData.children("ROW")) {
            ++position;
            const pugi::xml_attribute rowState = row.attribute("RowState");
            if (rowState) {
                unsigned state = 0;
                const char* text = rowState.value();
                const auto [end, error] = std::from_chars(text, text + std::strlen(text), state);
                if (error != std::errc() || *end != '\0' || end == text)
                    return QStringLiteral("Row %1 has an invalid RowState '%2'")
                        .arg(position)
                        .arg(shortened(text));
                if ((state & 3u) != 0)
                    continue; // a before-image or a deleted row
            }
            if (base + fieldCount > cellLimit)
                return QStringLiteral("The data packet is too large: %1 rows of %2 fields in a file of %3 bytes")
                    .arg(position)
                    .arg(fieldCount)
                    .arg(m_textBytes);
            std::size_t attributePosition = 0;
            for (const pugi::xml_attribute attribute : row.attributes()) {
                const int field = fieldForAttribute(attributePosition++, attribute.name());
                if (field < 0)
                    continue; // RowState, or a value of no declared field
                const FieldDef& def = m_table.m_fields[std::size_t(field)];
                if (def.kind == FieldKind::Skipped)
                    continue;
                const char* value = attribute.value();
                const std::size_t size = std::strlen(value);
                RowTable::Cell& cell = m_table.m_cells[base + std::size_t(field)];
                const std::size_t offset = m_table.m_pool.size();
                if (offset + size > std::size_t(INT32_MAX))
                    return QStringLiteral("The data packet holds more text than the reader can keep");
                if (size == 0 && def.kind != FieldKind::Text) {
                    continue; // an empty typed value reads as a null
                } else if (def.kind == FieldKind::Text) {
                    appendUtf8(m_table.m_pool, value, size);
                } else if (def.kind == FieldKind::Integer && appendInteger(m_table.m_pool, value, size)) {
                    // written in its plain decimal form
                } else {
                    const auto text = typedValueText(def.kind, std::string_view(value, size));
                    if (!text)
                        return QStringLiteral("Row %1 has an invalid value '%2' for the field '%3' (%4)")
                            .arg(position)
                            .arg(shortened(value), def.name, def.typeName);
                    const auto* units = reinterpret_cast<const char16_t*>(text->utf16());
                    m_table.m_pool.append(units, std::size_t(text->size()));
                }
                cell.offset = std::uint32_t(offset);
                cell.length = std::int32_t(m_table.m_pool.size() - offset);
            }
            ++m_table.m_rowCount;
            base += fieldCount;
        }
        m_table.m_cells.resize(base);
        return {};
    }

    std::size_t m_textBytes;
    RowTable m_table;
    std::vector<std::string> m_names; // field names as UTF-8, for matching ROW attributes
    std::vector<int> m_lastFieldAt;
    std::unordered_map<std::string, int> m_exactNames;
    QHash<QString, int> m_foldedNames; // field names case-folded, to match without regard to case
};

DecodedText decodeDataPacketText(QByteArray bytes) {
    DecodedText result;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.startsWith("\xFF\xFE");
        QStringDecoder decoder(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        const QString text = decoder(QByteArrayView(bytes).sliced(2));
        if (decoder.hasError()) {
            result.error = QStringLiteral("The file starts as UTF-16 but its text is not valid UTF-16");
            return result;
        }
        result.utf8 = text.toUtf8();
        return result;
    }
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        bytes.remove(0, 3);
    const QByteArray encoding = declaredEncoding(bytes);
    const bool declaredUtf8 = byteOrderMark || isUtf8Name(encoding);
    if (!encoding.isEmpty() && !declaredUtf8 && !isWindows1252Name(encoding)) {
        result.error =
            QStringLiteral("The file's encoding '%1' is not supported").arg(QString::fromLatin1(encoding));
        return result;
    }
    if (!encoding.isEmpty() && !declaredUtf8) {
        windows1252ToUtf8(bytes);
        result.utf8 = std::move(bytes);
        return result;
    }
    const qsizetype invalid = firstInvalidUtf8(bytes.constData(), bytes.size());
    if (invalid < 0) {
        result.utf8 = std::move(bytes);
        return result;
    }
    if (declaredUtf8) {
        result.error = QStringLiteral("The file is declared as UTF-8 but holds a byte that is not UTF-8 at %1")
                           .arg(describeXmlPosition(bytes, invalid));
        return result;
    }
    windows1252ToUtf8(bytes);
    result.utf8 = std::move(bytes);
    return result;
}

QString describeXmlPosition(const QByteArray& utf8, qsizetype offset) {
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    qsizetype line = 1, column = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column; // count characters, not the continuation bytes of one
        }
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(column);
}

DataPacketResult readDataPacket(QByteArray bytes) {
    DecodedText decoded = decodeDataPacketText(std::move(bytes));
    if (!decoded.error.isEmpty()) {
        DataPacketResult result;
        result.error = decoded.error;
        return result;
    }
    QByteArray text = std::move(decoded.utf8);
    const std::size_t size = std::size_t(text.size());
    pugi::xml_document document;
    // Parsed in place: the buffer becomes the parser's strings, so the text is held only once.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        text.data(), size, pugi::parse_default | pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed) {
        DataPacketResult result;
        result.error = QString::fromLatin1(parsed.description());
        result.xmlErrorOffset = qsizetype(parsed.offset);
        return result;
    }
    return DataPacketBuilder(size).build(document);
}

} // namespace lancador
