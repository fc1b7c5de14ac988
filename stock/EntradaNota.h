#pragma once
// Purchase invoices (TB_ENTRADA_NF and its items TB_ITEM_ENTRADA_NF): the
// item figures, the invoice totals kept from the items, the duplicate test,
// the delete, the finalization into stock and the copy for another store.
//
// Finalizing runs in one transaction: the invoice is marked finalized only
// if it is still open (the row is locked by that update, so a second seat
// finalizing at the same moment waits, then finds it finalized and is
// refused), then GRAVA_ESTOQUE_PRODUTO posts the items of that invoice only
// (its key is passed, so another supplier's invoice with the same number is
// never posted with it). Stock is therefore posted exactly once.
//
// Every value is bound; money and quantities are Decimal.

#include <QDate>
#include <QString>
#include <optional>

#include "platform/core/Decimal.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::stock {

namespace textos {
inline const QString kNotaFinalizada = QStringLiteral("Nota Já Finalizada.");
inline const QString kNotaDuplicada = QStringLiteral(
    "Já Existe uma Nota Fiscal de Mesma Numeração Lançada do Mesmo Fornecedor Para a Esta Loja.");
inline const QString kNotaSemItens = QStringLiteral("Nota sem itens: não há o que lançar no estoque.");
inline const QString kErroReplica = QStringLiteral("Houve um Erro ao Replicar Nota. Tente Novamente");
inline const QString kReplicaSoFinalizada = QStringLiteral("Só uma nota finalizada pode ser replicada.");
} // namespace textos

// quantity x unit price, at 3 decimals.
tramel::Decimal totalItem(const tramel::Decimal &quantidade, const tramel::Decimal &unitario);
// quantity x unit price x rate / 100, at 3 decimals (the item's ICMS and IPI).
tramel::Decimal valorAliquota(const tramel::Decimal &quantidade, const tramel::Decimal &unitario,
                              const tramel::Decimal &aliquota);

struct TotaisNota {
    tramel::Decimal produtos, ipi, icms, descontos, outros, total;
    int itens = 0;
};
// The invoice's figures from its items: products = sum of quantity x unit
// price; total = products + other charges + IPI - discounts. An invoice
// without items has zeros.
TotaisNota calculaTotais(tramel::dataset::Instrucoes &t, qint64 idEntrada);
// Writes them into the header (base = products; ALIQ_ICMS = `aliquotaIcms`,
// the rate of the item last entered) in one transaction.
tramel::dataset::Resultado recalculaTotais(const QString &conexao, qint64 idEntrada,
                                           const tramel::Decimal &aliquotaIcms);

// Another invoice (than idAtual, 0 for a new one) with this number, supplier
// and store.
bool notaDuplicada(const QString &conexao, const QString &numero, qint64 fornecedor, qint64 loja, qint64 idAtual,
                   QString *erro = nullptr);

// The product an item's code names: by CODIGO, else REFERENCIA, else
// CD_BARRA.
struct ProdutoEntrada {
    qint64 numero = 0, grupo = 0;
    QString codigo, descricao, unidade, referencia;
};
std::optional<ProdutoEntrada> localizaProduto(const QString &conexao, const QString &codigo);

// The next item number of an invoice (highest + 1).
int proximoItem(const QString &conexao, qint64 idEntrada);

// Deletes the invoice and its items in one transaction; refused for a
// finalized invoice.
tramel::dataset::Resultado excluiNota(const QString &conexao, qint64 idEntrada);

// Posts the invoice into stock and marks it finalized (see above). Refused
// (nothing written) when it is finalized already, has no items or is gone.
tramel::dataset::Resultado finaliza(const QString &conexao, qint64 idEntrada);

// Copies a finalized invoice and its items to another store (an open copy
// there). Refused for an open invoice, the source store itself and a store
// that already holds the invoice; the message is kErroReplica with the
// reason after a line break.
tramel::dataset::Resultado replica(const QString &conexao, qint64 idEntrada, qint64 lojaDestino);

} // namespace tramel::stock
