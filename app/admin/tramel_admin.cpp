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

// The engine's texts are English and technical: each failure is told in
// the command's words, the engine's text following as the detail.
static QString motivo(const QString &erro)
{
    const QString e = erro.toLower();
    QString texto;
    if (e.contains(QLatin1String("user name and password")) || e.contains(QLatin1String("login")))
        texto = QStringLiteral("o servidor recusou o usuário ou a senha (ISC_USER / ISC_PASSWORD).");
    else if (e.contains(QLatin1String("network request")) || e.contains(QLatin1String("connection refused"))
             || e.contains(QLatin1String("failed to establish")))
        texto = QStringLiteral("o servidor de banco de dados não respondeu (verifique o endereço e se ele está no ar).");
    else if (e.contains(QLatin1String("i/o error")) || e.contains(QLatin1String("no such file"))
             || e.contains(QLatin1String("permission denied")))
        texto = QStringLiteral("o arquivo não pôde ser lido ou gravado (verifique o caminho e as permissões).");
    else if (e.contains(QLatin1String("not a valid database")) || e.contains(QLatin1String("unsupported on-disk")))
        texto = QStringLiteral("o arquivo não é um banco de dados deste programa.");
    else if (!erro.isEmpty() && !erro.at(0).isLower() && !e.contains(QLatin1String("error")))
        return erro;   // already the program's own words
    else
        texto = QStringLiteral("o servidor recusou a operação.");
    return texto + QStringLiteral("\n  detalhe: ") + erro.simplified();
}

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
            err << "erro: não foi possível criar o banco " << p.database << ": " << motivo(error) << '\n';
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
            err << "erro: não foi possível abrir o banco " << p.database << ": " << motivo(error) << '\n';
            return 1;
        }
        if (cmd == QLatin1String("upgrade")) {
            int applied = 0;
            if (!db::upgradeSchema(d, &error, &applied)) {
                err << "erro: não foi possível atualizar o banco " << p.database << ": " << motivo(error) << '\n';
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
