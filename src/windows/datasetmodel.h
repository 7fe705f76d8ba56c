#pragma once

#include "catalogue/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QString>

#include <vector>

namespace lancador {

// The activity list's grid columns over the catalogue data set: the visible rows, in index order,
// with the columns cod_web "Codigo", disciplina "Disciplina", descricao "Descrição" and categoria
// "Categoria". Read-only. The vertical header is the indicator column: it marks the data set's
// current row.
//
// The current row is the data set's own: currentRow() follows it and currentRowChanged() reports
// every move, whoever made it (a query, the search, the user through setCurrentRow()).
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Column {
        QString fieldName;
        QString title;
    };

    explicit DataSetModel(DataSet* dataSet, QObject* parent = nullptr);

    static const std::vector<Column>& columns();

    DataSet* dataSet() const { return m_dataSet; }

    // The declared width of a column's field in characters, 0 when the field has none or the data
    // set is closed.
    int fieldWidth(int column) const;

    int currentRow() const;
    // Makes a visible row the data set's current row; rows outside the list are ignored.
    void setCurrentRow(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    void currentRowChanged(int row);

private:
    void rowsWereReset();
    void currentWasMoved(int row);
    void mapFields();

    QPointer<DataSet> m_dataSet;
    std::vector<int> m_fieldIndexes; // per column, -1 when the open file lacks the field
    int m_rowCount = 0;
    int m_markedRow = -1;
};

} // namespace lancador
