// Chains of the products and their alternative bar codes.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Declares the product chain and the alternative bar-code chain, then links bar codes to the
// product by both of its key fields.
void TDM::declareProdutoChains()
{
    // Three-decimal pattern for the two sale prices, which are declared as numeric with scale 2.
    const QString venda = QStringLiteral("###,###0.000");
    // Two-decimal pattern for the rate columns, all of which are declared as numeric(9, 2).
    const QString taxa = QStringLiteral("###,###0.00");
    // Every join is outer, so a product appears even when its group, supplier, CST, CSOSN, origin,
    // NCM, situation or CFOP code has no match. The concatenated columns then come out null, since
    // SQL || with a null operand yields null. The 261 in the three CASTs is 3 + 3 + 255: a
    // three-character COD_SIT, the ' - ' separator and a 255-character description, matching how
    // the situation fields are declared in Referencia.
    Chain c = declare(
        QStringLiteral("Produto"),
        QStringLiteral(
            "SELECT P.ID_PRODUTO, P.ID_GRUPO_PRODUTO, P.ID_FORNECEDOR, P.ID_ORIGEM_PRODUTO, P.ID_NCM, P.CFOP_BA, "
            "P.CFOP_OUTROS, P.COD_CST, P.DESCRICAO, P.UNIDADE, P.EMBALGEM, P.CD_BARRA, P.REFERENCIA, P.CODIGO, "
            "P.ESTOQUE, P.ESTOQ_MIN, P.ESTOQUE_1, P.VL_CUSTO, P.VL_VENDA_ATAC, P.VL_VENDA_VARE, P.VL_MARGEM, "
            "P.VL_VENDA_NF, P.DT_ULT_COMPRA, P.DT_ULT_VENDA, P.VL_DESC_MAX, P.BALANCA, P.ST, P.NCM, P.EXPORTADO, "
            "P.ALIQUOTA, P.ALIQUOTA_OUTROS, P.TIPO_ALIQ, P.COD_COFINS, P.COD_TRIBUTARIO, P.COD_IPI, P.ALIQUOTA_PIS, "
            "P.ALIQUOTA_IPI, P.ALIQUOTA_COFINS, P.MVA, P.MVA_OUTROS, P.COD_CSOSN, P.ATIVO, "
            "CAST(ST.COD_SIT || ' - ' || ST.DESCRICAO AS VARCHAR(261)) AS SIT_TRIBUTARIA, "
            "CAST(SC.COD_SIT || ' - ' || SC.DESCRICAO AS VARCHAR(261)) AS SIT_COFINS, "
            "CAST(SI.COD_SIT || ' - ' || SI.DESCRICAO AS VARCHAR(261)) AS SIT_IPI, "
            "G.DESCRICAO AS GRUPO, F.NOME AS FORNECEDOR, CS.DESC_CST, O.DESCRICAO AS ORIGEM_PRODUTO, "
            "CN.DESC_CSOSN, N.DESCRICAO AS DESC_NCM, "
            "CAST(CD.CFCOD || '-' || CD.CFNOME AS VARCHAR(512)) AS CFOP_DENTRO_ESTADO, "
            "CAST(CF.CFCOD || '-' || CF.CFNOME AS VARCHAR(512)) AS CFOP_FORA_ESTADO "
            "FROM TB_PRODUTO P "
            "LEFT OUTER JOIN TB_GRUPO_PRODUTO G ON (G.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO) "
            "LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNECEDOR) "
            "LEFT OUTER JOIN TB_CST CS ON (CS.COD_CST = P.COD_CST) "
            "LEFT OUTER JOIN TB_CSOSN CN ON (CN.COD_CSOSN = P.COD_CSOSN) "
            "LEFT OUTER JOIN TB_ORIGEM_PRODUTO O ON (O.ID_ORIGEM_PRODUTO = P.ID_ORIGEM_PRODUTO) "
            "LEFT OUTER JOIN TB_ALIQ_IBPT N ON (N.ID_NCM = P.ID_NCM) "
            "LEFT OUTER JOIN TB_SIT_TRIBUTARIA ST ON (ST.COD_SIT = P.COD_TRIBUTARIO) "
            "LEFT OUTER JOIN TB_SIT_COFINS SC ON (SC.COD_SIT = P.COD_COFINS) "
            "LEFT OUTER JOIN TB_SIT_IPI SI ON (SI.COD_SIT = P.COD_IPI) "
            "LEFT OUTER JOIN TB_CFOP CD ON (CD.CFCOD = P.CFOP_BA) "
            "LEFT OUTER JOIN TB_CFOP CF ON (CF.CFCOD = P.CFOP_OUTROS) "
            "ORDER BY P.ID_GRUPO_PRODUTO, P.ID_PRODUTO"),
        {integer("ID_PRODUTO").key().requiredField().label("Cód.Produto"),
         integer("ID_GRUPO_PRODUTO").key().requiredField().label("Grupo"),
         integer("ID_FORNECEDOR").label("Cód.For"),
         integer("ID_ORIGEM_PRODUTO").label("Origem da Mercadoria"),
         integer("ID_NCM"),
         integer("CFOP_BA").label("CFOP Dentro do Estado"),
         integer("CFOP_OUTROS").label("CFOP Fora do Estado"),
         string("COD_CST", 3).label("CST"),
         string("DESCRICAO", 50).label("Descrição do Produto"),
         string("UNIDADE", 10).label("Unidade"),
         string("EMBALGEM", 10).label("Embalagem"),
         string("CD_BARRA", 13).label("Cód.Barra"),
         string("REFERENCIA", 20).label("Referência"),
         string("CODIGO", 7).label("Código"),
         kilos("ESTOQUE").label("Estoque"),
         kilos("ESTOQ_MIN").label("Estoque Min"),
         kilos("ESTOQUE_1").label("Estoque 1"),
         money("VL_CUSTO").label("Valor Compra"),
         numeric("VL_VENDA_ATAC", 18, 2).format(venda).label("Vl Venda 1"),
         numeric("VL_VENDA_VARE", 18, 2).format(venda).label("Vl Venda 2"),
         money("VL_MARGEM").label("M. Lucro"),
         money("VL_VENDA_NF").hidden(),
         date("DT_ULT_COMPRA").label("Última Compra").readonly(),
         date("DT_ULT_VENDA").label("Última Venda").readonly(),
         money("VL_DESC_MAX").hidden(),
         string("BALANCA", 1).label("Pesado S/N"),
         string("ST", 3).hidden(),
         string("NCM", 10).label("NCM"),
         string("EXPORTADO", 1).hidden(),
         numeric("ALIQUOTA", 9, 2).format(taxa).label("Aliquota %"),
         numeric("ALIQUOTA_OUTROS", 9, 2).format(taxa).label("Aliquota %"),
         string("TIPO_ALIQ", 1).label("Tipo Aliquota"),
         string("COD_COFINS", 3),
         string("COD_TRIBUTARIO", 3),
         string("COD_IPI", 3),
         numeric("ALIQUOTA_PIS", 9, 2).format(taxa).label("% Aliq Pis"),
         numeric("ALIQUOTA_IPI", 9, 2).format(taxa).label("% IPI"),
         numeric("ALIQUOTA_COFINS", 9, 2).format(taxa).label("% Aliq Cofins"),
         money("MVA").label("MVA"),
         money("MVA_OUTROS").label("MVA"),
         string("COD_CSOSN", 3),
         string("ATIVO", 1).label("Ativo S/N"),
         string("SIT_TRIBUTARIA", 261).joined(),
         string("SIT_COFINS", 261).joined(),
         string("SIT_IPI", 261).joined(),
         string("GRUPO", 30).joined().label("Grupo"),
         string("FORNECEDOR", 50).joined().label("Fornecedor"),
         string("DESC_CST", 255).joined(),
         string("ORIGEM_PRODUTO", 255).joined(),
         string("DESC_CSOSN", 255).joined(),
         string("DESC_NCM", 500).joined().label("Descrição NCM"),
         string("CFOP_DENTRO_ESTADO", 512).joined(),
         string("CFOP_FORA_ESTADO", 512).joined()},
        {.tableName = QStringLiteral("TB_PRODUTO"), .updateMode = UpdateMode::WhereKeyOnly});
    // ID_PRODUTO and ID_GRUPO_PRODUTO are both marked key, so a product is identified by the pair.
    // This chain and Barras are the only ones in these files declared with
    // UpdateMode::WhereKeyOnly.
    TRAMEL_ASSIGN(Produto, c)

    c = declare(QStringLiteral("Barras"),
                QStringLiteral("SELECT B.CODBARRAS, B.ID_PRODUTO, B.ID_GRUPO_PRODUTO, B.CODPRODUTO, B.DESC_ACRES, "
                               "B.PORCENTAGEM, B.QTDEMBALAGEM FROM TB_BARRAS B "
                               "WHERE B.ID_PRODUTO = :ID_PRODUTO AND B.ID_GRUPO_PRODUTO = :ID_GRUPO_PRODUTO "
                               "ORDER BY B.CODBARRAS"),
                {fixedChar("CODBARRAS", 20).key().requiredField().label("Cód.Barra Alternativo"),
                 integer("ID_PRODUTO").requiredField().label("Cód.Produto"),
                 integer("ID_GRUPO_PRODUTO").requiredField().label("Grupo"),
                 string("CODPRODUTO", 7).label("Referência"),
                 fixedChar("DESC_ACRES", 1).requiredField().label("D/A"),
                 money("PORCENTAGEM").requiredField().label("%"),
                 money("QTDEMBALAGEM").requiredField().label("Qtd.Embalagem")},
                {.tableName = QStringLiteral("TB_BARRAS"), .updateMode = UpdateMode::WhereKeyOnly});
    // The bar-code query filters on both :ID_PRODUTO and :ID_GRUPO_PRODUTO, and the link passes
    // the product's two fields of those names; e.g. product 40 in group 3 lists only codes stored
    // with ID_PRODUTO 40 and ID_GRUPO_PRODUTO 3. CODBARRAS alone is the key here, while the two
    // product ids are required but not key.
    TRAMEL_ASSIGN(Barras, c)
    cdsBarras->setMasterSource(dsProduto, {QStringLiteral("ID_PRODUTO"), QStringLiteral("ID_GRUPO_PRODUTO")});
}
