// Stock on a loaded database: 100,000 products and 1,000,000 stock
// movements (and one purchase item per product). Times, each against a plain
// reference on the same connection:
//  - the stock query by description prefix (the window's chain, with its
//    entries and outflows) against a bare indexed select of the same products;
//  - finalizing a 200-item purchase invoice (stock movements, store stock,
//    product stock) against 200 plain inserts in one transaction;
//  - the inventory of 100,000 products to PDF against the report engine's
//    own four-column listing of as many rows (bench/report/MotorPdf.h).
// Prints the figures and the ratios; asserts nothing.

#include "bench/report/MotorPdf.h"
#include "bench/support/Medida.h"
#include "bench/support/Semente.h"
#include "database/Database.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/ui/Messages.h"
#include "stock/ConsultaEstoque.h"
#include "stock/EntradaNota.h"
#include "stock/RelEstoque.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tramel;

namespace {

// The product count comes from BENCH_PRODUTOS when that variable is set, and otherwise defaults to
// 100000. Qt's integer read gives 0 for a value that is not a number, so a bad setting seeds no
// products rather than the default.
const int kProdutos = qEnvironmentVariableIsSet("BENCH_PRODUTOS") ? qEnvironmentVariableIntValue("BENCH_PRODUTOS") : 100000;
const int kMovimentos = qEnvironmentVariableIsSet("BENCH_MOVIMENTOS") ? qEnvironmentVariableIntValue("BENCH_MOVIMENTOS")
                                                                        : 1000000;
// Each measurement is repeated this many times and reported as the median, so a single slow round
// does not move the figure.
constexpr int kRodadas = 20;
// Sets both the item count of each invoice that gets finalized and the number of plain inserts it
// is compared with, so the two sides of the ratio do the same number of rows.
constexpr int kItensNota = 200;

using tramel::bench::mediana;

// Runs a statement on the "bench" connection, the same one the timed code uses.
bool sql(const QString &s)
{
    return tramel::bench::sql(QStringLiteral("bench"), s);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    QTemporaryDir dir;
    // The database file lives in the temporary folder, which is removed when main returns.
    if (!tramel::bench::bancoNovo(dir.path() + "/bench.fdb", "bench", "LOJA BENCH"))
        return 1;
    QElapsedTimer carga;
    carga.start();
    bool ok = tramel::bench::semeiaProdutos("bench", kProdutos, kMovimentos);
    if (!ok)
        return 1;
    // The load time is printed in seconds, so nanoseconds are divided by 1e9.
    std::printf("load: %.1f s (%d products, %d movements)\n", carga.nsecsElapsed() / 1e9, kProdutos, kMovimentos);

    // 1. The stock query by description prefix.
    {
        // The chain is built once, outside the rounds, so each timed round pays only for reopening
        // the query.
        auto chain = tramel::dataset::makeChain(&app, "bench", "ConsultaEstoque", stock::sqlConsultaEstoque(),
                                                stock::camposConsultaEstoque());
        tramel::dataset::Instrucoes ref("bench", tramel::dataset::Instrucoes::Avulsas);
        std::vector<double> janela, simples;
        int linhas = 0, linhasRef = 0;
        // Round r uses prefixos[r % 5], so the 20 rounds run each prefix four times. The row
        // counts printed are those of the last round (r = 19 gives "SAIA 0450").
        const char *prefixos[] = {"CAMISA 0012", "BERMUDA 004", "CALCA 0567", "MEIA 0999", "SAIA 0450"};
        for (int r = 0; r < kRodadas; ++r) {
            const QString texto = QString::fromLatin1(prefixos[r % 5]);
            QElapsedTimer t;
            t.start();
            // The dataset is closed before the parameter changes, so open() runs the query again
            // with the new text instead of keeping the old rows.
            chain.cds->close();
            chain.cds->paramByName("TEXTO").setValue(texto);
            chain.cds->open();
            // recordCount() sits inside the timed span, so the window figure includes fetching the
            // rows as well as running the query.
            linhas = chain.cds->recordCount();
            janela.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            linhasRef = ref.linhas("SELECT P.CODIGO, P.DESCRICAO, P.ESTOQUE FROM TB_PRODUTO P "
                                   "WHERE P.DESCRICAO STARTING WITH CAST(? AS VARCHAR(50)) ORDER BY P.DESCRICAO",
                                   {texto})
                            .size();
            simples.push_back(t.nsecsElapsed() / 1e6);
        }
        // A ratio above 1 means the window's chain is slower than the bare indexed select.
        std::printf("stock query by prefix: %.2f ms (%d rows) | plain select %.2f ms (%d rows) | ratio %.2f\n",
                    mediana(janela), linhas, mediana(simples), linhasRef, mediana(janela) / mediana(simples));
    }

    // 2. Finalizing a 200-item invoice.
    {
        std::vector<double> finaliza, simples;
        for (int r = 0; r < kRodadas; ++r) {
            // Each round uses its own invoice id, 100 to 119, so finalize never meets an invoice
            // that an earlier round has already closed.
            const int nota = 100 + r;
            // The header and its items are inserted before the timer starts. Product ids are
            // MOD(nota*1009 + I*37, kProdutos) + 1, which stays in 1..kProdutos. For example, with
            // nota 100 and I 1 the sum is 100937, giving product 938 and group MOD(938, 50) + 1 =
            // 39.
            ok = sql(QString("INSERT INTO TB_ENTRADA_NF (ID_ENTRADA_NF, ID_LOJA, ID_FORNECEDOR, NUM_NOTA, DATA_REC, "
                             "EXPORTADO) VALUES (%1, 1, 2, 'N%1', '2024-02-01', 'N')")
                         .arg(nota))
                 && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE P INTEGER; BEGIN WHILE (I <= %1) DO BEGIN"
                                " P = MOD(%2 * 1009 + I * 37, %3) + 1;"
                                " INSERT INTO TB_ITEM_ENTRADA_NF (ID_ITEM_ENTRADA_NF, ID_ENTRADA_NF, ITEM, ID_PRODUTO,"
                                " ID_GRUPO_PRODUTO, QUANTIDADE, VALOR_UNI) VALUES (NEXT VALUE FOR GEN_ITEM_ENTRADA_NF, %2, :I,"
                                " :P, MOD(:P, 50) + 1, 3, 2); I = I + 1; END END")
                            .arg(kItensNota)
                            .arg(nota)
                            .arg(kProdutos));
            if (!ok)
                return 1;
            QElapsedTimer t;
            t.start();
            // Only the finalize call is inside this timing.
            const auto res = stock::finaliza("bench", nota);
            finaliza.push_back(t.nsecsElapsed() / 1e6);
            if (!res.ok) {
                std::fprintf(stderr, "finaliza: %s\n", qPrintable(res.mensagem));
                return 1;
            }
            t.restart();
            // The reference inserts products 1 to 200 for store 9 inside one transaction. The
            // lambda always reports success, and the returned result is not checked.
            tramel::dataset::emTransacao("bench", [&](tramel::dataset::Instrucoes &tr) {
                for (int i = 0; i < kItensNota; ++i)
                    tr.exec("INSERT INTO TB_ESTOQUE (ID_ESTOQUE, ID_LOJA, ID_PRODUTO, ID_GRUPO_PRODUTO, ENTRADA) "
                            "VALUES (NEXT VALUE FOR GEN_ESTOQUE, 9, ?, 1, 1)",
                            {i + 1});
                return tramel::dataset::Resultado::sucesso();
            });
            simples.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("finalize a %d-item invoice: %.1f ms | %d plain inserts in one transaction %.1f ms | ratio %.2f\n",
                    kItensNota, mediana(finaliza), kItensNota, mediana(simples), mediana(finaliza) / mediana(simples));
    }

    // 3. The inventory to PDF.
    {
        QElapsedTimer t;
        t.start();
        stock::RelInventario rel("bench");
        // The time spent constructing the report is counted as its read time, kept apart from
        // layout and writing.
        const double leitura = t.nsecsElapsed() / 1e6;
        t.restart();
        const auto r = rel.run();
        const double layout = t.nsecsElapsed() / 1e6;
        t.restart();
        const QString pdf = dir.path() + "/inventario.pdf";
        r.document.writePdf(pdf);
        const double escrita = t.nsecsElapsed() / 1e6;
        // This holds the page count, and it is 0 when the PDF file came out empty.
        const int linhas = int(QFileInfo(pdf).size() > 0 ? r.document.pageCount() : 0);
        std::printf("inventory: read %.0f ms, layout %.0f ms, pdf %.0f ms, %d pages\n", leitura, layout, escrita, linhas);
        int nProdutos = 0;
        {
            tramel::dataset::Instrucoes q("bench", tramel::dataset::Instrucoes::Avulsas);
            // The engine listing gets as many rows as there are products with stock above zero.
            nProdutos = q.valor("SELECT COUNT(*) FROM TB_PRODUTO WHERE ESTOQUE > 0").toInt();
        }
        auto dados = tramel::bench::linhasMotor(nProdutos);
        const auto motor = tramel::bench::motorParaPdf(dados, dir.path() + "/motor.pdf", nullptr);
        std::printf("engine listing of %d rows (4 fields): layout %.0f ms, pdf %.0f ms, %d pages\n", nProdutos,
                    motor.layoutMs, motor.pdfMs, motor.pages);
        // The read time is left out, so the inventory is compared with the engine on layout plus
        // PDF writing only.
        const double inv = layout + escrita;
        // The per-field figure divides the inventory by its 6 columns and the engine by its 4. For
        // example, 600 ms against 200 ms gives a ratio of 3.00, but per field it is 100 / 50 =
        // 2.00.
        std::printf("inventory (6 fields) / engine listing (4 fields): %.2f; per field %.2f\n", inv / motor.total(),
                    (inv / 6.0) / (motor.total() / 4.0));
    }
    return 0;
}
