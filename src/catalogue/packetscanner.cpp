#include "catalogue/packetscanner.h"

#include "catalogue/packetreading.h"

#include <QHash>
#include <QtAlgorithms>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lancador {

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
        releaseSpareText(m_table.m_pool);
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
            m_cellLimit = cellLimitFor(std::size_t(m_end - m_begin));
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
std::optional<RowTable> scanPacketText(QByteArrayView text, PacketEncoding encoding) {
    if (encoding != PacketEncoding::Utf8 && encoding != PacketEncoding::Windows1252)
        return std::nullopt;
    return DataPacketScanner(text.data(), text.data() + text.size(), encoding == PacketEncoding::Windows1252)
        .scan();
}

} // namespace lancador
