/*
 * Edits supplier rows (TB_FORNECEDOR) on DM->cdsFornecedor through the TfrmCadPessoa base. kSelect
 * plus kFrom joins the municipality for CIDADE, UF and DDD, and the category for its name.
 * AbreDados reloads that full text, which also undoes narrowings such as the category-2 WHERE that
 * the colour form's AbreTinturarias puts on the same dataset. The constructor builds the boxes: a
 * CNPJ box with a lookup button, a memo for the secondary CNAE, and a category combo fed by
 * DM->dsCategoria. It wires exit handlers for the CNPJ, postal code, state and phones. Saving
 * requires a category and a municipality code.
 */
#include "registrations/janelas/uCadFor.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBMemo.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>

// Set by the constructor and cleared by the destructor only while it still points at this
// instance.
TfrmCadfor *frmCadfor = nullptr;

using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;
using tramel::widgets::CharCase;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {

// kSelect alone, without FROM, is also the search form's Sql in ExecutaPesquisa.
const QString kSelect = QStringLiteral(
    " SELECT  F.ID_FORNECEDOR, F.CODIGO_MUNIC, F.DT_CADASTRO, F.NOME, F.TP_LOGRADOURO, F.ENDERECO, F.COMPLEMENTO, "
    "F.NUMERO, F.BAIRRO, F.CEP, F.TELFONE, F.FAX, F.CELULAR, F.EMAIL, F.CNPJ, F.INS_EST, F.CONTATO, F.SITE, "
    "F.FANTASIA, F.SITUACAO, F.DT_ABERTURA, F.CNAE_PRINCIPAL, F.CNAE_SECUNDARIO, F.ID_CATEGORIA, M.NOME AS CIDADE, "
    "M.UF AS UF, M.DDD, C.NOME_CATEGORIA");
// The inner JOIN on TB_MUNICIPIOS leaves out any supplier without a matching CODIGO_MUNIC, which
// is one reason ValidaGravacao insists on that code.
const QString kFrom = QStringLiteral(
    " FROM TB_FORNECEDOR F  JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) "
    "LEFT JOIN TB_CATEGORIA  C ON (C.ID_CATEGORIA = F.ID_CATEGORIA)");

ConfigCadastro configFornecedor()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Fornecedor");
    c.titulo = QStringLiteral("CADASTRO DE FORNECEDORES");
    c.cds = DM->cdsFornecedor;
    c.ds = DM->dsFornecedor;
    c.campoChave = QStringLiteral("ID_FORNECEDOR");
    c.tabelaChave = QStringLiteral("TB_FORNECEDOR");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Fornecedor ?");
    c.recusaExcluir = QStringLiteral("Fornecedor Não Excluído");
    c.comGrade = false;
    return c;
}

} // namespace

QString TfrmCadfor::SqlFornecedor()
{
    return kSelect + kFrom;
}

TfrmCadfor::TfrmCadfor(QWidget *parent) : TfrmCadPessoa(configFornecedor(), textos::kFalhaGravar, true, parent)
{
    setObjectName(QStringLiteral("frmCadfor"));
    frmCadfor = this;
    QWidget *p = PCUPOM;

    // caixaDocumento stores the lookup button through &btnConsultaCNPJ; the connect at the end of
    // the constructor relies on it being set.
    edtCNPJ = caixaDocumento(p, QStringLiteral("C.N.P.J"), QStringLiteral("CNPJ"), QStringLiteral("edtCNPJ"),
                             QStringLiteral("btnConsultaCNPJ"), &btnConsultaCNPJ);

    edtNOME = campo(QStringLiteral("Razão Social"), QStringLiteral("NOME"), QStringLiteral("edtNOME"));
    edtDT_CADASTRO = campo(QStringLiteral("Data Cadastro"), QStringLiteral("DT_CADASTRO"), QStringLiteral("edtDT_CADASTRO"));
    edtINS_EST = campo(QStringLiteral("Insc.Est"), QStringLiteral("INS_EST"), QStringLiteral("edtINS_EST"));
    edtFANTASIA = campo(QStringLiteral("Fantasia"), QStringLiteral("FANTASIA"), QStringLiteral("edtFANTASIA"));
    edtCEP = campo(QStringLiteral("CEP"), QStringLiteral("CEP"), QStringLiteral("edtCEP"));
    edtTP_LOGRADOURO = campo(QStringLiteral("Logradouro"), QStringLiteral("TP_LOGRADOURO"), QStringLiteral("edtTP_LOGRADOURO"));
    edtENDERECO = campo(QStringLiteral("Endereço"), QStringLiteral("ENDERECO"), QStringLiteral("edtENDERECO"));
    edtCOMPLEMENTO = campo(QStringLiteral("Complemento"), QStringLiteral("COMPLEMENTO"), QStringLiteral("edtCOMPLEMENTO"));
    edtNUMERO = campo(QStringLiteral("Número"), QStringLiteral("NUMERO"), QStringLiteral("edtNUMERO"));
    edtBAIRRO = campo(QStringLiteral("Bairro"), QStringLiteral("BAIRRO"), QStringLiteral("edtBAIRRO"));
    // The state combo is reached afterwards as cbUF, by the exit handler and GerenciaBotoes.
    comboUF(p, QStringLiteral("UF"), QStringLiteral("UF"), QStringLiteral("cbUF"));
    edtCIDADE = campo(QStringLiteral("Municipio"), QStringLiteral("CIDADE"), QStringLiteral("edtCIDADE"), true);
    edtCONTATO = campo(QStringLiteral("Contato"), QStringLiteral("CONTATO"), QStringLiteral("edtCONTATO"));
    edtDDD = campo(QStringLiteral("DDD"), QStringLiteral("DDD"), QStringLiteral("edtDDD"), true);
    edtTELFONE = campo(QStringLiteral("Telefone"), QStringLiteral("TELFONE"), QStringLiteral("edtTELFONE"));
    edtFAX = campo(QStringLiteral("Telefone"), QStringLiteral("FAX"), QStringLiteral("edtFAX"));
    edtCELULAR = campo(QStringLiteral("Celular"), QStringLiteral("CELULAR"), QStringLiteral("edtCELULAR"));
    edtEMAIL = campo(QStringLiteral("email"), QStringLiteral("EMAIL"), QStringLiteral("edtEMAIL"));
    // E-mail and site are kept in lower case.
    edtEMAIL->setCharCase(CharCase::Lower);
    edtSITE = campo(QStringLiteral("Site"), QStringLiteral("SITE"), QStringLiteral("edtSITE"));
    edtSITE->setCharCase(CharCase::Lower);
    edtSITUACAO = campo(QStringLiteral("Situação"), QStringLiteral("SITUACAO"), QStringLiteral("edtSITUACAO"), true);
    edtDT_ABERTURA = campo(QStringLiteral("Data Abertura"), QStringLiteral("DT_ABERTURA"), QStringLiteral("edtDT_ABERTURA"), true);
    edtCNAE_PRINCIPAL = campo(QStringLiteral("CNAE Principal"), QStringLiteral("CNAE_PRINCIPAL"),
                              QStringLiteral("edtCNAE_PRINCIPAL"), true);
    // The memo binds straight to the form's data source, since a multi-line CNAE list does not fit
    // a single-line box.
    memoCNAE_SECUNDARIO = new tramel::widgets::DBMemo(m_cfg.ds, QStringLiteral("CNAE_SECUNDARIO"), p);
    memoCNAE_SECUNDARIO->setObjectName(QStringLiteral("memoCNAE_SECUNDARIO"));
    adicionaLinha(p, QStringLiteral("CNAE Secundario"), memoCNAE_SECUNDARIO);
    cbCategoria = new tramel::widgets::DBLookupComboBox(p);
    cbCategoria->setObjectName(QStringLiteral("cbCategoria"));
    cbCategoria->bind(m_cfg.ds, QStringLiteral("ID_CATEGORIA"));
    // The combo stores ID_CATEGORIA in the supplier row and shows NOME_CATEGORIA from
    // DM->dsCategoria, which AbreDados reloads.
    cbCategoria->setListSource(DM->dsCategoria, QStringLiteral("ID_CATEGORIA"), QStringLiteral("NOME_CATEGORIA"));
    adicionaLinha(p, QStringLiteral("Categoria"), cbCategoria);
    setPrimeiroCampo(edtCNPJ);

    // The mask is applied on entry. Its 14 # positions are the digits of a CNPJ.
    aoEntrar(edtCNPJ, [this] { edtCNPJ->setEditMask(QStringLiteral("##.###.###/####-##")); });
    aoSair(edtCNPJ, [this] { return SaiDocumento(); });
    aoSair(edtCEP, [this] { return SaiCepFornecedor(); });
    aoSair(cbUF, [this] { return SaiEstado(); });
    campoTelefone(edtTELFONE, QStringLiteral("TELFONE"), true);
    campoTelefone(edtFAX, QStringLiteral("FAX"), false);
    campoTelefone(edtCELULAR, QStringLiteral("CELULAR"), false);
    connect(btnConsultaCNPJ, &QToolButton::clicked, this, [this] { ConsultaCNPJ(); });
}

TfrmCadfor::~TfrmCadfor()
{
    if (frmCadfor == this)
        frmCadfor = nullptr;
}

void TfrmCadfor::AbreDados()
{
    // Supplier rows come first. Then the category dataset gets its declared command back and is
    // closed and reopened, so the combo lists every category.
    reabreCom(SqlFornecedor());
    tramel::dataset::restoreDeclaredSelect(DM->cdsCategoria); // every category, whatever a search left
    DM->cdsCategoria->close();
    DM->cdsCategoria->open();
    foca(BB_NOVO);
}

void TfrmCadfor::AoFechar()
{
    // The shared supplier dataset is closed when the form closes.
    cds()->close();
}

void TfrmCadfor::GerenciaBotoes()
{
    // The base runs first; enabling cbUF after it keeps the state box usable whatever the base
    // decided.
    TfrmCadPessoa::GerenciaBotoes();
    // The state box stays usable; a known state is locked by the postal code.
    if (cbUF)
        cbUF->setEnabled(true);
}

void TfrmCadfor::ValoresPadrao()
{
    cds()->fieldByName(QStringLiteral("DT_CADASTRO")).setValue(QDate::currentDate());
    // Clears the yellow highlight a failed category check may have left.
    cbCategoria->setStyleSheet(QString());
}

bool TfrmCadfor::SaiDocumento()
{
    // The duplicate query binds the typed document to :DOC. A hit is reported under
    // tituloDuplicado.
    return ChecaDocumento(
        edtCNPJ, {.tipo = Documento::Cnpj,
                  .sqlDuplicado = QStringLiteral("SELECT C.ID_FORNECEDOR,C.NOME FROM TB_FORNECEDOR C WHERE C.CNPJ = :DOC"),
                  .tituloDuplicado = QStringLiteral("             Fornecedor Já Cadastrado :  ")});
}

bool TfrmCadfor::SaiCepFornecedor()
{
    // preencheCepFornecedor decides how the found address fills this form's fields. The exit is
    // never blocked.
    SaiCep(preencheCepFornecedor);
    return true;
}

bool TfrmCadfor::SaiEstado()
{
    return SaiEstadoPara(edtCONTATO); // the next box to type after the municipality
}

bool TfrmCadfor::ValidaGravacao()
{
    // A missing category is highlighted in yellow and focused. The highlight is cleared on the
    // next successful check or on a new record.
    if (lerTexto(cds(), QStringLiteral("ID_CATEGORIA")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Campo \"Categoria de Preenchimento Obrigatório.\""));
        cbCategoria->setStyleSheet(QStringLiteral("background-color: rgb(255,255,174);"));
        foca(cbCategoria);
        return false;
    }
    if (lerTexto(cds(), QStringLiteral("CODIGO_MUNIC")).trimmed().isEmpty()) {
        // The municipality is required by the table: picked by state.
        ui::showMessage(QStringLiteral("Favor Informar Código Municipio."));
        foca(cbUF);
        return false;
    }
    cbCategoria->setStyleSheet(QString());
    return true;
}

void TfrmCadfor::ConsultaCNPJ()
{
    consultaCnpj(QStringLiteral("Fornecedor"), edtDT_CADASTRO);
}

void TfrmCadfor::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Fornecedor");
    f.CDS = DM->cdsFornecedor;
    f.Tabela = QStringLiteral("TB_FORNECEDOR F");
    f.CampoBusca = QStringLiteral("F.NOME");
    f.CampoBusca2 = QStringLiteral("F.CNPJ");
    f.CampoBusca3 = QStringLiteral("F.FANTASIA");
    f.CampoChave = QStringLiteral("F.NOME");
    f.LegendaGrouBox = QStringLiteral("Consulta de Fornecedores");
    // The trailing space separates the select list from the text the search form appends.
    f.Sql = kSelect + QLatin1Char(' ');
    f.setColuna(0, QStringLiteral("R.Social"), QStringLiteral("NOME"), 200);
    f.setColuna(1, QStringLiteral("Fantasia"), QStringLiteral("FANTASIA"), 200);
    f.setColuna(2, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), 200);
    ui::execModal(&f);
}
