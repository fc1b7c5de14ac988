#pragma once
// Several statements in one write transaction on a named connection, for a
// save that touches more than one table: everything commits together or, if
// commit() is never reached, the destructor rolls it all back.
//
//   Instrucoes t(TDM::connectionName());
//   t.exec("UPDATE TB_X SET QT = COALESCE(QT,0) + ? WHERE ID = ?", {delta, id});
//   if (!t.ok() || !t.commit()) ... t.erro() ...
//
// Values travel as bound '?' parameters (Decimal exactly). After the first
// failure every later call does nothing and returns failure, so a caller may
// run a sequence and test ok() once.

#include <QList>
#include <QString>
#include <functional>

#include "platform/core/Decimal.h"
#include <QVariant>
#include <QVector>

#include <memory>

namespace tramel::dataset {

namespace fb { class Transaction; }

class Instrucoes
{
public:
    explicit Instrucoes(const QString &connectionName);
    ~Instrucoes();
    Instrucoes(const Instrucoes &) = delete;
    Instrucoes &operator=(const Instrucoes &) = delete;

    bool ok() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // The database's error code of the first failure (0 when none).
    long codigoErro() const { return m_codigo; }

    // A statement without rows; *linhas gets the rows it changed.
    bool exec(const QString &sql, const QVariantList &valores = {}, qint64 *linhas = nullptr);
    // The first column of the first row (invalid when there is none).
    QVariant valor(const QString &sql, const QVariantList &valores = {});
    // Every row of a select.
    QList<QVector<QVariant>> linhas(const QString &sql, const QVariantList &valores = {});
    // MAX(column)+1 of a table, read inside this transaction.
    qint64 proximaChave(const QString &tabela, const QString &coluna);

    bool commit();
    void rollback();

private:
    bool falha(const QString &texto, long codigo = 0);
    std::unique_ptr<fb::Transaction> m_tr;
    QString m_erro;
    long m_codigo = 0;
};

// True when a failure code is a unique or primary key violation (two seats
// took the same new key at once).
bool violacaoChave(long codigoErro);

// Outcome of a save: ok, or the message to show (nothing was written).
struct Resultado {
    bool ok = false;
    QString mensagem;
    qint64 id = 0;
    static Resultado falha(const QString &m) { return {false, m, 0}; }
    static Resultado sucesso(qint64 id = 0, const QString &m = {}) { return {true, m, id}; }
};

// Runs `corpo` in one Instrucoes and commits when it returns ok. A refusal
// (not ok) rolls back and is returned as it is. When two seats collide (the
// same new key, a row locked or changed meanwhile) the whole body runs again
// from the start, a few times, so the loser re-reads what the winner wrote;
// any other database failure gives `mensagemFalha`.
Resultado emInstrucoes(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
                       const QString &mensagemFalha);

// A value read through Instrucoes as a Decimal (NULL is zero).
tramel::Decimal decimalDe(const QVariant &v);

} // namespace tramel::dataset
