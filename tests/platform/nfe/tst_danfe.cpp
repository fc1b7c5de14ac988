// The DANFE of an authorised note: what its PDF says, its bar code read
// back from the rendered page, items across pages, the cancelled mark and
// the correction-letter print.

#include "platform/core/Format.h"
#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/WebServicesNFe.h"
#include "platform/nfe/danfe/Danfe.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tramel;
using namespace tramel::nfe;
using tramel::testsupport::FabricaCertificados;
using tramel::testsupport::pastaSchemas;

// Each test builds a signed example note through the one component made in initTestCase. Printed
// files, including the PDF and the PNG, go to the temporary folder, which is removed with the test
// object.
class TestDanfe : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // This stays null until initTestCase builds it, so nfeProc and cartaDeCorrecao depend on that
    // slot having run first.
    std::unique_ptr<ComponenteNFe> comp;

    // An nfeProc of the example note with `itens` items.
    QByteArray nfeProc(int itens, QString *chave)
    {
        DocumentoAssinado doc;
        QString erro;
        // A failure is only logged, and `doc` is still read below, so callers check what comes
        // back rather than relying on this call.
        if (!comp->gerarNFe(testsupport::notaExemplo(itens), &doc, &erro)) qWarning() << erro;
        *chave = doc.chave;
        // The element comes back with its tags. The two section calls keep the text between the
        // first '>' and the next '<', so "<DigestValue>abc=</DigestValue>" gives "abc=".
        const QByteArray dig = extrairElemento(doc.xml, "DigestValue");
        const QString digVal = QString::fromUtf8(dig).section(QLatin1Char('>'), 1).section(QLatin1Char('<'), 0, 0);
        // This is a fixed authorisation with cStat 100 and protocol 129260000000077, which
        // pdfTemChaveNumeroETotais looks for in the PDF text. Only the key and the digest come
        // from the signed note.
        const QByteArray prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>T</verAplic>"
                                               "<chNFe>%1</chNFe><dhRecbto>2026-11-05T11:00:00-03:00</dhRecbto>"
                                               "<nProt>129260000000077</nProt><digVal>%2</digVal><cStat>100</cStat>"
                                               "<xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>")
                                    .arg(doc.chave, digVal)
                                    .toUtf8();
        return montarNfeProc(doc.xml, prot, &erro);
    }

    static QString pdfTexto(const QString &pdf)
    {
        // This turns a PDF into plain text through the external pdftotext tool. With "-layout" it
        // keeps the page arrangement, and with "-" it writes to stdout, which is read here.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        // The return value is not checked. If the 30 s wait times out, the text is partial or
        // empty and the caller's contains() checks fail.
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        FabricaCertificados fab;
        // The factory's default certificate is written to disk, because the configuration takes a
        // file path and not bytes.
        const QString pfx = dir.filePath(QStringLiteral("e.pfx"));
        QFile f(pfx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fab.emitir({}));
        f.close();
        ConfiguracaoNFe cfg;
        cfg.arquivoCertificado = pfx;
        cfg.senhaCertificado = QStringLiteral("1234");
        cfg.pastaSchemas = pastaSchemas(); // validation is skipped when missing
        // Environment 2 is the one written into each built document and into the hand-made
        // protocols below.
        cfg.tpAmb = 2;
        comp = std::make_unique<ComponenteNFe>(cfg);
        QString erro;
        // Nothing can be signed until the certificate is loaded, so every later test relies on
        // this passing.
        QVERIFY2(comp->carregarCertificado(&erro), qPrintable(erro));
    }

    void pdfTemChaveNumeroETotais()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) ausente: texto do PDF não verificado");
        QString chave;
        const QByteArray proc = nfeProc(3, &chave);
        QVERIFY(!proc.isEmpty());
        report::Document doc;
        QString erro;
        QVERIFY2(gerarDanfe(proc, {}, &doc, &erro), qPrintable(erro));
        // A note with 3 items fits on a single portrait page.
        QCOMPARE(doc.pageCount(), 1);
        const QString pdf = dir.filePath(QStringLiteral("danfe.pdf"));
        // An empty string from writePdf means success. Any other value is the error text, which
        // QCOMPARE then prints.
        QCOMPARE(doc.writePdf(pdf), QString());
        const QString texto = pdfTexto(pdf);
        QVERIFY2(texto.contains(chaveFormatada(chave)), qPrintable(texto));
        // The example note's number 1234 is printed zero-padded to nine digits and grouped in
        // threes, as "000.001.234".
        QVERIFY(texto.contains(QStringLiteral("Nº 000.001.234")));
        QVERIFY(texto.contains(QStringLiteral("DANFE")));
        QVERIFY(texto.contains(QStringLiteral("129260000000077")));
        // The printed total is checked against the note's own vNF, formatted with thousands dots
        // and a decimal comma. For example, 1499.32 becomes "1.499,32".
        const QString vNF = QString::fromUtf8(extrairElemento(proc, "vNF")).section(QLatin1Char('>'), 1).section(QLatin1Char('<'), 0, 0);
        QVERIFY(!vNF.isEmpty());
        QVERIFY2(texto.contains(formatFloat(QStringLiteral("#,##0.00"), Decimal::fromString(vNF))), qPrintable(vNF));
        QVERIFY(texto.contains(QStringLiteral("1.499,32")));
        QVERIFY(texto.contains(QStringLiteral("Malhas Conceicao & Filhos Ltda")));
        // The default options leave out the cancelled mark.
        QVERIFY(!texto.contains(QStringLiteral("CANCELADA")));
    }

    void codigoDeBarrasLeAChave()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
            QSKIP("zbarimg (zbar-tools) ausente: código de barras não lido");
        QString chave;
        report::Document doc;
        QString erro;
        QVERIFY2(gerarDanfe(nfeProc(2, &chave), {}, &doc, &erro), qPrintable(erro));
        const QString png = dir.filePath(QStringLiteral("pagina.png"));
        // Only the first page is rendered, at 300, and saved as a PNG so that zbarimg can read it.
        QVERIFY(doc.renderPage(0, 300).save(png));
        QProcess p;
        // With "--raw", zbarimg prints only the decoded data, and with "-q" it drops its summary
        // line. The trimmed output must then equal the 44-digit key.
        p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(QString::fromLatin1(p.readAllStandardOutput()).trimmed(), chave);
    }

    void itensEmVariasPaginasPaisagemECancelada()
    {
        QString chave;
        OpcoesDanfe op;
        op.paisagem = true;
        op.cancelada = true;
        report::Document doc;
        QString erro;
        // Sixty items are more than one page holds, so the item table has to continue on later
        // sheets.
        QVERIFY2(gerarDanfe(nfeProc(60, &chave), op, &doc, &erro), qPrintable(erro));
        QCOMPARE(doc.orientation(), QPageLayout::Landscape);
        QVERIFY(doc.pageCount() > 1);
        const QString ultima = doc.pageText(doc.pageCount() - 1);
        // Only the last page is checked for its sheet counter. With 3 pages it must read "FOLHA
        // 3/3".
        QVERIFY2(ultima.contains(QStringLiteral("FOLHA %1/%1").arg(doc.pageCount())), qPrintable(ultima));
        QVERIFY(ultima.contains(chaveFormatada(chave)));
        // The text REF-60 from the 60-item note must still reach the last page.
        QVERIFY(ultima.contains(QStringLiteral("REF-60")));
        // The cancelled mark must be on every page, not just the first.
        for (int i = 0; i < doc.pageCount(); ++i) QVERIFY(doc.pageText(i).contains(QStringLiteral("CANCELADA")));
    }

    void cartaDeCorrecao()
    {
        QString chave;
        // Only the key is used. It makes the correction letter refer to a real note built by this
        // component.
        nfeProc(1, &chave);
        DadosEvento e;
        e.cOrgao = 29;
        e.cnpj = QStringLiteral("11222333000181");
        e.chave = chave;
        e.dhEvento = QDateTime::currentDateTime();
        e.sequencia = 2;
        DocumentoAssinado ev;
        QString erro;
        QVERIFY(comp->gerarCartaCorrecao(e, QStringLiteral("Correcao do endereco de entrega"), &ev, &erro));
        // This is a hand-written registration return with cStat 135 and protocol 129260000000078,
        // which must show on the printed letter.
        const QByteArray ret = "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>T</verAplic><cOrgao>29</cOrgao>"
                               "<cStat>135</cStat><xMotivo>Evento registrado e vinculado a NF-e</xMotivo>"
                               "<dhRegEvento>2026-11-05T11:00:00-03:00</dhRegEvento><nProt>129260000000078</nProt>"
                               "</infEvento></retEvento>";
        report::Document doc;
        QVERIFY2(gerarImpressaoCartaCorrecao(ev.xml, ret, &doc, &erro), qPrintable(erro));
        const QString texto = doc.pageText(0);
        QVERIFY(texto.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
        QVERIFY(texto.contains(QStringLiteral("Correcao do endereco de entrega")));
        QVERIFY(texto.contains(QStringLiteral("129260000000078")));
    }
};

// QTEST_MAIN creates a QApplication or QGuiApplication, depending on the Qt modules linked, before
// the slots run.
QTEST_MAIN(TestDanfe)
#include "tst_danfe.moc"
