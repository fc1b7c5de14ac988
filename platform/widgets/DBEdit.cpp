/*
 * Binds a QLineEdit to one field through a FieldLink. refresh loads the field into the box (mask,
 * validator limits, edit or display text). onTextEdited converts each keystroke and writes it at
 * once, falling back to the value from before the typing began. commit converts the final text and
 * shows an error when the focus leaves or the link asks for a commit. m_loading marks text the
 * widget sets itself, m_dirty marks text not yet stored, and m_committing stops re-reads and
 * nested messages while a write or message is under way.
 */
#include "platform/widgets/DBEdit.h"

#include "platform/core/Format.h"
#include "platform/ui/Messages.h"

#include <QFocusEvent>
#include <QTimer>
#include <QValidator>

namespace tramel::widgets {

using tramel::dataset::FieldType;

namespace {

// Case conversion for text boxes; keystroke filter for numeric ones.
class EditValidator : public QValidator
{
public:
    // updateValidator picks the kind from the field type; Text only converts case, the others
    // restrict keystrokes to the shape of a number.
    enum class Kind { Text, Integer, Decimal, Float };
    explicit EditValidator(QObject *parent) : QValidator(parent) {}

    Kind kind = Kind::Text;
    // Maximum digits after the comma, used only for Decimal.
    int scale = 0;
    CharCase charCase = CharCase::Normal;

    // The cursor position is not used; text input is converted in place, so the box shows the
    // converted case as it is typed.
    State validate(QString &input, int &) const override
    {
        if (kind == Kind::Text) {
            if (charCase == CharCase::Upper) input = input.toUpper();
            else if (charCase == CharCase::Lower) input = input.toLower();
            return Acceptable;
        }
        // Numbers: digits, '.' groups, one ',' (not for integers), a leading sign.
        bool comma = false;
        // Counts digits after the comma; with scale 2, "1,234" gives 3 and the third decimal key
        // is refused.
        int decimals = 0;
        for (int i = 0; i < input.size(); ++i) {
            const QChar c = input.at(i);
            // isDigit also accepts digits from other scripts; the < 128 test keeps only 0-9.
            if (c.isDigit() && c.unicode() < 128) {
                if (comma) ++decimals;
            } else if (c == u'-' || c == u'+') {
                // A sign is allowed only as the first character.
                if (i != 0) return Invalid;
            } else if (c == u',') {
                if (comma || kind == Kind::Integer) return Invalid;
                comma = true;
            } else if (c == u'.') {
                // Dots are thousands separators and may not appear after the comma.
                if (comma) return Invalid;
            } else if (c != u' ') {
                return Invalid;
            }
        }
        if (kind == Kind::Decimal && decimals > scale) return Invalid;
        // Blank input is acceptable, so the box can be cleared.
        if (input.trimmed().isEmpty()) return Acceptable;
        // A complete number is Acceptable. A well-formed prefix that parseBrNumber rejects, such
        // as "1.", is Intermediate, so it can still be typed. Scale is 0 for integers, the field's
        // scale for Decimal and -1 for Float.
        return parseBrNumber(input, kind == Kind::Integer ? 0 : (kind == Kind::Decimal ? scale : -1))
                   ? Acceptable
                   : Intermediate;
    }
};

bool isEditing(const FieldLink &l) { return l.editing(); }

} // namespace

DBEdit::DBEdit(QWidget *parent) : QLineEdit(parent)
{
    init();
}

DBEdit::DBEdit(DataSource *source, const QString &fieldName, QWidget *parent) : QLineEdit(parent)
{
    init();
    bind(source, fieldName);
}

void DBEdit::init()
{
    // The box is the validator's parent. m_validator keeps it so applyMask can take it off for a
    // mask and put it back.
    m_validator = new EditValidator(this);
    setValidator(m_validator);
    connect(&m_link, &FieldLink::dataChanged, this, &DBEdit::refresh);
    connect(&m_link, &FieldLink::stateChanged, this, &DBEdit::updateReadOnly);
    // Lets the link's commit request veto the write: pending text that does not convert sets *ok
    // to false.
    connect(&m_link, &FieldLink::commitRequested, this, [this](bool *ok) {
        if (m_dirty && !commit()) *ok = false;
    });
    // Qt emits textEdited for user edits only, not for setText, so loading the field never
    // triggers a write.
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onTextEdited);
}

void DBEdit::bind(DataSource *source, const QString &fieldName)
{
    m_link.setFieldName(fieldName);
    m_link.setDataSource(source);
    refresh();
}

void DBEdit::setCharCase(CharCase c)
{
    m_charCase = c;
    // The cast holds because init always installs an EditValidator.
    auto *v = static_cast<EditValidator *>(m_validator);
    v->charCase = c;
    const QString mask = m_mask.original();
    // Clearing m_mask defeats applyMask's early return, so the mask is rebuilt with the case
    // prefix for the new CharCase.
    m_mask = EditMask();
    applyMask(mask);
}

void DBEdit::setEditMask(const QString &mask)
{
    // With a field, the mask is stored on it and refresh reads it from there; without one it waits
    // in m_pendingMask until a field exists.
    if (Field *f = m_link.field()) {
        f->setEditMask(mask);
        m_pendingMask.reset();
    } else {
        m_pendingMask = mask;
    }
    applyMask(mask);
    if (m_link.field()) refresh();
}

void DBEdit::applyMask(const QString &mask)
{
    // Skips when nothing changed, but a non-empty mask is reapplied if the Qt input mask is not
    // set.
    if (mask == m_mask.original() && (mask.isEmpty() || !inputMask().isEmpty())) return;
    const bool wasLoading = m_loading;
    // setInputMask rewrites the text, so m_loading marks that as the widget's own change. The old
    // flag is restored because refresh calls this with m_loading already set.
    m_loading = true;
    m_mask = EditMask(mask);
    QString qt = m_mask.qtInputMask();
    // In Qt mask syntax a leading '>' or '<' upper- or lower-cases everything that follows.
    if (!qt.isEmpty() && m_charCase == CharCase::Upper) qt.prepend(u'>');
    else if (!qt.isEmpty() && m_charCase == CharCase::Lower) qt.prepend(u'<');
    setInputMask(qt);
    // A masked box drops the validator, so the mask alone governs what can be typed.
    setValidator(m_mask.isEmpty() ? m_validator : nullptr);
    updateValidator();
    m_loading = wasLoading;
}

void DBEdit::updateValidator()
{
    auto *v = static_cast<EditValidator *>(m_validator);
    Field *f = m_link.field();
    v->kind = EditValidator::Kind::Text;
    // 32767 is QLineEdit's default maximum length, kept when the field gives no size.
    int maxLen = 32767;
    if (f) {
        switch (f->type()) {
        case FieldType::Integer:
        case FieldType::SmallInt:
        case FieldType::BigInt: v->kind = EditValidator::Kind::Integer; break;
        case FieldType::Numeric:
            v->kind = EditValidator::Kind::Decimal;
            v->scale = f->scale();
            break;
        case FieldType::Double:
        case FieldType::Float: v->kind = EditValidator::Kind::Float; break;
        case FieldType::String:
        case FieldType::FixedChar:
            if (f->size() > 0) maxLen = f->size();
            break;
        default: break;
        }
    }
    // A masked box leaves its length to the mask.
    if (m_mask.isEmpty() && maxLength() != maxLen) setMaxLength(maxLen);
}

void DBEdit::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    updateReadOnly();
}

void DBEdit::updateReadOnly()
{
    const bool bound = m_link.dataSource() != nullptr;
    // Read-only when asked, or when bound and the field cannot be modified; an unbound box depends
    // on m_readOnly alone.
    QLineEdit::setReadOnly(m_readOnly || (bound && !m_link.canModify()));
}

QString DBEdit::valueText() const
{
    if (m_mask.isEmpty()) return text();
    return m_mask.valueFromDisplay(displayText());
}

void DBEdit::refresh()
{
    // During commit the write's own dataChanged echo is ignored, so the committed text and any
    // message are left undisturbed.
    if (m_committing) return;
    if (!m_link.dataSource()) {
        updateReadOnly();
        return;
    }
    m_loading = true;
    Field *f = m_link.field();
    // A mask set before the field existed is handed to the field now, so later refreshes read it
    // from there.
    if (f && m_pendingMask) {
        f->setEditMask(*m_pendingMask);
        m_pendingMask.reset();
    }
    applyMask(f ? f->editMask() : m_pendingMask.value_or(QString()));
    updateValidator();
    QString t;
    if (f && !f->isNull()) {
        // Masked boxes get the raw text the mask expects, with date-times formatted as dates;
        // unmasked boxes switch between edit and display text with the focus.
        if (!m_mask.isEmpty())
            t = f->type() == FieldType::DateTime ? formatDate(f->asDate()) : f->text();
        else
            t = hasFocus() ? f->text() : f->displayText();
    }
    // A masked box is always rewritten; an unmasked one only when the text differs, so its cursor
    // is not moved needlessly.
    if (text() != t || !m_mask.isEmpty()) setText(t);
    // A reload discards unstored typing and ends the typing session.
    m_dirty = false;
    m_typing = false;
    m_loading = false;
    updateReadOnly();
}

void DBEdit::onTextEdited()
{
    if (m_loading || !m_link.dataSource()) return;
    // The first keystroke puts the dataset into edit. If that is refused or the field cannot be
    // modified, refresh puts the stored text back.
    if (!m_link.canModify() || !m_link.edit()) {
        refresh();
        return;
    }
    // The field's value is saved once per session; m_typing stays set until the next refresh.
    if (!m_typing) {
        Field *f = m_link.field();
        m_sessionStart = f ? f->value() : QVariant();
        m_typing = true;
    }
    m_dirty = true;
    QVariant v;
    // Text that converts is stored and clears m_dirty. Otherwise the field gets the session's
    // start value while the box keeps the partial text, and m_dirty stays set so commit reports it
    // when the box is left.
    if (convert(&v, nullptr) && m_link.write(v)) m_dirty = false;
    else m_link.write(m_sessionStart); // never leave a half-typed prefix in the field
}

bool DBEdit::convert(QVariant *out, QString *error) const
{
    Field *f = m_link.field();
    if (!f) return false;
    const QString t = valueText();
    // blank is computed on trimmed text, so spaces alone count as empty for numbers, dates and
    // times; strings are not trimmed.
    const bool blank = t.trimmed().isEmpty();
    auto fail = [&](const QString &msg) {
        if (error) *error = msg;
        return false;
    };
    switch (f->type()) {
    // Strings are stored exactly as typed; only an empty text becomes null.
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo:
        *out = t.isEmpty() ? QVariant() : QVariant(t);
        return true;
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt:
    case FieldType::Numeric:
    case FieldType::Double:
    case FieldType::Float: {
        if (blank) {
            *out = QVariant();
            return true;
        }
        const bool integer = f->type() == FieldType::Integer || f->type() == FieldType::SmallInt
                             || f->type() == FieldType::BigInt;
        // Scale 0 for integer types, the field's scale for Numeric and -1 for Double and Float,
        // the same choice the validator makes.
        const int scale = integer ? 0 : (f->type() == FieldType::Numeric ? f->scale() : -1);
        const auto d = parseBrNumber(t, scale);
        if (!d) {
            return fail(integer ? QStringLiteral("\"%1\" não é um número inteiro válido.").arg(t.trimmed())
                                : numeroInvalido(t));
        }
        // A number the column cannot hold is refused here, with its reason,
        // rather than by the dataset with a generic one.
        bool fits = false;
        // Integers are passed as qlonglong, others as the parsed decimal; normalized returns the
        // value for the column and sets fits to say whether the column can hold it.
        const QVariant n = f->normalized(integer ? QVariant(qlonglong(d->toInt64())) : QVariant::fromValue(*d), &fits);
        if (!fits)
            return fail(QStringLiteral("O valor %1 é grande demais para o campo %2.")
                            .arg(t.trimmed(), f->displayLabel()));
        *out = n;
        return true;
    }
    case FieldType::Date: {
        if (blank) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        const QDate d = parseDate(t, &ok);
        if (!d.isValid()) return fail(QStringLiteral("\"%1\" não é uma data válida.").arg(t.trimmed()));
        *out = d;
        return true;
    }
    case FieldType::DateTime: {
        if (blank) {
            *out = QVariant();
            return true;
        }
        const QString s = t.trimmed();
        // A full date-time with seconds is tried first, then one without seconds, then a date
        // alone.
        QDateTime dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
        if (!dt.isValid()) dt = QDateTime::fromString(s, QStringLiteral("dd/MM/yyyy hh:mm"));
        if (!dt.isValid()) {
            bool ok = false;
            // When the field is null, a typed date gets midnight as its time.
            const QDate d = parseDate(s, &ok);
            // A date typed into a date-and-time field keeps the time it had.
            if (d.isValid()) dt = QDateTime(d, f->isNull() ? QTime(0, 0) : f->asDateTime().time());
        }
        if (!dt.isValid()) return fail(QStringLiteral("\"%1\" não é uma data válida.").arg(s));
        *out = dt;
        return true;
    }
    case FieldType::Time: {
        if (blank) {
            *out = QVariant();
            return true;
        }
        bool ok = false;
        const QTime tm = parseTime(t.trimmed(), &ok);
        if (!tm.isValid()) return fail(QStringLiteral("\"%1\" não é uma hora válida.").arg(t.trimmed()));
        *out = tm;
        return true;
    }
    // Boolean fields are given the raw text.
    case FieldType::Boolean:
        *out = t;
        return true;
    case FieldType::Blob:
        return fail(QStringLiteral("Campo não editável."));
    }
    // Reached only for a type the switch does not list.
    return false;
}

bool DBEdit::commit()
{
    // Nothing pending, or no data source, counts as success.
    if (!m_dirty || !m_link.dataSource()) return true;
    // When the field cannot be modified, the typed text is dropped and true is returned, so the
    // focus is not held in the box.
    if (!m_link.canModify()) {
        refresh();
        return true;
    }
    QVariant v;
    QString error;
    if (!convert(&v, &error)) {
        // m_committing is set while the message is shown, so focusOutEvent and refresh return
        // early and no second message appears.
        if (!m_committing) {
            m_committing = true;
            tramel::ui::showError(error);
            m_committing = false;
        }
        return false;
    }
    // Set during the write so refresh ignores the data-change echo and the typed text stays as it
    // is.
    m_committing = true;
    const bool ok = m_link.write(v);
    m_committing = false;
    if (!ok) {
        Field *f = m_link.field();
        m_committing = true;
        tramel::ui::showError(QStringLiteral("Valor inválido para o campo %1.")
                                  .arg(f ? f->displayLabel() : m_link.fieldName()));
        m_committing = false;
        return false;
    }
    m_dirty = false;
    return true;
}

int DBEdit::firstEmptyPosition() const
{
    if (m_mask.isEmpty()) return -1;
    const QString shown = displayText();
    // Bounded by both lengths so a display text shorter than the mask is never read past its end.
    const int n = qMin(int(shown.size()), m_mask.length());
    for (int i = 0; i < n; ++i)
        if (!m_mask.isLiteralAt(i) && shown.at(i) == m_mask.blank()) return i;
    return -1;
}

void DBEdit::snapCursor()
{
    const int first = firstEmptyPosition();
    // An existing selection is left alone, so a drag or the select-all that Tab gives survives.
    if (first >= 0 && !hasSelectedText() && cursorPosition() > first) setCursorPosition(first);
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    // Once focused, an unmasked box must show the edit text; a box holding unstored typing keeps
    // it.
    if (!m_dirty && m_link.field()) refresh(); // edit text instead of display text
    QLineEdit::focusInEvent(e);
    // A box the program puts the focus in (a lookup moving on, a refused
    // value, an item put in edit) is selected as Tab selects it, so what is
    // typed replaces the value shown instead of being appended to it.
    if (e->reason() == Qt::OtherFocusReason && !hasSelectedText() && !text().isEmpty())
        selectAll();
    // Tab selects the whole box (typing replaces it); any other way in puts
    // the cursor where the next character goes.
    if (!m_mask.isEmpty() && !hasSelectedText()) {
        const int first = firstEmptyPosition();
        // A click before the first empty position keeps the cursor where it was clicked. Any other
        // entry, or a click past it, moves the cursor there. With mask 99/99/9999 showing
        // "12/__/____", the first empty position is 3, so a click at 8 lands at 3.
        if (first >= 0 && (e->reason() != Qt::MouseFocusReason || cursorPosition() > first))
            setCursorPosition(first);
    }
}

void DBEdit::mousePressEvent(QMouseEvent *e)
{
    QLineEdit::mousePressEvent(e);
    snapCursor();
}

void DBEdit::mouseReleaseEvent(QMouseEvent *e)
{
    QLineEdit::mouseReleaseEvent(e);
    snapCursor();
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    // Losing focus to a popup or another window does not count as leaving the box, so nothing is
    // committed.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) return;
    if (m_committing) return;
    // A commit is tried only while the link reports the dataset in edit.
    if (m_dirty && isEditing(m_link)) {
        if (!commit()) {
            // The focus is returned through a zero timer rather than inside this handler, where
            // the focus change is still under way. OtherFocusReason makes focusInEvent select the
            // text.
            QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
            return;
        }
    }
    // Dirty text outside an edit is kept as typed; otherwise the box returns to the display text.
    if (!m_dirty) refresh(); // display text
}

} // namespace tramel::widgets
