/*
 * Presents four named fields of a data set as table columns, with cell text read from it on demand
 * but the row count and marked row cached. The cache changes along with the signals sent to views,
 * so they do not meet a count they have not been told of. setCurrentRow leaves the mark alone: it
 * asks the data set to move, and currentWasMoved marks the row when the data set's signal arrives.
 */
#include "windows/datasetmodel.h"

#include "catalogue/dataset.h"

using namespace Qt::StringLiterals;

namespace lancador {

namespace {

// The mark of the current row in the indicator column.
const QString currentRowMark = u"\u25B6"_s;

} // namespace

DataSetModel::DataSetModel(DataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_dataSet(dataSet) {
    mapFields();
    if (m_dataSet) {
        m_rowCount = m_dataSet->visibleRowCount();
        m_markedRow = m_dataSet->currentRow();
        connect(m_dataSet, &DataSet::rowsReset, this, &DataSetModel::rowsWereReset);
        connect(m_dataSet, &DataSet::currentRowChanged, this, &DataSetModel::currentWasMoved);
    }
}

const std::vector<DataSetModel::Column>& DataSetModel::columns() {
    // The position here is the column number that m_fieldIndexes and the grid's width list go by.
    static const std::vector<Column> all{
        {u"cod_web"_s, u"Codigo"_s},
        {u"disciplina"_s, u"Disciplina"_s},
        {u"descricao"_s, u"Descrição"_s},
        {u"categoria"_s, u"Categoria"_s},
    };
    return all;
}

void DataSetModel::mapFields() {
    // Looked up again on each reset, as a newly opened file may hold the fields elsewhere or not
    // at all. There is one entry per column even without a data set.
    m_fieldIndexes.clear();
    for (const Column& column : columns())
        m_fieldIndexes.push_back(m_dataSet && m_dataSet->isOpen() ? m_dataSet->fieldIndex(column.fieldName) : -1);
}

void DataSetModel::rowsWereReset() {
    // The data set has already replaced its rows; no view reads them between the two calls.
    beginResetModel();
    mapFields();
    m_rowCount = m_dataSet ? m_dataSet->visibleRowCount() : 0;
    m_markedRow = m_dataSet ? m_dataSet->currentRow() : -1;
    endResetModel();
    // Sent after endResetModel because a view loses its current cell in the reset and can select
    // the row again only now.
    emit currentRowChanged(m_markedRow);
}

void DataSetModel::currentWasMoved(int row) {
    // A move can arrive while the data set is reopening, before its rows are reset here: only
    // rows this model already lists are marked.
    const int previous = m_markedRow;
    // With 5 rows listed, a move to 4 is marked and a move to 7 gives -1 until the reset reads the
    // row again.
    m_markedRow = row < m_rowCount ? row : -1;
    if (previous >= 0 && previous < m_rowCount)
        emit headerDataChanged(Qt::Vertical, previous, previous);
    if (m_markedRow >= 0)
        emit headerDataChanged(Qt::Vertical, m_markedRow, m_markedRow);
    emit currentRowChanged(m_markedRow);
}

int DataSetModel::fieldWidth(int column) const {
    if (!m_dataSet || column < 0 || column >= int(m_fieldIndexes.size()))
        return 0;
    const int field = m_fieldIndexes[std::size_t(column)];
    return field >= 0 ? m_dataSet->field(field).width : 0;
}

int DataSetModel::currentRow() const {
    return m_markedRow;
}

void DataSetModel::setCurrentRow(int row) {
    if (m_dataSet && row >= 0 && row < m_rowCount)
        m_dataSet->setCurrentRow(row);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    // checkIndex also refuses rows and columns out of range, which keeps the m_fieldIndexes
    // subscript below valid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || !m_dataSet)
        return {};
    // The tooltip repeats the text, so a cell cut off by its column can still be read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return m_dataSet->text(index.row(), m_fieldIndexes[std::size_t(index.column())]);
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < int(columns().size()) ? QVariant(columns()[std::size_t(section)].title)
                                                               : QVariant();
    if (section < 0 || section >= m_rowCount)
        return {};
    return section == m_markedRow ? currentRowMark : QString();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace lancador
