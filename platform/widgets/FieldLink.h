#pragma once
// The link between a data-aware control and one field of a data source.
//
// A control owns a FieldLink, binds it to a DataSource and a field name and
// listens to dataChanged(): the link forwards every signal of the dataset
// that can change what the control shows (scroll, state change, re-read,
// record or field change, open/close). The Field is looked up by name each
// time (fields are rebuilt when a dataset without persistent definitions is
// reopened), so the link never holds a stale pointer.
//
// Writing goes through write(): it puts a browsing dataset into edit state
// first (as typing into a data-aware control always did), refuses read-only
// fields and closed datasets, and suppresses the echo of its own change so
// the control is not reloaded under the user's cursor.
//
// updateRecord(dataSet) asks every control bound to that dataset to write
// what it still holds (a half-typed number, a date not yet left): windows
// call it before post() when a save can be triggered without the focus
// leaving the edit box (keyboard shortcuts).

#include "platform/dataset/ClientDataSet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace tramel::widgets {

using tramel::dataset::ClientDataSet;
using tramel::dataset::DataSource;
using tramel::dataset::Field;

class FieldLink : public QObject
{
    Q_OBJECT
public:
    explicit FieldLink(QObject *parent = nullptr);
    ~FieldLink() override;

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    void setFieldName(const QString &name);
    QString fieldName() const { return m_fieldName; }

    ClientDataSet *dataSet() const;
    // The bound field, or nullptr (no source, closed dataset, unknown name).
    Field *field() const;
    bool active() const;
    bool editing() const; // Insert or Edit
    // A write would be accepted: active dataset, field found and not read-only.
    bool canModify() const;
    // Puts a browsing dataset into edit state; true when it is editing now.
    bool edit();
    // edit() then Field::setValue(); false when refused or not convertible.
    bool write(const QVariant &value);
    bool writing() const { return m_writing > 0; }

    // Asks the controls bound to `dataSet` to write any text they still hold.
    // False when one of them holds an invalid value (it has said so).
    static bool updateRecord(ClientDataSet *dataSet);

signals:
    // Re-read the field: something the control shows may have changed.
    void dataChanged();
    // The dataset changed state (Browse/Edit/Insert/Inactive).
    void stateChanged();
    // updateRecord() was called for this control's dataset; the handler sets
    // *ok to false when its pending text cannot be written.
    void commitRequested(bool *ok);

private:
    void connectSource();
    void onFieldChanged(int index);
    void notify();

    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    int m_writing = 0;
};

} // namespace tramel::widgets
