/*
 * Shows a ClientDataSet in a read-only table that follows the dataset's cursor. DataSetModel
 * adapts the dataset behind a DataSource to a Qt table model: it picks the shown columns, maps
 * each to a field index and turns the source's signals into resets, row inserts and row updates.
 * DBGrid paints each cell through its delegate with the CellStyle from cellStyle, which an
 * optional RowPainter may adjust. followCursor moves the view to the dataset's record and
 * currentChanged moves the dataset to the view's row; m_syncing and m_moving stop each from
 * feeding the other. A title click can sort the dataset.
 */
#include "platform/widgets/DBGrid.h"

#include <QScrollBar>
#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace tramel::widgets {

using tramel::dataset::FieldType;
using tramel::dataset::isNumericType;

// ---- GridCell

QVariant GridCell::value(const QString &field) const
{
    // The field is looked up by name on each call; a missing dataset or field gives an invalid
    // QVariant.
    Field *f = dataSet ? dataSet->findField(field) : nullptr;
    return f ? dataSet->rowValue(row, f->index()) : QVariant();
}

QString GridCell::text(const QString &field) const
{
    Field *f = dataSet ? dataSet->findField(field) : nullptr;
    return f ? dataSet->rowDisplayText(row, f->index()) : QString();
}

// ---- painters

namespace painters {

RowPainter stripedRows()
{
    return [](const GridCell &cell, CellStyle &style) {
        // row is zero-based, so (row + 1) % 2 == 0 paints rows 1, 3, 5..., the second, fourth and
        // sixth on screen; selected rows keep their selection colour.
        if (!cell.selected && (cell.row + 1) % 2 == 0)
            style.background = QApplication::palette().color(QPalette::Button);
    };
}

// Sets black text on every row and a light blue, bold selection, replacing the highlight colours
// cellStyle chose.
RowPainter registrationSelection()
{
    return [](const GridCell &cell, CellStyle &style) {
        style.foreground = Qt::black;
        if (cell.selected) {
            style.background = QColor(199, 218, 240);
            style.bold = true;
        }
    };
}

RowPainter combine(RowPainter first, RowPainter second)
{
    // Either painter may be empty; first runs before second, so second wins on anything both set.
    return [first, second](const GridCell &cell, CellStyle &style) {
        if (first) first(cell, style);
        if (second) second(cell, style);
    };
}

} // namespace painters

// ---- DataSetModel

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

ClientDataSet *DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setDataSource(DataSource *source)
{
    // Every connection from the old source to this model is dropped before switching.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source) {
        connect(m_source, &DataSource::dataSetChanged, this, &DataSetModel::reset);
        connect(m_source, &DataSource::activeChanged, this, &DataSetModel::reset);
        // Appends are announced as row inserts, so attached views keep their position instead of
        // being reset.
        connect(m_source, &DataSource::rowsAboutToBeAppended, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        connect(m_source, &DataSource::rowsAppended, this, [this] { endInsertRows(); });
        connect(m_source, &DataSource::recordChanged, this, [this] {
            // recNo is one-based and model rows are zero-based.
            if (ClientDataSet *ds = dataSet()) rowChanged(ds->recNo() - 1);
        });
        connect(m_source, &DataSource::fieldChanged, this, [this] {
            if (ClientDataSet *ds = dataSet()) rowChanged(ds->recNo() - 1);
        });
        connect(m_source, &DataSource::stateChanged, this, [this] {
            ClientDataSet *ds = dataSet();
            // Appends and cancelled inserts change the row count.
            if (ds && ds->recordCount() != rowCount()) reset();
            else if (ds) rowChanged(ds->recNo() - 1);
        });
    }
    // The reset always runs, so rows and columns follow the new source even when it is null.
    reset();
}

void DataSetModel::setColumns(const QList<GridColumn> &columns)
{
    m_columns = columns;
    reset();
}

void DataSetModel::rebuildColumns()
{
    m_shown.clear();
    m_fieldIndex.clear();
    ClientDataSet *ds = dataSet();
    // Explicit columns win: hidden ones are skipped, and a column whose field is missing or not
    // yet open maps to -1 and shows empty cells. With no columns set, every visible field of an
    // open dataset is shown in field order.
    if (!m_columns.isEmpty()) {
        for (const GridColumn &c : m_columns) {
            if (!c.visible) continue;
            m_shown << c;
            Field *f = ds && ds->active() ? ds->findField(c.fieldName) : nullptr;
            m_fieldIndex << (f ? f->index() : -1);
        }
    } else if (ds && ds->active()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            Field &f = ds->field(i);
            if (!f.visible()) continue;
            GridColumn c;
            c.fieldName = f.name();
            m_shown << c;
            m_fieldIndex << i;
        }
    }
}

void DataSetModel::setSortColumn(int column)
{
    m_sortColumn = column;
    // All titles are repainted because both the old and new sort column change look; qMax keeps
    // the range valid when there are no columns.
    emit headerDataChanged(Qt::Horizontal, 0, qMax(0, columnCount() - 1));
}

void DataSetModel::reset()
{
    beginResetModel();
    const int before = int(m_shown.size());
    rebuildColumns();
    endResetModel();
    // columnsRebuilt drives DBGrid::applyWidths; it is skipped only when there were no columns
    // before or after.
    if (before != m_shown.size() || !m_shown.isEmpty()) emit columnsRebuilt();
}

void DataSetModel::rowChanged(int row)
{
    // Out-of-range rows are ignored, including -1 from a recNo of 0.
    if (row < 0 || row >= rowCount() || columnCount() == 0) return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    ClientDataSet *ds = dataSet();
    // A closed or missing dataset shows no rows.
    return parent.isValid() || !ds || !ds->active() ? 0 : ds->recordCount();
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    ClientDataSet *ds = dataSet();
    // Columns beyond the map give -1; the fieldCount test catches indexes a rebuild has not yet
    // caught up with.
    const int fi = m_fieldIndex.value(index.column(), -1);
    if (!ds || fi < 0 || fi >= ds->fieldCount()) return {};
    switch (role) {
    // DisplayRole gives the formatted text, EditRole the raw value.
    case Qt::DisplayRole: return ds->rowDisplayText(index.row(), fi);
    case Qt::EditRole: return ds->rowValue(index.row(), fi);
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = m_shown.at(index.column()).alignment;
        // A column's own alignment wins; otherwise numbers align right and the rest left, always
        // centred vertically.
        if (a) return int(a | Qt::AlignVCenter);
        return int((isNumericType(ds->field(fi).type()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections out of range fall back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn &c = m_shown.at(section);
    if (role == Qt::DisplayRole) {
        // Title order: the column's title, the open field's display label, the declared label,
        // then the field name.
        if (!c.title.isEmpty()) return c.title;
        ClientDataSet *ds = dataSet();
        const int fi = m_fieldIndex.value(section, -1);
        if (ds && fi >= 0)
            return ds->field(fi).displayLabel();
        // Not open yet: the label the field is declared with, never the
        // column's name.
        if (ds) {
            for (const auto &d : ds->fieldDefs())
                if (d.name.compare(c.fieldName, Qt::CaseInsensitive) == 0 && !d.displayLabel.isEmpty())
                    return d.displayLabel;
        }
        return c.fieldName;
    }
    // The sorted column's title gets a lighter highlight background and a bold font.
    if (section == m_sortColumn) {
        if (role == Qt::BackgroundRole) return QApplication::palette().color(QPalette::Highlight).lighter(170);
        if (role == Qt::FontRole) {
            QFont f = QApplication::font();
            f.setBold(true);
            return f;
        }
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but never edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool DataSetModel::canFetchMore(const QModelIndex &parent) const
{
    ClientDataSet *ds = dataSet();
    // Lets Qt's view ask the dataset for more rows as it nears the end of those already read.
    return !parent.isValid() && ds && ds->active() && ds->moreToFetch();
}

void DataSetModel::fetchMore(const QModelIndex &parent)
{
    if (ClientDataSet *ds = dataSet(); !parent.isValid() && ds && ds->active()) ds->fetchMore();
}

// ---- DBGrid

class DBGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(DBGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Fill, font, colour and text are drawn by hand from cellStyle instead of the style's own
    // rendering, so the selection look comes entirely from cellStyle.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const CellStyle st = m_grid->cellStyle(index.row(), index.column());
        p->save();
        p->fillRect(option.rect, st.background);
        QFont font = option.font;
        font.setBold(st.bold);
        p->setFont(font);
        p->setPen(st.foreground);
        // Leaves 3 pixels on each side; text too long for the cell is cut with an ellipsis at the
        // right.
        const QRect r = option.rect.adjusted(3, 0, -3, 0);
        const QString text = QFontMetrics(font).elidedText(index.data(Qt::DisplayRole).toString(),
                                                           Qt::ElideRight, r.width());
        p->drawText(r, index.data(Qt::TextAlignmentRole).toInt(), text);
        p->restore();
    }

private:
    DBGrid *m_grid;
};

DBGrid::DBGrid(QWidget *parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    // Read-only, whole-row, single selection; Tab leaves the grid instead of moving between cells.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setSortingEnabled(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of the font height plus 6 pixels, which setMinimumRows relies on.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DBGrid::onTitleClicked);
    // Column widths are recomputed after each model rebuild.
    connect(m_model, &DataSetModel::columnsRebuilt, this, &DBGrid::applyWidths);
}

void DBGrid::setDataSource(DataSource *source)
{
    // Only the grid's own connections are removed here; the model drops its own in setDataSource.
    for (const auto &c : std::as_const(m_connections)) disconnect(c);
    m_connections.clear();
    m_model->setDataSource(source); // the model's slots run before the grid's
    if (source) {
        m_connections << connect(source, &DataSource::scrolled, this, &DBGrid::followCursor)
                      << connect(source, &DataSource::dataSetChanged, this, &DBGrid::followCursor)
                      << connect(source, &DataSource::activeChanged, this, &DBGrid::followCursor)
                      << connect(source, &DataSource::stateChanged, this, &DBGrid::followCursor);
    }
    // A new source starts with no sort column marked.
    m_model->setSortColumn(-1);
    followCursor();
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    m_model->setColumns(columns);
    followCursor();
}

void DBGrid::setRowPainter(RowPainter painter)
{
    m_painter = std::move(painter);
    viewport()->update();
}

void DBGrid::applyWidths()
{
    ClientDataSet *ds = m_model->dataSet();
    const int charW = fontMetrics().averageCharWidth();
    const auto &cols = m_model->shownColumns();
    for (int i = 0; i < cols.size(); ++i) {
        const GridColumn &c = cols.at(i);
        int px = c.widthPixels;
        // Width order: pixels, then characters, then a guess from the field type widened to fit
        // the title, then 10 characters. A String field of size 60 gets 40 characters; with an
        // average character width of 7 that is 40 * 7 + 10 = 290 pixels.
        if (px <= 0) {
            int chars = c.widthChars;
            const int fi = m_model->fieldIndex(i);
            if (chars <= 0 && ds && fi >= 0 && fi < ds->fieldCount()) {
                const Field &f = ds->field(fi);
                switch (f.type()) {
                case FieldType::String:
                case FieldType::FixedChar: chars = qBound(4, f.size(), 40); break;
                case FieldType::Numeric:
                case FieldType::Double:
                case FieldType::Float: chars = 14; break;
                case FieldType::Date: chars = 10; break;
                case FieldType::DateTime: chars = 19; break;
                case FieldType::Time: chars = 8; break;
                case FieldType::Memo: chars = 40; break;
                default: chars = 8; break;
                }
                chars = qMax<int>(chars, int(m_model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().size()));
            }
            if (chars <= 0) chars = 10;
            px = chars * charW + 10;
        }
        setColumnWidth(i, px);
    }
}

CellStyle DBGrid::cellStyle(int row, int column) const
{
    const QPalette &pal = palette();
    GridCell cell;
    cell.dataSet = m_model->dataSet();
    cell.row = row;
    cell.column = column;
    const auto &cols = m_model->shownColumns();
    const GridColumn *c = column >= 0 && column < cols.size() ? &cols.at(column) : nullptr;
    cell.fieldName = c ? c->fieldName : QString();
    // selected follows the view's row selection, not the dataset's cursor.
    cell.selected = selectionModel() && selectionModel()->isRowSelected(row, QModelIndex());
    CellStyle st;
    st.background = c && c->background.isValid() ? c->background : pal.color(QPalette::Base);
    st.foreground = c && c->foreground.isValid() ? c->foreground : pal.color(QPalette::Text);
    st.bold = c && c->bold;
    // Selection colours override the column's own colours; the painter runs last and may override
    // both.
    if (cell.selected) {
        st.background = pal.color(QPalette::Highlight);
        st.foreground = pal.color(QPalette::HighlightedText);
    }
    // The painter is not called when no dataset is attached.
    if (m_painter && cell.dataSet) m_painter(cell, st);
    return st;
}

void DBGrid::setMinimumRows(int rows)
{
    // Header, rows at the fixed row height, the horizontal scroll bar and the frame on both sides.
    // A 24-pixel header, 5 rows of 22, a 16-pixel bar and a 1-pixel frame give 24 + 110 + 16 + 2 =
    // 152.
    const int titulo = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->sizeHint().height();
    const int barra = horizontalScrollBar()->sizeHint().height();
    setMinimumHeight(titulo + rows * verticalHeader()->defaultSectionSize() + barra + 2 * frameWidth());
}

void DBGrid::followCursor()
{
    // The grid itself moved the cursor there (a click, an arrow key): the
    // view has already placed its current row and is applying the selection
    // the click asked for (Ctrl-click adds or removes a row).
    if (m_moving) return;
    ClientDataSet *ds = m_model->dataSet();
    // While set, currentChanged does not move the dataset back as the view is placed.
    m_syncing = true;
    if (ds && ds->active() && ds->recNo() > 0 && m_model->columnCount() > 0) {
        // The current column is kept, so following the cursor does not jump to the first column.
        const int col = qMax(0, currentIndex().column());
        const QModelIndex i = m_model->index(ds->recNo() - 1, col);
        // In multi-selection the grid's own click already moved the cursor
        // here: keep the rows the user selected.
        const bool keep = m_multi && currentIndex().row() == i.row()
                          && selectionModel()->isRowSelected(i.row(), QModelIndex());
        // Otherwise the selection becomes the cursor's row alone.
        if (!keep)
            selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(i);
    } else if (selectionModel()) {
        // A closed dataset, no current record (recNo 0) or no columns clear the selection.
        selectionModel()->clear();
    }
    m_syncing = false;
    viewport()->update();
}

void DBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    // Changes made by followCursor and invalid indexes are not passed to the dataset.
    if (m_syncing || !current.isValid()) return;
    ClientDataSet *ds = m_model->dataSet();
    if (!ds || !ds->active() || ds->recNo() == current.row() + 1) return;
    m_moving = true;
    // The move may be refused or land on another record. In that case followCursor runs queued,
    // after the view has finished this change, to put the view back on the dataset's row.
    const bool moved = ds->setRecNo(current.row() + 1) && ds->recNo() == current.row() + 1;
    m_moving = false;
    if (!moved)
        QMetaObject::invokeMethod(this, &DBGrid::followCursor, Qt::QueuedConnection);
    else
        viewport()->update();
}

void DBGrid::setMultiSelect(bool enabled)
{
    m_multi = enabled;
    // ExtendedSelection allows Ctrl and Shift clicks; followCursor then brings the selection in
    // line with the current record.
    setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    followCursor();
}

QList<int> DBGrid::selectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex &i : selectionModel()->selectedRows())
        rows << i.row();
    // Sorting gives ascending row numbers whatever order the rows were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::onTitleClicked(int section)
{
    const auto &cols = m_model->shownColumns();
    if (section < 0 || section >= cols.size()) return;
    const QString name = cols.at(section).fieldName;
    emit titleClicked(section, name);
    // titleClicked is emitted for every valid section; sorting follows only when title sorting is
    // on.
    if (!m_titleSort) return;
    ClientDataSet *ds = m_model->dataSet();
    Field *f = ds && ds->active() ? ds->findField(name) : nullptr;
    // Memo and Blob columns are never sorted, and neither is a dataset in edit or insert.
    if (!f || f->type() == FieldType::Memo || f->type() == FieldType::Blob) return;
    if (ds->state() == ClientDataSet::State::Edit || ds->state() == ClientDataSet::State::Insert) return;
    // Sorts by the field's own name rather than the column's spelling of it.
    ds->setIndexFieldNames(f->name());
    m_model->setSortColumn(section);
}

void DBGrid::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // An ignored Enter goes on to the parent widget, such as a dialog's default button.
        e->ignore();
        return;
    }
    // Ctrl+End goes to the dataset's last record, reading any rows not yet read.
    if (e->key() == Qt::Key_End && e->modifiers() == Qt::ControlModifier) {
        if (ClientDataSet *ds = m_model->dataSet(); ds && ds->active() && ds->moreToFetch()) {
            // When rows remain unread, last() reads them and moves to the final record; otherwise
            // the view's own Ctrl+End handling runs.
            ds->last();
            return;
        }
    }
    QTableView::keyPressEvent(e);
}

} // namespace tramel::widgets
