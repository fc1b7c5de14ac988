// Chains of the purchase invoices and their items.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Declares the purchase invoice chain first and its item chain second, because the item chain is
// tied to dsEntradaNF as its master right after being assigned. Both name their table and use
// UpdateMode::WhereKeyOnly.
void TDM::declareEstoqueChains()
{
    // Three-decimal display, used only for the items' QUANTIDADE.
    const QString v3 = QStringLiteral("###,###0.000");
    // Two-decimal display, used for every value column of both chains even though each is declared
    // with scale 3, so a third decimal can be stored but is not shown.
    const QString v2 = QStringLiteral("###,###0.00");
    // Builds a numeric(18, 3) field shown with v2, capturing v2 by reference. Only the header's
    // nine value columns use it; the item chain writes out the same shape field by field.
    auto valor = [&](const char *n) { return numeric(QString::fromLatin1(n), 18, 3).format(v2); };
    // Every join is outer, so an invoice with no supplier, CFOP or store is still listed, with
    // empty joined fields. The municipality is reached through the supplier's CODIGO_MUNIC, so
    // CIDADE and UF_1 describe the supplier, not the invoice's own UF. CNPJ_1 and UF_1 keep the
    // supplier's columns apart from the invoice's CNPJ and UF, and CFNOME is cast to VARCHAR(500)
    // to match the 500-wide DES_CFOP field. Rows come by receipt date, then by id.
    Chain c = declare(
        QStringLiteral("EntradaNF"),
        QStringLiteral(
            "SELECT E.ID_ENTRADA_NF, E.ID_FORNECEDOR, E.ID_LOJA, E.TIPO, E.CNPJ, E.INSC, E.DATA_EMI, E.DATA_REC, E.UF, "
            "E.MODELO, E.SERIE, E.NUM_NOTA, E.CFOP, E.EMITENTE, E.SITUACAO, E.EXPORTADO, E.VALOR_PRODUTOS, E.VALOR_IPI, "
            "E.VALOR_ICMS, E.BASE_CALCULO_ICMS, E.ALIQ_ICMS, E.VALOR_DESCONTO, E.OUTROS_VALORES, "
            "E.VALOR_ISENT_N_TRIBUTADO, E.VALOR_TOTAL, F.NOME, F.CNPJ AS CNPJ_1, F.INS_EST, F.CODIGO_MUNIC, "
            "M.UF AS UF_1, M.NOME AS CIDADE, CAST(C.CFNOME AS VARCHAR(500)) AS DES_CFOP, L.R_SOCIAL AS R_SOCIAL_LOJA, "
            "L.FANTASIA AS FANTASIA_LOJA, L.CNPJ AS CNPJ_LOJA "
            "FROM TB_ENTRADA_NF E "
            "LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = E.ID_FORNECEDOR) "
            "LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) "
            "LEFT OUTER JOIN TB_CFOP C ON (C.CFCOD = E.CFOP) "
            "LEFT OUTER JOIN TB_LOJAS L ON (L.ID_LOJA = E.ID_LOJA) "
            "ORDER BY E.DATA_REC, E.ID_ENTRADA_NF"),
        {integer("ID_ENTRADA_NF").key().requiredField().label("Código"),
         integer("ID_FORNECEDOR").label("Cód.Forn"),
         integer("ID_LOJA").label("CódigoLoja"),
         string("TIPO", 2),
         string("CNPJ", 14),
         string("INSC", 14),
         date("DATA_EMI").label("Data Emissão").mask("##/##/####"),
         date("DATA_REC").label("Data Recebmto").mask("##/##/####"),
         string("UF", 2).label("UF"),
         string("MODELO", 2).label("Modelo"),
         string("SERIE", 3).label("Série"),
         string("NUM_NOTA", 20).label("Nº Nota"),
         string("CFOP", 4).label("CFOP"),
         string("EMITENTE", 1).label("Emitente"),
         string("SITUACAO", 1).label("Situação"),
         string("EXPORTADO", 1).hidden(),
         valor("VALOR_PRODUTOS").label("Vl.Produtos"),
         valor("VALOR_IPI").label("Vl.IPI"),
         valor("VALOR_ICMS").label("Vl.ICMS"),
         valor("BASE_CALCULO_ICMS").label("Base Cálculo"),
         valor("ALIQ_ICMS").label("Aliq.ICMS"),
         valor("VALOR_DESCONTO").label("Descontos"),
         valor("OUTROS_VALORES").label("Outros Valores"),
         valor("VALOR_ISENT_N_TRIBUTADO").label("Isento/Não Tributado"),
         valor("VALOR_TOTAL").label("Total Nota"),
         string("NOME", 50).joined().label("Fornecedor"),
         string("CNPJ_1", 18).joined().label("CNPJ"),
         string("INS_EST", 20).joined().label("Insc.Est"),
         string("CODIGO_MUNIC", 7).joined(),
         string("UF_1", 2).joined().label("UF"),
         string("CIDADE", 35).joined().label("Cidade"),
         string("DES_CFOP", 500).joined().label("Natureza da Operação"),
         string("R_SOCIAL_LOJA", 35).joined().label("Loja"),
         string("FANTASIA_LOJA", 35).joined(),
         string("CNPJ_LOJA", 18).joined()},
        {.tableName = QStringLiteral("TB_ENTRADA_NF"), .updateMode = UpdateMode::WhereKeyOnly});
    TRAMEL_ASSIGN(EntradaNF, c)

    c = declare(
        QStringLiteral("ItemEntrada"),
        QStringLiteral(
            "SELECT I.ID_ITEM_ENTRADA_NF, I.ID_ENTRADA_NF, I.ID_FORNECEDOR, I.ITEM, I.TIPO, I.CNPJ, I.MODELO, I.SERIE, "
            "I.NUM_NOTA, I.CFOP, I.CST, I.CODIGO_PRODUTO, I.ID_PRODUTO, I.ID_GRUPO_PRODUTO, I.QUANTIDADE, I.VALOR_UNI, "
            "I.VALOR_TOTAL, I.ALIQ_ICMS, I.ALIQ_IPI, I.BASE_CALC_ICMS, I.BASE_CALC_ICMS_SUBS, I.VALOR_IPI, I.VALOR_DESC, "
            "P.CODIGO, P.DESCRICAO, P.UNIDADE, E.CFOP AS CFOP_NOTA "
            "FROM TB_ITEM_ENTRADA_NF I "
            "LEFT OUTER JOIN TB_PRODUTO P ON (P.ID_PRODUTO = I.ID_PRODUTO AND P.ID_GRUPO_PRODUTO = I.ID_GRUPO_PRODUTO) "
            "LEFT OUTER JOIN TB_ENTRADA_NF E ON (E.ID_ENTRADA_NF = I.ID_ENTRADA_NF) "
            "WHERE I.ID_ENTRADA_NF = :ID_ENTRADA ORDER BY I.ITEM"),
        {integer("ID_ITEM_ENTRADA_NF").key().requiredField(),
         integer("ID_ENTRADA_NF"),
         integer("ID_FORNECEDOR"),
         integer("ITEM").label("Item"),
         string("TIPO", 2),
         string("CNPJ", 14),
         string("MODELO", 2),
         string("SERIE", 3),
         string("NUM_NOTA", 20),
         string("CFOP", 4),
         string("CST", 3).label("CST"),
         string("CODIGO_PRODUTO", 14).label("Código"),
         integer("ID_PRODUTO"),
         integer("ID_GRUPO_PRODUTO"),
         numeric("QUANTIDADE", 18, 3).format(v3).label("Quant"),
         numeric("VALOR_UNI", 18, 3).format(v2).label("Vl.Unit"),
         numeric("VALOR_TOTAL", 18, 3).format(v2).label("Valor Total"),
         numeric("ALIQ_ICMS", 18, 3).format(v2).label("Aliq Icms"),
         numeric("ALIQ_IPI", 18, 3).format(v2).label("Aliq IPI"),
         numeric("BASE_CALC_ICMS", 18, 3).format(v2).label("Vl.ICMS"),
         numeric("BASE_CALC_ICMS_SUBS", 18, 3).format(v2),
         numeric("VALOR_IPI", 18, 3).format(v2).label("Vl.IPI"),
         numeric("VALOR_DESC", 18, 3).format(v2).label("Desc"),
         string("CODIGO", 7).joined().label("Cód.Produto"),
         string("DESCRICAO", 50).joined().label("Descrição do Produto"),
         string("UNIDADE", 10).joined().label("Unidade"),
         string("CFOP_NOTA", 4).joined().label("CFOP")},
        {.tableName = QStringLiteral("TB_ITEM_ENTRADA_NF"), .updateMode = UpdateMode::WhereKeyOnly});
    // The item SELECT filters on :ID_ENTRADA while the master field is ID_ENTRADA_NF, so the call
    // below passes the master field and the parameter name as separate lists. Products are joined
    // on both ID_PRODUTO and ID_GRUPO_PRODUTO, so an item whose group does not match leaves
    // CODIGO, DESCRICAO and UNIDADE empty. CFOP_NOTA is the header's CFOP, shown beside the item's
    // own CFOP. Rows come in ITEM order.
    TRAMEL_ASSIGN(ItemEntrada, c)
    cdsItemEntrada->setMasterSource(dsEntradaNF, {QStringLiteral("ID_ENTRADA_NF")}, {QStringLiteral("ID_ENTRADA")});
}
