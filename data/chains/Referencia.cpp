// Chains of the reference tables (read only) and of the shared masters.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;


// Declares the code tables. None of these declare calls passes an options argument, unlike the
// editable chains in the other files, which name their table.
void TDM::declareReferenceChains()
{
    // The computed CFNOME replaces the base column of the same name and holds code and name joined
    // by a hyphen; e.g. CFCOD 100 with name Venda gives 100-Venda.
    Chain c = declare(QStringLiteral("Cfop"),
                      QStringLiteral("SELECT CFCOD, CAST(CFCOD || '-' || CFNOME AS VARCHAR(512)) AS CFNOME "
                                     "FROM TB_CFOP ORDER BY CFCOD"),
                      {integer("CFCOD").key().label("CFOP"), string("CFNOME", 512).joined().label("Natureza")});
    TRAMEL_ASSIGN(Cfop, c)
    c = declare(QStringLiteral("CST"), QStringLiteral("SELECT COD_CST, DESC_CST FROM TB_CST ORDER BY COD_CST"),
                {string("COD_CST", 3).key().label("Cód. CST"),
                 string("DESC_CST", 255).label("(CST) Código Situação Tributária")});
    // CST and CSOSN each pair a three-character code key with a 255-character description, ordered
    // by code.
    TRAMEL_ASSIGN(CST, c)
    c = declare(QStringLiteral("CSOSN"), QStringLiteral("SELECT COD_CSOSN, DESC_CSOSN FROM TB_CSOSN ORDER BY COD_CSOSN"),
                {string("COD_CSOSN", 3).key().label("Código"), string("DESC_CSOSN", 255).label("CSOSN")});
    TRAMEL_ASSIGN(CSOSN, c)
    const FieldDefs municipio = {string("CODIGO_MUNIC", 7).key().label("Código"), string("UF", 2).label("UF"),
                                 string("NOME", 35).label("Cidade"), string("DDD", 2).label("DDD"),
                                 integer("POPULACAO").label("População"), integer("DISTANCIA").label("Distância"),
                                 string("REGIAO", 50).label("Região")};
    // Reads every column of TB_MUNICIPIOS, unordered, against the seven fields of municipio; this
    // is the only place that list is used.
    c = declare(QStringLiteral("Municipio"), QStringLiteral("SELECT * FROM TB_MUNICIPIOS"), municipio);
    TRAMEL_ASSIGN(Municipio, c)
    c = declare(QStringLiteral("PesquisaCidade"),
                QStringLiteral("SELECT CODIGO_MUNIC, NOME, UF, DDD FROM TB_MUNICIPIOS WHERE UF = :UF"),
                {string("CODIGO_MUNIC", 7).key().label("Código"), string("NOME", 35).label("Cidade"),
                 string("UF", 2).label("UF"), string("DDD", 2).label("DDD")});
    // Returns the cities of one state through the :UF parameter. No master link is set for it
    // here, unlike the detail chains in the other files.
    TRAMEL_ASSIGN(PesquisaCidade, c)
    auto situacao = [this](const QString &stem, const QString &table, const QString &computed) {
        // Builds one situation chain: QString::arg fills %1 with the computed alias and %2 with
        // the table in a single pass. For SitIPI the query ends in AS SIT_IPI FROM TB_SIT_IPI
        // ORDER BY COD_SIT. The computed field takes that alias as its name, with length 261 = 3 +
        // 3 + 255.
        return declare(stem,
                       QStringLiteral("SELECT COD_SIT, DESCRICAO, CAST(COD_SIT || ' - ' || DESCRICAO AS VARCHAR(261)) AS %1 "
                                      "FROM %2 ORDER BY COD_SIT").arg(computed, table),
                       {string("COD_SIT", 3).key().label("Código"), string("DESCRICAO", 255).label("Descrição"),
                        string(computed, 261).joined()});
    };
    // Each call returns the chain, which is assigned before c is reused for the next table.
    c = situacao(QStringLiteral("SitTributaria"), QStringLiteral("TB_SIT_TRIBUTARIA"), QStringLiteral("SIT_TRIBUTARIA"));
    TRAMEL_ASSIGN(SitTributaria, c)
    c = situacao(QStringLiteral("SitCofins"), QStringLiteral("TB_SIT_COFINS"), QStringLiteral("SIT_COFINS"));
    TRAMEL_ASSIGN(SitCofins, c)
    c = situacao(QStringLiteral("SitIPI"), QStringLiteral("TB_SIT_IPI"), QStringLiteral("SIT_IPI"));
    TRAMEL_ASSIGN(SitIPI, c)
    c = declare(QStringLiteral("OrigemProduto"),
                QStringLiteral("SELECT ID_ORIGEM_PRODUTO, CODIGO, DESCRICAO FROM TB_ORIGEM_PRODUTO ORDER BY CODIGO"),
                {integer("ID_ORIGEM_PRODUTO").key(), integer("CODIGO").label("Código"),
                 string("DESCRICAO", 255).label("Origem")});
    // Ordered by the CODIGO column shown to the user, not by the ID_ORIGEM_PRODUTO key.
    TRAMEL_ASSIGN(OrigemProduto, c)
    c = declare(QStringLiteral("NCM"), QStringLiteral("SELECT * FROM TB_ALIQ_IBPT"),
                {integer("ID_NCM").key(), string("NCM", 20).requiredField().label("NCM"),
                 string("DESCRICAO", 500).label("Descrição"), date("DT_VIG_INI"), date("DT_VIG_FIN"),
                 string("EXTIPI", 20), singleFloat("ALIQNAC"), singleFloat("ALIQIMP"), singleFloat("ALIQEST"),
                 singleFloat("ALIQMUN"), fixedChar("TABELA", 1), fixedChar("TIPO", 1), string("CHAVE", 10),
                 string("FONTE", 1000), string("VERSAO", 10)});
    // Reads every column of TB_ALIQ_IBPT, unordered. Only NCM is required, and the four rates are
    // single-precision fields.
    TRAMEL_ASSIGN(NCM, c)
}

// Declares the user, store, company-group and category chains. Usuario and Empresa pass TB_USUARIO
// and TB_LOJAS as table names, while GrupoEmpresa and Categoria, read with SELECT *, pass no
// options.
void TDM::declareSharedChains()
{
    Chain c = declare(QStringLiteral("Usuario"),
                      QStringLiteral("SELECT U.ID_USUARIO, U.ID_LOJA, U.NOME_USUARIO, U.SENHA, U.NIVEL, U.CAIXA, L.R_SOCIAL "
                                     "FROM TB_USUARIO U LEFT OUTER JOIN TB_LOJAS L ON (L.ID_LOJA = U.ID_LOJA)"),
                      {integer("ID_USUARIO").key().requiredField().label("Código"), integer("ID_LOJA").label("Cód. Loja"),
                       string("NOME_USUARIO", 30).label("Usuário"), string("SENHA", 200).label("Senha"),
                       smallint("NIVEL").label("Nível"), string("CAIXA", 1).label("Caixa"),
                       string("R_SOCIAL", 35).joined().label("Loja")},
                      {.tableName = QStringLiteral("TB_USUARIO")});
    // The store name comes by outer join, so a user whose ID_LOJA matches no store is still
    // listed, with R_SOCIAL null.
    TRAMEL_ASSIGN(Usuario, c)
    c = declare(QStringLiteral("Empresa"),
                QStringLiteral("SELECT L.ID_LOJA, L.R_SOCIAL, L.FANTASIA, L.ENDERECO, L.COMPLEMENTO, L.NUMERO, L.BAIRRO, L.CEP, "
                               "L.CONTATO, L.CPF_CONTATO, L.CNPJ, L.INS_EST, L.TELEFONE, L.FAX, L.EMAIL, L.DT_CADASTRO, "
                               "L.SITUACAO, L.DT_ABERTURA, L.CNAE_PRINCIPAL, L.CNAE_SECUNDARIO, L.CODIGO_MUNIC, "
                               "M.NOME AS CIDADE, M.UF FROM TB_LOJAS L "
                               "LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = L.CODIGO_MUNIC)"),
                {integer("ID_LOJA").key().requiredField().label("Código"), string("R_SOCIAL", 35).label("Razão Social"),
                 string("FANTASIA", 35).label("Fantasia"), string("ENDERECO", 34).label("Endereço"),
                 string("COMPLEMENTO", 22).label("Complemento"), fixedChar("NUMERO", 5).label("Número"),
                 string("BAIRRO", 15).label("Bairro"), string("CEP", 10).label("CEP"),
                 string("CONTATO", 28).label("Contato"), string("CPF_CONTATO", 14).label("C.P.F do Contato").mask("###.###.###-##"),
                 string("CNPJ", 18).label("CNPJ").mask("##.###.###/####-##"), string("INS_EST", 14).label("Insc.Est"),
                 string("TELEFONE", 14).label("Telefone"), string("FAX", 14).label("Telefone").mask("(##)####-####"),
                 string("EMAIL", 50).label("email"), date("DT_CADASTRO").label("Data Cadastro").readonly(),
                 string("SITUACAO", 30).label("Situação").readonly(), date("DT_ABERTURA").label("Data Abertura").readonly(),
                 string("CNAE_PRINCIPAL", 200).label("CNAE Principal").readonly(),
                 string("CNAE_SECUNDARIO", 999).label("CNAE Secundario"), string("CODIGO_MUNIC", 7).label("Cód. Cidade"),
                 string("CIDADE", 35).joined().label("Municipio"), string("UF", 2).joined().label("UF")},
                {.tableName = QStringLiteral("TB_LOJAS")});
    // City name and UF come from TB_MUNICIPIOS by outer join on CODIGO_MUNIC. The registration
    // date, situation, opening date and main CNAE fields are marked readonly.
    TRAMEL_ASSIGN(Empresa, c)
    c = declare(QStringLiteral("GrupoEmpresa"), QStringLiteral("SELECT * FROM TB_GRUPO_EMPRESA"),
                {integer("ID_GRUPO_EMPRESA").key().requiredField().label("Cód. Grupo"),
                 timestamp("DT_CADASTRO").label("Data Cadastro"), string("NOME_DO_GRUPO", 50).label("Descrição do Grupo"),
                 string("RESPONSAVEL", 50).label("Responsavél"), string("EMAIL", 50).label("e-mail"),
                 string("FONE", 13).label("Telefone").mask("## #####-####")});
    TRAMEL_ASSIGN(GrupoEmpresa, c)
    c = declare(QStringLiteral("Categoria"), QStringLiteral("SELECT * FROM TB_CATEGORIA"),
                {integer("ID_CATEGORIA").key().requiredField().label("Código"),
                 string("NOME_CATEGORIA", 40).label("Categoria")});
    TRAMEL_ASSIGN(Categoria, c)
}
