// The NF-e settings file and its window: defaults, in-place writing,
// booleans and binary streams, waits, secrets kept out of the file, and
// the certificate chooser.

#include "fiscal/ConfiguracaoArquivoNFe.h"
#include "fiscal/janelas/uConfiguraArquivoNFe.h"
#include "fiscal/janelas/uSelecionarCertificado.h"
#include "platform/nfe/Segredos.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "tests/support/CertificadosTeste.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace tramel;
using namespace tramel::fiscal;

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing settings file
// compares equal to an empty one in the byte checks below.
QByteArray ler(const QString &p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failing QVERIFY here only returns from this helper, so the calling test carries on and the
// missing file shows up in a later comparison.
void escrever(const QString &p, const QByteArray &b)
{
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(b);
}

} // namespace

// Each test slot gets a fresh temporary directory. init points the settings window at an ini file,
// a base folder and a secrets folder inside it, and cleanup clears those locations again.
class TstConfiguracaoNFe : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    // The settings file path, the folder the default paths are derived from, and the folder handed
    // to the secret store.
    QString ini, base, segredos;

private slots:
    void init()
    {
        dir = std::make_unique<QTemporaryDir>();
        ini = dir->filePath(QStringLiteral("tramel.ini"));
        base = dir->path();
        segredos = dir->filePath(QStringLiteral("segredos"));
        // Set before any window is built, because the tests construct TfrmConfiguraArquivoNFe
        // right after init and expect it to read these paths.
        TfrmConfiguraArquivoNFe::definirLocais(ini, base, segredos);
    }
    void cleanup() { TfrmConfiguraArquivoNFe::definirLocais({}, {}, {}); }

    // With no file present, reading gives the defaults and applying them succeeds. Paths are
    // derived from base in native separators, e.g. base/Logs and base/Schemas/ve200.
    void arquivoAusenteDaOsPadroes()
    {
        const nfe::CofreSegredos cofre(segredos);
        ArquivoNFe a = lerArquivoNFe(ini, base, cofre);
        QCOMPARE(a.uf, QStringLiteral("SP"));
        QCOMPARE(a.ambiente, 0);
        QCOMPARE(a.tentativas, QStringLiteral("5"));
        QCOMPARE(a.timeOut, 5000);
        QCOMPARE(a.pathSalvar, QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("Logs"))));
        QCOMPARE(a.pathSchemas, QDir::toNativeSeparators(QDir(base).filePath(QStringLiteral("Schemas/ve200"))));
        QCOMPARE(a.formatoAlerta, QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%."));
        QVERIFY(a.atualizarXml && a.exibirErroSchema && a.salvar && a.retirarAcentos);
        nfe::ComponenteNFe c;
        ParametrosWebService ws;
        QString erro;
        QVERIFY(aplicarArquivoNFe(a, c, ws, &erro));
        // Ambiente index 0 reaches the component as tpAmb 1, and the text "5" for tentativas
        // becomes the integer 5.
        QCOMPARE(c.configuracao().tpAmb, 1);
        QCOMPARE(ws.tentativas, 5);
        // Neither reading nor applying creates the settings file.
        QVERIFY(!QFile::exists(ini));
    }

    // Values up to 999 are read as seconds, so "5" gives 5000 ms and "999" gives 999000 ms. "3000"
    // is kept as milliseconds.
    void esperas_data()
    {
        QTest::addColumn<QString>("aguardar");
        QTest::addColumn<int>("ms");
        QTest::newRow("segundos") << "5" << 5000;
        QTest::newRow("milissegundos") << "3000" << 3000;
        QTest::newRow("limite") << "999" << 999000;
    }
    void esperas()
    {
        QFETCH(QString, aguardar);
        QFETCH(int, ms);
        ArquivoNFe a;
        // The same text goes into both fields, so each row checks both conversions.
        a.aguardar = aguardar;
        a.intervalo = aguardar;
        nfe::ComponenteNFe c;
        ParametrosWebService ws;
        // A null error pointer is accepted when applying succeeds.
        QVERIFY(aplicarArquivoNFe(a, c, ws, nullptr));
        QCOMPARE(ws.aguardarMs, ms);
        QCOMPARE(ws.intervaloMs, ms);
    }

    void valoresInvalidos()
    {
        // Garbage in index, integer and boolean keys reads as the defaults;
        // a non-numeric wait stops the applying with its message.
        escrever(ini, "[WebService]\r\nAmbiente=9\r\nTimeOut=abc\r\nVisualizar=talvez\r\nAguardar=dez\r\n"
                      "[Geral]\r\nVersaoDF=x\r\nExibirErroSchema=false\r\nAtualizarXML=0\r\n");
        const nfe::CofreSegredos cofre(segredos);
        ArquivoNFe a = lerArquivoNFe(ini, base, cofre);
        // Ambiente=9 is out of range and falls back to index 0. TimeOut=abc falls back to 5000 and
        // "talvez" to false. "false" and "0" both read as false against the true default, so words
        // and digits are both understood.
        QCOMPARE(a.ambiente, 0);
        QCOMPARE(a.timeOut, 5000);
        QCOMPARE(a.visualizar, false);
        QCOMPARE(a.versaoDF, 0);
        QCOMPARE(a.exibirErroSchema, false);
        QCOMPARE(a.atualizarXml, false);
        nfe::ComponenteNFe c;
        ParametrosWebService ws;
        QString erro;
        // Applying stops on Aguardar, and the message quotes the bad value and names the key.
        QVERIFY(!aplicarArquivoNFe(a, c, ws, &erro));
        QVERIFY2(erro.contains(QStringLiteral("'dez'")) && erro.contains(QStringLiteral("Aguardar")), qPrintable(erro));

        // The window refuses to save it and writes nothing.
        ui::MessageScript msgs;
        TfrmConfiguraArquivoNFe f;
        // Building the window already applies the file, so the 'dez' message appears before any
        // click.
        QVERIFY(msgs.lastText().contains(QStringLiteral("'dez'")));
        const QByteArray antes = ler(ini);
        f.btnSalvarConfig->click();
        // Saving checks the integer field first and leaves the file byte for byte as it was.
        QCOMPARE(msgs.lastText(), QStringLiteral("Informe um número inteiro."));
        QCOMPARE(ler(ini), antes);
    }

    void gravarNoLugarESemSenhas()
    {
        // An older file with a comment, an unknown key and a password in the clear.
        escrever(ini, "; configuracao da NF-e\r\n[Certificado]\r\nSenha=antiga\r\nOutra=chave\r\n[Email]\r\nPass=segredo\r\n");
        ui::MessageScript msgs;
        TfrmConfiguraArquivoNFe f;
        // Before saving, the window shows the clear-text password that is still in the old file.
        QCOMPARE(f.edtSenha->text(), QStringLiteral("antiga"));
        f.ckAtualizarXML->setChecked(false);
        f.ckExibirErroSchema->setChecked(true);
        f.cbUF->setCurrentText(QStringLiteral("BA"));
        f.edtAguardar->setText(QStringLiteral("4"));
        f.edtProxySenha->setText(QStringLiteral("proxy123"));
        f.mmEmailMsg->setPlainText(QStringLiteral("Prezado cliente,\nsegue a NF-e."));
        f.btnSalvarConfig->click();
        QVERIFY2(msgs.records().isEmpty(), qPrintable(msgs.texts().join('|')));

        const QByteArray texto = ler(ini);
        // Writing is done in place. The comment line, the section order and the unknown key Outra
        // survive, and Senha is emptied rather than removed.
        QVERIFY(texto.startsWith("; configuracao da NF-e\r\n[Certificado]\r\nSenha=\r\nOutra=chave\r\n"));
        QVERIFY(texto.contains("AtualizarXML=0\r\n"));
        QVERIFY(texto.contains("ExibirErroSchema=1\r\n"));
        QVERIFY(texto.contains("UF=BA\r\n"));
        // None of the three passwords, certificate, e-mail or proxy, appears anywhere in the
        // written text.
        for (const char *s : {"antiga", "segredo", "proxy123"})
            QVERIFY2(!texto.contains(s), s);
        // The e-mail body is stored as uppercase hex of its text, with each line break written as
        // CR LF and a CR LF added at the end.
        QVERIFY(texto.contains("Mensagem=" + QByteArray("Prezado cliente,\r\nsegue a NF-e.\r\n").toHex().toUpper()));

        // Read back: the same states, and the passwords from the secret store.
        TfrmConfiguraArquivoNFe g;
        QCOMPARE(g.ckAtualizarXML->isChecked(), false);
        QCOMPARE(g.ckExibirErroSchema->isChecked(), true);
        QCOMPARE(g.cbUF->currentText(), QStringLiteral("BA"));
        // The file no longer holds passwords, so these values can only come from the secret store.
        QCOMPARE(g.edtSenha->text(), QStringLiteral("antiga"));
        QCOMPARE(g.edtSmtpPass->text(), QStringLiteral("segredo"));
        QCOMPARE(g.edtProxySenha->text(), QStringLiteral("proxy123"));
        QCOMPARE(g.mmEmailMsg->toPlainText(), QStringLiteral("Prezado cliente,\nsegue a NF-e."));
        // Aguardar "4" is applied as 4 s, i.e. 4000 ms.
        QCOMPARE(g.webService().aguardarMs, 4000);
        QCOMPARE(g.componente().configuracao().uf, QStringLiteral("BA"));
    }

    void ufForaDaLista()
    {
        escrever(ini, "[WebService]\r\nUF=XX\r\n");
        ui::MessageScript msgs;
        TfrmConfiguraArquivoNFe f;
        // A UF missing from the list leaves the combo with no selection instead of falling back to
        // the first entry.
        QCOMPARE(f.cbUF->currentIndex(), -1);
    }

    void seletorDeCertificados()
    {
        ui::MessageScript msgs;
        const QString pasta = dir->filePath(QStringLiteral("certs"));
        QDir().mkpath(pasta);
        TfrmConfiguraArquivoNFe f;
        f.edtPastaCertificados->setText(pasta);
        f.edtNumSerie->setText(QStringLiteral("ANTIGO"));

        // Empty store: one empty row; OK empties the serial.
        tramel::ui::FormRegistry::setExecHook([](QDialog *d) {
            // The hook receives the chooser that the button opens. It checks the grid and presses
            // BitBtn1, which these tests treat as OK.
            auto *s = qobject_cast<TfrSelecionarCertificado *>(d);
            QVERIFY(s);
            QCOMPARE(s->StringGrid1->rowCount(), 1);
            s->BitBtn1->click();
        });
        f.sbtnNumSerie->click();
        // OK on the single empty row replaces "ANTIGO" with an empty serial.
        QCOMPARE(f.edtNumSerie->text(), QString());

        // A certificate with the CNPJ and one without: one row; OK takes its serial.
        testsupport::FabricaCertificados fab;
        QString serie;
        escrever(QDir(pasta).filePath(QStringLiteral("a.pfx")), fab.emitir({}, &serie));
        testsupport::OpcoesCertificado semCnpj;
        semCnpj.nomeComum = QStringLiteral("FULANO");
        // With no CNPJ otherName, b.pfx is left out of the grid, so only a.pfx is listed.
        semCnpj.cnpjOtherName.clear();
        escrever(QDir(pasta).filePath(QStringLiteral("b.pfx")), fab.emitir(semCnpj));
        // The password is set before opening the chooser. A wrong one later makes the certificate
        // not found, so the lookup depends on it.
        f.edtSenha->setText(QStringLiteral("1234"));
        tramel::ui::FormRegistry::setExecHook([](QDialog *d) {
            auto *s = qobject_cast<TfrSelecionarCertificado *>(d);
            QCOMPARE(s->StringGrid1->rowCount(), 1);
            // Column 2 holds the CNPJ as bare digits.
            QCOMPARE(s->StringGrid1->item(0, 2)->text(), QStringLiteral("11222333000181"));
            s->BitBtn1->click();
        });
        f.sbtnNumSerie->click();
        QCOMPARE(f.edtNumSerie->text(), serie);
        // Cancel changes nothing.
        tramel::ui::FormRegistry::setExecHook([](QDialog *d) { qobject_cast<TfrSelecionarCertificado *>(d)->BitBtn2->click(); });
        f.sbtnNumSerie->click();
        QCOMPARE(f.edtNumSerie->text(), serie);
        tramel::ui::FormRegistry::setExecHook({});

        // The information buttons read the chosen certificate.
        f.btnCNPJ->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("11222333000181"));
        f.btnIssuerName->click();
        // The issuer text ends with the certification authority line, after a blank line.
        QVERIFY(msgs.lastText().endsWith(QStringLiteral("\n\nCertificadora: AC TESTE TRAMEL")));
        f.edtSenha->setText(QStringLiteral("errada"));
        f.btnCNPJ->click();
        QVERIFY(msgs.lastText().contains(QStringLiteral("não encontrado")));
    }
};

QTEST_MAIN(TstConfiguracaoNFe)
#include "tst_configuracaonfe.moc"
