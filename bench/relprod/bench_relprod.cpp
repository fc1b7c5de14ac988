// The mill stock report over 100,000 yarn-invoice lines, printed to PDF from
// its window, next to the engine's own 50,000-row listing in the same run.
// Prints the stages of the window (refill + listing, layout, PDF) and the
// per-row figures of both; the goal is report/engine per row <= 1.30.
// Asserts nothing. BENCH_ITENS sets the number of lines; BENCH_SALDOS also
// times the totals blocks alone.

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <vector>

#include "bench/report/MotorPdf.h"
#include "data/uDM.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/report/Document.h"
#include "production/RelProdMalharia.h"
#include "production/janelas/uRelatorioProdMalharia.h"
#include "tests/support/AmbienteTeste.h"

using namespace tramel;
using namespace tramel::production;

namespace {

// Number of yarn-invoice lines to load; BENCH_ITENS overrides the default of 100,000. carga packs
// four lines into each invoice and rounds the invoice count up, so 100,000 lines give 25,000
// invoices, and 10 lines give 3 invoices and 12 lines.
const int kItens = qEnvironmentVariableIsSet("BENCH_ITENS") ? qEnvironmentVariableIntValue("BENCH_ITENS") : 100000;
constexpr int kItensPorNota = 4;
constexpr int kMalharias = 40;
constexpr int kClientes = 300;
// The engine listing has a fixed row count, so its per-row figure can be compared between runs
// whatever BENCH_ITENS is.
constexpr int kLinhasMotor = 50000;

// Runs one statement on the test environment's verification connection. On failure it prints the
// first 200 characters of the SQL and the error, then returns false, which stops carga's && chain
// at the first failed step.
bool exec(const QString &sql)
{
    QString err;
    if (!tramel::dataset::executeSql(tramel::test::AmbienteTeste::conexaoVerifica(), sql, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(err));
        return false;
    }
    return true;
}

// Suppliers 1..40 are mills (category 1), 41..50 yarn suppliers; two client
// groups; every line keeps a balance so all of them are listed.
bool carga()
{
    return exec(QStringLiteral("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'X')"))
           && exec(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'GRUPO A')"))
           && exec(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (2, 'GRUPO B')"))
           && exec(QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, ELASTANO) VALUES (1, 'ALGODAO 30/1', 'N')"))
           && exec(QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, ELASTANO) VALUES (2, 'POLIESTER 150', 'N')"))
           && exec(QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, ELASTANO) VALUES (3, 'ELASTANO 40', 'S')"))
           && exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                  " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                  " VALUES (:I, '9999901', IIF(:I <= %2, 'MALHARIA ', 'FIACAO ') || :I, IIF(:I <= %2, 1, 3));"
                                  " I = I + 1; END END")
                      .arg(kMalharias + 10)
                      .arg(kMalharias))
           && exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                  " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                                  " VALUES (:I, '9999901', 'CLIENTE ' || :I, MOD(:I, 2) + 1); I = I + 1; END END")
                      .arg(kClientes))
           && exec(QStringLiteral(
                  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; BEGIN WHILE (I <= %1) DO BEGIN"
                  " INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL,"
                  " ID_FORN_REM, NR_NF_REMESSA) VALUES (:I, %2 + MOD(:I, 10) + 1, MOD(:I, %3) + 1,"
                  " DATEADD(-MOD(:I, 700) DAY TO DATE '2026-06-30'), :I, MOD(:I * 7, %2) + 1, 100000 + :I);"
                  " J = 1; WHILE (J <= %4) DO BEGIN"
                  " INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                  " VL_UNIT, QUANT_PROD) VALUES ((:I - 1) * %4 + :J, :I, MOD(:I + :J, 3) + 1,"
                  " 100 + MOD(:I * 31 + :J, 900) + 0.125, 10, MOD(:I * 17 + :J, 100) + 0.5); J = J + 1; END"
                  " I = I + 1; END END")
                      .arg((kItens + kItensPorNota - 1) / kItensPorNota)
                      .arg(kMalharias)
                      .arg(kClientes)
                      .arg(kItensPorNota));
}

// Elapsed milliseconds of t, taken from its nanosecond count.
double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// One pass of the window in milliseconds, with the rows listed and pages printed. relatorio()
// (layout + PDF) is the figure compared with the engine; total() adds the find step for the
// end-to-end figure.
struct Tempos {
    double localizar = 0, layout = 0, pdf = 0;
    int linhas = 0, paginas = 0;
    double relatorio() const { return layout + pdf; }
    double total() const { return localizar + layout + pdf; }
};

// The window's own path: Localizar (refill + listing), Documento (sort, layout
// and the totals blocks), then the PDF.
Tempos relatorio(const QString &pdf)
{
    Tempos tm;
    // A new window for each pass, so every pass runs its own Localizar on a fresh object.
    TfrmRelatorioProdMalharia w;
    QElapsedTimer t;
    t.start();
    w.Localizar();
    tm.localizar = ms(t);
    // Rows the listing holds after Localizar; main divides the report times by this count to get
    // the per-row figures.
    tm.linhas = w.relMalharia.cds->recordCount();
    if (qEnvironmentVariableIsSet("BENCH_SALDOS")) {
        // The totals blocks of the grouped print (one per mill and the
        // summary): a statement per block against one grouped read.
        QList<CondicaoSaldo> blocos;
        // One block for each mill name MALHARIA 1..40, matching the names carga gives suppliers
        // 1..40, plus a last block built with an empty name for the summary, 41 blocks in all.
        for (int m = 1; m <= kMalharias; ++m)
            blocos << CondicaoSaldo{0, QStringLiteral("MALHARIA %1").arg(m), 0, true};
        blocos << CondicaoSaldo{0, QString(), 0, false};
        // First timing: saldoEstoque once per block.
        t.restart();
        for (const CondicaoSaldo &c : blocos)
            saldoEstoque(TDM::connectionName(), c);
        const double porBloco = ms(t);
        // Second timing: saldosEstoque reads once, then the callable it returns answers each of
        // the same 41 blocks.
        t.restart();
        const auto saldos = saldosEstoque(TDM::connectionName());
        for (const CondicaoSaldo &c : blocos)
            saldos(c);
        std::printf("  %lld totals blocks: a statement each %.0f ms, one grouped read %.0f ms\n",
                    qlonglong(blocos.size()), porBloco, ms(t));
    }
    // Restarted here so the optional totals timing is not counted in the layout figure.
    t.restart();
    const tramel::report::Document doc = w.Documento();
    tm.layout = ms(t);
    t.restart();
    // writePdf returns an error text that is empty on success. A failure is printed, but the pass
    // still returns its timings.
    const QString err = doc.writePdf(pdf);
    tm.pdf = ms(t);
    if (!err.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(err));
    tm.paginas = doc.pageCount();
    return tm;
}

} // namespace

int main(int argc, char **argv)
{
    // Uses the offscreen platform unless the caller chose one, so the bench runs without a
    // display. It must be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    tramel::test::AmbienteTeste amb;
    if (!amb.inicia())
        return 1;
    {
        QElapsedTimer t;
        t.start();
        // Load is timed once, before any pass; a failed step exits with code 1.
        if (!carga())
            return 1;
        std::printf("load %d yarn lines: %.0f ms\n", kItens, ms(t));
    }

    // Best of three of each, alternated so both see the same machine.
    Tempos rel;
    // The best-of-three figures start at 1e18, so the first pass always replaces them.
    rel.localizar = rel.layout = rel.pdf = 1e18;
    tramel::bench::TempoMotor motor;
    motor.layoutMs = motor.pdfMs = 1e18;
    // Engine rows are built once, outside the loop, so the engine timings cover only layout and
    // PDF.
    tramel::report::MemoryData linhasMotor = tramel::bench::linhasMotor(kLinhasMotor);
    qint64 bytesRel = 0;
    for (int i = 0; i < 3; ++i) {
        const tramel::bench::TempoMotor m = tramel::bench::motorParaPdf(linhasMotor, dir.filePath(QStringLiteral("motor.pdf")));
        // The best pass is chosen by its total, so the kept layout and PDF figures come from the
        // same run.
        if (m.total() < motor.total())
            motor = m;
        const Tempos r = relatorio(dir.filePath(QStringLiteral("estoque.pdf")));
        std::printf("  run %d: engine %.0f ms | report find %.0f + layout %.0f + pdf %.0f ms\n", i + 1, m.total(),
                    r.localizar, r.layout, r.pdf);
        if (r.total() < rel.total())
            rel = r;
        // Size of the latest pass's PDF; every pass writes the same path.
        bytesRel = QFileInfo(dir.filePath(QStringLiteral("estoque.pdf"))).size();
    }
    amb.encerra();

    // Per-row figures in microseconds, ms / rows * 1000: an engine total of 2,000 ms over 50,000
    // rows gives 40 us a row. The report divides by at least 1, so an empty listing does not
    // divide by zero.
    const double porLinhaMotor = motor.total() / kLinhasMotor * 1000;
    const double porLinhaRel = rel.relatorio() / std::max(rel.linhas, 1) * 1000;
    const double porLinhaTotal = rel.total() / std::max(rel.linhas, 1) * 1000;
    std::printf("engine   %6d rows %5d pages: layout %6.0f ms  pdf %6.0f ms  total %6.0f ms  %6.2f us/row\n",
                kLinhasMotor, motor.pages, motor.layoutMs, motor.pdfMs, motor.total(), porLinhaMotor);
    std::printf("report   %6d rows %5d pages: layout %6.0f ms  pdf %6.0f ms  total %6.0f ms  %6.2f us/row  (%lld bytes)\n",
                rel.linhas, rel.paginas, rel.layout, rel.pdf, rel.relatorio(), porLinhaRel, bytesRel);
    std::printf("         + find (refill + listing) %6.0f ms: end to end %6.0f ms  %6.2f us/row\n", rel.localizar,
                rel.total(), porLinhaTotal);
    // Both ratios divide per-row figures. The goal is only printed; nothing compares against it.
    std::printf("ratio per row: report/engine %.2f, end to end/engine %.2f (goal <= 1.30)\n", porLinhaRel / porLinhaMotor,
                porLinhaTotal / porLinhaMotor);
    // The report prints nine fields a row, the engine's listing four.
    const double colsMotor = std::size(tramel::bench::kColunasMotor);
    std::printf("per field: report %.2f us, engine %.2f us, ratio %.2f (report 9 fields a row, engine %.0f)\n",
                porLinhaRel / 9, porLinhaMotor / colsMotor, (porLinhaRel / 9) / (porLinhaMotor / colsMotor), colsMotor);
    return 0;
}
