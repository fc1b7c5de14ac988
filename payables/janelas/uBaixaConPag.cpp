/*
 * Settles one payable title from a dialog bound to the list's current record. The constructor
 * binds read-only texts to the title's fields and builds a payment panel that starts disabled.
 * Baixar fills the panel's read-only boxes from the current record, enables it and sets m_emBaixa.
 * Leaving the amount box only refuses text that is no number. Leaving the date box checks the
 * amount and the date, asks for confirmation (a second time for a partial payment), calls
 * baixaTitulo and ends with accept on success; fechaBaixa closes the panel again after a declined
 * confirmation, a failed settlement or a successful one.
 */
#include "payables/janelas/uBaixaConPag.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "payables/Baixa.h"
#include "payables/janelas/JanelaContas.h"
#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/EditMask.h"
#include "platform/widgets/NumberBox.h"
#include "platform/widgets/Panels.h"

// Points at the live dialog while one exists: the constructor sets it, and the destructor clears
// it only while it still names that dialog.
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
    // Eleven field/label pairs laid out two per row: entry i goes to row i / 2, its label to
    // column 0 or 2 and its value to column 1 or 3. For example, the fifth entry (i = 4,
    // VL_COMPRA) lands in row 2, with its label in column 0 and its value in column 1.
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
    // The payment panel stays disabled until Baixar opens it.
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
    // Only these two editable boxes report their focus-out to eventFilter.
    edtVlPago->installEventFilter(this);
    edtDtPagamento->installEventFilter(this);
    w::installEnterMovesFocus(this);
}

TfrmBaixaConPag::~TfrmBaixaConPag()
{
    // A newer dialog may already have replaced the global, and its pointer must not be cleared.
    if (frmBaixaConPag == this)
        frmBaixaConPag = nullptr;
}

bool TfrmBaixaConPag::eventFilter(QObject *o, QEvent *e)
{
    // Nothing is checked outside a settlement or while Cancelar holds the focus, so the user can
    // abandon a wrong amount or date without being stopped by a check.
    if (e->type() == QEvent::FocusOut && m_emBaixa && !BB_CANCELAR->hasFocus()) {
        // A box left for another window or a popup is not being left by the user.
        const auto motivo = static_cast<QFocusEvent *>(e)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            // Run once the focus has settled, and not for a dialog that closed meanwhile.
            void (TfrmBaixaConPag::*saida)() = o == edtDtPagamento ? &TfrmBaixaConPag::DataPagamentoExit
                                               : o == edtVlPago    ? &TfrmBaixaConPag::ValorPagoExit
                                                                   : nullptr;
            if (saida)
                QMetaObject::invokeMethod(
                    this,
                    [this, saida] {
                        if (isVisible())
                            (this->*saida)();
                    },
                    Qt::QueuedConnection);
        }
    }
    // The event is never consumed, so the boxes still receive their own focus-out.
    return QDialog::eventFilter(o, e);
}

// The amount typed, checked as the numeric boxes check theirs; on a refusal
// the message is shown and the amount box gets the focus back.
std::optional<Decimal> TfrmBaixaConPag::valorDigitado()
{
    // recusa returns nullopt so that each refusal is a single `return recusa(...)`.
    auto recusa = [this](const QString &texto) -> std::optional<Decimal> {
        ui::showMessage(texto);
        edtVlPago->setFocus();
        edtVlPago->selectAll();
        return std::nullopt;
    };
    if (edtVlPago->text().trimmed().isEmpty())
        return recusa(QStringLiteral("Favor Informar um Valor."));
    // A nullopt from readNumberBox (two decimals) is passed on as it is, without recusa.
    const std::optional<Decimal> valor = w::readNumberBox(edtVlPago, 2);
    if (!valor)
        return std::nullopt;
    // Zero and negative amounts are refused: 0,00 fails and 0,01 passes.
    if (*valor <= Decimal(0, 2))
        return recusa(textos::kValorInvalido);
    return valor;
}

void TfrmBaixaConPag::ValorPagoExit()
{
    // Only a text that is no number at all is refused on the way out; an
    // empty or zero amount is answered when the settlement is asked for.
    if (!m_emBaixa || BB_CANCELAR->hasFocus())
        return;
    const QString texto = edtVlPago->text().trimmed();
    // Only text that parseBrNumber cannot read with two decimals goes to valorDigitado for its
    // refusal; the result is not used.
    if (!texto.isEmpty() && !w::parseBrNumber(texto, 2))
        valorDigitado();
}

void TfrmBaixaConPag::Baixar()
{
    // Without a data source, or with a closed or empty dataset, the dialog stays as it was.
    ClientDataSet *cds = m_titulo ? m_titulo->dataSet() : nullptr;
    if (!cds || !cds->active() || cds->isEmpty())
        return;
    // What was already typed stays: pressing "Baixar" again after a refusal
    // must not cost the user the amount and date corrected.
    edtQtDiasAtrazo->setText(cds->fieldByName(QStringLiteral("DIAS_ATRASO")).asString());
    edtVlCompra->setText(cds->fieldByName(QStringLiteral("VL_COMPRA")).displayText());
    edtVlParcela->setText(cds->fieldByName(QStringLiteral("VL_PARCELA")).displayText());
    w::setPanelEnabled(P_BAIXA, true);
    // From here on the focus-out handlers act.
    m_emBaixa = true;
    edtVlPago->setFocus();
}

void TfrmBaixaConPag::fechaBaixa()
{
    // Later focus-outs are ignored until Baixar runs again.
    m_emBaixa = false;
    w::setPanelEnabled(P_BAIXA, false);
}

void TfrmBaixaConPag::DataPagamentoExit()
{
    if (!m_emBaixa || BB_CANCELAR->hasFocus())
        return;
    // The dataset is checked again here because this runs from a queued call, after Baixar, on
    // whatever record the list has then.
    ClientDataSet *cds = m_titulo ? m_titulo->dataSet() : nullptr;
    if (!cds || !cds->active() || cds->isEmpty())
        return;
    // What was typed is checked before anything is asked: the question is
    // about settling, never about a value the settlement would refuse.
    const std::optional<Decimal> valor = valorDigitado();
    if (!valor)
        return;
    QDate data;
    // Any state of leData other than Valida refuses the date and returns the focus to the box.
    if (leData(edtDtPagamento, &data) != EstadoData::Valida) {
        ui::showMessage(kDataInvalida);
        edtDtPagamento->setFocus();
        edtDtPagamento->selectAll();
        return;
    }
    // A declined confirmation closes the settlement with a message, while the typed values stay in
    // the boxes for the next Baixar.
    if (!ui::confirm(QStringLiteral("Deseja Realmente Efetuar Baixa?"), QStringLiteral("Confirmação."))) {
        ui::showMessage(QStringLiteral("Baixa Cancelada."));
        fechaBaixa();
        return;
    }
    const Decimal parcela = cds->fieldByName(QStringLiteral("VL_PARCELA")).asDecimal();
    // The payment is partial when the amount is below the title's VL_PARCELA. For example, paying
    // 50,00 on a 120,00 title asks the second question, while 120,00 or more does not.
    const bool parcial = *valor < parcela;
    if (parcial
        && !ui::confirm(QStringLiteral("Confirma Baixa Parcial deste Título ?"), QStringLiteral("Confirmação."))) {
        ui::showMessage(QStringLiteral("Baixa Cancelada."));
        fechaBaixa();
        return;
    }
    // The title is identified by its ID_CONTAS_PAGAR and carries its instalment value; the
    // settlement runs on the data module's connection.
    const TituloBaixa t{cds->fieldByName(QStringLiteral("ID_CONTAS_PAGAR")).asInteger(), parcela};
    const ResultadoBaixa r = baixaTitulo(TDM::connectionName(), t, *valor, data);
    if (!r.ok) {
        ui::showMessage(r.erro);
        fechaBaixa();
        return;
    }
    // The success text follows the parcial flag returned by baixaTitulo, not the local one.
    ui::showMessage(r.parcial ? QStringLiteral("Título Baixado Parcialmente Com Sucesso!")
                              : QStringLiteral("Baixa Realizada Com Sucesso!"));
    fechaBaixa();
    // The dialog is accepted only after a settlement that succeeded.
    accept();
}
