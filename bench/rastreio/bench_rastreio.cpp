// Ten years of a busy shop: 100,000 yarn items, 400,000 knitting items
// (and 5,000 thread-break items), 200,000 programmed items, each received
// by a dyeing invoice with its return note. Times the trace of a yarn note,
// of a dyeing invoice and of a lot, the 24-month yields of one mill and dye
// house, and the saving of one knitting item with and without the record
// of what consumed what; each against a plain reference on the same
// connection. Prints the figures; asserts nothing.

#include "bench/support/Medida.h"
#include "bench/support/Semente.h"
#include "database/Database.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Instrucoes.h"
#include "platform/ui/Messages.h"
#include "production/Rastreio.h"
#include "production/Rendimento.h"
#include "production/SaldoFios.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace tramel;
using namespace tramel::production;

namespace {

constexpr int kClientes = 1000;   // in 10 groups; dye houses 101..110
constexpr int kMalharias = 20;
constexpr int kNotasFio = 50000;      // two items each: 100,000 yarn items
constexpr int kNotasMalharia = 100000; // four items each: 400,000 knitting items
constexpr int kQuebras = 5000;         // one item each
constexpr int kRodadas = 40;

// The balance procedure as it was before the record (the reference save).
const char *kAtuSaldoFiosAnterior =
    "ALTER PROCEDURE ATU_SALDO_FIOS (PE_NR_NOTA_FISCAL INTEGER, PE_ID_MATERIA INTEGER, PE_ID_FORNECEDOR INTEGER,"
    " PE_ID_CLIENTE INTEGER, PE_ID_PRODUCAO INTEGER) AS"
    " DECLARE VARIABLE RESTO NUMERIC(18,4); DECLARE VARIABLE TOMA NUMERIC(18,4); DECLARE VARIABLE FAT NUMERIC(18,3);"
    " DECLARE VARIABLE ITEM INTEGER; DECLARE VARIABLE N INTEGER; DECLARE VARIABLE I INTEGER;"
    " BEGIN"
    "  IF (PE_ID_PRODUCAO IS NULL OR PE_ID_MATERIA IS NULL) THEN EXIT;"
    "  SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0) FROM TB_ITEM_REMESSA_PRODUCAO IR"
    "   WHERE IR.ID_PRODUCAO = :PE_ID_PRODUCAO AND IR.ID_MATERIA = :PE_ID_MATERIA INTO :RESTO;"
    "  SELECT COUNT(*) FROM TB_ITEM_PRODUCAO IP"
    "   WHERE IP.ID_PRODUCAO = :PE_ID_PRODUCAO AND IP.ID_MATERIA_PRIMA = :PE_ID_MATERIA INTO :N;"
    "  IF (N = 0 AND RESTO > 0) THEN EXCEPTION E_SALDO_FIOS;"
    "  I = 0;"
    "  FOR SELECT IP.ID_ITEM_PRODUCAO, COALESCE(IP.QUANT_FATURADO, 0) FROM TB_ITEM_PRODUCAO IP"
    "       WHERE IP.ID_PRODUCAO = :PE_ID_PRODUCAO AND IP.ID_MATERIA_PRIMA = :PE_ID_MATERIA"
    "       ORDER BY IP.ID_ITEM_PRODUCAO INTO :ITEM, :FAT"
    "  DO BEGIN"
    "    I = I + 1;"
    "    IF (I = N OR RESTO <= FAT) THEN TOMA = RESTO; ELSE TOMA = FAT;"
    "    UPDATE TB_ITEM_PRODUCAO SET QUANT_PROD = :TOMA WHERE ID_ITEM_PRODUCAO = :ITEM;"
    "    RESTO = RESTO - TOMA;"
    "  END"
    " END";

using tramel::bench::mediana;
using tramel::bench::mede;

bool sql(const QString &s)
{
    return tramel::bench::sql(QStringLiteral("bench"), s);
}

// The plain reference: one indexed select on the same layer, rows read.
int simples(const QString &texto, const QVariantList &valores)
{
    tramel::dataset::Instrucoes t("bench", tramel::dataset::Instrucoes::Avulsas);
    return int(t.linhas(texto, valores).size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tramel::ui::MessageScript boxes;
    QTemporaryDir dir;
    if (!tramel::bench::bancoNovo(dir.path() + "/bench.fdb", "bench", "LOJA BENCH"))
        return 1;
    QElapsedTimer carga;
    carga.start();
    // Mills 1..20, dye houses 101..110, 1,000 clients in 10 groups, 20 raw
    // materials and their articles; the chain as bench/support seeds it.
    const tramel::bench::Cadastros cadastros{kClientes, 10, kMalharias, 10, 0, 20, 0};
    const tramel::bench::Producao producao{kNotasFio, kNotasMalharia, kQuebras};
    if (!tramel::bench::semeiaCadastros("bench", cadastros) || !tramel::bench::semeiaProducao("bench", cadastros, producao))
        return 1;
    std::printf("load: %.1f s\n", carga.nsecsElapsed() / 1e9);

    // Yarn note 30,000 (client 1, mill 2, dye house 102, group 2), its knitting
    // notes 59,999 and 60,000 and their programmings; break note 3,000 draws
    // on it too.
    const qint64 nota = 30000;
    std::vector<double> rastreio, rastreioTing, rastreioLote, referencia;
    int nos = 0;
    for (int r = 0; r < kRodadas; ++r) {
        const qint64 n = nota + r * 10;
        rastreio.push_back(mede([&] {
            const Rastreio t = Rastreia("bench", OrigemRastreio::NotaFio, n);
            nos = int(t.destino.size());
            if (!t.ok)
                std::fprintf(stderr, "trace: %s\n", qPrintable(t.erro));
        }));
        rastreioTing.push_back(mede([&] { Rastreia("bench", OrigemRastreio::Tingimento, 2 * n); }));
        rastreioLote.push_back(mede([&] { Rastreia("bench", OrigemRastreio::Lote, 2 * n - 1); }));
        referencia.push_back(mede([&] {
            simples("SELECT IP.ID_ITEM_PRODUCAO, IP.QUANT_FATURADO, IP.QUANT_PROD FROM TB_ITEM_PRODUCAO IP"
                    " WHERE IP.ID_PRODUCAO = ?", {n});
        }));
    }
    const Rastreio exemplo = Rastreia("bench", OrigemRastreio::NotaFio, nota);
    std::printf("trace of yarn note %lld: %d nodes forward, %d back; invoiced %s kg, returned %s kg\n",
                static_cast<long long>(nota), nos, int(exemplo.origem.size()), qPrintable(exemplo.balanco.fioFaturado.toString()),
                qPrintable(exemplo.balanco.retornado.toString()));
    std::printf("plain indexed select of the yarn note's items: median %.2f ms\n", mediana(referencia));
    std::printf("trace from a yarn note: median %.2f ms (ratio %.1f)\n", mediana(rastreio), mediana(rastreio) / mediana(referencia));
    std::printf("trace from a dyeing invoice: median %.2f ms (ratio %.1f)\n", mediana(rastreioTing),
                mediana(rastreioTing) / mediana(referencia));
    std::printf("trace from a lot: median %.2f ms (ratio %.1f)\n", mediana(rastreioLote),
                mediana(rastreioLote) / mediana(referencia));

    // The 24 months up to the end of the data, mill 2 and dye house 102,
    // group 2 (the clients of mill 2 are all of group 2 here).
    std::vector<double> rendimento, rendimentoTodos, refRend;
    int comFigura = 0;
    for (int r = 0; r < kRodadas; ++r) {
        FiltroRendimento f;
        f.grupo = 2;
        f.malharia = 2;
        f.tinturaria = 102;
        f.ate = QDate(2025, 12, 1);
        rendimento.push_back(mede([&] {
            const Rendimentos x = CalculaRendimentos("bench", f);
            comFigura = 0;
            for (const MesRendimento &m : x.meses)
                comFigura += m.temMalharia;
        }));
        f.grupo = 0;
        rendimentoTodos.push_back(mede([&] { CalculaRendimentos("bench", f); }));
        refRend.push_back(mede([&] {
            simples("SELECT R.ID_REMESSA, R.DT_EMISSAO FROM TB_REMESSA_PRODUCAO R WHERE R.ID_FOR_REMESSA = ?"
                    " AND R.DT_EMISSAO BETWEEN ? AND ?",
                    {2, QDate(2024, 1, 1), QDate(2025, 12, 31)});
        }));
    }
    std::printf("24-month yields (%d months with figures): median %.2f ms; every group %.2f ms\n", comFigura,
                mediana(rendimento), mediana(rendimentoTodos));
    std::printf("plain indexed select of the mill's notes of the 24 months: median %.2f ms (ratio %.1f)\n", mediana(refRend),
                mediana(rendimento) / mediana(refRend));

    // Saving a knitting item: with the record, then with the record's
    // procedure emptied (the save as it was before the record).
    auto salvas = [&](std::vector<double> *tempos) {
        for (int r = 0; r < kRodadas; ++r) {
            const qint64 y = 20000 + 37 * r;   // yarn note: 20 kg still on its first yarn
            const qint64 c = y % kClientes + 1, m = c % kMalharias + 1, k = y % 10;
            ItemRemessa i;
            i.idRemessa = 2 * y;
            i.idArtigo = 2 * k + 1;
            i.quantFaturado = Decimal(5, 0);
            i.idCliente = c;
            i.idFornecedor = m;
            i.idFornMalharia = m;
            i.idMateria = 2 * k + 1;
            i.idProducao = y;
            i.qtRolos = 1;
            ResultadoItem res;
            tempos->push_back(mede([&] { res = GravaItemRemessa("bench", i); }));
            if (!res.ok() || !ExcluiItemRemessa("bench", res.idItemRemessa).ok()) {
                std::fprintf(stderr, "save: %s\n", qPrintable(res.erro));
                return false;
            }
        }
        return true;
    };
    // The record's own procedure on one pair, alone.
    std::vector<double> registro;
    for (int r = 0; r < kRodadas; ++r) {
        const qint64 y = 20000 + 37 * r;
        registro.push_back(mede([&] {
            sql(QString("EXECUTE PROCEDURE ATU_CONSUMO_FIOS (%1, %2)").arg(y).arg(2 * (y % 10) + 1));
        }));
    }
    std::printf("rewriting the record of one pair: median %.2f ms\n", mediana(registro));
    // With the record, as before it, and with it again (the machine's load
    // moves both alike).
    std::vector<double> comRegistro, semRegistro;
    QString atual;
    {
        tramel::dataset::Instrucoes t("bench", tramel::dataset::Instrucoes::Avulsas);
        atual = t.valor("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = 'ATU_SALDO_FIOS'").toString();
    }
    const QString novo = QStringLiteral("ALTER PROCEDURE ATU_SALDO_FIOS (PE_NR_NOTA_FISCAL INTEGER, PE_ID_MATERIA INTEGER,"
                                        " PE_ID_FORNECEDOR INTEGER, PE_ID_CLIENTE INTEGER, PE_ID_PRODUCAO INTEGER) AS ")
                         + atual;
    if (!salvas(&comRegistro) || !sql(kAtuSaldoFiosAnterior) || !salvas(&semRegistro) || !sql(novo)
        || !salvas(&comRegistro))
        return 1;
    std::printf("save one knitting item as before the record: median %.2f ms\n", mediana(semRegistro));
    std::printf("save one knitting item with the record: median %.2f ms (ratio %.2f, %+.2f ms)\n", mediana(comRegistro),
                mediana(comRegistro) / mediana(semRegistro), mediana(comRegistro) - mediana(semRegistro));
    QSqlDatabase::database("bench").close();
    return 0;
}
