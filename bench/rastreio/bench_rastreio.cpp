// Ten years of a busy shop: 100,000 yarn items, 400,000 knitting items
// (and 5,000 thread-break items), 200,000 programmed items, each received
// by a dyeing invoice with its return note. Times the trace of a yarn note,
// of a dyeing invoice and of a lot, the 24-month yields of one mill and dye
// house, and the saving of one knitting item with and without the record
// of what consumed what; each against a plain reference on the same
// connection. Prints the figures; asserts nothing.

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

constexpr int kClientes = 1000;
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

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool sql(const QString &s)
{
    QString err;
    if (!tramel::dataset::executeSql("bench", s, &err)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(s.left(300)), qPrintable(err));
        return false;
    }
    return true;
}

double mede(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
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
    db::ConnectionParams p;
    p.database = dir.path() + "/bench.fdb";
    p.user = "SYSDBA";
    p.password = "masterkey";
    QString err;
    if (!db::createDatabase(p, "LOJA BENCH", &err)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return 1;
    }
    QSqlDatabase con = db::openConnection(p, "bench", &err);
    if (!con.isOpen()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(err));
        return 1;
    }
    QElapsedTimer carga;
    carga.start();
    // Masters: mills 1..20, dye houses 101..110, 1,000 clients in 10 groups,
    // 20 raw materials, one article per raw material, one colour.
    bool ok = sql("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'AMERICANA')")
              && sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 10) DO BEGIN"
                     " INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (:I, 'GRUPO ' || :I);"
                     " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                     " VALUES (100 + :I, '9999901', 'TINTURARIA ' || :I, 2); I = I + 1; END END")
              && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                             " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                             " VALUES (:I, '9999901', 'MALHARIA ' || :I, 1); I = I + 1; END"
                             " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                             " VALUES (900, '9999901', 'FIACAO', 3); END").arg(kMalharias))
              && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                             " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                             " VALUES (:I, '9999901', 'CLIENTE ' || :I, MOD(:I, 10) + 1); I = I + 1; END END").arg(kClientes))
              && sql("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN"
                     " INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA) VALUES (:I, 'FIO ' || :I);"
                     " INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (:I, 'ARTIGO ' || :I, 1);"
                     " I = I + 1; END END")
              && sql("INSERT INTO TB_CORES (ID_CORES, CODIGO, DESCRICAO) VALUES (1, '1', 'AZUL')");
    // Yarn note n (one every ~2 hours over ten years): client MOD(n, 1000) + 1
    // at mill MOD(client, 20) + 1, items of the yarn pair (2k+1, 2k+2),
    // k = MOD(n, 10), 100 kg each.
    ok = ok && sql(QString("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; DECLARE K INTEGER;"
                           " BEGIN WHILE (I <= %1) DO BEGIN"
                           " C = MOD(I, %2) + 1; K = MOD(I, 10);"
                           " INSERT INTO TB_PRODUCAO (ID_PRODUCAO, ID_FORNCEDOR, ID_CLIENTE, NR_NOTA_FISCAL, ID_FORN_REM,"
                           " NR_NF_REMESSA, STATUS, QUANT, DT_EMISSAO) VALUES (:I, 900, :C, :I, MOD(:C, %3) + 1, :I + 1000000,"
                           " 'F', 200, DATEADD(DAY, :I * 73 / 1000, DATE '2016-01-01'));"
                           " INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                           " VL_UNIT, VL_TOTAL) VALUES (2 * :I - 1, :I, 2 * :K + 1, 100, 10, 1000);"
                           " INSERT INTO TB_ITEM_PRODUCAO (ID_ITEM_PRODUCAO, ID_PRODUCAO, ID_MATERIA_PRIMA, QUANT_FATURADO,"
                           " VL_UNIT, VL_TOTAL) VALUES (2 * :I, :I, 2 * :K + 2, 100, 10, 1000);"
                           " I = I + 1; END END")
                       .arg(kNotasFio)
                       .arg(kClientes)
                       .arg(kMalharias));
    // Knitting note r draws on yarn note (r + 1) / 2: four items of 20 kg,
    // two of each yarn (article = raw material), at the yarn's mill, bound
    // for dye house 101 + MOD(client, 10); a programming of its two articles
    // (40 kg each, lot r) and a dyeing invoice receiving them, with a
    // return note of 76 kg. Break notes take 10 kg of the first yarn.
    ok = ok && sql("ALTER TRIGGER TG_ITEM_REMESSA_SALDO INACTIVE")
         && sql(QString("EXECUTE BLOCK AS DECLARE R INTEGER = 1; DECLARE Y INTEGER; DECLARE C INTEGER; DECLARE M INTEGER;"
                        " DECLARE K INTEGER; DECLARE T INTEGER; DECLARE J INTEGER; DECLARE D DATE;"
                        " BEGIN WHILE (R <= %1) DO BEGIN"
                        " Y = (R + 1) / 2; C = MOD(Y, %2) + 1; M = MOD(C, %3) + 1; K = MOD(Y, 10); T = 101 + MOD(C, 10);"
                        " D = DATEADD(DAY, Y * 73 / 1000 + 10, DATE '2016-01-01');"
                        " INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL,"
                        " NR_NF_REMESSA, NF_QUEBRA, STATUS, DT_EMISSAO, TOTAL_ROLOS) VALUES (:R, :M, :C, :T, :R, :R + 2000000, 'N', 'F', :D, 8);"
                        " J = 0; WHILE (J < 4) DO BEGIN"
                        " INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO,"
                        " VL_UNIT, VL_TOTAL, ID_CLIENTE, ID_FORNECEDOR, ID_MATERIA, ID_FORN_MALHARIA, ID_PRODUCAO, QT_ROLOS)"
                        " VALUES (4 * :R - 3 + :J, :R, 2 * :K + 1 + MOD(:J, 2), 20, 2, 40, :C, :M, 2 * :K + 1 + MOD(:J, 2), :M, :Y, 2);"
                        " J = J + 1; END"
                        " INSERT INTO TB_LOTE (ID_LOTE) VALUES (:R);"
                        " INSERT INTO TB_PRG_TINTURARIA (ID_PRG_TINTURARIA, ID_FOR_TINTURARIA, ID_CLIENTE, STATUS, QT_ROLOS,"
                        " DT_EMISSAO, NR_NOTA, NR_NOTA_REMESSA, ID_REMESSA, ID_LOTE, ID_GRUPO_EMPRESA)"
                        " VALUES (:R, :T, :C, 'F', 8, :D, :R, :R + 2000000, :R, :R, MOD(:C, 10) + 1);"
                        " INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_LOTE, ID_CORES,"
                        " QUANT, PESO, VL_UNIT, QT_PRG) VALUES (2 * :R - 1, :R, 2 * :K + 1, :C, :R, 1, 4, 40, 5, 40);"
                        " INSERT INTO TB_ITEM_PRG (ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_ARTIGO, ID_CLIENTE, ID_LOTE, ID_CORES,"
                        " QUANT, PESO, VL_UNIT, QT_PRG) VALUES (2 * :R, :R, 2 * :K + 2, :C, :R, 1, 4, 40, 5, 40);"
                        " INSERT INTO TB_TINGIMENTO (ID_TINGIMENTO, ID_FOR_TINGIMENTO, ID_FORN_TINT, ID_CLIENTE, STATUS,"
                        " NR_NOTA_FISCAL, NR_NF_TINGIMENTO, DT_EMISSAO) VALUES (:R, :T, :T, :C, 'F', :R, :R + 2000000,"
                        " DATEADD(DAY, 20, :D));"
                        " INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO, QUANT_FATURADO,"
                        " ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_CORES) VALUES (2 * :R - 1, :R, 2 * :K + 1, 40, 2 * :R - 1, :R, 1);"
                        " INSERT INTO TB_ITEM_TINGIMENTO (ID_ITEM_TINGIMENTO, ID_TINGIMENTO, ID_ARTIGO, QUANT_FATURADO,"
                        " ID_ITEM_PRG, ID_PRG_TINTURARIA, ID_CORES) VALUES (2 * :R, :R, 2 * :K + 2, 40, 2 * :R, :R, 1);"
                        " INSERT INTO TB_NOTA_RETORNO (ID_NOTA_RETORNO, ID_TINGIMENTO, ID_CLIENTE, QUANT, VALOR, NR_NOTA_RETORNO)"
                        " VALUES (:R, :R, :C, 76, 0, :R);"
                        " R = R + 1; END END")
                    .arg(kNotasMalharia)
                    .arg(kClientes)
                    .arg(kMalharias))
         && sql(QString("EXECUTE BLOCK AS DECLARE Q INTEGER = 1; DECLARE Y INTEGER; DECLARE C INTEGER; DECLARE M INTEGER;"
                        " DECLARE K INTEGER; BEGIN WHILE (Q <= %1) DO BEGIN"
                        " Y = Q * 10; C = MOD(Y, %2) + 1; M = MOD(C, %3) + 1; K = MOD(Y, 10);"
                        " INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL,"
                        " NF_QUEBRA, STATUS, DT_EMISSAO) VALUES (%4 + :Q, :M, :C, 7, :Q, 'S', 'F', DATEADD(DAY, :Y * 73 / 1000 + 15, DATE '2016-01-01'));"
                        " INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO, ID_CLIENTE,"
                        " ID_FORNECEDOR, ID_MATERIA, ID_FORN_MALHARIA, ID_PRODUCAO) VALUES (%5 + :Q, %4 + :Q, 2 * :K + 1, 10, :C, :M,"
                        " 2 * :K + 1, :M, :Y);"
                        " Q = Q + 1; END END")
                    .arg(kQuebras)
                    .arg(kClientes)
                    .arg(kMalharias)
                    .arg(kNotasMalharia)
                    .arg(4 * kNotasMalharia))
         && sql("UPDATE TB_ITEM_PRODUCAO IP SET QUANT_PROD = (SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0)"
                " FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_PRODUCAO = IP.ID_PRODUCAO"
                " AND IR.ID_MATERIA = IP.ID_MATERIA_PRIMA)")
         // one yarn item per pair here: every item is recorded whole against it
         && sql("INSERT INTO TB_CONSUMO_FIO (ID_ITEM_REMESSA, ID_ITEM_PRODUCAO, QUANT)"
                " SELECT IR.ID_ITEM_REMESSA, IP.ID_ITEM_PRODUCAO, IR.QUANT_FATURADO FROM TB_ITEM_REMESSA_PRODUCAO IR"
                " JOIN TB_ITEM_PRODUCAO IP ON (IP.ID_PRODUCAO = IR.ID_PRODUCAO AND IP.ID_MATERIA_PRIMA = IR.ID_MATERIA)")
         && sql("ALTER TRIGGER TG_ITEM_REMESSA_SALDO ACTIVE");
    for (const char *ix : {"IX_ITEM_REMESSA_FIO", "IX_ITEM_PRODUCAO_FIO", "IX_CONSUMO_FIO_PRODUCAO", "PK_CONSUMO_FIO",
                           "IX_PRG_TINT_REMESSA", "IX_ITEM_TINGIMENTO_PRG", "IX_REMESSA_MALHARIA_EMISSAO",
                           "IX_TINGIMENTO_TINT_EMISSAO", "IX_PRG_TINT_LOTE"})
        ok = ok && sql(QString("SET STATISTICS INDEX %1").arg(ix));
    if (!ok)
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
    con.close();
    return 0;
}
