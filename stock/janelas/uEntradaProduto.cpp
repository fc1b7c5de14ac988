/*
 * Keeps incoming purchase invoices on top of the generic registration form. The header edits
 * DM->cdsEntradaNF, and the lower panel edits DM->cdsItemEntrada, whose new rows copy the header's
 * key fields. Header fields are checked as focus leaves them: CFOP and supplier go through
 * lookups, and emitter and situation through value checks. Confirming the situation saves the
 * header and starts the first item. Each saved or deleted item is applied at once,
 * stock::recalculaTotais rewrites the invoice totals, and a header refresh rereads them. A
 * separate values panel edits the header totals, and a finalized invoice (EXPORTADO "F") refuses
 * changes but can be replicated to another store.
 */
#include "stock/janelas/uEntradaProduto.h"

#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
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
#include "stock/EntradaNota.h"

// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so destroying an older form never clears the pointer to a newer one.
TfrmEntradaProduto *frmEntradaProduto = nullptr;

using namespace tramel::registrations;
using tramel::Decimal;
using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;
namespace stock = tramel::stock;

namespace {
// Reads DM when called, so the data module must exist before the form is constructed. The result
// goes straight to the base-class constructor.
ConfigCadastro configEntrada()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Entrada de Produtos");
    c.titulo = QStringLiteral("ENTRADA DE PRODUTOS");
    c.cds = DM->cdsEntradaNF;
    c.ds = DM->dsEntradaNF;
    c.campoChave = QStringLiteral("ID_ENTRADA_NF");
    c.campoTitulo = QStringLiteral("NUM_NOTA");
    c.tabelaChave = QStringLiteral("TB_ENTRADA_NF");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Registro ?");
    c.recusaExcluir = QStringLiteral("Registro Não Excluído");
    c.comGrade = false;
    return c;
}

// The single accessor for the item dataset, so every item operation works on the same
// DM->cdsItemEntrada.
ClientDataSet *itens()
{
    return DM->cdsItemEntrada;
}

// A null field yields a default-constructed Decimal instead of reading a null, so sums and
// calculations over blank fields still run.
Decimal dec(ClientDataSet *c, const char *campo)
{
    const auto &f = c->fieldByName(QString::fromLatin1(campo));
    return f.isNull() ? Decimal() : f.asDecimal();
}

// Tests only for null: a field that holds zero or an empty string is not treated as empty here.
bool vazio(ClientDataSet *c, const char *campo)
{
    return c->fieldByName(QString::fromLatin1(campo)).isNull();
}

// Digits of a document (the punctuation the supplier's registration keeps).
QString soDigitos(QString s)
{
    // Removes each listed character wherever it occurs, and keeps letters and any other symbols.
    // For example, "12.345.678/0001-90" becomes "12345678000190".
    for (const char *c : {".", ",", "/", "-", "(", ")", " "})
        s.remove(QLatin1String(c));
    return s;
}
} // namespace

// The order matters. The tabs must exist before montaCabecalho fills TS_LANCAMENTOS, and
// montaItens must create the item widgets before the item dataset's signals are connected to
// handlers that use them.
TfrmEntradaProduto::TfrmEntradaProduto(QWidget *parent) : TfrmCadastroBase(configEntrada(), parent)
{
    setObjectName(QStringLiteral("frmEntradaProduto"));
    frmEntradaProduto = this;
    PCUPOM->hide();
    BB_NOVO->setText(QStringLiteral("&Novo"));
    BB_EDITAR->setText(QStringLiteral("&Alterar"));
    BB_EXCLUIR->setText(QStringLiteral("E&xcluir"));
    // Both extra buttons are appended to the base button bar. Turning off autoDefault keeps them
    // from becoming the dialog's default button, which Enter in a field would otherwise trigger.
    BB_REPLICAR = new QPushButton(QStringLiteral("Re&plicar"), this);
    BB_REPLICAR->setObjectName(QStringLiteral("BB_REPLICAR"));
    BB_REPLICAR->setAutoDefault(false);
    barraBotoes()->addWidget(BB_REPLICAR);
    BB_CONCLUIR = new QPushButton(QStringLiteral("&Finalizar"), this);
    BB_CONCLUIR->setObjectName(QStringLiteral("BB_CONCLUIR"));
    BB_CONCLUIR->setAutoDefault(false);
    barraBotoes()->addWidget(BB_CONCLUIR);
    connect(BB_REPLICAR, &QPushButton::clicked, this, &TfrmEntradaProduto::Replicar);
    connect(BB_CONCLUIR, &QPushButton::clicked, this, &TfrmEntradaProduto::Finalizar);

    // The first tab holds the header being entered or edited, and the second lists every loaded
    // invoice. Several actions switch between them through setCurrentWidget.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TS_LANCAMENTOS = new QWidget(PageControl1);
    TS_LANCAMENTOS->setObjectName(QStringLiteral("TS_LANCAMENTOS"));
    TS_NOTAS = new QWidget(PageControl1);
    TS_NOTAS->setObjectName(QStringLiteral("TS_NOTAS"));
    PageControl1->addTab(TS_LANCAMENTOS, QStringLiteral("Lançamentos de Notas Fiscais"));
    PageControl1->addTab(TS_NOTAS, QStringLiteral("Notas Fiscais Lançadas"));
    corpo()->addWidget(PageControl1);
    montaCabecalho();

    auto *nv = new QVBoxLayout(TS_NOTAS);
    gridNotas = new tramel::widgets::DBGrid(TS_NOTAS);
    gridNotas->setObjectName(QStringLiteral("gridNotas"));
    gridNotas->setDataSource(DM->dsEntradaNF);
    gridNotas->setTitleSort(true);
    // setTitleSort(true) turns on title sorting on gridNotas. The column list names header fields
    // from DM->dsEntradaNF.
    gridNotas->setColumns({{QStringLiteral("R_SOCIAL_LOJA")}, {QStringLiteral("NUM_NOTA")}, {QStringLiteral("DATA_EMI")},
                           {QStringLiteral("DATA_REC")}, {QStringLiteral("NOME")}, {QStringLiteral("EMITENTE")},
                           {QStringLiteral("VALOR_PRODUTOS")}, {QStringLiteral("VALOR_ICMS")},
                           {QStringLiteral("VALOR_TOTAL")}, {QStringLiteral("BASE_CALCULO_ICMS")}});
    // Invoices no longer open in red; the selected row as in every registration.
    gridNotas->setRowPainter(tramel::widgets::painters::combine(
        tramel::widgets::painters::registrationSelection(), [](const tramel::widgets::GridCell &c, tramel::widgets::CellStyle &s) {
            // Rows whose EXPORTADO is non-blank and different from "N", such as "F" after
            // Finalizar, get red text on top of the selection styling. Blank or "N" rows keep only
            // the selection style.
            const QString e = c.text(QStringLiteral("EXPORTADO")).trimmed();
            if (!e.isEmpty() && e != QLatin1String("N"))
                s.foreground = QColor(Qt::red);
        }));
    nv->addWidget(gridNotas);

    // The item panel is added to the body, not to a tab, so it stays visible whichever tab is
    // current.
    auto *baixo = new QWidget(this);
    baixo->setObjectName(QStringLiteral("pnlItens"));
    corpo()->addWidget(baixo);
    montaItens(baixo);
    // Any change of state or data in the item dataset reruns GerenciaBotoes, so the buttons follow
    // item inserts, edits and deletions without explicit calls.
    connect(itens(), &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    connect(itens(), &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes(); });
    // DBE_CODIGO is not bound to a field, so scrolling copies the current row's CODIGO_PRODUTO
    // into it by hand. This is skipped during an item edit so the code being typed is not
    // overwritten.
    connect(itens(), &ClientDataSet::scrolled, this, [this] {
        if (!emEdicaoDs(itens()) && itens()->active() && !itens()->isEmpty())
            DBE_CODIGO->setText(itens()->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    });
    resize(1100, 900);
}

TfrmEntradaProduto::~TfrmEntradaProduto()
{
    if (frmEntradaProduto == this)
        frmEntradaProduto = nullptr;
}

void TfrmEntradaProduto::montaCabecalho()
{
    auto *v = new QVBoxLayout(TS_LANCAMENTOS);
    QFrame *p = novoPainel(QStringLiteral("P_NOTA"));
    p->setParent(TS_LANCAMENTOS);
    v->addWidget(p);
    // The combo writes ID_LOJA into the header and lists stores from dsEmpresa by R_SOCIAL.
    // DBE_LOJA below shows the same ID_LOJA field.
    cbLoja = new tramel::widgets::DBLookupComboBox(p);
    cbLoja->setObjectName(QStringLiteral("cbLoja"));
    cbLoja->bind(DM->dsEntradaNF, QStringLiteral("ID_LOJA"));
    cbLoja->setListSource(DM->dsEmpresa, QStringLiteral("ID_LOJA"), QStringLiteral("R_SOCIAL"));
    adicionaLinha(p, QStringLiteral("Loja Entrada"), cbLoja);
    // Fields created with true are ones filled by lookups or by other handlers, such as DES_CFOP,
    // NOME, CNPJ_1, INS_EST, UF_1 and CIDADE from the CFOP and supplier lookups.
    DBE_LOJA = campo(QStringLiteral("CódigoLoja"), QStringLiteral("ID_LOJA"), QStringLiteral("DBE_LOJA"), true, p);
    DBE_NUM_NOTA = campo(QStringLiteral("Nº Nota"), QStringLiteral("NUM_NOTA"), QStringLiteral("DBE_NUM_NOTA"), false, p);
    DBE_SERIE = campo(QStringLiteral("Série"), QStringLiteral("SERIE"), QStringLiteral("DBE_SERIE"), false, p);
    DBE_MODELO = campo(QStringLiteral("Modelo"), QStringLiteral("MODELO"), QStringLiteral("DBE_MODELO"), false, p);
    DBE_DATA_EMI = campo(QStringLiteral("Data Emissão"), QStringLiteral("DATA_EMI"), QStringLiteral("DBE_DATA_EMI"), false, p);
    DBE_DATA_REC = campo(QStringLiteral("Data Recebmto"), QStringLiteral("DATA_REC"), QStringLiteral("DBE_DATA_REC"), false, p);
    DBE_CFOP = campo(QStringLiteral("CFOP"), QStringLiteral("CFOP"), QStringLiteral("DBE_CFOP"), false, p);
    DBE_DES_CFOP = campo(QStringLiteral("Natureza da Operação"), QStringLiteral("DES_CFOP"), QStringLiteral("DBE_DES_CFOP"), true, p);
    DBE_FORNECEDOR = campo(QStringLiteral("Cód.Forn"), QStringLiteral("ID_FORNECEDOR"), QStringLiteral("DBE_FORNECEDOR"), false, p);
    DBE_NOME = campo(QStringLiteral("Fornecedor"), QStringLiteral("NOME"), QStringLiteral("DBE_NOME"), true, p);
    DBE_CNPJ = campo(QStringLiteral("CNPJ"), QStringLiteral("CNPJ_1"), QStringLiteral("DBE_CNPJ"), true, p);
    DBE_INSC = campo(QStringLiteral("Insc.Est"), QStringLiteral("INS_EST"), QStringLiteral("DBE_INSC"), true, p);
    DBE_UF = campo(QStringLiteral("UF"), QStringLiteral("UF_1"), QStringLiteral("DBE_UF"), true, p);
    DBE_CIDADE = campo(QStringLiteral("Cidade"), QStringLiteral("CIDADE"), QStringLiteral("DBE_CIDADE"), true, p);
    DBE_EMITENTE = campo(QStringLiteral("Emitente"), QStringLiteral("EMITENTE"), QStringLiteral("DBE_EMITENTE"), false, p);
    DBE_EMITENTE->setToolTip(QStringLiteral("P - (Próprio)  T - (Terçeiros)"));
    DBE_SITUACAO = campo(QStringLiteral("Situação"), QStringLiteral("SITUACAO"), QStringLiteral("DBE_SITUACAO"), false, p);
    DBE_SITUACAO->setToolTip(QStringLiteral("N - (Normal)  S -(Cancelada)"));
    setPrimeiroCampo(cbLoja);

    // CFOP lookup: the code in DBE_CFOP is searched in cdsCfop by CFCOD. On a hit, CFCOD and
    // CFNOME are copied into the header's CFOP and DES_CFOP, and focus moves on to DBE_FORNECEDOR.
    // The search dialog over CFCOD and CFNOME is the fallback.
    Lookup c;
    c.codigo = DBE_CFOP;
    c.referencia = [] { return DM->cdsCfop; };
    c.abre = [] { return tramel::dataset::openDeclared(DM->cdsCfop); };
    c.chaveReferencia = QStringLiteral("CFCOD");
    c.copias = {{QStringLiteral("CFCOD"), QStringLiteral("CFOP")}, {QStringLiteral("CFNOME"), QStringLiteral("DES_CFOP")}};
    c.naoEncontrado = QStringLiteral("CFOP Não Encontrado");
    c.vazioNaoEncontrado = true;
    c.pesquisa = [] {
        return Pesquisa(DM->cdsCfop, {QStringLiteral("CFCOD"), QStringLiteral("CFNOME")},
                        {QStringLiteral("CFOP"), QStringLiteral("Natureza da Operação")}, {0, 0}, {}, {}, {}, {},
                        QStringLiteral("CFOP"), {});
    };
    c.proximo = DBE_FORNECEDOR;
    ligaLookup(c);

    // Supplier lookup: CNPJ, UF and INS_EST are copied into the display fields CNPJ_1, UF_1 and
    // INS_EST. saiFornecedor then derives the header's own CNPJ, INSC and UF from those copies.
    Lookup f;
    f.codigo = DBE_FORNECEDOR;
    f.referencia = [] { return DM->cdsFornecedor; };
    f.abre = [] { return tramel::dataset::openDeclared(DM->cdsFornecedor); };
    f.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    f.copias = {{QStringLiteral("ID_FORNECEDOR"), QStringLiteral("ID_FORNECEDOR")}, {QStringLiteral("NOME"), QStringLiteral("NOME")},
                {QStringLiteral("INS_EST"), QStringLiteral("INS_EST")}, {QStringLiteral("CNPJ"), QStringLiteral("CNPJ_1")},
                {QStringLiteral("UF"), QStringLiteral("UF_1")}, {QStringLiteral("CIDADE"), QStringLiteral("CIDADE")}};
    f.naoEncontrado = QStringLiteral("Fornecedor Não Encontrado");
    f.vazioNaoEncontrado = true;
    f.pesquisa = [] {
        return Pesquisa(DM->cdsFornecedor, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, {}, {}, {}, {},
                        QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };
    f.proximo = DBE_EMITENTE;
    ligaLookup(f);
    // Leaving the supplier field runs the lookup first, so saiFornecedor's duplicate check sees
    // the supplier just copied in. If the lookup fails, focus stays. The lookup f is captured by
    // value, so the lambda keeps its own copy after this function returns.
    aoSair(DBE_FORNECEDOR, [this, f] {
        if (!BuscaCodigo(f))
            return false;
        return saiFornecedor();
    });
    // Both fields refuse to give up focus until they hold one of their two accepted letters.
    aoSair(DBE_EMITENTE, [this] { return saiEmitente(); });
    aoSair(DBE_SITUACAO, [this] { return saiSituacao(); });
}

void TfrmEntradaProduto::montaItens(QWidget *pai)
{
    auto *v = new QVBoxLayout(pai);
    v->setContentsMargins(0, 0, 0, 0);
    Panel2 = new QFrame(pai);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *bar = new QHBoxLayout(Panel2);
    // The item buttons live in their own bar, apart from the base form's header buttons. Their
    // enabled states are set in GerenciaBotoes.
    BB_INCLUIR = botaoLinha(Panel2, bar, QStringLiteral("BB_INCLUIR"), QStringLiteral("&Incluir"));
    BB_EXC = botaoLinha(Panel2, bar, QStringLiteral("BB_EXC"), QStringLiteral("E&xcluir"));
    BB_CANC = botaoLinha(Panel2, bar, QStringLiteral("BB_CANC"), QStringLiteral("&Encerrar"));
    BB_ALTERAR = botaoLinha(Panel2, bar, QStringLiteral("BB_ALTERAR"), QStringLiteral("&Alterar"));
    BB_COBRANCA = botaoLinha(Panel2, bar, QStringLiteral("BB_COBRANCA"), QStringLiteral("&Cobrança"));
    BB_VALORES = botaoLinha(Panel2, bar, QStringLiteral("BB_VALORES"), QStringLiteral("Alt.&Valores"));
    semFoco(BB_CANC);
    bar->addStretch();
    v->addWidget(Panel2);
    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmEntradaProduto::IncluirItem);
    connect(BB_EXC, &QPushButton::clicked, this, &TfrmEntradaProduto::ExcluirItem);
    connect(BB_CANC, &QPushButton::clicked, this, &TfrmEntradaProduto::EncerrarItem);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmEntradaProduto::AlterarItem);
    connect(BB_COBRANCA, &QPushButton::clicked, this, &TfrmEntradaProduto::Cobranca);
    connect(BB_VALORES, &QPushButton::clicked, this, &TfrmEntradaProduto::AlteraValores);

    auto *linha = new QHBoxLayout;
    P_PRODUTO = novoPainel(QStringLiteral("P_PRODUTO"), false);
    P_PRODUTO->setParent(pai);
    auto *ds = DM->dsItemEntrada;
    // The typed code is resolved in saiCodigo, which writes the product's reference into
    // CODIGO_PRODUTO cut to 14 characters. The editor itself accepts up to 20 characters and
    // upper-cases them.
    DBE_CODIGO = new DBEdit(P_PRODUTO);
    DBE_CODIGO->setObjectName(QStringLiteral("DBE_CODIGO"));
    DBE_CODIGO->setCharCase(tramel::widgets::CharCase::Upper);
    DBE_CODIGO->setMaxLength(20);
    adicionaLinha(P_PRODUTO, QStringLiteral("Código"), DBE_CODIGO);
    // These fields pass ds, so they edit the current item row. DESCRICAO and VALOR_TOTAL are
    // created with true, and they are filled by saiCodigo and calculaItem.
    DBE_DESCRICAO = campo(QStringLiteral("Descrição do Produto"), QStringLiteral("DESCRICAO"), QStringLiteral("DBE_DESCRICAO"),
                          true, P_PRODUTO, ds);
    DBE_CST = campo(QStringLiteral("CST"), QStringLiteral("CST"), QStringLiteral("DBE_CST"), false, P_PRODUTO, ds);
    DBE_QUANT = campo(QStringLiteral("Quant"), QStringLiteral("QUANTIDADE"), QStringLiteral("DBE_QUANT"), false, P_PRODUTO, ds);
    DBE_VL_UNIT = campo(QStringLiteral("Vl.Unit"), QStringLiteral("VALOR_UNI"), QStringLiteral("DBE_VL_UNIT"), false, P_PRODUTO, ds);
    DBE_ALIQ_ICMS = campo(QStringLiteral("Aliq Icms"), QStringLiteral("ALIQ_ICMS"), QStringLiteral("DBE_ALIQ_ICMS"), false,
                          P_PRODUTO, ds);
    DBE_ALIQ_IPI = campo(QStringLiteral("Aliq IPI"), QStringLiteral("ALIQ_IPI"), QStringLiteral("DBE_ALIQ_IPI"), false,
                         P_PRODUTO, ds);
    DBE_DESC = campo(QStringLiteral("Desc"), QStringLiteral("VALOR_DESC"), QStringLiteral("DBE_DESC"), false, P_PRODUTO, ds);
    DBE_VL_TOTAL = campo(QStringLiteral("Valor Total"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("DBE_VL_TOTAL"), true,
                         P_PRODUTO, ds);
    linha->addWidget(P_PRODUTO, 1);

    auto *direita = new QVBoxLayout;
    // Shown by IncluirItem and hidden by EncerrarItem. It holds the description of the last
    // product resolved by saiCodigo.
    pnlUltimoProduto = new QGroupBox(QStringLiteral("Último Produto Lançado"), pai);
    pnlUltimoProduto->setObjectName(QStringLiteral("pnlUltimoProduto"));
    auto *u = new QVBoxLayout(pnlUltimoProduto);
    lblUltimoProduto = new QLabel(pnlUltimoProduto);
    lblUltimoProduto->setObjectName(QStringLiteral("lblUltimoProduto"));
    u->addWidget(lblUltimoProduto);
    pnlUltimoProduto->setVisible(false);
    direita->addWidget(pnlUltimoProduto);

    // These fields pass no dataset, so like the header fields they bind to the invoice. Their
    // VALOR_TOTAL is the header's field, not the item field of the same name.
    GB_TOTAIS = new QGroupBox(QStringLiteral("Totais da Nota"), pai);
    GB_TOTAIS->setObjectName(QStringLiteral("GB_TOTAIS"));
    GB_TOTAIS->setLayout(new QFormLayout);
    auto total = [this](const QString &r, const char *f, const char *n) {
        return campo(r, QString::fromLatin1(f), QString::fromLatin1(n), true, GB_TOTAIS);
    };
    DBE_TOT_PRODUTOS = total(QStringLiteral("Produtos"), "VALOR_PRODUTOS", "DBE_TOT_PRODUTOS");
    DBE_TOT_BASE = total(QStringLiteral("Base ICMS"), "BASE_CALCULO_ICMS", "DBE_TOT_BASE");
    DBE_TOT_ICMS = total(QStringLiteral("ICMS"), "VALOR_ICMS", "DBE_TOT_ICMS");
    DBE_TOT_IPI = total(QStringLiteral("IPI"), "VALOR_IPI", "DBE_TOT_IPI");
    DBE_TOT_ISENTO = total(QStringLiteral("Isento"), "VALOR_ISENT_N_TRIBUTADO", "DBE_TOT_ISENTO");
    DBE_TOT_OUTROS = total(QStringLiteral("Outros"), "OUTROS_VALORES", "DBE_TOT_OUTROS");
    DBE_TOT_DESCONTOS = total(QStringLiteral("Descontos"), "VALOR_DESCONTO", "DBE_TOT_DESCONTOS");
    DBE_TOT_TOTAL = total(QStringLiteral("Total"), "VALOR_TOTAL", "DBE_TOT_TOTAL");
    direita->addWidget(GB_TOTAIS);
    // montaValores and montaReplica create P_VALORES and P_REPLICA, so they must run before those
    // panels are added to the layout.
    montaValores(pai);
    direita->addWidget(P_VALORES);
    montaReplica(pai);
    direita->addWidget(P_REPLICA);
    direita->addStretch();
    linha->addLayout(direita);
    v->addLayout(linha);

    PageItens = new QTabWidget(pai);
    PageItens->setObjectName(QStringLiteral("PageItens"));
    auto *pg = new QWidget(PageItens);
    pg->setObjectName(QStringLiteral("TS_ITENS"));
    PageItens->addTab(pg, QStringLiteral("Iten(s) da Nota"));
    auto *gv = new QVBoxLayout(pg);
    gridItens = new tramel::widgets::DBGrid(pg);
    gridItens->setObjectName(QStringLiteral("gridItens"));
    gridItens->setDataSource(ds);
    gridItens->setColumns({{QStringLiteral("ITEM")}, {QStringLiteral("CODIGO_PRODUTO")}, {QStringLiteral("DESCRICAO")},
                           {QStringLiteral("CFOP_NOTA")}, {QStringLiteral("CST")}, {QStringLiteral("QUANTIDADE")},
                           {QStringLiteral("VALOR_UNI")}, {QStringLiteral("ALIQ_ICMS")}, {QStringLiteral("ALIQ_IPI")},
                           {QStringLiteral("VALOR_IPI")}, {QStringLiteral("VALOR_DESC")}, {QStringLiteral("VALOR_TOTAL")}});
    gridItens->setRowPainter(tramel::widgets::painters::registrationSelection());
    gridItens->setMinimumRows(5);
    gv->addWidget(gridItens);
    v->addWidget(PageItens, 1);

    // Leaving each field steps through the item entry: code, then CST, then a recalculation after
    // the unit value and after each rate, and finally the discount, which triggers the save.
    aoSair(DBE_CODIGO, [this] { return saiCodigo(); });
    aoSair(DBE_CST, [this] { return saiCst(); });
    aoSair(DBE_VL_UNIT, [this] {
        calculaItem();
        return true;
    });
    // e is captured by value, so each lambda acts on its own rate field. A blank rate becomes
    // Decimal(0, 3) before the recalculation, so it counts as zero.
    for (DBEdit *e : {DBE_ALIQ_ICMS, DBE_ALIQ_IPI})
        aoSair(e, [this, e] {
            if (e->field() && e->field()->isNull())
                e->field()->setValue(Decimal(0, 3));
            calculaItem();
            return true;
        });
    aoSair(DBE_DESC, [this] { return saiDesconto(); });
}

void TfrmEntradaProduto::montaValores(QWidget *pai)
{
    P_VALORES = new QGroupBox(QStringLiteral(" Calculos da Nota Fiscal "), pai);
    P_VALORES->setObjectName(QStringLiteral("P_VALORES"));
    P_VALORES->setLayout(new QFormLayout);
    // These fields edit the same header totals that GB_TOTAIS shows. Through emEdicao they are
    // only editable while values mode (m_valores) is on.
    DBE_ISENTO = campo(QStringLiteral("Isento/Não Tributado"), QStringLiteral("VALOR_ISENT_N_TRIBUTADO"),
                       QStringLiteral("DBE_ISENTO"), false, P_VALORES);
    DBE_OUTROS = campo(QStringLiteral("Outros Valores"), QStringLiteral("OUTROS_VALORES"), QStringLiteral("DBE_OUTROS"), false,
                       P_VALORES);
    DBE_DESCONTOS = campo(QStringLiteral("Descontos"), QStringLiteral("VALOR_DESCONTO"), QStringLiteral("DBE_DESCONTOS"), false,
                          P_VALORES);
    DBE_TOTAL_VALORES = campo(QStringLiteral("Total Nota"), QStringLiteral("VALOR_TOTAL"), QStringLiteral("DBE_TOTAL_VALORES"),
                              false, P_VALORES);
    auto *bar = new QHBoxLayout;
    BB_CONFIRMA_VALORES = new QPushButton(QStringLiteral("&Confirmar"), P_VALORES);
    BB_CONFIRMA_VALORES->setObjectName(QStringLiteral("BB_CONFIRMA_VALORES"));
    BB_CONFIRMA_VALORES->setAutoDefault(false);
    BB_CANCELA_VALORES = new QPushButton(QStringLiteral("Cancela&r"), P_VALORES);
    BB_CANCELA_VALORES->setObjectName(QStringLiteral("BB_CANCELA_VALORES"));
    BB_CANCELA_VALORES->setAutoDefault(false);
    semFoco(BB_CANCELA_VALORES);
    bar->addWidget(BB_CONFIRMA_VALORES);
    bar->addWidget(BB_CANCELA_VALORES);
    // The button row is added as a full-width row of the panel's QFormLayout, set just above.
    static_cast<QFormLayout *>(P_VALORES->layout())->addRow(bar);
    // Stays hidden until AlteraValores shows it. ConfirmaValores and CancelaValores hide it again.
    P_VALORES->setVisible(false);
    connect(BB_CONFIRMA_VALORES, &QPushButton::clicked, this, &TfrmEntradaProduto::ConfirmaValores);
    connect(BB_CANCELA_VALORES, &QPushButton::clicked, this, &TfrmEntradaProduto::CancelaValores);
    // Entering the total computes it; leaving it goes to "Confirmar".
    DBE_TOTAL_VALORES->installEventFilter(this);
    // Leaving the total always succeeds and sends focus to Confirmar. The total itself is computed
    // on focus-in in eventFilter.
    aoSair(DBE_TOTAL_VALORES, [this] {
        foca(BB_CONFIRMA_VALORES);
        return true;
    });
}

void TfrmEntradaProduto::montaReplica(QWidget *pai)
{
    P_REPLICA = new QGroupBox(pai);
    P_REPLICA->setObjectName(QStringLiteral("P_REPLICA"));
    auto *v = new QVBoxLayout(P_REPLICA);
    v->addWidget(new QLabel(QStringLiteral("Selecione a Loja para a Replica da Nota Fiscal"), P_REPLICA));
    auto *h = new QHBoxLayout;
    cbLojaReplica = new QComboBox(P_REPLICA);
    cbLojaReplica->setObjectName(QStringLiteral("cbLojaReplica"));
    lblLojaReplica = new QLabel(P_REPLICA);
    lblLojaReplica->setObjectName(QStringLiteral("lblLojaReplica"));
    h->addWidget(cbLojaReplica, 1);
    h->addWidget(lblLojaReplica);
    v->addLayout(h);
    auto *bar = new QHBoxLayout;
    BB_CONFIRMA_REPLICA = new QPushButton(QStringLiteral("&Confirmar"), P_REPLICA);
    BB_CONFIRMA_REPLICA->setObjectName(QStringLiteral("BB_CONFIRMA_REPLICA"));
    BB_CONFIRMA_REPLICA->setAutoDefault(false);
    BB_CANCELA_REPLICA = new QPushButton(QStringLiteral("Cancelar"), P_REPLICA);
    BB_CANCELA_REPLICA->setObjectName(QStringLiteral("BB_CANCELA_REPLICA"));
    BB_CANCELA_REPLICA->setAutoDefault(false);
    semFoco(BB_CANCELA_REPLICA);
    bar->addWidget(BB_CONFIRMA_REPLICA);
    bar->addWidget(BB_CANCELA_REPLICA);
    v->addLayout(bar);
    // Shown only by Replicar, after the combo has been filled with stores.
    P_REPLICA->setVisible(false);
    // The label shows the selected entry's item data, which Replicar sets to the store's ID_LOJA.
    connect(cbLojaReplica, &QComboBox::currentIndexChanged, this, [this] {
        lblLojaReplica->setText(cbLojaReplica->currentData().toString());
    });
    connect(BB_CONFIRMA_REPLICA, &QPushButton::clicked, this, &TfrmEntradaProduto::ConfirmaReplica);
    connect(BB_CANCELA_REPLICA, &QPushButton::clicked, this, &TfrmEntradaProduto::CancelaReplica);
}

// Returns 0 when the header dataset is closed or empty. Callers treat 0 as "no invoice" and refuse
// item work, deletion, finalization and replication.
qint64 TfrmEntradaProduto::notaAtual() const
{
    auto *c = DM->cdsEntradaNF;
    return c->active() && !c->isEmpty() ? c->fieldByName(QStringLiteral("ID_ENTRADA_NF")).asInteger() : 0;
}

// True only when the current row's EXPORTADO, trimmed, is exactly "F". Blank, "N" or any other
// value counts as not finalized.
bool TfrmEntradaProduto::finalizada() const
{
    auto *c = DM->cdsEntradaNF;
    return c->active() && !c->isEmpty() && c->fieldByName(QStringLiteral("EXPORTADO")).asString().trimmed() == QLatin1String("F");
}

// Returns true after showing the finalized-invoice message, so callers return early. Returns false
// silently when changes are allowed.
bool TfrmEntradaProduto::refusaFinalizada()
{
    if (!finalizada())
        return false;
    ui::showMessage(stock::textos::kNotaFinalizada);
    return true;
}

// Decides by the widget's location. Inside the item panel, editing follows the item dataset.
// Inside the values panel, it needs values mode as well as a header edit. Everything else follows
// the header edit.
bool TfrmEntradaProduto::emEdicao(QWidget *w) const
{
    if (P_PRODUTO && P_PRODUTO->isAncestorOf(w))
        return emEdicaoDs(itens());
    if (P_VALORES && P_VALORES->isAncestorOf(w))
        return m_valores && editando();
    return editando();
}

// A pending header edit or a pending item edit both count as unsaved work.
bool TfrmEntradaProduto::registroPendente() const
{
    return editando() || emEdicaoDs(itens());
}

// The base class sets the header buttons first, and this method then adjusts them. For example,
// while browsing invoice 7 with two items, Incluir, Excluir, Alterar, Cobrança and Alt.Valores are
// enabled and Encerrar is not. During an item insert, only Encerrar stays enabled and the header
// bar is disabled.
void TfrmEntradaProduto::GerenciaBotoes()
{
    TfrmCadastroBase::GerenciaBotoes();
    // The base constructor can reach this method before montaItens has created the item buttons.
    if (!BB_INCLUIR)
        return; // still being built
    // Replicar and Finalizar follow whatever enabled state the base class gave to Excluir.
    BB_REPLICAR->setEnabled(BB_EXCLUIR->isEnabled());
    BB_CONCLUIR->setEnabled(BB_EXCLUIR->isEnabled());
    const bool item = emEdicaoDs(itens());
    // Item actions need the header out of editing and an invoice with a key.
    const bool temNota = !editando() && notaAtual() > 0;
    const bool temItens = itens()->active() && !itens()->isEmpty();
    BB_INCLUIR->setEnabled(!item && temNota);
    BB_EXC->setEnabled(BB_INCLUIR->isEnabled() && temItens);
    BB_ALTERAR->setEnabled(BB_EXC->isEnabled());
    BB_CANC->setEnabled(item);
    BB_VALORES->setEnabled(BB_INCLUIR->isEnabled());
    BB_COBRANCA->setEnabled(BB_INCLUIR->isEnabled() && temItens);
    tramel::widgets::setPanelEnabled(P_PRODUTO, item);
    if (item)
        for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR, BB_REPLICAR, BB_CONCLUIR})
            b->setEnabled(false);
    // Values mode locks every bar again after the normal states are computed, so nothing else can
    // be started while the totals are being edited.
    if (m_valores)
        travaBarras(true);
}

// Unlocking does not simply enable everything. It recomputes each button through GerenciaBotoes,
// which itself relocks the bars while m_valores is set.
void TfrmEntradaProduto::travaBarras(bool trava)
{
    if (!trava) {
        GerenciaBotoes();
        return;
    }
    for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_GRAVAR, BB_CANCELAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR, BB_REPLICAR,
                           BB_CONCLUIR, BB_INCLUIR, BB_EXC, BB_CANC, BB_ALTERAR, BB_COBRANCA, BB_VALORES})
        b->setEnabled(false);
}

// Stores are opened before the base load. The item dataset is closed and reopened to reload it,
// and the CFOP and supplier tables are opened so the header lookups can search them.
void TfrmEntradaProduto::AbreDados()
{
    PageControl1->setCurrentWidget(TS_NOTAS);
    AbreTodasLojas();
    TfrmCadastroBase::AbreDados();
    itens()->close();
    itens()->open();
    tramel::dataset::openDeclared(DM->cdsCfop);
    tramel::dataset::openDeclared(DM->cdsFornecedor);
    GerenciaBotoes();
    foca(gridItens);
}

// Each dataset first cancels the row being edited. cancelUpdates then drops changes held in the
// cache that were never applied. Items are handled before the header.
void TfrmEntradaProduto::AoFechar()
{
    // Closing is never refused: what was being typed is dropped.
    for (ClientDataSet *c : {itens(), cds()}) {
        c->cancel();
        if (c->changeCount() > 0)
            c->cancelUpdates();
    }
    DM->cdsEmpresa->close();
}

// Defaults for a new header. EXPORTADO "N" marks it as not finalized, and every total starts at
// Decimal(0, 3), so sums over them do not read nulls.
void TfrmEntradaProduto::ValoresPadrao()
{
    PageControl1->setCurrentWidget(TS_LANCAMENTOS);
    auto *c = cds();
    c->fieldByName(QStringLiteral("TIPO")).setValue(QStringLiteral("50"));
    c->fieldByName(QStringLiteral("MODELO")).setValue(QStringLiteral("55"));
    c->fieldByName(QStringLiteral("SERIE")).setValue(QStringLiteral("1"));
    c->fieldByName(QStringLiteral("EMITENTE")).setValue(QStringLiteral("T"));
    c->fieldByName(QStringLiteral("SITUACAO")).setValue(QStringLiteral("N"));
    c->fieldByName(QStringLiteral("EXPORTADO")).setValue(QStringLiteral("N"));
    for (const char *f : {"VALOR_PRODUTOS", "VALOR_IPI", "VALOR_ICMS", "BASE_CALCULO_ICMS", "ALIQ_ICMS", "VALOR_DESCONTO",
                          "OUTROS_VALORES", "VALOR_ISENT_N_TRIBUTADO", "VALOR_TOTAL"})
        c->fieldByName(QString::fromLatin1(f)).setValue(Decimal(0, 3));
}

// A header already being edited or a finalized invoice can't enter an edit again.
void TfrmEntradaProduto::Alterar()
{
    if (editando() || refusaFinalizada())
        return;
    TfrmCadastroBase::Alterar();
}

void TfrmEntradaProduto::AoAlterar()
{
    PageControl1->setCurrentWidget(TS_LANCAMENTOS);
}

// Deletion needs a loaded invoice that is not finalized and not being edited.
void TfrmEntradaProduto::Excluir()
{
    if (editando() || notaAtual() == 0 || refusaFinalizada())
        return;
    TfrmCadastroBase::Excluir();
}

// The invoice is removed through stock::excluiNota by its key instead of a dataset delete. The
// header is refreshed only on success, and a failure returns false.
bool TfrmEntradaProduto::ExcluiRegistro()
{
    const auto r = stock::excluiNota(TDM::connectionName(), notaAtual());
    if (!r.ok)
        return false;
    cds()->refresh();
    return true;
}

// CNPJ and INSC receive only the digits of the copied display fields, cut to 14, so
// "12.345.678/0001-90" becomes "12345678000190". The duplicate check passes 0 as the key to
// exclude for a new invoice and the current key when editing. A duplicate cancels the whole header
// but still lets focus leave.
bool TfrmEntradaProduto::saiFornecedor()
{
    auto *c = cds();
    c->fieldByName(QStringLiteral("CNPJ")).setValue(soDigitos(c->fieldByName(QStringLiteral("CNPJ_1")).asString()).left(14));
    c->fieldByName(QStringLiteral("INSC")).setValue(soDigitos(c->fieldByName(QStringLiteral("INS_EST")).asString()).left(14));
    c->fieldByName(QStringLiteral("UF")).setValue(c->fieldByName(QStringLiteral("UF_1")).asString());
    QString erro;
    const bool dup = stock::notaDuplicada(TDM::connectionName(), c->fieldByName(QStringLiteral("NUM_NOTA")).asString(),
                                          c->fieldByName(QStringLiteral("ID_FORNECEDOR")).asInteger(),
                                          c->fieldByName(QStringLiteral("ID_LOJA")).asInteger(),
                                          c->state() == ClientDataSet::State::Insert ? 0 : notaAtual(), &erro);
    // A failed query shows its error and keeps focus on the supplier field, without deciding
    // whether the invoice is a duplicate.
    if (!erro.isEmpty()) {
        ui::showError(erro);
        return false;
    }
    if (dup) {
        ui::showMessage(stock::textos::kNotaDuplicada);
        Cancelar();
        return true;
    }
    foca(DBE_EMITENTE);
    return true;
}

// Only "P" or "T", after trimming, is accepted. ValidaGravacao reuses this check before saving.
bool TfrmEntradaProduto::saiEmitente()
{
    const QString e = cds()->fieldByName(QStringLiteral("EMITENTE")).asString().trimmed();
    if (e != QLatin1String("P") && e != QLatin1String("T")) {
        ui::showMessage(QStringLiteral("Informe \"P - Proprio \" ou \"T - Terceiros \""));
        return false;
    }
    return true;
}

// Only "N" or "S" is accepted. The rest of this method runs only when focus is leaving
// DBE_SITUACAO.
bool TfrmEntradaProduto::saiSituacao()
{
    auto *c = cds();
    const QString s = c->fieldByName(QStringLiteral("SITUACAO")).asString().trimmed();
    if (s != QLatin1String("N") && s != QLatin1String("S")) {
        ui::showMessage(QStringLiteral("Informe \"N - Normal \" ou \"S - Cancelada\""));
        return false;
    }
    // When the check runs for any other reason, such as a save's validation, only the value check
    // applies and the save goes on.
    if (campoSaindo() != DBE_SITUACAO)
        return true; // checked by a save: the save goes on
    if (c->fieldByName(QStringLiteral("SERIE")).asString().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Campo   Série  Não pode ser Nulo"));
        foca(DBE_SERIE);
        return false;
    }
    if (c->fieldByName(QStringLiteral("MODELO")).asString().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Campo   Modelo   Não pode ser Nulo"));
        foca(DBE_MODELO);
        return false;
    }
    // Answering No still returns true: the header stays in edit and focus may leave.
    if (ui::messageBox(QStringLiteral("Confirma Informações?"), QStringLiteral("Atenção!!!!"), ui::Icon::Question,
                       ui::Buttons::YesNo)
        == ui::Answer::Yes) {
        // The save is deferred to the event loop so it runs after the focus-exit handling ends.
        // Only a successful save goes on to start the first item.
        QTimer::singleShot(0, this, [this] {
            if (Salvar())
                IncluirItem();
        });
    }
    return true;
}

// exige switches to the entry tab, shows the message, focuses the field and returns false. The ||
// chain stops at the first missing field, in this order: store, number, supplier, receipt date,
// series, model.
bool TfrmEntradaProduto::ValidaGravacao()
{
    auto *c = cds();
    auto exige = [this](bool falta, const QString &m, QWidget *w) {
        if (!falta)
            return true;
        PageControl1->setCurrentWidget(TS_LANCAMENTOS);
        ui::showMessage(m);
        foca(w);
        return false;
    };
    if (!exige(vazio(c, "ID_LOJA"), QStringLiteral("Informe a Loja de Entrada."), cbLoja)
        || !exige(c->fieldByName(QStringLiteral("NUM_NOTA")).asString().trimmed().isEmpty(),
                  QStringLiteral("Informe o Nº da Nota."), DBE_NUM_NOTA)
        || !exige(vazio(c, "ID_FORNECEDOR"), QStringLiteral("Informe o Fornecedor."), DBE_FORNECEDOR)
        || !exige(vazio(c, "DATA_REC"), QStringLiteral("Informe a Data de Recebimento."), DBE_DATA_REC)
        || !exige(c->fieldByName(QStringLiteral("SERIE")).asString().trimmed().isEmpty(),
                  QStringLiteral("Campo   Série  Não pode ser Nulo"), DBE_SERIE)
        || !exige(c->fieldByName(QStringLiteral("MODELO")).asString().trimmed().isEmpty(),
                  QStringLiteral("Campo   Modelo   Não pode ser Nulo"), DBE_MODELO))
        return false;
    if (!saiEmitente())
        return false;
    const bool novo = c->state() == ClientDataSet::State::Insert;
    // The same duplicate rule as saiFornecedor, checked again at save time because the number or
    // store may have changed after the supplier was chosen.
    if (stock::notaDuplicada(TDM::connectionName(), c->fieldByName(QStringLiteral("NUM_NOTA")).asString(),
                             c->fieldByName(QStringLiteral("ID_FORNECEDOR")).asInteger(),
                             c->fieldByName(QStringLiteral("ID_LOJA")).asInteger(), novo ? 0 : notaAtual())) {
        ui::showMessage(stock::textos::kNotaDuplicada);
        return false;
    }
    // Saving an edit to an existing invoice resets EXPORTADO to "N", which clears the finalized
    // state.
    if (!novo)
        c->fieldByName(QStringLiteral("EXPORTADO")).setValue(QStringLiteral("N"));
    return true;
}

void TfrmEntradaProduto::AposGravar(bool novo)
{
    Q_UNUSED(novo);
    PageControl1->setCurrentWidget(TS_LANCAMENTOS);
}

// Searches the loaded invoices by store, number, supplier and receipt date.
void TfrmEntradaProduto::ExecutaPesquisa()
{
    Pesquisa(DM->cdsEntradaNF,
             {QStringLiteral("R_SOCIAL_LOJA"), QStringLiteral("NUM_NOTA"), QStringLiteral("NOME"), QStringLiteral("DATA_REC")},
             {QStringLiteral("Loja"), QStringLiteral("Nº Nota"), QStringLiteral("Fornecdor"), QStringLiteral("Data Rec")},
             {0, 0, 0, 0}, {}, {}, {}, {}, QStringLiteral("Entrada Produto"), {});
}

// --- items ---

void TfrmEntradaProduto::IncluirItem()
{
    // The operation flag is set and the code editor cleared before any guard, so even a refused
    // call leaves both changed. The guards then require no pending edit, a loaded invoice and a
    // not-finalized invoice. SalvarItem calls this again after each new item, which chains one
    // item after another.
    Tp_Operacao = QStringLiteral("Insert");
    DBE_CODIGO->clear();
    if (editando() || emEdicaoDs(itens()))
        return;
    if (notaAtual() == 0) {
        ui::showMessage(QStringLiteral("Não Existe Notas Cadastradas para este Lançamento."));
        return;
    }
    if (refusaFinalizada())
        return;
    pnlUltimoProduto->setVisible(true);
    auto *n = cds();
    auto *i = itens();
    // The item dataset is opened if it is closed, and a failure to open or append ends the insert
    // quietly.
    if (!i->active() && !i->open())
        return;
    if (!i->append())
        return;
    // Each new item copies the invoice's key, supplier, CNPJ, model, series and number. The
    // header's CFOP goes into CFOP_NOTA, and TIPO is set to "54".
    for (const char *f : {"ID_ENTRADA_NF", "ID_FORNECEDOR", "CNPJ", "MODELO", "SERIE", "NUM_NOTA"})
        i->fieldByName(QString::fromLatin1(f)).setValue(n->fieldByName(QString::fromLatin1(f)).value());
    i->fieldByName(QStringLiteral("CFOP_NOTA")).setValue(n->fieldByName(QStringLiteral("CFOP")).value());
    i->fieldByName(QStringLiteral("TIPO")).setValue(QStringLiteral("54"));
    GerenciaBotoes();
    PageControl1->setCurrentWidget(TS_LANCAMENTOS);
    foca(DBE_CODIGO);
}

// The typed code goes to stock::localizaProduto first. If it isn't found, the product search
// opens, and a confirmed, non-empty result is built from cdsProduto's current row. If the search
// is cancelled, the method returns false and focus stays.
bool TfrmEntradaProduto::saiCodigo()
{
    auto *i = itens();
    const QString codigo = DBE_CODIGO->text().trimmed();
    std::optional<stock::ProdutoEntrada> p = stock::localizaProduto(TDM::connectionName(), codigo);
    if (!p) {
        AvisoAtencao(QStringLiteral("Código Não Encontrado"));
        tramel::dataset::openDeclared(DM->cdsProduto);
        if (Pesquisa(DM->cdsProduto, {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"), QStringLiteral("CD_BARRA")},
                     {}, {0, 0, 0}, {}, {}, {}, {}, QStringLiteral("Produto"), QStringLiteral("Produto"))
            && !DM->cdsProduto->isEmpty()) {
            auto *c = DM->cdsProduto;
            p = stock::ProdutoEntrada{c->fieldByName(QStringLiteral("ID_PRODUTO")).asInteger(),
                                      c->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).asInteger(),
                                      c->fieldByName(QStringLiteral("CODIGO")).asString(),
                                      c->fieldByName(QStringLiteral("DESCRICAO")).asString(),
                                      c->fieldByName(QStringLiteral("UNIDADE")).asString(),
                                      c->fieldByName(QStringLiteral("REFERENCIA")).asString()};
        }
        if (!p)
            return false;
    }
    i->fieldByName(QStringLiteral("ID_PRODUTO")).setValue(p->numero);
    i->fieldByName(QStringLiteral("ID_GRUPO_PRODUTO")).setValue(p->grupo);
    i->fieldByName(QStringLiteral("DESCRICAO")).setValue(p->descricao);
    i->fieldByName(QStringLiteral("CODIGO")).setValue(p->codigo);
    i->fieldByName(QStringLiteral("UNIDADE")).setValue(p->unidade);
    // CODIGO_PRODUTO keeps at most 14 characters of the reference, while the editor shows the full
    // reference.
    i->fieldByName(QStringLiteral("CODIGO_PRODUTO")).setValue(p->referencia.left(14));
    DBE_CODIGO->setText(p->referencia);
    // Only a new item with no ITEM yet gets the next number from stock::proximoItem, so revisiting
    // the code field doesn't renumber it.
    if (i->state() == ClientDataSet::State::Insert && vazio(i, "ITEM"))
        i->fieldByName(QStringLiteral("ITEM")).setValue(stock::proximoItem(TDM::connectionName(), notaAtual()));
    lblUltimoProduto->setText(p->descricao);
    foca(DBE_CST);
    return true;
}

// An empty or unknown CST opens the search over cdsCST. The chosen COD_CST is written to the item,
// and DBE_CST is refreshed to show it. Cancelling the search keeps focus on the field.
bool TfrmEntradaProduto::saiCst()
{
    const QString cst = itens()->fieldByName(QStringLiteral("CST")).asString().trimmed();
    auto *c = DM->cdsCST;
    tramel::dataset::openDeclared(c);
    if (!cst.isEmpty() && c->locate(QStringLiteral("COD_CST"), cst))
        return true;
    AvisoAtencao(QStringLiteral("CST Não Encontrado"));
    if (Pesquisa(c, {QStringLiteral("DESC_CST")}, {QStringLiteral("Descrição")}, {0}, {}, {}, {}, {},
                 QStringLiteral("CST"), {})
        && !c->isEmpty()) {
        itens()->fieldByName(QStringLiteral("CST")).setValue(c->fieldByName(QStringLiteral("COD_CST")).value());
        DBE_CST->refresh();
        foca(DBE_QUANT);
        return true;
    }
    return false;
}

// Does nothing while the quantity is null. A null unit value or rate is read as a default Decimal.
// The item total, the ICMS base and the IPI value all come from stock helpers.
void TfrmEntradaProduto::calculaItem()
{
    auto *i = itens();
    if (vazio(i, "QUANTIDADE"))
        return;
    const Decimal q = dec(i, "QUANTIDADE");
    const Decimal u = dec(i, "VALOR_UNI");
    i->fieldByName(QStringLiteral("VALOR_TOTAL")).setValue(stock::totalItem(q, u));
    i->fieldByName(QStringLiteral("BASE_CALC_ICMS")).setValue(stock::valorAliquota(q, u, dec(i, "ALIQ_ICMS")));
    i->fieldByName(QStringLiteral("VALOR_IPI")).setValue(stock::valorAliquota(q, u, dec(i, "ALIQ_IPI")));
}

// A blank discount becomes zero. The save is deferred to the event loop so it runs after the focus
// change completes.
bool TfrmEntradaProduto::saiDesconto()
{
    if (vazio(itens(), "VALOR_DESC"))
        itens()->fieldByName(QStringLiteral("VALOR_DESC")).setValue(Decimal(0, 3));
    QTimer::singleShot(0, this, [this] { SalvarItem(); });
    return true;
}

// updateRecord pushes the editors' text into the fields before anything is checked. A refused
// confirmation discards the item through EncerrarItem. Missing product, unit value or quantity,
// including a zero quantity, keeps the item in edit and focuses the field to fix.
bool TfrmEntradaProduto::SalvarItem()
{
    auto *i = itens();
    if (!emEdicaoDs(i) || !tramel::widgets::FieldLink::updateRecord(i))
        return false;
    const bool novo = i->state() == ClientDataSet::State::Insert;
    if (novo) {
        if (!ui::confirm(QStringLiteral("Deseja Salvar este Registro?"))) {
            ui::showMessage(QStringLiteral("Registro não salvo"));
            EncerrarItem();
            return false;
        }
    } else if (!ui::confirm(QStringLiteral("Confirma Alteração deste Registro?"))) {
        ui::showMessage(QStringLiteral("Registro não salvo"));
        EncerrarItem();
        return false;
    }
    if (vazio(i, "ID_PRODUTO")) {
        AvisoAtencao(QStringLiteral("Código Não Encontrado"));
        foca(DBE_CODIGO);
        return false;
    }
    if (vazio(i, "VALOR_UNI")) {
        ui::showMessage(QStringLiteral("Informe o Valor Unitário"));
        foca(DBE_VL_UNIT);
        return false;
    }
    if (vazio(i, "QUANTIDADE") || dec(i, "QUANTIDADE").isZero()) {
        ui::showMessage(QStringLiteral("Campo \"Quant.\" não pode ser Vazio "));
        foca(DBE_QUANT);
        return false;
    }
    // Blank rates and a blank discount become zero before the final recalculation, so the stock
    // helpers never get nulls from them.
    for (const char *f : {"ALIQ_ICMS", "ALIQ_IPI", "VALOR_DESC"})
        if (vazio(i, f))
            i->fieldByName(QString::fromLatin1(f)).setValue(Decimal(0, 3));
    calculaItem();
    if (novo) {
        // A new item gets its key from DM->NovaChave, and a result of zero or less stops the save.
        // ITEM is filled here when saiCodigo did not already set it.
        const qint64 chave = DM->NovaChave(QStringLiteral("TB_ITEM_ENTRADA_NF"), QStringLiteral("ID_ITEM_ENTRADA_NF"));
        if (chave <= 0) {
            ui::showMessage(textos::kFalhaGravar);
            return false;
        }
        i->fieldByName(QStringLiteral("ID_ITEM_ENTRADA_NF")).setValue(chave);
        if (vazio(i, "ITEM"))
            i->fieldByName(QStringLiteral("ITEM")).setValue(stock::proximoItem(TDM::connectionName(), notaAtual()));
    }
    // The ICMS rate and the item key are read before post and apply, so they are still available
    // to the totals and to the relocate after the refresh below.
    const Decimal aliquota = dec(i, "ALIQ_ICMS");
    const qint64 chaveItem = i->fieldByName(QStringLiteral("ID_ITEM_ENTRADA_NF")).asInteger();
    if (!i->post())
        return false;
    // A positive result from applyUpdates(0) is treated as a failure. The row goes back into edit
    // so it can be corrected or closed with Encerrar.
    if (i->applyUpdates(0) > 0) {
        // The item stays pending, in edit, for a correction or "Encerrar".
        i->edit();
        ui::showMessage(tramel::dataset::mensagemDeFalha(i->applyErrors(), textos::kFalhaGravar));
        GerenciaBotoes();
        return false;
    }
    DBE_CODIGO->clear();
    // The invoice totals are recalculated on the server with this item's ICMS rate, then the
    // header is refreshed to show them, and the cursor returns to the saved item.
    stock::recalculaTotais(TDM::connectionName(), notaAtual(), aliquota);
    cds()->refresh();
    i->locate(QStringLiteral("ID_ITEM_ENTRADA_NF"), chaveItem);
    GerenciaBotoes();
    // After a new item another insert starts at once. After an edit, the item panel closes.
    if (novo)
        IncluirItem();
    else
        EncerrarItem();
    return true;
}

// Uses the ICMS rate of the current item row, or a default Decimal when there are no items, and
// then refreshes the header to show the new totals.
void TfrmEntradaProduto::recalcula()
{
    if (notaAtual() == 0)
        return;
    const Decimal aliquota = itens()->active() && !itens()->isEmpty() ? dec(itens(), "ALIQ_ICMS") : Decimal();
    stock::recalculaTotais(TDM::connectionName(), notaAtual(), aliquota);
    cds()->refresh();
}

void TfrmEntradaProduto::AlterarItem()
{
    // Editing an item needs no pending edit, at least one item, and an invoice that is not
    // finalized.
    if (editando() || emEdicaoDs(itens()) || !itens()->active() || itens()->isEmpty() || refusaFinalizada())
        return;
    Tp_Operacao = QStringLiteral("Edit");
    if (!itens()->edit())
        return;
    // The unbound code editor is loaded with the stored reference so leaving it resolves the same
    // product again.
    DBE_CODIGO->setText(itens()->fieldByName(QStringLiteral("CODIGO_PRODUTO")).asString());
    GerenciaBotoes();
    PageControl1->setCurrentWidget(TS_LANCAMENTOS);
    foca(DBE_CODIGO);
}

void TfrmEntradaProduto::ExcluirItem()
{
    auto *i = itens();
    if (editando() || emEdicaoDs(i) || !i->active() || i->isEmpty() || refusaFinalizada())
        return;
    if (!ui::confirm(QStringLiteral("Deseja Realmente Excluir. S/N ?"))) {
        ui::showMessage(QStringLiteral("Registro não Excluído"));
        return;
    }
    // A failed delete or a failed apply is rolled back with cancelUpdates, so the item reappears.
    // The invoice totals are recalculated only after a successful delete.
    if (!i->del() || i->applyUpdates(0) > 0) {
        // Nothing was deleted: the item is back in the list.
        i->cancelUpdates();
        ui::showMessage(tramel::dataset::mensagemDeFalha(i->applyErrors(), textos::kFalhaGravar));
        GerenciaBotoes();
        return;
    }
    recalcula();
    GerenciaBotoes();
}

void TfrmEntradaProduto::EncerrarItem()
{
    // Discards the current item edit and any unapplied cached changes, then recomputes the totals.
    // SalvarItem also calls this after saving an edited item.
    pnlUltimoProduto->setVisible(false);
    auto *i = itens();
    i->cancel();
    if (i->changeCount() > 0)
        i->cancelUpdates();
    recalcula();
    GerenciaBotoes();
    foca(gridItens);
}

void TfrmEntradaProduto::Cobranca()
{
    refusaFinalizada();
}

// --- values panel ---

void TfrmEntradaProduto::AlteraValores()
{
    if (editando() || notaAtual() == 0 || refusaFinalizada())
        return;
    // Values mode puts the header in edit and locks every bar. m_valores is read by emEdicao,
    // GerenciaBotoes, eventFilter and ConfirmaValores, and stays set until ConfirmaValores
    // succeeds or CancelaValores runs.
    m_valores = true;
    P_VALORES->setVisible(true);
    Tipo = QStringLiteral("Edit");
    cds()->edit();
    travaBarras(true);
    foca(DBE_ISENTO);
}

bool TfrmEntradaProduto::eventFilter(QObject *o, QEvent *e)
{
    // Entering the total field in values mode sets VALOR_TOTAL to products + IPI + other values +
    // exempt − discount. For example, 1000 + 50 + 10 + 0 − 20 gives 1040. Every event still goes
    // on to the base filter.
    if (o == DBE_TOTAL_VALORES && e->type() == QEvent::FocusIn && m_valores && editando()) {
        auto *c = cds();
        c->fieldByName(QStringLiteral("VALOR_TOTAL"))
            .setValue(dec(c, "VALOR_PRODUTOS") + dec(c, "VALOR_IPI") + dec(c, "OUTROS_VALORES")
                      + dec(c, "VALOR_ISENT_N_TRIBUTADO") - dec(c, "VALOR_DESCONTO"));
    }
    return TfrmCadastroBase::eventFilter(o, e);
}

void TfrmEntradaProduto::ConfirmaValores()
{
    auto *c = cds();
    if (!m_valores)
        return;
    // updateRecord, post and apply must all succeed. On any failure the row returns to edit if it
    // is browsing again, and values mode stays on so the user can fix it or cancel.
    if (!tramel::widgets::FieldLink::updateRecord(c) || !c->post() || c->applyUpdates(0) > 0) {
        if (c->state() == ClientDataSet::State::Browse)
            c->edit();
        ui::showMessage(tramel::dataset::mensagemDeFalha(c->applyErrors(), textos::kFalhaGravar));
        return;
    }
    // On success the mode is cleared and the panel hidden before recalcula rewrites the totals
    // through stock::recalculaTotais and refreshes the header.
    m_valores = false;
    P_VALORES->setVisible(false);
    recalcula();
    travaBarras(false);
}

void TfrmEntradaProduto::CancelaValores()
{
    // m_valores is cleared before Cancelar, so a GerenciaBotoes run during the cancel doesn't lock
    // the bars again.
    m_valores = false;
    P_VALORES->setVisible(false);
    Cancelar();
    travaBarras(false);
}

// --- finalization and replica ---

void TfrmEntradaProduto::Finalizar()
{
    // Finalizing needs a loaded invoice that is not finalized and has no pending header or item
    // edit.
    if (editando() || emEdicaoDs(itens()) || notaAtual() == 0 || refusaFinalizada())
        return;
    if (!ui::confirm(QStringLiteral("Deseja Relamente Finalizar Laçamentos Para Este Registro?")))
        return;
    // The header is refreshed whatever the result, so the grid and finalizada() read EXPORTADO as
    // the server now holds it. A failure shows the message returned by stock::finaliza.
    const auto r = stock::finaliza(TDM::connectionName(), notaAtual());
    cds()->refresh();
    if (!r.ok) {
        ui::showMessage(r.mensagem);
        GerenciaBotoes();
        return;
    }
    GerenciaBotoes();
    ui::showMessage(QStringLiteral("Registro Finalizado Com Sucesso"));
}

void TfrmEntradaProduto::Replicar()
{
    // Unlike the other actions, replication is allowed only for a finalized invoice.
    if (editando() || notaAtual() == 0 || !finalizada())
        return;
    if (!ui::confirm(QStringLiteral("Nota Já Finalizada, Deseja Realmente Replicar Esta Nota?")))
        return;
    // The combo is rebuilt on each call from cdsEmpresa, which is opened first if it is closed.
    // Each entry's text is R_SOCIAL and its data is ID_LOJA.
    cbLojaReplica->clear();
    auto *l = DM->cdsEmpresa;
    if (!l->active())
        AbreTodasLojas();
    for (int r = 0; r < l->recordCount(); ++r)
        cbLojaReplica->addItem(l->rowDisplayText(r, l->findField(QStringLiteral("R_SOCIAL"))->index()),
                               l->rowValue(r, l->findField(QStringLiteral("ID_LOJA"))->index()));
    P_REPLICA->setVisible(true);
    cbLojaReplica->setFocus();
}

void TfrmEntradaProduto::ConfirmaReplica()
{
    // The index is -1 when no store is selected, and then nothing happens.
    const int i = cbLojaReplica->currentIndex();
    if (i < 0)
        return;
    const qint64 loja = cbLojaReplica->itemData(i).toLongLong();
    ui::showMessage(QStringLiteral("Replica Para a Loja ") + QString::number(loja) + QLatin1Char(' ')
                    + cbLojaReplica->itemText(i));
    if (!ui::confirm(QStringLiteral("Deseja Realmete Replicar Nota?"))) {
        ui::showMessage(QStringLiteral("Replica Cancelada."));
        P_REPLICA->setVisible(false);
        return;
    }
    // On failure the message is shown and the panel stays open so another store can be chosen.
    const auto r = stock::replica(TDM::connectionName(), notaAtual(), loja);
    if (!r.ok) {
        ui::showMessage(r.mensagem);
        return;
    }
    // The current key is kept before the refresh so the cursor can go back to the same invoice
    // afterwards.
    const qint64 atual = notaAtual();
    cds()->refresh();
    cds()->locate(QStringLiteral("ID_ENTRADA_NF"), atual);
    ui::showMessage(QStringLiteral("Nota Replicada Com Sucesso!"));
    P_REPLICA->setVisible(false);
}

void TfrmEntradaProduto::CancelaReplica()
{
    P_REPLICA->setVisible(false);
}
