// Chains of the knitting-mill and dye-house price tables.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

void TDM::declarePrecoChains()
{
    // Display pattern with thousands grouping and three decimal places. It is used for the
    // knitting item value and for the colour VALOR, which is stored with scale 4 but shown with
    // three decimals.
    const QString kg = QStringLiteral("###,###0.000");
    // Two-decimal pattern without a thousands separator, applied to every LARGURA column below;
    // the GRAMATURA columns get no pattern.
    const QString largura = QStringLiteral("###0.00");

    // Header of the knitting-mill tables: only suppliers of category 1. The
    // select list is the one the table search puts back.
    Chain c = declare(
        QStringLiteral("PrecoMalharia"),
        QStringLiteral(" SELECT  PM.ID_PRECO_MALHARIA, PM.ID_CLIENTE, PM.ID_MALHARIA, PM.ID_GRUPO_EMPRESA, C.R_SOCIAL, "
                       " C.CNPJ_CPF, C.INSC_RG, M.NOME AS CIDADE_CLI, M.UF   AS UF_CLI, F.NOME AS MALHARIA, F.CNPJ, "
                       " F.INS_EST, MM.NOME AS CIDADE_FORN, MM.UF AS UF_FORN, GE.NOME_DO_GRUPO, GE.RESPONSAVEL "
                       " FROM TB_PRECO_MALHARIA PM "
                       " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = PM.ID_CLIENTE) "
                       " JOIN  TB_FORNECEDOR F ON (F.ID_FORNECEDOR = PM.ID_MALHARIA) "
                       " LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC) "
                       " JOIN TB_MUNICIPIOS MM ON (MM.CODIGO_MUNIC = F.CODIGO_MUNIC) "
                       " JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = PM.ID_GRUPO_EMPRESA) "
                       " WHERE F.ID_CATEGORIA = 1 "),
        {integer("ID_PRECO_MALHARIA").key().requiredField().label("Código :"),
         integer("ID_CLIENTE").label("Código-Cliente"), integer("ID_MALHARIA").label("Código-Malharia"),
         integer("ID_GRUPO_EMPRESA").label("Código-Grupo"),
         string("R_SOCIAL", 50).joined().label("Cliente"), string("CNPJ_CPF", 18).joined().label("CNPJ/CPF"),
         string("INSC_RG", 14).joined().label("Insc./RG"), string("CIDADE_CLI", 35).joined().label("Cidade"),
         string("UF_CLI", 2).joined().label("UF"), string("MALHARIA", 50).joined().label("Malharia"),
         string("CNPJ", 18).joined().label("CNPJ"), string("INS_EST", 14).joined().label("Inscrição Estadual"),
         string("CIDADE_FORN", 35).joined().label("Cidade"), string("UF_FORN", 2).joined().label("UF"),
         string("NOME_DO_GRUPO", 50).joined().label("Grupo"),
         string("RESPONSAVEL", 50).joined().label("Responsavél")},
        {.tableName = QStringLiteral("TB_PRECO_MALHARIA")});
    // The joins to the supplier, the supplier's municipality and the company group are inner
    // joins. A table whose supplier has no matching municipality, or whose group id matches no
    // group, is therefore left out, while client and client city are outer and may be null. The
    // chain is assigned here, before c is reused for the next declaration, because the item link
    // below reads dsPrecoMalharia.
    TRAMEL_ASSIGN(PrecoMalharia, c)

    c = declare(QStringLiteral("ItemPreco"),
                QStringLiteral("SELECT IP.ID_ITEM_PRECO, IP.ID_PRECO_MALHARIA, IP.ID_ARTIGO, IP.VL_ARTIGO, "
                               "A.NOME_ARTIGO, A.LARGURA "
                               "FROM TB_ITEM_PRECO_MALHARIA IP "
                               "LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO) "
                               "WHERE IP.ID_PRECO_MALHARIA = :ID_PRECO_MALHARIA ORDER BY IP.ID_ITEM_PRECO"),
                {integer("ID_ITEM_PRECO").key().requiredField().label("Item"),
                 integer("ID_PRECO_MALHARIA").label("Tabela"), integer("ID_ARTIGO").label("Código"),
                 numeric("VL_ARTIGO", 18, 3).format(kg).label("Valor"),
                 string("NOME_ARTIGO", 30).joined().label("Artigo"),
                 numeric("LARGURA", 18, 3).format(largura).joined().label("Largura")},
                {.tableName = QStringLiteral("TB_ITEM_PRECO_MALHARIA")});
    // Items are read through the :ID_PRECO_MALHARIA parameter, and the link below passes the
    // header's field of the same name; e.g. on header 12 the query returns only the items of table
    // 12, ordered by item id. Article name and width come through an outer join, so an item whose
    // article id has no article still shows, with those columns empty.
    TRAMEL_ASSIGN(ItemPreco, c)
    cdsItemPreco->setMasterSource(dsPrecoMalharia, {QStringLiteral("ID_PRECO_MALHARIA")});

    // Dye-house tables: every table is listed.
    c = declare(QStringLiteral("PrecoTinturaria"),
                QStringLiteral(" SELECT PT.ID_PRECO_TINTURARIA, PT.ID_CLIENTE, PT.ID_FORNECEDOR, PT.DESCRICAO, "
                               "PT.ID_GRUPO_EMPRESA, C.R_SOCIAL, C.CNPJ_CPF, C.TELEFONE AS TEL_CLI, "
                               "F.NOME AS FORNECEDOR, F.CNPJ, F.TELFONE AS TEL_FOR,  GE.NOME_DO_GRUPO, GE.RESPONSAVEL "
                               " FROM TB_PRECO_TINTURARIA PT "
                               " LEFT OUTER JOIN TB_CLIENTE C ON (C.ID_CLIENTE = PT.ID_CLIENTE) "
                               " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = PT.ID_FORNECEDOR) "
                               " LEFT OUTER JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = PT.ID_GRUPO_EMPRESA) "),
                {integer("ID_PRECO_TINTURARIA").key().requiredField().label("Código :"),
                 integer("ID_CLIENTE").label("Código-Cliente"), integer("ID_FORNECEDOR").label("Cód.Tinturaria"),
                 string("DESCRICAO", 50).label("Descrição"), integer("ID_GRUPO_EMPRESA").label("Código-Grupo"),
                 string("R_SOCIAL", 50).joined().label("Cliente"), string("CNPJ_CPF", 18).joined().label("CNPJ/CPF"),
                 string("TEL_CLI", 14).joined().label("Telefone"),
                 string("FORNECEDOR", 50).joined().label("Tinturaria"), string("CNPJ", 18).joined().label("CNPJ"),
                 string("TEL_FOR", 14).joined().label("Telefone"),
                 string("NOME_DO_GRUPO", 50).joined().label("Grupo"),
                 string("RESPONSAVEL", 50).joined().label("Responsavél")},
                {.tableName = QStringLiteral("TB_PRECO_TINTURARIA")});
    // Unlike the knitting header, this query has no WHERE and only outer joins, so a dye-house
    // table with no client, supplier or group still appears with the joined names null. DESCRICAO
    // is the one text column here that belongs to TB_PRECO_TINTURARIA itself and is not marked
    // joined.
    TRAMEL_ASSIGN(PrecoTinturaria, c)

    c = declare(QStringLiteral("ArtigoTinturaria"),
                QStringLiteral("SELECT ART.ID_ARTIGO_TINTURARIA, ART.ID_ARTIGO, ART.ID_PRECO_TINTURARIA, "
                               "A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA "
                               "FROM TB_ARTIGO_TINTURARIA ART "
                               "LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = ART.ID_ARTIGO) "
                               "WHERE ART.ID_PRECO_TINTURARIA = :ID_PRECO_TINTURARIA ORDER BY ART.ID_ARTIGO_TINTURARIA"),
                {integer("ID_ARTIGO_TINTURARIA").key().requiredField().label("Item"),
                 integer("ID_ARTIGO").label("Código"), integer("ID_PRECO_TINTURARIA").label("Tabela"),
                 string("NOME_ARTIGO", 30).joined().label("Descrição Artigo"),
                 string("COMPOSICAO", 30).joined().label("Composição"),
                 numeric("LARGURA", 18, 3).format(largura).joined().label("Largura"),
                 numeric("GRAMATURA", 18, 3).joined().label("Gramatura")},
                {.tableName = QStringLiteral("TB_ARTIGO_TINTURARIA")});
    // Articles follow the current dye-house table through ID_PRECO_TINTURARIA. The composition,
    // width and weight are selected from TB_ARTIGO and marked joined, like every column taken from
    // a joined table in this file.
    TRAMEL_ASSIGN(ArtigoTinturaria, c)
    cdsArtigoTinturaria->setMasterSource(dsPrecoTinturaria, {QStringLiteral("ID_PRECO_TINTURARIA")});

    // Colours and services are read per table: they follow the current
    // article row through the table key, so every one of the table shows.
    c = declare(QStringLiteral("CoresTinturaria"),
                QStringLiteral("SELECT CT.ID_CORES_TINTURARIA, CT.ID_CORES, CT.ID_PRECO_TINTURARIA, "
                               "CT.ID_ARTIGO_TINTURARIA, CT.ID_ARTIGO, CT.VALOR, C.CODIGO, C.DESCRICAO AS COR, "
                               "A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA "
                               "FROM TB_CORES_TINTURARIA CT "
                               "LEFT OUTER JOIN TB_CORES C ON (C.ID_CORES = CT.ID_CORES) "
                               "LEFT OUTER JOIN TB_ARTIGO A ON (A.ID_ARTIGO = CT.ID_ARTIGO) "
                               "WHERE CT.ID_PRECO_TINTURARIA = :ID_PRECO_TINTURARIA ORDER BY CT.ID_CORES_TINTURARIA"),
                {integer("ID_CORES_TINTURARIA").key().requiredField().label("Item"),
                 integer("ID_CORES").label("Código"), integer("ID_PRECO_TINTURARIA").label("Tabela"),
                 integer("ID_ARTIGO_TINTURARIA").label("Item Artigo"), integer("ID_ARTIGO").label("Artigo"),
                 numeric("VALOR", 18, 4).format(kg).label("Valor"),
                 integer("CODIGO").joined().label("Código"), string("COR", 50).joined().label("Cor"),
                 string("NOME_ARTIGO", 30).joined().label("Artigo"),
                 string("COMPOSICAO", 30).joined().label("Composição"),
                 numeric("LARGURA", 18, 3).format(largura).joined().label("Largura"),
                 numeric("GRAMATURA", 18, 3).joined().label("Gramatura")},
                {.tableName = QStringLiteral("TB_CORES_TINTURARIA")});
    // Suppose table 5 holds articles 10 and 11. Moving between those article rows keeps
    // ID_PRECO_TINTURARIA at 5, so the colour list stays the same and holds the colours of both
    // articles. ID_ARTIGO_TINTURARIA is stored on each colour row but plays no part in the filter.
    TRAMEL_ASSIGN(CoresTinturaria, c)
    cdsCoresTinturaria->setMasterSource(dsArtigoTinturaria, {QStringLiteral("ID_PRECO_TINTURARIA")});

    // Services take the same shape as colours: filtered by table and linked to the article source
    // by the table key, with the service name and base price selected from TB_SERVICO. The row's
    // own VALOR is shown with two decimals, while the colour VALOR uses three.
    c = declare(QStringLiteral("ServicoTinturaria"),
                QStringLiteral("SELECT ST.ID_SERVICO_TINTURARIA, ST.ID_SERVICO, ST.ID_PRECO_TINTURARIA, "
                               "ST.ID_ARTIGO_TINTURARIA, ST.ID_ARTIGO, ST.VALOR, S.DESCRICAO AS SERVICO, "
                               "S.VALOR AS VL_SERVICO "
                               "FROM TB_SERVICO_TINTURARIA ST "
                               "LEFT OUTER JOIN TB_SERVICO S ON (S.ID_SERVICO = ST.ID_SERVICO) "
                               "WHERE ST.ID_PRECO_TINTURARIA = :ID_PRECO_TINTURARIA ORDER BY ST.ID_SERVICO_TINTURARIA"),
                {integer("ID_SERVICO_TINTURARIA").key().requiredField().label("Item"),
                 integer("ID_SERVICO").label("Código"), integer("ID_PRECO_TINTURARIA").label("Tabela"),
                 integer("ID_ARTIGO_TINTURARIA").label("Item Artigo"), integer("ID_ARTIGO").label("Artigo"),
                 numeric("VALOR", 18, 4).format(QStringLiteral("###,###0.00")).label("Valor"),
                 string("SERVICO", 50).joined().label("Serviço"),
                 money("VL_SERVICO").joined().label("Valor Serviço")},
                {.tableName = QStringLiteral("TB_SERVICO_TINTURARIA")});
    // Both colours and services hang from the article source rather than the header. Because the
    // key they pass is the table id, every article of one table gives them the same parameter
    // value.
    TRAMEL_ASSIGN(ServicoTinturaria, c)
    cdsServicoTinturaria->setMasterSource(dsArtigoTinturaria, {QStringLiteral("ID_PRECO_TINTURARIA")});
}
