// The payables list over 200,000 titles: each filter combination's list
// (opened into the list's dataset, which reads 500 rows at once and the rest
// as the grid scrolls) and its three sums. Prints the median of five runs per
// combination, and of the sums alone, and the time to read every title;
// asserts nothing.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/support/Medida.h"
#include "bench/support/Semente.h"
#include "payables/FiltroContas.h"
#include "payables/janelas/JanelaContas.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"
#include "tests/support/AmbienteTeste.h"

using namespace tramel::payables;

namespace {

constexpr int kTitulos = 200000;
constexpr int kClientes = 400;
constexpr int kFornecedores = 60;

using tramel::bench::mediana;

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tramel::test::AmbienteTeste amb;
    if (!amb.inicia())
        return 1;
    QElapsedTimer carga;
    carga.start();
    // Clients 1..400 in one group, suppliers 1..60, one operator and payment plan.
    const QString con = tramel::test::AmbienteTeste::conexaoVerifica();
    tramel::bench::Cadastros cadastros{kClientes, 1, kFornecedores, 0, 0, 20, 1};
    bool ok = tramel::bench::semeiaCadastros(con, cadastros)
              && tramel::bench::semeiaContas(con, {kTitulos, kClientes, kFornecedores, 4, 700, 730, -365});
    if (!ok)
        return 1;
    std::printf("load %d titles: %.0f ms\n", kTitulos, carga.nsecsElapsed() / 1e6);

    QObject dono;
    auto chain = tramel::dataset::makeChain(&dono, tramel::test::AmbienteTeste::conexaoVerifica(), QStringLiteral("ContasPagar"),
                                            sqlBaseContas(), camposContas(),
                                            {.tableName = QStringLiteral("TB_CONTAS_PAGAR")});
    const QDate hoje = QDate::currentDate();
    // As the window: the first 500 rows at once, the rest as the grid scrolls.
    chain.cds->setPacketRecords(500);
    {
        // The bulk load left one change row per open title; the first sums of
        // every title fold them (once).
        QSqlQuery q(amb.sql());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM TB_CONTAS_PAGAR_ABERTO"));
        const qlonglong antes = q.next() ? q.value(0).toLongLong() : -1;
        QElapsedTimer t;
        t.start();
        SomasContas s;
        somasContas(tramel::test::AmbienteTeste::conexaoVerifica(), Combinacao::Todos, {}, hoje, &s);
        const double ms = t.nsecsElapsed() / 1e6;
        q.exec(QStringLiteral("SELECT COUNT(*) FROM TB_CONTAS_PAGAR_ABERTO"));
        std::printf("first sums after the load: %.0f ms, folding %lld change rows into %lld\n", ms, antes,
                    q.next() ? q.value(0).toLongLong() : -1LL);
    }
    struct Caso {
        const char *nome;
        FiltroContas f;
        bool ordenado;
    };
    const Caso casos[] = {
        {"client", {18, 0, {}, {}, false}, true},
        {"client+supplier", {18, 18, {}, {}, false}, true},
        {"client+supplier+period", {18, 18, hoje.addDays(-90), hoje.addDays(90), false}, true},
        {"client+period", {18, 0, hoje.addDays(-30), hoje.addDays(30), false}, true},
        {"sums only, all titles", {}, false},
        {"all titles (list + sums)", {}, false},
    };
    for (const Caso &c : casos) {
        std::vector<double> tempos, somas;
        int linhas = 0;
        SomasContas s;
        const Combinacao comb = combinacao(c.f);
        const bool soSomas = QByteArray(c.nome).startsWith("sums");
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            if (!soSomas) {
                QVariantList valores;
                abreComValores(chain.cds, sqlListaContas(comb, c.f, &valores, c.ordenado), valores);
                linhas = chain.cds->recordCount();
            }
            QElapsedTimer ts;
            ts.start();
            somasContas(tramel::test::AmbienteTeste::conexaoVerifica(), comb, c.f, hoje, &s);
            somas.push_back(ts.nsecsElapsed() / 1e6);
            tempos.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%-28s rows %6d  %8.1f ms (sums %6.1f ms)  (due %s / overdue %s / today %s)\n", c.nome, linhas,
                    mediana(tempos), mediana(somas), qPrintable(s.aVencer.toString()), qPrintable(s.vencidos.toString()),
                    qPrintable(s.venceHoje.toString()));
    }
    // For reference: reading every one of the 200,000 rows into the list.
    {
        std::vector<double> tempos;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            QVariantList valores;
            abreComValores(chain.cds, sqlListaContas(Combinacao::Todos, {}, &valores, false), valores);
            chain.cds->fetchAll();
            tempos.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("all titles, every row read     rows %6d  %8.1f ms\n", chain.cds->recordCount(), mediana(tempos));
    }
    chain.cds->close();
    return 0;
}
