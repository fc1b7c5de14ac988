// The NF-e document component: keys, XML, signature, schemas, events,
// loading, certificates and the secret store.

#include "platform/nfe/Assinatura.h"
#include "platform/nfe/Certificado.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/Esquemas.h"
#include "platform/nfe/Eventos.h"
#include "platform/nfe/NFeXml.h"
#include "platform/nfe/Segredos.h"
#include "platform/nfe/Xml.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/NotaExemplo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace tramel;
using namespace tramel::nfe;
using tramel::testsupport::FabricaCertificados;
using tramel::testsupport::OpcoesCertificado;

namespace {

using tramel::testsupport::pastaSchemas;

// This skips the calling test when the NF-e 4.00 schemas cannot be found. The skip message names
// the folder looked in and the environment variable that sets it.
#define EXIGE_SCHEMAS()                                                                                              \
    if (!ValidadorEsquemas(pastaSchemas()).disponivel())                                                             \
        QSKIP(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)")              \
                             .arg(pastaSchemas())));

// Numbers 10 to 12 of series 1 of the example's issuer.
DadosInutilizacao inutilizacaoExemplo()
{
    DadosInutilizacao d;
    d.cUF = 29;
    d.ano = 2026;
    // The CNPJ is given with punctuation, but the Id checked in eventosEInutilizacao contains only
    // its 14 digits.
    d.cnpj = QStringLiteral("11.222.333/0001-81");
    d.serie = 1;
    d.numeroInicial = 10;
    d.numeroFinal = 12;
    // This justification is longer than 15 characters. Shorter ones are refused, as
    // eventosEInutilizacao shows.
    d.justificativa = QStringLiteral("Numeração pulada por falha do sistema");
    return d;
}

} // namespace

// Most tests build their own ComponenteNFe from configuracao(). The certificate factory and the
// legacy-cipher PFX are made once in initTestCase and shared by every test.
class TstNFe : public QObject {
    Q_OBJECT

    FabricaCertificados *fabrica = nullptr;
    // The folder holds the shared PFX. It lives as long as the test object, so pfxValido stays
    // valid in every slot.
    QTemporaryDir dir;
    QString pfxValido;   // legacy-cipher export, password 1234

    // The valid certificate and the schema folder.
    ConfiguracaoNFe configuracao() const
    {
        // Tests copy this configuration and change single fields, such as the certificate file,
        // the certificate folder or the serial.
        ConfiguracaoNFe cfg;
        cfg.arquivoCertificado = pfxValido;
        cfg.senhaCertificado = QStringLiteral("1234");
        cfg.pastaSchemas = pastaSchemas();
        return cfg;
    }

private slots:
    void initTestCase()
    {
        // The factory is created on the heap and deleted in cleanupTestCase. Every test that
        // issues extra certificates uses it.
        fabrica = new FabricaCertificados;
        OpcoesCertificado o;
        o.cifraLegada = true;
        QFile f(dir.filePath(QStringLiteral("empresa.pfx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fabrica->emitir(o));
        f.close();
        // The path is taken after close(), and the file stays in `dir` for the later tests.
        pfxValido = f.fileName();
    }
    void cleanupTestCase() { delete fabrica; }

    void chaves_data()
    {
        QTest::addColumn<QString>("chave");
        QTest::addColumn<bool>("valida");
        // These two are complete keys that pass the check.
        QTest::newRow("AM NFC-e") << "13181017921427000125650010000000309887251170" << true;
        QTest::newRow("RS NF-e") << "43171207364617000135550000000120141000120146" << true;
        // The body is kept and only the check digit is changed from 6 to 7.
        QTest::newRow("digito trocado") << "43171207364617000135550000000120141000120147" << false;
        // The check digit is kept while a body digit changes from 4 to 5, so the recomputed digit
        // no longer matches.
        QTest::newRow("corpo trocado") << "43171207364617000135550000000120141000120156" << false;
        // A key one digit short is refused whatever its digits are.
        QTest::newRow("43 digitos") << "4317120736461700013555000000012014100012014" << false;
        // A letter in the last place is refused.
        QTest::newRow("letra") << "4317120736461700013555000000012014100012014X" << false;
    }
    void chaves()
    {
        QFETCH(QString, chave);
        QFETCH(bool, valida);
        QCOMPARE(chaveValida(chave), valida);
    }

    // The parts are laid out as 43 | 1712 (year and month) | 07364617000135 | 55 | 000 | 000012014
    // | 1 | 00012014 | 6. The day of issue does not appear in the key, and the last digit is the
    // modulus-11 check digit.
    void chaveMontadaDasPartes()
    {
        PartesChave p;
        p.cUF = 43;
        p.emissao = QDate(2017, 12, 20);
        p.cnpj = QStringLiteral("07.364.617/0001-35");
        p.modelo = 55;
        p.serie = 0;
        p.numero = 12014;
        p.tpEmis = 1;
        p.codigo = 12014;
        QCOMPARE(montarChave(p), QStringLiteral("43171207364617000135550000000120141000120146"));
        // Remainders 0 and 1 give 0.
        QCOMPARE(digitoModulo11(u"0"), 0);
        // The digit 5 has weight 2, giving 10. Remainder 10 yields 11 − 10 = 1.
        QCOMPARE(digitoModulo11(u"5"), 1);
        p.numero = 0;
        QString erro;
        // A note number of 0 gives no key, and the error names the field "Número".
        QVERIFY(montarChave(p, &erro).isEmpty());
        QVERIFY(erro.contains(QStringLiteral("Número")));
    }

    void xmlDaNota()
    {
        QString erro;
        const NFeGerada g = gerarXmlNFe(testsupport::notaExemplo(7), {}, &erro);
        QVERIFY2(!g.xml.isEmpty(), qPrintable(erro));
        const QString x = QString::fromUtf8(g.xml);
        QVERIFY(chaveValida(g.chave));
        QVERIFY(x.startsWith(QStringLiteral("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe")));
        // The XML must not contain any whitespace between tags, because the signature is computed
        // over these exact bytes.
        QVERIFY2(!x.contains(QRegularExpression(QStringLiteral(">\\s+<"))), "blanks between tags");
        // Only ASCII may be left. The expected texts below show accented letters replaced by plain
        // ones.
        QVERIFY2(!x.contains(QRegularExpression(QStringLiteral("[^\\x00-\\x7F]"))), "accents left");
        QVERIFY(x.contains(QStringLiteral("<natOp>Venda de mercadoria adquirida - Sao Paulo</natOp>")));
        // The ampersand in the company name must be escaped as &amp;.
        QVERIFY(x.contains(QStringLiteral("<xNome>Malhas Conceicao &amp; Filhos Ltda</xNome>")));
        QVERIFY(x.contains(QStringLiteral("<dhEmi>2026-11-05T10:20:30-03:00</dhEmi>")));
        QVERIFY(x.contains(QStringLiteral("<CEP>40010000</CEP>")));
        QVERIFY(x.contains(QStringLiteral("<fone>7133334444</fone>")));
        QVERIFY(x.contains(QStringLiteral("<NCM>60062200</NCM><CEST>2805900</CEST>")));
        QVERIFY(x.contains(QStringLiteral("<qCom>12.5000</qCom><vUnCom>39.90</vUnCom><vProd>498.75</vProd>")));
        // The cDV element must repeat the key's last digit.
        QVERIFY(x.contains(QStringLiteral("<cDV>") + g.chave.right(1) + QStringLiteral("</cDV>")));
        QVERIFY(!x.contains(QStringLiteral("<IM>")));                         // "NULL" is left out
        QVERIFY(x.contains(QStringLiteral("<indIEDest>1</indIEDest><IE>110042490114</IE>")));
        QVERIFY(x.contains(QStringLiteral("<detPag><tPag>03</tPag>")));
        // Each CSOSN group with only its own fields.
        QVERIFY(x.contains(QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>102</CSOSN></ICMSSN102>")));
        QVERIFY(x.contains(QStringLiteral("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>1.25</pCredSN>")));
        QVERIFY(x.contains(QStringLiteral("<ICMSSN202><orig>0</orig><CSOSN>202</CSOSN><modBCST>4</modBCST><pMVAST>20.00</pMVAST>")));
        QVERIFY(x.contains(QStringLiteral("<ICMSSN500><orig>0</orig><CSOSN>500</CSOSN></ICMSSN500>")));
        // CSOSN 103 goes in the ICMSSN102 group, with no fields beyond orig and CSOSN.
        QVERIFY(x.contains(QStringLiteral("<ICMSSN102><orig>0</orig><CSOSN>103</CSOSN></ICMSSN102>")));
        // The text between the opening and closing ICMSSN202 tags is cut out so that pCredSN is
        // checked only inside that group.
        const int i202 = x.indexOf(QStringLiteral("<ICMSSN202>"));
        QVERIFY(!x.mid(i202, x.indexOf(QStringLiteral("</ICMSSN202>")) - i202).contains(QStringLiteral("pCredSN")));
    }

    void notaRecusada_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("trecho");
        QTest::newRow("versao") << 0 << "4.00";
        QTest::newRow("sem itens") << 1 << "itens";
        QTest::newRow("destinatario sem documento") << 2 << "destinatário";
        QTest::newRow("valor negativo") << 3 << "negativo";
        QTest::newRow("csosn") << 4 << "CSOSN";
    }
    // Each row breaks one part of a two-item note. The builder must then return no XML and give an
    // error that contains the row's fragment.
    void notaRecusada()
    {
        QFETCH(int, caso);
        QFETCH(QString, trecho);
        NotaFiscal n = testsupport::notaExemplo(2);
        OpcoesXml op;
        switch (caso) {
        // Any layout other than 4.00 is refused, and the error names "4.00".
        case 0: op.versao = versaoLayout(2); break;
        case 1: n.itens.clear(); break;
        case 2: n.dest->cnpjCpf.clear(); break;
        // Decimal(-1, 2) is −0.01. Even a one-cent negative discount is refused.
        case 3: n.itens[0].desconto = Decimal(-1, 2); break;
        case 4: n.itens[1].icms.csosn.clear(); break;
        }
        QString erro;
        QVERIFY(gerarXmlNFe(n, op, &erro).xml.isEmpty());
        QVERIFY2(erro.contains(trecho), qPrintable(erro));
    }

    void assinadaValidaEVerificada()
    {
        EXIGE_SCHEMAS();
        ComponenteNFe c(configuracao());
        DocumentoAssinado doc;
        QString erro;
        // The full validation text is appended, so a schema failure shows every error and not only
        // the first.
        QVERIFY2(c.gerarNFe(testsupport::notaExemplo(7), &doc, &erro), qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        QVERIFY(doc.validacao.ok);
        const QString x = QString::fromUtf8(doc.xml);
        // The Signature element must come right after infNFe closes, inside NFe.
        QVERIFY(x.contains(QStringLiteral("</infNFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>")));
        // The Reference points to the infNFe Id, which is "NFe" followed by the key.
        QVERIFY(x.contains(QStringLiteral("<Reference URI=\"#NFe") + doc.chave + QStringLiteral("\">")));
        // The document may have no line break at all. If it has one, the first must come right
        // after the XML declaration's "?>".
        QVERIFY(!x.contains(QLatin1Char('\n'), Qt::CaseSensitive) || x.indexOf(QLatin1Char('\n')) == x.indexOf(QStringLiteral("?>")) + 2);
        QVERIFY2(verificarAssinatura(doc.xml, &erro), qPrintable(erro));

        // One changed byte in the signed content breaks the signature.
        QByteArray alterado = doc.xml;
        // This points at the first character of the vNF value. It becomes 8 if it was 9 and 9
        // otherwise, so one byte always changes.
        const qsizetype p = alterado.indexOf("<vNF>") + 5;
        alterado[p] = alterado[p] == '9' ? '8' : '9';
        QVERIFY(!verificarAssinatura(alterado, &erro));
        QVERIFY(erro.contains(QStringLiteral("inválida")));

        // The schema catches what the builder lets through.
        QByteArray ruim = doc.xml;
        // CRT 7 is a value the builder never writes, so only the schema can catch it.
        ruim.replace("<CRT>1</CRT>", "<CRT>7</CRT>");
        const ResultadoValidacao r = c.validar(ruim);
        QVERIFY(!r.ok);
        // The short error names the schema path of the field, "TAG:NFe/infNFe/emit/CRT", and the
        // failing element.
        QVERIFY2(r.erro.contains(QStringLiteral("TAG:NFe/infNFe/emit/CRT")) && r.erro.contains(QStringLiteral("/CRT(")),
                 qPrintable(r.erro));
        QVERIFY(!r.erroCompleto.isEmpty());
    }

    void eventosEInutilizacao()
    {
        EXIGE_SCHEMAS();
        ComponenteNFe c(configuracao());
        DadosEvento e;
        e.cOrgao = 29;
        e.cnpj = QStringLiteral("11222333000181");
        e.chave = QStringLiteral("29261111222333000181550010000012341123456780");
        // The first 43 digits are kept and the check digit is recomputed, so the key is valid
        // whatever its last digit was.
        e.chave = e.chave.left(43) + QString::number(digitoModulo11(e.chave.left(43)));
        // The event time has a fixed offset of UTC−3 (−10800 seconds), independent of the
        // machine's time zone.
        e.dhEvento = QDateTime(QDate(2026, 11, 6), QTime(9, 0), QTimeZone(-3 * 3600));
        QString erro;
        DocumentoAssinado doc;
        QVERIFY2(c.gerarCancelamento(e, QStringLiteral("129260000012345"), QStringLiteral("Pedido cancelado pelo cliente"),
                                     &doc, &erro),
                 qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        // The event Id is "ID" followed by event type 110111, the key and the two-digit sequence.
        // The sequence is "01" here because it has not been set yet.
        QVERIFY(doc.xml.contains("<infEvento Id=\"ID110111" + e.chave.toLatin1() + "01\">"));
        QVERIFY(verificarAssinatura(doc.xml, &erro));

        // The correction letter is given sequence 2 and reuses the same key and `doc`.
        e.sequencia = 2;
        QVERIFY2(c.gerarCartaCorrecao(e, QStringLiteral("Correção do endereço de entrega: Rua B, 20"), &doc, &erro),
                 qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        // The fixed text of the conditions of use must appear unchanged in xCondUso.
        QVERIFY(doc.xml.contains(QByteArray("<xCondUso>") + kCondicaoUsoCCe + "</xCondUso>"));
        // Accents in the correction text are replaced by plain letters, as in the note's XML.
        QVERIFY(doc.xml.contains("<xCorrecao>Correcao do endereco de entrega: Rua B, 20</xCorrecao>"));

        DadosInutilizacao d = inutilizacaoExemplo();
        QVERIFY2(c.gerarInutilizacao(d, &doc, &erro), qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        // The Id breaks down as "ID" | 29 | 26 | 11222333000181 | 55 | 001 | 000000010 |
        // 000000012. That is the state, the two-digit year, the CNPJ digits, the model, the
        // series, and the first and last numbers padded to nine digits.
        QVERIFY(doc.xml.contains("<infInut Id=\"ID29261122233300018155001000000010000000012\">"));
        QVERIFY(verificarAssinatura(doc.xml, &erro));

        // Short justifications and bad ranges are refused before signing.
        d.justificativa = QStringLiteral("curta");
        QVERIFY(!c.gerarInutilizacao(d, &doc, &erro));
        QVERIFY(erro.contains(QStringLiteral("15")));
        d.justificativa = QStringLiteral("Numeração pulada por falha do sistema");
        // A final number of 9, below the initial 10, is refused.
        d.numeroFinal = 9;
        QVERIFY(!c.gerarInutilizacao(d, &doc, &erro));
        // A two-digit protocol is refused for cancellation. The error text is not checked here.
        QVERIFY(!c.gerarCancelamento(e, QStringLiteral("12"), QStringLiteral("Pedido cancelado pelo cliente"), &doc, &erro));
    }

    void carregarNFeEProc()
    {
        // The component starts with only a file and a password. It is then reconfigured so that
        // the same object also gets the schema folder.
        ComponenteNFe c({pfxValido, QStringLiteral("1234")});
        ConfiguracaoNFe cfg;
        cfg.arquivoCertificado = pfxValido;
        cfg.senhaCertificado = QStringLiteral("1234");
        cfg.pastaSchemas = pastaSchemas();
        c.configurar(cfg);
        QString erro;
        const NFeGerada g = gerarXmlNFe(testsupport::notaExemplo(2), {}, &erro);
        QVERIFY(c.carregarCertificado(&erro));
        // The note is signed directly with the loaded certificate, bypassing gerarNFe. The
        // signature covers the infNFe element.
        const QByteArray assinado = assinarXml(g.xml, "infNFe", *c.certificado(), &erro);
        QVERIFY2(!assinado.isEmpty(), qPrintable(erro));

        NFeCarregada n;
        QVERIFY2(carregarNFe(assinado, &n, &erro), qPrintable(erro));
        QCOMPARE(n.chave, g.chave);
        QCOMPARE(n.numero, 1234);
        QCOMPARE(n.itens, 2);
        // A bare NFe without protNFe loads as not processed.
        QVERIFY(!n.processada);

        // The NFe inherits its namespace from nfeProc here.
        QByteArray corpo = assinado.mid(assinado.indexOf("<NFe"));
        // Dropping the NFe's own xmlns makes it depend on the namespace declared on nfeProc.
        corpo.replace("<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\">", "<NFe>");
        const QByteArray proc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                + corpo
                                + "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SVRS</verAplic><chNFe>"
                                + g.chave.toLatin1()
                                + "</chNFe><dhRecbto>2026-11-05T10:21:00-03:00</dhRecbto><nProt>129260000012345</nProt>"
                                  "<digVal>AAAA</digVal><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe></nfeProc>";
        // The protocol's digVal does not match the signature's digest, yet loading still succeeds.
        QVERIFY2(carregarNFe(proc, &n, &erro), qPrintable(erro));
        QVERIFY(n.processada);
        QCOMPARE(n.protocolo, QStringLiteral("129260000012345"));
        QCOMPARE(n.cStat, QStringLiteral("100"));
        // The NFe cut out of the nfeProc still verifies.
        QVERIFY2(verificarAssinatura(proc, &erro), qPrintable(erro));
        // xmlNFe is the NFe cut out of the nfeProc. It must verify on its own, which requires it
        // to carry the namespace it inherited.
        QVERIFY2(verificarAssinatura(n.xmlNFe, &erro), qPrintable(erro));
        // Schema validation of the extracted NFe runs only when the schemas are present. The rest
        // of the test runs either way.
        if (ValidadorEsquemas(pastaSchemas()).disponivel())
            QVERIFY2(c.validar(n.xmlNFe).ok, qPrintable(c.validar(n.xmlNFe).erroCompleto));

        QVERIFY(!carregarNFe("<outro/>", &n, &erro));
        QVERIFY(erro.contains(QStringLiteral("não é uma NF-e")));
        QByteArray chaveRuim = assinado;
        // Every occurrence of the key gets a different last digit, 2 if it ended in 1 and 1
        // otherwise. The key then fails its check digit and loading names "Chave".
        chaveRuim.replace(g.chave.toLatin1(), g.chave.left(43).toLatin1() + (g.chave.endsWith('1') ? "2" : "1"));
        QVERIFY(!carregarNFe(chaveRuim, &n, &erro));
        QVERIFY(erro.contains(QStringLiteral("Chave")));
    }

    void xmlPerigosoRecusado_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("entidade externa")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE NFe [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><NFe>&x;</NFe>");
        // Entity a has 10 characters, b is 8 a's (80), c is 9 b's (720), and the root holds 3 c's
        // (2160). This document is refused for declaring entities, not for its size.
        QTest::newRow("bomba")
            << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><NFe>&c;&c;&c;</NFe>");
        QTest::newRow("dtd externo") << QByteArray("<!DOCTYPE NFe SYSTEM \"http://example.com/x.dtd\"><NFe/>");
        // The NFe element is closed while infNFe is still open.
        QTest::newRow("malformado") << QByteArray("<NFe><infNFe></NFe>");
    }
    // Every row must be refused by all four entry points: the raw reader, loading, signature
    // checking and schema validation.
    void xmlPerigosoRecusado()
    {
        QFETCH(QByteArray, xml);
        QString erro;
        QVERIFY(!lerXml(xml, &erro));
        QVERIFY(!erro.isEmpty());
        NFeCarregada n;
        QVERIFY(!carregarNFe(xml, &n, &erro));
        QVERIFY(!verificarAssinatura(xml, &erro));
        // The validator is expected to refuse even when its schema folder is missing.
        QVERIFY(!ValidadorEsquemas(pastaSchemas()).validar(xml).ok);
    }

    void repositorioDeCertificados()
    {
        QTemporaryDir pasta;
        // QVERIFY inside this lambda returns only from the lambda. A failed write is still
        // recorded, but the test goes on.
        auto grava = [&](const QString &nome, const QByteArray &b) {
            QFile f(pasta.filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(b);
        };
        QString serieValido, serieVencido;
        OpcoesCertificado valido;
        valido.cifraLegada = true;
        grava(QStringLiteral("valido.pfx"), fabrica->emitir(valido, &serieValido));
        OpcoesCertificado vencido;
        vencido.nomeComum = QStringLiteral("ANTIGA TECELAGEM ME:45723174000110");
        // With no otherName, the CNPJ is read from the part of the common name after the colon.
        vencido.cnpjOtherName.clear();                    // CNPJ taken from the CN
        // The validity period 2020-01-01 to 2021-01-01 is already over, so the certificate is
        // expired.
        vencido.inicio = QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC);
        vencido.fim = QDateTime(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
        grava(QStringLiteral("vencido.p12"), fabrica->emitir(vencido, &serieVencido));
        OpcoesCertificado pessoa;
        // The common name has no CNPJ and there is no otherName, so this certificate belongs to no
        // company.
        pessoa.nomeComum = QStringLiteral("FULANO DE TAL");
        pessoa.cnpjOtherName.clear();
        grava(QStringLiteral("pessoa.pfx"), fabrica->emitir(pessoa));
        OpcoesCertificado outraSenha;
        // This file cannot be opened with the password 1234 given to the listing.
        outraSenha.senha = QStringLiteral("outra");
        grava(QStringLiteral("outra.pfx"), fabrica->emitir(outraSenha));
        grava(QStringLiteral("lixo.pfx"), "isto nao e um certificado");

        QStringList avisos;
        // Only the password 1234 is tried on each file. Warnings collect the files that could not
        // be read.
        const QList<InfoCertificado> lista = listarCertificados(pasta.path(), {QStringLiteral("1234")}, &avisos);
        // Two certificates are listed. The person's certificate is left out without a warning, so
        // avisos holds only two entries.
        QCOMPARE(lista.size(), 2);
        QCOMPARE(lista[0].razaoSocial, QStringLiteral("ANTIGA TECELAGEM ME"));
        QCOMPARE(lista[0].cnpj, QStringLiteral("45723174000110"));
        // validade is the end date of the certificate, here 2021-01-01.
        QCOMPARE(lista[0].validade, QDate(2021, 1, 1));
        QCOMPARE(lista[0].numeroSerie, serieVencido);
        QCOMPARE(lista[1].razaoSocial, QStringLiteral("EMPRESA TESTE LTDA"));
        QCOMPARE(lista[1].cnpj, QStringLiteral("11222333000181"));
        QCOMPARE(lista[1].certificadora, QStringLiteral("AC TESTE TRAMEL"));
        QCOMPARE(avisos.size(), 2);                      // the other password and the garbage file

        QString erro;
        QVERIFY(!Certificado::deArquivo(pasta.filePath(QStringLiteral("lixo.pfx")), QString(), &erro));
        // Unreadable bytes and a wrong password give different, exact messages.
        QCOMPARE(erro, QStringLiteral("O arquivo não é um certificado PKCS#12 (PFX) válido."));
        QVERIFY(!Certificado::deArquivo(pasta.filePath(QStringLiteral("outra.pfx")), QStringLiteral("1234"), &erro));
        QCOMPARE(erro, QStringLiteral("Senha do certificado incorreta."));

        // By serial from the store; an expired one is refused for signing.
        ConfiguracaoNFe cfg;
        cfg.pastaCertificados = pasta.path();
        cfg.senhaCertificado = QStringLiteral("1234");
        // The serial number picks one certificate out of the folder. arquivoCertificado is left
        // empty here.
        cfg.numeroSerie = serieValido;
        ComponenteNFe c(cfg);
        QVERIFY2(c.carregarCertificado(&erro), qPrintable(erro));
        QCOMPARE(c.certificado()->cnpj(), QStringLiteral("11222333000181"));
        cfg.numeroSerie = serieVencido;
        c.configurar(cfg);
        QVERIFY(!c.carregarCertificado(&erro));
        // An expired certificate is found but refused, and the message gives its end date as
        // dd/MM/yyyy.
        QCOMPARE(erro, QStringLiteral("Certificado digital vencido em 01/01/2021."));
        // A folder that does not exist yields an empty list and no error.
        QVERIFY(listarCertificados(pasta.filePath(QStringLiteral("nao-existe")), {}).isEmpty());
    }

    // A certificate that cannot be the issuer's signs nothing, whether it
    // is a file or one of the certificate folder: refused before signing,
    // naming both numbers.
    void certificadoQueNaoEDoEmitente_data()
    {
        QTest::addColumn<QString>("nomeComum");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<bool>("daPasta");
        QTest::addColumn<QString>("cnpjCertificado");
        QTest::newRow("sem CNPJ, arquivo") << "FULANO DE TAL" << "" << false << "";
        QTest::newRow("sem CNPJ, pasta") << "FULANO DE TAL" << "" << true << "";
        QTest::newRow("outra empresa, arquivo") << "CONFECCOES ARAUJO SA:45723174000110" << "45723174000110" << false
                                                << "45.723.174/0001-10";
        QTest::newRow("outra empresa, pasta") << "CONFECCOES ARAUJO SA:45723174000110" << "45723174000110" << true
                                              << "45.723.174/0001-10";
        // The CNPJ appears only in the common name. It still counts as the certificate's CNPJ.
        QTest::newRow("outra empresa so no nome comum") << "CONFECCOES ARAUJO SA:45723174000110" << "" << false
                                                        << "45.723.174/0001-10";
        // The otherName matches the issuer, but the common name carries another company. The error
        // names the common name's CNPJ.
        QTest::newRow("nome comum de outra empresa") << "CONFECCOES ARAUJO SA:45723174000110" << "11222333000181"
                                                     << false << "45.723.174/0001-10";
    }
    void certificadoQueNaoEDoEmitente()
    {
        QFETCH(QString, nomeComum);
        QFETCH(QString, otherName);
        QFETCH(bool, daPasta);
        QFETCH(QString, cnpjCertificado);
        QTemporaryDir pasta;
        OpcoesCertificado o;
        o.nomeComum = nomeComum;
        o.cnpjOtherName = otherName;
        QString serie;
        const QString pfx = pasta.filePath(QStringLiteral("certificado.pfx"));
        QFile f(pfx);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fabrica->emitir(o, &serie));
        f.close();
        ConfiguracaoNFe cfg = configuracao();
        // The row decides where the certificate comes from: this file, or the folder combined with
        // the serial just issued.
        cfg.arquivoCertificado = daPasta ? QString() : pfx;
        if (daPasta) {
            cfg.pastaCertificados = pasta.path();
            cfg.numeroSerie = serie;
        }
        ComponenteNFe c(cfg);
        DocumentoAssinado doc;
        QString erro;
        QVERIFY(!c.gerarNFe(testsupport::notaExemplo(3), &doc, &erro));
        // The error always names the issuer's CNPJ formatted with punctuation, together with the
        // certificate's CNPJ or the note that it has none.
        QVERIFY2(erro.contains(QStringLiteral("11.222.333/0001-81")), qPrintable(erro));
        if (cnpjCertificado.isEmpty())
            QVERIFY2(erro.contains(QStringLiteral("não contém CNPJ")), qPrintable(erro));
        else
            QVERIFY2(erro.contains(cnpjCertificado), qPrintable(erro));
        // No XML is produced, so the refusal happens before signing.
        QVERIFY(doc.xml.isEmpty());

        // Nor an event or a voiding of the issuer.
        DadosEvento e;
        e.cOrgao = 29;
        e.cnpj = QStringLiteral("11222333000181");
        // These are 43 digits. The check digit is added on the next line so that only the
        // certificate can cause the refusal.
        e.chave = QStringLiteral("2926111122233300018155001000001234138471925");
        QCOMPARE(e.chave.size(), 43);
        e.chave += QString::number(digitoModulo11(e.chave));
        e.dhEvento = QDateTime(QDate(2026, 11, 6), QTime(9, 0), QTimeZone(-3 * 3600));
        QVERIFY(!c.gerarCancelamento(e, QStringLiteral("129260000012345"), QStringLiteral("Pedido cancelado pelo cliente"),
                                     &doc, &erro));
        QVERIFY2(erro.contains(QStringLiteral("11.222.333/0001-81")), qPrintable(erro));
        DadosInutilizacao d = inutilizacaoExemplo();
        // Voiding numbers is refused with the same issuer check.
        QVERIFY(!c.gerarInutilizacao(d, &doc, &erro));
        QVERIFY2(erro.contains(QStringLiteral("11.222.333/0001-81")), qPrintable(erro));
    }

    // A branch's certificate (same first 8 digits) is the company's.
    void certificadoDeOutraFilialAssina()
    {
        EXIGE_SCHEMAS();
        QTemporaryDir pasta;
        OpcoesCertificado o;
        // 11222333000262 shares its first eight digits, 11222333, with the issuer 11222333000181,
        // so signing is allowed.
        o.nomeComum = QStringLiteral("EMPRESA TESTE LTDA FILIAL:11222333000262");
        o.cnpjOtherName.clear();
        QFile f(pasta.filePath(QStringLiteral("filial.pfx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fabrica->emitir(o));
        f.close();
        ConfiguracaoNFe cfg = configuracao();
        cfg.arquivoCertificado = f.fileName();
        ComponenteNFe c(cfg);
        DocumentoAssinado doc;
        QString erro;
        QVERIFY2(c.gerarNFe(testsupport::notaExemplo(3), &doc, &erro), qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        QVERIFY(verificarAssinatura(doc.xml, &erro));
    }

    // A total that differs from the sum of its items is refused before
    // signing, with an alert naming the field and both values.
    void totaisConferidosComOsItens_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("soma");
        // Each row sets one total away from its items and names the field, the stated total and
        // the sum of the items, both formatted in reais.
        QTest::newRow("vOutro") << 0 << "vOutro" << "R$ 3,50" << "R$ 2,50";
        QTest::newRow("vProd") << 1 << "vProd" << "R$ 1.500,00" << "R$ 1.497,82";
        QTest::newRow("vDesc") << 2 << "vDesc" << "R$ 0,00" << "R$ 1,00";
        QTest::newRow("vFrete do item") << 3 << "vFrete" << "R$ 0,00" << "R$ 12,00";
        QTest::newRow("vBCST") << 4 << "vBCST" << "R$ 0,00" << "R$ 599,76";
        QTest::newRow("vICMS") << 5 << "vICMS" << "R$ 0,00" << "R$ 9,00";
        QTest::newRow("vPIS") << 6 << "vPIS" << "R$ 0,65" << "R$ 0,00";
        QTest::newRow("vIPI sem item") << 7 << "vIPI" << "R$ 5,00" << "R$ 0,00";
    }
    void totaisConferidosComOsItens()
    {
        QFETCH(int, caso);
        QFETCH(QString, campo);
        QFETCH(QString, total);
        QFETCH(QString, soma);
        NotaFiscal n = testsupport::notaExemplo(3);
        switch (caso) {
        // Decimal(350, 2) is 3.50, while the items add up to 2.50.
        case 0: n.total.vOutro = Decimal(350, 2); break;
        case 1: n.total.vProd = Decimal(150000, 2); break;
        case 2: n.total.vDesc = Decimal(0, 2); break;
        // Adding freight of 12.00 to one item leaves the vFrete total at 0.00.
        case 3: n.itens[1].frete = Decimal(1200, 2); break;
        case 4: n.total.vBCST = Decimal(0, 2); break;
        case 5: n.itens[0].icms.vICMS = Decimal(900, 2); break;
        case 6: n.total.vPIS = Decimal(65, 2); break;
        case 7: n.total.vIPI = Decimal(500, 2); break;
        }
        // The check returns a non-empty result for every row without building the XML.
        QVERIFY(!conferirTotais(n).isEmpty());
        ComponenteNFe c(configuracao());
        DocumentoAssinado doc;
        QString erro;
        QVERIFY(!c.gerarNFe(n, &doc, &erro));
        QVERIFY(doc.xml.isEmpty());
        QVERIFY(!doc.validacao.ok);
        // The refusal is reported like a schema error. The path starts with
        // "TAG:NFe/infNFe/total/ICMSTot/" and the field, followed by " ID:W".
        QCOMPARE(erro, doc.validacao.erro);
        QVERIFY2(erro.startsWith(QStringLiteral("TAG:NFe/infNFe/total/ICMSTot/") + campo + QStringLiteral(" ID:W")),
                 qPrintable(erro));
        QVERIFY2(erro.contains(QStringLiteral("O total ") + campo) && erro.contains(total) && erro.contains(soma),
                 qPrintable(erro));
        // The full error text contains the short one.
        QVERIFY(doc.validacao.erroCompleto.contains(erro));

        // The note of the example itself agrees with its items.
        QVERIFY(conferirTotais(testsupport::notaExemplo(7)).isEmpty());
    }

    void codigoNumericoDaChave()
    {
        // Never the note's number, nor a sequence the authority refuses.
        QVERIFY(codigoNumericoAceito(38471925, 1234));
        // A code equal to the note's number is refused.
        QVERIFY(!codigoNumericoAceito(1234, 1234));
        QVERIFY(codigoNumericoAceito(23456780, 1));
        QVERIFY(!codigoNumericoAceito(23456780, 23456780));
        // The note number is reduced to its last 8 digits: 123456780 becomes 23456780, which
        // equals the code and is refused.
        QVERIFY(!codigoNumericoAceito(23456780, 123456780)); // the number taken as 8 digits
        // Eight equal digits, from 00000000 to 99999999, are refused.
        for (int d = 0; d <= 9; ++d)
            QVERIFY(!codigoNumericoAceito(d * 11111111, 1));
        // Ascending runs are refused, including ones that wrap past 9, such as 90123456, and
        // 1234567, which is 01234567 at 8 digits.
        for (int c : {12345678, 23456789, 34567890, 45678901, 56789012, 67890123, 78901234, 89012345, 90123456, 1234567})
            QVERIFY2(!codigoNumericoAceito(c, 1), qPrintable(QString::number(c)));
        QVERIFY(!codigoNumericoAceito(-1, 1));
        // The code must fit in 8 digits: −1 and 100000000 are outside.
        QVERIFY(!codigoNumericoAceito(100000000, 1));

        // Drawn: 8 digits, accepted, and not guessable from the number.
        QSet<int> vistos;
        for (int i = 0; i < 5000; ++i) {
            const int c = sortearCodigoNumerico(77);
            QVERIFY(c >= 0 && c <= 99999999);
            QVERIFY(codigoNumericoAceito(c, 77));
            vistos.insert(c);
        }
        // At most 10 of the 5000 draws may repeat.
        QVERIFY2(vistos.size() > 4990, qPrintable(QString::number(vistos.size())));

        // The builder refuses a code equal to the number.
        NotaFiscal n = testsupport::notaExemplo(2, 4321);
        // The code is set equal to 4321. The error must show it zero-padded as "cNF 00004321".
        n.ide.cNF = 4321;
        QString erro;
        QVERIFY(gerarXmlNFe(n, {}, &erro).xml.isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("cNF 00004321")), qPrintable(erro));
    }

    // The state code goes with the issuer's municipality.
    void ufDaChaveDoEmitente()
    {
        // The state code is the first two digits of a 7-digit municipality code, so 3550308 gives
        // 35 and 2927408 gives 29.
        QCOMPARE(codigoUfDoMunicipio(u"3550308"), 35);
        QCOMPARE(codigoUfDoMunicipio(u"2927408"), 29);
        // An unknown prefix or a code that is not 7 digits gives 0.
        QCOMPARE(codigoUfDoMunicipio(u"9999999"), 0);
        QCOMPARE(codigoUfDoMunicipio(u"292740"), 0);
        // The two-letter state code is matched without regard to case, and an unknown one gives 0.
        QCOMPARE(codigoUf(u"sp"), 35);
        QCOMPARE(codigoUf(u"XX"), 0);

        NotaFiscal n = testsupport::notaExemplo(2);
        n.emitente.endereco.codigoMunicipio = QStringLiteral("3550308");
        n.emitente.endereco.uf = QStringLiteral("SP");
        QString erro;
        // A municipality in state 35 under cUF 29 is refused, and the error names both.
        QVERIFY(gerarXmlNFe(n, {}, &erro).xml.isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("cUF 29")) && erro.contains(QStringLiteral("3550308")), qPrintable(erro));
        n.ide.cUF = 35;
        QVERIFY(gerarXmlNFe(n, {}, &erro).xml.isEmpty());        // the place of the taxable event is still in BA
        QVERIFY2(erro.contains(QStringLiteral("2927408")), qPrintable(erro));
        // Only once cUF, the issuer's municipality and the municipality of the taxable event all
        // agree does the key start with 35.
        n.ide.cMunFG = QStringLiteral("3550308");
        const NFeGerada g = gerarXmlNFe(n, {}, &erro);
        QVERIFY2(!g.xml.isEmpty(), qPrintable(erro));
        QVERIFY(g.chave.startsWith(QStringLiteral("35")));
        QVERIFY(g.xml.contains("<ide><cUF>35</cUF>"));
        n.emitente.endereco.uf = QStringLiteral("BA");
        // A UF letter code that disagrees with the municipality's state is refused, and the error
        // quotes "BA".
        QVERIFY(gerarXmlNFe(n, {}, &erro).xml.isEmpty());
        QVERIFY2(erro.contains(QStringLiteral("\"BA\"")), qPrintable(erro));
    }

    // Validating a chosen file and loading one share one size limit.
    void limiteDeTamanhoDoArquivo()
    {
        EXIGE_SCHEMAS();
        ComponenteNFe c(configuracao());
        DocumentoAssinado doc;
        QString erro;
        QVERIFY2(c.gerarNFe(testsupport::notaExemplo(2), &doc, &erro), qPrintable(erro));

        // A signed note padded with comments after its root up to the
        // limit: loaded and valid; one byte more: both refuse it, alike.
        QTemporaryDir pasta;
        const QString path = pasta.filePath(QStringLiteral("grande-nfe.xml"));
        // This writes the signed note and then pads the file to exactly `tamanho` bytes. The
        // padding is 4008-byte comments (1 newline, 4 + 4000 + 3 characters), followed by spaces
        // for whatever is left.
        auto grava = [&](qint64 tamanho) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(doc.xml);
            const QByteArray comentario = "\n<!--" + QByteArray(4000, 'x') + "-->";
            qint64 resta = tamanho - doc.xml.size();
            for (; resta >= comentario.size(); resta -= comentario.size())
                f.write(comentario);
            f.write(QByteArray(resta, ' '));
            f.close();
            QCOMPARE(QFileInfo(path).size(), tamanho);
        };
        // A file exactly at the limit must both load and validate.
        grava(kTamanhoMaximoXml);
        NFeCarregada n;
        QVERIFY2(carregarArquivoNFe(path, &n, &erro), qPrintable(erro));
        const ResultadoValidacao ok = c.validarArquivo(path);
        QVERIFY2(ok.ok, qPrintable(ok.erroCompleto));

        // One byte over the limit: loading, file validation and raw reading must all refuse it
        // with the same message.
        grava(kTamanhoMaximoXml + 1);
        QVERIFY(!carregarArquivoNFe(path, &n, &erro));
        QVERIFY2(erro.contains(QStringLiteral("grande demais")) && erro.contains(QStringLiteral("10 MB")), qPrintable(erro));
        const ResultadoValidacao r = c.validarArquivo(path);
        QVERIFY(!r.ok);
        QCOMPARE(r.erro, erro);
        QVERIFY(!lerArquivoXml(path, &erro));
        QCOMPARE(r.erro, erro);

        // The same limit for a document already read.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Bytes already in memory are held to the same limit and give the same message as loading
        // them.
        const ResultadoValidacao m = c.validar(bytes);
        QVERIFY(!m.ok);
        QVERIFY2(m.erro.contains(QStringLiteral("grande demais")) && m.erro.contains(QStringLiteral("10 MB")),
                 qPrintable(m.erro));
        QVERIFY(!carregarNFe(bytes, &n, &erro));
        QCOMPARE(erro, m.erro);
    }

    void cofreDeSegredos()
    {
        QTemporaryDir base;
        const QString pasta = base.filePath(QStringLiteral("segredos"));
        // The folder is not created here. Nothing has been written until gravar.
        CofreSegredos cofre(pasta);
        // A name never written reads back as an empty string.
        QVERIFY(cofre.ler(QStringLiteral("Certificado/Senha")).isEmpty());
        QString erro;
        QVERIFY2(cofre.gravar(QStringLiteral("Certificado/Senha"), QStringLiteral("s3nh@ forte"), &erro), qPrintable(erro));
        QVERIFY(cofre.gravar(QStringLiteral("Email/Pass"), QStringLiteral("outra"), &erro));
        // A new store over the same folder reads both values, so they persist on disk and not in
        // the object.
        QCOMPARE(CofreSegredos(pasta).ler(QStringLiteral("Certificado/Senha")), QStringLiteral("s3nh@ forte"));
        QCOMPARE(CofreSegredos(pasta).ler(QStringLiteral("Email/Pass")), QStringLiteral("outra"));
        // Each stored file must give no read or write access to group or others. Its bytes must
        // not contain the plain password.
        for (const QString &nome : QDir(pasta).entryList(QDir::Files)) {
            QFile f(QDir(pasta).filePath(nome));
            QCOMPARE(f.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                        | QFileDevice::WriteOther),
                     QFileDevice::Permissions());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(!f.readAll().contains("s3nh@"));
        }
        // Writing an empty value clears that name and leaves the other entry untouched.
        QVERIFY(cofre.gravar(QStringLiteral("Email/Pass"), QString(), &erro));
        QVERIFY(cofre.ler(QStringLiteral("Email/Pass")).isEmpty());
        QCOMPARE(cofre.ler(QStringLiteral("Certificado/Senha")), QStringLiteral("s3nh@ forte"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TstNFe)
#include "tst_nfe.moc"
