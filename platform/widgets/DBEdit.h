#pragma once
// DBEdit: a line edit bound to one field of a data source.
//
// - Shows the field's display text (display format, "1.234,50") while it
//   does not have the focus and its edit text ("1234,50") while it has it.
// - Typing writes into the field at once when the text converts; a browsing
//   dataset is put into edit state by the first keystroke (unless the field
//   is read-only or the dataset closed: then the box is read-only).
// - While the text is not (yet) a valid number/date/time ("1.", "12/03/2")
//   the field holds the value it had before the typing began, never a
//   prefix of what is being typed. Leaving the box (or
//   FieldLink::updateRecord) with such a text shows a message through the
//   message seam and the focus returns to the box.
// - Numbers are typed in pt-BR ("1.234,56", thousands groups optional but
//   complete when given) and stored exactly (tramel::Decimal). Keys that can
//   never be part of a number (letters, symbols) are not accepted at all;
//   more decimals than the field's scale are not accepted either.
// - Edit mask: the field's editMask (or setEditMask(), which sets the
//   field's and applies at once, so a window can switch CPF/CNPJ per
//   record). Literals are stored with the value unless the mask says ";0";
//   a box with nothing typed stores an empty (NULL) field. However the box
//   is entered (click, Tab, a window moving the focus), the cursor never
//   lands after the first empty position, so what is typed is never lost.
// - CharCase upper/lower converts what is typed; text fields are capped at
//   the field's size.
// - Also usable unbound as a plain masked box (valueText()).
// The control never sets its own objectName.

#include "platform/widgets/EditMask.h"
#include "platform/widgets/FieldLink.h"

#include <QLineEdit>

#include <optional>

class QValidator;

namespace tramel::widgets {

enum class CharCase { Normal, Upper, Lower };

class DBEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DBEdit(QWidget *parent = nullptr);
    DBEdit(DataSource *source, const QString &fieldName, QWidget *parent = nullptr);

    void bind(DataSource *source, const QString &fieldName);
    void setDataSource(DataSource *source) { m_link.setDataSource(source); }
    DataSource *dataSource() const { return m_link.dataSource(); }
    void setDataField(const QString &name) { m_link.setFieldName(name); }
    QString dataField() const { return m_link.fieldName(); }
    Field *field() const { return m_link.field(); }
    FieldLink *link() { return &m_link; }

    void setCharCase(CharCase c);
    CharCase charCase() const { return m_charCase; }

    // Original mask notation (see EditMask.h); "" removes the mask.
    void setEditMask(const QString &mask);
    QString editMask() const { return m_mask.original(); }

    // The box's own read-only flag; the box is also read-only while its
    // field is read-only or its dataset closed. Shadows QLineEdit's.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    // The text as it would be stored: masked texts with or without their
    // literals, "" when nothing was typed into a mask.
    QString valueText() const;

    // Writes pending text into the field. False (message shown) when the
    // text is not valid for the field's type.
    bool commit();
    // Re-reads the field (display or edit text, mask, read-only state).
    void refresh();

protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    void init();
    // The first position of the mask nobody typed yet; -1 when full or unmasked.
    int firstEmptyPosition() const;
    // Moves the cursor back to the first empty position when it is beyond it.
    void snapCursor();
    void onTextEdited();
    void applyMask(const QString &mask);
    void updateReadOnly();
    void updateValidator();
    bool convert(QVariant *out, QString *error) const;

    FieldLink m_link;
    EditMask m_mask;
    std::optional<QString> m_pendingMask;
    CharCase m_charCase = CharCase::Normal;
    QValidator *m_validator = nullptr;
    bool m_readOnly = false;
    bool m_loading = false;
    bool m_dirty = false;
    bool m_committing = false;
    bool m_typing = false;   // a typing session is under way (since focus-in or reload)
    QVariant m_sessionStart; // the field's value when the current typing began
};

} // namespace tramel::widgets
