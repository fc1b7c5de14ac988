/*
 * Opens an ad-hoc query in the data module's dynamic dataset, relabels its columns and lets the
 * user pick a row in the search box, answering the chosen row's key field. The client, dye-house
 * and colour pickers wrap it with fixed queries and turn that key into a whole number.
 */
#include "production/janelas/Escolha.h"

#include "data/uDM.h"
#include "data/janelas/uPesquisa.h"

namespace tramel::production {

std::optional<QVariant> Escolhe(const QString &sql, const QVariantList &params, const QStringList &campos,
                                const QStringList &titulos, const QString &titulo, const QString &chave)
{
    // Nothing is offered when the data module is absent, the query fails to open or it returns no
    // rows.
    if (!DM || !DM->AbreDinamica(sql, params) || DM->cdsDinamica->isEmpty())
        return std::nullopt;
    tramel::dataset::ClientDataSet *c = DM->cdsDinamica;
    // Labels pair with fields by position; surplus entries on either list and fields not found are
    // skipped.
    for (int i = 0; i < campos.size() && i < titulos.size(); ++i)
        if (auto *f = c->findField(campos[i]))
            f->setDisplayLabel(titulos[i]);
    QList<int> larguras;
    for (int i = 0; i < campos.size(); ++i)
        larguras << 0;
    if (!Pesquisa(c, campos, titulos, larguras, QString(), QString(), QString(), QString(), titulo, QString()))
        return std::nullopt;
    // The key is read from the row the search box left current; a null or invalid value counts as
    // no choice.
    const QVariant v = c->fieldByName(chave).value();
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v;
}

namespace {
// A value that is not a number becomes 0 through toLongLong.
std::optional<qint64> inteiro(const std::optional<QVariant> &v)
{
    if (!v)
        return std::nullopt;
    return v->toLongLong();
}
} // namespace

std::optional<qint64> EscolheCliente()
{
    return inteiro(Escolhe(QStringLiteral("SELECT C.ID_CLIENTE, C.R_SOCIAL FROM TB_CLIENTE C ORDER BY C.R_SOCIAL"), {},
                           {QStringLiteral("R_SOCIAL"), QStringLiteral("ID_CLIENTE")},
                           {QStringLiteral("Nome do Cliente"), QStringLiteral("Código")}, QStringLiteral("Cliente"),
                           QStringLiteral("ID_CLIENTE")));
}

std::optional<qint64> EscolheTinturaria()
{
    return inteiro(Escolhe(QStringLiteral("SELECT F.ID_FORNECEDOR, F.NOME FROM TB_FORNECEDOR F"
                                          " WHERE F.ID_CATEGORIA = 2 ORDER BY F.NOME"),
                           {}, {QStringLiteral("NOME"), QStringLiteral("ID_FORNECEDOR")},
                           {QStringLiteral("Tinturaria"), QStringLiteral("Código")}, QStringLiteral("Tinturaria"),
                           QStringLiteral("ID_FORNECEDOR")));
}

// The values are listed group first and dye house second, in the order :ID_EMPRESA and
// :ID_FORNECEDOR appear in the query.
std::optional<qint64> EscolheCor(qint64 idTinturaria, qint64 idGrupoEmpresa)
{
    return inteiro(Escolhe(QStringLiteral("SELECT C.CODIGO, C.DESCRICAO, CT.VALOR FROM TB_CORES_TINTURARIA CT"
                                          " JOIN TB_CORES C ON (C.ID_CORES = CT.ID_CORES)"
                                          " JOIN TB_PRECO_TINTURARIA PT ON (PT.ID_PRECO_TINTURARIA = CT.ID_PRECO_TINTURARIA)"
                                          " WHERE PT.ID_GRUPO_EMPRESA = :ID_EMPRESA AND PT.ID_FORNECEDOR = :ID_FORNECEDOR"
                                          " ORDER BY C.DESCRICAO, CT.ID_CORES_TINTURARIA"),
                           {idGrupoEmpresa, idTinturaria},
                           {QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO"), QStringLiteral("VALOR")},
                           {QStringLiteral("Cor"), QStringLiteral("Código"), QStringLiteral("Valor")},
                           QStringLiteral("Cores"), QStringLiteral("CODIGO")));
}

} // namespace tramel::production
