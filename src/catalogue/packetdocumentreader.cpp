#include "catalogue/packetdocumentreader.h"

#include "catalogue/packetreading.h"
#include "catalogue/packettext.h"

#include <QHash>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lancador {

namespace {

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
        releaseSpareText(m_table.m_pool);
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
        const std::size_t cellLimit = cellLimitFor(m_textBytes);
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

DataPacketResult readPacketDocument(QByteArray bytes, const PacketTextEncoding& encoding) {
    DecodedText decoded = decodePacketText(bytes, encoding);
    if (!decoded.error.isEmpty()) {
        DataPacketResult result;
        result.error = decoded.error;
        return result;
    }
    QByteArray& text = decoded.utf8;
    const std::size_t size = std::size_t(text.size());
    pugi::xml_document document;
    // Parsed in place: the buffer becomes the parser's strings, so the text is held only once.
    // The parser rewrites it as it reads (the ends of names and values, references, line ends), so
    // a fault is placed in the bytes it was decoded from.
    const pugi::xml_parse_result parsed = document.load_buffer_inplace(
        text.data(), size, pugi::parse_default | pugi::parse_escapes, pugi::encoding_utf8);
    if (!parsed) {
        DataPacketResult result;
        result.error = QString::fromLatin1(parsed.description());
        result.xmlErrorOffset = qsizetype(parsed.offset);
        result.xmlErrorPosition = describePacketPosition(bytes, encoding, *result.xmlErrorOffset);
        return result;
    }
    bytes = QByteArray();
    return DataPacketBuilder(size).build(document);
}

} // namespace lancador
