#pragma once
// Fresh embedded databases for tests. The first call in a process builds a
// template with the program's own creation code; every later call copies it,
// so each test gets its own database in a few milliseconds.

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include "database/Database.h"

namespace tramel::test {

// Store 1's trade name in every test database.
inline constexpr const char *kTestStore = "LOJA TESTE";

// Connection parameters of a new database file inside `dir`.
tramel::db::ConnectionParams freshDatabase(const QTemporaryDir &dir,
                                           const QString &fileName = QStringLiteral("test.fdb"));

// Opens `params` under `connectionName`; QFAILs are the caller's business:
// an invalid database is returned when it cannot be opened.
QSqlDatabase open(const tramel::db::ConnectionParams &params, const QString &connectionName);

// Runs a statement, returning the first column of the first row (or an
// invalid QVariant); for test set-up and checks only.
QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &binds = {});
bool exec(QSqlDatabase db, const QString &sql, const QVariantList &binds = {});

} // namespace tramel::test
