/*
 * Two dialogs work on one dataset of payable titles: TfrmManutencaoContasPagar lists a client's
 * titles that match the search text, and TfrmInsertEditContas edits the current row of that same
 * dataset in place through bound controls. The list window sets tpMov to "Insert" or "Edit" before
 * it creates the editor, and the editor's constructor reads it to append a new row or put the
 * current one into edit. Saving commits the controls, checks the fields, fills the defaults of a
 * new title, posts, applies the change to TB_CONTAS_PAGAR and refreshes. While the dataset is in
 * insert or edit state the editor will not close, so the user must save or cancel first.
 */
#include "payables/janelas/uManutencaoContasPagar.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "data/uSessao.h"
#include "payables/Baixa.h"
#include "payables/FiltroContas.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBMemo.h"
#include "platform/widgets/DBText.h"
#include "platform/widgets/Panels.h"
#include "registrations/janelas/pattern/TfrmCadastroBase.h"

// Both pointers are set in their constructors and cleared in their destructors only while they
// still point at that instance.
TfrmManutencaoContasPagar *frmManutencaoContasPagar = nullptr;
TfrmInsertEditContas *frmInsertEditContas = nullptr;

using namespace tramel::payables;
using tramel::dataset::ClientDataSet;
namespace ui = tramel::ui;
namespace w = tramel::widgets;

TfrmManutencaoContasPagar::TfrmManutencaoContasPagar(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmManutencaoContasPagar"));
    setWindowTitle(QStringLiteral("MANUTENÇÃO DE CONTAS A PAGAR"));
    frmManutencaoContasPagar = this;
    // Built on the shared base query and field list, with updates going to TB_CONTAS_PAGAR;
    // edtBuscaChange reopens it with the client and search filter.
    contas = tramel::dataset::makeChain(this, TDM::connectionName(), QStringLiteral("Manutencao"), sqlBaseContas(),
                                        camposContas(), {.tableName = QStringLiteral("TB_CONTAS_PAGAR")});

    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    edtCli = new QLineEdit(this);
    edtCli->setObjectName(QStringLiteral("edtCli"));
    btnPesqCliente = new QPushButton(QStringLiteral("..."), this);
    btnPesqCliente->setObjectName(QStringLiteral("btnPesqCliente"));
    lblCliente = new QLabel(QStringLiteral("CLIENTE"), this);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    edtBusca = new QLineEdit(this);
    edtBusca->setObjectName(QStringLiteral("edtBusca"));
    edtBusca->setToolTip(QStringLiteral("Fornecedor / Nº Documento / Vl. Parcela"));
    g->addWidget(new QLabel(QStringLiteral("Cód.Cliente"), this), 0, 0);
    g->addWidget(edtCli, 0, 1);
    g->addWidget(btnPesqCliente, 0, 2);
    g->addWidget(lblCliente, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("Digite opção de busca :"), this), 1, 0);
    g->addWidget(edtBusca, 1, 1, 1, 3);
    v->addLayout(g);

    DBGrid1 = new w::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(contas.ds);
    QList<w::GridColumn> cols;
    // One column per field in this fixed order, each with default column settings.
    for (const char *f : {"ID_FORNECEDOR", "FORNECEDOR", "DT_EMISSAO", "DT_VENCIMENTO", "DT_PAGAMENTO", "QT_DIAS",
                          "QT_DIAS_ATRAZO", "QT_PARCELA", "NR_DOC", "VL_COMPRA", "VL_PARCELA", "NR_PARCELA", "STATUS",
                          "NR_NOTA_FISCAL", "NR_NF_REMESSA", "ORIGEM", "VL_PAGO", "OBS", "DESCRICAO_PAGAMENTO",
                          "CLIENTE"}) {
        w::GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        cols << c;
    }
    DBGrid1->setColumns(cols);
    v->addWidget(DBGrid1, 1);

    auto *b = new QHBoxLayout;
    BB_INCLUIR = new QPushButton(QStringLiteral("&Incluir"), this);
    BB_INCLUIR->setObjectName(QStringLiteral("BB_INCLUIR"));
    BB_ALTERAR = new QPushButton(QStringLiteral("&Alterar"), this);
    BB_ALTERAR->setObjectName(QStringLiteral("BB_ALTERAR"));
    BB_SAIR = new QPushButton(QStringLiteral("Sai&r"), this);
    BB_SAIR->setObjectName(QStringLiteral("BB_SAIR"));
    b->addStretch();
    b->addWidget(BB_INCLUIR);
    b->addWidget(BB_ALTERAR);
    b->addWidget(BB_SAIR);
    v->addLayout(b);

    // The search button and the space key in edtCli run the same client lookup and move to the
    // search box only when a client was picked.
    connect(btnPesqCliente, &QPushButton::clicked, this, [this] {
        if (pesquisaCliente(edtCli, lblCliente))
            edtBusca->setFocus();
    });
    // textEdited fires only for user typing, so the setText here does not re-enter the handler;
    // the cursor is put back after uppercasing, and every keystroke reruns the query.
    connect(edtBusca, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (t != t.toUpper()) {
            const int pos = edtBusca->cursorPosition();
            edtBusca->setText(t.toUpper());
            edtBusca->setCursorPosition(pos);
        }
        edtBuscaChange();
    });
    connect(BB_INCLUIR, &QPushButton::clicked, this, &TfrmManutencaoContasPagar::Incluir);
    connect(BB_ALTERAR, &QPushButton::clicked, this, &TfrmManutencaoContasPagar::Alterar);
    connect(BB_SAIR, &QPushButton::clicked, this, &QDialog::reject);
    // The filter gives edtCli its space-key search and its lookup on focus loss.
    edtCli->installEventFilter(this);
    w::installEnterMovesFocus(this);
    resize(900, 560);
}

TfrmManutencaoContasPagar::~TfrmManutencaoContasPagar()
{
    if (frmManutencaoContasPagar == this)
        frmManutencaoContasPagar = nullptr;
}

bool TfrmManutencaoContasPagar::eventFilter(QObject *o, QEvent *e)
{
    // The space is consumed by returning true, so it never ends up in the code field.
    if (o == edtCli && e->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        if (pesquisaCliente(edtCli, lblCliente))
            edtBusca->setFocus();
        return true;
    }
    // Queued so the lookup runs after the focus change is finished; a blank field skips it, and
    // the event still goes on to the base class.
    if (o == edtCli && e->type() == QEvent::FocusOut && !edtCli->text().trimmed().isEmpty())
        QMetaObject::invokeMethod(this, &TfrmManutencaoContasPagar::edtCliExit, Qt::QueuedConnection);
    return QDialog::eventFilter(o, e);
}

void TfrmManutencaoContasPagar::edtCliExit()
{
    if (edtCli->text().trimmed().isEmpty())
        return;
    // Clears any style sheet left on edtCli before the lookup.
    edtCli->setStyleSheet(QString());
    if (localizaCliente(edtCli, lblCliente))
        edtBusca->setFocus();
}

void TfrmManutencaoContasPagar::edtBuscaChange()
{
    bool ok = true;
    // Only a code read as 0 stops the search here; ok is not checked.
    const qint64 cliente = codigoDigitado(edtCli->text(), &ok);
    if (cliente == 0) {
        ui::showMessage(QStringLiteral("Favor Informar um Cliente Para Busca"));
        edtCli->setFocus();
        return;
    }
    // The text is wrapped in % for a contains match against supplier name, document number and the
    // parcel value as text; typing 150 finds a document containing 150 or a value whose text
    // contains 150, and an empty box gives %% which matches any non-null value.
    const QString t = QLatin1Char('%') + edtBusca->text() + QLatin1Char('%');
    // The client's titles only, whatever note (or none) they come from.
    abreComValores(contas.cds,
                   sqlBaseContas()
                       + QStringLiteral(" WHERE CP.ID_CLIENTE = ? AND (F.NOME LIKE ? OR CP.NR_DOC LIKE ?"
                                        " OR CAST(CP.VL_PARCELA AS VARCHAR(20)) LIKE ?)"
                                        " ORDER BY CP.DT_VENCIMENTO"),
                   {cliente, t, t, t});
}

// Shared by Incluir and Alterar; the result is not used by either.
bool TfrmManutencaoContasPagar::abreEditor(const QString &modo)
{
    bool ok = true;
    if (codigoDigitado(edtCli->text(), &ok) == 0) {
        ui::showMessage(QStringLiteral("Favor Informar uma Loja!"));
        marcaFaltando(edtCli);
        return false;
    }
    // Edit silently does nothing when there is no listed row to change.
    if (modo == QLatin1String("Edit") && (!contas.cds->active() || contas.cds->isEmpty()))
        return false;
    // An insert with no list open yet runs the search first, so the editor has an open dataset to
    // append to.
    if (!contas.cds->active())
        edtBuscaChange();
    // Must be set before the editor is built, because its constructor reads tpMov to choose append
    // or edit.
    tpMov = modo;
    auto *ed = new TfrmInsertEditContas(this);
    ed->setAttribute(Qt::WA_DeleteOnClose);
    ui::execModal(ed);
    return true;
}

void TfrmManutencaoContasPagar::Incluir() { abreEditor(QStringLiteral("Insert")); }
void TfrmManutencaoContasPagar::Alterar() { abreEditor(QStringLiteral("Edit")); }

// --- the editor ---

TfrmInsertEditContas::TfrmInsertEditContas(TfrmManutencaoContasPagar *dono) : QDialog(dono), m_dono(dono)
{
    setObjectName(QStringLiteral("frmInsertEditContas"));
    setWindowTitle(QStringLiteral("Títulos"));
    frmInsertEditContas = this;
    // Every control binds to the owner's dataset, so the editor changes the row the list window
    // has current.
    tramel::dataset::DataSource *ds = dono->contas.ds;
    ClientDataSet *cds = dono->contas.cds;

    auto *v = new QVBoxLayout(this);
    L_TITULO = new QLabel(this);
    L_TITULO->setObjectName(QStringLiteral("L_TITULO"));
    L_TITULO->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14pt;"));
    v->addWidget(L_TITULO);
    auto *f = new QFormLayout;
    auto edit = [&](const char *campo, const char *nome, const char *rotulo) {
        auto *e = new w::DBEdit(this);
        e->setObjectName(QString::fromLatin1(nome));
        e->bind(ds, QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), e);
        return e;
    };
    auto texto = [&](const char *campo, const char *nome, const char *rotulo) {
        auto *t = new w::DBText(this);
        t->setObjectName(QString::fromLatin1(nome));
        t->bind(ds, QString::fromLatin1(campo));
        f->addRow(QString::fromUtf8(rotulo), t);
        return t;
    };
    edtIdCliente = edit("ID_CLIENTE", "edtIdCliente", "Cód.Cli");
    // On insert the client id comes from the list window's edtCli and cannot be typed here.
    edtIdCliente->setReadOnly(true);
    txtCliente = texto("CLIENTE", "txtCliente", "Cliente");
    edtIdFornecedor = edit("ID_FORNECEDOR", "edtIdFornecedor", "Cód.For");
    txtFornecedor = texto("FORNECEDOR", "txtFornecedor", "Fornecedor");
    edtIdFornRem = edit("ID_FORN_REM", "edtIdFornRem", "Cód.For Rem");
    txtFornRemessa = texto("FORN_REMESSA", "txtFornRemessa", "Fornecedor Remessa");
    edtDtEmissao = edit("DT_EMISSAO", "edtDtEmissao", "Data Emissão");
    edtDtVencimento = edit("DT_VENCIMENTO", "edtDtVencimento", "Data Venc");
    edtQtDias = edit("QT_DIAS", "edtQtDias", "Qt. Dias");
    edtQtParcela = edit("QT_PARCELA", "edtQtParcela", "Qt. Parc");
    edtNrDoc = edit("NR_DOC", "edtNrDoc", "Nº Doc");
    edtNrDoc->setCharCase(w::CharCase::Upper);
    edtVlParcela = edit("VL_PARCELA", "edtVlParcela", "Vl.Parcela");
    edtNrParcela = edit("NR_PARCELA", "edtNrParcela", "Nº Parcela");
    edtNrNotaFiscal = edit("NR_NOTA_FISCAL", "edtNrNotaFiscal", "Nº NF");
    edtNrNfRemessa = edit("NR_NF_REMESSA", "edtNrNfRemessa", "Nº NF Remessa");
    // Only D or F are accepted; TipoMovExit checks it on focus loss and again on save.
    edtTpMov = edit("TP_MOV", "edtTpMov", "Tipo Mov (D / F) ");
    edtTpMov->setCharCase(w::CharCase::Upper);
    memoObs = new w::DBMemo(this);
    memoObs->setObjectName(QStringLiteral("memoObs"));
    memoObs->bind(ds, QStringLiteral("OBS"));
    memoObs->setMaximumHeight(60);
    f->addRow(QStringLiteral("Observação"), memoObs);
    cbPlano = new w::DBLookupComboBox(this);
    cbPlano->setObjectName(QStringLiteral("cbPlano"));
    cbPlano->bind(ds, QStringLiteral("ID_PLANO_PAGAMENTO"));
    f->addRow(QStringLiteral("Forma Pagamento"), cbPlano);
    v->addLayout(f);

    auto *b = new QHBoxLayout;
    BB_SALVAR = new QPushButton(QStringLiteral("&Salvar"), this);
    BB_SALVAR->setObjectName(QStringLiteral("BB_SALVAR"));
    BB_CANCELAR = new QPushButton(QStringLiteral("&Cancelar"), this);
    BB_CANCELAR->setObjectName(QStringLiteral("BB_CANCELAR"));
    BB_EXCLUIR = new QPushButton(QStringLiteral("&Excluir"), this);
    BB_EXCLUIR->setObjectName(QStringLiteral("BB_EXCLUIR"));
    b->addStretch();
    b->addWidget(BB_SALVAR);
    b->addWidget(BB_CANCELAR);
    b->addWidget(BB_EXCLUIR);
    v->addLayout(b);

    connect(BB_SALVAR, &QPushButton::clicked, this, &TfrmInsertEditContas::Salvar);
    connect(BB_CANCELAR, &QPushButton::clicked, this, &TfrmInsertEditContas::Cancelar);
    connect(BB_EXCLUIR, &QPushButton::clicked, this, &TfrmInsertEditContas::Excluir);
    // These four controls get the space-key supplier search and the focus-out handlers in
    // eventFilter.
    for (QWidget *e : {static_cast<QWidget *>(edtIdFornecedor), static_cast<QWidget *>(edtIdFornRem),
                       static_cast<QWidget *>(edtDtVencimento), static_cast<QWidget *>(edtTpMov)})
        e->installEventFilter(this);
    w::installEnterMovesFocus(this);

    // The payment plans: the drop-down stores the plan chosen.
    ClientDataSet *planos = DM->cdsPlanoPagamento;
    // Reopened each time the editor opens so the list is current; the combo shows
    // DESCRICAO_PAGAMENTO and stores ID_PLANO_PAGAMENTO in the bound field.
    planos->close();
    planos->open();
    cbPlano->setListSource(DM->dsPlanoPagamento, QStringLiteral("ID_PLANO_PAGAMENTO"),
                           QStringLiteral("DESCRICAO_PAGAMENTO"));

    if (dono->tpMov == QLatin1String("Insert")) {
        L_TITULO->setText(QStringLiteral(" Inclusão de Título."));
        BB_EXCLUIR->hide();
        // The new row starts with the operator, the client id and the client name shown in the
        // list window; keys, status and store are filled by Salvar.
        cds->append();
        cds->fieldByName(QStringLiteral("ID_USUARIO")).setValue(OperadorLogado().id_Usuario);
        cds->fieldByName(QStringLiteral("ID_CLIENTE")).setValue(codigoDigitado(dono->edtCli->text()));
        cds->fieldByName(QStringLiteral("CLIENTE")).setValue(dono->lblCliente->text());
    } else {
        L_TITULO->setText(QStringLiteral(" Alteração de Título."));
        BB_EXCLUIR->show();
        // Alteration edits the row that is current in the list window's grid.
        cds->edit();
    }
    edtDtEmissao->setFocus();
}

TfrmInsertEditContas::~TfrmInsertEditContas()
{
    if (frmInsertEditContas == this)
        frmInsertEditContas = nullptr;
}

// True only in insert or edit state; the exit handlers, Salvar and both close paths rely on it.
bool TfrmInsertEditContas::editando() const
{
    const auto st = m_dono->contas.cds->state();
    return st == ClientDataSet::State::Insert || st == ClientDataSet::State::Edit;
}

bool TfrmInsertEditContas::eventFilter(QObject *o, QEvent *e)
{
    if ((o == edtIdFornecedor || o == edtIdFornRem) && e->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        // Reopened for a fresh supplier list; on a pick the id is written into the control and
        // committed to the field, then FornecedorExit fills the name and moves focus. True is
        // returned either way, so the space never reaches the field.
        ClientDataSet *f = DM->cdsFornecedor;
        f->close();
        f->open();
        if (Pesquisa(f, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                     {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {40, 10}, {}, {}, {}, {},
                     QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"))) {
            auto *edt = static_cast<w::DBEdit *>(o);
            edt->setText(f->fieldByName(QStringLiteral("ID_FORNECEDOR")).asString());
            edt->commit();
            FornecedorExit(o == edtIdFornRem);
        }
        return true;
    }
    // The handlers are queued so they run after focus has moved, and only while a row is being
    // inserted or edited.
    if (e->type() == QEvent::FocusOut && editando()) {
        if (o == edtIdFornecedor)
            QMetaObject::invokeMethod(this, [this] { FornecedorExit(false); }, Qt::QueuedConnection);
        else if (o == edtIdFornRem)
            QMetaObject::invokeMethod(this, [this] { FornecedorExit(true); }, Qt::QueuedConnection);
        else if (o == edtDtVencimento)
            QMetaObject::invokeMethod(this, &TfrmInsertEditContas::DataVencExit, Qt::QueuedConnection);
        else if (o == edtTpMov)
            QMetaObject::invokeMethod(this, &TfrmInsertEditContas::TipoMovExit, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(o, e);
}

// remessa selects the remittance pair of fields instead of the main supplier's.
void TfrmInsertEditContas::FornecedorExit(bool remessa)
{
    ClientDataSet *cds = m_dono->contas.cds;
    if (!editando())
        return;
    const QString campo = remessa ? QStringLiteral("ID_FORN_REM") : QStringLiteral("ID_FORNECEDOR");
    const QString nome = remessa ? QStringLiteral("FORN_REMESSA") : QStringLiteral("FORNECEDOR");
    if (cds->fieldByName(campo).isNull())
        return;
    ClientDataSet *f = DM->cdsFornecedor;
    // Opened only when closed, so the first lookup uses the list already loaded; the search after
    // a miss reopens it.
    if (!f->active())
        f->open();
    // A found supplier copies its name and moves focus on: from the supplier to the remittance
    // supplier, from the remittance supplier to the document number.
    if (f->locate(QStringLiteral("ID_FORNECEDOR"), cds->fieldByName(campo).asInteger())) {
        cds->fieldByName(nome).setValue(f->fieldByName(QStringLiteral("NOME")).asString());
        (remessa ? static_cast<QWidget *>(edtNrDoc) : static_cast<QWidget *>(edtIdFornRem))->setFocus();
        return;
    }
    tramel::registrations::AvisoAtencao(QStringLiteral("   Fornecedor Não Encontrado         "));
    f->close();
    f->open();
    // After a miss, a pick sets both id and name; giving up clears both, so no unknown id is kept.
    if (Pesquisa(f, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                 {QStringLiteral("Nome do Fornecedor"), QStringLiteral("Código")}, {40, 10}, {}, {}, {}, {},
                 QStringLiteral("Fornecedor"), QStringLiteral("Fornecedor"))) {
        cds->fieldByName(campo).setValue(f->fieldByName(QStringLiteral("ID_FORNECEDOR")).asInteger());
        cds->fieldByName(nome).setValue(f->fieldByName(QStringLiteral("NOME")).asString());
    } else {
        cds->fieldByName(campo).clear();
        cds->fieldByName(nome).clear();
    }
}

// QT_DIAS is the day count from emission to due date, e.g. March 1 to March 31 gives 30, negative
// when due before issue; it stays unchanged if either date is invalid.
void TfrmInsertEditContas::DataVencExit()
{
    ClientDataSet *cds = m_dono->contas.cds;
    if (!editando())
        return;
    const QDate em = cds->fieldByName(QStringLiteral("DT_EMISSAO")).asDate();
    const QDate ve = cds->fieldByName(QStringLiteral("DT_VENCIMENTO")).asDate();
    if (em.isValid() && ve.isValid())
        cds->fieldByName(QStringLiteral("QT_DIAS")).setValue(em.daysTo(ve));
}

// Returns true when no row is being edited; otherwise the trimmed value must be exactly D or F, or
// focus goes back to the field and false is returned.
bool TfrmInsertEditContas::TipoMovExit()
{
    ClientDataSet *cds = m_dono->contas.cds;
    if (!editando())
        return true;
    const QString t = cds->fieldByName(QStringLiteral("TP_MOV")).asString().trimmed();
    if (t != QLatin1String("D") && t != QLatin1String("F")) {
        ui::showMessage(QStringLiteral("Favor Informar \"D\" ou \"F\""));
        edtTpMov->setFocus();
        return false;
    }
    return true;
}

void TfrmInsertEditContas::Salvar()
{
    ClientDataSet *cds = m_dono->contas.cds;
    if (!editando())
        return;
    // Each control is committed first so typed text reaches its field before the checks; the first
    // failed commit stops the save.
    for (w::DBEdit *e : {edtIdFornecedor, edtIdFornRem, edtDtEmissao, edtDtVencimento, edtQtDias, edtQtParcela,
                         edtNrDoc, edtVlParcela, edtNrParcela, edtNrNotaFiscal, edtNrNfRemessa, edtTpMov})
        if (!e->commit())
            return;
    auto campo = [cds](const char *n) -> tramel::dataset::Field & { return cds->fieldByName(QString::fromLatin1(n)); };
    // The checks run in this order: supplier, movement type, value, payment plan; the first
    // failure shows its message and focuses its control.
    if (campo("ID_FORNECEDOR").isNull()) {
        ui::showMessage(QStringLiteral("Favor Informar um Fornecedor."));
        edtIdFornecedor->setFocus();
        return;
    }
    if (!TipoMovExit())
        return;
    // The parcel value must be above zero; empty, zero and negative values are rejected.
    if (campo("VL_PARCELA").isNull() || campo("VL_PARCELA").asDecimal() <= tramel::Decimal(0, 2)) {
        ui::showMessage(textos::kValorInvalido);
        edtVlParcela->setFocus();
        return;
    }
    if (campo("ID_PLANO_PAGAMENTO").isNull()) {
        ui::showMessage(QStringLiteral("Favor Informar a Forma de Pagamento."));
        cbPlano->setFocus();
        return;
    }
    // A title typed by hand: its own key, no note behind it, open, the
    // operator's store; the remittance party and purchase value default to
    // the supplier and the title's value.
    if (campo("ID_FORN_REM").isNull())
        campo("ID_FORN_REM").setValue(campo("ID_FORNECEDOR").asInteger());
    if (campo("VL_COMPRA").isNull())
        campo("VL_COMPRA").setValue(campo("VL_PARCELA").asDecimal());
    // Only new titles get a key, zero production, open status and a store; a key of 0 from
    // NovaChave aborts the save and leaves the row in insert.
    if (cds->state() == ClientDataSet::State::Insert) {
        const qint64 chave =
            DM->NovaChave(QStringLiteral("TB_CONTAS_PAGAR"), QStringLiteral("ID_CONTAS_PAGAR"));
        if (chave == 0)
            return;
        campo("ID_CONTAS_PAGAR").setValue(chave);
        campo("ID_PRODUCAO").setValue(QVariant(0)); // no note behind a manual title
        campo("STATUS").setValue(QStringLiteral("A"));
        bool ok = false;
        const qint64 loja = OperadorLogado().lojaCredenciada.toLongLong(&ok);
        // The store is the operator's lojaCredenciada when it reads as a positive number, else 1:
        // "3" gives 3, an empty or "0" value gives 1.
        campo("ID_LOJA").setValue(ok && loja > 0 ? loja : 1);
        // The operator set when the row was appended is kept; it is filled only when missing or 0.
        if (campo("ID_USUARIO").isNull() || campo("ID_USUARIO").asInteger() == 0)
            campo("ID_USUARIO").setValue(OperadorLogado().id_Usuario);
    }
    // A failed post leaves the row in its edit state, so the dialog still refuses to close.
    if (!cds->post())
        return;
    // Any count above zero from applyUpdates is treated as a failed write, and the dialog stays
    // open.
    if (cds->applyUpdates(0) > 0) {
        ui::showMessage(textos::kFalhaGravar);
        return;
    }
    cds->refresh();
    accept();
}

// Discards the pending edit and the cached updates; the dialog stays open but, no longer editing,
// can then be closed.
void TfrmInsertEditContas::Cancelar()
{
    ClientDataSet *cds = m_dono->contas.cds;
    cds->cancel();
    cds->cancelUpdates();
}

void TfrmInsertEditContas::Excluir()
{
    ClientDataSet *cds = m_dono->contas.cds;
    // The pending edit is cancelled before the question, so typed changes are lost even when the
    // user declines; the delete then acts on the stored row.
    cds->cancel();
    if (!ui::confirm(QStringLiteral("Deseja Realmente Excluir Este Registro ?"))) {
        ui::showMessage(QStringLiteral("Registro Não Excluído"));
        return;
    }
    // An empty dataset, a refused delete or any apply error undoes the cached change and reports a
    // failed write.
    if (cds->isEmpty() || !cds->del() || cds->applyUpdates(0) > 0) {
        cds->cancelUpdates();
        ui::showMessage(textos::kFalhaGravar);
        return;
    }
    ui::showMessage(QStringLiteral("Registro Excluido Com Sucesso!"));
    accept();
}

void TfrmInsertEditContas::closeEvent(QCloseEvent *e)
{
    // Window closing and reject (e.g. the Esc key) are both blocked while a row is in insert or
    // edit state.
    if (editando()) {
        ui::showMessage(tramel::registrations::textos::kSalveOuCancele);
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TfrmInsertEditContas::reject()
{
    if (editando()) {
        ui::showMessage(tramel::registrations::textos::kSalveOuCancele);
        return;
    }
    QDialog::reject();
}
