#pragma once
// One test's world: a configuration folder whose PAF_ECF.INI names a fresh
// embedded database, the data module DM opened on it, a second connection
// ("verifica", another seat) for set-up and checks, and a MessageScript that
// answers every message box.
//
// Use: a member `std::unique_ptr<tramel::test::AmbienteTeste> m_amb;`,
// `m_amb = std::make_unique<tramel::test::AmbienteTeste>(); QVERIFY(m_amb->inicia());`
// in init(), and in cleanup() the windows deleted first, then `m_amb.reset();`
// (the destructor takes everything down in the reverse order).
// Benches use it the same way: inicia() reports what failed on stderr.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

#include "database/Database.h"
#include "platform/ui/Messages.h"

namespace tramel::test {

class AmbienteTeste {
public:
    AmbienteTeste();
    ~AmbienteTeste();
    AmbienteTeste(const AmbienteTeste &) = delete;
    AmbienteTeste &operator=(const AmbienteTeste &) = delete;

    // Creates the folder, the database and DM, opens the checking connection;
    // false when any of it failed.
    bool inicia();
    // Undoes inicia() (the destructor calls it): DM deleted, the checking
    // connection removed, the configuration folder forgotten.
    void encerra();

    QSqlDatabase sql() const { return m_sql; }
    // The checking connection's name, for code that takes a connection name.
    static QString conexaoVerifica() { return QStringLiteral("verifica"); }
    const tramel::db::ConnectionParams &params() const { return m_params; }
    QString pastaConfiguracao() const;
    tramel::ui::MessageScript &msgs() { return *m_msgs; }

    // A statement or the first value of a query on the checking connection.
    bool exec(const QString &sql, const QVariantList &binds = {}) const;
    QVariant valor(const QString &sql, const QVariantList &binds = {}) const;

private:
    std::unique_ptr<QTemporaryDir> m_cfg, m_db;
    tramel::db::ConnectionParams m_params;
    QSqlDatabase m_sql;
    std::unique_ptr<tramel::ui::MessageScript> m_msgs;
    bool m_iniciado = false;
};

} // namespace tramel::test
