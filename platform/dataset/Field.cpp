/*
 * Implements the Field accessors. Every read fetches the owning dataset's current (or old) value
 * for this field's index and converts it to the requested type, and setValue passes the value on
 * to the owner unchanged. normalized() is the conversion the other way: it turns a variant of any
 * kind into the representation the field's type holds (int or qlonglong, Decimal at the field's
 * scale, double, truncated QString, QDate/QTime/QDateTime, bool, QByteArray). Failure is reported
 * through *ok rather than by clamping. Texts are read in pt-BR notation through
 * Decimal::fromBrString and parseDate, with ISO forms as fallbacks for dates.
 */
#include "platform/dataset/Field.h"

#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tramel::dataset {

// Decides whether displayText applies displayFormat as a number format; Boolean, dates and texts
// are not numeric here.
bool isNumericType(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt:
    case FieldType::Numeric:
    case FieldType::Double:
    case FieldType::Float:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::FixedChar || t == FieldType::Memo;
}

namespace {

bool isDecimal(const QVariant &v) { return v.metaType() == QMetaType::fromType<Decimal>(); }

QString doubleText(double d)
{
    return formatFloat(QString(), d);
}

// A FLOAT column holds a single-precision value: show the digits it really
// has (0.1, not 0.100000001490116).
double visibleValue(double d, FieldType t)
{
    // Printing with 7 significant digits and reading back drops the float's binary noise:
    // 0.100000001490116 becomes "0.1" and then 0.1. Double values pass through unchanged.
    return t == FieldType::Float ? QString::number(d, 'g', 7).toDouble() : d;
}

// Formats are tried in order and the first valid one wins: with seconds, with minutes, date only
// (taken as midnight), then ISO with milliseconds.
QDateTime parseDateTimeText(const QString &t)
{
    QDateTime dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (!dt.isValid()) dt = QDateTime::fromString(t, QStringLiteral("dd/MM/yyyy hh:mm"));
    if (!dt.isValid()) {
        bool ok = false;
        const QDate d = parseDate(t, &ok);
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    if (!dt.isValid()) dt = QDateTime::fromString(t, Qt::ISODateWithMs);
    return dt;
}

// A NUMERIC(p,s) holds at most p digits: |units| < 10^p.
bool fitsPrecision(const Decimal &d, int precision)
{
    // Precision 19 or more is not checked, because 10^19 would overflow qint64. Units are scaled:
    // NUMERIC(5,2) holding 999.99 has 99999 units, below the limit 100000, while 1000.00 (100000
    // units) does not fit.
    if (precision <= 0 || precision >= 19) return true;
    qint64 limit = 1;
    for (int i = 0; i < precision; ++i) limit *= 10;
    const qint64 u = d.units();
    return u < limit && u > -limit;
}

} // namespace

Field::Field(ClientDataSet *owner, int index, const FieldDef &def, bool persistent)
    : m_owner(owner), m_index(index), m_def(def), m_persistent(persistent)
{
}

QVariant Field::value() const
{
    // A Field with no owner reads as null.
    return m_owner ? m_owner->currentValue(m_index) : QVariant();
}

QVariant Field::oldValue() const
{
    return m_owner ? m_owner->currentOldValue(m_index) : QVariant();
}

bool Field::isNull() const
{
    return value().isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull()) return QString();
    switch (m_def.type) {
    case FieldType::Numeric: return formatFloat(QString(), v.value<Decimal>());
    case FieldType::Double:
    case FieldType::Float: return doubleText(visibleValue(v.toDouble(), m_def.type));
    case FieldType::Date: return formatDate(v.toDate());
    case FieldType::Time: return formatTime(v.toTime());
    case FieldType::DateTime: {
        const QDateTime dt = v.toDateTime();
        // A DateTime at exactly midnight is shown as its date alone.
        return dt.time() == QTime(0, 0) ? formatDate(dt.date()) : formatDateTime(dt);
    }
    case FieldType::Boolean: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull()) return 0;
    if (isDecimal(v)) return v.value<Decimal>().toInt64();
    // llround rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (v.typeId() == QMetaType::Double) return qint64(std::llround(v.toDouble()));
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 x = v.toString().trimmed().toLongLong(&ok);
        // Text that is not a plain integer reads as 0.
        return ok ? x : 0;
    }
    return v.toLongLong();
}

Decimal Field::asDecimal() const
{
    const QVariant v = value();
    // NULL reads as zero carrying the field's scale, so formatting still shows its decimals.
    if (v.isNull()) return Decimal(0, m_def.scale);
    if (isDecimal(v)) return v.value<Decimal>();
    if (v.typeId() == QMetaType::Double) {
        bool ok = false;
        const Decimal d = Decimal::fromDoubleExact(v.toDouble(), &ok);
        // A double with no exact decimal form yields a default-constructed Decimal.
        return ok ? d : Decimal();
    }
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        Decimal d = Decimal::fromBrString(v.toString(), &ok);
        // pt-BR notation is tried first, then the notation Decimal::fromString accepts.
        if (!ok) d = Decimal::fromString(v.toString(), &ok);
        return ok ? d : Decimal();
    }
    return Decimal::fromInt(v.toLongLong());
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull()) return 0.0;
    if (isDecimal(v)) return v.value<Decimal>().toDouble();
    // Strings go through asDecimal, so pt-BR text such as "1,5" reads as 1.5.
    if (v.typeId() == QMetaType::QString) return asDecimal().toDouble();
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    if (v.typeId() == QMetaType::QString) return parseDate(v.toString());
    return v.toDate();
}

QTime Field::asTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
    return v.toTime();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    return v.toDateTime();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        // Only "S", "TRUE" or "1" are true, compared after trimming and upper-casing; any other
        // text is false.
        return s == u"S" || s == u"TRUE" || s == u"1";
    }
    return v.toBool();
}

QString Field::displayText() const
{
    const QVariant v = value();
    if (v.isNull()) return QString();
    if (isNumericType(m_def.type) && !m_def.displayFormat.isEmpty()) {
        if (isDecimal(v)) return formatFloat(m_def.displayFormat, v.value<Decimal>());
        if (v.typeId() == QMetaType::Double) return formatFloat(m_def.displayFormat, visibleValue(v.toDouble(), m_def.type));
        // Integers are turned into a Decimal so the same formatFloat overload applies the display
        // format.
        return formatFloat(m_def.displayFormat, Decimal::fromInt(v.toLongLong()));
    }
    if (m_def.type == FieldType::Date && !m_def.displayFormat.isEmpty())
        return v.toDate().toString(m_def.displayFormat);
    if (m_def.type == FieldType::DateTime && !m_def.displayFormat.isEmpty())
        return v.toDateTime().toString(m_def.displayFormat);
    return asString();
}

QString Field::text() const
{
    const QVariant v = value();
    if (v.isNull()) return QString();
    if (m_def.type == FieldType::Numeric && isDecimal(v)) {
        QString s = v.value<Decimal>().toString();
        // Keeps every decimal of the Decimal and no grouping, only swapping the separator to a
        // comma.
        return s.replace(u'.', u',');
    }
    return asString();
}

QVariant Field::normalized(const QVariant &v, bool *ok) const
{
    *ok = true;
    // Clearing is always accepted: the result is null and *ok stays true.
    if (!v.isValid() || v.isNull()) return QVariant();
    const bool isText = v.typeId() == QMetaType::QString;
    const QString s = isText ? v.toString() : QString();
    // A blank text given to a non-text field clears it instead of failing.
    if (isText && !isTextType(m_def.type) && s.trimmed().isEmpty()) return QVariant();
    switch (m_def.type) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::BigInt: {
        qint64 x = 0;
        if (isText) {
            // pt-BR: "1.234" is one thousand two hundred and thirty-four.
            const Decimal d = Decimal::fromBrString(s, ok);
            *ok = *ok && d.rescaled(0) == d;
            x = *ok ? d.toInt64() : 0;
        } else if (isDecimal(v)) x = v.value<Decimal>().toInt64();
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
            const double d = v.toDouble();
            *ok = std::isfinite(d) && std::fabs(d) < 9.2e18;
            x = *ok ? qint64(std::llround(d)) : 0;
        } else x = v.toLongLong(ok);
        if (!*ok) return QVariant();
        if (m_def.type == FieldType::BigInt) return QVariant(qlonglong(x));
        const qint64 lo = m_def.type == FieldType::SmallInt ? -32768 : std::numeric_limits<qint32>::min();
        const qint64 hi = m_def.type == FieldType::SmallInt ? 32767 : std::numeric_limits<qint32>::max();
        // SmallInt accepts -32768..32767 (40000 is refused) and Integer the qint32 range.
        if (x < lo || x > hi) { *ok = false; return QVariant(); }
        return QVariant(int(x));
    }
    case FieldType::Numeric: {
        // Overflow and non-finite values are refused, never clamped.
        Decimal d;
        try {
            if (isDecimal(v)) d = v.value<Decimal>();
            else if (isText) d = Decimal::fromBrString(s, ok);
            else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
                d = Decimal::fromDouble(v.toDouble(), m_def.scale, ok);
            else
                d = Decimal::fromInt(v.toLongLong(ok));
            if (!*ok) return QVariant();
            // Rescaling rounds to the field's scale. A DecimalOverflow from any step lands in the
            // catch below and becomes a refusal.
            d = d.rescaled(m_def.scale);
        } catch (const DecimalOverflow &) {
            *ok = false;
            return QVariant();
        }
        if (!fitsPrecision(d, m_def.precision)) {
            *ok = false;
            return QVariant();
        }
        return QVariant::fromValue(d);
    }
    case FieldType::Double:
    case FieldType::Float: {
        double d = 0;
        if (isDecimal(v)) d = v.value<Decimal>().toDouble();
        else if (isText) d = Decimal::fromBrString(s, ok).toDouble();
        else d = v.toDouble(ok);
        if (*ok && m_def.type == FieldType::Float) {
            *ok = std::fabs(d) <= double(std::numeric_limits<float>::max());
            d = double(float(d));
        }
        *ok = *ok && std::isfinite(d);
        if (!*ok) return QVariant();
        return QVariant(d);
    }
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        QString t;
        if (isText) t = s;
        else if (isDecimal(v)) t = formatFloat(QString(), v.value<Decimal>());
        else if (v.typeId() == QMetaType::QDate) t = formatDate(v.toDate());
        else if (v.typeId() == QMetaType::Double) t = doubleText(v.toDouble());
        else t = v.toString();
        // Code (a web lookup, a copy) may hand over more than the column
        // holds: it is cut as the edit boxes cut typing, so the save never
        // fails for it.
        const int width = textWidth();
        // Memo is never cut, and a width of 0 (unknown) cuts nothing. With width 10, a
        // 12-character text keeps its first 10 characters.
        if (m_def.type != FieldType::Memo && width > 0 && t.size() > width) t.truncate(width);
        return t;
    }
    case FieldType::Date: {
        // An invalid QDate becomes null while *ok stays true.
        if (v.typeId() == QMetaType::QDate) return v.toDate().isValid() ? v : QVariant();
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
        if (isText) {
            QDate d = parseDate(s, ok);
            // ISO (yyyy-MM-dd) is tried only when pt-BR parsing fails.
            if (!d.isValid()) d = QDate::fromString(s.trimmed(), Qt::ISODate);
            *ok = d.isValid();
            return *ok ? QVariant(d) : QVariant();
        }
        *ok = false;
        return QVariant();
    }
    case FieldType::Time: {
        if (v.typeId() == QMetaType::QTime) return v;
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().time();
        if (isText) {
            const QTime t = parseTime(s, ok);
            return *ok ? QVariant(t) : QVariant();
        }
        *ok = false;
        return QVariant();
    }
    case FieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime) return v;
        if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
        if (isText) {
            const QDateTime dt = parseDateTimeText(s.trimmed());
            *ok = dt.isValid();
            return *ok ? QVariant(dt) : QVariant();
        }
        *ok = false;
        return QVariant();
    }
    case FieldType::Boolean:
        if (isText) {
            const QString u = s.trimmed().toUpper();
            return QVariant(u == u"S" || u == u"TRUE" || u == u"1");
        }
        return QVariant(v.toBool());
    case FieldType::Blob:
        // Byte arrays are kept as they are; anything else is stored as the UTF-8 bytes of its
        // text.
        return v.typeId() == QMetaType::QByteArray ? v : QVariant(v.toString().toUtf8());
    }
    // Types not handled above keep the value as given.
    return v;
}

bool Field::setValue(const QVariant &v)
{
    // Without an owner nothing is written, and the call reports false.
    if (!m_owner) return false;
    return m_owner->setCurrentValue(m_index, v);
}

} // namespace tramel::dataset
