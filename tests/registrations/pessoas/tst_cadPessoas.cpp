// The client, supplier, carrier and sales-representative forms over a fresh
// database: document checks and their messages, duplicates, saves with
// their exchange files, bad input, and the postal code through the form.

#include "tests/platform/web/FakeHttpServer.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include "data/uSessao.h"

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "registrations/janelas/uCadCliente.h"
#include "registrations/janelas/uCadFor.h"
#include "registrations/janelas/uCadTransportadora.h"
#include "registrations/janelas/uCadVendendor.h"
#include "registrations/janelas/Registro.h"
#include "registrations/uExportaLojavel.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::registrations;
using tramel::dataset::ClientDataSet;

// Each slot runs between init and cleanup, which build and remove a fresh database, configuration
// folder and export folder, so no saved row or exchange file reaches the next test. Only the fake
// postal-code server lives for the whole run.
class TestCadPessoas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void documento_data();
    void documento();
    void duplicado_data();
    void duplicado();
    void cancelarNaoChecaDocumento();
    void clienteGravaEExporta();
    void fornecedorSemCategoria();
    void clienteExportaOGravado();
    void telefonesComNoveDigitos();
    void vendedorGravaEEnviaTodos();
    void textoRuimNuncaDaErroDeBanco();
    void cepPeloFormulario();
    void lojaVaziaAbrePesquisa();
    void mascaraPorTipo_data();
    void mascaraPorTipo();
    void pesquisaPadrao_data();
    void pesquisaPadrao();
    void registroAbreOsQuatro();
    void saltosDeFoco_data();
    void saltosDeFoco();
    void transportadoraNaOrdemDaLeitura();
    void cliqueNaoChecaNemSalta();
    void fornecedorSegueParaContatoAposMunicipio();
    void estadoECepSoQuandoMudam();

private:
    TfrmCadPessoa *abre(const QString &form);
    tramel::widgets::DBEdit *caixaDocumento(TfrmCadPessoa *f);

    // Started once in initTestCase; each init writes its base address into that test's
    // configuration as the postal-code URL.
    FakeHttpServer m_server;
    // Recreated by every init and deleted in cleanup, which removes each folder together with the
    // files the test left in it.
    QTemporaryDir *m_conf = nullptr;
    QTemporaryDir *m_db = nullptr;
    QTemporaryDir *m_exporta = nullptr;
    // The one form open at a time; abre deletes the previous form before it makes the next.
    TfrmCadPessoa *m_form = nullptr;
};

void TestCadPessoas::initTestCase()
{
    // The handler answers every request with status 200. Only the path for code 42850000 carries
    // an address, so any other code reaches the form as a not-found answer.
    QVERIFY(m_server.start());
    m_server.handler = [](const FakeRequest &req) -> FakeResponse {
        if (req.url.path() == "/ws/42850000/json/")
            return {200, QString::fromUtf8(R"({"cep": "42850-000", "logradouro": "Rua São João", "complemento": "",
                     "bairro": "Centro", "localidade": "Dias d'Ávila", "uf": "BA", "ibge": "2910057"})").toUtf8()};
        return {200, "{\"erro\": true}"};
    };
}

void TestCadPessoas::init()
{
    m_conf = new QTemporaryDir;
    m_db = new QTemporaryDir;
    m_exporta = new QTemporaryDir;
    // The configuration folder is set before the INI is written and before the data module is
    // created, because the export path the data module reports must match the one written here.
    config::setConfigDir(m_conf->path());
    const QString dados = test::freshDatabase(*m_db).database;
    QFile f(QDir(m_conf->path()).filePath("PAF_ECF.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The INI points at the fresh database and at the export folder with a trailing slash. It also
    // gives the postal-code URL on the fake server, with a {cep} placeholder, and names the send
    // operator that the client test later compares with the signed-in user.
    f.write(QStringLiteral("[SERVIDOR]\r\nDADOS=%1\r\nUser_Name=SYSDBA\r\nEXPORTA=%2/\r\n[WEB]\r\nCEP_URL=%3/ws/{cep}/json/\r\n"
                           "[LOJAVEL]\r\nOPERADOR_ENVIO=manutencao\r\n")
                .arg(dados, m_exporta->path(), m_server.base())
                .toUtf8());
    f.close();
    // DM is global; each test creates its own and cleanup deletes it.
    DM = new TDM;
    QVERIFY(DM->DataModuleCreate());
    QCOMPARE(DM->EXPORTA, m_exporta->path() + "/");
    QSqlDatabase db = DM->conexao();
    // Group 1 and category 2 are the ids the client and supplier saves need. UPDATE OR INSERT ...
    // MATCHING also works if the fresh database already holds those ids.
    QVERIFY(test::exec(db, "UPDATE OR INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO UM') MATCHING (ID_GRUPO_EMPRESA)"));
    QVERIFY(test::exec(db, "UPDATE OR INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (2, 'TINTURARIA') MATCHING (ID_CATEGORIA)"));
}

void TestCadPessoas::cleanup()
{
    // The form is deleted while the data module it works on still exists. The signed-in operator
    // is reset so that a test signing in as maintenance does not change the buttons of the next
    // one.
    delete m_form;
    m_form = nullptr;
    DefineOperadorLogado(TInformacoes());
    delete DM;
    DM = nullptr;
    // The configuration folder is cleared before the temporary directories are deleted, so no
    // setting keeps pointing at a removed path.
    config::setConfigDir(QString());
    delete m_exporta;
    delete m_db;
    delete m_conf;
}

TfrmCadPessoa *TestCadPessoas::abre(const QString &form)
{
    // Deleting the previous form keeps only one open; on the first call m_form is null, and
    // deleting null does nothing.
    delete m_form;
    // startsWith lets the "Cliente Fisica" and "Cliente Juridica" rows open the same client form.
    // Any name other than the three matched here opens the sales-representative form.
    if (form.startsWith("Cliente"))
        m_form = new TfrmCadCliente;
    else if (form == "Fornecedor")
        m_form = new TfrmCadfor;
    else if (form == "Transportadora")
        m_form = new TfrmCadTransportadora;
    else
        m_form = new TfrmCadVendedor;
    // FormShow runs the form's opening step. Tests that need real focus and key events also call
    // show and wait for the window to be exposed.
    m_form->FormShow();
    return m_form;
}

tramel::widgets::DBEdit *TestCadPessoas::caixaDocumento(TfrmCadPessoa *f)
{
    // Each form names its document box differently. Whatever reaches the last line is treated as a
    // sales-representative form, the only other kind abre makes.
    if (auto *c = qobject_cast<TfrmCadCliente *>(f))
        return c->edtCNPJ_CPF;
    if (auto *c = qobject_cast<TfrmCadfor *>(f))
        return c->edtCNPJ;
    if (auto *c = qobject_cast<TfrmCadTransportadora *>(f))
        return c->edtCNPJ;
    return static_cast<TfrmCadVendedor *>(f)->edtCPF;
}

void TestCadPessoas::documento_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("mensagem"); // empty: accepted

    const QString nenhum = QString::fromUtf8("Nenhum Número Informado. Caso Seja Nulo Preencher com Zeros.");
    const QString cnpj = QString::fromUtf8("CNPJ Inválido !!");
    const QString cpf = QString::fromUtf8("CPF Inválido !!");
    // Each entry gives a valid number, the same number with its last check digit raised by one, an
    // all-zero number, a cut-off number, whether the document is a CNPJ (otherwise a CPF), and
    // whether an empty value gets the "no number" message. Five forms times six rows make thirty
    // cases.
    struct F { const char *form; const char *valido; const char *digito; const char *zeros; const char *parcial; bool cnpj; bool exige; };
    const F forms[] = {
        {"Cliente Fisica", "111.444.777-35", "111.444.777-36", "000.000.000-00", "111.444.7", false, true},
        {"Cliente Juridica", "11.222.333/0001-81", "11.222.333/0001-82", "00.000.000/0000-00", "11.222.333/0", true, true},
        {"Fornecedor", "11.222.333/0001-81", "11.222.333/0001-82", "00.000.000/0000-00", "11.222", true, true},
        {"Transportadora", "11.222.333/0001-81", "11.222.333/0001-82", "00.000.000/0000-00", "11.222", true, false},
        {"Vendedor", "111.444.777-35", "111.444.777-36", "000.000.000-00", "111.4", false, true},
    };
    for (const F &f : forms) {
        const QString inv = f.cnpj ? cnpj : cpf;
        QTest::addRow("%s valido", f.form) << f.form << f.valido << QString();
        QTest::addRow("%s digito", f.form) << f.form << f.digito << inv;
        // The all-zero row is accepted on every form, as the "fill with zeros" message invites.
        QTest::addRow("%s zeros", f.form) << f.form << f.zeros << QString();
        QTest::addRow("%s parcial", f.form) << f.form << f.parcial << inv;
        // On forms that demand a number, empty gets the "no number" message. The carrier form does
        // not demand one, so for example "Transportadora vazio" expects "CNPJ Inválido !!".
        QTest::addRow("%s vazio", f.form) << f.form << QString() << (f.exige ? nenhum : inv);
        // Text with letters, a quote and a semicolon is expected to get the same answer as the
        // empty value on each form.
        QTest::addRow("%s letras", f.form) << f.form << "ABC'; DROP" << (f.exige ? nenhum : inv);
    }
}

void TestCadPessoas::documento()
{
    QFETCH(QString, form);
    QFETCH(QString, valor);
    QFETCH(QString, mensagem);
    ui::MessageScript script;
    TfrmCadPessoa *f = abre(form);
    // Incluir puts the dataset in insert mode so fields can be set. The client type is set before
    // the document, because it decides whether the client's number is checked as a CNPJ or a CPF.
    f->Incluir();
    ClientDataSet *c = f->cds();
    if (form.startsWith("Cliente"))
        c->fieldByName("TP_CLIENTE").setValue(form.endsWith("Juridica") ? "Juridica" : "Fisica");
    auto *box = caixaDocumento(f);
    // An empty string becomes a null variant, so the "vazio" rows test a null field rather than an
    // empty text.
    box->field()->setValue(valor.isEmpty() ? QVariant() : QVariant(valor));
    // SaiCampo runs the box's exit check directly and returns false when the value is refused.
    const bool ok = f->SaiCampo(box);
    QCOMPARE(ok, mensagem.isEmpty());
    QCOMPARE(script.lastText(), mensagem);
    // One message on refusal and none on acceptance, so a check that warns twice fails here.
    QCOMPARE(script.records().size(), mensagem.isEmpty() ? 0 : 1);
    QVERIFY(f->editando()); // the record stays for a correction
}

void TestCadPessoas::duplicado_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("documento");
    QTest::addColumn<QString>("mensagem");
    // descarta says whether a duplicate found during an insert discards the new record (carrier)
    // or leaves it in edit mode for a correction (client).
    QTest::addColumn<bool>("descarta");
    QTest::newRow("Cliente") << "Cliente Juridica"
                             << "INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, CNPJ_CPF, R_SOCIAL) VALUES (7, '2910057', 'Juridica', '11.222.333/0001-81', 'D''AVILA TECIDOS')"
                             << "11.222.333/0001-81"
                             << QString::fromUtf8("       Cliente Já Cadastrado :   \n%1\nCódigo 7 Nome : D'AVILA TECIDOS").arg(QString(40, ' '))
                             << false;
    QTest::newRow("Transportadora") << "Transportadora"
                                    << "INSERT INTO TB_TRANSPORTADORA (ID_TRANSPORTADORA, CNPJ, NOME_TRANSPORTADORA) VALUES (3, '11.222.333/0001-81', 'RAPIDO SUL')"
                                    << "11.222.333/0001-81"
                                    << QString::fromUtf8("             Transportadora Já Cadastrada :  \n%1\nCódigo 3 Nome : RAPIDO SUL").arg(QString(40, ' '))
                                    << true;
}

void TestCadPessoas::duplicado()
{
    QFETCH(QString, form);
    QFETCH(QString, insert);
    QFETCH(QString, documento);
    QFETCH(QString, mensagem);
    QFETCH(bool, descarta);
    // The existing row is inserted directly, before the form opens, so it is in the form's dataset
    // when first is called later.
    QVERIFY(test::exec(DM->conexao(), insert));
    ui::MessageScript script;
    TfrmCadPessoa *f = abre(form);
    f->Incluir();
    if (form.startsWith("Cliente"))
        f->cds()->fieldByName("TP_CLIENTE").setValue("Juridica");
    auto *box = caixaDocumento(f);
    box->field()->setValue(documento);
    f->SaiCampo(box);
    QCOMPARE(script.texts(), QStringList{mensagem});
    // After a discard the new-record button is enabled again; when the record is kept, the form
    // stays in edit mode instead.
    QCOMPARE(f->editando(), !descarta);
    QVERIFY(f->BB_NOVO->isEnabled() == descarta);
    // Editing the stored record runs no duplicate check.
    if (!descarta)
        f->Cancelar();
    // The record kept in insert mode is cancelled before moving to the stored row; after a discard
    // there is nothing to cancel. Then the stored row is edited and its own document is left.
    f->cds()->first();
    f->Alterar();
    script.clear();
    QVERIFY(f->SaiCampo(caixaDocumento(f)));
    QVERIFY(script.records().isEmpty());
}

void TestCadPessoas::cancelarNaoChecaDocumento()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    // The form is shown and exposed so that real key clicks reach the box and the mask formats the
    // eleven digits.
    f->show();
    f->Incluir();
    f->cds()->fieldByName("TP_CLIENTE").setValue("Fisica");
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->edtCNPJ_CPF->setFocus(Qt::TabFocusReason);
    // These digits carry a wrong check digit, so leaving the box by Tab would refuse them.
    QTest::keyClicks(f->edtCNPJ_CPF, "11144477736");
    QCOMPARE(f->edtCNPJ_CPF->text(), QStringLiteral("111.444.777-36"));
    // Clicking cancel leaves the bad box without running its exit check. The insert is dropped, no
    // message is raised, and Tipo records the last action.
    QTest::mouseClick(f->BB_CANCELAR, Qt::LeftButton);
    QVERIFY(!f->editando());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    QCOMPARE(f->Tipo, QStringLiteral("Cancelar"));
}

void TestCadPessoas::clienteGravaEExporta()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->Incluir();
    ClientDataSet *c = f->cds();
    // Incluir fills the defaults: active, "N" for SPC, not blocked, and today's registration date.
    QCOMPARE(c->fieldByName("ATIVO").asString(), QStringLiteral("S"));
    QCOMPARE(c->fieldByName("SPC").asString(), QStringLiteral("N"));
    QCOMPARE(c->fieldByName("BLOQUEIO").asString(), QStringLiteral("N"));
    QCOMPARE(c->fieldByName("DT_CADASTRO").asDate(), QDate::currentDate());
    c->fieldByName("TP_CLIENTE").setValue("Fisica");
    c->fieldByName("CNPJ_CPF").setValue("111.444.777-35");
    c->fieldByName("R_SOCIAL").setValue(QString::fromUtf8("JOSÉ D'ÁVILA"));
    // The credit limit is entered with a decimal comma.
    c->fieldByName("VL_LIMITE").setValue("1234,56");
    // No municipality, then no group.
    QVERIFY(!f->Salvar());
    // Only the first text is compared; the first refusal is the missing municipality.
    QCOMPARE(script.texts().first(), QString::fromUtf8("Favor Informar Código Municipio."));
    c->fieldByName("CODIGO_MUNIC").setValue("2910057");
    c->fieldByName("CIDADE").setValue("DIAS D'AVILA");
    c->fieldByName("UF").setValue("BA");
    script.clear();
    QVERIFY(!f->Salvar());
    QCOMPARE(script.texts(), QStringList{"Favor Grupo de Cliente."});
    // The missing group's box is highlighted in yellow as well as reported.
    QVERIFY(f->edtID_GRUPO_EMPRESA->styleSheet().contains("yellow"));
    c->fieldByName("ID_GRUPO_EMPRESA").setValue(1);
    script.clear();
    QVERIFY(f->Salvar());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // The first client in the fresh database gets id 1.
    QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), 1);

    // The save writes the saved client to CLIENTE.TXT in the export folder as one fixed-width
    // line.
    QFile arq(m_exporta->path() + "/CLIENTE.TXT");
    QVERIFY(arq.open(QIODevice::ReadOnly));
    const QByteArray linha = arq.readAll();
    // The line is kLarguraCliente bytes plus two for the line end.
    QCOMPARE(linha.size(), kLarguraCliente + 2);
    // The name takes the 50 bytes from offset 21, in a one-byte encoding: É and Á become the
    // single bytes C9 and C1.
    QCOMPARE(linha.mid(21, 50).trimmed(), QByteArray("JOS\xC9 D'\xC1VILA"));
    // The limit 1234,56 is written as 123456 hundredths, padded with zeros on the left to ten
    // digits at offset 642.
    QCOMPARE(linha.mid(642, 10), QByteArray("0000123456"));
    arq.close();

    // "Eviar Todos" only for the maintenance operator; one line per client.
    QVERIFY(f->btnEnviarTodos->isHidden());
    // A second client is inserted directly so that sending all has two rows to write.
    QVERIFY(test::exec(DM->conexao(), "INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, R_SOCIAL) VALUES (2, '2910057', 'Juridica', 'B')"));
    { TInformacoes info; info.nm_Usuario = "MANUTENCAO"; DefineOperadorLogado(info); }
    delete m_form;
    m_form = nullptr;
    f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    QVERIFY(!f->btnEnviarTodos->isHidden());
    // EnviarTodos rewrites the file with one line for each client, replacing the single line from
    // the save.
    f->EnviarTodos();
    QVERIFY(arq.open(QIODevice::ReadOnly));
    QCOMPARE(arq.readAll().size(), 2 * (kLarguraCliente + 2));
    // Afterwards the dataset is left on the second client, its last row.
    QCOMPARE(f->cds()->recNo(), 2);
}

void TestCadPessoas::fornecedorSemCategoria()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadfor *>(abre("Fornecedor"));
    f->Incluir();
    ClientDataSet *c = f->cds();
    QCOMPARE(c->fieldByName("DT_CADASTRO").asDate(), QDate::currentDate());
    c->fieldByName("CNPJ").setValue("11.222.333/0001-81");
    c->fieldByName("NOME").setValue("TINTURARIA BOA");
    c->fieldByName("CODIGO_MUNIC").setValue("2910057");
    QVERIFY(!f->Salvar());
    // The category is checked after document, name and municipality are filled, and the refusal
    // names it in a quoted message.
    QCOMPARE(script.texts(), QStringList{QString::fromUtf8("Campo \"Categoria de Preenchimento Obrigatório.\"")});
    // The category combo gets the pale-yellow highlight, given here as an RGB triple.
    QVERIFY(f->cbCategoria->styleSheet().contains("255,255,174"));
    c->fieldByName("ID_CATEGORIA").setValue(2);
    QVERIFY(f->Salvar());
    // Once the category is set the save goes through, and the row carries category 2.
    QCOMPARE(test::scalar(DM->conexao(), "SELECT COUNT(*) FROM TB_FORNECEDOR WHERE ID_CATEGORIA = 2").toInt(), 1);
}

void TestCadPessoas::clienteExportaOGravado()
{
    ui::MessageScript script;
    // Two clients are inserted before the form opens, so the new one takes id 3. Their names sort
    // on either side of "ALFA", so the export cannot pass by chance on row order.
    for (int id : {1, 2})
        QVERIFY(test::exec(DM->conexao(),
                           "INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, R_SOCIAL, ID_GRUPO_EMPRESA) "
                           "VALUES (?, '2910057', 'Juridica', ?, 1)",
                           {id, id == 1 ? "ZULU" : "BRAVO"}));
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->Incluir();
    ClientDataSet *c = f->cds();
    c->fieldByName("TP_CLIENTE").setValue("Fisica");
    c->fieldByName("CNPJ_CPF").setValue("111.444.777-35");
    c->fieldByName("R_SOCIAL").setValue("ALFA");
    c->fieldByName("CODIGO_MUNIC").setValue("2910057");
    c->fieldByName("UF").setValue("BA");
    c->fieldByName("ID_GRUPO_EMPRESA").setValue(1);
    QVERIFY(f->Salvar());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // The file carries the client just saved, whatever row the re-read
    // would otherwise leave current.
    QCOMPARE(c->fieldByName("ID_CLIENTE").asInteger(), 3);
    QFile arq(m_exporta->path() + "/CLIENTE.TXT");
    QVERIFY(arq.open(QIODevice::ReadOnly));
    const QByteArray linha = arq.readAll();
    // The id fills the first 20 bytes, and the name starts at offset 21 as in the save test.
    QCOMPARE(linha.left(20).trimmed(), QByteArray("3"));
    QCOMPARE(linha.mid(21, 50).trimmed(), QByteArray("ALFA"));
}

void TestCadPessoas::telefonesComNoveDigitos()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadfor *>(abre("Fornecedor"));
    f->show();
    f->Incluir();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    ClientDataSet *c = f->cds();
    // A mobile keeps its ninth digit; a landline typed in the same kind of
    // box is written in the landline form on leaving.
    f->edtCELULAR->setFocus(Qt::TabFocusReason);
    // Eleven digits with area code 19 are typed into the mobile box.
    QTest::keyClicks(f->edtCELULAR, "19987654321");
    QVERIFY(f->SaiCampo(f->edtCELULAR));
    // Eleven digits keep the five-digit prefix: (19)98765-4321.
    QCOMPARE(c->fieldByName("CELULAR").asString(), QStringLiteral("(19)98765-4321"));
    f->edtTELFONE->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f->edtTELFONE, "1934567890");
    QVERIFY(f->SaiCampo(f->edtTELFONE));
    // Ten digits are written in the landline form with a four-digit prefix: (19)3456-7890.
    QCOMPARE(c->fieldByName("TELFONE").asString(), QStringLiteral("(19)3456-7890"));
    f->edtFAX->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f->edtFAX, "11912345678");
    QVERIFY(f->SaiCampo(f->edtFAX));
    // The fax box takes eleven digits in the mobile form, so the format follows the number of
    // digits, not the box.
    QCOMPARE(c->fieldByName("FAX").asString(), QStringLiteral("(11)91234-5678"));
    f->Cancelar();
}

void TestCadPessoas::vendedorGravaEEnviaTodos()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadVendedor *>(abre("Vendedor"));
    // The first name is 40 characters long and has an accented letter, which tests both the cut
    // and the one-byte encoding.
    for (const char *nome : {"MARIA JOSÉ DA SILVA SAURO DE ALBUQUERQUE", "ANA"}) {
        f->Incluir();
        ClientDataSet *c = f->cds();
        QCOMPARE(c->fieldByName("ATIVO").asString(), QStringLiteral("S"));
        c->fieldByName("NOME").setValue(QString::fromUtf8(nome));
        c->fieldByName("CODIGO_MUNIC").setValue("2910057");
        QVERIFY(f->Salvar());
    }
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    QFile arq(m_exporta->path() + "/VENDEDOR.TXT");
    QVERIFY(arq.open(QIODevice::ReadOnly));
    // After each save the file holds only the record just saved: the id left-aligned in 6 columns,
    // then the name padded to 30.
    QCOMPARE(arq.readAll(), QByteArray("2     ANA                           \r\n"));
    arq.close();
    f->EnviarTodos();
    QVERIFY(arq.open(QIODevice::ReadOnly));
    // Send all writes both rows. The long name is cut at column 30, ending in "SAURO DE A", and É
    // becomes the single byte C9.
    QCOMPARE(arq.readAll(), QByteArray("1     MARIA JOS\xC9 DA SILVA SAURO DE A\r\n2     ANA                           \r\n"));
}

void TestCadPessoas::textoRuimNuncaDaErroDeBanco()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadTransportadora *>(abre("Transportadora"));
    f->show();
    f->Incluir();
    f->edtNOME_TRANSPORTADORA->setFocus();
    // 300 letters followed by a quote and a comment marker, typed through the real box.
    QTest::keyClicks(f->edtNOME_TRANSPORTADORA, QString(300, 'x') + "'; --");
    f->edtBAIRRO->setFocus();
    QTest::keyClicks(f->edtBAIRRO, "D'AVILA; DROP TABLE");
    f->edtNUMERO->setFocus();
    // The number box gets more characters than it can hold, with a quote among them; the phone box
    // gets letters mixed with digits.
    QTest::keyClicks(f->edtNUMERO, "12'34567890");
    f->edtTELEFONE->setFocus();
    QTest::keyClicks(f->edtTELEFONE, "ABCD12345678");
    // The save is expected to succeed with no message at all.
    QVERIFY(f->Salvar());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // The stored name is cut to 80 characters, and the quote and comment marker fall beyond the
    // cut.
    QCOMPARE(test::scalar(DM->conexao(), "SELECT CHAR_LENGTH(NOME_TRANSPORTADORA) FROM TB_TRANSPORTADORA").toInt(), 80);
    // The neighborhood is cut to 10 characters, and its quote is stored as typed.
    QCOMPARE(test::scalar(DM->conexao(), "SELECT BAIRRO FROM TB_TRANSPORTADORA").toString(), QStringLiteral("D'AVILA; D"));
}

void TestCadPessoas::cepPeloFormulario()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->Incluir();
    ClientDataSet *c = f->cds();
    // Once the hyphen is dropped, the code matches the one path the fake server answers with an
    // address.
    c->fieldByName("CEP").setValue("42850-000");
    QVERIFY(f->SaiCampo(f->edtCEP));
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    QCOMPARE(c->fieldByName("CODIGO_MUNIC").asString(), QStringLiteral("2910057"));
    // The city is stored without its accent: "Dias d'Ávila" from the service becomes "Dias
    // d'Avila".
    QCOMPARE(c->fieldByName("CIDADE").asString(), QStringLiteral("Dias d'Avila"));
    QVERIFY(!f->cbUF->isEnabled()); // the state came with the address
    // A code the service does not know leaves the record as it was.
    c->fieldByName("CEP").setValue("99999-999");
    QVERIFY(f->SaiCampo(f->edtCEP));
    // The unknown code gives exactly this message.
    QCOMPARE(script.lastText(), QString::fromUtf8("CEP não encontrado."));
    QCOMPARE(c->fieldByName("CODIGO_MUNIC").asString(), QStringLiteral("2910057"));
    // The street from the first lookup is also stored without accents, and it stays.
    QCOMPARE(c->fieldByName("ENDERECO").asString(), QStringLiteral("Rua Sao Joao"));
}

void TestCadPessoas::lojaVaziaAbrePesquisa()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadVendedor *>(abre("Vendedor"));
    f->Incluir();
    // The store search is picked on its first row (store 1 of the test database).
    QString aberta;
    // The hook stands in for running the search dialog: it records the title and accepts, which
    // picks the first row.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        aberta = d->windowTitle();
        d->accept();
    });
    // Leaving the empty store box is expected to report the store as not found, open the store
    // search, and return true once the search fills the field.
    const bool ok = f->SaiCampo(f->edtID_LOJA);
    // The hook is cleared before the comparisons, so a failed one cannot leave it holding
    // references to this test's locals.
    ui::FormRegistry::setExecHook({});
    QCOMPARE(script.texts().size(), 1);
    QVERIFY(script.lastText().contains(QString::fromUtf8("Loja não Encontrada")));
    QCOMPARE(aberta, QStringLiteral("Pesquisa: Loja"));
    QVERIFY(ok);
    QCOMPARE(f->cds()->fieldByName("ID_LOJA").asInteger(), 1);
    QCOMPARE(f->cds()->fieldByName("NOME_LOJA").asString(), QString::fromUtf8(test::kTestStore));
}

void TestCadPessoas::registroAbreOsQuatro()
{
    // registerPessoas makes the four forms known to the registry by class name. create builds each
    // from that name, and className confirms the exact class, not a base class.
    registerPessoas();
    for (const char *classe : {"TfrmCadCliente", "TfrmCadfor", "TfrmCadTransportadora", "TfrmCadVendedor"}) {
        QDialog *d = ui::FormRegistry::create(QString::fromLatin1(classe));
        QVERIFY2(d, classe);
        QCOMPARE(QString::fromLatin1(d->metaObject()->className()), QString::fromLatin1(classe));
        delete d;
    }
}

void TestCadPessoas::mascaraPorTipo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("mascara");
    QTest::addColumn<QString>("gravado");
    QTest::addColumn<QString>("rotulo");
    // The 14 digits typed for a company fill the CNPJ mask.
    QTest::newRow("Juridica") << "Juridica" << "11222333000181" << "##.###.###/####-##" << "11.222.333/0001-81" << "CNPJ";
    // The letters mixed into the digits are dropped by the CPF mask, leaving the eleven digits.
    QTest::newRow("Fisica") << "Fisica" << "111aB44477735" << "###.###.###-##" << "111.444.777-35" << "C.P.F";
}

void TestCadPessoas::mascaraPorTipo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, digitado);
    QFETCH(QString, mascara);
    QFETCH(QString, gravado);
    QFETCH(QString, rotulo);
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->Incluir();
    f->cds()->fieldByName("TP_CLIENTE").setValue(tipo);
    f->edtCNPJ_CPF->setFocus(Qt::TabFocusReason);
    // Taking focus applies the mask for the chosen type, and the label switches between "CNPJ" and
    // "C.P.F".
    QCOMPARE(f->edtCNPJ_CPF->editMask(), mascara);
    QCOMPARE(f->lblDocumento->text(), rotulo);
    QTest::keyClicks(f->edtCNPJ_CPF, digitado);
    QTest::keyClick(f->edtCNPJ_CPF, Qt::Key_Tab);
    QCoreApplication::processEvents();
    // After Tab the field holds the formatted number and the mask is removed from the box.
    QCOMPARE(f->cds()->fieldByName("CNPJ_CPF").asString(), gravado);
    QVERIFY(f->edtCNPJ_CPF->editMask().isEmpty());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
}

void TestCadPessoas::pesquisaPadrao_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("campo");
    QTest::newRow("Cliente") << "Cliente" << "R_SOCIAL";
    QTest::newRow("Fornecedor") << "Fornecedor" << "NOME";
}

void TestCadPessoas::pesquisaPadrao()
{
    QFETCH(QString, form);
    QFETCH(QString, campo);
    QSqlDatabase db = DM->conexao();
    // Both forms get the same pair of rows. The name's quote is doubled in the SQL and stored as
    // one quote.
    QVERIFY(test::exec(db, "INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, R_SOCIAL, ID_GRUPO_EMPRESA) VALUES (1, '2910057', 'Fisica', 'AA', 1)"));
    QVERIFY(test::exec(db, "INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, R_SOCIAL) VALUES (2, '2910057', 'Juridica', 'MALHAS D''AVILA')"));
    QVERIFY(test::exec(db, "INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME) VALUES (1, '2910057', 'AA')"));
    QVERIFY(test::exec(db, "INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) VALUES (2, '2910057', 'MALHAS D''AVILA', 2)"));
    ui::MessageScript script;
    TfrmCadPessoa *f = abre(form);
    int linhas = -1;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        // A failed QVERIFY inside the lambda only returns from the lambda, though the failure is
        // still recorded.
        auto *p = qobject_cast<TfrmPesquisaPadrao *>(d);
        QVERIFY(p);
        p->Prepara();
        // Prepara runs before Pesquisar. The lower-case text with a quote is expected to match
        // "MALHAS D'AVILA" only, not "AA", so the search ignores case and takes the quote as text.
        p->Pesquisar("d'av");
        linhas = p->CDS->recordCount();
        d->accept();
    });
    // Pesquisar opens the search through the registry, so the hook runs in place of the dialog's
    // exec. Accepting loads the chosen row into the form.
    f->Pesquisar();
    ui::FormRegistry::setExecHook({});
    QCOMPARE(linhas, 1);
    QCOMPARE(f->cds()->fieldByName(campo).asString(), QStringLiteral("MALHAS D'AVILA"));
    QCOMPARE(f->cds()->fieldByName("CIDADE").asString(), QString::fromUtf8("Dias d'Ávila"));
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // Loading a company client sets the document label to CNPJ.
    if (auto *c = qobject_cast<TfrmCadCliente *>(f))
        QCOMPARE(c->lblDocumento->text(), QStringLiteral("CNPJ"));
}


void TestCadPessoas::saltosDeFoco_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("deixado");
    QTest::addColumn<QString>("destino");
    // The client's e-mail is followed on screen by the group code.
    QTest::newRow("cliente e-mail") << "Cliente" << "edtEMAIL" << "edtID_GRUPO_EMPRESA";
    QTest::newRow("vendedor e-mail") << "Vendedor" << "edtEMAIL" << "edtID_LOJA";
    QTest::newRow("vendedor nascimento") << "Vendedor" << "edtDT_NASCIMENTO" << "edtCEP";
}

// Leaving some boxes moves the focus to a fixed next box.
void TestCadPessoas::saltosDeFoco()
{
    QFETCH(QString, form);
    QFETCH(QString, deixado);
    QFETCH(QString, destino);
    ui::MessageScript script;
    TfrmCadPessoa *f = abre(form);
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    f->Incluir();
    QTest::qWait(50);   // the form's own focus on its first box settles first
    auto *de = f->findChild<QWidget *>(deixado);
    QVERIFY(de);
    de->setFocus(Qt::TabFocusReason);
    // QTRY waits until the focus has actually arrived before the Tab is sent.
    QTRY_VERIFY(de->hasFocus());
    QTest::keyClick(de, Qt::Key_Tab);
    // The focus widget can be null while the focus moves, so its name is compared as empty until
    // the jump is done.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), destino);
}

// The supplier's municipality picked from its state: typing goes on in the
// box below it, never back at the top of the form.
void TestCadPessoas::fornecedorSegueParaContatoAposMunicipio()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadfor *>(abre("Fornecedor"));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    // On the offscreen platform the form is made the active window so that focus and key events
    // reach it.
    QApplication::setActiveWindow(f);
    f->Incluir();
    int pesquisas = 0;
    // The hook counts the searches opened. Exactly one is expected, for the municipality after a
    // new state.
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        ++pesquisas;
        d->accept();
    });
    f->cbUF->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f->cbUF->hasFocus());
    QTest::keyClicks(f->cbUF, "BA");
    QTest::keyClick(f->cbUF, Qt::Key_Tab);
    ui::FormRegistry::setExecHook({});
    QCOMPARE(pesquisas, 1);
    // Accepting the municipality search fills the municipality code.
    QVERIFY(!f->cds()->fieldByName("CODIGO_MUNIC").asString().isEmpty());
    // Typing then goes on in the contact box below the municipality.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 QStringLiteral("edtCONTATO"));
    f->Cancelar();
}

// The carrier's boxes in the order the eye reads them: the state, then the
// area code its municipality fills, then the phone. An empty state is said
// once; Shift+Tab always gets back out of it.
void TestCadPessoas::transportadoraNaOrdemDaLeitura()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadTransportadora *>(abre("Transportadora"));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    f->Incluir();
    QTest::qWait(50);
    // OtherFocusReason puts the focus on the box without going through tab order.
    f->edtBAIRRO->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(f->edtBAIRRO->hasFocus());
    QTest::keyClick(f->edtBAIRRO, Qt::Key_Tab);
    // Tab from the neighborhood box reaches the state box.
    QTRY_VERIFY(f->cbUF->hasFocus());
    // empty: said, and the focus stays
    QTest::keyClick(f->cbUF, Qt::Key_Tab);
    QTRY_VERIFY(!script.texts().isEmpty());
    // Leaving the empty state box raises exactly one message, and the focus stays there.
    QVERIFY2(script.texts() == QStringList{QStringLiteral("Informe o Estado")}, qPrintable(script.texts().join(" | ")));
    QTRY_VERIFY(f->cbUF->hasFocus());
    // going back is never refused
    QTest::keyClick(f->cbUF, Qt::Key_Backtab, Qt::ShiftModifier);
    QTRY_VERIFY(f->edtBAIRRO->hasFocus());
    // Shift+Tab leaves the empty state box without a second message.
    QCOMPARE(script.texts().size(), 1);
    QTest::keyClick(f->edtBAIRRO, Qt::Key_Tab);
    QTRY_VERIFY(f->cbUF->hasFocus());
    int pesquisas = 0;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        ++pesquisas;
        d->accept();
    });
    QTest::keyClicks(f->cbUF, "BA");
    QTest::keyClick(f->cbUF, Qt::Key_Tab);
    ui::FormRegistry::setExecHook({});
    QCOMPARE(pesquisas, 1);
    // trimmed, so a code padded with spaces would still count as empty.
    QVERIFY(!f->cds()->fieldByName("CODIGO_MUNIC").asString().trimmed().isEmpty());
    // After the municipality the focus skips the area-code box, which the municipality fills, and
    // lands on the phone.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 QStringLiteral("edtTELEFONE"));
    // on screen the state comes before the area code and the phone
    const auto y = [f](QWidget *w) { return w->mapTo(f, QPoint(0, 0)).y(); };
    // The position of each box is taken in form coordinates, so the checks hold whatever the
    // nesting of its containers.
    QVERIFY(y(f->cbUF) < y(f->edtDDD));
    QVERIFY(y(f->edtDDD) <= y(f->edtTELEFONE));
    f->Cancelar();
}

// A click never runs an exit check nor its focus jump; the checks of the
// boxes left by a click run at the save.
void TestCadPessoas::cliqueNaoChecaNemSalta()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    f->Incluir();
    // Incluir puts the focus on the type box first.
    QTRY_VERIFY(f->cbTipoPessoa->hasFocus());
    // Clicking the (empty, checked) type box opens its list, no message.
    QTest::mouseClick(f->cbTipoPessoa, Qt::LeftButton);
    // The click only opens the list; Escape closes it without a choice.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!QApplication::activePopupWidget());
    // The offscreen platform delivers the list's own activation late; let it
    // arrive, then give the activation back to the form, as a window manager
    // does when a list closes.
    QTest::qWait(100);
    QApplication::setActiveWindow(f);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(f));
    QTRY_VERIFY(f->cbTipoPessoa->hasFocus());
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // Clicking from the type box into the e-mail and on to the street: the
    // focus stays where the user clicked.
    // (A box below the scrolled part is brought into view first, as the
    // user would scroll to it.)
    auto clica = [f](QWidget *w) {
        if (auto *rolagem = f->findChild<QScrollArea *>())
            rolagem->ensureWidgetVisible(w);
        QTest::mouseClick(w, Qt::LeftButton);
    };
    clica(f->edtEMAIL);
    QTRY_VERIFY(f->edtEMAIL->hasFocus());
    QTest::keyClicks(f->edtEMAIL, "a@b.com");
    clica(f->edtENDERECO);
    QTest::qWait(50);
    // The click on the street box keeps the focus there: no jump and no exit check from the e-mail
    // box.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(f->edtENDERECO));
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    // The save runs the type box's check: refused, the focus goes back there.
    QVERIFY(!f->Salvar());
    QCOMPARE(script.texts(), QStringList{"Favor Informar Tipo de Pessoa."});
    QTRY_VERIFY(f->cbTipoPessoa->hasFocus());
    QVERIFY(f->editando());
}

// Leaving the state box asks for the municipality only when the state
// changed (or none is chosen); leaving the postal code asks the service only
// for a changed code.
void TestCadPessoas::estadoECepSoQuandoMudam()
{
    ui::MessageScript script;
    auto *f = static_cast<TfrmCadCliente *>(abre("Cliente"));
    f->show();
    QVERIFY(QTest::qWaitForWindowExposed(f));
    QApplication::setActiveWindow(f);
    f->Incluir();
    ClientDataSet *c = f->cds();
    c->fieldByName("TP_CLIENTE").setValue("Juridica");
    c->fieldByName("UF").setValue("BA");
    c->fieldByName("CODIGO_MUNIC").setValue("2910057");
    c->fieldByName("CEP").setValue("99999-999");
    int pesquisas = 0;
    ui::FormRegistry::setExecHook([&](QDialog *d) {
        ++pesquisas;
        d->reject();
    });
    f->cbUF->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f->cbUF->hasFocus());
    // The state is still "BA" and a municipality is set, so Tab opens no search.
    QTest::keyClick(f->cbUF, Qt::Key_Tab);
    QCOMPARE(pesquisas, 0);
    f->cbUF->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(f->cbUF->hasFocus());
    // Typing "S" selects another state, which counts as a change, so Tab opens one municipality
    // search. The hook rejects it.
    QTest::keyClicks(f->cbUF, "S");   // another state: the municipalities of it
    QVERIFY(c->fieldByName("UF").asString() != "BA");
    QTest::keyClick(f->cbUF, Qt::Key_Tab);
    QCOMPARE(pesquisas, 1);

    // The unknown code already in the record is not asked again.
    f->edtCEP->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f->edtCEP->hasFocus());
    // The code already in the record has not changed, so leaving the box asks the service nothing
    // and raises no message, though that code is unknown to it.
    QTest::keyClick(f->edtCEP, Qt::Key_Tab);
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('|')));
    f->edtCEP->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(f->edtCEP->hasFocus());
    // selectAll lets the typed digits replace the old code instead of being added to it.
    f->edtCEP->selectAll();
    QTest::keyClicks(f->edtCEP, "42850000");
    QTest::keyClick(f->edtCEP, Qt::Key_Tab);
    // The changed code is looked up, and the municipality and city come back from the fake
    // server's answer.
    QCOMPARE(c->fieldByName("CODIGO_MUNIC").asString(), QStringLiteral("2910057"));
    QCOMPARE(c->fieldByName("CIDADE").asString(), QStringLiteral("Dias d'Avila"));
    ui::FormRegistry::setExecHook({});
}

// QTEST_MAIN creates the application object the widgets need. Since the class is declared in this
// file, its moc output is included at the end.
QTEST_MAIN(TestCadPessoas)
#include "tst_cadPessoas.moc"
