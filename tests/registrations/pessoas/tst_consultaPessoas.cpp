// Postal-code completion per form and the CNPJ/CPF lookup dialogs, against a
// local HTTP server and a fresh database.

#include "tests/platform/web/FakeHttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "registrations/janelas/uConsultaCNPJ.h"
#include "registrations/janelas/uConsultaCPF.h"
#include "registrations/uPessoasComum.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;

// Each test gets its own configuration folder, database and data module from init. One fake HTTP
// server, started once in initTestCase, serves the whole run. Its handler is reassigned in init,
// so a test that replaces it changes only its own behaviour.
class TestConsultaPessoas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void cepRegras_data();
    void cepRegras();
    void cepFalhaNaoMudaRegistro_data();
    void cepFalhaNaoMudaRegistro();
    void cnpjPorChamador_data();
    void cnpjPorChamador();
    void cnpjCaptchaVazioNaoConsulta();
    void cnpjRecusadoOuLixoNaoMudaRegistro();
    void cnpjSemCaptcha();
    void cpfPorChamador_data();
    void cpfPorChamador();

private:
    // Tests call it again, after init has written the INI, to shorten the timeout or switch the
    // captcha off before the lookup that follows.
    void escreveIni(int timeoutMs = 3000, bool captcha = true);
    ClientDataSet *novoRegistro(const QString &chamador, const QVariantMap &valores = {});
    QVariantMap valores(ClientDataSet *cds);

    // Started once and kept for the whole run; its requests list records what each lookup sent, so
    // tests can count requests or read the last body.
    FakeHttpServer m_server;
    // Built once and served base64-encoded in every /captcha answer; the dialogs only need it to
    // decode to a non-null pixmap.
    QByteArray m_png;
    // Created in init and deleted in cleanup, which removes the folder holding PAF_ECF.INI.
    QTemporaryDir *m_conf = nullptr;
    // Created in init and deleted in cleanup after the data module, so the database is no longer
    // in use when its folder goes.
    QTemporaryDir *m_db = nullptr;
    // Path of this test's fresh database, written into DADOS of the INI.
    QString m_dados;
};

namespace {

// Expected CODIGO_MUNIC after every successful lookup below, whether the city arrived accented,
// with a curly apostrophe or in lower case.
const char *kDiasDavila = "2910057"; // "Dias d'Ávila", BA

// A 60×20 white image saved as PNG into memory; what it shows does not matter.
QByteArray png()
{
    QImage image(60, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The company every CNPJ query answers with: city spelled with another
// apostrophe, lower case and without its accent.
const QByteArray kEmpresa = R"({"ok": true, "cnpj": "11222333000181",
  "razao_social": "MALHARIA SÃO JOSÉ LTDA", "nome_fantasia": "MALHAS SJ",
  "logradouro": "Avenida Sete de Setembro", "numero": "1200", "complemento": "SALA 2",
  "bairro": "Centro", "municipio": "dias d’avila", "uf": "BA", "cep": "42850000",
  "email": "Contato@Malhas.com.br", "telefone": "(71)3333-4444", "situacao": "ATIVA",
  "data_abertura": "2001-03-15",
  "cnae_principal": {"codigo": "1321-9/00", "descricao": "Tecelagem de fios de algodão"},
  "cnaes_secundarios": [{"codigo": "1340-5/01", "descricao": "Estamparia"}, "4641-9/01 - Comércio atacadista de tecidos"]})";

// Answer to every CPF query whose captcha passes the handler's checks.
const QByteArray kPessoa =
    R"({"ok": true, "cpf": "11144477735", "nome": "ANA D'ÁVILA", "data_nascimento": "1980-05-02", "situacao": "REGULAR"})";

} // namespace


void TestConsultaPessoas::initTestCase()
{
    // If the server cannot listen, the whole run fails here before any test starts.
    QVERIFY(m_server.start());
    m_png = png();
}

void TestConsultaPessoas::escreveIni(int timeoutMs, bool captcha)
{
    // The file goes into the folder given to config::setConfigDir; Truncate makes a second call
    // replace the whole file instead of appending to it.
    QFile f(QDir(m_conf->path()).filePath("PAF_ECF.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QString b = m_server.base();
    const QString c = captcha ? "S" : "N";
    // The first arg call fills %1 and %2, then %3 and %4 are filled in order, so one timeout and
    // one captcha flag serve all three services. {cep} stays literal in CEP_URL. CNPJ and CPF get
    // the bare base, and the handler answers /captcha, /cnpj and /cpf under it.
    f.write(QStringLiteral("[SERVIDOR]\r\nDADOS=%1\r\nUser_Name=SYSDBA\r\n[WEB]\r\nCEP_URL=%2/ws/{cep}/json/\r\n"
                           "CEP_TIMEOUT=%3\r\nCNPJ_URL=%2\r\nCNPJ_TIMEOUT=%3\r\nCNPJ_CAPTCHA=%4\r\n"
                           "CPF_URL=%2\r\nCPF_TIMEOUT=%3\r\nCPF_CAPTCHA=%4\r\n")
                .arg(m_dados, b)
                .arg(timeoutMs)
                .arg(c)
                .toUtf8());
}

// Order matters: the config folder is set and the INI written before TDM is created, so the data
// module sees this test's DADOS path rather than a stale one.
void TestConsultaPessoas::init()
{
    m_conf = new QTemporaryDir;
    m_db = new QTemporaryDir;
    config::setConfigDir(m_conf->path());
    m_dados = test::freshDatabase(*m_db).database;
    escreveIni();
    DM = new TDM;
    QVERIFY(DM->DataModuleCreate());

    // Drops requests left by the previous test, so counts and last() refer to this test only.
    m_server.requests.clear();
    // Routes postal codes by the digits in /ws/<cep>/json/ and serves a token and image for
    // /captcha. Any other request is sorted first by the captcha in its JSON body and then by
    // path.
    m_server.handler = [this](const FakeRequest &req) -> FakeResponse {
        const QString path = req.url.path();
        if (path.startsWith("/ws/")) {
            // For "/ws/42850000/json/" section 2 is "42850000"; the tests pass "42850-000", so a
            // match here shows the hyphen was removed before the request.
            const QString cep = path.section('/', 2, 2);
            if (cep == "42850000")
                return {200, QString::fromUtf8(R"({"cep": "42850-000", "logradouro": "Rua São João", "complemento": "",
                         "bairro": "Jardim Açu", "localidade": "Dias d'Ávila", "uf": "BA", "ibge": "2910057"})").toUtf8()};
            if (cep == "99999999")
                return {200, R"({"erro": true})"};
            // hang leaves the request unanswered, so only the client's timeout can end it.
            if (cep == "11111111") {
                FakeResponse r;
                r.hang = true;
                return r;
            }
            // Any other CEP gets an HTML page with status 200, which drives the invalid-answer
            // case ("22222-222" below).
            return {200, "<html>manutenção</html>", "text/html"};
        }
        if (path == "/captcha")
            return {200, "{\"token\": \"T1\", \"imagem\": \"" + m_png.toBase64() + "\"}"};
        // A body that is not JSON yields an empty object, so such requests fall through to the
        // path checks.
        const QJsonObject body = QJsonDocument::fromJson(req.body).object();
        // ERRADO gets a 400 carrying the service's own error text; LIXO gets a 200 whose body
        // cannot be parsed.
        if (body.value("captcha").toString() == "ERRADO")
            return {400, R"({"ok": false, "erro": "Captcha incorreto.", "codigo": "captcha"})"};
        if (body.value("captcha").toString() == "LIXO")
            return {200, "not json at all"};
        if (path == "/cnpj")
            return {200, kEmpresa};
        if (path == "/cpf")
            return {200, kPessoa};
        // Unknown paths get 404 with an empty object.
        return {404, "{}"};
    };
}

void TestConsultaPessoas::cleanup()
{
    // Deleted first, while its database and INI folders still exist; nulling DM lets the next init
    // start from nothing.
    delete DM;
    DM = nullptr;
    config::setConfigDir(QString());
    delete m_db;
    delete m_conf;
}

void TestConsultaPessoas::cleanupTestCase() {}

// Opens the caller's dataset and appends a record with the given values.
ClientDataSet *TestConsultaPessoas::novoRegistro(const QString &chamador, const QVariantMap &v)
{
    // Any name other than the four listed falls through to cdsVendedor.
    ClientDataSet *cds = chamador == "Cliente"          ? DM->cdsCliente
                         : chamador == "Fornecedor"     ? DM->cdsFornecedor
                         : chamador == "Transportadora" ? DM->cdsTransportadora
                         : chamador == "Empresa"        ? DM->cdsEmpresa
                                                        : DM->cdsVendedor;
    // Closing before opening makes each call start from a freshly opened dataset.
    cds->close();
    // Returns nullptr when either the open or the append fails; the values are then never set.
    if (!cds->open() || !cds->append())
        return nullptr;
    // Values land on the appended, unposted record; each key must be a field name of that dataset.
    for (auto it = v.begin(); it != v.end(); ++it)
        cds->fieldByName(it.key()).setValue(it.value());
    return cds;
}

// Snapshot of the current record as name → value; comparing two snapshots proves that a failed
// lookup touched no field at all.
QVariantMap TestConsultaPessoas::valores(ClientDataSet *cds)
{
    QVariantMap m;
    for (int i = 0; i < cds->fieldCount(); ++i)
        m.insert(cds->field(i).name(), cds->field(i).value());
    return m;
}

// antes presets the record, depois lists the only fields checked afterwards, and resultado is the
// expected ResultadoCep. The rows show four rules: Cliente replaces everything without accents,
// Fornecedor fills only empty fields and splits the street type, Transportadora keeps accents and
// writes CIDADE_1/UF_1, and Vendedor fills only empty fields with accents kept.
void TestConsultaPessoas::cepRegras_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QVariantMap>("antes");
    QTest::addColumn<QVariantMap>("depois");
    QTest::addColumn<int>("resultado");

    const int com = int(ResultadoCep::ComEstado);
    // ENDERECO, BAIRRO and a different CODIGO_MUNIC are all overwritten, and accents are dropped:
    // "Jardim Açu" → "Jardim Acu".
    QTest::newRow("cliente: tudo substituido, sem acentos")
        << "Cliente" << QVariantMap{{"ENDERECO", "VELHO"}, {"BAIRRO", "VELHO"}, {"CODIGO_MUNIC", "2927408"}}
        << QVariantMap{{"CEP", "42850-000"}, {"ENDERECO", "Rua Sao Joao"}, {"BAIRRO", "Jardim Acu"},
                       {"CIDADE", "Dias d'Avila"}, {"UF", "BA"}, {"CODIGO_MUNIC", kDiasDavila}}
        << com;
    // "Rua São João" is split: "Rua" goes to TP_LOGRADOURO and the rest stays accented in
    // ENDERECO. The filled BAIRRO is left as it was, while CIDADE still loses its accent.
    QTest::newRow("fornecedor: so os vazios, tipo separado")
        << "Fornecedor" << QVariantMap{{"BAIRRO", "MEU BAIRRO"}}
        << QVariantMap{{"CEP", "42850-000"}, {"ENDERECO", QString::fromUtf8("São João")}, {"TP_LOGRADOURO", "Rua"},
                       {"BAIRRO", "MEU BAIRRO"}, {"CIDADE", "Dias d'Avila"}, {"UF", "BA"},
                       {"CODIGO_MUNIC", kDiasDavila}}
        << com;
    QTest::newRow("transportadora: rua com acentos, cidade exibida")
        << "Transportadora" << QVariantMap{}
        << QVariantMap{{"CEP", "42850-000"}, {"ENDERECO", QString::fromUtf8("Rua São João")},
                       {"BAIRRO", QString::fromUtf8("Jardim Açu")}, {"CIDADE_1", "Dias d'Avila"}, {"UF_1", "BA"},
                       {"CODIGO_MUNIC", kDiasDavila}}
        << com;
    // The preset ENDERECO survives; the preset CEP is not among the checked fields.
    QTest::newRow("vendedor: so os vazios")
        << "Vendedor" << QVariantMap{{"ENDERECO", "RUA A"}, {"CEP", "42850000"}}
        << QVariantMap{{"ENDERECO", "RUA A"}, {"CIDADE", QString::fromUtf8("Dias d'Ávila")},
                       {"BAIRRO", QString::fromUtf8("Jardim Açu")}, {"UF", "BA"}, {"CODIGO_MUNIC", kDiasDavila}}
        << com;
}

void TestConsultaPessoas::cepRegras()
{
    QFETCH(QString, form);
    QFETCH(QVariantMap, antes);
    QFETCH(QVariantMap, depois);
    QFETCH(int, resultado);
    // Records every message box raised while it lives; the final check requires that none
    // appeared.
    ui::MessageScript script;
    ClientDataSet *cds = novoRegistro(form, antes);
    QVERIFY(cds);
    web::CepResult r;
    // One lookup result feeds every form's fill function, so any difference between rows comes
    // from the fill rules alone.
    QCOMPARE(consultaCep("42850-000", &r), ResultadoCep::ComEstado);
    ResultadoCep res = form == "Cliente"          ? preencheCepCliente(cds, r)
                       : form == "Fornecedor"     ? preencheCepFornecedor(cds, r)
                       : form == "Transportadora" ? preencheCepTransportadora(cds, r)
                                                  : preencheCepVendedor(cds, r);
    QCOMPARE(int(res), resultado);
    for (auto it = depois.begin(); it != depois.end(); ++it)
        QCOMPARE(cds->fieldByName(it.key()).asString(), it.value().toString());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
}

void TestConsultaPessoas::cepFalhaNaoMudaRegistro_data()
{
    QTest::addColumn<QString>("cep");
    QTest::addColumn<int>("resultado");
    QTest::addColumn<QString>("mensagem");
    // Each failure row gives the ResultadoCep and a phrase that the last message must contain.
    QTest::newRow("inexistente") << "99999-999" << int(ResultadoCep::NaoEncontrado) << QString::fromUtf8("CEP não encontrado.");
    QTest::newRow("lento") << "11111-111" << int(ResultadoCep::Falhou) << QString::fromUtf8("não respondeu a tempo");
    QTest::newRow("lixo") << "22222-222" << int(ResultadoCep::Falhou) << QString::fromUtf8("resposta inválida");
    QTest::newRow("letras") << "ABC12" << int(ResultadoCep::Falhou) << QString::fromUtf8("CEP inválido");
    // A mask with blanks only counts as no CEP: Ignorado, and no message at all.
    QTest::newRow("vazio") << "     -   " << int(ResultadoCep::Ignorado) << QString();
}

void TestConsultaPessoas::cepFalhaNaoMudaRegistro()
{
    QFETCH(QString, cep);
    QFETCH(int, resultado);
    QFETCH(QString, mensagem);
    // 300 ms keeps the hanging "11111-111" row short.
    escreveIni(300);
    ui::MessageScript script;
    // Preset fields give a change something to show against.
    ClientDataSet *cds = novoRegistro("Cliente", {{"ENDERECO", "RUA X"}, {"CODIGO_MUNIC", "2927408"}, {"UF", "BA"}});
    const QVariantMap antes = valores(cds);
    web::CepResult r;
    QCOMPARE(int(consultaCep(cep, &r)), resultado);
    // consultaCep is given no dataset, and every field of the record must still equal the
    // snapshot.
    QCOMPARE(valores(cds), antes);
    // Ignorado must stay silent; every other failure shows a message containing the expected
    // phrase.
    if (mensagem.isEmpty())
        QVERIFY(script.records().isEmpty());
    else
        QVERIFY2(script.lastText().contains(mensagem), qPrintable(script.lastText()));
}

void TestConsultaPessoas::cnpjPorChamador_data()
{
    QTest::addColumn<QString>("chamador");
    QTest::addColumn<QVariantMap>("esperado");
    // foco is the field name CampoFoco must report after the dialog closes; an empty string means
    // none.
    QTest::addColumn<QString>("foco");
    // Both forms of secondary CNAE in kEmpresa, the object and the plain string, end as "code -
    // description" lines joined by a newline.
    const QString secundarias = QString::fromUtf8("1340-5/01 - Estamparia\n4641-9/01 - Comércio atacadista de tecidos");
    const QString razao = QString::fromUtf8("MALHARIA SÃO JOSÉ LTDA");
    // CIDADE keeps the received spelling (curly apostrophe, lower case) while CODIGO_MUNIC is
    // still found. EMAIL is lower-cased and CEP gets its hyphen. The opening date lands in
    // DT_NASCIMENTO as dd/MM/yyyy.
    QTest::newRow("Cliente") << "Cliente"
                             << QVariantMap{{"R_SOCIAL", razao}, {"FANTASIA", "MALHAS SJ"},
                                            {"ENDERECO", "Avenida Sete de Setembro"}, {"NUMERO", "1200"},
                                            {"COMPLEMENTO", "SALA 2"}, {"BAIRRO", "Centro"},
                                            {"CIDADE", QString::fromUtf8("dias d’avila")}, {"UF", "BA"},
                                            {"CEP", "42850-000"}, {"EMAIL", "contato@malhas.com.br"},
                                            {"TELEFONE", "(71)3333-4444"}, {"DT_NASCIMENTO", "15/03/2001"},
                                            {"INFORMACOES", secundarias}, {"CODIGO_MUNIC", kDiasDavila}}
                             << "INSC_RG";
    // The main CNAE becomes "code - description" in one field; SITUACAO and DT_ABERTURA come
    // straight from the answer.
    QTest::newRow("Fornecedor") << "Fornecedor"
                                << QVariantMap{{"NOME", razao}, {"FANTASIA", "MALHAS SJ"}, {"TELFONE", "(71)3333-4444"},
                                               {"SITUACAO", "ATIVA"},
                                               {"CNAE_PRINCIPAL", QString::fromUtf8("1321-9/00 - Tecelagem de fios de algodão")},
                                               {"DT_ABERTURA", "15/03/2001"}, {"CNAE_SECUNDARIO", secundarias},
                                               {"EMAIL", "contato@malhas.com.br"}, {"CODIGO_MUNIC", kDiasDavila}}
                                << "DT_CADASTRO";
    // The store's columns are narrower: texts are cut, never refused by the database.
    QTest::newRow("Empresa") << "Empresa"
                             << QVariantMap{{"R_SOCIAL", razao}, {"BAIRRO", "Centro"}, {"SITUACAO", "ATIVA"},
                                            {"DT_ABERTURA", "15/03/2001"}, {"CNAE_SECUNDARIO", secundarias},
                                            {"CODIGO_MUNIC", kDiasDavila}}
                             << "INS_EST";
    // Like the CEP fill, this caller writes CIDADE_1 and UF_1.
    QTest::newRow("Transportadora") << "Transportadora"
                                    << QVariantMap{{"NOME_TRANSPORTADORA", razao},
                                                   {"ENDERECO", "Avenida Sete de Setembro"}, {"NUMERO", "1200"},
                                                   {"BAIRRO", "Centro"}, {"CIDADE_1", QString::fromUtf8("dias d’avila")},
                                                   {"UF_1", "BA"}, {"CEP", "42850-000"},
                                                   {"TELEFONE", "(71)3333-4444"}, {"CODIGO_MUNIC", kDiasDavila}}
                                    << QString();
}

void TestConsultaPessoas::cnpjPorChamador()
{
    QFETCH(QString, chamador);
    QFETCH(QVariantMap, esperado);
    QFETCH(QString, foco);
    ui::MessageScript script;
    // The formatted CNPJ goes into whichever field CampoCnpj names for this caller.
    ClientDataSet *cds = novoRegistro(chamador, {{TfrmConsultaCNPJ::CampoCnpj(chamador), "11.222.333/0001-81"}});
    QVERIFY(cds);
    TfrmConsultaCNPJ dlg;
    dlg.ClienteFornecedor = chamador;
    // Fetches /captcha; a null pixmap would mean the base64 image failed to decode.
    dlg.AtualizarCaptcha();
    QVERIFY(!dlg.imgCaptcha()->pixmap().isNull());
    // keyClicks types into the edit as a user would, so the dialog reads the answer from the
    // widget.
    QTest::keyClicks(dlg.edtCaptcha(), "abc12");
    dlg.Consultar();
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // Accepted means the answer was applied to the record and the dialog closed.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.CampoFoco(), foco);
    for (auto it = esperado.begin(); it != esperado.end(); ++it) {
        const QString v = cds->fieldByName(it.key()).asString();
        const QString e = it.value().toString();
        // A positive size means a sized text column, and the expected text is cut to it: a 20-wide
        // column holds only the first 20 characters. A size of 0 compares the whole text.
        const int size = cds->fieldByName(it.key()).size();
        QCOMPARE(v, size > 0 ? e.left(size) : e);
    }
    // The record is saved as it is: nothing is too long for its column.
    if (chamador != "Empresa")
        cds->fieldByName(chamador == "Transportadora" ? "ID_TRANSPORTADORA" : chamador == "Cliente" ? "ID_CLIENTE" : "ID_FORNECEDOR").setValue(1);
    else
        cds->fieldByName("ID_LOJA").setValue(99);
    // applyUpdates must report 0, so the cut values were stored without any refusal.
    QCOMPARE(cds->applyUpdates(0), 0);
    // The typed answer and the session went to the service.
    QCOMPARE(QJsonDocument::fromJson(m_server.requests.last().body).object().value("captcha").toString(), "abc12");
}

void TestConsultaPessoas::cnpjCaptchaVazioNaoConsulta()
{
    ui::MessageScript script;
    novoRegistro("Fornecedor", {{"CNPJ", "11.222.333/0001-81"}});
    TfrmConsultaCNPJ dlg;
    dlg.ClienteFornecedor = "Fornecedor";
    dlg.AtualizarCaptcha();
    // Counted after the captcha fetch, so any later growth would come from Consultar.
    const int pedidos = m_server.requests.size();
    dlg.Consultar();
    QCOMPARE(script.lastText(), QString::fromUtf8("É necessário digitar o captcha."));
    // The request count is unchanged: an empty answer is refused before anything is sent.
    QCOMPARE(m_server.requests.size(), pedidos);
    QVERIFY(dlg.result() != QDialog::Accepted);
}

void TestConsultaPessoas::cnpjRecusadoOuLixoNaoMudaRegistro()
{
    ui::MessageScript script;
    ClientDataSet *cds = novoRegistro("Cliente", {{"CNPJ_CPF", "11.222.333/0001-81"}, {"R_SOCIAL", "ORIGINAL"}});
    const QVariantMap antes = valores(cds);
    TfrmConsultaCNPJ dlg;
    dlg.ClienteFornecedor = "Cliente";
    // One dialog serves both rounds; each round fetches a new captcha before typing. ERRADO gets a
    // 400 and LIXO an unparsable 200, and each must leave the record and the dialog's result
    // unchanged.
    for (const char *captcha : {"ERRADO", "LIXO"}) {
        dlg.AtualizarCaptcha();
        QTest::keyClicks(dlg.edtCaptcha(), captcha);
        dlg.Consultar();
        QVERIFY(!script.lastText().isEmpty());
        QCOMPARE(valores(cds), antes);
        QVERIFY(dlg.result() != QDialog::Accepted);
    }
    // The first message is the service's own erro text, shown unchanged.
    QCOMPARE(script.texts().first(), QStringLiteral("Captcha incorreto."));
    // A service that does not answer in time.
    escreveIni(300);
    // Every request now hangs, /captcha included, so the captcha fetch itself hits the timeout.
    m_server.handler = [](const FakeRequest &) {
        FakeResponse r;
        r.hang = true;
        return r;
    };
    // A fresh dialog, so nothing from the first one carries over.
    TfrmConsultaCNPJ lento;
    lento.ClienteFornecedor = "Cliente";
    // Cleared so that lastText below can only come from this dialog.
    script.clear();
    lento.AtualizarCaptcha();
    QVERIFY(script.lastText().contains(QString::fromUtf8("a tempo")));
    QTest::keyClicks(lento.edtCaptcha(), "abc");
    // Even with no captcha loaded, a typed answer and Consultar must leave the record as it was.
    lento.Consultar();
    QCOMPARE(valores(cds), antes);
    QVERIFY(lento.result() != QDialog::Accepted);
}

void TestConsultaPessoas::cnpjSemCaptcha()
{
    // CNPJ_CAPTCHA=N, with the timeout kept at 3000 ms.
    escreveIni(3000, false);
    ui::MessageScript script;
    ClientDataSet *cds = novoRegistro("Transportadora", {{"CNPJ", "11.222.333/0001-81"}});
    TfrmConsultaCNPJ dlg;
    dlg.ClienteFornecedor = "Transportadora";
    dlg.AtualizarCaptcha();
    // With the captcha off the dialog shows the no-captcha label, hides the answer box, and
    // queries with nothing typed.
    QVERIFY(!dlg.lblSemCaptcha()->isHidden());
    QVERIFY(dlg.edtCaptcha()->isHidden());
    dlg.Consultar();
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(cds->fieldByName("NOME_TRANSPORTADORA").asString(), QString::fromUtf8("MALHARIA SÃO JOSÉ LTDA"));
    // No request at all went to /captcha.
    for (const FakeRequest &r : m_server.requests)
        QVERIFY(r.url.path() != "/captcha");
}

void TestConsultaPessoas::cpfPorChamador_data()
{
    // Per caller: the field holding the CPF, the field that receives the name, and the field that
    // should get focus after closing.
    QTest::addColumn<QString>("chamador");
    QTest::addColumn<QString>("campoCpf");
    QTest::addColumn<QString>("campoNome");
    QTest::addColumn<QString>("foco");
    QTest::newRow("Cliente") << "Cliente" << "CNPJ_CPF" << "R_SOCIAL" << "INSC_RG";
    QTest::newRow("Vendedor") << "Vendedor" << "CPF" << "NOME" << "RG";
}

void TestConsultaPessoas::cpfPorChamador()
{
    QFETCH(QString, chamador);
    QFETCH(QString, campoCpf);
    QFETCH(QString, campoNome);
    QFETCH(QString, foco);
    ui::MessageScript script;
    ClientDataSet *cds = novoRegistro(chamador, {{campoCpf, "111.444.777-35"}});
    TfrmConsultaCPF dlg;
    dlg.ClienteVendedor = chamador;
    // The CPF is checked only after show(), which fills edtCPF from the record.
    dlg.show();
    QCOMPARE(dlg.edtCPF()->text(), QStringLiteral("111.444.777-35"));
    // Loads the captcha; the answer box stays empty for the first Consultar.
    dlg.AtualizarCaptcha();
    // Without the answer nothing is asked.
    dlg.Consultar();
    QCOMPARE(script.lastText(), QString::fromUtf8("É necessário digitar o captcha."));
    // The birth date is typed as bare digits, 02051980, after the captcha answer.
    QTest::keyClicks(dlg.edtCaptcha(), "xyz");
    dlg.edtNascimento()->setFocus();
    QTest::keyClicks(dlg.edtNascimento(), "02051980");
    // Cleared so that only messages from the second Consultar count.
    script.clear();
    dlg.Consultar();
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.CampoFoco(), foco);
    QCOMPARE(cds->fieldByName(campoNome).asString(), QString::fromUtf8("ANA D'ÁVILA"));
    // The typed digits end up in the record as 02/05/1980.
    QCOMPARE(cds->fieldByName("DT_NASCIMENTO").asString(), QStringLiteral("02/05/1980"));
    QVERIFY(dlg.edtCaptcha()->text().isEmpty()); // cleared on close
    const QJsonObject body = QJsonDocument::fromJson(m_server.requests.last().body).object();
    // The same date reaches the service in ISO form, 1980-05-02.
    QCOMPARE(body.value("nascimento").toString(), QStringLiteral("1980-05-02"));
}

QTEST_MAIN(TestConsultaPessoas)
#include "tst_consultaPessoas.moc"
