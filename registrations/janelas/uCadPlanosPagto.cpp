/*
 * Builds the payment-plan form on the shared pattern base. A config function names the plan
 * dataset pair, the key field and table, and the dialog texts. The constructor adds four bound
 * boxes and the grid columns, and registers the form in a global pointer. Pressing Cancelar marks
 * Tipo, and the search lists plans by description.
 */
#include "registrations/janelas/uCadPlanosPagto.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/widgets/DBEdit.h"

TfrmCadPlanosPagto *frmCadPlanosPagto = nullptr;

using namespace tramel::registrations;

static ConfigCadastro configPlanos()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Planos de Pagamento");
    c.titulo = QStringLiteral("PLANOS DE PAGAMENTO");
    c.cds = DM->cdsPlanoPagamento;
    c.ds = DM->dsPlanoPagamento;
    c.campoChave = QStringLiteral("ID_PLANO_PAGAMENTO");
    c.tabelaChave = QStringLiteral("TB_PLANO_PAGAMENTO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    c.semBorda = false;
    return c;
}

// The base constructor gets a fresh config on each build, so the plan datasets on DM must exist
// before the form is created.
TfrmCadPlanosPagto::TfrmCadPlanosPagto(QWidget *parent) : TfrmCadastroBase(configPlanos(), parent)
{
    setObjectName(QStringLiteral("frmCadPlanosPagto"));
    frmCadPlanosPagto = this;
    DBE_DESCRICAO = campo(QStringLiteral("Plano de Pagamento"), QStringLiteral("DESCRICAO_PAGAMENTO"),
                          QStringLiteral("DBE_DESCRICAO"));
    DBE_QT_PARCELAS = campo(QStringLiteral("Qt.Parcelas"), QStringLiteral("QT_PARCELAS"), QStringLiteral("DBE_QT_PARCELAS"));
    DBE_QT_DIAS_ENTRE = campo(QStringLiteral("Dias Ent.Parcelas"), QStringLiteral("QT_DIAS_ENTRE_PARCELAS"),
                              QStringLiteral("DBE_QT_DIAS_ENTRE"));
    DBE_QT_DIAS_PRIMEIRA = campo(QStringLiteral("Dias 1º Parcela"), QStringLiteral("QT_DIAS_PRIMEIRA_PARCELA"),
                                 QStringLiteral("DBE_QT_DIAS_PRIMEIRA"));
    setColunas({{QStringLiteral("ID_PLANO_PAGAMENTO")}, {QStringLiteral("DESCRICAO_PAGAMENTO")},
                {QStringLiteral("QT_PARCELAS")}, {QStringLiteral("QT_DIAS_ENTRE_PARCELAS")},
                {QStringLiteral("QT_DIAS_PRIMEIRA_PARCELA")}});
    // The press of "Cancelar" marks the cancel before anything else runs.
    connect(BB_CANCELAR, &QPushButton::pressed, this, [this] { Tipo = QStringLiteral("Cancelar"); });
}

// The pointer is cleared only while it still points to this form, so a newer instance keeps it.
TfrmCadPlanosPagto::~TfrmCadPlanosPagto()
{
    if (frmCadPlanosPagto == this)
        frmCadPlanosPagto = nullptr;
}

void TfrmCadPlanosPagto::ExecutaPesquisa()
{
    // The search looks up only DESCRICAO_PAGAMENTO, so plans are found by description, not by
    // number of installments or days.
    Pesquisa(DM->cdsPlanoPagamento, {QStringLiteral("DESCRICAO_PAGAMENTO")}, {}, {20}, {}, {}, {}, {},
             QStringLiteral("Planos Pagamento"), QStringLiteral("Planos Pagamento"));
}
