/*
 * Tests the station-parameters form against a PAF_ECF.INI file in a temporary config folder.
 * Loading fills the edits. Confirming rewrites only the form's own keys and keeps every other byte
 * of the file. Declining or closing on a first run calls the end-of-program handler. init points
 * the config at a fresh folder, counts end requests and creates the global DM; cleanup undoes all
 * of it, so each test starts with no file and a new DM. Message boxes are answered by a
 * MessageScript, which records each box's text, caption and icon.
 */
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "app/AppControl.h"
#include "platform/config/Settings.h"
#include "app/janelas/uConfigParametros.h"
#include "data/uDM.h"
#include "platform/ui/Messages.h"

using namespace tramel;

class TestConfig : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void absentNumbersShowOne();
    void saveRewritesOnlyItsKeys();
    void invalidNumberWritesNothing();
    void keysNotEditedKeepTheirBytes();
    void declineOnFirstRunEndsTheProgram();
    void closeWhenConfiguredJustCloses();
    void choosers();

private:
    // Only valid between init and cleanup, since m_dir is created and deleted there.
    QString ini() const { return QDir(m_dir->path()).filePath("PAF_ECF.INI"); }
    // A failed QVERIFY here returns from this helper only; the failure is still recorded, but the
    // calling test goes on.
    void write(const QByteArray &b)
    {
        QFile f(ini());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    // Gives an empty array when the file cannot be opened, so a byte comparison fails instead of
    // crashing.
    QByteArray read()
    {
        QFile f(ini());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QLineEdit *edit(TfrmConfigParametros *f, const char *name) { return f->findChild<QLineEdit *>(name); }

    QTemporaryDir *m_dir = nullptr;
    // How many times the end-of-program handler ran; tests expect 0 or 1.
    int m_ended = 0;
};

void TestConfig::init()
{
    m_dir = new QTemporaryDir;
    config::setConfigDir(m_dir->path());
    m_ended = 0;
    // The handler stands in for ending the program, so a test can count the request and keep
    // running.
    app::setEncerrarHandler([this] { ++m_ended; });
    DM = new TDM;
}

void TestConfig::cleanup()
{
    delete DM;
    app::setEncerrarHandler({});
    config::setConfigDir(QString());
    delete m_dir;
}

void TestConfig::absentNumbersShowOne()
{
    // CAIXA=abc and the missing TABELA_PRECO and LOJA all show "1", so a value that is not a
    // number is treated as absent.
    write("[SERVIDOR]\r\nDADOS=x.fdb\r\nCAIXA=abc\r\n");
    TfrmConfigParametros f;
    f.CarregaArquivo();
    QCOMPARE(edit(&f, "edtCaixa")->text(), QString("1"));
    QCOMPARE(edit(&f, "edtTabelaPreco")->text(), QString("1"));
    QCOMPARE(edit(&f, "edtLoja")->text(), QString("1"));
    QCOMPARE(edit(&f, "edtDados")->text(), QString("x.fdb"));
    QVERIFY(edit(&f, "edtUserName")->isReadOnly());
    QCOMPARE(edit(&f, "edtPass")->echoMode(), QLineEdit::Password);
}

void TestConfig::saveRewritesOnlyItsKeys()
{
    // The file has a comment line, a second section, padded spaces and a non-ASCII name. The
    // expected bytes keep all of these, replace DADOS and CONFIGURADO in place, and append the
    // form's missing keys at the end of [SERVIDOR], before [OUTRA].
    write("; seat 3\r\n[SERVIDOR]\r\nDADOS=srv:/d/a.fdb\r\nUser_Name=SYSDBA\r\nPASSWORD=segredo\r\n"
          "SQLDialect= 3 \r\nVENDEDOR=JOSÉ\r\nCONFIGURADO=N\r\nBALANCA=COM2;9600\r\n[OUTRA]\r\nK=V\r\n");
    // First run: saving must turn CONFIGURADO into "S" without ending the program.
    DM->CONFIGURADO = "N";
    auto *f = new TfrmConfigParametros;
    // The QPointer becomes null once the form deletes itself, which is how the last check sees it
    // closed and freed.
    QPointer<TfrmConfigParametros> guard(f);
    f->show();
    edit(f, "edtCaixa")->setText("3");
    edit(f, "edtDados")->setText("srv:/d/b.fdb");
    ui::MessageScript script;
    script.answer(ui::Answer::Yes);
    QTest::mouseClick(f->findChild<QPushButton *>("btnConfirmar"), Qt::LeftButton);
    QCOMPARE(script.texts(), QStringList({"Deseja Realmente Salvar as Informações Alteradas?", "Arquivo Gravado com sucesso!"}));
    QCOMPARE(script.records().at(0).caption, QString("Confirmação"));
    QCOMPARE(DM->CONFIGURADO, QString("S"));
    QCOMPARE(m_ended, 0);
    const QByteArray after = read();
    QCOMPARE(after, QByteArray("; seat 3\r\n[SERVIDOR]\r\nDADOS=srv:/d/b.fdb\r\nUser_Name=SYSDBA\r\nPASSWORD=segredo\r\n"
                               "SQLDialect= 3 \r\nVENDEDOR=JOS\xC3\x89\r\nCONFIGURADO=S\r\nBALANCA=COM2;9600\r\n"
                               "CAIXA=3\r\nTABELA_PRECO=1\r\nLOJA=1\r\nLOGO=\r\nIMPRESSORA=\r\nEXPORTA=\r\n[OUTRA]\r\nK=V\r\n"));
    QTRY_VERIFY(guard.isNull());   // closed and freed
}

void TestConfig::keysNotEditedKeepTheirBytes()
{
    // 0x81 and 0x9D have no character in the code page: a decode and encode
    // would turn them into "?" and change the stored password.
    const QByteArray usuario = "User_Name=JOS\xC9\x81\r\n";
    const QByteArray senha = "PASSWORD=se\x9D" "gr\x81o\r\n";
    write("[SERVIDOR]\r\nDADOS=a.fdb\r\n" + usuario + senha + "CAIXA=2\r\nCONFIGURADO=N\r\n");
    TfrmConfigParametros f;
    f.CarregaArquivo();
    edit(&f, "edtCaixa")->setText("5");
    ui::MessageScript script;
    script.answer(ui::Answer::Yes);
    f.BtnConfirmarClick();
    QCOMPARE(script.lastText(), QString("Arquivo Gravado com sucesso!"));
    const QByteArray after = read();
    QVERIFY(after.contains(usuario));
    QVERIFY(after.contains(senha));
    QVERIFY(after.contains("CAIXA=5\r\n"));
    QVERIFY(after.contains("CONFIGURADO=S\r\n"));
    QVERIFY(after.startsWith("[SERVIDOR]\r\nDADOS=a.fdb\r\n"));
}

// A non-number in Caixa aborts the save with an error box, and the file stays byte for byte as
// before.
void TestConfig::invalidNumberWritesNothing()
{
    const QByteArray before = "[SERVIDOR]\r\nDADOS=a.fdb\r\nCAIXA=2\r\n";
    write(before);
    TfrmConfigParametros f;
    f.CarregaArquivo();
    edit(&f, "edtCaixa")->setText("abc");
    ui::MessageScript script;
    script.answer(ui::Answer::Yes);
    f.BtnConfirmarClick();
    QCOMPARE(script.lastText(), QString("Erro ao gravar arquivo de configuração!"));
    QCOMPARE(script.records().last().icon, ui::Icon::Error);
    QCOMPARE(read(), before);
}

// Answering "No" on a first run shows the cancel message, ends the program once and writes
// nothing.
void TestConfig::declineOnFirstRunEndsTheProgram()
{
    write("[SERVIDOR]\r\nCONFIGURADO=N\r\n");
    DM->CONFIGURADO = "N";
    TfrmConfigParametros f;
    f.CarregaArquivo();
    ui::MessageScript script;
    script.answer(ui::Answer::No);
    f.BtnConfirmarClick();
    QCOMPARE(script.lastText(), QString("Alteração Cancelada!"));
    QCOMPARE(m_ended, 1);
    QCOMPARE(read(), QByteArray("[SERVIDOR]\r\nCONFIGURADO=N\r\n"));
}

// With DM as init creates it, closing ends nothing; once CONFIGURADO is "N", closing ends the
// program.
void TestConfig::closeWhenConfiguredJustCloses()
{
    TfrmConfigParametros f;
    f.BtnFecharClick();
    QCOMPARE(m_ended, 0);
    DM->CONFIGURADO = "N";
    TfrmConfigParametros g;
    g.BtnFecharClick();
    QCOMPARE(m_ended, 1);
}

void TestConfig::choosers()
{
    TfrmConfigParametros f;
    edit(&f, "edtLogo")->setText("/antes/logo.bmp");
    ui::MessageScript script;
    // An empty answer stands for a cancelled chooser. The folder chooser then returns its choice
    // with a trailing slash added, in edtEporta.
    script.answerInput(std::nullopt);
    f.BtnLogoClick();
    QCOMPARE(edit(&f, "edtLogo")->text(), QString("/antes/logo.bmp"));   // cancelled: unchanged
    script.answerInput(QString("/tmp/exporta"));
    f.BtnExportaClick();
    QCOMPARE(edit(&f, "edtEporta")->text(), QString("/tmp/exporta/"));
}

QTEST_MAIN(TestConfig)
#include "tst_config.moc"
