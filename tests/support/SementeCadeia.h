#pragma once
// The registrations of the production chain written straight into a test
// database: the municipality every person lives in, company groups, mills,
// dye houses and spinners, clients, raw materials, articles, services,
// carriers, payment plans and operators. Each call writes one row with the
// names the test chooses (reports and messages show them), so a test says
// only what differs:
//
//   QVERIFY(tramel::test::SementeCadeia(m_amb->sql())
//               .municipio().grupos()
//               .fornecedor(10, "MALHARIA DEZ", tramel::test::kMalharia)
//               .cliente(100, "CLIENTE A", 1)
//               .materia(1, "ALGODAO", false)
//               .ok());
//
// The first statement that fails is reported with qWarning; the later
// calls write nothing and ok() says false.

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>

namespace tramel::test {

// TB_FORNECEDOR.ID_CATEGORIA of the chain's suppliers.
inline constexpr int kMalharia = 1;
inline constexpr int kTinturaria = 2;
inline constexpr int kFiacao = 3;

// The municipality code every seeded person carries.
inline constexpr const char *kMunicipio = "9999901";

class SementeCadeia {
public:
    explicit SementeCadeia(QSqlDatabase db) : m_db(db) {}

    SementeCadeia &municipio(const QString &nome = QStringLiteral("AMERICANA TESTE"));
    SementeCadeia &grupo(int id, const QString &nome, const QString &responsavel = {});
    // Groups 1 "GRUPO A" and 2 "GRUPO B".
    SementeCadeia &grupos();
    // What the chain's report tests start from: municipality "X", the two
    // groups, mill 10 "MALHARIA DEZ" and client 100 "CLIENTE A" of group 1.
    SementeCadeia &baseRelatorios();
    SementeCadeia &fornecedor(int id, const QString &nome, int categoria);
    // A supplier with its documents and phone, as the price prints show them.
    SementeCadeia &fornecedor(int id, const QString &nome, int categoria, const QString &cnpj,
                              const QString &inscricao, const QString &telefone);
    // A client, in a company group when `grupo` is given.
    SementeCadeia &cliente(int id, const QString &nome, std::optional<int> grupo = {});
    // A raw material; `elastano` fills its elastane flag ('S'/'N') when given.
    SementeCadeia &materia(int id, const QString &nome, std::optional<bool> elastano = {});
    // An article of a company group; the second form with the composition,
    // width and weight its prints show.
    SementeCadeia &artigo(int id, const QString &nome, int grupo);
    SementeCadeia &artigo(int id, const QString &nome, int grupo, const QString &composicao, const QString &largura,
                          const QString &gramatura);
    // A colour of a dye house's card.
    SementeCadeia &cor(int id, int tinturaria, int codigo, const QString &descricao);
    SementeCadeia &servico(int id, const QString &descricao, const QVariant &valor = {});
    SementeCadeia &transportadora(int id, const QString &nome);
    SementeCadeia &planoPagamento(int id, const QString &descricao, int parcelas);
    // An operator of store 1.
    SementeCadeia &usuario(int id, const QString &nome);
    // Any other row the chain needs (notes, prices): a statement with its binds.
    SementeCadeia &linha(const QString &sql, const QVariantList &binds = {});

    bool ok() const { return m_ok; }

private:
    QSqlDatabase m_db;
    bool m_ok = true;
};

} // namespace tramel::test
