// Articles with their composition and finishes, colours per dye house and
// the raw-material flag.

#include <QPushButton>

#include "registrations/janelas/uCadArtigo.h"
#include "registrations/janelas/uCadCores.h"
#include "registrations/janelas/uCadMatPrima.h"

#include "tests/support/AmbienteCadastro.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/widgets/DBEdit.h"

using namespace tramel;
using namespace tramel::registrations;

// Drives the article, colour and raw-material registration forms against a database that
// cadtest::Ambiente starts fresh for each test. init seeds one company group, article 1 with a
// zero total, four raw materials and four finishes, and cleanup deletes whatever form the test
// stored in m_form before closing the environment, so every test must record its form there. Tests
// type into fields with cadtest::digita, run the field-exit checks through SaiCampo, and then
// compare the datasets reached through DM with what the tables really hold. ui::MessageScript
// captures message boxes and scripts Yes/No answers, so exact message texts can be asserted.
class TestCadastrosTexteis : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void compositionCeiling();
    void compositionEditAndDelete();
    void failedLineKeepsTotal();
    void failedTotalRevertsTheLine();
    void searchesLeaveNoListFiltered();
    void linesOnlyForASavedArticle();
    void cancelSkipsTheExitCheck();
    void repeatedRawMaterialRefused();
    void finishesAtMostThreeWithoutRepeats();
    void articleDelete();
    void articleSaveChecks_data();
    void articleSaveChecks();
    void colourCodeUniquePerDyeHouse();
    void dyeHouseNotFound();
    void elastaneFlag_data();
    void elastaneFlag();

private:
    // Stores the new form in both m_artigo and m_form, so the line helpers can reach its fields
    // and cleanup deletes it.
    TfrmCadArtigo *abreArtigo();
    // Adds a composition line through the line panel; true when saved.
    bool linha(const QString &codigo, const QString &perc);
    // Read straight from the table, so it shows only what was committed, not a value still pending
    // in the article dataset.
    double total() { return m_amb.valor("SELECT TOTAL_PERC FROM TB_ARTIGO WHERE ID_ARTIGO = 1").toDouble(); }
    // Counts composition rows for every article; the tests that use it add lines only to article
    // 1, so the count equals that article's lines.
    int linhas() { return m_amb.valor("SELECT COUNT(*) FROM TB_MATERIA_PRIMA_ARTIGO").toInt(); }
    cadtest::Ambiente m_amb;
    // Set only by abreArtigo; the colour and raw-material tests leave it null and use m_form
    // alone.
    TfrmCadArtigo *m_artigo = nullptr;
    QDialog *m_form = nullptr;
};

void TestCadastrosTexteis::init()
{
    // A failed start stops the test here, before any seeding or form creation.
    QVERIFY(m_amb.inicia());
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL) "
                          "VALUES (1, 'GRUPO A', 'JOAO')"));
    // Article 1 starts with TOTAL_PERC 0 and all three flags 'N', so each composition test begins
    // from an empty composition.
    QVERIFY(m_amb.executa("INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, TOTAL_PERC, ID_GRUPO_EMPRESA, TUBULAR, "
                          "FELPAR, CORTA_AUREOLAS) VALUES (1, 'MALHA PV', 0, 1, 'N', 'N', 'N')"));
    // Raw materials get ids 1 to 4 in array order, with third values 10, 20, 30 and 40, so code
    // "2" is POLIESTER and code "4" is VISCOSE.
    const char *materias[] = {"ALGODAO", "POLIESTER", "ELASTANO", "VISCOSE"};
    for (int i = 0; i < 4; ++i)
        QVERIFY(m_amb.executa("INSERT INTO TB_MATERIA_PRIMA VALUES (?, ?, ?, 'N')", {i + 1, materias[i], 10 * (i + 1)}));
    // Four finishes exist, so the three-finish ceiling can be reached with codes still unused.
    for (int i = 1; i <= 4; ++i)
        QVERIFY(m_amb.executa("INSERT INTO TB_ACABAMENTO VALUES (?, ?)", {i, QStringLiteral("ACAB %1").arg(i)}));
}

void TestCadastrosTexteis::cleanup()
{
    // m_artigo points at the same object as m_form, so it is only nulled below; deleting it too
    // would free the form twice.
    delete m_form;
    m_form = nullptr;
    m_artigo = nullptr;
    m_amb.encerra();
}

TfrmCadArtigo *TestCadastrosTexteis::abreArtigo()
{
    m_artigo = new TfrmCadArtigo;
    m_form = m_artigo;
    cadtest::mostra(m_artigo);
    return m_artigo;
}

bool TestCadastrosTexteis::linha(const QString &codigo, const QString &perc)
{
    // After a line is saved the form has already opened the next one (asserted in
    // compositionCeiling), so the helper reuses that pending insert instead of opening another.
    if (DM->cdsMateriaPrimaArtigo->state() != dataset::ClientDataSet::State::Insert)
        m_artigo->IncluirMateria();
    cadtest::digita(m_artigo->DBE_MATERIA, codigo);
    // A refused code (repeat or unknown) ends the helper before the percentage, leaving the line
    // dataset still inserting.
    if (!m_artigo->SaiCampo(m_artigo->DBE_MATERIA))
        return false;
    cadtest::digita(m_artigo->DBE_PERC_FIO, perc);
    // Leaving the percentage field is what saves the line; its return value is ignored and success
    // is judged by exactly one new row in the table.
    const int antes = linhas();
    m_artigo->SaiCampo(m_artigo->DBE_PERC_FIO);
    return linhas() == antes + 1;
}

void TestCadastrosTexteis::compositionCeiling()
{
    abreArtigo();
    ui::MessageScript ms;
    // 60 then 40 gives exactly 100, which is accepted without any message; a further 1 would make
    // 101 and is refused.
    QVERIFY(linha("1", "60"));
    QCOMPARE(total(), 60.0);
    QVERIFY(linha("2", "40"));
    QCOMPARE(total(), 100.0);
    QVERIFY(ms.records().isEmpty());
    // The next line was started at once; one more percent is too much.
    QCOMPARE(DM->cdsMateriaPrimaArtigo->state(), dataset::ClientDataSet::State::Insert);
    QVERIFY(!linha("3", "1"));
    QCOMPARE(ms.lastText(), QStringLiteral(" Soma Total da Matéria-Prima Maior que 100%. Favor Verifique"));
    QCOMPARE(total(), 100.0);
    QCOMPARE(linhas(), 2);
    // The article dataset also shows the committed total, formatted without decimals.
    QCOMPARE(DM->cdsArtigo->fieldByName("TOTAL_PERC").asString(), QStringLiteral("100"));
    // Drops the line left pending by the refused insert; the two saved lines remain.
    m_artigo->CancelarMateria();
    QCOMPARE(DM->cdsMateriaPrimaArtigo->recordCount(), 2);
}

void TestCadastrosTexteis::compositionEditAndDelete()
{
    abreArtigo();
    QVERIFY(linha("1", "60"));
    QVERIFY(linha("2", "40"));
    // Discards the line the form opened after the second save, so first() moves among saved lines
    // only.
    m_artigo->CancelarMateria();
    // The 60 line becomes 50.
    DM->cdsMateriaPrimaArtigo->first();
    m_artigo->AlterarMateria();
    QVERIFY(m_artigo->SaiCampo(m_artigo->DBE_MATERIA)); // same raw material: not a repeat
    cadtest::digita(m_artigo->DBE_PERC_FIO, "50");
    // Edits are saved explicitly with SalvarMateria, since linha handles only inserts; 50 + 40
    // gives 90.
    QVERIFY(m_artigo->SalvarMateria());
    QCOMPARE(total(), 90.0);
    m_artigo->CancelarMateria();
    // Deleting the 40 line leaves 50; No first keeps it.
    DM->cdsMateriaPrimaArtigo->last();
    ui::MessageScript ms;
    // The first delete is answered No, which shows the not-confirmed message and keeps both rows;
    // the Yes that follows removes the 40 line.
    ms.answer(ui::Answer::No);
    m_artigo->ExcluirMateria();
    QCOMPARE(ms.lastText(), QStringLiteral("Exclusão não Confirmada"));
    QCOMPARE(linhas(), 2);
    ms.answer(ui::Answer::Yes);
    m_artigo->ExcluirMateria();
    QCOMPARE(linhas(), 1);
    QCOMPARE(total(), 50.0);
}

void TestCadastrosTexteis::failedLineKeepsTotal()
{
    abreArtigo();
    QVERIFY(linha("1", "30"));
    cadtest::digita(m_artigo->DBE_MATERIA, "2");
    QVERIFY(m_artigo->SaiCampo(m_artigo->DBE_MATERIA));
    cadtest::digita(m_artigo->DBE_PERC_FIO, "20");
    // Another seat removes the raw material before the line is saved.
    QVERIFY(m_amb.executa("DELETE FROM TB_MATERIA_PRIMA WHERE ID_MATERIA = 2"));
    ui::MessageScript ms;
    QVERIFY(!m_artigo->SalvarMateria());
    // The failure shows kFalhaGravar and nothing else.
    QCOMPARE(ms.texts(), QStringList({textos::kFalhaGravar}));
    QCOMPARE(total(), 30.0);
    QCOMPARE(DM->cdsArtigo->fieldByName("TOTAL_PERC").asString(), QStringLiteral("30"));
    QCOMPARE(linhas(), 1);
    // After the failed save the line stays in edit or insert, so it can still be corrected or
    // cancelled.
    QVERIFY(DM->cdsMateriaPrimaArtigo->state() != dataset::ClientDataSet::State::Browse);
    m_artigo->CancelarMateria();
    QCOMPARE(DM->cdsMateriaPrimaArtigo->recordCount(), 1);
    // Cancelling after the failure leaves no unapplied change in the line dataset and only the
    // first line.
    QCOMPARE(DM->cdsMateriaPrimaArtigo->changeCount(), 0);
}

void TestCadastrosTexteis::failedTotalRevertsTheLine()
{
    abreArtigo();
    QVERIFY(linha("1", "30"));
    ui::MessageScript ms;
    // A negative percentage is refused.
    QVERIFY(!linha("2", "-10"));
    QCOMPARE(ms.lastText(), QStringLiteral("Percentual do Fio não pode ser negativo."));
    QCOMPARE(linhas(), 1);
    m_artigo->CancelarMateria();
    ms.clear();
    // Another seat changes the article: its total cannot be saved, so the new
    // line does not stay either.
    QVERIFY(m_amb.executa("UPDATE TB_ARTIGO SET NOME_ARTIGO = 'MALHA PV 2' WHERE ID_ARTIGO = 1"));
    QVERIFY(!linha("2", "20"));
    // On failure the captured texts are printed joined by '|', so an unexpected extra message is
    // visible.
    QVERIFY2(ms.texts() == QStringList({textos::kFalhaGravar}), qPrintable(ms.texts().join(u'|')));
    QCOMPARE(linhas(), 1);
    QCOMPARE(total(), 30.0);
    // The one surviving row is raw material 1, proving the line for raw material 2 was removed
    // again.
    QCOMPARE(m_amb.valor("SELECT ID_MATERIA_PRIMA FROM TB_MATERIA_PRIMA_ARTIGO").toInt(), 1);
    m_artigo->CancelarMateria();
    // The same on delete: the line comes back when the total fails.
    DM->cdsMateriaPrimaArtigo->first();
    ms.clear();
    ms.answer(ui::Answer::Yes);
    m_artigo->ExcluirMateria();
    QCOMPARE(ms.lastText(), textos::kFalhaGravar);
    QCOMPARE(linhas(), 1);
    // After the failed delete the line is back, and the sum of PERC_FIO still equals the stored
    // total.
    QCOMPARE(m_amb.valor("SELECT SUM(PERC_FIO) FROM TB_MATERIA_PRIMA_ARTIGO").toDouble(), total());
}

void TestCadastrosTexteis::searchesLeaveNoListFiltered()
{
    // A second group named SUL lets the group search match one row other than group 1.
    QVERIFY(m_amb.executa("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL) "
                          "VALUES (2, 'SUL', 'ANA')"));
    // Searches elsewhere, chosen on a row: the shared lists hold one row each.
    auto busca = [](dataset::ClientDataSet *cds, const QString &tipo, const QString &tabela, const QString &campo,
                    const QString &texto) {
        TfrmPesquisaPadrao f;
        f.CDS = cds;
        f.TB_PESQUISA = tipo;
        f.Tabela = tabela;
        f.CampoBusca = campo;
        // Search and key use the same column, so the typed text is matched against the name.
        f.CampoChave = campo;
        f.Sql = QStringLiteral("SELECT * ");
        f.Prepara();
        f.Pesquisar(texto);
        return cds->recordCount();
    };
    QCOMPARE(busca(DM->cdsGrupoEmpresa, "Grupo Empresa", "TB_GRUPO_EMPRESA", "NOME_DO_GRUPO", "SUL"), 1);
    QCOMPARE(busca(DM->cdsMatPrima, "Materia-Prima", "TB_MATERIA_PRIMA", "NOME_MATERIA", "VISC"), 1);
    QCOMPARE(busca(DM->cdsAcabamento, "Acabamento", "TB_ACABAMENTO", "NOME_ACABAMENTO", "ACAB 4"), 1);
    // Codes typed in the article form are still found among all the rows.
    abreArtigo();
    ui::MessageScript ms;
    // Alterar opens article 1 for editing so a group code can be typed; Cancelar then discards
    // that change before lines are added.
    m_artigo->Alterar();
    cadtest::digita(m_artigo->DBE_GRUPO, "1");
    QVERIFY(m_artigo->SaiCampo(m_artigo->DBE_GRUPO));
    // Group 1's name is found although the group dataset was last narrowed to SUL.
    QCOMPARE(DM->cdsArtigo->fieldByName("NOME_DO_GRUPO").asString(), QStringLiteral("GRUPO A"));
    m_artigo->Cancelar();
    QVERIFY(linha("1", "30"));
    m_artigo->CancelarMateria();
    m_artigo->IncluirAcabamento();
    cadtest::digita(m_artigo->DBE_ACABAMENTO, "1");
    QVERIFY(m_artigo->SaiCampo(m_artigo->DBE_ACABAMENTO));
    QCOMPARE(DM->cdsAcabamentoArtigo->fieldByName("ID_ACABAMENTO").asInteger(), qint64(1));
    // Group 1, raw material 1 and finish 1 must all be found with no message at all.
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join('|')));
}

void TestCadastrosTexteis::linesOnlyForASavedArticle()
{
    abreArtigo();
    ui::MessageScript ms;
    // With the article itself in edit, both include calls are refused, in this order, and no line
    // is opened.
    m_artigo->Alterar();
    m_artigo->IncluirMateria();
    m_artigo->IncluirAcabamento();
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Favor Salve o Cadastro de Artigo Para Incluir Matéria-Prima."),
                                      QStringLiteral("Favor Salve o Cadastro de Artigo Para Incluir Acabamento.")}));
    QCOMPARE(DM->cdsMateriaPrimaArtigo->state(), dataset::ClientDataSet::State::Browse);
}

void TestCadastrosTexteis::cancelSkipsTheExitCheck()
{
    abreArtigo();
    // A real active window is needed so the click below moves focus out of DBE_MATERIA as it would
    // for a user.
    m_artigo->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_artigo));
    m_artigo->IncluirMateria();
    // Lets focus settle on the raw-material field opened by IncluirMateria before typing.
    QApplication::processEvents();
    ui::MessageScript ms;
    cadtest::digita(m_artigo->DBE_MATERIA, "999");
    QVERIFY(m_artigo->DBE_MATERIA->hasFocus());
    // Clicking cancel while the unknown code 999 sits in the focused field must not run its exit
    // check: no message, and the pending line is dropped.
    QTest::mouseClick(m_artigo->BB_CANCELAR2, Qt::LeftButton);
    QApplication::processEvents();
    QVERIFY2(ms.records().isEmpty(), qPrintable(ms.texts().join('|')));
    QCOMPARE(DM->cdsMateriaPrimaArtigo->state(), dataset::ClientDataSet::State::Browse);
    QCOMPARE(DM->cdsMateriaPrimaArtigo->recordCount(), 0);
}

void TestCadastrosTexteis::repeatedRawMaterialRefused()
{
    abreArtigo();
    QVERIFY(linha("1", "10"));
    ui::MessageScript ms;
    cadtest::digita(m_artigo->DBE_MATERIA, "1");
    QVERIFY(!m_artigo->SaiCampo(m_artigo->DBE_MATERIA));
    QCOMPARE(ms.lastText(), QStringLiteral("Matéria-Prima Já Inclusa "));
    // The refused repeat also clears the raw-material code from the line.
    QVERIFY(DM->cdsMateriaPrimaArtigo->fieldByName("ID_MATERIA_PRIMA").isNull());
    // A code that does not exist: the message, then the search (cancelled here).
    ms.clear();
    int buscas = 0;
    // Every modal dialog is rejected and counted, standing for the user closing the search screen.
    cadtest::respondeModais(QDialog::Rejected, [&](QDialog *) { ++buscas; });
    cadtest::digita(m_artigo->DBE_MATERIA, "77");
    QVERIFY(!m_artigo->SaiCampo(m_artigo->DBE_MATERIA));
    // Only the not-found message is shown, followed by exactly one search dialog.
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Código Não Encontrado")}));
    QCOMPARE(buscas, 1);
}

void TestCadastrosTexteis::finishesAtMostThreeWithoutRepeats()
{
    abreArtigo();
    ui::MessageScript ms;
    // Leaving DBE_NOME_ACABAMENTO saves the finish; after a refused code the insert stays open, so
    // the next call reuses it.
    auto acab = [&](const QString &codigo) {
        if (DM->cdsAcabamentoArtigo->state() != dataset::ClientDataSet::State::Insert)
            m_artigo->IncluirAcabamento();
        cadtest::digita(m_artigo->DBE_ACABAMENTO, codigo);
        if (!m_artigo->SaiCampo(m_artigo->DBE_ACABAMENTO))
            return false;
        m_artigo->SaiCampo(m_artigo->DBE_NOME_ACABAMENTO);
        return true;
    };
    QVERIFY(acab("1"));
    QVERIFY(!acab("1"));
    QCOMPARE(ms.lastText(), QStringLiteral("Acabamento Já Incluso"));
    QVERIFY(acab("2"));
    QVERIFY(acab("3"));
    // Saving the third finish shows the ceiling message and returns to Browse instead of opening a
    // fourth line.
    QCOMPARE(ms.lastText(), QStringLiteral("Quantida Máxima de Acabamentos Atingidas "));
    QCOMPARE(DM->cdsAcabamentoArtigo->state(), dataset::ClientDataSet::State::Browse);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ACABAMENTO_ARTIGO WHERE ID_ARTIGO = 1").toInt(), 3);
    // Once three finishes exist, a further include leaves the dataset in Browse.
    m_artigo->IncluirAcabamento();
    QCOMPARE(DM->cdsAcabamentoArtigo->state(), dataset::ClientDataSet::State::Browse);
    // The same finish on another article is fine.
    QVERIFY(m_amb.executa("INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (2, 'OUTRO', 1)"));
    // The second article was inserted with SQL, so the dataset must be refreshed before locate can
    // find it.
    DM->cdsArtigo->refresh();
    QVERIFY(DM->cdsArtigo->locate("ID_ARTIGO", 2));
    // The repeat check is per article, so finish 1, already used by article 1, is accepted for
    // article 2.
    QVERIFY(acab("1"));
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ACABAMENTO_ARTIGO WHERE ID_ARTIGO = 2").toInt(), 1);
}

void TestCadastrosTexteis::articleDelete()
{
    // Links finish 1 to article 1 beforehand, so the later delete has a finish to take with it.
    QVERIFY(m_amb.executa("INSERT INTO TB_ACABAMENTO_ARTIGO VALUES (1, 1, 1)"));
    abreArtigo();
    QVERIFY(linha("1", "100"));
    m_artigo->CancelarMateria();
    ui::MessageScript ms;
    ms.answer(ui::Answer::Yes);
    m_artigo->Excluir();
    // While a composition line exists the refusal is the only message; no confirmation is asked
    // and the row stays.
    QCOMPARE(ms.texts(), QStringList({QStringLiteral(" Impossivél Excluir Artigo. Exite(m) Matéria-Prima Vinculada ao Mesmo.")}));
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ARTIGO").toInt(), 1);
    // With its finishes only, it goes, and they with it.
    QVERIFY(m_amb.executa("DELETE FROM TB_MATERIA_PRIMA_ARTIGO"));
    ms.clear();
    ms.answer(ui::Answer::Yes);
    m_artigo->Excluir();
    // With no lines left, the confirmation is shown and answered Yes, and article 1 and its finish
    // link both go.
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Deseja Excluir Este Artigo ?")}));
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ARTIGO").toInt(), 0);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ACABAMENTO_ARTIGO").toInt(), 0);
}

void TestCadastrosTexteis::articleSaveChecks_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("tubular");
    QTest::addColumn<QString>("mensagem");
    // An empty group fails on the group message; an empty or "X" tubular flag fails on the S/N
    // message; a lowercase "s" is accepted.
    QTest::newRow("no group") << "" << "S" << "Favor Grupo de Cliente.";
    QTest::newRow("flag X") << "1" << "X" << "Favor Informar \"S\" ou \"N\" .";
    QTest::newRow("flag empty") << "1" << "" << "Favor Informar \"S\" ou \"N\" .";
    QTest::newRow("good") << "1" << "s" << "";
}

void TestCadastrosTexteis::articleSaveChecks()
{
    QFETCH(QString, grupo);
    QFETCH(QString, tubular);
    QFETCH(QString, mensagem);
    abreArtigo();
    ui::MessageScript ms;
    m_artigo->Incluir();
    cadtest::digita(m_artigo->DBE_NOME, "MALHA NOVA");
    cadtest::digita(m_artigo->DBE_LARGURA, "abc1,5");  // letters never reach a number box
    // The comma is kept as typed, so the width reads back as "1,5".
    QCOMPARE(DM->cdsArtigo->fieldByName("LARGURA").asString(), QStringLiteral("1,5"));
    if (!grupo.isEmpty()) {
        cadtest::digita(m_artigo->DBE_GRUPO, grupo);
        // Leaving the group field copies the seeded group's RESPONSAVEL into the new article.
        QVERIFY(m_artigo->SaiCampo(m_artigo->DBE_GRUPO));
        QCOMPARE(DM->cdsArtigo->fieldByName("RESPONSAVEL").asString(), QStringLiteral("JOAO"));
    }
    cadtest::digita(m_artigo->DBE_TUBULAR, tubular);
    cadtest::digita(m_artigo->DBE_FELPAR, "N");
    cadtest::digita(m_artigo->DBE_CORTA_AUREOLAS, "N");
    const bool salvo = m_artigo->Salvar();
    QCOMPARE(salvo, mensagem.isEmpty());
    // For the accepted row the expected last text is empty, so no message may appear.
    QCOMPARE(ms.lastText(), mensagem);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_ARTIGO").toInt(), salvo ? 2 : 1);
    if (salvo)
        QCOMPARE(m_amb.valor("SELECT TUBULAR FROM TB_ARTIGO WHERE ID_ARTIGO = 2").toString(), QStringLiteral("S"));
}

void TestCadastrosTexteis::colourCodeUniquePerDyeHouse()
{
    // init seeds no municipality, so a code must already exist in TB_MUNICIPIOS; the suppliers
    // below need one.
    const QString munic = m_amb.valor("SELECT FIRST 1 CODIGO_MUNIC FROM TB_MUNICIPIOS").toString();
    QVERIFY(!munic.isEmpty());
    for (int i = 1; i <= 2; ++i)
        QVERIFY(m_amb.executa("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, NOME, ID_CATEGORIA, CODIGO_MUNIC) "
                              "VALUES (?, ?, 2, ?)", {i, QStringLiteral("TINTURARIA %1").arg(i), munic}));
    auto *f = new TfrmCadCores;
    m_form = f;
    cadtest::mostra(f);
    ui::MessageScript ms;
    // Returns false if the dye house is refused or the code check ends editing; leaving the
    // description saves, so success means the form is no longer editing.
    auto cor = [&](const QString &tinturaria, const QString &codigo) {
        f->Incluir();
        cadtest::digita(f->DBE_TINTURARIA, tinturaria);
        if (!f->SaiCampo(f->DBE_TINTURARIA))
            return false;
        cadtest::digita(f->DBE_CODIGO, codigo);
        f->SaiCampo(f->DBE_CODIGO);
        if (!f->editando())
            return false;
        cadtest::digita(f->DBE_DESCRICAO, "AZUL 'ROYAL'");
        f->SaiCampo(f->DBE_DESCRICAO);  // leaving the description saves
        return !f->editando();
    };
    QVERIFY(cor("1", "10"));
    // The quotes in the description are stored exactly as typed.
    QCOMPARE(m_amb.valor("SELECT DESCRICAO FROM TB_CORES WHERE CODIGO = 10").toString(), QStringLiteral("AZUL 'ROYAL'"));
    // The colour row shows the dye house name through TINTURARIAA.
    QCOMPARE(DM->cdsCores->fieldByName("TINTURARIAA").asString(), QStringLiteral("TINTURARIA 1"));
    // Code 10 is accepted again for dye house 2 without any message; only a repeat within dye
    // house 1 is refused.
    QVERIFY(cor("2", "10"));
    QVERIFY(ms.records().isEmpty());
    QVERIFY(!cor("1", "10"));
    QCOMPARE(ms.texts(), QStringList({QStringLiteral("Código de Cor Já Cadastrado Para Essa Tinturaria.")}));
    // The refused repeat leaves no pending change and still two rows in TB_CORES.
    QCOMPARE(DM->cdsCores->changeCount(), 0);
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_CORES").toInt(), 2);
    // Editing a colour without changing its code is not a repeat.
    ms.clear();
    QVERIFY(DM->cdsCores->locate("ID_FORNECEDOR", 1));
    f->Alterar();
    // Leaving the unchanged code of an existing colour keeps the form editing and shows nothing.
    f->SaiCampo(f->DBE_CODIGO);
    QVERIFY(f->editando());
    QVERIFY(ms.records().isEmpty());
    f->Cancelar();
}

void TestCadastrosTexteis::dyeHouseNotFound()
{
    auto *f = new TfrmCadCores;
    m_form = f;
    cadtest::mostra(f);
    ui::MessageScript ms;
    int buscas = 0;
    cadtest::respondeModais(QDialog::Rejected, [&](QDialog *) { ++buscas; });
    f->Incluir();
    cadtest::digita(f->DBE_TINTURARIA, "42");
    QVERIFY(!f->SaiCampo(f->DBE_TINTURARIA));
    // The not-found text comes wrapped by TextoAtencao, which puts kBannerAtencao and a blank line
    // before it.
    QCOMPARE(ms.texts(), QStringList({TextoAtencao(QStringLiteral("Tituraria Não Encontrada"))}));
    QVERIFY(ms.lastText().startsWith(textos::kBannerAtencao + "\n\n"));
    QCOMPARE(buscas, 1);
    // After the search is rejected the dye house stays unset on the new colour.
    QVERIFY(DM->cdsCores->fieldByName("ID_FORNECEDOR").isNull());
}

void TestCadastrosTexteis::elastaneFlag_data()
{
    QTest::addColumn<QString>("valor");
    QTest::addColumn<bool>("aceito");
    // "S" and lowercase "n" are accepted; an empty value and "X" are refused.
    QTest::newRow("S") << "S" << true;
    QTest::newRow("lower n") << "n" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("X") << "X" << false;
}

void TestCadastrosTexteis::elastaneFlag()
{
    QFETCH(QString, valor);
    QFETCH(bool, aceito);
    auto *f = new TfrmCadMatPrima;
    m_form = f;
    cadtest::mostra(f);
    ui::MessageScript ms;
    f->Incluir();
    cadtest::digita(f->DBE_NOME, "LYCRA");
    cadtest::digita(f->DBE_ELASTANO, valor);
    // The field exit and the save give the same result, so a refused flag is also caught by
    // Salvar.
    QCOMPARE(f->SaiCampo(f->DBE_ELASTANO), aceito);
    QCOMPARE(f->Salvar(), aceito);
    QCOMPARE(ms.records().isEmpty(), aceito);
    if (!aceito)
        QCOMPARE(ms.lastText(), textos::kInformeSN);
    // An accepted flag adds a fifth raw material to the four from init; a refused one leaves four.
    QCOMPARE(m_amb.valor("SELECT COUNT(*) FROM TB_MATERIA_PRIMA").toInt(), aceito ? 5 : 4);
}

// QTEST_MAIN supplies main and the application object; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCadastrosTexteis)
#include "tst_cadastrosTexteis.moc"
