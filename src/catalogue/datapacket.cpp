#include "catalogue/datapacket.h"

#include <QDate>
#include <QHash>
#include <QStringDecoder>
#include <QtAlgorithms>
#include <QTime>

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
QByteArray declaredEncoding(QByteArrayView text) {
    if (!text.startsWith("<?xml"))
        return {};
    const QByteArray bytes = text.first(std::min<qsizetype>(text.size(), 1026)).toByteArray();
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

// hh:mm:ss, with or without milliseconds written straight after the seconds ("01:05:03000").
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
        // The data set writes a date and a time joined by "T", and a midnight as the date alone.
        const std::size_t t = text.find('T');
        const auto date = packetDate(text.substr(0, t));
        const auto time =
            t == std::string_view::npos ? std::optional<QTime>(QTime(0, 0)) : packetTime(text.substr(t + 1));
        if (!date || !time)
            return std::nullopt;
        // Shown as the data set shows it: the time is left out at midnight exactly.
        if (time->msecsSinceStartOfDay() == 0)
            return date->toString(u"dd/MM/yyyy");
        return date->toString(u"dd/MM/yyyy") + QLatin1Char(' ') + time->toString(u"hh:mm:ss");
    }
    case FieldKind::Text:
    case FieldKind::Skipped:
        break;
    }
    return std::nullopt;
}

// UTF-8 text from the parser as UTF-16, all of it: a U+FEFF at the start is a character of the
// value (QString::fromUtf8 would drop it as a byte order mark, the one-pass reader keeps it).
QString textOf(const char* text) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text, qsizetype(std::strlen(text))));
}

QString shortened(const char* text) {
    QString value = textOf(text);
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
            def.name = textOf(name.value());
            const QString folded = def.name.toCaseFolded();
            if (m_foldedNames.contains(folded))
                return QStringLiteral("The field list names the field '%1' twice").arg(def.name);
            m_foldedNames.insert(folded, int(m_table.m_fields.size()));
            m_exactNames.emplace(name.value(), int(m_table.m_fields.size()));
            const pugi::xml_attribute type = field.attribute("fieldtype");
            if (!type)
                return QStringLiteral("Field '%1' has no type (fieldtype)").arg(def.name);
            def.typeName = textOf(type.value());
            def.subtype = textOf(field.attribute("SUBTYPE").value());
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
            found = m_foldedNames.value(textOf(name).toCaseFolded(), -1);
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

// The one-pass reader of a data packet. It reads the bytes of the file once, left to right, and
// writes each value of a row straight into the table's pool, decoding the text (Windows-1252 or
// UTF-8) and its references on the way. It accepts only this grammar, which is how the data set's
// programs write packets; whatever else a file holds, and every fault, makes it give up so that
// the full XML parser reads the file instead (the first column of each rule lists what is read):
//
//   packet      = [declaration] blank* element blank* end
//   declaration = "<?xml" blank (any byte but NUL, up to the first "?>") "?>"
//   element     = "<" name (blank+ attribute)* blank* ("/>" | ">" content* "</" name ">")
//                 (the end tag's name is the start tag's)
//   content     = text | element
//   text        = (any byte but "<" and NUL)+
//   attribute   = name "=" ('"' value* '"' | "'" value* "'")
//   value       = any byte but the quote, "<", "&", tab, CR, LF and NUL | reference
//   reference   = "&lt;" | "&gt;" | "&amp;" | "&quot;" | "&apos;"
//               | "&#" digit{1,7} ";" | "&#x" hexdigit{1,6} ";"   (U+0001 to U+10FFFF, no surrogate)
//   name        = (letter | "_" | ":") (letter | digit | "_" | ":" | "." | "-")*   (ASCII only)
//   blank       = " " | tab | CR | LF
//
// Tab, CR, LF and "<" in a value are taken only in values that are not read. Of the elements, the
// root must be DATAPACKET; its first METADATA's first FIELDS lists the fields (FIELD), and its
// first ROWDATA holds the rows (ROW), after the field list. Every other element is skipped.
namespace {

// The bytes that end a run of plain bytes in an attribute value: the quotes, and those the
// one-pass reader leaves to the XML parser.
constexpr auto kValueStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {'"', '\'', '\0', '\t', '\n', '\r', '<'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// The bytes of a name after its first: ASCII letters, digits, "_", ":", "." and "-".
constexpr auto kNameChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c)
        chars[std::size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == ':' || c == '.' || c == '-';
    return chars;
}();

// Decoding writes whole blocks of units and keeps those that hold the value, so its output needs
// this many units of room beyond the value's bytes.
constexpr std::size_t kDecodeSlack = 16;

#if defined(__SSE2__)
// A mask of the bytes of a block below 0x20 (NUL, tab, CR, LF and the other controls).
inline int controlBytes(__m128i block) {
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block));
}
#endif

} // namespace

class DataPacketScanner {
public:
    DataPacketScanner(const char* begin, const char* end, bool windows1252)
        : m_begin(begin)
        , m_end(end)
        , m_windows1252(windows1252) {}

    std::optional<RowTable> scan() {
        const char* p = m_begin;
        if (startsWith(p, "<?xml") && m_end - p > 5 && isBlank(p[5])) {
            p += 6;
            while (p + 1 < m_end && !(p[0] == '?' && p[1] == '>')) {
                if (*p == '\0')
                    return std::nullopt;
                ++p;
            }
            if (p + 1 >= m_end)
                return std::nullopt;
            p += 2;
        }
        p = skipBlanks(p);
        if (p == m_end || *p != '<')
            return std::nullopt;
        p = element(p);
        if (!p || !m_fieldsRead)
            return std::nullopt;
        if (skipBlanks(p) != m_end)
            return std::nullopt;
        m_table.m_cells.resize(m_base);
        if (m_table.m_pool.capacity() > m_table.m_pool.size() + m_table.m_pool.size() / 4)
            m_table.m_pool.shrinkToFit();
        return std::move(m_table);
    }

private:
    enum class Role { Other, Packet, Metadata, Fields, Field, RowData, Row };

    struct Span {
        const char* data = nullptr;
        std::size_t size = 0;
        template <std::size_t N> bool equals(const char (&text)[N]) const {
            return size == N - 1 && std::memcmp(data, text, N - 1) == 0;
        }
        bool equals(const Span& other) const {
            if (size != other.size)
                return false;
            std::size_t i = 0;
            for (; i + 8 <= size; i += 8) {
                std::uint64_t a, b;
                std::memcpy(&a, data + i, 8);
                std::memcpy(&b, other.data + i, 8);
                if (a != b)
                    return false;
            }
            for (; i < size; ++i) {
                if (data[i] != other.data[i])
                    return false;
            }
            return true;
        }
    };

    static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool isNameStart(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool startsWith(const char* p, const char* text) const {
        const std::size_t n = std::strlen(text);
        return std::size_t(m_end - p) >= n && std::memcmp(p, text, n) == 0;
    }
    const char* skipBlanks(const char* p) const {
        while (p < m_end && isBlank(*p))
            ++p;
        return p;
    }
    const char* name(const char* p, Span& out) const {
        if (p == m_end || !isNameStart(*p))
            return nullptr;
        const char* start = p++;
        while (p < m_end && kNameChars[static_cast<unsigned char>(*p)])
            ++p;
        out = {start, std::size_t(p - start)};
        return p;
    }

    // Reads an element and everything in it, iteratively; returns where it ends, or null to give up.
    const char* element(const char* p) {
        struct Open {
            Span name;
            Role role;
        };
        std::vector<Open> open;
        for (;;) {
            // p is at "<" of a start or end tag.
            if (p + 1 < m_end && p[1] == '/') {
                Span closing;
                p = name(p + 2, closing);
                if (!p || p == m_end || *p != '>' || open.empty() || !closing.equals(open.back().name))
                    return nullptr;
                ++p;
                if (!closeElement(open.back().role))
                    return nullptr;
                open.pop_back();
            } else {
                Span tag;
                p = name(p + 1, tag);
                if (!p)
                    return nullptr;
                const Role role = roleOf(tag, open.empty() ? Role::Other : open.back().role, open.empty());
                if (open.empty() && role != Role::Packet)
                    return nullptr;
                if (role == Role::Row && !startRow(p))
                    return nullptr;
                bool empty = false;
                p = attributes(p, role, empty);
                if (!p || !finishStartTag(role))
                    return nullptr;
                if (empty) {
                    if (!closeElement(role))
                        return nullptr;
                } else {
                    open.push_back({tag, role});
                }
            }
            if (open.empty())
                return p;
            // Text up to the next tag.
            while (p < m_end && *p != '<') {
                if (*p == '\0')
                    return nullptr;
                ++p;
            }
            if (p == m_end || p + 1 == m_end || p[1] == '!' || p[1] == '?')
                return nullptr;
        }
    }

    Role roleOf(const Span& tag, Role parent, bool root) {
        if (root)
            return tag.equals("DATAPACKET") ? Role::Packet : Role::Other;
        switch (parent) {
        case Role::Packet:
            if (!m_metadataSeen && tag.equals("METADATA")) {
                m_metadataSeen = true;
                return Role::Metadata;
            }
            if (!m_rowDataSeen && tag.equals("ROWDATA")) {
                m_rowDataSeen = true;
                return Role::RowData;
            }
            return Role::Other;
        case Role::Metadata:
            if (!m_fieldsSeen && tag.equals("FIELDS")) {
                m_fieldsSeen = true;
                return Role::Fields;
            }
            return Role::Other;
        case Role::Fields:
            return tag.equals("FIELD") ? Role::Field : Role::Other;
        case Role::RowData:
            return tag.equals("ROW") ? Role::Row : Role::Other;
        default:
            return Role::Other;
        }
    }

    // The attributes of a start tag, up to and including its ">" or "/>".
    const char* attributes(const char* p, Role role, bool& empty) {
        std::size_t position = 0;
        for (;;) {
            const char* afterBlanks = skipBlanks(p);
            if (afterBlanks == m_end)
                return nullptr;
            if (*afterBlanks == '>')
                return afterBlanks + 1;
            if (*afterBlanks == '/') {
                if (afterBlanks + 1 == m_end || afterBlanks[1] != '>')
                    return nullptr;
                empty = true;
                return afterBlanks + 2;
            }
            if (afterBlanks == p)
                return nullptr; // an attribute must follow a blank
            Span attribute;
            p = role == Role::Row ? sameNameAsLastRow(afterBlanks, position, attribute) : nullptr;
            if (!p)
                p = name(afterBlanks, attribute);
            if (!p || m_end - p < 2 || p[0] != '=' || (p[1] != '"' && p[1] != '\''))
                return nullptr;
            const char quote = p[1];
            const char* value = p + 2;
            p = value;
            bool plain = true;
            for (;;) {
                p = toValueStop(p);
                if (p == m_end || *p == '\0')
                    return nullptr;
                if (*p == quote)
                    break;
                if (*p != '"' && *p != '\'')
                    plain = false;
                ++p;
            }
            if (!attributeValue(role, position++, attribute, Span{value, std::size_t(p - value)}, plain))
                return nullptr;
            ++p;
        }
    }

    // Rows repeat their attributes in one order: when the attribute at p has the name the last row
    // had at this position, the name is taken whole, and the position after it is returned; else
    // null, and the name is read byte by byte.
    const char* sameNameAsLastRow(const char* p, std::size_t position, Span& out) const {
        if (position >= m_lastAt.size())
            return nullptr;
        const Span& last = m_lastAt[position].name;
        if (last.size == 0 || std::size_t(m_end - p) <= last.size || p[last.size] != '=' ||
            !Span{p, last.size}.equals(last))
            return nullptr;
        out = {p, last.size};
        return p + last.size;
    }

    // The first byte from p on that ends a run of plain bytes in an attribute value (kValueStops),
    // or m_end.
    const char* toValueStop(const char* p) const {
#if defined(__SSE2__)
        // Sixteen bytes at a time: the quotes, "<" and the control bytes stop the block; a control
        // byte that is no stop is then passed over on its own.
        while (m_end - p >= 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const int stops =
                controlBytes(block) |
                _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')),
                                                            _mm_cmpeq_epi8(block, _mm_set1_epi8('\''))),
                                               _mm_cmpeq_epi8(block, _mm_set1_epi8('<'))));
            if (stops == 0) {
                p += 16;
                continue;
            }
            p += qCountTrailingZeroBits(unsigned(stops));
            if (kValueStops[static_cast<unsigned char>(*p)])
                return p;
            ++p;
        }
#endif
        while (p < m_end && !kValueStops[static_cast<unsigned char>(*p)])
            ++p;
        return p;
    }

    bool attributeValue(Role role, std::size_t position, const Span& attribute, const Span& value, bool plain) {
        switch (role) {
        case Role::Field:
            return fieldAttribute(attribute, value, plain);
        case Role::Row:
            return rowAttribute(position, attribute, value, plain);
        default:
            return true; // not read
        }
    }

    // Decodes a value to UTF-16 at out, which has room for as many units as the value has bytes
    // and kDecodeSlack more; the number of units written, or -1 when the value holds what the
    // reader leaves to the XML parser.
    std::ptrdiff_t decode(const Span& value, char16_t* out) const {
        const auto* p = reinterpret_cast<const unsigned char*>(value.data);
        const auto* end = p + value.size;
        char16_t* const start = out;
        while (p < end) {
#if defined(__SSE2__)
            // Sixteen bytes at a time while the file holds them (the block may reach past the
            // value): the bytes up to the first that needs more than widening are written as
            // units. "&", "<" and the control bytes need more; so do the bytes above 0x7F of
            // UTF-8, and those of Windows-1252 from 0x80 to 0x9F.
            if (reinterpret_cast<const char*>(p) + 16 <= m_end) {
                const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                const __m128i zero = _mm_setzero_si128();
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(block, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(block, zero));
                int special = controlBytes(block) |
                              _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('&')),
                                                             _mm_cmpeq_epi8(block, _mm_set1_epi8('<'))));
                if (m_windows1252) {
                    // 0x80 to 0x9F: moved down by 0x80, they are the bytes below 0x20.
                    special |= controlBytes(_mm_sub_epi8(block, _mm_set1_epi8(char(0x80))));
                } else {
                    special |= _mm_movemask_epi8(block);
                }
                const std::ptrdiff_t left = end - p;
                if (left < 16)
                    special |= 1 << left; // the value ends inside the block
                const int plain = special == 0 ? 16 : qCountTrailingZeroBits(unsigned(special));
                out += plain;
                p += plain;
                if (p == end)
                    break;
                if (plain == 16)
                    continue;
            }
#endif
            while (end - p >= 8) {
                std::uint64_t chunk;
                std::memcpy(&chunk, p, 8);
                // Plain ASCII with no "&": copied as it is.
                constexpr std::uint64_t ones = 0x0101010101010101ull;
                const std::uint64_t ampersands = chunk ^ (ones * '&');
                if ((chunk & 0x8080808080808080ull) != 0 ||
                    ((ampersands - ones) & ~ampersands & 0x8080808080808080ull) != 0)
                    break;
                for (int i = 0; i < 8; ++i)
                    out[i] = p[i];
                out += 8;
                p += 8;
            }
            if (p == end)
                break;
            const unsigned char c = *p;
            if (c == '&') {
                char32_t character = 0;
                p = reference(p, end, character);
                if (!p)
                    return -1;
                if (character >= 0x10000) {
                    *out++ = char16_t(0xD800 + ((character - 0x10000) >> 10));
                    *out++ = char16_t(0xDC00 + ((character - 0x10000) & 0x3FF));
                } else {
                    *out++ = char16_t(character);
                }
            } else if (c < 0x80) {
                if (c == '<' || c == '\t' || c == '\r' || c == '\n')
                    return -1;
                *out++ = c;
                ++p;
            } else if (m_windows1252) {
                *out++ = c <= 0x9F ? kWindows1252High[c - 0x80] : char16_t(c);
                ++p;
            } else {
                // The text was checked to be valid UTF-8 before the scan.
                char32_t character;
                if (c < 0xE0) {
                    character = char32_t(c & 0x1F) << 6 | (p[1] & 0x3F);
                    p += 2;
                } else if (c < 0xF0) {
                    character = char32_t(c & 0x0F) << 12 | char32_t(p[1] & 0x3F) << 6 | (p[2] & 0x3F);
                    p += 3;
                } else {
                    character = char32_t(c & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                                char32_t(p[2] & 0x3F) << 6 | (p[3] & 0x3F);
                    p += 4;
                }
                if (character >= 0x10000) {
                    *out++ = char16_t(0xD800 + ((character - 0x10000) >> 10));
                    *out++ = char16_t(0xDC00 + ((character - 0x10000) & 0x3FF));
                } else {
                    *out++ = char16_t(character);
                }
            }
        }
        return out - start;
    }

    // A reference at p ("&..."): the character, and where the reference ends; null when it is
    // not one the reader takes.
    static const unsigned char* reference(const unsigned char* p, const unsigned char* end, char32_t& character) {
        static const struct {
            const char* text;
            char16_t character;
        } named[] = {{"&lt;", u'<'}, {"&gt;", u'>'}, {"&amp;", u'&'}, {"&quot;", u'"'}, {"&apos;", u'\''}};
        for (const auto& entity : named) {
            const std::size_t n = std::strlen(entity.text);
            if (std::size_t(end - p) >= n && std::memcmp(p, entity.text, n) == 0) {
                character = entity.character;
                return p + n;
            }
        }
        if (end - p < 4 || p[1] != '#')
            return nullptr;
        p += 2;
        const bool hex = *p == 'x';
        if (hex)
            ++p;
        const int maximumDigits = hex ? 6 : 7;
        char32_t value = 0;
        int digits = 0;
        for (; p < end && digits <= maximumDigits; ++p, ++digits) {
            const unsigned char c = *p;
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (hex && c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        if (digits == 0 || digits > maximumDigits || p == end || *p != ';' || value == 0 || value > 0x10FFFF ||
            (value >= 0xD800 && value <= 0xDFFF))
            return nullptr;
        character = value;
        return p + 1;
    }

    // A value as ASCII text (typed values, RowState), into m_ascii; false when it is not.
    bool asciiValue(const Span& value) {
        m_units.resize(value.size + kDecodeSlack);
        const std::ptrdiff_t n = decode(value, m_units.data());
        if (n < 0)
            return false;
        m_ascii.resize(std::size_t(n));
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            if (m_units[std::size_t(i)] >= 0x80)
                return false;
            m_ascii[std::size_t(i)] = char(m_units[std::size_t(i)]);
        }
        return true;
    }

    std::optional<QString> textValue(const Span& value) {
        m_units.resize(value.size + kDecodeSlack);
        const std::ptrdiff_t n = decode(value, m_units.data());
        if (n < 0)
            return std::nullopt;
        return QString(reinterpret_cast<const QChar*>(m_units.data()), qsizetype(n));
    }

    bool fieldAttribute(const Span& attribute, const Span& value, bool plain) {
        std::optional<QString>* slot = nullptr;
        if (attribute.equals("attrname"))
            slot = &m_fieldName;
        else if (attribute.equals("fieldtype"))
            slot = &m_fieldType;
        else if (attribute.equals("SUBTYPE"))
            slot = &m_fieldSubtype;
        if (slot) {
            if (*slot)
                return true; // the first one counts
            if (!plain || !(*slot = textValue(value)))
                return false;
            return true;
        }
        if (attribute.equals("WIDTH") && !m_fieldWidth) {
            if (value.size == 0 || value.size > 9)
                return false;
            int width = 0;
            for (std::size_t i = 0; i < value.size; ++i) {
                if (value.data[i] < '0' || value.data[i] > '9')
                    return false;
                width = width * 10 + (value.data[i] - '0');
            }
            m_fieldWidth = width;
        }
        return true;
    }

    bool finishStartTag(Role role) {
        if (role != Role::Field && role != Role::Row)
            return true;
        if (role == Role::Row)
            return finishRow();
        FieldDef def;
        if (!m_fieldName || m_fieldName->isEmpty() || !m_fieldType)
            return false;
        def.name = *m_fieldName;
        const QString folded = def.name.toCaseFolded();
        if (m_foldedNames.contains(folded))
            return false;
        m_foldedNames.insert(folded, int(m_table.m_fields.size()));
        m_exactNames.insert(def.name, int(m_table.m_fields.size()));
        def.typeName = *m_fieldType;
        def.subtype = m_fieldSubtype.value_or(QString());
        def.width = m_fieldWidth.value_or(0);
        def.kind = fieldKindOf(def.typeName, def.subtype);
        m_table.m_fields.push_back(std::move(def));
        m_fieldName.reset();
        m_fieldType.reset();
        m_fieldSubtype.reset();
        m_fieldWidth.reset();
        return true;
    }

    bool closeElement(Role role) {
        if (role == Role::Fields) {
            m_fieldsRead = true;
            m_fieldCount = m_table.m_fields.size();
            m_cellLimit = std::size_t(m_end - m_begin) * kCellsPerByte + kCellAllowance;
        }
        return true;
    }

    bool startRow(const char* tagEnd) {
        if (!m_fieldsRead)
            return false; // rows before the field list
        if (m_base + m_fieldCount > m_cellLimit)
            return false;
        if (m_table.m_rowCount == 1 && m_rowsStart && m_table.m_cells.capacity() <= m_base + m_fieldCount) {
            // Room for as many rows as the rest of the file holds if they are as long as the first.
            const std::size_t rowBytes = std::max<std::size_t>(std::size_t(tagEnd - m_rowsStart), 8);
            const std::size_t rows = std::size_t(m_end - tagEnd) / rowBytes + 16;
            m_table.m_cells.reserve(std::min(m_cellLimit, m_base + (rows + rows / 16) * m_fieldCount));
        } else if (m_table.m_rowCount == 0) {
            m_rowsStart = tagEnd;
            m_table.m_pool.reserveAtEnd(std::size_t(m_end - m_begin) / 2);
        }
        m_table.m_cells.resize(m_base + m_fieldCount);
        m_rowPoolStart = m_table.m_pool.size();
        m_rowState = false;
        m_rowSkipped = false;
        return true;
    }

    bool finishRow() {
        if (m_rowSkipped) {
            m_table.m_pool.truncate(m_rowPoolStart);
            m_table.m_cells.resize(m_base);
            return true;
        }
        ++m_table.m_rowCount;
        m_base += m_fieldCount;
        return true;
    }

    // The field an attribute of a ROW names. Rows repeat their attributes in one order, so the
    // field found for the same position last time is tried first.
    int fieldForAttribute(std::size_t position, const Span& attribute) {
        if (position < m_lastAt.size()) {
            const LastName& last = m_lastAt[position];
            if (last.name.equals(attribute))
                return last.field;
        } else {
            m_lastAt.resize(position + 1);
        }
        const QString name = QString::fromLatin1(attribute.data, qsizetype(attribute.size)); // ASCII
        int found = m_exactNames.value(name, -1);
        if (found < 0)
            found = m_foldedNames.value(name.toCaseFolded(), -1);
        m_lastAt[position] = {attribute, found};
        return found;
    }

    bool rowAttribute(std::size_t position, const Span& attribute, const Span& value, bool plain) {
        if (!m_rowState && attribute.equals("RowState")) {
            m_rowState = true;
            if (!plain || !asciiValue(value))
                return false;
            unsigned state = 0;
            const char* text = m_ascii.data();
            const auto [end, error] = std::from_chars(text, text + m_ascii.size(), state);
            if (error != std::errc() || end != text + m_ascii.size() || end == text)
                return false;
            if ((state & 3u) != 0)
                m_rowSkipped = true; // a before-image or a deleted row
        }
        const int field = fieldForAttribute(position, attribute);
        if (field < 0 || m_rowSkipped)
            return true; // RowState, or a value of no declared field
        if (!plain)
            return false;
        const FieldDef& def = m_table.m_fields[std::size_t(field)];
        if (def.kind == FieldKind::Skipped)
            return true;
        RowTable::Cell& cell = m_table.m_cells[m_base + std::size_t(field)];
        TextPool& pool = m_table.m_pool;
        const std::size_t offset = pool.size();
        if (offset + value.size > std::size_t(INT32_MAX))
            return false;
        if (value.size == 0 && def.kind != FieldKind::Text) {
            return true; // an empty typed value reads as a null
        } else if (def.kind == FieldKind::Text) {
            const std::ptrdiff_t n = decode(value, pool.reserveAtEnd(value.size + kDecodeSlack));
            if (n < 0)
                return false;
            pool.commit(std::size_t(n));
        } else if (def.kind == FieldKind::Integer && isPlainInteger(value)) {
            char16_t* out = pool.reserveAtEnd(value.size);
            for (std::size_t i = 0; i < value.size; ++i)
                out[i] = char16_t(value.data[i]);
            pool.commit(value.size);
        } else {
            if (!asciiValue(value))
                return false;
            if (def.kind != FieldKind::Integer || !appendInteger(pool, m_ascii.data(), m_ascii.size())) {
                const auto text = typedValueText(def.kind, m_ascii);
                if (!text)
                    return false;
                pool.append(reinterpret_cast<const char16_t*>(text->utf16()), std::size_t(text->size()));
            }
        }
        cell.offset = std::uint32_t(offset);
        cell.length = std::int32_t(pool.size() - offset);
        return true;
    }

    // An integer written as the data set gives it back: decimal digits, no leading zero, a "-"
    // before any but zero, and few enough digits to be a 64-bit value. It is kept as it is.
    static bool isPlainInteger(const Span& value) {
        std::size_t i = value.size > 0 && value.data[0] == '-' ? 1 : 0;
        const std::size_t digits = value.size - i;
        if (digits == 0 || digits > 18 || (value.data[i] == '0' && (digits > 1 || i == 1)))
            return false;
        for (; i < value.size; ++i) {
            if (value.data[i] < '0' || value.data[i] > '9')
                return false;
        }
        return true;
    }

    struct LastName {
        Span name;
        int field = -1;
    };

    const char* m_begin;
    const char* m_end;
    bool m_windows1252;
    RowTable m_table;
    bool m_metadataSeen = false;
    bool m_fieldsSeen = false;
    bool m_fieldsRead = false;
    bool m_rowDataSeen = false;
    std::optional<QString> m_fieldName, m_fieldType, m_fieldSubtype;
    std::optional<int> m_fieldWidth;
    QHash<QString, int> m_exactNames;
    QHash<QString, int> m_foldedNames; // field names case-folded, to match without regard to case
    std::size_t m_fieldCount = 0;
    std::size_t m_cellLimit = 0;
    std::size_t m_base = 0;
    std::size_t m_rowPoolStart = 0;
    const char* m_rowsStart = nullptr;
    bool m_rowState = false;
    bool m_rowSkipped = false;
    std::vector<LastName> m_lastAt;
    std::vector<char16_t> m_units;
    std::string m_ascii;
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

std::optional<RowTable> scanDataPacket(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return std::nullopt; // UTF-16
    const bool byteOrderMark = bytes.startsWith("\xEF\xBB\xBF");
    if (byteOrderMark)
        bytes = bytes.sliced(3);
    // The encoding as decodeDataPacketText chooses it.
    const QByteArray encoding = declaredEncoding(bytes);
    const bool declaredUtf8 = byteOrderMark || isUtf8Name(encoding);
    bool windows1252 = false;
    if (!encoding.isEmpty() && !declaredUtf8) {
        if (!isWindows1252Name(encoding))
            return std::nullopt;
        windows1252 = true;
    } else {
        windows1252 = firstInvalidUtf8(bytes.data(), bytes.size()) >= 0;
        if (windows1252 && declaredUtf8)
            return std::nullopt;
    }
    return DataPacketScanner(bytes.data(), bytes.data() + bytes.size(), windows1252).scan();
}

DataPacketResult readDataPacket(QByteArray bytes) {
    if (std::optional<RowTable> table = scanDataPacket(bytes)) {
        DataPacketResult result;
        result.table = std::move(table);
        return result;
    }
    return readDataPacketDocument(std::move(bytes));
}

DataPacketResult readDataPacketDocument(QByteArray bytes) {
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
