/*
 * Lays out one exclusive radio button per caption and maps a field's value to a checked button and
 * back. Each button's id is its position in the caption list, which is also its index into the
 * value list, so valueAt(id) gives what a click writes. refresh compares the normalised text of
 * the field value with that of each item's value. rebuild recreates every button and then calls
 * refresh.
 */
#include "platform/widgets/DBRadioGroup.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace tramel::widgets {

namespace {
// The field value and item values are normalised alike: null or invalid gives an empty string, a
// Decimal uses its own text, anything else is trimmed text.
QString norm(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) return QString();
    if (v.metaType() == QMetaType::fromType<Decimal>()) return v.value<Decimal>().toString();
    return v.toString().trimmed();
}
} // namespace

DBRadioGroup::DBRadioGroup(QWidget *parent) : DBRadioGroup(QString(), parent) {}

DBRadioGroup::DBRadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this)), m_layout(new QGridLayout(this))
{
    m_group->setExclusive(true);
    connect(m_group, &QButtonGroup::idClicked, this, &DBRadioGroup::onClicked);
    connect(&m_link, &FieldLink::dataChanged, this, &DBRadioGroup::refresh);
}

void DBRadioGroup::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBRadioGroup::setItems(const QStringList &captions, const QVariantList &values)
{
    m_items = captions;
    m_values = values;
    rebuild();
}

void DBRadioGroup::setColumns(int columns)
{
    m_columns = qMax(1, columns);
    rebuild();
}

void DBRadioGroup::rebuild()
{
    for (QAbstractButton *b : m_group->buttons()) {
        m_group->removeButton(b);
        delete b;
    }
    // Rows per column, rounded up: 5 items in 2 columns give 3 rows, so item 3 goes to row 0 of
    // column 1.
    const int rows = (int(m_items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < m_items.size(); ++i) {
        auto *b = new QRadioButton(m_items.at(i), this);
        m_group->addButton(b, i);
        // Filled column by column, as option groups lay out their items.
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    refresh();
}

QVariant DBRadioGroup::valueAt(int i) const
{
    // With no matching value entry, the caption itself is the value; e.g. captions A, B, C with
    // values {1, 2} give C the value "C".
    return i < m_values.size() ? m_values.at(i) : QVariant(m_items.value(i));
}

int DBRadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void DBRadioGroup::refresh()
{
    if (m_link.writing()) return;
    Field *f = m_link.field();
    const QString v = f ? norm(f->value()) : QString();
    int found = -1;
    // An empty field value leaves every button unchecked; when items repeat a value, the first one
    // wins.
    if (!v.isEmpty())
        for (int i = 0; i < m_items.size() && found < 0; ++i)
            if (norm(valueAt(i)) == v) found = i;
    // Exclusivity is turned off while the states are set, because an exclusive group will not
    // uncheck its checked button, and found == -1 needs every button unchecked.
    m_group->setExclusive(false);
    for (QAbstractButton *b : m_group->buttons()) b->setChecked(m_group->id(b) == found);
    m_group->setExclusive(true);
}

void DBRadioGroup::onClicked(int id)
{
    if (!m_link.dataSource()) return;
    const bool locked = m_readOnly || !m_link.canModify();
    // When locked or when the write fails, refresh checks the button of the stored value again.
    if (locked || !m_link.write(valueAt(id))) refresh();
}

} // namespace tramel::widgets
