/*
 * Queries one cash operator's takings for a day between two times and prints them. The constructor
 * builds two dataset chains: one for the movement query and one listing the users flagged as
 * cashiers, which fills the operator combo. Imprimir starts disabled. Pesquisar checks the
 * operator and both times, sets the query's four parameters from a PeriodoCaixa and reopens
 * cdsVendas. When rows come back it computes the operator total and enables Imprimir; otherwise it
 * resets the total. Relatorio lays out the report from cdsVendas and the texts on screen, and
 * Imprimir previews it modally, while the time boxes are checked on Tab exits through a queued
 * call guarded by m_checandoHora.
 */
#include "payables/janelas/uCaixaDiarioAnalitico.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/CaixaDiario.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/DataSetRows.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/Panels.h"

// Points at the live window while one exists; it is set in the constructor and cleared in the
// destructor only if it still names that window.
TfrmCaixaDiarioAnalitico *frmCaixaDiarioAnalitico = nullptr;

using tramel::Decimal;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;
namespace pay = tramel::payables;

namespace {
// The total text shown before any search and after a search that finds no rows.
const QString kTotalInicial = QStringLiteral("R$ 0,00");
const QString kRodape = QStringLiteral("Desenvolvido pela equipe Tramel Sistemas");
} // namespace

TfrmCaixaDiarioAnalitico::TfrmCaixaDiarioAnalitico(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCaixaDiarioAnalitico"));
    setWindowTitle(QStringLiteral("Consulta de Movimentação de Caixa"));
    frmCaixaDiarioAnalitico = this;
    // The movement query's DT_MOV, ID_USER, HR_INI and HR_FIN parameters are set by Pesquisar
    // before each open.
    m_vendas = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("Vendas"),
                                          pay::sqlMovimentoCaixa(), pay::camposMovimentoCaixa());
    cdsVendas = m_vendas.cds;
    cdsVendas->setObjectName(QStringLiteral("cdsVendas"));
    // Only users with CAIXA = 'S' feed the operator combo, ordered by name.
    m_usuarios = tramel::dataset::makeChain(
        this, TDM::connectionName(), QStringLiteral("UsuarioCaixa"),
        QStringLiteral("SELECT U.ID_USUARIO, U.ID_LOJA, U.NOME_USUARIO, U.NIVEL, U.CAIXA FROM TB_USUARIO U "
                       "WHERE U.CAIXA = 'S' ORDER BY U.NOME_USUARIO"));
    cdsUsuario = m_usuarios.cds;
    cdsUsuario->setObjectName(QStringLiteral("cdsUsuario"));

    auto *v = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    dtpMovimento = new QDateEdit(this);
    dtpMovimento->setObjectName(QStringLiteral("dtpMovimento"));
    dtpMovimento->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpMovimento->setCalendarPopup(true);
    form->addRow(QStringLiteral("Data Movimento"), dtpMovimento);
    auto *horas = new QHBoxLayout;
    MaskEdit1 = new DBEdit(this);
    MaskEdit1->setObjectName(QStringLiteral("MaskEdit1"));
    // Both time boxes share this mask, and their text is read by horaDigitada wherever a time is
    // needed.
    MaskEdit1->setEditMask(QStringLiteral("!90:00;1;_"));
    MaskEdit2 = new DBEdit(this);
    MaskEdit2->setObjectName(QStringLiteral("MaskEdit2"));
    MaskEdit2->setEditMask(QStringLiteral("!90:00;1;_"));
    horas->addWidget(MaskEdit1);
    horas->addWidget(new QLabel(QStringLiteral("A"), this));
    horas->addWidget(MaskEdit2);
    horas->addWidget(new QLabel(QStringLiteral("Hora Fin"), this));
    form->addRow(QStringLiteral("Hora Inicio"), horas);
    cbOperador = new QComboBox(this);
    cbOperador->setObjectName(QStringLiteral("cbOperador"));
    form->addRow(QStringLiteral("Operado de Caixa"), cbOperador);
    v->addLayout(form);

    auto *bar = new QHBoxLayout;
    auto botao = [this, bar](const char *nome, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    BTN_PESQUISAR = botao("BTN_PESQUISAR", QStringLiteral("&Pesquisar"));
    BTN_IMPRIMIR = botao("BTN_IMPRIMIR", QStringLiteral("&Imprimir"));
    BTN_SAIR = botao("BTN_SAIR", QStringLiteral("Sai&r"));
    bar->addStretch();
    v->addLayout(bar);

    auto *totais = new QGroupBox(QStringLiteral("Totais Gerais"), this);
    totais->setObjectName(QStringLiteral("GB_TOTAIS"));
    auto *tv = new QVBoxLayout(totais);
    gridVendas = new tramel::widgets::DBGrid(totais);
    gridVendas->setObjectName(QStringLiteral("gridVendas"));
    gridVendas->setDataSource(m_vendas.ds);
    gridVendas->setColumns({{QStringLiteral("DT_MOV")}, {QStringLiteral("FORMA_PAGAMENTO")},
                            {QStringLiteral("DESCRICAO_PAGAMENTO")}, {QStringLiteral("NOME_USUARIO")},
                            {QStringLiteral("VENDAS")}});
    tv->addWidget(gridVendas, 1);
    auto *tot = new QHBoxLayout;
    L_OPERADOR = new QLabel(QStringLiteral("Total do Caixa do Operador"), totais);
    L_OPERADOR->setObjectName(QStringLiteral("L_OPERADOR"));
    edtTotal = new QLineEdit(kTotalInicial, totais);
    edtTotal->setObjectName(QStringLiteral("edtTotal"));
    edtTotal->setReadOnly(true);
    edtTotal->setFocusPolicy(Qt::NoFocus);
    tot->addWidget(L_OPERADOR, 1);
    tot->addWidget(edtTotal);
    tv->addLayout(tot);
    v->addWidget(totais, 1);

    // Opening: today, both times 00:00, the cashiers listed.
    dtpMovimento->setDate(QDate::currentDate());
    MaskEdit1->setText(QStringLiteral("00:00"));
    MaskEdit2->setText(QStringLiteral("00:00"));
    cdsUsuario->open();
    // Each user row becomes one combo item, with NOME_USUARIO as its text and ID_USUARIO as its
    // item data; Pesquisar reads the id back through currentData().
    for (int r = 0; r < cdsUsuario->recordCount(); ++r)
        cbOperador->addItem(cdsUsuario->rowDisplayText(r, cdsUsuario->findField(QStringLiteral("NOME_USUARIO"))->index()),
                            cdsUsuario->rowValue(r, cdsUsuario->findField(QStringLiteral("ID_USUARIO"))->index()));
    // No operator is preselected, so Pesquisar insists on a choice.
    cbOperador->setCurrentIndex(-1);
    // Printing stays off until a search returns rows.
    BTN_IMPRIMIR->setEnabled(false);

    MaskEdit1->installEventFilter(this);
    MaskEdit2->installEventFilter(this);
    connect(BTN_PESQUISAR, &QPushButton::clicked, this, [this] { Pesquisar(); });
    connect(BTN_IMPRIMIR, &QPushButton::clicked, this, &TfrmCaixaDiarioAnalitico::Imprimir);
    connect(BTN_SAIR, &QPushButton::clicked, this, &QDialog::close);
    tramel::widgets::installEnterMovesFocus(this);
    resize(760, 560);
}

TfrmCaixaDiarioAnalitico::~TfrmCaixaDiarioAnalitico()
{
    // Undoes the installEnterMovesFocus done in the constructor.
    tramel::widgets::removeEnterMovesFocus(this);
    if (frmCaixaDiarioAnalitico == this)
        frmCaixaDiarioAnalitico = nullptr;
}

bool TfrmCaixaDiarioAnalitico::SaiHora(DBEdit *e)
{
    if (pay::horaDigitada(e->text()))
        return true;
    ui::showMessage(pay::kHoraInvalida);
    e->setFocus();
    return false;
}

bool TfrmCaixaDiarioAnalitico::eventFilter(QObject *o, QEvent *e)
{
    // Only Tab and Backtab exits are checked. A mouse click elsewhere, such as on Pesquisar,
    // passes, and Pesquisar then checks both times itself.
    if ((o == MaskEdit1 || o == MaskEdit2) && e->type() == QEvent::FocusOut) {
        const auto r = static_cast<QFocusEvent *>(e)->reason();
        // While a check is queued or running, further Tab exits go unchecked, so the refusal's
        // message and setFocus cannot start another check of their own.
        if ((r == Qt::TabFocusReason || r == Qt::BacktabFocusReason) && !m_checandoHora) {
            auto *box = static_cast<DBEdit *>(o);
            m_checandoHora = true;
            // The call is queued so the check runs after the focus has moved to the next box; the
            // message then takes the focus back to the box that was left.
            QMetaObject::invokeMethod(
                this,
                [this, box] {
                    SaiHora(box);
                    m_checandoHora = false;
                },
                Qt::QueuedConnection);
        }
    }
    return QDialog::eventFilter(o, e);
}

bool TfrmCaixaDiarioAnalitico::Pesquisar()
{
    // Index -1 is the opening state and means that no operator has been chosen.
    if (cbOperador->currentIndex() < 0) {
        ui::showMessage(QStringLiteral("Favor Informar Operador de Caixa"));
        cbOperador->setFocus();
        return false;
    }
    const auto ini = pay::horaDigitada(MaskEdit1->text());
    // An invalid time shows the message, focuses that box and makes Pesquisar return false.
    if (!ini)
        return SaiHora(MaskEdit1);
    const auto fim = pay::horaDigitada(MaskEdit2->text());
    if (!fim)
        return SaiHora(MaskEdit2);
    // The operator id is the combo item's data, set from ID_USUARIO.
    pay::PeriodoCaixa p{dtpMovimento->date(), cbOperador->currentData().toLongLong(), *ini, *fim};
    // The dataset is closed before its parameters change and then reopened with them.
    cdsVendas->close();
    cdsVendas->paramByName(QStringLiteral("DT_MOV")).setValue(p.dia);
    cdsVendas->paramByName(QStringLiteral("ID_USER")).setValue(p.usuario);
    // limiteInicial and limiteFinal turn the period (day plus the two times) into the values bound
    // to HR_INI and HR_FIN.
    cdsVendas->paramByName(QStringLiteral("HR_INI")).setValue(pay::limiteInicial(p));
    cdsVendas->paramByName(QStringLiteral("HR_FIN")).setValue(pay::limiteFinal(p));
    cdsVendas->open();
    // With rows, the total is computed, printing is enabled and the grid gets the focus. Otherwise
    // a message is shown, printing is disabled, and the label and the total go back to their
    // opening texts.
    if (cdsVendas->active() && !cdsVendas->isEmpty()) {
        TotalCaixaOperador();
        BTN_IMPRIMIR->setEnabled(true);
        gridVendas->setFocus();
        return true;
    }
    ui::showMessage(QStringLiteral("Nenhum Registro Encontrado! "));
    BTN_IMPRIMIR->setEnabled(false);
    dtpMovimento->setFocus();
    L_OPERADOR->setText(QStringLiteral("Total do Caixa do Operador "));
    edtTotal->setText(kTotalInicial);
    return false;
}

void TfrmCaixaDiarioAnalitico::TotalCaixaOperador()
{
    // The times are read again rather than taken from Pesquisar, and invalid times leave the label
    // and the total as they were.
    const auto ini = pay::horaDigitada(MaskEdit1->text());
    const auto fim = pay::horaDigitada(MaskEdit2->text());
    if (!ini || !fim)
        return;
    pay::PeriodoCaixa p{dtpMovimento->date(), cbOperador->currentData().toLongLong(), *ini, *fim};
    // The total comes from its own query through totalOperador, not from summing the rows of
    // cdsVendas.
    const Decimal total = pay::totalOperador(TDM::connectionName(), p);
    L_OPERADOR->setText(QStringLiteral("Total do Caixa do Operador  ") + cbOperador->currentText());
    edtTotal->setText(QStringLiteral("R$ ") + tramel::formatFloat(QStringLiteral("###,###0.00"), total));
}

tramel::report::RunResult TfrmCaixaDiarioAnalitico::Relatorio() const
{
    using namespace tramel::report;
    // A separate Instrucoes on the data module's connection reads the trade name of store 1 for
    // the title band.
    tramel::dataset::Instrucoes t(TDM::connectionName(), tramel::dataset::Instrucoes::Avulsas);
    const QString fantasia =
        t.valor(QStringLiteral("SELECT FANTASIA FROM TB_LOJAS WHERE ID_LOJA = 1")).toString();
    // DataSetRows feeds the rows of cdsVendas to the detail band.
    DataSetRows linhas(cdsVendas);
    Report r;
    r.page = PageSetup::a4(QPageLayout::Portrait, 10);
    r.title = QStringLiteral("Consulta de Movimento de Caixa");
    // The date and operator labels come from the first row; with no rows, those two labels are
    // never set.
    if (!cdsVendas->isEmpty()) {
        r.setLabel(QStringLiteral("qrl_data_mov"), cdsVendas->rowDisplayText(0, cdsVendas->findField(QStringLiteral("DT_MOV"))->index()));
        r.setLabel(QStringLiteral("qrl_operador"),
                   cdsVendas->rowDisplayText(0, cdsVendas->findField(QStringLiteral("NOME_USUARIO"))->index()));
    }
    // The hour label shows the two box texts as typed, not the bounds sent to the query.
    r.setLabel(QStringLiteral("qrl_Hora"), MaskEdit1->text() + QStringLiteral(" A ") + MaskEdit2->text());
    // QRL_TOTAL repeats the screen: the operator label, eight spaces, then the total text from the
    // last computed total.
    r.setLabel(QStringLiteral("QRL_TOTAL"), L_OPERADOR->text() + QString(8, QLatin1Char(' ')) + edtTotal->text());
    // Band items take x, y, width and height rectangles within a 190-wide area. For example, "Data
    // :" at 140 with width 15 ends at 155, where its date field starts and runs to 155 + 35 = 190.
    Section &s = r.addSection(&linhas);
    s.title.height = 30;
    s.title.text({0, 0, 120, 6}, fantasia).bold().size(12);
    s.title.text({140, 0, 15, 5}, QStringLiteral("Data :"));
    s.title.printDateTime({155, 0, 35, 5}, QStringLiteral("dd/MM/yyyy"));
    s.title.text({140, 5, 15, 5}, QStringLiteral("Hora :"));
    s.title.printDateTime({155, 5, 35, 5}, QStringLiteral("hh:mm:ss"));
    s.title.text({0, 10, 190, 7}, QStringLiteral("Consulta de Movimento de Caixa")).bold().size(14).align(Align::Center);
    s.title.text({0, 19, 20, 5}, QStringLiteral("Data Mov"));
    s.title.label({20, 19, 25, 5}, QStringLiteral("qrl_data_mov"));
    s.title.text({50, 19, 32, 5}, QStringLiteral("Operador de Caixa "));
    s.title.label({82, 19, 50, 5}, QStringLiteral("qrl_operador"));
    s.title.text({0, 24, 35, 5}, QStringLiteral("Periodo entre horas"));
    s.title.label({36, 24, 40, 5}, QStringLiteral("qrl_Hora"));
    s.columnHeader.height = 7;
    s.columnHeader.text({0, 0, 25, 5}, QStringLiteral("Data Mov")).bold();
    s.columnHeader.text({27, 0, 45, 5}, QStringLiteral("Forma Pagamento")).bold();
    s.columnHeader.text({74, 0, 45, 5}, QStringLiteral("Descrição Pagamento")).bold();
    s.columnHeader.text({121, 0, 40, 5}, QStringLiteral("Usuário")).bold();
    // Right-aligned like the VENDAS detail column, and both end at 163 + 27 = 190.
    s.columnHeader.text({163, 0, 27, 5}, QStringLiteral("Valor")).bold().align(Align::Right);
    s.columnHeader.line({0, 6}, {190, 6});
    s.detail.height = 5;
    s.detail.field({0, 0, 25, 5}, QStringLiteral("DT_MOV"));
    s.detail.field({27, 0, 45, 5}, QStringLiteral("FORMA_PAGAMENTO"));
    s.detail.field({74, 0, 45, 5}, QStringLiteral("DESCRICAO_PAGAMENTO"));
    s.detail.field({121, 0, 40, 5}, QStringLiteral("NOME_USUARIO"));
    // VENDAS is printed with the same ###,###0.00 pattern that the screen total uses.
    s.detail.field({163, 0, 27, 5}, QStringLiteral("VENDAS"), QStringLiteral("###,###0.00")).align(Align::Right);
    s.summary.height = 8;
    s.summary.line({0, 1}, {190, 1});
    s.summary.label({0, 2, 190, 5}, QStringLiteral("QRL_TOTAL")).bold().align(Align::Right);
    r.pageFooter.height = 7;
    r.pageFooter.text({0, 1, 190, 5}, kRodape).align(Align::Center).size(8);
    return r.run();
}

void TfrmCaixaDiarioAnalitico::Imprimir()
{
    // Nothing is printed without rows, even if the button were enabled.
    if (!cdsVendas->active() || cdsVendas->isEmpty())
        return;
    const auto r = Relatorio();
    // The preview lives on the stack and is destroyed when execModal returns.
    tramel::report::PreviewDialog p(r.document, this);
    p.setWindowTitle(QStringLiteral("Consulta de Movimento de Caixa"));
    ui::execModal(&p);
}
