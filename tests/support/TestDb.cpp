/*
 * freshDatabase copies a template that templatePath builds once per process with createDatabase,
 * so only the first test pays for creating the schema. open, scalar and exec then work on such
 * copies. The last two share run, which prepares, binds by position and logs failures with
 * qWarning.
 */
#include "TestDb.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace tramel::test {

static QString templatePath()
{
    // Both statics live until the process exits, so every test in the run shares the template and
    // its folder. An empty path means the template is not built yet.
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        tramel::db::ConnectionParams p;
        p.database = dir.filePath(QStringLiteral("template.fdb"));
        p.user = QStringLiteral("SYSDBA");
        p.password = QStringLiteral("masterkey");
        QString error;
        if (!tramel::db::createDatabase(p, QString::fromLatin1(kTestStore), &error))
            qFatal("test database template: %s", qPrintable(error));
        path = p.database;
    }
    return path;
}

tramel::db::ConnectionParams freshDatabase(const QTemporaryDir &dir, const QString &fileName)
{
    tramel::db::ConnectionParams p;
    p.database = dir.filePath(fileName);
    p.user = QStringLiteral("SYSDBA");
    p.password = QStringLiteral("masterkey");
    // Any file left under that name is removed first, because QFile::copy does not overwrite.
    QFile::remove(p.database);
    if (!QFile::copy(templatePath(), p.database))
        qFatal("cannot copy the test database template");
    // The copy is made readable and writable by its owner.
    QFile::setPermissions(p.database, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return p;
}

QSqlDatabase open(const tramel::db::ConnectionParams &params, const QString &connectionName)
{
    QString error;
    QSqlDatabase db = tramel::db::openConnection(params, connectionName, &error);
    if (!db.isValid())
        qWarning("cannot open test database: %s", qPrintable(error));
    return db;
}

static bool run(QSqlQuery &q, const QString &sql, const QVariantList &binds)
{
    if (!q.prepare(sql)) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec()) {
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return false;
    }
    return true;
}

QVariant scalar(QSqlDatabase db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    if (run(q, sql, binds) && q.next())
        return q.value(0);
    return QVariant();
}

bool exec(QSqlDatabase db, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(db);
    return run(q, sql, binds);
}

} // namespace tramel::test
