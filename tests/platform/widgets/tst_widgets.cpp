// Data-aware controls over a small embedded Firebird table.

#include "platform/dataset/Chain.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"
#include "platform/widgets/DBCheckBox.h"
#include "platform/widgets/DBComboBox.h"
#include "platform/widgets/DBEdit.h"
#include "platform/widgets/DBGrid.h"
#include "platform/widgets/DBLookupComboBox.h"
#include "platform/widgets/DBNavigator.h"
#include "platform/widgets/DBRadioGroup.h"
#include "platform/widgets/Panels.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

using namespace tramel::dataset;
using namespace tramel::widgets;
using tramel::Decimal;

namespace {

// Exercises the data-aware widgets against a throwaway Firebird database. initTestCase creates the
// database file and both tables once, and init reseeds three persons and two groups before every
// test function and data row. Each test builds a Fixture or its own chain over TB_PESSOA, binds
// widgets to its data source and drives them with simulated keys and clicks. It then checks field
// values and dataset state, and after post and applyUpdates reads the stored row back through
// sqlText. All access goes through the one named connection kConn, so tests share only the table
// contents that init resets.
const char *kConn = "widgets";

// Fields are declared in the same order as the SELECT columns. ID is the key. The labels on ID and
// NOME become grid titles, the DT mask gives its box an input mask without setEditMask, and NOME's
// size of 20 is the cap the typing test expects.
FieldDefs pessoaFields()
{
    using namespace fd;
    return {integer("ID").key().label("Código"), string("NOME", 20).label("Nome"), string("DOC", 18),
            date("DT").mask("##/##/####"), money("VALOR"), fixedChar("ATIVO", 1), string("TIPO", 10),
            smallint("NIVEL"), integer("ID_GRUPO"), string("FONE", 14)};
}

// ORDER BY ID makes record numbers follow the IDs (recNo 2 is ID 2), which the cursor and
// navigator checks rely on.
const QString kPessoaSql = QStringLiteral(
    "SELECT ID, NOME, DOC, DT, VALOR, ATIVO, TIPO, NIVEL, ID_GRUPO, FONE FROM TB_PESSOA ORDER BY ID");

QString sqlText(const QString &sql)
{
    QSqlQuery q(QSqlDatabase::database(QString::fromLatin1(kConn)));
    if (!q.exec(sql) || !q.next()) return QStringLiteral("<none>");
    return q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
}

// A window with one chain over TB_PESSOA.
struct Fixture
{
    // Members are destroyed in reverse order: the window and its bound widgets go first, then the
    // chain, then owner, which parents the chain's objects.
    QObject owner;
    Chain c;
    QWidget window;
    // The layout is parented to the window, so every widget passed to add ends up owned and
    // deleted by the window.
    QVBoxLayout *layout = new QVBoxLayout(&window);

    // The dataset is opened at construction, so widgets bound afterwards start on the first record
    // (ID 1).
    Fixture()
    {
        c = makeChain(&owner, QString::fromLatin1(kConn), QStringLiteral("Pessoa"), kPessoaSql, pessoaFields());
        c.cds->open();
    }
    // Hands back the same pointer so a widget can be created, placed and kept in one expression.
    template <class W> W *add(W *w)
    {
        layout->addWidget(w);
        return w;
    }
    // Key clicks and focus checks need an active window, so callers QVERIFY the result instead of
    // assuming activation.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
    // Looks a field up by name on the chain's client dataset and returns a reference to it.
    Field &f(const char *name) { return c.cds->fieldByName(QString::fromLatin1(name)); }
};

} // namespace

// The temporary directory holds the database file for the whole run and is removed with the test
// object.
class TestWidgets : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Runs once before all tests. The TB_PESSOA columns mirror pessoaFields, and QVERIFY2 shows
    // the creation error text on failure.
    void initTestCase()
    {
        const QString path = m_dir.filePath(QStringLiteral("w.fdb"));
        QString err;
        QVERIFY2(createFirebirdDatabase(path, "SYSDBA", "masterkey", &err), qPrintable(err));
        QVERIFY(addFirebirdConnection(kConn, path, "SYSDBA", "masterkey").open());
        QVERIFY(executeSql(kConn, "CREATE TABLE TB_GRUPO (ID_GRUPO INTEGER NOT NULL PRIMARY KEY, NOME_GRUPO VARCHAR(30))"));
        QVERIFY(executeSql(kConn, "CREATE TABLE TB_PESSOA (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20),"
                                  " DOC VARCHAR(18), DT DATE, VALOR NUMERIC(18,2), ATIVO CHAR(1), TIPO VARCHAR(10),"
                                  " NIVEL SMALLINT, ID_GRUPO INTEGER, FONE VARCHAR(14))"));
    }

    // Runs before every test function and every data row, so each one starts from the same rows
    // whatever the previous test posted.
    void init()
    {
        QVERIFY(executeSql(kConn, "DELETE FROM TB_PESSOA"));
        QVERIFY(executeSql(kConn, "DELETE FROM TB_GRUPO"));
        QVERIFY(executeSql(kConn, "INSERT INTO TB_GRUPO VALUES (10, 'TECIDOS')"));
        QVERIFY(executeSql(kConn, "INSERT INTO TB_GRUPO VALUES (20, 'MALHAS')"));
        // The first person is fully filled. VALOR 1234.5 is shown as "1.234,50", NIVEL 1 selects
        // the second radio item and ID_GRUPO 20 selects the MALHAS group.
        QVERIFY(executeSql(kConn, "INSERT INTO TB_PESSOA (ID, NOME, DOC, VALOR, ATIVO, NIVEL, ID_GRUPO) VALUES"
                                  " (1, 'CARLOS', '123.456.789-09', 1234.5, 'S', 1, 20)"));
        // This DOC has 18 characters, more than 14, so maskSwitchedPerRecord chooses the CNPJ mask
        // for this record.
        QVERIFY(executeSql(kConn, "INSERT INTO TB_PESSOA (ID, NOME, DOC, VALOR, ATIVO) VALUES"
                                  " (2, 'ANA', '12.345.678/0001-95', 10, 'N')"));
        // Only ID and NOME are set, so DOC, ATIVO, NIVEL and ID_GRUPO are NULL. clickIntoEmptyMask
        // and the red-row painter count rely on that.
        QVERIFY(executeSql(kConn, "INSERT INTO TB_PESSOA (ID, NOME) VALUES (3, 'BEATRIZ')"));
    }

    // Typing edits the record (auto edit), upper case, size cap; post and
    // apply write the row; cancel and scroll bring back the stored text.
    void editTypesPostsAndApplies()
    {
        // Two boxes are added so that focus can leave NOME and push its text into the field.
        Fixture fx;
        auto *nome = fx.add(new DBEdit(fx.c.ds, "NOME"));
        auto *other = fx.add(new DBEdit(fx.c.ds, "DOC"));
        nome->setCharCase(CharCase::Upper);
        nome->setObjectName("edtNome");
        QVERIFY(fx.show());
        QCOMPARE(nome->objectName(), QString("edtNome"));
        QCOMPARE(nome->text(), QString("CARLOS"));

        nome->setFocus();
        nome->selectAll();
        // The first key switches the dataset to Edit. Of the 26 upper-cased characters only the
        // first 20 fit the field size.
        QTest::keyClicks(nome, "joao da silva e souza lima");
        QCOMPARE(fx.c.cds->state(), ClientDataSet::State::Edit);
        QCOMPARE(nome->text(), QString("JOAO DA SILVA E SOUZ")); // 20 characters
        // The field already holds the typed text while the box still has focus.
        QCOMPARE(fx.f("NOME").asString(), QString("JOAO DA SILVA E SOUZ"));

        // Focus leaves the box before post, so the last typed text is in the record.
        other->setFocus();
        QVERIFY(fx.c.cds->post());
        // The test expects applyUpdates(0) to return 0 and the row in the table to carry the new
        // name.
        QCOMPARE(fx.c.cds->applyUpdates(0), 0);
        QCOMPARE(sqlText("SELECT NOME FROM TB_PESSOA WHERE ID = 1"), QString("JOAO DA SILVA E SOUZ"));

        // Cancel shows the stored value again; so does a scroll.
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, "X");
        QCOMPARE(fx.f("NOME").asString(), QString("X"));
        // Cancel drops the pending "X", and the box must show the posted text again without a
        // refocus.
        fx.c.cds->cancel();
        QCOMPARE(nome->text(), QString("JOAO DA SILVA E SOUZ"));
        fx.c.cds->next();
        QCOMPARE(nome->text(), QString("ANA"));

        // A read-only field or a closed dataset: the box refuses typing.
        fx.f("NOME").setReadOnly(true);
        nome->refresh();
        QVERIFY(static_cast<QLineEdit *>(nome)->isReadOnly());
        QTest::keyClicks(nome, "Z");
        QCOMPARE(fx.c.cds->state(), ClientDataSet::State::Browse);
        // After close the box is empty and still refuses typing.
        fx.c.cds->close();
        QCOMPARE(nome->text(), QString());
        QVERIFY(static_cast<QLineEdit *>(nome)->isReadOnly());
    }

    // Example: "1,239" keeps "1,23" because the third decimal key is refused. NUMERIC(18,2) leaves
    // 16 integer digits, so "large exact" fits and the 17 digits of "beyond the column" raise a
    // message. On a message the field keeps 1234.50.
    void numericEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");    // what the box holds after typing
        QTest::addColumn<QString>("stored");  // Decimal text, "" = unchanged (1234.50)
        QTest::addColumn<bool>("message");    // an error box on leaving
        QTest::newRow("grouped") << "1.234,5" << "1.234,5" << "1234.50" << false;
        QTest::newRow("plain") << "1234,56" << "1234,56" << "1234.56" << false;
        QTest::newRow("negative") << "-0,5" << "-0,5" << "-0.50" << false;
        QTest::newRow("large exact") << "9.999.999.999.999.999,99" << "9.999.999.999.999.999,99"
                                     << "9999999999999999.99" << false;
        QTest::newRow("letters refused") << "12a3" << "123" << "123.00" << false;
        QTest::newRow("third decimal refused") << "1,239" << "1,23" << "1.23" << false;
        QTest::newRow("broken group") << "1.5" << "1.5" << "" << true;
        QTest::newRow("beyond the column") << "99999999999999999" << "99999999999999999" << "" << true;
        QTest::newRow("empty clears") << "" << "" << "null" << false;
    }

    // NUMERIC(18,2): pt-BR display and entry, exact, ill-formed numbers refused.
    void numericEntry()
    {
        // Each row starts from the first person's 1234.50 and replaces it by typing.
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, stored);
        QFETCH(bool, message);
        // The script is created before the widgets so it catches any message raised when focus
        // leaves the box.
        tramel::ui::MessageScript script;
        Fixture fx;
        auto *valor = fx.add(new DBEdit(fx.c.ds, "VALOR"));
        auto *next = fx.add(new DBEdit(fx.c.ds, "NOME"));
        QVERIFY(fx.show());
        next->setFocus();
        // An unfocused box shows the grouped pt-BR display text. A focused box shows the edit text
        // without group separators.
        QCOMPARE(valor->text(), QString("1.234,50")); // display format while not focused
        valor->setFocus();
        QCOMPARE(valor->text(), QString("1234,50"));  // edit text while focused
        valor->selectAll();
        // Select-all plus Backspace empties the box, so the typed text is the whole new entry.
        QTest::keyClick(valor, Qt::Key_Backspace);
        QTest::keyClicks(valor, typed);
        QCOMPARE(valor->text(), text);
        next->setFocus();
        // A message must appear exactly when the row expects one.
        QCOMPARE(!script.records().isEmpty(), message);
        if (message) {
            QVERIFY(script.lastText().contains(typed));
            // QTRY waits because the focus may come back only after the current focus change has
            // finished.
            QTRY_VERIFY(valor->hasFocus()); // focus returns to the box
        }
        // An empty "stored" column means the value stays 1234.50.
        if (stored == "null") QVERIFY(fx.f("VALOR").isNull());
        else QCOMPARE(fx.f("VALOR").asDecimal().toString(), stored.isEmpty() ? QString("1234.50") : stored);
        // Only accepted non-null values are posted. The CAST to VARCHAR reads the exact stored
        // decimal text, e.g. "1234.50".
        if (!message && stored != "null") {
            QVERIFY(fx.c.cds->post());
            QCOMPARE(fx.c.cds->applyUpdates(0), 0);
            QCOMPARE(sqlText("SELECT CAST(VALOR AS VARCHAR(30)) FROM TB_PESSOA WHERE ID = 1"), stored);
        }
    }

    // "mask" uses the field's mask syntax and "qtMask" is the QLineEdit input mask it must
    // translate to. In "no literals", the ";0;" part makes the stored value hold the digits only,
    // "12345678909".
    void masks_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("qtMask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::newRow("date") << "##/##/####" << "00/00/0000;_" << "12032024" << "12/03/2024";
        QTest::newRow("cnpj") << "##.###.###/####-##" << "00.000.000/0000-00;_" << "12345678000195"
                              << "12.345.678/0001-95";
        QTest::newRow("cpf") << "###.###.###-##" << "000.000.000-00;_" << "12345678909" << "123.456.789-09";
        QTest::newRow("phone") << "(##)####-####" << "(00)0000-0000;_" << "1132145678" << "(11)3214-5678";
        QTest::newRow("mobile") << "## #####-####" << "00 00000-0000;_" << "11987654321" << "11 98765-4321";
        QTest::newRow("date !") << "!99/99/0000;1;_" << "00/00/9999;_" << "01022023" << "01/02/2023";
        QTest::newRow("hour") << "!90:00;1;_" << "09:99;_" << "0930" << "09:30";
        QTest::newRow("time") << "##:##:##" << "00:00:00;_" << "235959" << "23:59:59";
        QTest::newRow("no literals") << "###.###.###-##;0;_" << "000.000.000-00;_" << "12345678909" << "12345678909";
        QTest::newRow("empty box") << "##/##/####" << "00/00/0000;_" << "" << "";
    }

    // Translation, typing and the stored value; then a round trip through
    // a bound text field and the database.
    void masks()
    {
        // The translation is checked on its own before any widget is involved.
        QFETCH(QString, mask);
        QFETCH(QString, qtMask);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QCOMPARE(EditMask(mask).qtInputMask(), qtMask);

        Fixture fx;
        auto *doc = fx.add(new DBEdit(fx.c.ds, "DOC"));
        auto *next = fx.add(new DBEdit(fx.c.ds, "NOME"));
        QVERIFY(fx.show());
        // Setting the mask on the box also sets it on the field, as the next check shows.
        doc->setEditMask(mask);
        QCOMPARE(fx.f("DOC").editMask(), mask);
        doc->setFocus();
        // Edit is started explicitly before the box is cleared. Home then puts the cursor at the
        // first mask position so the typed digits fill it in order.
        QVERIFY(fx.c.cds->edit());
        doc->selectAll();
        QTest::keyClick(doc, Qt::Key_Backspace);
        QTest::keyClick(doc, Qt::Key_Home);
        QTest::keyClicks(doc, typed);
        // valueText is what the field will receive, punctuation included unless the mask drops
        // literals.
        QCOMPARE(doc->valueText(), value);
        next->setFocus();
        // An empty masked box stores NULL, which sqlText reports as "<null>".
        if (value.isEmpty()) QVERIFY(fx.f("DOC").isNull());
        else QCOMPARE(fx.f("DOC").asString(), value);
        QVERIFY(fx.c.cds->post());
        QCOMPARE(fx.c.cds->applyUpdates(0), 0);
        QCOMPARE(sqlText("SELECT DOC FROM TB_PESSOA WHERE ID = 1"), value.isEmpty() ? QString("<null>") : value);

        // Reopened: the stored text fills the mask again.
        fx.c.cds->close();
        fx.c.cds->open();
        doc->setFocus();
        QCOMPARE(doc->valueText(), value);
    }

    // A date field under its mask: typed, stored as a date; a bad date is
    // refused with a message and leaves the field as it was.
    void clickIntoEmptyMask_data()
    {
        // Every row types into the last record's empty DOC. "entry" decides whether focus arrives
        // by a click near the right edge, the middle or the left edge, or by setFocus.
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("entry"); // "click end", "click start", "program"
        QTest::newRow("cnpj, click at the end") << "##.###.###/####-##" << "11222333000181" << "11.222.333/0001-81"
                                                << "click end";
        QTest::newRow("cpf, click in the middle") << "###.###.###-##" << "12345678909" << "123.456.789-09"
                                                  << "click middle";
        QTest::newRow("postal code, click at the end") << "#####-###" << "01310100" << "01310-100" << "click end";
        QTest::newRow("phone, click at the start") << "(##)####-####" << "1133334444" << "(11)3333-4444"
                                                   << "click start";
        QTest::newRow("date, focus from the program") << "##/##/####" << "01022024" << "01/02/2024" << "program";
        QTest::newRow("mobile, focus from the program") << "(##)#####-####" << "11999998888" << "(11)99999-8888"
                                                        << "program";
    }

    // However an empty masked box is entered, what is typed lands in it.
    void clickIntoEmptyMask()
    {
        // Each row shows that typing starts at the first free mask position, wherever the empty
        // box was entered.
        QFETCH(QString, mask);
        QFETCH(QString, typed);
        QFETCH(QString, value);
        QFETCH(QString, entry);
        Fixture fx;
        auto *doc = fx.add(new DBEdit(fx.c.ds, "DOC"));
        auto *next = fx.add(new DBEdit(fx.c.ds, "NOME"));
        QVERIFY(fx.show());
        // The last record has no DOC, so the masked box starts empty.
        fx.c.cds->last(); // BEATRIZ: no document
        QVERIFY(fx.f("DOC").isNull());
        doc->setEditMask(mask);
        next->setFocus();
        if (entry == QLatin1String("program")) {
            doc->setFocus(Qt::OtherFocusReason);
        } else {
            // The x values are 4 px from the right edge, half the width, or 2 px from the left
            // edge. The y value is the vertical middle.
            const int x = entry == QLatin1String("click end")     ? doc->width() - 4
                          : entry == QLatin1String("click middle") ? doc->width() / 2
                                                                   : 2;
            QTest::mouseClick(doc, Qt::LeftButton, {}, QPoint(x, doc->height() / 2));
        }
        QVERIFY(doc->hasFocus());
        QTest::keyClicks(doc, typed);
        QCOMPARE(doc->valueText(), value);
        // Tab leaves the box, which writes the text into the field.
        QTest::keyClick(doc, Qt::Key_Tab);
        QCOMPARE(fx.f("DOC").asString(), value);

        // A click past what is typed in a half-filled box goes on from there;
        // a click among the digits stays there (to correct one).
        fx.c.cds->cancel();
        next->setFocus();
        QTest::mouseClick(doc, Qt::LeftButton, {}, QPoint(2, doc->height() / 2));
        QTest::keyClicks(doc, typed.left(3));
        next->setFocus();
        QTest::mouseClick(doc, Qt::LeftButton, {}, QPoint(doc->width() - 4, doc->height() / 2));
        QTest::keyClicks(doc, typed.mid(3));
        QCOMPARE(doc->valueText(), value);
    }

    // The DT field's declared mask gives the box its input mask without setEditMask.
    void maskedDateField()
    {
        tramel::ui::MessageScript script;
        Fixture fx;
        auto *dt = fx.add(new DBEdit(fx.c.ds, "DT"));
        auto *next = fx.add(new DBEdit(fx.c.ds, "NOME"));
        QVERIFY(fx.show());
        QCOMPARE(dt->inputMask(), QString("00/00/0000;_"));
        dt->setFocus();
        QTest::keyClick(dt, Qt::Key_Home);
        // 29/02/2024 is valid because 2024 is a leap year, so no message appears when focus
        // leaves.
        QTest::keyClicks(dt, "29022024");
        QCOMPARE(fx.f("DT").asDate(), QDate(2024, 2, 29));
        next->setFocus();
        QVERIFY(script.records().isEmpty());
        dt->setFocus();
        QTest::keyClick(dt, Qt::Key_Home);
        // 31/02/2023 is not a date. The single message and the unchanged 2024-02-29 show that the
        // bad entry was refused.
        QTest::keyClicks(dt, "31022023");
        next->setFocus();
        QCOMPARE(script.records().size(), 1);
        QCOMPARE(fx.f("DT").asDate(), QDate(2024, 2, 29));
    }

    // The CPF/CNPJ box changes its mask per record, as the window decides.
    void maskSwitchedPerRecord()
    {
        // The window, not the widget, picks the mask from the stored text on each scroll.
        Fixture fx;
        auto *doc = fx.add(new DBEdit(fx.c.ds, "DOC"));
        QVERIFY(fx.show());
        // A DOC longer than 14 characters gets the CNPJ mask. ID 2's 18-character value does; ID
        // 1's 14-character CPF does not.
        auto follow = [&] {
            doc->setEditMask(fx.f("DOC").asString().size() > 14 ? "##.###.###/####-##" : "###.###.###-##");
        };
        // scrolled fires only on later moves, so follow is also called once directly for the
        // current record.
        QObject::connect(fx.c.ds, &DataSource::scrolled, doc, follow);
        follow();
        QCOMPARE(doc->displayText(), QString("123.456.789-09"));
        fx.c.cds->next();
        QCOMPARE(doc->editMask(), QString("##.###.###/####-##"));
        QCOMPARE(doc->displayText(), QString("12.345.678/0001-95"));
        fx.c.cds->first();
        QCOMPARE(doc->displayText(), QString("123.456.789-09"));
        // Mask removed on leaving: the punctuation stays in the value.
        doc->setEditMask(QString());
        QCOMPARE(doc->inputMask(), QString());
        QCOMPARE(doc->text(), QString("123.456.789-09"));
    }

    // Rows, cursor both ways, title sort, painters.
    void grid()
    {
        // The grid is bound after creation and shown before checking the current index.
        Fixture fx;
        auto *grid = fx.add(new DBGrid);
        grid->setDataSource(fx.c.ds);
        QVERIFY(fx.show());
        QCOMPARE(grid->model()->rowCount(), 3);
        // There is one column per dataset field, in field order.
        QCOMPARE(grid->model()->columnCount(), fx.c.cds->fieldCount());
        // Column 1 is NOME, whose header is its declared label. Column 4 is VALOR in its display
        // format.
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("Nome"));
        QCOMPARE(grid->model()->index(0, 4).data().toString(), QString("1.234,50"));
        QCOMPARE(grid->currentIndex().row(), 0);

        fx.c.cds->last();
        QCOMPARE(grid->currentIndex().row(), 2);
        // Grid rows are 0-based and recNo is 1-based, so row 1 moves the dataset to record 2.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(fx.c.cds->recNo(), 2);
        QCOMPARE(fx.f("NOME").asString(), QString("ANA"));

        // An appended record shows as a row and goes away on cancel.
        fx.c.cds->append();
        QCOMPARE(grid->model()->rowCount(), 4);
        QCOMPARE(grid->currentIndex().row(), 3);
        fx.c.cds->cancel();
        QCOMPARE(grid->model()->rowCount(), 3);

        QSignalSpy titles(grid, &DBGrid::titleClicked);
        // Clicks 5 px into the section from its viewport start, so the click lands inside the
        // wanted title.
        const auto clickTitle = [&](int section) {
            QHeaderView *h = grid->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(section) + 5, h->height() / 2));
        };
        clickTitle(1);
        QCOMPARE(titles.size(), 1);
        // The signal's second argument is the field name of the clicked column.
        QCOMPARE(titles.at(0).at(1).toString(), QString("NOME"));
        // Without title sort the click only emits the signal and leaves the order alone.
        QCOMPARE(fx.c.cds->indexFieldNames(), QString()); // not bound: no sort
        grid->setTitleSort(true);
        // The current name is saved so the test can show that sorting keeps the same record under
        // the cursor.
        const QString current = fx.f("NOME").asString();
        clickTitle(1);
        // Sorting by NOME puts the three names in alphabetical order, and the grid's current row
        // follows the record's new position.
        QCOMPARE(fx.c.cds->indexFieldNames(), QString("NOME"));
        QCOMPARE(grid->model()->index(0, 1).data().toString(), QString("ANA"));
        QCOMPARE(grid->model()->index(2, 1).data().toString(), QString("CARLOS"));
        QCOMPARE(grid->currentIndex().row(), fx.c.cds->recNo() - 1);
        QCOMPARE(fx.f("NOME").asString(), current); // same record, new position

        // The combined painter gives the selected row the selection colour and bold text. A
        // non-selected second row gets the stripe colour; other rows keep the palette base.
        grid->setRowPainter(painters::combine(painters::stripedRows(), painters::registrationSelection()));
        const int sel = fx.c.cds->recNo() - 1;
        QCOMPARE(grid->cellStyle(sel, 1).background, QColor(199, 218, 240));
        QVERIFY(grid->cellStyle(sel, 1).bold);
        // Row 1 is the striped row, so the stripe check is made only when row 1 is not the
        // selected one.
        const int unselectedEven = sel == 1 ? 2 : 1; // second row when not selected
        if (unselectedEven == 1)
            QCOMPARE(grid->cellStyle(1, 0).background, QApplication::palette().color(QPalette::Button));
        QCOMPARE(grid->cellStyle(sel == 0 ? 2 : 0, 0).background, grid->palette().color(QPalette::Base));

        // A window's own painter sees the row's values without moving the cursor.
        grid->setRowPainter([](const GridCell &c, CellStyle &s) {
            if (c.value("ATIVO").toString() != "S") s.foreground = Qt::red;
        });
        const int recNo = fx.c.cds->recNo();
        int reds = 0;
        for (int r = 0; r < 3; ++r) reds += grid->cellStyle(r, 0).foreground == QColor(Qt::red);
        QCOMPARE(reds, 2);
        QCOMPARE(fx.c.cds->recNo(), recNo);
    }

    // A grid over a dataset not yet opened (a report before its search)
    // titles its columns with the declared labels, not the columns' names.
    void gridTitlesBeforeOpening()
    {
        // The chain is never opened, so the titles can come only from the declared labels.
        QObject owner;
        Chain c = makeChain(&owner, kConn, "Pessoa", kPessoaSql, pessoaFields());
        DBGrid grid;
        grid.setDataSource(c.ds);
        grid.setColumns({{QStringLiteral("ID")}, {QStringLiteral("NOME")}});
        QVERIFY(!c.cds->active());
        QCOMPARE(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
        QCOMPARE(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome"));
    }

    // state() encodes the enabled flags of First, Prior, Next and Last as a four-character string.
    void navigator()
    {
        Fixture fx;
        auto *nav = fx.add(new DBNavigator);
        nav->setDataSource(fx.c.ds);
        const auto state = [&] {
            QString s;
            for (auto b : {DBNavigator::First, DBNavigator::Prior, DBNavigator::Next, DBNavigator::Last})
                s += nav->button(b)->isEnabled() ? '1' : '0';
            return s;
        };
        // On the first record only forward moves are enabled, on the middle one all four, and on
        // the last only backward moves. Edit and close disable all four.
        QCOMPARE(state(), QString("0011"));
        nav->button(DBNavigator::Next)->click();
        QCOMPARE(fx.c.cds->recNo(), 2);
        QCOMPARE(state(), QString("1111"));
        nav->button(DBNavigator::Last)->click();
        QCOMPARE(state(), QString("1100"));
        fx.c.cds->edit();
        QCOMPARE(state(), QString("0000"));
        fx.c.cds->cancel();
        QCOMPARE(state(), QString("1100"));
        fx.c.cds->first();
        QCOMPARE(state(), QString("0011"));
        fx.c.cds->close();
        QCOMPARE(state(), QString("0000"));
    }

    // Enter moves along the tab order, skips locked panels, never presses
    // the default button, never posts; in a grid it just moves on.
    void enterMovesFocus()
    {
        // b sits inside a panel so that setPanelEnabled can lock it as a group. save is the
        // default button, and the spy counts any press.
        QObject owner;
        Chain c = makeChain(&owner, kConn, "Pessoa", kPessoaSql, pessoaFields());
        c.cds->open();
        QDialog dlg;
        auto *lay = new QVBoxLayout(&dlg);
        auto *a = new DBEdit(c.ds, "NOME");
        auto *panel = new QWidget;
        auto *b = new DBEdit(c.ds, "DOC", panel);
        (new QVBoxLayout(panel))->addWidget(b);
        auto *grid = new DBGrid;
        grid->setDataSource(c.ds);
        auto *save = new QPushButton("&Salvar");
        save->setDefault(true);
        for (QWidget *w : {static_cast<QWidget *>(a), panel, static_cast<QWidget *>(grid), static_cast<QWidget *>(save)})
            lay->addWidget(w);
        QSignalSpy saved(save, &QPushButton::clicked);
        installEnterMovesFocus(&dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));

        a->setFocus();
        // The typed key puts the dataset into Edit, which lets the test show that Enter never
        // posts.
        QTest::keyClicks(a, "Z");
        QCOMPARE(c.cds->state(), ClientDataSet::State::Edit);
        QTest::keyClick(a, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(b));
        // Keypad Enter is treated the same as Return.
        QTest::keyClick(b, Qt::Key_Enter, Qt::KeypadModifier);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        QTest::keyClick(grid, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(save));
        QCOMPARE(c.cds->state(), ClientDataSet::State::Edit); // nothing posted
        QCOMPARE(saved.size(), 0);
        QVERIFY(dlg.isVisible());

        // Locked panel: skipped.
        setPanelEnabled(panel, false);
        QVERIFY(!b->isEnabled());
        a->setFocus();
        QTest::keyClick(a, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(grid));
        QCOMPARE(saved.size(), 0);
        QCOMPARE(c.cds->state(), ClientDataSet::State::Edit);
    }

    // Check box, option group, pick list and lookup list write their values.
    void choiceControls()
    {
        // The groups are ordered by name, so the lookup list reads MALHAS, then TECIDOS. The
        // lookup maps ID_GRUPO keys to NOME_GRUPO text.
        QObject owner;
        Chain grupos = makeChain(&owner, kConn, "Grupo", "SELECT ID_GRUPO, NOME_GRUPO FROM TB_GRUPO ORDER BY NOME_GRUPO");
        grupos.cds->open();
        Fixture fx;
        auto *ativo = fx.add(new DBCheckBox(fx.c.ds, "ATIVO"));
        auto *nivel = fx.add(new DBRadioGroup("Nível de Acesso"));
        // The items carry the values 0 to 3, so the first person's NIVEL 1 selects index 1.
        nivel->setItems({"Administrador", "Avancado", "Vendas", "Outros"}, {0, 1, 2, 3});
        nivel->setColumns(2);
        nivel->bind(fx.c.ds, "NIVEL");
        auto *tipo = fx.add(new DBComboBox(fx.c.ds, "TIPO"));
        tipo->setItems({"Fisica", "Juridica"});
        auto *grupo = fx.add(new DBLookupComboBox);
        grupo->setListSource(grupos.ds, "ID_GRUPO", "NOME_GRUPO");
        grupo->bind(fx.c.ds, "ID_GRUPO");
        QVERIFY(fx.show());

        QVERIFY(ativo->isChecked());
        QCOMPARE(nivel->itemIndex(), 1);
        // TIPO is NULL in every seeded row, so the combo starts with no selection.
        QCOMPARE(tipo->currentIndex(), -1);
        QCOMPARE(grupo->currentText(), QString("MALHAS"));

        ativo->click();
        QCOMPARE(fx.c.cds->state(), ClientDataSet::State::Edit);
        QCOMPARE(fx.f("ATIVO").asString(), QString("N"));
        qobject_cast<QAbstractButton *>(nivel->children().at(4))->click(); // 4th child = 3rd item
        QCOMPARE(fx.f("NIVEL").asInteger(), 2);
        tipo->setCurrentIndex(1);
        // setCurrentIndex does not emit Qt's activated signal, which fires only on user choice, so
        // it is emitted by hand to make the box write its field.
        emit tipo->activated(1);
        QCOMPARE(fx.f("TIPO").asString(), QString("Juridica"));
        const int tecidos = grupo->findText("TECIDOS");
        grupo->setCurrentIndex(tecidos);
        emit grupo->activated(tecidos);
        QCOMPARE(fx.f("ID_GRUPO").asInteger(), 10);
        QVERIFY(fx.c.cds->post());
        QCOMPARE(fx.c.cds->applyUpdates(0), 0);
        // One concatenated query checks all four written columns at once.
        QCOMPARE(sqlText("SELECT ATIVO || NIVEL || TIPO || ID_GRUPO FROM TB_PESSOA WHERE ID = 1"),
                 QString("N2Juridica10"));

        // Next record: every control follows.
        fx.c.cds->next();
        QVERIFY(!ativo->isChecked());
        QCOMPARE(nivel->itemIndex(), -1);
        QCOMPARE(grupo->currentIndex(), -1);
    }

    // A question asked from a box's exit while the focus is moving (as the
    // note windows ask "Deseja Salvar este Registro?") has its default,
    // "Sim", focused: Enter answers it.
    void questionAskedWhileTheFocusMovesDefaultsToYes()
    {
        // Plain line edits are used, so only the focus move and the question box are under test.
        QDialog d;
        auto *v = new QVBoxLayout(&d);
        auto *a = new QLineEdit;
        auto *b = new QLineEdit;
        v->addWidget(a);
        v->addWidget(b);
        d.show();
        QApplication::setActiveWindow(&d);
        a->setFocus();
        QTRY_VERIFY(a->hasFocus());
        QString focado;
        tramel::ui::Answer resposta = tramel::ui::Answer::Cancel;
        // Runs f on the first FocusOut only. f is moved out and cleared before the call, so focus
        // events delivered while the question is open cannot run it again. Returning false lets
        // the focus change go on.
        struct Saida : QObject {
            std::function<void()> f;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::FocusOut && f) {
                    auto g = std::move(f);
                    f = nullptr;
                    g();
                }
                return false;
            }
        } saida;
        saida.f = [&] {
            // The timer is started before the question so it can act on the modal box while
            // messageBox waits for an answer. It records the focused button's text and presses
            // Return.
            QTimer::singleShot(50, [&] {
                QWidget *m = QApplication::activeModalWidget();
                if (!m)
                    return;
                if (auto *bt = qobject_cast<QPushButton *>(m->focusWidget()))
                    focado = bt->text();
                QTest::keyClick(m, Qt::Key_Return);
            });
            resposta = tramel::ui::messageBox(QStringLiteral("Deseja Salvar este Registro?"), QStringLiteral("Confirmação"),
                                      tramel::ui::Icon::Question, tramel::ui::Buttons::YesNo);
        };
        a->installEventFilter(&saida);
        QTest::keyClick(a, Qt::Key_Tab);
        // QTRY waits while the timer fires and the answer comes back.
        QTRY_VERIFY(!focado.isEmpty());
        QCOMPARE(focado, QStringLiteral("Sim"));
        QCOMPARE(resposta, tramel::ui::Answer::Yes);
    }
};

// Creates the QApplication the widgets need and runs every private slot as a test.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
