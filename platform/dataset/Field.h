#pragma once
// Field accessor of a client dataset: reads and writes one column of the
// current record (the edit buffer while the dataset is in Insert or Edit).

#include "platform/core/Decimal.h"
#include "platform/dataset/FieldDef.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

namespace tramel::dataset {

class ClientDataSet;

class Field
{
public:
    Field(ClientDataSet *owner, int index, const FieldDef &def, bool persistent);

    bool isValid() const { return m_owner != nullptr; }
    ClientDataSet *dataSet() const { return m_owner; }
    int index() const { return m_index; }
    const FieldDef &def() const { return m_def; }
    QString name() const { return m_def.name; }
    FieldType type() const { return m_def.type; }
    int size() const { return m_def.size; }
    int scale() const { return m_def.scale; }
    // Where the column came from in the last open ("" for expressions).
    QString originTable() const { return m_relation; }
    QString originColumn() const { return m_origin; }

    // Reading. NULL reads as "", 0, 0.00 or a null date, as the screens expect.
    QVariant value() const; // invalid QVariant when NULL
    QVariant oldValue() const; // value as last read from the database
    bool isNull() const;
    QString asString() const;   // numbers in pt-BR without grouping ("1234,5"), dates dd/MM/yyyy
    qint64 asInteger() const;   // numerics rounded half away from zero
    Decimal asDecimal() const;  // at the field's scale
    double asFloat() const;
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    bool asBoolean() const;
    // With the display format ("1.234,50"); dates dd/MM/yyyy.
    QString displayText() const;
    // The text an edit box shows: numerics with all their decimals and no
    // grouping ("1234,50"), dates dd/MM/yyyy, times hh:mm:ss.
    QString text() const;

    // Writing (dataset must be in Insert or Edit state). The value is
    // converted to the field's type: numerics are rounded to the field's
    // scale, texts given to numeric/date fields are read in pt-BR notation,
    // an empty text clears a non-text field. Returns false, leaving the value
    // unchanged, when the dataset is not editing or the value cannot be
    // converted. readOnly() is a hint for the controls: code may still write
    // (a registration date filled in by the window, for instance).
    bool setValue(const QVariant &v);
    bool setValue(const Decimal &d) { return setValue(QVariant::fromValue(d)); }
    bool setValue(const char *s) { return setValue(QVariant(QString::fromUtf8(s))); }
    bool setText(const QString &t) { return setValue(QVariant(t)); }
    void clear() { setValue(QVariant()); }

    // Presentation, switchable at run time.
    QString displayLabel() const { return m_def.displayLabel.isEmpty() ? m_def.name : m_def.displayLabel; }
    QString displayFormat() const { return m_def.displayFormat; }
    QString editMask() const { return m_def.editMask; }
    bool visible() const { return m_def.visible; }
    bool readOnly() const { return m_def.readOnly; }
    bool required() const { return m_def.required; }
    void setDisplayLabel(const QString &s) { m_def.displayLabel = s; }
    void setDisplayFormat(const QString &s) { m_def.displayFormat = s; }
    void setEditMask(const QString &s) { m_def.editMask = s; }
    void setVisible(bool b) { m_def.visible = b; }
    void setReadOnly(bool b) { m_def.readOnly = b; }
    void setRequired(bool b) { m_def.required = b; }

    // Converts a value to the representation this field holds; ok=false when
    // impossible: a text not in pt-BR notation for a number, a number beyond
    // the column's precision or the 64-bit range, NaN or an infinity.
    // Texts longer than the column are cut to it.
    QVariant normalized(const QVariant &v, bool *ok) const;
    // Characters the column holds (as the server describes it, else as
    // declared); 0 when unknown.
    int textWidth() const { return m_columnSize > 0 ? m_columnSize : m_def.size; }

private:
    friend class ClientDataSet;
    ClientDataSet *m_owner;
    int m_index;
    FieldDef m_def;
    bool m_persistent;
    QString m_relation;
    QString m_origin;
    int m_columnSize = 0;
};

} // namespace tramel::dataset
