/*
 * Runs the payables statements through tramel::dataset::Consulta. Before every call, nomeados
 * turns each unquoted '?' into a numbered named parameter. linhas copies each fetched row into a
 * Linha of its field values, executa reports the changed-row count, and decimalDe turns a fetched
 * value into a Decimal.
 */
#include "payables/Sql.h"

#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Consulta.h"

namespace tramel::payables {

// Each single quote flips the in-literal state, so a '?' inside a literal stays as it is. For
// example, "A = ? AND B = '?' AND C = ?" gives "A = :P1 AND B = '?' AND C = :P2", because the
// numbers count only the marks that were replaced.
QString nomeados(const QString &sql)
{
    QString texto;
    texto.reserve(sql.size() + 16);
    int n = 0;
    bool aspas = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\''))
            aspas = !aspas;
        if (c == QLatin1Char('?') && !aspas)
            texto += QStringLiteral(":P%1").arg(++n);
        else
            texto += c;
    }
    return texto;
}

Decimal decimalDe(const QVariant &v, int escala)
{
    if (!v.isValid() || v.isNull())
        return Decimal(0, escala);
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().rescaled(escala);
    if (v.typeId() == QMetaType::Double)
        return Decimal::fromDouble(v.toDouble(), escala);
    return Decimal::fromInt(v.toLongLong()).rescaled(escala);
}

bool linhas(const QString &conexao, const QString &sql, const QVariantList &valores, QList<Linha> *resultado,
            QString *erro, bool consistente)
{
    tramel::dataset::Consulta c(conexao);
    c.setLeituraConsistente(consistente);
    if (!c.abre(nomeados(sql), valores)) {
        if (erro)
            *erro = c.erro();
        return false;
    }
    // The list is cleared only after the open succeeded, so on failure the caller's list keeps
    // what it held.
    resultado->clear();
    tramel::dataset::ClientDataSet *cds = c.dataSet();
    for (int r = 0; r < c.registros(); ++r) {
        Linha l(cds->fieldCount());
        for (int i = 0; i < cds->fieldCount(); ++i)
            l[i] = cds->rowValue(r, i);
        resultado->append(l);
    }
    return true;
}

bool executa(const QString &conexao, const QString &sql, const QVariantList &valores, qint64 *afetadas, QString *erro)
{
    tramel::dataset::Consulta c(conexao);
    if (!c.executa(nomeados(sql), valores)) {
        if (erro)
            *erro = c.erro();
        return false;
    }
    if (afetadas)
        *afetadas = c.linhasAfetadas();
    return true;
}

} // namespace tramel::payables
