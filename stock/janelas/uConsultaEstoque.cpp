/*
 * A stock lookup dialog. A panel of read-only boxes shows the current product, and a hidden search
 * panel holds a text box and a grid over the same dataset chain. Pesquisar closes the dataset and
 * opens the panel. Each edit upper-cases the text and reopens the select for descriptions that
 * start with it. OK, Cancelar or Escape hide the panel again and leave the chosen row in the
 * boxes; Fechar accepts the dialog.
 */
#include "stock/janelas/uConsultaEstoque.h"

#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"
#include "stock/ConsultaEstoque.h"

// Set by the constructor. The destructor clears it only while it still points to this instance, so
// closing an older dialog never clears a newer one.
TfrmConsultaEstoque *frmConsultaEstoque = nullptr;

using tramel::widgets::DBEdit;

TfrmConsultaEstoque::TfrmConsultaEstoque(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConsultaEstoque"));
    setWindowTitle(QStringLiteral("Consultar Estoque"));
    frmConsultaEstoque = this;
    // The chain's dataset and data source feed both the read-only boxes and the grid, so the boxes
    // follow the grid's current row.
    m_chain = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("ConsultaEstoque"),
                                         tramel::stock::sqlConsultaEstoque(), tramel::stock::camposConsultaEstoque());
    cdsConsultaEstoque = m_chain.cds;
    cdsConsultaEstoque->setObjectName(QStringLiteral("cdsConsultaEstoque"));

    auto *v = new QVBoxLayout(this);
    auto *painel = new QFrame(this);
    painel->setObjectName(QStringLiteral("pnlProduto"));
    painel->setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(painel);
    // Every box is read-only and takes no focus, so Tab and Enter skip over them.
    auto caixa = [&](const QString &rotulo, const char *campo, const char *nome, const QString &estilo = {}) {
        auto *e = new DBEdit(m_chain.ds, QString::fromLatin1(campo), painel);
        e->setObjectName(QString::fromLatin1(nome));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        if (!estilo.isEmpty())
            e->setStyleSheet(estilo);
        form->addRow(rotulo, e);
        return e;
    };
    DBE_GRUPO = caixa(QStringLiteral("Grupo"), "GRUPO", "DBE_GRUPO");
    DBE_CODIGO = caixa(QStringLiteral("Código"), "CODIGO", "DBE_CODIGO");
    DBE_CD_BARRA = caixa(QStringLiteral("Cód.Barra"), "CD_BARRA", "DBE_CD_BARRA");
    DBE_DESCRICAO = caixa(QStringLiteral("Descrição"), "DESCRICAO", "DBE_DESCRICAO");
    DBE_UNIDADE = caixa(QStringLiteral("Unidade"), "UNIDADE", "DBE_UNIDADE");
    DBE_EMBALGEM = caixa(QStringLiteral("Embalagem"), "EMBALGEM", "DBE_EMBALGEM");
    // Stock, cost and outflows get their own colours.
    DBE_ESTOQUE = caixa(QStringLiteral("Estoque"), "ESTOQUE", "DBE_ESTOQUE",
                        QStringLiteral("QLineEdit { background-color: rgb(0,255,0); color: blue; }"));
    DBE_VL_CUSTO = caixa(QStringLiteral("Valor Custo"), "VL_CUSTO", "DBE_VL_CUSTO",
                         QStringLiteral("QLineEdit { background-color: rgb(255,255,196); color: navy; }"));
    DBE_ENTRADA = caixa(QStringLiteral("Entradas"), "ENTRADA", "DBE_ENTRADA");
    DBE_SAIDAS = caixa(QStringLiteral("Saidas"), "SAIDAS", "DBE_SAIDAS", QStringLiteral("QLineEdit { color: red; }"));
    DBE_TOTAL = caixa(QStringLiteral("Total R$"), "TOTAL", "DBE_TOTAL");
    v->addWidget(painel);

    pnlPesquisa = new QFrame(this);
    pnlPesquisa->setObjectName(QStringLiteral("pnlPesquisa"));
    pnlPesquisa->setFrameShape(QFrame::StyledPanel);
    auto *pv = new QVBoxLayout(pnlPesquisa);
    pv->addWidget(new QLabel(QStringLiteral("Pesquisa Produto"), pnlPesquisa));
    edtPesquisa = new QLineEdit(pnlPesquisa);
    edtPesquisa->setObjectName(QStringLiteral("edtPesquisa"));
    // 50 is the length :TEXTO is cast to in the select.
    edtPesquisa->setMaxLength(50);
    pv->addWidget(edtPesquisa);
    gridPesquisa = new tramel::widgets::DBGrid(pnlPesquisa);
    gridPesquisa->setObjectName(QStringLiteral("gridPesquisa"));
    gridPesquisa->setDataSource(m_chain.ds);
    gridPesquisa->setColumns({{QStringLiteral("CODIGO")}, {QStringLiteral("DESCRICAO")}, {QStringLiteral("UNIDADE")},
                              {QStringLiteral("EMBALGEM")}, {QStringLiteral("ESTOQUE")}, {QStringLiteral("GRUPO")}});
    gridPesquisa->setStyleSheet(QStringLiteral("QTableView { background-color: rgb(255,255,215); }"));
    pv->addWidget(gridPesquisa, 1);
    auto *pb = new QHBoxLayout;
    BTN_OK = new QPushButton(QStringLiteral("OK"), pnlPesquisa);
    BTN_OK->setObjectName(QStringLiteral("BTN_OK"));
    // No button is an auto default, so none becomes the default button that Enter would press.
    BTN_OK->setAutoDefault(false);
    BTN_CANCELAR = new QPushButton(QStringLiteral("&Cancelar"), pnlPesquisa);
    BTN_CANCELAR->setObjectName(QStringLiteral("BTN_CANCELAR"));
    BTN_CANCELAR->setAutoDefault(false);
    pb->addStretch();
    pb->addWidget(BTN_OK);
    pb->addWidget(BTN_CANCELAR);
    pv->addLayout(pb);
    // Hidden until Pesquisar is clicked.
    pnlPesquisa->setVisible(false);
    v->addWidget(pnlPesquisa, 1);

    auto *bar = new QHBoxLayout;
    BTN_PESQUISAR = new QPushButton(QStringLiteral("&Pesquisar"), this);
    BTN_PESQUISAR->setObjectName(QStringLiteral("BTN_PESQUISAR"));
    BTN_PESQUISAR->setAutoDefault(false);
    BTN_FECHAR = new QPushButton(QStringLiteral("&Fechar"), this);
    BTN_FECHAR->setObjectName(QStringLiteral("BTN_FECHAR"));
    BTN_FECHAR->setAutoDefault(false);
    bar->addStretch();
    bar->addWidget(BTN_PESQUISAR);
    bar->addWidget(BTN_FECHAR);
    v->addLayout(bar);

    connect(BTN_PESQUISAR, &QPushButton::clicked, this, &TfrmConsultaEstoque::Pesquisar);
    // Fechar accepts the dialog rather than rejecting it.
    connect(BTN_FECHAR, &QPushButton::clicked, this, &QDialog::accept);
    connect(BTN_OK, &QPushButton::clicked, this, &TfrmConsultaEstoque::FechaPesquisa);
    connect(BTN_CANCELAR, &QPushButton::clicked, this, &TfrmConsultaEstoque::FechaPesquisa);
    // textEdited fires only for user edits, so the setText below does not re-enter this handler.
    // The cursor is put back because setText moves it to the end. Example: typing "a" after "PAR"
    // shows "PARA" and searches for it.
    connect(edtPesquisa, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = edtPesquisa->cursorPosition();
        const QString upper = t.toUpper();
        if (upper != t) {
            edtPesquisa->setText(upper);
            edtPesquisa->setCursorPosition(pos);
        }
        Busca(upper);
    });
    edtPesquisa->installEventFilter(this);
    // Paired with the removal in the destructor.
    tramel::widgets::installEnterMovesFocus(this);
    resize(720, 620);
}

TfrmConsultaEstoque::~TfrmConsultaEstoque()
{
    tramel::widgets::removeEnterMovesFocus(this);
    if (frmConsultaEstoque == this)
        frmConsultaEstoque = nullptr;
}

void TfrmConsultaEstoque::Pesquisar()
{
    // Closing the dataset first empties the boxes and the grid until something is typed.
    cdsConsultaEstoque->close();
    pnlPesquisa->setVisible(true);
    edtPesquisa->clear();
    edtPesquisa->setFocus();
}

void TfrmConsultaEstoque::Busca(const QString &texto)
{
    // An empty text, for example after erasing everything, leaves the last result open.
    if (texto.isEmpty())
        return;
    // The dataset is closed before the parameter changes, then reopened to run the select with the
    // new value.
    cdsConsultaEstoque->close();
    cdsConsultaEstoque->paramByName(QStringLiteral("TEXTO")).setValue(texto);
    cdsConsultaEstoque->open();
}

void TfrmConsultaEstoque::FechaPesquisa()
{
    // The dataset stays open, so the boxes keep showing the row chosen in the grid.
    pnlPesquisa->setVisible(false);
    BTN_PESQUISAR->setFocus();
}

void TfrmConsultaEstoque::reject()
{
    // Escape while searching closes only the search panel; a second Escape closes the dialog.
    if (pnlPesquisa->isVisible()) {
        FechaPesquisa();
        return;
    }
    QDialog::reject();
}

bool TfrmConsultaEstoque::eventFilter(QObject *o, QEvent *e)
{
    // Leaving the text box goes to "OK".
    if (o == edtPesquisa && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        // Returning true consumes the key, so it goes no further than this filter.
        if (k == Qt::Key_Tab || k == Qt::Key_Return || k == Qt::Key_Enter) {
            BTN_OK->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
