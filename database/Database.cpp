/*
 * Opens Firebird connections through Qt's QIBASE driver and keeps their schema current. Numbered
 * SQL scripts embedded as Qt resources define the schema; each applied script is recorded in
 * TB_VERSAO_SCHEMA, and the highest number recorded is the database's version. openConnection
 * refuses a database whose version is above the last script, and upgradeSchemaWith runs the
 * missing scripts in order, splitting each one with splitSqlScript. createDatabase chains the
 * steps for a new file: path checks, CREATE DATABASE through the client API, a connection under a
 * temporary name, the upgrade and the seed rows. On failure it deletes a local file again.
 */
#include "Database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <ibase.h>

#include "database/FbStatus.h"

#ifdef TRAMEL_HAVE_REFDATA
#include "database/ref/RefData.h"
#endif

static void initDatabaseResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, so this free function sits outside
    // tramel::db.
    Q_INIT_RESOURCE(schema);
}

namespace tramel::db {

bool isRemote(const QString &database)
{
    const QString s = database.trimmed();
    if (s.startsWith(QLatin1String("inet://")) || s.startsWith(QLatin1String("xnet://")))
        return true;
    const int colon = s.indexOf(QLatin1Char(':'));
    // "C:\x" is a drive letter; "/x", "./x" and "x/y" have no host part.
    if (colon <= 1)
        return false;
    const QChar first = s.at(0);
    return first != QLatin1Char('/') && first != QLatin1Char('\\') && first != QLatin1Char('.');
}

QSqlDatabase openConnectionAnyVersion(const ConnectionParams &params, const QString &connectionName,
                                      QString *error)
{
    {
        // addDatabase replaces any connection already registered under this name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
        db.setDatabaseName(params.database);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (db.open())
            return db;
        if (error)
            *error = db.lastError().text();
    }
    // The handle above is out of scope here, so removing the failed registration leaves no
    // connection under this name.
    QSqlDatabase::removeDatabase(connectionName);
    return QSqlDatabase();
}

QString newerSchemaMessage(int databaseVersion)
{
    return QStringLiteral("O banco de dados está na versão %1 do esquema, mais nova que a deste programa (%2).\n"
                          "Atualize o Tramel nesta estação antes de usar este banco; nada foi gravado nele.")
        .arg(databaseVersion)
        .arg(latestSchemaVersion());
}

QSqlDatabase openConnection(const ConnectionParams &params, const QString &connectionName,
                            QString *error)
{
    int version = 0;
    {
        QSqlDatabase db = openConnectionAnyVersion(params, connectionName, error);
        if (!db.isValid())
            return db;
        version = schemaVersion(db);
        // An older schema is returned open for the caller to upgrade; only a newer one is closed,
        // unregistered and reported.
        if (version <= latestSchemaVersion())
            return db;
        db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    if (error)
        *error = newerSchemaMessage(version);
    return QSqlDatabase();
}

QString clientVersion()
{
    char buf[128] = {0};
    isc_get_client_version(buf);
    return QString::fromLatin1(buf).trimmed();
}

QString engineVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE")) && q.next())
        return q.value(0).toString().trimmed();
    // Empty when the query fails or returns no row.
    return QString();
}

static QString quoteSqlText(const QString &s)
{
    // Doubles each quote: O'Brien becomes 'O''Brien'.
    QString q = s;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

bool createEmptyDatabase(const ConnectionParams &params, QString *error)
{
    // CREATE DATABASE cannot take parameters; the path and credentials are
    // the administrator's own and are quoted as SQL text.
    const QString sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 "
                                       "DEFAULT CHARACTER SET UTF8")
                            .arg(quoteSqlText(params.database),
                                 quoteSqlText(params.user.isEmpty() ? QStringLiteral("SYSDBA") : params.user),
                                 quoteSqlText(params.password));
    const QByteArray utf8 = sql.toUtf8();
    ISC_STATUS_ARRAY status = {0};
    isc_db_handle dbh = 0;
    isc_tr_handle trh = 0;
    // CREATE DATABASE needs no database or transaction handle beforehand; it attaches dbh to the
    // new file. The statement uses dialect 3.
    if (isc_dsql_execute_immediate(status, &dbh, &trh, 0, utf8.constData(), 3, nullptr)) {
        if (error)
            *error = statusText(status);
        return false;
    }
    // The new file is detached at once, and openConnection later reattaches through Qt.
    isc_detach_database(status, &dbh);
    return true;
}

QList<SchemaScript> schemaScripts()
{
    initDatabaseResources();
    QList<SchemaScript> out;
    const QDir dir(QStringLiteral(":/tramel/schema"));
    // Name order is textual ("10_a.sql" comes before "2_b.sql"), hence the numeric sort below.
    // Files without a leading number and underscore are skipped.
    const QStringList files = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    static const QRegularExpression re(QStringLiteral("^(\\d+)_"));
    for (const QString &f : files) {
        const auto m = re.match(f);
        if (m.hasMatch())
            out.append({m.captured(1).toInt(), f, dir.filePath(f)});
    }
    std::sort(out.begin(), out.end(), [](const SchemaScript &a, const SchemaScript &b) { return a.number < b.number; });
    return out;
}

int latestSchemaVersion()
{
    const auto list = schemaScripts();
    // The last script's number, since the list is sorted, or 0 when there are none.
    return list.isEmpty() ? 0 : list.last().number;
}

bool execStatement(QSqlDatabase db, const QString &sql, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return true;
}

static bool hasVersionTable(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :N"));
    q.bindValue(QStringLiteral(":N"), QStringLiteral("TB_VERSAO_SCHEMA"));
    // A failed query counts as no table.
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

int schemaVersion(QSqlDatabase db)
{
    if (!hasVersionTable(db))
        return 0;
    QSqlQuery q(db);
    // An empty table yields NULL, which toInt turns into 0.
    if (q.exec(QStringLiteral("SELECT MAX(VERSAO) FROM TB_VERSAO_SCHEMA")) && q.next())
        return q.value(0).toInt();
    return 0;
}

// Splits on the current terminator outside quotes and comments, and drops the comments. For
// example, after "SET TERM ^ ;" a procedure body with inner semicolons stays one statement up to
// "^", and "SET TERM ; ^" restores ";". SET TERM lines themselves are never returned.
QStringList splitSqlScript(const QString &script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString cur;
    static const QRegularExpression setTerm(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const int n = script.size();
    int i = 0;
    auto flush = [&]() {
        const QString stmt = cur.trimmed();
        cur.clear();
        // Whitespace-only pieces, such as the text after a final terminator, are dropped.
        if (stmt.isEmpty())
            return;
        const auto m = setTerm.match(stmt);
        if (m.hasMatch())
            term = m.captured(1);
        else
            out << stmt;
    };
    while (i < n) {
        const QChar c = script.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && script.at(i + 1) == QLatin1Char('-')) {
            while (i < n && script.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && script.at(i + 1) == QLatin1Char('*')) {
            const int end = script.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment swallows the rest of the script.
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int start = i++;
            while (i < n) {
                if (script.at(i) == c) {
                    // A doubled quote inside a literal is an escape, not its end: 'it''s' stays
                    // one literal.
                    if (i + 1 < n && script.at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            // Copies the literal with both quotes; an unclosed literal runs to the end of the
            // script.
            cur += script.mid(start, i - start + 1);
            ++i;
            continue;
        }
        // Terminators inside literals or comments were consumed above, so they never split a
        // statement.
        if (QStringView(script).mid(i).startsWith(term)) {
            // "SET TERM ^ ;" ends with the terminator in force before it.
            flush();
            i += term.size();
            continue;
        }
        cur += c;
        ++i;
    }
    flush();
    return out;
}

bool upgradeSchema(QSqlDatabase db, QString *error, int *applied, int upTo)
{
    return upgradeSchemaWith(db, schemaScripts(), error, applied, upTo);
}

bool upgradeSchemaWith(QSqlDatabase db, const QList<SchemaScript> &scripts, QString *error, int *applied,
                       int upTo)
{
    // Scripts must be sorted by number, as schemaScripts returns them; the last one gives the
    // newest version.
    const int latest = scripts.isEmpty() ? 0 : scripts.last().number;
    if (applied)
        *applied = 0;
    // A database without the table is at version 0, so every script runs.
    if (!hasVersionTable(db)) {
        if (!execStatement(db, QStringLiteral("CREATE TABLE TB_VERSAO_SCHEMA ("
                                              " VERSAO INTEGER NOT NULL PRIMARY KEY,"
                                              " SCRIPT VARCHAR(100),"
                                              " DT_APLICACAO TIMESTAMP)"), error))
            return false;
    }
    const int current = schemaVersion(db);
    // A database newer than every script is refused before anything runs.
    if (current > latest) {
        if (error)
            *error = newerSchemaMessage(current);
        return false;
    }
    for (const SchemaScript &s : scripts) {
        if (s.number <= current)
            continue;
        // An upTo of 0 or less runs all scripts. With version 3, scripts 1 to 7 and upTo 5, only 4
        // and 5 run.
        if (upTo > 0 && s.number > upTo)
            break;
        QFile f(s.path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("script %1 não encontrado").arg(s.name);
            return false;
        }
        const QStringList stmts = splitSqlScript(QString::fromUtf8(f.readAll()));
        for (const QString &stmt : stmts) {
            QString e;
            // The first failing statement stops the upgrade before the version row is written, so
            // that script still counts as not applied.
            if (!execStatement(db, stmt, &e)) {
                if (error)
                    *error = QStringLiteral("%1: %2").arg(s.name, e);
                return false;
            }
        }
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO TB_VERSAO_SCHEMA (VERSAO, SCRIPT, DT_APLICACAO) "
                                 "VALUES (:V, :S, CURRENT_TIMESTAMP)"));
        q.bindValue(QStringLiteral(":V"), s.number);
        q.bindValue(QStringLiteral(":S"), s.name);
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
        if (applied)
            ++*applied;
    }
    return true;
}

bool seedNewDatabase(QSqlDatabase db, const QString &storeTradeName, QString *error)
{
#ifdef TRAMEL_HAVE_REFDATA
    if (!loadReferenceData(db, error))
        return false;
#endif
    if (!db.transaction()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    QSqlQuery q(db);
    // Categories get ids 1 to 3 in list order: MALHARIA 1, TINTURARIA 2, FIO 3.
    bool ok = q.prepare(QStringLiteral("INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (:ID, :NOME)"));
    const QStringList categorias = {QStringLiteral("MALHARIA"), QStringLiteral("TINTURARIA"), QStringLiteral("FIO")};
    // Stops at the first failed insert; ok then carries the failure down to the rollback.
    for (int i = 0; ok && i < categorias.size(); ++i) {
        q.bindValue(QStringLiteral(":ID"), i + 1);
        q.bindValue(QStringLiteral(":NOME"), categorias.at(i));
        ok = q.exec();
    }
    if (ok) {
        QSqlQuery l(db);
        ok = l.prepare(QStringLiteral("INSERT INTO TB_LOJAS (ID_LOJA, FANTASIA, R_SOCIAL, DT_CADASTRO) "
                                      "VALUES (1, :F, :R, CURRENT_DATE)"));
        // For example, "  loja centro " is stored as "LOJA CENTRO" in both FANTASIA and R_SOCIAL,
        // cut to 35 characters.
        const QString name = storeTradeName.trimmed().toUpper().left(35);
        l.bindValue(QStringLiteral(":F"), name);
        l.bindValue(QStringLiteral(":R"), name);
        ok = ok && l.exec();
        // The error text comes from whichever query failed: this one, or the category insert.
        if (!ok && error)
            *error = l.lastError().text();
    } else if (error) {
        *error = q.lastError().text();
    }
    if (!ok) {
        // Everything inserted above is undone. Otherwise, the commit's own result is returned.
        db.rollback();
        return false;
    }
    return db.commit();
}

bool createDatabase(const ConnectionParams &params, const QString &storeTradeName, QString *error)
{
    // A blank name is refused before anything is created.
    if (storeTradeName.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("O nome fantasia da loja 1 é obrigatório.");
        return false;
    }
    // The folder and file checks apply to local paths only; a remote path is left to the server.
    const bool local = !isRemote(params.database);
    if (local) {
        const QFileInfo fi(params.database);
        if (fi.exists()) {
            if (error)
                *error = QStringLiteral("O arquivo %1 já existe.").arg(params.database);
            return false;
        }
        // A missing folder is a mistyped path: never created here.
        const QFileInfo pasta(fi.absolutePath());
        if (!pasta.isDir()) {
            if (error)
                *error = QStringLiteral("A pasta %1 não existe.").arg(QDir::toNativeSeparators(fi.absolutePath()));
            return false;
        }
        if (!pasta.isWritable()) {
            if (error)
                *error = QStringLiteral("Sem permissão para gravar na pasta %1.")
                             .arg(QDir::toNativeSeparators(fi.absolutePath()));
            return false;
        }
    }
    if (!createEmptyDatabase(params, error))
        return false;
    // A unique connection name keeps this work apart from "conexao" and from other creations.
    const QString name = QStringLiteral("tramel-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool ok = false;
    {
        // A fresh database has no version table, so its version 0 is never newer and
        // openConnection accepts it.
        QSqlDatabase db = openConnection(params, name, error);
        if (db.isValid())
            ok = upgradeSchema(db, error) && seedNewDatabase(db, storeTradeName, error);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
    // A local file made by a failed creation is removed, so a retry does not stop at "already
    // exists"; a remote file stays.
    if (!ok && local)
        QFile::remove(params.database);
    return ok;
}

} // namespace tramel::db
