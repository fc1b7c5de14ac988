/*
 * Builds the raw-material form on the shared pattern base. A config function names the dataset
 * pair, the key field and table, and the dialog texts. The constructor adds three bound boxes and
 * the grid columns and registers the form in a global pointer. The elastano flag is checked both
 * on leaving its box and before a save.
 */
#include "registrations/janelas/uCadMatPrima.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/ui/FormRegistry.h"
#include "platform/widgets/DBEdit.h"

TfrmCadMatPrima *frmCadMatPrima = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configMatPrima()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Matéria Prima");
    c.titulo = QStringLiteral("CADASTRO DE MATÉRIA-PRIMA");
    c.cds = DM->cdsMatPrima;
    c.ds = DM->dsMatPrima;
    c.campoChave = QStringLiteral("ID_MATERIA");
    c.tabelaChave = QStringLiteral("TB_MATERIA_PRIMA");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Esta Matéria-Prima ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadMatPrima::TfrmCadMatPrima(QWidget *parent) : TfrmCadastroBase(configMatPrima(), parent)
{
    setObjectName(QStringLiteral("frmCadMatPrima"));
    frmCadMatPrima = this;
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("ID_MATERIA"), QStringLiteral("DBE_CODIGO"), true);
    DBE_NOME = campo(QStringLiteral("Descrição Matéria-Prima"), QStringLiteral("NOME_MATERIA"), QStringLiteral("DBE_NOME"));
    DBE_ELASTANO = campo(QStringLiteral("Elastano[S/N]"), QStringLiteral("ELASTANO"), QStringLiteral("DBE_ELASTANO"));
    setColunas({{QStringLiteral("ID_MATERIA")}, {QStringLiteral("NOME_MATERIA")}, {QStringLiteral("ELASTANO")}});
    // This is the exit check of the flag box. It is refused while ChecaSN rejects the value, and
    // an accepted value sends the focus straight to the save button.
    aoSair(DBE_ELASTANO, [this] {
        if (!ChecaSN(DBE_ELASTANO))
            return false;
        foca(BB_GRAVAR);
        return true;
    });
}

TfrmCadMatPrima::~TfrmCadMatPrima()
{
    // The pointer is cleared only while it still points to this form, so a newer instance that
    // took it keeps it.
    if (frmCadMatPrima == this)
        frmCadMatPrima = nullptr;
}

bool TfrmCadMatPrima::ValidaGravacao()
{
    // The save runs the same S/N check as the box exit, so a refused flag also blocks the save.
    return ChecaSN(DBE_ELASTANO);
}

void TfrmCadMatPrima::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Materia-Prima");
    f.CDS = DM->cdsMatPrima;
    f.Tabela = QStringLiteral("TB_MATERIA_PRIMA MP");
    f.CampoBusca = QStringLiteral("MP.NOME_MATERIA");
    // PERC_FIO is a second search field and is in the selected columns, but only description and
    // code get grid columns.
    f.CampoBusca2 = QStringLiteral("MP.PERC_FIO");
    f.CampoChave = QStringLiteral("MP.NOME_MATERIA");
    f.LegendaGrouBox = QStringLiteral("Consulta de Matéria-Prima");
    f.Sql = QStringLiteral(" SELECT  MP.ID_MATERIA, MP.NOME_MATERIA, MP.PERC_FIO, MP.ELASTANO ");
    f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("NOME_MATERIA"), 400);
    f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_MATERIA"), 200);
    tramel::ui::execModal(&f);
}
