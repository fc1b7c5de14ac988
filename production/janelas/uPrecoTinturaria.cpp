/*
 * Edits dye-house price tables: a header row in DM->cdsPrecoTinturaria naming a supplier of
 * category 2 and a company group, with three detail levels below it. Articles
 * (DM->cdsArtigoTinturaria) come only from the header's company group, while colours and services
 * sit side by side and each new row is tied to the current article row through ligaArtigoAtual.
 * Colours are looked up in the header supplier's own colour list, services in the catalogue
 * DM->cdsServico. podeIncluirDetalhe lets colours and services start only once the table and at
 * least one article are saved, and saving a new colour or service starts the next one straight
 * away.
 */
#include "production/janelas/uPrecoTinturaria.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FieldLink.h"
#include "production/RelPrecos.h"

// Points to the live form; set by the constructor and cleared by the destructor only while it
// still points to that instance.
TfrmPrecoTinturaria *frmPrecoTinturaria = nullptr;

using namespace tramel::production;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace reg = tramel::registrations;
using namespace tramel::dataset::fd;

namespace {

// Article columns copied from a row of cdsArtigosGrupo into the article-level row.
const QStringList kCamposArtigo = {QStringLiteral("ID_ARTIGO"), QStringLiteral("NOME_ARTIGO"), QStringLiteral("COMPOSICAO"),
                                   QStringLiteral("LARGURA"), QStringLiteral("GRAMATURA")};

// Shown when the header is in an edit or no table is saved, by IncluirArtigo and
// podeIncluirDetalhe.
const QString kSemTabela = QStringLiteral("Nenhuma Tabela Cadastrada Para Inserir Registro ");
// Shown by podeIncluirDetalhe when the article level is in an edit or holds no rows.
const QString kSemArtigo = QStringLiteral("Nenhum Artigo Cadastrado Para Inserir Registro ");
// Shown by abreCoresForn when the header supplier has no colours.
const QString kSemCores = QStringLiteral("Nehuma Cor Cadastrada Para Este Fornecedor.");
// Shown by SalvarCor when VALOR is empty.
const QString kInformeValor = QStringLiteral("Favor Informar um Valor. ");

// Turns a list of Latin-1 C strings into a QStringList; used for button object names and Pesquisa
// field lists.
QStringList nomes(std::initializer_list<const char *> l)
{
    QStringList r;
    for (const char *s : l)
        r << QString::fromLatin1(s);
    return r;
}

} // namespace

TfrmPrecoTinturaria::TfrmPrecoTinturaria(QWidget *parent)
    : TfrmTabelaPrecoBase(configTabela(QStringLiteral("Tabela Preço-Tinturaria"), QStringLiteral("TABELA PREÇO-TINTURARIA"),
                                       DM->cdsPrecoTinturaria, DM->dsPrecoTinturaria,
                                       QStringLiteral("ID_PRECO_TINTURARIA"), QStringLiteral("TB_PRECO_TINTURARIA")),
                          parent)
{
    setObjectName(QStringLiteral("frmPrecoTinturaria"));
    frmPrecoTinturaria = this;

    // Header fields; ID_FORNECEDOR and ID_GRUPO_EMPRESA are the code fields the supplier and group
    // lookups hang on.
    edtDescricao = campo(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QStringLiteral("edtDescricao"));
    edtCodTinturaria = campo(QStringLiteral("Cód.Tinturaria"), QStringLiteral("ID_FORNECEDOR"), QStringLiteral("edtCodTinturaria"));
    edtTinturaria = campo(QStringLiteral("Tinturaria"), QStringLiteral("FORNECEDOR"), QStringLiteral("edtTinturaria"), true);
    edtCnpj = campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), QStringLiteral("edtCnpj"), true);
    edtCodGrupo = campo(QStringLiteral("Código-Grupo"), QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("edtCodGrupo"));
    edtGrupo = campo(QStringLiteral("Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("edtGrupo"), true);
    edtResponsavel = campo(QStringLiteral("Responsavél"), QStringLiteral("RESPONSAVEL"), QStringLiteral("edtResponsavel"), true);

    // Lookup lists: cdsArtigosGrupo holds every column ListaArtigos selects, labelled or not, and
    // cdsCoresForn's TINTURARIAA matches the alias used in abreCoresForn.
    cdsTinturarias = criaLista(QStringLiteral("Tinturarias"),
                               {integer("ID_FORNECEDOR").key().label("Código"), string("NOME", 50).label("Nome do Fornecedor"),
                                string("CNPJ", 18).label("CNPJ"), string("TELFONE", 14).label("Telefone")});
    cdsArtigosGrupo = criaLista(QStringLiteral("ArtigosGrupo"),
                                {integer("ID_ARTIGO").key().label("Código"), string("NOME_ARTIGO", 30).label("Descrição Artigo"),
                                 string("COMPOSICAO", 30).label("Composição"),
                                 numeric("LARGURA", 18, 3).format(QStringLiteral("###0.00")).label("Largura"),
                                 numeric("GRAMATURA", 18, 3).label("Gramatura"), numeric("TOTAL_PERC", 18, 1),
                                 integer("ID_GRUPO_EMPRESA"), string("TUBULAR", 1), string("FELPAR", 1),
                                 string("CORTA_AUREOLAS", 1), string("NOME_DO_GRUPO", 50), string("RESPONSAVEL", 50)});
    cdsCoresForn = criaLista(QStringLiteral("CoresForn"),
                             {integer("ID_CORES").key().label("Código"), integer("ID_FORNECEDOR").label("Cód. Tinturaria"),
                              integer("CODIGO").label("Código Cor"), string("DESCRICAO", 50).label("Cor"),
                              string("TINTURARIAA", 50).label("Tinturaria")});

    // Supplier lookup limited to ID_CATEGORIA = 2; the pairs copy list columns into header
    // columns, e.g. NOME into FORNECEDOR and TELFONE into TEL_FOR.
    ligaFornecedor(edtCodTinturaria, cdsTinturarias,
                   QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME, F.CNPJ, F.TELFONE FROM TB_FORNECEDOR F "
                                  "WHERE F.ID_CATEGORIA = 2"),
                   {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORNECEDOR")},
                    {QStringLiteral("NOME"), QStringLiteral("FORNECEDOR")},
                    {QStringLiteral("CNPJ"), QStringLiteral("CNPJ")},
                    {QStringLiteral("TELFONE"), QStringLiteral("TEL_FOR")}},
                   edtCodGrupo);
    ligaGrupo(edtCodGrupo);

    // Articles.
    criaNivelArtigos(DM->dsArtigoTinturaria,
                     {{QStringLiteral("ID_ARTIGO"), QStringLiteral("Código")},
                      {QStringLiteral("NOME_ARTIGO"), QStringLiteral("Artigo"), 30},
                      {QStringLiteral("COMPOSICAO"), QStringLiteral("Composição"), 25},
                      {QStringLiteral("LARGURA"), QStringLiteral("Largura")},
                      {QStringLiteral("GRAMATURA"), QStringLiteral("Gramatura")}},
                     QStringLiteral("Descrição Artigo"));
    // Article detail fields filled from the chosen list row; this form creates no value field for
    // the article level.
    edtComposicao = campoDetalhe(artigos, QStringLiteral("Composição"), QStringLiteral("COMPOSICAO"),
                                 QStringLiteral("edtComposicao"), true);
    edtLargura = campoDetalhe(artigos, QStringLiteral("Largura"), QStringLiteral("LARGURA"), QStringLiteral("edtLargura"), true);
    edtGramatura = campoDetalhe(artigos, QStringLiteral("Gramatura"), QStringLiteral("GRAMATURA"),
                                QStringLiteral("edtGramatura"), true);

    // Colours and services side by side.
    auto *lado = new QHBoxLayout;
    corpo()->addLayout(lado, 1);
    // The colour level gets its caption, dataset, grid columns, the object names of its five
    // buttons and a panel name; the names are listed in the same order as the members passed to
    // cores.botoes below.
    cores = criaNivel(QStringLiteral("            CORES"), DM->dsCoresTinturaria,
                      {{QStringLiteral("CODIGO"), QStringLiteral("Código")},
                       {QStringLiteral("COR"), QStringLiteral("Cor"), 30},
                       {QStringLiteral("VALOR"), QStringLiteral("Valor")}},
                      nomes({"BB_INCLUIR", "BitBtn2", "BB_CANCELA", "BB_SALVA", "BB_EXCLUI"}), QStringLiteral("pnlCores"),
                      &gridCores, lado);
    cores.botoes(&BB_INCLUIR, &BitBtn2, &BB_CANCELA, &BB_SALVA, &BB_EXCLUI);
    // The colour code edit is bound to ID_CORES, the key of the supplier colour list, not to
    // CODIGO.
    edtCodCor = campoDetalhe(cores, QStringLiteral("Código"), QStringLiteral("ID_CORES"), QStringLiteral("edtCodCor"));
    edtCor = campoDetalhe(cores, QStringLiteral("Cor"), QStringLiteral("COR"), QStringLiteral("edtCor"), true);
    edtValorCor = campoDetalhe(cores, QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("edtValorCor"));

    // Services.
    servicos = criaNivel(QStringLiteral("            SERVIÇOS"), DM->dsServicoTinturaria,
                         {{QStringLiteral("ID_SERVICO"), QStringLiteral("Código")},
                          {QStringLiteral("SERVICO"), QStringLiteral("Serviço"), 30},
                          {QStringLiteral("VALOR"), QStringLiteral("Valor")}},
                         nomes({"BB_INC_SERV", "BitBtn3", "BB_CANC_SERV", "BB_SALVA_SERV", "BB_EXC_SERV"}),
                         QStringLiteral("pnlServicos"), &gridServicos, lado);
    servicos.botoes(&BB_INC_SERV, &BitBtn3, &BB_CANC_SERV, &BB_SALVA_SERV, &BB_EXC_SERV);
    edtCodServico = campoDetalhe(servicos, QStringLiteral("Código"), QStringLiteral("ID_SERVICO"),
                                 QStringLiteral("edtCodServico"));
    edtServico = campoDetalhe(servicos, QStringLiteral("Serviço"), QStringLiteral("SERVICO"), QStringLiteral("edtServico"), true);
    edtValorServico = campoDetalhe(servicos, QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("edtValorServico"));
    // All three levels are registered with the base class, articles first.
    m_niveis << &artigos << &cores << &servicos;

    aoSairDetalhe(edtCodArtigo, [this] { return SaiCodigoArtigo(); });
    aoSairDetalhe(edtCodCor, [this] { return SaiCodigoCor(); });
    // Space on the article code opens the list; a choice fills the row and sends focus to the save
    // button, as the article level has no value to type.
    aoEspaco(edtCodArtigo, &artigos, [this] {
        if (ListaArtigos()) {
            copiaArtigo(cdsArtigosGrupo);
            focaDetalhe(BB_GRAVAR2);
        }
    });
    // Space on the colour or service code opens the search; a choice fills the row and moves to
    // its value.
    aoEspaco(edtCodCor, &cores, [this] {
        if (PesquisaCor())
            focaDetalhe(edtValorCor);
    });
    aoEspaco(edtCodServico, &servicos, [this] {
        if (PesquisaServico())
            focaDetalhe(edtValorServico);
    });
    // Leaving a value never blocks; while the level is in an edit, focus goes to that level's save
    // button.
    aoSairDetalhe(edtValorCor, [this] {
        if (cores.editando())
            focaDetalhe(BB_SALVA);
        return true;
    });
    // Leaving the service code looks it up in the catalogue.
    aoSairDetalhe(edtCodServico, [this] { return SaiCodigoServico(); });
    aoSairDetalhe(edtValorServico, [this] {
        if (servicos.editando())
            focaDetalhe(BB_SALVA_SERV);
        return true;
    });

    // Each level's include, alter and save buttons run this form's methods.
    ligaBotoes(artigos, [this] { IncluirArtigo(); }, [this] { AlterarArtigo(); }, [this] { return SalvarArtigo(); });
    ligaBotoes(cores, [this] { IncluirCor(); }, [this] { AlterarCor(); }, [this] { return SalvarCor(); });
    ligaBotoes(servicos, [this] { IncluirServico(); }, [this] { AlterarServico(); }, [this] { return SalvarServico(); });
}

TfrmPrecoTinturaria::~TfrmPrecoTinturaria()
{
    if (frmPrecoTinturaria == this)
        frmPrecoTinturaria = nullptr;
}

void TfrmPrecoTinturaria::GerenciaBotoes3()
{
    // Skipped until BB_INCLUIR is set; GerenciaBotoes4 does the same with BB_INC_SERV.
    if (BB_INCLUIR)
        GerenciaNivel(cores);
}

void TfrmPrecoTinturaria::GerenciaBotoes4()
{
    if (BB_INC_SERV)
        GerenciaNivel(servicos);
}

// Refreshes the buttons of all three levels.
void TfrmPrecoTinturaria::GerenciaNiveis()
{
    GerenciaBotoes2();
    GerenciaBotoes3();
    GerenciaBotoes4();
}

bool TfrmPrecoTinturaria::ValidaGravacao()
{
    return validaCabecalho(QStringLiteral("ID_FORNECEDOR"), QStringLiteral("FORNECEDOR"), edtCodTinturaria, edtCodGrupo);
}

bool TfrmPrecoTinturaria::PodeExcluir()
{
    // Deleting a table is refused while it has rows in TB_ARTIGO_TINTURARIA or
    // TB_CORES_TINTURARIA, each with its own message.
    return semVinculos({{QStringLiteral("TB_ARTIGO_TINTURARIA"), textos::kComArtigos},
                        {QStringLiteral("TB_CORES_TINTURARIA"), textos::kComCores}});
}

void TfrmPrecoTinturaria::ExecutaPesquisa()
{
    // Search over TB_PRECO_TINTURARIA with alias PT, listing supplier, description and group
    // columns.
    pesquisaTabelas(QStringLiteral("Preço-Tinturaria"), QStringLiteral("TB_PRECO_TINTURARIA PT"),
                    QStringLiteral("PT.DESCRICAO"), QStringLiteral("Consulta de Preço-Tinturaria"),
                    QStringLiteral(" SELECT PT.ID_PRECO_TINTURARIA, PT.ID_CLIENTE, PT.ID_FORNECEDOR, PT.DESCRICAO, "
                                   "PT.id_grupo_empresa, C.R_SOCIAL, C.CNPJ_CPF, C.TELEFONE AS TEL_CLI, F.NOME AS FORNECEDOR, "
                                   "F.CNPJ, F.TELFONE AS TEL_FOR,  GE.nome_do_grupo, GE.responsavel "),
                    {{QStringLiteral("Tinturaria"), QStringLiteral("FORNECEDOR"), 200},
                     {QStringLiteral("Descricao"), QStringLiteral("DESCRICAO"), 130},
                     {QStringLiteral("Grupo"), QStringLiteral("NOME_DO_GRUPO"), 200}});
}

bool TfrmPrecoTinturaria::eventFilter(QObject *o, QEvent *e)
{
    // Esc in the colour code cancels the colour (and does not close the window).
    if (o == edtCodCor && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Escape && cores.editando()) {
        CancelarCor();
        return true;
    }
    // Any other event, or Esc outside a colour edit, goes on to the base filter.
    return TfrmTabelaPrecoBase::eventFilter(o, e);
}

bool TfrmPrecoTinturaria::podeIncluirDetalhe()
{
    // Checks run in order: a header edit or a missing table stops first, then an article edit or
    // an article list that is closed or empty. Example: a saved table with no articles gets
    // kSemArtigo.
    if (editando() || !temTabela()) {
        ui::showMessage(kSemTabela);
        return false;
    }
    ClientDataSet *a = DM->cdsArtigoTinturaria;
    if (artigos.editando() || !a->active() || a->isEmpty()) {
        ui::showMessage(kSemArtigo);
        return false;
    }
    return true;
}

// Keys of the current article row and of the table into a colour or service row.
void TfrmPrecoTinturaria::ligaArtigoAtual(ClientDataSet *destino)
{
    // The target row takes its article from whichever article row is current, so the article
    // grid's selection decides the owner of a new colour or service.
    ClientDataSet *a = DM->cdsArtigoTinturaria;
    destino->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(a->fieldByName(QStringLiteral("ID_ARTIGO")).value());
    destino->fieldByName(QStringLiteral("ID_ARTIGO_TINTURARIA"))
        .setValue(a->fieldByName(QStringLiteral("ID_ARTIGO_TINTURARIA")).value());
    destino->fieldByName(QStringLiteral("ID_PRECO_TINTURARIA")).setValue(chaveTabela());
}

// ---------------------------------------------------------------- articles

bool TfrmPrecoTinturaria::ListaArtigos()
{
    // Offers only articles of the header's company group that are not yet in this table; the two
    // parameters are the group and chaveTabela().
    const QVariant grupo = DM->cdsPrecoTinturaria->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).value();
    return escolheArtigo(cdsArtigosGrupo,
                         QStringLiteral(" SELECT A.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA, A.TOTAL_PERC, "
                                        " A.id_grupo_empresa, A.TUBULAR, A.FELPAR, A.CORTA_AUREOLAS, GE.nome_do_grupo, ge.responsavel "
                                        " FROM TB_ARTIGO A "
                                        " LEFT OUTER JOIN tb_grupo_empresa GE ON (GE.id_grupo_empresa = A.id_grupo_empresa)"
                                        " WHERE A.ID_GRUPO_EMPRESA = :GRUPO"
                                        " AND NOT EXISTS(SELECT ART.ID_ARTIGO FROM TB_ARTIGO_TINTURARIA ART"
                                        " WHERE ART.ID_ARTIGO = A.ID_ARTIGO AND ART.ID_PRECO_TINTURARIA = :TABELA)"),
                         {grupo, chaveTabela()}, QStringLiteral("Descrição Artigo"), QStringLiteral("Código"));
}

void TfrmPrecoTinturaria::copiaArtigo(ClientDataSet *origem)
{
    copiaCampos(DM->cdsArtigoTinturaria, origem, kCamposArtigo, edtCodArtigo);
}

// Same table guard that colours and services use; after a choice, focus goes to the article save
// button.
void TfrmPrecoTinturaria::IncluirArtigo()
{
    if (editando() || !temTabela()) {
        ui::showMessage(kSemTabela);
        return;
    }
    if (!IniciaNivel(artigos))
        return;
    focaDetalhe(edtCodArtigo);
    if (ListaArtigos()) {
        copiaArtigo(cdsArtigosGrupo);
        focaDetalhe(BB_GRAVAR2);
    }
}

void TfrmPrecoTinturaria::AlterarArtigo()
{
    // Altering an article only reopens the code; leaving it runs SaiCodigoArtigo.
    if (editando() || !AlteraNivel(artigos))
        return;
    focaDetalhe(edtCodArtigo);
}

bool TfrmPrecoTinturaria::SaiCodigoArtigo()
{
    // Accepts a code when the article exists in the header's group and no other article row of
    // this table holds it; the row being altered (ID_ARTIGO_TINTURARIA) is left out, and a row
    // with no key yet compares against 0. Example: group 3, table 9, current row 40; code 15
    // already in row 41 counts 0 and is refused.
    const auto livre = [this](qint64 codigo) {
        const QVariant grupo = DM->cdsPrecoTinturaria->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).value();
        const QVariant atual = DM->cdsArtigoTinturaria->fieldByName(QStringLiteral("ID_ARTIGO_TINTURARIA")).value();
        return conta(QStringLiteral("SELECT COUNT(*) FROM TB_ARTIGO A WHERE A.ID_ARTIGO = :ARTIGO AND A.ID_GRUPO_EMPRESA = :GRUPO "
                                    "AND NOT EXISTS(SELECT ART.ID_ARTIGO FROM TB_ARTIGO_TINTURARIA ART WHERE "
                                    "ART.ID_ARTIGO = A.ID_ARTIGO AND ART.ID_PRECO_TINTURARIA = :TABELA "
                                    "AND ART.ID_ARTIGO_TINTURARIA <> :ATUAL)"),
                     {codigo, grupo, chaveTabela(), atual.isValid() ? atual : QVariant(qint64(0))})
            > 0;
    };
    return saiCodigoArtigo(artigos, edtCodArtigo, kCamposArtigo, livre, cdsArtigosGrupo,
                           [this] { return ListaArtigos(); }, BB_GRAVAR2);
}

bool TfrmPrecoTinturaria::SalvarArtigo()
{
    ClientDataSet *a = DM->cdsArtigoTinturaria;
    if (!artigoPronto())
        return false;
    // New rows get the table key before GravaNivel writes TB_ARTIGO_TINTURARIA.
    if (a->state() == ClientDataSet::State::Insert)
        a->fieldByName(QStringLiteral("ID_PRECO_TINTURARIA")).setValue(chaveTabela());
    return GravaNivel(artigos, QStringLiteral("TB_ARTIGO_TINTURARIA"),
                      QStringLiteral("ID_ARTIGO_TINTURARIA"));
}

// ---------------------------------------------------------------- colours

void TfrmPrecoTinturaria::IncluirCor()
{
    // A colour starts only when no colour is in an edit and podeIncluirDetalhe passes.
    if (cores.editando() || !podeIncluirDetalhe())
        return;
    if (!IniciaNivel(cores))
        return;
    focaDetalhe(edtCodCor);
}

void TfrmPrecoTinturaria::AlterarCor()
{
    // The colour code stays as it is; focus goes to the value.
    if (editando() || !AlteraNivel(cores))
        return;
    focaDetalhe(edtValorCor);
}

bool TfrmPrecoTinturaria::abreCoresForn()
{
    // Reloads the header supplier's colours on each call; an empty or closed list cancels the
    // colour being edited and returns false.
    const QVariant fornecedor = DM->cdsPrecoTinturaria->fieldByName(QStringLiteral("ID_FORNECEDOR")).value();
    abreLista(cdsCoresForn,
              QStringLiteral(" SELECT C.ID_CORES, C.ID_FORNECEDOR, C.CODIGO, C.DESCRICAO, F.NOME AS TINTURARIAA "
                             " FROM TB_CORES C  LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = C.ID_FORNECEDOR) "
                             " WHERE C.ID_FORNECEDOR = :ID_FORNECEDOR"),
              {fornecedor});
    if (!cdsCoresForn->active() || cdsCoresForn->isEmpty()) {
        ui::showMessage(kSemCores);
        CancelarCor();
        return false;
    }
    return true;
}

bool TfrmPrecoTinturaria::pesquisaCores()
{
    // True only when a row was chosen and the list is not empty; the two columns shown are
    // DESCRICAO and ID_CORES.
    return Pesquisa(cdsCoresForn, nomes({"DESCRICAO", "ID_CORES"}), {QStringLiteral("Cor"), QStringLiteral("Código")},
                    {0, 0}, QString(), QString(), QString(), QString(), QStringLiteral("Cores"), QStringLiteral("Cores"))
        && !cdsCoresForn->isEmpty();
}

void TfrmPrecoTinturaria::copiaCor()
{
    // Links the colour row to the current article first, then copies the key, the code and the
    // description (as COR) from the chosen colour, plus the current article's name.
    ClientDataSet *c = DM->cdsCoresTinturaria;
    ligaArtigoAtual(c);
    c->fieldByName(QStringLiteral("ID_CORES")).setValue(cdsCoresForn->fieldByName(QStringLiteral("ID_CORES")).value());
    c->fieldByName(QStringLiteral("CODIGO")).setValue(cdsCoresForn->fieldByName(QStringLiteral("CODIGO")).value());
    c->fieldByName(QStringLiteral("COR")).setValue(cdsCoresForn->fieldByName(QStringLiteral("DESCRICAO")).value());
    c->fieldByName(QStringLiteral("NOME_ARTIGO"))
        .setValue(DM->cdsArtigoTinturaria->fieldByName(QStringLiteral("NOME_ARTIGO")).value());
    edtCodCor->refresh();
}

bool TfrmPrecoTinturaria::PesquisaCor()
{
    // Works only during a colour edit and after the supplier list loads; abreCoresForn has already
    // cancelled the colour when that list is empty.
    if (!cores.editando() || !abreCoresForn())
        return false;
    if (!pesquisaCores())
        return false;
    copiaCor();
    return true;
}

bool TfrmPrecoTinturaria::SaiCodigoCor()
{
    if (!cores.editando())
        return true;
    // The edit is committed before its text is read.
    edtCodCor->commit();
    const QString texto = edtCodCor->text().trimmed();
    // An empty code on a new row drops it; on an altered row an empty code goes on and fails to
    // parse below.
    if (texto.isEmpty() && cores.cds->state() == ClientDataSet::State::Insert) {
        // Nothing typed: the colour is dropped (a new one is always started after a save).
        CancelarCor();
        return true;
    }
    // No colours: abreCoresForn has cancelled the edit, so leaving is allowed.
    if (!abreCoresForn())
        return true;
    bool ok = false;
    const qint64 codigo = texto.toLongLong(&ok);
    // The code is matched against ID_CORES; text that does not parse as an integer, such as "12x",
    // counts as not found and opens the search after the message.
    bool achou = ok && cdsCoresForn->locate(QStringLiteral("ID_CORES"), codigo);
    if (!achou) {
        ui::showMessage(textos::kCodigoNaoEncontrado);
        achou = pesquisaCores();
    }
    // Nothing chosen: the colour fields are cleared and focus stays on the code, refusing the
    // exit.
    if (!achou) {
        ClientDataSet *c = DM->cdsCoresTinturaria;
        for (const char *f : {"ID_CORES", "CODIGO", "COR"})
            c->fieldByName(QString::fromLatin1(f)).clear();
        edtCodCor->refresh();
        focaDetalhe(edtCodCor);
        return false;
    }
    copiaCor();
    focaDetalhe(edtValorCor);
    return true;
}

bool TfrmPrecoTinturaria::SalvarCor()
{
    ClientDataSet *c = DM->cdsCoresTinturaria;
    if (!cores.editando())
        return false;
    // updateRecord writes the editors into the row first; a failure stops the save.
    if (!tramel::widgets::FieldLink::updateRecord(c))
        return false;
    // A colour needs both ID_CORES and a COR text, and then a VALOR, before it is written.
    if (c->fieldByName(QStringLiteral("ID_CORES")).isNull() || c->fieldByName(QStringLiteral("COR")).asString().isEmpty()) {
        ui::showMessage(textos::kCodigoNaoEncontrado);
        focaDetalhe(edtCodCor);
        return false;
    }
    if (c->fieldByName(QStringLiteral("VALOR")).isNull()) {
        ui::showMessage(kInformeValor);
        focaDetalhe(edtValorCor);
        return false;
    }
    // Captured before the write so the follow-up below knows the row was new.
    const bool novo = c->state() == ClientDataSet::State::Insert;
    if (novo)
        c->fieldByName(QStringLiteral("ID_PRECO_TINTURARIA")).setValue(chaveTabela());
    if (!GravaNivel(cores, QStringLiteral("TB_CORES_TINTURARIA"),
                    QStringLiteral("ID_CORES_TINTURARIA")))
        return false;
    // This is why an empty code on a new row simply cancels in SaiCodigoCor.
    if (novo)
        IncluirCor();
    return true;
}

void TfrmPrecoTinturaria::CancelarCor()
{
    CancelaNivel(cores);
}

void TfrmPrecoTinturaria::ExcluirCor()
{
    ExcluiNivel(cores);
}

// ---------------------------------------------------------------- services

void TfrmPrecoTinturaria::IncluirServico()
{
    // Same guard as IncluirCor, for the service level.
    if (servicos.editando() || !podeIncluirDetalhe())
        return;
    if (!IniciaNivel(servicos))
        return;
    focaDetalhe(edtCodServico);
}

void TfrmPrecoTinturaria::AlterarServico()
{
    if (editando() || !AlteraNivel(servicos))
        return;
    focaDetalhe(edtValorServico);
}

bool TfrmPrecoTinturaria::pesquisaServicos()
{
    ClientDataSet *s = DM->cdsServico;
    // Searches the catalogue by description and value; true only when a row was chosen and the
    // catalogue has rows.
    return Pesquisa(s, nomes({"DESCRICAO", "VALOR"}), {QStringLiteral("Descrição "), QStringLiteral("Valor")}, {0, 0},
                    QString(), QString(), QString(), QString(), QStringLiteral("Serviço"), QString())
        && !s->isEmpty();
}

void TfrmPrecoTinturaria::copiaServico()
{
    // The catalogue VALOR fills both VL_SERVICO and VALOR; VALOR is the field edited afterwards
    // through edtValorServico.
    ClientDataSet *s = DM->cdsServico;
    ClientDataSet *st = DM->cdsServicoTinturaria;
    ligaArtigoAtual(st);
    st->fieldByName(QStringLiteral("ID_SERVICO")).setValue(s->fieldByName(QStringLiteral("ID_SERVICO")).value());
    st->fieldByName(QStringLiteral("SERVICO")).setValue(s->fieldByName(QStringLiteral("DESCRICAO")).value());
    st->fieldByName(QStringLiteral("VL_SERVICO")).setValue(s->fieldByName(QStringLiteral("VALOR")).value());
    st->fieldByName(QStringLiteral("VALOR")).setValue(s->fieldByName(QStringLiteral("VALOR")).value());
    edtCodServico->refresh();
}

bool TfrmPrecoTinturaria::PesquisaServico()
{
    if (!servicos.editando())
        return false;
    // Closed and reopened so the search sees the catalogue as it is now.
    DM->cdsServico->close();
    if (!DM->cdsServico->open() || !pesquisaServicos())
        return false;
    copiaServico();
    return true;
}

bool TfrmPrecoTinturaria::SaiCodigoServico()
{
    if (!servicos.editando())
        return true;
    edtCodServico->commit();
    const QString texto = edtCodServico->text().trimmed();
    // Unlike colours, an empty service code cancels the level after a message, whether the row is
    // new or altered.
    if (texto.isEmpty()) {
        ui::showMessage(textos::kNenhumCodigo);
        CancelarServico();
        return true;
    }
    ClientDataSet *s = DM->cdsServico;
    // The catalogue is reloaded before the code is matched against ID_SERVICO; an unparsable or
    // unknown code opens the search.
    s->close();
    s->open();
    bool ok = false;
    const qint64 codigo = texto.toLongLong(&ok);
    bool achou = ok && s->locate(QStringLiteral("ID_SERVICO"), codigo);
    if (!achou) {
        ui::showMessage(textos::kCodigoNaoEncontrado);
        achou = pesquisaServicos();
    }
    // Nothing chosen: the looked-up fields are cleared and focus stays on the code.
    if (!achou) {
        ClientDataSet *st = DM->cdsServicoTinturaria;
        for (const char *f : {"ID_SERVICO", "SERVICO", "VL_SERVICO"})
            st->fieldByName(QString::fromLatin1(f)).clear();
        edtCodServico->refresh();
        focaDetalhe(edtCodServico);
        return false;
    }
    copiaServico();
    focaDetalhe(edtValorServico);
    return true;
}

bool TfrmPrecoTinturaria::SalvarServico()
{
    ClientDataSet *st = DM->cdsServicoTinturaria;
    if (!servicos.editando())
        return false;
    if (!tramel::widgets::FieldLink::updateRecord(st))
        return false;
    // A service needs ID_SERVICO and a SERVICO text before it is written.
    if (st->fieldByName(QStringLiteral("ID_SERVICO")).isNull() || st->fieldByName(QStringLiteral("SERVICO")).asString().isEmpty()) {
        ui::showMessage(textos::kNenhumCodigo);
        focaDetalhe(edtCodServico);
        return false;
    }
    // Captured before the write so a new service can be followed by the next one.
    const bool novo = st->state() == ClientDataSet::State::Insert;
    if (novo)
        st->fieldByName(QStringLiteral("ID_PRECO_TINTURARIA")).setValue(chaveTabela());
    if (!GravaNivel(servicos, QStringLiteral("TB_SERVICO_TINTURARIA"),
                    QStringLiteral("ID_SERVICO_TINTURARIA")))
        return false;
    if (novo)
        IncluirServico();
    return true;
}

void TfrmPrecoTinturaria::CancelarServico()
{
    CancelaNivel(servicos);
}

void TfrmPrecoTinturaria::ExcluirServico()
{
    ExcluiNivel(servicos);
}

tramel::report::RunResult TfrmPrecoTinturaria::Relatorio()
{
    // The report reads the header, its articles and the colours CoresDaTabela returns for this
    // table's key; relogio, when set, replaces the report's clock.
    RelPrecoTinturaria rel(DM->cdsPrecoTinturaria, DM->cdsArtigoTinturaria, CoresDaTabela(chaveTabela()));
    if (relogio)
        rel.report.clock = relogio;
    return rel.run();
}
