/*
 * Registers freight carriers in TB_TRANSPORTADORA on the shared person-registration base. The
 * constructor puts every field on one data panel instead of the base's PCUPOM panel, which it
 * hides. It wires entry and exit handlers for the CNPJ, postal code and state. It also watches the
 * carrier dataset so that, while a record is being edited, changes to CIDADE_1 and UF_1 are copied
 * into CIDADE and UF. Leaving the CNPJ runs the shared document check with a duplicate query,
 * while the postal code and state exits hand off to the base's address helpers.
 */
#include "registrations/janelas/uCadTransportadora.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadTransportadora *frmCadTransportadora = nullptr;

using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {

ConfigCadastro configTransportadora()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Tranportadora");
    c.titulo = QStringLiteral("CADASTRO DE TRANSPORTADORA");
    c.cds = DM->cdsTransportadora;
    c.ds = DM->dsTransportadora;
    c.campoChave = QStringLiteral("ID_TRANSPORTADORA");
    c.tabelaChave = QStringLiteral("TB_TRANSPORTADORA");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Vendedor ?");
    c.recusaExcluir = QStringLiteral("Vendedor Não Excluído");
    return c;
}

} // namespace

TfrmCadTransportadora::TfrmCadTransportadora(QWidget *parent)
    : TfrmCadPessoa(configTransportadora(), textos::kFalhaGravar, false, parent)
{
    setObjectName(QStringLiteral("frmCadTransportadora"));
    frmCadTransportadora = this;
    P_DADOS = novoPainel(QStringLiteral("P_DADOS"));
    corpo()->addWidget(P_DADOS);
    // The base's PCUPOM panel is hidden, and every field in this form goes on P_DADOS instead.
    PCUPOM->setVisible(false);
    QWidget *p = P_DADOS;

    // caixaDocumento returns the edit and stores the query button through the pointer argument.
    // The clicked connection further down needs btnConsultaCNPJ to be set by this call.
    edtCNPJ = caixaDocumento(p, QStringLiteral("CNPJ"), QStringLiteral("CNPJ"), QStringLiteral("edtCNPJ"),
                             QStringLiteral("btnConsultaCNPJ"), &btnConsultaCNPJ);
    edtIE = campo(QStringLiteral("IE"), QStringLiteral("IE"), QStringLiteral("edtIE"), false, p);
    edtNOME_TRANSPORTADORA = campo(QStringLiteral("Nome"), QStringLiteral("NOME_TRANSPORTADORA"),
                                   QStringLiteral("edtNOME_TRANSPORTADORA"), false, p);
    edtCEP = campo(QStringLiteral("CEP"), QStringLiteral("CEP"), QStringLiteral("edtCEP"), false, p);
    edtENDERECO = campo(QStringLiteral("Endereço"), QStringLiteral("ENDERECO"), QStringLiteral("edtENDERECO"), false, p);
    edtNUMERO = campo(QStringLiteral("Número"), QStringLiteral("NUMERO"), QStringLiteral("edtNUMERO"), false, p);
    edtBAIRRO = campo(QStringLiteral("Bairro"), QStringLiteral("BAIRRO"), QStringLiteral("edtBAIRRO"), false, p);
    // The state and its municipality come before the area code they fill,
    // so that the eye and Tab meet the boxes in the same order.
    comboUF(p, QStringLiteral("UF"), QStringLiteral("UF_1"), QStringLiteral("cbUF"));
    edtCIDADE = campo(QStringLiteral("Cidade"), QStringLiteral("CIDADE_1"), QStringLiteral("edtCIDADE"), true, p);
    edtDDD = campo(QStringLiteral("DDD"), QStringLiteral("DDD"), QStringLiteral("edtDDD"), true, p);
    edtTELEFONE = campo(QStringLiteral("Telefone"), QStringLiteral("TELEFONE"), QStringLiteral("edtTELEFONE"), false, p);
    setPrimeiroCampo(edtCNPJ);
    setColunas({{QStringLiteral("ID_TRANSPORTADORA")}, {QStringLiteral("CNPJ")}, {QStringLiteral("IE")},
                {QStringLiteral("NOME_TRANSPORTADORA")}, {QStringLiteral("ENDERECO")}, {QStringLiteral("NUMERO")},
                {QStringLiteral("BAIRRO")}, {QStringLiteral("CIDADE_1")}, {QStringLiteral("UF_1")},
                {QStringLiteral("CEP")}, {QStringLiteral("TELEFONE")}, {QStringLiteral("CODIGO_MUNIC")},
                {QStringLiteral("DDD")}});

    // The CNPJ mask is applied each time the field is entered. It holds 14 digits grouped
    // 2.3.3/4-2.
    aoEntrar(edtCNPJ, [this] { edtCNPJ->setEditMask(QStringLiteral("##.###.###/####-##")); });
    // Each exit handler returns the result of its check, so the CNPJ and state exits report
    // whatever the shared routines decide.
    aoSair(edtCNPJ, [this] { return SaiDocumento(); });
    aoSair(edtCEP, [this] { return SaiCepTransportadora(); });
    aoSair(cbUF, [this] { return SaiEstado(); });
    connect(btnConsultaCNPJ, &QToolButton::clicked, this, [this] { ConsultaCNPJ(); });
    // The carrier's own city and state columns follow its municipality.
    connect(DM->cdsTransportadora, &ClientDataSet::fieldChanged, this, [this](int i) {
        ClientDataSet *c = cds();
        // Changes made outside editing are ignored, and so are field indexes outside the dataset's
        // range, for example i = -1 or i = fieldCount().
        if (!editando() || i < 0 || i >= c->fieldCount())
            return;
        const QString n = c->field(i).name();
        if (n == QLatin1String("CIDADE_1"))
            gravaTexto(c, QStringLiteral("CIDADE"), c->field(i).asString());
        else if (n == QLatin1String("UF_1"))
            gravaTexto(c, QStringLiteral("UF"), c->field(i).asString());
    });
}

TfrmCadTransportadora::~TfrmCadTransportadora()
{
    if (frmCadTransportadora == this)
        frmCadTransportadora = nullptr;
}

void TfrmCadTransportadora::ValoresPadrao()
{
    // A new carrier starts with the state box unlocked; this form sets no other default values.
    bloqueiaUF(false);
}

// The duplicate query looks up carriers with the same CNPJ, bound as :DOC, and returns their code
// and name for the title that is shown.
bool TfrmCadTransportadora::SaiDocumento()
{
    // An empty or partial number is reported as invalid (no "Nenhum Número Informado").
    return ChecaDocumento(edtCNPJ, {.tipo = Documento::Cnpj,
                                    .sqlDuplicado = QStringLiteral("SELECT  T.ID_TRANSPORTADORA, T.NOME_TRANSPORTADORA "
                                                                   "FROM TB_TRANSPORTADORA T WHERE T.CNPJ = :DOC"),
                                    .tituloDuplicado = QStringLiteral("             Transportadora Já Cadastrada :  "),
                                    .exigeDigitos = false});
}

bool TfrmCadTransportadora::SaiCepTransportadora()
{
    // Whatever SaiCep returns is ignored, so leaving the postal code is always accepted.
    // preencheCepTransportadora is the fill routine passed for the carrier's address columns.
    SaiCep(preencheCepTransportadora);
    return true;
}

// This form passes the carrier's own UF_1 and CIDADE_1 columns, where the seller form calls
// SaiEstadoPara with only a target field.
bool TfrmCadTransportadora::SaiEstado()
{
    // the municipality picked (with its area code), typing goes on in the phone
    return SaiEstadoPara(edtTELEFONE, QStringLiteral("UF_1"), QStringLiteral("CIDADE_1"), true);
}

void TfrmCadTransportadora::ConsultaCNPJ()
{
    // No follow-up field is passed here, whereas the seller's CPF query passes edtRG.
    consultaCnpj(QStringLiteral("Transportadora"), nullptr);
}

void TfrmCadTransportadora::ExecutaPesquisa()
{
    ClientDataSet *c = cds();
    // The display labels are set again on every search so that the result columns read Nome and
    // Código. The name is the first search column.
    c->fieldByName(QStringLiteral("NOME_TRANSPORTADORA")).setDisplayLabel(QStringLiteral("Nome"));
    c->fieldByName(QStringLiteral("ID_TRANSPORTADORA")).setDisplayLabel(QStringLiteral("Código"));
    Pesquisa(c, {QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("ID_TRANSPORTADORA")}, {}, {0, 0}, QString(),
             QString(), QString(), QString(), QStringLiteral("Transportadora"), QString());
}
