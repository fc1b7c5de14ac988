// The period closing: a small month whose costs are worked out by hand
// below, searched through the window and read back from its print; the
// lists a search may find empty; and the input it refuses.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "data/uDM.h"
#include "payables/Fechamento.h"
#include "payables/janelas/JanelaContas.h"
#include "payables/janelas/RegistroContas.h"
#include "payables/janelas/uFechamento.h"
#include "platform/config/Settings.h"
#include "platform/report/Document.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;

class TestFechamento : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closingOfAKnownMonth();
    void typedWithKeysAndClicks();
    void monthWithoutYarnStillListsTheRest();
    void badInput_data();
    void badInput();

private:
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    TfrmFechamento *janela(const QString &grupo, const QString &ini, const QString &fim);

    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    QDialog *m_form = nullptr;
};

// Group 1 (client 100) at the dye house 20 "TINT D'OURO" in March 2024.
//
// Yarn: note 501 of 01/03 (mill 10): ALGODAO 100 kg invoiced, 100 produced
// at 10,00; POLIESTER 50 kg invoiced, 40 produced at 20,00.
//   sum of unit prices 30,00; purchase 10x100 + 20x40 = 1.800,00.
// Knitting at dye house 20: note 601 (05/03) 120 kg with rolls + 20 kg
// without; break note 602 (10/03) 8 kg + 52 kg (the 52 kg item is left out
// of the break lines). Kilograms with rolls: 120.
// Services: price table TINGIMENTO 5,50 and ACABAMENTO 1,25 per kg, freight
// 0,30 and 0,20 per kg, programming 60 kg at 3,00 + 40 kg at 4,00 (average 3,40):
//   totals 660 + 150 + 36 + 24 + 340 = 1.210,00; costs 5,5+1,25+0,3+0,2+3,4 = 10,65.
// Returned by the dye house: 90 + 10 = 100 kg (return note 701 of 20/03, 50,00).
//   break cost 100 x (10,65 + 30,00) = 4.065,00
//   finished cloth (1.210 + 1.800 + 4.065) / 120 = 58,96 per kg
//   sum of costs 1.800 + 1.210 = 3.010,00
//   returned / invoiced of ALGODAO 100/100 = 100,00 %, of POLIESTER 100/50 = 200,00 %
//   knitting break (100 / 120 - 1) x 100 = -16,67 %
//   lead time 01/03 to 10/03: 9 days.
// Noise that must not count: another group, another dye house, April.
void TestFechamento::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());

    QVERIFY(test::SementeCadeia(m_amb->sql())
                .baseRelatorios()
                .fornecedor(20, "TINT D'OURO", test::kTinturaria)
                .fornecedor(21, "TINT OUTRA", test::kTinturaria)
                .fornecedor(30, "FIACAO TRES", test::kFiacao)
                .cliente(300, "CLIENTE B", 2)
                .materia(1, "ALGODAO", false)
                .materia(2, "POLIESTER", false)
                .ok());

    // Yarn notes.
    const QString nota = QStringLiteral("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO,"
                                        " NR_NOTA_FISCAL, ID_FORN_REM, VL_NOTA) VALUES (?, 30, ?, ?, ?, 10, ?)");
    QVERIFY(sql(nota, {1, 100, QDate(2024, 3, 1), 501, "1000"}));
    QVERIFY(sql(nota, {2, 300, QDate(2024, 3, 1), 502, "777"}));   // group B
    QVERIFY(sql(nota, {3, 100, QDate(2024, 4, 2), 503, "888"}));   // April
    const QString item = QStringLiteral("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA,"
                                        " QUANT_FATURADO, VL_UNIT, VL_TOTAL, QUANT_PROD) VALUES (?, ?, ?, ?, ?, ?, ?)");
    QVERIFY(sql(item, {1, 1, 1, "100", "10", "1000", "100"}));
    QVERIFY(sql(item, {2, 1, 2, "50", "20", "1000", "40"}));
    QVERIFY(sql(item, {3, 2, 1, "70", "99", "6930", "70"}));
    QVERIFY(sql(item, {4, 3, 1, "70", "99", "6930", "70"}));

    // Knitting notes and their items.
    const QString rem = QStringLiteral("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT,"
                                       " DT_EMISSAO, NR_NOTA_FISCAL, VL_NOTA, QUANT_NF, NF_QUEBRA) VALUES (?, 10, ?, ?, ?, ?, ?, ?, ?)");
    QVERIFY(sql(rem, {1, 100, 20, QDate(2024, 3, 5), 601, "300", "140", "N"}));
    QVERIFY(sql(rem, {2, 100, 20, QDate(2024, 3, 10), 602, "50", "60", "S"}));
    QVERIFY(sql(rem, {3, 100, 21, QDate(2024, 3, 5), 603, "999", "70", "N"}));  // other dye house
    const QString irem = QStringLiteral("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_CLIENTE,"
                                        " QUANT_FATURADO, QT_ROLOS) VALUES (?, ?, 100, ?, ?)");
    QVERIFY(sql(irem, {1, 1, "120", 5}));
    QVERIFY(sql(irem, {2, 1, "20", 0}));
    QVERIFY(sql(irem, {3, 2, "8", 0}));
    QVERIFY(sql(irem, {4, 2, "52", 0}));
    QVERIFY(sql(irem, {5, 3, "70", 3}));

    // The dye house's prices for the group and the group's freight.
    QVERIFY(test::SementeCadeia(m_amb->sql())
                .servico(1, "TINGIMENTO")
                .servico(2, "ACABAMENTO")
                .transportadora(40, "TRANSP UM")
                .transportadora(41, "TRANSP DOIS")
                .ok());
    QVERIFY(sql("INSERT INTO TB_PRECO_TINTURARIA (ID_PRECO_TINTURARIA, ID_FORNECEDOR, ID_GRUPO_EMPRESA) VALUES (1, 20, 1)"));
    QVERIFY(sql("INSERT INTO TB_PRECO_TINTURARIA (ID_PRECO_TINTURARIA, ID_FORNECEDOR, ID_GRUPO_EMPRESA) VALUES (2, 21, 1)"));
    const QString st = QStringLiteral("INSERT INTO TB_SERVICO_TINTURARIA (ID_SERVICO_TINTURARIA, ID_SERVICO,"
                                      " ID_PRECO_TINTURARIA, VALOR) VALUES (?, ?, ?, ?)");
    QVERIFY(sql(st, {1, 1, 1, "5.5"}));
    QVERIFY(sql(st, {2, 2, 1, "1.25"}));
    QVERIFY(sql(st, {3, 1, 2, "9"}));
    QVERIFY(sql("INSERT INTO TB_FRETE (ID_FRETE, ID_GRUPO, ID_TRANSPORTADORA, VL_FRENTE) VALUES (1, 1, 40, 0.30)"));
    QVERIFY(sql("INSERT INTO TB_FRETE (ID_FRETE, ID_GRUPO, ID_TRANSPORTADORA, VL_FRENTE) VALUES (2, 1, 41, 0.20)"));
    QVERIFY(sql("INSERT INTO TB_FRETE (ID_FRETE, ID_GRUPO, ID_TRANSPORTADORA, VL_FRENTE) VALUES (3, 2, 41, 0.90)"));

    // Dye programming.
    const QString prg = QStringLiteral("INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE,"
                                       " DT_EMISSAO, NR_NOTA_REMESSA, VL_NOTA, ID_GRUPO_EMPRESA) VALUES (?, ?, 100, ?, ?, ?, 1)");
    QVERIFY(sql(prg, {1, 20, QDate(2024, 3, 6), 601, "400"}));
    QVERIFY(sql(prg, {2, 21, QDate(2024, 3, 6), 603, "555"}));
    const QString iprg = QStringLiteral("INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_GRUPO_EMPRESA, PESO, VL_UNIT)"
                                        " VALUES (?, ?, 1, ?, ?)");
    QVERIFY(sql(iprg, {1, 1, "60", "3"}));
    QVERIFY(sql(iprg, {2, 1, "40", "4"}));
    QVERIFY(sql(iprg, {3, 2, "70", "8"}));

    // Dyeing and its return notes.
    QVERIFY(sql("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE, DT_EMISSAO)"
                " VALUES (1, 20, 20, 100, '2024-03-20')"));
    QVERIFY(sql("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE, DT_EMISSAO)"
                " VALUES (2, 21, 21, 100, '2024-03-20')"));
    const QString ret = QStringLiteral("INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, ID_FOR_TINGIMENTO,"
                                       " ID_FOR_TINT, ID_CLIENTE, QUANT, VALOR, NR_NOTA_RETORNO) VALUES (?, ?, ?, ?, 100, ?, ?, ?)");
    QVERIFY(sql(ret, {1, 1, 20, 20, "90", "45.5", 701}));
    QVERIFY(sql(ret, {2, 1, 20, 20, "10", "4.5", 701}));
    QVERIFY(sql(ret, {3, 2, 21, 21, "65", "30", 702}));

    // The group search that follows an unknown code is cancelled.
    tramel::ui::FormRegistry::setExecHook([](QDialog *d) { d->done(QDialog::Rejected); });
}

void TestFechamento::cleanup()
{
    tramel::ui::FormRegistry::setExecHook({});
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

TfrmFechamento *TestFechamento::janela(const QString &grupo, const QString &ini, const QString &fim)
{
    auto *f = new TfrmFechamento;
    m_form = f;
    f->show();
    f->edtCli->setText(grupo);
    f->cbTinturaria->setFocus();
    QCoreApplication::processEvents();
    f->cbTinturaria->setCurrentIndex(f->cbTinturaria->findText("TINT D'OURO"));
    f->ME_INI->setText(ini);
    f->ME_FIM->setText(fim);
    m_amb->msgs().clear();
    return f;
}

namespace {
// Each expected piece in order in `t`.
void emOrdem(const QString &t, const QStringList &esperado)
{
    int de = 0;
    for (const QString &e : esperado) {
        const int i = t.indexOf(e, de);
        QVERIFY2(i >= 0, qPrintable(e + "\n---\n" + t));
        de = i + e.size();
    }
}
} // namespace

void TestFechamento::closingOfAKnownMonth()
{
    // The window is registered under its class name (the menu's entry).
    tramel::payables::registerContasForms();
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmFechamento")));

    auto *f = janela("1", "01/03/2024", "31/03/2024");
    QVERIFY(!f->BB_IMPRIMIR->isEnabled());
    f->Localizar();
    QVERIFY2(m_amb->msgs().texts().isEmpty(), qPrintable(m_amb->msgs().texts().join('|')));
    QVERIFY(f->BB_IMPRIMIR->isEnabled());
    QCOMPARE(f->grdNotas->rowCount(), 2);
    QCOMPARE(f->grdServicos->rowCount(), 5);   // two services, two freights, the programming
    QCOMPARE(f->grdFaturamento->rowCount(), 3);
    QCOMPARE(f->grdNotaQuebra->rowCount(), 2);
    QCOMPARE(f->L_CUSTO_TOTAL->text(), QStringLiteral("1.210,00"));
    QCOMPARE(f->L_CUSTO->text(), QStringLiteral("10,65"));
    QCOMPARE(f->L_COMPRA_MATERIA->text(), QStringLiteral("30,00"));
    QCOMPARE(f->L_COMPRA_MATERIA_TOTAL->text(), QStringLiteral("1.800,00"));
    QCOMPARE(f->L_SALDO->text(), QStringLiteral("100,00"));
    QCOMPARE(f->L_DIAS->text(), QStringLiteral("9"));
    QCOMPARE(f->fechamento.quebrasMalharia.size(), 1); // the 52 kg break item is left out

    const QString t = f->Documento().text();
    emOrdem(t, {"Composição de Custo de Malha Acabada", "Cliente : CLIENTE A", "Quant. Total 100,000",
                "Nota Fiscal FIO Quantidade Preço Fornecedor",
                "501 ALGODAO 100,000 R$  10,00 FIACAO TRES", "501 POLIESTER 40,000 R$  20,00 FIACAO TRES",
                "Valor total: R$ 1.800,00", "Compra do Fio 01/03/2024 Recebimento 10/03/2024 Lead Time 9 Dias",
                "Custos", "Quantidade Serviços Unitário Total",
                "120,000 TINGIMENTO R$ 5,50 R$ 660,00", "120,000 ACABAMENTO R$ 1,25 R$ 150,00",
                "120,000 TRANSP UM R$ 0,30 R$ 36,00", "120,000 TRANSP DOIS R$ 0,20 R$ 24,00",
                "100,000 TINTURARIA R$ 3,40 R$ 340,00",
                "Total de Serviços R$ 10,65 R$ 1.210,00",
                "Compra de Matéria Prima R$ 10,00 R$ 1.800,00",
                "100,00 100,00 %",
                "Quebra no Processo estamparia  R$ 4.065,00",
                "Quebra no Processo malharia 8,00  R$ 50,00 -16,67 %",
                "Custo total da Malha Acabada  R$  58,96  R$  3.010,00",
                "Relação de Faturamentos", "Fornecedor Nota Fiscal Emissão Valor NF",
                "FIACAO TRES FIO 501 01/03/2024 R$ 1.000,00",
                "MALHARIA DEZ MALHARIA 601 05/03/2024 R$ 300,00",
                "TINT D'OURO TINTURARIA 601 06/03/2024 R$ 400,00",
                "Notas de Quebra", "MALHARIA DEZ MALHARIA 602 10/03/2024 R$ 50,00",
                "TINT D'OURO TINTURARIA 701 20/03/2024 R$ 50,00",
                "Tramel - Gerenciador de Produção Têxtil"});
    QVERIFY(t.contains("Pag. 1"));
    // Printing again repeats the figures.
    QCOMPARE(f->Documento().text(), t);

    // Another yarn line chosen: its price, its yield and its heading.
    f->grdNotas->setCurrentCell(1, 0);
    const QString t2 = f->Documento().text();
    emOrdem(t2, {"Cliente : CLIENTE A", "Quant. Total 50,000", "Compra de Matéria Prima R$ 20,00 R$ 1.800,00",
                 "100,00 200,00 %", "Custo total da Malha Acabada  R$  58,96"});
    QCOMPARE(f->L_PERCENTUAL->text(), QStringLiteral("200,00"));
}

void TestFechamento::monthWithoutYarnStillListsTheRest()
{
    // From 02/03 the yarn note is out; knitting, programming and dyeing stay.
    auto *f = janela("1", "02/03/2024", "31/03/2024");
    f->Localizar();
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Nenhum Registro de Fio Encontrado."});
    QCOMPARE(f->grdNotas->rowCount(), 0);
    QCOMPARE(f->grdServicos->rowCount(), 5);
    QCOMPARE(f->grdFaturamento->rowCount(), 2); // no yarn note in the period
    QCOMPARE(f->grdNotaQuebra->rowCount(), 2);
    QVERIFY(f->BB_IMPRIMIR->isEnabled());
    // No yarn line: no division, blanks where the line's figures would be.
    const QString t = f->Documento().text();
    emOrdem(t, {"Total de Serviços R$ 10,65 R$ 1.210,00", "Quebra no Processo estamparia  R$ 1.065,00",
                "Custo total da Malha Acabada  R$  18,96  R$  1.210,00"});

    // Nothing in the period: the price table and freight rows stay, at 0 kg
    // and without a unit cost (no division by zero); the other lists are empty.
    f->ME_INI->setText("01/01/2020");
    f->ME_FIM->setText("31/01/2020");
    m_amb->msgs().clear();
    f->Localizar();
    QCOMPARE(m_amb->msgs().texts(), (QStringList{"Nenhum Registro de Fio Encontrado.",
                                           "Nenhum Registro de Faturamento Encontrado.",
                                           "Nenhum Registro de Nota de Quebra Encontrado."}));
    QCOMPARE(f->grdServicos->rowCount(), 4);
    QCOMPARE(f->grdNotaQuebra->rowCount(), 0);
    QCOMPARE(f->L_CUSTO_TOTAL->text(), QStringLiteral("0,00"));
    QVERIFY(f->L_DIAS->text().isEmpty());
    emOrdem(f->Documento().text(), {"0,000 TINGIMENTO R$ 0,00", "Total de Serviços R$ 0,00 R$ 0,00",
                                    "Custo total da Malha Acabada  R$  0,00"});
}

// The same month as a user reaches it: clicks and keys only.
void TestFechamento::typedWithKeysAndClicks()
{
    auto *f = new TfrmFechamento;
    m_form = f;
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    m_amb->msgs().clear();
    QTest::mouseClick(f->edtCli, Qt::LeftButton);
    // Space opens the group search (cancelled here) instead of typing a blank.
    int pesquisas = 0;
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        ++pesquisas;
        d->done(QDialog::Rejected);
    });
    QTest::keyClick(f->edtCli, Qt::Key_Space);
    tramel::ui::FormRegistry::setExecHook({});
    QCOMPARE(pesquisas, 1);
    QVERIFY(f->edtCli->text().isEmpty());
    QTest::mouseClick(f->edtCli, Qt::LeftButton);
    QTest::keyClicks(f->edtCli, "1");
    QTest::keyClick(f->edtCli, Qt::Key_Tab);
    // The group is looked up on leaving its box, and the dye houses are
    // listed when their drop-down is entered.
    QTRY_VERIFY(f->cbTinturaria->hasFocus());
    QTRY_VERIFY(f->cbTinturaria->count() > 0);
    QCOMPARE(f->lblCliente->text().trimmed(), QStringLiteral("GRUPO A"));
    QTest::keyClicks(f->cbTinturaria, "TINT");
    QCOMPARE(f->cbTinturaria->currentText(), QStringLiteral("TINT D'OURO"));
    QTest::mouseClick(f->ME_INI, Qt::LeftButton);
    QTest::keyClicks(f->ME_INI, "01032024");
    QTest::mouseClick(f->ME_FIM, Qt::LeftButton);
    QTest::keyClicks(f->ME_FIM, "31032024");
    QCOMPARE(f->ME_FIM->text(), QStringLiteral("31/03/2024"));
    QTest::mouseClick(f->BB_LOCALIZAR, Qt::LeftButton);
    QVERIFY2(m_amb->msgs().texts().isEmpty(), qPrintable(m_amb->msgs().texts().join('|')));
    QCOMPARE(f->grdNotas->rowCount(), 2);
    QCOMPARE(f->L_CUSTO_TOTAL->text(), QStringLiteral("1.210,00"));
    QVERIFY(f->BB_IMPRIMIR->isEnabled());
}

void TestFechamento::badInput_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<bool>("tinturaria");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("letters in the code") << "1A'" << "01/03/2024" << "31/03/2024" << true << "Grupo Cliente Não Encontrado";
    QTest::newRow("unknown group") << "99" << "01/03/2024" << "31/03/2024" << true << "Grupo Cliente Não Encontrado";
    QTest::newRow("no group") << "" << "01/03/2024" << "31/03/2024" << true << "Favor Informar o Grupo Cliente.";
    QTest::newRow("no dye house") << "1" << "01/03/2024" << "31/03/2024" << false << "Favor Informar a Tinturaria.";
    QTest::newRow("no end date") << "1" << "01/03/2024" << "" << true << "Favor Informar um Período";
    QTest::newRow("end before start") << "1" << "31/03/2024" << "01/03/2024" << true << "Data Inválida.";
    QTest::newRow("not a date") << "1" << "31/02/2024" << "01/03/2024" << true << "Data Inválida.";
}

void TestFechamento::badInput()
{
    QFETCH(QString, grupo);
    QFETCH(QString, ini);
    QFETCH(QString, fim);
    QFETCH(bool, tinturaria);
    QFETCH(QString, mensagem);
    auto *f = janela(grupo, ini, fim);
    if (!tinturaria)
        f->cbTinturaria->setCurrentIndex(-1);
    f->Localizar();
    QVERIFY2(m_amb->msgs().texts().value(0).contains(mensagem), qPrintable(m_amb->msgs().texts().join('|')));
    QCOMPARE(f->grdNotas->rowCount(), 0);
    QCOMPARE(f->grdServicos->rowCount(), 0);
    QVERIFY(!f->BB_IMPRIMIR->isEnabled());
}

QTEST_MAIN(TestFechamento)
#include "tst_fechamento.moc"
