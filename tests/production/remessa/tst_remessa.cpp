// The knitting-mill note and thread-break note windows end to end: a note
// typed through its fields, items drawing on the yarn balance chosen in the
// balance panel, the limit question, the partial-composition refusal, alter
// and delete giving the yarn back, the totals with the complement, the
// finalize ladder, and a break note taking a whole balance under the dye
// house of the setting.

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "data/uSessao.h"
#include "payables/janelas/uContasPagar.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "production/janelas/Registro.h"
#include "production/janelas/uQuebraFio.h"
#include "production/janelas/uRemessaProducao.h"
#include "tests/production/FixtureFios.h"
#include "tests/support/Teclado.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::production;
using tramel::dataset::ClientDataSet;
using tramel::ui::Answer;

namespace {

Decimal kg(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }
Decimal num(const QVariant &v) { return Decimal::fromString(v.toString()); }

void digita(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

// Moves the balance panel's cursor to the row of a yarn note and raw material.
bool escolhe(ClientDataSet *saldos, int producao, int materia)
{
    return saldos->locate(QStringLiteral("ID_PRODUCAO;ID_MATERIA_PRIMA"), {producao, materia});
}

} // namespace

class TestRemessa : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredUnderClassNames();
    void requiredFieldsBeforeAnyStatement_data();
    void requiredFieldsBeforeAnyStatement();
    void knittingNoteConsumesTheComposition();
    void finalizeLadder();
    void breakNoteTakesTheWholeBalance();
    void spaceOnTheArticleCodeOpensItsSearch();
    void badInputLeavesTheDatabaseAsItWas_data();
    void breakNoteForAClientWithoutYarn();
    void badInputLeavesTheDatabaseAsItWas();
    void knittingNoteTypedWithKeysAndClicks();
    void tenthOfAGramIsSavedAsTyped();
    void digitsTypedInTheBalanceListGoToTheQuantity();

private:
    QVariant valor(const QString &s, const QVariantList &b = {}) { return m_amb->valor(s, b); }
    void mostra(QDialog *f)
    {
        m_form = f;
        f->show();
        QCoreApplication::processEvents();
    }
    // A knitting note 901 of client 100 at mill 10 typed through the header.
    TfrmRemessaProducao *notaDigitada();
    // One item: article, the yarn row, kilograms and price, then the save.
    void item(TfrmRemessaProducao *f, int artigo, int producao, int materia, const QString &quant, const QString &vlUnit);

    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    QDialog *m_form = nullptr;
};

void TestRemessa::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());
    QVERIFY(test::preencheFios(m_amb->sql()));
    QVERIFY(m_amb->exec("DELETE FROM TB_REMESSA_PRODUCAO"));
    // The mill's table: article 1 at 2.500 for group 1.
    QVERIFY(m_amb->exec("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    QVERIFY(m_amb->exec("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO)"
                              " VALUES (1, 1, 1, 2.5)"));
}

void TestRemessa::cleanup()
{
    tramel::ui::FormRegistry::setExecHook({});
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

TfrmRemessaProducao *TestRemessa::notaDigitada()
{
    auto *f = new TfrmRemessaProducao;
    mostra(f);
    f->Incluir();
    digita(f->edtNrNota, "901");
    f->SaiCampo(f->edtNrNota);
    digita(f->edtCodMalharia, "10");
    f->SaiCampo(f->edtCodMalharia);
    digita(f->edtCodCliente, "100");
    f->SaiCampo(f->edtCodCliente);
    digita(f->edtCodTint, "20");
    f->SaiCampo(f->edtCodTint);
    digita(f->edtNrRemessa, "902");
    f->SaiCampo(f->edtNrRemessa);
    return f;
}

void TestRemessa::item(TfrmRemessaProducao *f, int artigo, int producao, int materia, const QString &quant,
                       const QString &vlUnit)
{
    if (!f->itemEditando())
        f->IncluirItem();
    digita(f->edtArtigo, QString::number(artigo));
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    QVERIFY(escolhe(f->cdsSaldoFios, producao, materia));
    f->ConfirmaFio();
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    if (!quant.isEmpty()) {
        digita(f->edtQuant, quant);
        QVERIFY(f->SaiCampo(f->edtQuant));
    }
    digita(f->edtVlUnit, vlUnit);
    QVERIFY(f->SaiCampo(f->edtVlUnit));
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(f->SaiCampo(f->edtTotal));
}

void TestRemessa::registeredUnderClassNames()
{
    tramel::production::registerForms();
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmRemessaProducao")));
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmQuebraFio")));
}

void TestRemessa::requiredFieldsBeforeAnyStatement_data()
{
    QTest::addColumn<QStringList>("campos"); // "objectName=text" typed before the save
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("nothing") << QStringList{} << "Favor Informar Tinturaria.";
    QTest::newRow("dye house only") << QStringList{"edtCodTint=20"} << "Favor Informar Nº NF Remessa.";
    QTest::newRow("no mill") << QStringList{"edtCodTint=20", "edtNrRemessa=5"} << "Favor Informar Malharia.";
    QTest::newRow("no client") << QStringList{"edtCodTint=20", "edtNrRemessa=5", "edtCodMalharia=10"}
                               << "Favor Informar Cliente.";
    QTest::newRow("same numbers") << QStringList{"edtNrNota=5", "edtCodTint=20", "edtNrRemessa=5", "edtCodMalharia=10",
                                                 "edtCodCliente=100"}
                                  << "Nº Nota Fiscal Remessa não pode ser igual ao Nº da Nota Fiscal";
}

// The first missing field gives its message and nothing reaches the table.
void TestRemessa::requiredFieldsBeforeAnyStatement()
{
    QFETCH(QStringList, campos);
    QFETCH(QString, mensagem);
    auto *f = new TfrmRemessaProducao;
    mostra(f);
    f->Incluir();
    for (const QString &c : campos) {
        auto *e = f->controle<tramel::widgets::DBEdit>(c.section('=', 0, 0));
        QVERIFY(e);
        digita(e, c.section('=', 1));
        if (e != f->edtNrRemessa)
            f->SaiCampo(e);
    }
    m_amb->msgs().clear();
    QVERIFY(!f->Salvar());
    QCOMPARE(m_amb->msgs().lastText(), mensagem);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_REMESSA_PRODUCAO").toInt(), 0);
    f->Cancelar();
}

// A two-yarn article: the balance rows of both yarns, a gram over the balance
// asks again, the item priced by the mill's table; the elastane used up, the
// article is refused for the one yarn left; deleting and altering give the
// yarn back; totals follow every change.
void TestRemessa::knittingNoteConsumesTheComposition()
{
    TfrmRemessaProducao *f = notaDigitada();
    QCOMPARE(valor("SELECT NF_QUEBRA FROM TB_REMESSA_PRODUCAO").toString().trimmed(), QString("N"));
    QVERIFY(f->itemEditando()); // the first item starts at once

    digita(f->edtArtigo, "1");
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QCOMPARE(f->cdsSaldoFios->recordCount(), 3);
    QVERIFY(escolhe(f->cdsSaldoFios, 1, 1));
    f->ConfirmaFio();
    QCOMPARE(f->SaldoDisponivel, kg("100"));
    QCOMPARE(f->itens()->fieldByName("VL_UNIT_REAL").asDecimal(), kg("2.5"));
    // 100,001 kg: the balance message, then Yes to a new quantity.
    digita(f->edtQuant, "100,001");
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(!f->SaiCampo(f->edtQuant));
    QCOMPARE(m_amb->msgs().texts().first(),
             QString("Saldo de Fio Para a Quantidade Informada Indisponivél.\r Saldo Disponivél  : '100,000'"));
    digita(f->edtQuant, "100");
    QVERIFY(f->SaiCampo(f->edtQuant));
    digita(f->edtVlUnit, "2");
    QVERIFY(f->SaiCampo(f->edtVlUnit));
    digita(f->edtRolos, "5");
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(f->SaiCampo(f->edtTotal));
    QCOMPARE(num(valor("SELECT VL_TOTAL FROM TB_ITEM_REMESSA_PRODUCAO")), kg("200"));
    QCOMPARE(num(valor("SELECT VL_TOTAL_REAL FROM TB_ITEM_REMESSA_PRODUCAO")), kg("50"));
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1")), kg("100"));
    ClientDataSet *h = DM->chain(QStringLiteral("RemessaProducao")).cds;
    QCOMPARE(h->fieldByName("VL_NOTA").asDecimal(), kg("200"));
    QCOMPARE(h->fieldByName("VL_POR_FORA").asDecimal(), kg("50"));
    QCOMPARE(h->fieldByName("VL_TOTAL_NF").asDecimal(), kg("250"));
    QCOMPARE(h->fieldByName("TOTAL_ROLOS").asInteger(), 5);
    QVERIFY(f->itemEditando()); // the next item

    // The whole elastane: 20 kg.
    item(f, 1, 1, 2, "20", "1");
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2")), kg("20"));
    // Only yarn 1 of note 2 is left for the two-yarn article: refused.
    m_amb->msgs().clear();
    digita(f->edtArtigo, "1");
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QCOMPARE(m_amb->msgs().lastText(), QString("O Sistema Localizou Saldo Apenas Em 1 dos 2 Informados no Artigo"));
    QVERIFY(!f->itemEditando());
    QVERIFY(!f->P_SALDO_FIOS->isVisible());

    // Delete the 100 kg item: note 1's yarn 1 is whole again.
    QVERIFY(f->itens()->locate("ID_MATERIA", 1));
    m_amb->msgs().answer(Answer::Yes);
    f->ExcluirItem();
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1")), kg("0"));
    QCOMPARE(h->fieldByName("VL_NOTA").asDecimal(), kg("20"));
    QCOMPARE(h->fieldByName("VL_POR_FORA").asDecimal(), kg("30")); // 20 kg x 2.500 - 20.00
    // Alter the elastane item: its own 20 kg are available to it.
    QVERIFY(f->itens()->locate("ID_MATERIA", 2));
    f->AlterarItem();
    QCOMPARE(f->SaldoDisponivel, kg("20"));
    digita(f->edtQuant, "15");
    QVERIFY(f->SaiCampo(f->edtQuant));
    QVERIFY(f->SaiCampo(f->edtVlUnit));
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(f->SaiCampo(f->edtTotal));
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2")), kg("15"));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 1);
}

// No items, no instalments, instalments short by a cent, then covered: the
// note is finalized and leaves the window; the note with items cannot be deleted.
void TestRemessa::finalizeLadder()
{
    TfrmRemessaProducao *f = notaDigitada();
    f->CancelarItem();
    m_amb->msgs().clear();
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kFinalizarSemItens);
    item(f, 2, 2, 1, "10", "1,5");
    f->CancelarItem();
    QCOMPARE(DM->chain(QStringLiteral("RemessaProducao")).cds->fieldByName("VL_NOTA").asDecimal(), kg("15"));
    QVERIFY(f->L_AVISO->isVisible());
    m_amb->msgs().clear();
    f->Excluir();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kComItens);
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kFinalizarSemPagamentos);

    QVERIFY(m_amb->exec("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'A VISTA')"));
    QVERIFY(m_amb->exec("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO) VALUES (1, 1, 'ANA')"));
    const QString titulo = "INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                           " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, VL_COMPRA, VL_PARCELA, TP_MOV, ORIGEM, STATUS)"
                           " VALUES (?, ?, 100, 1, 1, 1, 10, 10, 15, ?, 'D', ?, 'A')";
    const qint64 nota = DM->chain(QStringLiteral("RemessaProducao")).cds->fieldByName("ID_REMESSA").asInteger();
    QVERIFY(m_amb->exec(titulo, {1, nota, 14.99, "MALHARIA"}));
    // A yarn note's title with the same key counts for nothing here.
    QVERIFY(m_amb->exec(titulo, {2, nota, 0.01, "TECELAGEM"}));
    m_amb->msgs().clear();
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kFinalizarValorMenor);
    QVERIFY(m_amb->exec(titulo, {3, nota, 0.01, "MALHARIA"}));
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kFinalizado);
    QCOMPARE(valor("SELECT STATUS FROM TB_REMESSA_PRODUCAO").toString().trimmed(), QString("F"));
    QVERIFY(DM->chain(QStringLiteral("RemessaProducao")).cds->isEmpty());
}

// A break note saves with the client, under the dye house of the setting
// (no such supplier: the note is still listed); its item takes the whole
// balance of the row; finalized, it stays listed and refuses every change.
void TestRemessa::breakNoteTakesTheWholeBalance()
{
    auto *f = new TfrmQuebraFio;
    mostra(f);
    QVERIFY(!f->edtCodTint && !f->cdsContasPagar);
    f->Incluir();
    digita(f->edtNrNota, "903");
    f->SaiCampo(f->edtNrNota);
    digita(f->edtCodMalharia, "10");
    f->SaiCampo(f->edtCodMalharia);
    digita(f->edtCodCliente, "100");
    QVERIFY(f->SaiCampo(f->edtCodCliente));
    QCOMPARE(valor("SELECT NF_QUEBRA FROM TB_REMESSA_PRODUCAO").toString().trimmed(), QString("S"));
    QCOMPARE(valor("SELECT ID_FORN_TINT FROM TB_REMESSA_PRODUCAO").toInt(), 7);
    QCOMPARE(DM->chain(QStringLiteral("Quebra")).cds->recordCount(), 1);
    QVERIFY(f->itemEditando());

    digita(f->edtArtigo, "1");
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QVERIFY(escolhe(f->cdsSaldoFios, 1, 2));
    f->ConfirmaFio();
    QCOMPARE(f->itens()->fieldByName("QUANT_FATURADO").asDecimal(), kg("20"));
    QCOMPARE(f->itens()->fieldByName("NOME_MATERIA").asString(), QString("ELASTANO 40"));
    // The code box now shows the raw material; the item keeps the article.
    QCOMPARE(f->edtArtigo->text(), QString("2"));
    QCOMPARE(f->itens()->fieldByName("ID_ARTIGO").asInteger(), 1);
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(f->SaiCampo(f->edtTotal));
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2")), kg("20"));
    f->CancelarItem();

    m_amb->msgs().clear();
    f->Finalizar();
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kFinalizado);
    QCOMPARE(DM->chain(QStringLiteral("Quebra")).cds->recordCount(), 1);
    // Still listed, drawn in red.
    QCOMPARE(f->gridLancadas->cellStyle(0, 0).foreground, QColor(Qt::red));
    m_amb->msgs().clear();
    f->IncluirItem();
    f->ExcluirItem();
    f->Alterar();
    f->Finalizar();
    QCOMPARE(m_amb->msgs().texts(), QStringList(4, textosMalharia::kNotaFinalizada));
    QVERIFY(!f->itemEditando() && !f->editando());
}

// Space in the article code opens the article search instead of typing a
// blank; the article chosen there is taken and its balances listed; Esc and
// Enter in the list. Listing another article voids the yarn chosen for the
// first.
void TestRemessa::spaceOnTheArticleCodeOpensItsSearch()
{
    TfrmRemessaProducao *f = notaDigitada();
    QVERIFY(f->itemEditando());
    QString tag;
    tramel::ui::FormRegistry::setExecHook([&tag](QDialog *d) {
        auto *p = dynamic_cast<TfrmPesquisaPadrao *>(d);
        if (!p)
            return;
        tag = p->TB_PESQUISA;
        p->Pesquisar(QString());
        if (DM->cdsArtigo->locate(QStringLiteral("ID_ARTIGO"), 1))
            p->accept();
    });
    f->edtArtigo->setFocus();
    QTest::keyClick(f->edtArtigo, Qt::Key_Space);
    QCOMPARE(tag, QString("NfMalharia"));
    QVERIFY(!f->edtArtigo->text().contains(' '));
    QCOMPARE(f->itens()->fieldByName("ID_ARTIGO").asInteger(), 1);
    QCOMPARE(f->itens()->fieldByName("NOME_ARTIGO").asString(), QString("RIBANA"));
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    QCOMPARE(f->cdsSaldoFios->recordCount(), 3);
    // Esc in the list closes it, back to the article; Enter confirms a row.
    QTest::keyClick(f->gradeSaldo, Qt::Key_Escape);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QVERIFY(f->itemEditando());
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    QVERIFY(escolhe(f->cdsSaldoFios, 1, 2));
    QTest::keyClick(f->gradeSaldo, Qt::Key_Return);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QCOMPARE(f->itens()->fieldByName("ID_MATERIA").asInteger(), 2);
    QVERIFY(f->SaiCampo(f->edtArtigo)); // unchanged: the yarn stays
    QCOMPARE(f->itens()->fieldByName("ID_PRODUCAO").asInteger(), 1);

    // A yarn chosen, then another article listed and its list cancelled:
    // the first yarn no longer stands for the item, which is not saved.
    QVERIFY(escolhe(f->cdsSaldoFios, 1, 1));
    f->ConfirmaFio();
    digita(f->edtArtigo, "2");
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    f->CancelaFio();
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY(!f->SaiCampo(f->edtTotal));
    QVERIFY(f->itemEditando());
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 0);
}

void TestRemessa::badInputLeavesTheDatabaseAsItWas_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensagem"); // the start of the last message; empty: never typed
    QTest::newRow("negative kilograms") << "edtQuant" << "-5" << "Quantidade inválida.";
    QTest::newRow("letters in kilograms") << "edtQuant" << "abc" << "";
    QTest::newRow("negative price") << "edtVlUnit" << "-1" << "Valor inválido.";
    // 10 kg at this price make a total no count holds: refused, not thrown.
    QTest::newRow("total beyond any count") << "edtVlUnit" << "999999999999999"
                                            << "O valor total do item é grande demais para o campo Total.";
}

// A bad value in an item field is refused where it is typed (letters never
// get in); nothing is written and the yarn stays whole. A 20-digit note
// number is refused at the header save.
void TestRemessa::badInputLeavesTheDatabaseAsItWas()
{
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QString, mensagem);
    TfrmRemessaProducao *f = notaDigitada();
    QVERIFY(f->itemEditando());
    digita(f->edtArtigo, "2");
    QVERIFY(f->SaiCampo(f->edtArtigo));
    QVERIFY(escolhe(f->cdsSaldoFios, 1, 1));
    f->ConfirmaFio();
    if (campo == "edtVlUnit") {
        digita(f->edtQuant, "10");
        QVERIFY(f->SaiCampo(f->edtQuant));
    }
    auto *e = f->controle<tramel::widgets::DBEdit>(campo);
    QVERIFY(e);
    m_amb->msgs().clear();
    digita(e, texto);
    if (mensagem.isEmpty()) {
        QVERIFY(!e->text().contains(texto));
    } else {
        QVERIFY(!f->SaiCampo(e));
        QVERIFY2(m_amb->msgs().lastText().startsWith(mensagem), qPrintable(m_amb->msgs().lastText()));
    }
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 0);
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1")), kg("0"));
    f->CancelarItem();

    f->Alterar();
    digita(f->edtNrNota, "12345678901234567890");
    m_amb->msgs().clear();
    QVERIFY(!f->Salvar());
    QVERIFY2(m_amb->msgs().lastText().contains("não é um número inteiro válido"), qPrintable(m_amb->msgs().lastText()));
    f->Cancelar();
    QCOMPARE(valor("SELECT NR_NOTA_FISCAL FROM TB_REMESSA_PRODUCAO").toLongLong(), 901LL);
}

// A client with no yarn note: the break note is saved with the client, then
// says the client has no yarn and asks whether to go on; going on keeps it.
void TestRemessa::breakNoteForAClientWithoutYarn()
{
    QVERIFY(m_amb->exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                              " VALUES (300, '9999901', 'CLIENTE SEM FIO', 1)"));
    auto *f = new TfrmQuebraFio;
    mostra(f);
    f->Incluir();
    digita(f->edtNrNota, "904");
    f->SaiCampo(f->edtNrNota);
    digita(f->edtCodMalharia, "10");
    f->SaiCampo(f->edtCodMalharia);
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    digita(f->edtCodCliente, "300");
    f->SaiCampo(f->edtCodCliente);
    QVERIFY(m_amb->msgs().texts().contains(textosMalharia::kSemSaldoCliente));
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kContinuar);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_REMESSA_PRODUCAO").toInt(), 1);
    QCOMPARE(valor("SELECT ID_CLIENTE FROM TB_REMESSA_PRODUCAO").toInt(), 300);
    QVERIFY(!f->editando());
    if (f->itemEditando())
        f->CancelarItem();
}

// A knitting note typed as a user does: the header left box by box, the yarn
// rows taken with a click and Enter or the Confirmar button, a quantity over
// the balance typed again, an article picked with Space, an item added,
// altered from its clicked row and deleted, the instalment typed in the
// payables window, and the note finalized.
void TestRemessa::digitsTypedInTheBalanceListGoToTheQuantity()
{
    // The list has the focus after the article: the row is moved with the
    // arrows, and the quantity typed goes to its box on the row shown; the
    // digits never pick another row.
    TfrmRemessaProducao *f = notaDigitada();
    if (!f->itemEditando())
        f->IncluirItem();
    f->edtArtigo->setFocus(Qt::TabFocusReason);
    QVERIFY(tramel::test::digita(f->edtArtigo, "1", Qt::Key_Return));
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    QVERIFY2(tramel::test::focoEm(f->gradeSaldo), qPrintable(tramel::test::focado()));
    QCOMPARE(f->gradeSaldo->model()->rowCount(), 3);
    QTest::keyClick(f->gradeSaldo, Qt::Key_Down);
    QTest::keyClick(f->gradeSaldo, Qt::Key_Down);
    const QVariant producao = f->cdsSaldoFios->fieldByName(QStringLiteral("ID_PRODUCAO")).value();
    const QVariant materia = f->cdsSaldoFios->fieldByName(QStringLiteral("ID_MATERIA_PRIMA")).value();
    QTest::keyClick(f->gradeSaldo, Qt::Key_1);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QVERIFY2(tramel::test::focoEm(f->edtQuant), qPrintable(tramel::test::focado()));
    QTest::keyClicks(f->edtQuant, "2,5");
    QCOMPARE(f->edtQuant->text(), QStringLiteral("12,5"));
    QCOMPARE(f->cdsItem()->fieldByName(QStringLiteral("ID_PRODUCAO")).value(), producao);
    QCOMPARE(f->cdsItem()->fieldByName(QStringLiteral("ID_MATERIA")).value(), materia);
}

void TestRemessa::knittingNoteTypedWithKeysAndClicks()
{
    using namespace tramel::test;
    QVERIFY(m_amb->exec("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'A VISTA')"));
    QVERIFY(m_amb->exec("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO) VALUES (1, 1, 'ANA')"));
    TInformacoes op;
    op.nm_Usuario = QStringLiteral("ANA");
    op.id_Usuario = 1;
    DefineOperadorLogado(op);
    auto *f = new TfrmRemessaProducao;
    m_form = f;
    QStringList caixas;
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        if (auto *p = qobject_cast<TfrmPesquisaPadrao *>(d)) {
            p->Pesquisar(QStringLiteral("RIBANA"));
            p->CDS->isEmpty() ? d->reject() : d->accept();
            return;
        }
        auto *w = qobject_cast<tramel::payables::TfrmContasPagar *>(d);
        if (!w)
            return d->reject();
        // One instalment: the count typed, the due date typed, the share
        // offered accepted with Enter.
        QVERIFY(naTela(w, m_amb->msgs()));
        QVERIFY2(digita(w->findChild<QLineEdit *>(QStringLiteral("DBEdit3")), "1", Qt::Key_Return), qPrintable(focado()));
        QVERIFY2(focoEm(w->edtDtEmissao), qPrintable(focado()));
        QTest::keyClick(w->edtDtEmissao, Qt::Key_Return);
        QVERIFY2(digita(w->edtDtVencimento, "14042024", Qt::Key_Return), qPrintable(focado()));
        QVERIFY2(focoEm(w->edtVlParcela), qPrintable(focado()));
        m_amb->msgs().answer(Answer::Yes);
        QTest::keyClick(w->edtVlParcela, Qt::Key_Return);
        QTest::mouseClick(w->findChild<QPushButton *>(QStringLiteral("BB_SAIR")), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        naTela(f, m_amb->msgs());
    });
    QVERIFY(naTela(f, m_amb->msgs()));
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_amb->msgs().texts().join(" | ")); };

    // The header; leaving the shipment number saves it.
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    QVERIFY2(digita(f->edtNrNota, "901", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtCodMalharia, "10", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtEmissao), erros());
    QCOMPARE(f->edtMalharia->text(), QStringLiteral("MALHARIA UM"));
    // Escape while the note is typed does not close the window
    QTest::keyClick(f->edtEmissao, Qt::Key_Escape);
    QCOMPARE(m_amb->msgs().texts(), QStringList{tramel::registrations::textos::kSalveOuCancele});
    QVERIFY(f->isVisible());
    m_amb->msgs().clear();
    QVERIFY2(digita(f->edtEmissao, "15032024", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtCodCliente, "100", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtCodTint), erros());
    QCOMPARE(f->edtCliente->text(), QStringLiteral("CLIENTE A"));
    QVERIFY2(digita(f->edtCodTint, "20", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtNrRemessa, "902", Qt::Key_Return), erros());
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_REMESSA_PRODUCAO").toInt(), 1);
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    const int id = valor("SELECT ID_REMESSA FROM TB_REMESSA_PRODUCAO").toInt();

    // First item: the article's yarn rows, the cotton of note 501 clicked and
    // taken with Enter; a gram over its balance is typed again.
    QVERIFY2(focoEm(f->edtArtigo), erros());
    // the list closed with Escape, and with its Cancelar, gives the focus
    // back to the article, whose code Enter lists again
    QVERIFY2(digita(f->edtArtigo, "1", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->gradeSaldo), erros());
    QTest::keyClick(f->gradeSaldo, Qt::Key_Escape);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f->edtArtigo), erros());
    QVERIFY2(digita(f->edtArtigo, "1", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->gradeSaldo), erros());
    QTest::mouseClick(f->B_CANCELAR, Qt::LeftButton);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f->edtArtigo), erros());
    QCOMPARE(f->edtArtigo->text(), QStringLiteral("1"));
    QTest::keyClick(f->edtArtigo, Qt::Key_Return);
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f->gradeSaldo), erros());
    QVERIFY2(m_amb->msgs().texts().isEmpty() && caixas.isEmpty(), erros());
    QCOMPARE(f->gradeSaldo->model()->rowCount(), 3);
    auto linhaFio = [f](const char *nota, const char *materia) {
        for (int r = 0; r < f->gradeSaldo->model()->rowCount(); ++r)
            if (f->gradeSaldo->model()->index(r, 0).data().toString() == QLatin1String(nota)
                && f->gradeSaldo->model()->index(r, 2).data().toString() == QLatin1String(materia))
                return r;
        return -1;
    };
    const int algodao = linhaFio("501", "ALGODAO 30/1");
    QVERIFY(algodao >= 0);
    clicaLinha(f->gradeSaldo, algodao, 2);
    QTest::keyClick(f->gradeSaldo, Qt::Key_Return);
    QVERIFY(!f->P_SALDO_FIOS->isVisible());
    QCOMPARE(f->SaldoDisponivel, kg("100"));
    QVERIFY2(focoEm(f->edtQuant), erros());
    m_amb->msgs().answer(Answer::Yes);
    QVERIFY2(digita(f->edtQuant, "100,001", Qt::Key_Return), erros());
    QCOMPARE(m_amb->msgs().texts().size(), 2);
    QCOMPARE(m_amb->msgs().lastText(), textosMalharia::kNovaQuantidade);
    m_amb->msgs().clear();
    QVERIFY2(digita(f->edtQuant, "100", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtVlUnit, "2", Qt::Key_Return), erros());
    QVERIFY2(digita(f->edtRolos, "5", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtTotal), erros());
    QCOMPARE(f->edtTotal->text(), QStringLiteral("200,000"));
    m_amb->msgs().answer(Answer::Yes);
    QTest::keyClick(f->edtTotal, Qt::Key_Return);
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 1);
    QCOMPARE(m_amb->msgs().texts(), QStringList{textosMalharia::kSalvarItem});

    // Second item: the article picked with Space, the elastane row clicked
    // and confirmed with its button; left box by box with Tab.
    QVERIFY2(focoEm(f->edtArtigo), erros());
    m_amb->msgs().clear();
    QTest::keyClick(f->edtArtigo, Qt::Key_Space);
    QCOMPARE(caixas.size(), 1);
    QVERIFY(f->P_SALDO_FIOS->isVisible());
    const int elastano = linhaFio("501", "ELASTANO 40");
    QVERIFY(elastano >= 0);
    clicaLinha(f->gradeSaldo, elastano, 2);
    QTest::mouseClick(f->BB_CONFIRMAR, Qt::LeftButton);
    QCOMPARE(f->SaldoDisponivel, kg("20"));
    // another article typed in the code box left by a click: the item's save
    // lists that article's yarn instead of saving it on the first one's
    QVERIFY2(digita(f->edtQuant, "20", Qt::Key_Tab), erros());
    QTest::mouseClick(f->edtArtigo, Qt::LeftButton);
    QTest::keyClick(f->edtArtigo, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f->edtArtigo, "2");
    QTest::mouseClick(f->edtTotal, Qt::LeftButton);
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::keyClick(f->edtTotal, Qt::Key_Tab);
    QVERIFY2(focoEm(f->edtArtigo), erros());
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 1);
    QVERIFY2(!m_amb->msgs().texts().contains(textosMalharia::kSalvarItem), erros());
    QVERIFY(f->itemEditando());
    // the first article typed back and its elastane taken again
    QTest::keyClicks(f->edtArtigo, "1");
    QTest::keyClick(f->edtArtigo, Qt::Key_Return);
    QVERIFY2(focoEm(f->gradeSaldo), erros());
    clicaLinha(f->gradeSaldo, linhaFio("501", "ELASTANO 40"), 2);
    QTest::mouseClick(f->BB_CONFIRMAR, Qt::LeftButton);
    QVERIFY2(digita(f->edtQuant, "20", Qt::Key_Tab), erros());
    QVERIFY2(digita(f->edtVlUnit, "1", Qt::Key_Tab), erros());
    QVERIFY2(focoEm(f->edtRolos), erros());
    QTest::keyClick(f->edtRolos, Qt::Key_Tab);
    QVERIFY2(focoEm(f->edtTotal), erros());
    m_amb->msgs().answer(Answer::Yes);
    QTest::keyClick(f->edtTotal, Qt::Key_Tab);
    QTRY_COMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 2);

    // Escape with a new item waiting does not close the window; its cancel drops it.
    QVERIFY2(focoEm(f->edtArtigo), erros());
    m_amb->msgs().clear();
    QTest::keyClick(f->edtArtigo, Qt::Key_Escape);
    QCOMPARE(m_amb->msgs().texts(), QStringList{tramel::registrations::textos::kSalveOuCancele});
    QVERIFY(f->isVisible());
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CANC, Qt::LeftButton);
    QVERIFY(!f->itemEditando());
    QVERIFY2(m_amb->msgs().texts().isEmpty(), erros());
    QCOMPARE(f->gridItens->model()->rowCount(), 2);

    // The elastane item's row clicked and altered: the kilograms typed over.
    const int itemElastano = linhaCom(f->gridItens, 2, QStringLiteral("20,000"));
    QVERIFY(itemElastano >= 0);
    clicaLinha(f->gridItens, itemElastano, 1);
    QTest::mouseClick(f->BB_ALTERAR, Qt::LeftButton);
    QCOMPARE(f->Tp_operacao, QStringLiteral("Edit"));
    QCOMPARE(f->SaldoDisponivel, kg("20"));
    QVERIFY2(digita(f->edtQuant, "15", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f->edtVlUnit), erros());
    QTest::keyClick(f->edtVlUnit, Qt::Key_Return);
    QVERIFY2(focoEm(f->edtRolos), erros());
    QTest::keyClick(f->edtRolos, Qt::Key_Return);
    QVERIFY2(focoEm(f->edtTotal), erros());
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::keyClick(f->edtTotal, Qt::Key_Return);
    QTRY_VERIFY2(!f->itemEditando() || f->Tp_operacao == QLatin1String("Insert"), erros());
    QCOMPARE(m_amb->msgs().texts(), QStringList{textosMalharia::kConfirmaAlteracao});
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 2")), kg("15"));

    // The cotton item's row clicked and deleted: its yarn is whole again.
    const int itemAlgodao = linhaCom(f->gridItens, 2, QStringLiteral("100,000"));
    QVERIFY(itemAlgodao >= 0);
    clicaLinha(f->gridItens, itemAlgodao, 1);
    m_amb->msgs().clear();
    m_amb->msgs().answer(Answer::Yes);
    QTest::mouseClick(f->BB_EXC, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{textosMalharia::kExcluirItem});
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_REMESSA_PRODUCAO").toInt(), 1);
    QCOMPARE(f->gridItens->model()->rowCount(), 1);

    // The instalment on its page, then the note finalized.
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{textosMalharia::kFinalizarSemPagamentos});
    QTabBar *abas = f->PageControl2->tabBar();
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    caixas.clear();
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_INC_PAG, Qt::LeftButton);
    QCOMPARE(caixas, QStringList{QStringLiteral("Contas a Pagar Malharia")});
    QCOMPARE(f->gridPagamentos->model()->rowCount(), 1);
    QVERIFY(!f->L_AVISO->isVisible());
    m_amb->msgs().clear();
    QTest::mouseClick(f->BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(m_amb->msgs().texts(), QStringList{textosMalharia::kFinalizado});

    QCOMPARE(valor("SELECT NR_NOTA_FISCAL || '|' || ID_FOR_REMESSA || '|' || DT_EMISSAO || '|' || ID_CLIENTE || '|'"
                   " || ID_FORN_TINT || '|' || NR_NF_REMESSA || '|' || VL_NOTA || '|' || TOTAL_ROLOS || '|' || STATUS"
                   " FROM TB_REMESSA_PRODUCAO WHERE ID_REMESSA = ?",
                   {id})
                 .toString(),
             QStringLiteral("901|10|2024-03-15|100|20|902|15.00|0|F"));
    QCOMPARE(valor("SELECT ID_ARTIGO || '|' || ID_MATERIA || '|' || ID_PRODUCAO || '|' || QUANT_FATURADO || '|' || VL_UNIT"
                   " || '|' || VL_TOTAL FROM TB_ITEM_REMESSA_PRODUCAO WHERE ID_REMESSA = ?",
                   {id})
                 .toString(),
             QStringLiteral("1|2|1|15.0000|1.000|15.000"));
    QCOMPARE(num(valor("SELECT QUANT_PROD FROM TB_ITEM_PRODUCAO WHERE ID_ITEM_PRODUCAO = 1")), kg("0"));
    QCOMPARE(valor("SELECT NR_PARCELA || ':' || DT_VENCIMENTO || ':' || VL_PARCELA FROM TB_CONTAS_PAGAR"
                   " WHERE ID_PRODUCAO = ? AND ORIGEM = 'MALHARIA'",
                   {id})
                 .toString(),
             QStringLiteral("1/1:2024-04-14:15.00"));
}

// "Quant" keeps the column's four decimals: 0,0001 kg is saved as such
// (it was rounded to three decimals, that is to nothing).
void TestRemessa::tenthOfAGramIsSavedAsTyped()
{
    TfrmRemessaProducao *f = notaDigitada();
    item(f, 2, 1, 1, "0,0001", "2");
    QCOMPARE(valor("SELECT CAST(QUANT_FATURADO AS VARCHAR(30)) FROM TB_ITEM_REMESSA_PRODUCAO").toString(),
             QStringLiteral("0.0001"));
}

QTEST_MAIN(TestRemessa)
#include "tst_remessa.moc"
