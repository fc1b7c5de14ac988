// The NF-e web services against the local tax-authority service: TLS with
// client certificate, SOAP 1.2, lots and receipts, queries, events,
// voiding, and every fault of the service or the connection.

#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/WebServicesNFe.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"
#include "tests/support/SefazLocalTeste.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace tramel;
using namespace tramel::nfe;
using tramel::testsupport::FabricaCertificados;
using tramel::testsupport::OpcoesCertificado;
using tramel::testsupport::SefazLocalTeste;
using tramel::testsupport::pastaSchemas;

// Fixture shared by every test: one certificate factory, one local service started in initTestCase
// and cleared before each test, one temporary folder holding the company PFX and each test's saved
// XML, and one NF-e component with its certificate already loaded, which most WebServicesNFe
// instances below use.
class TestWebServicesNFe : public QObject {
    Q_OBJECT

    std::unique_ptr<FabricaCertificados> fabrica;
    std::unique_ptr<SefazLocalTeste> sefaz;
    QTemporaryDir dir;
    QString pfx;
    std::unique_ptr<ComponenteNFe> comp;
    // Last note number used; notaAssinada pre-increments it, so the first note is 101 and each
    // call gets a new number and key, while respostaPerdidaRecuperadaPelaConsulta reads it
    // unchanged to rebuild the note it just signed.
    int numero = 100;

    // Transport settings aimed at the local service through its address file and CA file, with a
    // 5000 ms timeout and 3 attempts; each caller passes its own subfolder, so the XML that
    // WebServicesNFe saves there (for instance 7-lot-ped.xml for lot 7) can be checked without
    // mixing tests.
    ConfiguracaoTransporte transporte(const QString &subpasta)
    {
        ConfiguracaoTransporte t;
        t.uf = QStringLiteral("BA");
        t.tpAmb = 2;
        t.arquivoEnderecos = sefaz->arquivoEnderecos();
        t.certificadosCA = sefaz->arquivoCa();
        t.timeOutMs = 5000;
        t.tentativas = 3;
        t.pastaSalvar = dir.filePath(subpasta);
        return t;
    }

    // Generates and signs the sample note for the next number, returns its XML and writes its
    // access key to *chave; a generation error is only logged here.
    QByteArray notaAssinada(QString *chave)
    {
        DocumentoAssinado doc;
        QString erro;
        if (!comp->gerarNFe(testsupport::notaExemplo(2, ++numero), &doc, &erro)) qWarning() << erro;
        *chave = doc.chave;
        return doc.xml;
    }

    // Event data for the given key, with the company CNPJ, the current time as event time and
    // sequence seq, 1 unless given.
    DadosEvento evento(const QString &chave, int seq = 1)
    {
        DadosEvento e;
        e.cOrgao = 29;
        e.tpAmb = 2;
        e.cnpj = QStringLiteral("11222333000181");
        e.chave = chave;
        e.dhEvento = QDateTime::currentDateTime();
        e.sequencia = seq;
        return e;
    }

    // True when the folder holds at least one file whose name ends with sufixo; used for saved
    // files whose name begins with a value the test does not fix, such as the receipt return.
    static bool existe(const QString &pasta, const QString &sufixo)
    {
        return !QDir(pasta).entryList({QLatin1Char('*') + sufixo}, QDir::Files).isEmpty();
    }

private slots:
    // The whole suite is skipped when the schema folder is unusable, since both the component and
    // the local service are given that folder. The PFX is issued by the same factory the local
    // service is built from, and the certificate must be loaded before any test asks comp for it.
    void initTestCase()
    {
        if (!ValidadorEsquemas(pastaSchemas()).disponivel())
            QSKIP(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)").arg(pastaSchemas())));
        fabrica = std::make_unique<FabricaCertificados>();
        pfx = dir.filePath(QStringLiteral("empresa.pfx"));
        QFile f(pfx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fabrica->emitir(OpcoesCertificado()));
        f.close();
        ConfiguracaoNFe cfg;
        cfg.arquivoCertificado = pfx;
        cfg.senhaCertificado = QStringLiteral("1234");
        cfg.pastaSchemas = pastaSchemas();
        cfg.tpAmb = 2;
        comp = std::make_unique<ComponenteNFe>(cfg);
        QString erro;
        QVERIFY2(comp->carregarCertificado(&erro), qPrintable(erro));
        sefaz = std::make_unique<SefazLocalTeste>(*fabrica, pastaSchemas());
        QVERIFY2(sefaz->iniciar(&erro), qPrintable(erro));
    }

    void init()
    {
        // Each test starts from a cleared service, so a paused state or a pending falha, rejeitar
        // or processando command from an earlier test does not carry over; the guard covers a run
        // where sefaz was never created.
        if (sefaz) QVERIFY(sefaz->comando(QStringLiteral("limpar")));
    }

    // A note authorised through lot and receipt, its nfeProc valid against
    // the schemas, then queried, corrected and cancelled; sent again, it is
    // a duplicate.
    void autorizaConsultaCorrigeECancela()
    {
        WebServicesNFe ws(transporte(QStringLiteral("ciclo")), *comp->certificado());
        QList<EstadoNFe> estados;
        // Collects every state the transfer passes through, so the test can check below that both
        // sending and receipt querying happened and that the last state is idle.
        ws.aoMudarEstado([&](EstadoNFe e) { estados << e; });
        RetornoWS r;
        QString erro;
        // While the service operates normally the status query answers 107; after paralisar it
        // fails, and the error carries the service's own code and text, until operar restores it
        // for the rest of the test.
        QVERIFY2(ws.statusServico(&r, &erro), qPrintable(erro));
        QCOMPARE(r.cStat, QStringLiteral("107"));
        QVERIFY(sefaz->comando(QStringLiteral("paralisar")));
        QVERIFY(!ws.statusServico(&r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("108 - Serviço Paralisado")), qPrintable(erro));
        QVERIFY(sefaz->comando(QStringLiteral("operar")));

        // The lot is first answered as still processing; with this small count autorizar still
        // reaches the protocol by querying the receipt, unlike the count of 50 in
        // rejeicaoEReciboSemFim.
        QVERIFY(sefaz->comando(QStringLiteral("processando 2")));
        QString chave;
        const QByteArray nfe = notaAssinada(&chave);
        QVERIFY2(ws.autorizar(nfe, 7, &r, &erro), qPrintable(erro));
        QCOMPARE(r.cStatProtocolo, QStringLiteral("100"));
        QCOMPARE(r.chave, chave);
        QCOMPARE(r.protocolo.size(), 15);
        QVERIFY(!r.recibo.isEmpty());
        QVERIFY(estados.contains(EstadoNFe::EnviandoNFe) && estados.contains(EstadoNFe::ConsultandoRecibo));
        QCOMPARE(estados.last(), EstadoNFe::Ocioso);
        // The signed note and the protocol XML returned by autorizar are joined into nfeProc,
        // which must itself pass schema validation.
        const QByteArray proc = montarNfeProc(nfe, r.protocoloXml, &erro);
        QVERIFY2(!proc.isEmpty(), qPrintable(erro));
        const ResultadoValidacao v = ValidadorEsquemas(pastaSchemas()).validar(proc);
        QVERIFY2(v.ok, qPrintable(v.erroCompleto));
        const QString pasta = dir.filePath(QStringLiteral("ciclo"));
        QVERIFY(QFile::exists(pasta + QStringLiteral("/7-lot-ped.xml")));
        QVERIFY(existe(pasta, QStringLiteral("-rec-ret.xml")));
        // Kept aside because r is overwritten by every later call, and the cancellation below
        // needs the authorisation protocol.
        const QString protocolo = r.protocolo;

        // The query by key returns the same protocol number the lot produced.
        QVERIFY2(ws.consultarProtocolo(chave, &r, &erro), qPrintable(erro));
        QCOMPARE(r.cStat, QStringLiteral("100"));
        QCOMPARE(r.protocolo, protocolo);

        DocumentoAssinado doc;
        QVERIFY2(comp->gerarCartaCorrecao(evento(chave), QStringLiteral("Correcao do endereco de entrega"), &doc, &erro),
                 qPrintable(erro));
        QVERIFY2(ws.enviarEvento(doc.xml, &r, &erro), qPrintable(erro));
        QCOMPARE(r.cStatProtocolo, QStringLiteral("135"));
        QVERIFY(!ws.enviarEvento(doc.xml, &r, &erro)); // the same sequence again
        QVERIFY2(erro.contains(QStringLiteral("573")), qPrintable(erro));

        // Cancelling uses the protocol kept above; afterwards the query by key answers 101 instead
        // of the earlier 100.
        QVERIFY(comp->gerarCancelamento(evento(chave), protocolo, QStringLiteral("Pedido cancelado pelo cliente"), &doc, &erro));
        QVERIFY2(ws.enviarEvento(doc.xml, &r, &erro), qPrintable(erro));
        QVERIFY(ws.consultarProtocolo(chave, &r, &erro));
        QCOMPARE(r.cStat, QStringLiteral("101"));

        QVERIFY(!ws.autorizar(nfe, 8, &r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("204")), qPrintable(erro));
    }

    void rejeicaoEReciboSemFim()
    {
        WebServicesNFe ws(transporte(QStringLiteral("rejeicao")), *comp->certificado());
        RetornoWS r;
        QString erro, chave;
        // A rejection set by command comes back in erro as "code - text"; the rejected note leaves
        // nothing to find, so the query by key answers 217.
        QVERIFY(sefaz->comando(QStringLiteral("rejeitar 778 Rejeição: Informado NCM inexistente")));
        QVERIFY(!ws.autorizar(notaAssinada(&chave), 9, &r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("778 - Rejeição: Informado NCM inexistente")), qPrintable(erro));
        QVERIFY(ws.consultarProtocolo(chave, &r, &erro));
        QCOMPARE(r.cStat, QStringLiteral("217"));

        // With "processando 50" the receipt queries run out before a result: autorizar fails with
        // the still-processing message, yet r still holds the receipt number.
        QVERIFY(sefaz->comando(QStringLiteral("processando 50")));
        QVERIFY(!ws.autorizar(notaAssinada(&chave), 10, &r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("ainda está em processamento")), qPrintable(erro));
        QVERIFY(!r.recibo.isEmpty());
    }

    // A reply lost after the authority authorised: the query by key finds
    // the protocol, and the note's own XML makes the nfeProc.
    void respostaPerdidaRecuperadaPelaConsulta()
    {
        WebServicesNFe ws(transporte(QStringLiteral("perdida")), *comp->certificado());
        RetornoWS r;
        QString erro, chave;
        // The service authorises the note but its reply never arrives; autorizar fails with some
        // message, while the lot request file is still on disk.
        QVERIFY(sefaz->comando(QStringLiteral("falha perder depois 1")));
        const QByteArray nfe = notaAssinada(&chave);
        QVERIFY(!ws.autorizar(nfe, 11, &r, &erro));
        QVERIFY(!erro.isEmpty());
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("perdida/11-lot-ped.xml"))));
        QVERIFY2(ws.consultarProtocolo(chave, &r, &erro), qPrintable(erro));
        QCOMPARE(r.cStat, QStringLiteral("100"));
        QVERIFY2(!montarNfeProc(nfe, r.protocoloXml, &erro).isEmpty(), qPrintable(erro));
        // Another signing of the same note is not what was authorised.
        QString outra;
        DocumentoAssinado doc;
        // Rebuilds note number numero, the one just signed, with its exit time moved by 60 s: the
        // access key stays the same, but the signature digest differs from the authorised one, so
        // montarNfeProc refuses to join it with the protocol.
        NotaFiscal n = testsupport::notaExemplo(2, numero);
        n.ide.dhSaiEnt = n.ide.dhSaiEnt->addSecs(60);
        QVERIFY(comp->gerarNFe(n, &doc, &erro));
        QCOMPARE(doc.chave, chave);
        QVERIFY(montarNfeProc(doc.xml, r.protocoloXml, &erro).isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("digest")), qPrintable(erro));
    }

    // Each row is a command for the local service and a fragment the error text must contain;
    // "atraso 3000" outlasts the 1000 ms timeout set in falhasDoServico, hence "1.0 segundos" in
    // the message.
    void falhasDoServico_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("lenta") << "atraso 3000" << "não respondeu em 1.0 segundos";
        QTest::newRow("queda") << "falha queda" << "interrompida antes do fim da resposta";
        QTest::newRow("lixo") << "falha lixo" << "Resposta da SEFAZ ilegível";
        QTest::newRow("html") << "falha html" << "página de erro (HTTP 500)";
        QTest::newRow("sem resposta") << "falha perder" << "interrompida antes do fim da resposta";
    }
    void falhasDoServico()
    {
        QFETCH(QString, comando);
        QFETCH(QString, mensagem);
        // Subfolder named after the data tag, e.g. falha-lenta, so each row's saved files stay
        // apart.
        ConfiguracaoTransporte t = transporte(QStringLiteral("falha-") + QTest::currentDataTag());
        t.timeOutMs = 1000;
        WebServicesNFe ws(t, *comp->certificado());
        QVERIFY(sefaz->comando(comando));
        RetornoWS r;
        QString erro, chave;
        QVERIFY(!ws.autorizar(notaAssinada(&chave), 12, &r, &erro));
        QVERIFY2(erro.contains(mensagem), qPrintable(erro));
        // The lot request file is saved in every failure case, whether the reply is slow, cut off,
        // unreadable, an HTML page or missing.
        QVERIFY(QFile::exists(t.pastaSalvar + QStringLiteral("/12-lot-ped.xml")));
    }

    // A second local service built with another certificate factory: the client trusts only the
    // real service's CA file, so the connection is refused with the "não foi reconhecido como
    // seguro" message and the second service records no request at all.
    void servidorDeOutraAutoridadeRecusado()
    {
        FabricaCertificados outra;
        SefazLocalTeste falsa(*fabrica, outra, pastaSchemas());
        QString erro;
        QVERIFY2(falsa.iniciar(&erro), qPrintable(erro));
        ConfiguracaoTransporte t = transporte(QStringLiteral("outra-ca"));
        t.arquivoEnderecos = falsa.arquivoEnderecos();
        WebServicesNFe ws(t, *comp->certificado()); // trusts only the real service's CA
        RetornoWS r;
        QVERIFY(!ws.statusServico(&r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("não foi reconhecido como seguro")), qPrintable(erro));
        QVERIFY(falsa.requisicoes().isEmpty());
    }

    // A certificate valid from two years ago until three days ago: statusServico refuses it with a
    // message containing "venceu", and the local service's request count is unchanged, so nothing
    // was sent.
    void certificadoVencidoNaoEnvia()
    {
        OpcoesCertificado o;
        o.inicio = QDateTime::currentDateTimeUtc().addYears(-2);
        o.fim = QDateTime::currentDateTimeUtc().addDays(-3);
        QString erro;
        const auto vencido = Certificado::dePkcs12(fabrica->emitir(o), QStringLiteral("1234"), &erro);
        QVERIFY(vencido);
        const int antes = int(sefaz->requisicoes().size());
        WebServicesNFe ws(transporte(QStringLiteral("vencido")), *vencido);
        RetornoWS r;
        QVERIFY(!ws.statusServico(&r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("venceu")), qPrintable(erro));
        QCOMPARE(int(sefaz->requisicoes().size()), antes);
    }

    // Each contingency mode maps to its own path on the local service; the last recorded request
    // line starts with "REQ " followed by that path, e.g. /svc-an/ for SvcAn.
    void contingenciaVaiAoSvc_data()
    {
        QTest::addColumn<int>("contingencia");
        QTest::addColumn<QString>("caminho");
        QTest::newRow("normal") << int(Contingencia::Nenhuma) << "/ba/";
        QTest::newRow("SVC-AN") << int(Contingencia::SvcAn) << "/svc-an/";
        QTest::newRow("SVC-RS") << int(Contingencia::SvcRs) << "/svc-rs/";
    }
    void contingenciaVaiAoSvc()
    {
        QFETCH(int, contingencia);
        QFETCH(QString, caminho);
        ConfiguracaoTransporte t = transporte(QStringLiteral("svc"));
        t.contingencia = Contingencia(contingencia);
        WebServicesNFe ws(t, *comp->certificado());
        RetornoWS r;
        QString erro;
        QVERIFY2(ws.statusServico(&r, &erro), qPrintable(erro));
        QVERIFY2(sefaz->requisicoes().last().startsWith(QStringLiteral("REQ ") + caminho),
                 qPrintable(sefaz->requisicoes().last()));
    }

    // Voids numbers 500 to 510 of series 1; the return echoes both ends of the range and a
    // protocol, and sending the same request again fails with 256 in the error.
    void inutilizacaoDeFaixa()
    {
        WebServicesNFe ws(transporte(QStringLiteral("inut")), *comp->certificado());
        DadosInutilizacao d;
        d.cUF = 29;
        d.tpAmb = 2;
        d.ano = 2026;
        d.cnpj = QStringLiteral("11222333000181");
        d.serie = 1;
        d.numeroInicial = 500;
        d.numeroFinal = 510;
        d.justificativa = QStringLiteral("Falha no sistema de numeracao");
        DocumentoAssinado doc;
        QString erro;
        QVERIFY2(comp->gerarInutilizacao(d, &doc, &erro), qPrintable(erro));
        RetornoWS r;
        QVERIFY2(ws.inutilizar(doc.xml, &r, &erro), qPrintable(erro));
        QCOMPARE(r.cStat, QStringLiteral("102"));
        QCOMPARE(r.numeroInicial, QStringLiteral("500"));
        QCOMPARE(r.numeroFinal, QStringLiteral("510"));
        QVERIFY(!r.protocolo.isEmpty());
        QVERIFY(!ws.inutilizar(doc.xml, &r, &erro));
        QVERIFY2(erro.contains(QStringLiteral("256")), qPrintable(erro));
    }

    // A SOAP reply that declares a DTD with an external entity: conteudoSoap returns nothing and
    // names the DTD in erro, so the entity never reaches the body text.
    void respostaComDtdRecusada()
    {
        const QByteArray soap = "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
                                "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                                "<r>&e;</r></soap:Body></soap:Envelope>";
        QString erro;
        QVERIFY(conteudoSoap(soap, &erro).isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("DTD")), qPrintable(erro));
    }

    // Stops the local service when the run ends, before the test object is destroyed.
    void cleanupTestCase() { sefaz.reset(); }
};

QTEST_GUILESS_MAIN(TestWebServicesNFe)
#include "tst_webservicesnfe.moc"
