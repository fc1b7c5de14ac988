/*
 * Item figures are Decimal at fixed scales. calculaTotais reads item sums through the caller's
 * Instrucoes, and recalculaTotais writes them into the header in one transaction. The duplicate
 * test, the product search and the next item number each open their own Instrucoes in Avulsas
 * mode. Delete, finalize and replicate each run inside emTransacao and answer with a Resultado
 * holding the invoice key or a message.
 */
#include "stock/EntradaNota.h"

namespace tramel::stock {

using tramel::Decimal;
using tramel::dataset::Instrucoes;
using tramel::dataset::Resultado;

// Example: 2 x 1.5 gives 3.000.
Decimal totalItem(const Decimal &quantidade, const Decimal &unitario)
{
    return quantidade.multiplied(unitario, 3);
}

Decimal valorAliquota(const Decimal &quantidade, const Decimal &unitario, const Decimal &aliquota)
{
    // Both products keep 9 decimals and only the division returns to 3, so no precision is dropped
    // midway. Example: 10 x 2.50 x 12 / 100 = 3.000.
    return quantidade.multiplied(unitario, 9).multiplied(aliquota, 9).divided(Decimal(100, 0), 3);
}

TotaisNota calculaTotais(Instrucoes &t, qint64 idEntrada)
{
    TotaisNota r;
    // The invoice key is bound twice, once per placeholder. icms is taken from the sum of the
    // items' BASE_CALC_ICMS column.
    const auto l = t.linhas(QStringLiteral(
        "SELECT COUNT(*), SUM(NF.QUANTIDADE * NF.VALOR_UNI), SUM(NF.VALOR_IPI), SUM(NF.BASE_CALC_ICMS), "
        "SUM(NF.VALOR_DESC), (SELECT E.OUTROS_VALORES FROM TB_ENTRADA_NF E WHERE E.ID_ENTRADA_NF = ?) "
        "FROM TB_ITEM_ENTRADA_NF NF WHERE NF.ID_ENTRADA_NF = ?"),
        {idEntrada, idEntrada});
    // A failed query or a missing row leaves the default figures.
    if (!t.ok() || l.isEmpty())
        return r;
    const auto &v = l.first();
    r.itens = v.value(0).toInt();
    // With no items the SUMs are NULL, so the function returns before converting them;
    // OUTROS_VALORES is not read in that case either.
    if (r.itens == 0)
        return r;
    r.produtos = t.decimal(v.value(1), 3);
    r.ipi = t.decimal(v.value(2), 3);
    r.icms = t.decimal(v.value(3), 3);
    r.descontos = t.decimal(v.value(4), 3);
    r.outros = t.decimal(v.value(5), 3);
    // Example: products 100, other 5, IPI 10 and discounts 3 give 112.
    r.total = r.produtos + r.outros + r.ipi - r.descontos;
    return r;
}

Resultado recalculaTotais(const QString &conexao, qint64 idEntrada, const Decimal &aliquotaIcms)
{
    return tramel::dataset::emTransacao(conexao, [&](Instrucoes &t) {
        const TotaisNota n = calculaTotais(t, idEntrada);
        auto d = [](const Decimal &x) { return QVariant::fromValue(x); };
        // BASE_CALCULO_ICMS gets the products total. ALIQ_ICMS gets the given rate only when items
        // exist; otherwise it gets a default-constructed Decimal.
        t.exec(QStringLiteral("UPDATE TB_ENTRADA_NF SET VALOR_PRODUTOS = ?, VALOR_IPI = ?, VALOR_ICMS = ?, "
                              "VALOR_TOTAL = ?, OUTROS_VALORES = ?, VALOR_DESCONTO = ?, BASE_CALCULO_ICMS = ?, "
                              "ALIQ_ICMS = ? WHERE ID_ENTRADA_NF = ?"),
               {d(n.produtos), d(n.ipi), d(n.icms), d(n.total), d(n.outros), d(n.descontos), d(n.produtos),
                d(n.itens ? aliquotaIcms : Decimal()), idEntrada});
        return Resultado::sucesso(idEntrada);
    });
}

bool notaDuplicada(const QString &conexao, const QString &numero, qint64 fornecedor, qint64 loja, qint64 idAtual,
                   QString *erro)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    // Excluding idAtual keeps an invoice that is being saved again from counting itself.
    const QVariant n = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ENTRADA_NF NE WHERE NE.NUM_NOTA = ? "
                                              "AND NE.ID_FORNECEDOR = ? AND NE.ID_LOJA = ? AND NE.ID_ENTRADA_NF <> ?"),
                               {numero, fornecedor, loja, idAtual});
    // A failed query also returns false; only erro, when given, tells that apart from "no
    // duplicate".
    if (!t.ok() && erro)
        *erro = t.erro();
    return t.ok() && n.toInt() > 0;
}

std::optional<ProdutoEntrada> localizaProduto(const QString &conexao, const QString &codigo)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const QString texto = codigo.trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    // The first column with a match wins, so a CODIGO match hides products with the same
    // REFERENCIA or barcode. Among ties, the lowest group key and then product key is taken. Only
    // these literals enter the SQL text; the code itself is bound.
    for (const char *coluna : {"CODIGO", "REFERENCIA", "CD_BARRA"}) {
        const auto l = t.linhas(QStringLiteral("SELECT FIRST 1 P.ID_PRODUTO, P.ID_GRUPO_PRODUTO, P.CODIGO, P.DESCRICAO, "
                                               "P.UNIDADE, P.REFERENCIA FROM TB_PRODUTO P "
                                               "WHERE P.%1 = CAST(? AS VARCHAR(30)) ORDER BY P.ID_GRUPO_PRODUTO, P.ID_PRODUTO")
                                    .arg(QLatin1String(coluna)),
                                {texto});
        // A database error ends the search with the same answer as "not found".
        if (!t.ok())
            return std::nullopt;
        if (!l.isEmpty()) {
            const auto &r = l.first();
            return ProdutoEntrada{r.value(0).toLongLong(), r.value(1).toLongLong(), r.value(2).toString(),
                                  r.value(3).toString(), r.value(4).toString(), r.value(5).toString()};
        }
    }
    return std::nullopt;
}

int proximoItem(const QString &conexao, qint64 idEntrada)
{
    Instrucoes t(conexao, Instrucoes::Avulsas);
    const QVariant v = t.valor(QStringLiteral("SELECT MAX(I.ITEM) FROM TB_ITEM_ENTRADA_NF I WHERE I.ID_ENTRADA_NF = ?"),
                               {idEntrada});
    // MAX over no items is NULL, which gives 1; items 1, 2 and 5 give 6.
    return (v.isNull() ? 0 : v.toInt()) + 1;
}

namespace {
// EXPORTADO of the invoice; empty when it does not exist.
QString estado(Instrucoes &t, qint64 idEntrada)
{
    // A NULL EXPORTADO reads as 'N'. When there is no row the value is invalid, so the result is
    // an empty text, which callers take as a missing invoice.
    const QVariant v = t.valor(QStringLiteral("SELECT COALESCE(EXPORTADO, 'N') FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = ?"),
                               {idEntrada});
    return v.isValid() ? v.toString().trimmed() : QString();
}
} // namespace

Resultado excluiNota(const QString &conexao, qint64 idEntrada)
{
    return tramel::dataset::emTransacao(conexao, [&](Instrucoes &t) {
        const QString e = estado(t, idEntrada);
        // Only a successfully read 'F' refuses the delete. Items are deleted before the header.
        if (t.ok() && e == QLatin1String("F"))
            return Resultado::falha(textos::kNotaFinalizada);
        t.exec(QStringLiteral("DELETE FROM TB_ITEM_ENTRADA_NF WHERE ID_ENTRADA_NF = ?"), {idEntrada});
        t.exec(QStringLiteral("DELETE FROM TB_ENTRADA_NF WHERE ID_ENTRADA_NF = ?"), {idEntrada});
        return Resultado::sucesso(idEntrada);
    });
}

Resultado finaliza(const QString &conexao, qint64 idEntrada)
{
    return tramel::dataset::emTransacao(conexao, [&](Instrucoes &t) {
        // Taking the row first: a second seat waits here until this one ends.
        qint64 marcadas = 0;
        // The open test and the mark happen in one statement. marcadas gets the number of rows
        // changed.
        t.exec(QStringLiteral("UPDATE TB_ENTRADA_NF SET EXPORTADO = 'F' WHERE ID_ENTRADA_NF = ? "
                              "AND COALESCE(EXPORTADO, 'N') = 'N'"),
               {idEntrada}, &marcadas);
        if (!t.ok())
            return Resultado::falha(t.erro());
        // Zero rows means either no such invoice or one that is not open; estado tells which.
        if (marcadas == 0)
            return Resultado::falha(estado(t, idEntrada).isEmpty() ? QStringLiteral("Nota não encontrada.")
                                                                   : textos::kNotaFinalizada);
        const auto l = t.linhas(QStringLiteral("SELECT E.ID_LOJA, E.NUM_NOTA, E.DATA_REC, "
                                               "(SELECT COUNT(*) FROM TB_ITEM_ENTRADA_NF I WHERE I.ID_ENTRADA_NF = E.ID_ENTRADA_NF) "
                                               "FROM TB_ENTRADA_NF E WHERE E.ID_ENTRADA_NF = ?"),
                                {idEntrada});
        if (!t.ok() || l.isEmpty())
            return Resultado::falha(QStringLiteral("Nota não encontrada."));
        // This refusal comes after the mark, inside the same transaction.
        if (l.first().value(3).toInt() == 0)
            return Resultado::falha(textos::kNotaSemItens);
        // Arguments by position: store, number, receive date, the literal 'E', invoice key.
        t.exec(QStringLiteral("EXECUTE PROCEDURE GRAVA_ESTOQUE_PRODUTO(?, ?, ?, ?, ?)"),
               {l.first().value(0), l.first().value(1), l.first().value(2), QStringLiteral("E"), idEntrada});
        return Resultado::sucesso(idEntrada);
    });
}

Resultado replica(const QString &conexao, qint64 idEntrada, qint64 lojaDestino)
{
    return tramel::dataset::emTransacao(
        conexao,
        [&](Instrucoes &t) {
            // The checks run in order: the invoice exists, is finalized, targets another store,
            // and is not yet at the destination. Each message starts with kErroReplica.
            const auto l = t.linhas(QStringLiteral("SELECT E.ID_LOJA, E.NUM_NOTA, COALESCE(E.EXPORTADO, 'N'), "
                                                   "E.ID_FORNECEDOR FROM TB_ENTRADA_NF E WHERE E.ID_ENTRADA_NF = ?"),
                                    {idEntrada});
            if (!t.ok() || l.isEmpty())
                return Resultado::falha(textos::kErroReplica + QStringLiteral("\nNota não encontrada."));
            const auto &n = l.first();
            if (n.value(2).toString().trimmed() != QLatin1String("F"))
                return Resultado::falha(textos::kErroReplica + QLatin1Char('\n') + textos::kReplicaSoFinalizada);
            if (n.value(0).toLongLong() == lojaDestino)
                return Resultado::falha(textos::kErroReplica
                                        + QStringLiteral("\nA loja de destino é a própria loja da nota."));
            // IS NOT DISTINCT FROM lets a NULL supplier match a NULL supplier.
            const QVariant ja = t.valor(QStringLiteral("SELECT COUNT(*) FROM TB_ENTRADA_NF X WHERE X.NUM_NOTA = ? "
                                                       "AND X.ID_LOJA = ? AND X.ID_FORNECEDOR IS NOT DISTINCT FROM ?"),
                                        {n.value(1), lojaDestino, n.value(3)});
            if (t.ok() && ja.toInt() > 0)
                return Resultado::falha(textos::kErroReplica + QStringLiteral("\nA loja de destino já tem esta nota."));
            // Arguments by position: number, source store, destination store, source key.
            t.exec(QStringLiteral("EXECUTE PROCEDURE REPLICAR_NOTA_ENTRADA(?, ?, ?, ?)"),
                   {n.value(1), n.value(0), lojaDestino, idEntrada});
            return Resultado::sucesso(idEntrada);
        },
        textos::kErroReplica);
}

} // namespace tramel::stock
