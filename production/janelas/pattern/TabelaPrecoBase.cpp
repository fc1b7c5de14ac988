/*
 * Base of the price-table windows: a header record handled by the registry base, plus detail
 * levels, each a grid, five buttons and a panel of boxes bound to one dataset. GerenciaBotoes and
 * GerenciaNivel keep the buttons in step with dataset states, and the header buttons stay off
 * while any level edits. Leaving a registered detail box runs its check through the event filter,
 * with focus requests made during that check applied afterwards. Supplier and group lookups,
 * article code checks, link counts and a print menu are shared by the derived tables.
 */
#include "production/janelas/pattern/TabelaPrecoBase.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

namespace tramel::production {

using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;
namespace reg = tramel::registrations;

// A level with no dataset never counts as editing.
bool NivelDetalhe::editando() const
{
    return cds && (cds->state() == ClientDataSet::State::Insert || cds->state() == ClientDataSet::State::Edit);
}

TfrmTabelaPrecoBase::TfrmTabelaPrecoBase(const reg::ConfigCadastro &cfg, QWidget *parent) : TfrmCadastroBase(cfg, parent)
{
    // The print button opens a menu with preview and print, and is not auto-default, so Enter in a
    // box does not press it.
    BB_IMPRIMIR = new QPushButton(QStringLiteral("&Imprimir"), this);
    BB_IMPRIMIR->setObjectName(QStringLiteral("BB_IMPRIMIR"));
    BB_IMPRIMIR->setAutoDefault(false);
    menuImprimir = new QMenu(BB_IMPRIMIR);
    menuImprimir->setObjectName(QStringLiteral("PopupMenu1"));
    menuImprimir->addAction(QStringLiteral("Visualizar"), this, &TfrmTabelaPrecoBase::Visualizar);
    menuImprimir->addAction(QStringLiteral("Imprimir"), this, &TfrmTabelaPrecoBase::Imprimir);
    BB_IMPRIMIR->setMenu(menuImprimir);
    // After BB_SAIR, before the navigator.
    barraBotoes()->insertWidget(barraBotoes()->indexOf(BB_SAIR) + 1, BB_IMPRIMIR);
    resize(900, 720);
}

TfrmTabelaPrecoBase::~TfrmTabelaPrecoBase() = default;

// Builds the registry configuration for a price table: its datasets, key field and table, the
// delete question and refusal texts, and no grid.
reg::ConfigCadastro TfrmTabelaPrecoBase::configTabela(const QString &caption, const QString &titulo, ClientDataSet *cds,
                                                      tramel::dataset::DataSource *ds, const QString &campoChave,
                                                      const QString &tabela)
{
    reg::ConfigCadastro c;
    c.caption = caption;
    c.titulo = titulo;
    c.cds = cds;
    c.ds = ds;
    c.campoChave = campoChave;
    c.tabelaChave = tabela;
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Registro ?");
    c.recusaExcluir = QStringLiteral("Registro Não Excluído");
    c.comGrade = false;
    return c;
}

void TfrmTabelaPrecoBase::AbreDados()
{
    // the header's select as declared, before any search replaced it
    static QHash<QString, QString> declarados;
    ClientDataSet *c = cds();
    if (!declarados.contains(config().tabelaChave))
        declarados.insert(config().tabelaChave, c->commandText());
    c->close();
    c->setCommandText(declarados.value(config().tabelaChave));
    // Inactive detail levels are opened first, then the header is reopened with its declared
    // select.
    for (NivelDetalhe *n : std::as_const(m_niveis))
        if (!n->cds->active())
            n->cds->open();
    c->open();
}

// Supplier lookup on a code box: each lookup reopens `lista` with `sql`, matches ID_FORNECEDOR,
// copies the listed field pairs and offers the supplier search box; ligaLookup gets the whole
// description, including `proximo`.
void TfrmTabelaPrecoBase::ligaFornecedor(DBEdit *codigo, ClientDataSet *lista, const QString &sql,
                                         const QList<QPair<QString, QString>> &copias, QWidget *proximo)
{
    Lookup l;
    l.codigo = codigo;
    l.referencia = [lista] { return lista; };
    l.abre = [lista, sql] { return abreLista(lista, sql, {}); };
    l.chaveReferencia = QStringLiteral("ID_FORNECEDOR");
    l.copias = copias;
    l.naoEncontrado = textos::kFornecedorNaoEncontrado;
    l.pesquisa = [lista] {
        return Pesquisa(lista, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                        {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"));
    };
    l.proximo = proximo;
    ligaLookup(l);
}

void TfrmTabelaPrecoBase::ligaGrupo(DBEdit *codigo)
{
    Lookup grupo;
    grupo.codigo = codigo;
    grupo.referencia = [] { return DM->cdsGrupoEmpresa; };
    // Closed and reopened so the lookup reads current rows.
    grupo.abre = [] {
        DM->cdsGrupoEmpresa->close();
        return DM->cdsGrupoEmpresa->open();
    };
    grupo.chaveReferencia = QStringLiteral("ID_GRUPO_EMPRESA");
    grupo.copias = {{QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("ID_GRUPO_EMPRESA")},
                    {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("NOME_DO_GRUPO")},
                    {QStringLiteral("RESPONSAVEL"), QStringLiteral("RESPONSAVEL")}};
    grupo.naoEncontrado = textos::kGrupoNaoEncontrado;
    grupo.pesquisa = [] {
        return Pesquisa(DM->cdsGrupoEmpresa, {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("ID_GRUPO_EMPRESA")},
                        {QStringLiteral("Nome do Grupo"), QStringLiteral("Código")}, {0, 0}, QString(), QString(),
                        QString(), QString(), QStringLiteral("Grupo Empresa"), QString());
    };
    // After a valid group the focus goes to the save button.
    grupo.proximo = BB_GRAVAR;
    ligaLookup(grupo);
}

// Supplier id and name must both be filled, then group id and name; the first missing pair gets a
// warning and its box gets the focus.
bool TfrmTabelaPrecoBase::validaCabecalho(const QString &campoFornecedor, const QString &campoNome,
                                          QWidget *codFornecedor, QWidget *codGrupo)
{
    ClientDataSet *c = cds();
    if (c->fieldByName(campoFornecedor).isNull() || c->fieldByName(campoNome).asString().isEmpty()) {
        reg::AvisoAtencao(textos::kFornecedorNaoEncontrado);
        foca(codFornecedor);
        return false;
    }
    if (c->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).isNull()
        || c->fieldByName(QStringLiteral("NOME_DO_GRUPO")).asString().isEmpty()) {
        reg::AvisoAtencao(textos::kGrupoNaoEncontrado);
        foca(codGrupo);
        return false;
    }
    return true;
}

// Runs the standard search window over the header dataset, searching and keyed by F.NOME; column i
// takes the title, field and width of colunas[i].
void TfrmTabelaPrecoBase::pesquisaTabelas(const QString &tbPesquisa, const QString &tabela, const QString &campoBusca2,
                                          const QString &legenda, const QString &sql,
                                          const QList<ColunaPesquisa> &colunas)
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = tbPesquisa;
    f.CDS = cds();
    f.Tabela = tabela;
    f.CampoBusca = QStringLiteral("F.NOME");
    f.CampoBusca2 = campoBusca2;
    f.CampoChave = QStringLiteral("F.NOME");
    f.LegendaGrouBox = legenda;
    f.Sql = sql;
    for (int i = 0; i < colunas.size(); ++i)
        f.setColuna(i, colunas[i].titulo, colunas[i].campo, colunas[i].largura);
    ui::execModal(&f);
}

bool TfrmTabelaPrecoBase::escolheArtigo(ClientDataSet *lista, const QString &sql, const QVariantList &valores,
                                        const QString &tituloNome, const QString &tituloCodigo)
{
    if (!abreLista(lista, sql, valores))
        return false;
    const bool ok = Pesquisa(lista, {QStringLiteral("NOME_ARTIGO"), QStringLiteral("ID_ARTIGO")},
                             {tituloNome, tituloCodigo}, {0, 0}, QString(), QString(), QString(), QString(),
                             QStringLiteral("Artigo"), QStringLiteral("Artigo"));
    // True only when the user chose a row and the list has rows.
    return ok && !lista->isEmpty();
}

// Fields are copied by the same name on both sides; the code box is then refreshed to show the new
// value.
void TfrmTabelaPrecoBase::copiaCampos(ClientDataSet *destino, ClientDataSet *origem, const QStringList &campos,
                                      DBEdit *mostra)
{
    for (const QString &c : campos)
        destino->fieldByName(c).setValue(origem->fieldByName(c).value());
    mostra->refresh();
}

void TfrmTabelaPrecoBase::limpaCampos(ClientDataSet *destino, const QStringList &campos, DBEdit *mostra)
{
    for (const QString &c : campos)
        destino->fieldByName(c).clear();
    mostra->refresh();
}

// Exit check of an article code box. A level not editing passes untouched. A blank code shows a
// message, cancels the level and lets the focus go. A number accepted by `livre` is looked up in
// the freshly reopened article table and its fields are copied. Anything else, such as "12" when
// livre(12) is false, shows not-found and opens `escolhe`: a choice copies from `lista`, a cancel
// clears the fields and returns the focus to the code.
bool TfrmTabelaPrecoBase::saiCodigoArtigo(NivelDetalhe &n, DBEdit *codigo, const QStringList &campos,
                                          const std::function<bool(qint64)> &livre, ClientDataSet *lista,
                                          const std::function<bool()> &escolhe, QWidget *proximo)
{
    if (!n.editando())
        return true;
    // The typed text is committed to the field before it is read.
    codigo->commit();
    const QString texto = codigo->text().trimmed();
    if (texto.isEmpty()) {
        ui::showMessage(textos::kNenhumCodigo);
        CancelaNivel(n);
        return true;
    }
    bool ok = false;
    const qint64 id = texto.toLongLong(&ok);
    if (ok && livre(id)) {
        ClientDataSet *art = DM->cdsArtigo;
        art->close();
        art->open();
        if (art->locate(QStringLiteral("ID_ARTIGO"), id)) {
            copiaCampos(n.cds, art, campos, codigo);
            focaDetalhe(proximo);
            return true;
        }
    }
    ui::showMessage(textos::kCodigoNaoEncontrado);
    if (escolhe()) {
        copiaCampos(n.cds, lista, campos, codigo);
        focaDetalhe(proximo);
        return true;
    }
    limpaCampos(n.cds, campos, codigo);
    focaDetalhe(codigo);
    return false;
}

// Builds the article level with buttons BB_NOVO2 to BB_EXCLUIR2, an editable code box and a
// read-only name box.
void TfrmTabelaPrecoBase::criaNivelArtigos(tramel::dataset::DataSource *ds,
                                           const QList<tramel::widgets::GridColumn> &colunas,
                                           const QString &rotuloNome)
{
    artigos = criaNivel(QStringLiteral("            ARTIGO"), ds, colunas,
                        {QStringLiteral("BB_NOVO2"), QStringLiteral("BB_ALTERAR2"), QStringLiteral("BB_CANCELAR2"),
                         QStringLiteral("BB_GRAVAR2"), QStringLiteral("BB_EXCLUIR2")},
                        QStringLiteral("pnlArtigo"), &gridArtigos);
    artigos.botoes(&BB_NOVO2, &BB_ALTERAR2, &BB_CANCELAR2, &BB_GRAVAR2, &BB_EXCLUIR2);
    edtCodArtigo = campoDetalhe(artigos, QStringLiteral("Código"), QStringLiteral("ID_ARTIGO"), QStringLiteral("edtCodArtigo"));
    edtNomeArtigo = campoDetalhe(artigos, rotuloNome, QStringLiteral("NOME_ARTIGO"), QStringLiteral("edtNomeArtigo"), true);
}

// BB_NOVO2 exists only after criaNivelArtigos, so calls made before the article level is built do
// nothing.
void TfrmTabelaPrecoBase::GerenciaBotoes2()
{
    if (BB_NOVO2)
        GerenciaNivel(artigos);
}

// Evaluation stops at the first false, so artigoInformado's message appears only when the level is
// editing and its boxes were written back.
bool TfrmTabelaPrecoBase::artigoPronto()
{
    return artigos.editando() && tramel::widgets::FieldLink::updateRecord(artigos.cds)
           && artigoInformado(artigos.cds, edtCodArtigo);
}

void TfrmTabelaPrecoBase::CancelarArtigo()
{
    CancelaNivel(artigos);
}

void TfrmTabelaPrecoBase::ExcluirArtigo()
{
    ExcluiNivel(artigos);
}

// The level is captured by address, so it must stay at the same place as long as the window's
// buttons can be clicked. The save result is discarded here.
void TfrmTabelaPrecoBase::ligaBotoes(NivelDetalhe &n, std::function<void()> incluir, std::function<void()> alterar,
                                     std::function<bool()> salvar)
{
    NivelDetalhe *nivel = &n;
    connect(n.incluir, &QPushButton::clicked, this, std::move(incluir));
    connect(n.alterar, &QPushButton::clicked, this, std::move(alterar));
    connect(n.cancelar, &QPushButton::clicked, this, [this, nivel] { CancelaNivel(*nivel); });
    connect(n.salvar, &QPushButton::clicked, this, [salvar = std::move(salvar)] { salvar(); });
    connect(n.excluir, &QPushButton::clicked, this, [this, nivel] { ExcluiNivel(*nivel); });
}

// Both the article id and its name must be present; otherwise a message is shown and the code box
// gets the focus.
bool TfrmTabelaPrecoBase::artigoInformado(ClientDataSet *c, QWidget *codigo)
{
    if (!c->fieldByName(QStringLiteral("ID_ARTIGO")).isNull()
        && !c->fieldByName(QStringLiteral("NOME_ARTIGO")).asString().isEmpty())
        return true;
    ui::showMessage(textos::kNenhumCodigo);
    focaDetalhe(codigo);
    return false;
}

// The chain lives on the data module's connection and is owned by this window; only its dataset is
// returned.
ClientDataSet *TfrmTabelaPrecoBase::criaLista(const QString &stem, const tramel::dataset::FieldDefs &defs)
{
    const auto c = tramel::dataset::makeChain(this, TDM::connectionName(), stem, QString(), defs);
    return c.cds;
}

// Builds a level's frame (bold title, grid of at least four rows, button row, field panel) and
// adds it to `destino`, or to the window body when that is null. Button names come from
// `nomesBotoes` by position, and a missing entry gives an empty name. Every state or data change
// of the level's dataset reruns GerenciaBotoes.
NivelDetalhe TfrmTabelaPrecoBase::criaNivel(const QString &titulo, tramel::dataset::DataSource *ds,
                                            const QList<tramel::widgets::GridColumn> &colunas,
                                            const QStringList &nomesBotoes, const QString &nomePainel,
                                            tramel::widgets::DBGrid **grade, QBoxLayout *destino)
{
    NivelDetalhe n;
    n.cds = ds->dataSet();
    n.ds = ds;
    auto *caixa = new QFrame(this);
    caixa->setObjectName(nomePainel + QStringLiteral("Area"));
    auto *v = new QVBoxLayout(caixa);
    v->setContentsMargins(0, 0, 0, 0);
    auto *rot = new QLabel(titulo, caixa);
    rot->setStyleSheet(QStringLiteral("font-weight: bold; background-color: #1f3f9f; color: white;"));
    v->addWidget(rot);
    auto *g = new tramel::widgets::DBGrid(caixa);
    g->setObjectName(nomePainel + QStringLiteral("Grid"));
    g->setDataSource(ds);
    g->setColumns(colunas);
    // Selected row bold on $F0DAC7 (BGR), black text.
    g->setRowPainter([](const tramel::widgets::GridCell &cell, tramel::widgets::CellStyle &st) {
        st.foreground = Qt::black;
        if (cell.selected) {
            st.background = QColor(0xC7, 0xDA, 0xF0);
            st.bold = true;
        }
    });
    g->setMinimumRows(4);
    v->addWidget(g, 1);
    n.grade = g;
    if (grade)
        *grade = g;
    auto *h = new QHBoxLayout;
    const QStringList textos = {QStringLiteral("&Incluir"), QStringLiteral("A&lterar"), QStringLiteral("&Cancelar"),
                                QStringLiteral("&Salvar"), QStringLiteral("E&xcluir")};
    QPushButton **alvos[] = {&n.incluir, &n.alterar, &n.cancelar, &n.salvar, &n.excluir};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(textos.at(i), caixa);
        b->setObjectName(nomesBotoes.value(i));
        b->setAutoDefault(false);
        h->addWidget(b);
        *alvos[i] = b;
    }
    semFoco(n.cancelar);
    h->addStretch();
    v->addLayout(h);
    n.painel = novoPainel(nomePainel, false);
    n.painel->setParent(caixa);
    v->addWidget(n.painel);
    (destino ? destino : static_cast<QBoxLayout *>(corpo()))->addWidget(caixa, 1);
    // The returned copy holds the same pointers, so the grid, buttons and panel stay shared with
    // it.
    connect(n.cds, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    connect(n.cds, &ClientDataSet::dataSetChanged, this, [this] { GerenciaBotoes(); });
    return n;
}

DBEdit *TfrmTabelaPrecoBase::campoDetalhe(NivelDetalhe &n, const QString &rotulo, const QString &nomeCampo,
                                          const QString &objectName, bool somenteLeitura)
{
    return campo(rotulo, nomeCampo, objectName, somenteLeitura, n.painel, n.ds);
}

// Incluir works only while browsing, Salvar and Cancelar only while editing. Excluir and Alterar
// need browsing over an open dataset with rows, and the panel's boxes are enabled only while
// editing.
void TfrmTabelaPrecoBase::GerenciaNivel(NivelDetalhe &n)
{
    const bool browse = !n.editando();
    n.incluir->setEnabled(browse);
    n.salvar->setEnabled(!browse);
    n.cancelar->setEnabled(!browse);
    n.excluir->setEnabled(browse && n.cds->active() && !n.cds->isEmpty());
    n.alterar->setEnabled(n.excluir->isEnabled());
    tramel::widgets::setPanelEnabled(n.painel, !browse);
}

// Runs after the base: while a level edits, the header buttons and every level's grid are off, and
// the navigator is off while the header or a level edits. Printing needs Novo enabled and a header
// row in browse.
void TfrmTabelaPrecoBase::GerenciaBotoes()
{
    TfrmCadastroBase::GerenciaBotoes();
    const bool detalhe = detalheEditando();
    if (detalhe)
        for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR})
            b->setEnabled(false);
    navegador->setEnabled(!detalhe && !editando());
    for (NivelDetalhe *n : std::as_const(m_niveis))
        if (n->grade)
            n->grade->setEnabled(!detalhe);
    BB_IMPRIMIR->setEnabled(BB_NOVO->isEnabled() && temTabela());
    GerenciaNiveis();
}

bool TfrmTabelaPrecoBase::detalheEditando() const
{
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando())
            return true;
    return false;
}

// True when the header or any level is in insert or edit.
bool TfrmTabelaPrecoBase::algumEditando() const
{
    if (editando())
        return true;
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando())
            return true;
    return false;
}

// A header row exists and is not being edited.
bool TfrmTabelaPrecoBase::temTabela() const
{
    ClientDataSet *c = m_cfg.cds;
    return c && c->active() && !c->isEmpty() && c->state() == ClientDataSet::State::Browse;
}

// Each pair is a detail table and its refusal text. The first table with any row under the current
// header key shows its text and blocks the delete; with no header row in browse the key is 0.
bool TfrmTabelaPrecoBase::semVinculos(const QList<QPair<QString, QString>> &detalhes)
{
    const qint64 tabela = chaveTabela();
    for (const auto &[detalhe, mensagem] : detalhes) {
        // The detail table is one of this code's names; the key is bound.
        if (conta(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(detalhe, m_cfg.campoChave), {tabela}) > 0) {
            ui::showMessage(mensagem);
            return false;
        }
    }
    return true;
}

qint64 TfrmTabelaPrecoBase::chaveTabela() const
{
    if (!temTabela())
        return 0;
    return m_cfg.cds->fieldByName(m_cfg.campoChave).asInteger();
}

// Registering the same widget again replaces its check; the event filter runs it on focus-out.
void TfrmTabelaPrecoBase::aoSairDetalhe(QWidget *w, std::function<bool()> check)
{
    m_saidas.insert(w, std::move(check));
    w->installEventFilter(this);
}

// Space in this box opens `pesquisa` only while the level `n` is editing.
void TfrmTabelaPrecoBase::aoEspaco(QWidget *w, const NivelDetalhe *n, std::function<void()> pesquisa)
{
    m_espacos.insert(w, qMakePair(n, std::move(pesquisa)));
    w->installEventFilter(this);
}

// During a check the request is only stored, and the last one wins; SaiDetalhe applies it after
// the focus-out has finished.
void TfrmTabelaPrecoBase::focaDetalhe(QWidget *w)
{
    if (!w)
        return;
    if (m_checandoDetalhe) {
        m_focoDetalhe = w;
        return;
    }
    foca(w);
}

// Runs the check of a box being left, at most one at a time. A focus request stored by the check
// is applied on the next event-loop turn, through a guarded pointer in case the widget is gone.
// While that move happens, m_ignoraSaidaDetalhe keeps the box losing focus from running its own
// check.
bool TfrmTabelaPrecoBase::SaiDetalhe(QWidget *w)
{
    auto it = m_saidas.constFind(w);
    if (it == m_saidas.constEnd() || m_checandoDetalhe)
        return true;
    m_checandoDetalhe = true;
    m_focoDetalhe = nullptr;
    const bool ok = (*it)();
    m_checandoDetalhe = false;
    if (QWidget *alvo = m_focoDetalhe) {
        m_focoDetalhe = nullptr;
        QPointer<QWidget> p(alvo);
        QTimer::singleShot(0, this, [this, p] {
            if (!p || !p->isEnabled())
                return;
            m_ignoraSaidaDetalhe = true;
            p->setFocus(Qt::OtherFocusReason);
            m_ignoraSaidaDetalhe = false;
        });
    }
    return ok;
}

// Leaving a registered box runs its check unless the window lost activation or a popup opened; the
// check's result does not stop the event. A Space handled by a search is swallowed; every other
// event goes on to the base.
bool TfrmTabelaPrecoBase::eventFilter(QObject *o, QEvent *e)
{
    auto *w = qobject_cast<QWidget *>(o);
    if (w && e->type() == QEvent::FocusOut && m_saidas.contains(w) && !m_ignoraSaidaDetalhe) {
        const auto reason = static_cast<QFocusEvent *>(e)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            SaiDetalhe(w);
    } else if (w && e->type() == QEvent::KeyPress && m_espacos.contains(w)
               && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        const auto par = m_espacos.value(w);
        if (par.first && par.first->editando()) {
            par.second();
            return true;
        }
    }
    return TfrmCadastroBase::eventFilter(o, e);
}

// Refused while the level already edits or its dataset will not open; Tipo records the mode before
// the append.
bool TfrmTabelaPrecoBase::IniciaNivel(NivelDetalhe &n)
{
    if (n.editando())
        return false;
    if (!n.cds->active() && !n.cds->open())
        return false;
    n.Tipo = QStringLiteral("Insert");
    if (!n.cds->append())
        return false;
    GerenciaBotoes();
    return true;
}

// Edits only an existing row of an open dataset that is not already being edited.
bool TfrmTabelaPrecoBase::AlteraNivel(NivelDetalhe &n)
{
    if (n.editando() || !n.cds->active() || n.cds->isEmpty())
        return false;
    n.Tipo = QStringLiteral("Edit");
    if (!n.cds->edit())
        return false;
    GerenciaBotoes();
    return true;
}

// Drops the current edit first, then any change still pending in the dataset.
void TfrmTabelaPrecoBase::CancelaNivel(NivelDetalhe &n)
{
    n.cds->cancel();
    if (n.cds->changeCount() > 0)
        n.cds->cancelUpdates();
    GerenciaBotoes();
}

// The delete is applied at once; when applyUpdates reports errors, the pending change is undone so
// the row comes back, and a failure message is shown.
void TfrmTabelaPrecoBase::ExcluiNivel(NivelDetalhe &n)
{
    if (n.editando() || !n.cds->active() || n.cds->isEmpty())
        return;
    if (ui::confirm(textos::kExcluirItem)) {
        if (n.cds->del() && n.cds->applyUpdates(0) > 0) {
            n.cds->cancelUpdates();
            ui::showMessage(reg::textos::kFalhaExcluir);
        }
    } else {
        ui::showMessage(textos::kExclusaoNaoConfirmada);
        n.cds->cancel();
    }
    GerenciaBotoes();
}

// A new row takes its key from DM->NovaChave before posting; a key of 0 or less stops the save.
// When applying fails, the row goes back into edit so the user can retry, and the focus returns to
// Salvar.
bool TfrmTabelaPrecoBase::GravaNivel(NivelDetalhe &n, const QString &tabela, const QString &campoChave)
{
    ClientDataSet *c = n.cds;
    if (!n.editando())
        return false;
    const bool novo = c->state() == ClientDataSet::State::Insert;
    if (novo) {
        const qint64 chave = DM->NovaChave(tabela, campoChave);
        if (chave <= 0) {
            ui::showMessage(reg::textos::kFalhaGravar);
            focaDetalhe(n.salvar);
            return false;
        }
        c->fieldByName(campoChave).setValue(chave);
    }
    if (!c->post())
        return false;
    if (c->applyUpdates(0) > 0) {
        c->edit();
        ui::showMessage(reg::textos::kFalhaGravar);
        GerenciaBotoes();
        focaDetalhe(n.salvar);
        return false;
    }
    GerenciaBotoes();
    return true;
}

// The index order is cleared before the new query, and values bind to parameters by position;
// surplus entries on either side are ignored.
bool TfrmTabelaPrecoBase::abreLista(ClientDataSet *cds, const QString &sql, const QVariantList &valores)
{
    cds->close();
    cds->setIndexFieldNames(QString());
    cds->setCommandText(sql);
    auto &ps = cds->params();
    for (int i = 0; i < ps.count() && i < valores.size(); ++i)
        ps.at(i).setValue(valores.at(i));
    return cds->open();
}

// Answers the first field of the first row as an integer; 0 when the query fails or returns
// nothing.
qint64 TfrmTabelaPrecoBase::conta(const QString &sql, const QVariantList &valores)
{
    if (!DM->AbreDinamica(sql, valores) || DM->cdsDinamica->isEmpty())
        return 0;
    return DM->cdsDinamica->field(0).asInteger();
}

// Nothing happens while anything edits or with no header row; a report error is shown instead of
// the preview.
void TfrmTabelaPrecoBase::Visualizar()
{
    if (algumEditando() || !temTabela())
        return;
    const auto res = Relatorio();
    if (!res.error.isEmpty()) {
        ui::showError(res.error);
        return;
    }
    tramel::report::PreviewDialog dlg(res.document, this);
    dlg.setWindowTitle(windowTitle());
    ui::execModal(&dlg);
}

// Same preconditions as Visualizar; errors from building or printing the report are shown.
void TfrmTabelaPrecoBase::Imprimir()
{
    if (algumEditando() || !temTabela())
        return;
    const auto res = Relatorio();
    if (!res.error.isEmpty()) {
        ui::showError(res.error);
        return;
    }
    const QString erro = tramel::report::printWithDialog(res.document, this);
    if (!erro.isEmpty())
        ui::showError(erro);
}

// The window will not close while any level edits; the user must save or cancel first.
void TfrmTabelaPrecoBase::closeEvent(QCloseEvent *e)
{
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando()) {
            ui::showMessage(reg::textos::kSalveOuCancele);
            e->ignore();
            return;
        }
    TfrmCadastroBase::closeEvent(e);
}

// Esc is refused the same way while any level edits.
void TfrmTabelaPrecoBase::reject()
{
    for (const NivelDetalhe *n : m_niveis)
        if (n->editando()) {
            ui::showMessage(reg::textos::kSalveOuCancele);
            return;
        }
    TfrmCadastroBase::reject();
}

} // namespace tramel::production
