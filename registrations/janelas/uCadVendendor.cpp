#include "registrations/janelas/uCadVendendor.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "registrations/uExportaLojavel.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadVendedor *frmCadVendedor = nullptr;

using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;
using tramel::widgets::CharCase;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {

ConfigCadastro configVendedor()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Vendedores");
    c.titulo = QStringLiteral("CADASTRO DE VENDEDORES");
    c.cds = DM->cdsVendedor;
    c.ds = DM->dsVendedor;
    c.campoChave = QStringLiteral("ID_VENDEDOR");
    c.tabelaChave = QStringLiteral("TB_VENDEDOR");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Cliente ?");
    c.recusaExcluir = QStringLiteral("Cliente Não Excluído");
    // Without a grid, this form never calls setColunas, unlike the carrier and service forms.
    c.comGrade = false;
    return c;
}

} // namespace

TfrmCadVendedor::TfrmCadVendedor(QWidget *parent)
    : TfrmCadPessoa(configVendedor(),
                    QStringLiteral("O Sistema não conseguiu Alterar este Registro. Tente novamente ou contate o Suporte."),
                    true, parent)
{
    setObjectName(QStringLiteral("frmCadVendedor"));
    frmCadVendedor = this;

    // --- Identificação ---
    pnlIdentificacao = PCUPOM;
    QWidget *p = PCUPOM;
    edtCPF = caixaDocumento(p, QStringLiteral("C.P.F"), QStringLiteral("CPF"), QStringLiteral("edtCPF"),
                            QStringLiteral("btnConsultaCPF"), &btnConsultaCPF);
    edtNOME = campo(QStringLiteral("Nome Completo"), QStringLiteral("NOME"), QStringLiteral("edtNOME"));
    edtRG = campo(QStringLiteral(" R.G"), QStringLiteral("RG"), QStringLiteral("edtRG"));
    edtATIVO = campo(QStringLiteral("Ativo"), QStringLiteral("ATIVO"), QStringLiteral("edtATIVO"));
    edtEMAIL = campo(QStringLiteral("E-mail"), QStringLiteral("EMAIL"), QStringLiteral("edtEMAIL"));
    // E-mail addresses are always entered in lower case.
    edtEMAIL->setCharCase(CharCase::Lower);
    edtID_LOJA = campo(QStringLiteral("Cód. Loja"), QStringLiteral("ID_LOJA"), QStringLiteral("edtID_LOJA"));
    edtNOME_LOJA = campo(QStringLiteral("Loja Filiado"), QStringLiteral("NOME_LOJA"), QStringLiteral("edtNOME_LOJA"), true);
    edtVL_COMISSAO = campo(QStringLiteral("% Comissão"), QStringLiteral("VL_COMISSAO"), QStringLiteral("edtVL_COMISSAO"));

    // --- Endereço ---
    painelEndereco();

    // --- Telefones ---
    painelTelefones(QStringLiteral("Residencial"));

    // --- Datas (stays open in browse state) ---
    pnlDatas = novoPainel(QStringLiteral("pnlDatas"), false);
    corpo()->addWidget(pnlDatas);
    edtDT_CADASTRO = campo(QStringLiteral("Cadastro"), QStringLiteral("DT_CADASTRO"), QStringLiteral("edtDT_CADASTRO"),
                           true, pnlDatas);
    edtDT_NASCIMENTO = campo(QStringLiteral("Data Nascimento"), QStringLiteral("DT_NASCIMENTO"),
                             QStringLiteral("edtDT_NASCIMENTO"), false, pnlDatas);

    // The button is created hidden. AbreDados shows it only when podeEnviarTodos allows it.
    btnEnviarTodos = botaoOculto(QStringLiteral("btnEnviarTodos"), QStringLiteral("Enviar Todos"));
    setPrimeiroCampo(edtCPF);

    aoEntrar(edtCPF, [this] { edtCPF->setEditMask(QStringLiteral("###.###.###-##")); });
    aoSair(edtCPF, [this] { return SaiDocumento(); });
    aoSair(edtATIVO, [this] { return ChecaSN(edtATIVO); });
    aoSair(edtCEP, [this] { return SaiCepVendedor(); });
    aoSair(cbUF, [this] { return SaiEstado(); });
    // After the commission, focus goes to the birth date while that date is blank, with spaces
    // counting as blank; otherwise it skips to the postal code. The cast gives both branches of
    // the conditional the type QWidget*.
    aoSair(edtVL_COMISSAO, [this] {
        foca(lerTexto(cds(), QStringLiteral("DT_NASCIMENTO")).trimmed().isEmpty() ? static_cast<QWidget *>(edtDT_NASCIMENTO)
                                                                                 : edtCEP);
        return true;
    });
    // The birth date and e-mail exits always accept and move focus straight on, to the postal code
    // and the store code respectively.
    aoSair(edtDT_NASCIMENTO, [this] {
        foca(edtCEP);
        return true;
    });
    aoSair(edtEMAIL, [this] {
        foca(edtID_LOJA);
        return true;
    });

    // A store code typed in edtID_LOJA is resolved against cdsEmpresa, which AbreTodasLojas opens.
    // The store's ID_LOJA and FANTASIA are copied into ID_LOJA and NOME_LOJA, PesquisaLoja handles
    // the search, and focus then moves to the commission field.
    Lookup l;
    l.codigo = edtID_LOJA;
    l.referencia = [] { return DM->cdsEmpresa; };
    l.abre = [] { return AbreTodasLojas(); };
    l.chaveReferencia = QStringLiteral("ID_LOJA");
    l.copias = {{QStringLiteral("ID_LOJA"), QStringLiteral("ID_LOJA")}, {QStringLiteral("FANTASIA"), QStringLiteral("NOME_LOJA")}};
    l.naoEncontrado = QStringLiteral("Loja não Encontrada");
    l.pesquisa = [this] { return PesquisaLoja(); };
    l.proximo = edtVL_COMISSAO;
    l.vazioNaoEncontrado = true;
    ligaLookup(l);

    connect(btnConsultaCPF, &QToolButton::clicked, this, [this] { ConsultaCPF(); });
    connect(btnEnviarTodos, &QPushButton::clicked, this, [this] { EnviarTodos(); });
}

TfrmCadVendedor::~TfrmCadVendedor()
{
    if (frmCadVendedor == this)
        frmCadVendedor = nullptr;
}

void TfrmCadVendedor::AbreDados()
{
    ClientDataSet *c = cds();
    // The dataset is opened only if it is closed; the button's visibility is rechecked each time
    // the form opens.
    if (!c->active())
        c->open();
    btnEnviarTodos->setVisible(podeEnviarTodos());
}

void TfrmCadVendedor::ValoresPadrao()
{
    // A new seller starts active ("S"), with today's date as the registration date and the state
    // box unlocked.
    cds()->fieldByName(QStringLiteral("ATIVO")).setValue(QStringLiteral("S"));
    cds()->fieldByName(QStringLiteral("DT_CADASTRO")).setValue(QDate::currentDate());
    bloqueiaUF(false);
}

bool TfrmCadVendedor::SaiDocumento()
{
    // Unlike the carrier check, exigeDigitos keeps its default value here.
    return ChecaDocumento(
        edtCPF, {.tipo = Documento::Cpf,
                 .sqlDuplicado = QStringLiteral("SELECT C.ID_VENDEDOR,C.NOME FROM TB_VENDEDOR C WHERE C.CPF = :DOC"),
                 .tituloDuplicado = QStringLiteral("            Vendendor Já Cadastrado : ")});
}

bool TfrmCadVendedor::SaiCepVendedor()
{
    // Once the postal code has filled in the address, focus continues at the house number.
    return SaiCepPara(preencheCepVendedor, edtNUMERO);
}

bool TfrmCadVendedor::SaiEstado()
{
    return SaiEstadoPara(edtENDERECO);
}

void TfrmCadVendedor::AposSalvar(bool)
{
    // Every save, whether of a new record or an edit, exports only the current seller; the flag
    // passed in is ignored.
    exportaNaPasta(&exportaVendedorAtual, cds(), false);
}

void TfrmCadVendedor::EnviarTodos()
{
    // Exporting all sellers does nothing while a record is being edited.
    if (!editando())
        exportaNaPasta(&exportaTodosVendedores, cds(), true);
}

void TfrmCadVendedor::ConsultaCPF()
{
    // Passes edtRG, where the carrier form passes nullptr.
    consultaCpf(QStringLiteral("Vendedor"), edtRG);
}

bool TfrmCadVendedor::PesquisaLoja()
{
    ClientDataSet *e = DM->cdsEmpresa;
    // Fails at once if the company dataset is closed and AbreTodasLojas cannot open it. The search
    // counts as successful only when Pesquisa returns true and the dataset holds at least one
    // store.
    if (!e->active() && !AbreTodasLojas())
        return false;
    return Pesquisa(e, {QStringLiteral("R_SOCIAL"), QStringLiteral("ID_LOJA")}, {}, {0, 0}, QString(), QString(),
                    QString(), QString(), QStringLiteral("Loja"), QString())
        && !e->isEmpty();
}

void TfrmCadVendedor::ExecutaPesquisa()
{
    ClientDataSet *c = cds();
    c->fieldByName(QStringLiteral("NOME")).setDisplayLabel(QStringLiteral("Nome"));
    c->fieldByName(QStringLiteral("CPF")).setDisplayLabel(QStringLiteral("CPF"));
    c->fieldByName(QStringLiteral("ID_VENDEDOR")).setDisplayLabel(QStringLiteral("Código"));
    // The search offers the name, the CPF and the code as columns, with the name first.
    Pesquisa(c, {QStringLiteral("NOME"), QStringLiteral("CPF"), QStringLiteral("ID_VENDEDOR")}, {}, {0, 0, 0}, QString(),
             QString(), QString(), QString(), QStringLiteral("Vendedor"), QString());
}
