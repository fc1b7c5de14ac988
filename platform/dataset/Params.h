#pragma once
// Named statement parameters (":NAME" in the command text). Values are always
// bound, never spliced into the text; each is converted to the type the
// server describes for its place (NUMERIC exactly, from tramel::Decimal).

#include "platform/core/Decimal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace tramel::dataset {

class Param
{
public:
    Param() = default;
    explicit Param(const QString &name) : m_name(name.toUpper()) {}

    bool isValid() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; }
    QVariant value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }
    void setValue(const QVariant &v) { m_value = v; }
    void setValue(const Decimal &d) { m_value = QVariant::fromValue(d); }
    void clear() { m_value = QVariant(); }
    Param &operator=(const QVariant &v) { m_value = v; return *this; }

    QString asString() const { return m_value.toString(); }
    qint64 asInteger() const { return m_value.toLongLong(); }
    QDate asDate() const { return m_value.toDate(); }
    Decimal asDecimal() const;

private:
    QString m_name;
    QVariant m_value;
};

class Params
{
public:
    // The parameter, or nullptr.
    Param *find(const QString &name);
    const Param *find(const QString &name) const;
    // The parameter; an unknown name is reported in the error box and a
    // detached dummy is returned (writes to it are lost).
    Param &byName(const QString &name);
    QStringList names() const;
    int count() const { return int(m_list.size()); }
    Param &at(int i) { return m_list[i]; }
    const Param &at(int i) const { return m_list[i]; }
    // Re-declares the list from the names of a new command text, keeping the
    // values of the names that remain.
    void redeclare(const QStringList &namesInOrder);
    void clearValues();
    // Adds or replaces (output values of an executed procedure).
    void set(const QString &name, const QVariant &v);

private:
    QList<Param> m_list;
    Param m_dummy;
};

} // namespace tramel::dataset
