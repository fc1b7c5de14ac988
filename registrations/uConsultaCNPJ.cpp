/*
 * CNPJ lookup dialog built directly on QDialog. It lays out its own captcha frame, no-captcha
 * notice, captcha box and Consultar button, then copies the company found into the caller's
 * dataset. showEvent starts a 100 ms single-shot timer, so AtualizarCaptcha runs once control
 * returns to the event loop. That refresh shows either the captcha widgets or the notice,
 * depending on the service. Consultar checks the dataset and captcha, calls the service, and
 * passes a success to the static Preenche, which writes fields per caller tag, before accepting.
 * The service is created on first use unless setLookup supplied one.
 */
#include "registrations/uConsultaCNPJ.h"

#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/Panels.h"
#include "registrations/uPessoasComum.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using tramel::dataset::ClientDataSet;
using namespace tramel::registrations;

// Holds the first instance constructed; the destructor clears it only while it still points at
// that instance.
TfrmConsultaCNPJ *frmConsultaCNPJ = nullptr;

TfrmConsultaCNPJ::TfrmConsultaCNPJ(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConsultaCNPJ"));
    setWindowTitle(QStringLiteral("Consulta CNPJ"));
    if (!frmConsultaCNPJ)
        frmConsultaCNPJ = this;

    auto *root = new QVBoxLayout(this);
    auto *frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto *fl = new QVBoxLayout(frame);
    m_imagem = new QLabel(frame);
    m_imagem->setObjectName(QStringLiteral("imgCaptcha"));
    // A fixed minimum size with scaled contents, so the captcha picture stretches to fill the
    // label.
    m_imagem->setMinimumSize(240, 70);
    m_imagem->setScaledContents(true);
    m_imagem->setAlignment(Qt::AlignCenter);
    fl->addWidget(m_imagem);
    // Clicking the "#" link emits linkActivated, which refreshes the captcha instead of opening
    // anything.
    m_atualizar = new QLabel(QStringLiteral("<a href=\"#\">Atualizar Captcha</a>"), frame);
    m_atualizar->setObjectName(QStringLiteral("lblAtualizarCaptcha"));
    m_atualizar->setAlignment(Qt::AlignCenter);
    connect(m_atualizar, &QLabel::linkActivated, this, [this] { AtualizarCaptcha(); });
    fl->addWidget(m_atualizar);
    root->addWidget(frame);

    m_semCaptcha = new QLabel(QStringLiteral("Este serviço não pede captcha: clique em Consultar."), this);
    m_semCaptcha->setObjectName(QStringLiteral("lblSemCaptcha"));
    // Hidden until AtualizarCaptcha finds a service that asks for no captcha.
    m_semCaptcha->setVisible(false);
    root->addWidget(m_semCaptcha);

    m_lblCaptcha = new QLabel(QStringLiteral("Digite o Captcha"), this);
    root->addWidget(m_lblCaptcha);
    m_captcha = new QLineEdit(this);
    m_captcha->setObjectName(QStringLiteral("edtCaptcha"));
    m_captcha->setMaxLength(20);
    connect(m_captcha, &QLineEdit::returnPressed, this, [this] { Consultar(); });
    root->addWidget(m_captcha);
    m_consultar = new QPushButton(QStringLiteral("Consultar"), this);
    m_consultar->setObjectName(QStringLiteral("btnConsultar"));
    // With autoDefault off, Enter in the captcha box does not also press this button as the
    // dialog's default, so Consultar runs once per Enter.
    m_consultar->setAutoDefault(false);
    connect(m_consultar, &QPushButton::clicked, this, [this] { Consultar(); });
    root->addWidget(m_consultar);

    // Delays the captcha fetch slightly after showing, so the window is up before the fetch call
    // runs.
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, [this] { AtualizarCaptcha(); });
}

TfrmConsultaCNPJ::~TfrmConsultaCNPJ()
{
    if (frmConsultaCNPJ == this)
        frmConsultaCNPJ = nullptr;
}

void TfrmConsultaCNPJ::setLookup(std::unique_ptr<tramel::web::CnpjLookup> lookup)
{
    m_lookup = std::move(lookup);
}

tramel::web::CnpjLookup *TfrmConsultaCNPJ::lookup()
{
    if (!m_lookup)
        m_lookup = tramel::web::createCnpjLookup(configuracaoWeb());
    return m_lookup.get();
}

void TfrmConsultaCNPJ::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Restarting on every show refreshes the captcha each time the dialog reopens.
    m_timer->start();
}

void TfrmConsultaCNPJ::AtualizarCaptcha()
{
    tramel::web::CnpjLookup *l = lookup();
    const bool pede = l->needsCaptcha();
    // Hides or shows the whole frame holding the picture and the refresh link, reached through the
    // picture's parent.
    m_imagem->parentWidget()->setVisible(pede);
    m_lblCaptcha->setVisible(pede);
    m_captcha->setVisible(pede);
    m_semCaptcha->setVisible(!pede);
    // Any previous answer is cleared, because a new picture makes it meaningless.
    m_captcha->clear();
    if (!pede) {
        m_consultar->setFocus();
        return;
    }
    // On a fetch failure the picture is blanked and the service message shown. Focus still goes to
    // the captcha box, and the link can be used to retry.
    const tramel::web::CaptchaResult r = l->fetchCaptcha();
    if (!r.ok) {
        m_imagem->clear();
        tramel::ui::showMessage(r.errorMessage);
    } else {
        m_imagem->setPixmap(QPixmap::fromImage(r.image));
    }
    m_captcha->setFocus();
}

// Returns null for an unknown tag or while DM does not exist.
ClientDataSet *TfrmConsultaCNPJ::DataSetDoChamador(const QString &chamador)
{
    if (!DM)
        return nullptr;
    if (chamador == QLatin1String("Cliente"))
        return DM->cdsCliente;
    if (chamador == QLatin1String("Fornecedor"))
        return DM->cdsFornecedor;
    if (chamador == QLatin1String("Empresa"))
        return DM->cdsEmpresa;
    if (chamador == QLatin1String("Transportadora"))
        return DM->cdsTransportadora;
    return nullptr;
}

QString TfrmConsultaCNPJ::CampoCnpj(const QString &chamador)
{
    // Clients keep the document in CNPJ_CPF, and every other tag reads CNPJ.
    return chamador == QLatin1String("Cliente") ? QStringLiteral("CNPJ_CPF") : QStringLiteral("CNPJ");
}

QString TfrmConsultaCNPJ::CampoFoco() const
{
    if (ClienteFornecedor == QLatin1String("Cliente"))
        return QStringLiteral("INSC_RG");
    if (ClienteFornecedor == QLatin1String("Fornecedor"))
        return QStringLiteral("DT_CADASTRO");
    if (ClienteFornecedor == QLatin1String("Empresa"))
        return QStringLiteral("INS_EST");
    // Carriers and unknown tags get an empty name, so the caller has no field to focus.
    return QString();
}

void TfrmConsultaCNPJ::Consultar()
{
    ClientDataSet *cds = DataSetDoChamador(ClienteFornecedor);
    // With no dataset, or a closed one, the click does nothing and shows no message.
    if (!cds || !cds->active())
        return;
    tramel::web::CnpjLookup *l = lookup();
    const QString captcha = m_captcha->text().trimmed();
    // The text is trimmed first, so a captcha of spaces counts as empty. When the service wants no
    // captcha, an empty one is sent as is.
    if (l->needsCaptcha() && captcha.isEmpty()) {
        tramel::ui::showMessage(tramel::web::kCaptchaVazio);
        m_captcha->setFocus();
        return;
    }
    const QString cnpj = lerTexto(cds, CampoCnpj(ClienteFornecedor));
    const tramel::web::CnpjResult r = l->lookup(cnpj, captcha);
    if (!r.ok) {
        // The record stays as it was; the user may refresh the captcha and retry.
        tramel::ui::showMessage(r.errorMessage);
        m_captcha->setFocus();
        return;
    }
    Preenche(ClienteFornecedor, r);
    accept();
}

void TfrmConsultaCNPJ::Preenche(const QString &chamador, const tramel::web::CnpjResult &r)
{
    ClientDataSet *cds = DataSetDoChamador(chamador);
    if (!cds || !cds->active())
        return;
    // A record in browse state is switched to edit, and if edit() fails nothing is written. A
    // record already being edited or inserted is written as it is.
    if (cds->state() == ClientDataSet::State::Browse && !cds->edit())
        return;
    auto poe = [cds](const char *campo, const QString &v) { gravaTexto(cds, QString::fromLatin1(campo), v); };
    const bool cliente = chamador == QLatin1String("Cliente");
    const bool fornecedor = chamador == QLatin1String("Fornecedor");
    const bool empresa = chamador == QLatin1String("Empresa");
    const bool transportadora = chamador == QLatin1String("Transportadora");
    const QString cidade = transportadora ? QStringLiteral("CIDADE_1") : QStringLiteral("CIDADE");
    const QString uf = transportadora ? QStringLiteral("UF_1") : QStringLiteral("UF");
    const QString secundarias = r.cnaesSecundarios.join(QLatin1Char('\n'));

    // The name goes to NOME_TRANSPORTADORA for carriers, NOME for suppliers, and R_SOCIAL for
    // clients and stores.
    poe(transportadora ? "NOME_TRANSPORTADORA" : (fornecedor ? "NOME" : "R_SOCIAL"), r.razaoSocial);
    if (!transportadora) {
        poe("FANTASIA", r.fantasia);
        poe("COMPLEMENTO", r.complemento);
        // Email is stored in lower case. Carriers get no trade name, complement or email.
        poe("EMAIL", r.email.toLower());
    }
    poe("ENDERECO", r.enderecoCompleto());
    poe("NUMERO", r.numero);
    poe("BAIRRO", r.bairro);
    gravaTexto(cds, cidade, r.municipio);
    gravaTexto(cds, uf, r.uf);
    poe("CEP", r.cep);
    // The supplier dataset names its phone field TELFONE, so the field name is picked per caller.
    poe(fornecedor ? "TELFONE" : "TELEFONE", r.telefone);
    if (cliente) {
        // The company's opening date becomes the client's birth date, and an invalid date writes
        // null.
        gravaValor(cds, QStringLiteral("DT_NASCIMENTO"), r.abertura.isValid() ? QVariant(r.abertura) : QVariant());
        poe("INFORMACOES", secundarias);
    }
    // Suppliers and stores also get status, main activity, opening date and the newline-joined
    // secondary activities.
    if (fornecedor || empresa) {
        poe("SITUACAO", r.situacao);
        poe("CNAE_PRINCIPAL", r.cnaePrincipal);
        gravaValor(cds, QStringLiteral("DT_ABERTURA"), r.abertura.isValid() ? QVariant(r.abertura) : QVariant());
        poe("CNAE_SECUNDARIO", secundarias);
    }
    // The municipality by name and state, ignoring case and accents.
    const Municipio m = municipioPorNome(r.uf, r.municipio, r.codigoIbge);
    // CODIGO_MUNIC always takes m.codigo, whether or not a municipality matched. DDD changes only
    // on a valid match and otherwise keeps its old value.
    gravaTexto(cds, QStringLiteral("CODIGO_MUNIC"), m.codigo);
    if (m.valido())
        gravaTexto(cds, QStringLiteral("DDD"), m.ddd);
}
