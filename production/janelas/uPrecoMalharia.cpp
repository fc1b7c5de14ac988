/*
 * Edits knitting-mill price tables: a header row in DM->cdsPrecoMalharia that names a mill (a
 * supplier of category 1) and a company group, and one article level over DM->cdsItemPreco whose
 * rows carry a value per article. The constructor builds the header fields, the lookup lists and
 * the article level through TfrmTabelaPrecoBase helpers, then wires keys and buttons to the
 * article methods. Including or altering an article opens the list of articles not yet in this
 * table. Leaving the code and saving both check again, through artigoNaTabela, that no other row
 * of the table holds the same article.
 */
#include "production/janelas/uPrecoMalharia.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "production/RelPrecos.h"

// Points to the live form; set by the constructor and cleared by the destructor.
TfrmPrecoMalharia *frmPrecoMalharia = nullptr;

using namespace tramel::production;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace reg = tramel::registrations;
using namespace tramel::dataset::fd;

namespace {

// Columns copied from a chosen article row into the item row, by copiaArtigo and by
// saiCodigoArtigo.
const QStringList kCamposArtigo = {QStringLiteral("ID_ARTIGO"), QStringLiteral("NOME_ARTIGO"), QStringLiteral("LARGURA")};

// Shown by IncluirArtigo while the header or the article level is in an edit, or when no table row
// exists yet.
const QString kSalveTabela = QStringLiteral("Favor Salve A Tabela Para Incluir Artigo.");

} // namespace

TfrmPrecoMalharia::TfrmPrecoMalharia(QWidget *parent)
    : TfrmTabelaPrecoBase(configTabela(QStringLiteral("Tabela Preço-Malharia"), QStringLiteral("TABELA PREÇO-MALHARIA"),
                                       DM->cdsPrecoMalharia, DM->dsPrecoMalharia, QStringLiteral("ID_PRECO_MALHARIA"),
                                       QStringLiteral("TB_PRECO_MALHARIA")),
                          parent)
{
    setObjectName(QStringLiteral("frmPrecoMalharia"));
    frmPrecoMalharia = this;

    // Header fields bound to the table's columns; ID_MALHARIA and ID_GRUPO_EMPRESA are the two
    // code fields the supplier and group lookups below hang on.
    edtCodMalharia = campo(QStringLiteral("Código-Malharia"), QStringLiteral("ID_MALHARIA"), QStringLiteral("edtCodMalharia"));
    edtMalharia = campo(QStringLiteral("Malharia"), QStringLiteral("MALHARIA"), QStringLiteral("edtMalharia"), true);
    edtCnpj = campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), QStringLiteral("edtCnpj"), true);
    edtInsEst = campo(QStringLiteral("Inscrição Estadual"), QStringLiteral("INS_EST"), QStringLiteral("edtInsEst"), true);
    edtCidade = campo(QStringLiteral("Cidade"), QStringLiteral("CIDADE_FORN"), QStringLiteral("edtCidade"), true);
    edtUf = campo(QStringLiteral("UF"), QStringLiteral("UF_FORN"), QStringLiteral("edtUf"), true);
    edtCodGrupo = campo(QStringLiteral("Código-Grupo"), QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("edtCodGrupo"));
    edtGrupo = campo(QStringLiteral("Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("edtGrupo"), true);
    edtResponsavel = campo(QStringLiteral("Responsavél"), QStringLiteral("RESPONSAVEL"), QStringLiteral("edtResponsavel"), true);

    cdsMalharias = criaLista(QStringLiteral("Malharias"),
                             {integer("ID_FORNECEDOR").key().label("Código"), string("NOME", 50).label("Nome do Fornecedor"),
                              string("CNPJ", 18).label("CNPJ"), string("INS_EST", 14).label("Inscrição Estadual"),
                              string("CIDADE", 35).label("Cidade"), string("UF", 2).label("UF")});
    cdsArtigosLivres = criaLista(QStringLiteral("ArtigosLivres"),
                                 {integer("ID_ARTIGO").key().label("Codigo"), string("NOME_ARTIGO", 30).label("Descrição"),
                                  numeric("LARGURA", 18, 3).format(QStringLiteral("###0.00")).label("Largura")});

    // Mill lookup: the list is filled from suppliers with ID_CATEGORIA = 1, and each pair copies a
    // list column into a header column, e.g. the list's NOME goes to MALHARIA and CIDADE goes to
    // CIDADE_FORN.
    ligaFornecedor(edtCodMalharia, cdsMalharias,
                   QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME, F.CNPJ, F.INS_EST, M.NOME AS CIDADE, M.UF "
                                  "FROM TB_FORNECEDOR F LEFT OUTER JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) "
                                  "WHERE F.ID_CATEGORIA = 1"),
                   {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_MALHARIA")},
                    {QStringLiteral("NOME"), QStringLiteral("MALHARIA")},
                    {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")},
                    {QStringLiteral("INS_EST"), QStringLiteral("INS_EST")},
                    {QStringLiteral("CIDADE"), QStringLiteral("CIDADE_FORN")},
                    {QStringLiteral("UF"), QStringLiteral("UF_FORN")}},
                   edtCodGrupo);
    ligaGrupo(edtCodGrupo);

    criaNivelArtigos(DM->dsItemPreco,
                     {{QStringLiteral("ID_ARTIGO"), QStringLiteral("Código")},
                      {QStringLiteral("NOME_ARTIGO"), QStringLiteral("Artigo"), 40},
                      {QStringLiteral("VL_ARTIGO"), QStringLiteral("Valor")}},
                     QStringLiteral("Artigo"));
    // Registers the article level with the levels the base class manages.
    m_niveis << &artigos;
    edtValor = campoDetalhe(artigos, QStringLiteral("Valor(R$)"), QStringLiteral("VL_ARTIGO"), QStringLiteral("edtValor"));
    edtLargura = campoDetalhe(artigos, QStringLiteral("Largura"), QStringLiteral("LARGURA"), QStringLiteral("edtLargura"), true);

    // Leaving the article code runs the lookup and the duplicate check in SaiCodigoArtigo.
    aoSairDetalhe(edtCodArtigo, [this] { return SaiCodigoArtigo(); });
    // Space in the article code opens the free-article list; a choice copies its columns into the
    // item and jumps to the value.
    aoEspaco(edtCodArtigo, &artigos, [this] {
        if (ListaArtigos()) {
            copiaArtigo(cdsArtigosLivres);
            focaDetalhe(edtValor);
        }
    });
    // Leaving the value saves the article while the level is in an edit; outside an edit it passes
    // without saving.
    aoSairDetalhe(edtValor, [this] { return !artigos.editando() || SalvarArtigo(); });

    ligaBotoes(artigos, [this] { IncluirArtigo(); }, [this] { AlterarArtigo(); }, [this] { return SalvarArtigo(); });
}

TfrmPrecoMalharia::~TfrmPrecoMalharia()
{
    // Cleared only if it still points here, so a later instance that replaced the pointer keeps
    // it.
    if (frmPrecoMalharia == this)
        frmPrecoMalharia = nullptr;
}

bool TfrmPrecoMalharia::ValidaGravacao()
{
    return validaCabecalho(QStringLiteral("ID_MALHARIA"), QStringLiteral("MALHARIA"), edtCodMalharia, edtCodGrupo);
}

bool TfrmPrecoMalharia::PodeExcluir()
{
    // Deleting a table is refused while it still has rows in TB_ITEM_PRECO_MALHARIA.
    return semVinculos({{QStringLiteral("TB_ITEM_PRECO_MALHARIA"), textos::kComArtigos}});
}

void TfrmPrecoMalharia::ExecutaPesquisa()
{
    pesquisaTabelas(QStringLiteral("Preço-Malharia"), QStringLiteral("TB_PRECO_MALHARIA PM"),
                    QStringLiteral("GE.nome_do_grupo"), QStringLiteral("Consulta de Preço-Malharia"),
                    QStringLiteral(" SELECT  PM.ID_PRECO_MALHARIA, PM.ID_CLIENTE, PM.ID_MALHARIA, PM.id_grupo_empresa, C.R_SOCIAL, "
                                   " C.CNPJ_CPF, C.INSC_RG, M.NOME AS CIDADE_CLI, M.UF   AS UF_CLI, F.NOME AS MALHARIA, F.CNPJ, "
                                   " F.INS_EST, MM.NOME AS CIDADE_FORN, MM.UF AS UF_FORN, GE.nome_do_grupo, GE.responsavel "),
                    {{QStringLiteral("Malharia"), QStringLiteral("MALHARIA"), 400},
                     {QStringLiteral("Grupo Cliente"), QStringLiteral("NOME_DO_GRUPO"), 200}});
}

// ---------------------------------------------------------------- articles

bool TfrmPrecoMalharia::artigoNaTabela(qint64 idArtigo)
{
    // Counts the other items of this table with the same article; ID_ITEM_PRECO <> :ITEM leaves
    // out the row being edited, so re-saving an item with its own article is not a duplicate. A
    // new row with no ID yet is compared against 0. Example: table 7 holds item 30 with article
    // 12; editing item 31 to article 12 counts 1 and returns true.
    ClientDataSet *i = DM->cdsItemPreco;
    QVariant atual = i->fieldByName(QStringLiteral("ID_ITEM_PRECO")).value();
    return conta(QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_PRECO_MALHARIA IP WHERE IP.ID_PRECO_MALHARIA = :TABELA "
                                "AND IP.ID_ARTIGO = :ARTIGO AND IP.ID_ITEM_PRECO <> :ITEM"),
                 {chaveTabela(), idArtigo, atual.isValid() ? atual : QVariant(qint64(0))})
        > 0;
}

bool TfrmPrecoMalharia::ListaArtigos()
{
    // Only articles with no item in the current table are offered; the single parameter receives
    // chaveTabela(), the current table's key.
    return escolheArtigo(cdsArtigosLivres,
                         QStringLiteral("SELECT\n A.ID_ARTIGO,\n A.NOME_ARTIGO,\n A.LARGURA\nFROM TB_ARTIGO A\n"
                                        "WHERE NOT EXISTS(SELECT IP.ID_ARTIGO FROM TB_ITEM_PRECO_MALHARIA IP\n"
                                        "                 WHERE IP.ID_ARTIGO = A.ID_ARTIGO AND IP.ID_PRECO_MALHARIA = :ID_ARTIGO)"),
                         {chaveTabela()}, QStringLiteral("Descrição"), QStringLiteral("Codigo"));
}

void TfrmPrecoMalharia::copiaArtigo(ClientDataSet *origem)
{
    copiaCampos(DM->cdsItemPreco, origem, kCamposArtigo, edtCodArtigo);
}

void TfrmPrecoMalharia::IncluirArtigo()
{
    // An article can only be started on a saved table, and only while neither the header nor the
    // article level is in an edit.
    if (artigos.editando() || editando() || !temTabela()) {
        ui::showMessage(kSalveTabela);
        return;
    }
    if (!IniciaNivel(artigos))
        return;
    focaDetalhe(edtCodArtigo);
    // Entering the code opens the list at once.
    if (ListaArtigos())
        copiaArtigo(cdsArtigosLivres);
}

// On change the list opens again; choosing replaces the article, cancelling keeps it, and focus
// goes to the value either way.
void TfrmPrecoMalharia::AlterarArtigo()
{
    if (editando() || !AlteraNivel(artigos))
        return;
    if (ListaArtigos())
        copiaArtigo(cdsArtigosLivres);
    focaDetalhe(edtValor);
}

bool TfrmPrecoMalharia::SaiCodigoArtigo()
{
    // The accept test is that the code is not yet in this table; cdsArtigosLivres is the lookup
    // source, ListaArtigos is handed over to open the list, and edtValor is the same field the
    // space-key path focuses.
    return saiCodigoArtigo(
        artigos, edtCodArtigo, kCamposArtigo, [this](qint64 id) { return !artigoNaTabela(id); }, cdsArtigosLivres,
        [this] { return ListaArtigos(); }, edtValor);
}

bool TfrmPrecoMalharia::SalvarArtigo()
{
    ClientDataSet *i = DM->cdsItemPreco;
    if (!artigoPronto())
        return false;
    const qint64 idArtigo = i->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
    // Checked again here, so a duplicate is refused even when the code field was not left through
    // SaiCodigoArtigo; it is reported with the not-found message and focus returns to the code.
    if (artigoNaTabela(idArtigo)) {
        ui::showMessage(textos::kCodigoNaoEncontrado);
        focaDetalhe(edtCodArtigo);
        return false;
    }
    // New rows get the table key, and ID_ARTIGO is written back as the integer read above.
    if (i->state() == ClientDataSet::State::Insert) {
        i->fieldByName(QStringLiteral("ID_PRECO_MALHARIA")).setValue(chaveTabela());
        i->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(idArtigo);
    }
    return GravaNivel(artigos, QStringLiteral("TB_ITEM_PRECO_MALHARIA"),
                      QStringLiteral("ID_ITEM_PRECO"));
}

tramel::report::RunResult TfrmPrecoMalharia::Relatorio()
{
    // The report reads the header and item datasets; relogio, when set, replaces the report's
    // clock.
    RelPrecoMalharia rel(DM->cdsPrecoMalharia, DM->cdsItemPreco);
    if (relogio)
        rel.report.clock = relogio;
    return rel.run();
}
