/*
 * Settles payable titles with one Instrucoes transaction per call. Each title is reread with le
 * and checked against the status and value the caller saw. It is then updated under a WHERE clause
 * that repeats those conditions, and a partial payment adds a copy holding the rest through
 * insereRestante. Every failure returns before commit with an error text.
 */
#include "payables/Baixa.h"

#include "platform/core/Format.h"

#include "platform/dataset/Instrucoes.h"

namespace tramel::payables {

using tramel::dataset::Instrucoes;
using tramel::dataset::Linha;

namespace {

// The columns of a title that decide whether and how it may be settled; vlParcela keeps two
// decimals.
struct Lido {
    QString status;
    Decimal vlParcela{0, 2};
    QString nrDoc;
};

// The title as stored now, inside the transaction.
bool le(Instrucoes &t, qint64 id, Lido *l)
{
    // False when the query fails or the id has no row; the status is trimmed so padded values
    // still compare equal to 'A' and 'B'.
    QList<Linha> rs;
    if (!t.linhas(QStringLiteral("SELECT CP.STATUS, CP.VL_PARCELA, CP.NR_DOC FROM TB_CONTAS_PAGAR CP"
                                 " WHERE CP.ID_CONTAS_PAGAR = ?"),
                  {id}, &rs)
        || rs.isEmpty())
        return false;
    l->status = rs.first().value(0).toString().trimmed();
    l->vlParcela = t.decimal(rs.first().value(1), 2);
    l->nrDoc = rs.first().value(2).toString();
    return true;
}

// The open remainder of `id`, a copy of it with the rest as its value.
bool insereRestante(Instrucoes &t, qint64 id, const QString &nrDoc, const QString &obsDoc, const Decimal &resto,
                    qint64 *novoId, QString *novoDoc)
{
    *novoId = t.proximaChave(QStringLiteral("TB_CONTAS_PAGAR"), QStringLiteral("ID_CONTAS_PAGAR"));
    // A key at or below zero means no key was reserved, so nothing is inserted.
    if (*novoId <= 0)
        return false;
    *novoDoc = nrDocRestante(nrDoc);
    qint64 n = 0;
    // The new row copies the listed columns of the original through a SELECT on its id, with
    // STATUS forced to 'A', VL_PARCELA set to the rest and OBS set to the partial-settlement text
    // followed by the original document number.
    const bool ok = t.exec(
        QStringLiteral(
            "INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO,"
            " ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS, QT_DIAS_ATRAZO, QT_PARCELA,"
            " VL_COMPRA, NR_PARCELA, TP_MOV, NR_NOTA_FISCAL, NR_NF_REMESSA, ORIGEM, NR_DOC, VL_PARCELA, STATUS, OBS)"
            " SELECT ?, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO, ID_LOJA, ID_FORNECEDOR,"
            " ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS, QT_DIAS_ATRAZO, QT_PARCELA, VL_COMPRA, NR_PARCELA,"
            " TP_MOV, NR_NOTA_FISCAL, NR_NF_REMESSA, ORIGEM, ?, ?, 'A', ?"
            " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = ?"),
        {*novoId, *novoDoc, QVariant::fromValue(resto), textos::kObsParcial + obsDoc, id}, &n);
    // Exactly one row must have been copied; zero means the original row was not found.
    return ok && n == 1;
}

} // namespace

// Example: "4521" becomes "4521S"; a 15-character number comes back unchanged because the added S
// is cut off.
QString nrDocRestante(const QString &nrDoc) { return (nrDoc + QLatin1Char('S')).left(15); }

ResultadoBaixa baixaTitulo(const QString &conexao, const TituloBaixa &titulo, const Decimal &valor,
                           const QDate &dtPagamento)
{
    ResultadoBaixa r;
    if (valor <= Decimal(0, 2)) {
        r.erro = textos::kValorInvalido;
        return r;
    }
    Instrucoes t(conexao);
    Lido l;
    if (!t.ok() || !le(t, titulo.id, &l)) {
        r.erro = textos::kFalhaGravar;
        return r;
    }
    if (l.status == QLatin1String("B")) {
        r.erro = textos::kJaBaixado;
        return r;
    }
    // A status other than open, or a value different from the one the operator saw, means the
    // title changed since it was shown.
    if (l.status != QLatin1String("A") || l.vlParcela != titulo.vlParcelaVisto) {
        r.erro = textos::kFalhaGravar;
        return r;
    }
    r.vlPago = valor;
    // Example: a title of 100.00 paid 40.00 is partial with 60.00 left; paying 100.00 or 120.00 is
    // full, and VL_PAGO stores 120.00 as typed.
    r.parcial = valor < l.vlParcela;
    if (r.parcial) {
        r.vlRestante = l.vlParcela - valor;
        if (!insereRestante(t, titulo.id, l.nrDoc, l.nrDoc, r.vlRestante, &r.idRestante, &r.nrDocRestante)) {
            r.erro = textos::kFalhaGravar;
            return r;
        }
    }
    qint64 n = 0;
    // Only a full settlement records the days past due, as current_date minus the due date. Both
    // updates repeat the open-status and value conditions, so a concurrent change makes them touch
    // no row.
    const QString sql = r.parcial
        ? QStringLiteral("UPDATE TB_CONTAS_PAGAR SET STATUS = 'B', VL_PAGO = ?, DT_PAGAMENTO = ?"
                         " WHERE ID_CONTAS_PAGAR = ? AND STATUS = 'A' AND VL_PARCELA = ?")
        : QStringLiteral("UPDATE TB_CONTAS_PAGAR SET STATUS = 'B', VL_PAGO = ?, DT_PAGAMENTO = ?,"
                         " QT_DIAS_ATRAZO = (current_date - DT_VENCIMENTO)"
                         " WHERE ID_CONTAS_PAGAR = ? AND STATUS = 'A' AND VL_PARCELA = ?");
    if (!t.exec(sql, {QVariant::fromValue(valor), dtPagamento, titulo.id, QVariant::fromValue(l.vlParcela)}, &n)
        || n != 1 || !t.commit()) {
        // The result is cleared so the caller never sees the figures of a settlement that was not
        // committed.
        r = ResultadoBaixa{};
        r.erro = textos::kFalhaGravar;
        return r;
    }
    r.ok = true;
    return r;
}

ResultadoLote baixaLote(const QString &conexao, const QList<TituloBaixa> &titulos, const Decimal &valor,
                        const QString &obs, const QDate &hoje)
{
    ResultadoLote r;
    if (titulos.isEmpty()) {
        r.erro = textos::kNadaSelecionado;
        return r;
    }
    if (valor <= Decimal(0, 2)) {
        r.erro = textos::kValorInvalido;
        return r;
    }
    if (const QString longo = textRefusal(obs.size(), kTamanhoObs, QStringLiteral("Observação"), QStringLiteral("OBS"));
        !longo.isEmpty()) {
        r.erro = longo;
        return r;
    }
    Instrucoes tr(conexao);
    if (!tr.ok()) {
        r.erro = textos::kFalhaGravar;
        return r;
    }
    QList<Lido> lidos;
    // Every title is read and checked before the first write, so one stale title refuses the whole
    // batch; total adds up the stored values.
    for (const TituloBaixa &t : titulos) {
        Lido l;
        if (!le(tr, t.id, &l)) {
            r.erro = textos::kFalhaGravar;
            return r;
        }
        if (l.status == QLatin1String("B")) {
            r.erro = textos::kJaBaixado;
            return r;
        }
        if (l.status != QLatin1String("A") || l.vlParcela != t.vlParcelaVisto) {
            r.erro = textos::kFalhaGravar;
            return r;
        }
        r.total += l.vlParcela;
        lidos << l;
    }
    if (valor > r.total) {
        r.erro = textos::kValorMaior;
        return r;
    }
    Decimal resta = valor;
    // Example: titles of 100, 50 and 80 paid 120. The first is settled with 100, leaving 20. The
    // second is settled with 20 and a remainder of 30 is inserted. resta then reaches zero, so the
    // third stays open.
    for (int i = 0; i < titulos.size() && resta > Decimal(0, 2); ++i) {
        const Lido &l = lidos.at(i);
        ItemLote it;
        it.id = titulos.at(i).id;
        it.nrDoc = l.nrDoc;
        it.vlParcela = l.vlParcela;
        it.parcial = l.vlParcela > resta;
        it.vlPago = it.parcial ? resta : l.vlParcela;
        qint64 n = 0;
        if (!tr.exec(QStringLiteral("UPDATE TB_CONTAS_PAGAR SET STATUS = 'B', OBS = ?, DT_PAGAMENTO = ?,"
                                    " VL_PAGO = ? WHERE ID_CONTAS_PAGAR = ? AND STATUS = 'A' AND VL_PARCELA = ?"),
                        {obs, hoje, QVariant::fromValue(it.vlPago), it.id, QVariant::fromValue(l.vlParcela)}, &n)
            || n != 1) {
            r = ResultadoLote{};
            r.erro = textos::kFalhaGravar;
            return r;
        }
        if (it.parcial) {
            it.vlRestante = l.vlParcela - resta;
            if (!insereRestante(tr, it.id, l.nrDoc, l.nrDoc, it.vlRestante, &it.idRestante, &it.nrDocRestante)) {
                r = ResultadoLote{};
                r.erro = textos::kFalhaGravar;
                return r;
            }
        }
        resta -= it.vlPago;
        r.itens << it;
    }
    if (!tr.commit()) {
        r = ResultadoLote{};
        r.erro = textos::kFalhaGravar;
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace tramel::payables
