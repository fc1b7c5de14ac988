// tramel-admin: prepares and upgrades the program's databases without
// asking anything, for administrators and scripts.
//
//   tramel-admin create  <database> <store 1 trade name>
//   tramel-admin upgrade <database>
//   tramel-admin version <database>
//
// <database> is a local file path (embedded engine) or host:/path for a
// Firebird server. The user and password come from ISC_USER and
// ISC_PASSWORD (the program's defaults otherwise); they are never printed.

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTextStream>

#include "platform/config/Settings.h"
#include "database/Database.h"

using namespace tramel;

static int usage(QTextStream &err)
{
    err << "uso: tramel-admin create <banco> <nome fantasia da loja 1>\n"
           "     tramel-admin upgrade <banco>\n"
           "     tramel-admin version <banco>\n";
    return 2;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 2)
        return usage(err);
    const QString cmd = args.at(0);
    db::ConnectionParams p;
    p.database = args.at(1);
    p.user = config::defaultDatabaseUser();
    p.password = config::defaultDatabasePassword();
    QString error;

    if (cmd == QLatin1String("create")) {
        if (args.size() != 3)
            return usage(err);
        if (!db::createDatabase(p, args.at(2), &error)) {
            err << "erro: " << error << '\n';
            return 1;
        }
        out << "banco criado, versão " << db::latestSchemaVersion() << '\n';
        return 0;
    }
    if (cmd != QLatin1String("upgrade") && cmd != QLatin1String("version"))
        return usage(err);
    int rc = 0;
    {
        QSqlDatabase d = db::openConnection(p, QStringLiteral("admin"), &error);
        if (!d.isValid()) {
            err << "erro: " << error << '\n';
            return 1;
        }
        if (cmd == QLatin1String("upgrade")) {
            int applied = 0;
            if (!db::upgradeSchema(d, &error, &applied)) {
                err << "erro: " << error << '\n';
                rc = 1;
            } else {
                out << applied << " script(s) aplicado(s), versão " << db::schemaVersion(d) << '\n';
            }
        } else {
            out << db::schemaVersion(d) << '\n';
        }
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return rc;
}
