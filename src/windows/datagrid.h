#pragma once

#include <QTableView>

namespace lancador {

class DataSetModel;

// The activity list's grid: a read-only table over a DataSetModel with a title row, an indicator
// column that marks the current row, lines between cells and whole-row selection. The current row
// is the data set's: the grid follows every move of it, and a row the user picks (mouse or keys)
// becomes the data set's current row. A double-click anywhere in the grid, the title row and the
// indicator column included, is reported by doubleClickedAnywhere().
class DataGrid : public QTableView {
    Q_OBJECT

public:
    explicit DataGrid(QWidget* parent = nullptr);

    void setDataSetModel(DataSetModel* model);
    DataSetModel* dataSetModel() const { return m_model; }

    // Column widths in pixels; a width of 0 takes the field's declared width in characters.
    void setColumnWidths(const QList<int>& widths);

signals:
    void doubleClickedAnywhere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void followCurrentRow(int row);
    void applyColumnWidths();
    int defaultWidth(int column) const;

    DataSetModel* m_model = nullptr;
    QList<int> m_widths;
    bool m_following = false;
};

} // namespace lancador
