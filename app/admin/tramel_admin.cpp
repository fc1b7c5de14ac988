// tramel-admin: prepares and upgrades the program's databases without
// asking anything, for administrators and scripts.
//
//   tramel-admin version [<database>]
//   tramel-admin create  <database> <store 1 trade name>
//   tramel-admin upgrade <database> [--copia <file.fbk>]
//   tramel-admin backup  <database> <file.fbk>
//   tramel-admin restore <file.fbk> <database> [--substituir]
//   tramel-admin server-setup <path on this server> <store 1 trade name>
//                [--host <name the seats use>] [--porta <port>] [--usuario <user>] [--ini <file>]
//   tramel-admin install-schemas <folder> [<destination>]
//
// <database> is a local file path (embedded engine) or host:/path for a
// Firebird server. The user and password come from ISC_USER and
// ISC_PASSWORD (the program's defaults otherwise); they are never printed.
// The one password this command prints is the one server-setup generates
// for the program's own user, shown once to the operator (or written to a
// file only its owner reads, with --ini).

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTextStream>

#include "app/Versao.h"
#include "database/Database.h"
#include "database/Manutencao.h"
#include "platform/config/Settings.h"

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
    err << "uso: tramel-admin version [<banco>]\n"
           "     tramel-admin create <banco> <nome fantasia da loja 1>\n"
           "     tramel-admin upgrade <banco> [--copia <arquivo.fbk>]\n"
           "     tramel-admin backup <banco> <arquivo.fbk>\n"
           "     tramel-admin restore <arquivo.fbk> <banco> [--substituir]\n"
           "     tramel-admin server-setup <caminho do banco neste servidor> <nome fantasia da loja 1>\n"
           "                  [--host <nome do servidor na rede>] [--porta <porta>] [--usuario <usuário>]\n"
           "                  [--ini <arquivo>]\n"
           "     tramel-admin install-schemas <pasta PL_009_V4> [<destino>]\n";
    return 2;
}

// Splits "--name value" options from the positional arguments; false on an
// unknown option or one without its value.
static bool splitOptions(const QStringList &args, const QStringList &known, const QStringList &flags,
                         QStringList *positional, QHash<QString, QString> *options)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (!a.startsWith(QLatin1String("--"))) {
            positional->append(a);
            continue;
        }
        const QString name = a.mid(2);
        if (flags.contains(name)) {
            options->insert(name, QStringLiteral("1"));
        } else if (known.contains(name) && i + 1 < args.size()) {
            options->insert(name, args.at(++i));
        } else {
            return false;
        }
    }
    return true;
}

static int version(const db::ConnectionParams &p, QTextStream &out, QTextStream &err)
{
    QString error;
    int rc = 0;
    {
        QSqlDatabase d = db::openConnectionAnyVersion(p, QStringLiteral("admin"), &error);
        if (!d.isValid()) {
            err << "erro: não foi possível abrir o banco " << p.database << ": " << motivo(error) << '\n';
            return 1;
        }
        out << db::schemaVersion(d) << '\n';
        d.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return rc;
}

static int upgrade(const db::ConnectionParams &p, const QString &copia, QTextStream &out, QTextStream &err)
{
    db::UpgradeReport r;
    QString error;
    if (!db::upgradeWithBackup(p, copia, &r, &error)) {
        err << "erro: não foi possível atualizar o banco " << p.database << ": " << motivo(error) << '\n';
        return 1;
    }
    if (r.applied == 0)
        out << "o banco já está na versão " << r.toVersion << " do esquema; nada a fazer\n";
    else
        out << r.applied << " script(s) aplicado(s), versão " << r.toVersion << " (cópia anterior: "
            << QDir::toNativeSeparators(r.backupFile) << ")\n";
    return 0;
}

// Debian's server listens on the loopback address only until its
// configuration says otherwise: the seats would never reach it.
static bool serverListensOnLoopbackOnly()
{
    QFile f(QStringLiteral("/etc/firebird/3.0/firebird.conf"));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('#') || !line.startsWith("RemoteBindAddress"))
            continue;
        const QByteArray value = line.mid(line.indexOf('=') + 1).trimmed();
        return value == "127.0.0.1" || value == "localhost";
    }
    return false;
}

static int serverSetup(const QStringList &pos, const QHash<QString, QString> &opt, QTextStream &out,
                       QTextStream &err)
{
    const QString path = pos.at(0);
    const QString loja = pos.at(1);
    if (!QDir::isAbsolutePath(path)) {
        err << "erro: informe o caminho completo do banco neste servidor (ex.: /var/lib/firebird/3.0/data/lojavel.fdb)\n";
        return 2;
    }
    bool portOk = true;
    const int porta = opt.contains(QStringLiteral("porta")) ? opt.value(QStringLiteral("porta")).toInt(&portOk) : 0;
    if (!portOk || porta < 0 || porta > 65535) {
        err << "erro: porta inválida\n";
        return 2;
    }
    const QString usuario = opt.value(QStringLiteral("usuario"), QStringLiteral("TRAMEL")).toUpper();
    if (usuario == QLatin1String("SYSDBA") || usuario.isEmpty()) {
        err << "erro: o usuário do programa não pode ser o SYSDBA\n";
        return 2;
    }
    const QString host = opt.value(QStringLiteral("host"), QHostInfo::localHostName());
    const QString iniFile = opt.value(QStringLiteral("ini"));
    if (!iniFile.isEmpty() && QFileInfo::exists(iniFile)) {
        err << "erro: o arquivo " << iniFile << " já existe\n";
        return 1;
    }
    // Checked before anything changes: a second set-up would otherwise give
    // the program's user a new password under the seats already set up.
    if (QFileInfo::exists(path)) {
        err << "erro: o banco " << path << " já existe neste servidor; nada foi alterado\n";
        return 1;
    }
    const QString adminUser = config::defaultDatabaseUser();
    const QString adminPassword = config::defaultDatabasePassword();

    // 1. The server: installed and answering on this machine.
    if (!QFileInfo::exists(QStringLiteral("/usr/sbin/firebird"))) {
        err << "erro: o servidor Firebird não está instalado; instale-o com: apt install firebird3.0-server\n";
        return 1;
    }
    QString error;
    const QString versao = db::serverVersion(QStringLiteral("localhost"), porta, adminUser, adminPassword, &error);
    if (versao.isEmpty()) {
        err << "erro: o servidor Firebird não respondeu neste computador (systemctl start firebird3.0): "
            << motivo(error) << '\n';
        return 1;
    }
    out << "servidor Firebird " << versao << " no ar\n";

    // 2. The program's own user, never SYSDBA, with a new random password.
    const QString senha = db::randomPassword();
    if (!db::createOrResetUser(QStringLiteral("localhost"), porta, adminUser, adminPassword, usuario, senha,
                               &error)) {
        err << "erro: não foi possível criar o usuário " << usuario << ": " << motivo(error) << '\n';
        return 1;
    }
    out << "usuário " << usuario << " criado no servidor\n";

    // 3. The database, owned by that user, with the schema and store 1.
    // Creating databases is a right of the security database, given for
    // this creation only.
    db::ConnectionParams sec;
    sec.database = db::serverConnectionString(QStringLiteral("localhost"), porta, QStringLiteral("security.db"));
    sec.user = adminUser;
    sec.password = adminPassword;
    if (!db::grantCreateDatabase(sec, usuario, true, &error)) {
        err << "erro: não foi possível dar ao usuário " << usuario << " o direito de criar o banco: "
            << motivo(error) << '\n';
        return 1;
    }
    db::ConnectionParams p;
    p.database = db::serverConnectionString(QStringLiteral("localhost"), porta, path);
    p.user = usuario;
    p.password = senha;
    const bool created = db::createDatabase(p, loja, &error);
    QString revokeError;
    const bool revoked = db::grantCreateDatabase(sec, usuario, false, &revokeError);
    if (!created) {
        err << "erro: não foi possível criar o banco " << path << ": " << motivo(error) << '\n';
        return 1;
    }
    if (!revoked)
        err << "atenção: o usuário " << usuario << " manteve o direito de criar bancos: " << motivo(revokeError)
            << '\n';
    out << "banco " << path << " criado, versão " << db::latestSchemaVersion() << " do esquema\n";
    if (serverListensOnLoopbackOnly())
        out << "atenção: /etc/firebird/3.0/firebird.conf limita o servidor a este computador "
               "(RemoteBindAddress); comente essa linha e reinicie o serviço para as estações o alcançarem\n";

    // 4. What every seat needs in its PAF_ECF.INI.
    const QString lines = QStringLiteral("[SERVIDOR]\nDADOS=%1\nUser_Name=%2\nPASSWORD=%3\nSQLDialect=3\n")
                              .arg(db::serverConnectionString(host, porta, path), usuario, senha);
    if (!iniFile.isEmpty()) {
        QFile f(iniFile);
        if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)
            || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
            || f.write(lines.toUtf8()) < 0 || !f.flush()) {
            err << "erro: não foi possível gravar " << iniFile << "; a senha do usuário " << usuario
                << " precisa ser trocada com um novo server-setup\n";
            return 1;
        }
        out << "as linhas do PAF_ECF.INI das estações (com a senha) estão em " << iniFile
            << ", legível só por você\n";
        return 0;
    }
    out << "\nLinhas do PAF_ECF.INI de cada estação (a senha só é mostrada agora):\n\n" << lines;
    return 0;
}

// The official schema package is not shipped: it is copied from the folder
// the operator has into the folder the NF-e settings point to.
static int installSchemas(const QStringList &pos, QTextStream &out, QTextStream &err)
{
    const QDir from(pos.at(0));
    if (!from.exists(QStringLiteral("nfe_v4.00.xsd"))) {
        err << "erro: a pasta " << pos.at(0) << " não tem o pacote de schemas da NF-e 4.00 (nfe_v4.00.xsd)\n";
        return 1;
    }
    QString dest = pos.size() > 1 ? pos.at(1) : QString();
    if (dest.isEmpty()) {
        QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        dest = QDir(base).filePath(QStringLiteral("Tramel/Schemas/") + from.dirName());
    }
    if (!QDir().mkpath(dest)) {
        err << "erro: não foi possível criar a pasta " << dest << '\n';
        return 1;
    }
    int n = 0;
    QDirIterator it(from.path(), {QStringLiteral("*.xsd")}, QDir::Files);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString target = QDir(dest).filePath(QFileInfo(src).fileName());
        QFile::remove(target);
        if (!QFile::copy(src, target)) {
            err << "erro: não foi possível copiar " << src << '\n';
            return 1;
        }
        ++n;
    }
    out << n << " schema(s) copiado(s) para " << dest << "\n"
        << "indique essa pasta em Configurações > Arquivo NF-e (Geral/PathSchemas)\n";
    return 0;
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    const QStringList all = app.arguments().mid(1);
    if (all.isEmpty())
        return usage(err);
    const QString cmd = all.at(0);
    QStringList pos;
    QHash<QString, QString> opt;
    if (!splitOptions(all.mid(1), {QStringLiteral("copia"), QStringLiteral("host"), QStringLiteral("porta"),
                                   QStringLiteral("usuario"), QStringLiteral("ini")},
                      {QStringLiteral("substituir")}, &pos, &opt))
        return usage(err);

    if (cmd == QLatin1String("version") && pos.isEmpty()) {
        out << app::versionLines().join(QLatin1Char('\n')) << '\n';
        return 0;
    }
    if (cmd == QLatin1String("server-setup"))
        return pos.size() == 2 ? serverSetup(pos, opt, out, err) : usage(err);
    if (cmd == QLatin1String("install-schemas"))
        return pos.size() == 1 || pos.size() == 2 ? installSchemas(pos, out, err) : usage(err);

    db::ConnectionParams p;
    p.user = config::defaultDatabaseUser();
    p.password = config::defaultDatabasePassword();
    QString error;
    if (cmd == QLatin1String("restore")) {
        if (pos.size() != 2)
            return usage(err);
        p.database = pos.at(1);
        if (!db::restoreDatabase(p, pos.at(0), opt.contains(QStringLiteral("substituir")), &error)) {
            err << "erro: não foi possível restaurar " << pos.at(0) << " em " << p.database << ": "
                << motivo(error) << '\n';
            return 1;
        }
        out << "banco " << p.database << " restaurado de " << pos.at(0) << '\n';
        return 0;
    }
    if (pos.isEmpty())
        return usage(err);
    p.database = pos.at(0);
    if (cmd == QLatin1String("create")) {
        if (pos.size() != 2)
            return usage(err);
        if (!db::createDatabase(p, pos.at(1), &error)) {
            err << "erro: não foi possível criar o banco " << p.database << ": " << motivo(error) << '\n';
            return 1;
        }
        out << "banco criado, versão " << db::latestSchemaVersion() << '\n';
        return 0;
    }
    if (cmd == QLatin1String("backup")) {
        if (pos.size() != 2)
            return usage(err);
        if (!db::backupDatabase(p, pos.at(1), &error)) {
            err << "erro: não foi possível copiar o banco " << p.database << ": " << motivo(error) << '\n';
            return 1;
        }
        out << "cópia gravada em " << pos.at(1) << '\n';
        return 0;
    }
    if (pos.size() != 1)
        return usage(err);
    if (cmd == QLatin1String("upgrade"))
        return upgrade(p, opt.value(QStringLiteral("copia")), out, err);
    if (cmd == QLatin1String("version"))
        return version(p, out, err);
    return usage(err);
}
