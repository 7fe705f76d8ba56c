#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace lancador {

// The kinds of field a client data set's XML data packet declares, grouped by how a value is read.
enum class FieldKind {
    Text,     // string, string.uni, and memos (bin.hex with SUBTYPE Text or WideText)
    Integer,  // i1, i2, i4, i8, ui1, ui2, ui4
    Float,    // r8, with or without SUBTYPE Money
    Fixed,    // fixed (BCD), kept as written
    Boolean,  // TRUE / FALSE
    Date,     // 19960615
    Time,     // 01:05:03000 or 01:05:03
    DateTime, // 19950202T01:05:03000, 19950202T01:05:03, or 19950202 for a midnight
    Skipped,  // binary blobs and nested data sets: no value is kept
};

struct FieldDef {
    QString name;     // attrname, as written
    QString typeName; // fieldtype, as written
    QString subtype;  // SUBTYPE, as written
    int width = 0;    // WIDTH, 0 when absent
    FieldKind kind = FieldKind::Text;

    bool isNumeric() const {
        return kind == FieldKind::Integer || kind == FieldKind::Float || kind == FieldKind::Fixed;
    }
};

// Growable UTF-16 storage for the values of a table. Unlike a vector it never fills what it
// reserves, and grows with realloc, so a large catalogue is written into memory once.
class TextPool {
public:
    std::size_t size() const { return m_size; }
    std::size_t capacity() const { return m_capacity; }
    const char16_t* data() const { return m_data.get(); }

    // Room for n more units at the end; the caller writes them and then commits what it used.
    char16_t* reserveAtEnd(std::size_t n);
    void commit(std::size_t n) { m_size += n; }
    void append(const char16_t* units, std::size_t n);
    // Drops what was written after the first n units.
    void truncate(std::size_t n) { m_size = std::min(m_size, n); }
    void shrinkToFit();

private:
    struct Free {
        void operator()(char16_t* p) const;
    };
    void reallocate(std::size_t capacity);

    std::unique_ptr<char16_t, Free> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The current rows of a data packet, in file order. Every value is kept as the text the data set
// gives for it (integers normalised, dates as dd/MM/yyyy, ...), all in one UTF-16 pool; a cell is
// an offset and a length into it, a length of -1 being a null.
class RowTable {
public:
    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    int rowCount() const { return m_rowCount; }

    // The field's position, matching the name without regard to letter case; -1 when absent.
    int fieldIndex(QStringView name) const;

    QStringView text(int row, int field) const {
        const Cell& cell = m_cells[std::size_t(row) * m_fields.size() + std::size_t(field)];
        return cell.length < 0 ? QStringView() : QStringView(m_pool.data() + cell.offset, cell.length);
    }
    // Where a value lies in the pool: its offset and length (-1 for a null).
    std::pair<std::uint32_t, std::int32_t> cellSpan(int row, int field) const {
        const Cell& cell = m_cells[std::size_t(row) * m_fields.size() + std::size_t(field)];
        return {cell.offset, cell.length};
    }
    const char16_t* pool() const { return m_pool.data(); }

    bool isNull(int row, int field) const {
        return m_cells[std::size_t(row) * m_fields.size() + std::size_t(field)].length < 0;
    }

    // Bytes held by the rows, for the benchmarks' memory figures.
    std::size_t memoryUsed() const {
        return m_pool.capacity() * sizeof(char16_t) + m_cells.capacity() * sizeof(Cell);
    }

private:
    friend class DataPacketBuilder;
    friend class DataPacketScanner;

    struct Cell {
        std::uint32_t offset = 0;
        std::int32_t length = -1;
    };

    std::vector<FieldDef> m_fields;
    TextPool m_pool;
    std::vector<Cell> m_cells;
    int m_rowCount = 0;
};

// What reading a data packet gave: the rows, or an error message ready for the error dialog
// (the data set's name is added by the caller).
struct DataPacketResult {
    std::optional<RowTable> table;
    QString error;
    // When the XML itself is malformed: the byte offset of the fault in the UTF-8 text the reader
    // parsed, so the caller can say where it is (see describeXmlPosition).
    std::optional<qsizetype> xmlErrorOffset;
};

// Reads a client data set's XML data packet. The bytes are decoded once: the encoding the XML
// declaration names; else UTF-8 when the bytes are valid UTF-8; else Windows-1252, which is what
// programs that write no declaration usually meant. Only current rows are kept: a change log's
// before-images and deleted rows are dropped. The buffer is consumed; nothing of the file text is
// kept once the rows are built.
//
// Packets as the data set's programs write them are read in one pass straight from the bytes
// (scanDataPacket); anything else, faults included, goes through the full XML parser
// (readDataPacketDocument), which gives the same rows or says exactly what is wrong and where.
DataPacketResult readDataPacket(QByteArray bytes);

// The one-pass reader alone: the rows, or nothing when the packet holds anything it leaves to
// the full XML parser (comments, DOCTYPE, unusual layout, references or encodings, and every
// fault). When it gives rows they are the rows readDataPacketDocument gives.
std::optional<RowTable> scanDataPacket(QByteArrayView bytes);

// The reader through the full XML parser and its document tree.
DataPacketResult readDataPacketDocument(QByteArray bytes);

// The bytes decoded to UTF-8 as readDataPacket decodes them, or an error message.
struct DecodedText {
    QByteArray utf8;
    QString error;
};
DecodedText decodeDataPacketText(QByteArray bytes);

// "line L, column C" for a byte offset into UTF-8 text (columns count characters).
QString describeXmlPosition(const QByteArray& utf8, qsizetype offset);

} // namespace lancador
