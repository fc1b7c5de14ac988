/*
 * Edits payment forms on DM->cdsFormaPagamento through the registration base. There is one
 * description box, and the grid shows the ID and description. The config keeps the window border
 * and turns the close button off (semBorda and botaoFechar false). Search runs over the
 * description.
 */
#include "registrations/janelas/uCadFormaPagto.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/widgets/DBEdit.h"

// Set by the constructor and cleared by the destructor only while it still points at this
// instance.
TfrmCadFormaPagto *frmCadFormaPagto = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configFormas()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Formas de Pagamento");
    c.titulo = QStringLiteral("FORMAS DE PAGAMENTO");
    c.cds = DM->cdsFormaPagamento;
    c.ds = DM->dsFormaPagamento;
    c.campoChave = QStringLiteral("ID_FORMA_PAGAMENTO");
    c.tabelaChave = QStringLiteral("TB_FORMA_PAGAMENTO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    c.semBorda = false;
    c.botaoFechar = false;
    return c;
}

TfrmCadFormaPagto::TfrmCadFormaPagto(QWidget *parent) : TfrmCadastroBase(configFormas(), parent)
{
    setObjectName(QStringLiteral("frmCadFormaPagto"));
    frmCadFormaPagto = this;
    DBE_DESCRICAO = campo(QStringLiteral("Forma de Pagamento"), QStringLiteral("DESCRICAO_PAGAMENTO"),
                          QStringLiteral("DBE_DESCRICAO"));
    setColunas({{QStringLiteral("ID_FORMA_PAGAMENTO")}, {QStringLiteral("DESCRICAO_PAGAMENTO")}});
}

TfrmCadFormaPagto::~TfrmCadFormaPagto()
{
    if (frmCadFormaPagto == this)
        frmCadFormaPagto = nullptr;
}

void TfrmCadFormaPagto::ExecutaPesquisa()
{
    // The search offers only DESCRICAO_PAGAMENTO, titled "Forma Pagamento".
    Pesquisa(DM->cdsFormaPagamento, {QStringLiteral("DESCRICAO_PAGAMENTO")}, {}, {20}, {}, {}, {}, {},
             QStringLiteral("Forma Pagamento"), QStringLiteral("Forma Pagamento"));
}

