// Chains of the knitting-mill notes and the thread-break notes: both live in
// TB_REMESSA_PRODUCAO (NF_QUEBRA 'N' and 'S') with their items in
// TB_ITEM_REMESSA_PRODUCAO.

#include "data/chains/Remessa.h"

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

namespace {

// Builds the header query shared by both note kinds. joinTinturaria goes between the FF join and
// the client join, and where goes after the client join, before ORDER BY RP.ID_REMESSA. The join
// text must define alias FT, which the select list reads for TITURARIA, and both pieces carry
// their own surrounding spaces. For break notes the query runs JOIN TB_FORNECEDOR FF, LEFT OUTER
// JOIN TB_FORNECEDOR FT, JOIN TB_CLIENTE C, WHERE RP.NF_QUEBRA = 'S', ORDER BY RP.ID_REMESSA.
QString cabecalho(const QString &joinTinturaria, const QString &where)
{
    // In both note kinds, FF (the mill of ID_FOR_REMESSA) and the client are inner joins, while
    // the F supplier is outer.
    return QStringLiteral(" SELECT RP.ID_REMESSA, RP.ID_FOR_REMESSA, RP.STATUS, RP.QUANT_NF, RP.QUANT_FATURADO, "
                          " RP.QUANT_SALDO, RP.ID_CLIENTE, RP.ID_FORNECEDOR, RP.DT_EMISSAO, RP.NR_NOTA_FISCAL, "
                          " RP.VL_NOTA, RP.VL_POR_FORA, RP.VL_TOTAL_NF, RP.ID_FORN_TINT, RP.NR_NF_REMESSA, "
                          " RP.TOTAL_ROLOS, RP.NF_QUEBRA, RP.QT_PROGRAMADO, RP.QT_SALDO_PROGRAMAR, "
                          " C.R_SOCIAL AS CLIENTE, F.NOME AS FORNECEDOR, FF.NOME AS NOME_MALHARIA, FT.NOME AS TITURARIA "
                          " FROM TB_REMESSA_PRODUCAO RP "
                          " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNECEDOR) "
                          " JOIN TB_FORNECEDOR FF ON (FF.ID_FORNECEDOR = RP.ID_FOR_REMESSA) ")
           + joinTinturaria
           + QStringLiteral(" JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE) ") + where
           + QStringLiteral(" ORDER BY RP.ID_REMESSA");
}

// Field list in the same order as the cabecalho columns, used unchanged by both header chains.
FieldDefs camposCabecalho()
{
    const QString kg = QStringLiteral("###,###0.000");
    return {integer("ID_REMESSA").key().requiredField().label("Código"),
            integer("ID_FOR_REMESSA").label("Cód.Malharia"),
            fixedChar("STATUS", 1),
            numeric("QUANT_NF", 18, 3).format(kg),
            numeric("QUANT_FATURADO", 18, 3).format(kg),
            numeric("QUANT_SALDO", 18, 3).format(kg),
            integer("ID_CLIENTE").label("Cód.Cliente"),
            integer("ID_FORNECEDOR"),
            date("DT_EMISSAO").mask(QStringLiteral("##/##/####")).label("Data Emissão"),
            integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"),
            money("VL_NOTA").label("Vl. Nota Fiscal"),
            money("VL_POR_FORA").label("Vl. Complementar"),
            money("VL_TOTAL_NF").label("Vl. Total"),
            integer("ID_FORN_TINT").label("Cód.Tint"),
            integer("NR_NF_REMESSA").label("Nº NF Remessa"),
            integer("TOTAL_ROLOS").label("Total Rolos"),
            fixedChar("NF_QUEBRA", 1),
            // Kept by programming and by the database: never written here.
            integer("QT_PROGRAMADO").notInUpdate().notInWhere(),
            integer("QT_SALDO_PROGRAMAR").notInUpdate().notInWhere(),
            string("CLIENTE", 50).joined().label("Nomde do Cliente"),
            string("FORNECEDOR", 50).joined().label("Fornecedor"),
            string("NOME_MALHARIA", 50).joined().label("Nomde da Malharia"),
            string("TITURARIA", 50).joined().label("Nome Tinturaria")};
}

// Item query shared by ItemRemessa and ItemQuebra. Every join is outer, and :ID_REMESSA is the
// parameter that the links below fill from the header's field of that name.
const QString kItens = QStringLiteral(
    "SELECT IR.ID_ITEM_REMESSA, IR.ID_REMESSA, IR.ID_ARTIGO, IR.QUANT_FATURADO, IR.VL_UNIT, IR.VL_TOTAL, "
    "IR.ID_CLIENTE, IR.ID_FORNECEDOR, IR.ID_MATERIA, IR.ID_FORN_MALHARIA, IR.NR_NOTA_FISCAL, IR.NR_NF_REMESSA, "
    "IR.ID_PRODUCAO, IR.VL_UNIT_REAL, IR.VL_TOTAL_REAL, IR.QT_ROLOS, "
    "A.NOME_ARTIGO, C.R_SOCIAL, F.NOME AS FORNECEDOR, FM.NOME AS MALHARIA, M.NOME_MATERIA "
    "FROM TB_ITEM_REMESSA_PRODUCAO IR "
    "LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IR.ID_ARTIGO) "
    "LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = IR.ID_CLIENTE) "
    "LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = IR.ID_FORNECEDOR) "
    "LEFT OUTER JOIN TB_FORNECEDOR FM ON (FM.ID_FORNECEDOR = IR.ID_FORN_MALHARIA) "
    "LEFT OUTER JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = IR.ID_MATERIA) "
    "WHERE IR.ID_REMESSA = :ID_REMESSA ORDER BY IR.ID_ITEM_REMESSA");

// Fields for kItens in column order. Quantities are shown with three decimals and values with two,
// though they are stored with scales 4 and 3.
FieldDefs camposItens()
{
    const QString kg = QStringLiteral("###,###0.000");
    const QString vl = QStringLiteral("###,###0.00");
    return {integer("ID_ITEM_REMESSA").key().requiredField().label("Item"),
            integer("ID_REMESSA"),
            integer("ID_ARTIGO").label("Cód.Artigo"),
            numeric("QUANT_FATURADO", 18, 4).format(kg).label("Quant Fat"),
            numeric("VL_UNIT", 18, 3).format(vl).label("Vl.Unit"),
            numeric("VL_TOTAL", 18, 3).format(vl).label("Vl. Total"),
            integer("ID_CLIENTE"),
            integer("ID_FORNECEDOR"),
            integer("ID_MATERIA").label("Cód. Matéria"),
            integer("ID_FORN_MALHARIA"),
            integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"),
            integer("NR_NF_REMESSA").label("Nº NF Remessa"),
            integer("ID_PRODUCAO"),
            numeric("VL_UNIT_REAL", 18, 3).format(vl),
            numeric("VL_TOTAL_REAL", 18, 3).format(vl),
            integer("QT_ROLOS").label("Qt.Rolos"),
            string("NOME_ARTIGO", 30).joined().label("Nome Artigo"),
            string("R_SOCIAL", 50).joined().label("Cliente"),
            string("FORNECEDOR", 50).joined().label("Fornecedor"),
            string("MALHARIA", 50).joined().label("Malharia"),
            string("NOME_MATERIA", 30).joined().label("Matéria-Prima")};
}

// Shared supplier id read through TinturariaQuebra. It starts at 7, and declaraCadeiasRemessa sets
// it back to 7.
qint64 g_tinturariaQuebra = 7;

} // namespace

qint64 TinturariaQuebra() { return g_tinturariaQuebra; }

// Ids of zero or below fall back to 7: setTinturariaQuebra(0) leaves 7, while
// setTinturariaQuebra(12) stores 12.
void setTinturariaQuebra(qint64 idFornecedor) { g_tinturariaQuebra = idFornecedor > 0 ? idFornecedor : 7; }

// Declares the four note chains through dm's declare and links each item chain to its header by
// ID_REMESSA. The chains are kept in local Chain copies and linked through their cds and ds
// members, without TRAMEL_ASSIGN.
void declaraCadeiasRemessa(TDM *dm)
{
    // Each call resets the stored id, so a value set by setTinturariaQuebra before this call is
    // lost.
    g_tinturariaQuebra = 7;
    // Open knitting notes.
    Chain c = dm->declare(QStringLiteral("RemessaProducao"),
                          cabecalho(QStringLiteral(" JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT) "),
                                QStringLiteral(" WHERE RP.NF_QUEBRA = 'N' AND RP.STATUS = 'A' ")),
                      camposCabecalho(), {.tableName = QStringLiteral("TB_REMESSA_PRODUCAO")});
    // Open knitting notes join FT as an inner join, so a note whose ID_FORN_TINT matches no
    // supplier is left out. The copy keeps the chain once c is reused.
    Chain remessaProducao = c;

    c = dm->declare(QStringLiteral("ItemRemessa"), kItens, camposItens(),
                {.tableName = QStringLiteral("TB_ITEM_REMESSA_PRODUCAO")});
    Chain itemRemessa = c;
    // ItemRemessa and ItemQuebra share SQL and fields; the only thing that tells them apart is the
    // header each is linked to.
    itemRemessa.cds->setMasterSource(remessaProducao.ds, {QStringLiteral("ID_REMESSA")});

    // Break notes, open and finalized; their dye house is a setting that may
    // name no supplier, so it is an outer join.
    c = dm->declare(QStringLiteral("Quebra"),
                cabecalho(QStringLiteral(" LEFT OUTER JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT) "),
                          QStringLiteral(" WHERE RP.NF_QUEBRA = 'S' ")),
                camposCabecalho(), {.tableName = QStringLiteral("TB_REMESSA_PRODUCAO")});
    // Break notes are filtered by NF_QUEBRA alone, so finalized ones stay listed, unlike knitting
    // notes, which also need STATUS = 'A'.
    Chain quebra = c;

    c = dm->declare(QStringLiteral("ItemQuebra"), kItens, camposItens(),
                {.tableName = QStringLiteral("TB_ITEM_REMESSA_PRODUCAO")});
    Chain itemQuebra = c;
    // Break items follow the current break note through ID_REMESSA, the same way knitting items
    // follow their note.
    itemQuebra.cds->setMasterSource(quebra.ds, {QStringLiteral("ID_REMESSA")});
}
