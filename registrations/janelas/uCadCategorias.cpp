/*
 * Builds the category registration form by handing the shared registration base a configuration
 * (dataset pair, key field and table, delete prompt and refusal texts), then adding two data-bound
 * fields and two grid columns. The constructor publishes the instance through the global pointer
 * and the destructor clears it. The search opens the standard modal search window over
 * TB_CATEGORIA with the form's own dataset.
 */
#include "registrations/janelas/uCadCategorias.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/ui/FormRegistry.h"

TfrmCadCategorias *frmCadCategorias = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configCategorias()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Categorias");
    c.titulo = QStringLiteral("CADASTRO DE CATEGORIAS");
    c.cds = DM->cdsCategoria;
    c.ds = DM->dsCategoria;
    c.campoChave = QStringLiteral("ID_CATEGORIA");
    c.tabelaChave = QStringLiteral("TB_CATEGORIA");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadCategorias::TfrmCadCategorias(QWidget *parent) : TfrmCadastroBase(configCategorias(), parent)
{
    setObjectName(QStringLiteral("frmCadCategorias"));
    frmCadCategorias = this;
    DBEdit1 = campo(QStringLiteral("Código"), QStringLiteral("ID_CATEGORIA"), QStringLiteral("DBEdit1"), true);
    DBEdit2 = campo(QStringLiteral("Categoria"), QStringLiteral("NOME_CATEGORIA"), QStringLiteral("DBEdit2"));
    setColunas({{QStringLiteral("ID_CATEGORIA")}, {QStringLiteral("NOME_CATEGORIA")}});
}

// The pointer is cleared only while it still names this form, so a newer instance that registered
// itself later is not wiped.
TfrmCadCategorias::~TfrmCadCategorias()
{
    if (frmCadCategorias == this)
        frmCadCategorias = nullptr;
}

// The dialog is given cdsCategoria as its dataset, the same one configCategorias() hands the base.
// It searches by name or key over TB_CATEGORIA aliased C.
void TfrmCadCategorias::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Categoria");
    f.CDS = DM->cdsCategoria;
    f.Tabela = QStringLiteral("TB_CATEGORIA C");
    f.CampoBusca = QStringLiteral("C.NOME_CATEGORIA");
    f.CampoBusca2 = QStringLiteral("C.ID_CATEGORIA");
    f.CampoChave = QStringLiteral("C.NOME_CATEGORIA");
    f.LegendaGrouBox = QStringLiteral("Consulta de Caegoria");
    f.Sql = QStringLiteral(" SELECT C.ID_CATEGORIA,C.NOME_CATEGORIA ");
    f.setColuna(0, QStringLiteral("Nome Categoria"), QStringLiteral("NOME_CATEGORIA"), 300);
    f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_CATEGORIA"), 100);
    tramel::ui::execModal(&f);
}
