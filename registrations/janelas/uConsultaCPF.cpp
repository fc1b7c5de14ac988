/*
 * Dialog that looks up a person by CPF and birth date through a web lookup service, then copies
 * the name and birth date into the client or representative record. Each time it is shown, it
 * clears the birth-date box, fills the CPF box from the caller's dataset and schedules a captcha
 * refresh that ends by focusing the birth date. Consultar parses the typed date and calls the
 * service; on success it passes the result to the static Preenche before accepting. done clears
 * the captcha on every close. Enter-moves-focus is installed by the constructor and removed by the
 * destructor.
 */
#include "registrations/janelas/uConsultaCPF.h"

#include "data/uDM.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/Panels.h"
#include "registrations/uPessoasComum.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using tramel::dataset::ClientDataSet;
using namespace tramel::registrations;

TfrmConsultaCPF *frmConsultaCPF = nullptr;

TfrmConsultaCPF::TfrmConsultaCPF(QWidget *parent)
    : TfrmConsultaDocumento(QStringLiteral("frmConsultaCPF"), QStringLiteral("Consulta CPF"), parent)
{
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
    m_nascimento->setEditMask(QStringLiteral("!99/99/0000;1;_"));
    root->addWidget(m_nascimento);

    adicionaCaptcha(root);
    adicionaImagem(root);
    adicionaConsultar(root);

    tramel::widgets::installEnterMovesFocus(this);

    iniciaAtualizacao([this] {
        AtualizarCaptcha();
        m_nascimento->setFocus();
    });
}

TfrmConsultaCPF::~TfrmConsultaCPF()
{
    tramel::widgets::removeEnterMovesFocus(this);
    if (frmConsultaCPF == this)
        frmConsultaCPF = nullptr;
}

void TfrmConsultaCPF::setLookup(std::unique_ptr<tramel::web::CpfLookup> lookup)
{
    m_lookup = std::move(lookup);
}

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
    // Any tag other than "Cliente", an empty one included, selects the representatives' dataset.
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
    // The box is refilled on every show, so it follows whichever record the caller is on at that
    // moment.
    m_cpf->setText(lerTexto(cds, ClienteVendedor == QLatin1String("Cliente") ? QStringLiteral("CNPJ_CPF")
                                                                              : QStringLiteral("CPF")));
    agendaAtualizacao();
}

void TfrmConsultaCPF::done(int r)
{
    // Clearing here covers accept, reject and closing the window alike, so a reopened dialog never
    // shows an old captcha answer.
    m_captcha->clear();
    QDialog::done(r);
}

void TfrmConsultaCPF::AtualizarCaptcha()
{
    tramel::web::CpfLookup *l = lookup();
    mostraCaptcha(l->needsCaptcha(), [l] { return l->fetchCaptcha(); });
}

void TfrmConsultaCPF::Consultar()
{
    tramel::web::CpfLookup *l = lookup();
    if (captchaFaltando(l->needsCaptcha()))
        return;
    const QString captcha = m_captcha->text().trimmed();
    bool ok = false;
    const QDate nascimento = tramel::parseDate(m_nascimento->valueText(), &ok);
    const tramel::web::CpfResult r = l->lookup(m_cpf->text(), nascimento, captcha);
    // On failure the message is shown, the dialog stays open and the record is left untouched.
    if (!r.ok) {
        tramel::ui::showMessage(r.errorMessage);
        return;
    }
    Preenche(ClienteVendedor, r, nascimento);
    accept();
}

void TfrmConsultaCPF::Preenche(const QString &chamador, const tramel::web::CpfResult &r, const QDate &digitada)
{
    ClientDataSet *cds = DataSetDoChamador(chamador);
    if (!registroEditavel(cds))
        return;
    // The birth date from the service wins, and the typed date is used only when the service
    // returned no valid one.
    const QDate nascimento = r.nascimento.isValid() ? r.nascimento : digitada;
    if (chamador == QLatin1String("Cliente")) {
        gravaTexto(cds, QStringLiteral("R_SOCIAL"), r.nome);
        gravaValor(cds, QStringLiteral("DT_NASCIMENTO"), nascimento.isValid() ? QVariant(nascimento) : QVariant());
    } else {
        gravaTexto(cds, QStringLiteral("NOME"), r.nome);
        // Representatives get the date as formatted text, while clients get a date value or null.
        gravaTexto(cds, QStringLiteral("DT_NASCIMENTO"), tramel::formatDate(nascimento));
    }
}
