#pragma once
// PRODUTOS.TXT, the product exchange file of the point-of-sale program: one
// fixed-width record of 657 bytes per product in cp1252, ended by CR LF,
// written into the folder of the EXPORTA setting like CLIENTE.TXT.
//
// Numbers are carried without separators: the sale price in thousandths in
// 12 digits, the rate in hundredths in 4, the store stock in thousandths in
// 12, the IPI and COFINS situations as numbers in 6 (all zero-padded on the
// left). Text fields are padded with spaces on the right or cut.

#include <QByteArray>
#include <QString>

#include "platform/core/Decimal.h"
#include "platform/text/FixedWidth.h"

namespace tramel::dataset { class ClientDataSet; }

namespace tramel::registrations {

inline const QString kArquivoProdutos = QStringLiteral("PRODUTOS.TXT");
inline constexpr int kLarguraProduto = 657;

struct ProdutoLojavel {
    QString codigo, cdBarra, descricao, unidade;
    Decimal vendaAtacado;   // VL_VENDA_ATAC
    QString tipoAliquota;   // TIPO_ALIQ
    Decimal aliquota;       // ALIQUOTA
    QString grupo;          // ID_GRUPO_PRODUTO as text
    QString ncm;
    QString codIpi, codCofins;
    Decimal estoqueLoja;    // TB_ESTOQUE_LOJA of the seat's store
    QString balanca;
};

// One record followed by CR LF (kLarguraProduto + 2 bytes).
QByteArray linhaProduto(const ProdutoLojavel &p);

// The current product of a product dataset, with its stock in the store
// `loja` read on `conexao`.
ProdutoLojavel produtoAtual(tramel::dataset::ClientDataSet *cds, const QString &conexao, int loja);

// The file with the current product only / with every product of the
// dataset, first to last (the dataset is left on its last record), for the
// seat's store (DM->LOJA, 1 when unset).
tramel::text::WriteResult exportaProdutoAtual(tramel::dataset::ClientDataSet *cds, const QString &exporta);
tramel::text::WriteResult exportaTodosProdutos(tramel::dataset::ClientDataSet *cds, const QString &exporta);

} // namespace tramel::registrations
