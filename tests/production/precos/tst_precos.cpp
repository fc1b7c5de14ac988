// The knitting-mill and dye-house price tables: the article list that never
// offers an article twice, the delete refusals, the colour rules, bad
// input, the two price reads and the text of both prints.

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include "platform/config/Settings.h"
#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"
#include "platform/core/Format.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/PreviewDialog.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBEdit.h"
#include "production/PrecoServico.h"
#include "production/janelas/Registro.h"
#include "production/RelPrecos.h"
#include "production/janelas/uPrecoMalharia.h"
#include "production/janelas/uPrecoTinturaria.h"
#include "tests/support/AmbienteTeste.h"
#include "tests/support/SementeCadeia.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using tramel::dataset::ClientDataSet;
namespace tx = tramel::production::textos;

namespace {

// A fixed instant that the print tests return from the window's `relogio`, so the Data/Hora line
// of each printed page is the same on every run.
const QDateTime kAgora(QDate(2024, 3, 15), QTime(14, 30, 5));

// Answers every modal dialog the code opens: `acao` sees it and returns the result.
void respondeModais(std::function<int(QDialog *)> acao)
{
    // The lambda keeps its own copy of `acao`, so the hook outlives this call; `done` closes each
    // dialog with whatever `acao` returns, as if a user had pressed a button. `cleanup` clears the
    // hook so a later test never runs a lambda that refers to an earlier test's locals.
    tramel::ui::FormRegistry::setExecHook([acao](QDialog *d) { d->done(acao(d)); });
}

// The rows a search box shows: the column `campo` of every row, sorted.
QStringList valores(ClientDataSet *c, const QString &campo)
{
    // Values are read by row number and field index and turned into text, so IDs compare as
    // strings such as "1".
    QStringList r;
    for (int i = 0; i < c->recordCount(); ++i)
        r << c->rowValue(i, c->findField(campo)->index()).toString();
    // Sorting makes the comparisons with literal lists such as {"2", "3"} independent of the order
    // in which the dataset holds its rows.
    r.sort();
    return r;
}

// Focus and select-all first, so the typed text replaces what the edit held instead of being
// appended. The keystrokes then pass through the edit's own key handling, as a user's would.
void digita(QLineEdit *e, const QString &texto)
{
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, texto);
}

} // namespace

// Each private slot is one QtTest case, and each `_data` slot supplies the rows of the slot with
// the same name. `init` and `cleanup` wrap every case and every row, so no case sees another's
// data or window.
class TestPrecos : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registeredUnderClassNames();
    void millTableOffersEachArticleOnce();
    void supplierLookupByCategory_data();
    void supplierLookupByCategory();
    void millPriceRefusesLetters_data();
    void millPriceRefusesLetters();
    void knittingPriceByGroup_data();
    void knittingPriceByGroup();
    void dyeHouseColourPrices();
    void dyeTableDeleteRefusals_data();
    void dyeTableDeleteRefusals();
    void colourNeedsTheDyeHouseColours();
    void colourAndServiceRows();
    void closeGuardOverDetailLevels();
    void enterDrivesTheArticleRow();
    void levelButtons_data();
    void levelButtons();
    void millPrint();
    void dyePrintWithColourFooter();
    void printOfEmptyTable();

private:
    // `b` holds the values bound in order to the `?` placeholders of `s`. The call returns false
    // when the statement fails.
    bool sql(const QString &s, const QVariantList &b = {}) { return m_amb->exec(s, b); }
    // Returns the first column of the first row of the query, which is how the tests read counts
    // and single stored values.
    QVariant valor(const QString &s, const QVariantList &b = {}) { return m_amb->valor(s, b); }
    void mostra(QDialog *f)
    {
        // Showing the window and then processing events lets work queued by the show run before
        // the test touches the widgets.
        f->show();
        QCoreApplication::processEvents();
    }
    // Both openers keep the new window in `m_form` for `cleanup` to delete, and each case opens at
    // most one window.
    TfrmPrecoMalharia *abreMalharia();
    TfrmPrecoTinturaria *abreTinturaria();
    // A dye-house table with the given rows, straight into the database.
    void tabelaTinturaria(int id, int fornecedor, int grupo, const QString &descricao);

    // Rebuilt in `init` for every case and released in `cleanup`, so each case starts from the
    // freshly seeded data below.
    std::unique_ptr<tramel::test::AmbienteTeste> m_amb;
    // The window under test, owned here because it is created without a parent.
    QDialog *m_form = nullptr;
};

void TestPrecos::init()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    // A QVERIFY failure in `init` ends the current case before its body runs.
    QVERIFY(m_amb->inicia());

    // The seed holds two groups with their responsible persons, one mill (10) and two dye houses
    // (20, and 21, which gets no colours). Clients 100 and 200 are in groups 1 and 2. Articles 1–3
    // are all in group 1, with composition, width and weight; the prints show width 1,80 and
    // weight 160,000 for article 1. Colours 1 and 2 belong to dye house 20 with codes 101 and 102,
    // and service 1 carries 3.50.
    QVERIFY(test::SementeCadeia(m_amb->sql())
                .municipio()
                .grupo(1, "GRUPO A", "ANA")
                .grupo(2, "GRUPO B", "BETO")
                .fornecedor(10, "MALHARIA UM", test::kMalharia, "11.111.111/0001-11", "123456", "(19)3333-1111")
                .fornecedor(20, "TINTURARIA DOIS", test::kTinturaria, "22.222.222/0001-22", "654321", "(19)3333-2222")
                .fornecedor(21, "TINTURARIA SEM CORES", test::kTinturaria, "33.333.333/0001-33", "", "")
                .cliente(100, "CLIENTE A", 1)
                .cliente(200, "CLIENTE B", 2)
                .artigo(1, "MEIA MALHA", 1, "100% ALGODAO", "1.80", "160")
                .artigo(2, "RIBANA", 1, "96% ALGODAO 4% ELAST", "1.20", "220")
                .artigo(3, "MOLETOM", 1, "50% POLIESTER", "1.75", "300")
                .cor(1, 20, 101, "AZUL ROYAL")
                .cor(2, 20, 102, "VERDE")
                .servico(1, "TINGIMENTO", "3.50")
                .ok());
}

void TestPrecos::cleanup()
{
    // The hook is cleared before the window goes, so nothing closed during the delete calls back
    // into a finished test. The environment is released last, after the window that reads its data
    // is gone.
    tramel::ui::FormRegistry::setExecHook({});
    delete m_form;
    m_form = nullptr;
    m_amb.reset();
}

TfrmPrecoMalharia *TestPrecos::abreMalharia()
{
    auto *f = new TfrmPrecoMalharia;
    m_form = f;
    mostra(f);
    return f;
}

TfrmPrecoTinturaria *TestPrecos::abreTinturaria()
{
    auto *f = new TfrmPrecoTinturaria;
    m_form = f;
    mostra(f);
    return f;
}

void TestPrecos::tabelaTinturaria(int id, int fornecedor, int grupo, const QString &descricao)
{
    // Only the table header row is written; the bound list follows the column order (id, supplier,
    // description, group). A QVERIFY here returns from this helper only, not from the calling
    // case.
    QVERIFY(sql("INSERT INTO TB_PRECO_TINTURARIA (ID_PRECO_TINTURARIA, ID_FORNECEDOR, DESCRICAO, ID_GRUPO_EMPRESA) "
                "VALUES (?, ?, ?, ?)",
                {id, fornecedor, descricao, grupo}));
}

void TestPrecos::registeredUnderClassNames()
{
    // The forms must be registered before `has` can find them under their class names.
    tramel::production::registerForms();
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmPrecoMalharia")));
    QVERIFY(tramel::ui::FormRegistry::has(QStringLiteral("TfrmPrecoTinturaria")));
}

// A table made through the window: the mill and group lookups, the key, an
// article chosen from the list; the next list leaves that article out, and
// typing its code is refused like an unknown code.
void TestPrecos::millTableOffersEachArticleOnce()
{
    auto *f = abreMalharia();
    // `Incluir` starts a new header, and each `SaiCampo` runs the lookup for its code. A found
    // mill code fills the name edit and lets the field be left.
    f->Incluir();
    digita(f->edtCodMalharia, "10");
    QVERIFY(f->SaiCampo(f->edtCodMalharia));
    digita(f->edtCodGrupo, "1");
    QVERIFY(f->SaiCampo(f->edtCodGrupo));
    QCOMPARE(f->edtMalharia->text(), QStringLiteral("MALHARIA UM"));
    QVERIFY(f->Salvar());
    // On an empty table the first saved header gets key 1.
    QCOMPARE(valor("SELECT ID_PRECO_MALHARIA FROM TB_PRECO_MALHARIA WHERE ID_MALHARIA = 10 AND ID_GRUPO_EMPRESA = 1").toInt(), 1);

    QStringList oferecidos;
    // `escolhe` installs a hook for the article search. The hook records what `cdsArtigosLivres`
    // offers, then moves to the wanted article with `locate` and accepts, which picks that row. If
    // the article is not offered, it rejects.
    auto escolhe = [&](qint64 artigo) {
        respondeModais([&, artigo](QDialog *) {
            oferecidos = valores(f->cdsArtigosLivres, "ID_ARTIGO");
            return f->cdsArtigosLivres->locate("ID_ARTIGO", artigo) ? QDialog::Accepted : QDialog::Rejected;
        });
    };
    escolhe(1);
    f->IncluirArtigo();
    // The table has no items yet, so all three group-1 articles are offered.
    QCOMPARE(oferecidos, QStringList({"1", "2", "3"}));
    QCOMPARE(DM->cdsItemPreco->fieldByName("NOME_ARTIGO").asString(), QStringLiteral("MEIA MALHA"));
    QVERIFY(f->SaiCodigoArtigo());
    // A comma is the decimal mark, and the cast below shows the stored value with three decimals:
    // "2,5" becomes 2.500.
    digita(f->edtValor, "2,5");
    QVERIFY(f->SalvarArtigo());
    QCOMPARE(valor("SELECT CAST(VL_ARTIGO AS VARCHAR(20)) FROM TB_ITEM_PRECO_MALHARIA WHERE ID_ARTIGO = 1").toString(),
             QStringLiteral("2.500"));

    // Second article: the list no longer offers 1; typing 1 is refused.
    respondeModais([&](QDialog *) {
        oferecidos = valores(f->cdsArtigosLivres, "ID_ARTIGO");
        return QDialog::Rejected;
    });
    f->IncluirArtigo();
    QCOMPARE(oferecidos, QStringList({"2", "3"}));
    m_amb->msgs().clear();
    // `oferecidos` is emptied first, so seeing {"2", "3"} again shows that the refused code
    // reopened the search, which still leaves article 1 out.
    oferecidos.clear();
    digita(f->edtCodArtigo, "1");
    QVERIFY(!f->SaiCodigoArtigo());
    QCOMPARE(m_amb->msgs().texts(), QStringList{tx::kCodigoNaoEncontrado});
    QCOMPARE(oferecidos, QStringList({"2", "3"}));
    // Cancelling drops the unsaved row, so only article 1 remains stored.
    f->CancelarArtigo();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_ITEM_PRECO_MALHARIA").toInt(), 1);

    // The table cannot go while it has articles.
    m_amb->msgs().clear();
    // Deletion is refused while the table has any item row.
    f->Excluir();
    QCOMPARE(m_amb->msgs().texts(), QStringList{tx::kComArtigos});
    // Nor can an article be added while one is being typed.
    escolhe(2);
    f->IncluirArtigo();
    m_amb->msgs().clear();
    // The row started by `escolhe(2)` is still being typed, so this second `IncluirArtigo` only
    // shows the message.
    f->IncluirArtigo();
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Favor Salve A Tabela Para Incluir Artigo.")});
    f->CancelarArtigo();
}

// The mill window finds only knitting mills, the dye-house window only dye
// houses; a miss shows the attention box and opens the supplier search.
void TestPrecos::supplierLookupByCategory_data()
{
    // `tinturaria` picks the window, `codigo` is typed into its supplier code, and an empty `nome`
    // means the lookup must fail.
    QTest::addColumn<bool>("tinturaria");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("nome");
    QTest::newRow("mill in the mill window") << false << "10" << "MALHARIA UM";
    QTest::newRow("dye house in the mill window") << false << "20" << "";
    QTest::newRow("dye house in the dye-house window") << true << "20" << "TINTURARIA DOIS";
    QTest::newRow("mill in the dye-house window") << true << "10" << "";
    QTest::newRow("unknown code") << true << "77" << "";
}

void TestPrecos::supplierLookupByCategory()
{
    QFETCH(bool, tinturaria);
    QFETCH(QString, codigo);
    QFETCH(QString, nome);
    QStringList oferecidos;
    QString titulo;
    // Both window types are driven through `TfrmCadastroBase`, and the casts pick the supplier
    // dataset and edits that belong to the chosen window.
    QDialog *janela = tinturaria ? static_cast<QDialog *>(abreTinturaria()) : abreMalharia();
    auto *base = static_cast<tramel::registrations::TfrmCadastroBase *>(janela);
    auto *cds = tinturaria ? static_cast<TfrmPrecoTinturaria *>(janela)->cdsTinturarias
                           : static_cast<TfrmPrecoMalharia *>(janela)->cdsMalharias;
    auto *edt = tinturaria ? static_cast<TfrmPrecoTinturaria *>(janela)->edtCodTinturaria
                           : static_cast<TfrmPrecoMalharia *>(janela)->edtCodMalharia;
    auto *edtNome = tinturaria ? static_cast<TfrmPrecoTinturaria *>(janela)->edtTinturaria
                               : static_cast<TfrmPrecoMalharia *>(janela)->edtMalharia;
    // The hook captures the search title and the suppliers it lists, then rejects, so a miss
    // leaves the name empty.
    respondeModais([&](QDialog *d) {
        titulo = d->windowTitle();
        oferecidos = valores(cds, "ID_FORNECEDOR");
        return QDialog::Rejected;
    });
    base->Incluir();
    digita(edt, codigo);
    // `SaiCampo` lets the field be left only when a supplier of the window's category was found.
    QCOMPARE(base->SaiCampo(edt), !nome.isEmpty());
    QCOMPARE(edtNome->text(), nome);
    if (nome.isEmpty()) {
        QCOMPARE(m_amb->msgs().texts(),
                 QStringList{"          A T E N Ç Ã O  !!!!!!!!!   \n\n   Fornecedor Não Encontrado         \n"});
        QCOMPARE(titulo, QStringLiteral("Pesquisa: Fornecedor"));
        // Even for the unknown code 77, the search lists only the window's category: dye houses 20
        // and 21, or mill 10 alone.
        QCOMPARE(oferecidos, tinturaria ? QStringList({"20", "21"}) : QStringList({"10"}));
    }
    // Leaves insert state so `cleanup` deletes a window with nothing pending.
    base->Cancelar();
}

void TestPrecos::millPriceRefusesLetters_data()
{
    QTest::addColumn<QString>("digitado");
    QTest::addColumn<QString>("gravado");
    QTest::newRow("plain") << "2,5" << "2.500";
    // The stored value shows the letters dropped, so "2a,5b" is saved as 2.500.
    QTest::newRow("letters are not taken") << "2a,5b" << "2.500";
    // A dot in the input is a thousands separator: "1.234,125" is saved as 1234.125.
    QTest::newRow("thousands") << "1.234,125" << "1234.125";
    // Only letters leave the price NULL, which the COALESCE below turns into an empty string.
    QTest::newRow("only letters") << "abc" << "";
}

void TestPrecos::millPriceRefusesLetters()
{
    QFETCH(QString, digitado);
    QFETCH(QString, gravado);
    // The header is written straight into the database, so the window opens on an existing table.
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    auto *f = abreMalharia();
    // The hook picks article 2 from the free list.
    respondeModais([&](QDialog *) { return f->cdsArtigosLivres->locate("ID_ARTIGO", 2) ? QDialog::Accepted : QDialog::Rejected; });
    f->IncluirArtigo();
    QVERIFY(f->SaiCodigoArtigo());
    digita(f->edtValor, digitado);
    QVERIFY(f->SalvarArtigo());
    // The table holds just the one new item, so the query needs no filter.
    QCOMPARE(valor("SELECT COALESCE(CAST(VL_ARTIGO AS VARCHAR(20)), '') FROM TB_ITEM_PRECO_MALHARIA").toString(), gravado);
    // A text with letters never reaches a price field.
    QVERIFY(DM->cdsItemPreco->edit());
    // `setText` returns false for text that is not a number. `cancel` then discards the edit
    // started above.
    QVERIFY(!DM->cdsItemPreco->fieldByName("VL_ARTIGO").setText("DOIS"));
    DM->cdsItemPreco->cancel();
}

void TestPrecos::knittingPriceByGroup_data()
{
    QTest::addColumn<int>("malharia");
    QTest::addColumn<int>("cliente");
    QTest::addColumn<int>("artigo");
    QTest::addColumn<QString>("preco");
    // The price is looked up by mill, the client's group and the article. Client 100 is in group
    // 1, which has a table at mill 10 with article 1 at 2.5. Every other row misses that table or
    // that item and reads zero.
    QTest::newRow("group A") << 10 << 100 << 1 << "2,500";
    QTest::newRow("group B") << 10 << 200 << 1 << "0,000";
    QTest::newRow("article not in the table") << 10 << 100 << 2 << "0,000";
    QTest::newRow("another mill") << 11 << 100 << 1 << "0,000";
    QTest::newRow("unknown client") << 10 << 999 << 1 << "0,000";
}

void TestPrecos::knittingPriceByGroup()
{
    QFETCH(int, malharia);
    QFETCH(int, cliente);
    QFETCH(int, artigo);
    QFETCH(QString, preco);
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    QVERIFY(sql("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO) VALUES (1, 1, 1, 2.5)"));
    // A second item (article 3 at 4.1) shows the lookup matches the article and does not just take
    // any row of the table.
    QVERIFY(sql("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO) VALUES (2, 1, 3, 4.1)"));
    const Decimal p = tramel::production::PrecoMalhariaCliente(malharia, cliente, artigo);
    // The pattern prints three decimals with a comma, so 2.5 is compared as "2,500" and zero as
    // "0,000".
    QCOMPARE(tramel::formatFloat(QStringLiteral("###,###0.000"), p), preco);
}

void TestPrecos::dyeHouseColourPrices()
{
    // Two tables of dye house 20, one for each group, so the read must also filter by group.
    tabelaTinturaria(1, 20, 1, "TABELA A");
    tabelaTinturaria(2, 20, 2, "TABELA B");
    const QString cor = QStringLiteral("INSERT INTO TB_CORES_TINTURARIA (ID_CORES_TINTURARIA, ID_CORES, ID_PRECO_TINTURARIA, "
                                       "ID_ARTIGO, VALOR) VALUES (?, ?, ?, ?, ?)");
    // The bound values are row id, colour id, table, article and value. Table 1 gets colour 2 for
    // articles 1 and 2 and colour 1 for article 1; table 2 gets colour 1 only.
    QVERIFY(sql(cor, {1, 2, 1, 1, "7.25"}));
    QVERIFY(sql(cor, {2, 1, 1, 1, "8.5"}));
    QVERIFY(sql(cor, {3, 2, 1, 2, "9"}));
    QVERIFY(sql(cor, {4, 1, 2, 1, "99"}));
    // The three rows of table 1 come back, each with the colour description and the article name
    // filled in.
    const auto precos = tramel::production::PrecosCoresTinturaria(20, 1);
    QCOMPARE(precos.size(), 3);
    QCOMPARE(precos.at(0).descricao, QStringLiteral("VERDE"));
    QCOMPARE(precos.at(0).nomeArtigo, QStringLiteral("MEIA MALHA"));
    // Two rows share code 102: the first found is used.
    const auto *verde = tramel::production::CorPorCodigo(precos, 102);
    QVERIFY(verde);
    QCOMPARE(verde->valor.toString(), QStringLiteral("7.2500"));
    QVERIFY(!tramel::production::CorPorCodigo(precos, 555));
    // Dye house 21 has no table, so the read is empty; table 2 of dye house 20 has one colour.
    QVERIFY(tramel::production::PrecosCoresTinturaria(21, 1).isEmpty());
    QCOMPARE(tramel::production::PrecosCoresTinturaria(20, 2).size(), 1);
}

void TestPrecos::dyeTableDeleteRefusals_data()
{
    QTest::addColumn<bool>("artigo");
    QTest::addColumn<bool>("cor");
    QTest::addColumn<int>("resposta");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<int>("restam");
    // The checks run in order: articles first (kComArtigos even though colours also exist), then
    // colours, then the confirmation. `restam` is the number of tables and services expected
    // afterwards.
    QTest::newRow("with articles") << true << true << int(ui::Answer::Yes) << QStringList{tx::kComArtigos} << 1;
    QTest::newRow("colours, no articles left") << false << true << int(ui::Answer::Yes) << QStringList{tx::kComCores} << 1;
    QTest::newRow("empty, answered No") << false << false << int(ui::Answer::No)
                                        << QStringList{"Deseja Excluir Este Registro ?", "Registro Não Excluído"} << 1;
    QTest::newRow("empty, answered Yes") << false << false << int(ui::Answer::Yes)
                                         << QStringList{"Deseja Excluir Este Registro ?"} << 0;
}

void TestPrecos::dyeTableDeleteRefusals()
{
    QFETCH(bool, artigo);
    QFETCH(bool, cor);
    QFETCH(int, resposta);
    QFETCH(QStringList, mensagens);
    QFETCH(int, restam);
    tabelaTinturaria(1, 20, 1, "TABELA A");
    if (artigo)
        QVERIFY(sql("INSERT INTO TB_ARTIGO_TINTURARIA (ID_ARTIGO_TINTURARIA, ID_ARTIGO, ID_PRECO_TINTURARIA) VALUES (1, 1, 1)"));
    if (cor)
        QVERIFY(sql("INSERT INTO TB_CORES_TINTURARIA (ID_CORES_TINTURARIA, ID_CORES, ID_PRECO_TINTURARIA, ID_ARTIGO, VALOR) "
                    "VALUES (1, 1, 1, 1, 5)"));
    // A service goes with its table.
    QVERIFY(sql("INSERT INTO TB_SERVICO_TINTURARIA (ID_SERVICO_TINTURARIA, ID_SERVICO, ID_PRECO_TINTURARIA, VALOR) "
                "VALUES (1, 1, 1, 3.5)"));
    auto *f = abreTinturaria();
    // The reply is set before `Excluir`, so the confirmation box receives it.
    m_amb->msgs().answer(ui::Answer(resposta));
    f->Excluir();
    QCOMPARE(m_amb->msgs().texts(), mensagens);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_PRECO_TINTURARIA").toInt(), restam);
    // The service row goes away exactly when its table does and stays whenever the delete is
    // refused.
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_SERVICO_TINTURARIA").toInt(), restam);
}

void TestPrecos::colourNeedsTheDyeHouseColours()
{
    // The table belongs to dye house 21, which has no colours. The article row keeps `IncluirCor`
    // from being refused for lack of an article.
    tabelaTinturaria(1, 21, 1, "SEM CORES");
    QVERIFY(sql("INSERT INTO TB_ARTIGO_TINTURARIA (ID_ARTIGO_TINTURARIA, ID_ARTIGO, ID_PRECO_TINTURARIA) VALUES (1, 1, 1)"));
    auto *f = abreTinturaria();
    f->IncluirCor();
    QCOMPARE(DM->cdsCoresTinturaria->state(), ClientDataSet::State::Insert);
    digita(f->edtCodCor, "1");
    // Leaving the code succeeds, but the message is shown and the new colour is cancelled back to
    // Browse, so nothing is written.
    QVERIFY(f->SaiCodigoCor());
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Nehuma Cor Cadastrada Para Este Fornecedor.")});
    QCOMPARE(DM->cdsCoresTinturaria->state(), ClientDataSet::State::Browse);
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CORES_TINTURARIA").toInt(), 0);
}

// Colours and services of a table: the article rule, the value rule, keys,
// the next row started at once.
void TestPrecos::colourAndServiceRows()
{
    tabelaTinturaria(1, 20, 1, "TABELA A");
    auto *f = abreTinturaria();
    f->IncluirCor();
    // The table has no article yet, so adding a colour is refused with this message.
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Nenhum Artigo Cadastrado Para Inserir Registro ")});

    // The article search lists the group's articles; choose RIBANA.
    respondeModais([&](QDialog *) { return f->cdsArtigosGrupo->locate("ID_ARTIGO", 2) ? QDialog::Accepted : QDialog::Rejected; });
    f->IncluirArtigo();
    QVERIFY(f->SalvarArtigo());
    QCOMPARE(valor("SELECT ID_ARTIGO FROM TB_ARTIGO_TINTURARIA WHERE ID_PRECO_TINTURARIA = 1").toInt(), 2);

    m_amb->msgs().clear();
    f->IncluirCor();
    digita(f->edtCodCor, "2");
    QVERIFY(f->SaiCodigoCor());
    QCOMPARE(f->edtCor->text(), QStringLiteral("VERDE"));
    // A colour with no value is not saved.
    QVERIFY(!f->SalvarCor());
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Favor Informar um Valor. ")});
    digita(f->edtValorCor, "6,75");
    QVERIFY(f->SalvarCor());
    // After a save the next colour row is already in Insert.
    QCOMPARE(DM->cdsCoresTinturaria->state(), ClientDataSet::State::Insert); // the next colour
    // Esc in the colour code cancels that colour, not the window.
    f->edtCodCor->setFocus();
    QTest::keyClick(f->edtCodCor, Qt::Key_Escape);
    QCOMPARE(DM->cdsCoresTinturaria->state(), ClientDataSet::State::Browse);
    QVERIFY(f->isVisible());
    // The stored colour row joins article 2, the article row with key 1 and the value 6.75, shown
    // with four decimals.
    QCOMPARE(valor("SELECT ID_ARTIGO || '/' || ID_ARTIGO_TINTURARIA || '/' || CAST(VALOR AS VARCHAR(20)) "
                   "FROM TB_CORES_TINTURARIA WHERE ID_CORES_TINTURARIA = 1").toString(),
             QStringLiteral("2/1/6.7500"));

    // Space in the service code opens the service search.
    f->IncluirServico();
    // The hook is set before Space is pressed in the service code. Picking service 1 fills its
    // name and copies the service's 3.50 into the row's VALOR, displayed with a comma.
    respondeModais([](QDialog *) { return DM->cdsServico->locate("ID_SERVICO", 1) ? QDialog::Accepted : QDialog::Rejected; });
    f->edtCodServico->setFocus();
    QTest::keyClick(f->edtCodServico, Qt::Key_Space);
    QCOMPARE(f->edtServico->text(), QStringLiteral("TINGIMENTO"));
    QCOMPARE(DM->cdsServicoTinturaria->fieldByName("VALOR").displayText(), QStringLiteral("3,50"));
    QVERIFY(f->SalvarServico());
    // After the save, cancelling leaves just the saved service: one row in the database and one in
    // the dataset.
    f->CancelarServico();
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_SERVICO_TINTURARIA WHERE ID_PRECO_TINTURARIA = 1 AND VALOR = 3.5").toInt(), 1);
    QCOMPARE(DM->cdsServicoTinturaria->recordCount(), 1);
    QCOMPARE(DM->cdsCoresTinturaria->recordCount(), 1);

    // Deleting a colour asks first; No keeps it.
    m_amb->msgs().clear();
    // No reply is set in this case, so the environment's default answer is used, and it yields the
    // not-confirmed message.
    f->ExcluirCor();
    QCOMPARE(m_amb->msgs().texts(), QStringList({tx::kExcluirItem, tx::kExclusaoNaoConfirmada}));
    QCOMPARE(valor("SELECT COUNT(*) FROM TB_CORES_TINTURARIA").toInt(), 1);
}

void TestPrecos::closeGuardOverDetailLevels()
{
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    auto *f = abreMalharia();
    // The search is rejected, so the item row stays in Insert with no article chosen.
    respondeModais([](QDialog *) { return QDialog::Rejected; });
    f->IncluirArtigo();
    m_amb->msgs().clear();
    // `close` is refused while the item level is in Insert, and succeeds once that row is
    // cancelled.
    QVERIFY(!f->close());
    QCOMPARE(m_amb->msgs().texts(), QStringList{QStringLiteral("Favor Salve ou Cancele o Registro Para Sair")});
    f->CancelarArtigo();
    QVERIFY(f->close());
}

// As typed: Enter leaves the code (the lookup), Enter leaves the value (the save).
void TestPrecos::enterDrivesTheArticleRow()
{
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    auto *f = abreMalharia();
    // The window must be active for the focus moves below to happen; the QTRY checks wait for
    // focus changes that arrive through the event loop.
    f->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f));
    respondeModais([](QDialog *) { return QDialog::Rejected; });
    f->IncluirArtigo();
    QCoreApplication::processEvents();
    QTRY_VERIFY(f->edtCodArtigo->hasFocus());
    // Code 3 is MOLETOM. Return in the code runs the lookup and moves to the value, and Return in
    // the value saves "4,1" as 4.100, with no message at any step.
    QTest::keyClicks(f->edtCodArtigo, "3");
    QTest::keyClick(f->edtCodArtigo, Qt::Key_Return);
    QTRY_VERIFY(f->edtValor->hasFocus());
    QCOMPARE(f->edtNomeArtigo->text(), QStringLiteral("MOLETOM"));
    QTest::keyClicks(f->edtValor, "4,1");
    QTest::keyClick(f->edtValor, Qt::Key_Return);
    QTRY_COMPARE(DM->cdsItemPreco->state(), ClientDataSet::State::Browse);
    QCOMPARE(valor("SELECT CAST(VL_ARTIGO AS VARCHAR(20)) FROM TB_ITEM_PRECO_MALHARIA WHERE ID_ARTIGO = 3").toString(),
             QStringLiteral("4.100"));
    QCOMPARE(m_amb->msgs().texts(), QStringList());
}

// Header bar N E G C X P S, article row I(ncluir) A(lterar) C(ancelar)
// S(alvar) X (excluir). While an article is typed the header is locked.
void TestPrecos::levelButtons_data()
{
    // `acao` names the call that puts the window into the tested state; an empty `acao` means the
    // window as opened. `painelItem` says whether the article input panel is enabled.
    QTest::addColumn<bool>("comArtigo");
    QTest::addColumn<QString>("acao");
    QTest::addColumn<QString>("cabecalho");
    QTest::addColumn<QString>("itens");
    QTest::addColumn<bool>("painelItem");
    QTest::newRow("no article") << false << "" << "NE--XPS" << "I----" << false;
    QTest::newRow("one article") << true << "" << "NE--XPS" << "IA--X" << false;
    // While an article is being added or changed, every header button is locked and the item row
    // offers only Cancel and Save.
    QTest::newRow("article being added") << false << "IncluirArtigo" << "-------" << "--CS-" << true;
    QTest::newRow("article being changed") << true << "AlterarArtigo" << "-------" << "--CS-" << true;
    // While the header is being changed, only its Save and Cancel stay on, and the item row stays
    // as it was with one article.
    QTest::newRow("header being changed") << true << "Alterar" << "--GC---" << "IA--X" << false;
}

void TestPrecos::levelButtons()
{
    QFETCH(bool, comArtigo);
    QFETCH(QString, acao);
    QFETCH(QString, cabecalho);
    QFETCH(QString, itens);
    QFETCH(bool, painelItem);
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    if (comArtigo)
        QVERIFY(sql("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO) VALUES (1, 1, 1, 2.5)"));
    auto *f = abreMalharia();
    respondeModais([](QDialog *) { return QDialog::Rejected; });
    if (acao == "IncluirArtigo") f->IncluirArtigo();
    if (acao == "AlterarArtigo") f->AlterarArtigo();
    if (acao == "Alterar") f->Alterar();
    // Builds one letter per button, or '-' for a disabled one, in the order given.
    auto linha = [](const QList<QPair<QPushButton *, QChar>> &bs) {
        QString s;
        for (const auto &b : bs)
            s += b.first->isEnabled() ? b.second : QChar(u'-');
        return s;
    };
    QCOMPARE(linha({{f->BB_NOVO, u'N'}, {f->BB_EDITAR, u'E'}, {f->BB_GRAVAR, u'G'}, {f->BB_CANCELAR, u'C'},
                    {f->BB_EXCLUIR, u'X'}, {f->BB_PESQUISAR, u'P'}, {f->BB_SAIR, u'S'}}),
             cabecalho);
    QCOMPARE(linha({{f->BB_NOVO2, u'I'}, {f->BB_ALTERAR2, u'A'}, {f->BB_CANCELAR2, u'C'}, {f->BB_GRAVAR2, u'S'},
                    {f->BB_EXCLUIR2, u'X'}}),
             itens);
    QCOMPARE(f->artigos.painel->isEnabled(), painelItem);
    // The print button is enabled exactly when the header's first button (N) is.
    QCOMPARE(f->BB_IMPRIMIR->isEnabled(), cabecalho.startsWith(u'N'));
}

void TestPrecos::millPrint()
{
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 1)"));
    QVERIFY(sql("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO) VALUES (1, 1, 1, 2.5)"));
    // The 1234.125 item checks the thousands dot and the three decimals in the print: "1.234,125".
    QVERIFY(sql("INSERT INTO TB_ITEM_PRECO_MALHARIA (ID_ITEM_PRECO, ID_PRECO_MALHARIA, ID_ARTIGO, VL_ARTIGO) VALUES (2, 1, 2, 1234.125)"));
    auto *f = abreMalharia();
    f->relogio = [] { return kAgora; };
    // `Relatorio` builds the document without showing it, so its text lines can be compared page
    // by page.
    const auto res = f->Relatorio();
    QVERIFY(res.ok());
    QCOMPARE(res.document.pageCount(), 1);
    const QStringList esperado = {
        "TABELA PREÇO-MALHARIA",
        "Malharia : MALHARIA UM C.N.P.J : 11.111.111/0001-11",
        "Grupo : GRUPO A Responsavél : ANA",
        "Data/Hora : 15/03/2024 14:30:05",
        "Código Artigo Largura Valor(R$)",
        "1 MEIA MALHA 1,80 2,500",
        "2 RIBANA 1,20 1.234,125",
        "Tramel - Gerenciador de Produção Têxtil " + tramel::production::kRodapeCredito,
    };
    QCOMPARE(res.document.pageLines(0), esperado);

    // The preview: the same document, saved as PDF.
    QTemporaryDir dir;
    // `erro` starts non-empty, so if it still reads "not shown" the preview never opened. An empty
    // string is what `savePdf` returned.
    QString erro = "not shown";
    respondeModais([&](QDialog *d) {
        if (auto *p = qobject_cast<tramel::report::PreviewDialog *>(d))
            erro = p->savePdf(dir.filePath("malharia.pdf"));
        return QDialog::Accepted;
    });
    // The preview runs as a modal dialog, so the hook receives it and saves the same document as a
    // PDF.
    f->Visualizar();
    QCOMPARE(erro, QString());
    QVERIFY(QFileInfo(dir.filePath("malharia.pdf")).size() > 0);
}

void TestPrecos::dyePrintWithColourFooter()
{
    tabelaTinturaria(1, 20, 1, "VERAO 2024");
    // Articles 1 and 3 get rows in the table, so the article block lists those two only.
    QVERIFY(sql("INSERT INTO TB_ARTIGO_TINTURARIA (ID_ARTIGO_TINTURARIA, ID_ARTIGO, ID_PRECO_TINTURARIA) VALUES (1, 1, 1)"));
    QVERIFY(sql("INSERT INTO TB_ARTIGO_TINTURARIA (ID_ARTIGO_TINTURARIA, ID_ARTIGO, ID_PRECO_TINTURARIA) VALUES (2, 3, 1)"));
    const QString cor = QStringLiteral("INSERT INTO TB_CORES_TINTURARIA (ID_CORES_TINTURARIA, ID_CORES, ID_PRECO_TINTURARIA, "
                                       "ID_ARTIGO, VALOR) VALUES (?, ?, 1, 1, ?)");
    // Both colours are on article 1: colour 2 (code 102) at 7.25 and colour 1 (code 101) at
    // 1234.5.
    QVERIFY(sql(cor, {1, 2, "7.25"}));
    QVERIFY(sql(cor, {2, 1, "1234.5"}));
    auto *f = abreTinturaria();
    f->relogio = [] { return kAgora; };
    const auto res = f->Relatorio();
    QVERIFY(res.ok());
    // Weight is printed with three decimals and colour prices with two and a thousands dot, so
    // 1234.5 becomes "1.234,50".
    const QStringList esperado = {
        "Tabela de Preços VERAO 2024",
        "Tinturaria TINTURARIA DOIS C.N.P.J 22.222.222/0001-22",
        "Telefone (19)3333-2222 Grupo : GRUPO A",
        "Responsavél ANA Data/Hora : 15/03/2024 14:30:05",
        "Código Artigo Composição Larg Gramatura",
        "1 MEIA MALHA 100% ALGODAO 1,80 160,000",
        "3 MOLETOM 50% POLIESTER 1,75 300,000",
        "CODIGO COR PREÇO",
        "102 VERDE  R$ 7,25", // the price column starts with " R$ "
        "101 AZUL ROYAL  R$ 1.234,50",
        "Tramel - Gerenciador de Produção Têxtil " + tramel::production::kRodapeCredito,
    };
    QCOMPARE(res.document.pageLines(0), esperado);
}

// No rows: the headers and a clear empty body, never an error.
void TestPrecos::printOfEmptyTable()
{
    // The table is for group 2 and has no items; the header still names group B and its
    // responsible person.
    QVERIFY(sql("INSERT INTO TB_PRECO_MALHARIA (ID_PRECO_MALHARIA, ID_MALHARIA, ID_GRUPO_EMPRESA) VALUES (1, 10, 2)"));
    auto *f = abreMalharia();
    f->relogio = [] { return kAgora; };
    const auto res = f->Relatorio();
    QVERIFY(res.ok());
    const QStringList linhas = res.document.pageLines(0);
    // On failure, QVERIFY2 prints every line of the page.
    QVERIFY2(linhas.contains("Código Artigo Largura Valor(R$)"), qPrintable(linhas.join('\n')));
    QVERIFY(linhas.contains("Grupo : GRUPO B Responsavél : BETO"));
    QVERIFY(linhas.contains("Nenhum registro encontrado."));
}

// QTEST_MAIN supplies the `main` that creates the application and runs every slot. The `.moc`
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrecos)
#include "tst_precos.moc"
