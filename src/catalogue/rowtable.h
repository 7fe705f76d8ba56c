#pragma once

#include "catalogue/fieldvalues.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace lancador {

// A field of a data packet's field list.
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

} // namespace lancador
