#pragma once

// The rows a report section prints. The engine only moves through the rows
// in order and reads values; any dataset can be adapted with a few lines.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tramel::report {

// Formats a value for print: Decimal, double and integers through
// tramel::formatFloat(displayFormat, ...) (an empty format prints integers
// plainly and numbers with ',' decimals); QDate "dd/MM/yyyy"; QDateTime
// "dd/MM/yyyy hh:mm:ss"; QTime "hh:mm:ss"; anything else as its text.
QString formatValue(const QVariant &value, const QString &displayFormat);

class ReportData {
public:
    virtual ~ReportData() = default;
    virtual int rowCount() const = 0;
    // Makes `row` (0-based) current; false when it does not exist.
    virtual bool moveTo(int row) = 0;
    // Value of a field of the current row; an invalid QVariant for an
    // unknown field or a null.
    virtual QVariant value(const QString &field) const = 0;
    // Display text of a field of the current row. The default formats
    // value() with formatValue(); adapters with their own display formats
    // may override it.
    virtual QString displayText(const QString &field, const QString &displayFormat) const
    {
        return formatValue(value(field), displayFormat);
    }
};

// Rows held in memory: for tests and for row sets computed by a window.
class MemoryData : public ReportData {
public:
    explicit MemoryData(const QStringList &fields = {});

    QStringList fields() const { return m_fields; }
    int addField(const QString &name);     // returns its column (existing or new)
    // Appends a row; values in field order, missing ones are null.
    int addRow(const QVariantList &values);
    void setValue(int row, const QString &field, const QVariant &value);
    QVariant valueAt(int row, const QString &field) const;
    void clear() { m_rows.clear(); m_current = -1; }
    // Stable sort on the given fields (numbers and Decimals by value, dates
    // by date, the rest by text).
    void sortBy(const QStringList &fields);

    int rowCount() const override { return int(m_rows.size()); }
    bool moveTo(int row) override;
    QVariant value(const QString &field) const override;

private:
    QStringList m_fields;
    QHash<QString, int> m_index;
    QList<QVariantList> m_rows;
    int m_current = -1;
};

} // namespace tramel::report
