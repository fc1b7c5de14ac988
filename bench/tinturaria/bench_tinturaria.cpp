// 100,000 programmed items (2,000 finalized programmings of 50 items, spread
// over 20 clients, 5 dye houses and 20 shipment numbers each). Times listing
// the programmed items a client and dye house still have to receive under a
// shipment number, and saving one received item with its bookkeeping (item,
// programmed item's received kilograms by delta, invoice totals, one
// transaction). Prints medians; asserts nothing.

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "data/uDM.h"
#include "platform/dataset/Connection.h"
#include "production/Tingimento.h"
#include "tests/support/AmbienteTeste.h"

using namespace tramel;
using namespace tramel::production;

namespace {
// Takes the samples by value, so sorting leaves the caller's vector untouched for the max_element
// that follows; with the 21 samples each loop collects, the result is v[10], the exact middle
// value.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Runs one statement on the TDM connection; on failure it prints at most the first 200 characters
// of the statement and the error, then returns false, which stops the && chain of the fill at that
// statement.
bool run(const QString &sql)
{
    QString err;
    if (!tramel::dataset::executeSql(TDM::connectionName(), sql, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(err));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The test environment has to start before any statement runs; if inicia fails, the bench
    // exits with 1 without filling anything.
    tramel::test::AmbienteTeste amb;
    if (!amb.inicia())
        return 1;

    QElapsedTimer fill;
    fill.start();
    bool ok = run("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'CIDADE')")
              && run("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO')")
              && run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN"
                     " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                     " VALUES (:I, '9999901', 'CLIENTE ' || :I, 1); I = I + 1; END END")
              && run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 5) DO BEGIN"
                     " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                     " VALUES (100 + :I, '9999901', 'TINTURARIA ' || :I, 2);"
                     " INSERT INTO TB_CORES (ID_CORES, ID_FORNECEDOR, CODIGO, DESCRICAO)"
                     " VALUES (:I, 100 + :I, 1, 'COR ' || :I); I = I + 1; END END")
              && run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN"
                     " INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (:I, 'ARTIGO ' || :I, 1);"
                     " I = I + 1; END END")
              // programming P: client MOD 20, dye house MOD 5, shipment number P / 100
              && run("EXECUTE BLOCK AS DECLARE P INTEGER = 1; BEGIN WHILE (P <= 2000) DO BEGIN"
                     " INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE, STATUS,"
                     " QT_ROLOS, NR_NOTA, NR_NOTA_REMESSA, ID_LOTE, ID_GRUPO_EMPRESA)"
                     " VALUES (:P, 101 + MOD(:P, 5), 1 + MOD(:P, 20), 'F', 0, 5000 + :P, 9000 + :P / 100, :P, 1);"
                     " P = P + 1; END END")
              && run("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN"
                     " INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_GRUPO_EMPRESA,"
                     " ID_LOTE, ID_CORES, QUANT, PESO, VL_UNIT, QT_PRG)"
                     " VALUES (:I, 1 + (:I - 1) / 50, 1 + MOD(:I, 50), 1 + MOD(1 + (:I - 1) / 50, 20), 1,"
                     " 1 + (:I - 1) / 50, 1 + MOD(1 + (:I - 1) / 50, 5), 4, 100000, 6.5, MOD(:I, 3) * 10);"
                     " I = I + 1; END END")
              && run("SET STATISTICS INDEX IX_PRG_TINT_CLI_FOR");
    if (!ok)
        return 1;
    // Wall time of the whole fill in milliseconds, taken before the invoice header is saved, so
    // the header's cost is not in it.
    const double fillMs = fill.elapsed();

    // Programming 1 belongs to client 2, dye house 102, shipment 9000.
    const qint64 cli = 2, tint = 102, remessa = 9000;
    // Client 2, dye house 102 and shipment 9000 match programmings 1, 21, 41, 61 and 81 (P below
    // 100 with P MOD 20 = 1), 250 seeded items in all. The header uses the same three values, so
    // each save lands on an item the listing returns.
    CabecalhoTingimento cab{0, tint, cli, QDate(2024, 3, 10), 7001, Decimal::fromInt(0), remessa};
    // The header is saved only once, and its id is reused by all 21 item saves; if this save
    // fails, the run ends with its message.
    const Resultado nota = GravaCabecalhoTingimento(cab);
    if (!nota.ok) {
        std::fprintf(stderr, "invoice: %s\n", qPrintable(nota.mensagem));
        return 1;
    }

    std::vector<double> lista, grava;
    int linhas = 0;
    // Runs 21 rounds, each timing one listing and then one save. From the second round on, the
    // listing runs after earlier saves have changed received kilograms. round % itens.size() picks
    // the next programmed item each round.
    for (int round = 0; round < 21; ++round) {
        QElapsedTimer t;
        t.start();
        const auto itens = ItensProgramados(tint, cli, remessa);
        // nsecsElapsed / 1e6 keeps fractions of a millisecond, which elapsed() would drop.
        lista.push_back(t.nsecsElapsed() / 1e6);
        // Only the last round's row count reaches the printout.
        linhas = int(itens.size());
        t.restart();
        const ResultadoRecebimento r = GravaItemTingimento(
            {0, nota.id, itens.at(round % itens.size()).idItemPrg, Decimal::fromInt(10), Decimal(65, 1), {}});
        grava.push_back(t.nsecsElapsed() / 1e6);
        // The save's time is already recorded, but a failed save exits with 1 before any result is
        // printed.
        if (!r.ok) {
            std::fprintf(stderr, "receive: %s\n", qPrintable(r.mensagem));
            return 1;
        }
    }
    std::printf("fill 100000 programmed items: %.0f ms\n", fillMs);
    std::printf("list programmed items of a client and dye house (%d rows): median %.2f ms, max %.2f ms\n", linhas,
                median(lista), *std::max_element(lista.begin(), lista.end()));
    std::printf("save one received item with its bookkeeping: median %.2f ms, max %.2f ms\n", median(grava),
                *std::max_element(grava.begin(), grava.end()));
    return 0;
}
