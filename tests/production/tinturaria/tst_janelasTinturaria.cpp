// The dye-house windows driven headless: programming a lot from a finalized
// knitting invoice, receiving it on a dyeing invoice with its return note,
// reactivating the programming, and a complementary run of a dyeing note.

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include "Cenario.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "payables/janelas/uContasPagar.h"
#include "payables/janelas/uContasPagarComplementar.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/widgets/DBGrid.h"
#include "platform/ui/Messages.h"
#include "production/janelas/Registro.h"
#include "production/janelas/uProgramacao.h"
#include "production/janelas/uReativa.h"
#include "production/janelas/uTingimento.h"
#include "tests/support/Teclado.h"

using namespace tramel;
using namespace tramel::production;
using namespace cenario;
using tramel::ui::Answer;

// Each private slot is run by QtTest as one test; init runs before every test and cleanup after
// it, so each test starts from a freshly built scenario and an empty message script.
class TestJanelasTinturaria : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredUnderClassNames();
    void programmingWindowWalk();
    void observationTakesNoMoreThanItsColumn();
    void lookupsFallBackToSearch();
    void dyeingWindowWalk();
    void reactivationWindow();
    void complementaryWindowRun();
    void programmingTypedWithKeysAndClicks();
    void dyeingTypedWithKeysAndClicks();
    void dyeingItemTypedByCodeIsAlwaysProgrammed();

private:
    // Programs the whole invoice 5001 (20 rolls / 500 kg of article 1) in blue and finalizes it.
    qint64 programaPelaJanela();

    // Scenario holding the test database: built in init, torn down in cleanup, and queried by the
    // tests through valor, decimal and sql to check what the windows wrote.
    Cenario m_c;
    // Scripted messages: answer queues the reply to the next question a window asks, and texts and
    // lastText return what was shown, so tests can assert on the exact wording and order.
    std::unique_ptr<tramel::ui::MessageScript> m_msgs;
};

void TestJanelasTinturaria::init()
{
    // A failed build stops the test here, before any window is opened against a half-built
    // database.
    QVERIFY(m_c.monta());
    m_msgs = std::make_unique<tramel::ui::MessageScript>();
    // Registering the forms is what lets the class-name lookups in registeredUnderClassNames and
    // the windows' own dialogs be found.
    tramel::production::registerForms();
}

void TestJanelasTinturaria::cleanup()
{
    // The exec hook is cleared first, so a lambda that captured a finished test's locals is never
    // called by the next test.
    tramel::ui::FormRegistry::setExecHook({});
    m_msgs.reset();
    m_c.desmonta();
}

void TestJanelasTinturaria::registeredUnderClassNames()
{
    // Every class name the dye-house windows and the complementary payables windows are known by
    // must be registered; the failing name is printed.
    for (const char *c : {"TfrmProgramacao", "TfrmTingimento", "TfrmReativaProducao", "TfrmReativaRemessa",
                          "TfrmReativaPrgTinturaria", "TfrmContasPagarComplementar", "TfrmConPagComplementarMalharia",
                          "TfrmConPagComplementarTingimento"})
        QVERIFY2(tramel::ui::FormRegistry::has(QString::fromLatin1(c)), c);
}

// Every failed step returns 0 instead of failing the test, so callers check for an id above zero
// and print the collected messages to see which step went wrong.
qint64 TestJanelasTinturaria::programaPelaJanela()
{
    // Invoice 5001 comes with shipment 9001, the number the dyeing tests later type as the
    // shipment.
    m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    TfrmProgramacao f;
    f.show();
    f.Incluir();
    f.edtCliente->setText(QString::number(kCliente));
    // Each Sai* call stands for leaving its box and returns false when the code is refused.
    if (!f.SaiCliente())
        return 0;
    f.edtTinturaria->setText(QString::number(kTinturaria));
    // The panel of invoices already entered must show for this client and dye house before
    // ConfirmaNota can pick one.
    if (!f.SaiTinturaria() || !f.P_NOTAS_LANCADAS->isVisible())
        return 0;
    f.ConfirmaNota();
    f.edtTransportadora->setText(QStringLiteral("7"));
    if (!f.SaiTransportadora())
        return 0;
    f.edtEstampado->setText(QStringLiteral("N"));
    // The observation question is answered No, so the header is saved at once and atual below
    // gives its id.
    m_msgs->answer(Answer::No); // no observation: saved at once
    // An atual of 0 means the header was not saved.
    if (!f.SaiEstampado() || f.atual() == 0)
        return 0;
    // a new item was started
    if (f.Tp_operacao != QLatin1String("Insert"))
        return 0;
    // Article 1 with colour 101 and all 20 rolls: the whole note of 500 kg divided by 20 rolls is
    // 25 kg per roll, and 20 rolls give the 500,000 checked below.
    f.edtArtigo->setText(QString::number(kArtigo1));
    f.SaiArtigo();
    f.edtCodCor->setText(QStringLiteral("101"));
    f.SaiCor();
    f.edtRolos->setText(QStringLiteral("20"));
    f.SaiRolos();
    if (f.edtPeso->text() != QLatin1String("500,000"))
        return 0;
    // Yes answers the save question of the item.
    m_msgs->answer(Answer::Yes);
    if (!f.SalvarItem())
        return 0;
    // The id is taken before CancelarItem, which only drops the new item started after the save.
    const qint64 id = f.atual();
    f.CancelarItem();
    // "&Imprimir": the programming sheet in the preview, saved as PDF
    QString folha;
    QTemporaryDir pdf;
    // Each dialog the window opens is handed to this hook, which decides its outcome; here the
    // preview's text is captured and the dialog rejected.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        if (auto *p = qobject_cast<tramel::report::PreviewDialog *>(d)) {
            folha = p->document().text();
            // A sheet not in landscape empties the captured text, so the checks below fail.
            if (p->document().orientation() != QPageLayout::Landscape)
                folha.clear();
            // An empty result from savePdf is taken as a saved file; the marker appended then has
            // to end the text.
            if (p->savePdf(pdf.filePath(QStringLiteral("prg.pdf"))).isEmpty())
                folha += QStringLiteral("[pdf]");
        }
        d->reject();
    });
    f.Imprimir();
    // The hook is cleared so the dialogs of later steps are not captured.
    tramel::ui::FormRegistry::setExecHook({});
    // The last phrase checks that no balance is left on the invoice, since all 20 rolls were
    // programmed.
    if (!folha.contains(QStringLiteral("PLANILHA DE PROGRAMAÇÃO")) || !folha.contains(QStringLiteral("SEM ESTAMPA"))
        || !folha.contains(QStringLiteral(" NÃO RESTAM SALDO DESTA NOTA À PROGRAMAR ")) || !folha.endsWith(QStringLiteral("[pdf]")))
        return 0;
    // Finalizing sets the programming's status to F, which programmingWindowWalk and
    // reactivationWindow rely on.
    f.Finalizar();
    return id;
}

void TestJanelasTinturaria::programmingWindowWalk()
{
    const qint64 id = programaPelaJanela();
    // On failure the messages shown so far are joined into the failure text.
    QVERIFY2(id > 0, qPrintable(m_msgs->texts().join(" | ")));
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {id}).toString().trimmed(),
             QStringLiteral("F"));
    // The item's unit price is compared with Decimal(65, 1), the value the windows show as 6,500.
    QCOMPARE(m_c.decimal("(SELECT VL_UNIT FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ?)", {id}), Decimal(65, 1));
    // No balance is left to program: all 20 rolls of the note were used.
    QCOMPARE(m_c.valor("SELECT QT_SALDO_PROGRAMAR FROM TB_REMESSA_PRODUCAO").toInt(), 0);
    QVERIFY(m_msgs->texts().contains(textosPrg::kFinalizado));

    // the invoice is used up: a new programming of it is cancelled
    TfrmProgramacao f;
    f.show();
    f.Incluir();
    f.edtCliente->setText(QString::number(kCliente));
    QVERIFY(f.SaiCliente());
    f.edtTinturaria->setText(QString::number(kTinturaria));
    // With the only invoice used up, the dye house code is refused with kNenhumaNota.
    QVERIFY(!f.SaiTinturaria());
    QCOMPARE(m_msgs->lastText(), textosPrg::kNenhumaNota);
    // An empty Tipo shows the new programming was cancelled, not left half open.
    QVERIFY(f.Tipo.isEmpty());
}

// A code that is not found (letters included) says so and opens the search
// box; the row picked there is taken as if typed.
// The programming's observation box stops at the size of its column: a
// longer text typed is cut there instead of failing at the save.
void TestJanelasTinturaria::observationTakesNoMoreThanItsColumn()
{
    TfrmProgramacao f;
    // naTela puts the window on screen with the message script and must succeed before typing
    // starts.
    QVERIFY(tramel::test::naTela(&f, *m_msgs));
    f.P_OBSERVACAO->show();
    // The observation editor is looked up by its object name, so renaming that widget breaks this
    // test.
    auto *obs = f.findChild<QPlainTextEdit *>(QStringLiteral("OBS"));
    QVERIFY(obs);
    obs->setFocus();
    // 250 characters, 150 of a and 100 of b, are typed key by key; only the first kTamanhoObsPrg
    // of them may remain in the editor.
    const QString digitado = QString(150, u'a') + QString(100, u'b');
    QTest::keyClicks(obs, digitado);
    QCOMPARE(obs->toPlainText(), digitado.left(kTamanhoObsPrg));
}

void TestJanelasTinturaria::lookupsFallBackToSearch()
{
    m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    QStringList caixas;
    QString localiza;
    // Every search box opened is recorded by title; an empty localiza cancels the box, otherwise
    // the row matching localiza is picked and the box accepted.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        auto *box = qobject_cast<TFD_PESQUISA *>(d);
        // A failing QVERIFY here only returns from the lambda, and the failure is still recorded.
        QVERIFY(box);
        if (localiza.isEmpty()) {
            d->reject();
            return;
        }
        box->Localiza(localiza);
        d->accept();
    });
    TfrmProgramacao f;
    f.show();
    f.Incluir();
    // A code with a quote in it is not found, so the client search opens; cancelling it leaves the
    // box empty and SaiCliente false.
    f.edtCliente->setText(QStringLiteral("12'3"));
    QVERIFY(!f.SaiCliente()); // cancelled box: nothing chosen
    QVERIFY(f.edtCliente->text().isEmpty());
    // With a name to find, the picked row's code and name are written in as if typed.
    localiza = QStringLiteral("CONFECCOES BETA");
    f.edtCliente->setText(QStringLiteral("ABC"));
    QVERIFY(f.SaiCliente());
    QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES BETA"));
    QCOMPARE(f.edtCliente->text(), QString::number(kCliente2));
    f.Cancelar();

    f.Incluir();
    // A valid code opens no box, so localiza is cleared; the box list checked below has exactly
    // two client searches.
    localiza.clear();
    f.edtCliente->setText(QString::number(kCliente));
    QVERIFY(f.SaiCliente());
    localiza = QStringLiteral("TINTURARIA DOIS");
    f.edtTinturaria->setText(QStringLiteral("X1"));
    QVERIFY(f.SaiTinturaria());
    QCOMPARE(f.edtNomeTinturaria->text(), QStringLiteral("TINTURARIA DOIS"));
    QVERIFY(f.P_NOTAS_LANCADAS->isVisible());
    f.ConfirmaNota();
    // only the carriers of the client's freight table are offered
    localiza = QStringLiteral("TRANSPORTES");
    // Carrier 8 is not in the client's freight table: the search offers only the carriers there,
    // and picking TRANSPORTES writes code 7.
    f.edtTransportadora->setText(QStringLiteral("8"));
    QVERIFY(f.SaiTransportadora());
    QCOMPARE(f.edtTransportadora->text(), QStringLiteral("7"));
    f.edtEstampado->setText(QStringLiteral("N"));
    m_msgs->answer(Answer::No);
    QVERIFY(f.SaiEstampado());
    localiza = QStringLiteral("MEIA");
    f.edtArtigo->setText(QStringLiteral("9x"));
    QVERIFY(f.SaiArtigo());
    QCOMPARE(f.edtNomeArtigo->text(), QStringLiteral("MEIA MALHA"));
    localiza = QStringLiteral("AZUL");
    // Colour 1A is not found: kCorNaoEncontrada is shown, the colour search picks AZUL ROYAL, and
    // its price 6,500 fills the unit price.
    f.edtCodCor->setText(QStringLiteral("1A"));
    QVERIFY(f.SaiCor());
    QCOMPARE(f.edtDescCor->text(), QStringLiteral("AZUL ROYAL"));
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("6,500"));
    // Six boxes in this order: the two client searches, then one each for dye house, carrier,
    // article and colour.
    QCOMPARE(caixas, (QStringList{QStringLiteral("Pesquisa: Cliente"), QStringLiteral("Pesquisa: Cliente"),
                                  QStringLiteral("Pesquisa: Tinturaria"), QStringLiteral("Pesquisa: Transportadora"),
                                  QStringLiteral("Pesquisa: Artigo"), QStringLiteral("Pesquisa: Cores")}));
    QVERIFY(m_msgs->texts().contains(textosPrg::kCorNaoEncontrada));
    // rolls: letters, negatives and fractions, then more than the article has
    for (const char *rolos : {"abc", "-2", "1,5"}) {
        f.edtRolos->setText(QString::fromLatin1(rolos));
        QVERIFY2(!f.SaiRolos(), rolos);
        QCOMPARE(m_msgs->lastText(), textosPrg::kRolosInteiros);
    }
    // 21 rolls are more than the 20 of article 1 on the invoice, so the message ends with the 20
    // available.
    f.edtRolos->setText(QStringLiteral("21"));
    QVERIFY(!f.SaiRolos());
    QCOMPARE(m_msgs->lastText(), textosPrg::kSaldoArtigo + QStringLiteral("20"));
    // nothing was written by the refused codes
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_PRG").toInt(), 0);
}

void TestJanelasTinturaria::dyeingWindowWalk()
{
    // Starts from the finalized programming of invoice 5001 and shipment 9001.
    QVERIFY(programaPelaJanela() > 0);
    TfrmTingimento f;
    f.show();
    f.Incluir();
    f.edtNrNota->setText(QStringLiteral("7001"));
    f.edtTinturaria->setText(QString::number(kTinturaria));
    QVERIFY(f.SaiTinturaria());
    f.edtEmissao->setText(QStringLiteral("10/03/2024"));
    f.edtCliente->setText(QString::number(kCliente));
    QVERIFY(f.SaiCliente());
    // Values are typed with dot thousands and comma decimals.
    f.edtVlNota->setText(QStringLiteral("1.000,00"));
    // a shipment number with nothing programmed: the list of those that
    // have, and the one picked is written in
    QStringList caixas;
    // The shipment list is accepted as offered; the test expects shipment 9001 to be written in
    // from it.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        d->accept();
    });
    // 99x matches no shipment with a programming, so the list of those that have one opens.
    f.edtRemessa->setText(QStringLiteral("99x"));
    QVERIFY(!f.SaiRemessa());
    QCOMPARE(m_msgs->lastText(), textosTing::kRemessaNaoEncontrada);
    QCOMPARE(caixas, QStringList{QStringLiteral("Pesquisa: Nota Fiscal")});
    QCOMPARE(f.edtRemessa->text(), QStringLiteral("9001"));
    // The header is not saved yet: the picked shipment only fills the box.
    QCOMPARE(f.atual(), 0);
    // The hook is cleared before the shipment is left again, since no box is expected then.
    tramel::ui::FormRegistry::setExecHook({});
    // Leaving the box a second time with 9001 saves the header and starts a new item.
    QVERIFY2(f.SaiRemessa(), qPrintable(m_msgs->texts().join(" | ")));
    const qint64 id = f.atual();
    QVERIFY(id > 0);
    QCOMPARE(f.Tp_operacao, QStringLiteral("Insert"));
    // AbreProgramados lists the programmed items of the shipment: only the one of article 1 in
    // blue.
    QVERIFY(f.AbreProgramados());
    QCOMPARE(f.gridProgramados->rowCount(), 1);
    // "&Alterar Cor": the colour picked in the dye house's colour prices
    // replaces the programmed one, whose price stays; the item received
    // remembers the former colour
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *box = qobject_cast<TFD_PESQUISA *>(d);
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Pesquisa: Cores"));
        box->Localiza(QStringLiteral("VERDE"));
        d->accept();
    });
    // AlterarCor acts on the current row of the programmed list, so the row is selected first.
    f.gridProgramados->setCurrentCell(0, 0);
    m_msgs->answer(Answer::Yes);
    f.AlterarCor();
    QCOMPARE(m_msgs->lastText(), textosTing::kCorAlterada);
    // The programmed item now carries the green colour and stays open with status A.
    QCOMPARE(m_c.valor("SELECT ID_CORES FROM TB_ITEM_PRG").toLongLong(), kVerde);
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_ITEM_PRG").toString().trimmed(), QStringLiteral("A"));
    tramel::ui::FormRegistry::setExecHook({});
    // ConfirmaProgramado takes the selected row into the item; its price stays the programmed
    // 6,500.
    f.gridProgramados->setCurrentCell(0, 0);
    f.ConfirmaProgramado();
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("6,500"));
    // Text that is not a number is refused by name, before any question, and
    // nothing is written.
    const auto naoNumero = [](const char *t) {
        // Builds the exact message for a text that is not a number, with the text quoted.
        return QStringLiteral("\"%1\" não é um número válido. Use vírgula para as casas decimais (ex.: 1.234,56).")
            .arg(QLatin1String(t));
    };
    // The item count is kept to show that the refused values below write nothing.
    const int itens = m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO").toInt();
    f.edtPeso->setText(QStringLiteral("5x0"));
    m_msgs->clear();
    // 5x0 gives only the not-a-number message, before the balance is checked.
    f.SaiPeso();
    QCOMPARE(m_msgs->texts(), QStringList{naoNumero("5x0")});
    f.edtPeso->setText(QStringLiteral("520"));
    // 6.50 uses a dot for decimals and is refused at the save, with no question asked.
    f.edtVlUnit->setText(QStringLiteral("6.50"));
    m_msgs->clear();
    QVERIFY(!f.SalvarItem());
    QCOMPARE(m_msgs->texts(), QStringList{naoNumero("6.50")});
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO").toInt(), itens);
    f.edtVlUnit->setText(QStringLiteral("6,500"));
    m_msgs->clear();
    // 520 is more than the 500,000 balance: the first message says so and the second gives the
    // balance, but the weight is not refused.
    f.SaiPeso();
    QCOMPARE(m_msgs->texts().value(0), textosTing::kSaldoIndisponivel);
    QCOMPARE(m_msgs->texts().value(1), textosTing::kSaldo + QStringLiteral("500,000"));
    m_msgs->answer(Answer::Yes);
    // After the save the programmed quantity becomes the 520 received, and the item keeps the
    // former colour AZUL ROYAL in COR_ALTERADA.
    QVERIFY(f.SalvarItem());
    QCOMPARE(m_c.decimal("(SELECT QT_PRG FROM TB_ITEM_PRG)"), Decimal::fromInt(520));
    QCOMPARE(m_c.valor("SELECT COR_ALTERADA FROM TB_ITEM_TINGIMENTO").toString(), QStringLiteral("AZUL ROYAL"));
    QCOMPARE(m_c.valor("SELECT ID_CORES FROM TB_ITEM_TINGIMENTO").toLongLong(), kVerde);
    // 520 kg at 6,50 is 3380,00; minus the 1000,00 invoice value this leaves 2380 owed beyond the
    // face value.
    QCOMPARE(m_c.decimal("(SELECT VL_POR_FORA FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?)", {id}), Decimal::fromInt(2380));
    // The new item started after the save is dropped.
    f.CancelarItem();

    // "&Imprimir": the invoice mirror in the preview
    QString espelho;
    // Only the preview's text is kept; every dialog is rejected.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        if (auto *p = qobject_cast<tramel::report::PreviewDialog *>(d))
            espelho = p->document().text();
        d->reject();
    });
    f.Imprimir();
    tramel::ui::FormRegistry::setExecHook({});
    QVERIFY(espelho.contains(QStringLiteral("ESPELHO DA NOTA FISCAL  -   TINGIMENTO")));
    QVERIFY(espelho.contains(QStringLiteral("VERDE")));
    QVERIFY(espelho.contains(QStringLiteral("520,000")));

    // A return note: number 8801, 515 of quantity, value 0.
    f.IncluirNota(TipoNotaTingimento::Retorno);
    f.edtNrRetorno->setText(QStringLiteral("8801"));
    f.edtQuantRetorno->setText(QStringLiteral("515"));
    f.edtValorRetorno->setText(QStringLiteral("0"));
    // 88O1 has a letter O in place of a zero and is refused as not a whole number, with no save
    // question.
    f.edtNrRetorno->setText(QStringLiteral("88O1"));
    m_msgs->clear();
    QVERIFY(!f.SalvarNota(TipoNotaTingimento::Retorno));
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("\"88O1\" não é um número inteiro válido.")});
    f.edtNrRetorno->setText(QStringLiteral("8801"));
    m_msgs->answer(Answer::Yes);
    QVERIFY(f.SalvarNota(TipoNotaTingimento::Retorno));
    m_msgs->clear();
    // With no instalment entered, finalizing is refused with kSemPagamento.
    f.Finalizar();
    QCOMPARE(m_msgs->lastText(), textosTing::kSemPagamento);

    // "&Adicionar" opens the dyeing instalments of this invoice; F4 there
    // opens its complementary window only while something is owed beyond
    // the face value.
    QVERIFY(m_c.sql("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO, QT_PARCELAS)"
                    " VALUES (1, 'A VISTA', 1)"));
    QStringList abertas;
    // The dyeing instalment window is driven in full; any other dialog, here the complementary
    // window opened by F4, is recorded and rejected.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        if (auto *w = qobject_cast<tramel::payables::TfrmContasPagarTingimento *>(d)) {
            abertas << w->windowTitle();
            w->Abertura();
            // The plan's instalment count is set on the data module's dataset before
            // SaiQuantParcelas reads it.
            DM->cdsPlanoPagamento->edit();
            DM->cdsPlanoPagamento->fieldByName("QT_PARCELAS").setValue(1);
            QVERIFY(w->SaiQuantParcelas());
            w->SaiDtEmissao();
            w->cdsContasPagar->fieldByName("DT_VENCIMENTO").setValue(QDate(2024, 4, 10));
            w->SaiDtVencimento();
            // Yes answers the save question of the instalment.
            m_msgs->answer(Answer::Yes);
            QVERIFY(w->SaiVlParcela());
            // With nothing owed beyond the face value, F4 only shows kSemComplementar.
            QVERIFY(m_c.sql("UPDATE TB_TINGIMENTO SET VL_POR_FORA = 0 WHERE ID_TINGIMENTO = ?", {id}));
            QTest::keyClick(w, Qt::Key_F4);
            QCOMPARE(m_msgs->lastText(), tramel::payables::textosCompl::kSemComplementar);
            // With the 2380 put back, F4 opens the complementary window, which the else branch
            // records.
            QVERIFY(m_c.sql("UPDATE TB_TINGIMENTO SET VL_POR_FORA = 2380 WHERE ID_TINGIMENTO = ?", {id}));
            QTest::keyClick(w, Qt::Key_F4);
            // Accepting the instalment window returns to the dyeing window with the instalment
            // entered.
            d->done(QDialog::Accepted);
        } else {
            abertas << d->windowTitle();
            d->done(QDialog::Rejected);
        }
    });
    f.AdicionarPagamento();
    // Exactly two windows: the instalments, then the complementary one opened by the second F4.
    QCOMPARE(abertas, (QStringList{QStringLiteral("Contas a Pagar"),
                                   QStringLiteral("Contas a Pagar(Valor Complementar) - Tingimento")}));
    // One debit instalment of 1000, the invoice value, for this dyeing and dye house and shipment
    // 9001.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE ID_PRODUCAO = ? AND ORIGEM = 'TINGIMENTO'"
                       " AND TP_MOV = 'D' AND VL_PARCELA = 1000 AND ID_FORNECEDOR = ? AND NR_NF_REMESSA = 9001",
                       {id, kTinturaria}).toInt(),
             1);
    QCOMPARE(f.gridPagamentos->model()->rowCount(), 1);
    f.Finalizar();
    QCOMPARE(m_msgs->lastText(), textosTing::kFinalizado);
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?", {id}).toString().trimmed(),
             QStringLiteral("F"));
    // Finalizing clears the current record.
    QCOMPARE(f.atual(), 0);
}

void TestJanelasTinturaria::reactivationWindow()
{
    const qint64 id = programaPelaJanela();
    QVERIFY(id > 0);
    // The programming kind of the reactivation window, as its title shows.
    TfrmReativa f(TipoReativacao::Programacao);
    QCOMPARE(f.windowTitle(), QStringLiteral("REATIVAR NOTA FISCAL PROGRAMAÇÃO TINTURARIA"));
    // not found: the search box over every finalized programming follows
    QStringList caixas;
    bool escolhe = false;
    // Every box is recorded by title; escolhe decides whether it is accepted or cancelled.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        escolhe ? d->accept() : d->reject();
    });
    // A text with quotes is not found: the not-found message is shown and the search over
    // finalized programmings opens and is cancelled.
    f.edtPesquisa->setText(QStringLiteral("1' OR '1'='1"));
    QVERIFY(!f.Pesquisar());
    QVERIFY(m_msgs->texts().contains(QStringLiteral("Nota Fiscal Não Encontrada")));
    QCOMPARE(caixas, QStringList{QStringLiteral("Pesquisa: Reativar Nota")});
    // Nothing is chosen, so reactivation stays disabled.
    QVERIFY(!f.SB_REATIVAR->isEnabled());
    escolhe = true;
    // Accepting the list takes the finalized programming of invoice 5001, the only one, and
    // enables reactivation.
    QVERIFY(f.Lista());
    QCOMPARE(f.documento(), id);
    QCOMPARE(f.edtPesquisa->text(), QStringLiteral("5001"));
    QVERIFY(f.SB_REATIVAR->isEnabled());
    // Searching by the invoice number finds the same programming directly, with its one item.
    f.edtPesquisa->setText(QStringLiteral("5001"));
    QVERIFY(f.Pesquisar());
    QCOMPARE(f.documento(), id);
    QCOMPARE(f.gridItens->rowCount(), 1);
    m_msgs->answer(Answer::Yes);
    // Yes answers the confirmation; the programming returns to status A and the search box is
    // emptied.
    QVERIFY(f.Reativar());
    QCOMPARE(m_msgs->lastText(), QStringLiteral(" Nota Fiscal Reativada!"));
    QCOMPARE(m_c.valor("SELECT STATUS FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?", {id}).toString().trimmed(),
             QStringLiteral("A"));
    QVERIFY(f.edtPesquisa->text().isEmpty());
}

void TestJanelasTinturaria::complementaryWindowRun()
{
    using tramel::payables::MembroComplementar;
    // Dyeing 3 owes 100 beyond its 1000 invoice value.
    QVERIFY(m_c.sql("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, STATUS, ID_CLIENTE, DT_EMISSAO,"
                    " NR_NOTA_FISCAL, VL_NOTA, VL_POR_FORA, ID_FORN_TINT, NR_NF_TINGIMENTO)"
                    " VALUES (3, ?, 'A', ?, '2024-03-01', 4521, 1000, 100, ?, 9001)",
                    {kTinturaria, kCliente, kTinturaria}));
    // Three debit instalments of 333,33 on dyeing 3, the count QT_PARCELA states.
    for (int k = 1; k <= 3; ++k)
        QVERIFY(m_c.sql("INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                        " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, QT_PARCELA, VL_PARCELA, TP_MOV,"
                        " ORIGEM, STATUS) VALUES (?, 3, ?, 1, 1, 1, ?, ?, '2024-03-01', 3, 333.33, 'D', 'TINGIMENTO', 'A')",
                        {k, kCliente, kTinturaria, kTinturaria}));
    // The complementary window for the dyeing member, opened on dyeing 3.
    TfrmContasPagarComplementar f(MembroComplementar::Tingimento, 3);
    QCOMPARE(f.windowTitle(), QStringLiteral("Contas a Pagar(Valor Complementar) - Tingimento"));
    f.Incluir();
    // The 100 is split over the three instalments: 100 / 3 gives 33,33 twice, and the last takes
    // the remainder, 33,34, so the parts add up to 100,00; after each save the next share is
    // proposed.
    for (const char *v : {"33,33", "33,33", "33,34"}) {
        QCOMPARE(f.edtVlParcela->text(), QString::fromLatin1(v));
        m_msgs->answer(Answer::Yes);
        QVERIFY(f.Salvar());
    }
    QCOMPARE(m_msgs->lastText(), QStringLiteral("Lançamento(s) Concluido(s) com Sucesso."));
    // One F row for each of the three debit instalments.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_CONTAS_PAGAR WHERE TP_MOV = 'F'").toInt(), 3);
    QCOMPARE(f.L_SALDO->text(), QStringLiteral("R$ 0,00"));
    m_msgs->clear();
    f.Incluir();
    // With every instalment already given its part, a new inclusion is refused.
    QCOMPARE(m_msgs->lastText(), QStringLiteral("Quantidade de Parcelas Informadas Já Lançadas."));
}

using namespace tramel::test;

// A programming typed as a user does: buttons clicked, codes typed and left
// with Enter or Tab, the invoice picked by a click on its row, the weight the
// rolls give accepted with Enter.
void TestJanelasTinturaria::programmingTypedWithKeysAndClicks()
{
    // Invoice 5002 has two articles, so both invoices of the client show in the list and 5002 is
    // picked by its row.
    m_c.notaMalharia(5001, 9001, {{kArtigo1, "500.000", 20}});
    m_c.notaMalharia(5002, 9002, {{kArtigo1, "300.000", 10}, {kArtigo2, "100.000", 4}});
    QStringList caixas;
    // No box is expected in this walk: each one is recorded and cancelled, and the list must stay
    // empty at the end.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        d->reject();
    });
    TfrmProgramacao f;
    QVERIFY(naTela(&f, *m_msgs));
    // The failure text joins the focused widget and the messages shown.
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_msgs->texts().join(" | ")); };

    // Clicking the new button starts an inclusion with the focus in the client box.
    QTest::mouseClick(f.BB_NOVO, Qt::LeftButton);
    // digita types the text and presses the key given; the check fails if that is refused.
    QVERIFY2(digita(f.edtCliente, "100", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f.edtTinturaria), erros());
    QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES ALFA"));
    // Escape while the header is typed does not close the window
    QTest::keyClick(f.edtTinturaria, Qt::Key_Escape);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Favor Salve ou Cancele o Registro Para Sair")});
    QVERIFY(f.isVisible());
    QVERIFY2(focoEm(f.edtTinturaria), erros());
    m_msgs->clear();
    QTest::keyClicks(f.edtTinturaria, "20");
    QTest::keyClick(f.edtTinturaria, Qt::Key_Tab);
    // QTRY waits for the invoices panel, which shows after the dye house is left with Tab.
    QTRY_VERIFY2(f.P_NOTAS_LANCADAS->isVisible(), erros());
    QCOMPARE(f.edtNomeTinturaria->text(), QStringLiteral("TINTURARIA DOIS"));
    QCOMPARE(f.gridNotas->rowCount(), 2);
    int linha = -1;
    // The row of 5002 is found by its text, since the order of the two invoices is not relied on.
    for (int r = 0; r < f.gridNotas->rowCount(); ++r)
        if (f.gridNotas->item(r, 0)->text() == QLatin1String("5002"))
            linha = r;
    QVERIFY(linha >= 0);
    clicaLinha(f.gridNotas, linha);
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("BB_CONFIRMA_NOTA")), Qt::LeftButton);
    QVERIFY(!f.P_NOTAS_LANCADAS->isVisible());
    QCOMPARE(f.edtNrNota->text(), QStringLiteral("5002"));
    QCOMPARE(f.edtRemessa->text(), QStringLiteral("9002"));
    QVERIFY2(focoEm(f.edtTransportadora), erros());
    // a carrier out of the client's freight table: nothing is said while the
    // user is away in another window; leaving the box offers the search, and
    // with nothing picked the box keeps the focus
    QTest::keyClicks(f.edtTransportadora, "8");
    // Another window becoming active is not a leave of the box: no message and no box.
    outraJanelaAtiva(&f);
    QVERIFY2(m_msgs->texts().isEmpty() && caixas.isEmpty(), erros());
    // Tab leaves the box: the carrier search is offered and cancelled, kTransportadoraFrete is
    // shown, the box is emptied and keeps the focus.
    QTest::keyClick(f.edtTransportadora, Qt::Key_Tab);
    QCOMPARE(caixas, QStringList{QStringLiteral("Pesquisa: Transportadora")});
    QCOMPARE(m_msgs->texts(), QStringList{textosPrg::kTransportadoraFrete});
    QVERIFY2(focoEm(f.edtTransportadora), erros());
    QVERIFY(f.edtTransportadora->text().isEmpty());
    caixas.clear();
    m_msgs->clear();
    QTest::keyClicks(f.edtTransportadora, "7");
    QTest::keyClick(f.edtTransportadora, Qt::Key_Return);
    QVERIFY2(focoEm(f.edtEstampado), erros());
    QCOMPARE(f.edtNomeTransportadora->text(), QStringLiteral("TRANSPORTES RAPIDO"));
    // "n" typed: the header is checked and the observation asked for
    m_msgs->clear();
    // Yes answers the observation question, which shows the observation panel.
    m_msgs->answer(Answer::Yes);
    QTest::keyClicks(f.edtEstampado, "n");
    QTest::keyClick(f.edtEstampado, Qt::Key_Return);
    QTRY_VERIFY2(f.P_OBSERVACAO->isVisible(), erros());
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Informar Observação?")});
    QVERIFY2(focoEm(f.memoObs), erros());
    QTest::keyClicks(f.memoObs, "ENTREGAR NA SEGUNDA");
    // Confirming the observation saves the header, so atual gives the id.
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("BB_CONFIRMA_OBS")), Qt::LeftButton);
    QVERIFY2(f.atual() > 0, erros());
    const qint64 id = f.atual();
    QCOMPARE(f.Tp_operacao, QStringLiteral("Insert"));

    // First item: the weight the rolls give, accepted with Enter.
    QVERIFY2(digita(f.edtArtigo, "1", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f.edtCodCor), erros());
    QCOMPARE(f.edtNomeArtigo->text(), QStringLiteral("MEIA MALHA"));
    QTest::keyClicks(f.edtCodCor, "101");
    QTest::keyClick(f.edtCodCor, Qt::Key_Tab);
    QVERIFY2(focoEm(f.edtVlUnit), erros());
    QCOMPARE(f.edtDescCor->text(), QStringLiteral("AZUL ROYAL"));
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("6,500"));
    // Tab accepts the price shown without retyping it.
    QTest::keyClick(f.edtVlUnit, Qt::Key_Tab);
    QVERIFY2(focoEm(f.edtRolos), erros());
    // more rolls than the article has: said once, and the box keeps the focus
    m_msgs->clear();
    // Invoice 5002 has 10 rolls of article 1, so 12 are refused once, the message ending with the
    // 10.
    QTest::keyClicks(f.edtRolos, "12");
    QTest::keyClick(f.edtRolos, Qt::Key_Return);
    QTRY_COMPARE(m_msgs->texts(), QStringList{textosPrg::kSaldoArtigo + QStringLiteral("10")});
    QVERIFY2(digita(f.edtRolos, "6", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f.edtPeso), erros());
    // 300 kg over 10 rolls is 30 kg per roll; 6 rolls give 180,000.
    QCOMPARE(f.edtPeso->text(), QStringLiteral("180,000"));
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    // Enter on the weight asks the save question; QTRY waits for the row to be written.
    QTest::keyClick(f.edtPeso, Qt::Key_Return);
    QTRY_COMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ?", {id}).toInt(), 1);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Salvar este Registro?")});

    // Second item: the weight typed over the computed one, left with Tab.
    QVERIFY2(digita(f.edtArtigo, "2", Qt::Key_Tab), erros());
    QVERIFY2(digita(f.edtCodCor, "101", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f.edtVlUnit), erros());
    // Article 2 in colour 101 is priced 7,100.
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("7,100"));
    QTest::keyClick(f.edtVlUnit, Qt::Key_Return);
    QVERIFY2(digita(f.edtRolos, "4", Qt::Key_Tab), erros());
    QVERIFY2(focoEm(f.edtPeso), erros());
    // Article 2 has 100 kg over 4 rolls, 25 kg per roll; 4 rolls give 100,000.
    QCOMPARE(f.edtPeso->text(), QStringLiteral("100,000"));
    // The typed 101,5 replaces the computed weight, as the PESO of 101,5 checked below shows.
    QTest::keyClicks(f.edtPeso, "101,5");
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    QTest::keyClick(f.edtPeso, Qt::Key_Tab);
    QTRY_COMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ?", {id}).toInt(), 2);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Salvar este Registro?")});
    QCOMPARE(m_c.decimal("(SELECT PESO FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ? AND ID_ARTIGO = 2)", {id}),
             Decimal(1015, 1));
    // After the save the focus is back in the article box for a further item.
    QVERIFY2(focoEm(f.edtArtigo), erros());

    // The new item waiting is dropped with its cancel: the empty article box
    // left by the click looks nothing up.
    m_msgs->clear();
    // The cancel click leaves the empty article box, which must look nothing up and say nothing.
    QTest::mouseClick(f.BB_CANC, Qt::LeftButton);
    QVERIFY(f.Tp_operacao.isEmpty());
    QVERIFY2(m_msgs->texts().isEmpty() && caixas.isEmpty(), qPrintable(caixas.join(" | ") + " / " + m_msgs->texts().join(" | ")));

    // The second item's row clicked and altered: its rolls typed over, the
    // weight they give accepted with Enter.
    int linhaRibana = -1;
    // The altered row is found by the article name in column 1, not by its position.
    for (int r = 0; r < f.gridItens->model()->rowCount(); ++r)
        if (f.gridItens->model()->index(r, 1).data().toString() == QLatin1String("RIBANA"))
            linhaRibana = r;
    QCOMPARE(f.gridItens->model()->rowCount(), 2);
    QVERIFY(linhaRibana >= 0);
    clicaLinha(f.gridItens, linhaRibana, 1);
    QTest::mouseClick(f.BB_ALTERAR, Qt::LeftButton);
    QCOMPARE(f.Tp_operacao, QStringLiteral("Edit"));
    QCOMPARE(f.edtArtigo->text(), QString::number(kArtigo2));
    QTest::mouseClick(f.edtRolos, Qt::LeftButton);
    // Ctrl+A selects the old rolls so the 3 typed replaces them.
    QTest::keyClick(f.edtRolos, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(f.edtRolos, "3");
    QTest::keyClick(f.edtRolos, Qt::Key_Return);
    QVERIFY2(focoEm(f.edtPeso), erros());
    // 3 rolls at 25 kg give 75,000.
    QCOMPARE(f.edtPeso->text(), QStringLiteral("75,000"));
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    QTest::keyClick(f.edtPeso, Qt::Key_Return);
    // An edit asks its own confirmation, and after it no operation is pending.
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Confirma Alteração deste Registro?")});
    QVERIFY(f.Tp_operacao.isEmpty());

    // Finalized.
    m_msgs->clear();
    QTest::mouseClick(f.BB_FINALIZAR, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{textosPrg::kFinalizado});
    QCOMPARE(caixas, QStringList());
    // The header holds invoice 5002, shipment 9002, client 100, dye house 20, carrier 7, not
    // printed, finalized, with the observation typed.
    QCOMPARE(m_c.valor("SELECT NR_NOTA || '|' || NR_NOTA_REMESSA || '|' || ID_CLIENTE || '|' || ID_FOR_TINTURARIA"
                       " || '|' || ID_TRANSPORTADORA || '|' || ESTAMPADO || '|' || STATUS || '|' || OBS"
                       " FROM TB_PRG_TINTURARIA WHERE ID_PRG_TINTURARIA = ?",
                       {id})
                 .toString(),
             QStringLiteral("5002|9002|100|20|7|N|F|ENTREGAR NA SEGUNDA"));
    QStringList itens;
    for (int a : {1, 2})
        itens << m_c.valor("SELECT ID_CORES || '|' || CAST(QUANT AS INTEGER) || '|' || PESO || '|' || VL_UNIT"
                           " FROM TB_ITEM_PRG WHERE ID_PRG_TINTURARIA = ? AND ID_ARTIGO = ?",
                           {id, a})
                     .toString();
    // Both items in colour 1: article 1 with 6 rolls, 180 and 6,5; article 2 with the 3 rolls and
    // 75 of the edit and 7,1.
    QCOMPARE(itens, (QStringList{QStringLiteral("1|6|180.000|6.500"), QStringLiteral("1|3|75.000|7.100")}));
}

// A dyeing invoice typed as a user does: the header left box by box, the
// shipment picked from the search and confirmed with Enter, Space for the
// programmed list, a colour changed and a row taken with clicks and Enter,
// values typed over the ones shown, a return note on its page.
void TestJanelasTinturaria::dyeingTypedWithKeysAndClicks()
{
    QVERIFY(programaPelaJanela() > 0);
    m_msgs->clear();
    QStringList caixas;
    // Search boxes are accepted, and the colour search picks VERDE; any other dialog is cancelled.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) {
        caixas << d->windowTitle();
        auto *box = qobject_cast<TFD_PESQUISA *>(d);
        if (box && d->windowTitle() == QLatin1String("Pesquisa: Cores"))
            box->Localiza(QStringLiteral("VERDE"));
        box ? d->accept() : d->reject();
    });
    TfrmTingimento f;
    QVERIFY(naTela(&f, *m_msgs));
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_msgs->texts().join(" | ")); };

    QTest::mouseClick(f.BB_NOVO, Qt::LeftButton);
    QVERIFY2(digita(f.edtNrNota, "7001", Qt::Key_Tab), erros());
    QVERIFY2(digita(f.edtTinturaria, "20", Qt::Key_Return), erros());
    QVERIFY2(focoEm(f.edtEmissao), erros());
    QCOMPARE(f.edtNomeTinturaria->text(), QStringLiteral("TINTURARIA DOIS"));
    QTest::keyClicks(f.edtEmissao, "10/03/2024");
    QTest::keyClick(f.edtEmissao, Qt::Key_Return);
    QVERIFY2(digita(f.edtCliente, "100", Qt::Key_Return), erros());
    // the value box, "0,00", is typed over
    QVERIFY2(focoEm(f.edtVlNota), erros());
    QCOMPARE(f.edtNomeCliente->text(), QStringLiteral("CONFECCOES ALFA"));
    // The typed value replaces the 0,00 shown instead of being added to it.
    QTest::keyClicks(f.edtVlNota, "1.000,00");
    QCOMPARE(f.edtVlNota->text(), QStringLiteral("1.000,00"));
    QTest::keyClick(f.edtVlNota, Qt::Key_Return);
    QVERIFY2(focoEm(f.edtRemessa), erros());
    // a shipment with nothing programmed: the one picked in the search is
    // written in and saved when the box is left again
    QTest::keyClicks(f.edtRemessa, "99");
    QTest::keyClick(f.edtRemessa, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{textosTing::kRemessaNaoEncontrada});
    QCOMPARE(caixas, QStringList{QStringLiteral("Pesquisa: Nota Fiscal")});
    QCOMPARE(f.edtRemessa->text(), QStringLiteral("9001"));
    QVERIFY2(focoEm(f.edtRemessa), erros());
    QCOMPARE(f.atual(), 0);
    // The second Enter saves the header.
    QTest::keyClick(f.edtRemessa, Qt::Key_Return);
    QVERIFY2(f.atual() > 0, erros());
    const qint64 id = f.atual();
    // Only the not-found message was shown since the clear: saving the header asks nothing.
    QCOMPARE(m_msgs->texts().size(), 1);

    // Space in the article box lists what was programmed; the colour is
    // changed with clicks and the row taken with Enter.
    QVERIFY2(focoEm(f.edtArtigo), erros());
    // Escape closes the list back to the article box
    QTest::keyClick(f.edtArtigo, Qt::Key_Space);
    QVERIFY2(focoEm(f.gridProgramados), erros());
    QTest::keyClick(f.gridProgramados, Qt::Key_Escape);
    QVERIFY(!f.P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f.edtArtigo), erros());
    QTest::keyClick(f.edtArtigo, Qt::Key_Space);
    QVERIFY(f.P_SALDO_FIOS->isVisible());
    QVERIFY(f.edtArtigo->text().isEmpty());
    QCOMPARE(f.gridProgramados->rowCount(), 1);
    // The row is clicked on column 5, the colour column checked below.
    clicaLinha(f.gridProgramados, 0, 5);
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    QTest::mouseClick(f.BB_ALTERAR_COR, Qt::LeftButton);
    // The colour change asks its confirmation and then reports it, leaving the focus in the list.
    QCOMPARE(m_msgs->texts(), (QStringList{QStringLiteral("Confirma a Mudança de Cor ?"), textosTing::kCorAlterada}));
    QCOMPARE(f.gridProgramados->item(0, 5)->text(), QStringLiteral("VERDE"));
    QVERIFY2(focoEm(f.gridProgramados), erros());
    // Enter takes the row: the list closes and the article's code is written in.
    QTest::keyClick(f.gridProgramados, Qt::Key_Return);
    QVERIFY(!f.P_SALDO_FIOS->isVisible());
    QCOMPARE(f.edtArtigo->text(), QString::number(kArtigo1));
    // more than the balance is said, not refused; the unit price shown is
    // accepted with Enter and the item saved
    QVERIFY2(focoEm(f.edtPeso), erros());
    m_msgs->clear();
    QTest::keyClicks(f.edtPeso, "520");
    // 520 exceeds the 500,000 balance: both messages are shown, but the focus still moves on to
    // the price.
    QTest::keyClick(f.edtPeso, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), (QStringList{textosTing::kSaldoIndisponivel, textosTing::kSaldo + QStringLiteral("500,000")}));
    QVERIFY2(focoEm(f.edtVlUnit), erros());
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("6,500"));
    // 520 × 6,50 gives the 3.380,00 total.
    QCOMPARE(f.edtTotal->text(), QStringLiteral("3.380,00"));
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    // Enter on the price saves the item after its question.
    QTest::keyClick(f.edtVlUnit, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Salvar este Registro?")});
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO WHERE ID_TINGIMENTO = ?", {id}).toInt(), 1);
    // a new item waits: Escape does not close the window; left empty, the
    // focus goes to the item's cancel, which Enter presses
    QVERIFY2(focoEm(f.edtArtigo), erros());
    m_msgs->clear();
    // Escape with a new item pending is refused as in the programming window.
    QTest::keyClick(f.edtArtigo, Qt::Key_Escape);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Favor Salve ou Cancele o Registro Para Sair")});
    QVERIFY(f.isVisible());
    QVERIFY2(focoEm(f.edtArtigo), erros());
    // Tab out of the empty article box moves the focus to the item's cancel, and Enter presses it.
    QTest::keyClick(f.edtArtigo, Qt::Key_Tab);
    QVERIFY2(focoEm(f.BB_CANC), erros());
    QTest::keyClick(f.BB_CANC, Qt::Key_Return);
    QTRY_VERIFY(f.Tp_operacao.isEmpty());
    QCOMPARE(f.gridItens->model()->rowCount(), 1);
    QVERIFY(f.BB_ALTERAR->isEnabled());

    // The return note on its page, saved on leaving its value.
    QTabBar *abas = f.PageControl2->tabBar();
    // Tab 2 of the page control holds the return notes.
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(2).center());
    QCOMPARE(f.PageControl2->currentIndex(), 2);
    QTest::mouseClick(f.BB_INCLUIR_RET, Qt::LeftButton);
    QVERIFY2(digita(f.edtNrRetorno, "8801", Qt::Key_Return), erros());
    QVERIFY2(digita(f.edtQuantRetorno, "515", Qt::Key_Tab), erros());
    QVERIFY2(focoEm(f.edtValorRetorno), erros());
    QTest::keyClicks(f.edtValorRetorno, "12,50");
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    // Enter on the value saves the return note after its question; an empty Tp_Retorno shows no
    // return operation is left pending.
    QTest::keyClick(f.edtValorRetorno, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Salvar este Registro?")});
    QVERIFY(f.Tp_Retorno.isEmpty());
    QCOMPARE(f.gridRetorno->model()->rowCount(), 1);
    QVERIFY(f.BB_ALTERAR_RET->isEnabled());

    // No instalments yet: "Finalizar" says so; "&Adicionar" opens them.
    m_msgs->clear();
    // Finalizing without instalments is refused with kSemPagamento.
    QTest::mouseClick(f.BB_CONCLUIR, Qt::LeftButton);
    QCOMPARE(m_msgs->texts(), QStringList{textosTing::kSemPagamento});
    QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(1).center());
    caixas.clear();
    // The payments tab's add button opens the instalment window, cancelled by the hook.
    QTest::mouseClick(f.findChild<QPushButton *>(QStringLiteral("BB_INC_PAG")), Qt::LeftButton);
    QCOMPARE(caixas, QStringList{QStringLiteral("Contas a Pagar")});

    // The header keeps the values typed, shipment 9001, and status A, since finalizing was
    // refused.
    QCOMPARE(m_c.valor("SELECT NR_NOTA_FISCAL || '|' || ID_FOR_TINGIMENTO || '|' || ID_CLIENTE || '|' || DT_EMISSAO"
                       " || '|' || VL_NOTA || '|' || NR_NF_TINGIMENTO || '|' || STATUS"
                       " FROM TB_TINGIMENTO WHERE ID_TINGIMENTO = ?",
                       {id})
                 .toString(),
             QStringLiteral("7001|20|100|2024-03-10|1000.000|9001|A"));
    // The item has article 1 in green, the former AZUL ROYAL, 520 invoiced at 6,5.
    QCOMPARE(m_c.valor("SELECT ID_ARTIGO || '|' || ID_CORES || '|' || COR_ALTERADA || '|' || QUANT_FATURADO || '|'"
                       " || VL_UNIT FROM TB_ITEM_TINGIMENTO WHERE ID_TINGIMENTO = ?",
                       {id})
                 .toString(),
             QStringLiteral("1|%1|AZUL ROYAL|520.0000|6.500").arg(kVerde));
    // The programmed quantity followed the 520 received, as in dyeingWindowWalk.
    QCOMPARE(m_c.decimal("(SELECT QT_PRG FROM TB_ITEM_PRG)"), Decimal::fromInt(520));
    QCOMPARE(m_c.valor("SELECT NR_NOTA_RETORNO || '|' || QUANT || '|' || VALOR FROM TB_NOTA_RETORNO"
                       " WHERE ID_TINGIMENTO = ?",
                       {id})
                 .toString(),
             QStringLiteral("8801|515.000|12.500"));
}

void TestJanelasTinturaria::dyeingItemTypedByCodeIsAlwaysProgrammed()
{
    // A code typed in "Cód. Artigo" opens the programmed items of that
    // article, as Space does; an article nothing programmed is refused; an
    // item is never saved without its programmed item.
    QVERIFY(programaPelaJanela() > 0);
    m_msgs->clear();
    // Every box is cancelled, so no search can stand in for a refused code.
    tramel::ui::FormRegistry::setExecHook([&](QDialog *d) { d->reject(); });
    TfrmTingimento f;
    QVERIFY(naTela(&f, *m_msgs));
    const auto erros = [&] { return qPrintable(focado() + QStringLiteral(" | ") + m_msgs->texts().join(" | ")); };
    QTest::mouseClick(f.BB_NOVO, Qt::LeftButton);
    QVERIFY2(digita(f.edtNrNota, "7002", Qt::Key_Tab), erros());
    QVERIFY2(digita(f.edtTinturaria, "20", Qt::Key_Return), erros());
    QTest::keyClicks(f.edtEmissao, "10/03/2024");
    QTest::keyClick(f.edtEmissao, Qt::Key_Return);
    QVERIFY2(digita(f.edtCliente, "100", Qt::Key_Return), erros());
    QTest::keyClicks(f.edtVlNota, "100,00");
    QTest::keyClick(f.edtVlNota, Qt::Key_Return);
    // 9001 has a programming, so Enter saves the header directly.
    QVERIFY2(digita(f.edtRemessa, "9001", Qt::Key_Return), erros());
    QVERIFY2(f.atual() > 0, erros());
    const qint64 id = f.atual();
    QVERIFY2(focoEm(f.edtArtigo), erros());

    // an article with nothing programmed on this shipment: refused, the
    // focus stays, nothing listed
    m_msgs->clear();
    // Article 2 was not programmed on shipment 9001, only article 1.
    QTest::keyClicks(f.edtArtigo, "2");
    QTest::keyClick(f.edtArtigo, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{textosTing::kArtigoNaoProgramado});
    QVERIFY(!f.P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f.edtArtigo), erros());
    // nor is the item saved without one, however its save is reached
    f.edtPeso->setText(QStringLiteral("10"));
    f.edtVlUnit->setText(QStringLiteral("6,5"));
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    QVERIFY(!f.SalvarItem());
    QCOMPARE(m_msgs->texts(), QStringList{textosTing::kArtigoNaoProgramado});
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO WHERE ID_TINGIMENTO = ?", {id}).toInt(), 0);

    // the programmed article typed: its programmed items open, Enter takes
    // the row with its name and price
    m_msgs->clear();
    // The programmed article typed opens its programmed items as Space does.
    QVERIFY2(digita(f.edtArtigo, "1", Qt::Key_Return), erros());
    QVERIFY(f.P_SALDO_FIOS->isVisible());
    QVERIFY2(focoEm(f.gridProgramados), erros());
    QCOMPARE(f.gridProgramados->rowCount(), 1);
    QTest::keyClick(f.gridProgramados, Qt::Key_Return);
    QVERIFY(!f.P_SALDO_FIOS->isVisible());
    QVERIFY(!f.edtNomeArtigo->text().isEmpty());
    QCOMPARE(f.edtVlUnit->text(), QStringLiteral("6,500"));
    QVERIFY2(digita(f.edtPeso, "100", Qt::Key_Return), erros());
    m_msgs->clear();
    m_msgs->answer(Answer::Yes);
    QTest::keyClick(f.edtVlUnit, Qt::Key_Return);
    QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Deseja Salvar este Registro?")});
    // The join checks that the item saved is linked to its programmed item.
    QCOMPARE(m_c.valor("SELECT COUNT(*) FROM TB_ITEM_TINGIMENTO I JOIN TB_ITEM_PRG P ON P.ID_ITEM_PRG = I.ID_ITEM_PRG"
                       " WHERE I.ID_TINGIMENTO = ? AND I.ID_ARTIGO = ?",
                       {id, kArtigo1})
                 .toInt(),
             1);

    // Every page shows Portuguese titles, and the break notes' page is named.
    for (auto *g : {f.gridItens, f.gridPagamentos, f.gridRetorno, f.gridQuebra}) {
        QVERIFY(g->model()->columnCount() > 0);
        for (int c = 0; c < g->model()->columnCount(); ++c) {
            const QString titulo = g->model()->headerData(c, Qt::Horizontal).toString();
            QVERIFY2(!titulo.contains(u'_'), qPrintable(g->objectName() + QStringLiteral(": ") + titulo));
        }
    }
    // Tab 3 of the page control is the break notes' page.
    QCOMPARE(f.PageControl2->tabText(3), QStringLiteral("Nota Fiscal Quebra"));
}

// QTEST_MAIN builds the application the widgets need and runs every slot.
QTEST_MAIN(TestJanelasTinturaria)
#include "tst_janelasTinturaria.moc"
