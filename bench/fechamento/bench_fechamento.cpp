// The period closing over a year of production: 20,000 notes (yarn,
// knitting and break notes, dye programmings, dyeing with return notes) of
// one group, nine in ten at the closed dye house. Prints the median of five
// closings of the whole year and of one month, and the time to lay out the
// year's print; asserts nothing.

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "payables/Fechamento.h"
#include "payables/RelFechamento.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"
#include "tests/support/AmbienteTeste.h"

using namespace tramel::payables;

namespace {

// These four counts add up to the 20,000 notes whose load time is printed after seeding.
constexpr int kFio = 5000;        // yarn notes, two items each
constexpr int kMalharia = 8000;   // knitting notes (one in ten a break note), two items each
constexpr int kPrg = 4000;        // programmings, two items each
constexpr int kTingimento = 3000; // dyeings, two return notes each

// Takes a copy, sorts it and returns the element at size/2; with five timings that is the third.
// The vector must not be empty.
double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// On failure this prints the first 300 characters of the statement with the database error and
// returns false, so the && chain below stops at the first statement that fails.
bool exec(const QString &sql)
{
    QString err;
    if (!tramel::dataset::executeSql(tramel::test::AmbienteTeste::conexaoVerifica(), sql, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(300)), qPrintable(err));
        return false;
    }
    return true;
}

// Wraps the body in a loop that runs it with I = 1..n, and the body reads the counter as :I. For
// example, bloco(2, body) runs the body with I = 1 and then I = 2.
QString bloco(int n, const QString &corpo)
{
    return QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN %2; I = I + 1; END END")
        .arg(n)
        .arg(corpo);
}

} // namespace

int main(int argc, char **argv)
{
    // Runs headless unless the caller has already chosen a platform; an existing value is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tramel::test::AmbienteTeste amb;
    if (!amb.inicia())
        return 1;
    // The load timer covers every seeding statement below.
    QElapsedTimer carga;
    carga.start();
    // Day of the year of note I: spread over 2024.
    const QString dia = QStringLiteral("DATEADD(MOD(:I * 7, 366) DAY TO DATE '2024-01-01')");
    // The closed dye house is 20; one note in ten goes to 21.
    const QString tint = QStringLiteral("IIF(MOD(:I, 10) = 0, 21, 20)");
    bool ok =
        exec(QStringLiteral("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'X')"))
        && exec(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'G')"))
        && exec(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) VALUES"
                               " (10, '9999901', 'MALHARIA', 1)"))
        && exec(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) VALUES"
                               " (20, '9999901', 'TINT', 2)"))
        && exec(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) VALUES"
                               " (21, '9999901', 'TINT 2', 2)"))
        && exec(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA) VALUES"
                               " (30, '9999901', 'FIACAO', 3)"))
        && exec(bloco(20, QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                                         " VALUES (:I, '9999901', 'CLIENTE ' || :I, 1)")))
        && exec(bloco(2, QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, ELASTANO)"
                                        " VALUES (:I, 'FIO ' || :I, 'N')")))
        && exec(bloco(3, QStringLiteral("INSERT INTO TB_SERVICO (ID_SERVICO, DESCRICAO) VALUES (:I, 'SERVICO ' || :I)")))
        && exec(QStringLiteral("INSERT INTO TB_PRECO_TINTURARIA (ID_PRECO_TINTURARIA, ID_FORNECEDOR, ID_GRUPO_EMPRESA)"
                               " VALUES (1, 20, 1)"))
        && exec(bloco(3, QStringLiteral("INSERT INTO TB_SERVICO_TINTURARIA (ID_SERVICO_TINTURARIA, ID_SERVICO,"
                                        " ID_PRECO_TINTURARIA, VALOR) VALUES (:I, :I, 1, 1.25 * :I)")))
        && exec(QStringLiteral("INSERT INTO TB_TRANSPORTADORA (ID_TRANSPORTADORA, NOME_TRANSPORTADORA) VALUES (1, 'T')"))
        && exec(QStringLiteral("INSERT INTO TB_FRETE (ID_FRETE, ID_GRUPO, ID_TRANSPORTADORA, VL_FRENTE) VALUES (1, 1, 1, 0.3)"))
        && exec(bloco(kFio, QStringLiteral("INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, DT_EMISSAO,"
                                           " NR_NOTA_FISCAL, ID_FORN_REM, VL_NOTA) VALUES (:I, 30, MOD(:I, 20) + 1, %1,"
                                           " :I, 10, 1000)")
                                .arg(dia)))
        && exec(bloco(2 * kFio, QStringLiteral("INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO,"
                                               " ID_MATERIA_PRIMA, QUANT_FATURADO, VL_UNIT, VL_TOTAL, QUANT_PROD)"
                                               " VALUES (:I, (:I + 1) / 2, MOD(:I, 2) + 1, 100, 10.5, 1050, 80)")))
        && exec(bloco(kMalharia, QStringLiteral("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE,"
                                                " ID_FORN_TINT, DT_EMISSAO, NR_NOTA_FISCAL, VL_NOTA, QUANT_NF, NF_QUEBRA)"
                                                " VALUES (:I, 10, MOD(:I, 20) + 1, %1, %2, :I, 300, 100,"
                                                " IIF(MOD(:I, 10) = 3, 'S', 'N'))")
                                     .arg(tint, dia)))
        && exec(bloco(2 * kMalharia, QStringLiteral("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA,"
                                                    " ID_CLIENTE, QUANT_FATURADO, QT_ROLOS) VALUES (:I, (:I + 1) / 2,"
                                                    " MOD((:I + 1) / 2, 20) + 1, 50, MOD(:I, 2) * 4)")))
        && exec(bloco(kPrg, QStringLiteral("INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA,"
                                           " ID_CLIENTE, DT_EMISSAO, NR_NOTA_REMESSA, VL_NOTA, ID_GRUPO_EMPRESA)"
                                           " VALUES (:I, %1, MOD(:I, 20) + 1, %2, :I, 400, 1)")
                                .arg(tint, dia)))
        && exec(bloco(2 * kPrg, QStringLiteral("INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA,"
                                               " ID_GRUPO_EMPRESA, PESO, VL_UNIT) VALUES (:I, (:I + 1) / 2, 1, 60, 3.5)")))
        && exec(bloco(kTingimento, QStringLiteral("INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO,"
                                                  " ID_FORN_TINT, ID_CLIENTE, DT_EMISSAO) VALUES (:I, %1, %1,"
                                                  " MOD(:I, 20) + 1, %2)")
                                       .arg(tint, dia)))
        && exec(bloco(2 * kTingimento,
                      QStringLiteral("INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, ID_FOR_TINGIMENTO,"
                                     " ID_FOR_TINT, ID_CLIENTE, QUANT, VALOR, NR_NOTA_RETORNO) VALUES (:I, (:I + 1) / 2,"
                                     " IIF(MOD((:I + 1) / 2, 10) = 0, 21, 20), IIF(MOD((:I + 1) / 2, 10) = 0, 21, 20),"
                                     " MOD((:I + 1) / 2, 20) + 1, 45, 20, :I)")));
    if (!ok)
        return 1;
    // 5000 + 8000 + 4000 + 3000 = 20000 notes.
    std::printf("load %d notes: %.0f ms\n", kFio + kMalharia + kPrg + kTingimento, carga.nsecsElapsed() / 1e6);

    struct Caso {
        const char *nome;
        QDate ini, fim;
    };
    // The whole year comes first, then March alone.
    const Caso casos[] = {{"year 2024", QDate(2024, 1, 1), QDate(2024, 12, 31)},
                          {"March 2024", QDate(2024, 3, 1), QDate(2024, 3, 31)}};
    // This holds the first closing that has yarn rows, normally the year's, and it feeds the print
    // timed at the end.
    Fechamento ano;
    for (const Caso &c : casos) {
        std::vector<double> tempos;
        QString err;
        // The result is overwritten on each of the five runs, so the counts printed are those of
        // the last run.
        Fechamento r;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            // Passes 1 and 20, the ids given above to the group and to the closed dye house,
            // together with the case's dates. Any failure ends the program with 1.
            if (!calculaFechamento(tramel::test::AmbienteTeste::conexaoVerifica(), {1, 20, c.ini, c.fim}, &r, &err)) {
                std::fprintf(stderr, "%s\n", qPrintable(err));
                return 1;
            }
            tempos.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("closing %-10s yarn %5lld services %d billing %5lld breaks %5lld  %8.1f ms  (cost %s)\n", c.nome,
                    qlonglong(r.fios.size()), int(r.servicos.size()), qlonglong(r.faturamento.size()),
                    qlonglong(r.notasQuebra.size()), mediana(tempos), qPrintable(r.somaCustoTotal().toString()));
        // Only the first case with yarn rows is kept; later cases leave ano unchanged.
        if (!ano.fios.size())
            ano = r;
    }
    QElapsedTimer t;
    t.start();
    // The timing covers building the report and laying it out; no PDF is written.
    RelFechamento rel(ano, 0);
    const auto res = rel.run();
    std::printf("print of the year: %d pages  %8.1f ms\n", res.document.pageCount(), t.nsecsElapsed() / 1e6);
    return 0;
}
