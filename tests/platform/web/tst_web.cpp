/*
 * Drives the postal-code (CEP) and CNPJ/CPF lookups against a FakeHttpServer that initTestCase
 * starts once for the whole run. Before each test, init clears the recorded requests and installs
 * a handler that routes by URL path. That handler covers fixed postal-code answers for success, an
 * error flag, a hang, HTML, HTTP 500 and an object with no address. It also covers a captcha
 * endpoint issuing a token, a PNG and a session cookie; document endpoints that check that cookie
 * and the captcha answer; and a direct CNPJ endpoint with no checks. settings() points all three
 * services at this server, and the tests assert both the results and how many requests reached it.
 */
#include "FakeHttpServer.h"

#include "platform/text/Accents.h"
#include "platform/web/CepLookup.h"
#include "platform/web/DocumentLookup.h"
#include "platform/web/WebLookupSettings.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace tramel::web;

// Lets LookupStatus serve as a column type in cep_data and as a QFETCH target.
Q_DECLARE_METATYPE(tramel::web::LookupStatus)

namespace {

// A plain 60 by 20 PNG. cnpjWithCaptcha checks that size to prove the captcha picture went through
// base64 and was decoded back into an image.
QByteArray pngBytes()
{
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A body that is not a JSON object yields an empty object, so value() lookups return undefined
// instead of failing.
QJsonObject json(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

const QByteArray kCnpjOk = R"({"ok": true, "cnpj": "11222333000181",
  "razao_social": "MALHARIA SÃO JOSÉ LTDA", "nome_fantasia": "MALHAS SJ",
  "logradouro": "Avenida Sete de Setembro", "numero": "1200", "complemento": "SALA 2",
  "bairro": "Centro", "municipio": "Dias d\u0027Ávila", "uf": "ba", "cep": "42850000",
  "email": "Contato@Malhas.com.br", "telefone": "(71) 3333-4444", "situacao": "ATIVA",
  "data_abertura": "2001-03-15",
  "cnae_principal": {"codigo": "1321-9/00", "descricao": "Tecelagem de fios de algodão"},
  "cnaes_secundarios": [{"codigo": "1340-5/01", "descricao": "Estamparia"}, "4641-9/01 - Comércio atacadista de tecidos"]})";

} // namespace

// QtTest runs initTestCase once, runs init before each test slot, and runs the slots in
// declaration order.
class TestWeb : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void settingsFromIni();
    void cep_data();
    void cep();
    void cepServiceDown();
    void cnpjWithCaptcha();
    void cnpjWithoutCaptcha();
    void documentInputAndConfiguration();
    void cpfFlow();

private:
    WebLookupSettings settings(int timeoutMs = 5000) const;

    // Shared by every test; its port stays the same for the whole run.
    FakeHttpServer m_server;
    QByteArray m_png;
};

void TestWeb::initTestCase()
{
    QVERIFY(m_server.start());
    m_png = pngBytes();
    QVERIFY(!m_png.isEmpty());
}

void TestWeb::init()
{
    m_server.requests.clear();
    // Captures this to reach m_png. Tests that replace handler rely on the next init to restore
    // it.
    m_server.handler = [this](const FakeRequest &req) -> FakeResponse {
        const QString path = req.url.path();
        // Postal codes
        if (path == u"/ws/40020000/json/")
            return {200, R"({"cep":"40020-000","logradouro":"Rua Chile","complemento":"até 99","bairro":"Centro",
                           "localidade":"Salvador","uf":"BA","ibge":"2927408"})"};
        if (path == u"/ws/42850000/json/")
            return {200, R"({"cep":"42850-000","logradouro":"","complemento":"","bairro":"",
                           "localidade":"Dias d\u0027Ávila","uf":"BA","ibge":"2910057"})"};
        // Unlike the two answers above, this one gives the street type separately, an unmasked
        // cep, and ibge as a number.
        if (path == u"/ws/01310100/json/")
            return {200, R"({"cep":"01310100","logradouro":"Paulista","tipo_logradouro":"Avenida",
                           "bairro":"Bela Vista","localidade":"São Paulo","uf":"SP","ibge":3550308})"};
        if (path == u"/ws/99999999/json/")
            return {200, R"({"erro": true})"};
        // Never answered, so with the 400 ms timeout used by cep() this row ends as Timeout.
        if (path == u"/ws/11111111/json/")
            return {200, {}, {}, {}, /*hang=*/true};
        if (path == u"/ws/22222222/json/")
            return {200, "<html>service moved</html>", "text/html"};
        if (path == u"/ws/33333333/json/")
            return {500, "Internal error", "text/plain"};
        // Valid JSON without address fields, which must count as a bad response.
        if (path == u"/ws/44444444/json/")
            return {200, R"({"mensagem":"ok"})"};

        // Document service: captcha with a session cookie, then the query.
        if (path.endsWith(u"/captcha")) {
            // The token echoes the doc query item, so a sent token of tok-cnpj or tok-cpf shows
            // which service fetched the captcha.
            FakeResponse r{200, QJsonDocument(QJsonObject{
                                    {"token", "tok-" + QUrlQuery(req.url).queryItemValue("doc")},
                                    {"imagem", QString::fromLatin1(m_png.toBase64())}}).toJson()};
            // The document endpoints demand this cookie back, so a successful lookup shows the
            // session is kept between fetchCaptcha and lookup.
            r.extraHeaders.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sessao=abc123; Path=/")));
            return r;
        }
        if (path == u"/doc/cnpj" || path == u"/doc/cpf") {
            const QJsonObject body = json(req.body);
            // Checks run in order: the cookie first (401), then the captcha answer (422), then the
            // CPF chosen to be missing (404).
            if (!req.headers.value("cookie").contains("sessao=abc123"))
                return {401, R"({"ok": false, "erro": "Sessão expirada.", "codigo": "sessao"})"};
            if (body.value("captcha").toString() != u"X7K2")
                return {422, R"({"ok": false, "erro": "Captcha incorreto. Tente novamente.", "codigo": "captcha"})"};
            if (path == u"/doc/cpf") {
                if (body.value("cpf").toString() == u"52998224725")
                    return {404, R"({"ok": false, "erro": "CPF não encontrado na base.", "codigo": "nao_encontrado"})"};
                return {200, R"({"ok": true, "cpf": "11144477735", "nome": "JOÃO D\u0027ÁVILA SANTOS",
                                "data_nascimento": "15/03/1980", "situacao": "REGULAR"})"};
            }
            return {200, kCnpjOk};
        }
        if (path == u"/direto/cnpj")
            return {200, kCnpjOk};
        return {404, "{}"};
    };
}

WebLookupSettings TestWeb::settings(int timeoutMs) const
{
    WebLookupSettings s;
    // The {cep} placeholder is where the digits go, giving paths such as /ws/40020000/json/.
    s.cep.url = m_server.base() + QStringLiteral("/ws/{cep}/json/");
    s.cep.timeoutMs = timeoutMs;
    s.cnpj.url = m_server.base() + QStringLiteral("/doc");
    s.cnpj.timeoutMs = timeoutMs;
    // The CPF base ends in a slash and the CNPJ base does not; both must still reach the /doc/cpf,
    // /doc/cnpj and captcha paths the handler matches.
    s.cpf.url = m_server.base() + QStringLiteral("/doc/");
    s.cpf.timeoutMs = timeoutMs;
    return s;
}

void TestWeb::settingsFromIni()
{
    // A missing file gives the defaults: an https CEP URL with the placeholder, and no document
    // services.
    const WebLookupSettings defaults = WebLookupSettings::fromIni(QStringLiteral("/nonexistent/x.ini"));
    QVERIFY(defaults.cep.url.contains(u"{cep}"));
    QVERIFY(defaults.cep.url.startsWith(u"https://"));
    QVERIFY(!defaults.cnpj.configured());
    QVERIFY(!defaults.cpf.configured());

    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("PAF_ECF.INI"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Keys are read only from [WEB], so the CEP_URL under [SERVIDOR] is ignored. Shared PROXY_*
    // keys apply to all three services, CPF_PROXY_* override host and port for CPF only, and
    // CNPJ_CAPTCHA=N turns the captcha off for CNPJ alone.
    f.write("[SERVIDOR]\nCEP_URL=http://wrong\n"
            "[WEB]\nCEP_TIMEOUT=2500\nCNPJ_URL=https://docs.local/api\nCNPJ_CAPTCHA=N\nCNPJ_CHAVE=k3y\n"
            "PROXY_HOST=proxy.local\nPROXY_USER=ana\nPROXY_PASS=s3,cr3t\n"
            "CPF_PROXY_HOST=other.proxy\nCPF_PROXY_PORT=3128\n");
    f.close();
    const WebLookupSettings s = WebLookupSettings::fromIni(ini);
    QCOMPARE(s.cep.url, WebLookupSettings::kDefaultCepUrl); // other sections are not read
    QCOMPARE(s.cep.timeoutMs, 2500);
    QCOMPARE(s.cnpj.url, QStringLiteral("https://docs.local/api"));
    QVERIFY(!s.cnpj.captcha);
    QVERIFY(s.cpf.captcha);
    QCOMPARE(s.cep.proxy.host, QStringLiteral("proxy.local"));
    // No proxy port is given here, so the expected port is the 8080 default.
    QCOMPARE(s.cep.proxy.port, quint16(8080));
    QCOMPARE(s.cnpj.proxy.password, QStringLiteral("s3,cr3t")); // a comma does not split the value
    QCOMPARE(s.cpf.proxy.host, QStringLiteral("other.proxy"));
    QCOMPARE(s.cpf.proxy.port, quint16(3128));
    QCOMPARE(s.cpf.proxy.user, QStringLiteral("ana"));

    // describe() must show the proxy host but neither the proxy password nor the access key.
    const QString described = s.describe();
    QVERIFY(described.contains(u"proxy.local"));
    QVERIFY(!described.contains(u"s3,cr3t"));
    QVERIFY(!described.contains(u"k3y"));
}

void TestWeb::cep_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<LookupStatus>("status");
    QTest::addColumn<QStringList>("fields"); // cep, tipo, logradouro, bairro, municipio, uf, ibge
    QTest::addColumn<bool>("requested");

    // A street name that begins with its type, as in Rua Chile, is split into type and name. Every
    // successful cep comes back masked as five digits, a dash, then three digits.
    QTest::newRow("ok, type split") << "40020-000" << LookupStatus::Ok
        << QStringList{"40020-000", "Rua", "Chile", "Centro", "Salvador", "BA", "2927408"} << true;
    QTest::newRow("apostrophe city") << "42850000" << LookupStatus::Ok
        << QStringList{"42850-000", "", "", "", "Dias d'Ávila", "BA", "2910057"} << true;
    // Input with dots and a dash is accepted and reduced to its digits.
    QTest::newRow("type given, numeric ibge") << "01.310-100" << LookupStatus::Ok
        << QStringList{"01310-100", "Avenida", "Paulista", "Bela Vista", "São Paulo", "SP", "3550308"} << true;
    QTest::newRow("not found") << "99999-999" << LookupStatus::NotFound << QStringList{} << true;
    QTest::newRow("timeout") << "11111-111" << LookupStatus::Timeout << QStringList{} << true;
    QTest::newRow("garbage") << "22222-222" << LookupStatus::BadResponse << QStringList{} << true;
    QTest::newRow("object without address") << "44444-444" << LookupStatus::BadResponse << QStringList{} << true;
    QTest::newRow("http 500") << "33333-333" << LookupStatus::HttpError << QStringList{} << true;
    // With requested set to false, these inputs must be refused before any request is made.
    QTest::newRow("short") << "4002-000" << LookupStatus::InvalidInput << QStringList{} << false;
    QTest::newRow("letters") << "40020-00A" << LookupStatus::InvalidInput << QStringList{} << false;
    QTest::newRow("path injection") << "../40020000" << LookupStatus::InvalidInput << QStringList{} << false;
    QTest::newRow("empty mask") << "     -   " << LookupStatus::InvalidInput << QStringList{} << false;
}

void TestWeb::cep()
{
    QFETCH(QString, typed);
    QFETCH(LookupStatus, status);
    QFETCH(QStringList, fields);
    QFETCH(bool, requested);

    // A short timeout keeps the hanging row fast.
    CepLookup lookup(settings(400));
    const CepResult r = lookup.lookup(typed);
    QCOMPARE(r.status, status);
    QCOMPARE(r.ok, status == LookupStatus::Ok);
    QCOMPARE(m_server.requests.size(), requested ? 1 : 0);
    // On failure the message must be set and the address fields left empty.
    if (!r.ok) {
        QVERIFY(!r.errorMessage.isEmpty());
        QVERIFY(r.cep.isEmpty() && r.municipio.isEmpty());
        return;
    }
    QVERIFY(r.errorMessage.isEmpty());
    QCOMPARE((QStringList{r.cep, r.tipoLogradouro, r.logradouro, r.bairro, r.municipio, r.uf, r.codigoIbge}), fields);
    // Only the apostrophe-city row reaches this check: its municipality must match the folded
    // upper-case spelling.
    if (r.uf == u"BA" && r.codigoIbge == u"2910057")
        QVERIFY(tramel::text::mesmoNome(r.municipio, u"DIAS D'AVILA"));
}

void TestWeb::cepServiceDown()
{
    // A port where nobody listens.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    WebLookupSettings s;
    s.cep.url = QStringLiteral("http://127.0.0.1:%1/ws/").arg(port);
    s.cep.timeoutMs = 3000;
    const CepResult r = CepLookup(s).lookup(QStringLiteral("40020000"));
    QCOMPARE(r.status, LookupStatus::NetworkError);
    QVERIFY(!r.ok);
    QVERIFY(r.errorMessage.contains(u"CEP"));
}

void TestWeb::cnpjWithCaptcha()
{
    auto lookup = createCnpjLookup(settings());
    QVERIFY(lookup->needsCaptcha());

    const CaptchaResult captcha = lookup->fetchCaptcha();
    QVERIFY2(captcha.ok, qPrintable(captcha.errorMessage));
    QCOMPARE(captcha.image.size(), QSize(60, 20));
    QCOMPARE(m_server.requests.last().url.query(), QStringLiteral("doc=cnpj"));

    // Empty answer: refused before any request.
    const int before = m_server.requests.size();
    CnpjResult r = lookup->lookup(QStringLiteral("11.222.333/0001-81"), QStringLiteral("  "));
    QCOMPARE(r.status, LookupStatus::CaptchaMissing);
    QCOMPARE(r.errorMessage, QStringLiteral("É necessário digitar o captcha."));
    QCOMPARE(m_server.requests.size(), before);

    // Wrong answer: the service's message comes back, nothing filled.
    r = lookup->lookup(QStringLiteral("11.222.333/0001-81"), QStringLiteral("AAAA"));
    QCOMPARE(r.status, LookupStatus::Rejected);
    QCOMPARE(r.errorMessage, QStringLiteral("Captcha incorreto. Tente novamente."));
    QVERIFY(r.razaoSocial.isEmpty());

    // The sent body carries only the digits and the token from the captcha, and the result gives
    // the CNPJ back masked.
    r = lookup->lookup(QStringLiteral("11.222.333/0001-81"), QStringLiteral("X7K2"));
    QVERIFY2(r.ok, qPrintable(r.errorMessage));
    const QJsonObject sent = json(m_server.requests.last().body);
    QCOMPARE(sent.value("cnpj").toString(), QStringLiteral("11222333000181"));
    QCOMPARE(sent.value("token").toString(), QStringLiteral("tok-cnpj"));
    QCOMPARE(r.cnpj, QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(r.razaoSocial, QStringLiteral("MALHARIA SÃO JOSÉ LTDA"));
    QCOMPARE(r.fantasia, QStringLiteral("MALHAS SJ"));
    // The street type is split off logradouro, and enderecoCompleto joins the two back into the
    // original text.
    QCOMPARE(r.tipoLogradouro, QStringLiteral("Avenida"));
    QCOMPARE(r.enderecoCompleto(), QStringLiteral("Avenida Sete de Setembro"));
    QCOMPARE(r.numero, QStringLiteral("1200"));
    QCOMPARE(r.municipio, QStringLiteral("Dias d'Ávila"));
    QCOMPARE(r.uf, QStringLiteral("BA"));
    QCOMPARE(r.cep, QStringLiteral("42850-000"));
    // The email is lower-cased and uf upper-cased from the raw answer, and the opening date is
    // parsed from ISO form.
    QCOMPARE(r.email, QStringLiteral("contato@malhas.com.br"));
    QCOMPARE(r.situacao, QStringLiteral("ATIVA"));
    QCOMPARE(r.abertura, QDate(2001, 3, 15));
    // Each activity becomes "code - description", whether it arrived as an object or as text.
    QCOMPARE(r.cnaePrincipal, QStringLiteral("1321-9/00 - Tecelagem de fios de algodão"));
    QCOMPARE(r.cnaesSecundarios, (QStringList{QStringLiteral("1340-5/01 - Estamparia"),
                                             QStringLiteral("4641-9/01 - Comércio atacadista de tecidos")}));
}

void TestWeb::cnpjWithoutCaptcha()
{
    // Points CNPJ at the unchecked /direto endpoint, with the captcha off and an access key set.
    WebLookupSettings s = settings();
    s.cnpj.url = m_server.base() + QStringLiteral("/direto");
    s.cnpj.captcha = false;
    s.cnpj.accessKey = QStringLiteral("k3y");
    auto lookup = createCnpjLookup(s);
    QVERIFY(!lookup->needsCaptcha());

    // With no captcha, fetchCaptcha succeeds at once with a null image and sends nothing.
    const CaptchaResult captcha = lookup->fetchCaptcha();
    QVERIFY(captcha.ok);
    QVERIFY(captcha.image.isNull());
    QVERIFY(m_server.requests.isEmpty());

    const CnpjResult r = lookup->lookup(QStringLiteral("11222333000181"), QString());
    QVERIFY2(r.ok, qPrintable(r.errorMessage));
    QCOMPARE(r.razaoSocial, QStringLiteral("MALHARIA SÃO JOSÉ LTDA"));
    QCOMPARE(m_server.requests.size(), 1);
    const FakeRequest &req = m_server.requests.first();
    QCOMPARE(req.method, QByteArray("POST"));
    // The access key travels as a Bearer token, and the body carries neither captcha nor token.
    QCOMPARE(req.headers.value("authorization"), QByteArray("Bearer k3y"));
    const QJsonObject sent = json(req.body);
    QVERIFY(!sent.contains("captcha") && !sent.contains("token"));
}

void TestWeb::documentInputAndConfiguration()
{
    auto cnpj = createCnpjLookup(settings());
    // A wrong check digit is refused locally with this message.
    QCOMPARE(cnpj->lookup(QStringLiteral("11.222.333/0001-82"), QStringLiteral("X7K2")).errorMessage,
             QStringLiteral("CNPJ Inválido !!"));
    QCOMPARE(cnpj->lookup(QStringLiteral("00.000.000/0000-00"), QStringLiteral("X7K2")).status,
             LookupStatus::InvalidInput); // zeros mean "no document": nothing to look up
    // A valid number and answer but no captcha fetched yet: no session to send.
    QCOMPARE(cnpj->lookup(QStringLiteral("11222333000181"), QStringLiteral("X7K2")).status,
             LookupStatus::Rejected);
    QVERIFY(m_server.requests.isEmpty());

    // Default-built settings leave both document services unconfigured.
    const WebLookupSettings none;
    auto unconfigured = createCnpjLookup(none);
    const CaptchaResult c = unconfigured->fetchCaptcha();
    QCOMPARE(c.status, LookupStatus::NotConfigured);
    QCOMPARE(c.errorMessage, QStringLiteral("Serviço de consulta de CNPJ não configurado."));
    QCOMPARE(createCpfLookup(none)->fetchCaptcha().status, LookupStatus::NotConfigured);

    // Slow document service: the time limit holds.
    WebLookupSettings slow = settings(300);
    slow.cnpj.url = m_server.base() + QStringLiteral("/lento");
    // Every request hangs, so the 300 ms limit must end the captcha fetch as Timeout. The handler
    // stays replaced until the next init.
    m_server.handler = [](const FakeRequest &) { return FakeResponse{200, {}, {}, {}, true}; };
    const CaptchaResult timedOut = createCnpjLookup(slow)->fetchCaptcha();
    QCOMPARE(timedOut.status, LookupStatus::Timeout);
    QVERIFY(!timedOut.errorMessage.isEmpty());

    // A captcha answer whose picture is not an image.
    m_server.handler = [](const FakeRequest &) {
        return FakeResponse{200, R"({"token": "t", "imagem": "bm90IGFuIGltYWdl"})"};
    };
    QCOMPARE(createCnpjLookup(settings())->fetchCaptcha().status, LookupStatus::BadResponse);
}

void TestWeb::cpfFlow()
{
    auto lookup = createCpfLookup(settings());
    QVERIFY(lookup->needsCaptcha());
    // Fetching the captcha obtains the session cookie and the tok-cpf token that the query needs.
    QVERIFY(lookup->fetchCaptcha().ok);

    // The birth date is required, so a null date is refused.
    QCOMPARE(lookup->lookup(QStringLiteral("111.444.777-35"), QDate(), QStringLiteral("X7K2")).status,
             LookupStatus::InvalidInput);

    CpfResult r = lookup->lookup(QStringLiteral("111.444.777-35"), QDate(1980, 3, 15), QStringLiteral("X7K2"));
    QVERIFY2(r.ok, qPrintable(r.errorMessage));
    const QJsonObject sent = json(m_server.requests.last().body);
    QCOMPARE(sent.value("cpf").toString(), QStringLiteral("11144477735"));
    // The birth date is sent in ISO form, while the answer's day/month/year date is parsed back
    // into a QDate.
    QCOMPARE(sent.value("nascimento").toString(), QStringLiteral("1980-03-15"));
    QCOMPARE(sent.value("token").toString(), QStringLiteral("tok-cpf"));
    QCOMPARE(r.nome, QStringLiteral("JOÃO D'ÁVILA SANTOS"));
    QCOMPARE(r.nascimento, QDate(1980, 3, 15));
    QCOMPARE(r.situacao, QStringLiteral("REGULAR"));
    QCOMPARE(r.cpf, QStringLiteral("111.444.777-35"));

    // This valid CPF is one the handler answers with 404. The result is NotFound, carrying the
    // service's own message and no name.
    r = lookup->lookup(QStringLiteral("529.982.247-25"), QDate(1990, 1, 1), QStringLiteral("X7K2"));
    QCOMPARE(r.status, LookupStatus::NotFound);
    QCOMPARE(r.errorMessage, QStringLiteral("CPF não encontrado na base."));
    QVERIFY(r.nome.isEmpty());
}

// The fake server runs in this thread, so its sockets are served only while the event loop runs.
QTEST_GUILESS_MAIN(TestWeb)
#include "tst_web.moc"
