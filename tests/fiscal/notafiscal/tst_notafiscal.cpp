// Notes made from sales orders: numbering by store and by two seats at
// once, items and totals from the procedures, discounts, deletions, and
// the signed NF-e built from a saved note.

#include "fiscal/NotaFiscalServico.h"
#include "platform/nfe/Assinatura.h"
#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/ComponenteNFe.h"
#include "platform/nfe/NFeXml.h"
#include "tests/support/CertificadosTeste.h"
#include "tests/support/TestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <atomic>

using namespace tramel;
using namespace tramel::fiscal;
using tramel::test::exec;
using tramel::test::scalar;

namespace {

using tramel::testsupport::pastaSchemas;

// Casts the SQL expression to VARCHAR(30) in a one-row select from RDB$DATABASE and parses the
// text with Decimal::fromString, so amounts reach the comparisons as exact decimals. The list b
// binds any ? placeholders inside the expression.
Decimal valor(QSqlDatabase db, const QString &sql, const QVariantList &b = {})
{
    return Decimal::fromString(scalar(db, QStringLiteral("SELECT CAST((%1) AS VARCHAR(30)) FROM RDB$DATABASE").arg(sql), b).toString());
}

} // namespace

// The slots share the single database built in initTestCase and run in the order they are
// declared. Later slots rely on the stores, clients, products and orders seeded there, and on the
// note table the numbering slots leave behind.
class TstNotaFiscal : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Kept so the worker threads and the extra checks can open their own connections to the same
    // database under other names.
    db::ConnectionParams params;
    // Connection named seatA, used by every slot except the two worker threads and the separate
    // old-layout database.
    QSqlDatabase a;

    // Fills a note header with fixed values (CFOP 6102, issue and exit date 2026-11-05, no
    // freight) and saves it with incluirNota, which writes the new key back into d.idNotaFiscal.
    // On failure it logs the message and returns 0, which only numeracaoPorLoja checks for
    // explicitly.
    qint64 novaNota(qint64 loja, qint64 pdv, qint64 cliente)
    {
        DadosNota d;
        d.idLoja = loja;
        d.idPdv = pdv;
        d.idCliente = cliente;
        d.cfop = QStringLiteral("6102");
        d.idCfop = 6102;
        d.idTipoPagamento = 2;
        d.dtEmissao = QDate(2026, 11, 5);
        d.dtSaida = d.dtEmissao;
        d.tpFrete = QStringLiteral("Sem Frete");
        QString erro;
        if (!incluirNota(a, d, &erro)) {
            qWarning() << erro;
            return 0;
        }
        return d.idNotaFiscal;
    }

private slots:
    // Runs once before all slots, creating a fresh database inside the temporary directory.
    void initTestCase()
    {
        params = test::freshDatabase(dir);
        a = test::open(params, QStringLiteral("seatA"));
        QVERIFY(a.isOpen());
        // Store 1 in Salvador (BA), store 2 elsewhere.
        QVERIFY(exec(a, QStringLiteral("UPDATE TB_LOJAS SET R_SOCIAL = 'MALHAS TESTE LTDA', CNPJ = '11.222.333/0001-81', "
                                       "INS_EST = '12345678', ENDERECO = 'RUA DA GRACA', NUMERO = '120', BAIRRO = 'CENTRO', "
                                       "CEP = '40010-000', TELEFONE = '(71)3333-4444', CODIGO_MUNIC = '2927408' WHERE ID_LOJA = 1")));
        // Store 2 gets only a name, a CNPJ and a municipality, which is enough for the per-store
        // numbering check.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_LOJAS (ID_LOJA, R_SOCIAL, CNPJ, CODIGO_MUNIC) VALUES (2, 'FILIAL', '11.222.333/0002-62', '2927408')")));
        // Clients: a company in SP with its registration, a person in BA, one without document.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, CNPJ_CPF, INSC_RG, R_SOCIAL, "
                                       "ENDERECO, NUMERO, BAIRRO, CEP) VALUES (1, '3550308', 'Juridica', '45.723.174/0001-10', "
                                       "'110042490114', 'CONFECCOES ARAUJO SA', 'AV PAULISTA', '1000', 'BELA VISTA', '01310-100')")));
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, CNPJ_CPF, R_SOCIAL, ENDERECO, "
                                       "NUMERO, BAIRRO, CEP) VALUES (2, '2927408', 'Fisica', '111.444.777-35', 'MARIA DA SILVA', "
                                       "'RUA A', '1', 'BARRA', '40140-000')")));
        // Client 3 has no CNPJ_CPF, so generating items for its order must fail.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, TP_CLIENTE, R_SOCIAL) VALUES (3, '2927408', 'Fisica', 'SEM DOC')")));
        // Products: one plain (102), one with ST (202, margin 40).
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, UNIDADE, REFERENCIA, NCM, "
                                       "CFOP_BA, CFOP_OUTROS, ALIQUOTA, ALIQUOTA_OUTROS, MVA, MVA_OUTROS, COD_CSOSN) VALUES "
                                       "(1, 1, 'MALHA PIQUET', 'KG', 'MP-1', '60062200', 5102, 6102, 18, 12, 0, 0, '102')")));
        // Product 2 carries interstate CFOP 6404, rate 12 and margin 40, the inputs of the ST
        // figure checked in itensETotais.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, UNIDADE, REFERENCIA, NCM, "
                                       "CFOP_BA, CFOP_OUTROS, ALIQUOTA, ALIQUOTA_OUTROS, MVA, MVA_OUTROS, COD_CSOSN) VALUES "
                                       "(2, 1, 'RIBANA', 'KG', 'RB-2', '60062200', 5405, 6404, 18, 12, 40, 40, '202')")));
        // Order 10 (client 1): 3 items, discount 10.00; order 11 (client 2) one item; order 12 without items;
        // order 13 for the client without document.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS, VL_VENDA, VL_DESC, VL_LIQ) VALUES (10, 1, 1, 'F', 1007.65, 10.00, 997.65)")));
        // Item rows are inserted by position. The last values of order 10's three items, 492.57 +
        // 250.00 + 265.08, add up to the order's VL_VENDA of 1007.65.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (1, 10, 1, 1, 1, 12.345, 39.90, 492.57)")));
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (2, 10, 2, 1, 2, 10.000, 25.00, 250.00)")));
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (3, 10, 1, 1, 3, 6.652, 39.90, 265.08)")));
        // Order 11 has one item of 100.00 and a zero discount.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS, VL_DESC) VALUES (11, 2, 1, 'F', 0)")));
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (4, 11, 2, 1, 1, 2.000, 50.00, 100.00)")));
        // Order 12 has no items, which drives the "Não Tem Itens" failure.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS) VALUES (12, 1, 1, 'F')")));
        // Order 13 belongs to the client without a document.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_PDV (ID_PDV, ID_CLIENTE, ID_LOJA, STATUS) VALUES (13, 3, 1, 'F')")));
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_ITEM_PDV VALUES (5, 13, 1, 1, 1, 1.000, 10.00, 10.00)")));
    }

    // Numbering is kept per store. Store 1 gets 1 and then 2, while store 2 starts again at 1 even
    // though it was saved between them.
    void numeracaoPorLoja()
    {
        const qint64 n1 = novaNota(1, 10, 1);
        const qint64 n2 = novaNota(2, 10, 1);
        const qint64 n3 = novaNota(1, 10, 1);
        QVERIFY(n1 && n2 && n3);
        QCOMPARE(scalar(a, QStringLiteral("SELECT NR_NOTA_FISCAL FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {n1}).toInt(), 1);
        QCOMPARE(scalar(a, QStringLiteral("SELECT NR_NOTA_FISCAL FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {n2}).toInt(), 1);
        QCOMPARE(scalar(a, QStringLiteral("SELECT NR_NOTA_FISCAL FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {n3}).toInt(), 2);
        QCOMPARE(scalar(a, QStringLiteral("SELECT SITUACAO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {n3}).toString(),
                 QStringLiteral("Em Digitacao"));
        // Deleting the three notes leaves store 1 with no notes, which the next slot's count of
        // exactly 30 rows depends on.
        for (qint64 id : {n1, n2, n3})
            QVERIFY(excluirNota(a, id, nullptr));
    }

    void duasEstacoesAoMesmoTempo()
    {
        // Two seats save notes of the same store at once: a save that lost
        // the race fails with the save-error message, and the retry takes a
        // new number. In the end no number is given twice or skipped.
        const int porEstacao = 15;
        // Atomic because both threads increment it. It counts every failed save attempt across the
        // two seats.
        std::atomic<int> falhas{0};
        // Each thread opens its own named connection, because Qt allows a database connection to
        // be used only from the thread that created it.
        auto estacao = [&](const QString &nome) {
            {
                QSqlDatabase db = test::open(params, nome);
                for (int i = 0; i < porEstacao; ++i) {
                    // Each note gets up to 50 attempts. If all of them fail, the loop moves on,
                    // and the final count then comes up short.
                    for (int tentativa = 0; tentativa < 50; ++tentativa) {
                        DadosNota d;
                        d.idLoja = 1;
                        d.idPdv = 10;
                        QString erro;
                        if (incluirNota(db, d, &erro))
                            break;
                        QCOMPARE(erro, QString::fromUtf8(kMsgErroGravarNota));
                        ++falhas;
                    }
                }
                // The inner scope makes the QSqlDatabase handle go out of scope before
                // removeDatabase runs; otherwise Qt reports that the connection is still in use.
                db.close();
            }
            QSqlDatabase::removeDatabase(nome);
        };
        QThread *t1 = QThread::create(estacao, QStringLiteral("seatB"));
        QThread *t2 = QThread::create(estacao, QStringLiteral("seatC"));
        t1->start();
        t2->start();
        // Each thread gets up to 120 seconds, and both must finish for the checks below to run.
        QVERIFY(t1->wait(120000) && t2->wait(120000));
        delete t1;
        delete t2;
        // Thirty rows with thirty distinct numbers and a maximum of 30 can only be 1 through 30
        // when numbering starts at 1. That means no number was repeated or skipped.
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_NOTA_FISCAL WHERE ID_LOJA = 1")).toInt(), 2 * porEstacao);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(DISTINCT NR_NOTA_FISCAL) FROM TB_NOTA_FISCAL WHERE ID_LOJA = 1")).toInt(),
                 2 * porEstacao);
        QCOMPARE(scalar(a, QStringLiteral("SELECT MAX(NR_NOTA_FISCAL) FROM TB_NOTA_FISCAL WHERE ID_LOJA = 1")).toInt(), 2 * porEstacao);
        qInfo("save conflicts retried: %d", falhas.load());
        // Empties the note table so the later slots start with no notes from the race.
        QVERIFY(exec(a, QStringLiteral("DELETE FROM TB_NOTA_FISCAL")));
    }

    void itensETotais()
    {
        const qint64 id = novaNota(1, 10, 1);
        QString erro;
        // Generation copies the order's items, so a second call on the same note is refused.
        QVERIFY2(gerarItens(a, id, &erro), qPrintable(erro));
        QVERIFY(!gerarItens(a, id, &erro));
        QCOMPARE(erro, QStringLiteral("Nota Fiscal Já Foi Gerada."));
        // One note item for each of the three items of order 10.
        QCOMPARE(contarItens(a, id), 3);
        // Client in SP, store in BA: the products' interstate CFOP and rate; grams kept.
        QCOMPARE(scalar(a, QStringLiteral("SELECT CFOP FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ? AND ITEM = 2"), {id}).toString(),
                 QStringLiteral("6404"));
        // Decimal(12345, 3) is 12.345, the order's quantity kept to three decimals.
        QCOMPARE(valor(a, QStringLiteral("SELECT QUANT FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ? AND ITEM = 1"), {id}),
                 Decimal(12345, 3));
        QCOMPARE(scalar(a, QStringLiteral("SELECT CST FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ? AND ITEM = 2"), {id}).toString(),
                 QStringLiteral("202"));
        // ST: base 250 * 1.40 = 350.00; 12% of it less the own ICMS 30.00 = 12.00.
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_ICMS_ST FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ? AND ITEM = 2"), {id}),
                 Decimal(1200, 2));
        // The order's 10.00 discount shared out, summing exactly.
        QCOMPARE(valor(a, QStringLiteral("SELECT SUM(VL_TOTAL_DESC_ITEM) FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}),
                 Decimal(1000, 2));
        // The product total 1007.65 is the sum of the three item totals.
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_TOTAL_PRODUTO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}), Decimal(100765, 2));
        // The note total 997.65 is 1007.65 less the order's 10.00 discount.
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_TOTAL_NOTA FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}), Decimal(99765, 2));

        // A surcharge and a discount on item 3.
        const qint64 item3 = scalar(a, QStringLiteral("SELECT ID_ITEM_NOTA_FISCAL FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ? AND ITEM = 3"), {id}).toLongLong();
        // A 5.50 surcharge and a 5.00 discount.
        const Decimal acr(550, 2), desc(500, 2);
        // The first call passes only a surcharge, the second only a discount. The total expected
        // below still adds acr, so the null surcharge in the second call must leave the earlier
        // 5.50 in place.
        QVERIFY2(ajustarItem(a, item3, nullptr, &acr, &erro), qPrintable(erro));
        QVERIFY2(ajustarItem(a, item3, &desc, nullptr, &erro), qPrintable(erro));
        // The discount sum is read back rather than assumed. The header's VL_TOTAL_DESC must equal
        // it, and the note total must be products less that sum plus the surcharge. For example, a
        // sum of 15.00 would give 1007.65 - 15.00 + 5.50 = 998.15.
        const Decimal soma = valor(a, QStringLiteral("SELECT SUM(VL_TOTAL_DESC_ITEM) FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id});
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_TOTAL_DESC FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}), soma);
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_TOTAL_NOTA FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}),
                 Decimal(100765, 2) - soma + acr);
        // A 1000.00 discount is far above item 3's 265.08 total and must be refused.
        const Decimal demais(100000, 2);
        QVERIFY(!ajustarItem(a, item3, &demais, nullptr, &erro));

        // Deleting all items allows generating again.
        QVERIFY(excluirItens(a, id, &erro));
        QCOMPARE(contarItens(a, id), 0);
        QCOMPARE(valor(a, QStringLiteral("SELECT VL_TOTAL_NOTA FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}), Decimal(0, 2));
        QVERIFY2(gerarItens(a, id, &erro), qPrintable(erro));

        // Bad input: no note, an order without items, a client without document.
        QVERIFY(!gerarItens(a, 9999, &erro));
        QCOMPARE(erro, QStringLiteral("Não Exite Nota Para Gerar."));
        // The note for order 12, which has no items.
        const qint64 semItens = novaNota(1, 12, 1);
        QVERIFY(!gerarItens(a, semItens, &erro));
        QVERIFY(erro.contains(QStringLiteral("Não Tem Itens")));
        // The note for order 13, whose client has no CPF/CNPJ. The failed generation must leave no
        // items behind.
        const qint64 semDoc = novaNota(1, 13, 3);
        QVERIFY(!gerarItens(a, semDoc, &erro));
        QVERIFY(erro.contains(QStringLiteral("CPF/CNPJ")));
        QCOMPARE(contarItens(a, semDoc), 0);
    }

    // Authorization is simulated by writing the status straight into the note. Deleting the note,
    // deleting its items and adjusting an item are then all refused, and the single item stays.
    void exclusaoDaNota()
    {
        const qint64 id = novaNota(1, 11, 2);
        QString erro;
        QVERIFY(gerarItens(a, id, &erro));
        QVERIFY(exec(a, QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = 'Autorizada', STATUS = 'S', PROTOCOLO_AUTORIZACAO = '129260000012345' WHERE ID_NOTA_FISCAL = ?"), {id}));
        QVERIFY(!excluirNota(a, id, &erro));
        QCOMPARE(erro, QStringLiteral("Nota Fiscal Já Autorizada. Exclusão Negada"));
        QVERIFY(!excluirItens(a, id, &erro));
        const Decimal d(100, 2);
        const qint64 item = scalar(a, QStringLiteral("SELECT MIN(ID_ITEM_NOTA_FISCAL) FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}).toLongLong();
        QVERIFY(!ajustarItem(a, item, &d, nullptr, &erro));
        QCOMPARE(erro, QStringLiteral("Nota Fiscal Já Autorizada. Operação Negada"));
        QCOMPARE(contarItens(a, id), 1);

        // Putting the note back to "Em Digitacao" allows the deletion, which also removes its
        // items, as the two counts confirm.
        QVERIFY(exec(a, QStringLiteral("UPDATE TB_NOTA_FISCAL SET SITUACAO = 'Em Digitacao', STATUS = NULL, PROTOCOLO_AUTORIZACAO = NULL WHERE ID_NOTA_FISCAL = ?"), {id}));
        QVERIFY2(excluirNota(a, id, &erro), qPrintable(erro));
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_ITEM_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}).toInt(), 0);
        QCOMPARE(scalar(a, QStringLiteral("SELECT COUNT(*) FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}).toInt(), 0);
    }

    // A store outside Bahia: the state code of the key and of ide is the
    // one of the store's municipality.
    void ufDaLojaNaChave()
    {
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_LOJAS (ID_LOJA, R_SOCIAL, CNPJ, INS_EST, ENDERECO, NUMERO, BAIRRO, CEP, "
                                       "CODIGO_MUNIC) VALUES (3, 'FILIAL SAO PAULO', '11.222.333/0003-43', '110042490114', "
                                       "'RUA DIREITA', '10', 'SE', '01002-000', '3550308')")));
        // Store 3's municipality 3550308 is in São Paulo, so the expected state code is 35.
        const qint64 id = novaNota(3, 10, 1);
        QString erro;
        QVERIFY2(gerarItens(a, id, &erro), qPrintable(erro));
        OpcoesEmissao op;
        // The build time is fixed at 14:30, three hours behind UTC, which keeps the key's year and
        // month stable.
        op.agora = QDateTime(QDate(2026, 11, 5), QTime(14, 30), QTimeZone(-3 * 3600));
        nfe::NotaFiscal n;
        QVERIFY2(montarNotaFiscal(a, id, op, &n, &erro), qPrintable(erro));
        QCOMPARE(n.ide.cUF, 35);
        QCOMPARE(n.ide.cMunFG, QStringLiteral("3550308"));
        QCOMPARE(n.emitente.endereco.uf, QStringLiteral("SP"));
        const nfe::NFeGerada g = nfe::gerarXmlNFe(n, {}, &erro);
        QVERIFY2(!g.xml.isEmpty(), qPrintable(erro));
        // The key starts with the state code 35, then 2611 for November 2026, then the store's
        // CNPJ digits 11222333000343.
        QVERIFY(g.chave.startsWith(QStringLiteral("352611") + QStringLiteral("11222333000343")));
        QVERIFY(g.xml.contains("<ide><cUF>35</cUF>"));

        // A store without a municipality cannot issue.
        QVERIFY(exec(a, QStringLiteral("INSERT INTO TB_LOJAS (ID_LOJA, R_SOCIAL, CNPJ) VALUES (4, 'SEM CIDADE', '11.222.333/0001-81')")));
        // Store 4 has no municipality. Its items still generate, but building the NF-e fails with
        // a message pointing to the company record.
        const qint64 semCidade = novaNota(4, 10, 1);
        QVERIFY2(gerarItens(a, semCidade, &erro), qPrintable(erro));
        QVERIFY(!montarNotaFiscal(a, semCidade, op, &n, &erro));
        QVERIFY2(erro.contains(QStringLiteral("Município da Empresa")) && erro.contains(QStringLiteral("Corrija o Cadastro da Empresa")),
                 qPrintable(erro));
    }

    // The code of the key is drawn once, kept with the note, never the
    // number, and not computable from the store.
    void codigoDaChaveGuardadoComANota()
    {
        const qint64 id = novaNota(1, 10, 1);
        const qint64 outra = novaNota(1, 10, 1);
        QString erro;
        QVERIFY2(gerarItens(a, id, &erro), qPrintable(erro));
        QVERIFY2(gerarItens(a, outra, &erro), qPrintable(erro));
        // Generating items does not draw the code; it is still null until the first build.
        QVERIFY(scalar(a, QStringLiteral("SELECT CODIGO_NUMERICO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}).isNull());
        OpcoesEmissao op;
        op.agora = QDateTime(QDate(2026, 11, 5), QTime(14, 30), QTimeZone(-3 * 3600));
        nfe::NotaFiscal n1, n2, n3;
        QVERIFY2(montarNotaFiscal(a, id, op, &n1, &erro), qPrintable(erro));
        // The second build, an hour later, must reuse the stored code rather than draw a new one.
        op.agora = op.agora.addSecs(3600);
        QVERIFY2(montarNotaFiscal(a, id, op, &n2, &erro), qPrintable(erro));
        QVERIFY2(montarNotaFiscal(a, outra, op, &n3, &erro), qPrintable(erro));
        QCOMPARE(scalar(a, QStringLiteral("SELECT CODIGO_NUMERICO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = ?"), {id}).toInt(),
                 n1.ide.cNF);
        QCOMPARE(n2.ide.cNF, n1.ide.cNF);
        // Each drawn code must be accepted alongside its note's number.
        QVERIFY(nfe::codigoNumericoAceito(n1.ide.cNF, n1.ide.nNF));
        QVERIFY(nfe::codigoNumericoAceito(n3.ide.cNF, n3.ide.nNF));
        QVERIFY(n1.ide.cNF != 1122233);           // what the store's CNPJ would give
        // Two notes of the same store get different codes.
        QVERIFY(n3.ide.cNF != n1.ide.cNF);
        // The same key at every build.
        const QString chave1 = nfe::gerarXmlNFe(n1, {}, &erro).chave;
        QVERIFY2(!chave1.isEmpty(), qPrintable(erro));
        QCOMPARE(nfe::gerarXmlNFe(n2, {}, &erro).chave, chave1);
        // In the 44-digit key, the eight characters from position 35 hold cNF padded with zeros.
        // For example, a cNF of 1234567 would appear as 01234567.
        QCOMPARE(chave1.mid(35, 8), QStringLiteral("%1").arg(n1.ide.cNF, 8, 10, QLatin1Char('0')));
    }

    // Notes saved before the code had a column stay readable: a keyed one
    // keeps the code of its key, the others get one at their first build.
    void notasAntigasLegiveis()
    {
        QTemporaryDir d;
        db::ConnectionParams p;
        p.database = d.filePath(QStringLiteral("antigo.fdb"));
        p.user = QStringLiteral("SYSDBA");
        p.password = QStringLiteral("masterkey");
        QString erro;
        QVERIFY2(db::createEmptyDatabase(p, &erro), qPrintable(erro));
        {
            QSqlDatabase antigo = test::open(p, QStringLiteral("antigo"));
            // The upgrade stops at 18, so the two notes below are written in the older layout.
            QVERIFY2(db::upgradeSchema(antigo, &erro, nullptr, 18), qPrintable(erro));
            // A 43-digit key. The next line appends its modulo-11 check digit to make the full 44.
            const QString chave = QStringLiteral("2926111122233300018155001000000007138471925");
            const QString completa = chave + QString::number(nfe::digitoModulo11(chave));
            QVERIFY(exec(antigo, QStringLiteral("INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, SITUACAO, "
                                                "CHAVE_NFE) VALUES (1, 1, 7, 'Autorizada', ?)"), {completa}));
            QVERIFY(exec(antigo, QStringLiteral("INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, SITUACAO) "
                                                "VALUES (2, 1, 8, 'Em Digitacao')")));
            // The full upgrade must fill CODIGO_NUMERICO from the eight digits at position 35 of
            // the stored key, which are 38471925 here.
            QVERIFY2(db::upgradeSchema(antigo, &erro), qPrintable(erro));
            QCOMPARE(scalar(antigo, QStringLiteral("SELECT CODIGO_NUMERICO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")).toInt(),
                     38471925);
            // The note without a key stays without a code until its first build.
            QVERIFY(scalar(antigo, QStringLiteral("SELECT CODIGO_NUMERICO FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = 2")).isNull());
            QCOMPARE(scalar(antigo, QStringLiteral("SELECT CHAVE_NFE FROM TB_NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1")).toString(),
                     completa);
            antigo.close();
        }
        // Called after the scope closes, so the antigo handle no longer exists.
        QSqlDatabase::removeDatabase(QStringLiteral("antigo"));
    }

    void nfeDaNotaGravada_data()
    {
        // Each row gives the order, the client and whether the note is a return.
        QTest::addColumn<qint64>("pdv");
        QTest::addColumn<qint64>("cliente");
        QTest::addColumn<bool>("devolucao");
        // Order 10 for the company in SP, as a normal sale.
        QTest::newRow("empresa em SP") << qint64(10) << qint64(1) << false;
        // Order 11 for the person in BA, issued as a return.
        QTest::newRow("pessoa na BA, devolucao") << qint64(11) << qint64(2) << true;
    }
    void nfeDaNotaGravada()
    {
        QFETCH(qint64, pdv);
        QFETCH(qint64, cliente);
        QFETCH(bool, devolucao);
        const qint64 id = novaNota(1, pdv, cliente);
        QString erro;
        QVERIFY2(gerarItens(a, id, &erro), qPrintable(erro));
        // The transport and extra-information fields are written directly, so the build has a
        // vehicle plate, volumes and a note for the taxpayer to carry over.
        QVERIFY(exec(a, QStringLiteral("UPDATE TB_NOTA_FISCAL SET PLACA = 'ABC1D23', UF_PLACA = 'BA', QT_VOL = '3', ESPECIE = 'ROLOS', "
                                       "INF_ADIC_CONTRIBUINTE = 'PEDIDO DO CLIENTE 77' WHERE ID_NOTA_FISCAL = ?"), {id}));
        OpcoesEmissao op;
        op.devolucao = devolucao;
        op.agora = QDateTime(QDate(2026, 11, 5), QTime(14, 30), QTimeZone(-3 * 3600));
        nfe::NotaFiscal n;
        QVERIFY2(montarNotaFiscal(a, id, op, &n, &erro), qPrintable(erro));
        const bool pessoaBa = cliente == 2;
        // The two clients must get different values for the recipient's IE indicator and for the
        // destination (1 inside the state, 2 interstate).
        QCOMPARE(n.dest->indIEDest, pessoaBa ? 2 : 1);
        QCOMPARE(n.ide.idDest, pessoaBa ? 1 : 2);
        // A return sets purpose 4 and payment "90"; a normal sale sets 1 and "03".
        QCOMPARE(n.ide.finNFe, devolucao ? 4 : 1);
        QCOMPARE(n.pagamentos[0].tPag, devolucao ? QStringLiteral("90") : QStringLiteral("03"));
        // Freight mode 9 with no carrier, and one trailer entry after the plate was set above.
        QCOMPARE(n.transp.modFrete, 9);
        QVERIFY(!n.transp.transportadora);
        QCOMPARE(n.transp.reboques.size(), 1);
        // Total ICMS is zero for the SP company and nonzero for the BA person.
        QCOMPARE(n.total.vICMS.isZero(), !pessoaBa);

        // Signed and schema-valid, written to disk.
        if (!nfe::ValidadorEsquemas(pastaSchemas()).disponivel())
            QSKIP(qPrintable(QStringLiteral("Schemas NF-e 4.00 ausentes em %1 (defina TRAMEL_NFE_SCHEMAS)").arg(pastaSchemas())));
        // The factory issues a certificate in memory, which is written to disk because the NF-e
        // configuration takes a file path.
        testsupport::FabricaCertificados fabrica;
        QFile f(dir.filePath(QStringLiteral("empresa.pfx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fabrica.emitir({}));
        f.close();
        nfe::ConfiguracaoNFe cfg;
        cfg.arquivoCertificado = f.fileName();
        cfg.senhaCertificado = QStringLiteral("1234");
        cfg.pastaSchemas = pastaSchemas();
        nfe::ComponenteNFe comp(cfg);
        nfe::DocumentoAssinado doc;
        // Builds, signs and validates the note. On failure the message also carries the full
        // schema validation error.
        QVERIFY2(comp.gerarNFe(n, &doc, &erro), qPrintable(erro + "\n" + doc.validacao.erroCompleto));
        QString path;
        // Saves the signed XML as the key followed by "-nfe.xml" in an xml folder and returns the
        // final path.
        QVERIFY(nfe::ComponenteNFe::salvarArquivo(dir.filePath(QStringLiteral("xml")), doc.chave + QStringLiteral("-nfe.xml"),
                                                  doc.xml, &path, &erro));
        nfe::NFeCarregada lida;
        // Reloading from disk must give back the same key and a signature that still verifies on
        // the original text.
        QVERIFY2(nfe::carregarArquivoNFe(path, &lida, &erro), qPrintable(erro));
        QCOMPARE(lida.chave, doc.chave);
        QVERIFY(nfe::verificarAssinatura(lida.xmlOriginal, &erro));
    }
};

// Creates a non-GUI application object for the run. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TstNotaFiscal)
#include "tst_notafiscal.moc"
