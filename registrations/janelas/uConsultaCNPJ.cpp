/*
 * Dialog that looks up a company by CNPJ through a web lookup service and copies the answer into
 * whichever dataset the caller tag names. The constructor builds the picture, captcha box and
 * Consultar button with base-class helpers and gives the base a refresh callback. showEvent
 * schedules that refresh, so AtualizarCaptcha runs after the dialog appears. Consultar reads the
 * CNPJ from the caller's active dataset, calls the service with the typed captcha, and on success
 * hands the result to the static Preenche before accepting. The service object is created on first
 * use from the web settings unless setLookup installed one first.
 */
#include "registrations/janelas/uConsultaCNPJ.h"

#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/Panels.h"
#include "registrations/uPessoasComum.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using tramel::dataset::ClientDataSet;
using namespace tramel::registrations;

// Points at the first instance constructed. Later instances leave it alone, and the destructor
// clears it only while it still points at that same object.
TfrmConsultaCNPJ *frmConsultaCNPJ = nullptr;

TfrmConsultaCNPJ::TfrmConsultaCNPJ(QWidget *parent)
    : TfrmConsultaDocumento(QStringLiteral("frmConsultaCNPJ"), QStringLiteral("Consulta CNPJ"), parent)
{
    if (!frmConsultaCNPJ)
        frmConsultaCNPJ = this;

    auto *root = new QVBoxLayout(this);
    adicionaImagem(root);
    adicionaCaptcha(root);
    // Enter in the captcha box runs the lookup directly, just as clicking Consultar does.
    connect(m_captcha, &QLineEdit::returnPressed, this, [this] { Consultar(); });
    adicionaConsultar(root);
    iniciaAtualizacao([this] { AtualizarCaptcha(); });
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

// The service is created only on first use, so one installed through setLookup before the first
// refresh or lookup is never replaced.
tramel::web::CnpjLookup *TfrmConsultaCNPJ::lookup()
{
    if (!m_lookup)
        m_lookup = tramel::web::createCnpjLookup(configuracaoWeb());
    return m_lookup.get();
}

void TfrmConsultaCNPJ::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    agendaAtualizacao();
}

void TfrmConsultaCNPJ::AtualizarCaptcha()
{
    tramel::web::CnpjLookup *l = lookup();
    // When mostraCaptcha returns false, focus goes to Consultar instead of the captcha box. The
    // fetch lambda captures the raw service pointer, which m_lookup still owns.
    if (!mostraCaptcha(l->needsCaptcha(), [l] { return l->fetchCaptcha(); }))
        m_consultar->setFocus();
}

// Returns null for an unknown tag or while DM does not exist; Consultar and Preenche then do
// nothing.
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
    // Clients keep the document in CNPJ_CPF, while every other tag, unknown ones included, reads
    // CNPJ.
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
    return QString();
}

void TfrmConsultaCNPJ::Consultar()
{
    ClientDataSet *cds = DataSetDoChamador(ClienteFornecedor);
    // With no dataset, or a closed one, the click does nothing and shows no message.
    if (!cds || !cds->active())
        return;
    tramel::web::CnpjLookup *l = lookup();
    // Stops before any service call when the service wants a captcha and none is available.
    if (captchaFaltando(l->needsCaptcha()))
        return;
    const QString captcha = m_captcha->text().trimmed();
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
    // Nothing is written when registroEditavel refuses the dataset, so the record keeps its
    // values.
    if (!registroEditavel(cds))
        return;
    auto poe = [cds](const char *campo, const QString &v) { gravaTexto(cds, QString::fromLatin1(campo), v); };
    const bool cliente = chamador == QLatin1String("Cliente");
    const bool fornecedor = chamador == QLatin1String("Fornecedor");
    const bool empresa = chamador == QLatin1String("Empresa");
    const bool transportadora = chamador == QLatin1String("Transportadora");
    // Carriers keep city and state in CIDADE_1 and UF_1, and every other caller uses CIDADE and
    // UF. For example, the tag Transportadora writes r.municipio into CIDADE_1.
    const QString cidade = transportadora ? QStringLiteral("CIDADE_1") : QStringLiteral("CIDADE");
    const QString uf = transportadora ? QStringLiteral("UF_1") : QStringLiteral("UF");
    // The secondary activity codes become one newline-separated text: two codes A and B give
    // "A\nB". Clients store it in INFORMACOES, while suppliers and stores store it in
    // CNAE_SECUNDARIO.
    const QString secundarias = r.cnaesSecundarios.join(QLatin1Char('\n'));

    poe(transportadora ? "NOME_TRANSPORTADORA" : (fornecedor ? "NOME" : "R_SOCIAL"), r.razaoSocial);
    if (!transportadora) {
        poe("FANTASIA", r.fantasia);
        poe("COMPLEMENTO", r.complemento);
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
        // The company's opening date is stored as the client's birth date, and an invalid date
        // writes a null value instead.
        gravaValor(cds, QStringLiteral("DT_NASCIMENTO"), r.abertura.isValid() ? QVariant(r.abertura) : QVariant());
        poe("INFORMACOES", secundarias);
    }
    if (fornecedor || empresa) {
        poe("SITUACAO", r.situacao);
        poe("CNAE_PRINCIPAL", r.cnaePrincipal);
        gravaValor(cds, QStringLiteral("DT_ABERTURA"), r.abertura.isValid() ? QVariant(r.abertura) : QVariant());
        poe("CNAE_SECUNDARIO", secundarias);
    }
    // The municipality by name and state, ignoring case and accents.
    const Municipio m = municipioPorNome(r.uf, r.municipio, r.codigoIbge);
    // CODIGO_MUNIC always takes m.codigo, whether or not a municipality matched. DDD changes only
    // on a valid match and otherwise keeps its previous value.
    gravaTexto(cds, QStringLiteral("CODIGO_MUNIC"), m.codigo);
    if (m.valido())
        gravaTexto(cds, QStringLiteral("DDD"), m.ddd);
}
