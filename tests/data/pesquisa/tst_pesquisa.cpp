// The search box (Pesquisa / TFD_PESQUISA) and the standard search form
// (TfrmPesquisaPadrao) over a fresh database.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBGrid.h"
#include "tests/support/Teclado.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using tramel::dataset::ClientDataSet;

namespace {

// Reads a field of the dataset's current record, so each check built on it depends on where the
// cursor sits after the action under test.
QString atual(ClientDataSet *cds, const QString &campo)
{
    return cds->fieldByName(campo).asString();
}

// Runs `drive` on every search box the code under test shows, and `other`
// on any other window (a registration opened from the box).
void aoExibir(std::function<void(TFD_PESQUISA *)> drive, std::function<void(QDialog *)> other = {})
{
    // Every dialog the code under test runs arrives here. The box is shown and activated before
    // driving it because the key clicks need an active window with focus. References captured by
    // drive and other must outlive every dialog shown while this hook is installed.
    ui::FormRegistry::setExecHook([drive, other](QDialog *d) {
        if (auto *box = qobject_cast<TFD_PESQUISA *>(d)) {
            box->show();
            box->activateWindow();
            // QVERIFY only returns from this lambda on failure, so drive is skipped when the box
            // never becomes active, and the test records the failure.
            QVERIFY(QTest::qWaitForWindowActive(box));
            drive(box);
        } else if (other) {
            other(d);
        }
    });
}

} // namespace

class TestPesquisa : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void larguras_data();
    void larguras();
    void montagemDaCaixa();
    void datasetEmEdicaoNaoAbre();
    void digitacaoLocalizaSemDistinguirCaixa();
    void localizaSemAcentos();
    void colunaDeBusca();
    void cancelarEConfirmar();
    void insertRestauraODataset();

    void padraoCategoria();
    void padraoFornecedorNaoAbreEBuscaAoDigitar();
    void padraoSemAcentosEDocumentoSoComDigitos();
    void padraoTeclas();
    void padraoEscRestauraOQueEraMostrado();
    void padraoTextoComAspasELongo();
    void padraoNfMalhariaPeloGrupoDoCliente();
    void padraoArtigoMalhariaSemPrecoNaTabela();
    void linhaEscolhidaComEnterOuDuploClique();

private:
    // Runs a statement with positional binds on the data module's connection, so rows inserted
    // here are visible to the datasets under test.
    bool exec(const QString &sql, const QVariantList &binds = {}) { return test::exec(DM->conexao(), sql, binds); }
    bool tabelaExiste(const QString &nome)
    {
        // Looks the table up in the Firebird relations catalogue. Callers pass names in upper
        // case, as unquoted identifiers are stored, and create the table themselves when the fresh
        // schema lacks it.
        return test::scalar(DM->conexao(), "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = ?", {nome})
                   .toInt() > 0;
    }

    // Holds the configuration directory that receives PAF_ECF.INI. The test owns it, and cleanup
    // deletes it.
    QTemporaryDir *m_dir = nullptr;
    // Holds the database files made by test::freshDatabase. It is deleted in cleanup only after DM
    // is gone.
    QTemporaryDir *m_dbdir = nullptr;
};

void TestPesquisa::init()
{
    m_dir = new QTemporaryDir;
    m_dbdir = new QTemporaryDir;
    // The config directory is set before TDM is built, so DataModuleCreate reads the INI written
    // just below.
    config::setConfigDir(m_dir->path());
    const db::ConnectionParams p = test::freshDatabase(*m_dbdir);
    QFile f(QDir(m_dir->path()).filePath("PAF_ECF.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Points the [SERVIDOR] section at the fresh database. The CRLF line endings match the INI
    // layout the data module reads.
    f.write(("[SERVIDOR]\r\nDADOS=" + p.database + "\r\nUser_Name=SYSDBA\r\n").toUtf8());
    f.close();
    // DM is the global data module used by the code under test. It is replaced for each test so no
    // dataset state carries over.
    DM = new TDM;
    QVERIFY(DM->DataModuleCreate());
    // 1 MALHARIA, 2 TINTURARIA, 3 FIO come with every database.
    const QStringList nomes = {"ALFA", "Abcd Malhas", "BETA", "CHARLIE", "DELTA", "ECO",
                               "FOXTROT", "GOLF", "HOTEL", "INDIA", "JULIET"};
    // IDs 10 to 20 are used, so ALFA is 10, Abcd Malhas is 11 and BETA is 12. With the three
    // built-in rows, the table holds 14 categories. Abcd Malhas is the only mixed-case name, so it
    // exposes case handling.
    for (int i = 0; i < nomes.size(); ++i)
        QVERIFY(exec("INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (?, ?)", {10 + i, nomes[i]}));
    // EstadoPesquisa is global state written by Pesquisa. It is reset so a flag or kind left by an
    // earlier test cannot satisfy a later check.
    EstadoPesquisa = TEstadoPesquisa();
}

void TestPesquisa::cleanup()
{
    // The hook is cleared first so no later dialog runs a lambda that still refers to the locals
    // of a finished test.
    ui::FormRegistry::setExecHook({});
    // The data module is deleted before the temporary directories, so the database is closed
    // before its files go.
    delete DM;
    config::setConfigDir(QString());
    delete m_dbdir;
    delete m_dir;
}

// ---------------------------------------------------------------- search box

void TestPesquisa::larguras_data()
{
    // Sizes are in characters and results in pixels. Each row expects eight pixels per character
    // until a column is the last one or no longer fits. That column takes the rest of 496 pixels,
    // less one pixel for each column before it, and any columns after it are dropped.
    QTest::addColumn<QList<int>>("tamanhos");
    QTest::addColumn<QList<int>>("esperado");
    // The last column also loses one pixel per column line.
    QTest::newRow("40,4,10") << QList<int>{40, 4, 10} << QList<int>{320, 32, 142};
    QTest::newRow("first too wide") << QList<int>{70, 10} << QList<int>{496};
    QTest::newRow("one narrow") << QList<int>{3} << QList<int>{496};
    QTest::newRow("one wide") << QList<int>{100} << QList<int>{496};
    // 40×8=320 fits, but 70×8=560 does not, so the second column gets 496−320−1=175 and the size 5
    // column is dropped.
    QTest::newRow("second cut short") << QList<int>{40, 70, 5} << QList<int>{320, 175};
    QTest::newRow("last takes the rest") << QList<int>{10, 10} << QList<int>{80, 415};
    // 31×8=248, and the last column still takes the rest, 496−248−1=247, rather than its own 248.
    QTest::newRow("exact fit") << QList<int>{31, 31} << QList<int>{248, 247};
}

void TestPesquisa::larguras()
{
    QFETCH(QList<int>, tamanhos);
    QFETCH(QList<int>, esperado);
    // LargurasPesquisa is a pure function, so it is checked directly, with no dialog shown.
    QCOMPARE(LargurasPesquisa(tamanhos), esperado);
}

void TestPesquisa::montagemDaCaixa()
{
    ClientDataSet *cds = DM->cdsCategoria;
    QVERIFY(cds->open());
    int vezes = 0;
    aoExibir([&](TFD_PESQUISA *box) {
        ++vezes;
        QCOMPARE(box->windowTitle(), QString("Pesquisa: Categorias"));
        // The box is expected at one fixed size. The 496-pixel budget in the width checks belongs
        // to that size.
        QCOMPARE(box->size(), QSize(526, 296));
        // 0 = the larger of the field's size (40) and its label; the code's
        // label "Código" (6) beats an integer's size.
        QCOMPARE(box->columnWidths(), (QList<int>{320, 175}));
        // The panel texts come from the field labels, Categoria and Código, with the Ctrl+F key
        // that selects each column.
        QCOMPARE(box->panelTexts(), (QStringList{" <Ctrl+F1> Categoria", " <Ctrl+F2> Código"}));
        // Panels are seven pixels per character of their text: " <Ctrl+F1> Categoria" has 20
        // characters and " <Ctrl+F2> Código" has 17.
        QCOMPARE(box->panelWidths(), (QList<int>{7 * 20, 7 * 17}));
        QCOMPARE(box->searchColumn(), 0);
        QCOMPARE(box->sCampo, QString("NOME_CATEGORIA"));
        // Opening the box sorts the dataset by the search field, so typed text can be located in
        // order.
        QCOMPARE(cds->indexFieldNames(), QString("NOME_CATEGORIA"));
        auto *model = box->grid()->dataModel();
        // The bold header marks the search column. colunaDeBusca relies on this when the column
        // changes.
        QVERIFY(model->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Código"));
        // The fifteen-character limit is relied on in digitacaoLocalizaSemDistinguirCaixa.
        QCOMPARE(box->edtPesquisa()->maxLength(), 15);
        QVERIFY(box->edtPesquisa()->text().isEmpty());
        QCOMPARE(EstadoPesquisa.sNovo, QString("Cores"));
        // Blue text; the selected row light blue and bold.
        const int sel = cds->recNo() - 1;
        const int outra = sel == 0 ? 1 : 0;
        auto st = box->grid()->cellStyle(sel, 0);
        QCOMPARE(st.background, QColor(199, 218, 240));
        QVERIFY(st.bold);
        QCOMPARE(st.foreground, QColor(Qt::blue));
        st = box->grid()->cellStyle(outra, 1);
        QVERIFY(!st.bold);
        QCOMPARE(st.foreground, QColor(Qt::blue));
        // Rejecting the box makes Pesquisa return false, as the call below asserts.
        box->reject();
    });
    // The box is run with two fields and sizes of 0, which means size by the field and its label.
    // The window title is built from "Categorias", and "Cores" is the kind recorded in sNovo.
    QVERIFY(!Pesquisa(cds, {"NOME_CATEGORIA", "ID_CATEGORIA"}, {}, {0, 0}, "", "", "", "", "Categorias", "Cores"));
    QCOMPARE(vezes, 1);
    QVERIFY(EstadoPesquisa.sNovo.isEmpty());

    // A column cut short by the budget is shown but gets no status panel.
    aoExibir([&](TFD_PESQUISA *box) {
        QCOMPARE(box->columnWidths(), (QList<int>{320, 175}));
        QCOMPARE(box->panelTexts(), QStringList{" <Ctrl+F1> Categoria"});
        box->reject();
    });
    // Explicit sizes 40 and 70 give the same widths as the "second cut short" row of
    // larguras_data.
    Pesquisa(cds, {"NOME_CATEGORIA", "ID_CATEGORIA"}, {}, {40, 70}, "", "", "", "", "Categorias", "");
}

void TestPesquisa::datasetEmEdicaoNaoAbre()
{
    ClientDataSet *cds = DM->cdsCategoria;
    QVERIFY(cds->open());
    int vezes = 0;
    // The hook counts any box shown, so vezes staying at zero proves the box never opened.
    aoExibir([&](TFD_PESQUISA *box) { ++vezes; box->accept(); });
    QVERIFY(cds->edit());
    // A dataset in edit state makes Pesquisa return false without showing the box.
    QVERIFY(!Pesquisa(cds, {"NOME_CATEGORIA"}, {}, {0}, "", "", "", "", "Categorias", ""));
    cds->cancel();
    QVERIFY(cds->append());
    QVERIFY(!Pesquisa(cds, {"NOME_CATEGORIA"}, {}, {0}, "", "", "", "", "Categorias", ""));
    QCOMPARE(vezes, 0);
    // Pesquisa leaves the pending append as it was: the dataset is still in insert state.
    QCOMPARE(cds->state(), ClientDataSet::State::Insert);
}

void TestPesquisa::digitacaoLocalizaSemDistinguirCaixa()
{
    ClientDataSet *cds = DM->cdsCategoria;
    QVERIFY(cds->open());
    aoExibir([&](TFD_PESQUISA *box) {
        QLineEdit *edt = box->edtPesquisa();
        // Typed lower case is shown upper case, and the search ignores case, so "ABC" lands on
        // "Abcd Malhas".
        QTest::keyClicks(edt, "abc");
        QCOMPARE(edt->text(), QString("ABC"));
        QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("Abcd Malhas"));
        // Nothing starts with ABCX: the cursor stays.
        QTest::keyClick(edt, Qt::Key_X);
        QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("Abcd Malhas"));
        edt->clear();
        QTest::keyClicks(edt, "t");
        // "T" finds TINTURARIA, the only name starting with T.
        QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("TINTURARIA"));
        // The search field holds 15 characters.
        QTest::keyClicks(edt, "intura ria e mais texto");
        // Only "TINTURA RIA E M" fits the fifteen characters. No name starts with it, so the
        // cursor stays on TINTURARIA.
        QCOMPARE(edt->text().size(), 15);
        QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("TINTURARIA"));

        // Arrows and pages from the search field (sorted: ABCD ALFA BETA
        // CHARLIE DELTA ECO FIO FOXTROT GOLF HOTEL INDIA JULIET MALHARIA TINTURARIA).
        edt->clear();
        QTest::keyClicks(edt, "a");
        // The expected order puts Abcd Malhas before ALFA, so the sort ignores case. "A" lands on
        // row 1.
        QCOMPARE(cds->recNo(), 1);
        QTest::keyClick(edt, Qt::Key_Down);
        QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("ALFA"));
        // PageDown moves eight rows, from 2 to 10. The next PageDown stops at the 14th and last
        // row instead of going to 18.
        QTest::keyClick(edt, Qt::Key_PageDown);
        QCOMPARE(cds->recNo(), 10);
        QTest::keyClick(edt, Qt::Key_PageDown);
        QCOMPARE(cds->recNo(), 14);
        QTest::keyClick(edt, Qt::Key_Up);
        QCOMPARE(cds->recNo(), 13);
        QTest::keyClick(edt, Qt::Key_PageUp);
        // PageUp also moves eight rows, from 13 to 5, and then stops at row 1.
        QCOMPARE(cds->recNo(), 5);
        QTest::keyClick(edt, Qt::Key_PageUp);
        // The grid's current row follows the dataset cursor: record 1 is grid row 0.
        QCOMPARE(cds->recNo(), 1);
        QCOMPARE(box->grid()->currentIndex().row(), 0);
        QTest::keyClick(edt, Qt::Key_Return);
    });
    QVERIFY(Pesquisa(cds, {"NOME_CATEGORIA", "ID_CATEGORIA"}, {}, {0, 0}, "", "", "", "", "Categorias", ""));
    QVERIFY(EstadoPesquisa.bPesquisa);
    // Accepting leaves the cursor on the row it was on, and bPesquisa records the choice.
    QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("Abcd Malhas"));
}

// The municipality picker: "sao pau" lands on "São Paulo"; a text that
// starts no name chooses nothing, and Enter then takes nothing.
void TestPesquisa::localizaSemAcentos()
{
    ClientDataSet *cds = DM->cdsPesquisaCidade;
    cds->close();
    // The dataset is closed first so the new UF parameter is used when it opens again.
    cds->paramByName("UF").setValue("SP");
    QVERIFY(cds->open());
    bool fechouSemLinha = true;
    aoExibir([&](TFD_PESQUISA *box) {
        QLineEdit *edt = box->edtPesquisa();
        // The search ignores accents: "sao pau" matches São Paulo.
        QTest::keyClicks(edt, "sao pau");
        QCOMPARE(atual(cds, "NOME"), QString::fromUtf8("São Paulo"));
        edt->clear();
        QTest::keyClicks(edt, "santa barb");
        QCOMPARE(atual(cds, "NOME"), QString::fromUtf8("Santa Bárbara d'Oeste"));
        // "santa barbx" starts no name, so the selection is emptied instead of staying on the last
        // match.
        QTest::keyClicks(edt, "x");
        QVERIFY(box->grid()->selectionModel()->selectedRows().isEmpty());
        QTest::keyClick(edt, Qt::Key_Return);
        fechouSemLinha = !box->isVisible();
        // An arrow chooses a row again.
        QTest::keyClick(edt, Qt::Key_Down);
        QCOMPARE(box->grid()->selectionModel()->selectedRows().size(), 1);
        edt->clear();
        // Typing the accent matches as well, and Return now accepts.
        QTest::keyClicks(edt, "SÃO PAULO");
        QTest::keyClick(edt, Qt::Key_Return);
    });
    QVERIFY(Pesquisa(cds, {"NOME", "UF"}, {}, {0, 0}, "", "", "", "", "Municipios", ""));
    QVERIFY(!fechouSemLinha);
    QCOMPARE(atual(cds, "NOME"), QString::fromUtf8("São Paulo"));
}

void TestPesquisa::colunaDeBusca()
{
    QVERIFY(exec("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL) VALUES (1, 'GRUPO NORTE', 'ZULEICA')"));
    QVERIFY(exec("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL) VALUES (2, 'GRUPO SUL', 'ANTONIO')"));
    QVERIFY(exec("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL) VALUES (3, 'ATACADO', 'MARIA')"));
    ClientDataSet *cds = DM->cdsGrupoEmpresa;
    QVERIFY(cds->open());
    aoExibir([&](TFD_PESQUISA *box) {
        auto *model = box->grid()->dataModel();
        auto negrito = [&](int c) { return model->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(); };
        // The first listed field is the search column and sets the initial sort.
        QCOMPARE(cds->indexFieldNames(), QString("NOME_DO_GRUPO"));
        QTest::keyClicks(box->edtPesquisa(), "GRUPO S");

        // Ctrl+F2: the second column becomes the search column.
        QTest::keyClick(box->edtPesquisa(), Qt::Key_F2, Qt::ControlModifier);
        QCOMPARE(box->searchColumn(), 1);
        QCOMPARE(box->sCampo, QString("RESPONSAVEL"));
        QCOMPARE(cds->indexFieldNames(), QString("RESPONSAVEL"));
        QVERIFY(box->edtPesquisa()->text().isEmpty());
        QVERIFY(!negrito(0));
        QVERIFY(negrito(1));
        // Sorted by RESPONSAVEL, the first row is ANTONIO. "m" then finds MARIA, whose group is
        // ATACADO.
        cds->first();
        QCOMPARE(atual(cds, "RESPONSAVEL"), QString("ANTONIO"));
        QTest::keyClicks(box->edtPesquisa(), "m");
        QCOMPARE(atual(cds, "NOME_DO_GRUPO"), QString("ATACADO"));

        // Ctrl+F4 with three columns: nothing at all.
        QTest::keyClicks(box->edtPesquisa(), "a");
        // Only three columns were passed, so Ctrl+F4 selects nothing and changes nothing. The text
        // stays "MA".
        QTest::keyClick(box->edtPesquisa(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(box->searchColumn(), 1);
        QCOMPARE(cds->indexFieldNames(), QString("RESPONSAVEL"));
        QCOMPARE(box->edtPesquisa()->text(), QString("MA"));

        // Ctrl+F3 from the grid, then a title click back to the first.
        box->grid()->setFocus();
        // The column keys also work when the grid has focus.
        QTest::keyClick(box->grid(), Qt::Key_F3, Qt::ControlModifier);
        QCOMPARE(cds->indexFieldNames(), QString("ID_GRUPO_EMPRESA"));
        QVERIFY(negrito(2) && !negrito(1));
        // The signal is emitted directly, as a header click would emit it. It selects column 0 and
        // returns focus to the search field.
        emit box->grid()->horizontalHeader()->sectionClicked(0);
        QCOMPARE(box->searchColumn(), 0);
        QCOMPARE(cds->indexFieldNames(), QString("NOME_DO_GRUPO"));
        QVERIFY(box->edtPesquisa()->hasFocus());
        box->accept();
    });
    // Sizes 20, 20 and 0 give 160, 160 and the rest of the width.
    QVERIFY(Pesquisa(cds, {"NOME_DO_GRUPO", "RESPONSAVEL", "ID_GRUPO_EMPRESA"}, {}, {20, 20, 0}, "", "", "", "",
                     "Grupos", ""));
}

void TestPesquisa::cancelarEConfirmar()
{
    ClientDataSet *cds = DM->cdsCategoria;
    QVERIFY(cds->open());
    // Each case runs the same call. "Artigo" is the kind, and sNovo must be empty again
    // afterwards.
    const auto args = [&] {
        return Pesquisa(cds, {"NOME_CATEGORIA"}, {}, {0}, "", "", "", "", "Categorias", "Artigo");
    };
    struct Caso {
        const char *nome;
        std::function<void(TFD_PESQUISA *)> acao;
        bool esperado;
    };
    // Esc and Cancel reject, while OK, Enter in the grid and a double-click accept.
    const QList<Caso> casos = {
        {"Esc", [](TFD_PESQUISA *b) { QTest::keyClick(b->edtPesquisa(), Qt::Key_Escape); }, false},
        {"Cancelar", [](TFD_PESQUISA *b) { b->findChild<QAbstractButton *>("btnCancelar")->click(); }, false},
        {"OK", [](TFD_PESQUISA *b) { b->findChild<QAbstractButton *>("btnOk")->click(); }, true},
        {"Enter in grid", [](TFD_PESQUISA *b) { QTest::keyClick(b->grid(), Qt::Key_Enter); }, true},
        {"double click", [](TFD_PESQUISA *b) { emit b->grid()->doubleClicked(b->grid()->model()->index(2, 0)); }, true},
    };
    for (const Caso &c : casos) {
        // bPesquisa is preset to the opposite of the expected value, so the check below proves
        // Pesquisa wrote it.
        EstadoPesquisa.bPesquisa = !c.esperado;
        aoExibir([&](TFD_PESQUISA *b) {
            // "fi" moves the cursor to FIO before the action, which is why FIO is expected in
            // every case.
            QTest::keyClicks(b->edtPesquisa(), "fi");
            c.acao(b);
            QVERIFY2(!b->isVisible(), c.nome);
        });
        // The return value of Pesquisa matches the flag it leaves in EstadoPesquisa.
        QVERIFY2(args() == c.esperado, c.nome);
        QVERIFY2(EstadoPesquisa.bPesquisa == c.esperado, c.nome);
        QVERIFY2(EstadoPesquisa.sNovo.isEmpty(), c.nome);
        // Either way the cursor stays where the user left it.
        QVERIFY2(atual(cds, "NOME_CATEGORIA") == "FIO", c.nome);
    }
}

void TestPesquisa::insertRestauraODataset()
{
    // The search shows the categories chain under a statement of its own;
    // the registration opened by Insert reuses the same chain (other
    // statement, sort and position) and adds a row.
    ClientDataSet *cds = DM->cdsCategoria;
    cds->close();
    // A parameterised select is used so the test can show that Insert puts back the text, the
    // parameter, the sort and the position.
    const QString sql = "SELECT * FROM TB_CATEGORIA WHERE ID_CATEGORIA >= :MINIMO";
    cds->setCommandText(sql);
    cds->paramByName("MINIMO").setValue(3);
    QVERIFY(cds->open());
    const int antes = cds->recordCount();

    int cadastros = 0;
    // The registration window for kind "Cores" is a plain dialog. It reaches the hook's second
    // lambda, which acts as the registration.
    ui::FormRegistry::add("TfrmCadCores", [](QWidget *parent) { return new QDialog(parent); });
    aoExibir(
        [&](TFD_PESQUISA *box) {
            QTest::keyClicks(box->edtPesquisa(), "go");
            QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("GOLF"));
            // Insert opens the registration through the exec hook, which returns before the next
            // check, so cadastros is already 1.
            QTest::keyClick(box->edtPesquisa(), Qt::Key_Insert);
            QCOMPARE(cadastros, 1);
            // The registration below changed the select, the sort and the position. These checks
            // show the box put all three back.
            QCOMPARE(cds->commandText(), sql);
            QCOMPARE(cds->paramByName("MINIMO").value().toInt(), 3);
            QCOMPARE(cds->indexFieldNames(), QString("NOME_CATEGORIA"));
            QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("GOLF"));
            // The restored dataset is reopened, so the row inserted by the registration is listed.
            QCOMPARE(cds->recordCount(), antes + 1); // the new record is listed
            QCOMPARE(cds->fieldByName("NOME_CATEGORIA").displayLabel(), QString("Categoria"));
            QVERIFY(box->edtPesquisa()->text().isEmpty());
            QVERIFY(box->edtPesquisa()->hasFocus());
            // sNovo is back to "Cores" although the registration cleared it, so later Inserts keep
            // the right kind.
            QCOMPARE(EstadoPesquisa.sNovo, QString("Cores"));
            QVERIFY(box->grid()->dataModel()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
            // The new row can be picked at once.
            QTest::keyClicks(box->edtPesquisa(), "kilo");
            QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("KILO"));
            QTest::keyClick(box->edtPesquisa(), Qt::Key_Return);
        },
        [&](QDialog *) {
            ++cadastros;
            // Inside the registration, bPesquisa is false and sNovoAnt holds the kind of the box
            // that opened it.
            QVERIFY(!EstadoPesquisa.bPesquisa);
            QCOMPARE(EstadoPesquisa.sNovoAnt, QString("Cores"));
            // What a registration does to its own chain.
            cds->close();
            cds->setCommandText("SELECT * FROM TB_CATEGORIA");
            cds->setIndexFieldNames("ID_CATEGORIA");
            QVERIFY(cds->open());
            cds->last();
            // The new row is inserted after the dataset was reopened, so only a later reopen shows
            // it.
            QVERIFY(exec("INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (99, 'KILO')"));
            // A search inside the registration empties sNovo when it closes
            // (and sets sNovoAnt when it opens a registration of its own).
            EstadoPesquisa.sNovo.clear();
            EstadoPesquisa.sNovoAnt = "Fornecedor";
        });
    // Both the kind and the window name are "Cores", matching the registered "TfrmCadCores".
    QVERIFY(Pesquisa(cds, {"NOME_CATEGORIA", "ID_CATEGORIA"}, {}, {0, 0}, "", "", "", "", "Cores", "Cores"));
    // The row typed after the Insert is the one accepted. The ID is read as a string.
    QCOMPARE(atual(cds, "ID_CATEGORIA"), QString("99"));

    // An unknown kind or an unregistered window opens nothing.
    for (const QString &kind : {QString("Transportadora"), QString("Artigo")}) {
        // Insert does nothing for "Transportadora" and "Artigo": the typed text is kept and no
        // registration opens.
        aoExibir([&](TFD_PESQUISA *box) {
            QTest::keyClicks(box->edtPesquisa(), "go");
            QTest::keyClick(box->edtPesquisa(), Qt::Key_Insert);
            QCOMPARE(box->edtPesquisa()->text(), QString("GO"));
            box->reject();
        });
        Pesquisa(cds, {"NOME_CATEGORIA"}, {}, {0}, "", "", "", "", "Cores", kind);
        // The counter stays at 1 from the first call.
        QCOMPARE(cadastros, 1);
    }
}

// ---------------------------------------------------------------- standard search form

namespace {

void mostra(QDialog &f)
{
    // Shows and activates the form without exec, so the test keeps control and sends keys itself.
    f.show();
    f.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f));
}

void configuraCategoria(TfrmPesquisaPadrao &f)
{
    // The form searches the shared categories dataset, so the checks read results from
    // DM->cdsCategoria.
    f.CDS = DM->cdsCategoria;
    f.Sql = " SELECT C.ID_CATEGORIA,C.NOME_CATEGORIA ";
    f.Tabela = "TB_CATEGORIA C";
    f.CampoBusca = "C.NOME_CATEGORIA";
    f.CampoBusca2 = "C.ID_CATEGORIA";
    f.CampoChave = "C.NOME_CATEGORIA";
    f.LegendaGrouBox = "Consulta de Caegoria";
    f.TB_PESQUISA = "Categoria";
    // Sets each grid column's title, field and pixel width.
    f.setColuna(0, "Nome Categoria", "NOME_CATEGORIA", 300);
    f.setColuna(1, "Código", "ID_CATEGORIA", 100);
}

} // namespace

void TestPesquisa::padraoCategoria()
{
    // A category with a NULL name is left out of the initial list by WhereIsNull. That keeps the
    // count at 14 of 15 rows.
    QVERIFY(exec("INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (50, NULL)"));
    TfrmPesquisaPadrao f;
    configuraCategoria(f);
    mostra(f);
    ClientDataSet *cds = DM->cdsCategoria;
    // ConsultaSQL is Sql, then FROM, then Tabela, each joined by a space.
    QCOMPARE(f.ConsultaSQL, QString(" SELECT C.ID_CATEGORIA,C.NOME_CATEGORIA  FROM TB_CATEGORIA C "));
    // The NULL filter uses CampoChave.
    QCOMPARE(f.WhereIsNull, QString(" WHERE C.NOME_CATEGORIA IS NOT NULL"));
    // Each search field is compared upper case with LIKE :P, and the fields are joined with "or".
    QCOMPARE(f.WhereParametro,
             QString(" WHERE UPPER(C.NOME_CATEGORIA) LIKE :P  or  UPPER(C.ID_CATEGORIA) LIKE :P"));
    QVERIFY(f.sSqlJoin.isEmpty());
    // The initial list: every row with a name.
    QCOMPARE(cds->commandText(), f.ConsultaSQL + f.WhereIsNull);
    QVERIFY(cds->active());
    // 14 named categories: the 3 built in plus the 11 from init.
    QCOMPARE(cds->recordCount(), 14);
    QCOMPARE(f.groupBox()->title(), QString("Consulta de Caegoria"));
    QCOMPARE(f.windowTitle(), QString("Pesquisa"));
    QCOMPARE(f.grid()->dataModel()->columnCount(), 2);
    QCOMPARE(f.grid()->columnWidth(0), 300);
    QCOMPARE(f.grid()->dataModel()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QString("Código"));
    // Each caption must appear on one of the form's labels.
    for (const char *t : {"Digite a Pesquisa :", "Pesquisa :", "Esc (Sair)"}) {
        bool achou = false;
        for (QLabel *l : f.findChildren<QLabel *>())
            achou = achou || l->text() == t;
        QVERIFY2(achou, t);
    }

    // Typing: "contains", any case, over both columns; NULL names are no
    // longer filtered out but never match.
    QTest::keyClicks(f.edtPesquisa(), "al");
    // Typed text is upper-cased here as well.
    QCOMPARE(f.edtPesquisa()->text(), QString("AL"));
    QCOMPARE(cds->commandText(), f.SqlPesquisa());
    // The parameter wraps the text in percent signs, so a match anywhere in the field counts.
    QCOMPARE(cds->paramByName("P").value().toString(), QString("%AL%"));
    QStringList nomes;
    for (cds->first(); !cds->eof(); cds->next())
        nomes << atual(cds, "NOME_CATEGORIA");
    nomes.sort();
    // "AL" is found inside ALFA, Abcd Malhas (as ABCD MALHAS) and MALHARIA.
    QCOMPARE(nomes, (QStringList{"ALFA", "Abcd Malhas", "MALHARIA"}));
    f.edtPesquisa()->clear();
    // "12" matches no name but matches ID 12, which is BETA. No other ID contains 12.
    QTest::keyClicks(f.edtPesquisa(), "12");
    QCOMPARE(cds->recordCount(), 1);
    QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("BETA"));

    // Without a second search column only the first one is searched.
    TfrmPesquisaPadrao g;
    configuraCategoria(g);
    g.CampoBusca2.clear();
    g.LegendaGrouBox.clear();
    g.Prepara();
    // With CampoBusca2 empty, only the first field is compared.
    QCOMPARE(g.WhereParametro, QString(" WHERE UPPER(C.NOME_CATEGORIA) LIKE :P "));
    // An empty LegendaGrouBox gives the default group box title.
    QCOMPARE(g.groupBox()->title(), QString("Pesquisar Registros"));
    // Pesquisar runs the search without typing. "12" is in no name, so the open dataset holds no
    // rows.
    g.Pesquisar("12");
    QVERIFY(cds->active());
    QCOMPARE(cds->recordCount(), 0);
    // A third column alone is added after the first.
    g.CampoBusca3 = "C.ID_CATEGORIA";
    // CampoBusca3 is used on its own when CampoBusca2 is empty and is added after the first field
    // with "or".
    g.Prepara();
    QCOMPARE(g.WhereParametro, QString(" WHERE UPPER(C.NOME_CATEGORIA) LIKE :P  or  UPPER(C.ID_CATEGORIA) LIKE :P"));
}

void TestPesquisa::padraoFornecedorNaoAbreEBuscaAoDigitar()
{
    // The fresh schema may lack TB_FORNECEDOR, so it is created with the columns the query and the
    // joins use.
    if (!tabelaExiste("TB_FORNECEDOR"))
        QVERIFY(exec("CREATE TABLE TB_FORNECEDOR (ID_FORNECEDOR INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50), "
                     "CNPJ VARCHAR(18), CODIGO_MUNIC VARCHAR(7), ID_CATEGORIA INTEGER)"));
    // A real municipality code is needed because the municipality join is an inner join.
    const QString munic = test::scalar(DM->conexao(), "SELECT FIRST 1 CODIGO_MUNIC FROM TB_MUNICIPIOS").toString();
    QVERIFY(!munic.isEmpty());
    // The last supplier's code matches no municipality, so the inner join drops it even though
    // "Ana" is in its name.
    const QList<QVariantList> linhas = {{1, "Mariana Malhas", "11.111.111/0001-11", munic, 1},
                                        {2, "TINTURARIA BOA", "22.222.222/0001-22", munic, 2},
                                        {3, "FIOS DO VALE", "33.333.ANA/0001-33", munic, 3},
                                        {4, "Ana sem cidade", "44", "9999999", 3}};
    for (const QVariantList &l : linhas)
        QVERIFY(exec("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, NOME, CNPJ, CODIGO_MUNIC, ID_CATEGORIA) VALUES (?, ?, ?, ?, ?)", l));

    ClientDataSet *cds = DM->cdsDinamica;
    // The dataset is opened with a marker select, so the test can tell whether showing the form
    // replaced it.
    QVERIFY(DM->AbreDinamica("SELECT 'ANTES' AS X FROM RDB$DATABASE"));
    const QString antes = cds->commandText();

    TfrmPesquisaPadrao f;
    f.CDS = cds;
    f.Sql = " SELECT F.ID_FORNECEDOR, F.NOME, F.CNPJ, M.NOME AS CIDADE, C.NOME_CATEGORIA ";
    f.Tabela = "TB_FORNECEDOR F";
    f.CampoBusca = "F.NOME";
    f.CampoBusca2 = "F.CNPJ";
    f.CampoChave = "F.NOME";
    f.TB_PESQUISA = "Fornecedor";
    f.setColuna(0, "Nome", "NOME", 250);
    f.setColuna(1, "CNPJ", "CNPJ", 120);
    f.setColuna(2, "Código", "ID_FORNECEDOR", 60);
    mostra(f);
    // The Fornecedor kind builds an inner join to municipalities and a left join to categories.
    QCOMPARE(f.sSqlJoin, QString(" JOIN TB_MUNICIPIOS M ON (M.CODIGO_MUNIC = F.CODIGO_MUNIC) LEFT JOIN TB_CATEGORIA  C "
                                 "ON (C.ID_CATEGORIA = F.ID_CATEGORIA)"));
    // Not opened when shown: the grid shows what the dataset held.
    QCOMPARE(cds->commandText(), antes);
    // The grid shows the marker row until something is typed.
    QCOMPARE(atual(cds, "X"), QString("ANTES"));

    // "ana" matches Mariana Malhas by name and FIOS DO VALE by CNPJ. Ana sem cidade is dropped by
    // the join.
    QTest::keyClicks(f.edtPesquisa(), "ana");
    QCOMPARE(cds->commandText(), f.SqlPesquisa());
    QCOMPARE(cds->paramByName("P").value().toString(), QString("%ANA%"));
    QStringList nomes;
    for (cds->first(); !cds->eof(); cds->next())
        nomes << atual(cds, "NOME");
    nomes.sort();
    // The names are sorted before comparing, so the order the query returns does not matter.
    QCOMPARE(nomes, (QStringList{"FIOS DO VALE", "Mariana Malhas"}));
    QCOMPARE(f.grid()->dataModel()->columnCount(), 3);
}

// Names without their accents, documents by their digits alone.
void TestPesquisa::padraoSemAcentosEDocumentoSoComDigitos()
{
    if (!tabelaExiste("TB_FORNECEDOR"))
        QVERIFY(exec("CREATE TABLE TB_FORNECEDOR (ID_FORNECEDOR INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(50), "
                     "CNPJ VARCHAR(18), CODIGO_MUNIC VARCHAR(7), ID_CATEGORIA INTEGER)"));
    const QString munic = test::scalar(DM->conexao(), "SELECT FIRST 1 CODIGO_MUNIC FROM TB_MUNICIPIOS").toString();
    const QList<QVariantList> linhas = {{1, QString::fromUtf8("MALHARIA SÃO JORGE"), "11.222.333/0001-81", munic, 1},
                                        {2, QString::fromUtf8("Tinturaria Conceição"), "44.555.666/0001-99", munic, 2},
                                        {3, "FIOS SAO BENTO", "77.888.999/0001-00", munic, 3}};
    for (const QVariantList &l : linhas)
        QVERIFY(exec("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, NOME, CNPJ, CODIGO_MUNIC, ID_CATEGORIA) VALUES (?, ?, ?, ?, ?)", l));
    ClientDataSet *cds = DM->cdsDinamica;
    TfrmPesquisaPadrao f;
    f.CDS = cds;
    f.Sql = " SELECT F.ID_FORNECEDOR, F.NOME, F.CNPJ ";
    f.Tabela = "TB_FORNECEDOR F";
    f.CampoBusca = "F.NOME";
    f.CampoBusca2 = "F.CNPJ";
    f.CampoChave = "F.NOME";
    f.TB_PESQUISA = "Fornecedor";
    f.setColuna(0, "Nome", "NOME", 250);
    f.setColuna(1, "CNPJ", "CNPJ", 120);
    mostra(f);
    auto nomes = [&] {
        QStringList n;
        for (cds->first(); !cds->eof(); cds->next())
            n << atual(cds, "NOME");
        n.sort();
        return n;
    };
    // "sao" matches both SÃO and SAO. "11222" and "33300018" match the CNPJ by its digits alone,
    // "555.666/0001" matches with its punctuation, and "12345" matches nothing.
    const struct { const char *digitado; QStringList esperado; } casos[] = {
        {"sao", {"FIOS SAO BENTO", QString::fromUtf8("MALHARIA SÃO JORGE")}},
        {"conceicao", {QString::fromUtf8("Tinturaria Conceição")}},
        {"SÃO J", {QString::fromUtf8("MALHARIA SÃO JORGE")}},
        {"11222", {QString::fromUtf8("MALHARIA SÃO JORGE")}},
        {"33300018", {QString::fromUtf8("MALHARIA SÃO JORGE")}},
        {"555.666/0001", {QString::fromUtf8("Tinturaria Conceição")}},
        {"12345", {}},
    };
    // The field is cleared before each case, so every search starts from the text of that case
    // alone.
    for (const auto &c : casos) {
        f.edtPesquisa()->clear();
        QTest::keyClicks(f.edtPesquisa(), QString::fromUtf8(c.digitado));
        // An empty result still leaves the dataset open.
        QVERIFY2(cds->active(), c.digitado);
        QCOMPARE(nomes(), c.esperado);
    }
}

void TestPesquisa::padraoTeclas()
{
    // MessageScript records message boxes instead of showing them. An empty record means no box
    // appeared.
    ui::MessageScript script;
    struct Caso {
        const char *nome;
        QString texto;     // typed before the keys
        bool esperado;     // accepted
    };
    // "fox" finds only FOXTROT, and "nada disso" finds nothing. Each case gets a new form.
    for (const Caso &c : {Caso{"result", "fox", true}, Caso{"empty result", "nada disso", false}}) {
        TfrmPesquisaPadrao f;
        configuraCategoria(f);
        mostra(f);
        QTest::keyClicks(f.edtPesquisa(), c.texto);
        QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('\n')));
        // Up/Down go to the grid only when there is something in it.
        QTest::keyClick(f.edtPesquisa(), Qt::Key_Down);
        // Down moves focus to the grid only when the search returned rows.
        QCOMPARE(f.grid()->hasFocus(), c.esperado);
        f.edtPesquisa()->setFocus();
        // Return in the search field always moves focus to the grid, even when the grid is empty.
        QTest::keyClick(f.edtPesquisa(), Qt::Key_Return);
        QVERIFY2(f.grid()->hasFocus(), c.nome);
        QVERIFY(f.isVisible());
        // Return in the grid accepts only when there is a row. Otherwise the form stays open and
        // Esc rejects it.
        QTest::keyClick(f.grid(), Qt::Key_Return);
        QVERIFY2(f.isVisible() != c.esperado, c.nome);
        QCOMPARE(f.result(), c.esperado ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (c.esperado)
            QCOMPARE(atual(DM->cdsCategoria, "NOME_CATEGORIA"), QString("FOXTROT"));
        if (f.isVisible()) {
            QTest::keyClick(f.grid(), Qt::Key_Escape);
            QVERIFY(!f.isVisible());
            QCOMPARE(f.result(), int(QDialog::Rejected));
        }
    }
    // Esc from the search text.
    TfrmPesquisaPadrao f;
    configuraCategoria(f);
    mostra(f);
    // Esc in the search field closes the form as well.
    QTest::keyClick(f.edtPesquisa(), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
}

void TestPesquisa::padraoEscRestauraOQueEraMostrado()
{
    ClientDataSet *cds = DM->cdsCategoria;
    // The declared select is read before opening, for comparison after Esc.
    const QString declarado = tramel::dataset::declaredSelect(cds);
    QVERIFY(!declarado.isEmpty());
    QVERIFY(cds->open());
    const int todas = cds->recordCount();
    // The cursor is placed on BETA to check that Esc puts it back.
    QVERIFY(cds->locate("NOME_CATEGORIA", "BETA"));
    TfrmPesquisaPadrao f;
    configuraCategoria(f);
    mostra(f);
    QTest::keyClicks(f.edtPesquisa(), "fox");
    QCOMPARE(cds->recordCount(), 1);
    // Esc restores the declared select, the full row count and the current row. The search had
    // left one row.
    QTest::keyClick(f.edtPesquisa(), Qt::Key_Escape);
    QVERIFY(!f.isVisible());
    // Select, rows and current row as before the form opened.
    QCOMPARE(cds->commandText(), declarado);
    // The dataset is left open, not just its select text restored.
    QVERIFY(cds->active());
    QCOMPARE(cds->recordCount(), todas);
    QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("BETA"));
    // A choice leaves the chosen row; the declared select comes back on demand.
    TfrmPesquisaPadrao g;
    configuraCategoria(g);
    mostra(g);
    QTest::keyClicks(g.edtPesquisa(), "fox");
    QTest::keyClick(g.edtPesquisa(), Qt::Key_Return);
    // The first Return moves focus to the grid and the second accepts. After accepting, the
    // filtered one-row result stays.
    QTest::keyClick(g.grid(), Qt::Key_Return);
    QCOMPARE(g.result(), int(QDialog::Accepted));
    QCOMPARE(cds->recordCount(), 1);
    // openDeclared brings back the full list when a caller wants it.
    QVERIFY(tramel::dataset::openDeclared(cds));
    QCOMPARE(cds->recordCount(), todas);
}

void TestPesquisa::padraoTextoComAspasELongo()
{
    ui::MessageScript script;
    TfrmPesquisaPadrao f;
    configuraCategoria(f);
    mostra(f);
    ClientDataSet *cds = DM->cdsCategoria;
    // The row is inserted after the form was shown. Each change of text runs the query again, so
    // the row is found.
    QVERIFY(exec("INSERT INTO TB_CATEGORIA (ID_CATEGORIA, NOME_CATEGORIA) VALUES (60, 'D''AVILA \"X\" 100%')"));
    // Quotes in the typed text are matched as characters, like any other text.
    QTest::keyClicks(f.edtPesquisa(), "'AVILA \"X");
    QVERIFY(cds->active());
    QCOMPARE(cds->recordCount(), 1);
    QCOMPARE(atual(cds, "ID_CATEGORIA"), QString("60"));
    // setText also triggers the search. This text is matched literally and finds nothing.
    f.edtPesquisa()->setText("' OR 1=1 --");
    QVERIFY(cds->active());
    QCOMPARE(cds->recordCount(), 0);

    // Longer than the code column's text (11 characters with the two
    // percent signs): still found by its name.
    f.edtPesquisa()->setText("tinturaria");
    QCOMPARE(cds->recordCount(), 1);
    QCOMPARE(atual(cds, "ID_CATEGORIA"), QString("2"));
    // The parameter holds the upper-cased text wrapped in percent signs.
    QCOMPARE(cds->paramByName("P").value().toString(), QString("%TINTURARIA%"));

    // Far longer than any column: nothing found, nothing broken.
    f.edtPesquisa()->setText(QString(299, QChar('A')) + "'");
    // 299 letters and a quote leave the dataset open and empty, with no message box.
    QVERIFY(cds->active());
    QCOMPARE(cds->recordCount(), 0);
    QVERIFY2(script.records().isEmpty(), qPrintable(script.texts().join('\n')));
    // Still usable afterwards.
    f.edtPesquisa()->setText("golf");
    QCOMPARE(cds->recordCount(), 1);
    QCOMPARE(atual(cds, "NOME_CATEGORIA"), QString("GOLF"));

    // A condition the database refuses: one error box per change, an empty
    // list, and the form stays open and working.
    TfrmPesquisaPadrao g;
    configuraCategoria(g);
    // A column that does not exist makes the database refuse the condition.
    g.CampoBusca2 = "C.NAO_EXISTE";
    mostra(g);
    script.clear();
    QTest::keyClicks(g.edtPesquisa(), "a");
    // One change of text gives exactly one error box, with the error icon.
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().first().icon, ui::Icon::Error);
    // After the failure the dataset is closed, so the grid is empty and Return cannot accept.
    QVERIFY(!cds->active());
    // The first Return moves focus to the grid and the second finds no row, so the form stays
    // open.
    QTest::keyClick(g.edtPesquisa(), Qt::Key_Return);
    QTest::keyClick(g.grid(), Qt::Key_Return);
    QVERIFY(g.isVisible());
    QTest::keyClick(g.grid(), Qt::Key_Escape);
    QCOMPARE(g.result(), int(QDialog::Rejected));
}

void TestPesquisa::padraoNfMalhariaPeloGrupoDoCliente()
{
    // Minimal tables hold only the columns the join to the client's group needs.
    if (!tabelaExiste("TB_CLIENTE"))
        QVERIFY(exec("CREATE TABLE TB_CLIENTE (ID_CLIENTE INTEGER NOT NULL PRIMARY KEY, CODIGO_MUNIC VARCHAR(7), "
                     "ID_GRUPO_EMPRESA INTEGER)"));
    if (!tabelaExiste("TB_ARTIGO"))
        QVERIFY(exec("CREATE TABLE TB_ARTIGO (ID_ARTIGO INTEGER NOT NULL PRIMARY KEY, NOME_ARTIGO VARCHAR(30), "
                     "ID_GRUPO_EMPRESA INTEGER)"));
    // Group 7, with client 5 in it. Articles 1 and 3 belong to group 7 and article 2 to group 8.
    QVERIFY(exec("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (7, 'SETE')"));
    const QString munic = test::scalar(DM->conexao(), "SELECT FIRST 1 CODIGO_MUNIC FROM TB_MUNICIPIOS").toString();
    QVERIFY(exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, ID_GRUPO_EMPRESA) VALUES (5, ?, 7)", {munic}));
    const char *artigo = "INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (?, ?, ?)";
    // Article 3 has a NULL name, so WhereIsNull leaves it out even though its group matches.
    QVERIFY(exec(artigo, {1, "MALHA SETE", 7}));
    QVERIFY(exec(artigo, {2, "MALHA OITO", 8}));
    QVERIFY(exec(artigo, {3, QVariant(), 7}));

    struct Caso {
        QString cliente;
        QStringList artigos;
    };
    // Client 5 sees only MALHA SETE. Client 6 does not exist and sees nothing. The quoted code
    // also finds nothing, because the group is passed as the :GRUPO parameter.
    for (const Caso &c : {Caso{"5", {"MALHA SETE"}}, Caso{"6", {}}, Caso{"5' OR '1'='1", {}}}) {
        ClientDataSet *cds = DM->cdsDinamica;
        TfrmPesquisaPadrao f;
        f.CDS = cds;
        f.Sql = " SELECT A.ID_ARTIGO, A.NOME_ARTIGO, GE.NOME_DO_GRUPO ";
        f.Tabela = "TB_ARTIGO A";
        f.CampoBusca = "A.NOME_ARTIGO";
        f.CampoChave = "A.NOME_ARTIGO";
        f.TB_PESQUISA = "NfMalharia";
        f.CodigoCliente = c.cliente;
        // Prepara opens the dataset without showing the form.
        f.Prepara();
        // The group condition is appended after the NULL filter with AND.
        QCOMPARE(cds->commandText(), f.ConsultaSQL + f.sSqlJoin + f.WhereIsNull + " AND A.ID_GRUPO_EMPRESA = :GRUPO");
        QVERIFY(cds->active());
        QStringList nomes;
        for (cds->first(); !cds->eof(); cds->next())
            nomes << atual(cds, "NOME_ARTIGO");
        QCOMPARE(nomes, c.artigos);
    }
}

void TestPesquisa::padraoArtigoMalhariaSemPrecoNaTabela()
{
    // The test is skipped when the schema has no price tables.
    if (!tabelaExiste("TB_ITEM_PRECO_MALHARIA") || !tabelaExiste("TB_ARTIGO"))
        QSKIP("no price tables in this schema");
    const char *artigo = "INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO) VALUES (?, ?)";
    QVERIFY(exec(artigo, {1, "MALHA UM"}));
    QVERIFY(exec(artigo, {2, "MALHA DOIS"}));
    QVERIFY(exec(artigo, {3, "MALHA TRES"}));
    // Two price tables exist. Article 2 is in table 1 and article 3 in table 2.
    QVERIFY(exec("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA) VALUES (1)"));
    QVERIFY(exec("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA) VALUES (2)"));
    QVERIFY(exec("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO) VALUES (1, 1, 2)"));
    QVERIFY(exec("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO) VALUES (2, 2, 3)"));

    // The articles not yet in price table 1.
    ClientDataSet *cds = DM->cdsDinamica;
    TfrmPesquisaPadrao f;
    f.CDS = cds;
    f.Sql = " SELECT A.ID_ARTIGO, A.NOME_ARTIGO ";
    f.Tabela = "TB_ARTIGO A";
    f.CampoBusca = "A.NOME_ARTIGO";
    f.CampoChave = "A.NOME_ARTIGO";
    f.TB_PESQUISA = "ArtigoMalharia";
    // The value 1 selects price table 1, so article 2 is excluded and articles 1 and 3 remain.
    f.Parametros.insert("ID_ARTIGO", 1);
    f.Prepara();
    // For this kind the command is ConsultaSQL followed by WhereNotExists, with no NULL filter.
    QCOMPARE(cds->commandText(), f.ConsultaSQL + f.WhereNotExists);
    // The dataset is sorted by ID so the listed order is fixed.
    cds->setIndexFieldNames("ID_ARTIGO");
    QStringList nomes;
    for (cds->first(); !cds->eof(); cds->next())
        nomes << atual(cds, "NOME_ARTIGO");
    // Article 3 is listed because it is only in price table 2.
    QCOMPARE(nomes, (QStringList{"MALHA UM", "MALHA TRES"}));
    cds->setIndexFieldNames(QString());
}

// Builds the test's main. The slot defined below is declared with the others, so it runs as a test
// even though its body comes after this.
QTEST_MAIN(TestPesquisa)
#include "tst_pesquisa.moc"

// Both dialogs take a row as a user takes it: the row clicked or reached with
// the keys and Enter pressed, or the row double-clicked.
void TestPesquisa::linhaEscolhidaComEnterOuDuploClique()
{
    // Three raw materials. Each name contains an O, which the double-click case relies on.
    for (const QVariantList &l : {QVariantList{1, "ALGODAO 30/1", "100", "N"}, QVariantList{2, "POLIESTER 150", "100", "N"},
                                  QVariantList{3, "ELASTANO 40", "100", "S"}})
        QVERIFY(exec("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, PERC_FIO, ELASTANO) VALUES (?, ?, ?, ?)", l));
    // The same dataset is used by both dialogs below.
    ClientDataSet *cds = DM->cdsMatPrima;
    using Acao = std::function<void(QLineEdit *, QAbstractItemView *)>;
    // Enter where the focus is, as the keyboard sends it.
    static const auto enter = [] {
        // Sends Return to whichever widget has focus, so each case also checks that focus moved
        // where a user's key would go.
        QWidget *w = QApplication::focusWidget();
        if (w)
            QTest::keyClick(w, Qt::Key_Return);
    };
    auto linha = [](QAbstractItemView *g, const char *nome) { return test::linhaCom(g, 0, QString::fromLatin1(nome)); };
    const auto duplo = [&](QAbstractItemView *g, const char *nome) { test::duploCliqueLinha(g, linha(g, nome)); };
    struct Caso {
        const char *nome;
        Acao acao;
        const char *escolhido;
    };
    // In each case, the first Return in the search field moves focus to the grid, and a second
    // Return or a double-click accepts the row.
    const QList<Caso> casos = {
        {"typed, Enter, Enter",
         [](QLineEdit *e, QAbstractItemView *) {
             // "poli" leaves POLIESTER 150 as the only match and current row.
             QTest::keyClicks(e, "poli");
             QTest::keyClick(e, Qt::Key_Return);
             // This Return reaches the grid, which the first Return focused.
             enter();
         },
         "POLIESTER 150"},
        {"row clicked, Enter",
         [&](QLineEdit *, QAbstractItemView *g) {
             // Clicking a row makes it current and focuses the grid, so Enter accepts that row.
             test::clicaLinha(g, linha(g, "ELASTANO 40"));
             enter();
         },
         "ELASTANO 40"},
        {"Down, Enter",
         [](QLineEdit *e, QAbstractItemView *) {
             // Down moves focus to the grid, which holds the matched row.
             QTest::keyClicks(e, "poli");
             QTest::keyClick(e, Qt::Key_Down);
             enter();
         },
         "POLIESTER 150"},
        {"typed, row double-clicked", [&](QLineEdit *e, QAbstractItemView *g) {
             // "o" keeps all three rows listed, so the row to double-click is still there.
             QTest::keyClicks(e, "o");
             duplo(g, "POLIESTER 150");
         },
         "POLIESTER 150"},
        {"row double-clicked", [&](QLineEdit *, QAbstractItemView *g) { duplo(g, "ELASTANO 40"); }, "ELASTANO 40"},
    };
    // The yarn note's raw-material search.
    for (const Caso &c : casos) {
        // Each case gets a new form, configured like the yarn note's raw-material search.
        TfrmPesquisaPadrao f;
        f.CDS = cds;
        f.TB_PESQUISA = "ItemNF";
        f.Tabela = "TB_MATERIA_PRIMA MP";
        f.CampoBusca = "MP.NOME_MATERIA";
        f.CampoBusca2 = "MP.PERC_FIO";
        f.CampoBusca3 = "MP.ID_MATERIA";
        f.CampoChave = "MP.NOME_MATERIA";
        f.LegendaGrouBox = "Consulta de Entrada Nota Fiscal";
        f.Sql = " SELECT  MP.ID_MATERIA, MP.NOME_MATERIA, MP.PERC_FIO, MP.ELASTANO ";
        f.setColuna(0, QStringLiteral("Nome da Matéria"), "NOME_MATERIA", 250);
        f.setColuna(1, QStringLiteral("Código"), "ID_MATERIA", 80);
        // The form is made larger before it is shown.
        f.resize(700, 500);
        mostra(f);
        // Every case starts with focus in the search field.
        QVERIFY2(test::focoEm(f.edtPesquisa()), c.nome);
        c.acao(f.edtPesquisa(), f.grid());
        // The close is awaited with a timeout instead of checked at once.
        QTRY_VERIFY2(!f.isVisible(), c.nome);
        QVERIFY2(f.result() == QDialog::Accepted, c.nome);
        QVERIFY2(atual(cds, "NOME_MATERIA") == c.escolhido, qPrintable(QString(c.nome) + ": " + atual(cds, "NOME_MATERIA")));
    }
    // The search box over loaded rows, the same ways.
    QVERIFY(cds->open());
    // The same actions are run on the search box, which works on the rows already loaded.
    for (const Caso &c : casos) {
        bool fechou = false;
        aoExibir([&](TFD_PESQUISA *b) {
            b->resize(700, 500);
            QVERIFY2(test::focoEm(b->edtPesquisa()), c.nome);
            c.acao(b->edtPesquisa(), b->grid());
            // Waits up to two seconds for the box to close.
            fechou = QTest::qWaitFor([b] { return !b->isVisible(); }, 2000);
            // A box still open is rejected, so Pesquisa returns and the failure is reported
            // instead of blocking.
            if (!fechou)
                b->reject();
        });
        // Pesquisa runs the box through the hook and returns once it has closed.
        const bool ok = Pesquisa(cds, {"NOME_MATERIA", "ID_MATERIA"}, {}, {0, 0}, "", "", "", "", "Matéria", "");
        QVERIFY2(fechou && ok, c.nome);
        QVERIFY2(atual(cds, "NOME_MATERIA") == c.escolhido, qPrintable(QString(c.nome) + ": " + atual(cds, "NOME_MATERIA")));
    }
}
