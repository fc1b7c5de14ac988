#pragma once
// DBGrid: a read-only grid over a data source.
//
// - The model reads the dataset in place (ClientDataSet::rowValue /
//   rowDisplayText): no row is copied, so 100k rows cost nothing to show.
// - Whole-row, single selection; the selected row follows the dataset's
//   cursor and clicking a row moves the cursor (a pending edit is posted by
//   the dataset, as a move always does). setMultiSelect(true) lets Ctrl and
//   Shift clicks select several rows (selectedRows()); a move of the cursor
//   made by the grid itself keeps that selection, any other move (code,
//   navigator, re-read) selects the new current row alone.
// - Columns: setColumns() with field, title, width in characters (or pixels),
//   visibility, alignment and a column's own colours/bold; without them the
//   visible fields are shown with their display labels.
// - Painting: each cell's colours and boldness go through the row painter
//   (setRowPainter) that a window installs; painters:: has the usual ones.
// - Title click: titleClicked(column, field) always; with setTitleSort(true)
//   the dataset is sorted by that column's field (setIndexFieldNames), except
//   memo/binary fields and columns without a field; the sorted title is
//   highlighted until another title is clicked.
// - Enter does nothing in the grid itself (the window's Enter filter moves
//   the focus on).

#include "platform/widgets/FieldLink.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QPointer>
#include <QTableView>

#include <functional>

namespace tramel::widgets {

struct GridColumn
{
    QString fieldName;
    QString title;          // empty: the field's display label
    int widthChars = 0;     // width in average characters (0: from the field)
    int widthPixels = 0;    // takes precedence when set
    bool visible = true;
    Qt::Alignment alignment = {}; // default: numbers right, the rest left
    QColor background;      // column's own colours (invalid: the grid's)
    QColor foreground;
    bool bold = false;
};

// What a painter knows about the cell being drawn.
struct GridCell
{
    ClientDataSet *dataSet = nullptr;
    int row = 0;            // 0-based, dataset order
    int column = 0;
    QString fieldName;
    bool selected = false;
    // Value of any field of this row, read in place.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
};

struct CellStyle
{
    QColor background;
    QColor foreground;
    bool bold = false;
};

using RowPainter = std::function<void(const GridCell &cell, CellStyle &style)>;

namespace painters {
// Even records (2nd, 4th...) on the system scroll-bar colour; odd rows and
// the selected row as usual.
RowPainter stripedRows();
// Black text; the selected row on RGB(199,218,240) in bold.
RowPainter registrationSelection();
// Both painters, the second after the first.
RowPainter combine(RowPainter first, RowPainter second);
} // namespace painters

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DataSetModel(QObject *parent = nullptr);
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    ClientDataSet *dataSet() const;
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    // Visible columns actually shown (explicit or from the fields).
    const QList<GridColumn> &shownColumns() const { return m_shown; }
    int fieldIndex(int column) const { return m_fieldIndex.value(column, -1); }
    void setSortColumn(int column);
    int sortColumn() const { return m_sortColumn; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A dataset that reads on demand reads its next packet when the view
    // reaches its last row.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void reset();
    void rowChanged(int row);

signals:
    void columnsRebuilt();

private:
    void rebuildColumns();

    QPointer<DataSource> m_source;
    QList<GridColumn> m_columns;
    QList<GridColumn> m_shown;
    QList<int> m_fieldIndex;
    int m_sortColumn = -1;
};

class DBGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DBGrid(QWidget *parent = nullptr);
    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_model->dataSource(); }
    DataSetModel *dataModel() const { return m_model; }
    void setColumns(const QList<GridColumn> &columns);
    void setRowPainter(RowPainter painter);
    const RowPainter &rowPainter() const { return m_painter; }
    void setTitleSort(bool enabled) { m_titleSort = enabled; }
    void setMultiSelect(bool enabled);
    bool multiSelect() const { return m_multi; }
    // The selected rows (0-based, dataset order), ascending.
    QList<int> selectedRows() const;
    bool titleSort() const { return m_titleSort; }
    // Never lower than the title row and `rows` data rows (a window that is
    // short of room scrolls instead of crushing the grid).
    void setMinimumRows(int rows);
    // The style a cell is drawn with (what the painter decided).
    CellStyle cellStyle(int row, int column) const;

signals:
    void titleClicked(int column, const QString &fieldName);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // Typed text never moves the cursor (a quantity typed while a grid has
    // the focus must not pick another row): rows move with the arrows,
    // a click, or what the window does with Enter.
    void keyboardSearch(const QString &) override {}
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    class Delegate;
    void followCursor();
    void onTitleClicked(int section);
    void applyWidths();

    DataSetModel *m_model;
    RowPainter m_painter;
    bool m_titleSort = false;
    bool m_multi = false;
    bool m_syncing = false;
    bool m_moving = false; // the dataset cursor follows the grid
    QList<QMetaObject::Connection> m_connections;
};

} // namespace tramel::widgets
