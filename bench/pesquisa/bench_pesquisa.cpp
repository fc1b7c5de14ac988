// The search box's locate per keystroke over 100,000 names (accents and
// case ignored), in the list's own order and in an order unrelated to the
// typed text: the first keystroke after the rows are shown, then each later
// one, and the binding of the box, which sorts the rows and indexes them.
// Prints min/median/max figures; asserts nothing.
//
//   bench_pesquisa [--rows N]

#include "data/janelas/uPesquisa.h"
#include "platform/dataset/Chain.h"
#include "platform/dataset/Connection.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tramel::dataset;

namespace {

struct Figures
{
    std::vector<double> v;
    void add(double x) { v.push_back(x); }
    double at(double q) const
    {
        if (v.empty()) return 0;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[size_t(q * double(s.size() - 1))];
    }
};

void report(const char *what, const Figures &f)
{
    std::printf("  %-40s min %8.1f  median %8.1f  max %8.1f us\n", what, f.at(0), f.at(0.5), f.at(1));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    const int i = int(args.indexOf("--rows"));
    const int rows = i > 0 ? args.value(i + 1).toInt() : 100000;

    QTemporaryDir dir;
    const QString path = dir.path() + "/bench.fdb";
    QString err;
    if (!createFirebirdDatabase(path, "SYSDBA", "masterkey", &err, false)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return 1;
    }
    QSqlDatabase db = addFirebirdConnection("bench", path, "SYSDBA", "masterkey");
    if (!db.open()
        || !executeSql("bench", "CREATE TABLE TB_CIDADE (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(60) CHARACTER SET UTF8)", &err)
        // Accented and plain names, in an order unrelated to the key.
        || !executeSql("bench", QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
               " INSERT INTO TB_CIDADE VALUES (:I, IIF(MOD(:I, 3) = 0, 'SÃO ', IIF(MOD(:I, 3) = 1, 'Santa Bárbara ', 'Sao ')) ||"
               " LPAD(MOD(:I * 7919, %1), 7, '0')); I = I + 1; END END").arg(rows), &err)) {
        std::fprintf(stderr, "fill: %s\n", qPrintable(err));
        return 1;
    }
    const QStringList keys = {"S", "SAO 00", "santa barbara 0099", "sao 0012345", "SÃO 00999", "zzz", "Santa B"};
    for (const char *order : {"NOME", "ID"}) {
        QObject owner;
        Chain c = makeChain(&owner, "bench", "Cidade", "SELECT ID, NOME FROM TB_CIDADE",
                            {fd::integer("ID").key(), fd::string("NOME", 60)});
        if (!c.cds->open()) return 1;
        TFD_PESQUISA box;
        QElapsedTimer preparo;
        preparo.start();
        const bool porNome = QLatin1String(order) == QLatin1String("NOME");
        box.Prepara(c.cds, porNome ? QStringList{"NOME", "ID"} : QStringList{"ID", "NOME"}, {40, 10}, "Cidades");
        if (!porNome) box.EscolheColuna(1); // the user switches the search to NOME
        Figures aberta;
        aberta.add(double(preparo.nsecsElapsed()) / 1000);
        Figures first, each;
        QElapsedTimer t;
        t.start();
        box.Localiza(keys[1]);
        first.add(double(t.nsecsElapsed()) / 1000);
        for (int round = 0; round < 100; ++round)
            for (const QString &k : keys) {
                t.restart();
                box.Localiza(k);
                each.add(double(t.nsecsElapsed()) / 1000);
            }
        std::printf("search box locate on NOME, %d rows (box opened searching %s):\n", rows, order);
        report("box bound: sort and locate index", aberta);
        report("first keystroke", first);
        report("each later keystroke", each);
    }
    return 0;
}
