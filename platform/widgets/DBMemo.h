#pragma once
// DBMemo: a multi-line text box bound to a text or memo field.
// Typing writes into the field at once (a browsing dataset goes into edit
// state on the first change); CharCase converts typed letters; a VARCHAR
// field is capped at its size (longer input is cut). Read-only while the
// field is read-only or the dataset closed. Enter inserts a line break (the
// Enter-moves-focus filter leaves memos alone).

#include "platform/widgets/DBEdit.h"
#include "platform/widgets/FieldLink.h"

#include <QPlainTextEdit>

namespace tramel::widgets {

class DBMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DBMemo(QWidget *parent = nullptr);
    DBMemo(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);
    void bind(DataSource *source, const QString &fieldName);
    DataSource *dataSource() const { return m_link.dataSource(); }
    QString dataField() const { return m_link.fieldName(); }
    void setCharCase(CharCase c) { m_charCase = c; }
    CharCase charCase() const { return m_charCase; }
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void onChanged();
    void updateReadOnly();

    FieldLink m_link;
    CharCase m_charCase = CharCase::Normal;
    bool m_readOnly = false;
    bool m_loading = false;
};

} // namespace tramel::widgets
