/*
 * Builds the table (mesa) form on the shared pattern base, with the action buttons moved into a
 * column to the left of the field panel. Insert and delete are replaced by permission warnings, so
 * only edits reach the dataset. During an edit, the store box opens a store search as soon as it
 * takes focus, and its exit requires a store id. Closing drops any edit and any pending update.
 */
#include "registrations/janelas/uCadMesa.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"

TfrmCadMesa *frmCadMesa = nullptr;

using namespace tramel::registrations;
namespace ui = tramel::ui;

static ConfigCadastro configMesa()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Mesas");
    c.cds = DM->cdsMesa;
    c.ds = DM->dsMesa;
    c.campoChave = QStringLiteral("ID_MESA");
    c.semBorda = false;
    return c;
}

TfrmCadMesa::TfrmCadMesa(QWidget *parent) : TfrmCadastroBase(configMesa(), parent)
{
    setObjectName(QStringLiteral("frmCadMesa"));
    frmCadMesa = this;
    DBE_CODIGO = campo(QStringLiteral("Cód. Mesa"), QStringLiteral("ID_MESA"), QStringLiteral("DBE_CODIGO"), true);
    DBE_NOME = campo(QStringLiteral("Nome da Mesa"), QStringLiteral("NOME_MESA"), QStringLiteral("DBE_NOME"));
    DBE_LOJA = campo(QStringLiteral("Cód. Empresa"), QStringLiteral("ID_LOJA"), QStringLiteral("DBE_LOJA"), true);
    // The store box must accept focus, because the focus-in filter installed below is what opens
    // the store search.
    DBE_LOJA->setFocusPolicy(Qt::StrongFocus);
    DBE_NOME_LOJA = campo(QStringLiteral("Nome. Empresa"), QStringLiteral("FANTASIA"), QStringLiteral("DBE_NOME_LOJA"), true);
    CB_STATUS = new tramel::widgets::DBComboBox(DM->dsMesa, QStringLiteral("STATUS"), PCUPOM);
    CB_STATUS->setObjectName(QStringLiteral("CB_STATUS"));
    CB_STATUS->setItems({QStringLiteral("L"), QStringLiteral("O"), QStringLiteral("R")});
    adicionaLinha(PCUPOM, QStringLiteral("Status"), CB_STATUS);
    adicionaLinha(PCUPOM, QString(), new QLabel(QStringLiteral("( L ) Livre   ( O ) Ocupada   ( R ) Recebendo"), PCUPOM));
    setColunas({{QStringLiteral("NOME_MESA")}, {QStringLiteral("ID_LOJA")}, {QStringLiteral("STATUS")},
                {QStringLiteral("FANTASIA")}});
    grid->setTitleSort(true);

    // The buttons stand in a column on the left of the fields.
    BB_NOVO->setText(QStringLiteral("&Novo"));
    BB_EDITAR->setText(QStringLiteral("&Editar"));
    BB_EXCLUIR->setText(QStringLiteral("E&xcluir"));
    auto *coluna = new QVBoxLayout;
    // Each button leaves the bottom bar and is stacked in this order. The field panel is then
    // re-added beside the column with stretch 1, so it takes the spare width.
    for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_CANCELAR, BB_GRAVAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR}) {
        barraBotoes()->removeWidget(b);
        coluna->addWidget(b);
    }
    coluna->addStretch();
    corpo()->removeWidget(PCUPOM);
    auto *h = new QHBoxLayout;
    h->addLayout(coluna);
    h->addWidget(PCUPOM, 1);
    corpo()->addLayout(h);

    DBE_LOJA->installEventFilter(this);
    aoSair(DBE_LOJA, [this] {
        // A null ID_LOJA refuses the exit, so the box cannot be left without a store.
        if (cds()->fieldByName(QStringLiteral("ID_LOJA")).isNull()) {
            ui::showMessage(QStringLiteral("Campo \"Cod.Empresa\" de Preenchimento Obrigatório."));
            return false;
        }
        return true;
    });
}

TfrmCadMesa::~TfrmCadMesa()
{
    if (frmCadMesa == this)
        frmCadMesa = nullptr;
}

void TfrmCadMesa::Incluir()
{
    ui::messageBox(QStringLiteral("Você não tem permissão para incluir.Contate o Suporte!"), windowTitle(),
                   ui::Icon::Warning);
}

void TfrmCadMesa::Excluir()
{
    ui::messageBox(QStringLiteral("Você não tem permissão para Excluir. Contate o Suporte!"), windowTitle(),
                   ui::Icon::Warning);
}

void TfrmCadMesa::AoAlterar()
{
    // Tipo is emptied so that a mark left by an earlier action does not carry into this edit.
    Tipo.clear();
}

void TfrmCadMesa::EntraLoja()
{
    if (!editando())
        return;
    // All stores are loaded before the search. Only a chosen store copies its id and FANTASIA into
    // the table record and moves the focus to save.
    AbreTodasLojas();
    if (Pesquisa(DM->cdsEmpresa, {QStringLiteral("FANTASIA")}, {}, {35}, {}, {}, {}, {}, QStringLiteral("Empresa"),
                 QStringLiteral("Empresa"))) {
        cds()->fieldByName(QStringLiteral("ID_LOJA")).setValue(DM->cdsEmpresa->fieldByName(QStringLiteral("ID_LOJA")).value());
        cds()->fieldByName(QStringLiteral("FANTASIA"))
            .setValue(DM->cdsEmpresa->fieldByName(QStringLiteral("FANTASIA")).value());
        foca(BB_GRAVAR);
    }
}

bool TfrmCadMesa::eventFilter(QObject *o, QEvent *e)
{
    // Focus-in on the store box runs the search before the base filter sees the event. The base's
    // result is always returned.
    if (o == DBE_LOJA && e->type() == QEvent::FocusIn)
        EntraLoja();
    return TfrmCadastroBase::eventFilter(o, e);
}

void TfrmCadMesa::ExecutaPesquisa()
{
    Pesquisa(DM->cdsMesa, {QStringLiteral("NOME_MESA")}, {}, {20}, {}, {}, {}, {}, QStringLiteral("Mesas Cadastrada"),
             QStringLiteral("Mesas Cadastradas"));
}

void TfrmCadMesa::AoFechar()
{
    // The open edit is cancelled first, then unapplied cached changes are dropped, and only then
    // is the dataset closed, so nothing pending survives into the next opening.
    DM->cdsMesa->cancel();
    if (DM->cdsMesa->changeCount() > 0)
        DM->cdsMesa->cancelUpdates();
    DM->cdsMesa->close();
}
