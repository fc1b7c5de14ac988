/*
 * Finds and reopens finalized documents of three kinds, each described by a ConfigReativacao and a
 * listing query. sqlLista holds each kind's query with its WHERE clause already in place.
 * DocumentosFinalizados can therefore append a number filter with AND, and SqlListaFinalizados can
 * wrap the query in a derived table with fixed column names. Reativa moves one document from
 * STATUS 'F' to 'A' inside emTransacao and reports success only when exactly one row changed.
 */
#include "production/Reativacao.h"

#include "data/uDM.h"
#include "platform/dataset/Instrucoes.h"

namespace tramel::production {

using tramel::dataset::Instrucoes;
using tramel::dataset::decimalDe;
using tramel::dataset::emLeitura;
using tramel::dataset::emTransacao;

// The three configurations are function-local statics, built on the first call and kept for the
// program's life, so the returned reference stays valid. Programacao, and any value outside the
// enum, falls through to the programming configuration.
const ConfigReativacao &configReativacao(TipoReativacao tipo)
{
    static const ConfigReativacao producao{TipoReativacao::Producao, QStringLiteral("TfrmReativaProducao"),
                                           QStringLiteral("REATIVAR ENTRADA DE NOTA FISCAL"),
                                           QStringLiteral("TB_PRODUCAO"), QStringLiteral("ID_PRODUCAO"),
                                           QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Fornecedor")};
    static const ConfigReativacao remessa{TipoReativacao::Remessa, QStringLiteral("TfrmReativaRemessa"),
                                          QStringLiteral("REATIVAR NOTA FISCAL MALHARIA"),
                                          QStringLiteral("TB_REMESSA_PRODUCAO"), QStringLiteral("ID_REMESSA"),
                                          QStringLiteral("NR_NOTA_FISCAL"), QStringLiteral("Tinturaria")};
    static const ConfigReativacao programacao{TipoReativacao::Programacao, QStringLiteral("TfrmReativaPrgTinturaria"),
                                              QStringLiteral("REATIVAR NOTA FISCAL PROGRAMAÇÃO TINTURARIA"),
                                              QStringLiteral("TB_PRG_TINTURARIA"), QStringLiteral("ID_PRG_TINTURARIA"),
                                              QStringLiteral("NR_NOTA"), QStringLiteral("Tinturaria")};
    switch (tipo) {
    case TipoReativacao::Producao: return producao;
    case TipoReativacao::Remessa: return remessa;
    case TipoReativacao::Programacao: break;
    }
    return programacao;
}

namespace {
// Each query selects the key, number and supplier name of finalized rows. The supplier comes from
// a left outer join, so a document without a matching supplier is still listed. Knitting notes
// leave out thread-break notes (NF_QUEBRA = 'N').
QString sqlLista(TipoReativacao tipo)
{
    switch (tipo) {
    case TipoReativacao::Producao:
        return QStringLiteral("SELECT P.ID_PRODUCAO, P.NR_NOTA_FISCAL, F.NOME FROM TB_PRODUCAO P"
                              " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = P.ID_FORNCEDOR)"
                              " WHERE P.STATUS = 'F'");
    case TipoReativacao::Remessa:
        return QStringLiteral("SELECT RP.ID_REMESSA, RP.NR_NOTA_FISCAL, FT.NOME FROM TB_REMESSA_PRODUCAO RP"
                              " LEFT OUTER JOIN TB_FORNECEDOR FT ON (FT.ID_FORNECEDOR = RP.ID_FORN_TINT)"
                              " WHERE RP.NF_QUEBRA = 'N' AND RP.STATUS = 'F'");
    case TipoReativacao::Programacao:
        break;
    }
    return QStringLiteral("SELECT RP.ID_PRG_TINTURARIA, RP.NR_NOTA, F.NOME FROM TB_PRG_TINTURARIA RP"
                          " LEFT OUTER JOIN TB_FORNECEDOR F ON (F.ID_FORNECEDOR = RP.ID_FOR_TINTURARIA)"
                          " WHERE RP.STATUS = 'F'");
}
QString colunaNumero(TipoReativacao tipo)
{
    switch (tipo) {
    case TipoReativacao::Producao: return QStringLiteral("P.NR_NOTA_FISCAL");
    case TipoReativacao::Remessa: return QStringLiteral("RP.NR_NOTA_FISCAL");
    case TipoReativacao::Programacao: break;
    }
    return QStringLiteral("RP.NR_NOTA");
}
} // namespace

QString SqlListaFinalizados(TipoReativacao tipo)
{
    // The derived table renames whichever kind's three columns to ID, NR_NOTA_FISCAL and
    // FORNECEDOR, so the search box sees the same names for every kind. ORDER BY 2, 1 sorts by
    // number, then by key.
    return QStringLiteral("SELECT D.ID, D.NR_NOTA_FISCAL, D.FORNECEDOR FROM (") + sqlLista(tipo)
           + QStringLiteral(") D (ID, NR_NOTA_FISCAL, FORNECEDOR) ORDER BY 2, 1");
}

QList<DocumentoReativar> DocumentosFinalizados(TipoReativacao tipo, const QString &numeroDigitado)
{
    QList<DocumentoReativar> lista;
    QString sql = sqlLista(tipo);
    QVariantList valores;
    const QString texto = numeroDigitado.trimmed();
    if (!texto.isEmpty()) {
        bool ok = false;
        const qint64 n = texto.toLongLong(&ok);
        // A text that does not parse as an integer, or lies outside 0 to 2147483647, returns the
        // empty list without querying. For example, "12a" or "-3" yields no rows.
        if (!ok || n < 0 || n > 2147483647LL)
            return lista;
        // Appended with AND because every listing query already ends in its WHERE clause. The
        // number goes in as a bound parameter, not spliced into the text.
        sql += QStringLiteral(" AND ") + colunaNumero(tipo) + QStringLiteral(" = ?");
        valores << n;
    }
    sql += QStringLiteral(" ORDER BY 2, 1");
    emLeitura(TDM::connectionName(), [&](Instrucoes &t) {
        for (const auto &l : t.linhas(sql, valores))
            lista << DocumentoReativar{l[0].toLongLong(), l[1].toLongLong(), l[2].toString()};
        return 0;
    });
    return lista;
}

Resultado Reativa(TipoReativacao tipo, qint64 id)
{
    const ConfigReativacao &c = configReativacao(tipo);
    return emTransacao(TDM::connectionName(), [&](Instrucoes &t) {
        qint64 linhas = 0;
        // The STATUS = 'F' condition limits the update to a finalized row. An id that does not
        // exist, or is already active, changes zero rows and is reported as not found.
        t.exec(QStringLiteral("UPDATE %1 SET STATUS = 'A' WHERE %2 = ? AND STATUS = 'F'").arg(c.tabela, c.chave), {id},
               &linhas);
        if (!t.ok())
            return Resultado::falha(textosPrg::kFalhaGravar);
        return linhas == 1 ? Resultado::sucesso(id, textosReativa::kReativada)
                           : Resultado::falha(textosReativa::kNaoEncontrada);
    });
}

} // namespace tramel::production
