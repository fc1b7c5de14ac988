// Two seats on a real server entering instalments of one note at once: the
// second one waits for the first, then sees its title and is refused what
// would pass the note; nothing is lost or counted twice.

#include <QtTest>

#include <thread>

#include "database/Database.h"
#include "payables/PlanoParcelas.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/dataset/FbClient.h"
#include "platform/dataset/Transacao.h"
#include "tests/production/FixtureFios.h"
#include "tests/support/FbServer.h"
#include "tests/support/TestDb.h"

using namespace tramel;
using namespace tramel::payables;
using tramel::dataset::Instrucoes;
using tramel::dataset::Transacao;

namespace {

Decimal reais(const char *s) { return Decimal::fromString(QString::fromLatin1(s)); }

const char *kTitulo = "INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                      " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, VL_COMPRA, VL_PARCELA, TP_MOV, ORIGEM, STATUS)"
                      " VALUES (:ID, 1, 100, 1, 1, 1, 30, 10, 100, :VL, 'D', 'TECELAGEM', 'A')";

// Yarn note 1 of client 100, worth 100.00.
NotaPagavel nota()
{
    NotaPagavel n;
    n.origem = Origem::Tecelagem;
    n.idNota = 1;
    n.idCliente = 100;
    n.idFornecedor = 30;
    n.idFornRem = 10;
    n.vlNota = reais("100");
    return n;
}

// One title of `valor` saved as a seat saves it: coverage checked inside the
// saving transaction, once more after meeting another seat on the note.
Cobertura salvaTitulo(const QString &conexao, qint64 id, const Decimal &valor)
{
    for (int tentativa = 0; tentativa < 2; ++tentativa) {
        Transacao t(conexao);
        if (!t.iniciada())
            return Cobertura::Erro;
        QString erro;
        const Cobertura c = VerificaCobertura(conexao, nota(), 0, valor, &erro);
        if (c == Cobertura::Erro && Transacao::conflito(erro))
            continue;
        if (c != Cobertura::Ok)
            return c;
        Instrucoes q(conexao, Instrucoes::Avulsas);
        if (!q.exec(QString::fromLatin1(kTitulo), {id, QVariant::fromValue(valor)}) || !t.commit())
            return Cobertura::Erro;
        return Cobertura::Ok;
    }
    return Cobertura::Erro;
}

} // namespace

class TestParcelas : public QObject {
    Q_OBJECT
private slots:
    void twoSeatsOnServerCoverOneNote();
};

// Seat A holds a title of 60.00 of the 100.00 note in an open transaction
// while seat B saves 60.00 more: B waits, A commits, B is refused; the note
// keeps exactly A's title. B's 40.00 then fits to the cent.
void TestParcelas::twoSeatsOnServerCoverOneNote()
{
    test::FbServer server;
    QString erro;
    if (!server.start(&erro))
        QSKIP(qPrintable(erro));
    db::ConnectionParams p;
    p.database = server.databaseString("parcelas.fdb");
    p.user = "SYSDBA";
    p.password = server.password();
    QVERIFY2(db::createDatabase(p, "LOJA SERVIDOR", &erro), qPrintable(erro));
    {
        QSqlDatabase a = test::open(p, "seatA");
        QVERIFY(a.isOpen());
        QVERIFY(test::preencheFios(a));
        QVERIFY(test::exec(a, "UPDATE TB_PRODUCAO SET VL_NOTA = 100 WHERE ID_PRODUCAO = 1"));
        QVERIFY(test::exec(a, "INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'A VISTA')"));
        QVERIFY(test::exec(a, "INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO) VALUES (1, 1, 'ANA')"));

        auto seatB = [&p](qint64 id, const char *valor, Cobertura *out) {
            {
                QSqlDatabase b = test::open(p, QStringLiteral("seatB"));
                *out = salvaTitulo(QStringLiteral("seatB"), id, reais(valor));
                b.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("seatB"));
        };

        // Seat A as the window leaves it between the check and the commit.
        namespace fb = tramel::dataset::fb;
        unsigned int h = 0;
        fb::Error e;
        QVERIFY(fb::attachment("seatA", &h, &e));
        Cobertura rb = Cobertura::Erro;
        {
            fb::Transaction tr(h);
            QVERIFY(tr.start(false, &e));
            fb::Statement lock(tr);
            QVERIFY2(lock.prepare("SELECT 1 FROM TB_PRODUCAO WHERE ID_PRODUCAO = 1 WITH LOCK", &e), qPrintable(e.message));
            QVERIFY2(lock.execute({}, &e), qPrintable(e.message));
            QVector<QVariant> linha;
            QCOMPARE(lock.fetch(linha, &e), 1); // the row is locked as it is fetched
            fb::Statement ins(tr);
            QVERIFY2(ins.prepare(QString::fromLatin1(kTitulo).replace(":ID", "1").replace(":VL", "60"), &e),
                     qPrintable(e.message));
            QVERIFY2(ins.execute({}, &e), qPrintable(e.message));
            std::thread t(seatB, 2, "60", &rb);
            QThread::msleep(700);
            QVERIFY(tr.commit(&e));
            t.join();
        }
        QCOMPARE(rb, Cobertura::Excede);
        QCOMPARE(test::scalar(a, "SELECT COUNT(*) FROM TB_CONTAS_PAGAR").toInt(), 1);

        std::thread t2(seatB, 2, "40", &rb);
        t2.join();
        QCOMPARE(rb, Cobertura::Ok);
        ResumoParcelas r;
        QVERIFY(Resumo(QStringLiteral("seatA"), nota(), &r));
        QCOMPARE(r.quantidade, 2);
        QCOMPARE(r.soma, reais("100"));
        a.close();
    }
    QSqlDatabase::removeDatabase("seatA");
}

QTEST_GUILESS_MAIN(TestParcelas)
#include "tst_parcelas.moc"
