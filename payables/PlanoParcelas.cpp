/*
 * Reads and changes one note's "D" titles in TB_CONTAS_PAGAR, and every query is narrowed by the
 * note key, client and origin text taken from a NotaPagavel. Each function opens its own
 * Instrucoes on the given connection and reports a database refusal through ok() and erro().
 * VerificaCobertura locks the note's own row before it sums the titles, so it has to run inside
 * the saving transaction to hold other seats off. ExcluiParcelas counts settled titles before it
 * deletes and refuses when it finds any.
 */
#include "payables/PlanoParcelas.h"

#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using tramel::Decimal;
using tramel::dataset::decimalDe;
using tramel::dataset::Instrucoes;

namespace {
// Shared note filter with three named values: note key, client and origin text. Callers bind them
// in that order, and VerificaCobertura appends :IGNORAR after them.
const QString kDaNota = QStringLiteral(" WHERE CP.ID_PRODUCAO = :ID_PRODUCAO AND CP.ID_CLIENTE = :ID_CLIENTE"
                                       " AND CP.ORIGEM = :ORIGEM AND CP.TP_MOV = 'D'");

// Fixed names, never typed: the table and key of each kind of note.
QString tabelaNota(Origem o)
{
    switch (o) {
    case Origem::Tecelagem: return QStringLiteral("TB_PRODUCAO");
    case Origem::Malharia: return QStringLiteral("TB_REMESSA_PRODUCAO");
    case Origem::Tingimento: return QStringLiteral("TB_TINGIMENTO");
    }
    return QString();
}

QString chaveNota(Origem o)
{
    switch (o) {
    case Origem::Tecelagem: return QStringLiteral("ID_PRODUCAO");
    case Origem::Malharia: return QStringLiteral("ID_REMESSA");
    case Origem::Tingimento: return QStringLiteral("ID_TINGIMENTO");
    }
    return QString();
}

// The three values for kDaNota, in the order its placeholders appear.
QVariantList chave(const NotaPagavel &n)
{
    return {n.idNota, n.idCliente, textoOrigem(n.origem)};
}
} // namespace

bool Resumo(const QString &conexao, const NotaPagavel &nota, ResumoParcelas *r, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const auto rs = t.linhas(QStringLiteral("SELECT COUNT(*), SUM(CP.VL_PARCELA),"
                                            " SUM(CASE WHEN CP.STATUS = 'B' THEN 1 ELSE 0 END) FROM TB_CONTAS_PAGAR CP")
                                 + kDaNota,
                             chave(nota));
    // The fields are read before ok() is checked, so on a refusal r is left partly filled and
    // saldo keeps its old value.
    const auto l = rs.value(0);
    r->quantidade = int(l.value(0).toLongLong());
    r->soma = t.decimal(l.value(1), 2);
    r->baixadas = int(l.value(2).toLongLong());
    if (!t.ok()) {
        if (erro) *erro = t.erro();
        return false;
    }
    // Worked case: a 1000.00 note whose titles sum to 600.00 leaves 400.00; titles that exceed the
    // note make the value negative.
    r->saldo = nota.vlNota - r->soma;
    return true;
}

Decimal ValorPrevisto(const Decimal &vlNota, int k, int n, const Decimal &somaSalva)
{
    // With no instalments it returns zero instead of dividing by zero.
    if (n <= 0)
        return Decimal(0, 2);
    // The last instalment, or any k past n, takes the remainder. For a 100.00 note with 66.66
    // already saved it gets 33.34.
    if (k >= n)
        return (vlNota - somaSalva).rescaled(2);
    // Cut, never rounded up: n - 1 shares never pass the note.
    const Decimal v = vlNota.rescaled(2);
    // units() is the value in cents at scale 2, so 100.00 over 3 gives 10000 / 3 = 3333, that is
    // 33.33 per share; integer division truncates.
    const qint64 parte = v.units() / n;
    return Decimal(parte, 2);
}

QString NrDoc(qint64 prefixo, int k, int n)
{
    return QStringLiteral("%1/%2-%3").arg(prefixo).arg(k).arg(n);
}

QString NrParcela(int k, int n)
{
    return QStringLiteral("%1/%2").arg(k).arg(n);
}

int QtDias(const QDate &emissao, const QDate &vencimento)
{
    if (!emissao.isValid() || !vencimento.isValid())
        return 0;
    return int(emissao.daysTo(vencimento));
}

Cobertura VerificaCobertura(const QString &conexao, const NotaPagavel &nota, qint64 idIgnorar,
                            const Decimal &valor, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // Taking the note's row for update makes a second seat saving titles of
    // the same note wait here (or fail on the conflict) until this one ends.
    t.linhas(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :ID WITH LOCK").arg(tabelaNota(nota.origem), chaveNota(nota.origem)),
             {nota.idNota});
    // The edited title is left out by its key, so its stored value is replaced by `valor` instead
    // of being added to it.
    const Decimal soma = t.decimal(t.valor(QStringLiteral("SELECT SUM(CP.VL_PARCELA) FROM TB_CONTAS_PAGAR CP") + kDaNota
                                               + QStringLiteral(" AND CP.ID_CONTAS_PAGAR <> :IGNORAR"),
                                           {nota.idNota, nota.idCliente, textoOrigem(nota.origem), idIgnorar}));
    if (!t.ok()) {
        if (erro) *erro = t.erro();
        return Cobertura::Erro;
    }
    // Equality passes. A 500.00 note with 300.00 in other titles allows 200.00, while 200.01 gives
    // Excede.
    return soma + valor > nota.vlNota ? Cobertura::Excede : Cobertura::Ok;
}

Exclusao ExcluiParcelas(const QString &conexao, const NotaPagavel &nota, QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const qint64 baixadas =
        t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_CONTAS_PAGAR CP") + kDaNota + QStringLiteral(" AND CP.STATUS = 'B'"),
                chave(nota))
            .toLongLong();
    // A failed count does not return Baixada; the delete is still attempted.
    if (t.ok() && baixadas > 0)
        return Exclusao::Baixada;
    // The settled check is repeated by the delete itself.
    if (!t.exec(QStringLiteral("DELETE FROM TB_CONTAS_PAGAR CP") + kDaNota
                    + QStringLiteral(" AND (CP.STATUS IS NULL OR CP.STATUS <> 'B')"),
                chave(nota))) {
        if (erro) *erro = t.erro();
        return Exclusao::Erro;
    }
    return Exclusao::Ok;
}

bool TituloBaixado(const QString &conexao, qint64 idContasPagar)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // trimmed() lets a padded status such as "B " count as settled.
    return t.valor(QStringLiteral("SELECT CP.STATUS FROM TB_CONTAS_PAGAR CP WHERE CP.ID_CONTAS_PAGAR = :ID"),
                   {idContasPagar})
               .toString()
               .trimmed()
           == QLatin1String("B");
}

} // namespace tramel::payables
