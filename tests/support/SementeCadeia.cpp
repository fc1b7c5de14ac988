/*
 * Each builder call turns into one INSERT passed to linha, which runs it through exec on the held
 * connection and records the outcome in m_ok. Once a statement fails, m_ok stays false and every
 * later linha call skips its statement. A chain therefore stops at the first failure, and ok()
 * reports it. Every supplier and client row carries the same municipality code from kMunicipio,
 * the code municipio() writes.
 */
#include "tests/support/SementeCadeia.h"

#include "tests/support/TestDb.h"

namespace tramel::test {

namespace {
// Inside the class the member municipio hides this name, so the methods below call it as
// test::municipio().
QString municipio() { return QString::fromLatin1(kMunicipio); }
} // namespace

SementeCadeia &SementeCadeia::linha(const QString &sql, const QVariantList &binds)
{
    // exec reports a failing statement with qWarning. After that nothing more runs, so only the
    // first failure appears in the log.
    if (m_ok)
        m_ok = exec(m_db, sql, binds);
    return *this;
}

SementeCadeia &SementeCadeia::municipio(const QString &nome)
{
    // The municipality is always written with UF 'SP' and the kMunicipio code, whatever the name;
    // a second call inserts that same code again.
    return linha(QStringLiteral("INSERT INTO TB_MUNICIPIOS (CODIGO_MUNIC, UF, NOME) VALUES (?, 'SP', ?)"),
                 {test::municipio(), nome});
}

SementeCadeia &SementeCadeia::grupo(int id, const QString &nome, const QString &responsavel)
{
    // An empty responsavel leaves the RESPONSAVEL column out of the statement instead of writing
    // an empty string.
    if (responsavel.isEmpty())
        return linha(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO) VALUES (?, ?)"),
                     {id, nome});
    return linha(QStringLiteral("INSERT INTO TB_GRUPO_EMPRESA (ID_GRUPO_EMPRESA, NOME_DO_GRUPO, RESPONSAVEL)"
                                " VALUES (?, ?, ?)"),
                 {id, nome, responsavel});
}

SementeCadeia &SementeCadeia::grupos()
{
    return grupo(1, QStringLiteral("GRUPO A")).grupo(2, QStringLiteral("GRUPO B"));
}

SementeCadeia &SementeCadeia::baseRelatorios()
{
    // Client 100 is placed in group 1, which grupos() wrote earlier in the same chain.
    return municipio(QStringLiteral("X"))
        .grupos()
        .fornecedor(10, QStringLiteral("MALHARIA DEZ"), kMalharia)
        .cliente(100, QStringLiteral("CLIENTE A"), 1);
}

SementeCadeia &SementeCadeia::fornecedor(int id, const QString &nome, int categoria)
{
    // The short form leaves CNPJ, INS_EST and TELFONE out of the statement.
    return linha(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, ID_CATEGORIA)"
                                " VALUES (?, ?, ?, ?)"),
                 {id, test::municipio(), nome, categoria});
}

SementeCadeia &SementeCadeia::fornecedor(int id, const QString &nome, int categoria, const QString &cnpj,
                                         const QString &inscricao, const QString &telefone)
{
    return linha(QStringLiteral("INSERT INTO TB_FORNECEDOR (ID_FORNECEDOR, CODIGO_MUNIC, NOME, CNPJ, INS_EST,"
                                " TELFONE, ID_CATEGORIA) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                 {id, test::municipio(), nome, cnpj, inscricao, telefone, categoria});
}

SementeCadeia &SementeCadeia::cliente(int id, const QString &nome, std::optional<int> grupo)
{
    // An empty optional leaves ID_GRUPO_EMPRESA out of the statement.
    if (!grupo)
        return linha(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL) VALUES (?, ?, ?)"),
                     {id, test::municipio(), nome});
    return linha(QStringLiteral("INSERT INTO TB_CLIENTE (ID_CLIENTE, CODIGO_MUNIC, R_SOCIAL, ID_GRUPO_EMPRESA)"
                                " VALUES (?, ?, ?, ?)"),
                 {id, test::municipio(), nome, *grupo});
}

SementeCadeia &SementeCadeia::materia(int id, const QString &nome, std::optional<bool> elastano)
{
    if (!elastano)
        return linha(QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA) VALUES (?, ?)"), {id, nome});
    // true is stored as 'S' and false as 'N'; an empty optional leaves ELASTANO out.
    return linha(QStringLiteral("INSERT INTO TB_MATERIA_PRIMA (ID_MATERIA, NOME_MATERIA, ELASTANO) VALUES (?, ?, ?)"),
                 {id, nome, *elastano ? QStringLiteral("S") : QStringLiteral("N")});
}

SementeCadeia &SementeCadeia::artigo(int id, const QString &nome, int grupo)
{
    return linha(QStringLiteral("INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, ID_GRUPO_EMPRESA) VALUES (?, ?, ?)"),
                 {id, nome, grupo});
}

SementeCadeia &SementeCadeia::artigo(int id, const QString &nome, int grupo, const QString &composicao,
                                     const QString &largura, const QString &gramatura)
{
    // The bind list follows the column list, not the parameter order: grupo is the last bind,
    // after gramatura.
    return linha(QStringLiteral("INSERT INTO TB_ARTIGO (ID_ARTIGO, NOME_ARTIGO, COMPOSICAO, LARGURA, GRAMATURA,"
                                " ID_GRUPO_EMPRESA) VALUES (?, ?, ?, ?, ?, ?)"),
                 {id, nome, composicao, largura, gramatura, grupo});
}

SementeCadeia &SementeCadeia::cor(int id, int tinturaria, int codigo, const QString &descricao)
{
    // tinturaria is written into ID_FORNECEDOR, so the colour points at a supplier row.
    return linha(QStringLiteral("INSERT INTO TB_CORES (ID_CORES, ID_FORNECEDOR, CODIGO, DESCRICAO) VALUES (?, ?, ?, ?)"),
                 {id, tinturaria, codigo, descricao});
}

SementeCadeia &SementeCadeia::servico(int id, const QString &descricao, const QVariant &valor)
{
    // A default QVariant is invalid and leaves VALOR out; any valid value is bound as given.
    if (!valor.isValid())
        return linha(QStringLiteral("INSERT INTO TB_SERVICO (ID_SERVICO, DESCRICAO) VALUES (?, ?)"), {id, descricao});
    return linha(QStringLiteral("INSERT INTO TB_SERVICO (ID_SERVICO, DESCRICAO, VALOR) VALUES (?, ?, ?)"),
                 {id, descricao, valor});
}

SementeCadeia &SementeCadeia::transportadora(int id, const QString &nome)
{
    return linha(QStringLiteral("INSERT INTO TB_TRANSPORTADORA (ID_TRANSPORTADORA, NOME_TRANSPORTADORA) VALUES (?, ?)"),
                 {id, nome});
}

SementeCadeia &SementeCadeia::planoPagamento(int id, const QString &descricao, int parcelas)
{
    return linha(QStringLiteral("INSERT INTO TB_PLANO_PAGAMENTO (ID_PLANO_PAGAMENTO, DESCRICAO_PAGAMENTO, QT_PARCELAS)"
                                " VALUES (?, ?, ?)"),
                 {id, descricao, parcelas});
}

SementeCadeia &SementeCadeia::usuario(int id, const QString &nome)
{
    // Store and level are both fixed at 1; only the id and the name vary.
    return linha(QStringLiteral("INSERT INTO TB_USUARIO (ID_USUARIO, ID_LOJA, NOME_USUARIO, NIVEL) VALUES (?, 1, ?, 1)"),
                 {id, nome});
}

} // namespace tramel::test
