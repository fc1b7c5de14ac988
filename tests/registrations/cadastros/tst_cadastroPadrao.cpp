// The registration pattern, through the categories form: button enabling,
// key allocation, save/cancel/delete flows and their failures, the close
// guard, Enter, grid painting and bad input.

#include "registrations/janelas/uCadCategorias.h"

#include "tests/support/AmbienteCadastro.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBText.h"

#include <QPointer>
#include <QToolButton>

#include "platform/ui/WindowPlacement.h"

using namespace tramel;
using namespace tramel::registrations;
using cadtest::botoes;

class TestCadastroPadrao : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void enablingTable_data();
    void enablingTable();
    void keysStartAtOneAndFollowTheMaximum();
    void closeGuard();
    void deleteQuestion();
    void deleteFailureKeepsTheRow();
    void saveFailureStaysInEdit();
    void enterMovesOnAndNeverSaves();
    void gridPainting();
    void badInput_data();
    void badInput();
    void registeredUnderClassName();
    void showRereadsTheDeclaredSelect();
    void opensCentredOverItsWindow();

private:
    TfrmCadCategorias *abre();
    void novaCategoria(const QString &nome);
    cadtest::Ambiente m_amb;
    // A QPointer reads null once its form is deleted. Here the parent window in
    // opensCentredOverItsWindow is a local that deletes the form when the test returns, so
    // cleanup's delete then acts on null and does nothing.
    QPointer<TfrmCadCategorias> m_form; // a test may give it a parent window
};

void TestCadastroPadrao::init()
{
    // QtTest runs init before every test slot, so each test gets new temporary config and database
    // directories. A failed setup fails that test here.
    QVERIFY(m_amb.inicia());
    // The database comes with the three fixed categories: start empty.
    QVERIFY(m_amb.executa("DELETE FROM TB_CATEGORIA"));
}

void TestCadastroPadrao::cleanup()
{
    // The form goes first because encerra deletes DM, and the form works on DM's cdsCategoria.
    delete m_form;
    m_form = nullptr;
    m_amb.encerra();
}

TfrmCadCategorias *TestCadastroPadrao::abre()
{
    // Storing the form in m_form is what lets cleanup delete it. mostra shows it and processes
    // events, which opens the form's data.
    m_form = new TfrmCadCategorias;
    cadtest::mostra(m_form);
    return m_form;
}

void TestCadastroPadrao::novaCategoria(const QString &nome)
{
    // QVERIFY inside a helper returns only from the helper, so a failed Salvar marks the test
    // failed but the caller keeps running.
    m_form->Incluir();
    cadtest::digita(m_form->DBEdit2, nome);
    QVERIFY(m_form->Salvar());
}

// Buttons N(ovo) E(ditar) G(ravar) C(ancelar) X (excluir) P(esquisar) S(air);
// the field panel is open only while editing.
void TestCadastroPadrao::enablingTable_data()
{
    // Each row gives the rows loaded beforehand, the comma-separated actions, the letters botoes
    // must return, and whether the field panel PCUPOM is enabled.
    QTest::addColumn<int>("linhas");
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("esperado");
    QTest::addColumn<bool>("painel");
    // With no current row Editar and Excluir stay off, leaving only Novo, Pesquisar and Sair:
    // "N----PS".
    QTest::newRow("empty table, browse") << 0 << "" << "N----PS" << false;
    QTest::newRow("empty table, Incluir") << 0 << "Incluir" << "--GC---" << true;
    QTest::newRow("empty table, Incluir then Cancelar") << 0 << "Incluir,Cancelar" << "N----PS" << false;
    QTest::newRow("one row, browse") << 1 << "" << "NE--XPS" << false;
    QTest::newRow("one row, Alterar") << 1 << "Alterar" << "--GC---" << true;
    QTest::newRow("one row, Alterar then Salvar") << 1 << "Alterar,Salvar" << "NE--XPS" << false;
}

void TestCadastroPadrao::enablingTable()
{
    QFETCH(int, linhas);
    QFETCH(QString, acao);
    QFETCH(QString, esperado);
    QFETCH(bool, painel);
    // The rows are written through the second connection before the form opens, so showing the
    // form reads them. With linhas = 1 this inserts (1, 'CAT 1').
    for (int i = 1; i <= linhas; ++i)
        QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (?, ?)", {i, QStringLiteral("CAT %1").arg(i)}));
    abre();
    // SkipEmptyParts turns the empty action string into no actions, so those rows check the plain
    // browse state.
    for (const QString &a : acao.split(u',', Qt::SkipEmptyParts)) {
        if (a == "Incluir") m_form->Incluir();
        if (a == "Alterar") m_form->Alterar();
        if (a == "Cancelar") m_form->Cancelar();
        if (a == "Salvar") QVERIFY(m_form->Salvar());
    }
    QCOMPARE(botoes(m_form), esperado);
    QCOMPARE(m_form->PCUPOM->isEnabled(), painel);
    // The key box must never take typing, in any state: it is either disabled or read-only.
    QVERIFY(!m_form->DBEdit1->isEnabled() || m_form->DBEdit1->isReadOnly());
}

void TestCadastroPadrao::keysStartAtOneAndFollowTheMaximum()
{
    abre();
    novaCategoria("MALHARIA");
    // On an empty table the first key is 1.
    QCOMPARE(m_amb.valor("SELECT ID_CATEGORIA FROM TB_CATEGORIA WHERE NOME_CATEGORIA = 'MALHARIA'").toInt(), 1);
    QCOMPARE(m_form->txtCodigo->text(), QStringLiteral("1"));
    // The form's Tipo still holds "Insert" after the save has finished.
    QCOMPARE(m_form->Tipo, QStringLiteral("Insert"));
    // Another seat saves key 7 meanwhile: the next key is read at save time.
    QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (7, 'OUTRA')"));
    novaCategoria("TINTURARIA");
    // Key 7 was written by the other connection after the first save, so the key is the maximum
    // plus one (7 + 1 = 8), not 2.
    QCOMPARE(m_amb.valor("SELECT ID_CATEGORIA FROM TB_CATEGORIA WHERE NOME_CATEGORIA = 'TINTURARIA'").toInt(), 8);
    QCOMPARE(botoes(m_form), QStringLiteral("NE--XPS"));
}

void TestCadastroPadrao::closeGuard()
{
    // MessageScript records each message the form raises, for lastText, texts and records to read
    // back.
    ui::MessageScript ms;
    abre();
    m_form->Incluir();
    cadtest::digita(m_form->DBEdit2, "PENDENTE");
    // close() returns false when the close event is ignored, so the pending insert keeps the
    // window open and the typed name stays in the dataset.
    QVERIFY(!m_form->close());
    QVERIFY(m_form->isVisible());
    QCOMPARE(ms.lastText(), textos::kSalveOuCancele);
    QCOMPARE(DM->cdsCategoria->fieldByName("NOME_CATEGORIA").asString(), QStringLiteral("PENDENTE"));
    // Esc and the title panel's button go through the same guard.
    ms.clear();
    QTest::keyClick(m_form, Qt::Key_Escape);
    m_form->btnFechar->click();
    // Esc and btnFechar each raise the same message once, so two entries are expected.
    QCOMPARE(ms.texts(), QStringList({textos::kSalveOuCancele, textos::kSalveOuCancele}));
    QVERIFY(m_form->isVisible());
    m_form->Cancelar();
    // After Cancelar nothing is pending, so the close goes through, and the count of 0 shows the
    // insert never reached the table.
    QVERIFY(m_form->close());
    QVERIFY(!m_form->isVisible());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CATEGORIA").toInt(), 0);
}

void TestCadastroPadrao::deleteQuestion()
{
    abre();
    novaCategoria("FIOS");
    {
        ui::MessageScript ms;
        // Answering No gives two messages: the question, then the notice that the group was not
        // deleted.
        ms.answer(ui::Answer::No);
        m_form->Excluir();
        QCOMPARE(ms.records().size(), 2);
        QCOMPARE(ms.records().at(0).text, QStringLiteral("Deseja Excluir Este Grupo ?"));
        QCOMPARE(ms.records().at(0).caption, QStringLiteral("Confirmação"));
        QCOMPARE(ms.records().at(1).text, QStringLiteral("Grupo Não Excluído"));
    }
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CATEGORIA").toInt(), 1);
    QCOMPARE(DM->cdsCategoria->recordCount(), 1);
    {
        ui::MessageScript ms;
        ms.answer(ui::Answer::Yes);
        m_form->Excluir();
        // With Yes the question is the only message, with no success notice after it.
        QCOMPARE(ms.texts(), QStringList({QStringLiteral("Deseja Excluir Este Grupo ?")}));
    }
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CATEGORIA").toInt(), 0);
    // Deleting the only row empties the table, so the bar returns to the empty-table browse
    // letters.
    QCOMPARE(botoes(m_form), QStringLiteral("N----PS"));
}

void TestCadastroPadrao::deleteFailureKeepsTheRow()
{
    abre();
    novaCategoria("FIOS");
    // Another seat renames it: the delete finds no row with the values read.
    QVERIFY(m_amb.executa("UPDATE TB_CATEGORIA SET NOME_CATEGORIA = 'OUTRO NOME'"));
    ui::MessageScript ms;
    ms.answer(ui::Answer::Yes);
    m_form->Excluir();
    QCOMPARE(ms.lastText(), textos::kFalhaExcluir);
    QCOMPARE(DM->cdsCategoria->recordCount(), 1);
    // The failed delete leaves no pending change behind in the client dataset.
    QCOMPARE(DM->cdsCategoria->changeCount(), 0);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CATEGORIA").toInt(), 1);
}

void TestCadastroPadrao::saveFailureStaysInEdit()
{
    abre();
    novaCategoria("FIOS");
    // The other connection's rename means the edited row no longer holds the values the form read,
    // so the save below fails.
    QVERIFY(m_amb.executa("UPDATE TB_CATEGORIA SET NOME_CATEGORIA = 'OUTRA SEAT'"));
    ui::MessageScript ms;
    m_form->Alterar();
    cadtest::digita(m_form->DBEdit2, "MINHA");
    QVERIFY(!m_form->Salvar());
    QCOMPARE(ms.lastText(), textos::kFalhaGravar);
    // After a failed save the dataset stays in edit, and only Gravar and Cancelar are on.
    QVERIFY(m_form->editando());
    QCOMPARE(botoes(m_form), QStringLiteral("--GC---"));
    m_form->Cancelar();
    QCOMPARE(botoes(m_form), QStringLiteral("NE--XPS"));
    // Reopening the dataset rereads the table: the other connection's name is kept and "MINHA" was
    // discarded.
    DM->cdsCategoria->close();
    DM->cdsCategoria->open();
    QCOMPARE(DM->cdsCategoria->fieldByName("NOME_CATEGORIA").asString(), QStringLiteral("OUTRA SEAT"));
}

void TestCadastroPadrao::enterMovesOnAndNeverSaves()
{
    abre();
    m_form->activateWindow();
    // Focus only moves inside an active window, so the test waits for activation before checking
    // hasFocus.
    QVERIFY(QTest::qWaitForWindowActive(m_form));
    m_form->Incluir();
    cadtest::digita(m_form->DBEdit2, "X");
    QVERIFY(m_form->DBEdit2->hasFocus());
    // Return moves focus out of the box, but the record stays in edit and no row is written.
    QTest::keyClick(m_form->DBEdit2, Qt::Key_Return);
    QVERIFY(!m_form->DBEdit2->hasFocus());
    QVERIFY(m_form->editando());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CATEGORIA").toInt(), 0);
}

void TestCadastroPadrao::gridPainting()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (1, 'A')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (2, 'B')"));
    abre();
    // last() makes the second row current. That row must be painted with the expected background
    // in bold, and a cell of the other row in plain black.
    DM->cdsCategoria->last();
    const auto sel = m_form->grid->cellStyle(1, 0);
    QCOMPARE(sel.background, QColor(199, 218, 240));
    QVERIFY(sel.bold);
    const auto other = m_form->grid->cellStyle(0, 1);
    QVERIFY(!other.bold);
    QCOMPARE(other.foreground, QColor(Qt::black));
}

// Typed into the name box (40 characters) and saved: what reaches the table.
void TestCadastroPadrao::badInput_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("gravado");
    // The box keeps 40 of the 300 characters and uppercases them, so the table receives 40 'A's.
    QTest::newRow("300 characters are cut") << QString(300, u'a') << QString(40, u'A');
    // The text is stored intact in uppercase, and TB_CATEGORIA still exists for the select that
    // reads it back.
    QTest::newRow("quotes and semicolons") << "d'agua; DROP TABLE TB_CATEGORIA; --" << "D'AGUA; DROP TABLE TB_CATEGORIA; --";
}

void TestCadastroPadrao::badInput()
{
    QFETCH(QString, digitado);
    QFETCH(QString, gravado);
    ui::MessageScript ms;
    abre();
    m_form->Incluir();
    cadtest::digita(m_form->DBEdit2, digitado);
    QVERIFY(m_form->Salvar());
    // Neither input raises any message.
    QVERIFY(ms.records().isEmpty());
    QCOMPARE(m_amb.valor("SELECT NOME_CATEGORIA FROM TB_CATEGORIA WHERE ID_CATEGORIA = 1").toString(), gravado);
}

void TestCadastroPadrao::registeredUnderClassName()
{
    // The hook replaces the modal run, so open returns at once. While the dialog is up, the global
    // frmCadCategorias must point to it.
    registrations::registerCadastros();
    bool aberto = false;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        aberto = qobject_cast<TfrmCadCategorias *>(d) != nullptr && frmCadCategorias == d;
        d->reject();
    });
    QVERIFY(ui::FormRegistry::open(QStringLiteral("TfrmCadCategorias")));
    QVERIFY(aberto);
    // After the dialog closes, the global is reset to null.
    QVERIFY(frmCadCategorias == nullptr);
}

// A search leaves the dataset on its own select; opening the form lists all rows again.
void TestCadastroPadrao::showRereadsTheDeclaredSelect()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (1, 'A')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_CATEGORIA VALUES (2, 'B')"));
    DM->cdsCategoria->close();
    // This select would return only key 2. Opening the form must put back its declared select, so
    // both rows are listed.
    DM->cdsCategoria->setCommandText("SELECT C.ID_CATEGORIA, C.NOME_CATEGORIA FROM TB_CATEGORIA C WHERE C.ID_CATEGORIA = 2");
    abre();
    QCOMPARE(DM->cdsCategoria->recordCount(), 2);
}

// A registration window opens centred over the window that opened it, its
// frame inside the work area.
void TestCadastroPadrao::opensCentredOverItsWindow()
{
    QWidget principal;
    const QRect area = ui::workArea(&principal);
    // The main window covers the work area minus 30 px on the left, so its centre lies 15 px right
    // of the area's centre. The form must follow that centre within 2 px, be narrower than area
    // width - 30, and fit inside the area.
    principal.setGeometry(area.adjusted(30, 0, 0, 0));
    principal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&principal));
    m_form = new TfrmCadCategorias(&principal);
    cadtest::mostra(m_form);
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QVERIFY(area.contains(m_form->frameGeometry()));
    const QPoint desvio = m_form->frameGeometry().center() - principal.frameGeometry().center();
    QVERIFY(m_form->frameGeometry().width() < area.width() - 30);
    QVERIFY2(qAbs(desvio.x()) <= 2, qPrintable(QString::number(desvio.x())));
    QVERIFY(m_form->height() <= area.height());
}

QTEST_MAIN(TestCadastroPadrao)
#include "tst_cadastroPadrao.moc"
