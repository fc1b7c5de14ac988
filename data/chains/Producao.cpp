// Chains of the yarn invoices and their items, and the field list of the
// payable-title lists that the note and instalment windows keep.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Declares the open yarn invoices and their items and links the items by ID_PRODUCAO. After both
// declarations it records the command text of both datasets under a property.
void TDM::declareProducaoChains()
{
    // Four-decimal pattern, used only for the invoice quantity QUANT.
    const QString kg4 = QStringLiteral("###,###0.0000");
    // Three-decimal pattern shared by the five money columns of the header; VL_TOTAL_NF and
    // VL_ACUMULADO carry it but have no label.
    const QString dinheiro3 = QStringLiteral("###,###0.000");

    // Open yarn invoices only: a finalized note leaves this list.
    Chain c = declare(
        QStringLiteral("Producao"),
        QStringLiteral("SELECT P.ID_PRODUCAO, P.ID_FORNCEDOR, P.ID_CLIENTE, P.DT_EMISSAO, P.NR_NOTA_FISCAL, P.QUANT, "
                       "P.STATUS, P.VL_NOTA, P.VL_POR_FORA, P.VL_TOTAL, P.ID_FORN_REM, P.NR_NF_REMESSA, "
                       "P.VL_TOTAL_NF, P.VL_ACUMULADO, F.NOME AS FORNECEDOR, C.R_SOCIAL AS CLIENTE, "
                       "FF.NOME AS MALHARIA "
                       "FROM TB_PRODUCAO P "
                       "JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR) "
                       "JOIN TB_FORNECEDOR FF ON (FF.ID_FORNECEDOR = P.ID_FORN_REM) "
                       "JOIN TB_CLIENTE C ON (C.ID_CLIENTE = P.ID_CLIENTE) "
                       "WHERE P.status='A' "
                       "ORDER BY P.ID_PRODUCAO"),
        {integer("ID_PRODUCAO").key().label("Código"), integer("ID_FORNCEDOR").label("Código Forn"),
         integer("ID_CLIENTE").label("Código Cliente"), date("DT_EMISSAO").mask("##/##/####").label("Data Emissão"),
         integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"), numeric("QUANT", 18, 4).format(kg4).label("Quant NF"),
         fixedChar("STATUS", 1).label("Status"), numeric("VL_NOTA", 18, 3).format(dinheiro3).label("Vl. Nota Fiscal"),
         numeric("VL_POR_FORA", 18, 3).format(dinheiro3).label("Vl. Complementar"),
         numeric("VL_TOTAL", 18, 3).format(dinheiro3).label("Vl. Total"), integer("ID_FORN_REM").label("Cód.Malharia"),
         integer("NR_NF_REMESSA").label("Nº NF Remessa"), numeric("VL_TOTAL_NF", 18, 3).format(dinheiro3),
         numeric("VL_ACUMULADO", 18, 3).format(dinheiro3),
         string("FORNECEDOR", 50).joined().label("Fornecedor"), string("CLIENTE", 50).joined().label("Cliente"),
         string("MALHARIA", 50).joined().label("Malharia")},
        {.tableName = QStringLiteral("TB_PRODUCAO")});
    // The supplier, the remessa supplier (alias FF) and the client are inner joins. An open note
    // whose ID_FORNCEDOR, ID_FORN_REM or ID_CLIENTE matches no row is therefore not listed. The
    // field is named ID_FORNCEDOR to match the column as the query selects it.
    TRAMEL_ASSIGN(Producao, c)

    c = declare(QStringLiteral("ItemProducao"),
                QStringLiteral("SELECT IP.ID_ITEM_PRODUCAO, IP.ID_PRODUCAO, IP.ID_MATERIA_PRIMA, IP.QUANT_FATURADO, "
                               "IP.VL_UNIT, IP.VL_TOTAL, IP.VL_UNIT_REAL, IP.VL_TOTAL_REAL, IP.QUANT_PROD, "
                               "MP.NOME_MATERIA "
                               "FROM TB_ITEM_PRODUCAO IP "
                               "LEFT OUTER JOIN TB_MATERIA_PRIMA MP ON (MP.ID_MATERIA = IP.ID_MATERIA_PRIMA) "
                               "WHERE IP.ID_PRODUCAO = :ID_PRODUCAO ORDER BY IP.ID_ITEM_PRODUCAO"),
                {integer("ID_ITEM_PRODUCAO").key().label("Item"), integer("ID_PRODUCAO").label("Nota"),
                 integer("ID_MATERIA_PRIMA").label("Cód. Mat-Prima"), kilos("QUANT_FATURADO").label("Quant"),
                 money("VL_UNIT").label("Vl. Unit"), money("VL_TOTAL").label("Vl. Total"),
                 money("VL_UNIT_REAL").label("Vl. Unit Real"), money("VL_TOTAL_REAL").label("Vl. Total Real"),
                 // Kept by the database as knitting and break items consume the yarn.
                 kilos("QUANT_PROD").notInUpdate().notInWhere().label("Quant Prod"),
                 string("NOME_MATERIA", 30).joined().label("Matéria-Prima")},
                {.tableName = QStringLiteral("TB_ITEM_PRODUCAO")});
    // Items follow the current invoice through :ID_PRODUCAO. The raw-material name comes by outer
    // join, so an item with an unknown material keeps a null NOME_MATERIA.
    TRAMEL_ASSIGN(ItemProducao, c)
    cdsItemProducao->setMasterSource(dsProducao, {QStringLiteral("ID_PRODUCAO")});

    // Each of the two datasets keeps, under the property tramelSelectPadrao, the command text it
    // has right after declaration, so the declared SQL can still be read back after commandText is
    // set to something else.
    for (ClientDataSet *x : {cdsProducao, cdsItemProducao})
        x->setProperty("tramelSelectPadrao", x->commandText());
}

// Builds the payable-title query from fixed joins, an optional join on TB_PRODUCAO, the caller's
// condicoes and a fixed ORDER BY. condicoes is appended as given after a trailing space, so it
// must be empty or start with a clause such as WHERE, and with comProducao false it cannot name
// alias P. Example: (true, "WHERE CP.STATUS = 'A'") ends in JOIN TB_LOJAS L ON (L.ID_LOJA =
// CP.ID_LOJA) WHERE CP.STATUS = 'A' ORDER BY CP.DT_VENCIMENTO, CP.ID_CONTAS_PAGAR.
QString TDM::selectContasPagar(bool comProducao, const QString &condicoes)
{
    // All joins here are inner, so a title is returned only when its plan, client, supplier and
    // remessa supplier ids each match a row. FR is a second alias on TB_FORNECEDOR, used for the
    // remessa supplier.
    QString sql = QStringLiteral(
        "SELECT CP.ID_CONTAS_PAGAR, CP.ID_PRODUCAO, CP.ID_CLIENTE, CP.ID_PLANO_PAGAMENTO, CP.ID_USUARIO, CP.ID_LOJA, "
        "CP.ID_FORNECEDOR, CP.ID_FORN_REM, CP.DT_EMISSAO, CP.DT_VENCIMENTO, CP.DT_PAGAMENTO, CP.QT_DIAS, "
        "CP.QT_DIAS_ATRAZO, CP.QT_PARCELA, CP.NR_DOC, CP.VL_COMPRA, CP.VL_PARCELA, CP.NR_PARCELA, CP.STATUS, "
        "CP.NR_NOTA_FISCAL, CP.NR_NF_REMESSA, CP.TP_MOV, CP.ORIGEM, PP.DESCRICAO_PAGAMENTO, "
        "C.R_SOCIAL AS CLIENTE, F.NOME AS FORNECEDOR, FR.NOME AS FORN_REMESSA, U.NOME_USUARIO, "
        "L.R_SOCIAL AS EMPRESA "
        "FROM TB_CONTAS_PAGAR CP "
        "JOIN TB_PLANO_PAGAMENTO PP ON (PP.ID_PLANO_PAGAMENTO = CP.ID_PLANO_PAGAMENTO) "
        "JOIN TB_CLIENTE C ON (C.ID_CLIENTE = CP.ID_CLIENTE) "
        "JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = CP.ID_FORNECEDOR) "
        "JOIN TB_FORNECEDOR FR ON (FR.ID_FORNECEDOR = CP.ID_FORN_REM) ");
    // This inner join drops titles whose ID_PRODUCAO is null or matches no invoice. P adds no
    // column to the select list, so the field list below fits both forms of the query.
    if (comProducao)
        sql += QStringLiteral("JOIN TB_PRODUCAO P ON (P.ID_PRODUCAO = CP.ID_PRODUCAO) ");
    sql += QStringLiteral("JOIN TB_USUARIO U ON (U.ID_USUARIO = CP.ID_USUARIO) "
                          "JOIN TB_LOJAS L ON (L.ID_LOJA = CP.ID_LOJA) ");
    sql += condicoes;
    // Ordered by due date first, then by id, so titles due on the same day come out in a fixed
    // order.
    sql += QStringLiteral(" ORDER BY CP.DT_VENCIMENTO, CP.ID_CONTAS_PAGAR");
    return sql;
}

// Returns the field definitions in the same order as the columns of selectContasPagar.
// formatoValor is applied only to VL_COMPRA and VL_PARCELA, and the five names selected from
// joined tables are marked joined. It returns only FieldDefs and sets no options such as a table
// name.
FieldDefs TDM::camposContasPagar(const QString &formatoValor)
{
    return {integer("ID_CONTAS_PAGAR").key().label("Código"), integer("ID_PRODUCAO"), integer("ID_CLIENTE"),
            integer("ID_PLANO_PAGAMENTO"), integer("ID_USUARIO"), integer("ID_LOJA"), integer("ID_FORNECEDOR"),
            integer("ID_FORN_REM"), date("DT_EMISSAO").mask("##/##/####").label("Data Emissão"),
            date("DT_VENCIMENTO").mask("##/##/####").label("Data Vencimento"),
            date("DT_PAGAMENTO").mask("##/##/####").label("Data Pagamento"), integer("QT_DIAS").label("Qt Dias"),
            integer("QT_DIAS_ATRAZO"), integer("QT_PARCELA").label("Qt Parc"), string("NR_DOC", 15).label("Nº Doc"),
            numeric("VL_COMPRA", 18, 2).format(formatoValor).label("Vl Compra"),
            numeric("VL_PARCELA", 18, 2).format(formatoValor).label("Vl Parcela"),
            string("NR_PARCELA", 10).label("Nº Parcela"), fixedChar("STATUS", 1), integer("NR_NOTA_FISCAL"),
            integer("NR_NF_REMESSA"), fixedChar("TP_MOV", 1), string("ORIGEM", 20),
            string("DESCRICAO_PAGAMENTO", 40).joined().label("Forma Pagamento"),
            string("CLIENTE", 50).joined(), string("FORNECEDOR", 50).joined(), string("FORN_REMESSA", 50).joined(),
            string("NOME_USUARIO", 30).joined(), string("EMPRESA", 35).joined()};
}
