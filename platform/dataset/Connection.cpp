/*
 * Registers and uses Firebird connections by name. addFirebirdConnection only registers a QIBASE
 * connection; opening is left to whoever uses it. createFirebirdDatabase and executeSql go through
 * the fb client layer and copy its error text into the optional `error` out-string.
 * mensagemDeFalha compares each error text with the fixed lost-connection message and returns that
 * message when one matches.
 */
#include "platform/dataset/Connection.h"

#include "platform/dataset/FbClient.h"

namespace tramel::dataset {

QSqlDatabase addFirebirdConnection(const QString &connectionName, const QString &database,
                                   const QString &user, const QString &password)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
    return db;
}

bool createFirebirdDatabase(const QString &database, const QString &user, const QString &password, QString *error,
                            bool forcedWrites)
{
    fb::Error e;
    if (fb::createDatabase(database, user, password, forcedWrites, &e)) return true;
    if (error) *error = e.message;
    return false;
}

QString mensagemDeFalha(const QStringList &erros, const QString &padrao)
{
    const QString perdida = fb::mensagemConexaoPerdida();
    return erros.contains(perdida) ? perdida : padrao;
}

bool executeSql(const QString &connectionName, const QString &sql, QString *error)
{
    fb::Error e;
    unsigned int db = 0;
    // The statement runs in a read-committed write transaction with no bound values; if any step
    // fails, the Transaction's destructor rolls it back.
    bool ok = fb::attachment(connectionName, &db, &e);
    if (ok) {
        fb::Transaction tr(db);
        ok = tr.start(false, &e);
        if (ok) {
            fb::Statement st(tr);
            ok = st.prepare(sql, &e) && st.execute({}, &e);
        }
        // Commit is tried only after a successful prepare and execute; `e` keeps the first
        // failure's message.
        ok = ok && tr.commit(&e);
    }
    if (!ok && error) *error = e.message;
    return ok;
}

} // namespace tramel::dataset
