/*
 * Records the payment of the title currently selected in a data source passed in by the caller.
 * The dialog shows that title's fields read-only and keeps the payment panel disabled until Baixar
 * fills the read-only values, enables the panel and sets m_emBaixa. Leaving the payment-date box
 * then queues DataPagamentoExit, which confirms, checks the value and date, asks again for a
 * partial payment, calls baixaTitulo and closes the dialog with accept on success. fechaBaixa ends
 * a payment in progress by clearing the flag and disabling the panel.
 */
#include "payables/uBaixaConPag.h"

#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "payables/Baixa.h"
#include "payables/JanelaContas.h"
#include "payables/Sql.h"
#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/EditMask.h"
#include "platform/widgets/NumberBox.h"
#include "platform/widgets/Panels.h"

TfrmBaixaConPag *frmBaixaConPag = nullptr;

using namespace tramel::payables;
using tramel::Decimal;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace w = tramel::widgets;

TfrmBaixaConPag::TfrmBaixaConPag(tramel::dataset::DataSource *titulo, QWidget *parent)
    : QDialog(parent), m_titulo(titulo)
{
    setObjectName(QStringLiteral("frmBaixaConPag"));
    setWindowTitle(QStringLiteral("Baixa de Contas à Pagar"));
    frmBaixaConPag = this;
    auto *v = new QVBoxLayout(this);

    P_INFO = new QGroupBox(QStringLiteral("INFORMAÇÕES DO TÍTULO"), this);
    P_INFO->setObjectName(QStringLiteral("P_INFO"));
    auto *gi = new QGridLayout(P_INFO);
    int i = 0;
    // Two fields per row: row i/2, with the label in column (i%2)*2 and the value beside it. For
    // example, i=3 lands on row 1, columns 2 and 3. The eleven fields fill six rows, the last with
    // one field.
    for (const auto &[f, t] : std::initializer_list<std::pair<const char *, const char *>>{
             {"NR_NOTA_FISCAL", "Nº NF"}, {"NR_NF_REMESSA", "Nº NF Remessa"}, {"DT_EMISSAO", "Data Emissão"},
             {"DESCRICAO_PAGAMENTO", "Forma Pagamento"}, {"VL_COMPRA", "Vl.Compra"}, {"NR_PARCELA", "Nº Parcela"},
             {"VL_PARCELA", "Vl.Parcela"}, {"DT_VENCIMENTO", "Data Venc"}, {"CLIENTE", "Cliente"},
             {"FORNECEDOR", "Fornecedor"}, {"FORN_REMESSA", "Fornecedor Remessa"}}) {
        auto *txt = new w::DBText(P_INFO);
        txt->setObjectName(QStringLiteral("txt") + QString::fromLatin1(f));
        txt->bind(titulo, QString::fromLatin1(f));
        gi->addWidget(new QLabel(QString::fromUtf8(t), P_INFO), i / 2, (i % 2) * 2);
        gi->addWidget(txt, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    v->addWidget(P_INFO);

    P_BAIXA = new QGroupBox(this);
    P_BAIXA->setObjectName(QStringLiteral("P_BAIXA"));
    auto *fb = new QFormLayout(P_BAIXA);
    edtVlPago = new QLineEdit(P_BAIXA);
    edtVlPago->setObjectName(QStringLiteral("edtVlPago"));
    edtDtPagamento = novaCaixaData(P_BAIXA, QStringLiteral("edtDtPagamento"));
    auto leitura = [this](const QString &nome) {
        auto *e = new QLineEdit(P_BAIXA);
        e->setObjectName(nome);
        e->setReadOnly(true);
        return e;
    };
    edtQtDiasAtrazo = leitura(QStringLiteral("edtQtDiasAtrazo"));
    edtVlCompra = leitura(QStringLiteral("edtVlCompra"));
    edtVlParcela = leitura(QStringLiteral("edtVlParcela"));
    fb->addRow(QStringLiteral("Valor Pagamento"), edtVlPago);
    fb->addRow(QStringLiteral("Data Pagamento"), edtDtPagamento);
    fb->addRow(QStringLiteral("Qt Dias Atraso"), edtQtDiasAtrazo);
    fb->addRow(QStringLiteral("Valor da Compra"), edtVlCompra);
    fb->addRow(QStringLiteral("Valor Título"), edtVlParcela);
    v->addWidget(P_BAIXA);
    // Disabled so no value or date can be typed before Baixar has loaded the selected title.
    w::setPanelEnabled(P_BAIXA, false);

    auto *bl = new QHBoxLayout;
    BB_BAIXAR = new QPushButton(QStringLiteral("&Baixar"), this);
    BB_BAIXAR->setObjectName(QStringLiteral("BB_BAIXAR"));
    BB_CANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    BB_CANCELAR->setObjectName(QStringLiteral("BB_CANCELAR"));
    bl->addStretch();
    bl->addWidget(BB_BAIXAR);
    bl->addWidget(BB_CANCELAR);
    v->addLayout(bl);

    connect(BB_BAIXAR, &QPushButton::clicked, this, &TfrmBaixaConPag::Baixar);
    connect(BB_CANCELAR, &QPushButton::clicked, this, &QDialog::reject);
    edtDtPagamento->installEventFilter(this);
    w::installEnterMovesFocus(this);
}

TfrmBaixaConPag::~TfrmBaixaConPag()
{
    if (frmBaixaConPag == this)
        frmBaixaConPag = nullptr;
}

bool TfrmBaixaConPag::eventFilter(QObject *o, QEvent *e)
{
    // Fires only during a payment and not when focus left for Cancelar, so clicking Cancelar never
    // raises the confirmation. Queued, so the dialogs run after the focus change has been handled
    // rather than inside it.
    if (o == edtDtPagamento && e->type() == QEvent::FocusOut && m_emBaixa && !BB_CANCELAR->hasFocus())
        QMetaObject::invokeMethod(this, &TfrmBaixaConPag::DataPagamentoExit, Qt::QueuedConnection);
    return QDialog::eventFilter(o, e);
}

void TfrmBaixaConPag::Baixar()
{
    ClientDataSet *cds = m_titulo ? m_titulo->dataSet() : nullptr;
    // No source, a closed set or no rows leaves the panel as it was.
    if (!cds || !cds->active() || cds->isEmpty())
        return;
    // Previous entries are cleared, so each payment starts from blank value and date boxes.
    edtVlPago->clear();
    edtDtPagamento->clear();
    edtQtDiasAtrazo->setText(cds->fieldByName(QStringLiteral("DIAS_ATRASO")).asString());
    edtVlCompra->setText(cds->fieldByName(QStringLiteral("VL_COMPRA")).displayText());
    edtVlParcela->setText(cds->fieldByName(QStringLiteral("VL_PARCELA")).displayText());
    w::setPanelEnabled(P_BAIXA, true);
    m_emBaixa = true;
    edtVlPago->setFocus();
}

void TfrmBaixaConPag::fechaBaixa()
{
    m_emBaixa = false;
    w::setPanelEnabled(P_BAIXA, false);
}

void TfrmBaixaConPag::DataPagamentoExit()
{
    if (!m_emBaixa)
        return;
    ClientDataSet *cds = m_titulo ? m_titulo->dataSet() : nullptr;
    if (!cds || !cds->active() || cds->isEmpty())
        return;
    // The first question comes before any check, and refusing ends the payment. Later check
    // failures keep the panel open with m_emBaixa set, so the next exit from the date box asks
    // again.
    if (!ui::confirm(QStringLiteral("Deseja Realmente Efetuar Baixa?"), QStringLiteral("Confirmação."))) {
        ui::showMessage(QStringLiteral("Baixa Cancelada."));
        fechaBaixa();
        return;
    }
    const QString texto = edtVlPago->text().trimmed();
    if (texto.isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar um Valor."));
        edtVlPago->setFocus();
        return;
    }
    // Read as every amount box reads it; a text that is not an amount is
    // refused there (message, focus back, the text kept).
    const std::optional<Decimal> valor = w::readNumberBox(edtVlPago, 2);
    if (!valor)
        return;
    // Zero and negative values are refused, and focus goes back to the value box.
    if (*valor <= Decimal(0, 2)) {
        ui::showMessage(textos::kValorInvalido);
        edtVlPago->setFocus();
        return;
    }
    QDate data;
    if (leData(edtDtPagamento, &data) != EstadoData::Valida) {
        ui::showMessage(kDataInvalida);
        edtDtPagamento->setFocus();
        return;
    }
    const Decimal parcela = cds->fieldByName(QStringLiteral("VL_PARCELA")).asDecimal();
    // Below VL_PARCELA counts as partial. For example, 100.00 against 250.00 asks a second
    // question, while a payment equal to or above the parcel value asks none.
    const bool parcial = *valor < parcela;
    if (parcial
        && !ui::confirm(QStringLiteral("Confirma Baixa Parcial deste Título ?"), QStringLiteral("Confirmação."))) {
        ui::showMessage(QStringLiteral("Baixa Cancelada."));
        fechaBaixa();
        return;
    }
    const TituloBaixa t{cds->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).asInteger(), parcela};
    // The success message relies on r.parcial, the result baixaTitulo returns, not on the local
    // flag.
    const ResultadoBaixa r = baixaTitulo(TDM::connectionName(), t, *valor, data);
    // On failure the panel closes but the dialog stays open, without accept.
    if (!r.ok) {
        ui::showMessage(r.erro);
        fechaBaixa();
        return;
    }
    ui::showMessage(r.parcial ? QStringLiteral("Título Baixado Parcialmente Com Sucesso!")
                              : QStringLiteral("Baixa Realizada Com Sucesso!"));
    fechaBaixa();
    accept();
}
