/*
 * Keeps the selected row of a table and the current row of its data set model in step, and reports
 * double-clicks on cells and headers through one signal. A row picked by the user goes to the
 * model, and the model's own signal brings the move back to followCurrentRow, where m_following
 * stops the echo. Widths given before setDataSetModel are kept and take effect once a model is
 * there.
 */
#include "windows/datagrid.h"

#include "windows/datasetmodel.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>

namespace lancador {

namespace {

// Pixels around a cell's text, as the grid draws it.
constexpr int cellPadding = 4;
// Width of the indicator column.
constexpr int indicatorWidth = 12;

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(true);
    setShowGrid(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    verticalHeader()->setSectionsClickable(false);
    verticalHeader()->setHighlightSections(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumWidth(indicatorWidth);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // Mouse events in a header go to its viewport and do not reach mouseDoubleClickEvent, so the
    // filter catches them.
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
}

void DataGrid::setDataSetModel(DataSetModel* model) {
    m_model = model;
    setModel(model);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + cellPadding);
    connect(model, &DataSetModel::currentRowChanged, this, &DataGrid::followCurrentRow);
    connect(model, &QAbstractItemModel::modelReset, this, &DataGrid::applyColumnWidths);
    // setModel gives the view a new selection model, so this connection has to follow it.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                if (!m_following && m_model && current.isValid())
                    m_model->setCurrentRow(current.row());
            });
    applyColumnWidths();
    followCurrentRow(model->currentRow());
}

void DataGrid::setColumnWidths(const QList<int>& widths) {
    m_widths = widths;
    applyColumnWidths();
}

int DataGrid::defaultWidth(int column) const {
    // A field's display width in characters, in the grid's font, never narrower than its title.
    const int characters = m_model ? m_model->fieldWidth(column) : 0;
    const QString title = m_model ? m_model->headerData(column, Qt::Horizontal).toString() : QString();
    const int byField = characters * fontMetrics().averageCharWidth();
    const int byTitle = horizontalHeader()->fontMetrics().horizontalAdvance(title);
    // Ten characters at 6 pixels against a 45-pixel title give 60 + 4 = 64; without a field the
    // title alone decides.
    return std::max(byField, byTitle) + cellPadding;
}

void DataGrid::applyColumnWidths() {
    if (!m_model)
        return;
    for (int column = 0; column < m_model->columnCount(); ++column) {
        // Columns beyond the end of the list count as 0.
        const int width = column < m_widths.size() ? m_widths[column] : 0;
        setColumnWidth(column, width > 0 ? width : defaultWidth(column));
    }
}

void DataGrid::followCurrentRow(int row) {
    // Restores the old value on every way out, the early return included.
    const QScopedValueRollback<bool> guard(m_following, true);
    if (row < 0 || !m_model || row >= m_model->rowCount()) {
        selectionModel()->clear();
        return;
    }
    // Stays in the user's column, so following a row does not jump sideways; with no current cell,
    // column() is -1 and becomes 0.
    const QModelIndex index = m_model->index(row, std::max(0, currentIndex().column()));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        emit doubleClickedAnywhere();
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == horizontalHeader()->viewport() || watched == verticalHeader()->viewport())) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            emit doubleClickedAnywhere();
        // Taken for every mouse button, so a header does not also act on it, for example by
        // fitting a column to its contents.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace lancador
