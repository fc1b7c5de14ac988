// The daily cash window: a cashier's takings of a day between two times, the
// total over every register, the refused times and the print.

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "tests/support/AmbienteCadastro.h"
#include "payables/CaixaDiario.h"
#include "payables/janelas/uCaixaDiarioAnalitico.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "tests/support/Teclado.h"

using namespace tramel;
namespace pay = tramel::payables;

// Only the typedTimes rows skip the database; every other test starts from init()'s users and
// payment tables.
class TestCaixa : public QObject {
    Q_OBJECT
private slots:
    void typedTimes_data();
    void typedTimes();
    void init();
    void cleanup();
    void takingsOfADayWithASaleInItsLastMinute();
    void refusals();

private:
    // Records a payment of user 7 on 2024-03-05 for the given register and store. A TB_PDV sale
    // with its time is added only when hora is not null.
    void venda(int id, const char *hora, int pagamento, int forma, const char *valor, int caixa = 1, int loja = 1);
    cadtest::Ambiente m_amb;
    bool m_banco = false;
};

void TestCaixa::typedTimes_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("aceita");
    // Both ends of the day are accepted. Hour 24, minute 75, an untouched mask and letters are all
    // refused.
    QTest::newRow("midnight") << "00:00" << true;
    QTest::newRow("last minute") << "23:59" << true;
    QTest::newRow("after 23:59") << "24:00" << false;
    QTest::newRow("75 minutes") << "12:75" << false;
    QTest::newRow("empty mask") << "__:__" << false;
    QTest::newRow("letters") << "ab:cd" << false;
}

void TestCaixa::typedTimes()
{
    QFETCH(QString, texto);
    QFETCH(bool, aceita);
    // Only whether a time came back is compared, not its value.
    QCOMPARE(pay::horaDigitada(texto).has_value(), aceita);
}

void TestCaixa::init()
{
    m_banco = !QByteArray(QTest::currentTestFunction()).startsWith("typedTimes");
    if (!m_banco)
        return;
    QVERIFY(m_amb.inicia());
    // MARIA is the only user with CAIXA 'S', which is why the operator combo holds one entry.
    QVERIFY(m_amb.executa("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO, NIVEL, CAIXA) VALUES (7, 1, 'MARIA', 1, 'S')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO, NIVEL, CAIXA) VALUES (8, 1, 'JOAO', 1, 'N')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'A VISTA')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'DINHEIRO')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_FORMA_PAGAMENTO (ID_FORMA_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (2, 'CARTAO')"));
}

void TestCaixa::cleanup()
{
    if (m_banco)
        m_amb.encerra();
}

void TestCaixa::venda(int id, const char *hora, int pagamento, int forma, const char *valor, int caixa, int loja)
{
    // With a null hora the payment has no matching TB_PDV row.
    if (hora)
        QVERIFY(m_amb.executa("INSERT INTO TB_PDV (ID_PDV, ID_LOJA, DT_VENDA, HR_VENDA) VALUES (?, 1, '2024-03-05', ?)",
                              {id, QString::fromLatin1(hora)}));
    QVERIFY(m_amb.executa("INSERT INTO TB_PAGAMENTO_PDV (ID_PAGAMENTO_PDV, ID_PDV, ID_PLANO_PAGAMENTO, ID_FORMA_PAGAMENTO, "
                          "ID_LOJA, ID_USUARIO, VL_PAGAMENTO, DT_MOV, CAIXA) VALUES (?, ?, 1, ?, ?, 7, ?, '2024-03-05', ?)",
                          {pagamento, id, forma, loja, QString::fromLatin1(valor), caixa}));
}

// Register 1 in the full day gives DINHEIRO 50 + 25 = 75 and CARTAO 100. Adding register 2's 7
// makes the operator total 182, and payment 5 (1000) counts nowhere.
void TestCaixa::takingsOfADayWithASaleInItsLastMinute()
{
    venda(1, "10:00:00", 1, 1, "50.00");
    venda(2, "23:59:30", 2, 1, "25.00");      // in the last minute
    venda(3, "12:00:00", 3, 2, "100.00");
    venda(4, "13:00:00", 4, 1, "7.00", 2);    // another register: total only
    venda(5, nullptr, 5, 1, "1000.00");       // no sale record: never in the window
    TfrmCaixaDiarioAnalitico f;
    ui::MessageScript ms;
    QVERIFY(test::naTela(&f, ms));
    QCOMPARE(f.cbOperador->count(), 1);
    // The defaults are start 00:00, a zero total and printing disabled until a search succeeds.
    QCOMPARE(f.MaskEdit1->text(), QStringLiteral("00:00"));
    QCOMPARE(f.edtTotal->text(), QStringLiteral("R$ 0,00"));
    QVERIFY(!f.BTN_IMPRIMIR->isEnabled());
    f.dtpMovimento->setDate(QDate(2024, 3, 5));
    f.cbOperador->setCurrentIndex(0);
    // The defaults select only what was sold at midnight: nothing.
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    // The expected text, trailing space included, must match exactly.
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Nenhum Registro Encontrado! ")}));
    ms.clear();
    f.MaskEdit2->setFocus();
    f.MaskEdit2->selectAll();
    // Typing the four digits over the selected mask fills it as "23:59". Tab leaves the field so
    // its check runs.
    QTest::keyClicks(f.MaskEdit2, "2359");
    QTest::keyClick(f.MaskEdit2, Qt::Key_Tab);
    QCOMPARE(f.MaskEdit2->text(), QStringLiteral("23:59"));
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join("|")));
    auto *c = f.cdsVendas;
    // One row per payment form over the chosen times.
    QCOMPARE(c->recordCount(), 2);
    // Largest first: CARTAO 100,00 then DINHEIRO 75,00 (the last-minute sale included).
    QCOMPARE(c->rowDisplayText(0, c->findField("FORMA_PAGAMENTO")->index()), QStringLiteral("CARTAO"));
    QCOMPARE(c->rowDisplayText(1, c->findField("VENDAS")->index()), QStringLiteral("75,00"));
    // The operator's total counts the other register too.
    QCOMPARE(f.L_OPERADOR->text(), QStringLiteral("Total do Caixa do Operador  MARIA"));
    QCOMPARE(f.edtTotal->text(), QStringLiteral("R$ 182,00"));
    QVERIFY(f.BTN_IMPRIMIR->isEnabled());

    // The start time is changed without searching again. The report header must then show "08:00 A
    // 23:59", while the amounts stay those of the last search.
    f.MaskEdit1->setText(QStringLiteral("08:00"));
    const auto r = f.Relatorio();
    QVERIFY(r.ok());
    const QString t = r.document.pageText(0);
    // Every string must appear on the first page of the report. On failure the whole page text is
    // printed.
    for (const char *s : {"Consulta de Movimento de Caixa", "LOJA TESTE", "05/03/2024", "MARIA", "08:00 A 23:59", "CARTAO",
                          "100,00", "75,00", "Total do Caixa do Operador  MARIA        R$ 182,00"})
        QVERIFY2(t.contains(QString::fromUtf8(s)), qPrintable(QString::fromUtf8(s) + "\n" + t));
}

void TestCaixa::refusals()
{
    TfrmCaixaDiarioAnalitico f;
    ui::MessageScript ms;
    QVERIFY(test::naTela(&f, ms));
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    // With no operator chosen the search is refused and the focus moves to the combo.
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Favor Informar Operador de Caixa")}));
    QVERIFY2(test::focoEm(f.cbOperador), qPrintable(test::focado()));
    ms.clear();
    f.MaskEdit2->setFocus();
    f.MaskEdit2->selectAll();
    // Minute 75 is out of range. The message comes after Tab, so the test waits for it and checks
    // that the focus goes back to the end time.
    QTest::keyClicks(f.MaskEdit2, "1275");
    QTest::keyClick(f.MaskEdit2, Qt::Key_Tab);
    QVERIFY(QTest::qWaitFor([&] { return !ms.records().isEmpty(); }, 2000));
    QCOMPARE(ms.texts(), QStringList({pay::kHoraInvalida}));
    QVERIFY2(test::focoEm(f.MaskEdit2), qPrintable(test::focado()));
    ms.clear();
    f.cbOperador->setCurrentIndex(0);
    QTest::mouseClick(f.BTN_PESQUISAR, Qt::LeftButton);
    // Even with an operator chosen, the invalid end time still blocks the search.
    QCOMPARE(ms.texts(), QStringList({pay::kHoraInvalida}));
}

QTEST_MAIN(TestCaixa)
#include "tst_caixa.moc"
