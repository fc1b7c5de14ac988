/*
 * Shows a list dataset's display field as the combo's items through a model that reads rows in
 * place, and keeps the shown row and the bound field's key in step. A key-to-row hash, rebuilt
 * only when marked dirty, lets refresh() turn the field's value into a row. A user choice goes the
 * other way: the chosen row's key is read and written through the field link. Any change of the
 * list source resets the model and marks the hash dirty before refresh() runs. m_loading marks
 * index changes made by the code, and onActivated returns while it is set.
 */
#include "platform/widgets/DBLookupComboBox.h"

#include <QAbstractListModel>
#include <QKeyEvent>

namespace tramel::widgets {

namespace {
// Normalises a key so that field values and list values compare as text. Invalid or null gives an
// empty string, a Decimal uses its own toString, and anything else is trimmed text; e.g. an
// integer 5 and a string "5 " both give "5".
QString keyText(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
    return v.toString().trimmed();
}
} // namespace

class DBLookupComboBox::ListModel : public QAbstractListModel
{
public:
    explicit ListModel(DBLookupComboBox *owner) : QAbstractListModel(owner), m_owner(owner) {}

    // Null unless a list source is set, it has a dataset and that dataset is active; every model
    // method goes through this, so a closed list shows no rows.
    ClientDataSet *dataSet() const
    {
        return m_owner->m_list && m_owner->m_list->dataSet() && m_owner->m_list->dataSet()->active()
                   ? m_owner->m_list->dataSet()
                   : nullptr;
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        ClientDataSet *ds = dataSet();
        // A flat list: a valid parent has no children, and without a list dataset there are no
        // rows.
        return parent.isValid() || !ds ? 0 : ds->recordCount();
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        ClientDataSet *ds = dataSet();
        // Only the display and edit roles carry text. The list field is looked up on each call, so
        // a missing field gives empty text rather than a failure.
        if (!ds || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
        Field *f = ds->findField(m_owner->m_listField);
        return f ? ds->rowDisplayText(index.row(), f->index()) : QString();
    }
    // An empty reset is enough: the row count and texts are read live from the dataset, so views
    // only need to be told to query again.
    void reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    DBLookupComboBox *m_owner;
};

// dataChanged from the link re-syncs the selection from the field; activated, which only user
// choices raise, writes the key back.
DBLookupComboBox::DBLookupComboBox(QWidget *parent) : QComboBox(parent), m_model(new ListModel(this))
{
    setModel(m_model);
    connect(&m_link, &FieldLink::dataChanged, this, &DBLookupComboBox::refresh);
    connect(this, &QComboBox::activated, this, &DBLookupComboBox::onActivated);
}

void DBLookupComboBox::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    // Ends with refresh so the shown row matches the newly bound field at once.
    refresh();
}

void DBLookupComboBox::setListSource(DataSource *list, const QString &keyField, const QString &listField)
{
    // Drops every connection from the previous list source so its signals no longer reach this
    // combo. Field names are stored upper-cased, as findField is later called with them.
    if (m_list) disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField.toUpper();
    m_listField = listField.toUpper();
    if (m_list) {
        // Any swap, open/close or record change of the list can move rows, so the key index is
        // marked stale and the model is reset under m_loading before refresh picks the row again.
        auto changed = [this] {
            m_indexDirty = true;
            m_loading = true;
            m_model->reset();
            m_loading = false;
            refresh();
        };
        connect(m_list, &DataSource::dataSetChanged, this, changed);
        connect(m_list, &DataSource::activeChanged, this, changed);
        connect(m_list, &DataSource::recordChanged, this, changed);
    }
    m_indexDirty = true;
    m_loading = true;
    m_model->reset();
    m_loading = false;
    refresh();
}

// Maps each row's normalised key to its row. Rows are scanned from last to first, so when keys
// repeat the lowest row is inserted last and wins; e.g. rows 2 and 7 both keyed "A" leave "A"
// mapped to 2. The index is marked clean even when no key field exists, which leaves the hash
// empty until the list changes again.
void DBLookupComboBox::rebuildIndex()
{
    m_rowByKey.clear();
    m_indexDirty = false;
    ClientDataSet *ds = m_model->dataSet();
    Field *k = ds ? ds->findField(m_keyField) : nullptr;
    if (!k) return;
    const int n = ds->recordCount();
    m_rowByKey.reserve(n);
    for (int r = n - 1; r >= 0; --r) m_rowByKey.insert(keyText(ds->rowValue(r, k->index())), r);
}

QVariant DBLookupComboBox::currentKey() const
{
    ClientDataSet *ds = m_model->dataSet();
    Field *k = ds ? ds->findField(m_keyField) : nullptr;
    // Combo index i is dataset row i, since the model maps rows one to one. No list, no key field
    // or no selection gives an invalid QVariant.
    if (!k || currentIndex() < 0) return {};
    return ds->rowValue(currentIndex(), k->index());
}

bool DBLookupComboBox::locked() const
{
    // Locked by setReadOnly, or when a source is bound and the link refuses modification; an
    // unbound combo is locked only by setReadOnly.
    return m_readOnly || (m_link.dataSource() && !m_link.canModify());
}

void DBLookupComboBox::refresh()
{
    // Skipped while the link is writing, so a dataChanged raised by the combo's own write does not
    // re-select the row mid-write.
    if (m_link.writing()) return;
    if (m_indexDirty) rebuildIndex();
    Field *f = m_link.field();
    const QString key = f ? keyText(f->value()) : QString();
    m_loading = true;
    // An empty key, or a key with no list row, gives -1 and shows no selection; e.g. a stored key
    // "7" with no matching list row leaves the combo blank.
    setCurrentIndex(key.isEmpty() ? -1 : m_rowByKey.value(key, -1));
    m_loading = false;
}

void DBLookupComboBox::onActivated(int index)
{
    // Ignores activations made while the code changes the index, and any activation while unbound.
    if (m_loading || !m_link.dataSource()) return;
    const QVariant key = index >= 0 ? currentKey() : QVariant();
    // When locked or when the write fails, refresh puts the combo back on the row of the stored
    // value, undoing the choice on screen.
    if (locked() || !m_link.write(key)) refresh();
}

void DBLookupComboBox::showPopup()
{
    if (locked()) return;
    QComboBox::showPopup();
}

void DBLookupComboBox::keyPressEvent(QKeyEvent *e)
{
    // While locked, every key except Tab, Backtab, Return, Enter and Escape is swallowed. Arrows
    // cannot change the row, but focus moves and the window's Enter and Escape handling still
    // work.
    if (locked() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && e->key() != Qt::Key_Return
        && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape) {
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void DBLookupComboBox::wheelEvent(QWheelEvent *e)
{
    // While locked, the wheel never reaches the base class, so scrolling cannot change the
    // selection.
    if (locked()) return;
    QComboBox::wheelEvent(e);
}

} // namespace tramel::widgets
