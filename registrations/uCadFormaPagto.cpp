/*
 * Two registration forms on the shared base, one for payment forms and one for payment plans, both
 * configured by configPagamento. A flag in configPagamento picks the dataset, key field and SELECT
 * MAX query. Each constructor adds its edit fields and grid columns and stores itself in a global
 * pointer. ExecutaPesquisa opens the generic search on the description field. The plan form also
 * marks a cancel as soon as Cancelar is pressed.
 */
#include "registrations/uCadPagamentos.h"

#include <QPushButton>

#include "data/uDM.h"
#include "data/uPesquisa.h"
#include "platform/widgets/DBEdit.h"

TfrmCadFormaPagto *frmCadFormaPagto = nullptr;
TfrmCadPlanosPagto *frmCadPlanosPagto = nullptr;

using namespace tramel::registrations;

namespace {
// plano picks every table-specific value. True gives TB_PLANO_PAGAMENTO with key
// ID_PLANO_PAGAMENTO, and false gives TB_FORMA_PAGAMENTO with ID_FORMA_PAGAMENTO. Both forms keep
// the window border and turn off the base's close button.
ConfigCadastro configPagamento(bool plano)
{
    ConfigCadastro c;
    c.caption = plano ? QStringLiteral("Planos de Pagamento") : QStringLiteral("Formas de Pagamento");
    c.titulo = plano ? QStringLiteral("PLANOS DE PAGAMENTO") : QStringLiteral("FORMAS DE PAGAMENTO");
    c.cds = plano ? DM->cdsPlanoPagamento : DM->cdsFormaPagamento;
    c.ds = plano ? DM->dsPlanoPagamento : DM->dsFormaPagamento;
    c.campoChave = plano ? QStringLiteral("ID_PLANO_PAGAMENTO") : QStringLiteral("ID_FORMA_PAGAMENTO");
    // Returns the largest key already stored in the chosen table.
    c.sqlMaximo = plano ? QStringLiteral(" SELECT MAX(ID_PLANO_PAGAMENTO) FROM TB_PLANO_PAGAMENTO ")
                        : QStringLiteral(" SELECT MAX(ID_FORMA_PAGAMENTO) FROM TB_FORMA_PAGAMENTO ");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Grupo ?");
    c.recusaExcluir = QStringLiteral("Grupo Não Excluído");
    c.semBorda = false;
    c.botaoFechar = false;
    return c;
}
} // namespace

TfrmCadFormaPagto::TfrmCadFormaPagto(QWidget *parent) : TfrmCadastroBase(configPagamento(false), parent)
{
    setObjectName(QStringLiteral("frmCadFormaPagto"));
    // The newest instance overwrites the global, and the destructor clears it only while it still
    // points here.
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
    // Searches payment forms by DESCRICAO_PAGAMENTO in a single column of width 20.
    Pesquisa(DM->cdsFormaPagamento, {QStringLiteral("DESCRICAO_PAGAMENTO")}, {}, {20}, {}, {}, {}, {},
             QStringLiteral("Forma Pagamento"), QStringLiteral("Forma Pagamento"));
}

TfrmCadPlanosPagto::TfrmCadPlanosPagto(QWidget *parent) : TfrmCadastroBase(configPagamento(true), parent)
{
    setObjectName(QStringLiteral("frmCadPlanosPagto"));
    frmCadPlanosPagto = this;
    DBE_DESCRICAO = campo(QStringLiteral("Plano de Pagamento"), QStringLiteral("DESCRICAO_PAGAMENTO"),
                          QStringLiteral("DBE_DESCRICAO"));
    // Plan fields: number of installments, days between installments, and days until the first
    // one.
    DBE_QT_PARCELAS = campo(QStringLiteral("Qt.Parcelas"), QStringLiteral("QT_PARCELAS"), QStringLiteral("DBE_QT_PARCELAS"));
    DBE_QT_DIAS_ENTRE = campo(QStringLiteral("Dias Ent.Parcelas"), QStringLiteral("QT_DIAS_ENTRE_PARCELAS"),
                              QStringLiteral("DBE_QT_DIAS_ENTRE"));
    DBE_QT_DIAS_PRIMEIRA = campo(QStringLiteral("Dias 1º Parcela"), QStringLiteral("QT_DIAS_PRIMEIRA_PARCELA"),
                                 QStringLiteral("DBE_QT_DIAS_PRIMEIRA"));
    // Grid shows the key, the description and the three installment settings, in that order.
    setColunas({{QStringLiteral("ID_PLANO_PAGAMENTO")}, {QStringLiteral("DESCRICAO_PAGAMENTO")},
                {QStringLiteral("QT_PARCELAS")}, {QStringLiteral("QT_DIAS_ENTRE_PARCELAS")},
                {QStringLiteral("QT_DIAS_PRIMEIRA_PARCELA")}});
    // The press of "Cancelar" marks the cancel before anything else runs.
    connect(BB_CANCELAR, &QPushButton::pressed, this, [this] { Tipo = QStringLiteral("Cancelar"); });
}

TfrmCadPlanosPagto::~TfrmCadPlanosPagto()
{
    if (frmCadPlanosPagto == this)
        frmCadPlanosPagto = nullptr;
}

// Same search shape as payment forms, over the plan dataset with its own title.
void TfrmCadPlanosPagto::ExecutaPesquisa()
{
    Pesquisa(DM->cdsPlanoPagamento, {QStringLiteral("DESCRICAO_PAGAMENTO")}, {}, {20}, {}, {}, {}, {},
             QStringLiteral("Planos Pagamento"), QStringLiteral("Planos Pagamento"));
}
