// Chains of the dye-house programming and of the dyeing invoices with their
// return and break notes.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Declares the dye-house chains with each master before its details: PrgProgramacao before
// Itemprg, and Tingimento before ItemTingimento, NotaRetorno and NotaQuebra. The order matters
// because each setMasterSource call reads the ds member of a master that an earlier TRAMEL_ASSIGN
// has already given. Each declare call takes a stem, the SELECT text, the field list and the
// options. Its Chain stays in c only until the next TRAMEL_ASSIGN, after which c is reused for the
// following chain.
void TDM::declareTinturariaChains()
{
    // Display formats shared by the fields below. kg shows three decimals with the grouping comma;
    // besides weights it is given to unit prices (VL_UNIT, VL_UNIT_REAL) and to the Itemprg
    // quantities QT_PRG and SALDO_PRG. din shows two decimals for money, and larg shows two
    // decimals without grouping for LARGURA and GRAMATURA.
    const QString kg = QStringLiteral("###,###0.000");
    const QString din = QStringLiteral("###,###0.00");
    const QString larg = QStringLiteral("###0.00");

    // Open programmings; rows are found by key alone when applied.
    Chain c = declare(
        QStringLiteral("PrgProgramacao"),
        QStringLiteral(" SELECT RP.ID_PRG_TINTURARIA, RP.ID_FOR_TINTURARIA, RP.ID_CLIENTE, RP.STATUS, RP.QT_ROLOS, "
                       "RP.DT_EMISSAO,  RP.NR_NOTA, RP.NR_NOTA_REMESSA, RP.VL_NOTA, RP.NR_NOTA_MALHARIA, RP.ID_REMESSA, "
                       "RP.ID_GRUPO_EMPRESA, RP.ESTAMPADO, RP.TIPO_ESTAMPA, RP.OBS, RP.ID_LOTE, RP.QT_PRG_ROLOS, "
                       "RP.QT_PROGRAMADO, RP.QT_SALDO_PROGRAMAR, RP.ID_TRANSPORTADORA, C.R_SOCIAL AS CLIENTE, "
                       "F.NOME AS TITURARIA, T.NOME_TRANSPORTADORA, C.CODIGO_MUNIC, C.CNPJ_CPF, C.INSC_RG, C.ENDERECO, "
                       "C.COMPLEMENTO, C.NUMERO, C.BAIRRO, M.NOME AS CIDADE, M.UF"
                       " FROM TB_PRG_TINTURARIA RP"
                       " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FOR_TINTURARIA)"
                       " LEFT OUTER JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = RP.ID_TRANSPORTADORA)"
                       " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                       " JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC)"
                       " WHERE RP.status ='A'"),
        {integer("ID_PRG_TINTURARIA").key().requiredField().label("Código"),
         integer("ID_FOR_TINTURARIA").label("Cód.Tinturairia"), integer("ID_CLIENTE").label("Cód.Cliente"),
         fixedChar("STATUS", 1).label("Status"), integer("QT_ROLOS").label("Total Rolos"),
         date("DT_EMISSAO").mask("##/##/####").label("Data Emissão"), integer("NR_NOTA").label("Nº Nota Fiscal"),
         integer("NR_NOTA_REMESSA").label("Nº NF Remessa"),
         numeric("VL_NOTA", 18, 3).format(din).label("Vl. Nota Fiscal"),
         integer("NR_NOTA_MALHARIA").label("Nº NF Malharia"), integer("ID_REMESSA"),
         integer("ID_GRUPO_EMPRESA"), fixedChar("ESTAMPADO", 1).label("Estampado"),
         string("TIPO_ESTAMPA", 50).label("Tipo Estampa"), string("OBS", 200).label("Observação"),
         integer("ID_LOTE").label("Lote"), integer("QT_PRG_ROLOS"), integer("QT_PROGRAMADO"),
         integer("QT_SALDO_PROGRAMAR"), integer("ID_TRANSPORTADORA").label("Cód.Transp"),
         string("CLIENTE", 50).joined().label("Nome Cliente"), string("TITURARIA", 50).joined().label("Tinturaria"),
         string("NOME_TRANSPORTADORA", 80).joined().label("Transportadora"),
         string("CODIGO_MUNIC", 7).joined(), string("CNPJ_CPF", 18).joined(), string("INSC_RG", 14).joined(),
         string("ENDERECO", 50).joined(), string("COMPLEMENTO", 50).joined(), fixedChar("NUMERO", 18).joined(),
         string("BAIRRO", 40).joined(), string("CIDADE", 60).joined(), string("UF", 2).joined()},
        {.tableName = QStringLiteral("TB_PRG_TINTURARIA"), .updateMode = UpdateMode::WhereKeyOnly});
    // PrgProgramacao lists only rows with STATUS 'A'. Supplier and carrier come through LEFT OUTER
    // joins, so TITURARIA and NOME_TRANSPORTADORA may be null. The client and the client's
    // municipality are inner joins, so a programming whose ID_CLIENTE or CODIGO_MUNIC finds no row
    // is not listed at all. Fields marked joined() come from those other tables, apart from the
    // TB_PRG_TINTURARIA columns named by tableName.
    TRAMEL_ASSIGN(PrgProgramacao, c)

    c = declare(
        QStringLiteral("Itemprg"),
        QStringLiteral("SELECT IP.ID_ITEM_PRG, IP.ID_PRG_TINTURARIA, IP.ID_ARTIGO, IP.ID_CLIENTE, IP.ID_GRUPO_EMPRESA, "
                       "IP.ID_LOTE, IP.ID_CORES, IP.QUANT, IP.PESO, IP.COD_ESTAMPA, IP.COD_VARIANTE, IP.VL_UNIT, "
                       "IP.STATUS, IP.QT_PRG, IP.SALDO_PRG, A.NOME_ARTIGO, A.LARGURA, A.GRAMATURA, A.COMPOSICAO, "
                       "A.TUBULAR, A.FELPAR, A.CORTA_AUREOLAS, CC.CODIGO, CC.DESCRICAO AS COR, "
                       "CC.CODIGO||' - '||CC.DESCRICAO AS COD_COR"
                       " FROM TB_ITEM_PRG IP"
                       " JOIN TB_PRG_TINTURARIA PR ON (PR.ID_PRG_TINTURARIA = IP.ID_PRG_TINTURARIA)"
                       " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO)"
                       " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = IP.ID_CLIENTE)"
                       " JOIN TB_GRUPO_EMPRESA GE    ON (GE.ID_GRUPO_EMPRESA = IP.ID_GRUPO_EMPRESA)"
                       " JOIN TB_CORES CC            ON (CC.ID_CORES = IP.ID_CORES)"
                       " WHERE PR.ID_PRG_TINTURARIA = :ID_PRG ORDER BY IP.ID_ITEM_PRG"),
        {integer("ID_ITEM_PRG").key().requiredField().label("Item"), integer("ID_PRG_TINTURARIA"),
         integer("ID_ARTIGO").label("Cód. Artigo"), integer("ID_CLIENTE"), integer("ID_GRUPO_EMPRESA"),
         integer("ID_LOTE"), integer("ID_CORES"), numeric("QUANT", 18, 3).format(QStringLiteral("###,###0")).label("Rolos"),
         numeric("PESO", 18, 3).format(kg).label("Peso"), string("COD_ESTAMPA", 30).label("Cód. Estampa"),
         string("COD_VARIANTE", 30).label("Cód. Variante"), numeric("VL_UNIT", 18, 3).format(kg).label("Vl. Unit"),
         fixedChar("STATUS", 1), numeric("QT_PRG", 18, 3).format(kg).label("Quant. Prg"),
         numeric("SALDO_PRG", 18, 3).format(kg).label("Saldo a Receber"),
         string("NOME_ARTIGO", 30).joined().label("Nome Artigo"),
         numeric("LARGURA", 18, 3).format(larg).joined().label("Largura"),
         numeric("GRAMATURA", 18, 3).format(larg).joined().label("Gramatura"),
         string("COMPOSICAO", 30).joined().label("Composição"), string("TUBULAR", 1).joined().label("Tubular"),
         string("FELPAR", 1).joined().label("Felpar"), string("CORTA_AUREOLAS", 1).joined().label("Corta Aur"),
         integer("CODIGO").joined().label("Cód.Cor"), string("COR", 50).joined().label("Cor"),
         string("COD_COR", 70).joined().label("Código/Cor")},
        {.tableName = QStringLiteral("TB_ITEM_PRG")});
    // Itemprg takes its programming through :ID_PRG, whose name differs from the master field
    // ID_PRG_TINTURARIA, so setMasterSource gets the field list and the parameter list separately.
    // With the current PrgProgramacao row at ID_PRG_TINTURARIA 12, the items of programming 12
    // come in ID_ITEM_PRG order. All five joins are inner, so an item whose article, client,
    // company group or color is missing drops out. COD_COR is built in SQL as CODIGO, ' - ',
    // DESCRICAO.
    TRAMEL_ASSIGN(Itemprg, c)
    cdsItemprg->setMasterSource(dsPrgProgramacao, {QStringLiteral("ID_PRG_TINTURARIA")}, {QStringLiteral("ID_PRG")});

    // Tingimento reads TB_FORNECEDOR three times. F comes through ID_FORNECEDOR as an outer join,
    // so FORNECEDOR may be null. FF comes through ID_FOR_TINGIMENTO, and its name is shown as
    // NOME_MALHARIA under the label Tinturaria. FT comes through ID_FORN_TINT and gives TITURARIA
    // and the *_TINT address, with MT's city and UF. FF, FT, the client and both municipalities
    // are inner joins, so a STATUS 'A' note missing any of them is not listed. No updateMode is
    // passed here, unlike for PrgProgramacao and ItemTingimento.
    c = declare(
        QStringLiteral("Tingimento"),
        QStringLiteral(" SELECT RP.ID_TINGIMENTO, RP.ID_FOR_TINGIMENTO, RP.STATUS, RP.QUANT_NF, RP.QUANT_FATURADO, "
                       "RP.QUANT_SALDO,  RP.ID_CLIENTE, RP.ID_FORNECEDOR, RP.DT_EMISSAO, RP.NR_NOTA_FISCAL, RP.VL_NOTA, "
                       "RP.VL_POR_FORA, RP.VL_TOTAL_NF,  RP.ID_FORN_TINT, RP.NR_NF_TINGIMENTO, RP.TOTAL_ROLOS, "
                       "RP.QT_PROGRAMADO, RP.QT_SALDO_PROGRAMAR, C.R_SOCIAL AS CLIENTE, C.ID_GRUPO_EMPRESA, "
                       "C.CNPJ_CPF, C.INSC_RG, C.ENDERECO, C.COMPLEMENTO, C.NUMERO, C.BAIRRO, C.TELEFONE, "
                       "M.NOME AS CIDADE, M.UF, F.NOME AS FORNECEDOR, FF.NOME AS NOME_MALHARIA, FT.NOME AS TITURARIA, "
                       "FT.ENDERECO AS END_TINT, FT.NUMERO AS NUMERO_TINT, FT.COMPLEMENTO AS COMP_TINT, "
                       "FT.BAIRRO AS BAIRRO_TINT, FT.CEP AS CEP_TINT, FT.CNPJ AS CNPJ_TINT, FT.INS_EST AS INSC_TINT, "
                       "MT.NOME AS CIDADE_TINT, MT.UF AS UF_TINT"
                       " FROM TB_TINGIMENTO RP"
                       " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FORNECEDOR)"
                       " JOIN TB_FORNECEDOR FF ON (FF.ID_FORNECEDOR = RP.ID_FOR_TINGIMENTO)"
                       " JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT)"
                       " JOIN TB_CLIENTE C ON (C.ID_CLIENTE = RP.ID_CLIENTE)"
                       " JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC)"
                       " JOIN TB_MUNICIPIOS MT ON (MT.CODIGO_MUNIC = FT.CODIGO_MUNIC)"
                       " WHERE RP.status ='A'"),
        {integer("ID_TINGIMENTO").key().requiredField().label("Código"),
         integer("ID_FOR_TINGIMENTO").label("Cód.Tinturaria"), fixedChar("STATUS", 1),
         numeric("QUANT_NF", 18, 3).format(kg), numeric("QUANT_FATURADO", 18, 3).format(kg),
         numeric("QUANT_SALDO", 18, 3).format(kg), integer("ID_CLIENTE").label("Cód.Cliente"), integer("ID_FORNECEDOR"),
         date("DT_EMISSAO").mask("##/##/####").label("Data Emissão"), integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"),
         numeric("VL_NOTA", 18, 3).format(din).label("Vl. Nota Fiscal"),
         numeric("VL_POR_FORA", 18, 3).format(din).label("Total NF Complementar"),
         numeric("VL_TOTAL_NF", 18, 3).format(din).label("Total Geral"), integer("ID_FORN_TINT"),
         integer("NR_NF_TINGIMENTO").label("Nº NF Remessa"), integer("TOTAL_ROLOS").label("Total Rolos"),
         integer("QT_PROGRAMADO"), integer("QT_SALDO_PROGRAMAR"),
         string("CLIENTE", 50).joined().label("Nome Cliente"), integer("ID_GRUPO_EMPRESA").joined(),
         string("CNPJ_CPF", 18).joined(), string("INSC_RG", 14).joined(), string("ENDERECO", 50).joined(),
         string("COMPLEMENTO", 50).joined(), fixedChar("NUMERO", 18).joined(), string("BAIRRO", 40).joined(),
         string("TELEFONE", 14).joined(), string("CIDADE", 60).joined(), string("UF", 2).joined(),
         string("FORNECEDOR", 50).joined(), string("NOME_MALHARIA", 50).joined().label("Tinturaria"),
         string("TITURARIA", 50).joined(), string("END_TINT", 50).joined(), fixedChar("NUMERO_TINT", 18).joined(),
         string("COMP_TINT", 50).joined(), string("BAIRRO_TINT", 40).joined(), string("CEP_TINT", 10).joined(),
         string("CNPJ_TINT", 18).joined(), string("INSC_TINT", 14).joined(), string("CIDADE_TINT", 60).joined(),
         string("UF_TINT", 2).joined()},
        {.tableName = QStringLiteral("TB_TINGIMENTO")});
    // Assigned here, before the three details below link to dsTingimento.
    TRAMEL_ASSIGN(Tingimento, c)

    // Received items; rows are found by key alone when applied.
    c = declare(
        QStringLiteral("ItemTingimento"),
        QStringLiteral("SELECT IR.ID_ITEM_TINGIMENTO, IR.ID_TINGIMENTO, IR.ID_ARTIGO, IR.QUANT_FATURADO, IR.VL_UNIT, "
                       "IR.VL_TOTAL, IR.ID_CLIENTE, IR.ID_FORNECEDOR, IR.ID_MATERIA, IR.ID_FORN_MALHARIA, "
                       "IR.NR_NOTA_FISCAL, IR.NR_NF_TINGIMENTO, IR.ID_PRODUCAO, IR.VL_UNIT_REAL, IR.VL_TOTAL_REAL, "
                       "IR.QT_ROLOS, IR.ID_ITEM_PRG, IR.ID_PRG_TINTURARIA, IR.COR_ALTERADA, IR.QT_ROLOS_PRG, "
                       "IR.PESO_PRG, IR.ID_CORES, A.NOME_ARTIGO, C.R_SOCIAL, F.NOME AS FORNECEDOR, FM.NOME AS MALHARIA, "
                       "M.NOME_MATERIA, CC.CODIGO AS COD_COR, CC.DESCRICAO AS NOME_COR"
                       " FROM TB_ITEM_TINGIMENTO IR"
                       " LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IR.ID_ARTIGO)"
                       " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = IR.ID_CLIENTE)"
                       " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = IR.ID_FORNECEDOR)"
                       " LEFT OUTER JOIN TB_FORNECEDOR FM ON (FM.ID_FORNECEDOR = IR.ID_FORN_MALHARIA)"
                       " LEFT OUTER JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = IR.ID_MATERIA)"
                       " LEFT OUTER JOIN TB_CORES CC ON (CC.ID_CORES = IR.ID_CORES)"
                       " WHERE IR.ID_TINGIMENTO = :ID_TINGIMENTO ORDER BY IR.ID_ITEM_TINGIMENTO"),
        {integer("ID_ITEM_TINGIMENTO").key().requiredField().label("Item"), integer("ID_TINGIMENTO"),
         integer("ID_ARTIGO").label("Cód. Artigo"), numeric("QUANT_FATURADO", 18, 4).format(kg).label("Peso"),
         numeric("VL_UNIT", 18, 3).format(kg).label("Vl.Unit"), numeric("VL_TOTAL", 18, 3).format(din).label(" Total"),
         integer("ID_CLIENTE"), integer("ID_FORNECEDOR"), integer("ID_MATERIA"), integer("ID_FORN_MALHARIA"),
         integer("NR_NOTA_FISCAL").label("Nº Nota Fiscal"), integer("NR_NF_TINGIMENTO"), integer("ID_PRODUCAO"),
         numeric("VL_UNIT_REAL", 18, 3).format(kg).label("Vl.Unit Real"),
         numeric("VL_TOTAL_REAL", 18, 3).format(din).label(" Total Real"), integer("QT_ROLOS").label("Qt Rolos"),
         integer("ID_ITEM_PRG"), integer("ID_PRG_TINTURARIA"), string("COR_ALTERADA", 100).label("Cor Alterada"),
         integer("QT_ROLOS_PRG"), numeric("PESO_PRG", 18, 3).format(kg), integer("ID_CORES"),
         string("NOME_ARTIGO", 30).joined().label("Nome Artigo"), string("R_SOCIAL", 50).joined(),
         string("FORNECEDOR", 50).joined(), string("MALHARIA", 50).joined(), string("NOME_MATERIA", 30).joined(),
         integer("COD_COR").joined(), string("NOME_COR", 50).joined().label("Cor")},
        {.tableName = QStringLiteral("TB_ITEM_TINGIMENTO"), .updateMode = UpdateMode::WhereKeyOnly});
    // ItemTingimento uses only LEFT OUTER joins, so every item of the note is listed even when its
    // article, client, suppliers, raw material or color is gone; the joined names are then null.
    // QUANT_FATURADO keeps four decimals while the kg format shows three. The link below passes
    // one name list, since the parameter :ID_TINGIMENTO has the same name as the master field;
    // Itemprg needed a second list for ID_PRG.
    TRAMEL_ASSIGN(ItemTingimento, c)
    cdsItemTingimento->setMasterSource(dsTingimento, {QStringLiteral("ID_TINGIMENTO")});

    // Return and break notes share their shape.
    const auto nota = [&](const QString &stem, const QString &tabela, const QString &chave, const QString &numero,
                          const QString &rotulo, const QString &fmtValor) {
        // Builds one note chain from the shared template: %1 is the table, %2 its key column and
        // %3 its number column, all filled by a single arg call. For NotaRetorno this gives SELECT
        // N.ID_NOTA_RETORNO, ..., N.NR_NOTA_RETORNO ... FROM TB_NOTA_RETORNO N ... ORDER BY
        // N.ID_NOTA_RETORNO. The join to TB_TINGIMENTO is inner, so only notes whose ID_TINGIMENTO
        // names an existing invoice appear; the other joins are outer. QUANT always uses din, and
        // only VALOR's format varies.
        return declare(
            stem,
            QStringLiteral("SELECT N.%2, N.ID_TINGIMENTO, N.ID_FOR_TINGIMENTO, N.ID_FOR_TINT, N.ID_CLIENTE, N.QUANT, "
                           "N.VALOR, N.%3, T.NR_NOTA_FISCAL, T.NR_NF_TINGIMENTO, FG.NOME AS FORN_TINGIMENTO, "
                           "FT.NOME AS FORN_TINTURARIA, C.R_SOCIAL AS CLIENTE, GE.NOME_DO_GRUPO"
                           " FROM %1 N"
                           " JOIN TB_TINGIMENTO T ON (T.ID_TINGIMENTO = N.ID_TINGIMENTO)"
                           " LEFT OUTER JOIN TB_FORNECEDOR FG ON (FG.ID_FORNECEDOR = N.ID_FOR_TINGIMENTO)"
                           " LEFT OUTER JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = N.ID_FOR_TINT)"
                           " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = N.ID_CLIENTE)"
                           " LEFT OUTER JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = C.ID_GRUPO_EMPRESA)"
                           " WHERE N.ID_TINGIMENTO = :ID_TINGIMENTO ORDER BY N.%2")
                .arg(tabela, chave, numero),
            {integer(chave).key().requiredField(), integer("ID_TINGIMENTO"), integer("ID_FOR_TINGIMENTO").label("Cód.Tint"),
             integer("ID_FOR_TINT"), integer("ID_CLIENTE").label("Cód Cliente"),
             numeric("QUANT", 18, 3).format(din).label("Quant"), numeric("VALOR", 18, 3).format(fmtValor).label("Valor"),
             integer(numero).label(rotulo), integer("NR_NOTA_FISCAL").joined().label("Nº Nota Fiscal"),
             integer("NR_NF_TINGIMENTO").joined(), string("FORN_TINGIMENTO", 50).joined().label("Nome Tinturaria"),
             string("FORN_TINTURARIA", 50).joined(), string("CLIENTE", 50).joined().label("Cliente"),
             string("NOME_DO_GRUPO", 50).joined().label("Grupo")},
            {.tableName = tabela});
    };
    // Return notes: VALOR is shown with one decimal (###,###0.0), and NR_NOTA_RETORNO is labelled
    // Nº NF Retorno.
    c = nota(QStringLiteral("NotaRetorno"), QStringLiteral("TB_NOTA_RETORNO"), QStringLiteral("ID_NOTA_RETORNO"),
             QStringLiteral("NR_NOTA_RETORNO"), QStringLiteral("Nº NF Retorno"), QStringLiteral("###,###0.0"));
    // Linked on ID_TINGIMENTO, so its :ID_TINGIMENTO follows the current Tingimento row, as
    // ItemTingimento's does.
    TRAMEL_ASSIGN(NotaRetorno, c)
    cdsNotaRetorno->setMasterSource(dsTingimento, {QStringLiteral("ID_TINGIMENTO")});
    // Break notes use the same template over TB_NOTA_QUEBRA, with VALOR in the two-decimal din
    // format.
    c = nota(QStringLiteral("NotaQuebra"), QStringLiteral("TB_NOTA_QUEBRA"), QStringLiteral("ID_NOTA_QUEBRA"),
             QStringLiteral("NR_NOTA_QUEBRA"), QStringLiteral("Nº NF Quebra"), din);
    // The third detail of Tingimento; all three follow the same master field, ID_TINGIMENTO.
    TRAMEL_ASSIGN(NotaQuebra, c)
    cdsNotaQuebra->setMasterSource(dsTingimento, {QStringLiteral("ID_TINGIMENTO")});
}
