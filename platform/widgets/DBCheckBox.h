#pragma once
// DBCheckBox: a check box bound to a one-character flag field.
// Checked when the field holds valueChecked() ("S" by default), unchecked
// for anything else (NULL included). A click writes valueChecked() or
// valueUnchecked() ("N"), putting a browsing dataset into edit state.

#include "platform/widgets/FieldLink.h"

#include <QCheckBox>

namespace tramel::widgets {

class DBCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DBCheckBox(QWidget *parent = nullptr);
    DBCheckBox(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setValueChecked(const QString &v) { m_checked = v; refresh(); }
    void setValueUnchecked(const QString &v) { m_unchecked = v; refresh(); }
    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }
    void refresh();

protected:
    void nextCheckState() override;

private:
    FieldLink m_link;
    QString m_checked = QStringLiteral("S");
    QString m_unchecked = QStringLiteral("N");
};

} // namespace tramel::widgets
