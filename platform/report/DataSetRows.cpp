/*
 * Presents a client dataset's records as report rows by position: moveTo only records the row
 * number, reads go through the dataset's row accessors, and field names are resolved to column
 * indexes once and cached.
 */
#include "platform/report/DataSetRows.h"

#include "platform/dataset/ClientDataSet.h"

namespace tramel::report {

DataSetRows::DataSetRows(tramel::dataset::ClientDataSet *dataSet) : m_ds(dataSet) {}

int DataSetRows::rowCount() const
{
    return m_ds && m_ds->active() ? m_ds->recordCount() : 0;
}

bool DataSetRows::moveTo(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    m_row = row;
    return true;
}

int DataSetRows::fieldIndex(const QString &field) const
{
    // Misses are cached too, as -1, so an unknown field is searched for in the dataset only once.
    auto it = m_fields.constFind(field);
    if (it != m_fields.cend())
        return *it;
    auto *f = m_ds ? m_ds->findField(field) : nullptr;
    const int i = f ? f->index() : -1;
    m_fields.insert(field, i);
    return i;
}

QVariant DataSetRows::value(const QString &field) const
{
    const int i = fieldIndex(field);
    // Until a successful moveTo the row is -1, and reads return an empty value.
    if (i < 0 || m_row < 0)
        return QVariant();
    return m_ds->rowValue(m_row, i);
}

QString DataSetRows::displayText(const QString &field, const QString &displayFormat) const
{
    const int i = fieldIndex(field);
    if (i < 0 || m_row < 0)
        return QString();
    if (displayFormat.isEmpty())
        return m_ds->rowDisplayText(m_row, i);
    return formatValue(m_ds->rowValue(m_row, i), displayFormat);
}

} // namespace tramel::report
