/*
 * Edits the company's own store rows (TB_LOJAS) on DM->cdsEmpresa through the registration base,
 * with no grid (comGrade false). The constructor builds the boxes through a small lambda that
 * names each box "DBE_" plus its field. It adds a "..." button that opens the CNPJ dialog. It
 * hooks exit handlers: the postal code fills the address, the CNPJ is checked for duplicates and
 * check digits, the state is validated against the stored municipality, and a contact CPF is
 * checked. ValoresPadrao stamps the registration date on new records. Address helpers such as
 * lerTexto, gravaTexto, consultaCep and EscolheMunicipio come from the shared person-registration
 * code.
 */
#include "registrations/janelas/uCadEmpresa.h"

#include <QDate>
#include <QPushButton>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/text/Accents.h"
#include "platform/text/Documents.h"
#include "platform/ui/FormRegistry.h"
#include "platform/web/CepLookup.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "registrations/janelas/uCadPessoa.h"
#include "registrations/janelas/uConsultaCNPJ.h"
#include "registrations/uPessoasComum.h"

// Set by the constructor and cleared by the destructor only while it still points at this
// instance.
TfrmCadEmpresa *frmCadEmpresa = nullptr;

using namespace tramel::registrations;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

static ConfigCadastro configEmpresa()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Empresa");
    c.titulo = QStringLiteral("CADASTRO DE EMPRESA");
    c.cds = DM->cdsEmpresa;
    c.ds = DM->dsEmpresa;
    c.campoChave = QStringLiteral("ID_LOJA");
    c.tabelaChave = QStringLiteral("TB_LOJAS");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Fornecedor ?");
    c.recusaExcluir = QStringLiteral("Fornecedor Não Excluído");
    c.comGrade = false;
    return c;
}

TfrmCadEmpresa::TfrmCadEmpresa(QWidget *parent) : TfrmCadastroBase(configEmpresa(), parent)
{
    setObjectName(QStringLiteral("frmCadEmpresa"));
    frmCadEmpresa = this;
    // Labels are decoded as UTF-8 because they carry accents, while field names are Latin-1.
    // Example: "CNPJ" gives field CNPJ and box name "DBE_CNPJ". ro is passed on as campo's fourth
    // argument.
    auto c = [this](const char *rotulo, const char *campoNome, bool ro = false) {
        return campo(QString::fromUtf8(rotulo), QString::fromLatin1(campoNome),
                     QStringLiteral("DBE_") + QString::fromLatin1(campoNome), ro);
    };
    DBE_CNPJ = c("C.N.P.J", "CNPJ");
    DBE_R_SOCIAL = c("Razão Social ", "R_SOCIAL");
    DBE_DT_CADASTRO = c("Data Cadastro", "DT_CADASTRO", true);
    DBE_INS_EST = c("Insc.Est", "INS_EST");
    DBE_FANTASIA = c("Fantasia", "FANTASIA");
    DBE_CEP = c("CEP", "CEP");
    DBE_ENDERECO = c("Endereço", "ENDERECO");
    DBE_COMPLEMENTO = c("Complemento", "COMPLEMENTO");
    DBE_NUMERO = c("Número", "NUMERO");
    DBE_BAIRRO = c("Bairro", "BAIRRO");
    // Typed like the other address forms' state boxes (a postal code the
    // service does not know still gets its state and municipality).
    DBE_UF = c("UF", "UF");
    // A state is a two-letter code, and SaiEstado compares it against siglasUF.
    DBE_UF->setMaxLength(2);
    DBE_MUNICIPIO = c("Municipio", "CIDADE", true);
    DBE_CONTATO = c("Contato", "CONTATO");
    DBE_CPF_CONTATO = c("C.P.F do Contato", "CPF_CONTATO");
    DBE_TELEFONE = c("Telefone", "TELEFONE");
    DBE_FAX = c("Telefone", "FAX");
    DBE_EMAIL = c("email", "EMAIL");
    // Normal case keeps the e-mail exactly as typed.
    DBE_EMAIL->setCharCase(tramel::widgets::CharCase::Normal);
    DBE_SITUACAO = c("Situação", "SITUACAO", true);
    DBE_DT_ABERTURA = c("Data Abertura", "DT_ABERTURA", true);
    DBE_CNAE_PRINCIPAL = c("CNAE Principal", "CNAE_PRINCIPAL", true);
    DBE_CNAE_SECUNDARIO = c("CNAE Secundario", "CNAE_SECUNDARIO", true);
    setPrimeiroCampo(DBE_CNPJ);
    // NoFocus keeps Tab from stopping on the button. It sits on its own row of PCUPOM with an
    // empty label.
    BB_CNPJ = new QPushButton(QStringLiteral("..."), PCUPOM);
    BB_CNPJ->setObjectName(QStringLiteral("BB_CNPJ"));
    BB_CNPJ->setFocusPolicy(Qt::NoFocus);
    adicionaLinha(PCUPOM, QString(), BB_CNPJ);
    connect(BB_CNPJ, &QPushButton::clicked, this, &TfrmCadEmpresa::ConsultaCnpj);
    // Always returns true, so a failed or unknown postal code never blocks leaving the box.
    aoSair(DBE_CEP, [this] {
        BuscaCep();
        return true;
    });
    aoSair(DBE_CNPJ, [this] { return checaCnpj(); });
    aoSair(DBE_UF, [this] { return SaiEstado(); });
    aoSair(DBE_CPF_CONTATO, [this] { return checaCpfContato(); });
}

TfrmCadEmpresa::~TfrmCadEmpresa()
{
    if (frmCadEmpresa == this)
        frmCadEmpresa = nullptr;
}

void TfrmCadEmpresa::AbreDados()
{
    AbreTodasLojas();
}

void TfrmCadEmpresa::ValoresPadrao()
{
    cds()->fieldByName(QStringLiteral("DT_CADASTRO")).setValue(QDate::currentDate());
}

bool TfrmCadEmpresa::checaCnpj()
{
    auto *c = cds();
    const QString cnpj = c->fieldByName(QStringLiteral("CNPJ")).asString();
    // The duplicate query runs only on insert with a non-empty CNPJ. A hit shows the existing
    // row's ID and company name, cancels the new record, and returns true.
    if (Tipo == QLatin1String("Insert") && !cnpj.isEmpty()) {
        DM->AbreDinamica(QStringLiteral("SELECT C.ID_LOJA,C.R_SOCIAL FROM TB_LOJAS C WHERE C.CNPJ = :CNPJ"), {cnpj});
        auto *d = DM->cdsDinamica;
        if (d->active() && !d->isEmpty()) {
            ui::showMessage(QStringLiteral("             Empresa Já Cadastrada :  ") + QLatin1Char('\n') +
                            QString(37, u' ') + QLatin1Char('\n') + QStringLiteral("Código ") + d->field(0).asString() +
                            QStringLiteral(" Nome : ") + d->field(1).asString());
            Cancelar();
            return true;
        }
    }
    // Example: an empty or letters-only CNPJ fails here with the request to type zeros. The
    // check-digit test runs only when digits exist.
    if (!tramel::text::temDigitos(cnpj)) {
        ui::showMessage(QStringLiteral("Nenhum Número Informado. Caso Seja Nulo Preencher com Zeros."));
        return false;
    }
    if (!tramel::text::cnpjValido(cnpj)) {
        ui::showMessage(QStringLiteral("CNPJ Inválido !!"));
        return false;
    }
    return true;
}

bool TfrmCadEmpresa::SaiEstado()
{
    auto *c = cds();
    // Example: " sp" becomes "SP" before the list check.
    const QString uf = lerTexto(c, QStringLiteral("UF")).trimmed().toUpper();
    if (uf.isEmpty())
        return true;
    if (!siglasUF().contains(uf)) {
        ui::showMessage(QStringLiteral("Informe o Estado"));
        return false;
    }
    // doEstado is true only if the stored municipality code exists in TB_MUNICIPIOS and its UF
    // equals the typed one. For instance, a São Paulo municipality with UF changed to "RJ" opens
    // the picker for RJ, which writes CIDADE.
    const QString codigo = lerTexto(c, QStringLiteral("CODIGO_MUNIC")).trimmed();
    bool doEstado = false;
    if (!codigo.isEmpty()
        && DM->AbreDinamica(QStringLiteral("SELECT M.UF FROM TB_MUNICIPIOS M WHERE M.CODIGO_MUNIC = :C"), {codigo})
        && !DM->cdsDinamica->isEmpty())
        doEstado = DM->cdsDinamica->field(0).asString().trimmed() == uf;
    if (!doEstado)
        EscolheMunicipio(c, uf, QStringLiteral("CIDADE"));
    return true;
}

// An empty contact CPF is accepted; a typed one must be valid.
bool TfrmCadEmpresa::checaCpfContato()
{
    const QString cpf = cds()->fieldByName(QStringLiteral("CPF_CONTATO")).asString();
    // An empty or digit-free CPF passes. Otherwise cpfValido decides.
    if (!tramel::text::temDigitos(cpf) || tramel::text::cpfValido(cpf))
        return true;
    ui::showMessage(QStringLiteral("CPF Inválido !!"));
    return false;
}

void TfrmCadEmpresa::BuscaCep()
{
    auto *c = cds();
    const QString cep = lerTexto(c, QStringLiteral("CEP"));
    tramel::web::CepResult r;
    const ResultadoCep res = consultaCep(cep, &r);
    // Only these two results carry an address. Any other outcome leaves the record untouched.
    if (res != ResultadoCep::ComEstado && res != ResultadoCep::SemEstado)
        return;
    // The empty street (type and name), complement and district; always the
    // code, city and state, and the municipality they name.
    if (lerTexto(c, QStringLiteral("ENDERECO")).isEmpty())
        gravaTexto(c, QStringLiteral("ENDERECO"), r.enderecoCompleto());
    if (lerTexto(c, QStringLiteral("COMPLEMENTO")).isEmpty())
        gravaTexto(c, QStringLiteral("COMPLEMENTO"), r.complemento);
    if (lerTexto(c, QStringLiteral("BAIRRO")).isEmpty())
        gravaTexto(c, QStringLiteral("BAIRRO"), r.bairro);
    // The code, city and state are overwritten every time. The city is stored without accents.
    gravaTexto(c, QStringLiteral("CEP"), r.cep);
    gravaTexto(c, QStringLiteral("CIDADE"), tramel::text::removeAcentos(r.municipio));
    gravaTexto(c, QStringLiteral("UF"), r.uf);
    // The municipality is matched with the service's accented name and IBGE code. A failed match
    // keeps the previous CODIGO_MUNIC.
    const Municipio m = municipioPorNome(r.uf, r.municipio, r.codigoIbge);
    if (m.valido())
        gravaTexto(c, QStringLiteral("CODIGO_MUNIC"), m.codigo);
}

void TfrmCadEmpresa::ConsultaCnpj()
{
    // The dialog opens only while a record is being edited.
    if (!editando())
        return;
    TfrmConsultaCNPJ dlg(this);
    dlg.ClienteFornecedor = QStringLiteral("Empresa");
    // After an accepted lookup, typing continues at the state registration box.
    if (tramel::ui::execModal(&dlg) == QDialog::Accepted)
        foca(DBE_INS_EST);
}

void TfrmCadEmpresa::ExecutaPesquisa()
{
    Pesquisa(DM->cdsEmpresa, {QStringLiteral("R_SOCIAL"), QStringLiteral("FANTASIA"), QStringLiteral("CNPJ")},
             {QStringLiteral("Razão Social"), QStringLiteral("Fantasia"), QStringLiteral("CNPJ")}, {0, 0, 0}, {}, {}, {},
             {}, QStringLiteral("Empresa"), {});
}
