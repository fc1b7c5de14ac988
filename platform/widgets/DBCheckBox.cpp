/*
 * Mirrors one field in a check box through a FieldLink: refresh sets the state from the field's
 * text, and a click writes the checked or unchecked value back.
 */
#include "platform/widgets/DBCheckBox.h"

namespace tramel::widgets {

DBCheckBox::DBCheckBox(QWidget *parent) : QCheckBox(parent)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBCheckBox::refresh);
}

DBCheckBox::DBCheckBox(DataSource *source, const QString &fieldName, QWidget *parent) : DBCheckBox(parent)
{
    bind(source, fieldName);
}

void DBCheckBox::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBCheckBox::refresh()
{
    Field *f = m_link.field();
    // The match is trimmed and ignores case, so " s " checks the box; a missing field leaves it
    // unchecked.
    setChecked(f && f->asString().trimmed().compare(m_checked, Qt::CaseInsensitive) == 0);
}

void DBCheckBox::nextCheckState()
{
    if (!m_link.dataSource()) {
        QCheckBox::nextCheckState();
        return;
    }
    const bool want = !isChecked();
    if (m_link.write(want ? m_checked : m_unchecked)) setChecked(want);
    // Re-reading after the write puts the box back when the write was refused.
    refresh();
}

} // namespace tramel::widgets
