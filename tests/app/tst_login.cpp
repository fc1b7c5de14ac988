/*
 * Tests login, access levels and the main menu against a fresh database in a temporary folder,
 * with PAF_ECF.INI pointing at it. init builds the database, writes the config, resets the static
 * attempt counter and creates DM and frmMenu, in that order, because the menu needs a connected
 * DM. Dialogs are not run modally. FormRegistry's exec hook receives each dialog, and the test
 * drives it by typing keys, calling Acessar or rejecting it; NovoAcesso then goes on with the
 * outcome. MessageScript answers the message boxes and records their texts, captions and icons.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppControl.h"
#include "platform/config/Settings.h"
#include "app/janelas/uLogin.h"
#include "app/janelas/uMenu.h"
#include "app/janelas/uSenha.h"
#include "data/uDM.h"
#include "data/uFuncoes.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBRadioGroup.h"
#include "tests/support/TestDb.h"

using namespace tramel;

// One login typed into the dialog: name and password, or a close request.
struct Tentativa {
    QString nome, senha;
    // When true, the attempt rejects the dialog, standing for a close request, instead of typing.
    bool fechar = false;
};

class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstOperatorIsRegisteredAsAdministrator();
    void loginRules();
    void attemptsCountAcrossSwitches();
    void menusFollowLevels();
    void noLevelGrantsNothing();
    void leavingThePasswordLogsIn();
    void masterAndStoreCaption();
    void closingWithoutName();
    void passwordCapitalsAreSaid();
    void cancellingTheFirstAdministratorAsks();
    void levelReachedByTab();
    void routines();

private:
    // Stores the password through senha::gera, so the row holds what the login compares against. A
    // null loja leaves ID_LOJA empty, as a master user has.
    void addUser(int id, const QString &nome, const QString &senha, int nivel, QVariant loja = QVariant());
    // Runs NovoAcesso answering the login dialog with the given attempts.
    void login(const QList<Tentativa> &tentativas);
    // Checks the menu's action, which is what the level rules hide or show; the title must name an
    // existing menu.
    bool menuVisible(const QString &title) { return frmMenu->menu(title)->menuAction()->isVisible(); }

    QTemporaryDir *m_dir = nullptr;
    // The database lives in its own folder, apart from the config folder.
    QTemporaryDir *m_dbdir = nullptr;
    int m_ended = 0;
};

void TestLogin::init()
{
    m_dir = new QTemporaryDir;
    m_dbdir = new QTemporaryDir;
    config::setConfigDir(m_dir->path());
    const db::ConnectionParams p = test::freshDatabase(*m_dbdir);
    QFile f(QDir(m_dir->path()).filePath("PAF_ECF.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("[SERVIDOR]\r\nDADOS=" + p.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
    f.close();
    m_ended = 0;
    app::setEncerrarHandler([this] { ++m_ended; });
    // The counter is static and outlives dialogs and tests; resetting it keeps one test's failures
    // out of the next.
    TfrmSenha::NrTentativas = 0;
    DM = new TDM;
    // DataModuleCreate opens the connection from the INI written just above, so the file must
    // exist first.
    QVERIFY(DM->DataModuleCreate());
    frmMenu = new TfrmMenu;
}

void TestLogin::cleanup()
{
    // The hooks capture the test's locals by reference, so they are cleared before those locals
    // are gone.
    ui::FormRegistry::setExecHook({});
    delete frmMenu;
    delete DM;
    app::setEncerrarHandler({});
    config::setConfigDir(QString());
    delete m_dbdir;
    delete m_dir;
}

void TestLogin::addUser(int id, const QString &nome, const QString &senha, int nivel, QVariant loja)
{
    QVERIFY(test::exec(DM->conexao(), "INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO, SENHA, NIVEL, CAIXA) VALUES (?, ?, ?, ?, ?, 'N')",
                       {id, loja, nome, senha::gera(senha), nivel}));
}

void TestLogin::login(const QList<Tentativa> &tentativas)
{
    // The hook runs in place of the dialog's modal exec. It feeds the attempts in order and stops
    // once the dialog has accepted a login or ended the program; any attempts left over are not
    // used.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmSenha *>(d);
        QVERIFY(dlg);
        for (const Tentativa &t : tentativas) {
            if (dlg->result() == QDialog::Accepted || dlg->encerrou())
                break;
            // continue rather than break: after a close answered "No" the dialog stays, and the
            // next attempt is still fed.
            if (t.fechar) {
                dlg->reject();
                continue;
            }
            auto *nome = dlg->findChild<QLineEdit *>("valorNome");
            nome->clear();
            QTest::keyClicks(nome, t.nome);
            auto *pw = dlg->findChild<QLineEdit *>("ValorSenha");
            pw->clear();
            QTest::keyClicks(pw, t.senha);
            dlg->Acessar();
        }
    });
    frmMenu->NovoAcesso();
}

// With no operators yet, NovoAcesso first shows the first-administrator dialog and then the login,
// so step reaches 2. The password is typed in small letters at creation and in capitals at login,
// which proves it is stored in capitals; the quote checks that it travels as a parameter.
void TestLogin::firstOperatorIsRegisteredAsAdministrator()
{
    ui::MessageScript script;
    int step = 0;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        ++step;
        if (auto *p = qobject_cast<TfrmPrimeiroUsuario *>(d)) {
            QTest::keyClicks(p->edtNome, "admin");
            QTest::keyClicks(p->edtSenha, "s3cr'et");
            QTest::keyClicks(p->edtConfirma, "s3cr'et");
            QVERIFY(p->Gravar());
            p->accept();
        } else if (auto *s = qobject_cast<TfrmSenha *>(d)) {
            QTest::keyClicks(s->findChild<QLineEdit *>("valorNome"), "admin");
            QTest::keyClicks(s->findChild<QLineEdit *>("ValorSenha"), "S3CR'ET");
            QVERIFY(s->Acessar());
        }
    });
    frmMenu->NovoAcesso();
    QCOMPARE(step, 2);
    QVERIFY(frmMenu->bSenha);
    QCOMPARE(frmMenu->recInformacoes.nm_Usuario, QString("ADMIN"));
    QCOMPARE(frmMenu->recInformacoes.Nivel, 0);
    QCOMPARE(test::scalar(DM->conexao(), "SELECT NIVEL FROM TB_USUARIO WHERE NOME_USUARIO = 'ADMIN'").toInt(), 0);
    // The stored password is a salted hash, never the text.
    const QString stored = test::scalar(DM->conexao(), "SELECT SENHA FROM TB_USUARIO").toString();
    // A salted hash with a PBKDF2 prefix; the capitalised text must not appear anywhere in it.
    QVERIFY(stored.startsWith("PBKDF2$"));
    QVERIFY(!stored.contains("S3CR"));
}

void TestLogin::loginRules()
{
    addUser(1, "MARIA", "ABC", 1);
    ui::MessageScript script;
    // Name typed in lower case is found; password in lower case is refused.
    login({{"maria", "abc"}, {"maria", "ABC"}});
    QCOMPARE(script.texts(), QStringList{"Senha inválida, tente novamente."});
    QCOMPARE(script.records().at(0).caption, QString("Atenção"));
    QCOMPARE(script.records().at(0).icon, ui::Icon::Warning);
    QVERIFY(frmMenu->bSenha);
    QCOMPARE(frmMenu->recInformacoes.nm_Usuario, QString("MARIA"));
    QCOMPARE(frmMenu->recInformacoes.id_Usuario, 1);
    // Unknown name, empty name, and names that could be SQL never reach it as text.
    script.clear();
    login({{"JOSE", "X"}});
    QCOMPARE(script.lastText(), QString("Usuário não cadastrado/autorizado."));
    // Resetting lets the next two failures run without the earlier ones reaching the attempt
    // limit.
    TfrmSenha::NrTentativas = 0;
    script.clear();
    // An empty name gets its own message. The SQL-looking name, with a 500-character password, is
    // simply not found.
    login({{"", ""}, {"' OR 1=1 --", QString(500, 'x')}});
    QCOMPARE(script.texts(), QStringList({"É necessário informar um usuário.", "Usuário não cadastrado/autorizado."}));
}

void TestLogin::attemptsCountAcrossSwitches()
{
    addUser(1, "ANA", "SENHA", 1);
    ui::MessageScript script;
    // Two failures, then a success that does not clear the counter.
    login({{"ANA", "X"}, {"ANA", "Y"}, {"ANA", "SENHA"}});
    QVERIFY(frmMenu->bSenha);
    QCOMPARE(m_ended, 0);
    // F5: the counter was not reset, one more failure ends the program.
    login({{"ANA", "Z"}});
    QCOMPARE(script.lastText(), QString("Número de tentativas ultrapassadas"));
    QCOMPARE(m_ended, 1);
    QVERIFY(!frmMenu->bSenha);
}

// Levels: 2 for sales, 1 for advanced, 0 for administrator. Before any login Cadastros shows and
// Estoque is hidden. Estoque, Vendas, Caixa Diario, Empresa and Mesas stay hidden at every level
// tried.
void TestLogin::menusFollowLevels()
{
    addUser(1, "VENDAS", "A", 2);
    addUser(2, "AVANCADO", "A", 1);
    addUser(3, "ADMIN", "A", 0);
    QVERIFY(menuVisible("&Cadastros"));
    QVERIFY(!menuVisible("&Estoque"));
    ui::MessageScript script;
    login({{"VENDAS", "A"}});
    for (const char *m : {"&Cadastros", "&Estoque", "&Vendas", "&Relatorios", "Caixa Diario", "Configurações"})
        QVERIFY2(!menuVisible(m), m);
    QVERIFY(menuVisible("Produção"));
    login({{"AVANCADO", "A"}});   // level 1 changes nothing: still hidden
    QVERIFY(!menuVisible("&Cadastros"));
    login({{"ADMIN", "A"}});
    for (const char *m : {"&Cadastros", "&Relatorios", "Configurações"})
        QVERIFY2(menuVisible(m), m);
    for (const char *m : {"&Estoque", "&Vendas", "Caixa Diario"})
        QVERIFY2(!menuVisible(m), m);
    QVERIFY(!frmMenu->item("&Cadastros/&Empresa")->isVisible());
    QVERIFY(!frmMenu->item("&Cadastros/&Mesas")->isVisible());
}

void TestLogin::noLevelGrantsNothing()
{
    // Inserted directly, because addUser cannot store a NULL level; it is read back as -1.
    QVERIFY(test::exec(DM->conexao(), "INSERT INTO TB_USUARIO (ID_USUARIO, NOME_USUARIO, SENHA, NIVEL, CAIXA) "
                                      "VALUES (1, 'SEMNIVEL', ?, NULL, 'N')",
                       {senha::gera("A")}));
    addUser(2, "ADMIN", "A", 0);
    ui::MessageScript script;
    // Logging in as administrator first opens the menus, so the switch to SEMNIVEL must hide them
    // again.
    login({{"ADMIN", "A"}});
    QVERIFY(menuVisible("&Cadastros"));
    login({{"SEMNIVEL", "A"}});
    QCOMPARE(frmMenu->recInformacoes.Nivel, -1);
    for (const char *m : {"&Cadastros", "&Relatorios", "Configurações"})
        QVERIFY2(!menuVisible(m), m);
    // The registration tiles follow the menu items they stand for.
    int abertas = 0;
    // Counts and rejects any dialog, so a click on a hidden tile that opened a form would show as
    // a count above zero.
    ui::FormRegistry::setExecHook([&](QDialog *d) { ++abertas; d->reject(); });
    for (const char *t : {"Artigo", "Matéria-Prima", "Cliente", "Fornecedor"}) {
        QFrame *tile = nullptr;
        // A tile is a frame whose name starts with "tile" and that has a direct label with the
        // given text; the last match found wins.
        for (QFrame *f : frmMenu->findChildren<QFrame *>())
            for (QLabel *l : f->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly))
                if (f->objectName().startsWith("tile") && l->text() == QString::fromUtf8(t))
                    tile = f;
        QVERIFY2(tile, t);
        QVERIFY2(tile->isHidden(), t);
        QTest::mouseClick(tile, Qt::LeftButton);
    }
    QCOMPARE(abertas, 0);
    // The item check follows the level as well; Produção stays open without any level.
    QVERIFY(frmMenu->itemAcessivel("Produção/Entrada de Nota Fiscal"));
    QVERIFY(!frmMenu->itemAcessivel("&Cadastros/&Clientes"));
    ui::FormRegistry::setExecHook({});
    login({{"ADMIN", "A"}});
    QVERIFY(frmMenu->itemAcessivel("&Cadastros/&Clientes"));
}

void TestLogin::leavingThePasswordLogsIn()
{
    addUser(1, "ANA", "SENHA", 1);
    ui::MessageScript script;
    bool aceito = false;
    // The dialog is really shown and activated, because leaving the password by Tab only takes
    // effect through a focus change. QTRY waits for that change, and no message box may appear
    // along the way.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        auto *dlg = qobject_cast<TfrmSenha *>(d);
        QVERIFY(dlg);
        dlg->show();
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        auto *nome = dlg->findChild<QLineEdit *>("valorNome");
        auto *pw = dlg->findChild<QLineEdit *>("ValorSenha");
        nome->setFocus();
        QTest::keyClicks(nome, "ANA");
        pw->setFocus();
        QTest::keyClicks(pw, "SENHA");
        QTest::keyClick(pw, Qt::Key_Tab);   // Tab, not Enter
        QTRY_VERIFY(dlg->senhaAceita());
        aceito = true;
        dlg->hide();
    });
    frmMenu->NovoAcesso();
    QVERIFY(aceito);
    QVERIFY(frmMenu->bSenha);
    QCOMPARE(frmMenu->recInformacoes.nm_Usuario, QString("ANA"));
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // The day keeps two digits and the month is in small letters.
    QCOMPARE(TfrmMenu::DataExtenso(QDate(2025, 3, 5)), QString("05 de março de 2025"));
}

// MASTER has no store, so it shows "USUARIO MASTER". The title is the app title, 15 spaces, the
// store name (empty for the master), 16 spaces, then the date in words.
void TestLogin::masterAndStoreCaption()
{
    addUser(1, "MASTER", "A", 0);
    addUser(2, "LOJISTA", "A", 1, 1);
    ui::MessageScript script;
    login({{"MASTER", "A"}});
    QCOMPARE(frmMenu->statusPanel(0), QString("USUARIO MASTER"));
    QCOMPARE(frmMenu->statusPanel(1), QString("Usuário: MASTER"));
    QCOMPARE(frmMenu->findChild<QLabel *>("L_EMPRESA")->text(), QString("USUARIO MASTER"));
    QCOMPARE(frmMenu->findChild<QLabel *>("L_USUARIO")->text(), QString("MASTER"));
    const QString title = QString::fromUtf8(config::kAppTitle);
    const QString data = TfrmMenu::DataExtenso(QDate::currentDate());
    QCOMPARE(frmMenu->windowTitle(), title + QString(15, ' ') + QString(16, ' ') + data);
    login({{"LOJISTA", "A"}});
    QCOMPARE(frmMenu->statusPanel(0), QString("1 - %1").arg(test::kTestStore));
    QCOMPARE(frmMenu->windowTitle(), title + QString(15, ' ') + test::kTestStore + QString(16, ' ') + data);
    login({{"LOJISTA", "A"}});   // a second switch does not accumulate
    QCOMPARE(frmMenu->windowTitle(), title + QString(15, ' ') + test::kTestStore + QString(16, ' ') + data);
}

void TestLogin::closingWithoutName()
{
    addUser(1, "ANA", "A", 1);
    ui::MessageScript script;
    script.answer(ui::Answer::No);
    script.answer(ui::Answer::Yes);
    // Both close requests come with no name. The first question, answered "No", keeps the dialog;
    // the second, answered "Yes", ends the program once.
    login({{QString(), QString(), true}, {QString(), QString(), true}});
    QCOMPARE(script.texts(), QStringList({"Voce não informou um usuário, deseja encerrar a pliacação.",
                                          "Voce não informou um usuário, deseja encerrar a pliacação."}));
    QCOMPARE(script.records().at(0).caption, QString("Confirmação"));
    QCOMPARE(m_ended, 1);
}

void TestLogin::routines()
{
    // Zeros left-pads with zeros to the given width: 42 at width 7 gives "0000042".
    QCOMPARE(Zeros(5, 2), QString("05"));
    QCOMPARE(Zeros(0, 3), QString("000"));
    QCOMPARE(Zeros(42, 7), QString("0000042"));
    const QString t = QString::fromUtf8("Ação\xEF\xBF\xBF") + QChar(0);
    // The round trip must return the text unchanged, the trailing NUL character included.
    QCOMPARE(DecryptMsg(EncryptMsg(t, 7), 7), t);
    QCOMPARE(EncryptMsg("A", 1), QString("B"));
    // A stored value that senha::gera did not produce never matches.
    QVERIFY(!senha::confere("A", "lixo"));
    QCOMPARE(TfrmMenu::DataDia(QDate(2025, 3, 12)), QString("Quarta-feira,12/03/2025"));
    QCOMPARE(TfrmMenu::DataExtenso(QDate(2025, 3, 12)), QString("12 de março de 2025"));
}

// The login says while it matters that passwords are in capitals; the
// first-administrator dialog and the operator form say it too.
void TestLogin::passwordCapitalsAreSaid()
{
    TfrmSenha dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto *pw = dlg.findChild<QLineEdit *>("ValorSenha");
    // Before any key, the hint shows, because the Caps Lock state is not known yet.
    QVERIFY(dlg.lblDicaSenha->isVisible()); // Caps Lock state not known yet
    QVERIFY(dlg.lblDicaSenha->text().contains(QString::fromUtf8("MAIÚSCULAS")));
    // The state is guessed from each key. A small letter without Shift means Caps Lock is off. A
    // capital without Shift means it is on. A digit leaves the guess as it was. Shift with a small
    // letter means it is on, yet the hint shows, because a small letter is in the field.
    const struct { const char *nome; QString texto; Qt::KeyboardModifiers mod; bool dica; } casos[] = {
        {"small letter", "a", Qt::NoModifier, true},            // Caps Lock off
        {"capital, no shift", "A", Qt::NoModifier, false},      // Caps Lock on
        {"digit keeps the state", "1", Qt::NoModifier, false},
        {"small letter with shift", "b", Qt::ShiftModifier, true}, // on, but a small letter is in
    };
    for (const auto &c : casos) {
        pw->clear();
        QTest::keyClick(pw, c.texto.at(0).toLatin1(), c.mod);
        QVERIFY2(pw->text() == c.texto, c.nome);
        QVERIFY2(dlg.lblDicaSenha->isVisible() == c.dica, c.nome);
    }
    pw->clear();
    // An empty field hides the hint.
    QVERIFY(!dlg.lblDicaSenha->isVisible());

    TfrmPrimeiroUsuario primeiro;
    QVERIFY(primeiro.lblSenhaMaiuscula->text().contains(QString::fromUtf8("MAIÚSCULAS")));
    ui::MessageScript script;
    // The operator form is created by its registered name, as the menu opens it.
    QDialog *cad = ui::FormRegistry::create("TfrmLogin");
    QVERIFY(cad);
    auto *rotulo = cad->findChild<QLabel *>("lblSenhaMaiuscula");
    QVERIFY(rotulo && rotulo->text().contains(QString::fromUtf8("MAIÚSCULAS")));
    delete cad;
}

// Cancelling the first-administrator dialog says the program will close and
// asks: "Yes" goes back to the dialog, "No" closes it.
void TestLogin::cancellingTheFirstAdministratorAsks()
{
    ui::MessageScript script;
    TfrmPrimeiroUsuario dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // "Yes" keeps the dialog open after the single Yes/No question; Escape then counts as cancel,
    // and "No" closes it as rejected.
    script.answer(ui::Answer::Yes);
    dlg.findChild<QPushButton *>("btnCancelar")->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(script.records().size(), 1);
    QVERIFY(script.lastText().contains(QString::fromUtf8("será fechado")));
    QCOMPARE(script.records().last().buttons, ui::Buttons::YesNo);
    script.answer(ui::Answer::No);
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// The operator form by keyboard alone: name, passwords, store, then the
// access level.
void TestLogin::levelReachedByTab()
{
    ui::MessageScript script;
    // The static_cast relies on the registry building a TfrmLogin for that name.
    auto *f = static_cast<TfrmLogin *>(ui::FormRegistry::create("TfrmLogin"));
    QVERIFY(f);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    f->Incluir();
    QTRY_VERIFY(f->DBE_USUARIO->hasFocus());
    // Types the text into whatever has focus, then presses Tab; the short wait lets the focus move
    // before the next check.
    auto tecla = [](const QString &texto) {
        QTest::keyClicks(QApplication::focusWidget(), texto);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(10);
    };
    tecla("maria");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->DBE_SENHA));
    // The password is typed twice, and the second Tab lands on the store.
    tecla("ABC");
    tecla("ABC");
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->DBE_LOJA));
    tecla("1");
    // The radio group gives focus to one of its buttons, hence the ancestor check; no message box
    // may have appeared.
    QTRY_VERIFY(QApplication::focusWidget() && f->RG_NIVEL->isAncestorOf(QApplication::focusWidget()));
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    delete f;
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
