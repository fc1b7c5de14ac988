/*
 * Builds an empty embedded Firebird file inside a QTemporaryDir, opens two named connections on
 * it, and runs the given DDL through the first. ok turns false if any step fails, so each test
 * checks it before going on. A static counter suffixes the connection names, so every instance
 * registers names of its own.
 */
#pragma once
// A fresh embedded Firebird database in a temporary folder, with two
// connections ("seat A" and "seat B") on the same file.

#include "platform/dataset/Connection.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

class TestDb
{
public:
    explicit TestDb(const QStringList &ddl = {})
    {
        path = dir.path() + QStringLiteral("/test.fdb");
        QString err;
        ok = tramel::dataset::createFirebirdDatabase(path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), &err, false);
        if (!ok) qWarning("create database: %s", qPrintable(err));
        static int counter = 0;
        const QString suffix = QString::number(++counter);
        seatA = QStringLiteral("seatA") + suffix;
        seatB = QStringLiteral("seatB") + suffix;
        for (const QString &name : {seatA, seatB}) {
            QSqlDatabase db = tramel::dataset::addFirebirdConnection(name, path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
            // Once ok is false the short-circuit skips opening the remaining seat.
            ok = ok && db.open();
        }
        for (const QString &s : ddl) {
            if (!tramel::dataset::executeSql(seatA, s, &err)) {
                qWarning("ddl failed: %s\n%s", qPrintable(s), qPrintable(err));
                ok = false;
            }
        }
    }
    ~TestDb()
    {
        for (const QString &name : {seatA, seatB}) {
            { QSqlDatabase::database(name, false).close(); }
            // The close runs in its own block so its handle is gone before removeDatabase; this
            // body also runs before the temporary folder member is destroyed.
            QSqlDatabase::removeDatabase(name);
        }
    }
    bool exec(const QString &sql, const QString &seat = {})
    {
        QString err;
        // An empty seat name runs the statement on seat A.
        const bool r = tramel::dataset::executeSql(seat.isEmpty() ? seatA : seat, sql, &err);
        if (!r) qWarning("%s", qPrintable(err));
        return r;
    }

    QTemporaryDir dir;
    QString path;
    QString seatA, seatB;
    bool ok = false;
};
