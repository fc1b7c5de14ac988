/*
 * Implements the read-only label: binding sets the field name and source on its FieldLink, and
 * every dataChanged from the link makes it re-read the field.
 */
#include "platform/widgets/DBText.h"

namespace tramel::widgets {

DBText::DBText(QWidget *parent) : QLabel(parent)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBText::refresh);
}

DBText::DBText(DataSource *source, const QString &fieldName, QWidget *parent) : DBText(parent)
{
    bind(source, fieldName);
}

void DBText::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBText::refresh()
{
    Field *f = m_link.field();
    // With no field (no source, closed dataset, unknown name), the label shows an empty text.
    setText(f ? f->displayText() : QString());
}

} // namespace tramel::widgets
