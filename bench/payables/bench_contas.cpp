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

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool exec(const QString &sql)
{
    QString err;
    if (!tramel::dataset::executeSql(tramel::test::AmbienteTeste::conexaoVerifica(), sql, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(200)), qPrintable(err));
        return false;
    }
    return true;
}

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
    bool ok = exec(QStringLiteral("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'X')"))
              && exec(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (1, 'G')"))
              && exec(QStringLiteral("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO) VALUES (1, 'P')"))
              && exec(QStringLiteral("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO) VALUES (1, 1, 'U')"))
              && exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                     " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                                     " VALUES (:I, '9999901', 'CLIENTE ' || :I, 1); I = I + 1; END END")
                          .arg(kClientes))
              && exec(QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                     " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                     " VALUES (:I, '9999901', 'FORNECEDOR ' || :I, MOD(:I, 3) + 1); I = I + 1; END END")
                          .arg(kFornecedores))
              && exec(QStringLiteral(
                  "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                  " INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                  " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS, QT_PARCELA,"
                  " NR_DOC, VL_COMPRA, VL_PARCELA, NR_PARCELA, STATUS, NR_NOTA_FISCAL, NR_NF_REMESSA, TP_MOV, ORIGEM)"
                  " VALUES (:I, :I / 3, MOD(:I, %2) + 1, 1, 1, 1, MOD(:I, %3) + 1, MOD(:I * 7, %3) + 1,"
                  " DATEADD(-MOD(:I, 700) DAY TO CURRENT_DATE), DATEADD(MOD(:I * 13, 730) - 365 DAY TO CURRENT_DATE),"
                  " 30, 3, :I || '/1-3', 300, MOD(:I * 37, 100000) / 100.0, '1/3', IIF(MOD(:I, 4) = 0, 'B', 'A'),"
                  " :I, :I, 'D', 'TECELAGEM'); I = I + 1; END END")
                             .arg(kTitulos)
                             .arg(kClientes)
                             .arg(kFornecedores));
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
