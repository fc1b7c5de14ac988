#pragma once
// How a service reads and writes: bound statements on a named connection,
// errors kept for the caller rather than shown. A save runs its body in
// emTransacao (all or nothing); reads run in emLeitura or an Instrucoes of
// its own.
//
//   Resultado r = emTransacao(conexao, [&](Instrucoes &t) {
//       const auto l = t.linhas("SELECT STATUS, SALDO FROM TB_X WHERE ID = ?", {id});
//       if (!t.ok() || l.isEmpty()) return Resultado::falha(kNaoEncontrado);
//       const Decimal saldo = t.decimal(l.first().value(1), 2);
//       qint64 n = 0;
//       t.exec("UPDATE TB_X SET SALDO = ? WHERE ID = ?", {QVariant::fromValue(saldo - v), id}, &n);
//       return Resultado::sucesso(id);                  // committed only if every statement worked
//   });
//
// Values are always bound, never spliced into the text: '?' placeholders
// (or :NAMES) take the values in the order they appear.
//
// Instrucoes(conexao) opens a Transacao guard on the connection (joining one
// the caller already holds) that rolls back unless commit() succeeds.
// Instrucoes(conexao, Instrucoes::Avulsas) has no guard of its own: its
// statements run in the guard the caller holds, or each on its own.
//
// After the first failure every later call does nothing and returns
// failure, so a caller may run a sequence and test ok() once.

#include <QList>
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

#include "platform/core/Decimal.h"

namespace tramel::dataset {

class Transacao;

// One row read: its columns in the order of the select (NULLs as null QVariants).
using Linha = QVector<QVariant>;

// The message of a save the database refused.
inline const QString kFalhaGravar =
    QStringLiteral("O Sistema não conseguiu gravar este Registro. Tente novamente ou contate o Suporte.");

class Instrucoes
{
public:
    enum Modo { NaTransacao, Avulsas };
    explicit Instrucoes(const QString &connectionName, Modo modo = NaTransacao);
    ~Instrucoes();
    Instrucoes(const Instrucoes &) = delete;
    Instrucoes &operator=(const Instrucoes &) = delete;

    bool ok() const { return m_erro.isEmpty(); }
    QString erro() const { return m_erro; }
    // The first failure was two seats colliding (a row locked or changed
    // meanwhile, or the same new key taken): running again may succeed.
    bool colisao() const;

    // Later selects read one committed state of the database (a snapshot),
    // never half of another seat's commit. Avulsas, outside any guard, only.
    void setLeituraConsistente(bool sim) { m_consistente = sim; }

    // A statement without rows; *linhas gets the rows it changed.
    bool exec(const QString &sql, const QVariantList &valores = {}, qint64 *linhas = nullptr);
    // The first column of the first row (invalid when there is none).
    QVariant valor(const QString &sql, const QVariantList &valores = {});
    // Every row of a select.
    QList<Linha> linhas(const QString &sql, const QVariantList &valores = {});
    // The same into *saida; false on failure.
    bool linhas(const QString &sql, const QVariantList &valores, QList<Linha> *saida);
    // The rows of a select one at a time, read from the server as they are
    // needed; `cada` returns false to stop early. False on failure.
    bool cadaLinha(const QString &sql, const QVariantList &valores, const std::function<bool(const Linha &)> &cada);
    // A value read here as a Decimal at `escala` (see decimalDe); what does
    // not fit fails the whole sequence and reads as zero.
    Decimal decimal(const QVariant &v, int escala = -1);
    // A new key of a table (see Chaves.h): never the same for two seats.
    qint64 proximaChave(const QString &tabela, const QString &coluna);

    bool commit();
    void rollback();

private:
    bool falha(const QString &texto);
    QString m_conexao;
    std::unique_ptr<Transacao> m_tr;
    QString m_erro;
    bool m_consistente = false;
};

// Outcome of a save: ok, or the message to show (nothing was written).
struct Resultado {
    bool ok = false;
    QString mensagem;
    qint64 id = 0;
    static Resultado falha(const QString &m) { return {false, m, 0}; }
    static Resultado sucesso(qint64 id = 0, const QString &m = {}) { return {true, m, id}; }
};

// Runs `corpo` in one Instrucoes with its guard and commits when it returns
// ok. A refusal (not ok) rolls back and is returned as it is. When two seats
// collide the whole body runs again from the start, a few times, so the
// loser re-reads what the winner wrote; any other database failure gives
// `mensagemFalha`, or the lost connection said as such (mensagemDeFalha).
Resultado emTransacao(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
                      const QString &mensagemFalha = kFalhaGravar);

// Runs reads in an Instrucoes without a guard of its own; nothing is
// committed or rolled back.
template <class F> auto emLeitura(const QString &connectionName, F corpo)
{
    Instrucoes t(connectionName, Instrucoes::Avulsas);
    return corpo(t);
}

// The '?' placeholders of a statement as :P1, :P2 ... ('?' inside quotes is
// text), for a dataset's command text.
QString parametrosNomeados(const QString &sql);

// A value read from a row as a Decimal: NULL is zero; at `escala` when it is
// 0..9 (rounded half away from zero when shortened), at its own scale when
// -1. What does not fit (text that is not a number, a magnitude beyond the
// 64-bit count at that scale, NaN or infinity) is refused: *ok = false and
// zero, or DecimalOverflow when `ok` is null.
tramel::Decimal decimalDe(const QVariant &v, int escala = -1, bool *ok = nullptr);

} // namespace tramel::dataset
