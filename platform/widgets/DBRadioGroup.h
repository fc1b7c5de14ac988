#pragma once
// DBRadioGroup: a framed option group bound to a field. Each item (caption)
// stores its value from values() (an integer or a text per item); without
// values the caption itself is stored. Items are laid out in columns()
// columns, filled row by row. A field value matching no item checks none.
// Clicking an item writes its value, putting a browsing dataset into edit.

#include "platform/widgets/FieldLink.h"

#include <QGroupBox>
#include <QVariantList>

class QButtonGroup;
class QGridLayout;

namespace tramel::widgets {

class DBRadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    explicit DBRadioGroup(QWidget *parent = nullptr);
    DBRadioGroup(const QString &title, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setItems(const QStringList &captions, const QVariantList &values = {});
    QStringList items() const { return m_items; }
    QVariantList values() const { return m_values; }
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Index of the checked item, -1 when none.
    int itemIndex() const;
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    void refresh();

private:
    void rebuild();
    void onClicked(int id);
    QVariant valueAt(int i) const;

    FieldLink m_link;
    QStringList m_items;
    QVariantList m_values;
    int m_columns = 1;
    QButtonGroup *m_group;
    QGridLayout *m_layout;
    bool m_readOnly = false;
};

} // namespace tramel::widgets
