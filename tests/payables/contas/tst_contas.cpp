// The payables list, settlement and the payables report: filters and sums
// over settled, partly settled and open titles; single, partial and batch
// settlement, and settlements that fail leaving every title as it was; the
// report read back as text.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/uSessao.h"
#include "payables/Baixa.h"
#include "payables/FiltroContas.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/core/Format.h"
#include "payables/RelContasPagar.h"
#include "payables/janelas/RegistroContas.h"
#include "platform/dataset/Instrucoes.h"
#include "payables/janelas/uBaixaConPag.h"
#include "payables/janelas/uContasPagarLista.h"
#include "payables/janelas/uManutencaoContasPagar.h"
#include "payables/janelas/uRelatorioConPag.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Document.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/NumberBox.h"
#include "tests/support/Teclado.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::payables;
using tramel::ui::Answer;

namespace {

// Fixed "today" that every seeded due date is offset from; it is handed to the list window and to
// the sums functions, so colours, sums and periods come out the same on any run date.
const QDate kHoje(2024, 3, 15);

// Amounts are written as text literals and parsed by Decimal::fromString, so no binary
// floating-point value ever reaches a settlement call.
Decimal dec(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }

} // namespace

// A Qt Test case: Qt Test runs init before each slot and cleanup after it, so every test starts
// from a freshly started environment holding the same eight seeded titles. A slot ending in _data
// feeds rows to the slot of the same name.
class TestContas : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredUnderClassNames();
    void listFiltersAndSums_data();
    void listFiltersAndSums();
    void listWindowSearchAndBadInput();
    void openAmountsFollowEveryChange();
    void allTitlesReadAsTheGridScrolls();
    void fullAndPartialSettlement();
    void settlementRefusals_data();
    void settlementRefusals();
    void batchMoneyRunsOutInTheSecond();
    void batchExactAndRefusals();
    void settlementFailingHalfwayChangesNothing();
    void settlementDialogAndBatchPanel();
    void settlementWalkedWithClicksAndKeys();
    void settlementChecksWhatWasTypedBeforeAsking();
    void batchAmountNotInPtBrIsRefused_data();
    void batchAmountNotInPtBrIsRefused();
    void batchObservationTakesNoMoreThanItsColumn();
    void maintenanceSearchAndManualTitle();
    void reportGroupedBySupplier();
    void reportPlainWithSupplierAndFilters();
    void searchAfterGroupedPrintKeepsDueDateOrder();

private:
    // Both helpers go through the test environment's own connection; sql reports whether the
    // statement ran and valor returns a single read value, such as a COUNT(*).
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    QVariant valor(const QString &s, const QVariantList &b = {}) { return m_amb->valor(s, b); }
    // `dias` is the due date's offset in days from kHoje. Status defaults to open "A", a null
    // `pago` leaves VL_PAGO NULL, and `mov` fills TP_MOV.
    void titulo(int id, int cliente, int forn, int rem, int dias, const char *vl, const char *status = "A",
                const char *pago = nullptr, const char *mov = "D");
    // The payables list shown and searched as a user does: client 100 typed
    // and left with Tab, supplier "FIACAO TRES" chosen, "Localizar" clicked.
    void listaBuscada(TfrmContasPagarLista *lista);
    // The grid row of title `id` clicked (Ctrl for a multi-selection).
    static void clicaTitulo(TfrmContasPagarLista *lista, qint64 id, Qt::KeyboardModifiers mod = {});
    // Trimmed, so padding around the stored letter cannot make a comparison with "A" or "B" fail.
    QString status(int id)
    {
        return valor("SELECT STATUS FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = ?", {id}).toString().trimmed();
    }
    QString texto(const QString &s, const QVariantList &b = {}) { return valor(s, b).toString(); }
    // The three sums of every title as the list shows them, and as the
    // titles themselves give them.
    QString somasGuardadas()
    {
        SomasContas s;
        if (!somasContas(TDM::connectionName(), Combinacao::Todos, {}, kHoje, &s)) return QStringLiteral("erro");
        return QStringLiteral("%1/%2/%3").arg(s.aVencer.toString(), s.vencidos.toString(), s.venceHoje.toString());
    }
    // Recomputes the same three sums straight from the titles, in the same to-come/overdue/today
    // order, so each can be checked against what somasContas stores.
    QString somasDosTitulos()
    {
        // Only open titles count. A title whose due date is NULL fails all three comparisons in
        // SQL, so it falls out of every sum.
        auto soma = [&](const char *cond) {
            return tramel::dataset::decimalDe(
                       valor(QStringLiteral("SELECT SUM(VL_PARCELA) FROM TB_CONTAS_PAGAR WHERE STATUS = 'A'"
                                            " AND DT_VENCIMENTO %1 ?").arg(QLatin1String(cond)),
                             {kHoje}),
                       2)
                .toString();
        };
        // Example with the seed: to come 300+600+50+70 = 1020.00, overdue 100.00 (title 1), due
        // today 200.00 (title 2).
        return QStringLiteral("%1/%2/%3").arg(soma(">"), soma("<"), soma("="));
    }
    // Rows of the table the sums are read from. The tests show that changes to amount, status or
    // due date add rows here, and that folding reduces them to one row per distinct open due date.
    int linhasAbertas() { return valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR_ABERTO").toInt(); }

    // Recreated in every init and destroyed in cleanup, so no data or connection carries over from
    // one test to the next.
    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    // The window under test. cleanup deletes it, so each test stores its window here right after
    // creating it.
    QDialog *m_form = nullptr;
};

void TestContas::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    // A failed QVERIFY in init skips the test body, so no test runs against a half-built database.
    QVERIFY(m_amb->inicia());
    // The list window colours and sums against this date instead of the clock.
    TfrmContasPagarLista::defineHoje(kHoje);
    TInformacoes op;
    // Operator id 1 matches the seeded user 1, and the manual title saved later is expected to
    // carry ID_USUARIO 1.
    op.id_Usuario = 1;
    op.nm_Usuario = QStringLiteral("ANA");
    DefineOperadorLogado(op);

    // Suppliers 10, 20 and 30; clients 100 and 200 are both given 1 as their last argument and
    // client 300 is given 2. The report tests select code 1 and list titles of clients 100 and 200
    // but never client 300's. Plan 1 has three installments.
    QVERIFY(test::SementeCadeia(m_amb->sql())
                .municipio()
                .grupos()
                .fornecedor(10, "MALHARIA UM", test::kMalharia)
                .fornecedor(20, "TINTURARIA D'OURO", test::kTinturaria)
                .fornecedor(30, "FIACAO TRES", test::kFiacao)
                .cliente(100, "CLIENTE A", 1)
                .cliente(200, "CLIENTE B", 1)
                .cliente(300, "CLIENTE C", 2)
                .planoPagamento(1, "30/60/90", 3)
                .usuario(1, "ANA")
                .ok());

    // Client 100: three open titles of one note (yesterday's, today's, later),
    // a settled one, a partly settled one with its remainder.
    titulo(1, 100, 30, 10, -5, "100.00");
    titulo(2, 100, 10, 10, 0, "200.00");
    titulo(3, 100, 30, 10, 10, "300.00");
    // Title 4 is settled in full (150.00 of 150.00), 20 days past due.
    titulo(4, 100, 20, 20, -20, "150.00", "B", "150.00");
    // Title 5 keeps VL_PARCELA 1000.00 with VL_PAGO 400.00. Title 6 below is open for the other
    // 600.00, and both share supplier 30 and remittance party 10.
    titulo(5, 100, 30, 10, 3, "1000.00", "B", "400.00");
    titulo(6, 100, 30, 10, 3, "600.00");
    // Client 200: its remittance party is supplier 10 too; client 300 another group.
    titulo(7, 200, 10, 30, 1, "50.00");
    // Client 300 is only reached by the unfiltered list, which is why the "all" row counts 70.00
    // that the client rows never do.
    titulo(8, 300, 10, 10, 2, "70.00");
}

// Every title is given production 7, plan 1, user 1, store 1, an issue date 30 days before kHoje
// and NR_DOC "4521/<id>-3". Partial settlements then extend that NR_DOC with "S".
void TestContas::titulo(int id, int cliente, int forn, int rem, int dias, const char *vl, const char *st,
                        const char *pago, const char *mov)
{
    // A QVERIFY failing inside this void helper leaves only the helper; Qt Test records the
    // failure and the calling test goes on.
    QVERIFY(sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO,"
                " ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS, QT_PARCELA, NR_DOC,"
                " VL_COMPRA, VL_PARCELA, NR_PARCELA, STATUS, NR_NOTA_FISCAL, NR_NF_REMESSA, TP_MOV, ORIGEM, VL_PAGO)"
                " VALUES (?, 7, ?, 1, 1, 1, ?, ?, ?, ?, 30, 3, ?, 600, ?, '1/3', ?, 1234, 4521, ?, 'TECELAGEM', ?)",
                {id, cliente, forn, rem, kHoje.addDays(-30), kHoje.addDays(dias), QStringLiteral("4521/%1-3").arg(id),
                 QString::fromLatin1(vl), QString::fromLatin1(st), QString::fromLatin1(mov),
                 pago ? QVariant(QString::fromLatin1(pago)) : QVariant()}));
}

void TestContas::listaBuscada(TfrmContasPagarLista *lista)
{
    // Waiting for exposure and activating the window lets the simulated clicks and keys reach its
    // widgets.
    lista->show();
    QVERIFY(QTest::qWaitForWindowExposed(lista));
    QApplication::setActiveWindow(lista);
    QTest::mouseClick(lista->edtCli, Qt::LeftButton);
    QTest::keyClicks(lista->edtCli, "100");
    // Tab leaves the client box, which runs the client lookup. QTRY_COMPARE polls until the label
    // shows the found name, so the search is not clicked before the lookup is done.
    QTest::keyClick(lista->edtCli, Qt::Key_Tab);
    QTRY_COMPARE(lista->lblCliente->text(), QStringLiteral("CLIENTE A"));
    // The supplier is picked by its shown text; the index findText returns is what selects it.
    lista->cbFornecedor->setCurrentIndex(lista->cbFornecedor->findText("FIACAO TRES"));
    QTest::mouseClick(lista->BB_LOCALIZAR, Qt::LeftButton);
}

void TestContas::clicaTitulo(TfrmContasPagarLista *lista, qint64 id, Qt::KeyboardModifiers mod)
{
    int linha = 0;
    // Linear search of the dataset's rows for the key held in column 0. The grid row has the same
    // index, because the grid shows the dataset's rows in order.
    while (linha < lista->contas.cds->recordCount() && lista->contas.cds->rowValue(linha, 0).toLongLong() != id)
        ++linha;
    const QModelIndex i = lista->DBGrid1->model()->index(linha, 1);
    // Scrolled first, so the visual rectangle lies inside the viewport and the click lands on that
    // row.
    lista->DBGrid1->scrollTo(i);
    QTest::mouseClick(lista->DBGrid1->viewport(), Qt::LeftButton, mod, lista->DBGrid1->visualRect(i).center());
}

void TestContas::cleanup()
{
    // The hook goes first, so no dialog opened while tearing down runs a lambda holding references
    // to the finished test's locals.
    tramel::ui::FormRegistry::setExecHook({});
    // The window is deleted before the environment it reads from is reset.
    delete m_form;
    m_form = nullptr;
    // A null date clears the fixed today set in init.
    TfrmContasPagarLista::defineHoje(QDate());
    m_amb.reset();
}

void TestContas::registeredUnderClassNames()
{
    // Registration is done explicitly here, and each form must then be found by its class-name
    // string.
    registerContasForms();
    for (const char *c : {"TfrmContasPagarLista", "TfrmManutencaoContasPagar", "TfrmRelatorioConPag"})
        QVERIFY2(tramel::ui::FormRegistry::has(QString::fromLatin1(c)), c);
}

void TestContas::listFiltersAndSums_data()
{
    QTest::addColumn<qint64>("cliente");
    QTest::addColumn<qint64>("fornecedor");
    // 99 means no period; `fim` is only applied together with `inicio`.
    QTest::addColumn<int>("inicio"); // days from today, 99 = none
    QTest::addColumn<int>("fim");
    QTest::addColumn<QString>("ids");     // in due-date order
    // An empty `ids` marks a filter combination that must be refused, and then `somas` is not
    // compared.
    QTest::addColumn<QString>("somas");   // to come / overdue / today
    // Every title by due date: 4 (-20), 1 (-5), 2 (0), 7 (1), 8 (2), 5 and 6 (both +3, key order),
    // 3 (+10). Settled titles 4 and 5 show in the list but add nothing to the sums.
    QTest::newRow("all") << qint64(0) << qint64(0) << 99 << 99 << "4,1,2,7,8,5,6,3" << "1020.00/100.00/200.00";
    QTest::newRow("client") << qint64(100) << qint64(0) << 99 << 99 << "4,1,2,5,6,3" << "900.00/100.00/200.00";
    // Supplier 10 is the remittance party of 1, 3, 5, 6 and the supplier of 2;
    // client 200's title of the same supplier never shows.
    QTest::newRow("client+supplier") << qint64(100) << qint64(10) << 99 << 99 << "1,2,5,6,3"
                                     << "900.00/100.00/200.00";
    // Period -10 to +5 keeps 1, 5 and 6 of supplier 30. To come: 6 (600.00, since 5 is settled);
    // overdue: 1 (100.00); nothing due today.
    QTest::newRow("client+supplier+period") << qint64(100) << qint64(30) << -10 << 5 << "1,5,6"
                                            << "600.00/100.00/0.00";
    // Period -30 to 0 keeps 4, 1 and 2; nothing is to come, 100.00 is overdue (1) and 200.00 is
    // due today (2).
    QTest::newRow("client+period") << qint64(100) << qint64(0) << -30 << 0 << "4,1,2" << "0.00/100.00/200.00";
    QTest::newRow("supplier without client") << qint64(0) << qint64(10) << 99 << 99 << "" << "";
}

void TestContas::listFiltersAndSums()
{
    QFETCH(qint64, cliente);
    QFETCH(qint64, fornecedor);
    QFETCH(int, inicio);
    QFETCH(int, fim);
    QFETCH(QString, ids);
    QFETCH(QString, somas);
    FiltroContas f;
    f.cliente = cliente;
    f.fornecedor = fornecedor;
    // Both ends are set only when a period is asked for; otherwise the filter keeps its default
    // dates.
    if (inicio != 99) {
        f.inicio = kHoje.addDays(inicio);
        f.fim = kHoje.addDays(fim);
    }
    // The combination is chosen from which filters are set; a supplier without a client yields
    // Combinacao::Invalida.
    const Combinacao c = combinacao(f);
    if (ids.isEmpty()) {
        QCOMPARE(c, Combinacao::Invalida);
        return;
    }
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    QVariantList valores;
    // Same due date: the key breaks the tie so the order is fixed.
    QVERIFY(tramel::payables::abreComValores(lista->contas.cds,
                                             sqlListaContas(c, f, &valores, false)
                                                 + QStringLiteral(" ORDER BY CP.DT_VENCIMENTO, CP.ID_CONTAS_PAGAR"),
                                             valores));
    QStringList got;
    for (int r = 0; r < lista->contas.cds->recordCount(); ++r)
        got << lista->contas.cds->rowValue(r, 0).toString();
    QCOMPARE(got.join(u','), ids);
    SomasContas s;
    // The sums take the same combination and filter as the list, so they cover exactly the titles
    // selected.
    QVERIFY(somasContas(TDM::connectionName(), c, f, kHoje, &s));
    QCOMPARE(QStringLiteral("%1/%2/%3").arg(s.aVencer.toString(), s.vencidos.toString(), s.venceHoje.toString()), somas);
}

void TestContas::listWindowSearchAndBadInput()
{
    // The client search that follows an unknown code is cancelled.
    tramel::ui::FormRegistry::setExecHook([](QDialog *d) { d->done(QDialog::Rejected); });
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->show();
    // Only the fixed prefix is compared; the rest of the label is the current date and time.
    QCOMPARE(lista->L_DTHORA->text().left(10), QStringLiteral("Data/Hora "));
    lista->edtCli->setText("100");
    // The exit handler is called directly, with no focus change, so the lookup runs synchronously.
    lista->edtCliExit();
    QCOMPARE(lista->lblCliente->text(), QStringLiteral("CLIENTE A"));
    lista->Localizar();
    // Client 100 alone: titles 1 to 6, settled 4 and 5 included.
    QCOMPARE(lista->contas.cds->recordCount(), 6);
    QCOMPARE(lista->L_VLVENCER->text(), QStringLiteral("R$ 900,00"));
    QCOMPARE(lista->L_VLVENCIDOS->text(), QStringLiteral("R$ 100,00"));
    QCOMPARE(lista->L_VLVENCEHOJE->text(), QStringLiteral("R$ 200,00"));
    // Colours: overdue red, due today green, to come blue, settled black.
    auto corDe = [&](int id) {
        lista->contas.cds->locate("ID_CONTAS_PAGAR", id);
        lista->DBGrid1->clearSelection();
        return lista->DBGrid1->cellStyle(lista->contas.cds->recNo() - 1, 1).foreground;
    };
    lista->DBGrid1->clearSelection();
    QCOMPARE(corDe(1), QColor(Qt::red));
    lista->DBGrid1->clearSelection();
    QCOMPARE(corDe(2), QColor(Qt::darkGreen));
    lista->DBGrid1->clearSelection();
    QCOMPARE(corDe(3), QColor(Qt::blue));
    lista->DBGrid1->clearSelection();
    // Title 4 is 20 days past due but settled, so it is black, not red; the settled status takes
    // precedence over the date.
    QCOMPARE(corDe(4), QColor(Qt::black));

    // One date of the period: nothing happens; an end before the start and a
    // code with letters are refused with a message, no database error.
    m_amb->msgs().clear();
    lista->ME_INI->setText("01/03/2024");
    lista->Localizar();
    // With only the start filled in, the search neither warns nor fails.
    QVERIFY(m_amb->msgs().texts().isEmpty());
    lista->ME_FIM->setText("01/02/2024");
    lista->Localizar();
    // 01/02/2024 as end before 01/03/2024 as start is answered with kDataInvalida alone.
    QCOMPARE(m_amb->msgs().texts(), QStringList{kDataInvalida});
    lista->ME_INI->clear();
    lista->ME_FIM->clear();
    m_amb->msgs().clear();
    // Letters and a quote in the client code; the expected result is the not-found message, not a
    // database error.
    lista->edtCli->setText("1A'");
    lista->Localizar();
    QVERIFY(m_amb->msgs().texts().value(0).contains("Cliente Não Encontrado"));
    // "Todos os Títulos": everything, the filters cleared.
    lista->chkTodos->setChecked(true);
    QCOMPARE(lista->contas.cds->recordCount(), 8);
    QCOMPARE(lista->lblCliente->text(), QStringLiteral("CLIENTE"));
    QCOMPARE(lista->L_VLVENCER->text(), QStringLiteral("R$ 1.020,00"));
    // Settling needs a supplier and a client.
    m_amb->msgs().clear();
    // With the filters cleared there is no supplier, so settling stops at the first check.
    lista->BaixarTitulo();
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Favor Informar um Fornecedor."});
}

void TestContas::openAmountsFollowEveryChange()
{
    // Seeded state: 1020.00 / 100.00 / 200.00.
    QCOMPARE(somasGuardadas(), QStringLiteral("1020.00/100.00/200.00"));
    using Step = std::function<void()>;
    const QList<QPair<const char *, Step>> steps = {
        {"partial settlement", [&] { QVERIFY(baixaTitulo(TDM::connectionName(), {3, dec("300")}, dec("100"), kHoje).ok); }},
        {"batch", [&] {
             // 250.00 over titles 1 (100) and 2 (200): title 1 settled, 150.00 to title 2, a 50.00
             // remainder created.
             QVERIFY(baixaLote(TDM::connectionName(), {{1, dec("100")}, {2, dec("200")}}, dec("250"), {}, kHoje).ok);
         }},
        {"due date moved", [&] { QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET DT_VENCIMENTO = ? WHERE ID_CONTAS_PAGAR = 6",
                                             {kHoje})); }},
        {"amount changed", [&] { QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET VL_PARCELA = 55.55 WHERE ID_CONTAS_PAGAR = 7")); }},
        {"settled by hand", [&] { QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET STATUS = 'B' WHERE ID_CONTAS_PAGAR = 8")); }},
        {"reopened", [&] { QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET STATUS = 'A' WHERE ID_CONTAS_PAGAR = 8")); }},
        {"other column", [&] {
             const int antes = linhasAbertas();
             QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET OBS = 'X' WHERE ID_CONTAS_PAGAR = 8"));
             QCOMPARE(linhasAbertas(), antes);
         }},
        {"deleted", [&] { QVERIFY(sql("DELETE FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 6")); }},
        {"no due date", [&] {
             // Title 40 is created with a due date and then has it set to NULL; from then on it
             // counts in no sum.
             titulo(40, 100, 30, 10, 1, "9.99");
             QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET DT_VENCIMENTO = NULL WHERE ID_CONTAS_PAGAR = 40"));
         }},
        {"folded", [&] {
             QVERIFY(dobraContasAbertas(TDM::connectionName()));
             // COUNT(DISTINCT) skips NULL due dates and the filter skips zero amounts, so the
             // expected count is the number of open due dates that carry money.
             QCOMPARE(linhasAbertas(), valor("SELECT COUNT(DISTINCT DT_VENCIMENTO) FROM TB_CONTAS_PAGAR"
                                             " WHERE STATUS = 'A' AND VL_PARCELA <> 0").toInt());
         }},
    };
    // Sums are compared after every step and not only at the end, so a step that drifts them is
    // named in the failure message.
    for (const auto &[name, step] : steps) {
        step();
        QVERIFY2(somasGuardadas() == somasDosTitulos(), name);
    }

    // Another seat settles a title and has not committed when this one folds:
    // its change is neither lost nor counted twice.
    QVERIFY(m_amb->sql().transaction());
    QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET STATUS = 'B' WHERE ID_CONTAS_PAGAR = 7"));
    QVERIFY(dobraContasAbertas(TDM::connectionName()));
    QVERIFY(somasGuardadas() != somasDosTitulos()); // not committed: this seat does not count it yet
    QVERIFY(m_amb->sql().commit());
    // Once committed, the settled title counts without another fold.
    QCOMPARE(somasGuardadas(), somasDosTitulos());
    // Folding again after the commit must not count title 7's change a second time.
    QVERIFY(dobraContasAbertas(TDM::connectionName()));
    QCOMPARE(somasGuardadas(), somasDosTitulos());
}

void TestContas::allTitlesReadAsTheGridScrolls()
{
    // 1,500 more titles over three due dates: many change rows, which the
    // sums fold away as they read them.
    QVERIFY(sql("EXECUTE BLOCK (H DATE = ?) AS DECLARE I INTEGER = 100; BEGIN WHILE (I < 1600) DO BEGIN"
                " INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO,"
                " ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, NR_DOC, VL_PARCELA, STATUS,"
                " NR_NOTA_FISCAL, TP_MOV, ORIGEM) VALUES (:I, 9, 200, 1, 1, 1, 10, 10, :H,"
                " DATEADD(MOD(:I, 3) - 1 DAY TO :H), :I, 0.01 * :I, IIF(MOD(:I, 5) = 0, 'B', 'A'), :I, 'D', 'TECELAGEM');"
                " I = I + 1; END END",
                {kHoje}));
    // Before anything reads them, the inserts have left more than 1000 change rows.
    QVERIFY(linhasAbertas() > 1000);
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->resize(900, 600);
    lista->show();
    QVERIFY(QTest::qWaitForWindowExposed(lista));
    // 8 seeded + 1500 = 1508 titles match, but the first packet holds only 500.
    lista->chkTodos->setChecked(true);
    tramel::dataset::ClientDataSet *cds = lista->contas.cds;
    // The first rows at once, the sums of every title.
    QCOMPARE(cds->recordCount(), 500);
    QVERIFY(cds->moreToFetch());
    const QStringList s = somasDosTitulos().split(u'/');
    // Formats as the labels do, so the expected text is built from the recomputed sums.
    auto reais = [](const QString &v) {
        return QStringLiteral("R$ ") + formatFloat(QStringLiteral("###,###0.00"), Decimal::fromString(v));
    };
    QCOMPARE(lista->L_VLVENCER->text(), reais(s[0]));
    QCOMPARE(lista->L_VLVENCIDOS->text(), reais(s[1]));
    QCOMPARE(lista->L_VLVENCEHOJE->text(), reais(s[2]));
    // Reading the sums folded the change rows, leaving fewer than ten.
    QVERIFY(linhasAbertas() < 10);
    // Scrolled to its end, the grid reads the next packet.
    QScrollBar *barra = lista->DBGrid1->verticalScrollBar();
    // Reaching the scroll bar's end fetches the next packet of 500.
    barra->setValue(barra->maximum());
    QTRY_COMPARE(cds->recordCount(), 1000);
    // Ctrl+End reads the rest.
    lista->DBGrid1->setFocus();
    // Ctrl+End fetches every remaining row, after which nothing is left to fetch.
    QTest::keyClick(lista->DBGrid1, Qt::Key_End, Qt::ControlModifier);
    QTRY_COMPARE(cds->recordCount(), 1508);
    QVERIFY(!cds->moreToFetch());
}

void TestContas::fullAndPartialSettlement()
{
    // 1.000,00 paid 400,00: settled with 400, an open remainder of 600.
    titulo(9, 100, 30, 10, 4, "1000.00");
    const auto r = baixaTitulo(TDM::connectionName(), {9, dec("1000.00")}, dec("400.00"), QDate(2024, 3, 10));
    QVERIFY2(r.ok, qPrintable(r.erro));
    QVERIFY(r.parcial);
    // The remainder takes the next key, 10, since 9 is the highest one present.
    QCOMPARE(r.idRestante, qint64(10));
    // VL_PAGO reads back with three decimals and VL_PARCELA below with two, as their casts print
    // them.
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PAGO AS VARCHAR(20)) || '|' || DT_PAGAMENTO FROM TB_CONTAS_PAGAR"
                   " WHERE ID_CONTAS_PAGAR = 9"),
             QStringLiteral("B|400.000|2024-03-10"));
    // The remainder keeps the due date, production 7 and origin, adds "S" to NR_DOC and the
    // standard observation, and has no VL_PAGO, which COALESCE shows as -1.
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PARCELA AS VARCHAR(20)) || '|' || NR_DOC || '|' || OBS || '|'"
                   " || DT_VENCIMENTO || '|' || ID_PRODUCAO || '|' || ORIGEM || '|' || COALESCE(VL_PAGO, -1)"
                   " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 10"),
             QStringLiteral("A|600.00|4521/9-3S| Título Referente Baixa Parcial Doc 4521/9-3|2024-03-19|7|TECELAGEM|-1.000"));
    // The remainder settled in part again: one more "S".
    QVERIFY(baixaTitulo(TDM::connectionName(), {10, dec("600.00")}, dec("100.00"), kHoje).ok);
    QCOMPARE(texto("SELECT NR_DOC FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 11"), QStringLiteral("4521/9-3SS"));

    // 1.200,00 on a title of 1.000,00: full, the amount kept as typed, days late stored.
    titulo(12, 100, 30, 10, -3, "1000.00");
    // Paying 1200.00 on 1000.00 settles in full: no remainder, and VL_PAGO keeps the 1200.00 paid.
    const auto t = baixaTitulo(TDM::connectionName(), {12, dec("1000.00")}, dec("1200.00"), kHoje);
    QVERIFY(t.ok && !t.parcial);
    QCOMPARE(texto("SELECT CAST(VL_PAGO AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 12"),
             QStringLiteral("1200.000"));
    // Days late are measured against the database's current_date, not kHoje, so the expected value
    // is read with the same expression.
    const int atraso = valor("SELECT current_date - DT_VENCIMENTO FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 12").toInt();
    QCOMPARE(valor("SELECT QT_DIAS_ATRAZO FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 12").toInt(), atraso);
    // 8 seeded + 9, 10, 11 and 12; the full settlement of 12 added no row.
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 12);
}

void TestContas::settlementRefusals_data()
{
    QTest::addColumn<int>("id");
    // `visto` is the amount the caller saw on screen; a stored amount that differs from it counts
    // as changed by someone else.
    QTest::addColumn<QString>("visto");
    QTest::addColumn<QString>("pago");
    QTest::addColumn<QString>("erro");
    QTest::newRow("zero") << 1 << "100.00" << "0" << textos::kValorInvalido;
    QTest::newRow("negative") << 1 << "100.00" << "-5.00" << textos::kValorInvalido;
    QTest::newRow("settled") << 4 << "150.00" << "10.00" << textos::kJaBaixado;
    // Title 1 holds 100.00 but was seen as 90.00.
    QTest::newRow("changed by another seat") << 1 << "90.00" << "10.00" << textos::kFalhaGravar;
    // Key 77 does not exist.
    QTest::newRow("gone") << 77 << "10.00" << "10.00" << textos::kFalhaGravar;
}

void TestContas::settlementRefusals()
{
    QFETCH(int, id);
    QFETCH(QString, visto);
    QFETCH(QString, pago);
    QFETCH(QString, erro);
    const auto r = baixaTitulo(TDM::connectionName(), {id, Decimal::fromString(visto)}, Decimal::fromString(pago), kHoje);
    QVERIFY(!r.ok);
    QCOMPARE(r.erro, erro);
    // No refusal adds a title or settles one: still 8 titles, still only 4 and 5 settled.
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 8);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE STATUS = 'B'").toInt(), 2);
}

void TestContas::batchMoneyRunsOutInTheSecond()
{
    // 250.00 over 100 + 200 + 300: title 1 takes 100, title 2 the remaining 150, title 3 nothing.
    const auto r = baixaLote(TDM::connectionName(), {{1, dec("100")}, {2, dec("200")}, {3, dec("300")}},
                             dec("250.00"), QStringLiteral("PAGO EM LOTE"), kHoje);
    QVERIFY2(r.ok, qPrintable(r.erro));
    // The total is the sum of the amounts seen, 600.00, not what was paid.
    QCOMPARE(r.total, dec("600.00"));
    // Only the titles that received money are listed, so title 3 is not.
    QCOMPARE(r.itens.size(), 2);
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PAGO AS VARCHAR(20)) || '|' || OBS || '|' || DT_PAGAMENTO"
                   " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 1"),
             QStringLiteral("B|100.000|PAGO EM LOTE|2024-03-15"));
    // The second records what was actually paid for it; its rest is a new title.
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PAGO AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 2"),
             QStringLiteral("B|150.000"));
    // Title 2's remainder of 200 - 150 = 50.00 is a new title, key 9, with the standard
    // observation instead of the batch text.
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PARCELA AS VARCHAR(20)) || '|' || NR_DOC || '|' || OBS"
                   " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 9"),
             QStringLiteral("A|50.00|4521/2-3S| Título Referente Baixa Parcial Doc 4521/2-3"));
    QCOMPARE(status(3), QStringLiteral("A"));
    // Paid in total: 250, never more.
    QCOMPARE(texto("SELECT CAST(SUM(VL_PAGO) AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR IN (1, 2, 3)"),
             QStringLiteral("250.000"));
}

void TestContas::batchExactAndRefusals()
{
    // More than the selection: nothing settled.
    auto r = baixaLote(TDM::connectionName(), {{1, dec("100")}, {2, dec("200")}}, dec("300.01"), {}, kHoje);
    QCOMPARE(r.erro, textos::kValorMaior);
    // A settled title in the selection is never settled again.
    r = baixaLote(TDM::connectionName(), {{1, dec("100")}, {4, dec("150")}}, dec("50"), {}, kHoje);
    QCOMPARE(r.erro, textos::kJaBaixado);
    r = baixaLote(TDM::connectionName(), {}, dec("50"), {}, kHoje);
    QCOMPARE(r.erro, textos::kNadaSelecionado);
    r = baixaLote(TDM::connectionName(), {{1, dec("100")}}, dec("0"), {}, kHoje);
    QCOMPARE(r.erro, textos::kValorInvalido);
    // After the four refusals only the two seeded settled titles remain.
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE STATUS = 'B'").toInt(), 2);

    // The amount equal to the selection: all settled, no remainder.
    r = baixaLote(TDM::connectionName(), {{1, dec("100")}, {2, dec("200")}, {3, dec("300")}}, dec("600"), {}, kHoje);
    QVERIFY(r.ok);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR IN (1,2,3) AND STATUS = 'B'").toInt(), 3);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 8);
    // Money used up exactly by the first: the rest stay open, no empty remainder.
    titulo(20, 100, 30, 10, 1, "10.00");
    titulo(21, 100, 30, 10, 2, "20.00");
    // 10 covers title 20 exactly; title 21 gets nothing, and no zero-value remainder is created
    // for either.
    r = baixaLote(TDM::connectionName(), {{20, dec("10")}, {21, dec("20")}}, dec("10"), {}, kHoje);
    QVERIFY(r.ok);
    QCOMPARE(r.itens.size(), 1);
    QCOMPARE(status(21), QStringLiteral("A"));
    // 8 + the two titles just added, and nothing more.
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 10);
}

void TestContas::settlementFailingHalfwayChangesNothing()
{
    // The database refuses the remainder after the first titles were written.
    QVERIFY(sql("CREATE EXCEPTION E_TESTE 'recusado'"));
    // Every insert into TB_CONTAS_PAGAR now raises, so any settlement that needs a remainder fails
    // at that insert.
    QVERIFY(sql("CREATE TRIGGER T_RECUSA FOR TB_CONTAS_PAGAR BEFORE INSERT AS BEGIN EXCEPTION E_TESTE; END"));
    m_amb->sql().close();
    QVERIFY(m_amb->sql().open());
    // Title 1 settled and title 2 paid in part are written before the remainder insert fails; the
    // failure must undo both.
    const auto r = baixaLote(TDM::connectionName(), {{1, dec("100")}, {2, dec("200")}, {3, dec("300")}},
                             dec("250.00"), QStringLiteral("X"), kHoje);
    QVERIFY(!r.ok);
    QCOMPARE(r.erro, textos::kFalhaGravar);
    // A single partial settlement also needs an insert, so it fails too and title 3 keeps its
    // state.
    const auto s = baixaTitulo(TDM::connectionName(), {3, dec("300")}, dec("100"), kHoje);
    QCOMPARE(s.erro, textos::kFalhaGravar);
    // Each title reads "A--": open, VL_PAGO NULL and OBS NULL, exactly as seeded.
    QCOMPARE(texto("SELECT LIST(STATUS || COALESCE(CAST(VL_PAGO AS VARCHAR(20)), '-') || COALESCE(OBS, '-'), ',')"
                   " FROM (SELECT * FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR IN (1, 2, 3) ORDER BY ID_CONTAS_PAGAR)"),
             QStringLiteral("A--,A--,A--"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 8);
}

void TestContas::settlementDialogAndBatchPanel()
{
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->show();
    lista->edtCli->setText("100");
    lista->cbFornecedor->setCurrentIndex(lista->cbFornecedor->findText("FIACAO TRES"));
    // Client 100 with supplier 30, searched with calls instead of events.
    lista->Localizar();
    // Client + supplier 30: titles 1, 5, 6, 3 in due-date order.
    QCOMPARE(lista->contas.cds->recordCount(), 4);

    // A settled title alone: refused.
    QVERIFY(lista->contas.cds->locate("ID_CONTAS_PAGAR", 5));
    m_amb->msgs().clear();
    lista->BaixarTitulo();
    QCOMPARE(m_amb->msgs().texts(), QStringList{textos::kJaBaixado});

    // Title 1 through the dialog: partial, confirmed twice.
    QVERIFY(lista->contas.cds->locate("ID_CONTAS_PAGAR", 1));
    QString erroNoDialogo;
    // The hook drives the settlement dialog itself; every other dialog is rejected. The two Yes
    // answers are queued before leaving the date, which raises both questions in turn.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmBaixaConPag *>(d);
        if (!dlg) {
            d->done(QDialog::Rejected);
            return;
        }
        dlg->Baixar();
        dlg->edtVlPago->setText("40,00");
        dlg->edtDtPagamento->setText("14/03/2024");
        m_amb->msgs().answer(Answer::Yes);
        m_amb->msgs().answer(Answer::Yes);
        // Leaving the date box runs the settlement. A dialog not accepted afterwards means it
        // stopped on a message, which is kept for the failure text.
        dlg->DataPagamentoExit();
        if (dlg->result() != QDialog::Accepted)
            erroNoDialogo = m_amb->msgs().lastText();
    });
    m_amb->msgs().clear();
    lista->BaixarTitulo();
    QVERIFY2(erroNoDialogo.isEmpty(), qPrintable(erroNoDialogo));
    // The general question comes first, then the partial one, because 40,00 is less than 100,00.
    QCOMPARE(m_amb->msgs().records().at(0).text, QStringLiteral("Deseja Realmente Efetuar Baixa?"));
    QCOMPARE(m_amb->msgs().records().at(1).text, QStringLiteral("Confirma Baixa Parcial deste Título ?"));
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Título Baixado Parcialmente Com Sucesso!"));
    QCOMPARE(status(1), QStringLiteral("B"));
    // 100.00 - 40.00 = 60.00 stays open as "4521/1-3S".
    QCOMPARE(texto("SELECT CAST(VL_PARCELA AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE NR_DOC = '4521/1-3S'"),
             QStringLiteral("60.00"));
    // The list was re-read: the remainder is there.
    QCOMPARE(lista->contas.cds->recordCount(), 5);

    // Batch over the remainder (60) and title 3 (300), in list order, 100 paid.
    lista->DBGrid1->clearSelection();
    // Ctrl-click: the rows are added to the selection without moving the cursor.
    auto seleciona = [&](int id) {
        int row = 0;
        while (row < lista->contas.cds->recordCount() && lista->contas.cds->rowValue(row, 0).toInt() != id)
            ++row;
        lista->DBGrid1->selectionModel()->select(lista->DBGrid1->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    const qint64 resto = valor("SELECT ID_CONTAS_PAGAR FROM TB_CONTAS_PAGAR WHERE NR_DOC = '4521/1-3S'").toLongLong();
    seleciona(int(resto));
    seleciona(3);
    QCOMPARE(lista->DBGrid1->selectedRows().size(), 2);
    QVERIFY(lista->EdtValorParcial->isVisibleTo(lista));
    // 60,00 + 300,00 of the two selected rows.
    QCOMPARE(lista->EdtValorParcial->text(), QStringLiteral("R$ 360,00"));
    QCOMPARE(lista->edtQtdSelecionados->text(), QStringLiteral("2"));
    // With two rows selected, BaixarTitulo opens the batch panel and disables the grid instead of
    // opening the dialog.
    lista->BaixarTitulo();
    QVERIFY(lista->P_BAIXA_LOTE->isVisibleTo(lista));
    QVERIFY(!lista->DBGrid1->isEnabled());
    lista->Edit1->setText("100,00");
    lista->Memo1->setPlainText("lote");
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    lista->ConfirmarLote();
    // mid(1) skips the question. One line per title in list order, then the warning for title 3:
    // 100,00 - 60,00 leaves 40,00 for it, so its 300,00 keeps a 260,00 balance.
    QCOMPARE(m_amb->msgs().texts().mid(1),
             QStringList({" Nº Documento :4521/1-3SR$ 60,00", " Nº Documento :4521/3-3R$ 300,00",
                          " Titulo Será Baixado Parcialmente, Valor do Titulo 300,00 Valor do Saldo Acumulado 260,00",
                          "Título Baixado Parcialmente Com Sucesso!"}));
    QVERIFY(!lista->P_BAIXA_LOTE->isVisibleTo(lista));
    QVERIFY(lista->DBGrid1->isEnabled());
    QCOMPARE(texto("SELECT OBS || '|' || CAST(VL_PAGO AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 3"),
             QStringLiteral("LOTE|40.000"));

    // The batch refused at the question: nothing written, the panel closed.
    lista->DBGrid1->clearSelection();
    seleciona(6);
    seleciona(int(valor("SELECT ID_CONTAS_PAGAR FROM TB_CONTAS_PAGAR WHERE NR_DOC = '4521/3-3S'").toLongLong()));
    lista->BaixarTitulo();
    m_amb->msgs().clear();
    // Refused at the question: only the cancel message follows, nothing is written and the panel
    // closes.
    m_amb->msgs().answer(Answer::No);
    lista->ConfirmarLote();
    QCOMPARE(m_amb->msgs().texts().mid(1), QStringList{"Baixa Cancelada."});
    QVERIFY(!lista->P_BAIXA_LOTE->isVisibleTo(lista));
    QCOMPARE(status(6), QStringLiteral("A"));
}

void TestContas::settlementWalkedWithClicksAndKeys()
{
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->resize(1000, 700);
    listaBuscada(lista);
    // A failure inside listaBuscada only left the helper, so the test stops here rather than
    // working on an unsearched list.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(lista->contas.cds->recordCount(), 4);
    auto clica = [lista](qint64 id, Qt::KeyboardModifiers mod = {}) { clicaTitulo(lista, id, mod); };

    // Title 1 clicked, settled in part through the dialog, typed.
    clica(1);
    QCOMPARE(lista->contas.cds->fieldByName("ID_CONTAS_PAGAR").asInteger(), 1);
    bool aceito = false;
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmBaixaConPag *>(d);
        if (!dlg) {
            d->done(QDialog::Rejected);
            return;
        }
        int fim = -1;
        // finished gives the dialog's result, even though the dialog closes inside exec.
        QObject::connect(dlg, &QDialog::finished, dlg, [&fim](int r) { fim = r; });
        dlg->show();
        QApplication::setActiveWindow(dlg);
        QTest::mouseClick(dlg->BB_BAIXAR, Qt::LeftButton);
        // Clicking "Baixar" moves the focus to the amount, and Return moves it on to the date.
        QTRY_VERIFY(dlg->edtVlPago->hasFocus());
        QTest::keyClicks(dlg->edtVlPago, "40,00");
        QTest::keyClick(dlg->edtVlPago, Qt::Key_Return);
        QTRY_VERIFY(dlg->edtDtPagamento->hasFocus());
        // Digits only; the date box is expected to read them as 14/03/2024.
        QTest::keyClicks(dlg->edtDtPagamento, "14032024");
        m_amb->msgs().answer(Answer::Yes);
        m_amb->msgs().answer(Answer::Yes);
        // Leaving the date with Tab asks the two queued questions and settles.
        QTest::keyClick(dlg->edtDtPagamento, Qt::Key_Tab);
        QTRY_COMPARE(fim, int(QDialog::Accepted));
        aceito = true;
    });
    m_amb->msgs().clear();
    QTest::mouseClick(lista->BB_BAIXAR, Qt::LeftButton);
    // Cleared at once, so no later dialog in this test is driven by this lambda.
    tramel::ui::FormRegistry::setExecHook({});
    QVERIFY2(aceito, qPrintable(m_amb->msgs().texts().join(" | ")));
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Título Baixado Parcialmente Com Sucesso!"));
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PAGO AS VARCHAR(20)) || '|' || DT_PAGAMENTO"
                   " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 1"),
             QStringLiteral("B|40.000|2024-03-14"));
    const qint64 resto = valor("SELECT ID_CONTAS_PAGAR FROM TB_CONTAS_PAGAR WHERE NR_DOC = '4521/1-3S'").toLongLong();
    QCOMPARE(texto("SELECT CAST(VL_PARCELA AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = ?", {resto}),
             QStringLiteral("60.00"));

    // The remainder and title 3 Ctrl-clicked, settled as a batch with 100,00 typed.
    clica(resto);
    // Plain click on the remainder, then Ctrl-click on title 3, gives a selection of two.
    clica(3, Qt::ControlModifier);
    QCOMPARE(lista->edtQtdSelecionados->text(), QStringLiteral("2"));
    QCOMPARE(lista->EdtValorParcial->text(), QStringLiteral("R$ 360,00"));
    QTest::mouseClick(lista->BB_BAIXAR, Qt::LeftButton);
    QVERIFY(lista->P_BAIXA_LOTE->isVisible());
    QTest::mouseClick(lista->Edit1, Qt::LeftButton);
    // Everything in the box is selected, so the typed amount replaces it instead of being
    // appended.
    lista->Edit1->selectAll();
    QTest::keyClicks(lista->Edit1, "100,00");
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::mouseClick(lista->BB_CONFIRMAR, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Título Baixado Parcialmente Com Sucesso!"));
    // Ordered by key, so title 3 (40.000) comes before its remainder key (60.000): the 60,00
    // remainder was settled in full and title 3 received the other 40,00.
    QCOMPARE(texto("SELECT LIST(STATUS || CAST(VL_PAGO AS VARCHAR(20)), ',') FROM (SELECT * FROM TB_CONTAS_PAGAR"
                   " WHERE ID_CONTAS_PAGAR IN (?, 3) ORDER BY ID_CONTAS_PAGAR)",
                   {resto}),
             QStringLiteral("B40.000,B60.000"));
    QCOMPARE(texto("SELECT CAST(VL_PARCELA AS VARCHAR(20)) FROM TB_CONTAS_PAGAR WHERE NR_DOC = '4521/3-3S'"),
             QStringLiteral("260.00"));
    QVERIFY(!lista->P_BAIXA_LOTE->isVisible());
}

void TestContas::batchAmountNotInPtBrIsRefused_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mensagem");
    // One template for both dot cases, filled with the text as typed.
    const QString virgula = QStringLiteral("\"%1\" não é um número válido. Use vírgula para as casas decimais "
                                           "(ex.: 1.234,56).");
    // Read with a '.' decimal these paid 1,50 and 250,00.
    QTest::newRow("dot as decimal") << "1.5" << virgula.arg("1.5");
    QTest::newRow("dot with cents") << "250.00" << virgula.arg("250.00");
    QTest::newRow("more cents than money has") << "100,005"
                                               << "\"100,005\" tem casas decimais demais: o campo aceita no máximo 2.";
}

// The batch panel reads its amount as every amount box does: a text that is
// not a pt-BR amount is refused with the message, the focus goes back to the
// box with the text as typed, and nothing is settled.
void TestContas::batchAmountNotInPtBrIsRefused()
{
    QFETCH(QString, digitado);
    QFETCH(QString, mensagem);
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    listaBuscada(lista);
    if (QTest::currentTestFailed())
        return;
    auto clica = [lista](qint64 id, Qt::KeyboardModifiers mod = {}) { clicaTitulo(lista, id, mod); };
    clica(1);
    clica(3, Qt::ControlModifier);
    // Titles 1 (100,00) and 3 (300,00).
    QCOMPARE(lista->EdtValorParcial->text(), QStringLiteral("R$ 400,00"));
    QTest::mouseClick(lista->BB_BAIXAR, Qt::LeftButton);
    QVERIFY(lista->P_BAIXA_LOTE->isVisible());
    QTest::mouseClick(lista->Edit1, Qt::LeftButton);
    lista->Edit1->selectAll();
    QTest::keyClicks(lista->Edit1, digitado);
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::mouseClick(lista->BB_CONFIRMAR, Qt::LeftButton);
    // The question comes first; the amount is checked only after the Yes.
    QCOMPARE(m_amb->msgs().texts(), QStringList({"Deseja Realmente Baixar os Titulos Selecionados ?", mensagem}));
    QTRY_VERIFY(lista->Edit1->hasFocus());
    // The text stays as typed, not reformatted or cleared.
    QCOMPARE(lista->Edit1->text(), digitado);
    QVERIFY(lista->P_BAIXA_LOTE->isVisible());
    // Neither title changed, and no remainder was created.
    QCOMPARE(texto("SELECT LIST(STATUS, ',') FROM (SELECT STATUS FROM TB_CONTAS_PAGAR"
                   " WHERE ID_CONTAS_PAGAR IN (1, 3) ORDER BY ID_CONTAS_PAGAR)"),
             QStringLiteral("A,A"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 8);
}

// The batch panel's observation is typed longer than TB_CONTAS_PAGAR.OBS:
// the box stops at the column's size and the batch is saved; a longer text
// given to the service is refused naming the field and its limit.
void TestContas::batchObservationTakesNoMoreThanItsColumn()
{
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->resize(1000, 700);
    listaBuscada(lista);
    if (QTest::currentTestFailed())
        return;
    auto clica = [lista](qint64 id, Qt::KeyboardModifiers mod = {}) { clicaTitulo(lista, id, mod); };
    clica(1);
    clica(3, Qt::ControlModifier);
    QCOMPARE(lista->edtQtdSelecionados->text(), QStringLiteral("2"));
    QTest::mouseClick(lista->BB_BAIXAR, Qt::LeftButton);
    QVERIFY(lista->P_BAIXA_LOTE->isVisible());
    QTest::mouseClick(lista->Edit1, Qt::LeftButton);
    lista->Edit1->selectAll();
    QTest::keyClicks(lista->Edit1, "400,00");
    QTest::mouseClick(lista->Memo1, Qt::LeftButton);
    // 300 characters typed; the box keeps the first 255, upper-cased, that is 30 "A" and 225 "B".
    const QString digitado = QString(30, u'a') + QString(270, u'b');
    QTest::keyClicks(lista->Memo1, digitado);
    QCOMPARE(lista->Memo1->toPlainText(), digitado.left(255).toUpper());
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::mouseClick(lista->BB_CONFIRMAR, Qt::LeftButton);
    QVERIFY2(!m_amb->msgs().texts().contains(tramel::payables::textos::kFalhaGravar), qPrintable(m_amb->msgs().texts().join(" | ")));
    // 400,00 pays titles 1 and 3 exactly, and title 3 keeps the full 255 characters.
    QCOMPARE(texto("SELECT OBS FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 3"), digitado.left(255).toUpper());

    // The service is called directly, without the box, with 256 characters, one more than the
    // column holds.
    const auto r = tramel::payables::baixaLote(TDM::connectionName(), {{2, Decimal(20000, 2)}}, Decimal(100, 2),
                                               QString(256, u'X'), kHoje);
    QVERIFY(!r.ok);
    QCOMPARE(r.erro, QStringLiteral("O texto da Observação é muito longo: o campo OBS aceita no máximo 255 caracteres."));
    // The refused call left title 2 open.
    QCOMPARE(status(2), QStringLiteral("A"));
}

void TestContas::settlementChecksWhatWasTypedBeforeAsking()
{
    using tramel::test::focoEm;
    using tramel::test::focado;
    auto *lista = new TfrmContasPagarLista;
    m_form = lista;
    lista->resize(1000, 700);
    lista->show();
    QVERIFY(QTest::qWaitForWindowExposed(lista));
    QApplication::setActiveWindow(lista);
    lista->edtCli->setText("100");
    lista->cbFornecedor->setCurrentIndex(lista->cbFornecedor->findText("FIACAO TRES"));
    lista->Localizar();
    QVERIFY(lista->contas.cds->locate("ID_CONTAS_PAGAR", 1));

    QStringList falhas;
    // Failures are collected with the focused widget and the messages instead of QVERIFY, because
    // the checks run inside the dialog's exec; they are tested once BaixarTitulo returns.
    auto confere = [&](bool ok, const QString &oque) {
        if (!ok)
            falhas << oque + QStringLiteral(" [foco: ") + focado() + QStringLiteral("; mensagens: ")
                          + m_amb->msgs().texts().join(QStringLiteral(" | ")) + QStringLiteral("]");
        return ok;
    };
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmBaixaConPag *>(d);
        if (!dlg) {
            d->done(QDialog::Rejected);
            return;
        }
        int fim = -1;
        QObject::connect(dlg, &QDialog::finished, dlg, [&fim](int r) { fim = r; });
        dlg->show();
        QApplication::setActiveWindow(dlg);
        QTest::mouseClick(dlg->BB_BAIXAR, Qt::LeftButton);
        // Letters in the amount: refused as the amount box is left, nothing asked.
        if (!confere(focoEm(dlg->edtVlPago), "valor focado"))
            return;
        m_amb->msgs().clear();
        QTest::keyClicks(dlg->edtVlPago, "12ABC");
        QTest::keyClick(dlg->edtVlPago, Qt::Key_Tab);
        // Waits up to two seconds for any message, then requires exactly the standard refusal for
        // "12ABC" with two decimals.
        if (!confere(QTest::qWaitFor([&] { return !m_amb->msgs().texts().isEmpty(); }, 2000)
                         && m_amb->msgs().texts() == QStringList{tramel::widgets::brNumberRefusal("12ABC", 2)},
                     "recusa do valor"))
            return;
        // After the refusal the focus must be back on the amount so it can be corrected.
        if (!confere(focoEm(dlg->edtVlPago), "foco devolvido ao valor"))
            return;
        // Corrected; a date that does not exist is refused before the question too.
        QTest::keyClicks(dlg->edtVlPago, "40,00");
        QTest::keyClick(dlg->edtVlPago, Qt::Key_Return);
        if (!confere(focoEm(dlg->edtDtPagamento), "data focada"))
            return;
        m_amb->msgs().clear();
        // 31/02/2024 does not exist.
        QTest::keyClicks(dlg->edtDtPagamento, "31022024");
        QTest::keyClick(dlg->edtDtPagamento, Qt::Key_Tab);
        if (!confere(QTest::qWaitFor([&] { return !m_amb->msgs().texts().isEmpty(); }, 2000)
                         && m_amb->msgs().texts() == QStringList{kDataInvalida},
                     "recusa da data"))
            return;
        if (!confere(focoEm(dlg->edtDtPagamento), "foco devolvido a data"))
            return;
        // Typed into the date box where the refused text was left, as a user would.
        QTest::keyClicks(dlg->edtDtPagamento, "14032024");
        // "Baixar" pressed again settles what is on screen, nothing blanked.
        m_amb->msgs().clear();
        m_amb->msgs().answer(Answer::Yes);
        m_amb->msgs().answer(Answer::Yes);
        // "Baixar" pressed again must settle the 40,00 and 14/03/2024 on screen, the two queued
        // Yes answering the two questions.
        QTest::mouseClick(dlg->BB_BAIXAR, Qt::LeftButton);
        confere(QTest::qWaitFor([&] { return fim == int(QDialog::Accepted); }, 3000), "baixa aceita");
        // A dialog still open after the wait is rejected, so exec returns and the collected
        // failures are reported.
        if (fim != int(QDialog::Accepted))
            dlg->done(QDialog::Rejected);
    });
    m_amb->msgs().clear();
    lista->BaixarTitulo();
    QVERIFY2(falhas.isEmpty(), qPrintable(falhas.join("\n")));
    // The messages were cleared before the last click inside the hook, so the first one recorded
    // after that is the settlement question.
    QCOMPARE(m_amb->msgs().texts().first(), QStringLiteral("Deseja Realmente Efetuar Baixa?"));
    QCOMPARE(texto("SELECT STATUS || '|' || CAST(VL_PAGO AS VARCHAR(20)) || '|' || DT_PAGAMENTO"
                   " FROM TB_CONTAS_PAGAR WHERE ID_CONTAS_PAGAR = 1"),
             QStringLiteral("B|40.000|2024-03-14"));

    // Letters left in the amount never keep the user in: "Cancelar" closes.
    QVERIFY(lista->contas.cds->locate("ID_CONTAS_PAGAR", 3));
    int fechado = -1;
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmBaixaConPag *>(d);
        if (!dlg) {
            d->done(QDialog::Rejected);
            return;
        }
        QObject::connect(dlg, &QDialog::finished, dlg, [&fechado](int r) { fechado = r; });
        dlg->show();
        QApplication::setActiveWindow(dlg);
        QTest::mouseClick(dlg->BB_BAIXAR, Qt::LeftButton);
        // Without focus on the amount the dialog is closed as Accepted, which fails the Rejected
        // check below.
        if (!focoEm(dlg->edtVlPago))
            return dlg->done(QDialog::Accepted);
        QTest::keyClicks(dlg->edtVlPago, "X");
        QTest::mouseClick(dlg->BB_CANCELAR, Qt::LeftButton);
        // Gives "Cancelar" time to close the dialog. If it has not, the dialog is closed as
        // Accepted, which also fails the Rejected check.
        QTest::qWait(50);
        if (fechado < 0)
            dlg->done(QDialog::Accepted);
    });
    m_amb->msgs().clear();
    lista->BaixarTitulo();
    tramel::ui::FormRegistry::setExecHook({});
    QCOMPARE(fechado, int(QDialog::Rejected));
    // Cancelling with an invalid amount shows no refusal and no question.
    QVERIFY2(m_amb->msgs().texts().isEmpty(), qPrintable(m_amb->msgs().texts().join(" | ")));
    QCOMPARE(status(3), QStringLiteral("A"));
}

void TestContas::maintenanceSearchAndManualTitle()
{
    auto *m = new TfrmManutencaoContasPagar;
    m_form = m;
    m->show();
    m_amb->msgs().clear();
    // A search text with no client is answered with a message instead of a search.
    m->edtBusca->setText("X");
    m->edtBuscaChange();
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Favor Informar um Cliente Para Busca"});
    // Including without a store set is refused.
    m->Incluir();
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Favor Informar uma Loja!"));

    m->edtCli->setText("100");
    m->edtCliExit();
    // A quote in the search is only text; the client's titles only.
    m->edtBusca->setText("D'OURO");
    m->edtBuscaChange();
    QCOMPARE(m->contas.cds->recordCount(), 1);
    QCOMPARE(m->contas.cds->fieldByName("ID_CONTAS_PAGAR").asInteger(), qint64(4));
    // "4521/1" selects one title, title 1's "4521/1-3".
    m->edtBusca->setText("4521/1");
    m->edtBuscaChange();
    QCOMPARE(m->contas.cds->recordCount(), 1);

    // A manual title typed in the editor.
    bool fechouComEdicao = true;
    // The editor works on the maintenance form's dataset, so the fields are set there and the
    // editor's exit handlers are then called.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *ed = qobject_cast<TfrmInsertEditContas *>(d);
        QVERIFY(ed);
        QCOMPARE(ed->L_TITULO->text(), QStringLiteral(" Inclusão de Título."));
        auto *cds = m->contas.cds;
        cds->fieldByName("ID_FORNECEDOR").setValue(20);
        // The handler fills FORNECEDOR from the supplier code.
        ed->FornecedorExit(false);
        QCOMPARE(cds->fieldByName("FORNECEDOR").asString(), QStringLiteral("TINTURARIA D'OURO"));
        cds->fieldByName("DT_EMISSAO").setValue(QDate(2024, 3, 1));
        cds->fieldByName("DT_VENCIMENTO").setValue(QDate(2024, 3, 31));
        // QT_DIAS becomes 30, the days from 01/03 to 31/03.
        ed->DataVencExit();
        QCOMPARE(cds->fieldByName("QT_DIAS").asInteger(), qint64(30));
        cds->fieldByName("NR_DOC").setValue("MANUAL-1");
        cds->fieldByName("VL_PARCELA").setValue("75,50");
        cds->fieldByName("TP_MOV").setValue("X");
        // "X" is not an accepted movement type, so the exit handler refuses it.
        QVERIFY(!ed->TipoMovExit());
        cds->fieldByName("TP_MOV").setValue("F");
        cds->fieldByName("ID_PLANO_PAGAMENTO").setValue(1);
        // Closing halfway is refused.
        QVERIFY(!ed->close());
        QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Favor Salve ou Cancele o Registro Para Sair"));
        ed->Salvar();
        // A save that worked leaves the dataset browsing.
        fechouComEdicao = cds->state() != tramel::dataset::ClientDataSet::State::Browse;
    });
    m->Incluir();
    QVERIFY2(!fechouComEdicao, qPrintable(m_amb->msgs().texts().join(" | ")));

    // The remittance party takes the supplier (20). The amount "75,50" is stored as 75.50, with
    // status A, operator 1 and production 0.
    QCOMPARE(texto("SELECT ID_CLIENTE || '|' || ID_FORNECEDOR || '|' || ID_FORN_REM || '|' || STATUS || '|' ||"
                   " CAST(VL_PARCELA AS VARCHAR(20)) || '|' || TP_MOV || '|' || ID_USUARIO || '|' || ID_PRODUCAO"
                   " FROM TB_CONTAS_PAGAR WHERE NR_DOC = 'MANUAL-1'"),
             QStringLiteral("100|20|20|A|75.50|F|1|0"));
    // The next key after the eight seeded titles.
    QCOMPARE(valor("SELECT ID_CONTAS_PAGAR FROM TB_CONTAS_PAGAR WHERE NR_DOC = 'MANUAL-1'").toInt(), 9);
}

void TestContas::reportGroupedBySupplier()
{
    // Supplier 10 of group 1 has another open title outside the listing's
    // period: its footer still counts it.
    titulo(9, 200, 10, 10, 200, "5.00");
    auto *r = new TfrmRelatorioConPag;
    m_form = r;
    r->show();
    r->edtCli->setText("1");
    r->edtCliExit();
    QCOMPARE(r->lblCliente->text(), QStringLiteral("GRUPO A"));
    r->ME_INI->setText(tramel::formatDate(kHoje.addDays(-30)));
    r->ME_FIM->setText(tramel::formatDate(kHoje.addDays(30)));
    r->Localizar();
    // NF, open, group 1: 1, 2, 3, 6, 7 (1.250,00).
    QCOMPARE(r->contas.cds->recordCount(), 5);
    QCOMPARE(r->Label10->text(), QStringLiteral("Total dos Registros  R$ 1.250,00"));
    bool agrupado = false;
    const auto doc = r->Documento(&agrupado);
    QVERIFY(agrupado);
    const QStringList linhas = doc.pageLines(0);
    const QString t = linhas.join('\n');
    QVERIFY2(t.contains("Relatório de Contas à Pagar"), qPrintable(t));
    QVERIFY(t.contains("Cliente : 1 - GRUPO A"));
    // Supplier 10 (titles 2 and 7; footer also counts title 9), then 30 (1, 3, 6).
    const int f10 = linhas.indexOf(QRegularExpression(".*Total : 255,00$"));
    const int f30 = linhas.indexOf(QRegularExpression(".*Total : 1.000,00$"));
    QVERIFY2(f10 > 0 && f30 > f10, qPrintable(t));
    QCOMPARE(linhas.filter("MALHARIA UM").size(), 2);
    // Title 1's line: due date, supplier name, document, amount and installment. It must come
    // after supplier 10's footer, within supplier 30's group.
    QVERIFY(linhas.indexOf(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} FIACAO TRES 4521/1-3 100,00 1/3.*")) > f10);
    QVERIFY(t.contains("Total dos Registros  R$ 1.250,00"));
    QVERIFY(t.contains("Tramel - Gerenciador de Produção Têxtil"));
    QVERIFY(t.contains("Pág. 1"));
}

void TestContas::reportPlainWithSupplierAndFilters()
{
    auto *r = new TfrmRelatorioConPag;
    m_form = r;
    r->show();
    m_amb->msgs().clear();
    r->Localizar();
    // A search without a client is refused.
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Favor Informar Um Cliente. "});
    r->edtCli->setText("1");
    r->edtCliExit();
    // Paid titles of supplier 30, every movement type: 5 (1.000 paid 400).
    r->cbFornecedor->setCurrentIndex(r->cbFornecedor->findText("FIACAO TRES"));
    r->CBSTATUS->setCurrentText("Pago");
    r->CBMOV->setCurrentText("Completo");
    r->Localizar();
    // Paid titles of supplier 30 with every movement type: only title 5. Title 4 is paid too, but
    // it belongs to supplier 20.
    QCOMPARE(r->contas.cds->recordCount(), 1);
    // Title 5 is 1.000,00 paid 400,00, and the total shown is 600,00.
    QCOMPARE(r->Label10->text(), QStringLiteral("Total dos Registros  R$ 600,00"));
    bool agrupado = true;
    const QString t = r->Documento(&agrupado).pageText(0);
    QVERIFY(!agrupado);
    QVERIFY2(t.contains("Data Venc Fornecedor Nº Doc Vl.Parcela Nº Parcela Vl. Pago"), qPrintable(t));
    QVERIFY(t.contains("FIACAO TRES 4521/5-3 1.000,00 1/3 400,00"));
    // The plain layout has columns and lines only, no supplier footers.
    QVERIFY(!t.contains("Total :"));
    // Nothing found: the message and the zero total.
    m_amb->msgs().clear();
    r->CBMOV->setCurrentText("Promo");
    r->Localizar();
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Nehum Registro Encontrado."});
    // When nothing is found, the total goes back to its initial text.
    QCOMPARE(r->Label10->text(), kTotalInicial);
}

// The grouped print reads the rows by supplier; the list keeps its own
// order, and the next search shows the titles by due date again.
void TestContas::searchAfterGroupedPrintKeepsDueDateOrder()
{
    auto *r = new TfrmRelatorioConPag;
    m_form = r;
    r->show();
    QVERIFY(QTest::qWaitForWindowExposed(r));
    QApplication::setActiveWindow(r);
    QTest::mouseClick(r->edtCli, Qt::LeftButton);
    QTest::keyClicks(r->edtCli, "1");
    QTest::keyClick(r->edtCli, Qt::Key_Tab);
    QTRY_COMPARE(r->lblCliente->text(), QStringLiteral("GRUPO A"));
    auto ordem = [r] {
        QStringList ids;
        auto *cds = r->contas.cds;
        const int f = cds->fieldByName("ID_CONTAS_PAGAR").index();
        for (int i = 0; i < cds->recordCount(); ++i)
            ids << cds->rowValue(i, f).toString();
        return ids.join(',');
    };
    // NF, open, group 1, by due date: 1 (-5), 2 (0), 7 (1), 6 (3), 3 (10).
    QTest::mouseClick(r->BB_LOCALIZAR, Qt::LeftButton);
    QCOMPARE(ordem(), QStringLiteral("1,2,7,6,3"));
    bool agrupado = false;
    const QString t = r->Documento(&agrupado).pageText(0);
    QVERIFY(agrupado);
    // Printed by supplier: 10 (titles 2, 7) before 30 (1, 6, 3).
    QVERIFY2(t.indexOf("4521/7-3") < t.indexOf("4521/1-3"), qPrintable(t));
    // Printing did not reorder the dataset's rows.
    QCOMPARE(ordem(), QStringLiteral("1,2,7,6,3"));
    QTest::mouseClick(r->BB_LOCALIZAR, Qt::LeftButton);
    QCOMPARE(ordem(), QStringLiteral("1,2,7,6,3"));
}

// Creates the application object and runs every private slot, with init and cleanup around each.
QTEST_MAIN(TestContas)
#include "tst_contas.moc"
