// Chains of articles, raw materials, colours, finishes, freight, payment forms and plans, services, tables and product groups.

#include "data/uDM.h"

using namespace tramel::dataset;
using namespace tramel::dataset::fd;

// Each chain is built by declare from its name, its SELECT and a field list named after the
// SELECT's columns or aliases, then handed to TRAMEL_ASSIGN under the same name. Artigo comes
// before its two detail chains because each detail chain is tied to dsArtigo right after its own
// assignment.
void TDM::declareCadastroChains()
{
    // This format string is shared by LARGURA, TOTAL_PERC and the PERC_FIO of MateriaPrimaArtigo.
    // GRAMATURA gets no format, and the PERC_FIO of MatPrima has its own three-decimal one.
    const QString perc = QStringLiteral("###,###0.00");
    // The group is outer-joined, so an article with an empty or unknown ID_GRUPO_EMPRESA is still
    // listed, with empty NOME_DO_GRUPO and RESPONSAVEL. Those two fields are marked joined because
    // they come from TB_GRUPO_EMPRESA, not from TB_ARTIGO named in the options.
    Chain c = declare(
        QStringLiteral("Artigo"),
        QStringLiteral("SELECT A.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA, A.TOTAL_PERC, "
                       "A.ID_GRUPO_EMPRESA, A.TUBULAR, A.FELPAR, A.CORTA_AUREOLAS, GE.NOME_DO_GRUPO, GE.RESPONSAVEL "
                       "FROM TB_ARTIGO A "
                       "LEFT OUTER JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = A.ID_GRUPO_EMPRESA)"),
        {integer("ID_ARTIGO").key().requiredField().label("Código"),
         string("NOME_ARTIGO", 30).label("Descrição do Artigo"), string("COMPOSICAO", 30).label("Composição"),
         numeric("LARGURA", 18, 3).format(perc).label("Largura"), numeric("GRAMATURA", 18, 3).label("Gramatura"),
         numeric("TOTAL_PERC", 18, 1).format(perc).label("% Total do Artigo"),
         integer("ID_GRUPO_EMPRESA").label("Cód.Grupo"), string("TUBULAR", 1).label("Tubular (S/N)"),
         string("FELPAR", 1).label("Felpar (S/N)"), string("CORTA_AUREOLAS", 1).label("Corta Aureolas (S/N)"),
         string("NOME_DO_GRUPO", 50).joined().label("Empresa do Grupo"),
         string("RESPONSAVEL", 50).joined().label("Responsavél")},
        {.tableName = QStringLiteral("TB_ARTIGO")});
    // Artigo is assigned here, ahead of the detail chains below that use dsArtigo as their master.
    TRAMEL_ASSIGN(Artigo, c)

    c = declare(QStringLiteral("MatPrima"),
                QStringLiteral("SELECT MP.ID_MATERIA, MP.NOME_MATERIA, MP.PERC_FIO, MP.ELASTANO FROM TB_MATERIA_PRIMA MP"),
                {integer("ID_MATERIA").key().requiredField().label("Código"),
                 string("NOME_MATERIA", 30).label("Descrição Matéria-Prima"),
                 numeric("PERC_FIO", 18, 4).format(QStringLiteral("###,###0.000")).label("% Fio"),
                 string("ELASTANO", 1).label("Elastano[S/N]")});
    // The chain just declared passes no options, unlike Artigo, so it names no table. Its PERC_FIO
    // is declared with four decimals but shown with three.
    TRAMEL_ASSIGN(MatPrima, c)

    c = declare(QStringLiteral("MateriaPrimaArtigo"),
                QStringLiteral("SELECT MA.ID_MATERIA_ARTIGO, MA.ID_ARTIGO, MA.ID_MATERIA_PRIMA, MA.PERC_FIO, "
                               "A.NOME_ARTIGO, MP.NOME_MATERIA "
                               "FROM TB_MATERIA_PRIMA_ARTIGO MA "
                               "JOIN TB_ARTIGO A ON (A.ID_ARTIGO = MA.ID_ARTIGO) "
                               "LEFT OUTER JOIN TB_MATERIA_PRIMA MP ON (MP.ID_MATERIA = MA.ID_MATERIA_PRIMA) "
                               "WHERE MA.ID_ARTIGO = :ID_ARTIGO ORDER BY MA.ID_MATERIA_ARTIGO"),
                {integer("ID_MATERIA_ARTIGO").key().requiredField().label("Código"),
                 integer("ID_ARTIGO").requiredField().label("Artigo"),
                 integer("ID_MATERIA_PRIMA").requiredField().label("Código"),
                 numeric("PERC_FIO", 18, 3).format(perc).label("% Fio"),
                 string("NOME_ARTIGO", 30).joined().label("Artigo"),
                 string("NOME_MATERIA", 30).joined().label("Matéria-Prima")},
                {.tableName = QStringLiteral("TB_MATERIA_PRIMA_ARTIGO")});
    // This is a master-detail pair. The SELECT filters on :ID_ARTIGO, and the call below ties it
    // to dsArtigo through the single name ID_ARTIGO, used both as master field and as parameter.
    // TB_ARTIGO is inner-joined and TB_MATERIA_PRIMA outer-joined, so a row whose raw material is
    // gone still appears with an empty NOME_MATERIA. Rows come in ID_MATERIA_ARTIGO order.
    TRAMEL_ASSIGN(MateriaPrimaArtigo, c)
    cdsMateriaPrimaArtigo->setMasterSource(dsArtigo, {QStringLiteral("ID_ARTIGO")});

    // No options are passed here, so this chain names no table, as with MatPrima, FormaPagamento,
    // PlanoPagamento, Servico and GrupoProduto.
    c = declare(QStringLiteral("Acabamento"),
                QStringLiteral("SELECT AC.ID_ACABAMENTO, AC.NOME_ACABAMENTO FROM TB_ACABAMENTO AC"),
                {integer("ID_ACABAMENTO").key().requiredField().label("Código"),
                 string("NOME_ACABAMENTO", 50).label("Descrição do Acabamento")});
    TRAMEL_ASSIGN(Acabamento, c)

    c = declare(QStringLiteral("AcabamentoArtigo"),
                QStringLiteral("SELECT AA.ID_ACABAMENTO_ARTIGO, AA.ID_ARTIGO, AA.ID_ACABAMENTO, AC.NOME_ACABAMENTO "
                               "FROM TB_ACABAMENTO_ARTIGO AA "
                               "LEFT OUTER JOIN TB_ACABAMENTO AC ON (AC.ID_ACABAMENTO = AA.ID_ACABAMENTO) "
                               "WHERE AA.ID_ARTIGO = :ID_ARTIGO ORDER BY AA.ID_ACABAMENTO_ARTIGO"),
                {integer("ID_ACABAMENTO_ARTIGO").key().requiredField().label("Código"),
                 integer("ID_ARTIGO").label("Artigo"), integer("ID_ACABAMENTO").label("Código"),
                 string("NOME_ACABAMENTO", 50).joined().label("Descrição Acabamento")},
                {.tableName = QStringLiteral("TB_ACABAMENTO_ARTIGO")});
    // This has the same master-detail shape on ID_ARTIGO as MateriaPrimaArtigo, except that only
    // the finish is joined (outer), and ID_ARTIGO and ID_ACABAMENTO are not required fields.
    TRAMEL_ASSIGN(AcabamentoArtigo, c)
    cdsAcabamentoArtigo->setMasterSource(dsArtigo, {QStringLiteral("ID_ARTIGO")});

    // The supplier's NOME is aliased TINTURARIAA, the name the joined field uses. The outer join
    // keeps colours whose ID_FORNECEDOR is empty or unknown, with an empty TINTURARIAA.
    c = declare(QStringLiteral("Cores"),
                QStringLiteral(" SELECT C.ID_CORES, C.ID_FORNECEDOR, C.CODIGO, C.DESCRICAO, F.NOME AS TINTURARIAA  "
                               "FROM TB_CORES C  LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = C.ID_FORNECEDOR) "),
                {integer("ID_CORES").key().requiredField().label("Código"),
                 integer("ID_FORNECEDOR").label("Cód. Tinturaria"), integer("CODIGO").label("Código"),
                 string("DESCRICAO", 50).label("Descrição da Cor"),
                 string("TINTURARIAA", 50).joined().label("Tinturaria")},
                {.tableName = QStringLiteral("TB_CORES")});
    TRAMEL_ASSIGN(Cores, c)

    c = declare(QStringLiteral("TabelaFretes"),
                QStringLiteral("SELECT F.ID_FRETE, F.ID_GRUPO, F.ID_TRANSPORTADORA, F.VL_FRENTE, GE.NOME_DO_GRUPO, "
                               "T.NOME_TRANSPORTADORA FROM TB_FRETE F "
                               "JOIN TB_GRUPO_EMPRESA GE ON (GE.ID_GRUPO_EMPRESA = F.ID_GRUPO) "
                               "JOIN TB_TRANSPORTADORA T ON (T.ID_TRANSPORTADORA = F.ID_TRANSPORTADORA)"),
                {integer("ID_FRETE").key().requiredField().label("Código"),
                 integer("ID_GRUPO").requiredField().label("Cód. Grupo"),
                 integer("ID_TRANSPORTADORA").requiredField().label("Cód. Transp"),
                 money("VL_FRENTE").label("Vl. Frete"),
                 string("NOME_DO_GRUPO", 50).joined().label("Descrição do Grupo"),
                 string("NOME_TRANSPORTADORA", 50).joined().label("Transportadora")},
                {.tableName = QStringLiteral("TB_FRETE")});
    // Both joins are inner, so a freight row whose group or carrier is missing is not listed. The
    // value column is VL_FRENTE as the table names it, declared as money.
    TRAMEL_ASSIGN(TabelaFretes, c)

    c = declare(QStringLiteral("FormaPagamento"),
                QStringLiteral("SELECT FP.ID_FORMA_PAGAMENTO, FP.DESCRICAO_PAGAMENTO FROM TB_FORMA_PAGAMENTO FP"),
                {integer("ID_FORMA_PAGAMENTO").key().requiredField().label("Código"),
                 string("DESCRICAO_PAGAMENTO", 40).label("Forma de Pagamento")});
    // FormaPagamento, PlanoPagamento and Servico declare no joins and no options; their fields all
    // come from their single table.
    TRAMEL_ASSIGN(FormaPagamento, c)

    c = declare(QStringLiteral("PlanoPagamento"),
                QStringLiteral("SELECT PP.ID_PLANO_PAGAMENTO, PP.DESCRICAO_PAGAMENTO, PP.QT_PARCELAS, "
                               "PP.QT_DIAS_ENTRE_PARCELAS, PP.QT_DIAS_PRIMEIRA_PARCELA FROM TB_PLANO_PAGAMENTO PP"),
                {integer("ID_PLANO_PAGAMENTO").key().requiredField().label("Código"),
                 string("DESCRICAO_PAGAMENTO", 40).label("Plano de Pagamento"),
                 integer("QT_PARCELAS").label("Quant Parcelas"),
                 integer("QT_DIAS_ENTRE_PARCELAS").label("Dias Entre Parcelas"),
                 integer("QT_DIAS_PRIMEIRA_PARCELA").label("Dias 1º Parcela")});
    TRAMEL_ASSIGN(PlanoPagamento, c)

    c = declare(QStringLiteral("Servico"),
                QStringLiteral("SELECT S.ID_SERVICO, S.DESCRICAO, S.VALOR FROM TB_SERVICO S"),
                {integer("ID_SERVICO").key().requiredField().label("Código"),
                 string("DESCRICAO", 50).label("Descrição"), money("VALOR").label("Valor")});
    TRAMEL_ASSIGN(Servico, c)

    // Tables whose store is missing are not listed (inner join).
    c = declare(QStringLiteral("Mesa"),
                QStringLiteral("SELECT M.ID_MESA, M.ID_LOJA, M.NOME_MESA, M.STATUS, L.FANTASIA "
                               "FROM TB_MESA M JOIN TB_LOJAS L ON (L.ID_LOJA = M.ID_LOJA)"),
                {integer("ID_MESA").key().requiredField().label("Nº Mesa"),
                 integer("ID_LOJA").requiredField().label("Cód Loja"), string("NOME_MESA", 40).label("Mesa"),
                 string("STATUS", 1).label("Status"), string("FANTASIA", 35).joined().label("Empresa")},
                {.tableName = QStringLiteral("TB_MESA")});
    // ID_LOJA is a required field here, and FANTASIA is the only field marked joined.
    TRAMEL_ASSIGN(Mesa, c)

    c = declare(QStringLiteral("GrupoProduto"), QStringLiteral("select * from TB_GRUPO_PRODUTO"),
                {integer("ID_GRUPO_PRODUTO").key().requiredField().label("Grupo Produto"),
                 string("DESCRICAO", 30).label("Descrição do Grupo"), string("EXPORTADO", 1).hidden()});
    // SELECT * returns every column of TB_GRUPO_PRODUTO. The three declared fields are
    // ID_GRUPO_PRODUTO as key, DESCRICAO, and EXPORTADO, which is hidden.
    TRAMEL_ASSIGN(GrupoProduto, c)
}
