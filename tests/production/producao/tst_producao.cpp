// Yarn invoices through their window and services: header and item saves
// with their totals, the item guards, the instalment run of the payables
// window, the finalize ladder, and the titles of notes of different kinds
// sharing a key.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "data/uSessao.h"
#include "payables/PlanoParcelas.h"
#include "payables/janelas/uContasPagar.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "production/NotaProducao.h"
#include "production/janelas/Registro.h"
#include "production/janelas/uProducao.h"
#include "tests/support/Teclado.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using tramel::dataset::ClientDataSet;
namespace pay = tramel::payables;

namespace {


void digita(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

Decimal dec(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }

} // namespace

class TestProducao : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void prefilledShares_data();
    void prefilledShares();
    void yarnNoteTwoItemsAndHeader();
    void headerRefusals_data();
    void headerRefusals();
    void itemGuards();
    void instalmentRunAndFinalizeLadder();
    void instalmentsSayWhatTheyNeedAndShowWhatWasSaved();
    void finalizedNoteRefusesChanges();
    void titlesOfNotesSharingAKeySurviveEachOther();
    void yarnNoteTypedWithKeysAndClicks();
    void headerLeftWithTabStartsTheItem();
    void instalmentWindowLeftWithOneClick();

private:
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    QVariant valor(const QString &s, const QVariantList &b = {}) { return m_amb->valor(s, b); }
    TfrmProducao *abre();
    // A note with items straight into the database (totals as the window keeps them).
    void nota(int id, int nr, const QList<QPair<int, QString>> &itens);
    void titulo(int id, int nota, const QString &origem, const QString &valor, const QString &status = "A");

    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    TfrmProducao *m_form = nullptr;
};

void TestProducao::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());
    TInformacoes op;
    op.nm_Usuario = QStringLiteral("OPERADOR");
    op.id_Usuario = 1;
    DefineOperadorLogado(op);

    QVERIFY(test::SementeCadeia(m_amb->sql())
                .usuario(1, "OPERADOR")
                .municipio()
                .fornecedor(30, "FIACAO TRES", test::kFiacao)
                .fornecedor(31, "FIACAO OUTRA", test::kFiacao)
                .fornecedor(10, "MALHARIA UM", test::kMalharia)
                .cliente(100, "CLIENTE A")
                .materia(1, "ALGODAO 30/1")
                .materia(2, "POLIESTER 150")
                .planoPagamento(1, "30/60/90", 3)
                .ok());
}

void TestProducao::cleanup()
{
    tramel::ui::FormRegistry::setExecHook({});
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

TfrmProducao *TestProducao::abre()
{
    m_form = new TfrmProducao;
    m_form->show();
    QCoreApplication::processEvents();
    return m_form;
}

void TestProducao::nota(int id, int nr, const QList<QPair<int, QString>> &itens)
{
    QVERIFY(sql("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL, "
                "ID_FORN_REM, NR_NF_REMESSA, STATUS) VALUES (?, 30, 100, '2024-03-15', ?, 10, 4521, 'A')",
                {id, nr}));
    int item = id * 10;
    for (const auto &i : itens)
        QVERIFY(sql("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO, "
                    "VL_UNIT, VL_TOTAL) VALUES (?, ?, ?, 1, ?, ?)",
                    {++item, id, i.first, i.second, i.second}));
    QVERIFY(production::SomaTotalProducao(TDM::connectionName(), id));
}

void TestProducao::titulo(int id, int notaId, const QString &origem, const QString &v, const QString &status)
{
    QVERIFY(sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO, ID_USUARIO, "
                "ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, VL_PARCELA, STATUS, TP_MOV, ORIGEM, QT_PARCELA) "
                "VALUES (?, ?, 100, 1, 1, 1, 30, 10, '2024-03-15', ?, ?, 'D', ?, 2)",
                {id, notaId, v, status, origem}));
}

// Equal shares cut to the cent; the last one closes the note exactly.
void TestProducao::prefilledShares_data()
{
    QTest::addColumn<QString>("nota");
    QTest::addColumn<int>("k");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("salvas");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("first of three") << "100.00" << 1 << 3 << "0.00" << "33.33";
    QTest::newRow("last of three") << "100.00" << 3 << 3 << "66.66" << "33.34";
    QTest::newRow("two thirds never round up") << "200.00" << 2 << 3 << "66.66" << "66.66";
    QTest::newRow("last after an edited share") << "200.00" << 3 << 3 << "150.00" << "50.00";
    QTest::newRow("single") << "10.01" << 1 << 1 << "0.00" << "10.01";
}

void TestProducao::prefilledShares()
{
    QFETCH(QString, nota);
    QFETCH(int, k);
    QFETCH(int, n);
    QFETCH(QString, salvas);
    QFETCH(QString, esperado);
    QCOMPARE(pay::ValorPrevisto(Decimal::fromString(nota), k, n, Decimal::fromString(salvas)),
             Decimal::fromString(esperado));
    QCOMPARE(pay::NrDoc(4521, 3, 5), QStringLiteral("4521/3-5"));
    QCOMPARE(pay::NrParcela(3, 5), QStringLiteral("3/5"));
}

// A note typed through the window: the lookups, the save on leaving the
// shipment number, two items saved on leaving their total, and the header
// totals kept by the database.
void TestProducao::yarnNoteTwoItemsAndHeader()
{
    production::registerForms();
    QVERIFY(ui::FormRegistry::has(QStringLiteral("TfrmProducao")));
    auto *f = abre();
    f->Incluir();
    digita(f->edtCodFornecedor, "30");
    QVERIFY(f->SaiCampo(f->edtCodFornecedor));
    QCOMPARE(DM->cdsProducao->fieldByName("FORNECEDOR").asString(), QStringLiteral("FIACAO TRES"));
    // A yarn supplier's code in the mill box is not a mill.
    digita(f->edtCodMalharia, "30");
    QVERIFY(!f->SaiCampo(f->edtCodMalharia));
    QVERIFY(m_amb->msgs().lastText().contains(QStringLiteral("   Malharia Não Encontrada           ")));
    QCOMPARE(m_amb->msgs().records().last().text.split('\n').size(), 4);
    digita(f->edtCodMalharia, "10");
    QVERIFY(f->SaiCampo(f->edtCodMalharia));
    digita(f->edtCodCliente, "100");
    QVERIFY(f->SaiCampo(f->edtCodCliente));
    digita(f->edtDtEmissao, "15032024");
    // A number of 20 digits never reaches the database.
    digita(f->edtNrNotaFiscal, "12345678901234567890");
    digita(f->edtNrNfRemessa, "4521");
    m_amb->msgs().clear();
    QVERIFY(!f->Salvar());
    QVERIFY(!m_amb->msgs().texts().isEmpty());
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 0);
    digita(f->edtNrNotaFiscal, "1234");
    digita(f->edtNrNfRemessa, "4521");
    m_amb->msgs().clear();
    QVERIFY(f->SaiCampo(f->edtNrNfRemessa));
    QVERIFY2(m_amb->msgs().texts().isEmpty(), qPrintable(m_amb->msgs().texts().join('|')));
    QCOMPARE(valor("SELECT STATUS FROM TB_PRODUCAO WHERE ID_PRODUCAO = 1").toString().trimmed(), QStringLiteral("A"));
    QCOMPARE(valor("SELECT VL_NOTA FROM TB_PRODUCAO WHERE ID_PRODUCAO = 1").toString(), QStringLiteral("0"));
    // A new item was started at once.
    QCOMPARE(f->Tp_operacao, QStringLiteral("Insert"));
    QVERIFY(f->editandoItem());

    const struct { const char *materia, *quant, *unit; } itens[] = {{"1", "12,5", "10,50"}, {"2", "100", "2,00"}};
    for (const auto &i : itens) {
        digita(f->edtCodMateria, i.materia);
        QVERIFY(f->SaiCampo(f->edtCodMateria));
        digita(f->edtQuantItem, i.quant);
        digita(f->edtVlUnit, i.unit);
        QVERIFY(f->SaiCampo(f->edtVlUnit));
        m_amb->msgs().answer(ui::Answer::Yes);
        QVERIFY(f->SaiCampo(f->edtVlTotalItem));
        QCOMPARE(m_amb->msgs().records().last().text, QStringLiteral("Deseja Salvar este Registro?"));
    }
    QCOMPARE(valor("SELECT VL_TOTAL FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1").toString(), QStringLiteral("131.25"));
    QCOMPARE(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2").toString(), QStringLiteral("0"));
    QCOMPARE(valor("SELECT CAST(QUANT AS VARCHAR(30)) FROM TB_PRODUCAO").toString(), QStringLiteral("112.5000"));
    QCOMPARE(valor("SELECT CAST(VL_NOTA AS VARCHAR(30)) FROM TB_PRODUCAO").toString(), QStringLiteral("331.250"));
    QCOMPARE(valor("SELECT CAST(VL_TOTAL AS VARCHAR(30)) FROM TB_PRODUCAO").toString(), QStringLiteral("331.250"));
    QCOMPARE(DM->cdsProducao->fieldByName("VL_NOTA").asDecimal(), dec("331.25"));
    // A third item answered No is not saved; the window can close then.
    digita(f->edtCodMateria, "1");
    QVERIFY(f->SaiCampo(f->edtCodMateria));
    digita(f->edtQuantItem, "1");
    m_amb->msgs().answer(ui::Answer::No);
    f->SaiCampo(f->edtVlTotalItem);
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Registro não salvo"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO").toInt(), 2);
    QVERIFY(!f->editandoItem());
    QCOMPARE(f->L_AVISO->isVisibleTo(f), true);
}

// Each refusal of the header save leaves the database untouched.
void TestProducao::headerRefusals_data()
{
    QTest::addColumn<QString>("fornecedor");
    QTest::addColumn<QString>("numero");
    QTest::addColumn<QString>("remessa");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("no supplier") << "" << "1234" << "4521" << "Campo Fornecedor de Preenchimento Obrigatorio!";
    QTest::newRow("no number") << "30" << "" << "4521" << "Campo Nº Nota Fiscal de Preenchimento Obrigatorio!";
    QTest::newRow("no shipment") << "30" << "1234" << "" << "Campo Nº NF Remessa de Preenchimento Obrigatorio!";
    QTest::newRow("shipment equals number") << "30" << "1234" << "1234"
                                            << "Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal";
    QTest::newRow("number taken for supplier") << "30" << "777" << "4521"
                                               << "Nº Nota Fiscal Já Lançada Para Esse Fornecedor ";
}

void TestProducao::headerRefusals()
{
    QFETCH(QString, fornecedor);
    QFETCH(QString, numero);
    QFETCH(QString, remessa);
    QFETCH(QString, mensagem);
    nota(1, 777, {});
    auto *f = abre();
    f->Incluir();
    ClientDataSet *c = DM->cdsProducao;
    if (!fornecedor.isEmpty())
        c->fieldByName("ID_FORNCEDOR").setValue(fornecedor.toInt());
    c->fieldByName("ID_CLIENTE").setValue(100);
    c->fieldByName("ID_FORN_REM").setValue(10);
    if (!numero.isEmpty())
        c->fieldByName("NR_NOTA_FISCAL").setValue(numero.toLongLong());
    if (!remessa.isEmpty())
        c->fieldByName("NR_NF_REMESSA").setValue(remessa.toInt());
    QVERIFY(!f->Salvar());
    QCOMPARE(m_amb->msgs().lastText(), mensagem);
    QVERIFY(f->editando());
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 1);
    // The same number from another supplier is accepted.
    if (mensagem.startsWith(QStringLiteral("Nº Nota Fiscal Já"))) {
        c->fieldByName("ID_FORNCEDOR").setValue(31);
        QVERIFY(f->Salvar());
        QCOMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 2);
        f->CancelarItem();
    } else {
        f->Cancelar();
    }
    // Closing while typing is refused.
    QVERIFY(f->close());
}

// Items: no quantity, a negative one; an item whose yarn knitting took can
// neither be deleted, nor cut below what was taken, nor turned into another
// raw material; with titles no item is deleted; deleting gives the note's
// totals back.
void TestProducao::itemGuards()
{
    nota(1, 10, {{1, "60.00"}, {2, "40.00"}});
    auto *f = abre();
    ClientDataSet *i = DM->cdsItemProducao;
    QCOMPARE(i->recordCount(), 2);

    f->IncluirItem();
    i->fieldByName("ID_MATERIA_PRIMA").setValue(1);
    i->fieldByName("QUANT_FATURADO").setValue(QVariant::fromValue(dec("-5")));
    m_amb->msgs().answer(ui::Answer::Yes);
    QVERIFY(!f->SalvarItem());
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Favor Informar a Quantidade."));
    f->CancelarItem();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO").toInt(), 2);
    // Kilograms and price each fit their columns, their product no count
    // holds: refused with the field named, not thrown out of the save.
    f->IncluirItem();
    i->fieldByName("ID_MATERIA_PRIMA").setValue(1);
    i->fieldByName("QUANT_FATURADO").setValue(QVariant::fromValue(dec("100000000000000")));
    i->fieldByName("VL_UNIT").setValue(QVariant::fromValue(dec("1000000000000000")));
    m_amb->msgs().answer(ui::Answer::Yes);
    QVERIFY(!f->SalvarItem());
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("O valor total do item é grande demais para o campo Total."));
    f->CancelarItem();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO").toInt(), 2);

    // 0.6 kg of the first item were knitted.
    QVERIFY(sql("UPDATE TB_ITEM_PRODUCAO SET QUANT_FATURADO = 1, QUANT_PROD = 0.6 WHERE ID_ITEM_PRODUCAO = 11"));
    i->refresh();
    QVERIFY(i->locate("ID_ITEM_PRODUCAO", 11));
    f->ExcluirItem();
    QVERIFY(m_amb->msgs().lastText().contains(QStringLiteral("Fio Consumido em Nota de Malharia")));
    f->AlterarItem();
    i->fieldByName("QUANT_FATURADO").setValue(QVariant::fromValue(dec("0.5")));
    m_amb->msgs().answer(ui::Answer::Yes);
    QVERIFY(!f->SalvarItem());
    QVERIFY(m_amb->msgs().lastText().contains(QStringLiteral("Quant Menor que o Fio Consumido: '0,600'")));
    QVERIFY(f->editandoItem()); // kept as typed
    QCOMPARE(i->fieldByName("QUANT_FATURADO").asDecimal(), dec("0.5"));
    // Nor may the consumed yarn become another raw material.
    i->fieldByName("QUANT_FATURADO").setValue(QVariant::fromValue(dec("1")));
    i->fieldByName("ID_MATERIA_PRIMA").setValue(2);
    m_amb->msgs().answer(ui::Answer::Yes);
    QVERIFY(!f->SalvarItem());
    QVERIFY(m_amb->msgs().lastText().contains(QStringLiteral("Fio Consumido em Nota de Malharia")));
    QVERIFY(f->editandoItem());
    f->CancelarItem();
    QCOMPARE(valor("SELECT ID_MATERIA_PRIMA FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 11").toInt(), 1);
    QCOMPARE(valor("SELECT CAST(QUANT_FATURADO AS VARCHAR(20)) FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 11").toString(),
             QStringLiteral("1.000"));

    // The second item is free: deleted, and the note's value follows.
    QVERIFY(i->locate("ID_ITEM_PRODUCAO", 12));
    m_amb->msgs().answer(ui::Answer::Yes);
    f->ExcluirItem();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO").toInt(), 1);
    QCOMPARE(valor("SELECT CAST(VL_NOTA AS VARCHAR(20)) FROM TB_PRODUCAO").toString(), QStringLiteral("60.000"));

    // With a title, no item is deleted; nor the note while it has items.
    titulo(1, 1, "TECELAGEM", "60.00");
    f->RecarregaPagamentos();
    QVERIFY(!f->L_AVISO->isVisibleTo(f));
    QVERIFY(i->locate("ID_ITEM_PRODUCAO", 11));
    QVERIFY(sql("UPDATE TB_ITEM_PRODUCAO SET QUANT_PROD = 0"));
    f->ExcluirItem();
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Impossível Excluir Registro(s). Existe(m) Pagamento(s) Vindulado(s)."));
    f->Excluir();
    QCOMPARE(m_amb->msgs().lastText(), production::textosNota::kNotaComItens);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO").toInt(), 1);
}

// Three instalments over 100.00 through the payables window, then the
// finalize ladder: no titles, titles short of the note, covered.
void TestProducao::instalmentRunAndFinalizeLadder()
{
    nota(1, 10, {{1, "60.00"}, {2, "40.00"}});
    nota(2, 11, {});
    auto *f = abre();
    QVERIFY(DM->cdsProducao->locate("ID_PRODUCAO", 2));
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), QStringLiteral("Nenhum Item Lançado Para Este Lançamento. Impossivél Finalizar"));
    QVERIFY(DM->cdsProducao->locate("ID_PRODUCAO", 1));
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), production::textos::kFinalizarSemPagamentos);

    QStringList previstos;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Contas a Pagar"));
        w->Abertura();
        QVERIFY(!w->GB_SALDO->isVisibleTo(w));
        // Nothing planned, nothing saved.
        DM->cdsPlanoPagamento->edit();
        DM->cdsPlanoPagamento->fieldByName("QT_PARCELAS").setValue(QVariant(0));
        QVERIFY(!w->SaiQuantParcelas());
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kInformeQuantidade);
        DM->cdsPlanoPagamento->edit();
        DM->cdsPlanoPagamento->fieldByName("QT_PARCELAS").setValue(3);
        QVERIFY(w->SaiQuantParcelas());
        for (int k = 1; k <= 3; ++k) {
            QCOMPARE(w->cdsContasPagar->state(), ClientDataSet::State::Insert);
            w->SaiDtEmissao();
            w->cdsContasPagar->fieldByName("DT_VENCIMENTO").setValue(QDate(2024, 3, 15).addDays(30 * k));
            w->SaiDtVencimento();
            previstos << w->cdsContasPagar->fieldByName("VL_PARCELA").asDecimal().toString();
            m_amb->msgs().answer(ui::Answer::Yes);
            QVERIFY(w->SaiVlParcela());
        }
        QCOMPARE(m_amb->msgs().records().last().caption, QStringLiteral("ATENÇÃO!!!"));
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kConcluidos);
        QVERIFY(!w->GB_SALDO->isVisibleTo(w) || w->L_SALDO->text() == QStringLiteral("R$ 0,00"));
        // The run is complete: another inclusion is refused.
        w->BB_INCLUIRClick();
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kJaLancadas);
        d->done(QDialog::Accepted);
    });
    f->AdicionarPagamentos();
    QCOMPARE(previstos, (QStringList{"33.33", "33.33", "33.34"}));
    QCOMPARE(valor("SELECT CAST(SUM(VL_PARCELA) AS VARCHAR(20)) FROM TB_CONTAS_PAGAR").toString(), QStringLiteral("100.00"));
    QCOMPARE(valor("SELECT NR_DOC FROM TB_CONTAS_PAGAR WHERE NR_PARCELA = '3/3'").toString(), QStringLiteral("4521/3-3"));
    QCOMPARE(valor("SELECT QT_DIAS FROM TB_CONTAS_PAGAR WHERE NR_PARCELA = '2/3'").toInt(), 60);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ORIGEM = 'TECELAGEM' AND TP_MOV = 'D' AND ID_PRODUCAO = 1 "
                   "AND ID_CLIENTE = 100 AND ID_FORNECEDOR = 30 AND ID_FORN_REM = 10 AND VL_COMPRA = 100 AND STATUS = 'A'")
                 .toInt(),
             3);
    QCOMPARE(f->cdsContasPagar->recordCount(), 3);
    QCOMPARE(f->L_SALDO->text(), QStringLiteral("Total R$ 100,00"));

    // One cent short is refused; covered, the note is finalized and leaves the list.
    QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET VL_PARCELA = 33.33 WHERE NR_PARCELA = '3/3'"));
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), production::textos::kFinalizarMenor);
    QCOMPARE(f->Resultdo, 0);
    QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET VL_PARCELA = 33.34 WHERE NR_PARCELA = '3/3'"));
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), production::textosNota::kFinalizadaComSucesso);
    QCOMPARE(valor("SELECT STATUS FROM TB_PRODUCAO WHERE ID_PRODUCAO = 1").toString().trimmed(), QStringLiteral("F"));
    QVERIFY(!DM->cdsProducao->locate("ID_PRODUCAO", 1));
}

// With no payment plan registered the instalment window says so before
// anything is typed; a title the database refused never shows as saved.
void TestProducao::instalmentsSayWhatTheyNeedAndShowWhatWasSaved()
{
    nota(1, 10, {{1, "60.00"}});
    QVERIFY(sql("DELETE FROM TB_PLANO_PAGAMENTO"));
    auto *f = abre();
    QVERIFY(DM->cdsProducao->locate("ID_PRODUCAO", 1));
    bool semPlano = false;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        QVERIFY(w);
        m_amb->msgs().clear();
        w->Abertura();
        QCOMPARE(m_amb->msgs().texts(), QStringList{pay::textos::kSemPlano});
        QVERIFY(pay::textos::kSemPlano.contains(QStringLiteral("\"Planos de Pagamento\"")));
        QVERIFY(!w->DBEdit3->isEnabled());
        QVERIFY(!w->BB_INCLUIR->isEnabled());
        w->BB_INCLUIRClick();
        QCOMPARE(w->cdsContasPagar->state(), ClientDataSet::State::Browse);
        semPlano = true;
        d->done(QDialog::Rejected);
    });
    f->AdicionarPagamentos();
    QVERIFY(semPlano);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 0);

    // A plan, and a database that refuses the title: the grid stays empty.
    QVERIFY(sql("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO, QT_PARCELAS) "
                "VALUES (1, '30/60', 2)"));
    QVERIFY(sql("CREATE EXCEPTION E_RECUSA_TESTE 'recusado'"));
    QVERIFY(sql("CREATE TRIGGER TG_RECUSA_TESTE FOR TB_CONTAS_PAGAR BEFORE INSERT AS BEGIN EXCEPTION E_RECUSA_TESTE; END"));
    bool recusado = false;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        QVERIFY(w);
        m_amb->msgs().clear();
        w->Abertura();
        QVERIFY(m_amb->msgs().texts().isEmpty());
        QVERIFY(w->SaiQuantParcelas());
        w->SaiDtEmissao();
        w->cdsContasPagar->fieldByName("DT_VENCIMENTO").setValue(QDate(2024, 4, 15));
        w->SaiDtVencimento();
        m_amb->msgs().answer(ui::Answer::Yes);
        QVERIFY(!w->SaiVlParcela());
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kFalhaGravar);
        QCOMPARE(w->cdsContasPagar->recordCount(), 0);
        QCOMPARE(w->DBGrid1->model()->rowCount(), 0);
        recusado = true;
        d->done(QDialog::Rejected);
    });
    f->AdicionarPagamentos();
    QVERIFY(recusado);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 0);
}

// A finalized note loaded (as a search brings it) refuses every change.
void TestProducao::finalizedNoteRefusesChanges()
{
    nota(1, 10, {{1, "10.00"}});
    QVERIFY(sql("UPDATE TB_PRODUCAO SET STATUS = 'F'"));
    auto *f = abre();
    ClientDataSet *c = DM->cdsProducao;
    c->close();
    c->setCommandText(c->commandText().replace(QStringLiteral("WHERE P.status='A'"), QString()));
    QVERIFY(c->open());
    QCOMPARE(c->recordCount(), 1);
    const QList<std::function<void()>> acoes = {[f] { f->Alterar(); }, [f] { f->Excluir(); },
                                                [f] { f->IncluirItem(); }, [f] { f->AlterarItem(); },
                                                [f] { f->ExcluirItem(); }, [f] { f->AdicionarPagamentos(); },
                                                [f] { f->Finalizar(); }};
    for (const auto &a : acoes) {
        m_amb->msgs().clear();
        a();
        QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Nota Já Finalizada.")});
        QVERIFY(!f->editando() && !f->editandoItem());
    }
    c->close();
    c->setCommandText(c->property("tramelSelectPadrao").toString());
}

// Keys of yarn and knitting notes are separate sequences: the cancel or the
// delete of one note's titles never touches the other's, and settled titles
// are never deleted.
void TestProducao::titlesOfNotesSharingAKeySurviveEachOther()
{
    nota(1, 10, {{1, "100.00"}});
    titulo(1, 1, "TECELAGEM", "50.00");
    titulo(2, 1, "TECELAGEM", "50.00");
    titulo(3, 1, "MALHARIA", "70.00");
    titulo(4, 1, "MALHARIA", "30.00", "B");

    pay::NotaPagavel malharia;
    malharia.origem = pay::Origem::Malharia;
    malharia.idNota = 1;
    malharia.idCliente = 100;
    malharia.vlNota = dec("100.00");
    pay::ResumoParcelas r;
    QVERIFY(pay::Resumo(TDM::connectionName(), malharia, &r));
    QCOMPARE(r.quantidade, 2);
    QCOMPARE(r.baixadas, 1);
    QCOMPARE(r.soma, dec("100.00"));
    // The knitting note's titles hold a settled one: nothing goes.
    QCOMPARE(pay::ExcluiParcelas(TDM::connectionName(), malharia), pay::Exclusao::Baixada);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 4);

    // Cancelling a run in the yarn note's window deletes its own titles only.
    auto *f = abre();
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        w->Abertura();
        QCOMPARE(w->cdsContasPagar->recordCount(), 2);
        // The stored count (2) wins over a newly typed 3 ... refused as complete.
        DM->cdsPlanoPagamento->edit();
        DM->cdsPlanoPagamento->fieldByName("QT_PARCELAS").setValue(3);
        w->SaiQuantParcelas();
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kJaLancadas);
        w->BB_EXCLUIRClick(); // answered No
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kTodosNaoExcluidos);
        m_amb->msgs().answer(ui::Answer::Yes);
        w->BB_EXCLUIRClick();
        QCOMPARE(m_amb->msgs().lastText(), pay::textos::kTodosExcluidos);
        QVERIFY(!w->GB_SALDO->isVisibleTo(w));
        d->done(QDialog::Accepted);
    });
    f->AdicionarPagamentos();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ORIGEM = 'TECELAGEM'").toInt(), 0);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ORIGEM = 'MALHARIA'").toInt(), 2);

    // And the knitting note's open titles go without touching a new yarn title.
    titulo(5, 1, "TECELAGEM", "100.00");
    QVERIFY(sql("UPDATE TB_CONTAS_PAGAR SET STATUS = 'A'"));
    QCOMPARE(pay::ExcluiParcelas(TDM::connectionName(), malharia), pay::Exclusao::Ok);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 1);
    QCOMPARE(valor("SELECT ORIGEM FROM TB_CONTAS_PAGAR").toString(), QStringLiteral("TECELAGEM"));
}

// The header typed with Tab only: leaving the shipment number saves it and
// the item starts in its code box, with nothing said.
void TestProducao::headerLeftWithTabStartsTheItem()
{
    using namespace tramel::test;
    m_form = new TfrmProducao;
    TfrmProducao *f = m_form;
    QVERIFY(naTela(f, m_amb->msgs()));
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_amb->msgs().texts().join(" | ")); };
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    QVERIFY2(digita(f->edtCodFornecedor, "30", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtCodCliente, "100", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtDtEmissao, "15032024", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtNrNotaFiscal, "1234", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtCodMalharia, "10", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtNrNfRemessa, "4521", Qt::Key_Tab), erros());
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 1);
    QTRY_VERIFY2(focoEm(f->edtCodMateria), erros());
    QCOMPARE(f->Tp_operacao, QStringLiteral("Insert"));
    QTest::qWait(20);
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    QVERIFY2(focoEm(f->edtCodMateria), erros());
}

// "Sair" clicked while the instalment count has the focus closes the window
// at the first click, and starts no instalment.
void TestProducao::instalmentWindowLeftWithOneClick()
{
    using namespace tramel::test;
    nota(1, 10, {{1, "60.00"}});
    auto *f = abre();
    QVERIFY(DM->cdsProducao->locate("ID_PRODUCAO", 1));
    bool fechou = false;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        QVERIFY(w);
        QVERIFY(naTela(w, m_amb->msgs()));
        QVERIFY2(focoEm(w->DBEdit3), qPrintable(focado()));
        QTest::mouseClick(w->BB_SAIR, Qt::LeftButton);
        fechou = !w->isVisible();
        QCOMPARE(w->cdsContasPagar->state(), ClientDataSet::State::Browse);
        if (w->isVisible())
            d->done(QDialog::Rejected);
    });
    f->AdicionarPagamentos();
    QVERIFY(fechou);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 0);
}

// A yarn note typed as a user does: buttons clicked, codes typed and left
// with Enter or Tab, a raw material picked with Space, an item added,
// altered from its clicked row and deleted, two instalments typed in the
// payables window, and the note finalized.
void TestProducao::yarnNoteTypedWithKeysAndClicks()
{
    using namespace tramel::test;
    QStringList caixas;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        if (auto *p = qobject_cast<TfrmPesquisaPadrao *>(d)) {
            p->Pesquisar(QStringLiteral("POLIESTER"));
            p->CDS->isEmpty() ? d->reject() : d->accept();
            return;
        }
        auto *w = qobject_cast<pay::TfrmContasPagar *>(d);
        if (!w)
            return d->reject();
        // Two instalments typed with keys: the plan's count typed over, the
        // dates typed, the prefilled shares accepted with Enter.
        QVERIFY(naTela(w, m_amb->msgs()));
        auto *qt = w->findChild<QLineEdit *>(QStringLiteral("DBEdit3"));
        QVERIFY2(digita(qt, "2", Qt::Key_Return), qPrintable(focado()));
        for (const char *venc : {"14042024", "14052024"}) {
            QVERIFY2(focoEm(w->edtDtEmissao), qPrintable(focado()));
            QTest::keyClick(w->edtDtEmissao, Qt::Key_Return);
            QVERIFY2(digita(w->edtDtVencimento, venc, Qt::Key_Return), qPrintable(focado()));
            QVERIFY2(focoEm(w->edtVlParcela), qPrintable(focado()));
            m_amb->msgs().answer(ui::Answer::Yes);
            QTest::keyClick(w->edtVlParcela, Qt::Key_Return);
        }
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BB_SAIR")), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        naTela(m_form, m_amb->msgs());
    });
    nota(9, 77, {{2, "5.00"}});
    m_form = new TfrmProducao;
    TfrmProducao *f = m_form;
    QVERIFY(naTela(f, m_amb->msgs()));
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_amb->msgs().texts().join(" | ")); };

    // The open note clicked in the list shows its items.
    QTabBar *paginas = f->PageControl1->tabBar();
    QTest::mouseClick(paginas, Qt::LeftButton, {}, paginas->tabRect(1).center());
    QCOMPARE(f->gridLancadas->model()->rowCount(), 1);
    clicaLinha(f->gridLancadas, 0, 1);
    QCOMPARE(f->gridItens->model()->rowCount(), 1);
    QCOMPARE(f->gridItens->model()->index(0, 1).data().toString(), QStringLiteral("POLIESTER 150"));
    QVERIFY(f->BB_ALTERAR->isEnabled() && f->BB_EXC->isEnabled());
    QVERIFY(f->L_AVISO->isVisible());
    QTest::mouseClick(paginas, Qt::LeftButton, {}, paginas->tabRect(0).center());

    // The header, box by box; leaving the shipment number saves it.
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    QVERIFY2(digita(f->edtCodFornecedor, "30", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtCodCliente), erros());
    QCOMPARE(f->edtFornecedor->text(), QStringLiteral("FIACAO TRES"));
    // Escape while the note is typed does not close the window
    QTest::keyClick(f->edtCodCliente, Qt::Key_Escape);
    QCOMPARE(m_amb->msgs().texts(), QStringList{registrations::textos::kSalveOuCancele});
    QVERIFY(f->isVisible());
    m_amb->msgs().clear();
    // a client code typed and left by a click is looked up at the save
    QVERIFY2(focoEm(f->edtCodCliente), erros());
    QTest::keyClicks(f->edtCodCliente, "999");
    QTest::mouseClick(f->edtDtEmissao, Qt::LeftButton);
    QVERIFY2(digita(f->edtDtEmissao, "15032024", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtNrNotaFiscal, "1234", Qt::Key_Return), erros());
    // a yarn supplier is no mill: said, and the box keeps the focus with its
    // text selected, so the right code typed replaces it
    QVERIFY2(digita(f->edtCodMalharia, "31", Qt::Key_Return), erros());
    QCOMPARE(m_amb->msgs().texts().size(), 1);
    QVERIFY(m_amb->msgs().lastText().contains(QStringLiteral("Malharia Não Encontrada")));
    m_amb->msgs().clear();
    QVERIFY2(digita(f->edtCodMalharia, "10", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtNrNfRemessa), erros());
    QCOMPARE(f->edtMalharia->text(), QStringLiteral("MALHARIA UM"));
    // the client left by a click is not found: the save stops there
    caixas.clear();
    QVERIFY2(digita(f->edtNrNfRemessa, "1234", Qt::Key_Return), erros());
    QVERIFY2(m_amb->msgs().texts().size() == 1 && m_amb->msgs().lastText().contains(QStringLiteral("Cliente Não Encontrado")), erros());
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 1);
    m_amb->msgs().clear();
    QVERIFY2(digita(f->edtCodCliente, "100", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtDtEmissao), erros());
    QCOMPARE(f->edtCliente->text(), QStringLiteral("CLIENTE A"));
    for (QWidget *w : std::initializer_list<QWidget *>{f->edtDtEmissao, f->edtNrNotaFiscal, f->edtCodMalharia}) {
        QVERIFY2(focoEm(w), erros());
        QTest::keyClick(w, Qt::Key_Return);
    }
    // the note's own number as the shipment's is refused and typed again
    QVERIFY2(focoEm(f->edtNrNfRemessa), erros());
    QTest::keyClick(f->edtNrNfRemessa, Qt::Key_Return);
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal")});
    m_amb->msgs().clear();
    QVERIFY2(digita(f->edtNrNfRemessa, "4521", Qt::Key_Return), erros());
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_PRODUCAO").toInt(), 2);
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    const int id = valor("SELECT MAX(ID_PRODUCAO) FROM TB_PRODUCAO").toInt();

    // First item: code, quantity and price typed, the total saved with Enter.
    QVERIFY2(focoEm(f->edtCodMateria), erros());
    QCOMPARE(f->Tp_operacao, QStringLiteral("Insert"));
    QVERIFY2(digita(f->edtCodMateria, "1", Qt::Key_Return), erros());
    QCOMPARE(f->edtNomeMateria->text(), QStringLiteral("ALGODAO 30/1"));
    QVERIFY2(digita(f->edtQuantItem, "12,5", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtVlUnit, "10,50", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtVlTotalItem), erros());
    QCOMPARE(f->edtVlTotalItem->text(), QStringLiteral("131,25"));
    m_amb->msgs().answer(ui::Answer::Yes);
    QTest::keyClick(f->edtVlTotalItem, Qt::Key_Return);
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO WHERE ID_PRODUCAO = ?", {id}).toInt(), 1);
    QCOMPARE(m_amb->msgs().texts(), QStringList{production::textosNota::kSalvarItem});

    // Second item: a code typed and left by a click is looked up at the
    // item's save; not found, the search picks the raw material.
    QVERIFY2(focoEm(f->edtCodMateria), erros());
    m_amb->msgs().clear();
    caixas.clear();
    QTest::keyClicks(f->edtCodMateria, "99");
    QTest::mouseClick(f->edtQuantItem, Qt::LeftButton);
    QVERIFY2(digita(f->edtQuantItem, "100", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtVlUnit, "2", Qt::Key_Tab), erros());
    QVERIFY2(focoEm(f->edtVlTotalItem), erros());
    m_amb->msgs().answer(ui::Answer::Yes);
    QTest::keyClick(f->edtVlTotalItem, Qt::Key_Tab);
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRODUCAO WHERE ID_PRODUCAO = ?", {id}).toInt(), 2);
    QCOMPARE(m_amb->msgs().texts().size(), 2);
    QVERIFY(m_amb->msgs().texts().first().contains(QStringLiteral("Código Não Encontrado")));
    QCOMPARE(m_amb->msgs().lastText(), production::textosNota::kSalvarItem);
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(valor("SELECT LIST(ID_MATERIA_PRIMA) FROM TB_ITEM_PRODUCAO WHERE ID_PRODUCAO = ? AND VL_UNIT = 2", {id})
                 .toString(),
             QStringLiteral("2"));
    QCOMPARE(valor("SELECT CAST(VL_NOTA AS VARCHAR(30)) FROM TB_PRODUCAO WHERE ID_PRODUCAO = ?", {id}).toString(),
             QStringLiteral("331.250"));

    // A new item waits: Space picks its raw material; Escape does not close
    // the window; the item's cancel drops it.
    QVERIFY2(focoEm(f->edtCodMateria), erros());
    caixas.clear();
    QTest::keyClick(f->edtCodMateria, Qt::Key_Space);
    QCOMPARE(caixas.size(), 1);
    QCOMPARE(f->edtNomeMateria->text(), QStringLiteral("POLIESTER 150"));
    QVERIFY2(focoEm(f->edtQuantItem), erros());
    m_amb->msgs().clear();
    QTest::keyClick(f->edtQuantItem, Qt::Key_Escape);
    QCOMPARE(m_amb->msgs().texts(), QStringList{registrations::textos::kSalveOuCancele});
    QVERIFY(f->isVisible());
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CANC, Qt::LeftButton);
    QVERIFY(!f->editandoItem());
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    QCOMPARE(f->gridItens->model()->rowCount(), 2);

    // The first item's row clicked and altered: its code and quantity typed over.
    const int algodao = linhaCom(f->gridItens, 1, QStringLiteral("ALGODAO 30/1"));
    QVERIFY(algodao >= 0);
    clicaLinha(f->gridItens, algodao, 1);
    QTest::mouseClick(f->BB_ALTERAR, Qt::LeftButton);
    QCOMPARE(f->Tp_operacao, QStringLiteral("Edit"));
    QCOMPARE(f->edtNomeMateria->text(), QStringLiteral("ALGODAO 30/1"));
    m_amb->msgs().clear();
    caixas.clear();
    QVERIFY2(digita(f->edtCodMateria, "1", Qt::Key_Return), erros());
    QVERIFY2(m_amb->msgs().texts().isEmpty() && caixas.isEmpty(), erros());
    QCOMPARE(f->edtNomeMateria->text(), QStringLiteral("ALGODAO 30/1"));
    QVERIFY2(digita(f->edtQuantItem, "20", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtVlUnit), erros());
    QTest::keyClick(f->edtVlUnit, Qt::Key_Return);
    QVERIFY2(focoEm(f->edtVlTotalItem), erros());
    QCOMPARE(f->edtVlTotalItem->text(), QStringLiteral("210,00"));
    m_amb->msgs().clear();
    m_amb->msgs().answer(ui::Answer::Yes);
    QTest::keyClick(f->edtVlTotalItem, Qt::Key_Return);
    QTRY_VERIFY2(!f->editandoItem(), erros());
    QCOMPARE(m_amb->msgs().texts(), QStringList{production::textosNota::kConfirmaAlteracaoItem});

    // The second item's row clicked and deleted.
    const int poliester = linhaCom(f->gridItens, 1, QStringLiteral("POLIESTER 150"));
    QVERIFY(poliester >= 0);
    clicaLinha(f->gridItens, poliester, 1);
    m_amb->msgs().clear();
    m_amb->msgs().answer(ui::Answer::Yes);
    QTest::mouseClick(f->BB_EXC, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{production::textosNota::kExcluirItem});
    QCOMPARE(valor("SELECT ID_MATERIA_PRIMA FROM TB_ITEM_PRODUCAO WHERE ID_PRODUCAO = ?", {id}).toInt(), 1);
    QCOMPARE(f->gridItens->model()->rowCount(), 1);

    // The header altered: the supplier typed over, the boxes left with
    // Enter up to the shipment number, which saves it; the new item then
    // waiting is dropped.
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_EDITAR, Qt::LeftButton);
    QVERIFY(f->editando());
    QVERIFY2(digita(f->edtCodFornecedor, "31", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtCodCliente), erros());
    QCOMPARE(f->edtFornecedor->text(), QStringLiteral("FIACAO OUTRA"));
    for (QWidget *w : std::initializer_list<QWidget *>{f->edtCodCliente, f->edtDtEmissao, f->edtNrNotaFiscal,
                                                        f->edtCodMalharia, f->edtNrNfRemessa}) {
        QVERIFY2(focoEm(w), erros());
        QTest::keyClick(w, Qt::Key_Return);
    }
    QTRY_VERIFY2(!f->editando(), erros());
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    QCOMPARE(valor("SELECT ID_FORNCEDOR FROM TB_PRODUCAO WHERE ID_PRODUCAO = ?", {id}).toInt(), 31);
    QVERIFY2(focoEm(f->edtCodMateria), erros());
    QTest::mouseClick(f->BB_CANC, Qt::LeftButton);
    QVERIFY(!f->editandoItem());

    // Not paid yet: Finalizar says so; the titles are typed on their page.
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{production::textos::kFinalizarSemPagamentos});
    QVERIFY(f->L_AVISO->isVisible());
    QTabBar *abas = f->PageControl2->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    caixas.clear();
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_INC_PAG, Qt::LeftButton);
    QCOMPARE(caixas, QStringList{QStringLiteral("Contas a Pagar")});
    QCOMPARE(f->gridPagamentos->model()->rowCount(), 2);
    QCOMPARE(f->L_SALDO->text(), QStringLiteral("Total R$ 210,00"));
    QVERIFY(!f->L_AVISO->isVisible());
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{production::textosNota::kFinalizadaComSucesso});

    QCOMPARE(valor("SELECT ID_FORNCEDOR || '|' || ID_CLIENTE || '|' || DT_EMISSAO || '|' || NR_NOTA_FISCAL || '|'"
                   " || ID_FORN_REM || '|' || NR_NF_REMESSA || '|' || QUANT || '|' || VL_NOTA || '|' || STATUS"
                   " FROM TB_PRODUCAO WHERE ID_PRODUCAO = ?",
                   {id})
                 .toString(),
             QStringLiteral("31|100|2024-03-15|1234|10|4521|20.0000|210.000|F"));
    QCOMPARE(valor("SELECT ID_MATERIA_PRIMA || '|' || QUANT_FATURADO || '|' || VL_UNIT || '|' || VL_TOTAL"
                   " FROM TB_ITEM_PRODUCAO WHERE ID_PRODUCAO = ?",
                   {id})
                 .toString(),
             QStringLiteral("1|20.000|10.50|210.00"));
    QCOMPARE(valor("SELECT LIST(NR_PARCELA || ':' || DT_VENCIMENTO || ':' || VL_PARCELA, ' ') FROM"
                   " (SELECT * FROM TB_CONTAS_PAGAR WHERE ID_PRODUCAO = ? AND ORIGEM = 'TECELAGEM' ORDER BY NR_PARCELA)",
                   {id})
                 .toString(),
             QStringLiteral("1/2:2024-04-14:105.00 2/2:2024-05-14:105.00"));
}

QTEST_MAIN(TestProducao)
#include "tst_producao.moc"
