#pragma once
// A sequence of bound statements that must commit together, for the saves
// of the production and payables services: a Transacao guard on the
// connection (so it joins a guard the caller already holds) and one
// Consulta per statement. Statements use '?' placeholders, values in order.
//
//   Instrucoes t(TDM::connectionName());
//   t.exec("UPDATE TB_X SET QT = COALESCE(QT,0) + ? WHERE ID = ?", {delta, id});
//   if (!t.ok() || !t.commit()) ... t.erro() ...
//
// After the first failure every later call does nothing and returns
// failure, so a caller may run a sequence and test ok() once; the guard
// rolls everything back unless commit() succeeds.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/core/Decimal.h"

namespace tramel::dataset {

class Transacao;

class Instrucoes
{
public:
    explicit Instrucoes(const QString &connectionName);
    // Reads only: no guard of its own (the statements still run inside a
    // guard the caller holds).
    static std::unique_ptr<Instrucoes> leitura(const QString &connectionName);
    ~Instrucoes();
    Instrucoes(const Instrucoes &) = delete;
    Instrucoes &operator=(const Instrucoes &) = delete;

    bool ok() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // The first failure was two seats colliding (a row locked or changed
    // meanwhile, or the same new key taken): running again may succeed.
    bool colisao() const;

    // A statement without rows; *linhas gets the rows it changed.
    bool exec(const QString &sql, const QVariantList &valores = {}, qint64 *linhas = nullptr);
    // The first column of the first row (invalid when there is none).
    QVariant valor(const QString &sql, const QVariantList &valores = {});
    // Every row of a select (NULLs as null QVariants).
    QList<QVector<QVariant>> linhas(const QString &sql, const QVariantList &valores = {});
    // A new key of a table (see Chaves.h): never the same for two seats.
    qint64 proximaChave(const QString &tabela, const QString &coluna);

    bool commit();
    void rollback();

private:
    struct SemGuarda {};
    Instrucoes(const QString &connectionName, SemGuarda);
    bool falha(const QString &texto);
    QString m_conexao;
    std::unique_ptr<Transacao> m_tr;
    QString m_erro;
};

// Outcome of a save: ok, or the message to show (nothing was written).
struct Resultado {
    bool ok = false;
    QString mensagem;
    qint64 id = 0;
    static Resultado falha(const QString &m) { return {false, m, 0}; }
    static Resultado sucesso(qint64 id = 0, const QString &m = {}) { return {true, m, id}; }
};

// Runs `corpo` in one Instrucoes and commits when it returns ok. A refusal
// (not ok) rolls back and is returned as it is. When two seats collide the
// whole body runs again from the start, a few times, so the loser re-reads
// what the winner wrote; any other database failure gives `mensagemFalha`.
Resultado emInstrucoes(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
                       const QString &mensagemFalha);

// Runs reads with Instrucoes::leitura; nothing is committed or rolled back.
template <class F> auto emLeitura(const QString &connectionName, F corpo)
{
    auto t = Instrucoes::leitura(connectionName);
    return corpo(*t);
}

// A value read through Instrucoes as a Decimal (NULL is zero).
tramel::Decimal decimalDe(const QVariant &v);

} // namespace tramel::dataset
