// Company, company groups, freight table, payment forms and plans, services,
// product groups and the tables form.

#include <QDate>
#include <QPushButton>

#include "registrations/janelas/uCadEmpresa.h"
#include "registrations/janelas/uCadGrupo.h"
#include "registrations/janelas/uCadGrupoEmpresa.h"
#include "registrations/janelas/uCadMesa.h"
#include "registrations/janelas/uCadFormaPagto.h"
#include "registrations/janelas/uCadPlanosPagto.h"
#include "registrations/janelas/uCadServicos.h"
#include "registrations/janelas/uTabelaFretes.h"

#include "tests/support/AmbienteCadastro.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "tests/support/Teclado.h"

using namespace tramel;
using namespace tramel::registrations;

// Each test starts from a fresh database, with the supplier and carrier tables added when they are
// missing.
class TestCadastrosGerais : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyFormIsRegistered();
    void freightLookups();
    void freightSearchChoiceIsCopied();
    void companyGroupDefaults();
    void companyGroupTypedWithTab();
    void impossibleDateRefused();
    void companyDuplicateCnpj();
    void companyContactCpf_data();
    void companyContactCpf();
    void companyStateAndMunicipality();
    void serviceValueMandatoryAndEsc();
    void productGroupExportedFlag();
    void paymentPlanWithEmptyCounts();
    void tablesFormRefusals();
    void tablesFormStoreAndClose();

private:
    template <class T> T *abre()
    {
        // Only the form made by abre is stored for cleanup to delete. A second form, as in
        // paymentPlanWithEmptyCounts, is deleted by the test itself.
        auto *f = new T;
        m_form = f;
        cadtest::mostra(f);
        return f;
    }
    cadtest::Ambiente m_amb;
    QDialog *m_form = nullptr;
};

void TestCadastrosGerais::init()
{
    QVERIFY(m_amb.inicia());
    m_amb.garanteFornecedores();
}

void TestCadastrosGerais::cleanup()
{
    delete m_form;
    m_form = nullptr;
    m_amb.encerra();
}

void TestCadastrosGerais::everyFormIsRegistered()
{
    registrations::registerCadastros();
    // For each class name the hook records the window title and rejects. open must succeed, the
    // title must not be empty, and no instance may remain afterwards.
    for (const char *c : {"TfrmCadCategorias", "TfrmCadAcabamento", "TfrmCadMatPrima", "TfrmCadCores", "TfrmCadArtigo",
                          "TfrmCadEmpresa", "TfrmCadGrupoEmpresa", "TfrmTabelaFretes", "TfrmCadFormaPagto",
                          "TfrmCadPlanosPagto", "TfrmCadServicos", "TfrmCadGrupo", "TfrmCadMesa"}) {
        QString titulo;
        // The hook is set again on each pass, so it captures that pass's titulo.
        ui::FormRegistry::setExecHook([&](QDialog *d) {
            titulo = d->windowTitle();
            d->reject();
        });
        QVERIFY2(ui::FormRegistry::open(QString::fromLatin1(c)), c);
        QVERIFY2(!titulo.isEmpty(), c);
        QVERIFY2(!ui::FormRegistry::instance(QString::fromLatin1(c)), c);
    }
}

void TestCadastrosGerais::freightLookups()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO A')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_TRANSPORTADORA (ID_TRANSPORTADORA, NOME_TRANSPORTADORA) VALUES (5, 'TRANSP X')"));
    auto *f = abre<TfrmTabelaFretes>();
    QStringList buscas;
    // Every search is rejected and its title collected, so the test can count which searches
    // opened.
    cadtest::respondeModais(QDialog::Rejected, [&](QDialog *d) { buscas << d->windowTitle(); });
    ui::MessageScript ms;
    f->Incluir();
    // An empty group box counts as not found: attention box, then the search.
    QVERIFY(!f->SaiCampo(f->DBE_GRUPO));
    // First comes the attention message, then the group search, whose title is recorded in buscas.
    QCOMPARE(ms.texts(), QStringList({TextoAtencao(QStringLiteral("Grupo Não Encontrado"))}));
    QCOMPARE(buscas, QStringList({QStringLiteral("Pesquisa: Grupo Empresa")}));
    cadtest::digita(f->DBE_GRUPO, "1");
    // Key 1 exists, so leaving the box succeeds and copies the group name into the freight record.
    QVERIFY(f->SaiCampo(f->DBE_GRUPO));
    QCOMPARE(DM->cdsTabelaFretes->fieldByName("NOME_DO_GRUPO").asString(), QStringLiteral("GRUPO A"));
    ms.clear();
    buscas.clear();
    // QSKIP ends the test as skipped at this point, after the group half has already been checked.
    if (!DM->cdsTransportadora)
        QSKIP("the carrier chain is not declared yet");
    cadtest::digita(f->DBE_TRANSPORTADORA, "9");
    QVERIFY(!f->SaiCampo(f->DBE_TRANSPORTADORA));
    QCOMPARE(ms.texts(), QStringList({TextoAtencao(QStringLiteral("Transportadora Não Encontrada"))}));
    QCOMPARE(buscas, QStringList({QStringLiteral("Pesquisa: Transportadora")}));
    cadtest::digita(f->DBE_TRANSPORTADORA, "5");
    QVERIFY(f->SaiCampo(f->DBE_TRANSPORTADORA));
    // The value is typed with a dot for thousands and a comma for decimals, and reaches the table
    // as 1234.5.
    cadtest::digita(f->DBE_VL_FRENTE, "1.234,5");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT ID_FRETE FROM TB_FRETE").toInt(), 1);
    QCOMPARE(m_amb.valor("SELECT VL_FRENTE FROM TB_FRETE").toDouble(), 1234.5);
    QCOMPARE(DM->cdsTabelaFretes->recordCount(), 1);
    QCOMPARE(DM->cdsTabelaFretes->fieldByName("NOME_TRANSPORTADORA").asString(), QStringLiteral("TRANSP X"));
}

void TestCadastrosGerais::freightSearchChoiceIsCopied()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO A')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (2, 'GRUPO B')"));
    auto *f = abre<TfrmTabelaFretes>();
    ui::MessageScript ms;
    // The user picks the second group in the search.
    cadtest::respondeModais(QDialog::Accepted, [](QDialog *) { DM->cdsGrupoEmpresa->locate("ID_GRUPO_EMPRESA", 2); });
    f->Incluir();
    // No group has key 77, so leaving opens the search, and the accepted choice replaces 77 with 2
    // and its name.
    cadtest::digita(f->DBE_GRUPO, "77");
    QVERIFY(f->SaiCampo(f->DBE_GRUPO));
    QCOMPARE(DM->cdsTabelaFretes->fieldByName("ID_GRUPO").asInteger(), 2);
    QCOMPARE(DM->cdsTabelaFretes->fieldByName("NOME_DO_GRUPO").asString(), QStringLiteral("GRUPO B"));
    f->Cancelar();
}

void TestCadastrosGerais::companyGroupDefaults()
{
    auto *f = abre<TfrmCadGrupoEmpresa>();
    f->Incluir();
    // Incluir fills the registration date with today.
    QCOMPARE(DM->cdsGrupoEmpresa->fieldByName("DT_CADASTRO").asDateTime().date(), QDate::currentDate());
    cadtest::digita(f->DBE_NOME, "TEXTEIS DO SUL");
    cadtest::digita(f->DBE_EMAIL, "Contato@Sul.com");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT NOME_DO_GRUPO FROM TB_GRUPO_EMPRESA WHERE ID_GRUPO_EMPRESA = 1").toString(),
             QStringLiteral("TEXTEIS DO SUL"));
    // The e-mail is stored in the mixed case it was typed in.
    QCOMPARE(m_amb.valor("SELECT EMAIL FROM TB_GRUPO_EMPRESA WHERE ID_GRUPO_EMPRESA = 1").toString(),
             QStringLiteral("Contato@Sul.com"));
}

// The filled-in registration date is no Tab stop: what is typed after the
// name goes to the person in charge.
void TestCadastrosGerais::companyGroupTypedWithTab()
{
    auto *f = abre<TfrmCadGrupoEmpresa>();
    ui::MessageScript ms;
    QVERIFY(test::naTela(f, ms));
    QTest::mouseClick(f->BB_NOVO, Qt::LeftButton);
    // If the check fails, the message shows test::focado's text for the widget that has focus.
    QVERIFY2(test::digita(f->DBE_NOME, "GRUPO NORTE", Qt::Key_Tab), qPrintable(test::focado()));
    QVERIFY2(test::digita(f->DBE_RESPONSAVEL, "CARLOS SOUZA", Qt::Key_Tab), qPrintable(test::focado()));
    // After the name and the person in charge, Tab lands on the phone box, skipping the date box.
    QVERIFY2(test::focoEm(f->DBE_FONE), qPrintable(test::focado()));
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join(" | ")));
    QCOMPARE(DM->cdsGrupoEmpresa->fieldByName("RESPONSAVEL").asString(), QStringLiteral("CARLOS SOUZA"));
    QCOMPARE(DM->cdsGrupoEmpresa->fieldByName("DT_CADASTRO").asDateTime().date(), QDate::currentDate());
    // Shift+Tab reads the same way back.
    QTest::keyClick(f->DBE_FONE, Qt::Key_Backtab);
    QVERIFY2(test::focoEm(f->DBE_RESPONSAVEL), qPrintable(test::focado()));
    QTest::keyClick(f->DBE_RESPONSAVEL, Qt::Key_Backtab);
    QVERIFY2(test::focoEm(f->DBE_NOME), qPrintable(test::focado()));
    QTest::mouseClick(f->BB_CANCELAR, Qt::LeftButton);
}

void TestCadastrosGerais::impossibleDateRefused()
{
    auto *f = abre<TfrmCadGrupoEmpresa>();
    ui::MessageScript ms;
    f->Incluir();
    cadtest::digita(f->DBE_NOME, "GRUPO");
    // 31/02 is not a date. The save is refused with one message that is not the generic save
    // failure, the record stays in edit, and nothing is written.
    cadtest::digita(f->DBE_DT_CADASTRO, "31/02/2024");
    QVERIFY(!f->Salvar());
    QCOMPARE(ms.records().size(), 1);
    QVERIFY(ms.lastText() != textos::kFalhaGravar);
    QVERIFY(f->editando());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_GRUPO_EMPRESA").toInt(), 0);
    cadtest::digita(f->DBE_DT_CADASTRO, "28/02/2024");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_GRUPO_EMPRESA").toInt(), 1);
}

void TestCadastrosGerais::companyDuplicateCnpj()
{
    // Store 1 gets this CNPJ, so the same digits typed unmasked in a new record must be found as a
    // duplicate.
    QVERIFY(m_amb.executa("UPDATE TB_LOJAS SET CNPJ = '11.222.333/0001-81' WHERE ID_LOJA = 1"));
    auto *f = abre<TfrmCadEmpresa>();
    ui::MessageScript ms;
    f->Incluir();
    QCOMPARE(DM->cdsEmpresa->fieldByName("DT_CADASTRO").asDate(), QDate::currentDate());
    cadtest::digita(f->DBE_CNPJ, "11222333000181");
    f->SaiCampo(f->DBE_CNPJ);
    // The message must match exactly: the header, a line of 37 spaces, then key 1 and the store's
    // R_SOCIAL read from the table.
    QCOMPARE(ms.texts(), QStringList({"             Empresa Já Cadastrada :  \n" + QString(37, ' ') + "\nCódigo 1 Nome : " +
                                      m_amb.valor("SELECT R_SOCIAL FROM TB_LOJAS WHERE ID_LOJA = 1").toString()}));
    // Because of the duplicate the insert is abandoned, and there is still one store.
    QVERIFY(!f->editando());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_LOJAS").toInt(), 1);
    // Another CNPJ: the new store gets the next key; phones keep their mask.
    ms.clear();
    f->Incluir();
    cadtest::digita(f->DBE_CNPJ, "11444777000161");
    QVERIFY(f->SaiCampo(f->DBE_CNPJ));
    cadtest::digita(f->DBE_R_SOCIAL, "FILIAL");
    cadtest::digita(f->DBE_FAX, "1133334444");
    QVERIFY(f->Salvar());
    QVERIFY(ms.records().isEmpty());
    // The fax, typed as bare digits, is stored with the mask, in store key 2.
    QCOMPARE(m_amb.valor("SELECT FAX FROM TB_LOJAS WHERE ID_LOJA = 2").toString(), QStringLiteral("(11)3333-4444"));
}

void TestCadastrosGerais::companyContactCpf_data()
{
    QTest::addColumn<QString>("cpf");
    QTest::addColumn<bool>("aceito");
    // The valid and the empty CPF are accepted. The wrong check digit and the short value are
    // refused with "CPF Inválido !!".
    QTest::newRow("valid") << "11144477735" << true;
    QTest::newRow("empty") << "" << true;
    QTest::newRow("wrong digit") << "11144477736" << false;
    QTest::newRow("partial") << "111444" << false;
}

void TestCadastrosGerais::companyContactCpf()
{
    QFETCH(QString, cpf);
    QFETCH(bool, aceito);
    QVERIFY(m_amb.executa("UPDATE TB_LOJAS SET CNPJ = '11.222.333/0001-81' WHERE ID_LOJA = 1"));
    auto *f = abre<TfrmCadEmpresa>();
    ui::MessageScript ms;
    f->Alterar();
    cadtest::digita(f->DBE_CPF_CONTATO, cpf);
    QCOMPARE(f->SaiCampo(f->DBE_CPF_CONTATO), aceito);
    // When the CPF is accepted, no message at all is raised.
    QCOMPARE(ms.lastText(), aceito ? QString() : QStringLiteral("CPF Inválido !!"));
    f->Cancelar();
}

void TestCadastrosGerais::companyStateAndMunicipality()
{
    QVERIFY(m_amb.executa("UPDATE TB_LOJAS SET CNPJ = '11.222.333/0001-81' WHERE ID_LOJA = 1"));
    auto *f = abre<TfrmCadEmpresa>();
    ui::MessageScript ms;
    f->Alterar();
    // A postal code the service does not know: the state is typed and the
    // municipality is picked from that state's list.
    QVERIFY(!static_cast<QLineEdit *>(f->DBE_UF)->isReadOnly());
    QStringList vistos;
    // The hook picks the municipality with that code in cdsDinamica and accepts, recording each
    // list title it sees.
    cadtest::respondeModais(QDialog::Accepted, [&](QDialog *d) {
        vistos << d->windowTitle();
        DM->cdsDinamica->locate("CODIGO_MUNIC", QStringLiteral("2910057"));
    });
    // "ba" is stored as "BA", and exactly one municipality list opens.
    cadtest::digita(f->DBE_UF, "ba");
    QVERIFY(f->SaiCampo(f->DBE_UF));
    QCOMPARE(vistos.size(), 1);
    QCOMPARE(DM->cdsEmpresa->fieldByName("UF").asString(), QStringLiteral("BA"));
    QCOMPARE(DM->cdsEmpresa->fieldByName("CODIGO_MUNIC").asString(), QStringLiteral("2910057"));
    QVERIFY(!DM->cdsEmpresa->fieldByName("CIDADE").asString().isEmpty());
    // Leaving again with the municipality of that state asks nothing.
    QVERIFY(f->SaiCampo(f->DBE_UF));
    QCOMPARE(vistos.size(), 1);
    // A state that does not exist is refused.
    cadtest::digita(f->DBE_UF, "XX");
    QVERIFY(!f->SaiCampo(f->DBE_UF));
    QCOMPARE(ms.lastText(), QStringLiteral("Informe o Estado"));
    // The default hook is put back before Cancelar, which drops the hook that holds a reference to
    // the local vistos.
    cadtest::respondeModaisPadrao();
    f->Cancelar();
}

void TestCadastrosGerais::serviceValueMandatoryAndEsc()
{
    auto *f = abre<TfrmCadServicos>();
    ui::MessageScript ms;
    f->Incluir();
    cadtest::digita(f->DBE_DESCRICAO, "TINGIMENTO");
    cadtest::digita(f->DBE_VALOR, "abc");  // letters are not taken
    QVERIFY(f->DBE_VALOR->text().isEmpty());
    // An empty value refuses the save with "Favor Informar Código", and the dataset stays in
    // Insert.
    QVERIFY(!f->Salvar());
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Favor Informar Código")}));
    QCOMPARE(DM->cdsServico->state(), dataset::ClientDataSet::State::Insert);
    // Esc while typing discards the new record.
    f->DBE_DESCRICAO->setFocus();
    // Esc in a box cancels the insert but leaves the form open, with no row written.
    QTest::keyClick(f->DBE_DESCRICAO, Qt::Key_Escape);
    QVERIFY(!f->editando());
    QVERIFY(f->isVisible());
    QCOMPARE(DM->cdsServico->recordCount(), 0);
    f->Incluir();
    cadtest::digita(f->DBE_DESCRICAO, "ACABAMENTO");
    // The decimal comma is read correctly: "12,5" is stored as 12.5.
    cadtest::digita(f->DBE_VALOR, "12,5");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT VALOR FROM TB_SERVICO WHERE ID_SERVICO = 1").toDouble(), 12.5);
}

void TestCadastrosGerais::productGroupExportedFlag()
{
    // The row starts with EXPORTADO 'S'. Saving an edit sets it to 'N', and a new group is stored
    // with 'N' as well.
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_PRODUTO VALUES (1, 'TECIDOS', 'S')"));
    auto *f = abre<TfrmCadGrupo>();
    f->Alterar();
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT EXPORTADO FROM TB_GRUPO_PRODUTO WHERE ID_GRUPO_PRODUTO = 1").toString(), QStringLiteral("N"));
    f->Incluir();
    cadtest::digita(f->DBE_DESCRICAO, "AVIAMENTOS");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT EXPORTADO FROM TB_GRUPO_PRODUTO WHERE ID_GRUPO_PRODUTO = 2").toString(), QStringLiteral("N"));
}

void TestCadastrosGerais::paymentPlanWithEmptyCounts()
{
    auto *f = abre<TfrmCadPlanosPagto>();
    // The plans form opens as a framed top-level window.
    QVERIFY(f->isWindow() && !(f->windowFlags() & Qt::FramelessWindowHint));
    f->Incluir();
    cadtest::digita(f->DBE_DESCRICAO, "30/60/90");
    // "x" leaves the count empty, and the plan is saved with a null QT_PARCELAS.
    cadtest::digita(f->DBE_QT_PARCELAS, "x");
    QVERIFY(f->Salvar());
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_PLANO_PAGAMENTO WHERE QT_PARCELAS IS NULL").toInt(), 1);
    // This second form is not stored in m_form, so the test deletes it itself before checking the
    // table.
    auto *g = new TfrmCadFormaPagto;
    cadtest::mostra(g);
    g->Incluir();
    cadtest::digita(g->DBE_DESCRICAO, "cartao");
    QVERIFY(g->Salvar());
    delete g;
    // "cartao" was typed in lowercase and is stored in uppercase.
    QCOMPARE(m_amb.valor("SELECT DESCRICAO_PAGAMENTO FROM TB_FORMA_PAGAMENTO").toString(), QStringLiteral("CARTAO"));
}

void TestCadastrosGerais::tablesFormRefusals()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_MESA VALUES (1, 1, 'MESA 1', 'L')"));
    auto *f = abre<TfrmCadMesa>();
    // The tables form has no title panel, its grid sorts by title, and Novo shows the "&Novo"
    // caption.
    QVERIFY(!f->pnlTitulo);
    QVERIFY(f->grid->titleSort());
    QCOMPARE(f->BB_NOVO->text(), QStringLiteral("&Novo"));
    ui::MessageScript ms;
    // Novo and Excluir are both refused with warnings. No edit starts and the row count stays at
    // 1.
    f->BB_NOVO->click();
    f->BB_EXCLUIR->click();
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Você não tem permissão para incluir.Contate o Suporte!"),
                                      QStringLiteral("Você não tem permissão para Excluir. Contate o Suporte!")}));
    QCOMPARE(ms.records().at(0).icon, ui::Icon::Warning);
    QVERIFY(!f->editando());
    QCOMPARE(DM->cdsMesa->recordCount(), 1);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_MESA").toInt(), 1);
}

void TestCadastrosGerais::tablesFormStoreAndClose()
{
    QVERIFY(m_amb.executa("INSERT INTO TB_LOJAS (ID_LOJA, FANTASIA) VALUES (2, 'FILIAL')"));
    QVERIFY(m_amb.executa("INSERT INTO TB_MESA VALUES (1, 1, 'MESA 1', 'L')"));
    auto *f = abre<TfrmCadMesa>();
    ui::MessageScript ms;
    f->Alterar();
    // The hook picks store 2 in cdsEmpresa and accepts the store search that EntraLoja opens.
    cadtest::respondeModais(QDialog::Accepted, [](QDialog *) { DM->cdsEmpresa->locate("ID_LOJA", 2); });
    f->EntraLoja();
    // The chosen store's key and FANTASIA are copied into the table record.
    QCOMPARE(DM->cdsMesa->fieldByName("ID_LOJA").asInteger(), 2);
    QCOMPARE(DM->cdsMesa->fieldByName("FANTASIA").asString(), QStringLiteral("FILIAL"));
    QVERIFY(f->SaiCampo(f->DBE_LOJA));
    // Once the store key is cleared, leaving the box is refused with the mandatory-field message.
    DM->cdsMesa->fieldByName("ID_LOJA").clear();
    QVERIFY(!f->SaiCampo(f->DBE_LOJA));
    QCOMPARE(ms.lastText(), QStringLiteral("Campo \"Cod.Empresa\" de Preenchimento Obrigatório."));
    // Closing in the middle of an edit loses it without a word.
    ms.clear();
    cadtest::digita(f->DBE_NOME, "VARANDA");
    // Unlike the categories form, this form closes in the middle of an edit with no message. The
    // edit is lost and cdsMesa is closed.
    QVERIFY(f->close());
    QVERIFY(ms.records().isEmpty());
    QCOMPARE(m_amb.valor("SELECT NOME_MESA FROM TB_MESA").toString(), QStringLiteral("MESA 1"));
    QVERIFY(!DM->cdsMesa->active());
}

QTEST_MAIN(TestCadastrosGerais)
#include "tst_cadastrosGerais.moc"
