/*
 * Product registration window built over the shared DM->cdsProduto dataset and spread across four
 * tab pages of data-bound controls. Leave handlers registered with aoSair check and derive values
 * as the user tabs through: the product number from the group, the reference, sale prices from the
 * margin and the margin from a price, bar code generation and uniqueness, and the NCM lookup.
 * Handlers for defaults, edit start, save validation, after-save relocation and export, and
 * deletion shape the record's insert/edit/save cycle. A second dataset, DM->cdsBarras, holds
 * alternative bar codes that are edited and applied on their own from the last page. While such an
 * edit is pending, the main navigation buttons are locked. The product dataset is read in pages
 * while the window is open and set back to whole reads in the destructor.
 */
#include "registrations/janelas/uCadPro.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/barcode/CodigoBarras.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"
#include "registrations/Produto.h"
#include "registrations/ProdutoLojavel.h"
#include "registrations/uExportaLojavel.h"

// Global handle to the open window. The constructor sets it, and the destructor clears it only
// while it still points at that instance.
TfrmCadPro *frmCadPro = nullptr;

using namespace tramel::registrations;
using tramel::Decimal;
using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
using tramel::widgets::DBLookupComboBox;
namespace ui = tramel::ui;
namespace produto = tramel::registrations::produto;

namespace {
// Highlight that exigido paints on a required control left empty. It stays until ValidaGravacao
// passes every check and clears it from all nine checked controls.
const QString kAmarelo = QStringLiteral("background-color: rgb(255,255,174);");
// Products read at a time by the list: the first page at once, the rest as
// the grid scrolls (a shop has a hundred thousand of them).
constexpr int kProdutosPorLeitura = 200;

// Builds the base-class configuration: product dataset and datasource, key field ID_PRODUTO, title
// field CODIGO, and the delete question and refusal texts. It is used in the constructor's
// initializer list, so the base exists before any page is built.
ConfigCadastro configProduto()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Produtos");
    c.titulo = QStringLiteral("CADASTRO DE PRODUTOS");
    c.cds = DM->cdsProduto;
    c.ds = DM->dsProduto;
    c.campoChave = QStringLiteral("ID_PRODUTO");
    c.campoTitulo = QStringLiteral("CODIGO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Produto ?");
    c.recusaExcluir = QStringLiteral("Produto Não Excluído");
    return c;
}

// Creates a lookup combo that stores its value in field campo of the current product
// (DM->dsProduto) and takes its choices from another datasource. chave is the stored column and
// mostra the shown one; for example, lkpCST stores COD_CST and shows DESC_CST from DM->dsCST.
DBLookupComboBox *lista(QWidget *parent, const QString &nome, const QString &campo, tramel::dataset::DataSource *lst,
                        const QString &chave, const QString &mostra)
{
    auto *l = new DBLookupComboBox(parent);
    l->setObjectName(nome);
    l->bind(DM->dsProduto, campo);
    l->setListSource(lst, chave, mostra);
    return l;
}

// Reads a field of the current product record as trimmed text. The field name is converted from
// Latin-1, so callers pass plain ASCII names.
QString texto(const char *campo)
{
    return DM->cdsProduto->fieldByName(QString::fromLatin1(campo)).asString().trimmed();
}

// Treats SQL null and whitespace-only text alike as empty, so a REFERENCIA of "   " counts as
// missing for the fill-in and required checks.
bool nulo(const char *campo)
{
    const auto &f = DM->cdsProduto->fieldByName(QString::fromLatin1(campo));
    return f.isNull() || f.asString().trimmed().isEmpty();
}

// Returns the field as a Decimal, or a default-constructed Decimal when it is null. Callers that
// must tell null from a value, such as saiMargem and saiVenda, also test nulo.
Decimal valor(const char *campo)
{
    const auto &f = DM->cdsProduto->fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? Decimal() : f.asDecimal();
}
} // namespace

// Builds the pages in tab order and fills each one. It then wires the export buttons and dataset
// signals, so the handlers connected here only fire once every control exists.
TfrmCadPro::TfrmCadPro(QWidget *parent) : TfrmCadastroBase(configProduto(), parent)
{
    setObjectName(QStringLiteral("frmCadPro"));
    frmCadPro = this;
    PCUPOM->hide(); // the fields live on the pages
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Each page is added to the tab widget as it is made, so the call order below fixes the tab
    // order: Cadastro, Tributos, CFOP, Alternativos.
    auto pagina = [this](const QString &nome, const QString &titulo) {
        auto *p = new QWidget(PageControl1);
        p->setObjectName(nome);
        PageControl1->addTab(p, titulo);
        return p;
    };
    TS_CADASTRO = pagina(QStringLiteral("TS_CADASTRO"), QStringLiteral("Cadastro"));
    TS_TRIBUTOS = pagina(QStringLiteral("TS_TRIBUTOS"), QStringLiteral("Tributos"));
    TS_CFOP = pagina(QStringLiteral("TS_CFOP"), QStringLiteral("CFOP"));
    TS_ALTERNATIVOS = pagina(QStringLiteral("TS_ALTERNATIVOS"), QStringLiteral("Códigos Alernativos(Similar)"));
    corpo()->addWidget(PageControl1);
    montaCadastro();
    montaTributos();
    montaCfop();
    montaAlternativos();
    setColunas({{QStringLiteral("CODIGO")}, {QStringLiteral("DESCRICAO")}, {QStringLiteral("CD_BARRA")},
                {QStringLiteral("UNIDADE")}, {QStringLiteral("VL_VENDA_ATAC")}, {QStringLiteral("GRUPO")}});

    // Both export buttons start hidden; AbreDados shows them only when podeEnviarTodos allows. The
    // current-record export passes true as its last argument, while AposGravar calls the same
    // exporter with false.
    btnEnviarTodos = botaoOculto(QStringLiteral("btnEnviarTodos"), QStringLiteral("Enviar Todos"));
    btnEnviarAtual = botaoOculto(QStringLiteral("btnEnviarAtual"), QStringLiteral("Enviar Atual"));
    connect(btnEnviarTodos, &QPushButton::clicked, this, [this] { EnviarTodos(); });
    connect(btnEnviarAtual, &QPushButton::clicked, this,
            [this] { exportaNaPasta(&exportaProdutoAtual, cds(), true); });

    // Moving to another product or reloading the dataset refreshes the labels, the bar code image
    // and the tax-rate combo. State changes in cdsBarras re-run GerenciaBotoes so the
    // alternative-code buttons follow that dataset's edit state.
    connect(DM->cdsProduto, &ClientDataSet::scrolled, this, [this] { produtoMudou(); });
    connect(DM->cdsProduto, &ClientDataSet::dataSetChanged, this, [this] { produtoMudou(); });
    connect(DM->cdsBarras, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    connect(DM->cdsBarras, &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes(); });
    setPrimeiroCampo(DBE_GRUPO);
    resize(980, 760);
}

// Paging is undone only while the data module and dataset still exist. The global is cleared only
// if no newer window has replaced it.
TfrmCadPro::~TfrmCadPro()
{
    // The shared dataset reads whole again for everybody else.
    if (DM && DM->cdsProduto)
        DM->cdsProduto->setPacketRecords(-1);
    if (frmCadPro == this)
        frmCadPro = nullptr;
}

// Lays out the main page: a field panel on the left, and the bar code picture and purchase/sale
// history on the right. It then wires the group and supplier lookups and the leave handlers that
// form the entry chain from DBE_GRUPO down to DBE_ATIVO.
void TfrmCadPro::montaCadastro()
{
    auto *v = new QVBoxLayout(TS_CADASTRO);
    lblGrupo = new QLabel(QStringLiteral("Produto do Grupo :"), TS_CADASTRO);
    lblGrupo->setObjectName(QStringLiteral("lblGrupo"));
    lblGrupo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(lblGrupo);
    auto *linha = new QHBoxLayout;
    QFrame *p = novoPainel(QStringLiteral("P_CADASTRO"));
    p->setParent(TS_CADASTRO);
    linha->addWidget(p, 1);
    DBE_GRUPO = campo(QStringLiteral("Grupo"), QStringLiteral("ID_GRUPO_PRODUTO"), QStringLiteral("DBE_GRUPO"), false, p);
    DBE_ID_PRODUTO = campo(QStringLiteral("Cód.Produto"), QStringLiteral("ID_PRODUTO"), QStringLiteral("DBE_ID_PRODUTO"),
                           true, p);
    DBE_DESCRICAO = campo(QStringLiteral("Descrição do Produto"), QStringLiteral("DESCRICAO"),
                          QStringLiteral("DBE_DESCRICAO"), false, p);
    DBE_FORNECEDOR = campo(QStringLiteral("Cód.For"), QStringLiteral("ID_FORNECEDOR"), QStringLiteral("DBE_FORNECEDOR"),
                           false, p);
    DBE_NOME_FORNECEDOR = campo(QStringLiteral("Fornecedor"), QStringLiteral("FORNECEDOR"),
                                QStringLiteral("DBE_NOME_FORNECEDOR"), true, p);
    DBE_UNIDADE = campo(QStringLiteral("Unidade"), QStringLiteral("UNIDADE"), QStringLiteral("DBE_UNIDADE"), false, p);
    DBE_EMBALAGEM = campo(QStringLiteral("Embalagem"), QStringLiteral("EMBALGEM"), QStringLiteral("DBE_EMBALAGEM"), false, p);
    DBE_REFERENCIA = campo(QStringLiteral("Referência"), QStringLiteral("REFERENCIA"), QStringLiteral("DBE_REFERENCIA"),
                           false, p);
    DBE_VL_CUSTO = campo(QStringLiteral("Valor Compra"), QStringLiteral("VL_CUSTO"), QStringLiteral("DBE_VL_CUSTO"), false, p);
    DBE_MARGEM = campo(QStringLiteral("M. Lucro"), QStringLiteral("VL_MARGEM"), QStringLiteral("DBE_MARGEM"), false, p);
    DBE_VENDA1 = campo(QStringLiteral("Vl Venda 1"), QStringLiteral("VL_VENDA_ATAC"), QStringLiteral("DBE_VENDA1"), false, p);
    DBE_VENDA2 = campo(QStringLiteral("Vl Venda 2"), QStringLiteral("VL_VENDA_VARE"), QStringLiteral("DBE_VENDA2"), false, p);
    DBE_ESTOQ_MIN = campo(QStringLiteral("Estoque Min"), QStringLiteral("ESTOQ_MIN"), QStringLiteral("DBE_ESTOQ_MIN"), false, p);
    DBE_CD_BARRA = campo(QStringLiteral("Cód.Barra"), QStringLiteral("CD_BARRA"), QStringLiteral("DBE_CD_BARRA"), false, p);
    DBE_NCM = campo(QStringLiteral("NCM"), QStringLiteral("NCM"), QStringLiteral("DBE_NCM"), false, p);
    DBE_DESC_NCM = campo(QStringLiteral("Descrição NCM"), QStringLiteral("DESC_NCM"), QStringLiteral("DBE_DESC_NCM"), true, p);
    // The NCM search button neither takes focus nor becomes the default button. Tabbing therefore
    // skips it and Enter in a field does not fire it; it works only by click.
    BTN_NCM = new QPushButton(QStringLiteral("..."), p);
    BTN_NCM->setObjectName(QStringLiteral("BTN_NCM"));
    BTN_NCM->setAutoDefault(false);
    BTN_NCM->setFocusPolicy(Qt::NoFocus);
    adicionaLinha(p, QString(), BTN_NCM);
    DBE_BALANCA = campo(QStringLiteral("Pesado S/N"), QStringLiteral("BALANCA"), QStringLiteral("DBE_BALANCA"), false, p);
    DBE_ATIVO = campo(QStringLiteral("Ativo S/N"), QStringLiteral("ATIVO"), QStringLiteral("DBE_ATIVO"), false, p);

    auto *direita = new QVBoxLayout;
    GB_CODBARRA = new QGroupBox(QStringLiteral("Cód. de Barra do Produto"), TS_CADASTRO);
    GB_CODBARRA->setObjectName(QStringLiteral("GB_CODBARRA"));
    auto *gb = new QVBoxLayout(GB_CODBARRA);
    IMG_CODBARRA = new QLabel(GB_CODBARRA);
    IMG_CODBARRA->setObjectName(QStringLiteral("IMG_CODBARRA"));
    IMG_CODBARRA->setMinimumSize(240, 120);
    IMG_CODBARRA->setAlignment(Qt::AlignCenter);
    gb->addWidget(IMG_CODBARRA);
    direita->addWidget(GB_CODBARRA);
    auto *hist = new QGroupBox(QStringLiteral("Históricos"), TS_CADASTRO);
    hist->setObjectName(QStringLiteral("GB_HISTORICOS"));
    hist->setLayout(new QFormLayout);
    DBE_DT_ULT_COMPRA = campo(QStringLiteral("Última Compra"), QStringLiteral("DT_ULT_COMPRA"),
                              QStringLiteral("DBE_DT_ULT_COMPRA"), true, hist);
    DBE_DT_ULT_VENDA = campo(QStringLiteral("Última Venda"), QStringLiteral("DT_ULT_VENDA"),
                             QStringLiteral("DBE_DT_ULT_VENDA"), true, hist);
    direita->addWidget(hist);
    direita->addStretch();
    linha->addLayout(direita);
    v->addLayout(linha);

    // Group lookup: the typed code is found in cdsGrupoProduto by ID_GRUPO_PRODUTO. Its ID and
    // DESCRICAO are copied into the product's ID_GRUPO_PRODUTO and GRUPO, and focus then moves to
    // DBE_DESCRICAO.
    Lookup g;
    g.codigo = DBE_GRUPO;
    g.referencia = [] { return DM->cdsGrupoProduto; };
    g.abre = [] { return tramel::dataset::openDeclared(DM->cdsGrupoProduto); };
    g.chaveReferencia = QStringLiteral("ID_GRUPO_PRODUTO");
    g.copias = {{QStringLiteral("ID_GRUPO_PRODUTO"), QStringLiteral("ID_GRUPO_PRODUTO")},
                {QStringLiteral("DESCRICAO"), QStringLiteral("GRUPO")}};
    g.naoEncontrado = QStringLiteral("Grupo não Encontrado");
    // After a group is picked in the search on an insert that has no product number yet, the next
    // number for that group is fetched. A zero result leaves ID_PRODUTO null, so saiGrupo tries
    // again and reports the error when the box is left.
    g.pesquisa = [this] {
        const bool ok = Pesquisa(DM->cdsGrupoProduto, {QStringLiteral("DESCRICAO"), QStringLiteral("ID_GRUPO_PRODUTO")},
                                 {}, {0, 0}, {}, {}, {}, {}, QStringLiteral("Grupo"), QStringLiteral("Grupo"));
        if (ok && Tipo == QLatin1String("Insert") && cds()->fieldByName(QStringLiteral("ID_PRODUTO")).isNull()) {
            const qint64 grupo = DM->cdsGrupoProduto->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).asInteger();
            if (const qint64 n = produto::proximoNumero(TDM::connectionName(), grupo))
                cds()->fieldByName(QStringLiteral("ID_PRODUTO")).setValue(n);
        }
        return ok;
    };
    g.proximo = DBE_DESCRICAO;
    ligaLookup(g);
    // Leaving the group box first resolves the code through BuscaCodigo. Only if that succeeds
    // does saiGrupo assign the product number and update the group label.
    aoSair(DBE_GRUPO, [this, g] {
        if (!BuscaCodigo(g))
            return false;
        return saiGrupo();
    });

    Lookup f;
    f.codigo = DBE_FORNECEDOR;
    f.referencia = [] { return DM->cdsFornecedor; };
    f.abre = [] { return tramel::dataset::openDeclared(DM->cdsFornecedor); };
    f.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    f.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORNECEDOR")},
                {QStringLiteral("NOME"), QStringLiteral("FORNECEDOR")}};
    f.naoEncontrado = QStringLiteral("Fornecedor não Encontrado");
    f.pesquisa = [] {
        return Pesquisa(DM->cdsFornecedor, {QStringLiteral("ID_FORNECEDOR"), QStringLiteral("NOME")},
                        {QStringLiteral("Cód.Fornecedor"), QStringLiteral("Nome do Fornecedor ")}, {0, 0}, {}, {}, {},
                        {}, QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };
    f.proximo = DBE_UNIDADE;
    ligaLookup(f);
    // An empty supplier code is refused before any lookup, with the same message ValidaGravacao
    // shows for a missing ID_FORNECEDOR.
    aoSair(DBE_FORNECEDOR, [this, f] {
        if (DBE_FORNECEDOR->text().trimmed().isEmpty()) {
            ui::showMessage(QStringLiteral("Campo \"Cod.Forn\" de Preenchimento Obrigatório."));
            return false;
        }
        return BuscaCodigo(f);
    });
    aoSair(DBE_REFERENCIA, [this] { return saiReferencia(); });
    aoSair(DBE_VL_CUSTO, [this] { return saiCusto(); });
    aoSair(DBE_MARGEM, [this] { return saiMargem(); });
    aoSair(DBE_VENDA1, [this] { return saiVenda(1); });
    aoSair(DBE_VENDA2, [this] { return saiVenda(2); });
    aoSair(DBE_CD_BARRA, [this] { return saiCodigoBarras(); });
    aoSair(DBE_NCM, [this] { return saiNcm(); });
    aoSair(DBE_BALANCA, [this] { return ChecaSN(DBE_BALANCA); });
    // A valid S/N in the last box of the main page carries entry over to the tax page, continuing
    // the chain at lkpOrigem.
    aoSair(DBE_ATIVO, [this] {
        if (!ChecaSN(DBE_ATIVO))
            return false;
        PageControl1->setCurrentWidget(TS_TRIBUTOS);
        foca(lkpOrigem);
        return true;
    });
    // The search writes NCM, DESC_NCM and ID_NCM into the record, so it opens only while the
    // product is being edited.
    connect(BTN_NCM, &QPushButton::clicked, this, [this] {
        if (editando())
            pesquisaNcm();
    });
}

// Lays out the tax page: an ICMS panel with origin, CST, the rate-type combo, in-state and
// out-of-state rate/MVA groups and CSOSN, then a panel for PIS, COFINS and IPI with their
// situation lists and rates.
void TfrmCadPro::montaTributos()
{
    auto *v = new QVBoxLayout(TS_TRIBUTOS);
    auto *icms = new QGroupBox(QStringLiteral("Tributação ICMS"), TS_TRIBUTOS);
    icms->setObjectName(QStringLiteral("GB_ICMS"));
    auto *iv = new QVBoxLayout(icms);
    QFrame *p = novoPainel(QStringLiteral("P_ICMS"));
    p->setParent(icms);
    iv->addWidget(p);
    lkpOrigem = lista(p, QStringLiteral("lkpOrigem"), QStringLiteral("ID_ORIGEM_PRODUTO"), DM->dsOrigemProduto,
                      QStringLiteral("ID_ORIGEM_PRODUTO"), QStringLiteral("DESCRICAO"));
    adicionaLinha(p, QStringLiteral("Origem da Mercadoria"), lkpOrigem);
    lkpCST = lista(p, QStringLiteral("lkpCST"), QStringLiteral("COD_CST"), DM->dsCST, QStringLiteral("COD_CST"),
                   QStringLiteral("DESC_CST"));
    adicionaLinha(p, QStringLiteral("CST - Código Situação Tributaria"), lkpCST);
    // The rate-type combo is not bound to a field. Its items come from produto::itensTipoAliquota,
    // and each one stands for a TIPO_ALIQ plus ALIQUOTA pair. Index -1 means nothing is shown
    // until MostraTipoAliquota picks an item.
    cbTipoAliquota = new QComboBox(p);
    cbTipoAliquota->setObjectName(QStringLiteral("cbTipoAliquota"));
    for (const auto &i : produto::itensTipoAliquota())
        cbTipoAliquota->addItem(i.texto);
    cbTipoAliquota->setCurrentIndex(-1);
    adicionaLinha(p, QStringLiteral("Tipo Aliquota"), cbTipoAliquota);
    auto *dentro = new QGroupBox(QStringLiteral("Dentro do Estado"), p);
    dentro->setLayout(new QFormLayout);
    DBE_ALIQUOTA = campo(QStringLiteral("Aliquota %"), QStringLiteral("ALIQUOTA"), QStringLiteral("DBE_ALIQUOTA"), false, dentro);
    DBE_MVA = campo(QStringLiteral("MVA"), QStringLiteral("MVA"), QStringLiteral("DBE_MVA"), false, dentro);
    adicionaLinha(p, QString(), dentro);
    auto *fora = new QGroupBox(QStringLiteral("Fora do Estado"), p);
    fora->setLayout(new QFormLayout);
    DBE_ALIQUOTA_OUTROS = campo(QStringLiteral("Aliquota %"), QStringLiteral("ALIQUOTA_OUTROS"),
                                QStringLiteral("DBE_ALIQUOTA_OUTROS"), false, fora);
    DBE_MVA_OUTROS = campo(QStringLiteral("MVA"), QStringLiteral("MVA_OUTROS"), QStringLiteral("DBE_MVA_OUTROS"), false, fora);
    adicionaLinha(p, QString(), fora);
    lkpCSOSN = lista(p, QStringLiteral("lkpCSOSN"), QStringLiteral("COD_CSOSN"), DM->dsCSOSN, QStringLiteral("COD_CSOSN"),
                     QStringLiteral("DESC_CSOSN"));
    adicionaLinha(p, QStringLiteral("CSOSN - Código de Situação da Operação (Simples Nacional)"), lkpCSOSN);
    v->addWidget(icms);

    auto *outros = new QGroupBox(QStringLiteral("Tributação IPI / PIS / COFINS"), TS_TRIBUTOS);
    outros->setObjectName(QStringLiteral("GB_IPI_PIS_COFINS"));
    auto *ov = new QVBoxLayout(outros);
    QFrame *q = novoPainel(QStringLiteral("P_IPI_PIS_COFINS"));
    q->setParent(outros);
    ov->addWidget(q);
    lkpPIS = lista(q, QStringLiteral("lkpPIS"), QStringLiteral("COD_TRIBUTARIO"), DM->dsSitTributaria,
                   QStringLiteral("COD_SIT"), QStringLiteral("SIT_TRIBUTARIA"));
    adicionaLinha(q, QStringLiteral("PIS"), lkpPIS);
    DBE_ALIQ_PIS = campo(QStringLiteral("% Aliq Pis"), QStringLiteral("ALIQUOTA_PIS"), QStringLiteral("DBE_ALIQ_PIS"), false, q);
    lkpCOFINS = lista(q, QStringLiteral("lkpCOFINS"), QStringLiteral("COD_COFINS"), DM->dsSitCofins,
                      QStringLiteral("COD_SIT"), QStringLiteral("SIT_COFINS"));
    adicionaLinha(q, QStringLiteral("COFINS"), lkpCOFINS);
    DBE_ALIQ_COFINS = campo(QStringLiteral("% Aliq Cofins"), QStringLiteral("ALIQUOTA_COFINS"),
                            QStringLiteral("DBE_ALIQ_COFINS"), false, q);
    lkpIPI = lista(q, QStringLiteral("lkpIPI"), QStringLiteral("COD_IPI"), DM->dsSitIPI, QStringLiteral("COD_SIT"),
                   QStringLiteral("SIT_IPI"));
    adicionaLinha(q, QStringLiteral("IPI"), lkpIPI);
    DBE_ALIQ_IPI = campo(QStringLiteral("% IPI"), QStringLiteral("ALIQUOTA_IPI"), QStringLiteral("DBE_ALIQ_IPI"), false, q);
    v->addWidget(outros);
    v->addStretch();

    // Choosing a CST by mouse or leaving the combo runs EscolheCst. When the CST maps to a
    // rate-type item, that item overwrites TIPO_ALIQ and ALIQUOTA.
    connect(lkpCST, &QComboBox::activated, this, [this] { EscolheCst(); });
    aoSair(lkpCST, [this] {
        EscolheCst();
        return true;
    });
    // The choice is written both on activation and on leave, so a selection changed by keyboard
    // without activation is still stored.
    connect(cbTipoAliquota, &QComboBox::activated, this, [this] { GravaTipoAliquota(); });
    aoSair(cbTipoAliquota, [this] {
        GravaTipoAliquota();
        return true;
    });
    // An emptied rate becomes 0.
    for (DBEdit *e : {DBE_ALIQ_PIS, DBE_ALIQ_COFINS, DBE_ALIQ_IPI}) {
        // Each box gets its own handler capturing that box. DBE_ALIQ_IPI is the last box of the
        // tax page, so leaving it carries entry over to the CFOP page.
        aoSair(e, [this, e] {
            if (e->field() && e->field()->isNull())
                e->field()->setValue(Decimal(0, 2));
            if (e == DBE_ALIQ_IPI) {
                PageControl1->setCurrentWidget(TS_CFOP);
                foca(lkpCFOPDentro);
            }
            return true;
        });
    }
}

// Both CFOP combos draw from the same DM->dsCfop list, storing CFCOD into CFOP_BA (in-state) and
// CFOP_OUTROS (out-of-state) respectively.
void TfrmCadPro::montaCfop()
{
    auto *v = new QVBoxLayout(TS_CFOP);
    QFrame *p = novoPainel(QStringLiteral("P_CFOP"));
    p->setParent(TS_CFOP);
    lkpCFOPDentro = lista(p, QStringLiteral("lkpCFOPDentro"), QStringLiteral("CFOP_BA"), DM->dsCfop,
                          QStringLiteral("CFCOD"), QStringLiteral("CFNOME"));
    adicionaLinha(p, QStringLiteral("Natureza de Operação (Saída) Dentro do Estado"), lkpCFOPDentro);
    lkpCFOPFora = lista(p, QStringLiteral("lkpCFOPFora"), QStringLiteral("CFOP_OUTROS"), DM->dsCfop,
                        QStringLiteral("CFCOD"), QStringLiteral("CFNOME"));
    adicionaLinha(p, QStringLiteral("Natureza de Operação (Saída) Fora do Estado"), lkpCFOPFora);
    v->addWidget(p);
    v->addStretch();
}

// The alternative-code page edits DM->cdsBarras rather than the product: its only edit box and the
// grid are bound to DM->dsBarras, and its four buttons run that dataset's own include, delete,
// save and cancel cycle.
void TfrmCadPro::montaAlternativos()
{
    auto *v = new QVBoxLayout(TS_ALTERNATIVOS);
    lblProdutoAlternativo = new QLabel(TS_ALTERNATIVOS);
    lblProdutoAlternativo->setObjectName(QStringLiteral("lblProdutoAlternativo"));
    lblProdutoAlternativo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(lblProdutoAlternativo);
    auto *bar = new QHBoxLayout;
    BB_INCLUIR_ALTERNATIVO = botaoLinha(TS_ALTERNATIVOS, bar, QStringLiteral("BB_INCLUIR_ALTERNATIVO"), QStringLiteral("&Incluir"));
    BB_EXCLUIR_ALTERNATIVO = botaoLinha(TS_ALTERNATIVOS, bar, QStringLiteral("BB_EXCLUIR_ALTERNATIVO"), QStringLiteral("E&xcluir"));
    BB_SALVAR_ALTERNATIVO = botaoLinha(TS_ALTERNATIVOS, bar, QStringLiteral("BB_SALVAR_ALTERNATIVO"), QStringLiteral("&Salvar"));
    BB_CANCELAR_ALTERNATIVO =
        botaoLinha(TS_ALTERNATIVOS, bar, QStringLiteral("BB_CANCELAR_ALTERNATIVO"), QStringLiteral("&Cancelar"));
    semFoco(BB_CANCELAR_ALTERNATIVO);
    bar->addStretch();
    v->addLayout(bar);
    QFrame *p = novoPainel(QStringLiteral("P_ALTERNATIVO"), false);
    p->setParent(TS_ALTERNATIVOS);
    DBE_COD_ALTERNATIVO = campo(QStringLiteral("Cód.Barra Alternativo"), QStringLiteral("CODBARRAS"),
                                QStringLiteral("DBE_COD_ALTERNATIVO"), false, p, DM->dsBarras);
    v->addWidget(p);
    gridBarras = new tramel::widgets::DBGrid(TS_ALTERNATIVOS);
    gridBarras->setObjectName(QStringLiteral("gridBarras"));
    gridBarras->setDataSource(DM->dsBarras);
    gridBarras->setColumns({{QStringLiteral("CODBARRAS")}, {QStringLiteral("CODPRODUTO")}, {QStringLiteral("QTDEMBALAGEM")}});
    gridBarras->setRowPainter(tramel::widgets::painters::registrationSelection());
    v->addWidget(gridBarras, 1);
    connect(BB_INCLUIR_ALTERNATIVO, &QPushButton::clicked, this, &TfrmCadPro::IncluirAlternativo);
    connect(BB_EXCLUIR_ALTERNATIVO, &QPushButton::clicked, this, &TfrmCadPro::ExcluirAlternativo);
    connect(BB_SALVAR_ALTERNATIVO, &QPushButton::clicked, this, [this] { SalvarAlternativo(); });
    connect(BB_CANCELAR_ALTERNATIVO, &QPushButton::clicked, this, &TfrmCadPro::CancelarAlternativo);
    // Leaving the code box tries to save the row and always lets focus go. A refused code is
    // handled inside SalvarAlternativo, which moves focus back to the box.
    aoSair(DBE_COD_ALTERNATIVO, [this] {
        SalvarAlternativo();
        return true;
    });
}

// The alternative-code box counts as editable only while a cdsBarras row is being edited. Every
// other control follows the product record's edit state, so this box can be typed in while the
// product is only being browsed.
bool TfrmCadPro::emEdicao(QWidget *w) const
{
    if (w == DBE_COD_ALTERNATIVO)
        return emEdicaoDs(DM->cdsBarras);
    return editando();
}

// Work is pending if either the product or an alternative-code row holds unsaved changes.
bool TfrmCadPro::registroPendente() const
{
    return editando() || emEdicaoDs(DM->cdsBarras);
}

// Runs the base button logic, then the alternative-code logic. While a code row is in edit, the
// main buttons are disabled so the product cannot be changed, left or searched under it. The
// rate-type combo is enabled only while the product itself is edited, since it writes two fields.
void TfrmCadPro::GerenciaBotoes()
{
    TfrmCadastroBase::GerenciaBotoes();
    if (!BB_INCLUIR_ALTERNATIVO)
        return; // still being built
    GerenCiaBotoes2();
    if (emEdicaoDs(DM->cdsBarras))
        for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR})
            b->setEnabled(false);
    cbTipoAliquota->setEnabled(editando());
}

// Include needs a browsed, non-empty product and no code row in edit. Save and Cancel need a code
// row in edit, and Delete needs Include enabled plus at least one code row. For example, while the
// product is in Edit and no code row is open, all four are disabled.
void TfrmCadPro::GerenCiaBotoes2()
{
    ClientDataSet *b = DM->cdsBarras;
    const bool temProduto = !editando() && cds()->active() && !cds()->isEmpty();
    BB_INCLUIR_ALTERNATIVO->setEnabled(temProduto && !emEdicaoDs(b));
    BB_SALVAR_ALTERNATIVO->setEnabled(emEdicaoDs(b));
    BB_EXCLUIR_ALTERNATIVO->setEnabled(BB_INCLUIR_ALTERNATIVO->isEnabled() && b->active() && !b->isEmpty());
    BB_CANCELAR_ALTERNATIVO->setEnabled(BB_SALVAR_ALTERNATIVO->isEnabled());
    if (auto *p = findChild<QFrame *>(QStringLiteral("P_ALTERNATIVO")))
        tramel::widgets::setPanelEnabled(p, emEdicaoDs(b));
}

// Sets the paged read size before the base opens the product dataset, so its first read already
// fetches kProdutosPorLeitura rows. The tax and CFOP lists are closed and reopened to reread them,
// while the group list is only opened as declared. cdsBarras is reopened, then the labels are
// refreshed.
void TfrmCadPro::AbreDados()
{
    PageControl1->setCurrentWidget(TS_CADASTRO);
    const bool envia = podeEnviarTodos();
    btnEnviarTodos->setVisible(envia);
    btnEnviarAtual->setVisible(envia);
    cds()->setPacketRecords(kProdutosPorLeitura);
    TfrmCadastroBase::AbreDados();
    for (ClientDataSet *d : {DM->cdsCST, DM->cdsSitTributaria, DM->cdsSitCofins, DM->cdsSitIPI, DM->cdsOrigemProduto,
                             DM->cdsCSOSN, DM->cdsCfop}) {
        d->close();
        tramel::dataset::openDeclared(d);
    }
    tramel::dataset::openDeclared(DM->cdsGrupoProduto);
    DM->cdsBarras->close();
    DM->cdsBarras->open();
    produtoMudou();
}

// Returns until the tax page's combo exists. The combo is re-read from the record only while
// browsing, so a dataset change during an edit does not overwrite the user's current choice.
void TfrmCadPro::produtoMudou()
{
    if (!cbTipoAliquota)
        return;
    if (!editando())
        MostraTipoAliquota();
    DesenhaCodigoBarras();
    const bool tem = cds()->active() && !cds()->isEmpty();
    lblGrupo->setText(QStringLiteral("Produto do Grupo : ") + (tem ? texto("GRUPO") : QString()));
    lblProdutoAlternativo->setText(tem ? texto("DESCRICAO") + QStringLiteral("   Ref.: ") + texto("REFERENCIA")
                                             + QStringLiteral("   Cód.Barra: ") + texto("CD_BARRA")
                                       : QString());
}

// Selects the combo item matching the record's TIPO_ALIQ and ALIQUOTA pair, or clears the combo
// when there is no product to show.
void TfrmCadPro::MostraTipoAliquota()
{
    if (!cds()->active() || cds()->isEmpty()) {
        cbTipoAliquota->setCurrentIndex(-1);
        return;
    }
    cbTipoAliquota->setCurrentIndex(produto::itemTipoAliquota(texto("TIPO_ALIQ"), valor("ALIQUOTA")));
}

// Writes the chosen item's type and rate only while editing and with an item selected. The index
// is used in the same list that filled the combo, so positions line up.
void TfrmCadPro::GravaTipoAliquota()
{
    const int i = cbTipoAliquota->currentIndex();
    if (!editando() || i < 0)
        return;
    const auto &item = produto::itensTipoAliquota().at(i);
    cds()->fieldByName(QStringLiteral("TIPO_ALIQ")).setValue(item.tipo);
    cds()->fieldByName(QStringLiteral("ALIQUOTA")).setValue(item.aliquota);
}

// Maps the record's COD_CST to a rate-type item. A negative result leaves both the combo and the
// fields untouched; otherwise the item is selected and written as if the user had picked it.
void TfrmCadPro::EscolheCst()
{
    if (!editando())
        return;
    const int i = produto::itemDoCst(texto("COD_CST"));
    if (i < 0)
        return;
    cbTipoAliquota->setCurrentIndex(i);
    GravaTipoAliquota();
}

// Draws the current product's CD_BARRA as an EAN-13 picture. An empty dataset gives an empty code,
// and a null image clears the label, so no stale picture remains.
void TfrmCadPro::DesenhaCodigoBarras()
{
    if (!IMG_CODBARRA)
        return;
    const QString codigo = cds()->active() && !cds()->isEmpty() ? texto("CD_BARRA") : QString();
    const QImage img = tramel::barcode::ean13Image(codigo, 2);
    if (img.isNull())
        IMG_CODBARRA->clear();
    else
        IMG_CODBARRA->setPixmap(QPixmap::fromImage(img));
}

// Fills a new record with defaults and shows the main page. Clearing CodBarraOld and calling
// MostraTipoAliquota at the end makes the combo match the default TIPO_ALIQ and ALIQUOTA just
// written.
void TfrmCadPro::ValoresPadrao()
{
    InsertEdit = QStringLiteral("Insert");
    PageControl1->setCurrentWidget(TS_CADASTRO);
    auto set = [this](const char *campo, const QVariant &v) { cds()->fieldByName(QString::fromLatin1(campo)).setValue(v); };
    auto dec = [this](const char *campo, const Decimal &v) { cds()->fieldByName(QString::fromLatin1(campo)).setValue(v); };
    set("ID_ORIGEM_PRODUTO", 1);
    set("CFOP_BA", 5102);
    set("CFOP_OUTROS", 6102);
    set("COD_CST", QStringLiteral("00"));
    for (const char *c : {"ESTOQUE", "ESTOQ_MIN", "ESTOQUE_1"})
        dec(c, Decimal(0, 3));
    for (const char *c : {"VL_DESC_MAX", "ALIQUOTA_OUTROS", "ALIQUOTA_PIS", "ALIQUOTA_IPI", "ALIQUOTA_COFINS", "MVA",
                          "MVA_OUTROS"})
        dec(c, Decimal(0, 2));
    dec("ALIQUOTA", Decimal(1800, 2));
    set("BALANCA", QStringLiteral("N"));
    set("EXPORTADO", QStringLiteral("N"));
    set("TIPO_ALIQ", QStringLiteral("T"));
    set("COD_COFINS", QStringLiteral("007"));
    set("COD_TRIBUTARIO", QStringLiteral("007"));
    set("COD_IPI", QStringLiteral("049"));
    set("COD_CSOSN", QStringLiteral("500"));
    set("ATIVO", QStringLiteral("S"));
    CodBarraOld.clear();
    MostraTipoAliquota();
}

// Remembers the bar code as it was before editing, so checaCodigoBarras skips the database check
// when it is unchanged. VL_DESC_MAX is cleared on every edit. Entry starts at lkpOrigem if the tax
// page is showing, else at DBE_GRUPO on the main page.
void TfrmCadPro::AoAlterar()
{
    CodBarraOld = texto("CD_BARRA");
    InsertEdit = QStringLiteral("Edit");
    cds()->fieldByName(QStringLiteral("VL_DESC_MAX")).clear();
    if (PageControl1->currentWidget() == TS_TRIBUTOS)
        setPrimeiroCampo(lkpOrigem);
    else {
        PageControl1->setCurrentWidget(TS_CADASTRO);
        setPrimeiroCampo(DBE_GRUPO);
    }
}

// On an insert that has a group but no product number yet, asks for the next number in that group.
// A result of zero or less shows the returned error and refuses the leave. It is also reached from
// ValidaGravacao when the number is still missing.
bool TfrmCadPro::saiGrupo()
{
    if (Tipo == QLatin1String("Insert") && cds()->fieldByName(QStringLiteral("ID_PRODUTO")).isNull()
        && !cds()->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).isNull()) {
        QString erro;
        const qint64 n = produto::proximoNumero(TDM::connectionName(), valor("ID_GRUPO_PRODUTO").toInt64(), &erro);
        if (n <= 0) {
            ui::showError(erro);
            return false;
        }
        cds()->fieldByName(QStringLiteral("ID_PRODUTO")).setValue(n);
    }
    lblGrupo->setText(QStringLiteral("Produto do Grupo : ") + texto("GRUPO"));
    return true;
}

// Fills an empty reference with codigoProduto of the product number and group, but only once both
// are known. ValidaGravacao repeats this fill before saving.
bool TfrmCadPro::saiReferencia()
{
    if (nulo("REFERENCIA") && !nulo("ID_PRODUTO") && !nulo("ID_GRUPO_PRODUTO"))
        cds()->fieldByName(QStringLiteral("REFERENCIA"))
            .setValue(produto::codigoProduto(valor("ID_PRODUTO").toInt64(), valor("ID_GRUPO_PRODUTO").toInt64()));
    return true;
}

// An empty cost is stored as zero and the box is refreshed to show it. A zero cost is then kept
// only if the user answers Yes, and focus goes on to the margin.
bool TfrmCadPro::saiCusto()
{
    if (nulo("VL_CUSTO"))
        cds()->fieldByName(QStringLiteral("VL_CUSTO")).setValue(Decimal(0, 2));
    DBE_VL_CUSTO->refresh();
    if (valor("VL_CUSTO").isZero()) {
        if (ui::messageBox(QStringLiteral("Campo \"Valor Custo\" vai ser Zero?"), QStringLiteral("Confirmação!!!!!!"),
                           ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return false;
    }
    foca(DBE_MARGEM);
    return true;
}

// With a non-zero cost, both sale prices are set to the price derived from cost and margin. An
// empty or zero cost leaves the prices as they are.
bool TfrmCadPro::saiMargem()
{
    const Decimal custo = valor("VL_CUSTO");
    if (!nulo("VL_CUSTO") && !custo.isZero()) {
        const Decimal preco = produto::precoPelaMargem(custo, valor("VL_MARGEM"));
        cds()->fieldByName(QStringLiteral("VL_VENDA_ATAC")).setValue(preco);
        cds()->fieldByName(QStringLiteral("VL_VENDA_VARE")).setValue(preco);
    }
    return true;
}

// qual 1 checks VL_VENDA_ATAC and 2 checks VL_VENDA_VARE. An empty price is refused. A confirmed
// zero jumps on (to DBE_VENDA2 for 1, DBE_ESTOQ_MIN for 2) without touching the margin. A price
// equal to a given cost is refused. Any other price recomputes VL_MARGEM from price and cost.
bool TfrmCadPro::saiVenda(int qual)
{
    const char *campo = qual == 1 ? "VL_VENDA_ATAC" : "VL_VENDA_VARE";
    DBEdit *box = qual == 1 ? DBE_VENDA1 : DBE_VENDA2;
    const QString n = QString::number(qual);
    if (nulo(campo)) {
        ui::showMessage(QStringLiteral("Preço de Venda %1 Vazio favor informar Preço.").arg(n));
        return false;
    }
    const Decimal preco = valor(campo);
    const Decimal custo = valor("VL_CUSTO");
    if (preco.isZero()) {
        const QString pergunta = qual == 1 ? QStringLiteral("Campo \"Valor Venda 1 \" vai ser Zero?")
                                           : QStringLiteral("Campo \"Valor Venda Atacado\" vai ser Zero?");
        if (ui::messageBox(pergunta, QStringLiteral("Confirmação!!!!!!"), ui::Icon::Question, ui::Buttons::YesNo)
            != ui::Answer::Yes)
            return false;
        foca(qual == 1 ? static_cast<QWidget *>(DBE_VENDA2) : DBE_ESTOQ_MIN);
        return true;
    }
    if (!nulo("VL_CUSTO") && preco == custo) {
        ui::messageBox(QStringLiteral("Preço de Venda %1 igual ao Preço de Custo.").arg(n), QStringLiteral("ATENÇÃO!!!!!!"),
                       ui::Icon::Warning);
        return false;
    }
    // A zero cost leaves the margin as it is.
    if (const auto m = produto::margemPeloPreco(preco, custo))
        cds()->fieldByName(QStringLiteral("VL_MARGEM")).setValue(*m);
    Q_UNUSED(box);
    return true;
}

// Runs the format check first. The database lookup runs on inserts, or on edits whose code differs
// from the one saved in AoAlterar. An insert passes 0 for both number and group. If another
// product owns the code, it is reported and CD_BARRA is emptied, so the box shows blank.
bool TfrmCadPro::checaCodigoBarras(const QString &codigo)
{
    const QString recusa = produto::recusaCodigoBarras(codigo);
    if (!recusa.isEmpty()) {
        ui::showMessage(recusa);
        return false;
    }
    const bool verifica = Tipo == QLatin1String("Insert") || codigo != CodBarraOld;
    if (!verifica)
        return true;
    const qint64 numero = Tipo == QLatin1String("Insert") ? 0 : valor("ID_PRODUTO").toInt64();
    const qint64 grupo = Tipo == QLatin1String("Insert") ? 0 : valor("ID_GRUPO_PRODUTO").toInt64();
    QString erro;
    const auto dono = produto::produtoComCodigo(TDM::connectionName(), codigo, numero, grupo, &erro);
    if (!erro.isEmpty()) {
        ui::showError(erro);
        return false;
    }
    if (dono) {
        ui::showMessage(produto::mensagemCodigoEmUso(*dono));
        cds()->fieldByName(QStringLiteral("CD_BARRA")).clear();
        DBE_CD_BARRA->refresh();
        return false;
    }
    return true;
}

// An empty code may be generated from the product number and group if the user agrees; declining
// or a generation error refuses the leave. A generated code goes through the same ownership check
// before it is written. On success the picture is redrawn and entry moves on to the NCM.
bool TfrmCadPro::saiCodigoBarras()
{
    QString codigo = texto("CD_BARRA");
    if (codigo.isEmpty()) {
        if (!ui::confirm(QStringLiteral("Você não Informou o Cód.Barra do Produto.     \nDeseja que o Sistema Gere o "
                                        "Código Automático ?"),
                         QStringLiteral("Confirmação "))) {
            ui::showMessage(QStringLiteral("Código de Barra não Gerado."));
            return false;
        }
        const auto g = produto::codigoBarrasGerado(valor("ID_PRODUTO").toInt64(), valor("ID_GRUPO_PRODUTO").toInt64());
        if (!g.erro.isEmpty()) {
            ui::showMessage(g.erro);
            return false;
        }
        codigo = g.codigo;
        if (!checaCodigoBarras(codigo))
            return false;
        cds()->fieldByName(QStringLiteral("CD_BARRA")).setValue(codigo);
        DBE_CD_BARRA->refresh();
    } else if (!checaCodigoBarras(codigo)) {
        return false;
    }
    DesenhaCodigoBarras();
    foca(DBE_NCM);
    return true;
}

// Opens a modal search over TB_ALIQ_IBPT into DM->cdsNCM. Cancelling or an empty result returns
// false and writes nothing. Otherwise the NCM (cut to its first 8 characters), its description and
// ID_NCM are copied into the product.
bool TfrmCadPro::pesquisaNcm()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("NCM");
    f.CDS = DM->cdsNCM;
    f.Tabela = QStringLiteral("TB_ALIQ_IBPT");
    f.CampoBusca = QStringLiteral("DESCRICAO");
    f.CampoChave = QStringLiteral("NCM");
    f.LegendaGrouBox = QStringLiteral("Consulta de NCM");
    f.Sql = QStringLiteral("SELECT * ");
    f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 400);
    f.setColuna(1, QStringLiteral("NCM"), QStringLiteral("NCM"), 200);
    if (ui::execModal(&f) != QDialog::Accepted || DM->cdsNCM->isEmpty())
        return false;
    auto *n = DM->cdsNCM;
    cds()->fieldByName(QStringLiteral("NCM")).setValue(n->fieldByName(QStringLiteral("NCM")).asString().left(8));
    cds()->fieldByName(QStringLiteral("DESC_NCM")).setValue(n->fieldByName(QStringLiteral("DESCRICAO")).value());
    cds()->fieldByName(QStringLiteral("ID_NCM")).setValue(n->fieldByName(QStringLiteral("ID_NCM")).value());
    DBE_NCM->refresh();
    foca(DBE_BALANCA);
    return true;
}

// An empty NCM is allowed here, since it is required only at save. A typed value is matched as a
// case-sensitive prefix, and the whole matching NCM (first 8 characters) replaces it. With no
// match the box is cleared and the search opens, whose outcome decides the leave.
bool TfrmCadPro::saiNcm()
{
    const QString ncm = texto("NCM");
    if (ncm.isEmpty())
        return true;
    const QString recusa = produto::recusaNcm(ncm);
    if (!recusa.isEmpty()) {
        ui::showMessage(recusa);
        return false;
    }
    auto *n = DM->cdsNCM;
    tramel::dataset::openDeclared(n);
    if (n->locate(QStringLiteral("NCM"), ncm, {.caseInsensitive = false, .partialKey = true})) {
        cds()->fieldByName(QStringLiteral("NCM")).setValue(n->fieldByName(QStringLiteral("NCM")).asString().left(8));
        cds()->fieldByName(QStringLiteral("DESC_NCM")).setValue(n->fieldByName(QStringLiteral("DESCRICAO")).value());
        cds()->fieldByName(QStringLiteral("ID_NCM")).setValue(n->fieldByName(QStringLiteral("ID_NCM")).value());
        foca(DBE_BALANCA);
        return true;
    }
    AvisoAtencao(QStringLiteral("NCM não Encontrado"));
    cds()->fieldByName(QStringLiteral("NCM")).clear();
    DBE_NCM->refresh();
    return pesquisaNcm();
}

// Passes a filled field. For an empty one it shows the message, switches to the page holding the
// control, highlights it and focuses it.
bool TfrmCadPro::exigido(bool vazio, const QString &mensagem, QWidget *pagina, QWidget *campo)
{
    if (!vazio)
        return true;
    ui::showMessage(mensagem);
    PageControl1->setCurrentWidget(pagina);
    campo->setStyleSheet(kAmarelo);
    foca(campo);
    return false;
}

// Checks the required fields in the listed order and stops at the first empty one. It then checks
// group and supplier, fetches a missing product number and rechecks the bar code. Only after all
// of that does it clear the highlights and write CODIGO and, if empty, REFERENCIA.
bool TfrmCadPro::ValidaGravacao()
{
    const QString m = QStringLiteral(" Campo \"%1\" de preenchimento Obrigatórido.");
    if (!exigido(nulo("NCM"), m.arg(QStringLiteral("NCM")), TS_CADASTRO, DBE_NCM)
        || !exigido(nulo("ID_ORIGEM_PRODUTO"), m.arg(QStringLiteral("Origem da Mercadoria")), TS_TRIBUTOS, lkpOrigem)
        || !exigido(nulo("COD_CST"), m.arg(QStringLiteral("CST")), TS_TRIBUTOS, lkpCST)
        || !exigido(nulo("CD_BARRA"), m.arg(QStringLiteral("Código de Barras")), TS_CADASTRO, DBE_CD_BARRA)
        || !exigido(nulo("TIPO_ALIQ"), m.arg(QStringLiteral("Tipo Aliquota")), TS_TRIBUTOS, cbTipoAliquota)
        || !exigido(nulo("ALIQUOTA_OUTROS"), m.arg(QStringLiteral("Aliquota Fora do Estado")), TS_TRIBUTOS,
                    DBE_ALIQUOTA_OUTROS)
        || !exigido(nulo("COD_CSOSN"), m.arg(QStringLiteral("CSOSN")), TS_TRIBUTOS, lkpCSOSN)
        || !exigido(nulo("CFOP_BA"), m.arg(QStringLiteral("CFOP Saida Dentro do Estado")), TS_CFOP, lkpCFOPDentro)
        || !exigido(nulo("CFOP_OUTROS"), m.arg(QStringLiteral("CFOP Saida Fora do Estado")), TS_CFOP, lkpCFOPFora))
        return false;
    if (nulo("ID_GRUPO_PRODUTO")) {
        PageControl1->setCurrentWidget(TS_CADASTRO);
        AvisoAtencao(QStringLiteral("Grupo não Encontrado"));
        foca(DBE_GRUPO);
        return false;
    }
    if (nulo("ID_FORNECEDOR")) {
        PageControl1->setCurrentWidget(TS_CADASTRO);
        ui::showMessage(QStringLiteral("Campo \"Cod.Forn\" de Preenchimento Obrigatório."));
        foca(DBE_FORNECEDOR);
        return false;
    }
    if (nulo("ID_PRODUTO") && !saiGrupo())
        return false;
    // The bar code is checked again as it is saved (another seat may have
    // taken it meanwhile, or the box was never left).
    if (!checaCodigoBarras(texto("CD_BARRA"))) {
        PageControl1->setCurrentWidget(TS_CADASTRO);
        foca(DBE_CD_BARRA);
        return false;
    }
    for (QWidget *w : {static_cast<QWidget *>(DBE_NCM), static_cast<QWidget *>(lkpOrigem), static_cast<QWidget *>(lkpCST),
                       static_cast<QWidget *>(DBE_CD_BARRA), static_cast<QWidget *>(cbTipoAliquota),
                       static_cast<QWidget *>(DBE_ALIQUOTA_OUTROS), static_cast<QWidget *>(lkpCSOSN),
                       static_cast<QWidget *>(lkpCFOPDentro), static_cast<QWidget *>(lkpCFOPFora)})
        w->setStyleSheet(QString());
    PageControl1->setCurrentWidget(TS_CADASTRO);
    // The key pair is kept because AposGravar must find the saved record again by it.
    m_numeroSalvo = valor("ID_PRODUTO").toInt64();
    m_grupoSalvo = valor("ID_GRUPO_PRODUTO").toInt64();
    const QString codigo = produto::codigoProduto(m_numeroSalvo, m_grupoSalvo);
    cds()->fieldByName(QStringLiteral("CODIGO")).setValue(codigo);
    if (nulo("REFERENCIA"))
        cds()->fieldByName(QStringLiteral("REFERENCIA")).setValue(codigo);
    // Edited products are marked not exported; new ones already get N from ValoresPadrao.
    if (Tipo == QLatin1String("Edit"))
        cds()->fieldByName(QStringLiteral("EXPORTADO")).setValue(QStringLiteral("N"));
    return true;
}

// Returns the cursor to the saved product by its two-field key, exports that record, then
// refreshes the labels and picture for it.
void TfrmCadPro::AposGravar(bool novo)
{
    Q_UNUSED(novo);
    cds()->locate(QStringLiteral("ID_PRODUTO;ID_GRUPO_PRODUTO"), {m_numeroSalvo, m_grupoSalvo});
    exportaNaPasta(&exportaProdutoAtual, cds(), false);
    produtoMudou();
}

// Deletes through produto::exclui on the connection rather than the dataset, then refreshes the
// dataset so the row disappears. A failure returns false without a message here.
bool TfrmCadPro::ExcluiRegistro()
{
    const auto r = produto::exclui(TDM::connectionName(), valor("ID_PRODUTO").toInt64(), valor("ID_GRUPO_PRODUTO").toInt64());
    if (!r.ok)
        return false;
    cds()->refresh();
    return true;
}

// Searches products by description, bar code or sale price, then refreshes labels and picture for
// whichever record the search left current.
void TfrmCadPro::ExecutaPesquisa()
{
    Pesquisa(DM->cdsProduto, {QStringLiteral("DESCRICAO"), QStringLiteral("CD_BARRA"), QStringLiteral("VL_VENDA_ATAC")},
             {QStringLiteral("None do Produto"), QStringLiteral("Código"), QStringLiteral("Vl.Venda")}, {0, 0, 0}, {}, {},
             {}, {}, QStringLiteral("Produto"), QStringLiteral("Produto"));
    produtoMudou();
}

// Starts a new code row only for a browsed, non-empty product with no code row already in edit,
// opening cdsBarras first if needed. The row takes the product's keys and the first 7 characters
// of its REFERENCIA, along with fixed defaults for the remaining fields.
void TfrmCadPro::IncluirAlternativo()
{
    ClientDataSet *b = DM->cdsBarras;
    if (editando() || emEdicaoDs(b) || !cds()->active() || cds()->isEmpty())
        return;
    if (!b->active() && !b->open())
        return;
    if (!b->append())
        return;
    b->fieldByName(QStringLiteral("ID_PRODUTO")).setValue(cds()->fieldByName(QStringLiteral("ID_PRODUTO")).value());
    b->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).setValue(cds()->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).value());
    b->fieldByName(QStringLiteral("CODPRODUTO")).setValue(texto("REFERENCIA").left(7));
    b->fieldByName(QStringLiteral("DESC_ACRES")).setValue(QStringLiteral("D"));
    b->fieldByName(QStringLiteral("PORCENTAGEM")).setValue(Decimal(0, 2));
    b->fieldByName(QStringLiteral("QTDEMBALAGEM")).setValue(Decimal(100, 2));
    GerenciaBotoes();
    PageControl1->setCurrentWidget(TS_ALTERNATIVOS);
    foca(DBE_COD_ALTERNATIVO);
}

// Copies the edit box into the row before reading it. The code must be non-empty, pass the format
// check, belong to no other product and differ from this product's own CD_BARRA; that last case
// names this product as the owner. The row is then posted and applied.
bool TfrmCadPro::SalvarAlternativo()
{
    ClientDataSet *b = DM->cdsBarras;
    if (!emEdicaoDs(b) || !tramel::widgets::FieldLink::updateRecord(b))
        return false;
    const QString codigo = b->fieldByName(QStringLiteral("CODBARRAS")).asString().trimmed();
    if (codigo.isEmpty()) {
        ui::showMessage(QStringLiteral("Favor Informar Código de Barra Alternativo!"));
        foca(DBE_COD_ALTERNATIVO);
        return false;
    }
    const QString recusa = produto::recusaCodigoBarras(codigo);
    if (!recusa.isEmpty()) {
        ui::showMessage(recusa);
        foca(DBE_COD_ALTERNATIVO);
        return false;
    }
    QString erro;
    const auto dono = produto::produtoComCodigo(TDM::connectionName(), codigo, valor("ID_PRODUTO").toInt64(),
                                                valor("ID_GRUPO_PRODUTO").toInt64(), &erro);
    if (dono || !erro.isEmpty() || codigo == texto("CD_BARRA")) {
        if (!erro.isEmpty())
            ui::showError(erro);
        else
            ui::showMessage(produto::mensagemCodigoEmUso(
                dono ? *dono
                     : produto::DonoCodigo{texto("DESCRICAO"), valor("ID_PRODUTO").toInt64(),
                                           valor("ID_GRUPO_PRODUTO").toInt64()}));
        foca(DBE_COD_ALTERNATIVO);
        return false;
    }
    if (!b->post())
        return false;
    // A positive result from applyUpdates is treated as failure. The row goes back into edit with
    // the failure text, so the user can correct it and save again.
    if (b->applyUpdates(0) > 0) {
        b->edit();
        ui::showMessage(tramel::dataset::mensagemDeFalha(b->applyErrors(), textos::kFalhaGravar));
        GerenciaBotoes();
        foca(BB_SALVAR_ALTERNATIVO);
        return false;
    }
    GerenciaBotoes();
    foca(BB_INCLUIR_ALTERNATIVO);
    return true;
}

// Drops the open edit, then discards any posted changes not yet applied, so the grid shows only
// what is stored.
void TfrmCadPro::CancelarAlternativo()
{
    ClientDataSet *b = DM->cdsBarras;
    b->cancel();
    if (b->changeCount() > 0)
        b->cancelUpdates();
    GerenciaBotoes();
}

// Deletes the current code row only while browsing a non-empty list and after confirmation. If the
// delete or its apply fails, pending changes are undone so the row reappears, and a failure
// message is shown.
void TfrmCadPro::ExcluirAlternativo()
{
    ClientDataSet *b = DM->cdsBarras;
    if (emEdicaoDs(b) || !b->active() || b->isEmpty())
        return;
    if (!ui::confirm(QStringLiteral("Deseja Excluir Este Código ?"))) {
        ui::showMessage(QStringLiteral("Código Não Excluído"));
        return;
    }
    if (!b->del() || b->applyUpdates(0) > 0) {
        b->cancelUpdates();
        ui::showMessage(textos::kFalhaExcluir);
    }
    GerenciaBotoes();
}

// Exports every product through the same folder routine used for the current one, with the same
// last argument as the "Enviar Atual" button.
void TfrmCadPro::EnviarTodos()
{
    exportaNaPasta(&exportaTodosProdutos, cds(), true);
}
