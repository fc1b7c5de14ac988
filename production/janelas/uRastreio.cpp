/*
 * Yarn trace dialog: a client code, picked in the box or through the search, fills the document
 * combo with that client's documents of the kind chosen in cbTipo. "&Rastrear" sends the kind and
 * the chosen document id to Rastreia and keeps the answer in m_rastreio. mostra then spreads that
 * answer over two trees (where the yarn went, where it came from) and two tables (the yarn balance
 * and the loss per stage). Printing reuses m_rastreio, so it always shows the last successful
 * trace, and "&Imprimir" stays disabled until a trace succeeds.
 */
#include "production/janelas/uRastreio.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/Panels.h"
#include "production/RelRastreio.h"

TfrmRastreio *frmRastreio = nullptr;

using namespace tramel::production;
namespace ui = tramel::ui;
namespace w = tramel::widgets;
namespace pay = tramel::payables;

namespace {

QTreeWidget *novaArvore(QWidget *parent, const QString &nome, bool completa)
{
    // Both trees share the first two columns. The full tree, used for the destination side, adds
    // five columns for stock still held, returned weight, loss in kg and in percent, and the
    // warning text.
    auto *t = new QTreeWidget(parent);
    t->setObjectName(nome);
    QStringList cab = {QStringLiteral("Documento"), QStringLiteral("Kg")};
    if (completa)
        cab << QStringLiteral("Em Poder") << QStringLiteral("Retornado") << QStringLiteral("Perda Kg")
            << QStringLiteral("Perda %") << QStringLiteral("Aviso");
    t->setHeaderLabels(cab);
    t->setColumnWidth(0, 420);
    return t;
}

void preencheArvore(QTreeWidget *t, const QList<NoRastreio> &nos, bool completa)
{
    // Nodes arrive as a flat list in which pai is the index of an earlier node in the same list. A
    // negative pai makes a top-level row. The list is therefore a pre-order: a parent must come
    // before its children, or itens[n.pai] reads past what has been built. Example: A(pai -1),
    // B(pai 0), C(pai 1) gives the chain A > B > C.
    t->clear();
    QList<QTreeWidgetItem *> itens;
    for (const NoRastreio &n : nos) {
        QTreeWidgetItem *it = n.pai < 0 ? new QTreeWidgetItem(t) : new QTreeWidgetItem(itens[n.pai]);
        it->setText(0, n.texto);
        it->setText(1, TextoKg(n.kg));
        it->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        if (completa) {
            it->setText(2, TextoKg(n.emPoder));
            it->setText(3, TextoKg(n.retornado));
            // Loss cells stay empty when the node has no loss, so a blank cell and a zero loss can
            // be told apart.
            if (n.temPerda) {
                it->setText(4, TextoKg(n.perda));
                it->setText(5, TextoPercentual(n.percentual));
            }
            it->setText(6, n.aviso);
            for (int c = 2; c <= 5; ++c)
                it->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            // A node flagged as a gain (more out than in) is painted red in all seven columns.
            if (n.ganho)
                for (int c = 0; c < 7; ++c)
                    it->setForeground(c, QBrush(Qt::red));
        }
        itens << it;
    }
    t->expandAll();
}

void celula(QTableWidget *t, int l, int c, const QString &texto, bool direita = true)
{
    // Numbers are right-aligned by default. Callers pass false for text columns such as
    // descriptions and stage names.
    auto *it = new QTableWidgetItem(texto);
    if (direita)
        it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(l, c, it);
}

} // namespace

TfrmRastreio::TfrmRastreio(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRastreio"));
    setWindowTitle(QStringLiteral("Rastreio do Fio"));
    frmRastreio = this;

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    edtCliente = new QLineEdit(this);
    edtCliente->setObjectName(QStringLiteral("edtCliente"));
    btnPesqCliente = new QPushButton(QStringLiteral("..."), this);
    btnPesqCliente->setObjectName(QStringLiteral("btnPesqCliente"));
    lblCliente = new QLabel(QStringLiteral("CLIENTE"), this);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    cbTipo = new QComboBox(this);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    // Each entry stores its OrigemRastreio value as item data. Both CarregaDocumentos and Rastrear
    // read the kind back from currentData, not from the visible label.
    cbTipo->addItem(QStringLiteral("Nota de Fio"), int(OrigemRastreio::NotaFio));
    cbTipo->addItem(QStringLiteral("Nota de Malharia"), int(OrigemRastreio::NotaMalharia));
    cbTipo->addItem(QStringLiteral("Nota de Tingimento"), int(OrigemRastreio::Tingimento));
    cbTipo->addItem(QStringLiteral("Lote"), int(OrigemRastreio::Lote));
    cbDocumento = new QComboBox(this);
    cbDocumento->setObjectName(QStringLiteral("cbDocumento"));
    cbDocumento->setMinimumWidth(360);
    BB_RASTREAR = new QPushButton(QStringLiteral("&Rastrear"), this);
    BB_RASTREAR->setObjectName(QStringLiteral("BB_RASTREAR"));
    BB_IMPRIMIR = new QPushButton(QStringLiteral("&Imprimir"), this);
    BB_IMPRIMIR->setObjectName(QStringLiteral("BB_IMPRIMIR"));
    // Stays off until Rastrear succeeds, because Imprimir has nothing to print before that.
    BB_IMPRIMIR->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Cód.Cliente"), this), 0, 0);
    g->addWidget(edtCliente, 0, 1);
    g->addWidget(btnPesqCliente, 0, 2);
    g->addWidget(lblCliente, 0, 3, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Documento"), this), 1, 0);
    g->addWidget(cbTipo, 1, 1, 1, 2);
    g->addWidget(cbDocumento, 1, 3);
    g->addWidget(BB_RASTREAR, 0, 5);
    g->addWidget(BB_IMPRIMIR, 1, 5);
    g->setColumnStretch(4, 1);
    v->addLayout(g);

    pcArvores = new QTabWidget(this);
    pcArvores->setObjectName(QStringLiteral("pcArvores"));
    tvDestino = novaArvore(pcArvores, QStringLiteral("tvDestino"), true);
    tvOrigem = novaArvore(pcArvores, QStringLiteral("tvOrigem"), false);
    pcArvores->addTab(tvDestino, QStringLiteral("Para Onde Foi"));
    pcArvores->addTab(tvOrigem, QStringLiteral("De Onde Veio"));
    v->addWidget(pcArvores, 1);

    auto *baixo = new QHBoxLayout;
    tbBalanco = new QTableWidget(0, 2, this);
    tbBalanco->setObjectName(QStringLiteral("tbBalanco"));
    tbBalanco->setHorizontalHeaderLabels({QStringLiteral("Balanço do Fio"), QStringLiteral("Kg")});
    tbBalanco->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbBalanco->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    tbBalanco->verticalHeader()->setVisible(false);
    tbEtapas = new QTableWidget(0, 5, this);
    tbEtapas->setObjectName(QStringLiteral("tbEtapas"));
    tbEtapas->setHorizontalHeaderLabels({QStringLiteral("Etapa"), QStringLiteral("Entrada Kg"), QStringLiteral("Saída Kg"),
                                         QStringLiteral("Perda Kg"), QStringLiteral("Perda %")});
    tbEtapas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbEtapas->verticalHeader()->setVisible(false);
    baixo->addWidget(tbBalanco, 1);
    baixo->addWidget(tbEtapas, 1);
    v->addLayout(baixo);
    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    BB_SAIR = new QPushButton(QStringLiteral("Sai&r"), this);
    BB_SAIR->setObjectName(QStringLiteral("BB_SAIR"));
    botoes->addWidget(BB_SAIR);
    v->addLayout(botoes);

    // The same search serves the code edit and the "..." button. The document list is reloaded
    // only when a client is actually chosen, and focus always moves on to the document kind.
    const auto pesquisa = [this] {
        if (pay::pesquisaCliente(edtCliente, lblCliente))
            CarregaDocumentos();
        cbTipo->setFocus();
    };
    pay::ligaCodigo(edtCliente, pesquisa, [this] { edtClienteExit(); });
    connect(btnPesqCliente, &QPushButton::clicked, this, pesquisa);
    // Changing the kind reloads the documents at once, so cbDocumento never holds ids of another
    // kind.
    connect(cbTipo, &QComboBox::currentIndexChanged, this, [this] { CarregaDocumentos(); });
    connect(BB_RASTREAR, &QPushButton::clicked, this, &TfrmRastreio::Rastrear);
    connect(BB_IMPRIMIR, &QPushButton::clicked, this, &TfrmRastreio::Imprimir);
    connect(BB_SAIR, &QPushButton::clicked, this, &QDialog::reject);
    w::installEnterMovesFocus(this);
    resize(1100, 700);
}

TfrmRastreio::~TfrmRastreio()
{
    if (frmRastreio == this)
        frmRastreio = nullptr;
}

void TfrmRastreio::edtClienteExit()
{
    // An empty code leaves everything as it is, so tabbing through the box does not fire a lookup.
    if (edtCliente->text().trimmed().isEmpty())
        return;
    if (pay::localizaCliente(edtCliente, lblCliente))
        CarregaDocumentos();
    cbTipo->setFocus();
}

void TfrmRastreio::CarregaDocumentos()
{
    // The combo is cleared before anything else. A missing client or a failed query therefore
    // leaves it empty, and Rastrear then reports that no document was found.
    cbDocumento->clear();
    // m_cliente is refreshed here and only here. Rastrear relies on it, so a code typed but never
    // confirmed through this method is not traced.
    m_cliente = pay::codigoDigitado(edtCliente->text());
    if (!m_cliente)
        return;
    QString erro;
    const auto tipo = OrigemRastreio(cbTipo->currentData().toInt());
    const QList<DocumentoRastreio> docs = DocumentosRastreio(TDM::connectionName(), m_cliente, tipo, &erro);
    // An error aborts the fill. Documents listed before the error are not shown.
    if (!erro.isEmpty()) {
        ui::showError(erro);
        return;
    }
    for (const DocumentoRastreio &d : docs)
        cbDocumento->addItem(d.descricao, d.id);
}

void TfrmRastreio::Rastrear()
{
    if (!m_cliente) {
        ui::showMessage(QStringLiteral("Favor Informar Cliente."));
        edtCliente->setFocus();
        return;
    }
    // An empty combo reports currentIndex -1. This covers both a client with no documents of the
    // kind and a failed load.
    if (cbDocumento->currentIndex() < 0) {
        ui::showMessage(QStringLiteral("Nenhum Documento Encontrado Para o Cliente."));
        cbDocumento->setFocus();
        return;
    }
    m_rastreio = Rastreia(TDM::connectionName(), OrigemRastreio(cbTipo->currentData().toInt()),
                          cbDocumento->currentData().toLongLong());
    // On failure m_rastreio still holds the failed answer, so Imprimir also refuses. The trees and
    // tables keep whatever the previous trace showed.
    if (!m_rastreio.ok) {
        ui::showError(m_rastreio.erro);
        BB_IMPRIMIR->setEnabled(false);
        return;
    }
    mostra();
    BB_IMPRIMIR->setEnabled(true);
    tvDestino->setFocus();
}

void TfrmRastreio::mostra()
{
    preencheArvore(tvDestino, m_rastreio.destino, true);
    preencheArvore(tvOrigem, m_rastreio.origem, false);
    // The balance rows come from LinhasBalanco, not from the stored balance directly. The row
    // count follows whatever that list holds.
    const QList<LinhaBalanco> linhas = LinhasBalanco(m_rastreio.balanco);
    tbBalanco->setRowCount(int(linhas.size()));
    for (int i = 0; i < linhas.size(); ++i) {
        celula(tbBalanco, i, 0, linhas[i].descricao, false);
        celula(tbBalanco, i, 1, TextoKg(linhas[i].kg));
    }
    tbEtapas->setRowCount(int(m_rastreio.etapas.size()));
    for (int i = 0; i < m_rastreio.etapas.size(); ++i) {
        const PerdaEtapa &e = m_rastreio.etapas[i];
        celula(tbEtapas, i, 0, e.etapa, false);
        celula(tbEtapas, i, 1, TextoKg(e.entrada));
        celula(tbEtapas, i, 2, TextoKg(e.saida));
        celula(tbEtapas, i, 3, TextoKg(e.perda));
        celula(tbEtapas, i, 4, TextoPercentual(e.percentual));
        // A stage that gained weight is painted red across its five cells. The items exist because
        // celula has just set every column of the row.
        if (e.ganho)
            for (int c = 0; c < 5; ++c)
                tbEtapas->item(i, c)->setForeground(QBrush(Qt::red));
    }
}

tramel::report::Document TfrmRastreio::Documento() const
{
    // The report takes the client name as it stands in lblCliente, so it shows what the window
    // shows.
    return RelatorioRastreio(m_rastreio, lblCliente->text());
}

void TfrmRastreio::Imprimir()
{
    // Without a successful trace the button does nothing, even if it is triggered while disabled.
    if (!m_rastreio.ok)
        return;
    tramel::report::preview(Documento(), this, QStringLiteral("Rastreio do Fio"));
}
