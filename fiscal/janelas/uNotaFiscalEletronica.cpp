/*
 * Runs the electronic invoice (NF-e) window. It lists saved notes from TB_NOTA_FISCAL in blocks,
 * loads the selected note's header, transport, additional information and items into widgets, and
 * writes changes through the fiscal functions incluirNota, alterarNota, gerarItens and the item
 * adjusters. Each transmission action (sign and send, query, reprint, cancel, correction letter,
 * voiding of numbers, validation) reads the NF-e settings file through TfrmConfiguraArquivoNFe's
 * static locations, builds a component and web service, and reports into the read-only tabs. The
 * state these share is m_idNota, which every reload and button rule keys on, and m_ocupado, which
 * an Ocupado guard holds during a transmission. After each write the list is read again and the
 * note reselected, so the grid, fields and totals follow the database.
 */
#include "fiscal/janelas/uNotaFiscalEletronica.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "fiscal/janelas/uConfiguraArquivoNFe.h"
#include "platform/nfe/Xml.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/danfe/Danfe.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "fiscal/janelas/uStatus.h"
#include "fiscal/TransmissaoNFe.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/nfe/Segredos.h"
#include "platform/text/Documents.h"
#include "platform/ui/Messages.h"

#include <QAbstractSpinBox>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTreeWidget>
#include <functional>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace tramel;
using namespace tramel::fiscal;
namespace ui = tramel::ui;

namespace {

// Banner that opens the not-found warnings of saiOrcamento and saiCliente, which follow it with a
// line of 37 spaces.
const QString kAtencao4 = QStringLiteral("          A T E N Ç Ã O  !!!!!!!!!   ");

// Runs one prepared statement with positional binds and returns it without checking exec. A failed
// query stays inactive, so a caller's next() returns false and the caller behaves as if there were
// no rows. HighPrecision returns numeric columns as strings, which moeda and Decimal parse without
// passing through double.
QSqlQuery consulta(QSqlDatabase db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    q.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    q.exec();
    return q;
}

// Formats a money value for the grids and totals. The text is parsed as a Decimal, rescaled to two
// places, and its point is turned into a comma, so "12.5" becomes "12,50". Null, empty or
// unparsable values show "0,00" and do not fail.
QString moeda(const QVariant &v)
{
    bool ok = false;
    const Decimal d = Decimal::fromString(v.toString().trimmed(), &ok);
    if (!ok) return QStringLiteral("0,00");
    QString s = d.rescaled(2).toString();
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

// Creates a named line edit on pai. Read-only ones are filled by code from the database or from a
// search, not typed by the user.
QLineEdit *campo(QWidget *pai, const char *nome, bool soLeitura = false)
{
    auto *e = new QLineEdit(pai);
    e->setObjectName(QLatin1String(nome));
    e->setReadOnly(soLeitura);
    return e;
}

QPushButton *botao(QWidget *pai, const char *nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

// Creates a right-aligned total label that starts at "0,00", the same text limparCampos writes
// back.
QLabel *total(QWidget *pai, const char *nome)
{
    auto *l = new QLabel(QStringLiteral("0,00"), pai);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

} // namespace

// Builds the widgets, fills both combos, then reads the first block of notes and selects the top
// one. The window therefore opens on the newest note when there is any.
TfrmNotaFiscalEletronica::TfrmNotaFiscalEletronica(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNotaFiscalEletronica"));
    setWindowTitle(QStringLiteral("Nota Fiscal Eletrônica - NF-e"));
    resize(895, 694);
    montarTela();
    // Stores and payment plans.
    QSqlQuery l = consulta(db(), QStringLiteral("SELECT ID_LOJA, R_SOCIAL FROM TB_LOJAS ORDER BY R_SOCIAL"));
    // Each store's id travels as item data. carregarNota matches it with findData and daTela reads
    // it back as idLoja. Index -1 leaves no store chosen until a note or the user sets one.
    while (l.next())
        cbEmpresa->addItem(l.value(1).toString().trimmed(), l.value(0));
    cbEmpresa->setCurrentIndex(-1);
    QSqlQuery p = consulta(db(), QStringLiteral("SELECT ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO FROM TB_PLANO_PAGAMENTO "
                                                "ORDER BY DESCRICAO_PAGAMENTO"));
    while (p.next())
        cbFormaPagamento->addItem(p.value(1).toString().trimmed(), p.value(0));
    cbFormaPagamento->setCurrentIndex(-1);
    carregarNotas();
    // carregarNotas fills only the first block. The top row's column 0 carries the note id in
    // Qt::UserRole, as lerMaisNotas stores it.
    if (grdNotas->rowCount() > 0)
        selecionarNota(grdNotas->item(0, 0)->data(Qt::UserRole).toLongLong());
    // Runs whether or not a note was selected, so the buttons match what is loaded.
    GerenciaBotoes();
}

QSqlDatabase TfrmNotaFiscalEletronica::db() const
{
    // Every query of the window runs on the data module's named connection.
    return QSqlDatabase::database(TDM::connectionName());
}

void TfrmNotaFiscalEletronica::montarTela()
{
    auto *raiz = new QVBoxLayout(this);
    auto *cab = new QHBoxLayout;
    auto *titulo = new QLabel(QStringLiteral("NF-e Nota Fiscal Eletrônica"), this);
    titulo->setObjectName(QStringLiteral("lblTitulo"));
    auto *versao = new QLabel(QStringLiteral("Versão 4.0"), this);
    versao->setObjectName(QStringLiteral("lblVersao"));
    cab->addWidget(titulo);
    cab->addStretch();
    cab->addWidget(versao);
    raiz->addLayout(cab);

    // Tab order matters. Code reaches Transporte as widget(2) and Informações Adicionais as
    // widget(3), and salvar and gerarItens jump to index 1, the list of issued notes.
    pgcNota = new QTabWidget(this);
    pgcNota->setObjectName(QStringLiteral("pgcNota"));
    raiz->addWidget(pgcNota, 2);

    // Corpo da Nota
    auto *corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("tsCorpoNota"));
    auto *g = new QGridLayout(corpo);
    int linha = 0, col = 0;
    auto poe = [&](const QString &rotulo, QWidget *w, int span = 1) {
        if (col + span > 6) {
            ++linha;
            col = 0;
        }
        g->addWidget(new QLabel(rotulo, corpo), linha * 2, col);
        g->addWidget(w, linha * 2 + 1, col, 1, span);
        col += span;
    };
    edtNrNota = campo(corpo, "edtNrNota", true);
    edtSerie = campo(corpo, "edtSerie");
    cbEmpresa = new QComboBox(corpo);
    cbEmpresa->setObjectName(QStringLiteral("cbEmpresa"));
    edtOrcamento = campo(corpo, "edtOrcamento");
    edtCodCliente = campo(corpo, "edtCodCliente");
    edtNomeCliente = campo(corpo, "edtNomeCliente", true);
    dtEmissao = new QDateEdit(corpo);
    dtEmissao->setObjectName(QStringLiteral("dtEmissao"));
    dtEmissao->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtSaida = new QDateEdit(corpo);
    dtSaida->setObjectName(QStringLiteral("dtSaida"));
    dtSaida->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edtEndereco = campo(corpo, "edtEndereco", true);
    edtNumero = campo(corpo, "edtNumero", true);
    edtBairro = campo(corpo, "edtBairro", true);
    edtCidade = campo(corpo, "edtCidade", true);
    edtUF = campo(corpo, "edtUF", true);
    edtCodMunicipio = campo(corpo, "edtCodMunicipio", true);
    edtCep = campo(corpo, "edtCep", true);
    edtCnpjCpf = campo(corpo, "edtCnpjCpf", true);
    edtRgIe = campo(corpo, "edtRgIe", true);
    edtCfop = campo(corpo, "edtCfop");
    edtNaturezaOperacao = campo(corpo, "edtNaturezaOperacao", true);
    edtQtVolumes = campo(corpo, "edtQtVolumes");
    edtEspecie = campo(corpo, "edtEspecie");
    cbFormaPagamento = new QComboBox(corpo);
    cbFormaPagamento->setObjectName(QStringLiteral("cbFormaPagamento"));
    edtSituacao = campo(corpo, "edtSituacao", true);
    edtChave = campo(corpo, "edtChave", true);
    edtProtocolo = campo(corpo, "edtProtocolo", true);
    edtRecibo = campo(corpo, "edtRecibo", true);
    edtDataAutorizacao = campo(corpo, "edtDataAutorizacao", true);
    poe(QStringLiteral("Nº Nota Fiscal"), edtNrNota);
    poe(QStringLiteral("Serie"), edtSerie);
    poe(QStringLiteral("Nome Empresa:"), cbEmpresa, 4);
    poe(QStringLiteral("Orçamto"), edtOrcamento);
    poe(QStringLiteral("Cód.Cliente"), edtCodCliente);
    poe(QStringLiteral("Nome Cliente"), edtNomeCliente, 2);
    poe(QStringLiteral("Data Emissão"), dtEmissao);
    poe(QStringLiteral("Data Saída"), dtSaida);
    poe(QStringLiteral("Endereço"), edtEndereco, 3);
    poe(QStringLiteral("Numero"), edtNumero);
    poe(QStringLiteral("Bairro"), edtBairro, 2);
    poe(QStringLiteral("Cidade"), edtCidade, 2);
    poe(QStringLiteral("UF"), edtUF);
    poe(QStringLiteral("Cód. Município"), edtCodMunicipio);
    poe(QStringLiteral("Cep"), edtCep);
    poe(QStringLiteral("CPF/CNPJ"), edtCnpjCpf);
    poe(QStringLiteral("RG/Insc.Est"), edtRgIe);
    poe(QStringLiteral("CFOP"), edtCfop);
    poe(QStringLiteral("Natureza Operação"), edtNaturezaOperacao, 3);
    poe(QStringLiteral("Quant.Volumes"), edtQtVolumes);
    poe(QStringLiteral("Especie"), edtEspecie);
    poe(QStringLiteral("Forma Pagamento"), cbFormaPagamento, 2);
    poe(QStringLiteral("Situação da Nf-e"), edtSituacao, 2);
    poe(QStringLiteral("Chave Nf-e"), edtChave, 4);
    poe(QStringLiteral("Protocolo de Autorização Nf-e"), edtProtocolo, 2);
    poe(QStringLiteral("Recibo"), edtRecibo, 2);
    poe(QStringLiteral("Data Autorização"), edtDataAutorizacao, 2);
    // A titled box with two radio buttons side by side.
    const auto doisRadios = [corpo](const QString &titulo, const QString &nome, QRadioButton **a, const QString &textoA,
                                    const QString &nomeA, QRadioButton **b, const QString &textoB,
                                    const QString &nomeB) {
        auto *box = new QGroupBox(titulo, corpo);
        box->setObjectName(nome);
        auto *l = new QHBoxLayout(box);
        *a = new QRadioButton(textoA, box);
        (*a)->setObjectName(nomeA);
        *b = new QRadioButton(textoB, box);
        (*b)->setObjectName(nomeB);
        l->addWidget(*a);
        l->addWidget(*b);
        return box;
    };
    QGroupBox *fin = doisRadios(QStringLiteral("Finalidade"), QStringLiteral("rgFinalidade"), &rbNormal,
                                QStringLiteral("Normal"), QStringLiteral("rbNormal"), &rbDevolucao,
                                QStringLiteral("Devolução"), QStringLiteral("rbDevolucao"));
    rbNormal->setChecked(true);
    QGroupBox *tipo = doisRadios(QStringLiteral("Tipo Emissão"), QStringLiteral("rgTipoEmissao"), &rbEntrada,
                                 QStringLiteral("0 - Entrada"), QStringLiteral("rbEntrada"), &rbSaida,
                                 QStringLiteral("1 - Saída"), QStringLiteral("rbSaida"));
    rbSaida->setChecked(true);
    // The two radio groups go below every field row, each taking half of the six columns.
    ++linha;
    g->addWidget(fin, linha * 2 + 2, 0, 1, 3);
    g->addWidget(tipo, linha * 2 + 2, 3, 1, 3);
    pgcNota->addTab(corpo, QStringLiteral("Corpo da Nota"));

    // Notas Emitidas
    grdNotas = new QTableWidget(this);
    grdNotas->setObjectName(QStringLiteral("grdNotas"));
    const QStringList colunasNotas = {QStringLiteral("DT_EMISSAO"), QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("N_SERIE"),
                                      QStringLiteral("R_SOCIAL"), QStringLiteral("VL_TOTAL_PRODUTO"), QStringLiteral("VL_TOTAL_NOTA"),
                                      QStringLiteral("DESCRICAO_PAGAMENTO"), QStringLiteral("DT_AUTORIZACAO"), QStringLiteral("SITUACAO"),
                                      QStringLiteral("PROTOCOLO_AUTORIZACAO"), QStringLiteral("CHAVE_NFE"), QStringLiteral("VL_TOTAL_DESC"),
                                      QStringLiteral("VL_ICMS"), QStringLiteral("VL_ICMS_ST"), QStringLiteral("BC_VL_ICMS_ST")};
    grdNotas->setColumnCount(colunasNotas.size());
    grdNotas->setHorizontalHeaderLabels(colunasNotas);
    grdNotas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdNotas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdNotas->setSelectionMode(QAbstractItemView::SingleSelection);
    // The first argument is the new current row. Row changes are ignored while a note is being
    // edited, so clicking the list cannot replace unsaved fields. Rows without an item in column 0
    // are skipped.
    connect(grdNotas, &QTableWidget::currentCellChanged, this, [this](int r) {
        if (r >= 0 && !editando() && grdNotas->item(r, 0))
            selecionarNota(grdNotas->item(r, 0)->data(Qt::UserRole).toLongLong());
    });
    // Older notes are read when the list reaches its end.
    connect(grdNotas->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        // Reaching the end of the bar asks for the next block. lerMaisNotas returns at once while
        // m_haMaisNotas is false, so signals fired during a read, or after the last block, do
        // nothing.
        if (v >= grdNotas->verticalScrollBar()->maximum())
            lerMaisNotas();
    });
    pgcNota->addTab(grdNotas, QStringLiteral("Notas Emitidas"));

    // Transporte
    auto *transp = new QWidget;
    transp->setObjectName(QStringLiteral("tsTransporte"));
    auto *ft = new QFormLayout(transp);
    edtTranspCnpj = campo(transp, "edtTranspCnpj", true);
    edtTranspNome = campo(transp, "edtTranspNome", true);
    edtTranspIe = campo(transp, "edtTranspIe", true);
    edtTranspEndereco = campo(transp, "edtTranspEndereco", true);
    edtTranspCidade = campo(transp, "edtTranspCidade", true);
    edtTranspUF = campo(transp, "edtTranspUF", true);
    edtPlaca = campo(transp, "edtPlaca");
    edtUfPlaca = campo(transp, "edtUfPlaca");
    edtRntc = campo(transp, "edtRntc");
    cbFrete = new QComboBox(transp);
    cbFrete->setObjectName(QStringLiteral("cbFrete"));
    cbFrete->addItems({QStringLiteral("Emitente"), QStringLiteral("Destinatário"), QStringLiteral("Terceiros"),
                       QStringLiteral("Sem Frete")});
    cbFrete->setCurrentIndex(-1);
    ft->addRow(QStringLiteral("CNPJ"), edtTranspCnpj);
    ft->addRow(QStringLiteral("Nome Transportadora"), edtTranspNome);
    ft->addRow(QStringLiteral("I.E"), edtTranspIe);
    ft->addRow(QStringLiteral("Endereço"), edtTranspEndereco);
    ft->addRow(QStringLiteral("Cidade"), edtTranspCidade);
    ft->addRow(QStringLiteral("UF"), edtTranspUF);
    ft->addRow(QStringLiteral("Placa"), edtPlaca);
    ft->addRow(QStringLiteral("UF"), edtUfPlaca);
    ft->addRow(QStringLiteral("RNTC"), edtRntc);
    ft->addRow(QStringLiteral("Frete"), cbFrete);
    btnPesquisarTransportadora = botao(transp, "btnPesquisarTransportadora", QStringLiteral("Pesquisar Transportadora"));
    btnGravarTransporte = botao(transp, "btnGravarTransporte", QStringLiteral("Gravar"));
    btnCancelarTransporte = botao(transp, "btnCancelarTransporte", QStringLiteral("Cancelar"));
    ft->addRow(btnPesquisarTransportadora);
    ft->addRow(btnGravarTransporte);
    ft->addRow(btnCancelarTransporte);
    // The transport tab stays disabled until transportadora() opens it. gravarTransporte and its
    // Cancelar button close it again.
    transp->setEnabled(false);
    pgcNota->addTab(transp, QStringLiteral("Transporte"));

    // Informações Adicionias
    auto *inf = new QWidget;
    inf->setObjectName(QStringLiteral("tsInfAdicionais"));
    auto *fi = new QVBoxLayout(inf);
    mmInfFisco = new QPlainTextEdit(inf);
    mmInfFisco->setObjectName(QStringLiteral("mmInfFisco"));
    mmInfContribuinte = new QPlainTextEdit(inf);
    mmInfContribuinte->setObjectName(QStringLiteral("mmInfContribuinte"));
    fi->addWidget(new QLabel(QStringLiteral("Informações Adicionais de Interesse Ao Fisco"), inf));
    fi->addWidget(mmInfFisco);
    fi->addWidget(new QLabel(QStringLiteral("Informações Adicionais de Interesse Ao Contribuinte"), inf));
    fi->addWidget(mmInfContribuinte);
    pgcNota->addTab(inf, QStringLiteral("Informações Adicionias"));

    // mmDados is a running log. dados() only appends to it, so the messages of successive
    // operations pile up.
    mmDados = new QPlainTextEdit(this);
    mmDados->setObjectName(QStringLiteral("mmDados"));
    mmDados->setReadOnly(true);
    pgcNota->addTab(mmDados, QStringLiteral("Dados NF-e"));
    // The reply tabs hold XML as read-only text without wrapping, so long lines keep their
    // indentation.
    auto texto = [this](const char *nome) {
        auto *m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(nome));
        m->setReadOnly(true);
        m->setLineWrapMode(QPlainTextEdit::NoWrap);
        return m;
    };
    mmResposta = texto("mmResposta");
    pgcNota->addTab(mmResposta, QStringLiteral("Resposta NF-e"));
    mmRespostaWS = texto("mmRespostaWS");
    pgcNota->addTab(mmRespostaWS, QStringLiteral("Resposta WS NF-e"));
    trvConsulta = new QTreeWidget(this);
    trvConsulta->setObjectName(QStringLiteral("trvConsulta"));
    trvConsulta->setHeaderHidden(true);
    pgcNota->addTab(trvConsulta, QStringLiteral("Resp Consulta NF-e"));
    // The reply XML as read-only indented text (it is never rendered).
    mmXmlResposta = texto("mmXmlResposta");
    pgcNota->addTab(mmXmlResposta, QStringLiteral("XML Resposta"));

    // Items and totals.
    grdItens = new QTableWidget(this);
    grdItens->setObjectName(QStringLiteral("grdItens"));
    const QStringList colunasItens = {QStringLiteral("ITEM"), QStringLiteral("REFERENCIA"), QStringLiteral("NCM"),
                                      QStringLiteral("DESCRICAO"), QStringLiteral("CST"), QStringLiteral("CFOP"),
                                      QStringLiteral("UNID"), QStringLiteral("QUANT"), QStringLiteral("VL_UNI"),
                                      QStringLiteral("Desconto Item"), QStringLiteral("VALOR_ACRESCIMO"),
                                      QStringLiteral("VL_TOTAL"), QStringLiteral("ALIQ_ICMS"), QStringLiteral("BC_ICMS_ST"),
                                      QStringLiteral("VL_ICMS_ST")};
    grdItens->setColumnCount(colunasItens.size());
    grdItens->setHorizontalHeaderLabels(colunasItens);
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdItens->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdItens->setSelectionMode(QAbstractItemView::SingleSelection);
    raiz->addWidget(grdItens, 1);

    auto *tot = new QGridLayout;
    // Each entry names the member to fill, its object name and its caption. The loop puts the
    // captions on row 0 and the values on row 1, one column per total.
    const struct {
        QLabel **l;
        const char *nome;
        const char *rotulo;
    } totais[] = {{&lblBaseIcms, "lblBaseIcms", "Base de Calculo do Icms"}, {&lblValorIcms, "lblValorIcms", "Valor do Icms"},
                  {&lblBaseSt, "lblBaseSt", "Base Cal.Icms.Subst"}, {&lblValorSt, "lblValorSt", "Vl Icms Substituição"},
                  {&lblTotalProdutos, "lblTotalProdutos", "Valor Total dos Produtos"},
                  {&lblTotalNota, "lblTotalNota", "Valor Total da Nota"}, {&lblDesconto, "lblDesconto", "Desconto"},
                  {&lblAcrescimo, "lblAcrescimo", "Acrescimo"}};
    int k = 0;
    for (const auto &t : totais) {
        *t.l = total(this, t.nome);
        tot->addWidget(new QLabel(QString::fromUtf8(t.rotulo), this), 0, k);
        tot->addWidget(*t.l, 1, k);
        ++k;
    }
    raiz->addLayout(tot);

    auto *bNota = new QHBoxLayout;
    btnIncluir = botao(this, "btnIncluir", QStringLiteral("&Incluir"));
    btnAlterar = botao(this, "btnAlterar", QStringLiteral("&Alterar"));
    btnSalvar = botao(this, "btnSalvar", QStringLiteral("&Salvar"));
    btnCancelar = botao(this, "btnCancelar", QStringLiteral("&Cancelar"));
    btnExcluir = botao(this, "btnExcluir", QStringLiteral("&Excluir"));
    btnPesquisar = botao(this, "btnPesquisar", QStringLiteral("&Pesquisar"));
    btnSair = botao(this, "btnSair", QStringLiteral("Sai&r"));
    for (QPushButton *b : {btnIncluir, btnAlterar, btnSalvar, btnCancelar, btnExcluir, btnPesquisar, btnSair})
        bNota->addWidget(b);
    raiz->addLayout(bNota);
    auto *bItem = new QHBoxLayout;
    btnGerarNFe = botao(this, "btnGerarNFe", QStringLiteral("Gerar NF-e"));
    btnExcluirItem = botao(this, "btnExcluirItem", QStringLiteral("&Excluir Item   "));
    btnDesconto = botao(this, "btnDesconto", QStringLiteral("&Desconto"));
    btnAcrescimo = botao(this, "btnAcrescimo", QStringLiteral("&Acrescimo"));
    btnExcluirRegistros = botao(this, "btnExcluirRegistros", QStringLiteral("Excluir Rregistros"));
    btnTransportadora = botao(this, "btnTransportadora", QStringLiteral("&Transportadora"));
    btnAssinarEnviar = botao(this, "btnAssinarEnviar", QStringLiteral("Assinar e &Enviar"));
    for (QPushButton *b : {btnGerarNFe, btnExcluirItem, btnDesconto, btnAcrescimo, btnExcluirRegistros,
                           btnTransportadora, btnAssinarEnviar})
        bItem->addWidget(b);
    raiz->addLayout(bItem);
    auto *bTrans = new QHBoxLayout;
    btnConsulta = botao(this, "btnConsulta", QStringLiteral("Con&sulta"));
    btnReimpressao = botao(this, "btnReimpressao", QStringLiteral("&Reimpressão - DANFER"));
    btnCancelarNFe = botao(this, "btnCancelarNFe", QStringLiteral("&Cancelar"));
    btnCartaCorrecao = botao(this, "btnCartaCorrecao", QStringLiteral("Carta de Correção"));
    btnInutilizar = botao(this, "btnInutilizar", QStringLiteral("Inutilizar Numeração"));
    btnValidar = botao(this, "btnValidar", QStringLiteral("&Validar"));
    for (QPushButton *b : {btnConsulta, btnReimpressao, btnCancelarNFe, btnCartaCorrecao, btnInutilizar, btnValidar})
        bTrans->addWidget(b);
    raiz->addLayout(bTrans);

    connect(btnIncluir, &QPushButton::clicked, this, [this] { incluir(); });
    connect(btnAlterar, &QPushButton::clicked, this, [this] { alterar(); });
    connect(btnSalvar, &QPushButton::clicked, this, [this] { salvar(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { cancelar(); });
    connect(btnExcluir, &QPushButton::clicked, this, [this] { excluir(); });
    connect(btnPesquisar, &QPushButton::clicked, this, [this] { pesquisar(); });
    connect(btnSair, &QPushButton::clicked, this, &QDialog::close);
    connect(btnGerarNFe, &QPushButton::clicked, this, [this] { gerarItens(); });
    connect(btnExcluirItem, &QPushButton::clicked, this, [this] { excluirItem(); });
    // Discount and addition share ajuste, told apart by the flag.
    connect(btnDesconto, &QPushButton::clicked, this, [this] { ajuste(true); });
    connect(btnAcrescimo, &QPushButton::clicked, this, [this] { ajuste(false); });
    connect(btnExcluirRegistros, &QPushButton::clicked, this, [this] { excluirRegistros(); });
    connect(btnTransportadora, &QPushButton::clicked, this, [this] { transportadora(); });
    // Both buttons open the same carrier search. transportadora() also enables and shows the
    // transport tab.
    connect(btnPesquisarTransportadora, &QPushButton::clicked, this, [this] { transportadora(); });
    connect(btnGravarTransporte, &QPushButton::clicked, this, [this] { gravarTransporte(); });
    // Reloads the note from the database, which discards any carrier, plate or freight typed on
    // the tab, and closes the tab again.
    connect(btnCancelarTransporte, &QPushButton::clicked, this, [this] {
        carregarNota();
        ui::showMessage(QStringLiteral("Informação Cancelada."));
        pgcNota->widget(2)->setEnabled(false);
    });
    connect(btnAssinarEnviar, &QPushButton::clicked, this, [this] { assinarEEnviar(); });
    connect(btnConsulta, &QPushButton::clicked, this, [this] { consultar(); });
    connect(btnReimpressao, &QPushButton::clicked, this, [this] { reimprimir(); });
    connect(btnCancelarNFe, &QPushButton::clicked, this, [this] { cancelarNFe(); });
    connect(btnCartaCorrecao, &QPushButton::clicked, this, [this] { cartaCorrecao(); });
    connect(btnInutilizar, &QPushButton::clicked, this, [this] { inutilizar(); });
    connect(btnValidar, &QPushButton::clicked, this, [this] { validar(); });
    connect(edtOrcamento, &QLineEdit::editingFinished, this, [this] { saiOrcamento(); });
    connect(edtCodCliente, &QLineEdit::editingFinished, this, [this] { saiCliente(); });
    connect(edtCfop, &QLineEdit::editingFinished, this, [this] { saiCfop(); });
    // Space in the order, client and CFOP boxes opens their searches.
    edtOrcamento->installEventFilter(this);
    edtCodCliente->installEventFilter(this);
    edtCfop->installEventFilter(this);
}

// Space opens a search only while a note is being edited. Returning true swallows the key, so no
// space is typed into the box. Every other event goes to QDialog.
bool TfrmNotaFiscalEletronica::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space && editando()) {
        if (o == edtOrcamento) {
            pesquisarPedido();
            return true;
        }
        if (o == edtCodCliente) {
            pesquisarCliente();
            return true;
        }
        if (o == edtCfop) {
            pesquisarCfop();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TfrmNotaFiscalEletronica::pesquisarPedido()
{
    // Finished orders only.
    QObject dono;
    // The owner object is passed to makeChain and lives until the function returns, so the dataset
    // read below is still there.
    const auto c = tramel::dataset::makeChain(
        &dono, TDM::connectionName(), QStringLiteral("PDV"),
        QStringLiteral("SELECT P.ID_PDV, P.ID_CLIENTE, C.R_SOCIAL, C.CNPJ_CPF AS CNPJ_CPF_CLIENTE FROM TB_PDV P "
                       "LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = P.ID_CLIENTE WHERE P.STATUS = 'F' ORDER BY P.ID_PDV DESC"));
    // A chain that fails to build or open ends the search without a message.
    if (!c.cds || !c.cds->open())
        return;
    // Pesquisa returns false when the user closes it without choosing. On true, the dataset's
    // cursor is on the chosen row, which the next line reads.
    if (!Pesquisa(c.cds, {QStringLiteral("ID_PDV"), QStringLiteral("ID_CLIENTE"), QStringLiteral("R_SOCIAL"),
                          QStringLiteral("CNPJ_CPF_CLIENTE")},
                  {}, {8, 6, 28, 20}, QString(), QString(), QString(), QString(), QStringLiteral("Orçamento"), QString()))
        return;
    edtOrcamento->setText(c.cds->fieldByName(QStringLiteral("ID_PDV")).asString());
    // saiOrcamento then fills the client from the order, just as leaving the box would.
    saiOrcamento();
}

void TfrmNotaFiscalEletronica::pesquisarCfop()
{
    // Uses the data module's shared CFOP dataset and opens it only when it is not already open.
    if (!DM || !DM->cdsCfop)
        return;
    if (!DM->cdsCfop->active() && !DM->cdsCfop->open())
        return;
    if (!Pesquisa(DM->cdsCfop, {QStringLiteral("CFCOD"), QStringLiteral("CFNOME")}, {}, {10, 40}, QString(), QString(),
                  QString(), QString(), QStringLiteral("CFOP"), QString()))
        return;
    edtCfop->setText(DM->cdsCfop->fieldByName(QStringLiteral("CFCOD")).asString());
    saiCfop();
    edtQtVolumes->setFocus();
}

void TfrmNotaFiscalEletronica::GerenciaBotoes()
{
    // While a transmission runs, every push button of the window is switched off, including Sair.
    // The rules below apply only when the window is not busy.
    if (m_ocupado) {
        for (QPushButton *b : findChildren<QPushButton *>()) b->setEnabled(false);
        return;
    }
    // Query, reprint, cancel, correction, voiding and validation are unavailable while a note is
    // being edited.
    for (QPushButton *b : {btnConsulta, btnReimpressao, btnCancelarNFe, btnCartaCorrecao, btnInutilizar, btnValidar})
        b->setEnabled(!editando());
    const bool ed = editando();
    const bool temNota = m_idNota > 0;
    btnIncluir->setEnabled(!ed);
    btnPesquisar->setEnabled(!ed);
    btnSair->setEnabled(!ed);
    btnSalvar->setEnabled(ed);
    btnCancelar->setEnabled(ed);
    btnExcluir->setEnabled(!ed && temNota);
    btnAlterar->setEnabled(!ed && temNota);
    // Counts the saved items in the database on every call. For example, a saved note with no
    // items enables Gerar NF-e and leaves Excluir Item and Assinar e Enviar off. With no note at
    // all, the count is 0.
    const int itens = temNota ? contarItens(db(), m_idNota) : 0;
    btnGerarNFe->setEnabled(itens == 0);
    btnExcluirItem->setEnabled(itens > 0);
    btnAssinarEnviar->setEnabled(itens > 0);
    // The note's editable fields accept input only while editing. Read-only fields are filled by
    // the order, client and CFOP lookups.
    for (QWidget *w : {static_cast<QWidget *>(edtSerie), static_cast<QWidget *>(cbEmpresa), static_cast<QWidget *>(edtOrcamento),
                       static_cast<QWidget *>(edtCodCliente), static_cast<QWidget *>(dtEmissao), static_cast<QWidget *>(dtSaida),
                       static_cast<QWidget *>(edtCfop), static_cast<QWidget *>(edtQtVolumes), static_cast<QWidget *>(edtEspecie),
                       static_cast<QWidget *>(cbFormaPagamento)})
        w->setEnabled(ed);
    // Additional information follows the edit mode, while the transport tab has its own switch.
    pgcNota->widget(3)->setEnabled(ed);
}

namespace {
// Notes the list reads at a time; older ones as it scrolls.
constexpr int kNotasPorLeitura = 200;
} // namespace

void TfrmNotaFiscalEletronica::carregarNotas()
{
    // Emptying the list moves its scroll bar: no read may start meanwhile.
    m_haMaisNotas = false;
    m_notasLidas = 0;
    {
        // Blocking the table's signals keeps currentCellChanged from selecting a note while rows
        // disappear. The scroll bar is a separate object, so the flag above guards it instead.
        const QSignalBlocker b(grdNotas);
        grdNotas->setRowCount(0);
    }
    // Set again just before the read, because lerMaisNotas returns at once on false. The read then
    // starts at offset 0.
    m_haMaisNotas = true;
    lerMaisNotas();
}

void TfrmNotaFiscalEletronica::lerMaisNotas()
{
    if (!m_haMaisNotas)
        return;
    m_haMaisNotas = false;   // until this block is in: no nested read
    // Keeps currentCellChanged from selecting notes while rows are appended.
    const QSignalBlocker b(grdNotas);
    // The note's id breaks ties so that each block follows the last exactly.
    QSqlQuery q = consulta(db(), QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.DT_EMISSAO, N.NR_NOTA_FISCAL, N.N_SERIE, C.R_SOCIAL, N.VL_TOTAL_PRODUTO, "
        "N.VL_TOTAL_NOTA, P.DESCRICAO_PAGAMENTO, N.DT_AUTORIZACAO, N.SITUACAO, N.PROTOCOLO_AUTORIZACAO, N.CHAVE_NFE, "
        "N.VL_TOTAL_DESC, N.VL_ICMS, N.VL_ICMS_ST, N.BC_VL_ICMS_ST FROM TB_NOTA_FISCAL N "
        "LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = N.ID_CLIENTE "
        "LEFT JOIN TB_PLANO_PAGAMENTO P ON P.ID_PLANO_PAGAMENTO = N.ID_TIPO_PAGAMENTO "
        "WHERE COALESCE(N.SITUACAO, '') <> '' ORDER BY N.NR_NOTA_FISCAL DESC, N.ID_LOJA, N.ID_NOTA_FISCAL "
        "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"), {m_notasLidas, kNotasPorLeitura});
    int lidas = 0;
    while (q.next()) {
        ++lidas;
        const int r = grdNotas->rowCount();
        grdNotas->insertRow(r);
        const QString situacao = q.value(9).toString().trimmed();
        // Text colour by state.
        const QColor cor = situacao == QLatin1String("Cancelada")      ? QColor(Qt::red)
                         : situacao == QLatin1String("Autorizada")     ? QColor(Qt::darkGreen)
                         : situacao == QLatin1String("Em Digitacao")   ? QColor(Qt::lightGray)
                         : situacao == QLatin1String("Assinada")       ? QColor(0, 0, 128)
                                                                        : QColor(Qt::blue);
        // Query columns 1–15 map to grid columns 0–14. Column 1 is shown as a date and column 8 as
        // a date and time. Columns 5, 6 and 12–15 are shown as money, and the rest as trimmed
        // text.
        for (int c = 1; c <= 15; ++c) {
            QVariant v = q.value(c);
            QString t;
            if (c == 1) t = v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            else if (c == 8) t = v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            else if (c == 5 || c == 6 || c >= 12) t = moeda(v);
            else t = v.toString().trimmed();
            auto *it = new QTableWidgetItem(t);
            it->setForeground(cor);
            // Only column 0 carries the note id. Selection, cancelar and excluir read it back.
            if (c == 1) it->setData(Qt::UserRole, q.value(0));
            grdNotas->setItem(r, c - 1, it);
        }
    }
    // Paging example: with 450 notes, reads start at offsets 0, 200 and 400. The third read
    // returns 50 rows, fewer than 200, so no further read happens. With exactly 400 notes, a third
    // read returns 0 rows and stops in the same way.
    m_notasLidas += lidas;
    m_haMaisNotas = lidas == kNotasPorLeitura;
}

void TfrmNotaFiscalEletronica::selecionarNota(qint64 id)
{
    // The id is the key that carregarNota, carregarItens, GerenciaBotoes and every transmission
    // read.
    m_idNota = id;
    // When the id is 0, or is not among the rows read so far, no row is marked, but the note is
    // still loaded by id.
    for (int r = 0; r < grdNotas->rowCount(); ++r)
        if (grdNotas->item(r, 0)->data(Qt::UserRole).toLongLong() == id) {
            const QSignalBlocker b(grdNotas);
            grdNotas->setCurrentCell(r, 0);
        }
    carregarNota();
    carregarItens();
    GerenciaBotoes();
}

void TfrmNotaFiscalEletronica::limparCampos()
{
    m_dtAutorizacao = QDateTime();
    // Clears every line edit of the window except the inner editors of the date boxes, whose
    // parent is a spin box. Clearing those would blank the dates' text.
    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (!qobject_cast<QAbstractSpinBox *>(e->parent()))   // not the date boxes' own editors
            e->clear();
    cbEmpresa->setCurrentIndex(-1);
    cbFormaPagamento->setCurrentIndex(-1);
    cbFrete->setCurrentIndex(-1);
    mmInfFisco->clear();
    mmInfContribuinte->clear();
    // The hidden keys return to 0, so a later save carries none of the previous note's order,
    // client, seller or carrier.
    m_idPdv = m_idCliente = m_idVendedor = m_idTransportadora = 0;
    m_tpCliente.clear();
    for (QLabel *l : {lblBaseIcms, lblValorIcms, lblBaseSt, lblValorSt, lblTotalProdutos, lblTotalNota, lblDesconto, lblAcrescimo})
        l->setText(QStringLiteral("0,00"));
}

void TfrmNotaFiscalEletronica::carregarNota()
{
    // Fields are cleared first, so an id of 0, or one with no row, leaves an empty form.
    limparCampos();
    if (m_idNota <= 0)
        return;
    QSqlQuery q = consulta(db(), QStringLiteral(
        "SELECT N.*, C.R_SOCIAL AS C_NOME, C.ENDERECO AS C_END, C.NUMERO AS C_NUM, C.BAIRRO AS C_BAIRRO, C.CEP AS C_CEP, "
        "C.CNPJ_CPF AS C_DOC, C.INSC_RG AS C_IE, C.TP_CLIENTE AS C_TIPO, M.NOME AS C_CIDADE, M.UF AS C_UF, "
        "F.CFNOME, T.CNPJ AS T_CNPJ, T.NOME_TRANSPORTADORA AS T_NOME, T.IE AS T_IE, T.ENDERECO AS T_END, "
        "T.CIDADE AS T_CIDADE, T.UF AS T_UF FROM TB_NOTA_FISCAL N "
        "LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = N.ID_CLIENTE "
        "LEFT JOIN TB_MUNICIPIOS M ON M.CODIGO_MUNIC = C.CODIGO_MUNIC "
        "LEFT JOIN TB_CFOP F ON F.CFCOD = N.ID_CFOP "
        "LEFT JOIN TB_TRANSPORTADORA T ON T.ID_TRANSPORTADORA = N.ID_TRANSPORTADORA "
        "WHERE N.ID_NOTA_FISCAL = ?"), {m_idNota});
    if (!q.next())
        return;
    auto v = [&q](const char *c) { return q.value(QLatin1String(c)).toString().trimmed(); };
    edtNrNota->setText(v("NR_NOTA_FISCAL"));
    edtSerie->setText(v("N_SERIE"));
    // findData gives -1 when the stored store or payment plan is not in the combo. The combo is
    // then left blank, not set to a wrong entry.
    cbEmpresa->setCurrentIndex(cbEmpresa->findData(q.value(QStringLiteral("ID_LOJA"))));
    m_idPdv = q.value(QStringLiteral("ID_PDV")).toLongLong();
    m_idCliente = q.value(QStringLiteral("ID_CLIENTE")).toLongLong();
    m_idVendedor = q.value(QStringLiteral("ID_VENDEDOR")).toLongLong();
    m_idTransportadora = q.value(QStringLiteral("ID_TRANSPORTADORA")).toLongLong();
    m_tpCliente = v("C_TIPO");
    edtOrcamento->setText(m_idPdv ? QString::number(m_idPdv) : QString());
    edtCodCliente->setText(m_idCliente ? QString::number(m_idCliente) : QString());
    edtNomeCliente->setText(v("C_NOME"));
    dtEmissao->setDate(q.value(QStringLiteral("DT_EMISSAO")).toDate());
    dtSaida->setDate(q.value(QStringLiteral("DT_SAIDA")).toDate());
    edtEndereco->setText(v("C_END"));
    edtNumero->setText(v("C_NUM"));
    edtBairro->setText(v("C_BAIRRO"));
    edtCidade->setText(v("C_CIDADE"));
    edtUF->setText(v("C_UF"));
    edtCodMunicipio->setText(v("CODIGO_MUNIC"));
    edtCep->setText(v("C_CEP"));
    edtCnpjCpf->setText(v("C_DOC"));
    edtRgIe->setText(v("C_IE"));
    edtCfop->setText(v("CFOP"));
    // Shown as "CFOP - name", the same form saiCfop writes. With no CFOP, the box is left empty.
    edtNaturezaOperacao->setText(v("CFOP").isEmpty() ? QString() : v("CFOP") + QStringLiteral(" - ") + v("CFNOME"));
    edtQtVolumes->setText(v("QT_VOL"));
    edtEspecie->setText(v("ESPECIE"));
    cbFormaPagamento->setCurrentIndex(cbFormaPagamento->findData(q.value(QStringLiteral("ID_TIPO_PAGAMENTO"))));
    edtSituacao->setText(v("SITUACAO"));
    edtChave->setText(v("CHAVE_NFE"));
    edtProtocolo->setText(v("PROTOCOLO_AUTORIZACAO"));
    edtRecibo->setText(v("RECIBO"));
    // Kept apart from the text because cancelarNFe uses it to find the month folder that holds the
    // authorised XML.
    m_dtAutorizacao = q.value(QStringLiteral("DT_AUTORIZACAO")).toDateTime();
    edtDataAutorizacao->setText(m_dtAutorizacao.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    edtTranspCnpj->setText(v("T_CNPJ"));
    edtTranspNome->setText(v("T_NOME"));
    edtTranspIe->setText(v("T_IE"));
    edtTranspEndereco->setText(v("T_END"));
    edtTranspCidade->setText(v("T_CIDADE"));
    edtTranspUF->setText(v("T_UF"));
    edtPlaca->setText(v("PLACA"));
    edtUfPlaca->setText(v("UF_PLACA"));
    edtRntc->setText(v("RNTC"));
    // Freight is stored as the combo's text, so it is matched by text. An unknown value leaves the
    // combo at -1.
    cbFrete->setCurrentIndex(cbFrete->findText(v("TP_FRETE")));
    mmInfFisco->setPlainText(v("INF_ADIC_FISCO"));
    mmInfContribuinte->setPlainText(v("INF_ADIC_CONTRIBUINTE"));
    lblBaseIcms->setText(moeda(q.value(QStringLiteral("VL_TOTAL_PRODUTO"))));
    lblValorIcms->setText(moeda(q.value(QStringLiteral("VL_ICMS"))));
    lblBaseSt->setText(moeda(q.value(QStringLiteral("BC_VL_ICMS_ST"))));
    lblValorSt->setText(moeda(q.value(QStringLiteral("VL_ICMS_ST"))));
    lblTotalProdutos->setText(moeda(q.value(QStringLiteral("VL_TOTAL_PRODUTO"))));
    lblTotalNota->setText(moeda(q.value(QStringLiteral("VL_TOTAL_NOTA"))));
    lblDesconto->setText(moeda(q.value(QStringLiteral("VL_TOTAL_DESC"))));
    lblAcrescimo->setText(moeda(q.value(QStringLiteral("VL_ACRESCIMO"))));
}

void TfrmNotaFiscalEletronica::carregarItens()
{
    // Rows are removed first, so a note with no items, or no note, shows an empty grid.
    grdItens->setRowCount(0);
    if (m_idNota <= 0)
        return;
    QSqlQuery q = consulta(db(), QStringLiteral(
        "SELECT I.ID_ITEM_NOTA_FISCAL, I.ITEM, P.REFERENCIA, P.NCM, P.DESCRICAO, I.CST, I.CFOP, P.UNIDADE, I.QUANT, "
        "I.VL_UNI, I.VL_TOTAL_DESC_ITEM, I.VALOR_ACRESCIMO, I.VL_TOTAL, I.ALIQ_ICMS, I.BC_ICMS_ST, I.VL_ICMS_ST "
        "FROM TB_ITEM_NOTA_FISCAL I LEFT JOIN TB_PRODUTO P ON P.ID_PRODUTO = I.ID_PRODUTO "
        "AND P.ID_GRUPO_PRODUTO = I.ID_GRUPO_PRODUTO WHERE I.ID_NOTA_FISCAL = ? ORDER BY I.ITEM"), {m_idNota});
    while (q.next()) {
        const int r = grdItens->rowCount();
        grdItens->insertRow(r);
        for (int c = 1; c <= 15; ++c) {
            // Query columns 1–15 map to grid columns 0–14. Columns from 9 on are shown as money,
            // except column 9, the unit value, which keeps all its digits and only has its point
            // turned into a comma. Columns 14 and 15 are shaded.
            QString t = c >= 9 ? moeda(q.value(c)) : q.value(c).toString().trimmed();
            if (c == 9) t = q.value(c).toString().trimmed().replace(QLatin1Char('.'), QLatin1Char(','));
            auto *it = new QTableWidgetItem(t);
            if (c == 1) it->setData(Qt::UserRole, q.value(0));
            if (c >= 14) it->setBackground(QColor(255, 255, 200));
            grdItens->setItem(r, c - 1, it);
        }
    }
    // Making the first item current gives excluirItem and ajuste a row to act on after each
    // reload.
    if (grdItens->rowCount() > 0)
        grdItens->setCurrentCell(0, 0);
}

void TfrmNotaFiscalEletronica::incluir()
{
    // Starts a new note in Insert mode on the note-body tab, with today's dates, series "1" and
    // the state "Em Digitacao".
    sModo = QStringLiteral("Insert");
    pgcNota->setCurrentIndex(0);
    // With m_idNota at 0, GerenciaBotoes counts no items and keeps Excluir and Alterar off until
    // the note is saved.
    m_idNota = 0;
    limparCampos();
    grdItens->setRowCount(0);
    dtEmissao->setDate(QDate::currentDate());
    dtSaida->setDate(QDate::currentDate());
    edtSerie->setText(QStringLiteral("1"));
    edtSituacao->setText(QStringLiteral("Em Digitacao"));
    rbSaida->setChecked(true);
    GerenciaBotoes();
    cbEmpresa->setFocus();
}

void TfrmNotaFiscalEletronica::alterar()
{
    if (m_idNota <= 0)
        return;
    // Editing an existing note keeps its fields and items and only switches the mode and the
    // enabled widgets.
    sModo = QStringLiteral("Edit");
    pgcNota->setCurrentIndex(0);
    GerenciaBotoes();
    cbEmpresa->setFocus();
}

DadosNota TfrmNotaFiscalEletronica::daTela() const
{
    DadosNota d;
    // For a new note this is 0, as set by incluir.
    d.idNotaFiscal = m_idNota;
    d.idLoja = cbEmpresa->currentData().toLongLong();
    d.serie = edtSerie->text().trimmed();
    d.idPdv = m_idPdv;
    d.idCliente = m_idCliente;
    d.codigoMunic = edtCodMunicipio->text().trimmed();
    d.idVendedor = m_idVendedor;
    d.cfop = edtCfop->text().trimmed();
    // Non-numeric CFOP text gives 0 through toLongLong.
    d.idCfop = d.cfop.toLongLong();
    d.idTipoPagamento = cbFormaPagamento->currentData().toLongLong();
    d.idTransportadora = m_idTransportadora;
    // An unselected freight combo gives empty text, which carregarNota later matches to no entry.
    d.tpFrete = cbFrete->currentText();
    d.placa = edtPlaca->text().trimmed().toUpper();
    d.ufPlaca = edtUfPlaca->text().trimmed().toUpper();
    d.rntc = edtRntc->text().trimmed();
    d.qtVol = edtQtVolumes->text().trimmed();
    d.especie = edtEspecie->text().trimmed();
    d.dtEmissao = dtEmissao->date();
    d.dtSaida = dtSaida->date();
    // An empty state box is saved as "Em Digitacao".
    d.situacao = edtSituacao->text().isEmpty() ? QStringLiteral("Em Digitacao") : edtSituacao->text();
    // Both additional-information texts are cut to their first 200 characters before saving.
    d.infAdicFisco = mmInfFisco->toPlainText().left(200);
    d.infAdicContribuinte = mmInfContribuinte->toPlainText().left(200);
    return d;
}

bool TfrmNotaFiscalEletronica::salvar()
{
    const QString atencao = QStringLiteral("    A T E N Ç Ã O  !!!!!! ");
    // A note needs an order and a series. Each missing one shows a warning, moves focus to its
    // box, and leaves the mode unchanged.
    if (edtOrcamento->text().trimmed().isEmpty()) {
        ui::showMessage(atencao + QLatin1Char('\n') + QString(26, QLatin1Char(' ')) + QStringLiteral("\n  Favor Informar Pedido"));
        edtOrcamento->setFocus();
        return false;
    }
    if (edtSerie->text().trimmed().isEmpty()) {
        ui::showMessage(atencao + QLatin1Char('\n') + QString(26, QLatin1Char(' ')) + QStringLiteral("\n  Favor Informar Serie"));
        edtSerie->setFocus();
        return false;
    }
    DadosNota d = daTela();
    // Only a new note takes the order's discount. VL_DESC is cast to text so that Decimal parses
    // it exactly. When the order row is missing, the discount keeps its value from daTela.
    if (sModo == QLatin1String("Insert")) {
        const qint64 pdv = m_idPdv;
        QSqlQuery desc = consulta(db(), QStringLiteral("SELECT CAST(COALESCE(VL_DESC, 0) AS VARCHAR(30)) FROM TB_PDV WHERE ID_PDV = ?"), {pdv});
        if (desc.next()) d.vlTotalDesc = Decimal::fromString(desc.value(0).toString());
    }
    QString erro;
    // Insert mode adds a row; any other mode updates the row of d.idNotaFiscal.
    const bool ok = sModo == QLatin1String("Insert") ? incluirNota(db(), d, &erro) : alterarNota(db(), d, &erro);
    // The list tab is shown before the result is checked, so it also comes up on failure.
    pgcNota->setCurrentIndex(1);
    if (!ok) {
        ui::showMessage(erro);
        return false;
    }
    // Leaves Insert or Edit mode before the list is read again and the note reselected from the
    // database.
    sModo.clear();
    carregarNotas();
    selecionarNota(d.idNotaFiscal);
    return true;
}

void TfrmNotaFiscalEletronica::cancelar()
{
    sModo.clear();
    pgcNota->setCurrentIndex(0);
    // When a new note is abandoned, there is no id to return to, so the top note of the list is
    // taken. selecionarNota reloads from the database, which discards the typed fields.
    if (m_idNota <= 0 && grdNotas->rowCount() > 0)
        m_idNota = grdNotas->item(0, 0)->data(Qt::UserRole).toLongLong();
    selecionarNota(m_idNota);
}

void TfrmNotaFiscalEletronica::excluir()
{
    // Does nothing without a note or without the user's confirmation.
    if (m_idNota <= 0 || !ui::confirm(QStringLiteral("Deseja Excluir este Registro ?")))
        return;
    QString erro;
    if (!excluirNota(db(), m_idNota, &erro)) {
        ui::showMessage(erro);
        return;
    }
    m_idNota = 0;
    carregarNotas();
    // After the delete, the top note of the reloaded list is selected. With an empty list, id 0
    // clears the form.
    selecionarNota(grdNotas->rowCount() > 0 ? grdNotas->item(0, 0)->data(Qt::UserRole).toLongLong() : 0);
}

void TfrmNotaFiscalEletronica::pesquisar()
{
    // The owner passed to makeChain lives until the function returns, so the chosen row can still
    // be read at the end.
    QObject dono;
    const auto c = tramel::dataset::makeChain(
        &dono, TDM::connectionName(), QStringLiteral("PesquisaNota"),
        QStringLiteral("SELECT N.ID_NOTA_FISCAL, N.NR_NOTA_FISCAL, N.DT_EMISSAO, C.R_SOCIAL, N.VL_TOTAL_NOTA "
                       "FROM TB_NOTA_FISCAL N LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = N.ID_CLIENTE "
                       "WHERE COALESCE(N.SITUACAO, '') <> '' ORDER BY N.NR_NOTA_FISCAL DESC"));
    if (!c.cds || !c.cds->open())
        return;
    if (!Pesquisa(c.cds, {QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("DT_EMISSAO"), QStringLiteral("R_SOCIAL"),
                          QStringLiteral("VL_TOTAL_NOTA")},
                  {}, {8, 10, 30, 13}, QString(), QString(), QString(), QString(), QStringLiteral("Pedido"), QString()))
        return;
    // The chosen note is selected by its id even when it lies beyond the blocks read into the
    // list.
    selecionarNota(c.cds->fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asString().toLongLong());
}

void TfrmNotaFiscalEletronica::saiOrcamento()
{
    // Works only while editing and with a typed order. An empty box does nothing.
    if (!editando()) return;
    const QString t = edtOrcamento->text().trimmed();
    if (t.isEmpty()) return;
    // Only finished orders (STATUS 'F') are accepted, the same filter as pesquisarPedido's list.
    QSqlQuery q = consulta(db(), QStringLiteral(
        "SELECT P.ID_PDV, P.ID_CLIENTE, P.ID_VENDEDOR, C.R_SOCIAL, C.ENDERECO, C.BAIRRO, C.CNPJ_CPF, C.INSC_RG, "
        "M.NOME, M.UF, C.CEP, C.NUMERO, C.CODIGO_MUNIC, C.TP_CLIENTE FROM TB_PDV P "
        "LEFT JOIN TB_CLIENTE C ON C.ID_CLIENTE = P.ID_CLIENTE LEFT JOIN TB_MUNICIPIOS M ON M.CODIGO_MUNIC = C.CODIGO_MUNIC "
        "WHERE P.STATUS = 'F' AND P.ID_PDV = ?"), {t.toLongLong()});
    // An unknown or unfinished order clears the box and the hidden order key, then opens the order
    // search.
    if (!q.next()) {
        ui::showMessage(kAtencao4 + QLatin1Char('\n') + QString(37, QLatin1Char(' '))
                        + QStringLiteral("\n   Pedido não Encontrado             \n   Ou não Faturado                   "));
        edtOrcamento->clear();
        m_idPdv = 0;
        pesquisarPedido();
        return;
    }
    m_idPdv = q.value(0).toLongLong();
    m_idCliente = q.value(1).toLongLong();
    m_idVendedor = q.value(2).toLongLong();
    edtCodCliente->setText(m_idCliente ? QString::number(m_idCliente) : QString());
    edtNomeCliente->setText(q.value(3).toString().trimmed());
    edtEndereco->setText(q.value(4).toString().trimmed());
    edtBairro->setText(q.value(5).toString().trimmed());
    edtCnpjCpf->setText(q.value(6).toString().trimmed());
    edtRgIe->setText(q.value(7).toString().trimmed());
    edtCidade->setText(q.value(8).toString().trimmed());
    edtUF->setText(q.value(9).toString().trimmed());
    edtCep->setText(q.value(10).toString().trimmed());
    edtNumero->setText(q.value(11).toString().trimmed());
    edtCodMunicipio->setText(q.value(12).toString().trimmed());
    m_tpCliente = q.value(13).toString().trimmed();
    // The order's first payment-plan row, if any, chooses the payment combo. Otherwise the combo
    // keeps its value.
    QSqlQuery p = consulta(db(), QStringLiteral("SELECT PP.ID_PLANO_PAGAMENTO FROM TB_PAGAMENTO_PDV PP WHERE PP.ID_PDV = ?"), {m_idPdv});
    if (p.next())
        cbFormaPagamento->setCurrentIndex(cbFormaPagamento->findData(p.value(0)));
    dtEmissao->setFocus();
}

void TfrmNotaFiscalEletronica::saiCliente()
{
    // Works only while editing and with a typed code.
    if (!editando()) return;
    const QString t = edtCodCliente->text().trimmed();
    if (t.isEmpty()) return;
    bool numero = false;
    const qint64 id = t.toLongLong(&numero);
    // Leaving the box with the client already loaded does nothing, so the fields are not read
    // again.
    if (numero && id == m_idCliente) return;
    // Non-numeric text, zero, a negative code or an unknown client falls through to the warning
    // and the client search.
    if (numero && id > 0 && carregaCliente(id)) return;
    ui::showMessage(kAtencao4 + QLatin1Char('\n') + QString(37, QLatin1Char(' '))
                    + QStringLiteral("\n   Cliente não Encontrado             "));
    edtCodCliente->clear();
    pesquisarCliente();
}

// Copies the client's key, name, documents and address into the note; false
// when there is no such client.
bool TfrmNotaFiscalEletronica::carregaCliente(qint64 id)
{
    QSqlQuery q = consulta(db(), QStringLiteral(
        "SELECT C.ID_CLIENTE, C.R_SOCIAL, C.CNPJ_CPF, C.INSC_RG, C.ENDERECO, C.NUMERO, C.BAIRRO, C.CODIGO_MUNIC, "
        "M.NOME, M.UF, C.CEP FROM TB_CLIENTE C LEFT JOIN TB_MUNICIPIOS M ON M.CODIGO_MUNIC = C.CODIGO_MUNIC "
        "WHERE C.ID_CLIENTE = ?"), {id});
    if (!q.next())
        return false;
    m_idCliente = q.value(0).toLongLong();
    edtCodCliente->setText(QString::number(m_idCliente));
    edtNomeCliente->setText(q.value(1).toString().trimmed());
    edtCnpjCpf->setText(q.value(2).toString().trimmed());
    edtRgIe->setText(q.value(3).toString().trimmed());
    edtEndereco->setText(q.value(4).toString().trimmed());
    edtNumero->setText(q.value(5).toString().trimmed());
    edtBairro->setText(q.value(6).toString().trimmed());
    edtCodMunicipio->setText(q.value(7).toString().trimmed());
    edtCidade->setText(q.value(8).toString().trimmed());
    edtUF->setText(q.value(9).toString().trimmed());
    edtCep->setText(q.value(10).toString().trimmed());
    dtEmissao->setFocus();
    return true;
}

void TfrmNotaFiscalEletronica::pesquisarCliente()
{
    // Uses the data module's shared client dataset and returns without a message when there is
    // none.
    tramel::dataset::ClientDataSet *c = DM ? DM->cdsCliente : nullptr;
    if (!c)
        return;
    // Restores the declared SELECT and reopens the dataset, so any query or filter left by other
    // users of the shared dataset does not narrow this search.
    tramel::dataset::restoreDeclaredSelect(c);
    c->close();
    if (!c->open())
        return;
    if (!Pesquisa(c, {QStringLiteral("R_SOCIAL"), QStringLiteral("FANTASIA"), QStringLiteral("CNPJ_CPF")}, {},
                  {20, 20, 18}, QString(), QString(), QString(), QString(), QStringLiteral("R_SOCIAL"), QString())
        || c->isEmpty())
        return;
    // carregaCliente reloads the client by the chosen id instead of copying fields from the search
    // row.
    carregaCliente(c->fieldByName(QStringLiteral("ID_CLIENTE")).asInteger());
}

void TfrmNotaFiscalEletronica::saiCfop()
{
    if (!editando()) return;
    const QString t = edtCfop->text().trimmed();
    if (t.isEmpty()) return;
    // A known CFOP fills the operation nature as "code - name". An unknown one clears it, but
    // leaves the typed code in place.
    QSqlQuery q = consulta(db(), QStringLiteral("SELECT CFCOD, CFNOME FROM TB_CFOP WHERE CFCOD = ?"), {t.toLongLong()});
    if (q.next())
        edtNaturezaOperacao->setText(q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString().trimmed());
    else
        edtNaturezaOperacao->clear();
}

// Runs one database change that reports failure through its error text. On failure, the message is
// shown and nothing is reloaded. On success, the list is read again and the current note
// reselected, so items and totals show the change.
bool TfrmNotaFiscalEletronica::aplicarNaNota(const std::function<bool(QString *)> &mudanca)
{
    QString erro;
    if (!mudanca(&erro)) {
        ui::showMessage(erro);
        return false;
    }
    carregarNotas();
    selecionarNota(m_idNota);
    return true;
}

void TfrmNotaFiscalEletronica::gerarItens()
{
    // Items are generated only for a saved note, never during Insert or Edit.
    if (editando()) {
        ui::showMessage(QStringLiteral("Favor Salvar Dados da Nota"));
        btnSalvar->setFocus();
        return;
    }
    // Shows no success message and stays on the current tab when the generation fails.
    if (!aplicarNaNota([&](QString *erro) { return fiscal::gerarItens(db(), m_idNota, erro); }))
        return;
    pgcNota->setCurrentIndex(1);
    grdNotas->setFocus();
    ui::showMessage(QStringLiteral("Nota Fiscal Gerada com Sucesso "));
}

void TfrmNotaFiscalEletronica::excluirItem()
{
    // Authorised notes keep their items. This check comes before the confirmation, and the current
    // row is checked only after the user confirms.
    if (notaAutorizada(db(), m_idNota)) {
        ui::showMessage(QString::fromUtf8(kMsgExclusaoNegada));
        return;
    }
    if (!ui::confirm(QStringLiteral("Deseja Excluir este Registro ?")))
        return;
    const int r = grdItens->currentRow();
    if (grdItens->rowCount() == 0 || r < 0) {
        ui::showMessage(QStringLiteral("Nenhum Registro Encontrado"));
        return;
    }
    // The item's database id is in Qt::UserRole of column 0, as carregarItens stores it.
    const qint64 item = grdItens->item(r, 0)->data(Qt::UserRole).toLongLong();
    // Success reloads the list and the items, which moves the current item back to the first row.
    aplicarNaNota([&](QString *erro) { return fiscal::excluirItem(db(), item, erro); });
}

void TfrmNotaFiscalEletronica::excluirRegistros()
{
    if (notaAutorizada(db(), m_idNota)) {
        ui::showMessage(QString::fromUtf8(kMsgExclusaoNegada));
        return;
    }
    if (!ui::confirm(QStringLiteral("Deseja Excluir Todos os Itens?")))
        return;
    if (aplicarNaNota([&](QString *erro) { return fiscal::excluirItens(db(), m_idNota, erro); }))
        ui::showMessage(QStringLiteral("Regsistros Excluídos com Sucesso"));
}

void TfrmNotaFiscalEletronica::ajuste(bool desconto)
{
    if (notaAutorizada(db(), m_idNota)) {
        ui::showMessage(QStringLiteral("Nota Fiscal Já Autorizada. Operação Negada"));
        return;
    }
    // Needs a current item row. carregarItens sets one whenever the note has items.
    const int r = grdItens->currentRow();
    if (r < 0) {
        ui::showMessage(QStringLiteral("Nenhum Registro Encontrado"));
        return;
    }
    const QString rotulo = desconto ? QStringLiteral("Desconto Item") : QStringLiteral("Acrescimo Item");
    // Grid column 9 is the item discount and column 10 the addition, so the prompt starts with the
    // current value.
    const QString atual = grdItens->item(r, desconto ? 9 : 10)->text();
    const auto txt = ui::inputBox(rotulo, rotulo, atual);
    // Closing the prompt does nothing.
    if (!txt) return;
    bool ok = false;
    // Text that does not parse, or a negative value, is refused. Zero is accepted.
    const Decimal v = Decimal::fromBrString(txt->trimmed(), &ok);
    if (!ok || v.isNegative()) {
        ui::showMessage(QStringLiteral("Valor Inválido."));
        return;
    }
    aplicarAjusteItem(desconto, v);
}

void TfrmNotaFiscalEletronica::aplicarAjusteItem(bool desconto, const Decimal &valor)
{
    // Reads the current row again, because the value prompt may have run in between.
    const int r = grdItens->currentRow();
    if (r < 0) return;
    if (!ui::confirm(desconto ? QStringLiteral("Confirma Desconto Para o Item?") : QStringLiteral("Confirma Acrescimo Para o Item?"))) {
        // Only a declined discount says so; a declined addition returns silently.
        if (desconto) ui::showMessage(QStringLiteral("Desconto Cancelado"));
        return;
    }
    const qint64 item = grdItens->item(r, 0)->data(Qt::UserRole).toLongLong();
    // Only the adjusted amount is passed; the other pointer is null. A discount sends (&valor,
    // nullptr) and an addition sends (nullptr, &valor).
    if (!aplicarNaNota([&](QString *erro) {
            return ajustarItem(db(), item, desconto ? &valor : nullptr, desconto ? nullptr : &valor, erro);
        }))
        return;
    // The reload moved the current item to row 0, so the adjusted row is made current again.
    grdItens->setCurrentCell(r, 0);
    ui::showMessage(desconto ? QStringLiteral("Desconto Realizado Com Sucesso") : QStringLiteral("Acrescimo Realizado Com Sucesso"));
}

void TfrmNotaFiscalEletronica::transportadora()
{
    // Needs a saved note. The tab is opened before the search, so it stays open for typing even
    // when the search is closed without choosing.
    if (m_idNota <= 0) return;
    pgcNota->widget(2)->setEnabled(true);
    pgcNota->setCurrentIndex(2);
    if (!DM || !DM->cdsTransportadora) return;
    auto *cds = DM->cdsTransportadora;
    if (!cds->active()) cds->open();
    if (!Pesquisa(cds, {QStringLiteral("NOME_TRANSPORTADORA"), QStringLiteral("CNPJ"), QStringLiteral("ID_TRANSPORTADORA")}, {},
                  {30, 18, 4}, QString(), QString(), QString(), QString(), QStringLiteral("TRANSPORTADORA"), QString()))
        return;
    // Fields come from the dataset row that the search left current.
    auto v = [cds](const char *f) { return cds->fieldByName(QLatin1String(f)).asString(); };
    // The carrier is only held in memory for daTela. Nothing is written until gravarTransporte.
    m_idTransportadora = v("ID_TRANSPORTADORA").toLongLong();
    edtTranspCnpj->setText(v("CNPJ"));
    edtTranspIe->setText(v("IE"));
    edtTranspNome->setText(v("NOME_TRANSPORTADORA"));
    edtTranspEndereco->setText(v("ENDERECO"));
    edtTranspCidade->setText(v("CIDADE"));
    edtTranspUF->setText(v("UF"));
    edtPlaca->setFocus();
}

void TfrmNotaFiscalEletronica::gravarTransporte()
{
    QString erro;
    // Writes the whole note as it stands on screen, not only the transport fields, through the
    // same update that salvar uses for Edit.
    if (!alterarNota(db(), daTela(), &erro)) {
        ui::showMessage(erro);
        return;
    }
    ui::showMessage(QStringLiteral("Gravado Com Sucesso!"));
    pgcNota->widget(2)->setEnabled(false);
    carregarNotas();
    selecionarNota(m_idNota);
}

// While an operation runs every button of the window is off, so nothing is
// sent twice; the status window follows the transport.
class TfrmNotaFiscalEletronica::Ocupado {
public:
    // Marks the window busy and turns off every button while the guard is in scope. Any early
    // return of an operation therefore re-enables them through the destructor.
    explicit Ocupado(TfrmNotaFiscalEletronica *f) : m_f(f)
    {
        m_f->m_ocupado = true;
        m_f->GerenciaBotoes();
    }
    // Puts the status window back to idle, then clears the flag before recomputing the buttons, so
    // GerenciaBotoes applies its normal rules again.
    ~Ocupado()
    {
        TfrmStatus::instancia()->mostrar(nfe::EstadoNFe::Ocioso);
        m_f->m_ocupado = false;
        m_f->GerenciaBotoes();
    }

private:
    TfrmNotaFiscalEletronica *m_f;
};

bool TfrmNotaFiscalEletronica::prepararComponente(ArquivoNFe *cfg, nfe::ComponenteNFe *comp, ParametrosWebService *ws)
{
    // Reads the settings file with its secrets store on every call, so settings saved in the
    // configuration window take effect on the next operation.
    const nfe::CofreSegredos cofre(TfrmConfiguraArquivoNFe::pastaSegredos());
    *cfg = lerArquivoNFe(TfrmConfiguraArquivoNFe::arquivo(), TfrmConfiguraArquivoNFe::pastaBase(), cofre);
    QString erro;
    // The settings are applied before the certificate is loaded. Either failure shows its error
    // and stops the operation before anything is sent.
    if (!aplicarArquivoNFe(*cfg, *comp, *ws, &erro) || !comp->carregarCertificado(&erro)) {
        ui::showError(erro);
        return false;
    }
    // With no save folder set, signed XML goes to the program's base folder.
    if (cfg->pathSalvar.isEmpty()) cfg->pathSalvar = TfrmConfiguraArquivoNFe::pastaBase();
    return true;
}

bool TfrmNotaFiscalEletronica::enviarAoServico(
    Servico &s, const std::function<bool(nfe::WebServicesNFe &, nfe::RetornoWS *, QString *)> &envio,
    const QString &emitente, nfe::RetornoWS *r)
{
    // Each call builds a new web-service object from the settings and the loaded certificate, and
    // forwards its state changes to the status window.
    nfe::WebServicesNFe servico(configuracaoTransporte(s.cfg, s.ws), *s.comp.certificado());
    servico.aoMudarEstado([](nfe::EstadoNFe est) { TfrmStatus::instancia()->mostrar(est); });
    QString erro;
    const bool ok = envio(servico, r, &erro);
    // The responses are shown whenever a SOAP reply arrived, even when the operation failed, so
    // the authority's answer is visible next to the error.
    if (!r->soap.isEmpty()) mostrarRespostas(*r, emitente);
    if (!ok) ui::showError(erro);
    return ok;
}

std::optional<QString> TfrmNotaFiscalEletronica::pedirJustificativa(const QString &titulo)
{
    // Closing the prompt gives nullopt without a message.
    const auto justificativa = ui::inputBox(titulo, QStringLiteral("Justificativa"));
    if (!justificativa) return std::nullopt;
    // The trimmed text must have at least 15 characters. For example, "   curto demais  " trims to
    // 12 and is refused. The untrimmed text is returned, and callers trim it.
    if (justificativa->trimmed().size() < 15) {
        ui::showError(QStringLiteral("A justificativa deve ter de 15 a 255 caracteres. Nada foi enviado."));
        return std::nullopt;
    }
    return justificativa;
}

// Appends one line to the log tab. An empty string makes a blank separator line.
void TfrmNotaFiscalEletronica::dados(const QString &linha) { mmDados->appendPlainText(linha); }

void TfrmNotaFiscalEletronica::mostrarRespostas(const nfe::RetornoWS &r, const QString &emitente)
{
    // The reply body goes to the response tab, with the issuer's name appended when given. The
    // SOAP envelope fills both the WS tab and the XML tab.
    QString resposta = nfe::xmlIndentado(r.retorno);
    if (!emitente.isEmpty()) resposta += QStringLiteral("\nEmpresa: ") + emitente;
    mmResposta->setPlainText(resposta);
    const QString ws = nfe::xmlIndentado(r.soap);
    mmRespostaWS->setPlainText(ws);
    mmXmlResposta->setPlainText(ws);
    // The response file, UTF-8, beside the program's settings.
    QFile f(QDir(TfrmConfiguraArquivoNFe::pastaBase()).filePath(QStringLiteral("temp.xml")));
    // Overwrites temp.xml with the raw SOAP reply on each call. If the file cannot be opened,
    // nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(r.soap);
}

void TfrmNotaFiscalEletronica::mostrarArvore(const QByteArray &xml)
{
    trvConsulta->clear();
    // Signature elements are removed before the tree is built. A root with an empty label leaves
    // the tree empty.
    const nfe::NoXml raiz = nfe::arvoreXml(nfe::semAssinaturas(xml));
    if (raiz.rotulo.isEmpty()) return;
    // A std::function is used because the lambda calls itself for each child. Each node becomes
    // one tree item labelled with its rotulo.
    std::function<void(QTreeWidgetItem *, const nfe::NoXml &)> montar = [&](QTreeWidgetItem *pai, const nfe::NoXml &n) {
        for (const nfe::NoXml &f : n.filhos) montar(new QTreeWidgetItem(pai, {f.rotulo}), f);
    };
    auto *topo = new QTreeWidgetItem(trvConsulta, {raiz.rotulo});
    montar(topo, raiz);
    trvConsulta->expandAll();
    trvConsulta->scrollToItem(topo);
}

void TfrmNotaFiscalEletronica::assinarEEnviar()
{
    // Does nothing without a note or while another transmission runs. A protocol on screen means
    // the note was already authorised.
    if (m_idNota <= 0 || m_ocupado) return;
    if (!edtProtocolo->text().trimmed().isEmpty()) {
        ui::showMessage(QStringLiteral("Nota Fiscal Já Assinada e Enviada"));
        return;
    }
    // The batch number comes from the note number's digits only. For example, "000.123" gives
    // "000123", and right(15) below sends 123. A number with no digits is refused.
    const QString digitosLote = text::onlyDigits(edtNrNota->text());
    if (digitosLote.isEmpty()) {
        ui::showError(QStringLiteral("Número do Lote inválido."));
        return;
    }
    // The window is busy from here on, so the settings read, the signing and the sending all run
    // with every button off.
    Ocupado ocupado(this);
    Servico servicoNFe;
    if (!prepararComponente(&servicoNFe)) return;
    auto &[cfg, comp, ws] = servicoNFe;
    OpcoesEmissao op;
    op.devolucao = rbDevolucao->isChecked();
    op.tpNF = rbEntrada->isChecked() ? 0 : 1;
    // The environment (production or homologation) comes from the applied settings, not from the
    // note.
    op.tpAmb = comp.configuracao().tpAmb;
    // "Forma de Emissão" SVC-AN / SVC-RS: the note says it was issued in
    // contingency, and goes to that authority.
    if (cfg.formaEmissao == 5 || cfg.formaEmissao == 6) {
        // Settings form 5 becomes tpEmis 6 and form 6 becomes tpEmis 7, stamped with the current
        // time and a fixed justification. Every other form keeps OpcoesEmissao's defaults.
        op.tpEmis = cfg.formaEmissao == 5 ? 6 : 7;
        op.dhCont = QDateTime::currentDateTime();
        op.xJust = QStringLiteral("Servico de autorizacao da SEFAZ de origem indisponivel");
    }
    nfe::NotaFiscal nota;
    QString erro;
    if (!montarNotaFiscal(db(), m_idNota, op, &nota, &erro)) {
        ui::showError(erro);
        return;
    }
    nfe::DocumentoAssinado doc;
    // A generation or schema error goes to the log tab, with the full error when there is one. The
    // log tab is then shown.
    if (!comp.gerarNFe(nota, &doc, &erro)) {
        dados(QString());
        dados(QStringLiteral("Erro: ") + erro);
        if (!doc.validacao.erroCompleto.isEmpty()) dados(QStringLiteral("Erro Completo: ") + doc.validacao.erroCompleto);
        pgcNota->setCurrentWidget(mmDados);
        ui::showError(erro);
        return;
    }
    // Schema alerts do not stop the send; they are only logged.
    for (const QString &a : doc.validacao.alertas) dados(QStringLiteral("Alertas: ") + a);

    nfe::WebServicesNFe servico(configuracaoTransporte(cfg, ws), *comp.certificado());
    servico.aoMudarEstado([](nfe::EstadoNFe e) { TfrmStatus::instancia()->mostrar(e); });
    // The signed XML's file name is "<key>-nfe.xml" in the save folder. Its presence is what marks
    // an earlier send attempt.
    const QString arquivoEnviado = QDir(cfg.pathSalvar).filePath(doc.chave + QStringLiteral("-nfe.xml"));
    nfe::RetornoWS r;

    // A note whose signed XML was written before may have reached the
    // authority with its reply lost: its key is queried first, and only a
    // note the authority does not know is sent.
    QByteArray enviado;
    if (QFileInfo::exists(arquivoEnviado)) {
        // The earlier signed file is read back because, if the authority already accepted it, that
        // is the version the protocol must be joined to.
        if (!nfe::lerArquivoLimitado(arquivoEnviado, &enviado, &erro)) {
            ui::showError(erro);
            return;
        }
        if (!servico.consultarProtocolo(doc.chave, &r, &erro)) {
            ui::showError(QStringLiteral("Esta nota já foi enviada antes e a situação dela na SEFAZ não pôde ser "
                                         "consultada: nada foi reenviado.\n\n") + erro);
            return;
        }
        mostrarRespostas(r, nota.emitente.nome);
        // Codes 100 and 150 mean already authorised. The note is completed with the XML from disk
        // and not sent again.
        if (r.cStat == QLatin1String("100") || r.cStat == QLatin1String("150")) {
            dados(QString());
            dados(QStringLiteral("Consulta antes do reenvio: a SEFAZ já autorizou esta nota."));
            concluirAutorizacao(cfg, enviado, r);
            return;
        }
        // Only 217 (note not found at the authority) lets the send go on. Any other answer stops
        // here and shows it.
        if (r.cStat != QLatin1String("217")) {
            ui::showError(QStringLiteral("A SEFAZ informa para esta nota: %1 - %2. Nada foi reenviado.").arg(r.cStat, r.xMotivo));
            return;
        }
    }
    QString caminho;
    // The signed XML is written before sending, so a reply lost in transit leaves the file that
    // starts the query-first path on the next attempt.
    if (!nfe::ComponenteNFe::salvarArquivo(cfg.pathSalvar, doc.chave + QStringLiteral("-nfe.xml"), doc.xml, &caminho, &erro)) {
        ui::showError(erro);
        return;
    }
    // right(15) keeps at most the last 15 digits of the batch number. For example, a 17-digit
    // string drops its first two digits.
    const bool autorizada = servico.autorizar(doc.xml, digitosLote.right(15).toLongLong(), &r, &erro);
    if (!r.soap.isEmpty()) mostrarRespostas(r, nota.emitente.nome);
    if (!autorizada) {
        // A duplicate: the authority has this note already; its protocol is
        // taken from the query.
        nfe::RetornoWS c;
        QString erroConsulta;
        // The fallback needs duplicate code 204 in the protocol, a successful query, and code 100
        // in the query's answer. Anything else falls through to the error in the log.
        if (r.cStatProtocolo == QLatin1String("204") && servico.consultarProtocolo(doc.chave, &c, &erroConsulta)
            && c.cStat == QLatin1String("100")) {
            concluirAutorizacao(cfg, doc.xml, c);
            return;
        }
        dados(QString());
        dados(QStringLiteral("Envio NFe"));
        dados(QStringLiteral("Erro: ") + erro);
        pgcNota->setCurrentWidget(mmDados);
        ui::showError(erro);
        return;
    }
    concluirAutorizacao(cfg, doc.xml, r);
}

void TfrmNotaFiscalEletronica::concluirAutorizacao(const ArquivoNFe &cfg, const QByteArray &xmlEnviado,
                                                   const nfe::RetornoWS &r)
{
    // Logs the authority's answer fields one per line in the log tab and shows the tab.
    dados(QString());
    dados(QStringLiteral("Envio NFe"));
    dados(QStringLiteral("tpAmb: ") + r.tpAmb);
    dados(QStringLiteral("verAplic: ") + r.verAplic);
    dados(QStringLiteral("cStat: ") + r.cStat);
    dados(QStringLiteral("cUF: ") + r.cUF);
    dados(QStringLiteral("xMotivo: ") + r.xMotivo);
    dados(QStringLiteral("cMsg: ") + r.cMsg);
    dados(QStringLiteral("xMsg: ") + r.xMsg);
    dados(QStringLiteral("Recibo: ") + r.recibo);
    dados(QStringLiteral("Protocolo: ") + r.protocolo);
    pgcNota->setCurrentWidget(mmDados);

    QString erro;
    // Joins the sent XML with the authority's protocol XML. An empty result means the join failed,
    // and erro says why.
    const QByteArray proc = nfe::montarNfeProc(xmlEnviado, r.protocoloXml, &erro);
    // One timestamp names the month folder below and is also stored as the authorisation date.
    // cancelarNFe later finds the file through that same month.
    const QDateTime agora = QDateTime::currentDateTime();
    QString caminho;
    // A failure to build or save the authorised XML is reported with the protocol number, but the
    // DANFE and the database update still go ahead.
    if (proc.isEmpty()
        || !nfe::ComponenteNFe::salvarArquivo(pastaDoMes(cfg.pathXmlAutorizadas, agora.date()),
                                              r.chave + QStringLiteral("-nfe.xml"), proc, &caminho, &erro)) {
        dados(QStringLiteral("Chave: ") + r.chave);
        dados(QStringLiteral("Erro ao gravar o XML autorizado: ") + erro);
        ui::showError(QStringLiteral("A nota foi autorizada (protocolo %1), mas o XML autorizado não foi gravado: %2")
                          .arg(r.protocolo, erro));
    } else {
        dados(QStringLiteral("Arquivo: ") + QDir::toNativeSeparators(caminho));
    }
    // The DANFE is printed only from a successfully built authorised XML.
    if (!proc.isEmpty()) imprimirDanfe(cfg, proc, false);
    // The database is updated last, after the files on disk, so a failed update still leaves the
    // authorised XML and the log.
    const dataset::Resultado gravou =
        registrarAutorizacao(TDM::connectionName(), m_idNota, r.chave, r.protocolo, r.recibo, agora);
    if (!gravou.ok) {
        // The authority's protocol stays in the log and in the XML on disk;
        // the next send finds the note authorised by its key and stores it.
        dados(QStringLiteral("Chave: ") + r.chave);
        dados(QStringLiteral("Protocolo: ") + r.protocolo);
        dados(QStringLiteral("Gravação pendente: a nota foi autorizada mas não foi atualizada no banco."));
        ui::showError(gravou.mensagem);
        return;
    }
    // Only a successful update reloads the list and the note, so the new state, key and protocol
    // appear.
    carregarNotas();
    selecionarNota(m_idNota);
}

void TfrmNotaFiscalEletronica::imprimirDanfe(const ArquivoNFe &cfg, const QByteArray &xml, bool cancelada)
{
    // DANFE layout 1 means landscape. A logo path that does not load gives a null image.
    nfe::OpcoesDanfe op;
    op.paisagem = cfg.danfeTipo == 1;
    op.cancelada = cancelada;
    if (!cfg.logoMarca.isEmpty()) op.logo = QImage(cfg.logoMarca);
    report::Document doc;
    QString erro;
    if (!nfe::gerarDanfe(xml, op, &doc, &erro)) {
        ui::showError(erro);
        return;
    }
    // The key is everything after the first space of the generated report's title. It names the
    // PDF, with -can for cancelled notes and -nfe otherwise.
    const QString chave = doc.title().section(QLatin1Char(' '), 1);
    const QString pdf = QDir(cfg.pathPdf).filePath(chave + (cancelada ? QStringLiteral("-can.pdf") : QStringLiteral("-nfe.pdf")));
    // Creates the PDF folder when it is missing. writePdf returns an empty string on success and
    // an error text otherwise.
    QDir().mkpath(cfg.pathPdf);
    const QString falha = doc.writePdf(pdf);
    if (!falha.isEmpty()) dados(QStringLiteral("Erro ao gravar o PDF do DANFE: ") + falha);
    else dados(QStringLiteral("DANFE: ") + QDir::toNativeSeparators(pdf));
    // The preview opens whether or not the PDF was written.
    report::PreviewDialog p(doc, this);
    ui::execModal(&p);
}

std::optional<QString> TfrmNotaFiscalEletronica::escolherNFe(const ArquivoNFe &cfg)
{
    // Starts in the save folder and lists *-nfe files first. Closing the dialog gives nullopt,
    // which every caller treats as doing nothing.
    return ui::chooseOpenFile(QStringLiteral("Selecione a NFE"), cfg.pathSalvar,
                              QStringLiteral("Arquivos NFE (*-nfe.XML *-nfe.xml);;Arquivos XML (*.XML *.xml);;Todos os Arquivos (*.*)"));
}

void TfrmNotaFiscalEletronica::consultar()
{
    // Queries the authority about a note chosen from disk, not the note selected in the window.
    if (m_ocupado) return;
    Ocupado ocupado(this);
    Servico servicoNFe;
    if (!prepararComponente(&servicoNFe)) return;
    auto &[cfg, comp, ws] = servicoNFe;
    const auto arquivo = escolherNFe(cfg);
    if (!arquivo) return;
    nfe::NFeCarregada n;
    QString erro;
    if (!nfe::carregarArquivoNFe(*arquivo, &n, &erro)) {
        ui::showError(erro);
        return;
    }
    nfe::WebServicesNFe servico(configuracaoTransporte(cfg, ws), *comp.certificado());
    servico.aoMudarEstado([](nfe::EstadoNFe e) { TfrmStatus::instancia()->mostrar(e); });
    nfe::RetornoWS r;
    // A failed query shows its error and leaves the tabs unchanged.
    if (!servico.consultarProtocolo(n.chave, &r, &erro)) {
        ui::showError(erro);
        return;
    }
    // After showing the protocol number, fills the reply tabs and the tree, and switches to the
    // tree.
    ui::showMessage(r.protocolo);
    mostrarRespostas(r, n.nomeEmitente);
    mostrarArvore(r.retorno);
    pgcNota->setCurrentWidget(trvConsulta);
}

void TfrmNotaFiscalEletronica::reimprimir()
{
    // Reprinting needs only the settings for folders, layout and logo. No component is applied and
    // no certificate is loaded.
    if (m_ocupado) return;
    Ocupado ocupado(this);
    const nfe::CofreSegredos cofre(TfrmConfiguraArquivoNFe::pastaSegredos());
    ArquivoNFe cfg = lerArquivoNFe(TfrmConfiguraArquivoNFe::arquivo(), TfrmConfiguraArquivoNFe::pastaBase(), cofre);
    const auto arquivo = escolherNFe(cfg);
    if (!arquivo) return;
    QByteArray xml;
    QString erro;
    nfe::NFeCarregada n;
    // The file is read with a size limit and parsed as an NF-e before printing, so a file that is
    // not an NF-e is refused with its error.
    if (!nfe::lerArquivoLimitado(*arquivo, &xml, &erro) || !nfe::carregarNFe(xml, &n, &erro)) {
        ui::showError(erro);
        return;
    }
    imprimirDanfe(cfg, xml, false);
}

void TfrmNotaFiscalEletronica::cancelarNFe()
{
    // Works only on the selected note, and only when its state on screen is "Autorizada".
    if (m_ocupado || m_idNota <= 0) return;
    if (edtSituacao->text().trimmed() != QLatin1String("Autorizada")) {
        ui::showMessage(QStringLiteral("Nota Fiscal Não Foi Autorizada, Impossivél Realizar o Cancelamento. Por Favor Verifique"));
        return;
    }
    ui::showMessage(QStringLiteral("Por Favor Conferir os Dada Nota Para Cancelamento \nNº da NF-e  %1 Cliente %2")
                        .arg(edtNrNota->text(), edtNomeCliente->text()));
    // Any answer other than Yes aborts and says so. The window only becomes busy after this.
    if (ui::messageBox(QStringLiteral(" Deseja Cancelar a NF-e "), QStringLiteral("confirmação"), ui::Icon::Question,
                       ui::Buttons::YesNo)
        != ui::Answer::Yes) {
        ui::showMessage(QStringLiteral("Cancelamento Não Realizado!"));
        return;
    }
    // From here on, the window is busy until the function returns.
    Ocupado ocupado(this);
    Servico servicoNFe;
    if (!prepararComponente(&servicoNFe)) return;
    auto &[cfg, comp, ws] = servicoNFe;
    // The authorised XML, through the month of its authorisation.
    const QString chave = edtChave->text().trimmed();
    // Searches for the key's file using the authorisation date kept by carregarNota. An empty
    // result means no file was found.
    const QString arquivo = acharXmlAutorizado(cfg.pathXmlAutorizadas, chave, m_dtAutorizacao);
    if (arquivo.isEmpty()) {
        ui::showError(QStringLiteral("O XML autorizado da nota (chave %1) não foi encontrado em \"%2\".")
                          .arg(chave, QDir::toNativeSeparators(cfg.pathXmlAutorizadas)));
        return;
    }
    QByteArray xml;
    nfe::NFeCarregada n;
    QString erro;
    if (!nfe::lerArquivoLimitado(arquivo, &xml, &erro) || !nfe::carregarNFe(xml, &n, &erro)) {
        ui::showError(erro);
        return;
    }
    const QString titulo = QStringLiteral("WebServices Eventos: Cancelamento");
    // Closing either prompt aborts without sending.
    const auto lote = ui::inputBox(titulo, QStringLiteral("Identificador de controle do Lote de envio do Evento"), QStringLiteral("1"));
    if (!lote) return;
    const auto justificativa = pedirJustificativa(titulo);
    if (!justificativa) return;
    nfe::DadosEvento e;
    // Keeps only the batch's digits, at most 15 of them. For example, "lote 12" gives 12, and text
    // without digits gives 0.
    e.lote = text::onlyDigits(*lote).left(15).toLongLong();
    // The first two digits of an NF-e access key are the state code, used as the receiving body.
    e.cOrgao = chave.left(2).toInt();
    e.tpAmb = comp.configuracao().tpAmb;
    e.cnpj = n.cnpjEmitente;
    e.chave = chave;
    e.dhEvento = QDateTime::currentDateTime();
    e.sequencia = 1;
    nfe::DocumentoAssinado doc;
    // The cancellation event needs the authorisation protocol read from the authorised XML and the
    // trimmed justification.
    if (!comp.gerarCancelamento(e, n.protocolo, justificativa->trimmed(), &doc, &erro)) {
        ui::showError(erro);
        return;
    }
    nfe::RetornoWS r;
    // A failed send has already shown its error in enviarAoServico, so nothing is printed or
    // saved.
    if (!enviarAoServico(
            servicoNFe, [&](nfe::WebServicesNFe &w, nfe::RetornoWS *ret, QString *e) { return w.enviarEvento(doc.xml, ret, e); }, n.nomeEmitente, &r))
        return;
    dados(QString());
    dados(QStringLiteral("Cancelamento"));
    dados(QStringLiteral("cStat: ") + r.cStatProtocolo);
    dados(QStringLiteral("xMotivo: ") + r.xMotivoProtocolo);
    dados(QStringLiteral("Protocolo: ") + r.protocolo);
    // The cancelled DANFE is printed from the authorised XML before the database is updated.
    imprimirDanfe(cfg, xml, true);
    // A failed update is logged with the key and the cancellation protocol, and the list is not
    // reloaded.
    const dataset::Resultado gravou = registrarCancelamento(TDM::connectionName(), m_idNota);
    if (!gravou.ok) {
        dados(QStringLiteral("Chave: ") + chave);
        dados(QStringLiteral("Protocolo do cancelamento: ") + r.protocolo);
        dados(QStringLiteral("Gravação pendente: a nota foi cancelada na SEFAZ mas não foi atualizada no banco."));
        ui::showError(gravou.mensagem);
        return;
    }
    carregarNotas();
    selecionarNota(m_idNota);
}

void TfrmNotaFiscalEletronica::cartaCorrecao()
{
    // Both prompts and the length check come before the busy guard, so the window is not locked
    // while the user types.
    if (m_ocupado || m_idNota <= 0) return;
    const QString titulo = QStringLiteral("WebServices Eventos: Carta de Correção");
    const auto seq = ui::inputBox(titulo, QStringLiteral("Sequencial do evento para o mesmo tipo de evento"), QStringLiteral("1"));
    if (!seq) return;
    const auto correcao = ui::inputBox(titulo, QStringLiteral("Correção a ser considerada"),
                                       QStringLiteral("Correção a ser considerada, texto livre. A correção mais recente substitui as anteriores."));
    if (!correcao) return;
    // The trimmed correction must have at least 15 characters. Shorter text is refused before
    // anything is prepared.
    if (correcao->trimmed().size() < 15) {
        ui::showError(QStringLiteral("A correção deve ter de 15 a 1000 caracteres. Nada foi enviado."));
        return;
    }
    // From here on, the window is busy until the function returns.
    Ocupado ocupado(this);
    Servico servicoNFe;
    if (!prepararComponente(&servicoNFe)) return;
    auto &[cfg, comp, ws] = servicoNFe;
    const QString chave = edtChave->text().trimmed();
    // A note without a 44-character key has not been authorised, so no event can name it.
    if (chave.size() != 44) {
        ui::showError(QStringLiteral("A nota não tem chave de acesso: ela ainda não foi autorizada."));
        return;
    }
    nfe::DadosEvento e;
    e.lote = 1;
    e.cOrgao = chave.left(2).toInt();
    e.tpAmb = comp.configuracao().tpAmb;
    e.cnpj = chave.mid(6, 14); // the issuing store's CNPJ, as the key carries it
    e.chave = chave;
    e.dhEvento = QDateTime::currentDateTime();
    // The sequence comes from the digits typed. Text without digits gives 0.
    e.sequencia = text::onlyDigits(*seq).toInt();
    nfe::DocumentoAssinado doc;
    QString erro;
    if (!comp.gerarCartaCorrecao(e, correcao->trimmed(), &doc, &erro)) {
        ui::showError(erro);
        return;
    }
    nfe::RetornoWS r;
    // No issuer name is passed, so the response tab shows the reply without it.
    if (!enviarAoServico(
            servicoNFe, [&](nfe::WebServicesNFe &w, nfe::RetornoWS *ret, QString *e) { return w.enviarEvento(doc.xml, ret, e); }, QString(), &r))
        return;
    pgcNota->setCurrentWidget(mmResposta);
    report::Document impressao;
    // The printout is built from the signed event and the authority's protocol XML. A failure to
    // build it only shows its error.
    if (nfe::gerarImpressaoCartaCorrecao(doc.xml, r.protocoloXml, &impressao, &erro)) {
        report::PreviewDialog p(impressao, this);
        ui::execModal(&p);
    } else
        ui::showError(erro);
}

void TfrmNotaFiscalEletronica::inutilizar()
{
    // Does not depend on the selected note: every value comes from the prompts and the settings.
    if (m_ocupado) return;
    const QString titulo = QStringLiteral("WebServices Inutilização ");
    const QStringList perguntas = {QStringLiteral("Ano"), QStringLiteral("Modelo"), QStringLiteral("Serie"),
                                   QStringLiteral("Número Inicial"), QStringLiteral("Número Final")};
    QList<int> numeros;
    // Asks in order for year, model, series, first number and last number. Closing a prompt
    // aborts, and text that is not a whole number is refused with its value and question.
    for (const QString &p : perguntas) {
        const auto v = ui::inputBox(titulo, p);
        if (!v) return;
        bool ok = false;
        const int n = v->trimmed().toInt(&ok);
        if (!ok) {
            ui::showError(QStringLiteral("'%1' não é um número válido para %2.").arg(v->trimmed(), p));
            return;
        }
        numeros << n;
    }
    const auto justificativa = pedirJustificativa(titulo);
    if (!justificativa) return;
    Ocupado ocupado(this);
    Servico servicoNFe;
    if (!prepararComponente(&servicoNFe)) return;
    auto &[cfg, comp, ws] = servicoNFe;
    nfe::DadosInutilizacao d;
    // The state code comes from the settings' UF and the CNPJ from the settings, not from the note
    // or a store.
    d.cUF = nfe::codigoUf(cfg.uf);
    d.tpAmb = comp.configuracao().tpAmb;
    d.cnpj = cfg.cnpj;
    d.ano = numeros[0];
    d.modelo = numeros[1];
    d.serie = numeros[2];
    d.numeroInicial = numeros[3];
    d.numeroFinal = numeros[4];
    d.justificativa = justificativa->trimmed();
    nfe::DocumentoAssinado doc;
    QString erro;
    if (!comp.gerarInutilizacao(d, &doc, &erro)) {
        ui::showError(erro);
        return;
    }
    nfe::RetornoWS r;
    // On success, the log receives the authority's fields for the voided range, while the response
    // tab is shown.
    if (!enviarAoServico(
            servicoNFe, [&](nfe::WebServicesNFe &w, nfe::RetornoWS *ret, QString *e) { return w.inutilizar(doc.xml, ret, e); }, QString(), &r))
        return;
    pgcNota->setCurrentWidget(mmResposta);
    dados(QString());
    dados(QStringLiteral("Inutilização"));
    dados(QStringLiteral("tpAmb: ") + r.tpAmb);
    dados(QStringLiteral("verAplic: ") + r.verAplic);
    dados(QStringLiteral("cStat: ") + r.cStat);
    dados(QStringLiteral("xMotivo: ") + r.xMotivo);
    dados(QStringLiteral("cUF: ") + r.cUF);
    dados(QStringLiteral("Ano: ") + r.ano);
    dados(QStringLiteral("CNPJ: ") + r.cnpj);
    dados(QStringLiteral("Modelo: ") + r.modelo);
    dados(QStringLiteral("Serie: ") + r.serie);
    dados(QStringLiteral("NumeroInicial: ") + r.numeroInicial);
    dados(QStringLiteral("NumeroFinal: ") + r.numeroFinal);
    dados(QStringLiteral("dhRecbto: ") + r.dhRecbto);
    dados(QStringLiteral("Protocolo: ") + r.protocolo);
}

void TfrmNotaFiscalEletronica::validar()
{
    // Validation reads the settings and applies them to a local component, but loads no
    // certificate.
    if (m_ocupado) return;
    Ocupado ocupado(this);
    const nfe::CofreSegredos cofre(TfrmConfiguraArquivoNFe::pastaSegredos());
    ArquivoNFe cfg = lerArquivoNFe(TfrmConfiguraArquivoNFe::arquivo(), TfrmConfiguraArquivoNFe::pastaBase(), cofre);
    // These overrides change only the local copy for this check, never the settings file.
    cfg.exibirErroSchema = false;
    cfg.formatoAlerta = QStringLiteral("Campo:%DESCRICAO% - %MSG%");
    nfe::ComponenteNFe comp;
    ParametrosWebService ws;
    QString erro;
    if (!aplicarArquivoNFe(cfg, comp, ws, &erro)) {
        ui::showError(erro);
        return;
    }
    const auto arquivo = escolherNFe(cfg);
    if (!arquivo) return;
    // Validates the chosen file as it is on disk. Success logs any alerts joined by line breaks
    // and shows a message.
    const nfe::ResultadoValidacao v = comp.validarArquivo(*arquivo);
    if (v.ok) {
        if (!v.alertas.isEmpty()) dados(QStringLiteral("Alertas: ") + v.alertas.join(QLatin1Char('\n')));
        ui::showMessage(QStringLiteral("Nota Fiscal Eletrônica Valida"));
        return;
    }
    // A failure shows the log tab with the error and the full error.
    pgcNota->setCurrentWidget(mmDados);
    dados(QStringLiteral("Exception: ") + v.erro);
    dados(QStringLiteral("Erro: ") + v.erro);
    dados(QStringLiteral("Erro Completo: ") + v.erroCompleto);
}

