#pragma once

#include "catalogue/datapacket.h"
#include "catalogue/filterexpression.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace lancador {

// The client data set the activity list reads the catalogue through (`cdxtb`): it loads an XML
// data packet from a file, keeps the rows in the order of its index "discip" (cod_disp, then
// cod_web, each compared by its declared type; equal keys keep the file's order), shows only the
// rows that pass its filter, and has a current row that locate and the grid move.
//
// Operations that can fail return false (or Failed) and leave hasError()/errorString() set to
// the message the application's error dialog shows, the data set's name first ("cdxtb: ...").
class DataSet : public QObject {
    Q_OBJECT

public:
    explicit DataSet(QString name = QStringLiteral("cdxtb"), QObject* parent = nullptr);
    ~DataSet() override;

    const QString& name() const { return m_name; }

    // Drops the rows held in memory.
    void close();
    bool isOpen() const { return m_table.has_value(); }

    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }

    // Reads the whole file and builds the index. On failure the data set stays closed.
    bool open();

    // The filter text is only read when filtering is switched on.
    void setFilter(const QString& text) { m_filterText = text; }
    const QString& filter() const { return m_filterText; }

    // Switching filtering on parses the filter text against the open file's fields. When it
    // cannot be parsed, or names a field the file lacks, filtering stays off and every row stays
    // visible. The current row moves to the first visible row either way.
    bool setFiltered(bool on);
    bool isFiltered() const { return m_filtered; }

    // Moves to the first visible row; no current row when none is visible.
    void first();

    enum class LocateResult { Found, NotFound, Failed };
    // Makes current the first visible row, in index order, whose field begins with the text,
    // letters compared without regard to case (accented ones included). Not found: nothing moves.
    LocateResult locate(const QString& fieldName, const QString& text);

    int fieldCount() const;
    const FieldDef& field(int index) const { return m_table->fields()[std::size_t(index)]; }
    int fieldIndex(QStringView name) const { return m_table ? m_table->fieldIndex(name) : -1; }

    int visibleRowCount() const { return int(m_visible.size()); }
    QString text(int visibleRow, int field) const;
    bool isNull(int visibleRow, int field) const;

    // Position of the current row among the visible rows; -1 when there is none.
    int currentRow() const { return m_current; }
    void setCurrentRow(int visibleRow);

    // The current row's value of a field, as text; empty when there is no current row, no such
    // field, or the value is null.
    QString fieldAsText(QStringView fieldName) const;

    bool hasError() const { return !m_error.isEmpty(); }
    const QString& errorString() const { return m_error; }

    // Bytes held for the rows (benchmarks).
    std::size_t memoryUsed() const;

signals:
    // The visible rows changed entirely: open, close, or filtering switched.
    void rowsReset();
    void currentRowChanged(int visibleRow);

private:
    bool fail(const QString& message);
    QString loadError(const QString& message) const;
    bool buildIndex();
    void showAllRows();
    void moveTo(int visibleRow);

    // The located field's values in visible order, with their first two letters case-folded:
    // most rows of a search are told apart without reading their text. Built at the first locate
    // on a field after the visible rows changed.
    struct SearchEntry {
        std::uint32_t offset = 0;
        std::int32_t length = -1; // -1: null
        char16_t head[2] = {0, 0};
    };
    const std::vector<SearchEntry>& searchColumn(int field);

    QString m_name;
    QString m_fileName;
    QString m_filterText;
    QString m_error;
    bool m_filtered = false;
    std::optional<RowTable> m_table;
    std::vector<int> m_order;   // every row, in index order
    std::vector<int> m_visible; // the rows that pass the filter, in index order
    int m_current = -1;
    std::vector<SearchEntry> m_searchColumn;
    int m_searchField = -1;
};

} // namespace lancador
