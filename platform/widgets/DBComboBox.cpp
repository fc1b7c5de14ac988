/*
 * Binds a combo box to one field through a FieldLink: refresh selects the item whose text equals
 * the field's, and a picked item (onActivated) or typed text (onTextEdited) is written back.
 * m_loading marks changes the widget makes itself, and the write handlers ignore them. locked()
 * blocks the popup, navigation keys and the wheel while the box is read-only or the field cannot
 * be modified.
 */
#include "platform/widgets/DBComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace tramel::widgets {

DBComboBox::DBComboBox(QWidget *parent) : QComboBox(parent)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBComboBox::refresh);
    connect(this, &QComboBox::activated, this, &DBComboBox::onActivated);
}

DBComboBox::DBComboBox(DataSource *source, const QString &fieldName, QWidget *parent) : DBComboBox(parent)
{
    bind(source, fieldName);
}

void DBComboBox::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBComboBox::setItems(const QStringList &items)
{
    // The rebuild runs under m_loading so it is not written to the field; refresh then reselects
    // the field's value among the new items.
    m_loading = true;
    clear();
    addItems(items);
    m_loading = false;
    refresh();
}

void DBComboBox::setEditable(bool editable)
{
    QComboBox::setEditable(editable);
    if (editable && lineEdit()) {
        lineEdit()->setPlaceholderText(QString());
        connect(lineEdit(), &QLineEdit::textEdited, this, &DBComboBox::onTextEdited, Qt::UniqueConnection);
    }
}

bool DBComboBox::locked() const
{
    return m_readOnly || (m_link.dataSource() && !m_link.canModify());
}

void DBComboBox::refresh()
{
    // While the link is writing, the echo of that write is ignored, so the text being typed is not
    // reset under the cursor.
    if (m_link.writing()) return;
    m_loading = true;
    Field *f = m_link.field();
    const QString v = f ? f->asString() : QString();
    // An empty value selects nothing (-1); otherwise the match is exact and case-sensitive, so
    // "sp" does not select "SP".
    const int i = v.isEmpty() ? -1 : findText(v, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    setCurrentIndex(i);
    if (isEditable() && lineEdit()) lineEdit()->setText(v);
    if (isEditable() && lineEdit()) lineEdit()->setReadOnly(locked());
    m_loading = false;
}

void DBComboBox::onActivated(int index)
{
    if (m_loading || !m_link.dataSource()) return;
    // A locked box or a refused write re-reads the field, which restores the stored selection.
    if (locked() || !m_link.write(index >= 0 ? itemText(index) : QVariant())) refresh();
}

void DBComboBox::onTextEdited(const QString &text)
{
    if (m_loading || !m_link.dataSource()) return;
    QString t = text;
    if (m_charCase == CharCase::Upper) t = t.toUpper();
    else if (m_charCase == CharCase::Lower) t = t.toLower();
    if (t != text) {
        const int pos = lineEdit()->cursorPosition();
        lineEdit()->setText(t);
        lineEdit()->setCursorPosition(pos);
    }
    // An empty text is written as null.
    if (locked() || !m_link.write(t.isEmpty() ? QVariant() : QVariant(t))) refresh();
}

void DBComboBox::showPopup()
{
    if (locked()) return;
    QComboBox::showPopup();
}

void DBComboBox::keyPressEvent(QKeyEvent *e)
{
    if (locked()) {
        switch (e->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_F4:
        case Qt::Key_Space:
            e->accept();
            return;
        default:
            if (!isEditable() && !e->text().isEmpty() && e->text().at(0).isPrint()) {
                e->accept();
                return;
            }
            break;
        }
    }
    QComboBox::keyPressEvent(e);
}

void DBComboBox::wheelEvent(QWheelEvent *e)
{
    if (locked()) return;
    QComboBox::wheelEvent(e);
}

} // namespace tramel::widgets
