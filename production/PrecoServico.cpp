/*
 * Reads prices from the price tables for the production windows. Each read builds a Leitura whose
 * dataset hangs off a local QObject, so the rows exist only while the calling function runs, and
 * every value is bound by position. A client's price first resolves the client's company group and
 * then reads the knitting mill's table for that group. Dye-house colour prices are copied row by
 * row into PrecoCor values, which CorPorCodigo then searches in memory.
 */
#include "production/PrecoServico.h"

#include <QObject>

#include "data/uDM.h"
#include "platform/dataset/Chain.h"

namespace tramel::production {

using tramel::dataset::ClientDataSet;

namespace {

// Runs a select with bound values on DM's connection; the rows live as long
// as the returned owner.
struct Leitura {
    // Parent of the chain made in abre. cds points into it, so cds must not be used after this
    // Leitura is gone.
    QObject dono;
    ClientDataSet *cds = nullptr;

    bool abre(const QString &sql, const QVariantList &valores)
    {
        // With no data module there is no connection to use, so each caller returns its empty
        // value: 0, an empty Decimal or an empty list.
        if (!DM)
            return false;
        const auto c = tramel::dataset::makeChain(&dono, TDM::connectionName(), QStringLiteral("PrecoLeitura"), sql);
        cds = c.cds;
        auto &ps = cds->params();
        // Binding is by position: the i-th value goes to the i-th parameter as params() lists it.
        // Surplus values, and parameters with no value, are both left alone.
        for (int i = 0; i < ps.count() && i < valores.size(); ++i)
            ps.at(i).setValue(valores.at(i));
        return cds->open();
    }
};

} // namespace

qint64 GrupoDoCliente(qint64 idCliente)
{
    Leitura l;
    // A failed open or an unknown client yields 0, which PrecoMalhariaCliente reads as "no group".
    if (!l.abre(QStringLiteral(" SELECT C.ID_GRUPO_EMPRESA FROM TB_CLIENTE C  WHERE C.ID_CLIENTE = :ID_CLIENTE"),
                {idCliente})
        || l.cds->isEmpty())
        return 0;
    return l.cds->field(0).asInteger();
}

tramel::Decimal PrecoMalharia(qint64 idMalharia, qint64 idGrupoEmpresa, qint64 idArtigo)
{
    Leitura l;
    // Several rows may match. ORDER BY ID_ITEM_PRECO makes field(0) of the current row the
    // lowest-keyed item's price.
    if (!l.abre(QStringLiteral(" SELECT IP.VL_ARTIGO FROM TB_ITEM_PRECO_MALHARIA IP "
                               " JOIN TB_PRECO_MALHARIA M ON (M.ID_PRECO_MALHARIA = IP.ID_PRECO_MALHARIA)"
                               " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = IP.ID_ARTIGO)"
                               " WHERE M.ID_MALHARIA = :ID_MALHARIA AND M.ID_GRUPO_EMPRESA = :ID_GRUPO"
                               " AND IP.ID_ARTIGO = :ID_ARTIGO ORDER BY IP.ID_ITEM_PRECO"),
                {idMalharia, idGrupoEmpresa, idArtigo})
        || l.cds->isEmpty())
        return tramel::Decimal();
    return l.cds->field(0).asDecimal();
}

tramel::Decimal PrecoMalhariaCliente(qint64 idMalharia, qint64 idCliente, qint64 idArtigo)
{
    const qint64 grupo = GrupoDoCliente(idCliente);
    // With no group the price table is not read at all.
    if (grupo == 0)
        return tramel::Decimal();
    return PrecoMalharia(idMalharia, grupo, idArtigo);
}

QList<PrecoCor> PrecosCoresTinturaria(qint64 idTinturaria, qint64 idGrupoEmpresa)
{
    QList<PrecoCor> lista;
    Leitura l;
    // Because binding is positional, the value list follows the parameters' order in the text: the
    // group for :ID_EMPRESA, then the dye house for :ID_FORNECEDOR.
    if (!l.abre(QStringLiteral("SELECT CT.ID_CORES, CT.ID_ARTIGO, CT.VALOR, C.CODIGO, C.DESCRICAO, A.NOME_ARTIGO"
                               " FROM TB_CORES_TINTURARIA CT"
                               " JOIN TB_CORES C ON (C.ID_CORES = CT.ID_CORES)"
                               " JOIN TB_ARTIGO A ON (A.ID_ARTIGO = CT.ID_ARTIGO)"
                               " JOIN TB_PRECO_TINTURARIA PT ON (PT.ID_PRECO_TINTURARIA = CT.ID_PRECO_TINTURARIA)"
                               " WHERE PT.ID_GRUPO_EMPRESA = :ID_EMPRESA AND PT.ID_FORNECEDOR = :ID_FORNECEDOR"
                               " ORDER BY CT.ID_CORES_TINTURARIA"),
                {idGrupoEmpresa, idTinturaria}))
        return lista;
    ClientDataSet *c = l.cds;
    // If the open fails, the empty list is returned and this loop is never reached. When the
    // result has no rows, the loop body never runs.
    for (c->first(); !c->eof(); c->next()) {
        PrecoCor p;
        p.idCores = c->fieldByName(QStringLiteral("ID_CORES")).asInteger();
        p.idArtigo = c->fieldByName(QStringLiteral("ID_ARTIGO")).asInteger();
        p.valor = c->fieldByName(QStringLiteral("VALOR")).asDecimal();
        p.codigo = c->fieldByName(QStringLiteral("CODIGO")).asInteger();
        p.descricao = c->fieldByName(QStringLiteral("DESCRICAO")).asString();
        p.nomeArtigo = c->fieldByName(QStringLiteral("NOME_ARTIGO")).asString();
        lista << p;
    }
    return lista;
}

// Linear search. The pointer refers into `precos`, so it is valid only while that list lives
// unchanged.
const PrecoCor *CorPorCodigo(const QList<PrecoCor> &precos, qint64 codigo)
{
    for (const PrecoCor &p : precos)
        if (p.codigo == codigo)
            return &p;
    return nullptr;
}

} // namespace tramel::production
