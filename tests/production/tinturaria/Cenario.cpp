/*
 * Builds the small production world the dye-house tests run on, and gives them ways to query it.
 * monta creates the test environment and then seeds master data in a fixed order. It writes the
 * group, suppliers, clients, articles, colours, a dye price table with its rows, carriers and a
 * freight row. Each step runs only while every earlier one succeeded, so monta returns false at
 * the first failure. notaMalharia writes one finalized knitting invoice with its items. sql, valor
 * and decimal all go through the environment, so they need a successful monta first; desmonta
 * drops it.
 */
#include "Cenario.h"

#include <QtTest>

#include "tests/support/SementeCadeia.h"

namespace cenario {

bool Cenario::sql(const QString &s, const QVariantList &v) { return m_amb->exec(s, v); }
QVariant Cenario::valor(const QString &s, const QVariantList &v) { return m_amb->valor(s, v); }
// s is an expression, not a whole query: it is wrapped in a CAST selected from RDB$DATABASE, and v
// binds its placeholders.
tramel::Decimal Cenario::decimal(const QString &s, const QVariantList &v)
{
    // through text: the checking connection reads NUMERIC as double
    const QVariant r = valor(QStringLiteral("SELECT CAST(") + s + QStringLiteral(" AS VARCHAR(40)) FROM RDB$DATABASE"), v);
    return tramel::Decimal::fromString(r.toString());
}

bool Cenario::monta()
{
    m_amb = std::make_unique<tramel::test::AmbienteTeste>();
    if (!m_amb->inicia())
        return false;
    const QString mun = QString::fromLatin1(tramel::test::kMunicipio);
    // ok starts from the seed chain's own result; every later step is joined with && so nothing
    // more is written after a failure.
    bool ok = tramel::test::SementeCadeia(m_amb->sql()).municipio().grupo(1, "GRUPO A", "ANA").ok();
    const QString forn = QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, CNPJ, INS_EST,"
                                        " ENDERECO, ID_CATEGORIA) VALUES (?, ?, ?, ?, ?, ?, ?)");
    ok = ok && sql(forn, {kMalharia, mun, "MALHARIA UM", "11.111.111/0001-11", "1", "RUA M", 1});
    ok = ok && sql(forn, {kTinturaria, mun, "TINTURARIA DOIS", "22.222.222/0001-22", "2", "RUA T", 2});
    ok = ok && sql(forn, {kTinturaria2, mun, "TINTURARIA TRES", "33.333.333/0001-33", "3", "RUA U", 2});
    ok = ok && sql(forn, {30, mun, "FIACAO QUATRO", "44.444.444/0001-44", "4", "RUA F", 3});
    const QString cli = QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, CNPJ_CPF, ENDERECO,"
                                       " BAIRRO, ID_GRUPO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?, 1)");
    ok = ok && sql(cli, {kCliente, mun, "CONFECCOES ALFA", "55.555.555/0001-55", "AV BRASIL", "CENTRO"});
    ok = ok && sql(cli, {kCliente2, mun, "CONFECCOES BETA", "66.666.666/0001-66", "AV PAULISTA", "BELA VISTA"});
    const QString art = QStringLiteral("INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, COMPOSICAO, LARGURA, GRAMATURA,"
                                       " ID_GRUPO_EMPRESA, TUBULAR, FELPAR, CORTA_AUREOLAS) VALUES (?, ?, ?, ?, ?, 1, 'S', 'N', 'N')");
    ok = ok && sql(art, {kArtigo1, "MEIA MALHA", "100% ALGODAO", "1.80", "160"});
    ok = ok && sql(art, {kArtigo2, "RIBANA", "96% ALGODAO", "1.20", "220"});
    ok = ok && tramel::test::SementeCadeia(m_amb->sql())
                   .cor(kAzul, kTinturaria, 101, "AZUL ROYAL")
                   .cor(kVerde, kTinturaria, 102, "VERDE")
                   .cor(kCorOutraTinturaria, kTinturaria2, 101, "AZUL CLARO")
                   .ok();
    // The colour price rows below name price table 1 directly, so this key must stay 1.
    ok = ok && sql("INSERT INTO TB_PRECO_TINTURARIA (ID_PRECO_TINTURARIA, ID_FORNECEDOR, DESCRICAO, ID_GRUPO_EMPRESA)"
                   " VALUES (1, ?, 'TABELA', 1)", {kTinturaria});
    const QString preco = QStringLiteral("INSERT INTO TB_CORES_TINTURARIA (ID_CORES_TINTURARIA, ID_CORES,"
                                         " ID_PRECO_TINTURARIA, ID_ARTIGO, VALOR) VALUES (?, ?, 1, ?, ?)");
    // AZUL is priced for both articles; the second article's row has the lower key.
    ok = ok && sql(preco, {1, kAzul, kArtigo2, "7.1000"});
    ok = ok && sql(preco, {2, kAzul, kArtigo1, "6.5000"});
    ok = ok && sql(preco, {3, kVerde, kArtigo2, "5.2500"});
    ok = ok && tramel::test::SementeCadeia(m_amb->sql()).transportadora(7, "TRANSPORTES RAPIDO").transportadora(8, "SEM FRETE").ok();
    // Refers to carrier 7, so it has to follow the carrier seeding above.
    ok = ok && sql("INSERT INTO TB_FRETE (ID_FRETE, ID_GRUPO, ID_TRANSPORTADORA, VL_FRENTE) VALUES (1, 1, 7, 100)");
    return ok;
}

void Cenario::desmonta()
{
    m_amb.reset();
}

// Each item tuple is (article, kilograms as text, rolls); the kilograms are bound as the string
// given.
qint64 Cenario::notaMalharia(qint64 nrNota, qint64 nrRemessa, const QList<std::tuple<qint64, QString, int>> &itens,
                             qint64 cliente, qint64 tinturaria)
{
    // Next key is one past the current maximum: 1 on an empty table, 4 when keys 1 and 3 exist.
    const qint64 id = valor("SELECT COALESCE(MAX(ID_REMESSA), 0) + 1 FROM TB_REMESSA_PRODUCAO").toLongLong();
    // Rolls are summed so the invoice starts with all of them still to program. For example, items
    // of 3 and 4 rolls give TOTAL_ROLOS 7, QT_PROGRAMADO 0 and QT_SALDO_PROGRAMAR 7.
    int rolos = 0;
    for (const auto &i : itens)
        rolos += std::get<2>(i);
    // Status 'F' and NF_QUEBRA 'N' make a finalized, non-break invoice. VL_NOTA is a fixed 1000
    // whatever the items hold.
    sql("INSERT INTO TB_REMESSA_PRODUCAO (ID_REMESSA, ID_FOR_REMESSA, STATUS, ID_CLIENTE, DT_EMISSAO, NR_NOTA_FISCAL,"
        " VL_NOTA, ID_FORN_TINT, NR_NF_REMESSA, TOTAL_ROLOS, NF_QUEBRA, QT_PROGRAMADO, QT_SALDO_PROGRAMAR)"
        " VALUES (?, ?, 'F', ?, '2024-03-01', ?, 1000, ?, ?, ?, 'N', 0, ?)",
        {id, kMalharia, cliente, nrNota, tinturaria, nrRemessa, rolos, rolos});
    for (const auto &i : itens) {
        // The key is read again after each insert, so the items of one invoice get consecutive
        // keys.
        const qint64 item = valor("SELECT COALESCE(MAX(ID_ITEM_REMESSA), 0) + 1 FROM TB_ITEM_REMESSA_PRODUCAO").toLongLong();
        sql("INSERT INTO TB_ITEM_REMESSA_PRODUCAO (ID_ITEM_REMESSA, ID_REMESSA, ID_ARTIGO, QUANT_FATURADO, QT_ROLOS,"
            " ID_CLIENTE) VALUES (?, ?, ?, ?, ?, ?)",
            {item, id, std::get<0>(i), std::get<1>(i), std::get<2>(i), cliente});
    }
    return id;
}

} // namespace cenario
