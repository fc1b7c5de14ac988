/*
 * Registration form for finishes. A local config gives the base form the finish dataset and
 * source, the key column and table, and the delete prompts. The constructor adds the code and
 * description fields and the grid columns. ExecutaPesquisa opens the standard search over the same
 * finish dataset. A global pointer tracks the live instance.
 */
#include "registrations/janelas/uCadAcabamento.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/ui/FormRegistry.h"

// The constructor sets it, and the destructor clears it only while it still points at that form,
// so a newer instance is not wiped.
TfrmCadAcabamento *frmCadAcabamento = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configAcabamento()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Grupo de Acabamento");
    c.titulo = QStringLiteral("CADASTRO DE ACABAMENTO");
    c.cds = DM->cdsAcabamento;
    c.ds = DM->dsAcabamento;
    c.campoChave = QStringLiteral("ID_ACABAMENTO");
    c.tabelaChave = QStringLiteral("TB_ACABAMENTO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Acabamento ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadAcabamento::TfrmCadAcabamento(QWidget *parent) : TfrmCadastroBase(configAcabamento(), parent)
{
    setObjectName(QStringLiteral("frmCadAcabamento"));
    frmCadAcabamento = this;
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("ID_ACABAMENTO"), QStringLiteral("DBE_CODIGO"), true);
    DBE_NOME = campo(QStringLiteral("Descrição do Acabamento"), QStringLiteral("NOME_ACABAMENTO"), QStringLiteral("DBE_NOME"));
    setColunas({{QStringLiteral("ID_ACABAMENTO")}, {QStringLiteral("NOME_ACABAMENTO")}});
}

TfrmCadAcabamento::~TfrmCadAcabamento()
{
    if (frmCadAcabamento == this)
        frmCadAcabamento = nullptr;
}

void TfrmCadAcabamento::ExecutaPesquisa()
{
    // The search dialog lives on the stack for the modal run only, and it is set up for names
    // first and codes second.
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Acabamento");
    f.CDS = DM->cdsAcabamento;
    f.Tabela = QStringLiteral("TB_ACABAMENTO");
    f.CampoBusca = QStringLiteral("NOME_ACABAMENTO");
    f.CampoBusca2 = QStringLiteral("ID_ACABAMENTO");
    f.CampoChave = QStringLiteral("NOME_ACABAMENTO");
    f.LegendaGrouBox = QStringLiteral("Consulta de Acabamento");
    f.Sql = QStringLiteral("SELECT * ");
    f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("NOME_ACABAMENTO"), 400);
    f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_ACABAMENTO"), 200);
    tramel::ui::execModal(&f);
}
