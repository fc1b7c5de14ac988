/*
 * Runs a fiscal note window on top of the registration form: the header dataset (`m_cfg.cds`)
 * holds the note and the item dataset (`m_nota.cdsItem`) its items, each with its own button row.
 * `GerenciaBotoes2` applies the item rule and locks the header bar, navigator and open-notes grid
 * while an item is typed. Saving an item generates its key, posts, applies, runs `AposGravarItem`
 * and `SomaTotal`, then commits in one `Transacao`; if anything fails after the apply, the item is
 * restored for retyping. `m_salvandoItem` stops the header's scroll from reloading payments during
 * such a transaction. A note whose status is "F" (set by `Finalizar`) refuses further changes.
 */
#include "production/janelas/pattern/TfrmNotaBase.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Transacao.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

namespace tramel::production {

using tramel::dataset::ClientDataSet;
using tramel::dataset::Transacao;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

// Builds the four lines of the attention box: the shared banner, a line of spaces, the caller's
// line and another line of spaces. `TextoAtencaoNota` joins them with newlines, and
// `AvisoAtencaoNota` hands them to the registration form's line-based notice.
QStringList LinhasAtencaoNota(const QString &linha)
{
    const QString brancos(37, QLatin1Char(' '));
    return {tramel::registrations::textos::kBannerAtencao, brancos, linha, brancos};
}

QString TextoAtencaoNota(const QString &linha)
{
    return LinhasAtencaoNota(linha).join(QLatin1Char('\n'));
}

void AvisoAtencaoNota(const QString &linha)
{
    tramel::registrations::AvisoAtencaoLinhas(LinhasAtencaoNota(linha));
}

namespace {
// Derives the base form's settings from the note's. The base grid is always turned off, because
// the open-notes grid is built here as a tab instead. Empty delete question or refusal texts fall
// back to the note texts; non-empty ones from the caller are kept.
tramel::registrations::ConfigCadastro cabecalhoDe(const ConfigNota &cfg)
{
    auto c = cfg.cabecalho;
    c.comGrade = false;
    if (c.perguntaExcluir.isEmpty())
        c.perguntaExcluir = textosNota::kExcluirNota;
    if (c.recusaExcluir.isEmpty())
        c.recusaExcluir = textosNota::kNotaNaoExcluida;
    return c;
}

// With autoDefault off, the button never becomes the default button that Enter presses once it
// gets focus. This matters because Enter is used while typing in the item boxes.
QPushButton *botaoItem(QWidget *pai, QHBoxLayout *barra, const QString &nome, const QString &texto)
{
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    barra->addWidget(b);
    return b;
}
} // namespace

// The base constructor runs first, with the derived settings. `m_nota` keeps the whole
// `ConfigNota`, which the rest of the class reads for the item dataset, the status field, texts
// and tab captions.
TfrmNotaBase::TfrmNotaBase(const ConfigNota &cfg, QWidget *parent)
    : TfrmCadastroBase(cabecalhoDe(cfg), parent), m_nota(cfg)
{
    PCUPOM->setObjectName(m_nota.painelCabecalho);

    // "Finalizar" joins the header bar before "Sair".
    BB_CONCLUIR = new QPushButton(QStringLiteral("&Finalizar"), this);
    BB_CONCLUIR->setObjectName(QStringLiteral("BB_CONCLUIR"));
    BB_CONCLUIR->setAutoDefault(false);
    // When `BB_SAIR` is not in the bar, `indexOf` gives -1 and "Finalizar" is appended at the end
    // instead.
    const int posSair = barraBotoes()->indexOf(BB_SAIR);
    barraBotoes()->insertWidget(posSair < 0 ? barraBotoes()->count() : posSair, BB_CONCLUIR);
    connect(BB_CONCLUIR, &QPushButton::clicked, this, &TfrmNotaBase::Finalizar);

    // Header page and the list of open notes.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(PCUPOM, QStringLiteral("Nota Fiscal"));
    gridLancadas = new tramel::widgets::DBGrid(PageControl1);
    gridLancadas->setObjectName(QStringLiteral("DBGrid1"));
    gridLancadas->setDataSource(m_cfg.ds);
    // The status field name is copied into the painter by value. Any row whose status is not
    // exactly "A" is drawn in red (for example "F"); the selected row is also bold on a light blue
    // background.
    const QString campoStatus = m_nota.campoStatus;
    gridLancadas->setRowPainter([campoStatus](const tramel::widgets::GridCell &cell, tramel::widgets::CellStyle &st) {
        if (cell.text(campoStatus) != QLatin1String("A"))
            st.foreground = Qt::red;
        if (cell.selected) {
            st.bold = true;
            st.background = QColor(0xC7, 0xDA, 0xF0);
        }
    });
    PageControl1->addTab(gridLancadas, QStringLiteral("Lançadas"));
    corpo()->addWidget(PageControl1);

    // Items area: title, warning, item buttons.
    auto *itens = new QFrame(this);
    itens->setObjectName(QStringLiteral("P_ITENS"));
    auto *vi = new QVBoxLayout(itens);
    auto *topo = new QHBoxLayout;
    auto *titulo = new QLabel(m_nota.tituloItens, itens);
    titulo->setObjectName(QStringLiteral("L_ITENS"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    topo->addWidget(titulo);
    L_AVISO = new QLabel(QStringLiteral("Nota Sem Pagamentos Lançados"), itens);
    L_AVISO->setObjectName(QStringLiteral("L_AVISO"));
    L_AVISO->setStyleSheet(QStringLiteral("color: yellow; background-color: #a00000; font-weight: bold;"));
    L_AVISO->setVisible(false);
    topo->addWidget(L_AVISO);
    topo->addStretch();
    BB_INCLUIR = botaoItem(itens, topo, QStringLiteral("BB_INCLUIR"), QStringLiteral("I&ncluir"));
    BB_ALTERAR = botaoItem(itens, topo, QStringLiteral("BB_ALTERAR"), QStringLiteral("&Alterar"));
    BB_SALVAR = botaoItem(itens, topo, QStringLiteral("BB_SALVAR"), QStringLiteral("&Concluir"));
    BB_CANC = botaoItem(itens, topo, QStringLiteral("BB_CANC"), QStringLiteral("&Cancelar"));
    BB_EXC = botaoItem(itens, topo, QStringLiteral("BB_EXC"), QStringLiteral("&Excluir"));
    semFoco(BB_SALVAR);
    semFoco(BB_CANC);
    vi->addLayout(topo);

    PageControl2 = new QTabWidget(itens);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    gridItens = new tramel::widgets::DBGrid(PageControl2);
    gridItens->setObjectName(QStringLiteral("DBGrid2"));
    gridItens->setDataSource(m_nota.dsItem);
    gridItens->setRowPainter(tramel::widgets::painters::registrationSelection());
    // `TabItens` is the grid itself, so `IncluirItem` can bring the items page to front with
    // `setCurrentWidget`.
    TabItens = gridItens;
    PageControl2->addTab(gridItens, m_nota.abaItens);
    // The payments tab, its grid, total label and "Adicionar" button are created only when a
    // payments caption is configured. `GerenciaBotoes2` and `RecarregaPagamentos` check those
    // members before using them.
    if (!m_nota.abaPagamentos.isEmpty()) {
        TabPagamentos = new QWidget(PageControl2);
        TabPagamentos->setObjectName(QStringLiteral("TabPagamentos"));
        auto *vp = new QVBoxLayout(TabPagamentos);
        gridPagamentos = new tramel::widgets::DBGrid(TabPagamentos);
        gridPagamentos->setObjectName(QStringLiteral("DBGrid3"));
        vp->addWidget(gridPagamentos, 1);
        auto *hp = new QHBoxLayout;
        L_SALDO = new QLabel(QStringLiteral("Total R$ 0,00"), TabPagamentos);
        L_SALDO->setObjectName(QStringLiteral("L_SALDO"));
        L_SALDO->setStyleSheet(QStringLiteral("color: teal; font-weight: bold;"));
        hp->addWidget(L_SALDO);
        hp->addStretch();
        BB_INC_PAG = new QPushButton(QStringLiteral("&Adicionar"), TabPagamentos);
        BB_INC_PAG->setObjectName(QStringLiteral("BB_INC_PAG"));
        BB_INC_PAG->setAutoDefault(false);
        hp->addWidget(BB_INC_PAG);
        vp->addLayout(hp);
        PageControl2->addTab(TabPagamentos, m_nota.abaPagamentos);
        connect(BB_INC_PAG, &QPushButton::clicked, this, &TfrmNotaBase::AdicionarPagamentos);
        // Changing page re-reads the current note's titles.
        connect(PageControl2, &QTabWidget::currentChanged, this, [this] {
            // Titles are re-read only when neither the header nor an item is being typed.
            if (!editando() && !editandoItem())
                RecarregaPagamentos();
        });
    }
    vi->addWidget(PageControl2, 1);

    // Item boxes made by `campoItem` go into this panel, which `GerenciaBotoes2` enables only
    // while an item is inserted or edited.
    p_item = novoPainel(QStringLiteral("p_item"), false);
    vi->addWidget(p_item);
    corpo()->addWidget(itens, 1);

    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmNotaBase::IncluirItem);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmNotaBase::AlterarItem);
    connect(BB_SALVAR, &QPushButton::clicked, this, &TfrmNotaBase::CancelarItem);
    connect(BB_CANC, &QPushButton::clicked, this, &TfrmNotaBase::CancelarItem);
    connect(BB_EXC, &QPushButton::clicked, this, &TfrmNotaBase::ExcluirItem);
    // Both signals re-run the item rule, so insert, edit, cancel, post and row changes keep the
    // item buttons in step.
    if (m_nota.cdsItem) {
        connect(m_nota.cdsItem, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes2(); });
        connect(m_nota.cdsItem, &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes2(); });
    }
    if (m_cfg.ds) {
        // Another note became current: its titles and total follow.
        connect(m_cfg.ds, &tramel::dataset::DataSource::scrolled, this, [this] {
            // Skipped while the window is hidden, while the header edits, and while an item save
            // or delete runs inside its transaction (`m_salvandoItem`).
            if (isVisible() && !editando() && !m_salvandoItem)
                RecarregaPagamentos();
        });
    }
    resize(812, 553);
}

TfrmNotaBase::~TfrmNotaBase() = default;

bool TfrmNotaBase::editandoItem() const
{
    // Without an item dataset the state counts as Inactive, so nothing is being edited.
    const auto s = m_nota.cdsItem ? m_nota.cdsItem->state() : ClientDataSet::State::Inactive;
    return s == ClientDataSet::State::Insert || s == ClientDataSet::State::Edit;
}

bool TfrmNotaBase::notaCarregada() const
{
    ClientDataSet *c = m_cfg.cds;
    // A note being inserted does not count as loaded. Items, payments, `Alterar` and `Finalizar`
    // therefore only act on a note already saved.
    return c && c->active() && !c->isEmpty() && c->state() != ClientDataSet::State::Insert;
}

bool TfrmNotaBase::finalizada() const
{
    ClientDataSet *c = m_cfg.cds;
    if (!c || !c->active() || c->isEmpty())
        return false;
    tramel::dataset::Field *f = c->findField(m_nota.campoStatus);
    // The status is trimmed, so "F " counts as finalized. A missing status field means not
    // finalized.
    return f && f->asString().trimmed() == QLatin1String("F");
}

bool TfrmNotaBase::recusaFinalizada()
{
    // Shows the finalized message itself and returns true, so callers only have to return.
    if (!finalizada())
        return false;
    ui::showMessage(textosNota::kNotaFinalizada);
    return true;
}

void TfrmNotaBase::GerenciaBotoes()
{
    // The base sets the header buttons first. "Finalizar" then follows "Excluir", and the item
    // rule may still switch header buttons off afterwards.
    TfrmCadastroBase::GerenciaBotoes();
    if (BB_CONCLUIR)
        BB_CONCLUIR->setEnabled(BB_EXCLUIR->isEnabled());
    if (BB_INCLUIR)
        GerenciaBotoes2();
}

void TfrmNotaBase::GerenciaBotoes2()
{
    if (!BB_INCLUIR)
        return;
    ClientDataSet *i = m_nota.cdsItem;
    // Example: item in Insert gives `livre` false, so Incluir, Alterar and Excluir are off, Salvar
    // and Cancelar on, the panel enabled, and the header buttons (Sair included), navigator and
    // grid locked. Browsing items with rows while the header is idle turns Incluir, Alterar and
    // Excluir on and Salvar and Cancelar off.
    const bool livre = !editandoItem();
    BB_INCLUIR->setEnabled(livre && !editando());
    BB_SALVAR->setEnabled(!livre);
    BB_CANC->setEnabled(!livre);
    BB_EXC->setEnabled(BB_INCLUIR->isEnabled() && i && i->active() && !i->isEmpty());
    // Alterar needs exactly what Excluir needs: Incluir enabled and an item row present.
    BB_ALTERAR->setEnabled(BB_EXC->isEnabled());
    tramel::widgets::setPanelsEnabled({p_item}, !livre);
    // While an item is typed the note stays where it is.
    if (!livre) {
        BB_NOVO->setEnabled(false);
        BB_EDITAR->setEnabled(false);
        BB_EXCLUIR->setEnabled(false);
        BB_CONCLUIR->setEnabled(false);
        BB_PESQUISAR->setEnabled(false);
        BB_SAIR->setEnabled(false);
    }
    if (navegador)
        navegador->setEnabled(livre);
    if (gridLancadas)
        gridLancadas->setEnabled(livre);
    if (BB_INC_PAG)
        BB_INC_PAG->setEnabled(livre && !editando() && notaCarregada());
}

void TfrmNotaBase::ValoresPadrao()
{
    ClientDataSet *c = m_cfg.cds;
    // A new note starts with status "A" (open) and each field in `camposZerados` at 0, before the
    // window's own `ValoresPadraoNota` runs.
    c->fieldByName(m_nota.campoStatus).setValue(QStringLiteral("A"));
    for (const QString &campo : m_nota.camposZerados)
        c->fieldByName(campo).setValue(QVariant(0));
    ValoresPadraoNota();
}

void TfrmNotaBase::Alterar()
{
    // Busy or unloaded states return silently; only a finalized note shows a message.
    if (editando() || editandoItem() || !notaCarregada())
        return;
    if (recusaFinalizada())
        return;
    TfrmCadastroBase::Alterar();
}

bool TfrmNotaBase::PodeExcluir()
{
    if (recusaFinalizada())
        return false;
    ClientDataSet *i = m_nota.cdsItem;
    // A note still holding any item row refuses the delete with its own message.
    if (i && i->active() && !i->isEmpty()) {
        ui::showMessage(textosNota::kNotaComItens);
        return false;
    }
    return true;
}

void TfrmNotaBase::Excluir()
{
    // Refused while an item is typed. After the base delete, the new current note's titles and
    // warning are read again.
    if (editandoItem())
        return;
    TfrmCadastroBase::Excluir();
    RecarregaPagamentos();
}

void TfrmNotaBase::AposGravar(bool novo)
{
    Q_UNUSED(novo);
    // After a header save the titles are re-read and the first item starts at once. `IncluirItem`
    // returns without action if the note is not loaded.
    RecarregaPagamentos();
    IncluirItem();
}

void TfrmNotaBase::AbreDados()
{
    TfrmCadastroBase::AbreDados();
    // The item dataset is closed and reopened only after the base has opened the header.
    if (ClientDataSet *i = m_nota.cdsItem) {
        i->close();
        i->open(); // follows the header from now on
    }
    RecarregaPagamentos();
    GerenciaBotoes2();
}

void TfrmNotaBase::AoFechar()
{
    DM->cdsDinamica->close();
}

bool TfrmNotaBase::emEdicao(QWidget *w) const
{
    // Boxes inside the item panel are judged by the item's state; every other widget follows the
    // header.
    if (w && p_item && p_item->isAncestorOf(w))
        return editandoItem();
    return editando();
}

bool TfrmNotaBase::registroPendente() const
{
    // A typed header or a typed item both count as a pending record.
    return editando() || editandoItem();
}

void TfrmNotaBase::RecarregaPagamentos()
{
    // Does nothing until the constructor has built `L_AVISO`. The warning appears only for a
    // loaded note that `TemPagamentos` reports as having no payments.
    if (!L_AVISO)
        return;
    CarregaPagamentos();
    L_AVISO->setVisible(notaCarregada() && !TemPagamentos());
}

DBEdit *TfrmNotaBase::campoItem(const QString &rotulo, const QString &nomeCampo, const QString &objectName,
                                bool somenteLeitura)
{
    // Boxes are bound to the item data source inside `p_item`. The first editable one becomes
    // `m_primeiroItem` (only while it is still unset); read-only boxes are never chosen.
    DBEdit *e = campo(rotulo, nomeCampo, objectName, false, p_item, m_nota.dsItem);
    if (somenteLeitura)
        e->setReadOnly(true);
    if (!m_primeiroItem && !somenteLeitura)
        m_primeiroItem = e;
    return e;
}

void TfrmNotaBase::ligaSalvarItem(QWidget *ultimo)
{
    // Leaving the last item box saves the item. The check returns true whatever the save gives, so
    // focus is always allowed to leave.
    aoSair(ultimo, [this] {
        SalvarItem();
        return true;
    });
}

void TfrmNotaBase::IncluirItem()
{
    ClientDataSet *i = m_nota.cdsItem;
    if (!i || editandoItem() || editando())
        return;
    if (!notaCarregada()) {
        ui::showMessage(textosNota::kSemNotas);
        return;
    }
    if (recusaFinalizada())
        return;
    if (!i->active() && !i->open())
        return;
    // `Tp_operacao` is set before the append. `ValoresPadraoItem` runs after it, so the defaults
    // land in the new row.
    Tp_operacao = QStringLiteral("Insert");
    if (!i->append())
        return;
    ValoresPadraoItem();
    PageControl2->setCurrentWidget(TabItens);
    GerenciaBotoes2();
    foca(PrimeiroCampoItem());
}

void TfrmNotaBase::AlterarItem()
{
    ClientDataSet *i = m_nota.cdsItem;
    if (!i || editandoItem() || editando() || !i->active() || i->isEmpty())
        return;
    if (recusaFinalizada())
        return;
    Tp_operacao = QStringLiteral("Edit");
    if (!i->edit())
        return;
    GerenciaBotoes2();
    foca(PrimeiroCampoItem());
}

QVariantMap TfrmNotaBase::valoresItem() const
{
    QVariantMap m;
    ClientDataSet *i = m_nota.cdsItem;
    if (!i || !i->active())
        return m;
    for (int k = 0; k < i->fieldCount(); ++k)
        m.insert(i->field(k).name(), i->field(k).value());
    return m;
}

// Used after a rolled-back save. It drops the cached changes, reloads the items, re-appends the
// row (new item) or finds it by key and edits it (existing item), then writes back every saved
// value. For a new item the key generated in the failed transaction is skipped.
void TfrmNotaBase::restauraItem(bool novo, const QVariantMap &valores)
{
    ClientDataSet *i = m_nota.cdsItem;
    i->cancel();
    if (i->changeCount() > 0)
        i->cancelUpdates();
    i->refresh();
    if (novo) {
        if (!i->append())
            return;
    } else {
        if (!i->locate(m_nota.campoChaveItem, valores.value(m_nota.campoChaveItem)) || !i->edit())
            return;
    }
    for (auto it = valores.cbegin(); it != valores.cend(); ++it) {
        if (novo && it.key() == m_nota.campoChaveItem)
            continue;
        if (tramel::dataset::Field *f = i->findField(it.key()))
            f->setValue(it.value());
    }
}

bool TfrmNotaBase::SalvarItem()
{
    ClientDataSet *i = m_nota.cdsItem;
    if (!i || !editandoItem() || m_salvandoItem)
        return false;
    // Pushes the boxes' text into the row's fields before anything reads them.
    if (!tramel::widgets::FieldLink::updateRecord(i))
        return false;
    // The item's boxes left by a click are checked now (a code looked up).
    if (!ChecaPendentes() || !editandoItem())
        return false;
    // Read before the post, because posting leaves the Insert state.
    const bool novo = i->state() == ClientDataSet::State::Insert;
    // Declining the question cancels the whole item, not just this save.
    if (!ui::confirm(novo ? textosNota::kSalvarItem : textosNota::kConfirmaAlteracaoItem)) {
        ui::showMessage(textosNota::kNaoSalvo);
        CancelarItem();
        return false;
    }
    if (!ValidaItem())
        return false;

    m_salvandoItem = true;
    const QVariantMap valores = valoresItem();
    bool ok = false;
    bool aplicado = false;
    {
        Transacao t(TDM::connectionName());
        if (t.iniciada()) {
            bool chaveOk = true;
            // A new item gets its key from `DM->NovaChave` inside the same transaction. The key
            // must be above 0 and accepted by the field; with no `tabelaItem` configured, the key
            // is left as it is.
            if (novo && !m_nota.tabelaItem.isEmpty()) {
                const qint64 chave = DM->NovaChave(m_nota.tabelaItem, m_nota.campoChaveItem);
                chaveOk = chave > 0 && i->fieldByName(m_nota.campoChaveItem).setValue(chave);
            }
            if (chaveOk && i->post()) {
                // A non-zero result from `applyUpdates(0)` means the row did not reach the
                // database.
                if (i->applyUpdates(0) > 0) {
                    // The item is back in its edit state, pending.
                    ui::showMessage(textosNota::kErroGravarItem);
                } else {
                    aplicado = true;
                    // Runs in order, stopping at the first false: the `AposGravarItem` hook,
                    // `SomaTotal`, then the commit. A stop leaves the transaction uncommitted when
                    // its scope ends.
                    ok = AposGravarItem(novo) && SomaTotal() && t.commit();
                    if (!ok && !t.erro().isEmpty())
                        ui::showMessage(textosNota::kErroGravarItem);
                }
            } else if (!chaveOk) {
                ui::showMessage(textosNota::kErroGravarItem);
            }
        } else {
            ui::showMessage(textosNota::kErroGravarItem);
        }
    }
    // Only an applied-but-uncommitted row needs restoring; every other failure still has the row
    // in edit with its typed values.
    if (aplicado && !ok)
        restauraItem(novo, valores); // rolled back: the item is typed again as it was
    m_salvandoItem = false;
    if (!ok) {
        GerenciaBotoes2();
        return false;
    }
    // The header is refreshed to show the new totals. For a new item `IncluirItem` starts the next
    // one, so entry flows item after item.
    m_cfg.cds->refresh();
    GerenciaBotoes();
    AposItemGravado(novo);
    if (novo)
        IncluirItem();
    return true;
}

void TfrmNotaBase::CancelarItem()
{
    ClientDataSet *i = m_nota.cdsItem;
    if (!i)
        return;
    i->cancel();
    if (i->changeCount() > 0)
        i->cancelUpdates();
    // Totals are recomputed in their own transaction only for a loaded note whose header is not
    // being typed.
    if (notaCarregada() && !editando())
        AtualizaTotais();
    GerenciaBotoes2();
}

bool TfrmNotaBase::AtualizaTotais()
{
    bool ok = false;
    {
        Transacao t(TDM::connectionName());
        ok = t.iniciada() && SomaTotal() && t.commit();
    }
    // The header is refreshed only when it holds no pending changes and is not being edited, so
    // typed header data is not lost.
    if (m_cfg.cds->active() && m_cfg.cds->changeCount() == 0 && !editando())
        m_cfg.cds->refresh();
    return ok;
}

void TfrmNotaBase::ExcluirItem()
{
    ClientDataSet *i = m_nota.cdsItem;
    if (!i || editandoItem() || editando() || !i->active() || i->isEmpty())
        return;
    if (recusaFinalizada())
        return;
    // The window's `PodeExcluirItem` hook can refuse; the button row is then re-evaluated.
    if (!PodeExcluirItem()) {
        GerenciaBotoes2();
        return;
    }
    if (!ui::confirm(textosNota::kExcluirItem)) {
        ui::showMessage(textosNota::kItemNaoExcluido);
        return;
    }
    // Values are captured before the delete so the `AposExcluirItem` and `AposItemExcluido` hooks
    // still see the removed row.
    const QVariantMap valores = valoresItem();
    bool ok = false;
    m_salvandoItem = true;
    {
        Transacao t(TDM::connectionName());
        if (t.iniciada() && i->del()) {
            if (i->applyUpdates(0) == 0)
                ok = AposExcluirItem(valores) && SomaTotal() && t.commit();
        }
    }
    m_salvandoItem = false;
    // On failure the pending delete is undone and the items reloaded, so the row shows again.
    if (!ok) {
        if (i->changeCount() > 0)
            i->cancelUpdates();
        i->refresh();
        ui::showMessage(textosNota::kFalhaExcluir);
    } else {
        m_cfg.cds->refresh();
        AposItemExcluido(valores);
    }
    GerenciaBotoes();
}

bool TfrmNotaBase::GravaFinalizacao()
{
    ClientDataSet *c = m_cfg.cds;
    // Sets status "F" through edit, post and apply. If the apply fails, the edit and pending
    // updates are dropped so the header shows the stored status again.
    if (!c->edit() || !c->fieldByName(m_nota.campoStatus).setValue(QStringLiteral("F")) || !c->post())
        return false;
    if (c->applyUpdates(0) > 0) {
        c->cancel();
        c->cancelUpdates();
        ui::showMessage(tramel::registrations::textos::kFalhaGravar);
        return false;
    }
    return true;
}

void TfrmNotaBase::Finalizar()
{
    ClientDataSet *c = m_cfg.cds;
    if (!c || editando() || editandoItem() || !notaCarregada())
        return;
    ClientDataSet *i = m_nota.cdsItem;
    // When `semItensFinalizar` holds a text, a note without items is refused with it. An empty
    // text lets an empty note be finalized.
    if (!m_nota.semItensFinalizar.isEmpty() && (!i || !i->active() || i->isEmpty())) {
        ui::showMessage(m_nota.semItensFinalizar);
        return;
    }
    if (recusaFinalizada())
        return;
    // `Resultdo` is 1 only when `ValidacoesFinalizar` passes; it goes back to 0 if writing the
    // status fails.
    Resultdo = ValidacoesFinalizar() ? 1 : 0;
    if (Resultdo == 0)
        return;
    if (!GravaFinalizacao()) {
        Resultdo = 0;
        return;
    }
    // The note leaves the list of open notes.
    c->refresh();
    RecarregaPagamentos();
    GerenciaBotoes();
    ui::showMessage(textosNota::kFinalizadaComSucesso);
}

void TfrmNotaBase::AdicionarPagamentos()
{
    // Guarded like `Alterar`. After `AbrePagamentos` returns, the titles and the no-payments
    // warning are read again.
    if (editando() || editandoItem() || !notaCarregada())
        return;
    if (recusaFinalizada())
        return;
    AbrePagamentos();
    RecarregaPagamentos();
}

} // namespace tramel::production
