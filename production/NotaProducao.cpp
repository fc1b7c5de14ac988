/*
 * Database steps of a production note: recomputing its totals from its items, checking whether a
 * supplier's note number is already used by another production, and finalizing. FinalizaProducao
 * opens a transaction and runs the same check as VerificaFinalizar, this time under a row lock. It
 * then changes STATUS from 'A' to 'F' and commits only when exactly one row changed.
 */
#include "production/NotaProducao.h"

#include "payables/PlanoParcelas.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::Decimal;
using tramel::dataset::Instrucoes;

bool SomaTotalProducao(const QString &conexao, qint64 idProducao, QString *erro)
{
    Instrucoes c(conexao, Instrucoes::Avulsas);
    // All totals come from the items. VL_NOTA and QUANT are sums, and VL_TOTAL adds VL_POR_FORA.
    // With items of 100 and 50 and 10 outside, VL_NOTA is 150 and VL_TOTAL is 160; with no items
    // the sums are zero.
    const bool ok = c.exec(
        QStringLiteral("UPDATE TB_PRODUCAO P SET "
                       " P.VL_NOTA = COALESCE((SELECT SUM(IP.VL_TOTAL) FROM TB_ITEM_PRODUCAO IP"
                       "   WHERE IP.ID_PRODUCAO = P.ID_PRODUCAO), 0),"
                       " P.QUANT = COALESCE((SELECT SUM(IP.QUANT_FATURADO) FROM TB_ITEM_PRODUCAO IP"
                       "   WHERE IP.ID_PRODUCAO = P.ID_PRODUCAO), 0),"
                       " P.VL_TOTAL = COALESCE(P.VL_POR_FORA, 0) + COALESCE((SELECT SUM(IP.VL_TOTAL)"
                       "   FROM TB_ITEM_PRODUCAO IP WHERE IP.ID_PRODUCAO = P.ID_PRODUCAO), 0)"
                       " WHERE P.ID_PRODUCAO = :ID"),
        {idProducao});
    // erro is filled only on failure, and only when a pointer is given.
    if (!ok && erro) *erro = c.erro();
    return ok;
}

bool NotaJaLancada(const QString &conexao, qint64 nrNotaFiscal, qint64 idFornecedor, qint64 idProducao)
{
    Instrucoes c(conexao, Instrucoes::Avulsas);
    // The production's own ID is excluded, so saving a note again does not find itself.
    return !c.linhas(QStringLiteral(" SELECT P.nr_nota_fiscal, P.id_forncedor FROM tb_producao P"
                                    " WHERE P.nr_nota_fiscal = :NR AND P.id_forncedor = :FORN AND P.ID_PRODUCAO <> :ID"),
                     {nrNotaFiscal, idFornecedor, idProducao})
                .isEmpty();
}

namespace {
Finalizacao verifica(const QString &conexao, qint64 idProducao, bool trava)
{
    Instrucoes c(conexao, Instrucoes::Avulsas);
    // WITH LOCK is appended only when finalizing, so the production row is locked while it is
    // checked.
    const auto rs = c.linhas(QStringLiteral("SELECT P.VL_NOTA, P.ID_CLIENTE, P.STATUS, (SELECT COUNT(*) FROM TB_ITEM_PRODUCAO IP"
                                            " WHERE IP.ID_PRODUCAO = P.ID_PRODUCAO) FROM TB_PRODUCAO P WHERE P.ID_PRODUCAO = :ID")
                                 + (trava ? QStringLiteral(" WITH LOCK") : QString()),
                             {idProducao});
    // A missing production is reported as Erro.
    if (rs.isEmpty())
        return Finalizacao::Erro;
    const auto &l = rs.first();
    // Column 3 is the item count; a production without items is refused before its installments
    // are read.
    if (l.value(3).toLongLong() == 0)
        return Finalizacao::SemItens;
    tramel::payables::NotaPagavel nota;
    nota.origem = tramel::payables::Origem::Tecelagem;
    nota.idNota = idProducao;
    nota.idCliente = l.value(1).toLongLong();
    nota.vlNota = c.decimal(l.value(0));
    // A value that c.decimal could not read ends the check as Erro.
    if (!c.ok())
        return Finalizacao::Erro;
    tramel::payables::ResumoParcelas r;
    if (!tramel::payables::Resumo(conexao, nota, &r))
        return Finalizacao::Erro;
    if (r.quantidade == 0)
        return Finalizacao::SemPagamentos;
    // Installments must at least cover the note: a note of 1000 with installments summing 900 is
    // PagamentosMenor, and 1000 or more is Ok.
    if (nota.vlNota > r.soma)
        return Finalizacao::PagamentosMenor;
    return Finalizacao::Ok;
}
} // namespace

Finalizacao VerificaFinalizar(const QString &conexao, qint64 idProducao)
{
    return verifica(conexao, idProducao, false);
}

Finalizacao FinalizaProducao(const QString &conexao, qint64 idProducao, QString *erro)
{
    Instrucoes t(conexao);
    if (!t.ok()) {
        if (erro) *erro = t.erro();
        return Finalizacao::Erro;
    }
    // A refusal from the check returns its reason without writing, and erro is not filled in that
    // case.
    const Finalizacao f = verifica(conexao, idProducao, true);
    if (f != Finalizacao::Ok)
        return f;
    qint64 alteradas = 0;
    // With STATUS = 'A' in the condition, a production already finalized changes no rows, which is
    // returned as Erro.
    if (!t.exec(QStringLiteral("UPDATE TB_PRODUCAO SET STATUS = 'F' WHERE ID_PRODUCAO = :ID AND STATUS = 'A'"),
                {idProducao}, &alteradas)
        || alteradas != 1 || !t.commit()) {
        if (erro) *erro = t.erro();
        return Finalizacao::Erro;
    }
    return Finalizacao::Ok;
}

} // namespace tramel::production
