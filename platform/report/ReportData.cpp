/*
 * Formats row values for print and keeps an in-memory row set. MemoryData holds field names with a
 * case-insensitive index, rows as value lists that may be shorter than the field list, and a
 * current row that value() reads. Rows are filled by addRow or setValue, reached through moveTo,
 * and reordered by sortBy, which uses compareValues and then resets the current row.
 */
#include "ReportData.h"

#include "platform/core/Decimal.h"
#include "platform/core/Format.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>

namespace tramel::report {

QString formatValue(const QVariant &v, const QString &fmt)
{
    // Invalid and null values print as empty text, whatever the format.
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        if (fmt.isEmpty())
            return v.toString();
        // With a format, integers pass through Decimal::fromInt instead of a double.
        return formatFloat(fmt, Decimal::fromInt(v.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
        // Doubles go through formatFloat even when the format is empty.
        return formatFloat(fmt, v.toDouble());
    case QMetaType::QDate:
        return formatDate(v.toDate());
    case QMetaType::QDateTime:
        return formatDateTime(v.toDateTime());
    case QMetaType::QTime:
        return formatTime(v.toTime());
    default:
        break;
    }
    // Decimal is a registered custom type whose id is only known at run time, so it cannot be a
    // case label and is checked after the switch.
    if (v.typeId() == qMetaTypeId<Decimal>())
        return formatFloat(fmt, v.value<Decimal>());
    return v.toString();
}

MemoryData::MemoryData(const QStringList &fields)
{
    for (const QString &f : fields)
        addField(f);
}

int MemoryData::addField(const QString &name)
{
    // Lookup is case-insensitive: addField("Nome") then addField("NOME") both return column 0, and
    // the first spelling is the one fields() reports.
    const QString key = name.toUpper();
    auto it = m_index.constFind(key);
    if (it != m_index.constEnd())
        return *it;
    m_fields.append(name);
    m_index.insert(key, int(m_fields.size()) - 1);
    return int(m_fields.size()) - 1;
}

int MemoryData::addRow(const QVariantList &values)
{
    // Short rows are padded with nulls, and extra values are kept. Fields added later leave older
    // rows short, and valueAt reads the gap as null.
    QVariantList row = values;
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.append(row);
    return int(m_rows.size()) - 1;
}

void MemoryData::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = addField(field);
    QVariantList &r = m_rows[row];
    while (r.size() <= c)
        r.append(QVariant());
    r[c] = value;
}

QVariant MemoryData::valueAt(int row, const QString &field) const
{
    if (row < 0 || row >= m_rows.size())
        return {};
    auto it = m_index.constFind(field.toUpper());
    if (it == m_index.constEnd())
        return {};
    const QVariantList &r = m_rows.at(row);
    return *it < r.size() ? r.at(*it) : QVariant();
}

bool MemoryData::moveTo(int row)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    m_current = row;
    return true;
}

QVariant MemoryData::value(const QString &field) const
{
    // Before any successful moveTo, and after sortBy or clear, m_current is -1, so every value is
    // invalid.
    return valueAt(m_current, field);
}

static int compareValues(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    const int dec = qMetaTypeId<Decimal>();
    auto asDecimal = [dec](const QVariant &v, bool *ok) -> Decimal {
        *ok = true;
        if (v.typeId() == dec)
            return v.value<Decimal>();
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
        case QMetaType::ULongLong: case QMetaType::Short: case QMetaType::UShort:
            return Decimal::fromInt(v.toLongLong());
        case QMetaType::Double: case QMetaType::Float:
            // A double that fromDoubleExact cannot represent clears ok, so the pair falls back to
            // the date or text comparisons.
            return Decimal::fromDoubleExact(v.toDouble(), ok);
        default:
            *ok = false;
            return {};
        }
    };
    bool oka = false, okb = false;
    const Decimal da = asDecimal(a, &oka), db = asDecimal(b, &okb);
    // Any mix of integers, doubles and Decimals compares by value: 9 sorts before 10, where text
    // would put "10" first.
    if (oka && okb)
        return Decimal::compare(da, db);
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : (b.toDateTime() < a.toDateTime() ? 1 : 0);
    // Anything else, including mixed types such as a date against a string, compares as
    // case-sensitive text.
    return QString::compare(a.toString(), b.toString());
}

void MemoryData::sortBy(const QStringList &fields)
{
    QList<int> cols;
    for (const QString &f : fields)
        cols.append(addField(f));
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const QVariantList &x, const QVariantList &y) {
        for (int c : cols) {
            const int r = compareValues(c < x.size() ? x.at(c) : QVariant(), c < y.size() ? y.at(c) : QVariant());
            if (r != 0)
                return r < 0;
        }
        return false;
    });
    // Moving rows invalidates the current position, so callers must call moveTo again.
    m_current = -1;
}

} // namespace tramel::report
