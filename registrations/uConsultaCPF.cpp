/*
 * Runs the CPF lookup dialog. Showing it copies the caller's CPF into the CPF box. A short timer
 * then loads the captcha, if the service asks for one. Consultar sends the CPF, the typed birth
 * date and the captcha to the lookup. On success, Preenche writes the name and birth date into the
 * caller's dataset before the dialog is accepted. The service object is created lazily, on first
 * use, from the PAF_ECF.INI settings, unless setLookup has already supplied one.
 */
#include "registrations/uConsultaCPF.h"

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/Panels.h"
#include "registrations/uPessoasComum.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using tramel::dataset::ClientDataSet;
using namespace tramel::registrations;

// Registered by the first constructor and cleared by that same instance's destructor. Later
// instances leave it alone.
TfrmConsultaCPF *frmConsultaCPF = nullptr;

TfrmConsultaCPF::TfrmConsultaCPF(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConsultaCPF"));
    setWindowTitle(QStringLiteral("Consulta CPF"));
    if (!frmConsultaCPF)
        frmConsultaCPF = this;

    auto *root = new QVBoxLayout(this);
    root->addWidget(new QLabel(QStringLiteral("Digite o CPF:"), this));
    m_cpf = new QLineEdit(this);
    m_cpf->setObjectName(QStringLiteral("edtCPF"));
    m_cpf->setMaxLength(18);
    root->addWidget(m_cpf);
    root->addWidget(new QLabel(QStringLiteral("Digite a Data de Nascimento:"), this));
    m_nascimento = new tramel::widgets::DBEdit(this);
    m_nascimento->setObjectName(QStringLiteral("edtNascimento"));
    // The masked text from this box is what Consultar later parses into the birth date it sends.
    m_nascimento->setEditMask(QStringLiteral("!99/99/0000;1;_"));
    root->addWidget(m_nascimento);

    m_semCaptcha = new QLabel(QStringLiteral("Este serviço não pede captcha: clique em Consultar."), this);
    m_semCaptcha->setObjectName(QStringLiteral("lblSemCaptcha"));
    m_semCaptcha->setVisible(false);
    root->addWidget(m_semCaptcha);
    m_lblCaptcha = new QLabel(QStringLiteral("Digite o Captcha"), this);
    root->addWidget(m_lblCaptcha);
    m_captcha = new QLineEdit(this);
    m_captcha->setObjectName(QStringLiteral("edtCaptcha"));
    m_captcha->setMaxLength(20);
    root->addWidget(m_captcha);

    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame);
    m_imagem = new QLabel(frame);
    m_imagem->setObjectName(QStringLiteral("imgCaptcha"));
    m_imagem->setMinimumSize(240, 70);
    m_imagem->setScaledContents(true);
    fl->addWidget(m_imagem);
    m_atualizar = new QLabel(QStringLiteral("<a href=\"#\">Atualizar Captcha</a>"), frame);
    m_atualizar->setObjectName(QStringLiteral("lblAtualizarCaptcha"));
    m_atualizar->setAlignment(Qt::AlignCenter);
    connect(m_atualizar, &QLabel::linkActivated, this, [this] { AtualizarCaptcha(); });
    fl->addWidget(m_atualizar);
    root->addWidget(frame);

    m_consultar = new QPushButton(QStringLiteral("Consultar"), this);
    m_consultar->setObjectName(QStringLiteral("btnConsultar"));
    // With auto-default off, QDialog does not turn Enter into a click on Consultar, so Enter stays
    // with installEnterMovesFocus.
    m_consultar->setAutoDefault(false);
    connect(m_consultar, &QPushButton::clicked, this, [this] { Consultar(); });
    root->addWidget(m_consultar);

    tramel::widgets::installEnterMovesFocus(this);

    // The timer is started from showEvent and fires once, after the dialog is shown.
    // AtualizarCaptcha moves focus to the captcha box, and the setFocus that follows it wins, so
    // the user starts on the birth date.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] {
        AtualizarCaptcha();
        m_nascimento->setFocus();
    });
}

TfrmConsultaCPF::~TfrmConsultaCPF()
{
    // The global is cleared only when it points at this instance, so closing a second dialog keeps
    // the first one registered.
    tramel::widgets::removeEnterMovesFocus(this);
    if (frmConsultaCPF == this)
        frmConsultaCPF = nullptr;
}

void TfrmConsultaCPF::setLookup(std::unique_ptr<tramel::web::CpfLookup> lookup)
{
    m_lookup = std::move(lookup);
}

// The service is built on first use from configuracaoWeb(). A lookup passed to setLookup before
// that is kept and used instead.
tramel::web::CpfLookup *TfrmConsultaCPF::lookup()
{
    if (!m_lookup)
        m_lookup = tramel::web::createCpfLookup(configuracaoWeb());
    return m_lookup.get();
}

ClientDataSet *TfrmConsultaCPF::DataSetDoChamador(const QString &chamador)
{
    if (!DM)
        return nullptr;
    // Any tag other than "Cliente" selects cdsVendedor. The result is null when DM does not exist.
    return chamador == QLatin1String("Cliente") ? DM->cdsCliente : DM->cdsVendedor;
}

QString TfrmConsultaCPF::CampoFoco() const
{
    return ClienteVendedor == QLatin1String("Cliente") ? QStringLiteral("INSC_RG") : QStringLiteral("RG");
}

void TfrmConsultaCPF::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    ClientDataSet *cds = DataSetDoChamador(ClienteVendedor);
    m_nascimento->clear();
    // Clients keep the document in CNPJ_CPF and representatives in CPF. lerTexto gives an empty
    // box when the dataset or the field is missing.
    m_cpf->setText(lerTexto(cds, ClienteVendedor == QLatin1String("Cliente") ? QStringLiteral("CNPJ_CPF")
                                                                              : QStringLiteral("CPF")));
    m_timer->start();
}

void TfrmConsultaCPF::done(int r)
{
    // Runs on accept and reject alike, so a reopened dialog never resends an old captcha answer.
    m_captcha->clear();
    QDialog::done(r);
}

void TfrmConsultaCPF::AtualizarCaptcha()
{
    tramel::web::CpfLookup *l = lookup();
    const bool pede = l->needsCaptcha();
    // Hides or shows the whole frame around the picture, including the refresh link.
    m_imagem->parentWidget()->setVisible(pede);
    m_lblCaptcha->setVisible(pede);
    m_captcha->setVisible(pede);
    m_semCaptcha->setVisible(!pede);
    m_captcha->clear();
    // Without a captcha, nothing is fetched and focus is not moved.
    if (!pede)
        return;
    const tramel::web::CaptchaResult r = l->fetchCaptcha();
    // On failure the previous picture is removed, so the user cannot answer a captcha that no
    // longer applies.
    if (!r.ok) {
        m_imagem->clear();
        tramel::ui::showMessage(r.errorMessage);
    } else {
        m_imagem->setPixmap(QPixmap::fromImage(r.image));
    }
    m_captcha->setFocus();
}

void TfrmConsultaCPF::Consultar()
{
    tramel::web::CpfLookup *l = lookup();
    const QString captcha = m_captcha->text().trimmed();
    // An empty captcha is rejected only when the service needs one; otherwise it is sent empty.
    if (l->needsCaptcha() && captcha.isEmpty()) {
        tramel::ui::showMessage(tramel::web::kCaptchaVazio);
        m_captcha->setFocus();
        return;
    }
    bool ok = false;
    const QDate nascimento = tramel::parseDate(m_nascimento->valueText(), &ok);
    const tramel::web::CpfResult r = l->lookup(m_cpf->text(), nascimento, captcha);
    // On failure the record is untouched and the dialog stays open for another try.
    if (!r.ok) {
        tramel::ui::showMessage(r.errorMessage);
        return;
    }
    // The record is filled before accept(), so the caller's exec already sees the new values.
    Preenche(ClienteVendedor, r, nascimento);
    accept();
}

void TfrmConsultaCPF::Preenche(const QString &chamador, const tramel::web::CpfResult &r, const QDate &digitada)
{
    ClientDataSet *cds = DataSetDoChamador(chamador);
    // With no dataset, or an inactive one, nothing is written.
    if (!cds || !cds->active())
        return;
    // A browsing record is put into edit first. If edit() fails, nothing is written.
    if (cds->state() == ClientDataSet::State::Browse && !cds->edit())
        return;
    // The service's date is preferred. The typed date is used only when the service returned none.
    const QDate nascimento = r.nascimento.isValid() ? r.nascimento : digitada;
    if (chamador == QLatin1String("Cliente")) {
        gravaTexto(cds, QStringLiteral("R_SOCIAL"), r.nome);
        // Clients store the date as a value, NULL when invalid. Representatives get it as
        // formatted text.
        gravaValor(cds, QStringLiteral("DT_NASCIMENTO"), nascimento.isValid() ? QVariant(nascimento) : QVariant());
    } else {
        gravaTexto(cds, QStringLiteral("NOME"), r.nome);
        gravaTexto(cds, QStringLiteral("DT_NASCIMENTO"), tramel::formatDate(nascimento));
    }
}
