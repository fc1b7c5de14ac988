#pragma once
// DBLookupComboBox: a drop-down that lists a name from another dataset
// (listSource / listField) and stores that row's key (keyField) in the
// bound field. The list is read straight from the list dataset (no copy, its
// cursor is not moved); choosing a row writes the key, putting a browsing
// dataset into edit state. A key with no list row shows no selection.
// The list follows its dataset (re-read, sort, open/close).

#include "platform/widgets/FieldLink.h"

#include <QComboBox>
#include <QHash>

namespace tramel::widgets {

class DBLookupComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setListSource(DataSource *list, const QString &keyField, const QString &listField);
    DataSource *listSource() const { return m_list; }
    // Key of the row shown (invalid when none).
    QVariant currentKey() const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void refresh();
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    class ListModel;
    void onActivated(int index);
    void rebuildIndex();
    bool locked() const;

    FieldLink m_link;
    QPointer<DataSource> m_list;
    QString m_keyField;
    QString m_listField;
    ListModel *m_model;
    QHash<QString, int> m_rowByKey;
    bool m_indexDirty = true;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace tramel::widgets
