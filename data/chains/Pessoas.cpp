// Chains of clients, suppliers, carriers and sales representatives.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Declares four independent chains, none tied to a master. Each lists its own table's columns
// first and then the columns from other tables, marked joined. An alias is used wherever a joined
// column would clash with another column or needs a different field name: CIDADE, CIDADE_1, UF_1
// and NOME_LOJA. Each chain has one key, ID_CLIENTE, ID_FORNECEDOR, ID_TRANSPORTADORA or
// ID_VENDEDOR, declared as key and required, and each names its own table in the options.
void TDM::declarePessoaChains()
{
    // Clients: the municipality joined with an inner join (a client whose
    // code is missing from TB_MUNICIPIOS is not listed), the group outer.
    Chain c = declare(
        QStringLiteral("Cliente"),
        QStringLiteral("SELECT C.ID_CLIENTE, C.CODIGO_MUNIC, C.DT_CADASTRO, C.TP_CLIENTE, C.CNPJ_CPF, C.INSC_RG, "
                       "C.R_SOCIAL, C.FANTASIA, C.ENDERECO, C.COMPLEMENTO, C.NUMERO, C.BAIRRO, C.CEP, "
                       "C.DT_NASCIMENTO, C.SEXO, C.ESTADO_CIVIL, C.VL_LIMITE, C.EMAIL, C.TELEFONE, C.CELULAR, "
                       "C.WHATSAPP, C.CONTATO, C.OBS, C.ATIVO, C.SPC, C.DT_CONSULTA_SPC, C.VL_ULT_DESC, "
                       "C.DT_ULT_COMPRA, C.VL_ULT_COMPRA, C.INFORMACOES, C.BLOQUEIO, C.PONTO_REF, "
                       "C.ID_GRUPO_EMPRESA, GE.NOME_DO_GRUPO, M.UF, M.NOME AS CIDADE, M.DDD "
                       "FROM TB_CLIENTE C "
                       "JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = C.CODIGO_MUNIC) "
                       "LEFT OUTER JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = C.ID_GRUPO_EMPRESA)"),
        {integer("ID_CLIENTE").key().requiredField().label("Código"),
         string("CODIGO_MUNIC", 7).label("Cód Cidade"),
         date("DT_CADASTRO").label("Cadastro").mask("##/##/####"),
         string("TP_CLIENTE", 10).label("Tipo Pessoa"),
         string("CNPJ_CPF", 18).label("CNPJ"),
         string("INSC_RG", 14).label("Insc.Estadual"),
         string("R_SOCIAL", 50).label("Razão Social"),
         string("FANTASIA", 50).label("Nome Fantasia"),
         string("ENDERECO", 50).label("Logradouro(Endereço)"),
         string("COMPLEMENTO", 50).label("Complemento"),
         fixedChar("NUMERO", 18).label("Número"),
         string("BAIRRO", 40).label("Bairro"),
         string("CEP", 10).label("Cep").mask("#####-###"),
         date("DT_NASCIMENTO").label("Data Fundação").mask("##/##/####"),
         string("SEXO", 10).label("Sexo"),
         string("ESTADO_CIVIL", 15).label("Estado Civil"),
         money("VL_LIMITE").label("Limite"),
         string("EMAIL", 50).label("E-mail"),
         string("TELEFONE", 14).label("Comercial"),
         string("CELULAR", 14).label("Celular"),
         string("WHATSAPP", 14).label("WhatsApp"),
         string("CONTATO", 20).label("Contato"),
         string("OBS", 100).label("Obs"),
         string("ATIVO", 1).label("Ativo"),
         string("SPC", 1).label("SPC"),
         date("DT_CONSULTA_SPC").label("Data SPC").mask("##/##/####"),
         money("VL_ULT_DESC").label("Último Desconto"),
         date("DT_ULT_COMPRA").label("Ultima Compra").mask("##/##/####"),
         money("VL_ULT_COMPRA").label("Valor Última Compra"),
         string("INFORMACOES", 999).label("Informações"),
         string("BLOQUEIO", 1).label("Bloqueio"),
         string("PONTO_REF", 50).label("Ponto Referência"),
         integer("ID_GRUPO_EMPRESA").label("Cód.Grupo"),
         string("NOME_DO_GRUPO", 50).joined().label("Empresa do Grupo"),
         string("UF", 2).joined().label("UF"),
         string("CIDADE", 35).joined().label("Nome da Cidade"),
         string("DDD", 2).joined().label("DDD")},
        {.tableName = QStringLiteral("TB_CLIENTE")});
    // UF, CIDADE (the alias of M.NOME) and DDD come from the inner-joined TB_MUNICIPIOS, and
    // NOME_DO_GRUPO from the outer-joined group; all four are marked joined. NUMERO is declared as
    // a fixed 18-character field, while the other text columns are plain strings; INFORMACOES is
    // 999 wide. CEP carries the #####-### mask, and all four dates carry the ##/##/#### one. The
    // SQL has no ORDER BY, so rows come in whatever order the server returns them.
    TRAMEL_ASSIGN(Cliente, c)

    // Suppliers. The production windows replace the statement with
    // category-filtered ones; the supplier form puts this one back.
    c = declare(
        QStringLiteral("Fornecedor"),
        QStringLiteral(" SELECT  F.ID_FORNECEDOR, F.CODIGO_MUNIC, F.DT_CADASTRO, F.NOME, F.TP_LOGRADOURO, F.ENDERECO, "
                       "F.COMPLEMENTO, F.NUMERO, F.BAIRRO, F.CEP, F.TELFONE, F.FAX, F.CELULAR, F.EMAIL, F.CNPJ, "
                       "F.INS_EST, F.CONTATO, F.SITE, F.FANTASIA, F.SITUACAO, F.DT_ABERTURA, F.CNAE_PRINCIPAL, "
                       "F.CNAE_SECUNDARIO, F.ID_CATEGORIA, M.NOME AS CIDADE, M.UF AS UF, M.DDD, C.NOME_CATEGORIA "
                       "FROM TB_FORNECEDOR F  JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) "
                       "LEFT JOIN TB_CATEGORIA  C ON (C.ID_CATEGORIA = F.ID_CATEGORIA)"),
        {integer("ID_FORNECEDOR").key().requiredField().label("Código"),
         string("CODIGO_MUNIC", 7).label("Cód. Cidade"),
         date("DT_CADASTRO").label("Data Cadastro").mask("##/##/####"),
         string("NOME", 50).label("Razão Social"),
         string("TP_LOGRADOURO", 30).label("Logradouro"),
         string("ENDERECO", 50).label("Endereço"),
         string("COMPLEMENTO", 50).label("Complemento"),
         fixedChar("NUMERO", 18).label("Número"),
         string("BAIRRO", 40).label("Bairro"),
         string("CEP", 10).label("CEP").mask("#####-###"),
         string("TELFONE", 14).label("Telefone"),
         string("FAX", 14).label("Telefone").mask("(##)#####-####"),
         string("CELULAR", 14).label("Celular").mask("(##)#####-####"),
         string("EMAIL", 60).label("email"),
         string("CNPJ", 18).label("C.N.P.J").mask("##.###.###/####-##"),
         string("INS_EST", 14).label("Insc.Est"),
         string("CONTATO", 30).label("Contato"),
         string("SITE", 70).label("Site"),
         string("FANTASIA", 30).label("Fantasia"),
         string("SITUACAO", 30).label("Situação"),
         date("DT_ABERTURA").label("Data Abertura").mask("##/##/####"),
         string("CNAE_PRINCIPAL", 200).label("CNAE Principal"),
         string("CNAE_SECUNDARIO", 999).label("CNAE Secundario"),
         integer("ID_CATEGORIA").label("Categoria"),
         string("CIDADE", 35).joined().label("Municipio"),
         string("UF", 2).joined().label("UF"),
         string("DDD", 2).joined().label("DDD"),
         string("NOME_CATEGORIA", 40).joined().label("Categoria")},
        {.tableName = QStringLiteral("TB_FORNECEDOR")});
    // As with clients, the municipality is an inner join, so a supplier whose CODIGO_MUNIC is
    // missing from TB_MUNICIPIOS is not listed. The category is a left join, which leaves
    // NOME_CATEGORIA empty when there is no match. The column is TELFONE, as the table spells it.
    // TELFONE and FAX share the label Telefone, and FAX and CELULAR share the (##)#####-#### mask.
    // ID_CATEGORIA is a plain integer in this statement, which filters on nothing.
    TRAMEL_ASSIGN(Fornecedor, c)

    // Carriers: the municipality outer-joined; its name and state are shown
    // as CIDADE_1 and UF_1 beside the carrier's own CIDADE and UF columns.
    c = declare(
        QStringLiteral("Transportadora"),
        QStringLiteral("SELECT T.ID_TRANSPORTADORA, T.CNPJ, T.IE, T.NOME_TRANSPORTADORA, T.ENDERECO, T.CIDADE, T.UF, "
                       "T.NUMERO, T.BAIRRO, T.CEP, T.TELEFONE, T.CODIGO_MUNIC, M.DDD, M.NOME AS CIDADE_1, M.UF AS UF_1 "
                       "FROM TB_TRANSPORTADORA T "
                       "LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = T.CODIGO_MUNIC)"),
        {integer("ID_TRANSPORTADORA").key().requiredField().label("Código"),
         string("CNPJ", 18).label("CNPJ").mask("##.###.###/####-##"),
         string("IE", 14).label("IE"),
         string("NOME_TRANSPORTADORA", 80).label("Nome"),
         string("ENDERECO", 80).label("Endereço"),
         string("CIDADE", 50).label("Cidade"),
         string("UF", 2).label("UF"),
         string("NUMERO", 8).label("Número"),
         string("BAIRRO", 10).label("Bairro"),
         string("CEP", 10).label("CEP").mask("#####-###"),
         string("TELEFONE", 14).label("Telefone").mask("####-####"),
         string("CODIGO_MUNIC", 7).label("Cód. Municipio"),
         string("DDD", 2).joined().label("DDD"),
         string("CIDADE_1", 35).joined().label("Cidade"),
         string("UF_1", 2).joined().label("UF")},
        {.tableName = QStringLiteral("TB_TRANSPORTADORA")});
    // CIDADE and UF are the carrier's own text columns, stored apart from CODIGO_MUNIC, so nothing
    // here keeps them equal to CIDADE_1 and UF_1. Because of the outer join, a carrier with an
    // empty or unknown code is still listed, with empty DDD, CIDADE_1 and UF_1. TELEFONE is 14
    // wide with a ####-#### mask, BAIRRO is only 10 wide and NUMERO 8.
    TRAMEL_ASSIGN(Transportadora, c)

    // Sales representatives, with their store's trade name.
    c = declare(
        QStringLiteral("Vendedor"),
        QStringLiteral("SELECT V.ID_VENDEDOR, V.ID_LOJA, V.CODIGO_MUNIC, V.NOME, V.ENDERECO, V.NUMERO, V.BAIRRO, "
                       "V.COMPLEMENTO, V.CEP, V.CPF, V.RG, V.TELEFONE, V.CELULAR, V.WHATSAPP, V.EMAIL, "
                       "V.DT_NASCIMENTO, V.DT_CADASTRO, V.ATIVO, V.VL_COMISSAO, L.FANTASIA AS NOME_LOJA, "
                       "M.NOME AS CIDADE, M.UF, M.DDD "
                       "FROM TB_VENDEDOR V "
                       "LEFT OUTER JOIN TB_LOJAS L ON (L.ID_LOJA = V.ID_LOJA) "
                       "LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = V.CODIGO_MUNIC)"),
        {integer("ID_VENDEDOR").key().requiredField().label("Código"),
         integer("ID_LOJA").label("Cód. Loja"),
         string("CODIGO_MUNIC", 7).label("Cód Cidade"),
         string("NOME", 50).label("Nome Completo"),
         string("ENDERECO", 50).label("Logradouro(Endereço)"),
         string("NUMERO", 50).label("Número"),
         string("BAIRRO", 50).label("Bairro"),
         string("COMPLEMENTO", 40).label("Complemento"),
         string("CEP", 10).label("Cep").mask("#####-###"),
         string("CPF", 18).label("C.P.F").mask("###.###.###-##"),
         string("RG", 14).label(" R.G"),
         string("TELEFONE", 14).label("Residencial"),
         string("CELULAR", 14).label("Celular"),
         string("WHATSAPP", 14).label("WhatsApp"),
         string("EMAIL", 70).label("E-mail"),
         fixedChar("DT_NASCIMENTO", 18).label("Data Nascimento").mask("##/##/####"),
         date("DT_CADASTRO").label("Cadastro").mask("##/##/####"),
         string("ATIVO", 1).label("Ativo"),
         money("VL_COMISSAO").label("% Comissão"),
         string("NOME_LOJA", 35).joined().label("Loja Filiado"),
         string("CIDADE", 35).joined().label("Nome da Cidade"),
         string("UF", 2).joined().label("UF"),
         string("DDD", 2).joined().label("DDD")},
        {.tableName = QStringLiteral("TB_VENDEDOR")});
    // The store and the municipality are both outer joins, so a representative with no store or
    // city still appears. The store's FANTASIA is aliased NOME_LOJA and the city's NOME is aliased
    // CIDADE, while M.UF and M.DDD keep their names. DT_NASCIMENTO is declared as an 18-character
    // fixed field carrying the date mask, whereas DT_CADASTRO is a date field. VL_COMISSAO uses
    // the money type. There is no ORDER BY.
    TRAMEL_ASSIGN(Vendedor, c)
}
