// The programming follow-up report: each filter combination choosing its
// listing and layout, a shipment note programmed twice counted once, and
// the footers and summaries read back from the print.

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include "data/uDM.h"
#include "platform/config/Settings.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Document.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "production/janelas/Registro.h"
#include "production/RelProgramar.h"
#include "production/janelas/uRelProgramar.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::production;

// As in the stock report tests, each test builds and drops its own seeded environment; init also
// makes dialogs run through the form registry close at once.
class TestRelProgramar : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void filtersChooseListingAndLayout_data();
    void filtersChooseListingAndLayout();
    void badCodeAndNothingFound();

private:
    // Runs one bound statement in the environment; a false return fails the calling QVERIFY.
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    TfrmRelProgramar *janela(const QString &grupo, const QString &tinturaria);

    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    // The window made by janela, deleted in cleanup.
    QDialog *m_form = nullptr;
};

// Knitting notes of mill 10: 801 (group A: ALGODAO 100 kg, POLIESTER 30 kg),
// 802 (group B: ALGODAO 50 kg), 803 (group A: ALGODAO 40 kg, never programmed).
// Programmings: 801 twice at TINT VINTE (60 + 20 kg), 802 at TINT VINTE E UM
// (45 kg), and one of group A at TINT VINTE E UM without a knitting note (5 kg).
void TestRelProgramar::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    QVERIFY(m_amb->inicia());

    // Seeds the two dye houses, the group 2 client and the two articles that the notes and
    // programmings below refer to.
    QVERIFY(test::SementeCadeia(m_amb->sql())
                .baseRelatorios()
                .fornecedor(20, "TINT VINTE", test::kTinturaria)
                .fornecedor(21, "TINT VINTE E UM", test::kTinturaria)
                .cliente(300, "CLIENTE B", 2)
                .materia(1, "ALGODAO", false)
                .materia(2, "POLIESTER", false)
                .ok());

    // Every knitting note comes from mill 10 for dye house 20; NR_NF_REMESSA is the number that
    // the programmings point to.
    const QString rem = QStringLiteral("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT,"
                                       " DT_EMISSAO, NR_NOTA_FISCAL, NR_NF_REMESSA) VALUES (?, 10, ?, 20, '2024-03-05', ?, ?)");
    QVERIFY(sql(rem, {1, 100, 901, 801}));
    QVERIFY(sql(rem, {2, 300, 902, 802}));
    QVERIFY(sql(rem, {3, 100, 903, 803}));
    const QString item = QStringLiteral("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_CLIENTE,"
                                        " ID_MATERIA, ID_FORN_MALHARIA, QUANT_FATURADO) VALUES (?, ?, ?, ?, 10, ?)");
    QVERIFY(sql(item, {1, 1, 100, 1, "100"}));
    QVERIFY(sql(item, {2, 1, 100, 2, "30"}));
    QVERIFY(sql(item, {3, 2, 300, 1, "50"}));
    QVERIFY(sql(item, {4, 3, 100, 1, "40"}));

    // A programming names its dye house, client, group and note, and its weight is the PESO of its
    // TB_ITEM_PRG rows.
    const QString prg = QStringLiteral("INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE,"
                                       " NR_NOTA_REMESSA, ID_GRUPO_EMPRESA, DT_EMISSAO) VALUES (?, ?, ?, ?, ?, '2024-03-06')");
    QVERIFY(sql(prg, {1, 20, 100, 801, 1}));
    QVERIFY(sql(prg, {2, 20, 100, 801, 1}));
    QVERIFY(sql(prg, {3, 21, 300, 802, 2}));
    // Note 9999 matches no knitting note, so this programming lists no row, yet its 5 kg still
    // reaches the dye house totals.
    QVERIFY(sql(prg, {4, 21, 100, 9999, 1}));
    const QString ip = QStringLiteral("INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, PESO) VALUES (?, ?, ?)");
    QVERIFY(sql(ip, {1, 1, "60"}));
    QVERIFY(sql(ip, {2, 2, "20"}));
    QVERIFY(sql(ip, {3, 3, "45"}));
    QVERIFY(sql(ip, {4, 4, "5"}));
    // Any dialog run through the registry is closed as rejected right away instead of waiting for
    // a user.
    tramel::ui::FormRegistry::setExecHook([](QDialog *d) { d->done(QDialog::Rejected); });
}

void TestRelProgramar::cleanup()
{
    // Cleared so that the hook does not outlive this test.
    tramel::ui::FormRegistry::setExecHook({});
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

// Sets the filters as in the stock report window; the messages raised while typing the group are
// dropped at the end, so each check sees only what its search reports.
TfrmRelProgramar *TestRelProgramar::janela(const QString &grupo, const QString &tinturaria)
{
    auto *f = new TfrmRelProgramar;
    m_form = f;
    f->show();
    f->edtCli->setText(grupo);
    if (!grupo.isEmpty())
        f->edtCliExit();
    f->cbTinturaria->setFocus();
    QCoreApplication::processEvents();
    f->cbTinturaria->setCurrentIndex(f->cbTinturaria->findText(tinturaria));
    m_amb->msgs().clear();
    return f;
}

void TestRelProgramar::filtersChooseListingAndLayout_data()
{
    QTest::addColumn<QString>("grupo");
    QTest::addColumn<QString>("tinturaria");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("linhas");        // dye house, note, article, invoiced, programmed, not programmed
    QTest::addColumn<QStringList>("impresso");  // pieces of the print, in order
    // 801's two programmings give 60 + 20 = 80, repeated on both of its items, so POLIESTER shows
    // 30 - 80 = -50; TINT VINTE E UM totals 45 + 5 = 50 with the programming that has no note, and
    // the grand total is 80 + 50 = 130.
    QTest::newRow("none")
        << "" << "" << int(LayoutProgramar::Agrupado)
        << " 803 ALGODAO 40,00  |TINT VINTE 801 ALGODAO 100,00 80,00 20,00|TINT VINTE 801 POLIESTER 30,00 80,00 -50,00"
           "|TINT VINTE E UM 802 ALGODAO 50,00 45,00 5,00"
        << QStringList{"Acompanhamento de Produção", "Material em Produção",
                       "Malharia Artigo Nota Fiscal Emissão Quant NF  Programado Dt Programado Cliente",
                       "MALHARIA DEZ ALGODAO 803 05/03/2024 40,00 05/03/2024 CLIENTE A",
                       "Quantidade Total em Produção 0,00", "Material em Produção TINT VINTE",
                       "MALHARIA DEZ ALGODAO 801 05/03/2024 100,00 80,00 05/03/2024 CLIENTE A",
                       "Quantidade Total em Produção 80,00", "Material em Produção TINT VINTE E UM",
                       "Quantidade Total em Produção 50,00", "Total Geral em Processos Nas Tinturarias 130,00"};
    // Group A drops note 802 and its 45 kg but keeps the 5 kg programming without a note: 80 + 5 =
    // 85.
    QTest::newRow("group")
        << "1" << "" << int(LayoutProgramar::Grupo)
        << " 803 ALGODAO 40,00  |TINT VINTE 801 ALGODAO 100,00 80,00 20,00|TINT VINTE 801 POLIESTER 30,00 80,00 -50,00"
        << QStringList{"Acompanhamento de Produção", "Quantidade Total em Produção 0,00",
                       "Material em Produção TINT VINTE", "Quantidade Total em Produção 80,00",
                       "Total Geral em Processos Nas Tinturarias 85,00"};
    // A dye house alone, over every group, prints the Tinturaria layout.
    QTest::newRow("dye house")
        << "" << "TINT VINTE E UM" << int(LayoutProgramar::Tinturaria)
        << "TINT VINTE E UM 802 ALGODAO 50,00 45,00 5,00"
        << QStringList{"Acompanhamento de Produção", "Material em Produção TINT VINTE E UM",
                       "MALHARIA DEZ ALGODAO 802 05/03/2024 50,00 45,00 05/03/2024 CLIENTE B",
                       "Quantidade Total em Produção 50,00", "Total Geral em Processos Nas Tinturarias 50,00"};
    // Note 801 programmed twice at the dye house: its items count once.
    QTest::newRow("both")
        << "1" << "TINT VINTE" << int(LayoutProgramar::Geral)
        << "TINT VINTE 801 ALGODAO 100,00 80,00 20,00|TINT VINTE 801 POLIESTER 30,00 80,00 -50,00"
        << QStringList{"TINT VINTE\nMalharia Artigo Nota Fiscal Emissão Quant NF Qt. Programado Dt Programdo Cliente",
                       "MALHARIA DEZ ALGODAO 801 05/03/2024 100,00 80,00 CLIENTE A",
                       "MALHARIA DEZ POLIESTER 801 05/03/2024 30,00 80,00 CLIENTE A",
                       "Estoque Geral na TINT VINTE 130,00", "Quantidade Programada 80,00",
                       "Quantidade Sem Programação 50,00"};
}

void TestRelProgramar::filtersChooseListingAndLayout()
{
    QFETCH(QString, grupo);
    QFETCH(QString, tinturaria);
    QFETCH(int, layout);
    QFETCH(QString, linhas);
    QFETCH(QStringList, impresso);
    auto *f = janela(grupo, tinturaria);
    f->Localizar();
    // A search that finds rows raises no message; any text shown explains the failure.
    QVERIFY2(m_amb->msgs().texts().isEmpty(), qPrintable(m_amb->msgs().texts().join('|')));
    auto *cds = f->programar.cds;
    QStringList got;
    // Every row of this table expects results, so the dataset is read without checking active.
    for (int r = 0; r < cds->recordCount(); ++r) {
        QStringList c;
        for (const char *campo : {"TINTURARIA", "NR_NF_REMESSA", "ARTIGO", "QUANT_NF", "QUANT_PROGRAMADO", "QT_SEM_PROGR"})
            c << cds->rowDisplayText(r, cds->findField(campo)->index());
        got << c.join(' ');
    }
    got.sort();
    QCOMPARE(got.join('|'), linhas);

    LayoutProgramar l;
    // The chosen layout comes back through the pointer while the print is built.
    const QString t = f->Documento(&l).text();
    QCOMPARE(int(l), layout);
    // Same ordered search as in the stock report: each piece must follow the previous match.
    int de = 0;
    for (const QString &e : impresso) {
        const int i = t.indexOf(e, de);
        QVERIFY2(i >= 0, qPrintable(e + "\n---\n" + t));
        de = i + e.size();
    }
    QVERIFY(t.contains("Tramel - Gerenciador de Produção Têxtil"));
    // The stock summary belongs only to the Geral layout; with both filters set it shows 100 + 30
    // = 130 invoiced, 80 programmed and 130 - 80 = 50 not yet programmed.
    if (l != LayoutProgramar::Geral)
        QVERIFY(!t.contains("Estoque Geral na"));
}

void TestRelProgramar::badCodeAndNothingFound()
{
    // Registering the production forms must make this window known to the registry under its class
    // name.
    tramel::production::registerForms();
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmRelProgramar")));
    // Letters in the code: the group is not found, nothing is searched.
    auto *f = janela("", "");
    // The code is typed after janela, so no exit handler has checked it before the search.
    f->edtCli->setText("1A'");
    f->Localizar();
    QVERIFY2(m_amb->msgs().texts().value(0).contains("Grupo Cliente Não Encontrado"), qPrintable(m_amb->msgs().texts().join('|')));
    // The search stops before opening the dataset, and the bad code is wiped from the field.
    QVERIFY(!f->programar.cds->active());
    QVERIFY(f->edtCli->text().isEmpty());
    // A group with nothing at the dye house: the message and an empty grid.
    f->edtCli->setText("2");
    // Group B's only programming is at TINT VINTE E UM, so at TINT VINTE nothing matches.
    f->cbTinturaria->setCurrentIndex(f->cbTinturaria->findText("TINT VINTE"));
    m_amb->msgs().clear();
    f->Localizar();
    QCOMPARE(m_amb->msgs().texts(), QStringList{"Nenhum Registro Encontrado."});
    QVERIFY(!f->programar.cds->active());
    // Emptying the drop-down after a search chooses the layout by the filters as they stand.
    f->Localizar();
    // The button empties the dye house while group 2 stays typed, so the layout follows the group
    // alone, as in the group row.
    f->btnFechaTinturaria->click();
    LayoutProgramar l;
    f->Documento(&l);
    QCOMPARE(int(l), int(LayoutProgramar::Grupo));
}

QTEST_MAIN(TestRelProgramar)
#include "tst_relprogramar.moc"
