/*
 * Binds a plain-text editor to one field through a FieldLink. refresh copies the field's string
 * into the editor, and each text change is written straight back to the field; m_loading marks
 * text set by the code so onChanged does not write it back. Typed keys and pasted text are
 * case-converted before they reach the editor. Read-only state is recomputed on every link state
 * change and on every refresh.
 */
#include "platform/widgets/DBMemo.h"

#include <QKeyEvent>
#include <QMimeData>

namespace tramel::widgets {

using tramel::dataset::FieldType;

DBMemo::DBMemo(QWidget *parent) : QPlainTextEdit(parent)
{
    connect(&m_link, &FieldLink::dataChanged, this, &DBMemo::refresh);
    connect(&m_link, &FieldLink::stateChanged, this, &DBMemo::updateReadOnly);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onChanged);
}

DBMemo::DBMemo(DataSource *source, const QString &fieldName, QWidget *parent) : DBMemo(parent)
{
    bind(source, fieldName);
}

void DBMemo::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBMemo::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

void DBMemo::updateReadOnly()
{
    // Read-only when asked, or when a source is bound and the link refuses modification; an
    // unbound memo stays editable.
    QPlainTextEdit::setReadOnly(m_readOnly || (m_link.dataSource() && !m_link.canModify()));
}

void DBMemo::refresh()
{
    Field *f = m_link.field();
    const QString t = f ? f->asString() : QString();
    // The text is set only when it differs, so the cursor and undo history are not reset when the
    // field already matches the editor.
    if (toPlainText() != t) {
        m_loading = true;
        setPlainText(t);
        m_loading = false;
    }
    updateReadOnly();
}

static QString withCase(const QString &s, CharCase c)
{
    return c == CharCase::Upper ? s.toUpper() : c == CharCase::Lower ? s.toLower() : s;
}

void DBMemo::keyPressEvent(QKeyEvent *e)
{
    // The key is re-sent with converted text only when conversion changes it; e.g. under Upper,
    // "a" becomes an event carrying "A", while digits pass through untouched. The copy's
    // acceptance is handed back to the original event.
    if (m_charCase != CharCase::Normal && !e->text().isEmpty() && e->text() != withCase(e->text(), m_charCase)) {
        QKeyEvent converted(e->type(), e->key(), e->modifiers(), withCase(e->text(), m_charCase),
                            e->isAutoRepeat(), ushort(e->count()));
        QPlainTextEdit::keyPressEvent(&converted);
        e->setAccepted(converted.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void DBMemo::insertFromMimeData(const QMimeData *source)
{
    // With a case set, pasted or dropped text is inserted as converted plain text instead of
    // through the base class.
    if (m_charCase == CharCase::Normal || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(withCase(source->text(), m_charCase));
}

void DBMemo::onChanged()
{
    if (m_loading || !m_link.dataSource()) return;
    Field *f = m_link.field();
    // When the field is missing, cannot be modified or edit fails, refresh restores the field's
    // text, undoing the change on screen.
    if (!f || !m_link.canModify() || !m_link.edit()) {
        refresh();
        return;
    }
    QString t = toPlainText();
    // String and FixedChar fields with a positive size are cut to that size; e.g. size 10 with 12
    // characters typed keeps the first 10 and puts the cursor at position 10 at most.
    if ((f->type() == FieldType::String || f->type() == FieldType::FixedChar) && f->size() > 0
        && t.size() > f->size()) {
        t.truncate(f->size());
        m_loading = true;
        const int pos = textCursor().position();
        setPlainText(t);
        QTextCursor c = textCursor();
        c.setPosition(qMin(pos, int(t.size())));
        setTextCursor(c);
        m_loading = false;
    }
    // Empty text is written as a null value, not as an empty string.
    m_link.write(t.isEmpty() ? QVariant() : QVariant(t));
}

} // namespace tramel::widgets
