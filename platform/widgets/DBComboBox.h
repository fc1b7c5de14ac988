#pragma once
// DBComboBox: a drop-down of fixed items that stores the chosen item's text.
// Not editable by default (a pick list: "Fisica"/"Juridica", the states);
// setEditable(true) lets the user type a text, written as typed (CharCase
// applies). A field value missing from the list shows as no selection (or as
// the typed text when editable). setReadOnly() keeps the value shown but
// refuses changes (a locked state box).

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/FieldLink.h"

#include <QComboBox>

namespace tramel::widgets {

class DBComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit DBComboBox(QWidget *parent = nullptr);
    DBComboBox(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setItems(const QStringList &items);
    void setEditable(bool editable);
    void setCharCase(CharCase c) { m_charCase = c; }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    void refresh();
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void onActivated(int index);
    void onTextEdited(const QString &text);
    bool locked() const;

    FieldLink m_link;
    CharCase m_charCase = CharCase::Normal;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace tramel::widgets
