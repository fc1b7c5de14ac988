#pragma once
// DBText: a label showing a field's display text (display format applied),
// refreshed on every scroll, edit, post, cancel and re-read. Never edits.

#include "platform/widgets/FieldLink.h"

#include <QLabel>

namespace tramel::widgets {

class DBText : public QLabel
{
    Q_OBJECT
public:
    explicit DBText(QWidget *parent = nullptr);
    DBText(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void refresh();

private:
    FieldLink m_link;
};

} // namespace tramel::widgets
