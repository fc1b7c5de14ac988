#pragma once
// A client dataset as the rows of a report section. Rows are read in place,
// in the dataset's current order, without moving its cursor; display texts
// use the field's own display format unless the report element gives one.

#include "platform/report/ReportData.h"

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::report {

class DataSetRows : public ReportData {
public:
    explicit DataSetRows(tramel::dataset::ClientDataSet *dataSet);
    int rowCount() const override;
    bool moveTo(int row) override;
    QVariant value(const QString &field) const override;
    QString displayText(const QString &field, const QString &displayFormat) const override;

private:
    int fieldIndex(const QString &field) const;
    tramel::dataset::ClientDataSet *m_ds;
    int m_row = -1;
    mutable QHash<QString, int> m_fields;
};

} // namespace tramel::report
