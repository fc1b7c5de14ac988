/*
 * Implements the base of the service-backed note windows. The constructor builds the title row,
 * the header bar and the two pages, and wires each button to a handler the window implements. The
 * current note is the key of the row current in cfg.cds. recarrega re-runs that query, relocates
 * the note, opens the detail datasets and calls carregaAtual. Tipo (header) and Tp_operacao (item)
 * drive the enabled buttons and the close guard. The ladders call the window's service hooks,
 * which return a Resultado, and then re-read. GerenciaBotoes dereferences the item bar and p_item,
 * so the window must call barraItens and set p_item before it runs.
 */
#include "production/janelas/pattern/TfrmNotaServicoBase.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "production/janelas/JanelaTinturaria.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

namespace tramel::production {

using namespace tramel::production::janela;
using tramel::dataset::Resultado;

TfrmNotaServicoBase::TfrmNotaServicoBase(const ConfigNotaServico &cfg, QWidget *parent)
    : QDialog(parent), m_cfg(cfg)
{
    setObjectName(cfg.objectName);
    setWindowTitle(cfg.titulo);
    m_raiz = new QVBoxLayout(this);

    auto *titulo = new QHBoxLayout;
    auto *band = new QLabel(cfg.titulo);
    band->setObjectName(QStringLiteral("lblTitulo"));
    titulo->addWidget(band);
    titulo->addStretch();
    titulo->addWidget(new QLabel(QStringLiteral("Nº Nota Fiscal")));
    lblNota = new QLabel;
    lblNota->setObjectName(QStringLiteral("lblNrNota"));
    titulo->addWidget(lblNota);
    m_raiz->addLayout(titulo);

    auto *barra = new QHBoxLayout;
    BB_NOVO = botao(barra, QStringLiteral("&Incluir"), QStringLiteral("BB_NOVO"));
    BB_EDITAR = botao(barra, QStringLiteral("&Alterar"), QStringLiteral("BB_EDITAR"));
    BB_GRAVAR = botao(barra, QStringLiteral("&Salvar"), QStringLiteral("BB_GRAVAR"));
    BB_CANCELAR = botao(barra, QStringLiteral("&Cancelar"), QStringLiteral("BB_CANCELAR"));
    BB_EXCLUIR = botao(barra, QStringLiteral("&Excluir"), QStringLiteral("BB_EXCLUIR"));
    BB_PESQUISAR = botao(barra, QStringLiteral("&Pesquisar"), QStringLiteral("BB_PESQUISAR"));
    BB_IMPRIMIR = botao(barra, QStringLiteral("&Imprimir"), QStringLiteral("BB_IMPRIMIR"));
    // The finalize button takes its objectName from the config, BB_FINALIZAR by default. The extra
    // buttons sit between it and "Sai&r", and botaoExtra finds them later by name.
    m_finalizar = botao(barra, QStringLiteral("&Finalizar"), cfg.botaoFinalizar);
    for (const auto &b : cfg.botoesExtras)
        botao(barra, b.first, b.second);
    BB_SAIR = botao(barra, QStringLiteral("Sai&r"), QStringLiteral("BB_SAIR"));
    m_raiz->addLayout(barra);

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PCUPOM = new QFrame;
    PCUPOM->setObjectName(QStringLiteral("PCUPOM"));
    m_form = new QFormLayout(PCUPOM);
    PageControl1->addTab(PCUPOM, QStringLiteral("Nota Fiscal"));
    gridLancadas = new tramel::widgets::DBGrid;
    gridLancadas->setObjectName(QStringLiteral("gridLancadas"));
    PageControl1->addTab(gridLancadas, QStringLiteral("Lançadas"));
    m_raiz->addWidget(PageControl1);

    if (m_cfg.ds) {
        // A scroll of the notes reloads the boxes only while no header is being typed, so moving
        // through the grid during an insert or edit never overwrites typed values.
        connect(m_cfg.ds, &tramel::dataset::DataSource::scrolled, this, [this] {
            if (Tipo.isEmpty())
                carregaAtual();
        });
    }

    connect(BB_NOVO, &QPushButton::clicked, this, &TfrmNotaServicoBase::Incluir);
    connect(BB_EDITAR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Alterar);
    connect(BB_GRAVAR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Gravar);
    connect(BB_CANCELAR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Cancelar);
    connect(BB_EXCLUIR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Excluir);
    connect(BB_PESQUISAR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Pesquisar);
    connect(BB_IMPRIMIR, &QPushButton::clicked, this, &TfrmNotaServicoBase::Imprimir);
    connect(m_finalizar, &QPushButton::clicked, this, &TfrmNotaServicoBase::Finalizar);
    // "Sai&r" goes through close(), so closeEvent's pending guard applies to it too.
    connect(BB_SAIR, &QPushButton::clicked, this, &QDialog::close);
}

QPushButton *TfrmNotaServicoBase::botaoExtra(const QString &objectName) const
{
    // findChild searches all descendants of the dialog, so an extra button placed in a nested
    // layout is still found. An unknown name gives nullptr.
    return findChild<QPushButton *>(objectName);
}

void TfrmNotaServicoBase::barraItens(QBoxLayout *l)
{
    auto *barra = new QHBoxLayout;
    BB_INCLUIR = botao(barra, QStringLiteral("&Incluir"), QStringLiteral("BB_INCLUIR"));
    BB_ALTERAR = botao(barra, QStringLiteral("&Alterar"), QStringLiteral("BB_ALTERAR"));
    BB_EXC = botao(barra, QStringLiteral("&Excluir"), QStringLiteral("BB_EXC"));
    BB_CANC = botao(barra, QStringLiteral("&Cancelar"), QStringLiteral("BB_CANC"));
    l->addLayout(barra);
    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmNotaServicoBase::IncluirItem);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmNotaServicoBase::AlterarItem);
    connect(BB_EXC, &QPushButton::clicked, this, &TfrmNotaServicoBase::ExcluirItem);
    connect(BB_CANC, &QPushButton::clicked, this, &TfrmNotaServicoBase::CancelarItem);
}

QTableWidget *TfrmNotaServicoBase::tabelaEscolha(const QString &objectName, const QStringList &titulos)
{
    auto *t = new QTableWidget;
    t->setObjectName(objectName);
    t->setColumnCount(int(titulos.size()));
    t->setHorizontalHeaderLabels(titulos);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return t;
}

void TfrmNotaServicoBase::preencheTabela(QTableWidget *t, const QList<QStringList> &linhas)
{
    t->setRowCount(int(linhas.size()));
    for (int r = 0; r < linhas.size(); ++r)
        for (int c = 0; c < linhas[r].size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(linhas[r][c]));
    // The first row is selected, so a pick made without clicking defaults to it.
    t->selectRow(0);
}

qint64 TfrmNotaServicoBase::atual() const
{
    // 0 means no note: no dataset configured, dataset closed, or no rows. Callers such as
    // Finalizar and Imprimir treat 0 as "do nothing".
    if (!m_cfg.cds || !m_cfg.cds->active() || m_cfg.cds->isEmpty())
        return 0;
    return m_cfg.cds->fieldByName(m_cfg.campoChave).asInteger();
}

void TfrmNotaServicoBase::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The read and aoMostrar run on the first show only. A dialog shown again after being hidden
    // keeps its state.
    if (m_mostrado)
        return;
    m_mostrado = true;
    recarrega(0);
    aoMostrar();
}

void TfrmNotaServicoBase::recarrega(qint64 manter)
{
    if (!m_cfg.cds)
        return;
    // Closing and reopening re-runs the query, so changes made by services appear. Reopening
    // returns to the first row, which is why the kept key is located again. With manter 0 the
    // first note stays current.
    m_cfg.cds->close();
    m_cfg.cds->open();
    if (manter)
        m_cfg.cds->locate(m_cfg.campoChave, manter);
    // the details follow the note shown from now on
    for (tramel::dataset::ClientDataSet *d : m_cfg.detalhes)
        d->open();
    carregaAtual();
}

void TfrmNotaServicoBase::GerenciaBotoes()
{
    // Example: with Tipo "Insert", carregada is false even if a note is current. Only Salvar,
    // Cancelar and the PCUPOM panel are enabled, while Novo, Pesquisar and Sair are disabled.
    const bool editando = !Tipo.isEmpty();
    const bool carregada = atual() != 0 && !editando;
    BB_NOVO->setEnabled(!editando);
    BB_EDITAR->setEnabled(carregada);
    BB_GRAVAR->setEnabled(editando);
    BB_CANCELAR->setEnabled(editando);
    BB_EXCLUIR->setEnabled(carregada);
    BB_PESQUISAR->setEnabled(!editando);
    BB_IMPRIMIR->setEnabled(carregada);
    m_finalizar->setEnabled(carregada);
    BB_SAIR->setEnabled(!editando);
    PCUPOM->setEnabled(editando);
    // Items can be edited only on a loaded note outside header editing. Item Alterar and Excluir
    // also need the first detail dataset to have rows. While an item is being typed, only BB_CANC
    // and p_item are enabled.
    const bool item = !Tp_operacao.isEmpty();
    const bool temItens = !m_cfg.detalhes.isEmpty() && !m_cfg.detalhes.first()->isEmpty();
    BB_INCLUIR->setEnabled(!item && carregada);
    BB_ALTERAR->setEnabled(!item && carregada && temItens);
    BB_EXC->setEnabled(!item && carregada && temItens);
    BB_CANC->setEnabled(item);
    p_item->setEnabled(item);
}

bool TfrmNotaServicoBase::confirmaExclusao()
{
    if (tramel::ui::confirm(QStringLiteral("Deseja Excluir Este Registro ?")))
        return true;
    mensagem(QStringLiteral("Registro Não Excluído"));
    return false;
}

void TfrmNotaServicoBase::aposExclusao(const Resultado &r)
{
    if (!r.ok)
        mensagem(r.mensagem);
    // The re-read uses 0 whether or not the delete succeeded, so the first note becomes current.
    recarrega(0);
}

void TfrmNotaServicoBase::Finalizar()
{
    const qint64 id = atual();
    if (!id)
        return;
    // The service's message is shown on success and on refusal alike. Only a success re-reads,
    // with the first note then current.
    const Resultado r = finaliza(id);
    mensagem(r.mensagem);
    if (r.ok)
        recarrega(0);
}

void TfrmNotaServicoBase::Imprimir()
{
    const qint64 id = atual();
    if (!id)
        return;
    const tramel::report::Document doc = documento(id);
    tramel::report::PreviewDialog p(doc, this);
    tramel::ui::execModal(&p);
}

void TfrmNotaServicoBase::Pesquisar()
{
    const ConfigNotaServico::Pesquisa &c = m_cfg.pesquisa;
    TfrmPesquisaPadrao f(this);
    f.CDS = m_cfg.cds;
    f.TB_PESQUISA = c.tbPesquisa;
    f.Tabela = c.tabela;
    f.CampoBusca = c.campoBusca;
    f.CampoBusca2 = c.campoBusca2;
    f.CampoBusca3 = c.campoBusca3;
    f.CampoChave = c.campoChave;
    f.LegendaGrouBox = c.legenda;
    f.setWindowTitle(f.LegendaGrouBox);
    // The search gets the notes' query up to its first " FROM ". For example, "SELECT A, B FROM T
    // WHERE X" gives "SELECT A, B".
    f.Sql = m_cfg.cds->commandText().section(QStringLiteral(" FROM "), 0, 0);
    for (int i = 0; i < c.colunas.size(); ++i)
        f.setColuna(i, c.colunas[i].titulo, c.colunas[i].campo, c.colunas[i].largura);
    tramel::ui::execModal(&f);
    // The search box works on cfg.cds itself, so the boxes are reloaded for whatever note is
    // current after it closes.
    carregaAtual();
}

bool TfrmNotaServicoBase::confirmaItem(bool novo)
{
    if (tramel::ui::confirm(novo ? QStringLiteral("Deseja Salvar este Registro?")
                                 : QStringLiteral("Confirma Alteração deste Registro?")))
        return true;
    mensagem(QStringLiteral("Registro não salvo"));
    // A "no" drops the typed item through the window's CancelarItem and returns false, so the
    // caller does not save.
    CancelarItem();
    return false;
}

void TfrmNotaServicoBase::aposSalvarItem(bool novo)
{
    // Tp_operacao is cleared before the re-read, so carregaAtual and the buttons see no pending
    // item. For a new item, IncluirItem then starts the next one for continuous entry.
    Tp_operacao.clear();
    recarrega(atual());
    if (novo)
        IncluirItem();
}

void TfrmNotaServicoBase::ExcluirItem()
{
    // The item deleted is the current row of the first detail dataset. With no detail datasets or
    // no rows, nothing is asked.
    tramel::dataset::ClientDataSet *i = m_cfg.detalhes.isEmpty() ? nullptr : m_cfg.detalhes.first();
    if (!i || i->isEmpty())
        return;
    if (!tramel::ui::confirm(m_cfg.excluirItem)) {
        mensagem(m_cfg.itemNaoExcluido);
        return;
    }
    const Resultado r = excluiItem(i->fieldByName(m_cfg.campoChaveItem).asInteger());
    if (!r.ok)
        mensagem(r.mensagem);
    // The note stays current after the delete whether it succeeded or not.
    recarrega(atual());
}

QVector<QVariant> TfrmNotaServicoBase::buscaCodigo(QLineEdit *codigo, QLineEdit *nome, const QString &sql,
                                                   const QString &aviso,
                                                   const std::function<std::optional<qint64>()> &escolhe)
{
    // Each pass looks up the code in the box. A code that does not parse as a number counts as not
    // found, without running the query. Example: "12" is not found, the warning is shown, both
    // boxes are cleared, and the picker returns 7. "7" is written to the box and looked up on the
    // next pass. A picked code that is also unknown repeats the warning and the picker.
    for (;;) {
        bool ok = false;
        const qint64 id = inteiro(codigo, &ok);
        const auto r = ok ? le(sql, {id}) : QList<QVector<QVariant>>();
        if (!r.isEmpty())
            return r.first();
        tramel::registrations::AvisoAtencao(aviso);
        codigo->clear();
        nome->clear();
        const auto escolhido = escolhe();
        // Cancelling the picker leaves both boxes empty and returns an empty row.
        if (!escolhido)
            return {};
        codigo->setText(QString::number(*escolhido));
    }
}

void TfrmNotaServicoBase::closeEvent(QCloseEvent *e)
{
    // pendente is true by default while a header is being typed. Ignoring the event keeps the
    // window open.
    if (pendente()) {
        mensagem(tramel::registrations::textos::kSalveOuCancele);
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmNotaServicoBase::reject()
{
    // Escape arrives here and not at closeEvent, so the same guard is repeated.
    if (pendente()) {
        mensagem(tramel::registrations::textos::kSalveOuCancele);
        return;
    }
    QDialog::reject();
}

} // namespace tramel::production
