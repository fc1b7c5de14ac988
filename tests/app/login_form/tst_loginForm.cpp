// Operator registration TfrmLogin: blank name, level 4 and CAIXA, password
// confirmation, hashes that the login accepts, the store lookup, and the
// menu item that opens it.

#include <QAction>
#include <QRadioButton>

#include "app/janelas/uLogin.h"
#include "app/janelas/uMenu.h"
#include "data/uFuncoes.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBRadioGroup.h"
#include "tests/support/AmbienteCadastro.h"

using namespace tramel;
using namespace tramel::registrations;

// init gives each test a fresh environment. abre creates and shows a form, and novo starts a new
// record and fills it in. cleanup deletes the form before closing the environment.
class TestLoginForm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void blankNameDiscardsSilently();
    void levelSetsCaixa_data();
    void levelSetsCaixa();
    void passwordsMustMatch();
    void levelIsRequired();
    void editingNeedsThePasswordAgain();
    void savedOperatorCanLogIn();
    void storeLookup();
    void opensFromTheMenu();

private:
    void abre();
    void novo(const QString &nome, const QString &senha, const QString &confirma, int nivel = 0);
    int contaUsuarios() { return m_amb.valor("SELECT COUNT(*) FROM TB_USUARIO").toInt(); }
    cadtest::Ambiente m_amb;
    TfrmLogin *m_form = nullptr;
};

void TestLoginForm::init()
{
    QVERIFY(m_amb.inicia());
}

void TestLoginForm::cleanup()
{
    // Deleting nullptr does nothing, so this is also fine for tests that never call abre.
    delete m_form;
    m_form = nullptr;
    m_amb.encerra();
}

void TestLoginForm::abre()
{
    m_form = new TfrmLogin;
    cadtest::mostra(m_form);
}

void TestLoginForm::novo(const QString &nome, const QString &senha, const QString &confirma, int nivel)
{
    m_form->Incluir();
    cadtest::digita(m_form->DBE_USUARIO, nome);
    cadtest::digita(m_form->DBE_SENHA, senha);
    cadtest::digita(m_form->ME_SENHA, confirma);
    // Each radio button's caption is looked up in items(), and the button is clicked when values()
    // at that index equals nivel. A caption missing from items() gives index -1, whose default
    // QVariant converts to 0, so that button would match level 0.
    const auto botoes = m_form->RG_NIVEL->findChildren<QRadioButton *>();
    for (QRadioButton *b : botoes)
        if (m_form->RG_NIVEL->values().value(m_form->RG_NIVEL->items().indexOf(b->text())).toInt() == nivel)
            b->click();
}

void TestLoginForm::blankNameDiscardsSilently()
{
    abre();
    const int antes = contaUsuarios();
    ui::MessageScript ms;
    novo(QString(), "X", "X");
    // A blank name is refused with no message, leaves edit mode, and leaves no pending change or
    // new row.
    QVERIFY(!m_form->Salvar());
    QVERIFY(ms.records().isEmpty());
    QVERIFY(!m_form->editando());
    QCOMPARE(DM->cdsUsuario->changeCount(), 0);
    QCOMPARE(contaUsuarios(), antes);
}

void TestLoginForm::levelSetsCaixa_data()
{
    QTest::addColumn<int>("nivel");
    QTest::addColumn<QString>("caixa");
    // Only level 4 should store CAIXA "S"; levels 2 and 0 store "N".
    QTest::newRow("till operator") << 4 << "S";
    QTest::newRow("sales") << 2 << "N";
    QTest::newRow("administrator") << 0 << "N";
}

void TestLoginForm::levelSetsCaixa()
{
    QFETCH(int, nivel);
    QFETCH(QString, caixa);
    abre();
    novo("CAIXA1", "SENHA", "SENHA", nivel);
    QVERIFY(m_form->Salvar());
    QCOMPARE(m_amb.valor("SELECT NIVEL FROM TB_USUARIO WHERE NOME_USUARIO = 'CAIXA1'").toInt(), nivel);
    QCOMPARE(m_amb.valor("SELECT CAIXA FROM TB_USUARIO WHERE NOME_USUARIO = 'CAIXA1'").toString(), caixa);
    // Changing the level again rewrites the flag.
    m_form->Alterar();
    // The password is typed again because an edit that omits it is refused (see
    // editingNeedsThePasswordAgain).
    cadtest::digita(m_form->DBE_SENHA, "SENHA");
    cadtest::digita(m_form->ME_SENHA, "SENHA");
    // Flips to the other kind of level: 4 becomes 1, anything else becomes 4. For example, nivel 2
    // becomes 4, and CAIXA is then expected to be "S".
    DM->cdsUsuario->fieldByName("NIVEL").setValue(nivel == 4 ? 1 : 4);
    QVERIFY(m_form->Salvar());
    QCOMPARE(m_amb.valor("SELECT CAIXA FROM TB_USUARIO WHERE NOME_USUARIO = 'CAIXA1'").toString(),
             QString(nivel == 4 ? "N" : "S"));
}

void TestLoginForm::passwordsMustMatch()
{
    abre();
    const int antes = contaUsuarios();
    ui::MessageScript ms;
    novo("MARIA", "ABC", "ABD");
    QVERIFY(!m_form->Salvar());
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Senha não confere.")}));
    // A mismatch keeps the record in edit mode, so fixing only the confirmation and saving again
    // adds the row.
    QVERIFY(m_form->editando());
    QCOMPARE(contaUsuarios(), antes);
    cadtest::digita(m_form->ME_SENHA, "ABC");
    QVERIFY(m_form->Salvar());
    QCOMPARE(contaUsuarios(), antes + 1);
}

void TestLoginForm::levelIsRequired()
{
    abre();
    const int antes = contaUsuarios();
    ui::MessageScript ms;
    // No radio value equals -1, so no button is clicked and the level stays unset.
    novo("SEMNIVEL", "ABC", "ABC", -1);   // no level chosen
    QCOMPARE(m_form->RG_NIVEL->itemIndex(), -1);   // nothing shown as chosen
    QVERIFY(!m_form->Salvar());
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Favor Informar o Nível de Acesso.")}));
    QCOMPARE(contaUsuarios(), antes);
    // Setting the field directly moves the radio group; for level 2 the shown index is also 2.
    DM->cdsUsuario->fieldByName("NIVEL").setValue(2);
    QCOMPARE(m_form->RG_NIVEL->itemIndex(), 2);
    cadtest::digita(m_form->DBE_SENHA, "ABC");
    cadtest::digita(m_form->ME_SENHA, "ABC");
    QVERIFY(m_form->Salvar());
    QCOMPARE(m_amb.valor("SELECT NIVEL FROM TB_USUARIO WHERE NOME_USUARIO = 'SEMNIVEL'").toInt(), 2);
}

void TestLoginForm::editingNeedsThePasswordAgain()
{
    abre();
    novo("JOSE", "ABC", "ABC");
    QVERIFY(m_form->Salvar());
    const QString hash = m_amb.valor("SELECT SENHA FROM TB_USUARIO WHERE NOME_USUARIO = 'JOSE'").toString();
    ui::MessageScript ms;
    m_form->Alterar();
    // After Alterar, the password box is empty and no line edit on the form shows the stored hash.
    QVERIFY(m_form->DBE_SENHA->text().isEmpty());
    QVERIFY(!m_form->findChildren<QLineEdit *>().contains(nullptr));
    for (QLineEdit *e : m_form->findChildren<QLineEdit *>())
        QVERIFY2(e->text() != hash, qPrintable(e->objectName()));
    // Saving without retyping is refused with the mismatch message, and cancelling leaves the
    // stored hash unchanged.
    QVERIFY(!m_form->Salvar());
    QCOMPARE(ms.lastText(), QStringLiteral("Senha não confere."));
    m_form->Cancelar();
    QCOMPARE(m_amb.valor("SELECT SENHA FROM TB_USUARIO WHERE NOME_USUARIO = 'JOSE'").toString(), hash);
}

void TestLoginForm::savedOperatorCanLogIn()
{
    abre();
    // Typed in lower case, the boxes force upper case.
    novo("ana", "segredo", "segredo");
    QVERIFY(m_form->Salvar());
    const QString guardada = m_amb.valor("SELECT SENHA FROM TB_USUARIO WHERE NOME_USUARIO = 'ANA'").toString();
    QVERIFY(!guardada.isEmpty());
    // The stored value never contains the plain password. The check is case-sensitive: the
    // upper-cased form that was actually saved matches, but the lower-case text as typed does not.
    QVERIFY(!guardada.contains("SEGREDO"));
    QVERIFY(senha::confere("SEGREDO", guardada));
    QVERIFY(!senha::confere("segredo", guardada));
}

void TestLoginForm::storeLookup()
{
    abre();
    m_form->Incluir();
    {
        ui::MessageScript ms;
        cadtest::digita(m_form->DBE_LOJA, "99");
        QVERIFY(!m_form->SaiCampo(m_form->DBE_LOJA));
        QCOMPARE(ms.records().size(), 1);
        const QStringList linhas = ms.lastText().split('\n');
        // Expected message layout: the banner, a line of 37 spaces, the text padded to 37 columns,
        // and another line of 37 spaces.
        QCOMPARE(linhas, QStringList({textos::kBannerAtencao, QString(37, ' '),
                                      "   Loja não Encontrada               ", QString(37, ' ')}));
        // After a failed lookup the store field stays null, and SaiCampo returns false to keep the
        // cursor in the box.
        QVERIFY(DM->cdsUsuario->fieldByName("ID_LOJA").isNull());
    }
    cadtest::digita(m_form->DBE_LOJA, "1");
    QVERIFY(m_form->SaiCampo(m_form->DBE_LOJA));
    QCOMPARE(DM->cdsUsuario->fieldByName("ID_LOJA").asInteger(), 1);
    QCOMPARE(DM->cdsUsuario->fieldByName("R_SOCIAL").asString(), QString(test::kTestStore));
    QCOMPARE(m_form->DBE_NOME_LOJA->text(), QString(test::kTestStore));
}

void TestLoginForm::opensFromTheMenu()
{
    TfrmMenu menu;
    bool aberto = false;
    // The hook records whether the dialog is a TfrmLogin with the expected title, then rejects it
    // so the test does not block on a modal window.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        aberto = qobject_cast<TfrmLogin *>(d) != nullptr && d->windowTitle() == "Cadastro de Usuários";
        d->reject();
    });
    QAction *item = menu.item("&Cadastros/Usuários");
    QVERIFY(item);
    item->trigger();
    QVERIFY(aberto);
    // Once the dialog has closed, the global form pointer is null again.
    QVERIFY(frmLogin == nullptr);
}

QTEST_MAIN(TestLoginForm)
#include "tst_loginForm.moc"
