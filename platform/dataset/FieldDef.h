#pragma once
// Persistent field definitions of a client dataset: type, size, presentation
// and the provider flags that decide what an apply writes and how it finds
// the row. Declared compactly, e.g.
//   using namespace tramel::dataset::fd;
//   FieldDefs defs = { integer("ID_CLIENTE").key().required(),
//                      string("NOME", 50).label("Nome"),
//                      numeric("VL_LIMITE", 18, 2).format("###,###0.00"),
//                      string("CIDADE", 35).joined() };

#include <QList>
#include <QString>

namespace tramel::dataset {

enum class FieldType {
    Integer,   // INTEGER
    SmallInt,  // SMALLINT
    BigInt,    // BIGINT
    String,    // VARCHAR(n)
    FixedChar, // CHAR(n) (trailing blanks trimmed on read)
    Numeric,   // NUMERIC(p,s) held as tramel::Decimal
    Double,    // DOUBLE PRECISION
    Float,     // FLOAT
    Date,      // DATE -> QDate
    Time,      // TIME -> QTime
    DateTime,  // TIMESTAMP -> QDateTime
    Memo,      // BLOB SUB_TYPE TEXT -> QString
    Blob,      // binary BLOB -> QByteArray
    Boolean,   // BOOLEAN -> bool
};

bool isNumericType(FieldType t);
bool isTextType(FieldType t);

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;       // characters for String/FixedChar
    int precision = 0;  // Numeric
    int scale = 0;      // Numeric decimals
    QString displayLabel;
    QString displayFormat; // e.g. "###,###0.00"
    QString editMask;      // original mask text, e.g. "##/##/####"
    bool visible = true;
    bool readOnly = false;
    bool required = false;
    // Provider flags.
    bool inUpdate = true; // written by inserts and updates
    bool inWhere = true;  // part of the row match of where-all updates/deletes
    bool inKey = false;   // part of the key (key-only mode, refresh, re-read)

    // Builder helpers.
    FieldDef &label(const QString &l) { displayLabel = l; return *this; }
    FieldDef &format(const QString &f) { displayFormat = f; return *this; }
    FieldDef &mask(const QString &m) { editMask = m; return *this; }
    FieldDef &hidden() { visible = false; return *this; }
    FieldDef &readonly() { readOnly = true; return *this; }
    FieldDef &requiredField() { required = true; return *this; }
    FieldDef &key() { inKey = true; return *this; }
    // A column read from a joined table: shown, never written nor matched.
    FieldDef &joined() { inUpdate = false; inWhere = false; return *this; }
    FieldDef &notInWhere() { inWhere = false; return *this; }
    FieldDef &notInUpdate() { inUpdate = false; return *this; }
};

using FieldDefs = QList<FieldDef>;

namespace fd {
inline FieldDef make(const QString &n, FieldType t, int size = 0, int p = 0, int s = 0)
{
    FieldDef d;
    d.name = n.toUpper();
    d.type = t;
    d.size = size;
    d.precision = p;
    d.scale = s;
    return d;
}
inline FieldDef integer(const QString &n) { return make(n, FieldType::Integer); }
inline FieldDef smallint(const QString &n) { return make(n, FieldType::SmallInt); }
inline FieldDef bigint(const QString &n) { return make(n, FieldType::BigInt); }
inline FieldDef string(const QString &n, int size = 20) { return make(n, FieldType::String, size); }
inline FieldDef fixedChar(const QString &n, int size) { return make(n, FieldType::FixedChar, size); }
inline FieldDef numeric(const QString &n, int p, int s) { return make(n, FieldType::Numeric, 0, p, s); }
// The usual money and kilogram columns with their display formats.
inline FieldDef money(const QString &n) { return numeric(n, 18, 2).format(QStringLiteral("###,###0.00")); }
inline FieldDef kilos(const QString &n) { return numeric(n, 18, 3).format(QStringLiteral("###,###0.000")); }
inline FieldDef doublePrecision(const QString &n) { return make(n, FieldType::Double); }
inline FieldDef singleFloat(const QString &n) { return make(n, FieldType::Float); }
inline FieldDef date(const QString &n) { return make(n, FieldType::Date); }
inline FieldDef time(const QString &n) { return make(n, FieldType::Time); }
inline FieldDef timestamp(const QString &n) { return make(n, FieldType::DateTime); }
inline FieldDef memo(const QString &n) { return make(n, FieldType::Memo); }
inline FieldDef blob(const QString &n) { return make(n, FieldType::Blob); }
inline FieldDef boolean(const QString &n) { return make(n, FieldType::Boolean); }
} // namespace fd

} // namespace tramel::dataset
