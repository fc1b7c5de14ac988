/*
 * Article registration form on the shared registration base, with two sub-lists on tabs: the raw
 * materials that make up the article, each with a yarn percentage, and the article's finishes.
 * Each sub-list has its own buttons, panel and grid over its own dataset. GerenciaBotoes enables
 * them from each dataset's state and freezes the article's buttons while a line is being typed.
 * Leaving a line's code field looks the code up or opens a search, and leaving its last field
 * saves the line. Saving or deleting a material line also rewrites the article's TOTAL_PERC; when
 * that write fails, the line is restored so the stored lines and the total agree.
 */
#include "registrations/janelas/uCadArtigo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/FieldLink.h"
#include "platform/widgets/Panels.h"

TfrmCadArtigo *frmCadArtigo = nullptr;

using namespace tramel::registrations;
using tramel::Decimal;
using tramel::dataset::ClientDataSet;
using tramel::widgets::DBEdit;
namespace ui = tramel::ui;

namespace {
// Message passed to ChecaSN for the three S/N fields, both when a field is left and in
// ValidaGravacao.
const QString kInformeSN = QStringLiteral("Favor Informar \"S\" ou \"N\" .");
const QString kNaoEncontrado = QStringLiteral("Código Não Encontrado");

// Base form settings: the article dataset and its source, its key column and table, and the delete
// question and refusal texts.
ConfigCadastro configArtigo()
{
    ConfigCadastro c;
    c.caption = QStringLiteral("Cadastro de Artigo");
    c.titulo = QStringLiteral("CADASTRO DE ARTIGO");
    c.cds = DM->cdsArtigo;
    c.ds = DM->dsArtigo;
    c.campoChave = QStringLiteral("ID_ARTIGO");
    c.tabelaChave = QStringLiteral("TB_ARTIGO");
    c.perguntaExcluir = QStringLiteral("Deseja Excluir Este Artigo ?");
    c.recusaExcluir = QStringLiteral("Artigo Não Excluído");
    return c;
}

// Enabling rule of a sub-list (the pattern's, on its own dataset).
void gerencia(ClientDataSet *c, QPushButton *novo, QPushButton *gravar, QPushButton *excluir, QPushButton *cancelar,
              QPushButton *editar, QWidget *painel)
{
    // New is on only while the sub-list is not being edited. Save and cancel take the opposite
    // state, delete and edit also need an open, non-empty list, and the panel opens only while
    // editing. For example, a line in Insert leaves new, delete and edit off, and save, cancel and
    // the panel on.
    novo->setEnabled(!TfrmCadastroBase::emEdicaoDs(c));
    gravar->setEnabled(!novo->isEnabled());
    excluir->setEnabled(novo->isEnabled() && c->active() && !c->isEmpty());
    cancelar->setEnabled(gravar->isEnabled());
    editar->setEnabled(excluir->isEnabled());
    tramel::widgets::setPanelEnabled(painel, !novo->isEnabled());
}
} // namespace

TfrmCadArtigo::TfrmCadArtigo(QWidget *parent) : TfrmCadastroBase(configArtigo(), parent)
{
    setObjectName(QStringLiteral("frmCadArtigo"));
    frmCadArtigo = this;
    DBE_CODIGO = campo(QStringLiteral("Código"), QStringLiteral("ID_ARTIGO"), QStringLiteral("DBE_CODIGO"), true);
    DBE_NOME = campo(QStringLiteral("Descrição do Artigo"), QStringLiteral("NOME_ARTIGO"), QStringLiteral("DBE_NOME"));
    DBE_COMPOSICAO = campo(QStringLiteral("Composição"), QStringLiteral("COMPOSICAO"), QStringLiteral("DBE_COMPOSICAO"));
    DBE_LARGURA = campo(QStringLiteral("Largura"), QStringLiteral("LARGURA"), QStringLiteral("DBE_LARGURA"));
    DBE_GRAMATURA = campo(QStringLiteral("Gramatura"), QStringLiteral("GRAMATURA"), QStringLiteral("DBE_GRAMATURA"));
    DBE_TUBULAR = campo(QStringLiteral("Tubular (S/N)"), QStringLiteral("TUBULAR"), QStringLiteral("DBE_TUBULAR"));
    DBE_FELPAR = campo(QStringLiteral("Felpar (S/N)"), QStringLiteral("FELPAR"), QStringLiteral("DBE_FELPAR"));
    DBE_CORTA_AUREOLAS =
        campo(QStringLiteral("Corta Aureolas (S/N)"), QStringLiteral("CORTA_AUREOLAS"), QStringLiteral("DBE_CORTA_AUREOLAS"));
    DBE_GRUPO = campo(QStringLiteral("Cód.Grupo"), QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("DBE_GRUPO"));
    DBE_NOME_GRUPO = campo(QStringLiteral("Empresa do Grupo"), QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("DBE_NOME_GRUPO"), true);
    DBE_RESPONSAVEL = campo(QStringLiteral("Responsavél"), QStringLiteral("RESPONSAVEL"), QStringLiteral("DBE_RESPONSAVEL"), true);
    // Each S/N field is checked when the user leaves it; the lambda captures its own edit, so each
    // handler checks only that field.
    for (DBEdit *e : {DBE_TUBULAR, DBE_FELPAR, DBE_CORTA_AUREOLAS})
        aoSair(e, [this, e] { return checaFlag(e); });
    setColunas({{QStringLiteral("ID_ARTIGO")}, {QStringLiteral("NOME_ARTIGO")}, {QStringLiteral("COMPOSICAO")},
                {QStringLiteral("LARGURA")}, {QStringLiteral("GRAMATURA")}, {QStringLiteral("TUBULAR")},
                {QStringLiteral("FELPAR")}, {QStringLiteral("CORTA_AUREOLAS")}});

    // Group lookup: a code typed in DBE_GRUPO is searched in cdsGrupoEmpresa by ID_GRUPO_EMPRESA,
    // and the three listed columns are copied into the article.
    Lookup g;
    g.codigo = DBE_GRUPO;
    g.referencia = [] { return DM->cdsGrupoEmpresa; };
    // The group list is closed and reopened on each lookup, so it is read fresh from the database.
    g.abre = [] {
        DM->cdsGrupoEmpresa->close();
        return DM->cdsGrupoEmpresa->open();
    };
    g.chaveReferencia = QStringLiteral("ID_GRUPO_EMPRESA");
    g.copias = {{QStringLiteral("ID_GRUPO_EMPRESA"), QStringLiteral("ID_GRUPO_EMPRESA")},
                {QStringLiteral("NOME_DO_GRUPO"), QStringLiteral("NOME_DO_GRUPO")},
                {QStringLiteral("RESPONSAVEL"), QStringLiteral("RESPONSAVEL")}};
    g.naoEncontrado = QStringLiteral("Grupo de Empresa Não Encontrado");
    g.pesquisa = [this] {
        TfrmPesquisaPadrao f(this);
        f.TB_PESQUISA = QStringLiteral("Grupo Empresa");
        f.CDS = DM->cdsGrupoEmpresa;
        f.Tabela = QStringLiteral("TB_GRUPO_EMPRESA GP");
        f.CampoBusca = QStringLiteral("GP.NOME_DO_GRUPO");
        f.CampoBusca2 = QStringLiteral("GP.RESPONSAVEL");
        f.CampoChave = QStringLiteral("GP.NOME_DO_GRUPO");
        f.LegendaGrouBox = QStringLiteral("Consulta de Grupo Empresa");
        f.Sql = QStringLiteral(" SELECT  GP.id_grupo_empresa, GP.dt_cadastro, GP.nome_do_grupo, GP.responsavel, "
                               "GP.email,  GP.fone ");
        f.setColuna(0, QStringLiteral("Descricao do Grupo"), QStringLiteral("NOME_DO_GRUPO"), 200);
        f.setColuna(1, QStringLiteral("RESPONSAVEL"), QStringLiteral("RESPONSAVEL"), 200);
        // A pick counts only if the search was accepted and left cdsGrupoEmpresa non-empty.
        return tramel::ui::execModal(&f) == QDialog::Accepted && !DM->cdsGrupoEmpresa->isEmpty();
    };
    ligaLookup(g);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto *pgMateria = new QWidget(PageControl1);
    pgMateria->setObjectName(QStringLiteral("TS_MATERIA"));
    auto *pgAcab = new QWidget(PageControl1);
    pgAcab->setObjectName(QStringLiteral("TS_ACABAMENTO"));
    PageControl1->addTab(pgMateria, QStringLiteral("Matéria-Prima"));
    PageControl1->addTab(pgAcab, QStringLiteral("Acabamento"));
    corpo()->addWidget(PageControl1);
    montaComposicao(pgMateria);
    montaAcabamentos(pgAcab);

    const QString sqlMaterias = QStringLiteral("SELECT * FROM TB_MATERIA_PRIMA");
    // Separate datasets feed the material and finish search dialogs in saiMateria and
    // saiAcabamento.
    m_busca = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("BuscaMateria"), sqlMaterias);
    m_buscaAcab = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("BuscaAcabamento"),
                                             QStringLiteral("SELECT * FROM TB_ACABAMENTO"));
    // Every state change of either sub-list re-runs the whole button logic, so the article and
    // line buttons never lag behind a line.
    connect(DM->cdsMateriaPrimaArtigo, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    connect(DM->cdsAcabamentoArtigo, &ClientDataSet::stateChanged, this, [this] { GerenciaBotoes(); });
    resize(900, 720);
}

TfrmCadArtigo::~TfrmCadArtigo()
{
    if (frmCadArtigo == this)
        frmCadArtigo = nullptr;
}

void TfrmCadArtigo::montaComposicao(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *titulo = new QLabel(QStringLiteral("MATÉRIA-PRIMA DO ARTIGO"), page);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(titulo);
    auto *totais = new QHBoxLayout;
    totais->addWidget(new QLabel(QStringLiteral("% Total do Artigo"), page));
    // Read-only view of the article's TOTAL_PERC. gravaTotal rewrites it after each material save
    // or delete, and it never takes focus.
    DBE_TOTAL_PERC = new DBEdit(DM->dsArtigo, QStringLiteral("TOTAL_PERC"), page);
    DBE_TOTAL_PERC->setObjectName(QStringLiteral("DBE_TOTAL_PERC"));
    DBE_TOTAL_PERC->setReadOnly(true);
    DBE_TOTAL_PERC->setFocusPolicy(Qt::NoFocus);
    totais->addWidget(DBE_TOTAL_PERC);
    totais->addStretch();
    v->addLayout(totais);
    auto *bar = new QHBoxLayout;
    BB_NOVO2 = botaoLinha(page, bar, QStringLiteral("BB_NOVO2"), QStringLiteral("&Incluir"));
    BB_ALTERAR2 = botaoLinha(page, bar, QStringLiteral("BB_ALTERAR2"), QStringLiteral("A&lterar"));
    BB_CANCELAR2 = botaoLinha(page, bar, QStringLiteral("BB_CANCELAR2"), QStringLiteral("&Cancelar"));
    BB_GRAVAR2 = botaoLinha(page, bar, QStringLiteral("BB_GRAVAR2"), QStringLiteral("&Salvar"));
    BB_EXCLUIR2 = botaoLinha(page, bar, QStringLiteral("BB_EXCLUIR2"), QStringLiteral("E&xcluir"));
    semFoco(BB_CANCELAR2);
    bar->addStretch();
    v->addLayout(bar);
    // The panel starts disabled; gerencia enables it only while the material list is in edit.
    P_PRODUTOS = novoPainel(QStringLiteral("P_PRODUTOS"), false);
    P_PRODUTOS->setParent(page);
    auto *ds = DM->dsMateriaPrimaArtigo;
    // These editors are bound to the material line's source, not to the article's.
    DBE_MATERIA = campo(QStringLiteral("Código"), QStringLiteral("ID_MATERIA_PRIMA"), QStringLiteral("DBE_MATERIA"), false,
                        P_PRODUTOS, ds);
    DBE_NOME_MATERIA = campo(QStringLiteral("Matéria-Prima"), QStringLiteral("NOME_MATERIA"),
                             QStringLiteral("DBE_NOME_MATERIA"), true, P_PRODUTOS, ds);
    DBE_PERC_FIO = campo(QStringLiteral("% Fio"), QStringLiteral("PERC_FIO"), QStringLiteral("DBE_PERC_FIO"), false,
                         P_PRODUTOS, ds);
    v->addWidget(P_PRODUTOS);
    gridMateria = new tramel::widgets::DBGrid(page);
    gridMateria->setObjectName(QStringLiteral("DBGrid2"));
    gridMateria->setDataSource(ds);
    gridMateria->setColumns({{QStringLiteral("ID_MATERIA_PRIMA")}, {QStringLiteral("NOME_MATERIA")}, {QStringLiteral("PERC_FIO")}});
    gridMateria->setRowPainter(tramel::widgets::painters::registrationSelection());
    gridMateria->setMinimumRows(5);
    v->addWidget(gridMateria, 1);

    connect(BB_NOVO2, &QPushButton::clicked, this, &TfrmCadArtigo::IncluirMateria);
    connect(BB_ALTERAR2, &QPushButton::clicked, this, &TfrmCadArtigo::AlterarMateria);
    connect(BB_CANCELAR2, &QPushButton::clicked, this, &TfrmCadArtigo::CancelarMateria);
    connect(BB_GRAVAR2, &QPushButton::clicked, this, [this] { SalvarMateria(); });
    connect(BB_EXCLUIR2, &QPushButton::clicked, this, &TfrmCadArtigo::ExcluirMateria);
    // Leaving the code field runs the lookup in saiMateria, and that method's result is handed
    // back to aoSair.
    aoSair(DBE_MATERIA, [this] { return saiMateria(); });
    // Leaving the percent field saves the line, and the handler returns true whatever the save's
    // result.
    aoSair(DBE_PERC_FIO, [this] {
        SalvarMateria();
        return true;
    });
}

void TfrmCadArtigo::montaAcabamentos(QWidget *page)
{
    auto *v = new QVBoxLayout(page);
    auto *titulo = new QLabel(QStringLiteral("ACABAMENTO"), page);
    titulo->setStyleSheet(QStringLiteral("font-weight: bold;"));
    v->addWidget(titulo);
    auto *bar = new QHBoxLayout;
    BB_INCLUIR_ACAB = botaoLinha(page, bar, QStringLiteral("BB_INCLUIR_ACAB"), QStringLiteral("&Incluir"));
    BB_EDIT_ACAB = botaoLinha(page, bar, QStringLiteral("BB_EDIT_ACAB"), QStringLiteral("A&lterar"));
    BB_CANC_ACAB = botaoLinha(page, bar, QStringLiteral("BB_CANC_ACAB"), QStringLiteral("&Cancelar"));
    BB_GRAVAR_ACAB = botaoLinha(page, bar, QStringLiteral("BB_GRAVAR_ACAB"), QStringLiteral("&Salvar"));
    BB_EXC_ACAB = botaoLinha(page, bar, QStringLiteral("BB_EXC_ACAB"), QStringLiteral("E&xcluir"));
    semFoco(BB_CANC_ACAB);
    bar->addStretch();
    v->addLayout(bar);
    P_ACABAMENTO = novoPainel(QStringLiteral("P_ACABAMENTO"), false);
    P_ACABAMENTO->setParent(page);
    auto *ds = DM->dsAcabamentoArtigo;
    DBE_ACABAMENTO = campo(QStringLiteral("Código"), QStringLiteral("ID_ACABAMENTO"), QStringLiteral("DBE_ACABAMENTO"),
                           false, P_ACABAMENTO, ds);
    DBE_NOME_ACABAMENTO = campo(QStringLiteral("Descrição"), QStringLiteral("NOME_ACABAMENTO"),
                                QStringLiteral("DBE_NOME_ACABAMENTO"), true, P_ACABAMENTO, ds);
    // Read-only, but it takes the focus: leaving it saves the line.
    DBE_NOME_ACABAMENTO->setFocusPolicy(Qt::StrongFocus);
    v->addWidget(P_ACABAMENTO);
    gridAcabamento = new tramel::widgets::DBGrid(page);
    gridAcabamento->setObjectName(QStringLiteral("DBGrid3"));
    gridAcabamento->setDataSource(ds);
    gridAcabamento->setColumns({{QStringLiteral("ID_ACABAMENTO")}, {QStringLiteral("NOME_ACABAMENTO")}});
    gridAcabamento->setRowPainter(tramel::widgets::painters::registrationSelection());
    v->addWidget(gridAcabamento, 1);

    connect(BB_INCLUIR_ACAB, &QPushButton::clicked, this, &TfrmCadArtigo::IncluirAcabamento);
    connect(BB_EDIT_ACAB, &QPushButton::clicked, this, &TfrmCadArtigo::AlterarAcabamento);
    connect(BB_CANC_ACAB, &QPushButton::clicked, this, &TfrmCadArtigo::CancelarAcabamento);
    connect(BB_GRAVAR_ACAB, &QPushButton::clicked, this, [this] { SalvarAcabamento(); });
    connect(BB_EXC_ACAB, &QPushButton::clicked, this, &TfrmCadArtigo::ExcluirAcabamento);
    // The same pair of leave handlers as on the material tab: the code field looks the finish up,
    // and the name field saves the line.
    aoSair(DBE_ACABAMENTO, [this] { return saiAcabamento(); });
    aoSair(DBE_NOME_ACABAMENTO, [this] {
        SalvarAcabamento();
        return true;
    });
}

// Edit state is decided per widget: the material code and percent follow the material list, the
// finish code and name follow the finish list, and any other widget follows the article itself.
bool TfrmCadArtigo::emEdicao(QWidget *w) const
{
    if (w == DBE_MATERIA || w == DBE_PERC_FIO)
        return emEdicaoDs(DM->cdsMateriaPrimaArtigo);
    if (w == DBE_ACABAMENTO || w == DBE_NOME_ACABAMENTO)
        return emEdicaoDs(DM->cdsAcabamentoArtigo);
    return editando();
}

// True while the article or either sub-list holds an unsaved record.
bool TfrmCadArtigo::registroPendente() const
{
    return editando() || emEdicaoDs(DM->cdsMateriaPrimaArtigo) || emEdicaoDs(DM->cdsAcabamentoArtigo);
}

void TfrmCadArtigo::GerenciaBotoes()
{
    TfrmCadastroBase::GerenciaBotoes();
    if (!BB_NOVO2)
        return; // still being built
    GerenciaBotoes2();
    GerenciaBotoes3();
    // A line being typed keeps the article where it is.
    if (emEdicaoDs(DM->cdsMateriaPrimaArtigo) || emEdicaoDs(DM->cdsAcabamentoArtigo)) {
        // These run after the base has set the article buttons, so they override its choice only
        // while a line is being typed; otherwise the base's choice stands.
        for (QPushButton *b : {BB_NOVO, BB_EDITAR, BB_EXCLUIR, BB_PESQUISAR, BB_SAIR})
            b->setEnabled(false);
    }
}

void TfrmCadArtigo::GerenciaBotoes2()
{
    gerencia(DM->cdsMateriaPrimaArtigo, BB_NOVO2, BB_GRAVAR2, BB_EXCLUIR2, BB_CANCELAR2, BB_ALTERAR2, P_PRODUTOS);
}

void TfrmCadArtigo::GerenciaBotoes3()
{
    gerencia(DM->cdsAcabamentoArtigo, BB_INCLUIR_ACAB, BB_GRAVAR_ACAB, BB_EXC_ACAB, BB_CANC_ACAB, BB_EDIT_ACAB,
             P_ACABAMENTO);
}

// After the base opens the article data, both sub-lists are closed and reopened so their lines are
// read again.
void TfrmCadArtigo::AbreDados()
{
    TfrmCadastroBase::AbreDados();
    for (ClientDataSet *d : {DM->cdsMateriaPrimaArtigo, DM->cdsAcabamentoArtigo}) {
        d->close();
        d->open();
    }
}

bool TfrmCadArtigo::checaFlag(DBEdit *e)
{
    return ChecaSN(e, kInformeSN);
}

// Runs before an article save. The group is required, and its field turns yellow until the group
// is filled. Each S/N field is checked again here, since the user may never have left one of them.
bool TfrmCadArtigo::ValidaGravacao()
{
    if (cds()->fieldByName(QStringLiteral("ID_GRUPO_EMPRESA")).isNull()) {
        ui::showMessage(QStringLiteral("Favor Grupo de Cliente."));
        DBE_GRUPO->setStyleSheet(QStringLiteral("background-color: yellow;"));
        foca(DBE_GRUPO);
        return false;
    }
    // A filled group clears any highlight left by an earlier failed save.
    DBE_GRUPO->setStyleSheet(QString());
    for (DBEdit *e : {DBE_TUBULAR, DBE_FELPAR, DBE_CORTA_AUREOLAS})
        if (!checaFlag(e))
            return false;
    return true;
}

bool TfrmCadArtigo::PodeExcluir()
{
    DM->AbreDinamica(QStringLiteral(" SELECT COUNT(*) FROM TB_MATERIA_PRIMA_ARTIGO MA WHERE MA.ID_ARTIGO = :ID_ARTIGO"),
                     {artigoAtual()});
    // Only an active query with a count above zero blocks the delete; for example, 2 linked lines
    // show the message and return false.
    if (DM->cdsDinamica->active() && DM->cdsDinamica->field(0).asInteger() > 0) {
        ui::showMessage(QStringLiteral(" Impossivél Excluir Artigo. Exite(m) Matéria-Prima Vinculada ao Mesmo."));
        return false;
    }
    return true;
}

// Article search: names first, composition second, keyed on ID_ARTIGO. The select also brings the
// group name and responsible that the form shows.
void TfrmCadArtigo::ExecutaPesquisa()
{
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Artigo");
    f.CDS = DM->cdsArtigo;
    f.Tabela = QStringLiteral("TB_ARTIGO A");
    f.CampoBusca = QStringLiteral("A.NOME_ARTIGO");
    f.CampoBusca2 = QStringLiteral("A.COMPOSICAO");
    f.CampoChave = QStringLiteral("A.ID_ARTIGO");
    f.LegendaGrouBox = QStringLiteral("Consulta de Artigo");
    f.Sql = QStringLiteral(" SELECT A.ID_ARTIGO, A.NOME_ARTIGO, A.COMPOSICAO, A.LARGURA, A.GRAMATURA, A.TOTAL_PERC, "
                           "A.ID_GRUPO_EMPRESA, A.TUBULAR, A.FELPAR, A.CORTA_AUREOLAS, GE.NOME_DO_GRUPO, GE.RESPONSAVEL ");
    f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("NOME_ARTIGO"), 300);
    f.setColuna(1, QStringLiteral("Composição"), QStringLiteral("COMPOSICAO"), 200);
    f.setColuna(2, QStringLiteral("Código"), QStringLiteral("ID_ARTIGO"), 100);
    tramel::ui::execModal(&f);
}

// Key of the article the form stands on; it scopes every sub-list query and is written into each
// new line.
qint64 TfrmCadArtigo::artigoAtual()
{
    return DM->cdsArtigo->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
}

// Sum of PERC_FIO as stored in the database, not as the grid shows it, so a line being typed is
// left out of the sum.
Decimal TfrmCadArtigo::somaSalva()
{
    DM->AbreDinamica(QStringLiteral(" SELECT SUM(MA.perc_fio) FROM tb_materia_prima_artigo MA  WHERE MA.id_artigo = :ID_ARTIGO"),
                     {artigoAtual()});
    if (!DM->cdsDinamica->active() || DM->cdsDinamica->isEmpty())
        return Decimal();
    return DM->cdsDinamica->field(0).asDecimal();
}

namespace {

// Copies each field of the current record in field order, either as it is now or as it was before
// the pending change, so desfazLinha can write the values back by position.
QVariantList valoresDaLinha(ClientDataSet *d, bool originais)
{
    QVariantList v;
    for (int i = 0; i < d->fieldCount(); ++i)
        v << (originais ? d->field(i).oldValue() : d->field(i).value());
    return v;
}

} // namespace

// Undoes a material line that was already applied. An inserted line is found by key and deleted. A
// changed or deleted line is found again, or appended when missing, and its fields are set back
// from antes. Any failure drops the pending changes, and the list is refreshed in every case.
void TfrmCadArtigo::desfazLinha(bool inserida, const QVariant &chave, const QVariantList &antes)
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    const QString campoChave = QStringLiteral("ID_MATERIA_ARTIGO");
    bool ok = false;
    if (inserida) {
        ok = d->locate(campoChave, chave) && d->del() && d->applyUpdates(0) == 0;
    } else {
        const bool achou = d->locate(campoChave, chave);
        // A deleted line is no longer found, so it is appended again with all its old values, its
        // key included.
        ok = (achou ? d->edit() : d->append());
        // The copy stops at the shorter of the field count and the saved values.
        for (int i = 0; ok && i < d->fieldCount() && i < antes.size(); ++i)
            d->field(i).setValue(antes.at(i));
        ok = ok && d->post() && d->applyUpdates(0) == 0;
    }
    if (!ok) {
        d->cancel();
        if (d->changeCount() > 0)
            d->cancelUpdates();
    }
    d->refresh();
}

// Writes the new total into the article record and applies it at once. On any failure the edit and
// the pending updates are dropped and the user is told; the false result lets the caller undo the
// line.
bool TfrmCadArtigo::gravaTotal(const Decimal &total)
{
    ClientDataSet *a = DM->cdsArtigo;
    if (!a->edit()) {
        ui::showMessage(textos::kFalhaGravar);
        return false;
    }
    a->fieldByName(QStringLiteral("TOTAL_PERC")).setValue(total);
    // Any error counted by applyUpdates(0), or a refused post, fails the save.
    if (!a->post() || a->applyUpdates(0) > 0) {
        a->cancel();
        a->cancelUpdates();
        ui::showMessage(textos::kFalhaGravar);
        return false;
    }
    return true;
}

// --- composition -------------------------------------------------------

void TfrmCadArtigo::IncluirMateria()
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    // A new line needs the article saved first, because the line takes the article's key.
    if (editando()) {
        ui::showMessage(QStringLiteral("Favor Salve o Cadastro de Artigo Para Incluir Matéria-Prima."));
        return;
    }
    // With no article, or with a line already being typed, the click is silently ignored.
    if (!cds()->active() || cds()->isEmpty() || emEdicaoDs(d))
        return;
    if (!d->active() && !d->open())
        return;
    // Acao tells SalvarMateria and materiaJaInclusa whether the open line is new or edited.
    Acao = QStringLiteral("Insert");
    d->append();
    GerenciaBotoes();
    foca(DBE_MATERIA);
}

void TfrmCadArtigo::AlterarMateria()
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    if (editando() || emEdicaoDs(d) || !d->active() || d->isEmpty())
        return;
    // The old percent and material are kept: SalvarMateria takes the old percent out of the stored
    // sum, and materiaJaInclusa lets the line keep its own material.
    m_percAnterior = d->fieldByName(QStringLiteral("PERC_FIO")).asDecimal();
    m_materiaAnterior = d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).asInteger();
    Acao = QStringLiteral("Edit");
    d->edit();
    GerenciaBotoes();
    foca(DBE_MATERIA);
}

// Drops the line being typed and anything of the sub-list left unapplied.
void TfrmCadArtigo::CancelaLinha(ClientDataSet *d)
{
    d->cancel();
    // cancelUpdates runs only when something is still pending, such as a line posted but refused
    // by applyUpdates.
    if (d->changeCount() > 0)
        d->cancelUpdates();
    GerenciaBotoes();
}

void TfrmCadArtigo::CancelarMateria()
{
    CancelaLinha(DM->cdsMateriaPrimaArtigo);
}

bool TfrmCadArtigo::materiaJaInclusa(qint64 materia)
{
    // An edited line that keeps its material is never a repeat; otherwise the line would clash
    // with its own stored row.
    if (Acao == QLatin1String("Edit") && materia == m_materiaAnterior)
        return false;
    DM->AbreDinamica(QStringLiteral(" SELECT MA.id_materia_prima FROM tb_materia_prima_artigo MA "
                                    "WHERE MA.id_materia_prima = :MATERIA AND MA.id_artigo = :ARTIGO"),
                     {materia, artigoAtual()});
    return DM->cdsDinamica->active() && !DM->cdsDinamica->isEmpty();
}

// An empty code cancels the line. A numeric code found in the full material list fills the
// material id, name and default percent. Anything else shows the not-found message and opens the
// material search, where a pick fills only the id and name. A repeat or no pick clears the line's
// material and returns false.
bool TfrmCadArtigo::saiMateria()
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    const QString texto = DBE_MATERIA->text().trimmed();
    if (texto.isEmpty()) {
        CancelarMateria();
        return true;
    }
    // Shared by both paths: emptying the material fields means SalvarMateria refuses the line
    // until a valid material is chosen.
    auto recusaRepetida = [&] {
        ui::showMessage(QStringLiteral("Matéria-Prima Já Inclusa "));
        d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).clear();
        d->fieldByName(QStringLiteral("NOME_MATERIA")).clear();
        return false;
    };
    ClientDataSet *mp = DM->cdsMatPrima;
    tramel::dataset::restoreDeclaredSelect(mp); // a search may have filtered it
    mp->close();
    mp->open();
    bool ok = false;
    // Non-numeric text such as "abc" fails the conversion and goes straight to the search.
    const qint64 codigo = texto.toLongLong(&ok);
    if (ok && mp->locate(QStringLiteral("ID_MATERIA"), codigo)) {
        if (materiaJaInclusa(codigo))
            return recusaRepetida();
        d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).setValue(codigo);
        d->fieldByName(QStringLiteral("NOME_MATERIA")).setValue(mp->fieldByName(QStringLiteral("NOME_MATERIA")).value());
        d->fieldByName(QStringLiteral("PERC_FIO")).setValue(mp->fieldByName(QStringLiteral("PERC_FIO")).asDecimal());
        foca(DBE_PERC_FIO);
        return true;
    }
    ui::showMessage(kNaoEncontrado);
    TfrmPesquisaPadrao f(this);
    f.TB_PESQUISA = QStringLiteral("Materia-Prima");
    f.CDS = m_busca.cds;
    f.Tabela = QStringLiteral("TB_MATERIA_PRIMA");
    f.CampoBusca = QStringLiteral("NOME_MATERIA");
    f.CampoBusca2 = QStringLiteral("ID_MATERIA");
    f.CampoChave = QStringLiteral("NOME_MATERIA");
    f.LegendaGrouBox = QStringLiteral("Consulta de Matéria-Prima");
    f.Sql = QStringLiteral("SELECT * ");
    f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("NOME_MATERIA"), 400);
    f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_MATERIA"), 200);
    if (tramel::ui::execModal(&f) == QDialog::Accepted && m_busca.cds->active() && !m_busca.cds->isEmpty()) {
        const qint64 escolhida = m_busca.cds->fieldByName(QStringLiteral("ID_MATERIA")).asInteger();
        if (materiaJaInclusa(escolhida))
            return recusaRepetida();
        d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).setValue(escolhida);
        d->fieldByName(QStringLiteral("NOME_MATERIA"))
            .setValue(m_busca.cds->fieldByName(QStringLiteral("NOME_MATERIA")).value());
        foca(DBE_PERC_FIO);
        return true;
    }
    d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).clear();
    d->fieldByName(QStringLiteral("NOME_MATERIA")).clear();
    return false;
}

bool TfrmCadArtigo::SalvarMateria()
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    // Nothing is saved unless a material line is open and updateRecord on the line's dataset
    // succeeds.
    if (!emEdicaoDs(d) || !tramel::widgets::FieldLink::updateRecord(d))
        return false;
    if (d->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).isNull()) {
        ui::showMessage(kNaoEncontrado);
        foca(DBE_MATERIA);
        return false;
    }
    const Decimal perc = d->fieldByName(QStringLiteral("PERC_FIO")).asDecimal();
    // Zero is accepted; only a negative percent is refused.
    if (perc.isNegative()) {
        ui::showMessage(QStringLiteral("Percentual do Fio não pode ser negativo."));
        foca(DBE_PERC_FIO);
        return false;
    }
    const Decimal soma = somaSalva();
    // A line counts as new if the dataset is inserting or if IncluirMateria opened it.
    const bool novo = d->state() == ClientDataSet::State::Insert || Acao == QLatin1String("Insert");
    // The line as it is stored, to write it back if the total fails.
    const QVariantList antes = novo ? QVariantList() : valoresDaLinha(d, true);
    // The total starts from the stored sum: a new line adds its percent, and an edited line swaps
    // its old percent for the new one. For example, with 70 stored, editing a line from 20 to 35
    // gives 70 − 20 + 35 = 85, while a new 40 gives 110 and is refused.
    const Decimal total = novo ? soma + perc : soma - m_percAnterior + perc;
    // Exactly 100 passes; anything above it is refused before anything is written.
    if (total > Decimal(100, 0)) {
        ui::showMessage(QStringLiteral(" Soma Total da Matéria-Prima Maior que 100%. Favor Verifique"));
        foca(DBE_PERC_FIO);
        return false;
    }
    if (novo) {
        // The key is fetched only for new lines, after every check has passed; a key of zero or
        // less counts as a failure.
        const qint64 chave =
            DM->NovaChave(QStringLiteral("TB_MATERIA_PRIMA_ARTIGO"), QStringLiteral("ID_MATERIA_ARTIGO"));
        if (chave <= 0) {
            ui::showMessage(textos::kFalhaGravar);
            return false;
        }
        d->fieldByName(QStringLiteral("ID_MATERIA_ARTIGO")).setValue(chave);
        d->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(artigoAtual());
    }
    if (!d->post())
        return false;
    if (d->applyUpdates(0) > 0) {
        // Neither the line nor the article's total is written.
        d->edit();
        // The edit() above reopens the posted line, so the user can correct it and save again.
        ui::showMessage(textos::kFalhaGravar);
        GerenciaBotoes();
        foca(DBE_PERC_FIO);
        return false;
    }
    // Taken before the total is written: a failed article save reopens the
    // lines, and the cursor no longer stands on this one.
    const QVariant chaveLinha = d->fieldByName(QStringLiteral("ID_MATERIA_ARTIGO")).value();
    // Runs only after the line is applied, so the total is never written for a line that the
    // database refused.
    if (!gravaTotal(total)) {
        // The article changed at another seat: the line goes back to what it
        // was, so line and total never disagree.
        desfazLinha(novo, chaveLinha, antes);
        GerenciaBotoes();
        return false;
    }
    // The next line starts at once; "Cancelar" leaves the sequence.
    IncluirMateria();
    // When IncluirMateria returns early without opening a line, it does not refresh the buttons,
    // so the refresh happens here.
    if (!emEdicaoDs(d))
        GerenciaBotoes();
    return true;
}

// The stored sum and the line's percent are read before the delete, so the new total is the sum
// minus the percent; for example 85 − 35 = 50. A refused delete drops the pending change, and a
// failed total brings the line back through desfazLinha.
void TfrmCadArtigo::ExcluirMateria()
{
    ClientDataSet *d = DM->cdsMateriaPrimaArtigo;
    if (emEdicaoDs(d) || !d->active() || d->isEmpty())
        return;
    const Decimal soma = somaSalva();
    const Decimal perc = d->fieldByName(QStringLiteral("PERC_FIO")).asDecimal();
    if (ui::confirm(QStringLiteral("Deseja Realmente excluir este registro ? "))) {
        // Current values rather than old ones: a line in Browse has no pending change, and these
        // are the values desfazLinha re-appends.
        const QVariantList antes = valoresDaLinha(d, false);
        const QVariant chave = d->fieldByName(QStringLiteral("ID_MATERIA_ARTIGO")).value();
        d->del();
        if (d->applyUpdates(0) > 0) {
            d->cancelUpdates();
            ui::showMessage(textos::kFalhaExcluir);
        } else if (!gravaTotal(soma - perc)) {
            desfazLinha(false, chave, antes); // the deleted line comes back
        }
    } else {
        ui::showMessage(QStringLiteral("Exclusão não Confirmada"));
        CancelarMateria();
    }
    GerenciaBotoes();
}

// --- finishes ----------------------------------------------------------

void TfrmCadArtigo::IncluirAcabamento()
{
    ClientDataSet *d = DM->cdsAcabamentoArtigo;
    if (editando()) {
        ui::showMessage(QStringLiteral("Favor Salve o Cadastro de Artigo Para Incluir Acabamento."));
        return;
    }
    if (!cds()->active() || cds()->isEmpty() || emEdicaoDs(d))
        return;
    if (!d->active() && !d->open())
        return;
    DM->AbreDinamica(QStringLiteral(" SELECT COUNT(*) FROM TB_ACABAMENTO_ARTIGO MA WHERE MA.ID_ARTIGO = :ID_ARTIGO"),
                     {artigoAtual()});
    // At most three finishes per article. The count comes from the stored lines, so with 3 stored
    // the fourth is refused and the buttons are reset.
    if (DM->cdsDinamica->active() && DM->cdsDinamica->field(0).asInteger() >= 3) {
        ui::showMessage(QStringLiteral("Quantida Máxima de Acabamentos Atingidas "));
        GerenciaBotoes();
        return;
    }
    // TpAcab does for finishes what Acao does for materials.
    TpAcab = QStringLiteral("Insert");
    d->append();
    GerenciaBotoes();
    foca(DBE_ACABAMENTO);
}

void TfrmCadArtigo::AlterarAcabamento()
{
    ClientDataSet *d = DM->cdsAcabamentoArtigo;
    if (editando() || emEdicaoDs(d) || !d->active() || d->isEmpty())
        return;
    // Kept so that saiAcabamento does not reject an edited line's own finish as a repeat.
    m_acabAnterior = d->fieldByName(QStringLiteral("ID_ACABAMENTO")).asInteger();
    TpAcab = QStringLiteral("Edit");
    d->edit();
    GerenciaBotoes();
    foca(DBE_ACABAMENTO);
}

void TfrmCadArtigo::CancelarAcabamento()
{
    CancelaLinha(DM->cdsAcabamentoArtigo);
}

// Works like saiMateria, except that a direct hit and a search pick end in one path. fonte is the
// dataset the name is copied from, and codigo is the chosen id. The repeat check is skipped when
// an edited line keeps its finish.
bool TfrmCadArtigo::saiAcabamento()
{
    ClientDataSet *d = DM->cdsAcabamentoArtigo;
    const QString texto = DBE_ACABAMENTO->text().trimmed();
    if (texto.isEmpty()) {
        CancelarAcabamento();
        return true;
    }
    ClientDataSet *ac = DM->cdsAcabamento;
    tramel::dataset::restoreDeclaredSelect(ac); // a search may have filtered it
    ac->close();
    ac->open();
    bool ok = false;
    qint64 codigo = texto.toLongLong(&ok);
    ClientDataSet *fonte = ac;
    if (!(ok && ac->locate(QStringLiteral("ID_ACABAMENTO"), codigo))) {
        ui::showMessage(kNaoEncontrado);
        TfrmPesquisaPadrao f(this);
        f.TB_PESQUISA = QStringLiteral("Acabamento");
        f.CDS = m_buscaAcab.cds;
        f.Tabela = QStringLiteral("TB_ACABAMENTO");
        f.CampoBusca = QStringLiteral("NOME_ACABAMENTO");
        f.CampoBusca2 = QStringLiteral("ID_ACABAMENTO");
        f.CampoChave = QStringLiteral("NOME_ACABAMENTO");
        f.LegendaGrouBox = QStringLiteral("Consulta de Acabamento");
        f.Sql = QStringLiteral("SELECT * ");
        f.setColuna(0, QStringLiteral("Descrição"), QStringLiteral("NOME_ACABAMENTO"), 400);
        f.setColuna(1, QStringLiteral("Código"), QStringLiteral("ID_ACABAMENTO"), 200);
        if (tramel::ui::execModal(&f) != QDialog::Accepted || !m_buscaAcab.cds->active() || m_buscaAcab.cds->isEmpty()) {
            d->fieldByName(QStringLiteral("ID_ACABAMENTO")).clear();
            d->fieldByName(QStringLiteral("NOME_ACABAMENTO")).clear();
            return false;
        }
        fonte = m_buscaAcab.cds;
        codigo = fonte->fieldByName(QStringLiteral("ID_ACABAMENTO")).asInteger();
    }
    // Repeats are checked against the stored lines of the current article only.
    if (!(TpAcab == QLatin1String("Edit") && codigo == m_acabAnterior)) {
        DM->AbreDinamica(QStringLiteral(" SELECT MA.ID_ACABAMENTO FROM TB_ACABAMENTO_ARTIGO MA "
                                        "WHERE MA.ID_ACABAMENTO = :ID_ACABAMENTO AND MA.ID_ARTIGO = :ID_ARTIGO"),
                         {codigo, artigoAtual()});
        if (DM->cdsDinamica->active() && !DM->cdsDinamica->isEmpty()) {
            ui::showMessage(QStringLiteral("Acabamento Já Incluso"));
            d->fieldByName(QStringLiteral("ID_ACABAMENTO")).clear();
            d->fieldByName(QStringLiteral("NOME_ACABAMENTO")).clear();
            DBE_ACABAMENTO->refresh();
            return false;
        }
    }
    d->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(artigoAtual());
    d->fieldByName(QStringLiteral("ID_ACABAMENTO")).setValue(codigo);
    d->fieldByName(QStringLiteral("NOME_ACABAMENTO")).setValue(fonte->fieldByName(QStringLiteral("NOME_ACABAMENTO")).value());
    // Focus moves to the read-only name field, whose leave handler saves the line.
    foca(DBE_NOME_ACABAMENTO);
    return true;
}

// Follows the same steps as SalvarMateria but has no percent or total. New lines get a fresh key
// and the article's id. After a successful save only a new line opens the next one; an edited line
// does not.
bool TfrmCadArtigo::SalvarAcabamento()
{
    ClientDataSet *d = DM->cdsAcabamentoArtigo;
    if (!emEdicaoDs(d) || !tramel::widgets::FieldLink::updateRecord(d))
        return false;
    if (d->fieldByName(QStringLiteral("ID_ACABAMENTO")).isNull()) {
        ui::showMessage(kNaoEncontrado);
        foca(DBE_ACABAMENTO);
        return false;
    }
    const bool novo = d->state() == ClientDataSet::State::Insert || TpAcab == QLatin1String("Insert");
    if (novo) {
        const qint64 chave =
            DM->NovaChave(QStringLiteral("TB_ACABAMENTO_ARTIGO"), QStringLiteral("ID_ACABAMENTO_ARTIGO"));
        if (chave <= 0) {
            ui::showMessage(textos::kFalhaGravar);
            return false;
        }
        d->fieldByName(QStringLiteral("ID_ACABAMENTO_ARTIGO")).setValue(chave);
        d->fieldByName(QStringLiteral("ID_ARTIGO")).setValue(artigoAtual());
    }
    if (!d->post())
        return false;
    // A refused apply reopens the posted line for correction.
    if (d->applyUpdates(0) > 0) {
        d->edit();
        ui::showMessage(textos::kFalhaGravar);
        GerenciaBotoes();
        return false;
    }
    // The buttons are set before IncluirAcabamento runs, because that method may stop early when
    // the article is being edited.
    GerenciaBotoes();
    if (novo)
        IncluirAcabamento();
    return true;
}

void TfrmCadArtigo::ExcluirAcabamento()
{
    ClientDataSet *d = DM->cdsAcabamentoArtigo;
    if (emEdicaoDs(d) || !d->active() || d->isEmpty())
        return;
    // No total depends on finishes, so a refused delete only drops the pending change and shows
    // the message.
    if (ui::confirm(QStringLiteral("Deseja Realmente excluir este registro ? "))) {
        d->del();
        if (d->applyUpdates(0) > 0) {
            d->cancelUpdates();
            ui::showMessage(textos::kFalhaExcluir);
        }
    } else {
        ui::showMessage(QStringLiteral("Exclusão não Confirmada"));
        CancelarAcabamento();
    }
    GerenciaBotoes();
}
