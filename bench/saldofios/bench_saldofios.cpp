// Yarn balances on a loaded database: 50,000 yarn items and 200,000
// knitting items. Times the balance lookup of one article (procedure plus
// read) against a plain indexed select of the same rows, and the saving of
// one knitting item with its rebalancing. Prints the figures; asserts nothing.

#include "bench/support/Semente.h"
#include "database/Database.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/FbClient.h"
#include "platform/ui/Messages.h"
#include "production/SaldoFios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace tramel;
using namespace tramel::production;
namespace fb = tramel::dataset::fb;

namespace {

constexpr int kClientes = 1000;
constexpr int kMalharias = 20;
constexpr int kNotasFio = 25000;      // two items each: 50,000 yarn items
constexpr int kNotasMalharia = 20000; // ten items each: 200,000 knitting items
// Each timing is repeated this many times and reported as a median.
constexpr int kRodadas = 30;

// Sorts a copy and takes the element at size / 2; for 30 values that is the 16th smallest.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs one statement on the "bench" connection; on failure prints its first 200 characters and the
// error, and returns false.
bool sql(const QString &s)
{
    QString err;
    if (!tramel::dataset::executeSql("bench", s, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(s.left(200)), qPrintable(err));
        return false;
    }
    return true;
}

// The plain select of the same rows the lookup returns, on the same layer:
// prepared in each call, or (with `preparadas`) once and run again.
int selecaoSimples(qint64 cliente, qint64 artigo, qint64 malharia, fb::StatementCache *preparadas = nullptr)
{
    // Each call opens its own transaction on the "bench" attachment and commits it before
    // returning.
    unsigned int h = 0;
    fb::Error e;
    fb::attachment("bench", &h, &e);
    fb::Transaction tr(h);
    tr.start(true, &e);
    std::unique_ptr<fb::Statement> propria;
    // Without a cache the statement is prepared on every call, so its time includes preparation.
    // With a cache, the statement comes from the cache keyed by the text.
    if (!preparadas)
        propria = std::make_unique<fb::Statement>(tr);
    const QString texto = QStringLiteral("SELECT IP.ID_PRODUCAO, P.NR_NOTA_FISCAL, P.NR_NF_REMESSA, IP.ID_MATERIA_PRIMA, M.NOME_MATERIA,"
               " IP.QUANT_FATURADO, P.ID_FORN_REM, F.NOME, P.ID_CLIENTE, C.R_SOCIAL, A.ID_ARTIGO, A.NOME_ARTIGO,"
               " IP.QUANT_PROD, IP.QUANT_FATURADO - IP.QUANT_PROD"
               " FROM TB_PRODUCAO P JOIN TB_ITEM_PRODUCAO IP ON (IP.ID_PRODUCAO = P.ID_PRODUCAO)"
               " JOIN TB_MATERIA_PRIMA_ARTIGO MA ON (MA.ID_MATERIA_PRIMA = IP.ID_MATERIA_PRIMA AND MA.ID_ARTIGO = ?)"
               " LEFT JOIN TB_ARTIGO A ON (A.ID_ARTIGO = MA.ID_ARTIGO)"
               " LEFT JOIN TB_MATERIA_PRIMA M ON (M.ID_MATERIA = IP.ID_MATERIA_PRIMA)"
               " LEFT JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORN_REM)"
               " LEFT JOIN TB_CLIENTE C ON (C.ID_CLIENTE = P.ID_CLIENTE)"
               " WHERE P.ID_CLIENTE = ? AND P.ID_FORN_REM = ? AND IP.QUANT_FATURADO > IP.QUANT_PROD");
    // st is the call's own statement or the cached one; if the cache returns none, the call
    // reports 0 rows.
    fb::Statement *st = propria.get();
    if (propria)
        propria->prepare(texto, &e);
    else
        st = preparadas->prepared(tr, texto, &e);
    if (!st)
        return 0;
    // Values follow the order of the ? marks: the article in the join, then the client and the
    // mill in WHERE.
    st->execute({artigo, cliente, malharia}, &e);
    QVector<QVariant> row;
    int n = 0;
    // Rows are only counted; their values are discarded.
    while (st->fetch(row, &e) == 1)
        ++n;
    tr.commit(&e);
    return n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    QTemporaryDir dir;
    // A new database in a temporary directory, opened as connection "bench".
    if (!tramel::bench::bancoNovo(dir.path() + "/bench.fdb", "bench", "LOJA BENCH"))
        return 1;
    QElapsedTimer carga;
    carga.start();
    // Masters: clients, mills, 20 raw materials, 100 articles of two yarns.
    bool ok = sql("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'AMERICANA')")
              && sql("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO')")
              && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                             " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                             " VALUES (:I, '9999901', 'MALHARIA ' || :I, 1); I = I + 1; END"
                             " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                             " VALUES (900, '9999901', 'FIACAO', 3); END").arg(kMalharias))
              && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                             " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                             " VALUES (:I, '9999901', 'CLIENTE ' || :I, 1); I = I + 1; END END").arg(kClientes))
              && sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN"
                     " INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA) VALUES (:I, 'FIO ' || :I);"
                     " I = I + 1; END END")
              && sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100) DO BEGIN"
                     " INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (:I, 'ARTIGO ' || :I, 1);"
                     " INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO)"
                     " VALUES (2 * :I - 1, :I, MOD(:I, 10) * 2 + 1, 90);"
                     " INSERT INTO TB_MATERIA_PRIMA_ARTIGO (ID_MATERIA_ARTIGO, ID_ARTIGO, ID_MATERIA_PRIMA, PERC_FIO)"
                     " VALUES (2 * :I, :I, MOD(:I, 10) * 2 + 2, 10);"
                     " I = I + 1; END END");
    // Yarn notes: client MOD(n, 1000) at mill MOD(client, 20); items of the
    // yarn pair (2k+1, 2k+2), k = MOD(n, 10), 100 kg each.
    ok = ok && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; DECLARE K INTEGER;"
                           " BEGIN WHILE (I <= %1) DO BEGIN"
                           " C = MOD(I, %2) + 1; K = MOD(I, 10);"
                           " INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL, ID_FORN_REM,"
                           " NR_NF_REMESSA, STATUS, QUANT) VALUES (:I, 900, :C, :I, MOD(:C, %3) + 1, :I + 1000000, 'A', 200);"
                           " INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                           " VL_UNIT, VL_TOTAL) VALUES (2 * :I - 1, :I, 2 * :K + 1, 100, 10, 1000);"
                           " INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                           " VL_UNIT, VL_TOTAL) VALUES (2 * :I, :I, 2 * :K + 2, 100, 10, 1000);"
                           " I = I + 1; END END")
                       .arg(kNotasFio)
                       .arg(kClientes)
                       .arg(kMalharias));
    // Knitting notes, ten items each drawing 0.5 kg from the yarn items in
    // turn; the consumption is set once at the end.
    ok = ok && sql("ALTER TRIGGER TG_ITEM_REMESSA_SALDO INACTIVE")
         && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE N INTEGER = 0;"
                        " DECLARE Y INTEGER; BEGIN WHILE (I <= %1) DO BEGIN"
                        " INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT,"
                        " NR_NOTA_FISCAL, NF_QUEBRA, STATUS) VALUES (:I, 1, 1, 1, :I, 'N', 'F');"
                        " J = 0; WHILE (J < 10) DO BEGIN N = N + 1; Y = MOD(N, %2) + 1;"
                        " INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO,"
                        " VL_UNIT, VL_TOTAL, ID_CLIENTE, ID_MATERIA, ID_PRODUCAO, QT_ROLOS)"
                        " VALUES (:N, :I, 1, 0.5, 2, 1, MOD(:Y, %3) + 1, 2 * MOD(:Y, 10) + 1 + MOD(:N, 2), :Y, 1);"
                        " J = J + 1; END I = I + 1; END END")
                    .arg(kNotasMalharia)
                    .arg(kNotasFio)
                    .arg(kClientes))
         && sql("UPDATE TB_ITEM_PRODUCAO IP SET QUANT_PROD = (SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0)"
                " FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_PRODUCAO = IP.ID_PRODUCAO"
                " AND IR.ID_MATERIA = IP.ID_MATERIA_PRIMA)")
         && sql("ALTER TRIGGER TG_ITEM_REMESSA_SALDO ACTIVE") && sql("SET STATISTICS INDEX IX_ITEM_REMESSA_FIO")
         && sql("SET STATISTICS INDEX IX_ITEM_PRODUCAO_FIO") && sql("SET STATISTICS INDEX IX_PRODUCAO_CLIENTE");
    // Knitting item N draws on yarn note Y = MOD(N, 25000) + 1. Because 25,000 is even, the eight
    // N values that map to one Y share parity: N = 1, 25001, ..., 175001 all give Y = 2 and yarn
    // 6. So one yarn item of each note takes 8 x 0.5 = 4 kg and the other none. The trigger stays
    // off during the bulk insert, and a single UPDATE sets QUANT_PROD instead.
    if (!ok)
        return 1;
    std::printf("load: %.1f s\n", carga.nsecsElapsed() / 1e9);

    // Client 7 is at mill 8 with 25 yarn notes of yarns 13 and 14; article 6 is
    // made of those two.
    const qint64 cliente = 7, malharia = 8, artigo = 6;
    std::vector<double> consulta, simples, simplesPreparada, grava, altera;
    int linhas = 0, linhasSimples = 0;
    // Shared by all rounds, so only the first cached call pays for preparing.
    fb::StatementCache preparadas;
    // Each round times, in order, the lookup, the select prepared fresh, and the select from the
    // cache; medians keep one slow round from skewing the result.
    for (int r = 0; r < kRodadas; ++r) {
        QElapsedTimer t;
        t.start();
        // Only the last round's row counts are kept; they are printed side by side.
        linhas = SaldosFios("bench", cliente, artigo, malharia).size();
        consulta.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        linhasSimples = selecaoSimples(cliente, artigo, malharia);
        simples.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        selecaoSimples(cliente, artigo, malharia, &preparadas);
        simplesPreparada.push_back(t.nsecsElapsed() / 1e6);
    }
    // One more lookup outside the timings supplies the yarn rows the save rounds use; an empty
    // result exits with 1.
    const auto saldos = SaldosFios("bench", cliente, artigo, malharia);
    if (saldos.isEmpty()) {
        std::fprintf(stderr, "no balance rows\n");
        return 1;
    }
    qint64 ultimo = 0;
    for (int r = 0; r < kRodadas; ++r) {
        // Round r saves against row r mod n and then alters to row (r + 1) mod n, so the last
        // round of a cycle moves its item back to row 0.
        const SaldoFio &f = saldos[r % saldos.size()];
        ItemRemessa i;
        // Knitting note 1 exists from the load.
        i.idRemessa = 1;
        i.idArtigo = artigo;
        i.quantFaturado = Decimal(100, 3);
        i.idCliente = cliente;
        i.idFornecedor = malharia;
        i.idFornMalharia = malharia;
        i.idMateria = f.idMateriaPrima;
        i.idProducao = f.idProducao;
        i.qtRolos = 1;
        QElapsedTimer t;
        t.start();
        // Times one save including its rebalancing; a refusal prints the error and exits with 1.
        const ResultadoItem res = GravaItemRemessa("bench", i);
        grava.push_back(t.nsecsElapsed() / 1e6);
        if (!res.ok()) {
            std::fprintf(stderr, "save refused: %s\n", qPrintable(res.erro));
            return 1;
        }
        // An alteration moving the item to the next yarn row.
        const SaldoFio &g = saldos[(r + 1) % saldos.size()];
        // Carrying the key returned by the save makes the second call the alteration of that same
        // item.
        i.idItemRemessa = res.idItemRemessa;
        i.idMateria = g.idMateriaPrima;
        i.idProducao = g.idProducao;
        t.restart();
        if (!GravaItemRemessa("bench", i).ok())
            return 1;
        altera.push_back(t.nsecsElapsed() / 1e6);
        // Only the last round's key is printed.
        ultimo = res.idItemRemessa;
    }
    std::printf("balance rows: %d (plain select: %d)\n", linhas, linhasSimples);
    std::printf("balance lookup (procedure + read): median %.2f ms\n", mediana(consulta));
    // Each ratio is the lookup median over that select's median.
    std::printf("plain indexed select of the rows: median %.2f ms (ratio %.2f)\n", mediana(simples),
                mediana(consulta) / mediana(simples));
    std::printf("the same select kept prepared: median %.2f ms (ratio %.2f)\n", mediana(simplesPreparada),
                mediana(consulta) / mediana(simplesPreparada));
    std::printf("save one knitting item with rebalancing: median %.2f ms\n", mediana(grava));
    std::printf("alter one knitting item to another yarn: median %.2f ms\n", mediana(altera));
    std::printf("last item key: %lld\n", static_cast<long long>(ultimo));
    preparadas.clear();
    QSqlDatabase::database("bench").close();
    return 0;
}
