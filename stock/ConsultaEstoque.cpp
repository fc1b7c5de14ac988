/*
 * Builds the stock lookup's select and its field list. The lookup dialog hands both to makeChain,
 * binds :TEXTO to the typed text and reopens the dataset on each search.
 */
#include "stock/ConsultaEstoque.h"

namespace tramel::stock {

using namespace tramel::dataset::fd;

QString sqlConsultaEstoque()
{
    // Sums every purchase-invoice item of this product, matched on both the group key and the
    // product key. The subquery is pasted twice, as ENTRADA and inside SAIDAS, so both are NULL
    // when no item exists. Example: items of 10 and 5 with stock 12 give ENTRADA 15 and SAIDAS 3.
    const QString entradas = QStringLiteral(
        "(SELECT SUM(N.QUANTIDADE) FROM TB_ITEM_ENTRADA_NF N "
        "WHERE N.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO AND N.ID_PRODUTO = P.ID_PRODUTO)");
    // TOTAL is stock times cost, cast to two decimals. :TEXTO is cast to VARCHAR(50), the same
    // length the search box allows.
    return QStringLiteral("SELECT GP.DESCRICAO AS GRUPO, P.CODIGO, P.CD_BARRA, P.DESCRICAO, P.UNIDADE, P.EMBALGEM, "
                          "P.ESTOQUE, P.VL_CUSTO, %1 AS ENTRADA, %1 - P.ESTOQUE AS SAIDAS, "
                          "CAST(P.ESTOQUE * P.VL_CUSTO AS NUMERIC(18,2)) AS TOTAL, P.ID_PRODUTO, P.ID_GRUPO_PRODUTO "
                          "FROM TB_PRODUTO P "
                          "LEFT OUTER JOIN TB_GRUPO_PRODUTO GP ON (GP.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO) "
                          "WHERE P.DESCRICAO STARTING WITH CAST(:TEXTO AS VARCHAR(50)) ORDER BY P.DESCRICAO")
        .arg(entradas);
}

// The two keys are marked key and hidden, so they identify the row without being shown; kilos and
// money give quantities and amounts their formats.
tramel::dataset::FieldDefs camposConsultaEstoque()
{
    return {string("GRUPO", 30).label("Grupo"),
            string("CODIGO", 7).label("Código"),
            string("CD_BARRA", 13).label("Cód.Barra"),
            string("DESCRICAO", 50).label("Descrição"),
            string("UNIDADE", 10).label("Unidade"),
            string("EMBALGEM", 10).label("Embalagem"),
            kilos("ESTOQUE").label("Estoque"),
            money("VL_CUSTO").label("Vl.Custo"),
            kilos("ENTRADA").label("Entradas"),
            kilos("SAIDAS").label("Saidas"),
            money("TOTAL").label("Total (R$)"),
            integer("ID_PRODUTO").key().hidden(),
            integer("ID_GRUPO_PRODUTO").key().hidden()};
}

} // namespace tramel::stock
