/*
 * Builds the client registration form on the person-form base. The constructor lays out
 * identification, address, phone, general-information and date panels, attaches entry and exit
 * checks to fields, and ties the company-group code to a lookup over cdsGrupoEmpresa. The labels
 * and the document mask follow TP_CLIENTE: "Juridica" gives the company texts and CNPJ mask, any
 * other value the personal ones. These are refreshed on scroll, field change, new record, edit and
 * search. Saving needs a municipality code and a group; every save exports the current client.
 */
#include "registrations/janelas/uCadCliente.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBMemo.h"
#include "registrations/uExportaLojavel.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmCadCliente *frmCadCliente = nullptr;

using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;
using tramel::widgets::CharCase;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {

// Fourteen digit positions for CNPJ and eleven for CPF. The entry handler picks one; SaiDocumento
// removes it again on exit.
const QString kMascaraCnpj = QStringLiteral("##.###.###/####-##");
const QString kMascaraCpf = QStringLiteral("###.###.###-##");

// comGrade is set to false here, while the categories form leaves the base default.
ConfigCadastro configCliente()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Clientes");
    c.titulo = QStringLiteral("CADASTRO DE CLIENTES");
    c.cds = DM->cdsCliente;
    c.ds = DM->dsCliente;
    c.campoChave = QStringLiteral("ID_CLIENTE");
    c.tabelaChave = QStringLiteral("TB_CLIENTE");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Cliente ?");
    c.recusaExcluir = QStringLiteral("Cliente Não Excluído");
    c.comGrade = false;
    return c;
}

// Returns the label paired with the field in the panel's form layout. It returns null when the
// layout is not a QFormLayout or the label is not a QLabel, which is why AtualizaRotulos tests
// every label pointer before renaming it.
QLabel *rotuloDe(QWidget *panel, QWidget *field)
{
    auto *f = qobject_cast<QFormLayout *>(panel->layout());
    return f ? qobject_cast<QLabel *>(f->labelForField(field)) : nullptr;
}

// Hides both the label and the field of that row. Nothing happens when the panel's layout is not a
// form layout.
void escondeLinha(QWidget *panel, QWidget *field)
{
    if (auto *f = qobject_cast<QFormLayout *>(panel->layout()))
        f->setRowVisible(field, false);
}

} // namespace

TfrmCadCliente::TfrmCadCliente(QWidget *parent)
    : TfrmCadPessoa(configCliente(),
                    QStringLiteral("O Sistema não conseguiu Alterar este Registro. Tente novamente ou contate o Suporte."),
                    true, parent)
{
    setObjectName(QStringLiteral("frmCadCliente"));
    frmCadCliente = this;
    // The client list's own select, even when a search replaced it before
    // this form was created.
    m_sql = tramel::dataset::declaredSelect(DM->cdsCliente);
    if (m_sql.isEmpty())
        m_sql = DM->cdsCliente->commandText();

    // --- Identificação ---
    pnlIdentificacao = PCUPOM;
    cbTipoPessoa = new tramel::widgets::DBComboBox(m_cfg.ds, QStringLiteral("TP_CLIENTE"), PCUPOM);
    cbTipoPessoa->setObjectName(QStringLiteral("cbTipoPessoa"));
    cbTipoPessoa->setItems({QStringLiteral("Fisica"), QStringLiteral("Juridica")});
    adicionaLinha(PCUPOM, QStringLiteral("Tipo Pessoa"), cbTipoPessoa);

    // doc receives the widget that holds the document box together with its lookup button. Its row
    // label is found through that container, not through the edit itself.
    QWidget *doc = nullptr;
    edtCNPJ_CPF = caixaDocumento(PCUPOM, QStringLiteral("C.P.F"), QStringLiteral("CNPJ_CPF"), QStringLiteral("edtCNPJ_CPF"),
                                 QStringLiteral("btnConsultaDocumento"), &btnConsultaDocumento, &doc);
    lblDocumento = rotuloDe(PCUPOM, doc);

    edtR_SOCIAL = campo(QStringLiteral("Nome Completo"), QStringLiteral("R_SOCIAL"), QStringLiteral("edtR_SOCIAL"));
    lblNome = rotuloDe(PCUPOM, edtR_SOCIAL);
    edtINSC_RG = campo(QStringLiteral("RG"), QStringLiteral("INSC_RG"), QStringLiteral("edtINSC_RG"));
    lblInscRg = rotuloDe(PCUPOM, edtINSC_RG);
    edtATIVO = campo(QStringLiteral("Ativo"), QStringLiteral("ATIVO"), QStringLiteral("edtATIVO"));
    edtBLOQUEIO = campo(QStringLiteral("Bloqueio"), QStringLiteral("BLOQUEIO"), QStringLiteral("edtBLOQUEIO"));
    edtFANTASIA = campo(QStringLiteral("Apelido"), QStringLiteral("FANTASIA"), QStringLiteral("edtFANTASIA"));
    lblFantasia = rotuloDe(PCUPOM, edtFANTASIA);
    edtDT_NASCIMENTO = campo(QStringLiteral("Data Fundação"), QStringLiteral("DT_NASCIMENTO"),
                             QStringLiteral("edtDT_NASCIMENTO"));
    edtEMAIL = campo(QStringLiteral("E-mail"), QStringLiteral("EMAIL"), QStringLiteral("edtEMAIL"));
    edtEMAIL->setCharCase(CharCase::Lower);

    // The group code edit and its "..." button share one container, so they take a single form row
    // labelled "Cód.Grupo".
    auto *grupo = new QWidget(PCUPOM);
    auto *gl = new QHBoxLayout(grupo);
    gl->setContentsMargins(0, 0, 0, 0);
    edtID_GRUPO_EMPRESA = new DBEdit(m_cfg.ds, QStringLiteral("ID_GRUPO_EMPRESA"), grupo);
    edtID_GRUPO_EMPRESA->setObjectName(QStringLiteral("edtID_GRUPO_EMPRESA"));
    btnGrupo = new QToolButton(grupo);
    btnGrupo->setObjectName(QStringLiteral("btnGrupo"));
    btnGrupo->setText(QStringLiteral("..."));
    gl->addWidget(edtID_GRUPO_EMPRESA);
    gl->addWidget(btnGrupo);
    adicionaLinha(PCUPOM, QStringLiteral("Cód.Grupo"), grupo);
    // The group name is filled by the lookup's copias, not typed.
    edtNOME_DO_GRUPO = campo(QStringLiteral("Empresa do Grupo"), QStringLiteral("NOME_DO_GRUPO"),
                             QStringLiteral("edtNOME_DO_GRUPO"), true);

    // --- Endereço ---
    painelEndereco();
    edtPONTO_REF = campo(QStringLiteral("Ponto Referência"), QStringLiteral("PONTO_REF"),
                         QStringLiteral("edtPONTO_REF"), false, pnlEndereco);

    // --- Telefones ---
    painelTelefones(QStringLiteral("Comercial"));

    // --- Informações Gerais (limit, SPC, remark and civil status stay hidden) ---
    pnlInformacoes = novoPainel(QStringLiteral("pnlInformacoes"));
    corpo()->addWidget(pnlInformacoes);
    edtSPC = campo(QStringLiteral("SPC"), QStringLiteral("SPC"), QStringLiteral("edtSPC"), false, pnlInformacoes);
    escondeLinha(pnlInformacoes, edtSPC);
    // These fields are created bound to their columns but hidden, and no member pointer is kept.
    // Each gets the object name "edt" plus the field, e.g. "edtVL_LIMITE".
    for (const char *f : {"VL_LIMITE", "DT_CONSULTA_SPC", "OBS", "ESTADO_CIVIL"}) {
        DBEdit *e = campo(QString::fromLatin1(f), QString::fromLatin1(f), QStringLiteral("edt") + QString::fromLatin1(f),
                          false, pnlInformacoes);
        escondeLinha(pnlInformacoes, e);
    }
    memoINFORMACOES = new tramel::widgets::DBMemo(m_cfg.ds, QStringLiteral("INFORMACOES"), pnlInformacoes);
    memoINFORMACOES->setObjectName(QStringLiteral("memoINFORMACOES"));
    adicionaLinha(pnlInformacoes, QStringLiteral("Informações"), memoINFORMACOES);

    // --- Datas ---
    pnlDatas = novoPainel(QStringLiteral("pnlDatas"));
    corpo()->addWidget(pnlDatas);
    edtDT_CADASTRO = campo(QStringLiteral("Cadastro"), QStringLiteral("DT_CADASTRO"), QStringLiteral("edtDT_CADASTRO"),
                           true, pnlDatas);
    edtDT_ULT_COMPRA = campo(QStringLiteral("Ultima Compra"), QStringLiteral("DT_ULT_COMPRA"),
                             QStringLiteral("edtDT_ULT_COMPRA"), true, pnlDatas);

    // Created hidden; AbreDados makes it visible whenever podeEnviarTodos() allows it.
    btnEnviarTodos = botaoOculto(QStringLiteral("btnEnviarTodos"), QStringLiteral("Eviar Todos"));

    setPrimeiroCampo(cbTipoPessoa);

    // --- behaviour ---
    aoSair(cbTipoPessoa, [this] { return SaiTipoPessoa(); });
    // The mask is chosen on entry from the record's current TP_CLIENTE. So changing the person
    // type and then entering the box gives the matching mask, e.g. "Juridica" yields the 14-digit
    // CNPJ layout.
    aoEntrar(edtCNPJ_CPF, [this] {
        AtualizaRotulos();
        edtCNPJ_CPF->setEditMask(lerTexto(cds(), QStringLiteral("TP_CLIENTE")) == QLatin1String("Juridica")
                                     ? kMascaraCnpj
                                     : kMascaraCpf);
    });
    aoSair(edtCNPJ_CPF, [this] { return SaiDocumento(); });
    aoSair(edtATIVO, [this] { return ChecaSN(edtATIVO); });
    aoSair(edtBLOQUEIO, [this] { return ChecaSN(edtBLOQUEIO); });
    aoSair(edtSPC, [this] { return ChecaSN(edtSPC); });
    aoSair(edtCEP, [this] { return SaiCepCliente(); });
    aoSair(cbUF, [this] { return SaiEstado(); });

    // The code edit is checked against cdsGrupoEmpresa by ID_GRUPO_EMPRESA. A match copies the
    // group id and name into the client record; a miss shows the not-found text. PesquisaGrupo is
    // the search fallback.
    Lookup g;
    g.codigo = edtID_GRUPO_EMPRESA;
    g.referencia = [] { return DM->cdsGrupoEmpresa; };
    // The group dataset is closed and reopened each time the lookup opens it.
    g.abre = [] {
        DM->cdsGrupoEmpresa->close();
        return DM->cdsGrupoEmpresa->open();
    };
    g.chaveReferencia = QStringLiteral("ID_GRUPO_EMPRESA");
    g.copias = {{QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("ID_GRUPO_EMPRESA")},
                {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("NOME_DO_GRUPO")}};
    g.naoEncontrado = QStringLiteral("Grupo de Empresa Não Encontrado");
    g.pesquisa = [this] { return PesquisaGrupo(); };
    g.proximo = edtCEP;
    ligaLookup(g);
    // g is captured by value. The selected group is copied only while the record is being edited
    // and the search ended accepted with a non-empty group dataset.
    connect(btnGrupo, &QToolButton::clicked, this, [this, g] {
        if (editando() && PesquisaGrupo())
            CopiaReferencia(g);
    });
    connect(btnConsultaDocumento, &QToolButton::clicked, this, [this] { ConsultaDocumento(); });
    connect(btnEnviarTodos, &QPushButton::clicked, this, [this] { EnviarTodos(); });
    // Scrolling or editing the client dataset relabels the identification panel, so the labels
    // always match the record shown.
    connect(DM->cdsCliente, &ClientDataSet::scrolled, this, [this] { AtualizaRotulos(); });
    connect(DM->cdsCliente, &ClientDataSet::fieldChanged, this, [this] { AtualizaRotulos(); });
}

TfrmCadCliente::~TfrmCadCliente()
{
    if (frmCadCliente == this)
        frmCadCliente = nullptr;
}

// Reopens the client dataset with the select captured in the constructor, then sets the export-all
// button's visibility and the labels.
void TfrmCadCliente::AbreDados()
{
    reabreCom(m_sql);
    btnEnviarTodos->setVisible(podeEnviarTodos());
    AtualizaRotulos();
}

void TfrmCadCliente::AoFechar()
{
    cds()->close();
}

void TfrmCadCliente::AtualizaRotulos()
{
    const bool juridica = lerTexto(cds(), QStringLiteral("TP_CLIENTE")) == QLatin1String("Juridica");
    if (lblDocumento)
        lblDocumento->setText(juridica ? QStringLiteral("CNPJ") : QStringLiteral("C.P.F"));
    if (lblNome)
        lblNome->setText(juridica ? QStringLiteral("Razão Social") : QStringLiteral("Nome Completo"));
    if (lblInscRg)
        lblInscRg->setText(juridica ? QStringLiteral("Insc.Estadual") : QStringLiteral("RG"));
    if (lblFantasia)
        lblFantasia->setText(juridica ? QStringLiteral("Nome Fantasia") : QStringLiteral("Apelido"));
}

// New clients start active, not in SPC and not blocked, registered today. The yellow highlight a
// failed save may have left on the group code is cleared.
void TfrmCadCliente::ValoresPadrao()
{
    ClientDataSet *c = cds();
    c->fieldByName(QStringLiteral("ATIVO")).setValue(QStringLiteral("S"));
    c->fieldByName(QStringLiteral("SPC")).setValue(QStringLiteral("N"));
    c->fieldByName(QStringLiteral("BLOQUEIO")).setValue(QStringLiteral("N"));
    c->fieldByName(QStringLiteral("DT_CADASTRO")).setValue(QDate::currentDate());
    edtID_GRUPO_EMPRESA->setStyleSheet(QString());
    bloqueiaUF(false);
    AtualizaRotulos();
}

// Clears any highlight left by an earlier refused save before editing starts.
void TfrmCadCliente::AoAlterar()
{
    edtID_GRUPO_EMPRESA->setStyleSheet(QString());
    AtualizaRotulos();
}

// A value of only spaces counts as empty. Returning false after the message keeps the user on the
// combo.
bool TfrmCadCliente::SaiTipoPessoa()
{
    if (lerTexto(cds(), QStringLiteral("TP_CLIENTE")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar Tipo de Pessoa."));
        foca(cbTipoPessoa);
        return false;
    }
    AtualizaRotulos();
    return true;
}

// The duplicate query matches CNPJ_CPF exactly, so the stored value keeps its punctuation, which
// is why only the mask is dropped here.
bool TfrmCadCliente::SaiDocumento()
{
    // The mask goes with the box; the value keeps its punctuation.
    edtCNPJ_CPF->setEditMask(QString());
    const bool juridica = lerTexto(cds(), QStringLiteral("TP_CLIENTE")) == QLatin1String("Juridica");
    return ChecaDocumento(
        edtCNPJ_CPF,
        {.tipo = juridica ? Documento::Cnpj : Documento::Cpf,
         .sqlDuplicado = QStringLiteral("SELECT C.ID_CLIENTE,C.R_SOCIAL FROM TB_CLIENTE C WHERE C.CNPJ_CPF = :DOC"),
         .tituloDuplicado = QStringLiteral("       Cliente Já Cadastrado :   "),
         .descartaDuplicado = false});
}

bool TfrmCadCliente::SaiCepCliente()
{
    return SaiCepPara(preencheCepCliente, edtNUMERO);
}

bool TfrmCadCliente::SaiEstado()
{
    return SaiEstadoPara(edtENDERECO);
}

// The checks run in order, and only the first failure is reported. A missing municipality code
// offers the city choice by state only when the state combo is enabled. A missing group paints its
// code yellow and focuses it; a passing save clears that colour.
bool TfrmCadCliente::ValidaGravacao()
{
    ClientDataSet *c = cds();
    if (lerTexto(c, QStringLiteral("CODIGO_MUNIC")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar Código Municipio."));
        if (cbUF->isEnabled())
            CidadePorEstado(QStringLiteral("UF"), QStringLiteral("CIDADE"));
        return false;
    }
    if (lerTexto(c, QStringLiteral("ID_GRUPO_EMPRESA")).trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Grupo de Cliente."));
        edtID_GRUPO_EMPRESA->setStyleSheet(QStringLiteral("background-color: yellow;"));
        foca(edtID_GRUPO_EMPRESA);
        return false;
    }
    edtID_GRUPO_EMPRESA->setStyleSheet(QString());
    return true;
}

// The new-record flag is ignored, so the current client is exported after inserts and edits alike.
void TfrmCadCliente::AposSalvar(bool)
{
    exportaNaPasta(&exportaClienteAtual, cds(), false);
}

// Does nothing while a record is being edited. Otherwise the whole client dataset is exported,
// with true as the third argument where AposSalvar passes false.
void TfrmCadCliente::EnviarTodos()
{
    if (!editando())
        exportaNaPasta(&exportaTodosClientes, cds(), true);
}

// Both lookups receive the RG/state-registration edit, whose label AtualizaRotulos switches with
// the person type.
void TfrmCadCliente::ConsultaDocumento()
{
    if (lerTexto(cds(), QStringLiteral("TP_CLIENTE")) == QLatin1String("Juridica"))
        consultaCnpj(QStringLiteral("Cliente"), edtINSC_RG);
    else
        consultaCpf(QStringLiteral("Cliente"), edtINSC_RG);
}

// True only when the dialog was accepted and the group dataset is open and non-empty. The button
// and lookup use this to decide whether to copy a group.
bool TfrmCadCliente::PesquisaGrupo()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Grupo Empresa");
    f.CDS = DM->cdsGrupoEmpresa;
    f.Tabela = QStringLiteral("TB_GRUPO_EMPRESA GP");
    f.CampoBusca = QStringLiteral("GP.NOME_DO_GRUPO");
    f.CampoBusca2 = QStringLiteral("GP.RESPONSAVEL");
    f.CampoChave = QStringLiteral("GP.NOME_DO_GRUPO");
    f.LegendaGrouBox = QStringLiteral("Consulta de Grupo Empresa");
    f.Sql = QStringLiteral(" SELECT  GP.id_grupo_empresa, GP.dt_cadastro, GP.nome_do_grupo, GP.responsavel, GP.email,  GP.fone ");
    f.setColuna(0, QStringLiteral("Descricao do Grupo"), QStringLiteral("NOME_DO_GRUPO"), 200);
    f.setColuna(1, QStringLiteral("RESPONSAVEL"), QStringLiteral("RESPONSAVEL"), 200);
    return ui::execModal(&f) == QDialog::Accepted && DM->cdsGrupoEmpresa->active()
        && !DM->cdsGrupoEmpresa->isEmpty();
}

// The search reuses the client select's column list: m_sql is cut before the first " FROM ", in
// any letter case. E.g. "SELECT C.* FROM TB_CLIENTE C" gives "SELECT C.* ". Without " FROM ",
// left(-1) keeps the whole string.
void TfrmCadCliente::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Cliente");
    f.CDS = DM->cdsCliente;
    f.Tabela = QStringLiteral("TB_CLIENTE C");
    f.CampoBusca = QStringLiteral("C.R_SOCIAL");
    f.CampoBusca2 = QStringLiteral("C.FANTASIA");
    f.CampoBusca3 = QStringLiteral("C.CNPJ_CPF");
    f.CampoChave = QStringLiteral("C.R_SOCIAL");
    f.LegendaGrouBox = QStringLiteral("Consulta de Clientes");
    f.Sql = m_sql.left(m_sql.indexOf(QStringLiteral(" FROM "), 0, Qt::CaseInsensitive)) + QLatin1Char(' ');
    f.setColuna(0, QStringLiteral("R.Social"), QStringLiteral("R_SOCIAL"), 200);
    f.setColuna(1, QStringLiteral("Fantasia"), QStringLiteral("FANTASIA"), 200);
    f.setColuna(2, QStringLiteral("CNPJ"), QStringLiteral("CNPJ_CPF"), 150);
    ui::execModal(&f);
    // The search may move to another client, so the labels are refreshed for the person type of
    // the record now shown.
    AtualizaRotulos();
}
