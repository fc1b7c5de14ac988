/*
 * Exercises the dataset layer against real Firebird files. makeChain pairs a ClientDataSet, which
 * caches rows, fields and a log of pending changes, with a DataSource whose signals controls
 * follow; applyUpdates writes that log through generated statements. Most tests open a fresh
 * TestDb and check from seat B, through readOne's own chain, what seat A committed. Instrucoes,
 * Transacao and emTransacao cover statements and transactions outside the row cache. Message boxes
 * go to a MessageScript, and cleanup fails any test that left an unexpected one.
 */
#include "TestDb.h"

#include "platform/dataset/Chain.h"
#include "platform/dataset/Chaves.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/dataset/Transacao.h"
#include "platform/ui/Messages.h"
#include "tests/support/FbServer.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>

using namespace tramel::dataset;
using tramel::Decimal;

namespace {

// One column of each numeric, text, date, float, blob and integer kind lets the type tests cover
// every mapping on TB_CLIENTE; TB_GRUPO supplies the joined column and TB_ITEM the detail and
// statement tests.
const QStringList kSchema = {
    QStringLiteral("CREATE TABLE TB_GRUPO (ID_GRUPO INTEGER NOT NULL PRIMARY KEY, NOME_DO_GRUPO VARCHAR(50))"),
    QStringLiteral("CREATE TABLE TB_CLIENTE (ID_CLIENTE INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60) NOT NULL,"
                   " ID_GRUPO INTEGER, VL_LIMITE NUMERIC(18,2), QT_KG NUMERIC(18,3), VL_UNIT NUMERIC(18,4),"
                   " OBS VARCHAR(10), FLAG CHAR(1) DEFAULT 'N', DT_CADASTRO DATE, HORA TIME, ALTERADO TIMESTAMP,"
                   " TAXA DOUBLE PRECISION, ALIQ FLOAT, NOTAS BLOB SUB_TYPE TEXT, PEQ SMALLINT, GRANDE BIGINT)"),
    QStringLiteral("CREATE TABLE TB_ITEM (ID_ITEM INTEGER NOT NULL PRIMARY KEY, ID_CLIENTE INTEGER NOT NULL,"
                   " DESCRICAO VARCHAR(30), VALOR NUMERIC(18,2))"),
};

// The LEFT JOIN brings NOME_DO_GRUPO in from TB_GRUPO, the column the join tests expect to be kept
// out of every write.
const QString kClienteSql = QStringLiteral(
    "SELECT C.*, G.NOME_DO_GRUPO FROM TB_CLIENTE C LEFT JOIN TB_GRUPO G ON G.ID_GRUPO = C.ID_GRUPO ORDER BY C.ID_CLIENTE");

// key() marks the column that finds rows, money, kilos and numeric set scale and display mask, and
// joined() marks the column read through the join.
FieldDefs clienteFields()
{
    using namespace fd;
    return {integer("ID_CLIENTE").key(), string("NOME", 60).label("Nome"), integer("ID_GRUPO"),
            money("VL_LIMITE"), kilos("QT_KG"), numeric("VL_UNIT", 18, 4).format("###,###0.0000"),
            string("OBS", 10), fixedChar("FLAG", 1), date("DT_CADASTRO"), time("HORA"),
            timestamp("ALTERADO"), doublePrecision("TAXA"), singleFloat("ALIQ"), memo("NOTAS"),
            smallint("PEQ"), bigint("GRANDE"), string("NOME_DO_GRUPO", 50).joined()};
}

// Every client chain shares the provider name, the select and these definitions; only the options,
// such as the update mode, vary between tests.
Chain clienteChain(QObject *owner, const QString &conn, const ChainOptions &o = {})
{
    return makeChain(owner, conn, QStringLiteral("Cliente"), kClienteSql, clienteFields(), o);
}

// Appends and posts a row with only key and name set, stopping at the first step that fails; the
// row stays pending until applyUpdates.
bool addCliente(ClientDataSet *cds, int id, const QString &nome)
{
    return cds->append() && cds->fieldByName("ID_CLIENTE").setValue(id)
           && cds->fieldByName("NOME").setValue(nome) && cds->post();
}

// Independent read through a fresh chain.
QVariant readOne(const QString &conn, const QString &sql)
{
    // A local owner and a fresh chain mean the check never reuses rows cached by the chain under
    // test.
    QObject owner;
    Chain c = makeChain(&owner, conn, QStringLiteral("Check"), sql);
    // The marker keeps "no row" apart from a row whose value is NULL.
    if (!c.cds->open() || c.cds->isEmpty()) return QVariant(QStringLiteral("<none>"));
    return c.cds->field(0).value();
}

} // namespace

// Each private slot is one test case; initTestCase runs once before them and cleanup after each.
class TestDataSet : public QObject
{
    Q_OBJECT
    // Boxes nobody expects are recorded here instead of blocking the run.
    std::unique_ptr<tramel::ui::MessageScript> m_unexpectedBoxes;
private slots:
    // Created once before any test, so every box shown during the run is recorded instead of
    // waiting for a click.
    void initTestCase() { m_unexpectedBoxes = std::make_unique<tramel::ui::MessageScript>(); }
    // Tests that expect a box open their own MessageScript; whatever reaches this one was
    // unexpected. The list is cleared before the check so one failure does not carry its boxes
    // into the next test.
    void cleanup()
    {
        const QStringList shown = m_unexpectedBoxes->texts();
        m_unexpectedBoxes->clear();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'\n')));
    }
    void exactNumerics();
    void valuesThatDoNotFitAreRefused();
    void parametersThatDoNotFitAreRefused();
    void typesRoundTrip();
    void changeLogRules();
    void applyIsAtomic();
    void twoSeatsInsertSameKey();
    void editOfRowChangedByOtherSeat();
    void keyOnlyModeIgnoresOtherColumns();
    void nullsSurviveEdit();
    void transacaoAllOrNothing();
    void transacaoFailedApplyUndoesOnlyItself();
    void joinedColumnsNeverWritten();
    void deleteOfVanishedRowFails();
    void serverValuesReadBackAfterApply();
    void masterDetail();
    void sortAndLocate_data();
    void sortAndLocate();
    void repeatedLocateFollowsChanges();
    void sortSurvivesReopenAndEdits();
    void commandTextAndParams();
    void selectErrorShowsBoxAndKeepsState();
    void executeAndProcedures();
    void maxOfEmptyTableGivesOne();
    void newKeysOfTwoSeatsNeverCollide();
    void newKeyAboveRowsWrittenWithoutGenerator();
    void decimalReadRefusesWhatDoesNotFit_data();
    void decimalReadRefusesWhatDoesNotFit();
    void statementsRowsAffectedAndRowsOneAtATime();
    void emTransacaoAllOrNothing();
    void lostConnectionSaidAndReopened();
    void refreshKeepsCursorAndSaveRestore();
    void displayFormats();
    void signalsForControls();
    void packetsReadOnDemand();
};

void TestDataSet::valuesThatDoNotFitAreRefused()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    QVERIFY(addCliente(c.cds, 1, "A"));
    QVERIFY(c.cds->edit());
    Field &limite = c.cds->fieldByName("VL_LIMITE");
    // A string assigned to a money field is read as pt-BR text, so this stores 1234.56.
    QVERIFY(limite.setValue(QStringLiteral("1.234,56")));
    // Overflow, non-finite and non-pt-BR values: refused, the value stays.
    const QList<QVariant> recusados = {QStringLiteral("99999999999999999"), QStringLiteral("1.5"),
                                       QStringLiteral("12.34.56"), QStringLiteral("1234.56"), 1e17, 1e300,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       QVariant::fromValue(Decimal(std::numeric_limits<qint64>::max(), 0))};
    // Each refused value returns false and leaves 1234.56 in place: too many digits for
    // NUMERIC(18,2), a too-short group, bad grouping, a plain decimal point, doubles past range or
    // NaN, and a Decimal whose units do not fit the column.
    for (const QVariant &v : recusados) {
        QVERIFY2(!limite.setValue(v), qPrintable(v.toString()));
        QCOMPARE(limite.asDecimal().toString(), QStringLiteral("1234.56"));
    }
    // A refusal also leaves its message in lastError.
    QVERIFY(!c.cds->lastError().isEmpty());
    Field &taxa = c.cds->fieldByName("TAXA");
    // DOUBLE and FLOAT fields refuse NaN and both infinities, and FLOAT also refuses a double
    // beyond its own range; the 2.5 set first survives all of them.
    QVERIFY(taxa.setValue(2.5));
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()})
        QVERIFY(!taxa.setValue(d));
    QVERIFY(!c.cds->fieldByName("ALIQ").setValue(1e300));
    QCOMPARE(taxa.asFloat(), 2.5);
    // Integers read pt-BR too.
    QVERIFY(c.cds->fieldByName("GRANDE").setValue(QStringLiteral("1.234")));
    QCOMPARE(c.cds->fieldByName("GRANDE").asInteger(), qint64(1234));
    QVERIFY(!c.cds->fieldByName("PEQ").setValue(QStringLiteral("12,5")));
    // A text longer than its column, assigned by code, is cut to it and saves.
    QVERIFY(c.cds->fieldByName("OBS").setValue(QStringLiteral("0123456789ABCDEF")));
    QCOMPARE(c.cds->fieldByName("OBS").asString(), QStringLiteral("0123456789"));
    QVERIFY(c.cds->post());
    // The argument is the count of failures tolerated and the return is how many changes failed; 0
    // means everything was written.
    QCOMPARE(c.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT OBS FROM TB_CLIENTE WHERE ID_CLIENTE = 1").toString(), QStringLiteral("0123456789"));
}

void TestDataSet::parametersThatDoNotFitAreRefused()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (1, 'A')"));
    QObject owner;
    // With no select the chain runs statements only; showErrors off makes failures fill lastError
    // without opening a box.
    Chain din = makeChain(&owner, db.seatA, "Dinamica", QString());
    din.cds->setShowErrors(false);
    din.cds->setCommandText("UPDATE TB_CLIENTE SET VL_LIMITE = :V, TAXA = :T WHERE ID_CLIENTE = 1");
    // Sets both parameters and runs the update, returning what execute reports.
    auto roda = [&](const QVariant &v, const QVariant &t) {
        din.cds->paramByName("V").setValue(v);
        din.cds->paramByName("T").setValue(t);
        return din.cds->execute();
    };
    // A double is taken exactly, not through nine decimals of room.
    QVERIFY(roda(1e10, 0.5));
    QCOMPARE(readOne(db.seatB, "SELECT CAST(VL_LIMITE AS VARCHAR(40)) FROM TB_CLIENTE").toString(),
             QStringLiteral("10000000000.00"));
    // pt-BR text: "1.234" is a thousand and more.
    QVERIFY(roda(QStringLiteral("1.234"), 0.5));
    QCOMPARE(readOne(db.seatB, "SELECT CAST(VL_LIMITE AS VARCHAR(40)) FROM TB_CLIENTE").toString(),
             QStringLiteral("1234.00"));
    const QList<QVariant> recusados = {1e17, 1e300, std::numeric_limits<double>::quiet_NaN(), QStringLiteral("1.5"),
                                       QStringLiteral("abc")};
    // Every refused value fails the execute with a message, and nothing reaches the server.
    for (const QVariant &v : recusados) {
        QVERIFY2(!roda(v, 0.5), qPrintable(v.toString()));
        QVERIFY(!din.cds->lastError().isEmpty());
    }
    // A valid value for V does not carry the statement when T is infinite; the column still reads
    // 1234.00 afterwards.
    QVERIFY(!roda(QStringLiteral("1,00"), std::numeric_limits<double>::infinity()));
    QCOMPARE(readOne(db.seatB, "SELECT CAST(VL_LIMITE AS VARCHAR(40)) FROM TB_CLIENTE").toString(),
             QStringLiteral("1234.00"));
}

void TestDataSet::exactNumerics()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    QVERIFY(addCliente(c.cds, 1, "A"));
    c.cds->edit();
    // The three numeric kinds at their widest: money at 18,2, kilos at 18,3 with thirteen integer
    // digits, and a unit price at 18,4 typed as pt-BR text.
    QVERIFY(c.cds->fieldByName("VL_LIMITE").setValue(Decimal::fromString(u"1234567.89")));
    QVERIFY(c.cds->fieldByName("QT_KG").setValue(Decimal::fromString(u"9999999999999.999")));
    QVERIFY(c.cds->fieldByName("VL_UNIT").setValue(QStringLiteral("12.345,6789")));
    // Appending the next client posts the edit in progress on the current one.
    QVERIFY(addCliente(c.cds, 2, "B"));
    c.cds->edit();
    QVERIFY(c.cds->fieldByName("VL_LIMITE").setValue(Decimal::fromString(u"9999999999999999.99")));
    QVERIFY(addCliente(c.cds, 3, "C"));
    c.cds->edit();
    // The doubles 0.1 and 0.2 become two-decimal money, so the server's sum of both is exactly
    // 0.30.
    c.cds->fieldByName("VL_LIMITE").setValue(0.1);
    QVERIFY(addCliente(c.cds, 4, "D"));
    c.cds->edit();
    c.cds->fieldByName("VL_LIMITE").setValue(0.2);
    QCOMPARE(c.cds->applyUpdates(0), 0);

    // What the server holds, as text, and what a fresh open reads.
    QCOMPARE(readOne(db.seatB, "SELECT CAST(VL_LIMITE AS VARCHAR(40)) FROM TB_CLIENTE WHERE ID_CLIENTE = 2").toString(),
             QStringLiteral("9999999999999999.99"));
    // Cast to VARCHAR, the server shows the digits it stores rather than a value passed back
    // through a double.
    QCOMPARE(readOne(db.seatB, "SELECT CAST(QT_KG AS VARCHAR(40)) FROM TB_CLIENTE WHERE ID_CLIENTE = 1").toString(),
             QStringLiteral("9999999999999.999"));
    QObject o2;
    Chain b = clienteChain(&o2, db.seatB);
    QVERIFY(b.cds->open());
    QVERIFY(b.cds->locate("ID_CLIENTE", 1));
    QCOMPARE(b.cds->fieldByName("VL_LIMITE").asDecimal().toString(), QStringLiteral("1234567.89"));
    QCOMPARE(b.cds->fieldByName("VL_UNIT").asDecimal().toString(), QStringLiteral("12345.6789"));
    QVERIFY(b.cds->locate("ID_CLIENTE", 2));
    QCOMPARE(b.cds->fieldByName("VL_LIMITE").asDecimal().toString(), QStringLiteral("9999999999999999.99"));
    // The money mask groups all sixteen integer digits.
    QCOMPARE(b.cds->fieldByName("VL_LIMITE").displayText(), QStringLiteral("9.999.999.999.999.999,99"));

    // 0.1 + 0.2 summed by the server and by Decimal.
    QCOMPARE(readOne(db.seatB, "SELECT SUM(VL_LIMITE) FROM TB_CLIENTE WHERE ID_CLIENTE IN (3, 4)").value<Decimal>().toString(),
             QStringLiteral("0.30"));
    // Adding the fetched values as Decimal must give the same 0.30 as the server.
    Decimal sum;
    for (b.cds->first(); !b.cds->eof(); b.cds->next())
        if (b.cds->fieldByName("ID_CLIENTE").asInteger() >= 3) sum += b.cds->fieldByName("VL_LIMITE").asDecimal();
    QCOMPARE(sum.toString(), QStringLiteral("0.30"));

    // A Decimal parameter compared to a NUMERIC column matches exactly.
    Chain p = makeChain(&o2, db.seatB, "P", "SELECT ID_CLIENTE FROM TB_CLIENTE WHERE VL_LIMITE = :V");
    // The parameter is bound as an exact number, so equality with the stored 9999999999999999.99
    // finds client 2 alone.
    p.cds->paramByName("V").setValue(Decimal::fromString(u"9999999999999999.99"));
    QVERIFY(p.cds->open());
    QCOMPARE(p.cds->recordCount(), 1);
    QCOMPARE(p.cds->field(0).asInteger(), 2);

    // The same row is found again by its exact original value (where-all update).
    QVERIFY(b.cds->locate("ID_CLIENTE", 2));
    // In the default where-all mode the update compares every original column, so an inexact read
    // of the big limit would match no row and count as a failure.
    b.cds->edit();
    b.cds->fieldByName("OBS").setValue("x");
    QCOMPARE(b.cds->applyUpdates(0), 0);
}

void TestDataSet::typesRoundTrip()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    QVERIFY(c.cds->append());
    auto &f = *c.cds;
    f.fieldByName("ID_CLIENTE").setValue(7);
    // Accented text checks the connection's character set in both directions.
    f.fieldByName("NOME").setValue(QStringLiteral("JOSÉ AÇÃO"));
    f.fieldByName("FLAG").setValue("S");
    // Date text is dd/MM/yyyy; 29 February 2024 exists.
    QVERIFY(f.fieldByName("DT_CADASTRO").setValue(QStringLiteral("29/02/2024")));
    f.fieldByName("HORA").setValue(QTime(13, 45, 10));
    // Six hundred milliseconds check that TIMESTAMP keeps its fraction.
    f.fieldByName("ALTERADO").setValue(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 600)));
    f.fieldByName("TAXA").setValue(1.0 / 3.0);
    f.fieldByName("ALIQ").setValue(0.1);
    // A 40000-character memo checks that long blob text is read back whole.
    f.fieldByName("NOTAS").setValue(QString(40000, u'ç'));
    f.fieldByName("PEQ").setValue(-7);
    // A value above 2^53 would lose its final 1 if it passed through a double.
    f.fieldByName("GRANDE").setValue(qlonglong(9000000000000000001LL));
    f.fieldByName("VL_UNIT").setValue("1,2345");
    // Refused assignments return false and leave the values set before untouched.
    QVERIFY(!f.fieldByName("PEQ").setValue(70000)); // out of SMALLINT range
    QVERIFY(!f.fieldByName("ID_GRUPO").setValue("abc"));
    QCOMPARE(f.applyUpdates(0), 0);

    QObject o2;
    Chain b = clienteChain(&o2, db.seatB);
    QVERIFY(b.cds->open());
    auto &g = *b.cds;
    QCOMPARE(g.fieldByName("NOME").asString(), QStringLiteral("JOSÉ AÇÃO"));
    QCOMPARE(g.fieldByName("FLAG").asString(), QStringLiteral("S"));
    QCOMPARE(g.fieldByName("DT_CADASTRO").asDate(), QDate(2024, 2, 29));
    QCOMPARE(g.fieldByName("DT_CADASTRO").displayText(), QStringLiteral("29/02/2024"));
    QCOMPARE(g.fieldByName("HORA").asTime(), QTime(13, 45, 10));
    QCOMPARE(g.fieldByName("ALTERADO").asDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 600)));
    // DOUBLE PRECISION comes back exactly; FLOAT only to single precision, hence the float
    // comparison.
    QCOMPARE(g.fieldByName("TAXA").asFloat(), 1.0 / 3.0);
    QCOMPARE(float(g.fieldByName("ALIQ").asFloat()), 0.1f);
    QCOMPARE(g.fieldByName("ALIQ").asString(), QStringLiteral("0,1"));
    // Text of a float field is pt-BR and capped at nine decimals.
    QCOMPARE(g.fieldByName("TAXA").asString(), QStringLiteral("0,333333333")); // nine decimals at most
    QCOMPARE(g.fieldByName("NOTAS").asString(), QString(40000, u'ç'));
    QCOMPARE(g.fieldByName("PEQ").asInteger(), -7);
    QCOMPARE(g.fieldByName("GRANDE").asInteger(), qint64(9000000000000000001LL));
    // NULLs read as the screens expect.
    QVERIFY(g.fieldByName("VL_LIMITE").isNull());
    // NULL columns report isNull, yet the typed getters read them as zero or empty.
    QCOMPARE(g.fieldByName("VL_LIMITE").asDecimal().toString(), QStringLiteral("0.00"));
    QCOMPARE(g.fieldByName("ID_GRUPO").asInteger(), 0);
    QCOMPARE(g.fieldByName("OBS").asString(), QString());
    QVERIFY(g.fieldByName("DT_CADASTRO").isNull() == false);
    // A row found by every original value including a FLOAT, a DOUBLE and a TIMESTAMP.
    g.edit();
    // The update finds the row by every original value, so the FLOAT, DOUBLE and TIMESTAMP
    // originals must compare equal to what the server holds.
    g.fieldByName("OBS").setValue("ok");
    QCOMPARE(g.applyUpdates(0), 0);
    // Values come back as the same kinds whether read, posted or read back.
    const QList<QPair<const char *, QMetaType>> kinds = {
        {"ID_CLIENTE", QMetaType::fromType<int>()}, {"PEQ", QMetaType::fromType<int>()},
        {"GRANDE", QMetaType::fromType<qlonglong>()}, {"NOME", QMetaType::fromType<QString>()},
        {"FLAG", QMetaType::fromType<QString>()}, {"VL_UNIT", QMetaType::fromType<Decimal>()},
        {"TAXA", QMetaType::fromType<double>()}, {"ALIQ", QMetaType::fromType<double>()},
        {"DT_CADASTRO", QMetaType::fromType<QDate>()}, {"HORA", QMetaType::fromType<QTime>()},
        {"ALTERADO", QMetaType::fromType<QDateTime>()}, {"NOTAS", QMetaType::fromType<QString>()}};
    // Gives the first field whose QVariant type differs from the expected one, or an empty string
    // when all match.
    auto sameKinds = [&] {
        for (const auto &[name, type] : kinds)
            if (g.fieldByName(name).value().metaType() != type) return QString::fromLatin1(name);
        return QString();
    };
    // The kinds must hold as read, after a local post, and after applyUpdates reads the server's
    // values back.
    QCOMPARE(sameKinds(), QString());
    g.edit();
    QVERIFY(g.fieldByName("OBS").setValue("ok 2"));
    QVERIFY(g.post());
    QCOMPARE(sameKinds(), QString());
    QCOMPARE(g.applyUpdates(0), 0);
    QCOMPARE(sameKinds(), QString());
    // Decimal(12345, 4) is 1.2345, the value typed as "1,2345".
    QCOMPARE(g.fieldByName("VL_UNIT").asDecimal(), Decimal(12345, 4));

    // Raw bytes stay bytes, blanks and zeros included.
    QVERIFY(db.exec("CREATE TABLE TB_BYTES (ID INTEGER NOT NULL PRIMARY KEY, B CHAR(4) CHARACTER SET OCTETS, V BLOB)"));
    // OCTETS and untyped BLOB columns carry QByteArray; a zero byte and a trailing blank must be
    // neither trimmed nor cut.
    Chain r = makeChain(&owner, db.seatA, "Bytes", "SELECT * FROM TB_BYTES");
    QVERIFY(r.cds->open());
    QVERIFY(r.cds->append());
    r.cds->fieldByName("ID").setValue(1);
    // The explicit length keeps bytes past the embedded zero, where a plain C string would end.
    r.cds->fieldByName("B").setValue(QVariant(QByteArray("a\0 ", 4)));
    r.cds->fieldByName("V").setValue(QVariant(QByteArray("\x01\x00\xff", 3)));
    QCOMPARE(r.cds->applyUpdates(0), 0);
    r.cds->close();
    QVERIFY(r.cds->open());
    QCOMPARE(r.cds->fieldByName("B").value(), QVariant(QByteArray("a\0 ", 4)));
    QCOMPARE(r.cds->fieldByName("V").value(), QVariant(QByteArray("\x01\x00\xff", 3)));
}

void TestDataSet::changeLogRules()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, OBS) VALUES (1, 'UM', 'a')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (2, 'DOIS')"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    ClientDataSet &d = *c.cds;
    QVERIFY(d.open());
    // A fresh open is in browse state with both rows cached.
    QCOMPARE(d.state(), ClientDataSet::State::Browse);
    QCOMPARE(d.recordCount(), 2);

    // Repeated edits keep the first originals.
    d.first();
    // Two posts on one row stay one pending change, and oldValue still holds what the server had.
    d.edit();
    QCOMPARE(d.state(), ClientDataSet::State::Edit);
    d.fieldByName("OBS").setValue("b");
    QVERIFY(d.post());
    d.edit();
    d.fieldByName("OBS").setValue("c");
    d.post();
    QCOMPARE(d.changeCount(), 1);
    QCOMPARE(d.fieldByName("OBS").oldValue().toString(), QStringLiteral("a"));
    // Edited back to the original: nothing pending.
    d.edit();
    // Setting the column back to the server's value removes the pending change.
    d.fieldByName("OBS").setValue("a");
    d.post();
    QCOMPARE(d.changeCount(), 0);

    // Cancel of an edit and of an append.
    d.edit();
    // cancel restores the record as it was before edit; cancelling an append removes the row it
    // made.
    d.fieldByName("OBS").setValue("zzz");
    d.cancel();
    QCOMPARE(d.fieldByName("OBS").asString(), QStringLiteral("a"));
    d.append();
    QCOMPARE(d.recordCount(), 3);
    d.cancel();
    QCOMPARE(d.recordCount(), 2);
    QCOMPARE(d.changeCount(), 0);

    // Edits of a pending insert stay one insert; deleting it drops it.
    QVERIFY(addCliente(&d, 3, "TRES"));
    // Edits to a row the server has not seen merge into its insert; deleting it drops both row and
    // change.
    d.edit();
    d.fieldByName("NOME").setValue("TRES!");
    d.post();
    QCOMPARE(d.changeCount(), 1);
    QCOMPARE(d.updateStatus(), ClientDataSet::UpdateStatus::Inserted);
    QVERIFY(d.del());
    QCOMPARE(d.changeCount(), 0);
    QCOMPARE(d.recordCount(), 2);

    // Post refuses an empty required field.
    d.fieldByName("NOME").setRequired(true);
    {
        tramel::ui::MessageScript script;
        // With NOME required and empty, post fails with one box, caught by the local script, and
        // the record stays in insert state as typed.
        d.append();
        d.fieldByName("ID_CLIENTE").setValue(9);
        QVERIFY(!d.post());
        QCOMPARE(d.state(), ClientDataSet::State::Insert);
        QCOMPARE(script.records().size(), 1);
        d.cancel();
    }

    // Writing in browse state is refused.
    QVERIFY(!d.fieldByName("OBS").setValue("x"));

    // cancelUpdates restores everything; revertRecord only the current one.
    d.first();
    // Three pending kinds follow: an edit of row 1, a delete of row 2 and an insert of client 4.
    d.edit();
    d.fieldByName("OBS").setValue("mudou");
    d.post();
    d.next();
    QVERIFY(d.del());
    QVERIFY(addCliente(&d, 4, "QUATRO"));
    QCOMPARE(d.changeCount(), 3);
    // revertRecord undoes only the current record's change, here the insert just added; the edit
    // and the delete remain.
    d.revertRecord(); // the pending insert goes
    QCOMPARE(d.changeCount(), 2);
    QCOMPARE(d.recordCount(), 1);
    // Reverting a record still being inserted drops only that record.
    d.append();
    // An append not yet posted leaves the change count as it was when reverted.
    d.revertRecord();
    QCOMPARE(d.changeCount(), 2);
    QCOMPARE(d.recordCount(), 1);
    // cancelUpdates undoes everything: the deleted row returns and row 1 shows its server value
    // again.
    d.cancelUpdates();
    QCOMPARE(d.changeCount(), 0);
    QCOMPARE(d.recordCount(), 2);
    d.first();
    QCOMPARE(d.fieldByName("OBS").asString(), QStringLiteral("a"));

    // Edit of an empty dataset starts an insert; navigation posts.
    Chain e = makeChain(&owner, db.seatA, "Vazio", "SELECT * FROM TB_ITEM", {});
    // Empty definitions: the fields come from the select's columns.
    QVERIFY(e.cds->open());
    QVERIFY(e.cds->isEmpty() && e.cds->eof() && e.cds->bof());
    // There is no row to edit, so edit starts an insert.
    QVERIFY(e.cds->edit());
    QCOMPARE(e.cds->state(), ClientDataSet::State::Insert);
    e.cds->fieldByName("ID_ITEM").setValue(1);
    e.cds->fieldByName("ID_CLIENTE").setValue(1);
    // Moving the cursor posts the record in progress, leaving one pending change.
    e.cds->first();
    QCOMPARE(e.cds->state(), ClientDataSet::State::Browse);
    QCOMPARE(e.cds->changeCount(), 1);

    // close drops rows and the log.
    e.cds->close();
    QVERIFY(!e.cds->active());
    QCOMPARE(e.cds->changeCount(), 0);
}

void TestDataSet::applyIsAtomic()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (2, 'EXISTE')"));
    QObject owner;
    // The WHERE hides client 2, so the cache does not know the server already holds that key.
    Chain c = makeChain(&owner, db.seatA, "Cli", "SELECT ID_CLIENTE, NOME FROM TB_CLIENTE WHERE ID_CLIENTE > 100");
    ClientDataSet &d = *c.cds;
    QVERIFY(d.open());
    QVERIFY(addCliente(&d, 1, "A"));
    QVERIFY(addCliente(&d, 2, "DUPLICADO")); // unique violation
    QVERIFY(addCliente(&d, 3, "C"));
    // Tolerance 0 rolls the whole apply back on any failure: one failure reported, all three
    // changes still pending, and only the first row on the server.
    QCOMPARE(d.applyUpdates(0), 1);
    QCOMPARE(d.changeCount(), 3);
    // The text comes from the server, so either wording of the key violation is accepted.
    QVERIFY(d.applyErrors().first().contains("PRIMARY", Qt::CaseInsensitive)
            || d.applyErrors().first().contains("unique", Qt::CaseInsensitive));
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 1);

    // A text longer than its column, assigned by code, is cut to it and the
    // row that failed before now saves under its new key.
    QVERIFY(d.locate("ID_CLIENTE", 2));
    d.edit();
    d.fieldByName("NOME").setValue(QString(61, u'x'));
    QCOMPARE(d.fieldByName("NOME").asString(), QString(60, u'x'));
    // With a new key the failed insert goes in, and rows 1 and 3, rolled back before, are written
    // in the same apply: 1 + 3 = 4 rows.
    d.fieldByName("ID_CLIENTE").setValue(5);
    QCOMPARE(d.applyUpdates(0), 0);
    // An edit of a row already inserted becomes an update on the server.
    d.edit();
    d.fieldByName("NOME").setValue("CINCO");
    QCOMPARE(d.applyUpdates(0), 0);
    QCOMPARE(d.changeCount(), 0);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 4);

    // With unlimited tolerance the good rows are committed and the bad stay.
    QVERIFY(addCliente(&d, 6, "SEIS"));
    QVERIFY(addCliente(&d, 2, "DE NOVO"));
    // Tolerance -1 commits what worked and keeps what failed: client 6 is written, the duplicate 2
    // stays pending, and the server counts five.
    QCOMPARE(d.applyUpdates(-1), 1);
    QCOMPARE(d.changeCount(), 1);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 5);
}

void TestDataSet::twoSeatsInsertSameKey()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    Chain b = clienteChain(&owner, db.seatB);
    Chain dinA = makeChain(&owner, db.seatA, "DinamicaA", QString());
    Chain dinB = makeChain(&owner, db.seatB, "DinamicaB", QString());
    // Reopens a dynamic chain for MAX+1, so each call sees rows committed since; on an empty table
    // NULL reads as 0 and both seats pick 1.
    auto nextKey = [](ClientDataSet *din) {
        din->close();
        din->setIndexFieldNames(QString());
        din->setCommandText(" SELECT MAX(ID_CLIENTE) FROM TB_CLIENTE ");
        din->open();
        return din->field(0).asInteger() + 1;
    };
    QVERIFY(a.cds->open());
    QVERIFY(b.cds->open());
    a.cds->append();
    a.cds->fieldByName("NOME").setValue("SEAT A");
    b.cds->append();
    b.cds->fieldByName("NOME").setValue("SEAT B");
    a.cds->fieldByName("ID_CLIENTE").setValue(nextKey(dinA.cds));
    b.cds->fieldByName("ID_CLIENTE").setValue(nextKey(dinB.cds));
    QCOMPARE(a.cds->applyUpdates(0), 0);
    // Seat B loses the race for key 1 and reports one failure.
    QCOMPARE(b.cds->applyUpdates(0), 1);
    // The failed record is still being inserted, as the user left it.
    QCOMPARE(b.cds->state(), ClientDataSet::State::Insert);
    QCOMPARE(b.cds->fieldByName("NOME").asString(), QStringLiteral("SEAT B"));
    // Saving again with a new maximum succeeds.
    b.cds->fieldByName("ID_CLIENTE").setValue(nextKey(dinB.cds));
    QCOMPARE(b.cds->applyUpdates(0), 0);
    QCOMPARE(b.cds->fieldByName("ID_CLIENTE").asInteger(), 2);
}

void TestDataSet::editOfRowChangedByOtherSeat()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, OBS) VALUES (1, 'ORIGINAL', 'o')"));
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    Chain b = clienteChain(&owner, db.seatB);
    QVERIFY(a.cds->open());
    QVERIFY(b.cds->open());
    b.cds->edit();
    b.cds->fieldByName("OBS").setValue("seat b");
    // Seat B commits a new OBS, so seat A's cached original no longer matches the server.
    QCOMPARE(b.cds->applyUpdates(0), 0);

    a.cds->edit();
    a.cds->fieldByName("NOME").setValue("SEAT A");
    // Under where-all seat A's update finds no row and counts as a failure; the record stays in
    // edit with the user's value.
    QCOMPARE(a.cds->applyUpdates(0), 1);
    QCOMPARE(a.cds->state(), ClientDataSet::State::Edit);
    QCOMPARE(a.cds->fieldByName("NOME").asString(), QStringLiteral("SEAT A"));
    // The window cancels: nothing stays pending in the shared chain.
    a.cds->cancel();
    QCOMPARE(a.cds->changeCount(), 0);
    QCOMPARE(a.cds->fieldByName("NOME").asString(), QStringLiteral("ORIGINAL"));
    // A failed insert cancelled leaves nothing either.
    a.cds->append();
    a.cds->fieldByName("ID_CLIENTE").setValue(1); // duplicate key
    a.cds->fieldByName("NOME").setValue("DUP");
    // The duplicate key fails, and the row stays in insert state for the user to change or cancel.
    QCOMPARE(a.cds->applyUpdates(0), 1);
    QCOMPARE(a.cds->state(), ClientDataSet::State::Insert);
    a.cds->cancel();
    QCOMPARE(a.cds->changeCount(), 0);
    QCOMPARE(a.cds->recordCount(), 1);
    // Reopened, the other seat's values show.
    a.cds->close();
    // Only a reopen shows seat B's OBS; the cache does not reread on its own.
    QVERIFY(a.cds->open());
    QCOMPARE(a.cds->fieldByName("OBS").asString(), QStringLiteral("seat b"));
    QCOMPARE(a.cds->fieldByName("NOME").asString(), QStringLiteral("ORIGINAL"));
}

void TestDataSet::keyOnlyModeIgnoresOtherColumns()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, OBS) VALUES (1, 'ORIGINAL', 'o')"));
    QObject owner;
    ChainOptions keyOnly;
    // WhereKeyOnly finds the row by its key alone, so another seat's change to other columns does
    // not block the update.
    keyOnly.updateMode = UpdateMode::WhereKeyOnly;
    Chain a = clienteChain(&owner, db.seatA, keyOnly);
    Chain b = clienteChain(&owner, db.seatB);
    QVERIFY(a.cds->open());
    QVERIFY(b.cds->open());
    b.cds->edit();
    b.cds->fieldByName("OBS").setValue("seat b");
    QCOMPARE(b.cds->applyUpdates(0), 0);
    a.cds->edit();
    a.cds->fieldByName("NOME").setValue("SEAT A");
    // B's OBS survives beside A's NOME, so the key-only update writes only the column A changed.
    QCOMPARE(a.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT NOME || '/' || OBS FROM TB_CLIENTE").toString(), QStringLiteral("SEAT A/seat b"));
    // Key-only without a declared key cannot find rows: a failed row.
    Chain n = makeChain(&owner, db.seatA, "SemChave", "SELECT ID_CLIENTE, NOME FROM TB_CLIENTE", {}, keyOnly);
    // These definitions are empty, so no key is declared: the update has nothing to match on and
    // the apply reports one failure.
    QVERIFY(n.cds->open());
    n.cds->edit();
    n.cds->fieldByName("NOME").setValue("X");
    QCOMPARE(n.cds->applyUpdates(0), 1);
}

void TestDataSet::nullsSurviveEdit()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    // FLAG is NULL by hand, overriding its default 'N'.
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, FLAG) VALUES (1, 'N', NULL)"));
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    QVERIFY(a.cds->open());
    QVERIFY(a.cds->fieldByName("VL_LIMITE").isNull());
    // Editing NOME must leave every NULL column NULL, not zero, empty text or a default.
    a.cds->edit();
    a.cds->fieldByName("NOME").setValue("OUTRO");
    QCOMPARE(a.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE WHERE VL_LIMITE IS NULL AND FLAG IS NULL"
                               " AND DT_CADASTRO IS NULL AND NOTAS IS NULL AND NOME = 'OUTRO'").toInt(), 1);
    // And a cleared value is written as NULL.
    a.cds->edit();
    a.cds->fieldByName("NOME").setValue("X");
    a.cds->fieldByName("OBS").setValue("tem");
    QCOMPARE(a.cds->applyUpdates(0), 0);
    a.cds->edit();
    // clear() makes the field NULL, and NULL is what gets written, not an empty string.
    a.cds->fieldByName("OBS").clear();
    QCOMPARE(a.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE WHERE OBS IS NULL").toInt(), 1);
}

void TestDataSet::joinedColumnsNeverWritten()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_GRUPO VALUES (1, 'GRUPO UM')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ID_GRUPO) VALUES (1, 'C', 1)"));
    QObject owner;
    // The joined column is even left updatable in its definition: the
    // origin check keeps it out of the statements.
    FieldDefs defs = clienteFields();
    // Marking the joined column for update and where does not put it in the statements: its origin
    // is still TB_GRUPO.
    defs.last().inUpdate = true;
    defs.last().inWhere = true;
    Chain a = makeChain(&owner, db.seatA, "Cliente", kClienteSql, defs, {});
    QVERIFY(a.cds->open());
    QCOMPARE(a.cds->fieldByName("NOME_DO_GRUPO").asString(), QStringLiteral("GRUPO UM"));
    a.cds->edit();
    a.cds->fieldByName("NOME_DO_GRUPO").setValue("MUDADO");
    QCOMPARE(a.cds->applyUpdates(0), 0); // only a joined column changed: nothing written
    a.cds->edit();
    a.cds->fieldByName("NOME").setValue("NOVO");
    a.cds->fieldByName("NOME_DO_GRUPO").setValue("OUTRO");
    QCOMPARE(a.cds->applyUpdates(0), 0);
    // TB_GRUPO keeps its own name after both edits.
    QCOMPARE(readOne(db.seatB, "SELECT NOME_DO_GRUPO FROM TB_GRUPO").toString(), QStringLiteral("GRUPO UM"));
    QCOMPARE(readOne(db.seatB, "SELECT NOME FROM TB_CLIENTE").toString(), QStringLiteral("NOVO"));
    // An insert through the join writes the client only.
    a.cds->append();
    a.cds->fieldByName("ID_CLIENTE").setValue(2);
    a.cds->fieldByName("NOME").setValue("DOIS");
    a.cds->fieldByName("ID_GRUPO").setValue(1);
    a.cds->fieldByName("NOME_DO_GRUPO").setValue("GRUPO UM");
    QCOMPARE(a.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_GRUPO").toInt(), 1);
    // The explicit table of a provider wins over the first table after FROM.
    ChainOptions explicitTable;
    // tableName overrides the first table after FROM, here TB_GRUPO, so the writes go to
    // TB_CLIENTE.
    explicitTable.tableName = "TB_CLIENTE";
    Chain j = makeChain(&owner, db.seatA, "Join",
                        "SELECT G.NOME_DO_GRUPO, C.ID_CLIENTE, C.NOME FROM TB_GRUPO G JOIN TB_CLIENTE C ON C.ID_GRUPO = G.ID_GRUPO",
                        {fd::string("NOME_DO_GRUPO", 50), fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60)},
                        explicitTable);
    QVERIFY(j.cds->open());
    QVERIFY(j.cds->locate("ID_CLIENTE", 2));
    j.cds->edit();
    j.cds->fieldByName("NOME").setValue("VIA JOIN");
    QCOMPARE(j.cds->applyUpdates(0), 0);
    QCOMPARE(readOne(db.seatB, "SELECT NOME FROM TB_CLIENTE WHERE ID_CLIENTE = 2").toString(), QStringLiteral("VIA JOIN"));
}

void TestDataSet::deleteOfVanishedRowFails()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (1, 'A')"));
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    QVERIFY(a.cds->open());
    // Seat B removes the row from under seat A's cache.
    QVERIFY(db.exec("DELETE FROM TB_CLIENTE", db.seatB));
    QVERIFY(a.cds->del());
    // A delete that finds no row counts as a failure and stays pending; cancelUpdates brings the
    // row back into the cache.
    QCOMPARE(a.cds->applyUpdates(0), 1);
    QCOMPARE(a.cds->changeCount(), 1);
    a.cds->cancelUpdates();
    QCOMPARE(a.cds->recordCount(), 1);
}

void TestDataSet::serverValuesReadBackAfterApply()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    QVERIFY(a.cds->open());
    QVERIFY(addCliente(a.cds, 1, "A"));
    QVERIFY(a.cds->fieldByName("FLAG").isNull());
    // After the insert the server's values are read back into the record, so the column default
    // shows although FLAG was never set.
    QCOMPARE(a.cds->applyUpdates(0), 0);
    QCOMPARE(a.cds->fieldByName("FLAG").asString(), QStringLiteral("N")); // column default

    // A key and a text set by a trigger come back, and the next edit finds the row by that key.
    QVERIFY(db.exec("CREATE SEQUENCE SEQ_ITEM"));
    QVERIFY(db.exec("CREATE TRIGGER TG_ITEM FOR TB_ITEM BEFORE INSERT AS BEGIN"
                    " IF (NEW.ID_ITEM IS NULL) THEN NEW.ID_ITEM = NEXT VALUE FOR SEQ_ITEM;"
                    " NEW.DESCRICAO = UPPER(NEW.DESCRICAO); END"));
    Chain i = makeChain(&owner, db.seatA, "Item", "SELECT * FROM TB_ITEM",
                        {fd::integer("ID_ITEM").key(), fd::integer("ID_CLIENTE"), fd::string("DESCRICAO", 30), fd::money("VALOR")});
    QVERIFY(i.cds->open());
    // ID_ITEM stays NULL so the trigger draws it from the sequence: 1 for "um", 2 for "dois".
    for (const char *d : {"um", "dois"}) {
        QVERIFY(i.cds->append());
        i.cds->fieldByName("ID_CLIENTE").setValue(1);
        i.cds->fieldByName("DESCRICAO").setValue(d);
        QVERIFY(i.cds->post());
    }
    QCOMPARE(i.cds->applyUpdates(0), 0);
    // The cursor is on the last row inserted, which came back with key 2 and upper-cased text.
    QCOMPARE(i.cds->fieldByName("ID_ITEM").asInteger(), 2);
    QCOMPARE(i.cds->fieldByName("DESCRICAO").asString(), QStringLiteral("DOIS"));
    i.cds->edit();
    // This edit is found by key 2 as read back; the NULL key held before the apply would match
    // nothing.
    i.cds->fieldByName("VALOR").setValue("7,50");
    QCOMPARE(i.cds->applyUpdates(0), 0);
    // Decimal(750, 2) is 7.50.
    QCOMPARE(readOne(db.seatA, "SELECT VALOR FROM TB_ITEM WHERE ID_ITEM = 2").value<Decimal>(), Decimal(750, 2));

    // A change that would reach two rows writes neither.
    Chain k = makeChain(&owner, db.seatA, "ItemPorCliente", "SELECT ID_CLIENTE, VALOR FROM TB_ITEM WHERE ID_ITEM = 1",
                        {fd::integer("ID_CLIENTE").key(), fd::money("VALOR")}, {.tableName = "TB_ITEM", .updateMode = UpdateMode::WhereKeyOnly});
    // Declaring ID_CLIENTE the key of TB_ITEM in key-only mode matches both items of client 1; a
    // change reaching more than one row is refused and rolled back.
    QVERIFY(k.cds->open());
    k.cds->edit();
    k.cds->fieldByName("VALOR").setValue(9);
    QCOMPARE(k.cds->applyUpdates(0), 1);
    QCOMPARE(k.cds->applyErrors(), QStringList{QStringLiteral("Mais de um registro encontrado para a alteração.")});
    QCOMPARE(readOne(db.seatA, "SELECT COUNT(*) FROM TB_ITEM WHERE VALOR = 9").toInt(), 0);
}

void TestDataSet::masterDetail()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (1, 'A')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (2, 'B')"));
    QVERIFY(db.exec("INSERT INTO TB_ITEM VALUES (10, 1, 'A1', 1.00)"));
    QVERIFY(db.exec("INSERT INTO TB_ITEM VALUES (11, 1, 'A2', 2.00)"));
    QVERIFY(db.exec("INSERT INTO TB_ITEM VALUES (20, 2, 'B1', 3.00)"));
    QObject owner;
    Chain m = clienteChain(&owner, db.seatA);
    Chain d = makeChain(&owner, db.seatA, "Item",
                        "SELECT * FROM TB_ITEM WHERE ID_CLIENTE = :ID_CLIENTE ORDER BY ID_ITEM",
                        {fd::integer("ID_ITEM").key(), fd::integer("ID_CLIENTE"), fd::string("DESCRICAO", 30), fd::money("VALOR")});
    // The detail's :ID_CLIENTE is taken from the master's current row, and the detail reopens as
    // the master moves.
    d.cds->setMasterSource(m.ds, {"ID_CLIENTE"});
    QVERIFY(m.cds->open());
    QVERIFY(d.cds->open());
    QCOMPARE(d.cds->recordCount(), 2);
    // On client 2 the detail holds B1 alone.
    m.cds->next();
    QCOMPARE(d.cds->recordCount(), 1);
    QCOMPARE(d.cds->fieldByName("DESCRICAO").asString(), QStringLiteral("B1"));
    // A new item gets the master's key.
    d.cds->append();
    // append fills the link field from the master.
    QCOMPARE(d.cds->fieldByName("ID_CLIENTE").asInteger(), 2);
    d.cds->fieldByName("ID_ITEM").setValue(21);
    QCOMPARE(d.cds->applyUpdates(0), 0);
    // Client 1 still has two items; client 2 now has B1 and the new 21.
    m.cds->first();
    QCOMPARE(d.cds->recordCount(), 2);
    m.cds->last();
    QCOMPARE(d.cds->recordCount(), 2);
    // A master in insert state gives an empty detail.
    m.cds->append();
    QVERIFY(d.cds->isEmpty());
    m.cds->cancel();
    QCOMPARE(d.cds->recordCount(), 2);
    // Controls disabled: the detail waits, then follows once.
    m.cds->disableControls();
    m.cds->first();
    // While disabled the detail still shows client 2 although the master is on client 1;
    // enableControls brings one reload.
    QCOMPARE(d.cds->fieldByName("ID_CLIENTE").asInteger(), 2);
    m.cds->enableControls();
    QCOMPARE(d.cds->fieldByName("ID_CLIENTE").asInteger(), 1);
}

void TestDataSet::sortAndLocate_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<bool>("ci");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<int>("expectedId"); // 0 = not found, cursor unchanged
    // Case-folded "ma" in the NOME order finds MARIA (3) before Mario (4); case-sensitive "Ma"
    // matches Mario only.
    QTest::newRow("prefix ci on sorted") << "NOME" << "NOME" << QVariant("ma") << true << true << 3;
    QTest::newRow("prefix case-sensitive") << "NOME" << "NOME" << QVariant("Ma") << false << true << 4;
    QTest::newRow("prefix nothing") << "NOME" << "NOME" << QVariant("zz") << true << true << 0;
    QTest::newRow("exact ci") << "NOME" << "NOME" << QVariant("MARIA") << true << false << 3;
    QTest::newRow("exact needs full") << "NOME" << "NOME" << QVariant("MAR") << true << false << 0;
    // With no index the search runs in natural order, where Mario (4) was inserted first.
    QTest::newRow("prefix unsorted") << "" << "NOME" << QVariant("ma") << true << true << 4;
    // The key text "5" is converted to the integer column's type.
    QTest::newRow("integer on sorted") << "ID_CLIENTE" << "ID_CLIENTE" << QVariant("5") << false << false << 5;
    // Money keys take pt-BR text: "2,50" equals 2.50.
    QTest::newRow("numeric exact") << "" << "VL_LIMITE" << QVariant("2,50") << false << false << 2;
    // An empty prefix matches every row, so the first in sort order, ANA (1), is found.
    QTest::newRow("empty prefix first row") << "NOME" << "NOME" << QVariant("") << true << true << 1;
}

void TestDataSet::sortAndLocate()
{
    QFETCH(QString, index);
    QFETCH(QString, field);
    QFETCH(QVariant, key);
    QFETCH(bool, ci);
    QFETCH(bool, partial);
    QFETCH(int, expectedId);
    TestDb db(kSchema);
    QVERIFY(db.ok);
    const char *rows[] = {"(1, 'ANA', 1.00)", "(2, 'bruno', 2.50)", "(3, 'MARIA', 3.00)", "(4, 'Mario', 4.00)", "(5, 'zeca', 5.00)"};
    // Insert out of order so the natural order differs from the sorted one.
    for (int i : {3, 0, 4, 2, 1})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, VL_LIMITE) VALUES %1").arg(rows[i])));
    QObject owner;
    Chain c = makeChain(&owner, db.seatA, "Cliente", "SELECT ID_CLIENTE, NOME, VL_LIMITE FROM TB_CLIENTE",
                        {fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60), fd::money("VL_LIMITE")});
    c.cds->setIndexFieldNames(index);
    QVERIFY(c.cds->open());
    // The cursor starts on the last row so a failed locate can be seen to leave it there.
    c.cds->last();
    const int before = c.cds->fieldByName("ID_CLIENTE").asInteger();
    LocateOptions o;
    o.caseInsensitive = ci;
    o.partialKey = partial;
    const bool found = c.cds->locate(field, key, o);
    QCOMPARE(found, expectedId != 0);
    QCOMPARE(int(c.cds->fieldByName("ID_CLIENTE").asInteger()), expectedId ? expectedId : before);
}

void TestDataSet::repeatedLocateFollowsChanges()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    for (auto r : {"(1, 'maria', 3)", "(2, 'Mario', 1)", "(3, 'ana', 3)", "(4, 'MARIA', 2)"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ID_GRUPO) VALUES %1").arg(r)));
    QObject owner;
    Chain c = makeChain(&owner, db.seatA, "Cliente", "SELECT ID_CLIENTE, NOME, ID_GRUPO FROM TB_CLIENTE ORDER BY ID_CLIENTE DESC",
                        {fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60), fd::integer("ID_GRUPO")});
    QVERIFY(c.cds->open());
    LocateOptions ci;
    ci.caseInsensitive = true;
    ci.partialKey = true;
    LocateOptions cs;
    cs.partialKey = true;
    // The first match in the current order (4, 3, 2, 1), asked several
    // times in a row as a search box does, and again after each change.
    auto found = [&](const QString &field, const QVariant &key, LocateOptions o) {
        return c.cds->locate(field, key, o) ? int(c.cds->fieldByName("ID_CLIENTE").asInteger()) : 0;
    };
    // Repeating the same searches must give the same answers each time, never starting from the
    // previous match.
    for (int round = 0; round < 3; ++round) {
        // The order is 4 MARIA, 3 ana, 2 Mario, 1 maria: case-folded "mar" hits 4 first,
        // case-sensitive "mar" reaches 1, and "Mari" reaches 2.
        QCOMPARE(found("NOME", "mar", ci), 4);
        QCOMPARE(found("NOME", "mar", cs), 1);
        QCOMPARE(found("NOME", "Mari", cs), 2);
        QCOMPARE(found("NOME", "x", ci), 0);
        QCOMPARE(found("ID_GRUPO", 3, {}), 3);
    }
    QVERIFY(c.cds->locate("ID_CLIENTE", 3));
    // Once row 3 becomes "marta" in group 1, case-sensitive "mar" finds 3 before 1, and group 3 is
    // left with client 1.
    c.cds->edit();
    c.cds->fieldByName("NOME").setValue("marta");
    c.cds->fieldByName("ID_GRUPO").setValue(1);
    QVERIFY(c.cds->post());
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(found("NOME", "mar", cs), 3);
        QCOMPARE(found("ID_GRUPO", 3, {}), 1);
    }
    QVERIFY(c.cds->locate("ID_CLIENTE", 4));
    // With 4 deleted, case-folded "MAR" finds 3 ahead of 2 and 1.
    QVERIFY(c.cds->del());
    for (int round = 0; round < 2; ++round) QCOMPARE(found("NOME", "MAR", ci), 3);
    c.cds->first();
    // insert on the first row places 9 ahead of 3, so 9 becomes the first case-folded match.
    QVERIFY(c.cds->insert());
    c.cds->fieldByName("ID_CLIENTE").setValue(9);
    c.cds->fieldByName("NOME").setValue("Marcos");
    QVERIFY(c.cds->post());
    for (int round = 0; round < 2; ++round) QCOMPARE(found("NOME", "mar", ci), 9);
}

void TestDataSet::sortSurvivesReopenAndEdits()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    for (auto r : {"(1, 'C', 1)", "(2, 'A', 2)", "(3, 'B', 2)", "(4, 'A', 1)"})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ID_GRUPO) VALUES %1").arg(r)));
    QObject owner;
    Chain c = makeChain(&owner, db.seatA, "Cliente", "SELECT ID_CLIENTE, NOME, ID_GRUPO FROM TB_CLIENTE ORDER BY ID_CLIENTE",
                        {fd::integer("ID_CLIENTE").key(), fd::string("NOME", 60), fd::integer("ID_GRUPO")});
    auto order = [&] {
        QStringList ids;
        for (c.cds->first(); !c.cds->eof(); c.cds->next()) ids << c.cds->fieldByName("ID_CLIENTE").asString();
        return ids.join(u',');
    };
    QVERIFY(c.cds->open());
    // By ID_GRUPO then NOME: group 1 holds A (4) and C (1), group 2 A (2) and B (3), giving
    // 4,1,2,3.
    c.cds->setIndexFieldNames("ID_GRUPO;NOME");
    QCOMPARE(order(), QStringLiteral("4,1,2,3"));
    // The index names outlive close and open.
    c.cds->close();
    QVERIFY(c.cds->open());
    QCOMPARE(order(), QStringLiteral("4,1,2,3"));
    // A posted record moves to its place and stays current.
    QVERIFY(c.cds->locate("ID_CLIENTE", 4));
    // Group 3 sorts client 4 last, and the cursor follows it to record number 4.
    c.cds->edit();
    c.cds->fieldByName("ID_GRUPO").setValue(3);
    c.cds->post();
    QCOMPARE(c.cds->fieldByName("ID_CLIENTE").asInteger(), 4);
    QCOMPARE(c.cds->recNo(), 4);
    // Clearing the index restores the select's ORDER BY.
    c.cds->setIndexFieldNames(QString());
    QCOMPARE(order(), QStringLiteral("1,2,3,4"));
}

void TestDataSet::commandTextAndParams()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_GRUPO VALUES (1, 'G')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ID_GRUPO, DT_CADASTRO) VALUES (1, 'ANA', 1, '2024-01-10')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ID_GRUPO, DT_CADASTRO) VALUES (2, 'O''BRIEN', 1, '2024-02-10')"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    // A search replaces the select; the definitions stay.
    c.cds->setCommandText(
        "SELECT C.*, G.NOME_DO_GRUPO FROM TB_CLIENTE C LEFT JOIN TB_GRUPO G ON G.ID_GRUPO = C.ID_GRUPO"
        " WHERE C.NOME LIKE :NOME AND C.DT_CADASTRO >= :DESDE AND ':IGNORADO' <> '' -- :COMENTARIO\n");
    // Only real parameters count: ":IGNORADO" inside quotes and ":COMENTARIO" after "--" are
    // skipped.
    QCOMPARE(c.cds->params().names(), QStringList({"NOME", "DESDE"}));
    c.cds->paramByName("NOME").setValue(QStringLiteral("O'B%")); // bound, never spliced
    // Parameter names match regardless of case.
    c.cds->paramByName("desde").setValue(QDate(2024, 2, 1));
    QVERIFY(c.cds->open());
    // Only O'BRIEN matches both the name prefix and a date from February on.
    QCOMPARE(c.cds->recordCount(), 1);
    // The new select keeps the definitions: the joined column stays out of updates and VL_LIMITE
    // keeps its mask.
    QVERIFY(!c.cds->fieldByName("NOME_DO_GRUPO").def().inUpdate);
    QCOMPARE(c.cds->fieldByName("VL_LIMITE").displayFormat(), QStringLiteral("###,###0.00"));
    c.cds->edit();
    c.cds->fieldByName("NOME").setValue("OBRIEN");
    QCOMPARE(c.cds->applyUpdates(0), 0);
    // Re-parsing keeps the values of names that remain.
    c.cds->close();
    // New text keeps the values of parameters whose names remain, so DESDE still holds its date.
    c.cds->setCommandText("SELECT C.*, G.NOME_DO_GRUPO FROM TB_CLIENTE C LEFT JOIN TB_GRUPO G ON G.ID_GRUPO = C.ID_GRUPO"
                          " WHERE C.DT_CADASTRO >= :DESDE");
    QCOMPARE(c.cds->paramByName("DESDE").asDate(), QDate(2024, 2, 1));
    {
        // An unknown parameter name shows one box; an unknown field name gives an invalid Field.
        tramel::ui::MessageScript script;
        c.cds->paramByName("NAO_EXISTE");
        QCOMPARE(script.records().size(), 1);
        QVERIFY(!c.cds->fieldByName("NAO_EXISTE").isValid());
    }
}

void TestDataSet::selectErrorShowsBoxAndKeepsState()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (1, 'A')"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    tramel::ui::MessageScript script;
    // Refresh of a broken statement: box shown, rows kept.
    const QString good = c.cds->commandText();
    // refresh of a broken select shows an error box, while the dataset stays active with its
    // cached row.
    c.cds->setCommandText("SELECT * FROM TB_NAO_EXISTE");
    QVERIFY(!c.cds->refresh());
    QCOMPARE(script.records().size(), 1);
    QCOMPARE(script.records().first().icon, tramel::ui::Icon::Error);
    QVERIFY(c.cds->active());
    QCOMPARE(c.cds->recordCount(), 1);
    // Opening the broken select fails and leaves the dataset closed, with a second box.
    c.cds->close();
    QVERIFY(!c.cds->open());
    QVERIFY(!c.cds->active());
    QCOMPARE(script.records().size(), 2);
    // A failing statement.
    Chain din = makeChain(&owner, db.seatA, "Dinamica", "UPDATE TB_CLIENTE SET NOME = NULL");
    // NOME is NOT NULL, so the update fails with a third box and a message in lastError.
    QVERIFY(!din.cds->execute());
    QCOMPARE(script.records().size(), 3);
    QVERIFY(!din.cds->lastError().isEmpty());
    // Putting the saved text back opens normally.
    c.cds->setCommandText(good);
    QVERIFY(c.cds->open());
}

void TestDataSet::executeAndProcedures()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("CREATE PROCEDURE SOMA_ITENS (PE_ID_CLIENTE INTEGER, PE_FATOR NUMERIC(18,2))"
                    " RETURNS (TOTAL NUMERIC(18,2)) AS BEGIN"
                    " SELECT COALESCE(SUM(VALOR), 0) * :PE_FATOR FROM TB_ITEM WHERE ID_CLIENTE = :PE_ID_CLIENTE INTO :TOTAL;"
                    " END"));
    QVERIFY(db.exec("CREATE PROCEDURE LISTA (PE_N INTEGER) RETURNS (N INTEGER) AS BEGIN"
                    " N = 1; WHILE (N <= PE_N) DO BEGIN SUSPEND; N = N + 1; END END"));
    QObject owner;
    Chain din = makeChain(&owner, db.seatA, "Dinamica", QString());
    // Columns by position: ID, client 1, text and value.
    din.cds->setCommandText("INSERT INTO TB_ITEM VALUES (:ID, 1, :D, :V)");
    for (int i = 1; i <= 3; ++i) {
        din.cds->paramByName("ID").setValue(i);
        din.cds->paramByName("D").setValue(QStringLiteral("item %1").arg(i));
        din.cds->paramByName("V").setValue(Decimal::fromString(u"0.10"));
        QVERIFY(din.cds->execute());
        // rowsAffected counts the last execute: one per insert here, three for the update below.
        QCOMPARE(din.cds->rowsAffected(), qint64(1));
    }
    din.cds->setCommandText("UPDATE TB_ITEM SET VALOR = VALOR + :V WHERE ID_CLIENTE = 1");
    din.cds->paramByName("V").setValue(Decimal::fromString(u"0.20"));
    QVERIFY(din.cds->execute());
    QCOMPARE(din.cds->rowsAffected(), qint64(3));
    // An executable procedure: PE_ parameters in, outputs back as params.
    Chain sp = makeChain(&owner, db.seatA, "SomaItens", "EXECUTE PROCEDURE SOMA_ITENS(:PE_ID_CLIENTE, :PE_FATOR)");
    // After the update each of the 3 items holds 0.30, summing 0.90; times "2" the output TOTAL is
    // 1.80.
    sp.cds->paramByName("PE_ID_CLIENTE").setValue(1);
    sp.cds->paramByName("PE_FATOR").setValue("2");
    QVERIFY(sp.cds->execute());
    QCOMPARE(sp.cds->paramByName("TOTAL").asDecimal().toString(), QStringLiteral("1.80"));
    // A selectable procedure as a row source.
    Chain rows = makeChain(&owner, db.seatA, "Lista", "SELECT N FROM LISTA(:PE_N)");
    // The procedure suspends once per row, so PE_N = 4 yields 1 to 4.
    rows.cds->paramByName("PE_N").setValue(4);
    QVERIFY(rows.cds->open());
    QCOMPARE(rows.cds->recordCount(), 4);
    rows.cds->last();
    QCOMPARE(rows.cds->fieldByName("N").asInteger(), 4);
    // cdsDinamica reads the first row by position or by name.
    din.cds->close();
    // The unnamed SUM is reached by position; 0.90 keeps the column's two decimals.
    din.cds->setCommandText("SELECT COUNT(*) AS QTD, SUM(VALOR) FROM TB_ITEM");
    QVERIFY(din.cds->open());
    QCOMPARE(din.cds->field(0).asInteger(), 3);
    QCOMPARE(din.cds->fieldByName("QTD").asInteger(), 3);
    QCOMPARE(din.cds->field(1).asDecimal().toString(), QStringLiteral("0.90"));
    // Fields made from columns go with close; the next select brings its own.
    din.cds->close();
    din.cds->setCommandText("SELECT DESCRICAO FROM TB_ITEM ORDER BY ID_ITEM");
    QVERIFY(din.cds->open());
    QCOMPARE(din.cds->fieldCount(), 1);
    QCOMPARE(din.cds->field(0).asString(), QStringLiteral("item 1"));
}

void TestDataSet::maxOfEmptyTableGivesOne()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain din = makeChain(&owner, db.seatA, "Dinamica", " SELECT MAX(ID_CLIENTE) FROM TB_CLIENTE ");
    QVERIFY(din.cds->open());
    // MAX of no rows is NULL; asInteger reads it as 0, so the next key computed from it is 1.
    QVERIFY(din.cds->field(0).isNull());
    QCOMPARE(din.cds->field(0).asInteger() + 1, 1);
}

// Seat A keeps a new item uncommitted while seat B takes its own key and
// saves: B never takes A's key, and both commit.
void TestDataSet::newKeysOfTwoSeatsNeverCollide()
{
    TestDb db(kSchema + QStringList{QStringLiteral("CREATE SEQUENCE GEN_ITEM")});
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (1, 1)"));
    const QString insere = QStringLiteral("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (?, ?)");
    // Instrucoes in its default mode keeps A's statements uncommitted until commit, so seat B
    // cannot see A's row.
    Instrucoes a(db.seatA);
    // The key must sit above row 1 and stay A's even while A's insert is uncommitted.
    const qint64 chaveA = a.proximaChave("TB_ITEM", "ID_ITEM");
    QVERIFY2(a.exec(insere, {chaveA, 10}), qPrintable(a.erro()));
    {
        Instrucoes b(db.seatB);
        const qint64 chaveB = b.proximaChave("TB_ITEM", "ID_ITEM");
        QVERIFY2(b.ok(), qPrintable(b.erro()));
        QVERIFY(chaveB > 1);
        QVERIFY(chaveB != chaveA);
        QVERIFY(b.exec(insere, {chaveB, 20}));
        QVERIFY2(b.commit(), qPrintable(b.erro()));
    }
    QVERIFY2(a.commit(), qPrintable(a.erro()));
    // Row 1 plus one row per seat gives three distinct keys.
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(DISTINCT ID_ITEM) FROM TB_ITEM").toInt(), 3);
}

// Rows written without the generator (an older program, a hand insert) may
// pass it: the key given is still above every row. Names that are not plain
// identifiers are refused.
void TestDataSet::newKeyAboveRowsWrittenWithoutGenerator()
{
    TestDb db(kSchema + QStringList{QStringLiteral("CREATE SEQUENCE GEN_ITEM")});
    QVERIFY(db.ok);
    // On an empty table the first key is 1.
    QCOMPARE(novaChave(db.seatA, "TB_ITEM", "ID_ITEM"), 1);
    for (int id : {2, 3, 50})
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (%1, 1)").arg(id)));
    // Rows 2, 3 and 50 were written by hand, so the next key jumps to 51, and seat B's draw after
    // it is 52.
    QCOMPARE(novaChave(db.seatA, "TB_ITEM", "ID_ITEM"), 51);
    QCOMPARE(novaChave(db.seatB, "TB_ITEM", "ID_ITEM"), 52);
    // Inside a guard the draw survives its rollback: no key is ever given twice.
    {
        // The draw of 53 is not undone when the guard rolls back, so the next call gives 54.
        Transacao t(db.seatA);
        QCOMPARE(novaChave(db.seatA, "TB_ITEM", "ID_ITEM"), 53);
    }
    QCOMPARE(novaChave(db.seatA, "TB_ITEM", "ID_ITEM"), 54);
    QString erro;
    // A table or column that is not a plain identifier, or a table with no generator, gives 0 and
    // an error; nothing runs, and the three rows remain.
    QCOMPARE(novaChave(db.seatA, "TB_ITEM; DELETE FROM TB_ITEM", "ID_ITEM", &erro), 0);
    QVERIFY(!erro.isEmpty());
    QCOMPARE(novaChave(db.seatA, "TB_ITEM", "ID_ITEM) FROM TB_ITEM --", &erro), 0);
    QCOMPARE(novaChave(db.seatA, "TB_SEM_GERADOR", "ID", &erro), 0);
    QCOMPARE(readOne(db.seatA, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 3);
}

void TestDataSet::decimalReadRefusesWhatDoesNotFit_data()
{
    QTest::addColumn<QVariant>("lido");
    QTest::addColumn<int>("escala");
    QTest::addColumn<bool>("cabe");
    QTest::addColumn<QString>("texto");
    // Scale -1 keeps the value's own scale; other scales rescale and round, so 123.455 becomes
    // 123.46.
    QTest::newRow("NULL at scale") << QVariant() << 2 << true << "0.00";
    QTest::newRow("own scale") << QVariant::fromValue(Decimal(123456, 3)) << -1 << true << "123.456";
    QTest::newRow("shortened, rounded") << QVariant::fromValue(Decimal(123455, 3)) << 2 << true << "123.46";
    QTest::newRow("integer") << QVariant(qlonglong(7)) << 2 << true << "7.00";
    QTest::newRow("text number") << QVariant(QStringLiteral("12.5")) << -1 << true << "12.5";
    QTest::newRow("text not a number") << QVariant(QStringLiteral("12,5x")) << 2 << false << "0.00";
    // qint64's maximum at scale 2 needs one hundred times its units.
    QTest::newRow("beyond the count at scale")
        << QVariant(std::numeric_limits<qlonglong>::max()) << 2 << false << "0.00";
    QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 2 << false << "0.00";
    // A date is not a number; a refusal at scale -1 reads as plain "0".
    QTest::newRow("a date") << QVariant(QDate(2024, 1, 2)) << -1 << false << "0";
}

// A value read from a row becomes a Decimal or is refused, never a wrong
// figure: refused with ok=false and zero, an exception without ok, and a
// failure of the whole sequence when read through Instrucoes.
void TestDataSet::decimalReadRefusesWhatDoesNotFit()
{
    QFETCH(QVariant, lido);
    QFETCH(int, escala);
    QFETCH(bool, cabe);
    QFETCH(QString, texto);
    // Starting at the opposite of the expected flag catches a read that never sets ok.
    bool ok = !cabe;
    QCOMPARE(decimalDe(lido, escala, &ok).toString(), texto);
    QCOMPARE(ok, cabe);
    if (!cabe) {
        // Without ok the same input throws instead.
        QVERIFY_THROWS_EXCEPTION(tramel::DecimalOverflow, decimalDe(lido, escala));
        // Through Instrucoes a refused read marks the sequence failed, so a later exec is refused
        // as well, whatever the connection name.
        Instrucoes t(QStringLiteral("sem conexao"), Instrucoes::Avulsas);
        QVERIFY(t.decimal(lido, escala).isZero());
        QVERIFY(!t.ok());
        QVERIFY(!t.exec("DELETE FROM TB_ITEM"));
    }
}

// Statements report the rows they changed; a select is read as a list or a
// row at a time past the first packet, and the reader may stop early.
void TestDataSet::statementsRowsAffectedAndRowsOneAtATime()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    Instrucoes t(db.seatA);
    // 250 items alternate clients 1 and 0, and item i is worth i hundredths.
    for (int i = 1; i <= 250; ++i)
        t.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE, VALOR) VALUES (?, ?, ?)",
               {i, i % 2, QVariant::fromValue(Decimal(i, 2))});
    qint64 afetadas = -1;
    // Half the items belong to client 0: 125 rows updated.
    QVERIFY(t.exec("UPDATE TB_ITEM SET DESCRICAO = 'par' WHERE ID_CLIENTE = ? AND DESCRICAO IS NULL", {0}, &afetadas));
    QCOMPARE(afetadas, 125);
    // The quoted '?' is literal text, so the single value binds ID_ITEM; no item has id -1.
    QVERIFY(t.exec("UPDATE TB_ITEM SET DESCRICAO = '?' WHERE ID_ITEM = ?", {-1}, &afetadas));
    QCOMPARE(afetadas, 0);
    QVERIFY2(t.commit(), qPrintable(t.erro()));

    Instrucoes l(db.seatB, Instrucoes::Avulsas);
    // linhas gives every row as a list; item 2's VALOR reads as 0.02.
    const auto lista = l.linhas("SELECT ID_ITEM, VALOR FROM TB_ITEM WHERE ID_ITEM <= ? ORDER BY ID_ITEM", {2});
    QCOMPARE(lista.size(), 2);
    QCOMPARE(lista.at(1).value(0).toInt(), 2);
    QCOMPARE(decimalDe(lista.at(1).value(1)), Decimal(2, 2));
    int lidas = 0;
    Decimal soma(0, 2);
    // cadaLinha hands rows to the callback one at a time past the first packet; returning true
    // asks for the next.
    QVERIFY(l.cadaLinha("SELECT VALOR FROM TB_ITEM ORDER BY ID_ITEM", {}, [&](const Linha &r) {
        ++lidas;
        soma += l.decimal(r.value(0), 2);
        return true;
    }));
    QCOMPARE(lidas, 250);
    // Items 1 to 250 in hundredths add to 250*251/2 = 31375, that is 313.75.
    QCOMPARE(soma, Decimal(250 * 251 / 2, 2));
    lidas = 0;
    // Returning false on the third row stops the read, and cadaLinha still reports success.
    QVERIFY(l.cadaLinha("SELECT ID_ITEM FROM TB_ITEM ORDER BY ID_ITEM", {}, [&](const Linha &) { return ++lidas < 3; }));
    QCOMPARE(lidas, 3);
    // An unknown column fails the statement, and the message stays in erro().
    QVERIFY(!l.cadaLinha("SELECT NADA FROM TB_ITEM", {}, [](const Linha &) { return true; }));
    QVERIFY(!l.erro().isEmpty());
}

// A body commits only when it returns ok and every statement worked: a
// refusal or a failed statement leaves nothing written, the refusal's own
// message or the save-failure message returned.
void TestDataSet::emTransacaoAllOrNothing()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    const QString insere = QStringLiteral("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (?, ?)");
    // The body's refusal rolls back item 1 and its message becomes the result.
    Resultado r = emTransacao(db.seatA, [&](Instrucoes &t) {
        t.exec(insere, {1, 1});
        return Resultado::falha(QStringLiteral("recusado"));
    });
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, QStringLiteral("recusado"));
    // A failed statement overrides the body's success: item 2 is rolled back and the save-failure
    // message returned.
    r = emTransacao(db.seatA, [&](Instrucoes &t) {
        t.exec(insere, {2, 1});
        t.exec(insere, {3, QVariant()}); // ID_CLIENTE is NOT NULL
        return Resultado::sucesso(2);
    });
    QVERIFY(!r.ok);
    QCOMPARE(r.mensagem, kFalhaGravar);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 0);
    // Only an ok body whose statements all worked commits, and its id comes back in the result.
    r = emTransacao(db.seatA, [&](Instrucoes &t) {
        t.exec(insere, {4, 1});
        return Resultado::sucesso(4);
    });
    QVERIFY(r.ok);
    QCOMPARE(r.id, 4);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 1);
    // No transaction is left open on the seat afterwards.
    QVERIFY(!Transacao::ativa(db.seatA));
}

// The server goes down mid-session: a read, an apply and a service's save
// all say so in Portuguese (never the client library's English), and once
// the server is back the next operation works on a reopened connection.
void TestDataSet::lostConnectionSaidAndReopened()
{
    // This test needs a standalone server it can stop and restart; it is skipped where none
    // starts.
    tramel::test::FbServer servidor;
    QString erro;
    if (!servidor.start(&erro))
        QSKIP(qPrintable(erro));
    const QString banco = servidor.databaseString(QStringLiteral("perda.fdb"));
    QVERIFY2(createFirebirdDatabase(banco, "SYSDBA", servidor.password(), &erro, false), qPrintable(erro));
    const QString nome = QStringLiteral("estacaoPerda");
    QVERIFY(addFirebirdConnection(nome, banco, "SYSDBA", servidor.password()).open());
    // Only the first schema statement, TB_GRUPO, is needed.
    QVERIFY2(executeSql(nome, kSchema.at(0), &erro), qPrintable(erro));
    const QString perdida = QStringLiteral("A conexão com o banco de dados foi perdida. A última operação pode ou não"
                                           " ter sido gravada; confira antes de repeti-la.");
    {
        QObject owner;
        Chain g = makeChain(&owner, nome, "Grupo", "SELECT ID_GRUPO, NOME_DO_GRUPO FROM TB_GRUPO ORDER BY ID_GRUPO");
        QVERIFY(g.cds->open());
        tramel::ui::MessageScript caixas;
        // The server stops after the chain has read, so the next steps meet a dead connection.
        servidor.stop();

        g.cds->close();
        QVERIFY(!g.cds->open());
        QCOMPARE(caixas.texts(), QStringList{perdida});
        QVERIFY(!caixas.lastText().contains("connection"));
        // The third argument is the failure message otherwise returned; a lost connection replaces
        // it with the lost-connection text.
        const Resultado r = emTransacao(
            nome,
            [](Instrucoes &t) {
                t.exec("INSERT INTO TB_GRUPO (ID_GRUPO, NOME_DO_GRUPO) VALUES (?, ?)", {1, "UM"});
                return Resultado::sucesso();
            },
            QStringLiteral("O Sistema não conseguiu gravar este Registro."));
        QCOMPARE(r.mensagem, perdida);

        // After the restart the same connection name works again, with no box.
        QVERIFY2(servidor.restart(&erro), qPrintable(erro));
        caixas.clear();
        QVERIFY(g.cds->open());
        QVERIFY(g.cds->append() && g.cds->fieldByName("ID_GRUPO").setValue(2) && g.cds->post());
        QCOMPARE(g.cds->applyUpdates(0), 0);
        QCOMPARE(caixas.texts(), QStringList());
        QCOMPARE(readOne(nome, "SELECT COUNT(*) FROM TB_GRUPO").toInt(), 1);

        // An apply cut off by the server going away.
        servidor.stop();
        // Group 3 fails to save while the server is down and stays pending.
        QVERIFY(g.cds->append() && g.cds->fieldByName("ID_GRUPO").setValue(3) && g.cds->post());
        QVERIFY(g.cds->applyUpdates(0) > 0);
        // mensagemDeFalha turns a dropped connection into the lost-connection text and any other
        // error into the given default.
        QCOMPARE(mensagemDeFalha(g.cds->applyErrors(), QStringLiteral("padrão")), perdida);
        QCOMPARE(mensagemDeFalha({QStringLiteral("violation of PRIMARY or UNIQUE KEY")}, QStringLiteral("padrão")),
                 QStringLiteral("padrão"));
        QVERIFY2(servidor.restart(&erro), qPrintable(erro));
        // After the restart the kept insert goes through: groups 2 and 3.
        QCOMPARE(g.cds->applyUpdates(0), 0);
        QCOMPARE(readOne(nome, "SELECT COUNT(*) FROM TB_GRUPO").toInt(), 2);
    }
    { QSqlDatabase::database(nome, false).close(); }
    QSqlDatabase::removeDatabase(nome);
}

void TestDataSet::refreshKeepsCursorAndSaveRestore()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    for (int i = 1; i <= 5; ++i)
        QVERIFY(db.exec(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (%1, 'N%1')").arg(i)));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    QVERIFY(c.cds->locate("ID_CLIENTE", 4));
    QVERIFY(db.exec("DELETE FROM TB_CLIENTE WHERE ID_CLIENTE = 1", db.seatB));
    QVERIFY(db.exec("UPDATE TB_CLIENTE SET NOME = 'QUATRO' WHERE ID_CLIENTE = 4", db.seatB));
    // refresh rereads the select and puts the cursor back on client 4, renamed by seat B, while
    // client 1 is gone.
    QVERIFY(c.cds->refresh());
    QCOMPARE(c.cds->recordCount(), 4);
    QCOMPARE(c.cds->fieldByName("NOME").asString(), QStringLiteral("QUATRO"));
    // Refresh refuses to drop pending changes.
    c.cds->edit();
    c.cds->fieldByName("OBS").setValue("p");
    {
        // With a change pending, refresh refuses with a box and keeps the change.
        tramel::ui::MessageScript script;
        QVERIFY(!c.cds->refresh());
        QCOMPARE(c.cds->changeCount(), 1);
    }
    c.cds->cancelUpdates();

    c.cds->setIndexFieldNames("NOME");
    // restoreState brings back the select text, the NOME sort and the cursor on client 4, whatever
    // was changed in between.
    const DataSetState saved = c.cds->saveState();
    c.cds->close();
    c.cds->setCommandText("SELECT * FROM TB_CLIENTE WHERE ID_CLIENTE = :ID");
    c.cds->setIndexFieldNames(QString());
    c.cds->paramByName("ID").setValue(2);
    QVERIFY(c.cds->open());
    QCOMPARE(c.cds->recordCount(), 1);
    QVERIFY(c.cds->restoreState(saved));
    QCOMPARE(c.cds->commandText(), kClienteSql);
    QCOMPARE(c.cds->indexFieldNames(), QStringLiteral("NOME"));
    QCOMPARE(c.cds->recordCount(), 4);
    QCOMPARE(c.cds->fieldByName("ID_CLIENTE").asInteger(), 4);
}

void TestDataSet::displayFormats()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, VL_LIMITE, QT_KG, VL_UNIT) VALUES (1, 'A', -1234.5, 0.0005, 7.5)"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QVERIFY(c.cds->open());
    // displayText applies the mask, text uses the column scale without grouping, and asString the
    // shortest form: -1.234,50, -1234,50 and -1234,5.
    QCOMPARE(c.cds->fieldByName("VL_LIMITE").displayText(), QStringLiteral("-1.234,50"));
    QCOMPARE(c.cds->fieldByName("VL_LIMITE").text(), QStringLiteral("-1234,50"));
    QCOMPARE(c.cds->fieldByName("VL_LIMITE").asString(), QStringLiteral("-1234,5"));
    // 0.0005 at three decimals rounds half away from zero to 0,001.
    QCOMPARE(c.cds->fieldByName("QT_KG").displayText(), QStringLiteral("0,001"));
    QCOMPARE(c.cds->fieldByName("VL_UNIT").displayText(), QStringLiteral("7,5000"));
    c.cds->fieldByName("VL_UNIT").setDisplayFormat("R$ ###,##0.00");
    QCOMPARE(c.cds->fieldByName("VL_UNIT").displayText(), QStringLiteral("R$ 7,50"));
    // Typed text is pt-BR and rounded to the column's scale.
    c.cds->edit();
    // Typed text rounds to the column's two decimals: 1.234,565 becomes 1234.57.
    QVERIFY(c.cds->fieldByName("VL_LIMITE").setText("1.234,565"));
    QCOMPARE(c.cds->fieldByName("VL_LIMITE").asDecimal().toString(), QStringLiteral("1234.57"));
    QVERIFY(!c.cds->fieldByName("VL_LIMITE").setText("12a"));
    // Empty text makes the field NULL instead of failing.
    QVERIFY(c.cds->fieldByName("VL_LIMITE").setText(""));
    QVERIFY(c.cds->fieldByName("VL_LIMITE").isNull());
    c.cds->cancel();
}

void TestDataSet::signalsForControls()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    // The times carry ten-thousandths of a second, finer than QTime holds, yet the update below
    // must still find the row.
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME, ALTERADO, HORA) VALUES (1, 'A', '2024-01-01 10:00:00.1234', '10:00:00.5678')"));
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (2, 'B')"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    QSignalSpy changed(c.ds, &DataSource::dataSetChanged);
    QSignalSpy scrolled(c.ds, &DataSource::scrolled);
    QSignalSpy state(c.ds, &DataSource::stateChanged);
    QSignalSpy field(c.ds, &DataSource::fieldChanged);
    QSignalSpy record(c.ds, &DataSource::recordChanged);
    QVERIFY(c.cds->open());
    // open emits one dataSetChanged and one scrolled.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(scrolled.count(), 1);
    c.cds->next();
    QCOMPARE(scrolled.count(), 2);
    c.cds->next(); // already on the last row: no move
    QCOMPARE(scrolled.count(), 2);
    QVERIFY(c.cds->eof());
    c.cds->first();
    c.cds->edit();
    QCOMPARE(state.count(), 2); // Browse on open, then Edit
    c.cds->fieldByName("NOME").setValue("AA");
    // fieldChanged carries the index of the changed field.
    QCOMPARE(field.count(), 1);
    QCOMPARE(field.first().first().toInt(), c.cds->fieldByName("NOME").index());
    c.cds->post();
    // post emits recordChanged once.
    QCOMPARE(record.count(), 1);
    // The row holds sub-millisecond times: it is still found by its originals.
    QCOMPARE(c.cds->applyUpdates(0), 0);
    // rowDisplayText and rowValue read rows by index: row 1 shows B, row 0 the posted AA.
    QCOMPARE(c.cds->rowDisplayText(1, c.cds->fieldByName("NOME").index()), QStringLiteral("B"));
    QCOMPARE(c.cds->rowValue(0, c.cds->fieldByName("NOME").index()).toString(), QStringLiteral("AA"));
}


// A guard makes applies, executes and reads one transaction: nothing is seen
// by the other seat before commit, and leaving the scope undoes everything.
void TestDataSet::transacaoAllOrNothing()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    QVERIFY(a.cds->open());
    {
        Transacao t(db.seatA);
        QVERIFY(t.iniciada());
        QVERIFY(addCliente(a.cds, 1, "UM"));
        // Inside the guard, applyUpdates joins its transaction instead of committing on its own.
        QCOMPARE(a.cds->applyUpdates(0), 0);
        Instrucoes c(db.seatA, Instrucoes::Avulsas);
        qint64 afetadas = 0;
        QVERIFY(c.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE, VALOR) VALUES (:ID, :CLI, :V)",
                       {7, 1, QVariant::fromValue(Decimal(1050, 2))}, &afetadas));
        QCOMPARE(afetadas, 1);
        // The seat's own reads see the uncommitted rows, the other seat does not.
        const QVariant soma = c.valor("SELECT SUM(VALOR) FROM TB_ITEM WHERE ID_CLIENTE = :C", {1});
        QVERIFY(c.ok());
        QCOMPARE(decimalDe(soma), Decimal(1050, 2));
        QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 0);
        // A joined guard that leaves without committing dooms the whole.
        {
            Transacao interna(db.seatA);
            QVERIFY(interna.iniciada());
        }
        // The inner guard left without committing, so the outer commit fails and everything is
        // undone.
        QVERIFY(!t.commit());
    }
    QCOMPARE(readOne(db.seatA, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 0);
    QCOMPARE(readOne(db.seatA, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 0);

    // Committed: both tables written; no guard left behind.
    a.cds->close();
    // Reopening drops the rows cached from the undone transaction.
    QVERIFY(a.cds->open());
    {
        Transacao t(db.seatA);
        QVERIFY(addCliente(a.cds, 2, "DOIS"));
        QCOMPARE(a.cds->applyUpdates(0), 0);
        Instrucoes c(db.seatA, Instrucoes::Avulsas);
        QVERIFY(c.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (:ID, :CLI)", {8, 2}));
        QVERIFY(t.commit());
    }
    QVERIFY(!Transacao::ativa(db.seatA));
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 1);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 1);
}

// A failed apply inside a guard undoes its own rows only; what the guard
// wrote before stays and can still be committed.
void TestDataSet::transacaoFailedApplyUndoesOnlyItself()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    QVERIFY(db.exec("INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (5, 'CINCO')"));
    QObject owner;
    Chain a = clienteChain(&owner, db.seatA);
    QVERIFY(a.cds->open());
    Transacao t(db.seatA);
    Instrucoes c(db.seatA, Instrucoes::Avulsas);
    QVERIFY(c.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (1, 5)"));
    QVERIFY(addCliente(a.cds, 6, "SEIS"));
    QVERIFY(addCliente(a.cds, 5, "REPETIDO")); // key taken: the apply fails
    // The apply fails on key 5 and undoes client 6 with it, yet item 1, written earlier in the
    // guard, remains.
    QVERIFY(a.cds->applyUpdates(0) > 0);
    // Item 1 is still in the transaction, so inserting it again breaks the key.
    QVERIFY(!c.exec("INSERT INTO TB_ITEM (ID_ITEM, ID_CLIENTE) VALUES (1, 5)"));
    QVERIFY(!c.erro().isEmpty());
    // The commit writes item 1 alone; the server keeps only client 5.
    QVERIFY(t.commit());
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_CLIENTE").toInt(), 1);
    QCOMPARE(readOne(db.seatB, "SELECT COUNT(*) FROM TB_ITEM").toInt(), 1);
}

void TestDataSet::packetsReadOnDemand()
{
    TestDb db(kSchema);
    QVERIFY(db.ok);
    // Names run from N19 down to N10 as the keys rise, so sorting by NOME reverses the key order.
    QVERIFY(db.exec("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN"
                    " INSERT INTO TB_CLIENTE (ID_CLIENTE, NOME) VALUES (:I, 'N' || (20 - :I)); I = I + 1; END END"));
    QObject owner;
    Chain c = clienteChain(&owner, db.seatA);
    // Rows are fetched three per packet.
    c.cds->setPacketRecords(3);
    QSignalSpy about(c.ds, &DataSource::rowsAboutToBeAppended);
    QSignalSpy added(c.ds, &DataSource::rowsAppended);
    auto ids = [&] {
        QStringList out;
        for (int r = 0; r < c.cds->recordCount(); ++r) out << c.cds->rowValue(r, 0).toString();
        return out.join(u',');
    };

    // A walk with next() reads on, one packet at a time, in the select's order.
    QVERIFY(c.cds->open());
    QCOMPARE(c.cds->recordCount(), 3);
    QVERIFY(c.cds->moreToFetch());
    QStringList walked;
    for (c.cds->first(); !c.cds->eof(); c.cds->next()) walked << c.cds->fieldByName("ID_CLIENTE").asString();
    QCOMPARE(walked.join(u','), QStringLiteral("1,2,3,4,5,6,7,8,9,10"));
    QVERIFY(!c.cds->moreToFetch());
    // Packets of 3, 3, 3 and 1: the three after the first each announce their first and last row,
    // 3 and 5 for the second.
    QCOMPARE(about.size(), 3); // 3 + 3 + 1 rows after the first packet
    QCOMPARE(about.at(0).value(0).toInt(), 3);
    QCOMPARE(about.at(0).value(1).toInt(), 5);
    QCOMPARE(added.size(), 3);

    // Everything that needs every row reads the rest first.
    using Step = std::function<void()>;
    // Each step starts from a fresh open holding one packet and must read every remaining row.
    const QList<QPair<const char *, Step>> steps = {
        {"locate", [&] { QVERIFY(c.cds->locate("ID_CLIENTE", 9)); }},
        {"last", [&] { c.cds->last(); }},
        {"fetchAll", [&] { c.cds->fetchAll(); }},
        {"setRecNo", [&] { QVERIFY(c.cds->setRecNo(10)); }},
        {"sort", [&] { c.cds->setIndexFieldNames("NOME"); }},
    };
    for (const auto &[name, step] : steps) {
        c.cds->close();
        c.cds->setIndexFieldNames(QString());
        QVERIFY(c.cds->open());
        QCOMPARE(c.cds->recordCount(), 3);
        step();
        QVERIFY2(c.cds->recordCount() == 10 && !c.cds->moreToFetch(), name);
    }
    // The last step left the NOME sort: 10 (N10) first, 1 (N19) last.
    QCOMPARE(ids(), QStringLiteral("10,9,8,7,6,5,4,3,2,1")); // sorted by NOME
    c.cds->setIndexFieldNames(QString());

    // A sorted dataset reads every row at once.
    c.cds->close();
    // Opening with a sort reads all ten rows at once.
    c.cds->setIndexFieldNames("NOME");
    QVERIFY(c.cds->open());
    QCOMPARE(c.cds->recordCount(), 10);
    c.cds->close();
    c.cds->setIndexFieldNames(QString());

    // Changes applied while rows remain; a record appended goes after all of them.
    QVERIFY(c.cds->open());
    // An edit applied while rows remain unread leaves the read open; client 11, appended, ends up
    // after every row once all are fetched.
    QVERIFY(c.cds->setRecNo(2));
    QVERIFY(c.cds->edit());
    QVERIFY(c.cds->fieldByName("OBS").setValue("mudou"));
    QVERIFY(c.cds->post());
    QCOMPARE(c.cds->applyUpdates(0), 0);
    QVERIFY(c.cds->moreToFetch());
    QVERIFY(addCliente(c.cds, 11, "NOVO"));
    QCOMPARE(c.cds->applyUpdates(0), 0);
    QCOMPARE(ids(), QStringLiteral("1,2,3,4,5,6,7,8,9,10,11"));
    QCOMPARE(readOne(db.seatB, "SELECT OBS FROM TB_CLIENTE WHERE ID_CLIENTE = 2").toString(), QStringLiteral("mudou"));

    // Refresh reads on until it finds the current record again.
    QVERIFY(c.cds->locate("ID_CLIENTE", 8));
    // Client 8 lies in the third packet, so refresh reads at least eight rows to find it again.
    QVERIFY(c.cds->refresh());
    QCOMPARE(c.cds->fieldByName("ID_CLIENTE").asInteger(), 8);
    QVERIFY(c.cds->recordCount() >= 8);

    // Closed halfway: the read ends, and the table can be written and read again.
    c.cds->close();
    QVERIFY(c.cds->open());
    QVERIFY(c.cds->moreToFetch());
    c.cds->close();
    // A read closed halfway must not hold up seat B's delete.
    QVERIFY(db.exec("DELETE FROM TB_CLIENTE WHERE ID_CLIENTE > 5", db.seatB));
    QVERIFY(c.cds->open());
    c.cds->fetchAll();
    QCOMPARE(ids(), QStringLiteral("1,2,3,4,5"));
    // Exactly one packet: nothing is left to read after it.
    c.cds->close();
    // Five rows in packets of five leave nothing to fetch, and last lands on record 5.
    c.cds->setPacketRecords(5);
    QVERIFY(c.cds->open());
    QCOMPARE(c.cds->recordCount(), 5);
    c.cds->last();
    QCOMPARE(c.cds->recNo(), 5);
}

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
