/*
 * Keeps the complementary payables of a production, knitting or dyeing note. The real unit prices
 * of the note's items give its VL_POR_FORA, which is then split into 'F' installments of
 * TB_CONTAS_PAGAR planned by the note's 'D' installment. configComplementar supplies each member's
 * tables and columns, leTotais reads the note header, and somaTotal rewrites the header totals
 * from the items. Reads run through leitura and writes through emTransacao on the main connection;
 * each write returns a Resultado that depends on t.ok().
 */
#include "payables/Complementar.h"

#include "data/uDM.h"
#include "payables/TotaisTingimento.h"

namespace tramel::payables {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::decimalDe;
using tramel::dataset::emTransacao;
namespace tx = textosCompl;

// Any value other than Producao or Malharia, including one outside the enum, gets the dyeing
// configuration.
const ConfigComplementar &configComplementar(MembroComplementar m)
{
    static const ConfigComplementar producao{
        MembroComplementar::Producao, QStringLiteral("TfrmContasPagarComplementar"),
        QStringLiteral("Contas a Pagar(Valor Complementar)"), QStringLiteral("TECELAGEM"),
        QStringLiteral("TB_PRODUCAO"), QStringLiteral("ID_PRODUCAO"), QStringLiteral("TB_ITEM_PRODUCAO"),
        QStringLiteral("ID_ITEM_PRODUCAO"), QStringLiteral("ID_PRODUCAO"), QStringLiteral("VL_TOTAL")};
    static const ConfigComplementar malharia{
        MembroComplementar::Malharia, QStringLiteral("TfrmConPagComplementarMalharia"),
        QStringLiteral("Contas a Pagar(Valor Complementar) - Malharia"), QStringLiteral("MALHARIA"),
        QStringLiteral("TB_REMESSA_PRODUCAO"), QStringLiteral("ID_REMESSA"), QStringLiteral("TB_ITEM_REMESSA_PRODUCAO"),
        QStringLiteral("ID_ITEM_REMESSA"), QStringLiteral("ID_REMESSA"), QStringLiteral("VL_TOTAL_NF")};
    static const ConfigComplementar tingimento{
        MembroComplementar::Tingimento, QStringLiteral("TfrmConPagComplementarTingimento"),
        QStringLiteral("Contas a Pagar(Valor Complementar) - Tingimento"), QStringLiteral("TINGIMENTO"),
        QStringLiteral("TB_TINGIMENTO"), QStringLiteral("ID_TINGIMENTO"), QStringLiteral("TB_ITEM_TINGIMENTO"),
        QStringLiteral("ID_ITEM_TINGIMENTO"), QStringLiteral("ID_TINGIMENTO"), QStringLiteral("VL_TOTAL_NF")};
    switch (m) {
    case MembroComplementar::Producao: return producao;
    case MembroComplementar::Malharia: return malharia;
    case MembroComplementar::Tingimento: break;
    }
    return tingimento;
}

namespace {

TotaisNota leTotais(Instrucoes &t, MembroComplementar m, qint64 idNota)
{
    const ConfigComplementar &c = configComplementar(m);
    // Production reads its remittance number from NR_NF_REMESSA. The other members read
    // NR_NOTA_FISCAL twice, so for them nrRemessa equals nrNotaFiscal.
    const QString remessa = m == MembroComplementar::Producao ? QStringLiteral("NR_NF_REMESSA")
                                                              : QStringLiteral("NR_NOTA_FISCAL");
    const auto r = t.linhas(QStringLiteral("SELECT N.ID_CLIENTE, N.DT_EMISSAO, N.NR_NOTA_FISCAL, N.%1, N.VL_NOTA,"
                                           " N.VL_POR_FORA, N.%2 FROM %3 N WHERE N.%4 = ?")
                                .arg(remessa, c.rotuloTotalGeral, c.tabelaNota, c.chaveNota),
                            {idNota});
    TotaisNota n;
    // A missing note returns existe false and the struct's default fields.
    if (r.isEmpty())
        return n;
    const auto &l = r.first();
    n.existe = true;
    n.idCliente = l[0].toLongLong();
    n.dtEmissao = l[1].toDate();
    n.nrNotaFiscal = l[2].toLongLong();
    n.nrRemessa = l[3].toLongLong();
    n.vlNota = decimalDe(l[4]);
    n.vlPorFora = decimalDe(l[5]);
    n.totalGeral = decimalDe(l[6]);
    return n;
}

void somaTotal(Instrucoes &t, MembroComplementar m, qint64 idNota)
{
    const ConfigComplementar &c = configComplementar(m);
    // COALESCE makes a note without items sum to zero instead of NULL.
    const auto r = t.linhas(QStringLiteral("SELECT COALESCE(SUM(IP.VL_TOTAL_REAL), 0), COALESCE(SUM(IP.VL_TOTAL), 0)"
                                           " FROM %1 IP WHERE IP.%2 = ?")
                                .arg(c.tabelaItens, c.chaveNotaItens),
                            {idNota});
    if (r.isEmpty())
        return;
    const Decimal real = decimalDe(r.first()[0]);
    const Decimal faturado = decimalDe(r.first()[1]);
    switch (m) {
    case MembroComplementar::Producao: {
        // yarn: the real values are full prices; the complement is the difference
        const Decimal vlNota = decimalDe(t.valor(QStringLiteral("SELECT VL_NOTA FROM TB_PRODUCAO WHERE ID_PRODUCAO = ?"), {idNota}));
        // Example: items with real 1200.500 and billed 1000.000 on a note of 1000 give VL_POR_FORA
        // 200.500 and VL_TOTAL 1200.500.
        const Decimal porFora = (real - faturado).rescaled(3);
        t.exec(QStringLiteral("UPDATE TB_PRODUCAO SET VL_POR_FORA = ?, VL_TOTAL = ? WHERE ID_PRODUCAO = ?"),
               {QVariant::fromValue(porFora), QVariant::fromValue((vlNota + porFora).rescaled(3)), idNota});
        break;
    }
    case MembroComplementar::Malharia:
        // Knitting stores the real sum as VL_POR_FORA, the billed sum as VL_NOTA and their sum as
        // the total: real 300 and billed 700 give 1000.00.
        t.exec(QStringLiteral("UPDATE TB_REMESSA_PRODUCAO SET VL_POR_FORA = ?, VL_NOTA = ?, VL_TOTAL_NF = ?"
                              " WHERE ID_REMESSA = ?"),
               {QVariant::fromValue(real.rescaled(2)), QVariant::fromValue(faturado.rescaled(2)),
                QVariant::fromValue((real + faturado).rescaled(2)), idNota});
        break;
    case MembroComplementar::Tingimento: {
        // the typed face value stays; see production/TotaisTingimento.h
        const Decimal vlNota = decimalDe(t.valor(QStringLiteral("SELECT VL_NOTA FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?"), {idNota}));
        // Dyeing reads the note's own VL_NOTA and leaves it unchanged, writing only the two values
        // that CalculaTotaisTingimento returns.
        const auto tot = CalculaTotaisTingimento(vlNota, faturado, real);
        t.exec(QStringLiteral("UPDATE TB_TINGIMENTO SET VL_POR_FORA = ?, VL_TOTAL_NF = ? WHERE ID_TINGIMENTO = ?"),
               {QVariant::fromValue(tot.vlPorFora), QVariant::fromValue(tot.vlTotalNf), idNota});
        break;
    }
    }
}

// ID_PRODUCAO holds the note id for all three members and ORIGEM tells them apart; sharing this
// filter keeps somaF and contaF on the same rows.
const QString kFiltroF = QStringLiteral(" FROM TB_CONTAS_PAGAR CP WHERE CP.ID_PRODUCAO = ? AND CP.ID_CLIENTE = ?"
                                        " AND CP.TP_MOV = 'F' AND CP.ORIGEM = ?");

Decimal somaF(Instrucoes &t, MembroComplementar m, qint64 idNota, qint64 idCliente)
{
    return decimalDe(t.valor(QStringLiteral("SELECT COALESCE(SUM(CP.VL_PARCELA), 0)") + kFiltroF,
                       {idNota, idCliente, configComplementar(m).origem}));
}

int contaF(Instrucoes &t, MembroComplementar m, qint64 idNota, qint64 idCliente)
{
    return t.valor(QStringLiteral("SELECT COUNT(*)") + kFiltroF, {idNota, idCliente, configComplementar(m).origem}).toInt();
}

template <class F> auto leitura(F f)
{
    return tramel::dataset::emLeitura(TDM::connectionName(), f);
}

} // namespace

TotaisNota LeTotaisNota(MembroComplementar m, qint64 idNota)
{
    return leitura([&](Instrucoes &t) { return leTotais(t, m, idNota); });
}

QString RecusaAbrirComplementar(MembroComplementar m, qint64 idNota, qint64 idItemAtual)
{
    switch (m) {
    case MembroComplementar::Producao:
        return {};
    case MembroComplementar::Malharia: {
        // Knitting refuses the item while its real unit price is NULL or zero.
        const Decimal real = leitura([&](Instrucoes &t) {
            return decimalDe(t.valor(QStringLiteral("SELECT COALESCE(I.VL_UNIT_REAL, 0) FROM TB_ITEM_REMESSA_PRODUCAO I"
                                              " WHERE I.ID_ITEM_REMESSA = ? AND I.ID_REMESSA = ?"),
                               {idItemAtual, idNota}));
        });
        return real.isZero() ? tx::kSemPrecoMalharia : QString();
    }
    case MembroComplementar::Tingimento:
        break;
    }
    const Decimal porFora = leitura([&](Instrucoes &t) {
        return decimalDe(t.valor(QStringLiteral("SELECT COALESCE(T.VL_POR_FORA, 0) FROM TB_TINGIMENTO T WHERE T.ID_TINGIMENTO = ?"),
                           {idNota}));
    });
    // Dyeing refuses the note while VL_POR_FORA is NULL, zero or negative.
    return (porFora.isZero() || porFora.isNegative()) ? tx::kSemComplementar : QString();
}

// Real unit prices keep two decimals for production and three for knitting and dyeing.
int EscalaValorReal(MembroComplementar m) { return m == MembroComplementar::Producao ? 2 : 3; }

Resultado GravaValorReal(MembroComplementar m, qint64 idItem, const Decimal &vlUnitReal)
{
    const ConfigComplementar &c = configComplementar(m);
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        // A negative price is refused inside the transaction, before anything is read.
        if (vlUnitReal.isNegative())
            return Resultado::falha(tx::kValorInvalido);
        const auto r = t.linhas(QStringLiteral("SELECT I.QUANT_FATURADO, I.%1 FROM %2 I WHERE I.%3 = ?")
                                    .arg(c.chaveNotaItens, c.tabelaItens, c.chaveItem),
                                {idItem});
        if (r.isEmpty())
            return Resultado::falha(tx::kSemNota);
        const int escala = EscalaValorReal(m);
        // Example at scale 3: a billed quantity of 12.5 at 3.456 gives VL_TOTAL_REAL 43.200.
        const Decimal total = decimalDe(r.first()[0]).multiplied(vlUnitReal, escala);
        t.exec(QStringLiteral("UPDATE %1 SET VL_UNIT_REAL = ?, VL_TOTAL_REAL = ? WHERE %2 = ?").arg(c.tabelaItens, c.chaveItem),
               {QVariant::fromValue(vlUnitReal.rescaled(escala)), QVariant::fromValue(total), idItem});
        // The note totals are recomputed in the same transaction, using the note id read from the
        // item row, so the header and its items are saved together.
        somaTotal(t, m, r.first()[1].toLongLong());
        // Success is reported only when t.ok() holds after all the statements have run, not on
        // each exec's own return value.
        return t.ok() ? Resultado::sucesso(idItem) : Resultado::falha(tx::kFalhaGravar);
    });
}

Resultado SomaTotalComplementar(MembroComplementar m, qint64 idNota)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        somaTotal(t, m, idNota);
        return t.ok() ? Resultado::sucesso(idNota) : Resultado::falha(tx::kFalhaGravar);
    });
}

Decimal SomaComplementar(MembroComplementar m, qint64 idNota)
{
    // The client comes from the note header, so only that client's installments count.
    return leitura([&](Instrucoes &t) { return somaF(t, m, idNota, leTotais(t, m, idNota).idCliente); });
}

int QuantidadeComplementar(MembroComplementar m, qint64 idNota)
{
    return leitura([&](Instrucoes &t) { return contaF(t, m, idNota, leTotais(t, m, idNota).idCliente); });
}

Decimal SaldoComplementar(MembroComplementar m, qint64 idNota)
{
    return leitura([&](Instrucoes &t) {
        const TotaisNota n = leTotais(t, m, idNota);
        // Example: a VL_POR_FORA of 500.00 with installments of 200.00 and 100.00 leaves 200.00.
        return n.vlPorFora - somaF(t, m, idNota, n.idCliente);
    });
}

Decimal ValorSugerido(const Decimal &vlPorFora, int k, int n, const Decimal &somaSalvas)
{
    // No planned installments means a suggestion of zero.
    if (n <= 0)
        return Decimal(0, 2);
    // The last installment (k at or past n) takes whatever the saved ones left: 100.00 over 3
    // suggests 33.33 twice, then 100.00 minus 66.66, which is 33.34.
    if (k >= n)
        return (vlPorFora - somaSalvas).rescaled(2);
    // the even share to the cent (the last one takes the rest)
    return vlPorFora.divided(Decimal::fromInt(n), 9).rescaled(2);
}

namespace {
QString podeIncluir(Instrucoes &t, MembroComplementar m, const TotaisNota &n, qint64 idNota, qint64 idD, int *qt)
{
    if (!n.existe)
        return tx::kSemNota;
    // The planned count is QT_PARCELA of the given 'D' row, which must belong to this note and
    // member; without such a row the count is zero.
    const auto d = t.linhas(QStringLiteral("SELECT CP.QT_PARCELA FROM TB_CONTAS_PAGAR CP WHERE CP.ID_CONTAS_PAGAR = ?"
                                           " AND CP.ID_PRODUCAO = ? AND CP.TP_MOV = 'D' AND CP.ORIGEM = ?"),
                            {idD, idNota, configComplementar(m).origem});
    const int planejadas = d.isEmpty() ? 0 : d.first()[0].toInt();
    const int salvas = contaF(t, m, idNota, n.idCliente);
    if (qt)
        *qt = planejadas;
    // Equal counts are refused with kJaLancadas, so a note with no 'D' row and no 'F' rows is
    // refused too.
    if (salvas == planejadas)
        return tx::kJaLancadas;
    if (salvas > planejadas)
        return tx::kMaisQuePlano;
    return QString();
}
} // namespace

QString PodeIncluir(MembroComplementar m, qint64 idNota, qint64 idContasPagarD)
{
    return leitura([&](Instrucoes &t) {
        return podeIncluir(t, m, leTotais(t, m, idNota), idNota, idContasPagarD, nullptr);
    });
}

// The note must exist and the value must be positive before either path writes.
Resultado GravaParcelaComplementar(MembroComplementar m, qint64 idNota, const ParcelaComplementar &p)
{
    const ConfigComplementar &c = configComplementar(m);
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const TotaisNota n = leTotais(t, m, idNota);
        if (!n.existe)
            return Resultado::falha(tx::kSemNota);
        if (p.vlParcela <= Decimal())
            return Resultado::falha(tx::kParcelaInvalida);
        const QVariant venc = p.dtVencimento.isValid() ? QVariant(p.dtVencimento) : QVariant();
        // A nonzero id edits an existing installment; only the emission date, due date, day count
        // and value change.
        if (p.idContasPagar != 0) {
            qint64 linhas = 0;
            const QVariant dias = p.dtVencimento.isValid() && p.dtEmissao.isValid()
                                      ? QVariant(p.dtEmissao.daysTo(p.dtVencimento)) : QVariant();
            // An invalid emission date keeps the stored DT_EMISSAO through COALESCE; QT_DIAS is
            // NULL unless both dates are valid.
            t.exec(QStringLiteral("UPDATE TB_CONTAS_PAGAR SET DT_EMISSAO = COALESCE(?, DT_EMISSAO), DT_VENCIMENTO = ?,"
                                  " QT_DIAS = ?, VL_PARCELA = ? WHERE ID_CONTAS_PAGAR = ? AND ID_PRODUCAO = ?"
                                  " AND TP_MOV = 'F' AND ORIGEM = ?"),
                   {p.dtEmissao.isValid() ? QVariant(p.dtEmissao) : QVariant(), venc, dias,
                    QVariant::fromValue(p.vlParcela.rescaled(2)), p.idContasPagar, idNota, c.origem},
                   &linhas);
            // When no 'F' row of this note and member matches, the id is not an installment that
            // can be edited.
            if (t.ok() && linhas != 1)
                return Resultado::falha(tx::kSemParcelaD);
            return t.ok() ? Resultado::sucesso(p.idContasPagar) : Resultado::falha(tx::kFalhaGravar);
        }
        int planejadas = 0;
        const QString msg = podeIncluir(t, m, n, idNota, p.idContasPagarD, &planejadas);
        if (!msg.isEmpty())
            return Resultado::falha(msg);
        // A new installment copies the plan, client, user, store and supplier columns from the 'D'
        // row; its emission date and day count fall back to that row's values when the typed dates
        // do not give them.
        const auto d = t.linhas(QStringLiteral("SELECT CP.DT_EMISSAO, CP.QT_DIAS, CP.ID_PLANO_PAGAMENTO, CP.ID_CLIENTE,"
                                               " CP.ID_USUARIO, CP.ID_LOJA, CP.ID_FORNECEDOR, CP.ID_FORN_REM"
                                               " FROM TB_CONTAS_PAGAR CP WHERE CP.ID_CONTAS_PAGAR = ?"),
                                {p.idContasPagarD});
        if (d.isEmpty())
            return Resultado::falha(tx::kSemParcelaD);
        const auto &dl = d.first();
        // k numbers the new installment after the ones already saved for the note's client.
        const int k = contaF(t, m, idNota, n.idCliente) + 1;
        const QDate emissao = p.dtEmissao.isValid() ? p.dtEmissao : dl[0].toDate();
        const QVariant dias = p.dtVencimento.isValid() && emissao.isValid() ? QVariant(emissao.daysTo(p.dtVencimento))
                                                                             : dl[1];
        const qint64 id = t.proximaChave(QStringLiteral("TB_CONTAS_PAGAR"), QStringLiteral("ID_CONTAS_PAGAR"));
        // Example: remittance 455, second of 3 planned, gives NR_DOC "455/2-3/R" and NR_PARCELA
        // "2/3". VL_COMPRA holds the note's whole VL_POR_FORA and QT_PARCELA holds the planned
        // count.
        t.exec(QStringLiteral("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                              " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS,"
                              " QT_PARCELA, NR_DOC, VL_COMPRA, VL_PARCELA, NR_PARCELA, STATUS, NR_NOTA_FISCAL,"
                              " NR_NF_REMESSA, TP_MOV, ORIGEM)"
                              " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?, ?, 'F', ?)"),
               {id, idNota, dl[3], dl[2], dl[4], dl[5], dl[6], dl[7], emissao.isValid() ? QVariant(emissao) : QVariant(),
                venc, dias, planejadas,
                QStringLiteral("%1/%2-%3/R").arg(n.nrRemessa).arg(k).arg(planejadas),
                QVariant::fromValue(n.vlPorFora.rescaled(2)), QVariant::fromValue(p.vlParcela.rescaled(2)),
                QStringLiteral("%1/%2").arg(k).arg(planejadas), n.nrNotaFiscal, n.nrRemessa, c.origem});
        return t.ok() ? Resultado::sucesso(id) : Resultado::falha(tx::kFalhaGravar);
    });
}

bool TotaisConferem(MembroComplementar m, qint64 idNota)
{
    return leitura([&](Instrucoes &t) {
        const TotaisNota n = leTotais(t, m, idNota);
        // False for a missing note; otherwise the installments must add up exactly to VL_POR_FORA.
        return n.existe && somaF(t, m, idNota, n.idCliente) == n.vlPorFora;
    });
}

Resultado ExcluiComplementares(MembroComplementar m, qint64 idNota)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        const TotaisNota n = leTotais(t, m, idNota);
        // One statement deletes every 'F' installment of this note, its client and member.
        t.exec(QStringLiteral("DELETE FROM TB_CONTAS_PAGAR WHERE ID_PRODUCAO = ? AND ID_CLIENTE = ? AND TP_MOV = 'F'"
                              " AND ORIGEM = ?"),
               {idNota, n.idCliente, configComplementar(m).origem});
        return t.ok() ? Resultado::sucesso(idNota) : Resultado::falha(tx::kFalhaGravar);
    });
}

Resultado ExcluiParcelaComplementar(MembroComplementar m, qint64 idNota, qint64 idContasPagar)
{
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        // The row is deleted only when it is an 'F' installment of this note and member; deleting
        // no row still reports success.
        t.exec(QStringLiteral("DELETE FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = ? AND ID_PRODUCAO = ? AND TP_MOV = 'F'"
                              " AND ORIGEM = ?"),
               {idContasPagar, idNota, configComplementar(m).origem});
        return t.ok() ? Resultado::sucesso(idContasPagar) : Resultado::falha(tx::kFalhaGravar);
    });
}

} // namespace tramel::payables
