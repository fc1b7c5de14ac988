/*
 * Registers services and their price in TB_SERVICO on the shared registration base, which receives
 * the dataset, key column, table and delete prompts from configServicos. The constructor builds
 * the code, description and value fields and the grid columns. The rest overrides hooks of the
 * base: the check before saving, the step after saving, the search, and key handling that sends
 * Esc to Cancelar.
 */
#include "registrations/janelas/uCadServicos.h"

#include <QKeyEvent>
#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"

TfrmCadServicos *frmCadServicos = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configServicos()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Cores");
    c.titulo = QStringLiteral("CADASTRO DE SERVIÇOS");
    c.cds = DM->cdsServico;
    c.ds = DM->dsServico;
    c.campoChave = QStringLiteral("ID_SERVICO");
    c.tabelaChave = QStringLiteral("TB_SERVICO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    return c;
}

TfrmCadServicos::TfrmCadServicos(QWidget *parent) : TfrmCadastroBase(configServicos(), parent)
{
    setObjectName(QStringLiteral("frmCadServicos"));
    frmCadServicos = this;
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("ID_SERVICO"), QStringLiteral("DBE_CODIGO"), true);
    DBE_DESCRICAO = campo(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QStringLiteral("DBE_DESCRICAO"));
    DBE_VALOR = campo(QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("DBE_VALOR"));
    setColunas({{QStringLiteral("ID_SERVICO")}, {QStringLiteral("DESCRICAO")}, {QStringLiteral("VALOR")}});
}

TfrmCadServicos::~TfrmCadServicos()
{
    // Clears the global pointer only if it still points at this form, so a newer instance
    // registered later is not unset.
    if (frmCadServicos == this)
        frmCadServicos = nullptr;
}

bool TfrmCadServicos::ValidaGravacao()
{
    // Only a null VALOR blocks the save and puts focus back on the value field; a value of zero
    // passes.
    if (cds()->fieldByName(QStringLiteral("VALOR")).isNull()) {
        tramel::ui::showMessage(QStringLiteral("Favor Informar Código"));
        foca(DBE_VALOR);
        return false;
    }
    return true;
}

void TfrmCadServicos::AposGravar(bool novo)
{
    // After a new record is saved, focus goes to the new-record button so another can be started
    // at once; after an edit, focus is left alone.
    if (novo)
        foca(BB_NOVO);
}

void TfrmCadServicos::keyPressEvent(QKeyEvent *e)
{
    // Esc is handled here and accepted, so the base handler never sees it.
    if (e->key() == Qt::Key_Escape) {
        Cancelar();
        e->accept();
        return;
    }
    TfrmCadastroBase::keyPressEvent(e);
}

void TfrmCadServicos::ExecutaPesquisa()
{
    // Searches the service dataset by DESCRICAO alone.
    Pesquisa(DM->cdsServico, {QStringLiteral("DESCRICAO")}, {}, {20}, {}, {}, {}, {}, QStringLiteral("Serviços"),
             QStringLiteral("Serviços"));
}
