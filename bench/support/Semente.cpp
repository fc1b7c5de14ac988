/*
 * Fills a new database with consistent synthetic data for the benchmarks. bancoNovo creates and
 * opens it; the semeia functions load registrations, the production chain, products and stock,
 * payables and tax notes, each table through one EXECUTE BLOCK loop. Text values are built inside
 * the SQL by caso from the word lists. geraDezAnos runs these in order into a .parcial file,
 * timing each step, then moves key generators past the loaded keys, refreshes index statistics,
 * runs confereSaldos and renames the file only when all succeed. Later steps reference IDs the
 * registrations step creates, so they must be given the same counts.
 */
#include "bench/support/Semente.h"

#include "bench/support/Medida.h"
#include "database/Database.h"
#include "platform/dataset/Instrucoes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdio>

namespace tramel::bench {

namespace {

// CASE MOD(expr, n) WHEN 0 THEN 'a' WHEN 1 THEN 'b' ... END over constant words.
QString caso(const QString &expr, const QStringList &palavras)
{
    // caso(":I", {A, B, C}) gives CASE MOD(:I, 3) WHEN 0 THEN 'A' WHEN 1 THEN 'B' WHEN 2 THEN 'C'
    // END. Words are pasted in unescaped, so none may contain a single quote.
    QString s = QStringLiteral("CASE MOD(%1, %2)").arg(expr).arg(palavras.size());
    for (int i = 0; i < palavras.size(); ++i)
        s += QStringLiteral(" WHEN %1 THEN '%2'").arg(i).arg(palavras[i]);
    return s + QStringLiteral(" END");
}

// Twelve first names, thirteen surnames and seven trades, cycled through by caso.
const QStringList kNomes = {QStringLiteral("JOÃO"),    QStringLiteral("JOSÉ"),     QStringLiteral("CONCEIÇÃO"),
                            QStringLiteral("ANTÔNIO"), QStringLiteral("LUCIANA"),  QStringLiteral("MÁRCIO"),
                            QStringLiteral("INÊS"),    QStringLiteral("SEBASTIÃO"), QStringLiteral("BEATRIZ"),
                            QStringLiteral("ÂNGELO"),  QStringLiteral("CÉLIA"),    QStringLiteral("VINÍCIUS")};
const QStringList kSobrenomes = {QStringLiteral("GONÇALVES"), QStringLiteral("ARAÚJO"),   QStringLiteral("BRAGANÇA"),
                                 QStringLiteral("SIMÕES"),    QStringLiteral("ASSUNÇÃO"), QStringLiteral("PAIXÃO"),
                                 QStringLiteral("BARBOSA"),   QStringLiteral("MAGALHÃES"), QStringLiteral("FALCÃO"),
                                 QStringLiteral("GUIMARÃES"), QStringLiteral("DAMIÃO"),   QStringLiteral("LOURENÇO"),
                                 QStringLiteral("ROMÃO")};
const QStringList kRamos = {QStringLiteral("CONFECÇÕES"), QStringLiteral("MALHAS"),    QStringLiteral("MODAS"),
                            QStringLiteral("TÊXTIL"),     QStringLiteral("COMÉRCIO DE ROUPAS"), QStringLiteral("INDÚSTRIA DE MALHAS"),
                            QStringLiteral("VESTUÁRIO")};

} // namespace

// Creates the file with the given store name, then opens it under conexao. Either failure is
// printed and returns false; when opening fails, the created file stays on disk.
bool bancoNovo(const QString &arquivo, const QString &conexao, const QString &loja)
{
    db::ConnectionParams p;
    p.database = arquivo;
    p.user = QStringLiteral("SYSDBA");
    p.password = QStringLiteral("masterkey");
    QString err;
    if (!db::createDatabase(p, loja, &err)) {
        std::fprintf(stderr, "create: %s\n", qPrintable(err));
        return false;
    }
    if (!db::openConnection(p, conexao, &err).isOpen()) {
        std::fprintf(stderr, "open: %s\n", qPrintable(err));
        return false;
    }
    return true;
}

bool semeiaCadastros(const QString &con, const Cadastros &c)
{
    // A person's name is first name MOD(I, 12) plus surname MOD(I / 12, 13). I = 25 gives first
    // name 1 and surname 2, and the pairs repeat every 156 rows.
    const QString pessoa = caso(QStringLiteral(":I"), kNomes) + QStringLiteral(" || ' ' || ")
                           + caso(QStringLiteral(":I / 12"), kSobrenomes);
    // ID ranges: mills 1..malharias, dye houses 101.., the spinner 900, other suppliers 1001...
    // They stay apart only while malharias < 101 and dye houses end below 900. Articles 1..20
    // share their IDs with raw materials 1..20, which semeiaProducao relies on; articles from 21
    // up get trade-based names.
    bool ok = sql(con, QStringLiteral("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES ('9999901', 'SP', 'AMERICANA')"))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO)"
                                         " VALUES (:I, 'GRUPO ' || %2 || ' ' || :I); I = I + 1; END END")
                              .arg(c.grupos)
                              .arg(caso(QStringLiteral(":I"), kSobrenomes)))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                         " VALUES (100 + :I, '9999901', 'TINTURARIA ' || :I, 2); I = I + 1; END END")
                              .arg(c.tinturarias))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                         " VALUES (:I, '9999901', 'MALHARIA ' || :I, 1); I = I + 1; END"
                                         " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                         " VALUES (900, '9999901', 'FIAÇÃO', 3); END")
                              .arg(c.malharias))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, FANTASIA, CNPJ,"
                                         " DT_CADASTRO, ID_CATEGORIA) VALUES (1000 + :I, '9999901',"
                                         " SUBSTRING(%2 || ' ' || %3 || ' LTDA ' || :I FROM 1 FOR 50),"
                                         " SUBSTRING(%3 || ' ' || :I FROM 1 FOR 30), LPAD(:I, 14, '0'),"
                                         " DATEADD(MOD(:I * 37, 3650) DAY TO DATE '2016-01-01'), MOD(:I, 3) + 1);"
                                         " I = I + 1; END END")
                              .arg(c.outrosFornecedores)
                              .arg(caso(QStringLiteral(":I"), kRamos))
                              .arg(pessoa))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, FANTASIA, CNPJ_CPF,"
                                         " DT_CADASTRO, ATIVO, ID_GRUPO_EMPRESA) VALUES (:I, '9999901',"
                                         " SUBSTRING(%3 || ' ' || %4 || ' ' || :I FROM 1 FOR 50),"
                                         " SUBSTRING(%4 || ' ' || :I FROM 1 FOR 50), LPAD(:I, 14, '1'),"
                                         " DATEADD(MOD(:I * 37, 3650) DAY TO DATE '2016-01-01'), 'S', MOD(:I, %2) + 1);"
                                         " I = I + 1; END END")
                              .arg(c.clientes)
                              .arg(c.grupos)
                              .arg(caso(QStringLiteral(":I / 7"), kRamos))
                              .arg(pessoa))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN"
                                         " INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA) VALUES (:I, 'FIO ' || :I);"
                                         " INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (:I, 'ARTIGO ' || :I, 1);"
                                         " I = I + 1; END END"))
              && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 21; BEGIN WHILE (I <= %1) DO BEGIN"
                                         " INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, COMPOSICAO, ID_GRUPO_EMPRESA)"
                                         " VALUES (:I, SUBSTRING(%2 || ' ' || :I FROM 1 FOR 30), '100% ALGODÃO', MOD(:I, %3) + 1);"
                                         " I = I + 1; END END")
                              .arg(c.artigos)
                              .arg(caso(QStringLiteral(":I"), {QStringLiteral("MALHA PIQUÊ"), QStringLiteral("MOLETOM"),
                                                               QStringLiteral("MEIA MALHA"), QStringLiteral("RIBANA"),
                                                               QStringLiteral("MOLETINHO"), QStringLiteral("JACQUARD")}))
                              .arg(c.grupos))
              && sql(con, QStringLiteral("INSERT INTO TB_CORES (ID_CORES, CODIGO, DESCRICAO) VALUES (1, '1', 'AZUL')"));
    // Users and the payment plan are loaded only when operadores > 0, and the plan only if the
    // users succeeded.
    if (ok && c.operadores > 0)
        ok = sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                     " INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO, NIVEL)"
                                     " VALUES (:I, 1, SUBSTRING(%2 || ' ' || :I FROM 1 FOR 30), MOD(:I, 3)); I = I + 1; END END")
                          .arg(c.operadores)
                          .arg(pessoa))
             && sql(con, QStringLiteral("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO)"
                                        " VALUES (1, '30/60/90 DIAS')"));
    // Generators restart at 5000; later keys come after the seeded ones only while those stay
    // below 5000, for example 1000 + outrosFornecedores.
    for (const char *g : {"GEN_CLIENTE", "GEN_FORNECEDOR", "GEN_ARTIGO", "GEN_GRUPO_EMPRESA", "GEN_USUARIO"})
        sql(con, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH 5000").arg(QLatin1String(g)));
    return ok;
}

// Knitting note R draws on yarn note Y = (R + 1) / 2, so notes 1 and 2 both draw on yarn note 1,
// each taking 40 kg of both yarns: 80 of the 100 kg. Break note Q draws 10 kg from yarn note 10Q,
// whose K is 0, so it is always yarn 1, bringing that item to 90 kg. Break notes take IDs
// notasMalharia + Q and items 4 * notasMalharia + Q, above the knitting ones. QUANT_PROD and
// TB_CONSUMO_FIO are each filled by one statement while the trigger is off, which is why the first
// two checks of confereSaldos hold.
bool semeiaProducao(const QString &con, const Cadastros &c, const Producao &p)
{
    // Yarn note n (one every ~2 hours over ten years): client MOD(n, clientes) + 1
    // at mill MOD(client, malharias) + 1, items of the yarn pair (2k+1, 2k+2),
    // k = MOD(n, 10), 100 kg each.
    bool ok = sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE C INTEGER; DECLARE K INTEGER;"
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
                                     .arg(p.notasFio)
                                     .arg(c.clientes)
                                     .arg(c.malharias));
    // Knitting note r draws on yarn note (r + 1) / 2: four items of 20 kg,
    // two of each yarn (article = raw material), at the yarn's mill, bound
    // for dye house 101 + MOD(client, tinturarias); a programming of its two
    // articles (40 kg each, lot r) and a dyeing invoice receiving them, with
    // a return note of 76 kg. Break notes take 10 kg of the first yarn.
    ok = ok && sql(con, QStringLiteral("ALTER TRIGGER TG_ITEM_REMESSA_SALDO INACTIVE"))
         && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE R INTEGER = 1; DECLARE Y INTEGER; DECLARE C INTEGER; DECLARE M INTEGER;"
                                    " DECLARE K INTEGER; DECLARE T INTEGER; DECLARE J INTEGER; DECLARE D DATE;"
                                    " BEGIN WHILE (R <= %1) DO BEGIN"
                                    " Y = (R + 1) / 2; C = MOD(Y, %2) + 1; M = MOD(C, %3) + 1; K = MOD(Y, 10); T = 101 + MOD(C, %5);"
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
                                    " VALUES (:R, :T, :C, 'F', 8, :D, :R, :R + 2000000, :R, :R, MOD(:C, %4) + 1);"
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
                        .arg(p.notasMalharia)
                        .arg(c.clientes)
                        .arg(c.malharias)
                        .arg(c.grupos)
                        .arg(c.tinturarias))
         && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE Q INTEGER = 1; DECLARE Y INTEGER; DECLARE C INTEGER; DECLARE M INTEGER;"
                                    " DECLARE K INTEGER; BEGIN WHILE (Q <= %1) DO BEGIN"
                                    " Y = Q * 10; C = MOD(Y, %2) + 1; M = MOD(C, %3) + 1; K = MOD(Y, 10);"
                                    " INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, ID_CLIENTE, ID_FORN_TINT, NR_NOTA_FISCAL,"
                                    " NF_QUEBRA, STATUS, DT_EMISSAO) VALUES (%4 + :Q, :M, :C, 7, :Q, 'S', 'F', DATEADD(DAY, :Y * 73 / 1000 + 15, DATE '2016-01-01'));"
                                    " INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO, ID_CLIENTE,"
                                    " ID_FORNECEDOR, ID_MATERIA, ID_FORN_MALHARIA, ID_PRODUCAO) VALUES (%5 + :Q, %4 + :Q, 2 * :K + 1, 10, :C, :M,"
                                    " 2 * :K + 1, :M, :Y);"
                                    " Q = Q + 1; END END")
                        .arg(p.quebras)
                        .arg(c.clientes)
                        .arg(c.malharias)
                        .arg(p.notasMalharia)
                        .arg(4 * p.notasMalharia))
         && sql(con, QStringLiteral("UPDATE TB_ITEM_PRODUCAO IP SET QUANT_PROD = (SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0)"
                                    " FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_PRODUCAO = IP.ID_PRODUCAO"
                                    " AND IR.ID_MATERIA = IP.ID_MATERIA_PRIMA)"))
         // one yarn item per pair here: every item is recorded whole against it
         && sql(con, QStringLiteral("INSERT INTO TB_CONSUMO_FIO (ID_ITEM_REMESSA, ID_ITEM_PRODUCAO, QUANT)"
                                    " SELECT IR.ID_ITEM_REMESSA, IP.ID_ITEM_PRODUCAO, IR.QUANT_FATURADO FROM TB_ITEM_REMESSA_PRODUCAO IR"
                                    " JOIN TB_ITEM_PRODUCAO IP ON (IP.ID_PRODUCAO = IR.ID_PRODUCAO AND IP.ID_MATERIA_PRIMA = IR.ID_MATERIA)"))
         && sql(con, QStringLiteral("ALTER TRIGGER TG_ITEM_REMESSA_SALDO ACTIVE"));
    // Recomputes selectivity for these indexes after the bulk load; once ok is false, the
    // remaining statements are skipped.
    for (const char *ix : {"IX_ITEM_REMESSA_FIO", "IX_ITEM_PRODUCAO_FIO", "IX_CONSUMO_FIO_PRODUCAO", "PK_CONSUMO_FIO",
                           "IX_PRG_TINT_REMESSA", "IX_ITEM_TINGIMENTO_PRG", "IX_REMESSA_MALHARIA_EMISSAO",
                           "IX_TINGIMENTO_TINT_EMISSAO", "IX_PRG_TINT_LOTE"})
        ok = ok && sql(con, QStringLiteral("SET STATISTICS INDEX %1").arg(QLatin1String(ix)));
    return ok;
}

bool semeiaProdutos(const QString &con, int produtos, int movimentos)
{
    static const char *const kPalavras[] = {"CAMISA", "BERMUDA", "CALCA", "VESTIDO", "BLUSA", "SAIA", "JAQUETA", "MEIA",
                                            "CUECA", "TOALHA"};
    QString palavras;
    for (int i = 0; i < 10; ++i)
        palavras += QStringLiteral("WHEN %1 THEN '%2' ").arg(i).arg(QLatin1String(kPalavras[i]));
    // Products of 50 groups; descriptions "CAMISA 000123 ..." spread over the words.
    bool ok = sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                      " INSERT INTO TB_PRODUTO (ID_PRODUTO, ID_GRUPO_PRODUTO, DESCRICAO, CODIGO, REFERENCIA, CD_BARRA,"
                                      " UNIDADE, ESTOQUE, ESTOQUE_1, VL_CUSTO) VALUES (:I, MOD(:I, 50) + 1,"
                                      " TRIM(CASE MOD(:I, 10) %2 END) || ' ' || LPAD(:I, 6, '0') || ' MODELO ' || MOD(:I, 97),"
                                      " SUBSTRING(:I || '-' || (MOD(:I, 50) + 1) FROM 1 FOR 7), 'R' || :I, '2' || LPAD(:I, 12, '0'),"
                                      " 'UN', MOD(:I, 40), 0, 1 + MOD(:I, 300) / 10.0); I = I + 1; END END")
                                     .arg(produtos)
                                     .arg(palavras));
    // One entry note receives every product, 50 units each.
    ok = ok && sql(con, QStringLiteral("INSERT INTO TB_ENTRADA_NF (ID_ENTRADA_NF, ID_LOJA, ID_FORNECEDOR, NUM_NOTA, DATA_REC, EXPORTADO) "
                                       "VALUES (1, 1, 1, 'CARGA', '2024-01-02', 'F')"));
    ok = ok && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                                       " INSERT INTO TB_ITEM_ENTRADA_NF (ID_ITEM_ENTRADA_NF, ID_ENTRADA_NF, ITEM, ID_PRODUTO,"
                                       " ID_GRUPO_PRODUTO, QUANTIDADE, VALOR_UNI) VALUES (:I, 1, :I, :I, MOD(:I, 50) + 1, 50, 1);"
                                       " I = I + 1; END END")
                                  .arg(produtos));
    ok = ok && sql(con, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE P INTEGER; BEGIN WHILE (I <= %1) DO BEGIN"
                                       " P = MOD(I * 7919, %2) + 1;"
                                       " INSERT INTO TB_ESTOQUE (ID_ESTOQUE, ID_LOJA, ID_PRODUTO, ID_GRUPO_PRODUTO, DT_MOV, NR_DOC,"
                                       " TP_MOV, ENTRADA, SAIDA) VALUES (:I, MOD(:I, 3) + 1, :P, MOD(:P, 50) + 1, '2024-01-02', 'MOV',"
                                       " IIF(MOD(:I, 4) = 0, 'S', 'E'), IIF(MOD(:I, 4) = 0, 0, 2), IIF(MOD(:I, 4) = 0, 1, 0));"
                                       " I = I + 1; END END")
                                  .arg(movimentos)
                                  .arg(produtos));
    // Generators restart just past the loaded keys, which run contiguously from 1.
    return ok && sql(con, QStringLiteral("ALTER SEQUENCE GEN_ESTOQUE RESTART WITH %1").arg(movimentos + 1))
           && sql(con, QStringLiteral("ALTER SEQUENCE GEN_ITEM_ENTRADA_NF RESTART WITH %1").arg(produtos + 1))
           && sql(con, QStringLiteral("SET STATISTICS INDEX IX_PRODUTO_DESCRICAO"))
           && sql(con, QStringLiteral("SET STATISTICS INDEX IX_ITEM_ENTRADA_NF_PRODUTO"));
}

bool semeiaContas(const QString &con, const Contas &c)
{
    return sql(con, QStringLiteral(
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN"
                        " INSERT INTO TB_CONTAS_PAGAR (ID_CONTAS_PAGAR, ID_PRODUCAO, ID_CLIENTE, ID_PLANO_PAGAMENTO,"
                        " ID_USUARIO, ID_LOJA, ID_FORNECEDOR, ID_FORN_REM, DT_EMISSAO, DT_VENCIMENTO, QT_DIAS, QT_PARCELA,"
                        " NR_DOC, VL_COMPRA, VL_PARCELA, NR_PARCELA, STATUS, NR_NOTA_FISCAL, NR_NF_REMESSA, TP_MOV, ORIGEM)"
                        " VALUES (:I, :I / 3, MOD(:I, %2) + 1, 1, 1, 1, MOD(:I, %3) + 1, MOD(:I * 7, %3) + 1,"
                        " DATEADD(-MOD(:I, %5) DAY TO CURRENT_DATE), DATEADD(MOD(:I * 13, %6) + %7 DAY TO CURRENT_DATE),"
                        " 30, 3, :I || '/1-3', 300, MOD(:I * 37, 100000) / 100.0, '1/3', IIF(MOD(:I, %4) = 0, 'B', 'A'),"
                        " :I, :I, 'D', 'TECELAGEM'); I = I + 1; END END")
                        .arg(c.titulos)
                        .arg(c.clientes)
                        .arg(c.fornecedores)
                        .arg(c.baixadoCada)
                        .arg(c.diasEmissao)
                        .arg(c.diasVencimento)
                        .arg(c.vencimentoDesde))
           && sql(con, QStringLiteral("ALTER SEQUENCE GEN_CONTAS_PAGAR RESTART WITH %1").arg(c.titulos + 1));
}

bool semeiaNotasFiscais(const QString &con, int notas, int itens, int clientes, int produtos)
{
    return sql(con, QStringLiteral(
                        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE J INTEGER; DECLARE P INTEGER;"
                        " BEGIN WHILE (I <= %1) DO BEGIN"
                        " INSERT INTO TB_NOTA_FISCAL (ID_NOTA_FISCAL, ID_LOJA, NR_NOTA_FISCAL, N_SERIE, ID_CLIENTE, CODIGO_MUNIC,"
                        " CFOP, TP_FRETE, DT_EMISSAO, DT_SAIDA, VL_TOTAL_PRODUTO, VL_TOTAL_NOTA, SITUACAO, STATUS, CHAVE_NFE,"
                        " PROTOCOLO_AUTORIZACAO, DT_AUTORIZACAO, CODIGO_NUMERICO)"
                        " VALUES (:I, 1, :I, '1', MOD(:I, %3) + 1, '9999901', '5101', '0',"
                        " DATEADD(:I * 73 / 1000 DAY TO DATE '2016-01-01'), DATEADD(:I * 73 / 1000 DAY TO DATE '2016-01-01'),"
                        " %2 * 30, %2 * 30, IIF(:I > %1 - 10, 'Digitada', 'Autorizada'), IIF(:I > %1 - 10, 'N', 'S'),"
                        " IIF(:I > %1 - 10, NULL, '3516' || LPAD(:I, 40, '0')), IIF(:I > %1 - 10, NULL, '13516' || LPAD(:I, 10, '0')),"
                        " IIF(:I > %1 - 10, NULL, DATEADD(:I * 73 / 1000 DAY TO TIMESTAMP '2016-01-01 10:00:00')), MOD(:I * 7919, 99999999));"
                        " J = 1; WHILE (J <= %2) DO BEGIN"
                        " P = MOD(:I * 31 + :J * 7, %4) + 1;"
                        " INSERT INTO TB_ITEM_NOTA_FISCAL (ID_ITEM_NOTA_FISCAL, ID_NOTA_FISCAL, ID_PRODUTO, ID_GRUPO_PRODUTO, ITEM,"
                        " CFOP, UNIDADE, QUANT, VL_UNI, VL_TOTAL, CST) VALUES ((:I - 1) * %2 + :J, :I, :P, MOD(:P, 50) + 1, :J,"
                        " '5101', 'UN', 3, 10, 30, '000');"
                        " J = J + 1; END"
                        " I = I + 1; END END")
                        .arg(notas)
                        .arg(itens)
                        .arg(clientes)
                        .arg(produtos))
           && sql(con, QStringLiteral("ALTER SEQUENCE GEN_NOTA_FISCAL RESTART WITH %1").arg(notas + 1))
           && sql(con, QStringLiteral("ALTER SEQUENCE GEN_ITEM_NOTA_FISCAL RESTART WITH %1").arg(notas * itens + 1));
}

// Each check counts rows whose stored balance disagrees with its source. The payables check sums
// open instalments against the folded open amounts per due date and counts the dates that do not
// net to zero.
bool confereSaldos(const QString &con)
{
    struct Conferencia {
        const char *nome;
        const char *sql;   // counts the rows whose balance differs
    };
    const Conferencia checks[] = {
        {"yarn consumed (QUANT_PROD) = knitting and break items drawing on it",
         "SELECT COUNT(*) FROM TB_ITEM_PRODUCAO IP WHERE COALESCE(IP.QUANT_PROD, 0) <> (SELECT COALESCE(SUM(IR.QUANT_FATURADO), 0)"
         " FROM TB_ITEM_REMESSA_PRODUCAO IR WHERE IR.ID_PRODUCAO = IP.ID_PRODUCAO AND IR.ID_MATERIA = IP.ID_MATERIA_PRIMA)"},
        {"record of consumption = yarn consumed",
         "SELECT COUNT(*) FROM TB_ITEM_PRODUCAO IP WHERE COALESCE(IP.QUANT_PROD, 0) <> (SELECT COALESCE(SUM(CF.QUANT), 0)"
         " FROM TB_CONSUMO_FIO CF WHERE CF.ID_ITEM_PRODUCAO = IP.ID_ITEM_PRODUCAO)"},
        {"no yarn item consumed beyond what was invoiced",
         "SELECT COUNT(*) FROM TB_ITEM_PRODUCAO WHERE COALESCE(QUANT_PROD, 0) > COALESCE(QUANT_FATURADO, 0)"},
        {"rolls still to program = rolls - rolls programmed",
         "SELECT COUNT(*) FROM TB_REMESSA_PRODUCAO WHERE QT_SALDO_PROGRAMAR IS DISTINCT FROM"
         " COALESCE(TOTAL_ROLOS, 0) - COALESCE(QT_PROGRAMADO, 0)"},
        {"rolls programmed = rolls of the programmings of the note",
         "SELECT COUNT(*) FROM TB_REMESSA_PRODUCAO R WHERE COALESCE(R.QT_PROGRAMADO, 0) <> (SELECT COALESCE(SUM(I.QUANT), 0)"
         " FROM TB_ITEM_PRG I JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
         " WHERE P.ID_REMESSA = R.ID_REMESSA)"},
        {"kilograms still to dye = programmed - received",
         "SELECT COUNT(*) FROM TB_ITEM_PRG WHERE SALDO_PRG IS DISTINCT FROM COALESCE(PESO, 0) - COALESCE(QT_PRG, 0)"},
        {"open payables by due date = open titles",
         "SELECT COUNT(*) FROM (SELECT D FROM (SELECT DT_VENCIMENTO D, VL_PARCELA V FROM TB_CONTAS_PAGAR"
         " WHERE STATUS = 'A' AND DT_VENCIMENTO IS NOT NULL AND VL_PARCELA IS NOT NULL"
         " UNION ALL SELECT DT_VENCIMENTO, -VL_ABERTO FROM TB_CONTAS_PAGAR_ABERTO) T GROUP BY D HAVING SUM(V) <> 0) X"},
    };
    // Runs the fold first, so the payables check compares against current open amounts.
    bool ok = sql(con, QStringLiteral("EXECUTE PROCEDURE FOLD_CONTAS_PAGAR_ABERTO"));
    // Flushes output so each line appears while the long checks run.
    std::fflush(stdout);
    tramel::dataset::Instrucoes t(con, tramel::dataset::Instrucoes::Avulsas);
    for (const Conferencia &c : checks) {
        const QVariant n = t.valor(QString::fromLatin1(c.sql));
        // A check passes only with a valid count of 0, so a failed query counts as a difference.
        const bool certo = n.isValid() && n.toLongLong() == 0;
        std::printf("  %-70s %s\n", c.nome, certo ? "ok" : qPrintable(QStringLiteral("DIFFERS in %1 rows").arg(n.toString())));
        std::fflush(stdout);
        // certo is computed before the &&, so every check runs and prints even after one fails.
        ok = ok && certo;
    }
    return ok;
}

QString caminhoDezAnos()
{
    const QString env = qEnvironmentVariable("TRAMEL_DEZANOS");
    // The environment variable picks the file; otherwise it is dezanos.fdb in the directory
    // TRAMEL_BENCH_DIR names at build time.
    return env.isEmpty() ? QStringLiteral(TRAMEL_BENCH_DIR "/dezanos.fdb") : env;
}

bool geraDezAnos(const QString &arquivo, const DezAnos &d)
{
    // Refuses to overwrite an existing target.
    if (QFile::exists(arquivo)) {
        std::fprintf(stderr, "%s exists\n", qPrintable(arquivo));
        return false;
    }
    const QString con = QStringLiteral("gerador");
    const QString parcial = arquivo + QStringLiteral(".parcial");
    // Work goes into a .parcial file, cleared first so a failed earlier run does not block
    // creation.
    QFile::remove(parcial);
    if (!bancoNovo(parcial, con, QStringLiteral("MALHARIA SÃO JOSÉ")))
        return false;
    bool ok = false;
    {
        QElapsedTimer total;
        total.start();
        // Times f through mede, stores its result in ok and prints the seconds. The && chain stops
        // at the first false step, so no later step runs on incomplete data.
        auto passo = [&](const char *nome, const std::function<bool()> &f) {
            const double ms = mede([&] { ok = f(); });
            std::printf("%-44s %7.1f s\n", nome, ms / 1000);
            std::fflush(stdout);
            return ok;
        };
        ok = passo("registrations", [&] { return semeiaCadastros(con, d.cadastros); })
             && passo("production chain", [&] { return semeiaProducao(con, d.cadastros, d.producao); })
             && passo("rolls programmed per knitting note", [&] {
                    // Rolls programmed are filled in from the programmings after the production
                    // chain and before the checks that compare them.
                    return sql(con, QStringLiteral("UPDATE TB_REMESSA_PRODUCAO R SET QT_PROGRAMADO = (SELECT COALESCE(SUM(I.QUANT), 0)"
                                                   " FROM TB_ITEM_PRG I JOIN TB_PRG_TINTURARIA P ON (P.ID_PRG_TINTURARIA = I.ID_PRG_TINTURARIA)"
                                                   " WHERE P.ID_REMESSA = R.ID_REMESSA)"));
                })
             && passo("products, stock movements", [&] { return semeiaProdutos(con, d.produtos, d.movimentos); })
             && passo("payable titles", [&] { return semeiaContas(con, d.contas); })
             && passo("NF-e notes", [&] {
                    return semeiaNotasFiscais(con, d.notas, d.itensNota, d.cadastros.clientes, d.produtos);
                })
             && passo("key generators past the loaded keys", [&] {
                    // Each entry is generator, table, key column. The generator restarts at MAX +
                    // 1, for example 40001 after 40,000; an empty table gives 1.
                    const char *const chaves[][3] = {
                        {"GEN_PRODUCAO", "TB_PRODUCAO", "ID_PRODUCAO"},
                        {"GEN_ITEM_PRODUCAO", "TB_ITEM_PRODUCAO", "ID_ITEM_PRODUCAO"},
                        {"GEN_REMESSA_PRODUCAO", "TB_REMESSA_PRODUCAO", "ID_REMESSA"},
                        {"GEN_ITEM_REMESSA_PRODUCAO", "TB_ITEM_REMESSA_PRODUCAO", "ID_ITEM_REMESSA"},
                        {"GEN_LOTE", "TB_LOTE", "ID_LOTE"},
                        {"GEN_PRG_TINTURARIA", "TB_PRG_TINTURARIA", "ID_PRG_TINTURARIA"},
                        {"GEN_ITEM_PRG", "TB_ITEM_PRG", "ID_ITEM_PRG"},
                        {"GEN_TINGIMENTO", "TB_TINGIMENTO", "ID_TINGIMENTO"},
                        {"GEN_ITEM_TINGIMENTO", "TB_ITEM_TINGIMENTO", "ID_ITEM_TINGIMENTO"},
                        {"GEN_NOTA_RETORNO", "TB_NOTA_RETORNO", "ID_NOTA_RETORNO"},
                    };
                    tramel::dataset::Instrucoes t(con, tramel::dataset::Instrucoes::Avulsas);
                    for (const auto &c : chaves) {
                        const qint64 max = t.valor(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
                                                       .arg(QLatin1String(c[2]), QLatin1String(c[1])))
                                               .toLongLong();
                        // a table without its own generator keeps its keys by MAX
                        sql(con, QStringLiteral("ALTER SEQUENCE %1 RESTART WITH %2").arg(QLatin1String(c[0])).arg(max + 1));
                    }
                    return true;
                })
             && passo("statistics", [&] {
                    tramel::dataset::Instrucoes t(con, tramel::dataset::Instrucoes::Avulsas);
                    // Covers every user index, where the system flag is 0; the first failure stops
                    // the step.
                    const auto indices = t.linhas(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES"
                                                                 " WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"));
                    for (const auto &l : indices)
                        if (!sql(con, QStringLiteral("SET STATISTICS INDEX %1").arg(l.value(0).toString())))
                            return false;
                    return true;
                });
        // Checks run only when every step succeeded.
        if (ok) {
            std::printf("checking the kept balances:\n");
            ok = confereSaldos(con);
        }
        std::printf("total %.1f s\n", total.nsecsElapsed() / 1e9);
        std::fflush(stdout);
        // The connection is closed inside the scope so every handle to it is gone before
        // removeDatabase.
        QSqlDatabase::database(con).close();
    }
    QSqlDatabase::removeDatabase(con);
    if (!ok) {
        // On failure the partial file is kept and the target name is not created.
        std::fprintf(stderr, "generation failed; what was made is kept in %s\n", qPrintable(parcial));
        return false;
    }
    // The result is the rename's success.
    return QFile::rename(parcial, arquivo);
}

} // namespace tramel::bench
