/*
 * Runs one SQL text with positional values through a private ClientDataSet made at construction,
 * with its error display turned off. abre and executa both go through prepara, which closes the
 * dataset, sets the text and fills its params. A failure's text is kept in m_erro instead of being
 * shown. The readers (valor, inteiro, decimal, nulo, proximo) first check vazia, so a closed or
 * empty result gives null, 0 or false instead of touching a field.
 */
#include "platform/dataset/Consulta.h"

#include "platform/dataset/Chain.h"

namespace tramel::dataset {

Consulta::Consulta(const QString &connectionName) : m_conexao(connectionName)
{
    m_cds = makeChain(&m_dono, m_conexao, QStringLiteral("Consulta"), QString()).cds;
    m_cds->setShowErrors(false);
}

Consulta::~Consulta() = default;

// Values fill the params by position: with three params and two values, the third is bound to
// NULL, and values past the param count are dropped. The previous error is cleared so erro()
// reflects only this call.
bool Consulta::prepara(const QString &sql, const QVariantList &valores)
{
    m_cds->close();
    m_cds->setCommandText(sql);
    Params &ps = m_cds->params();
    for (int i = 0; i < ps.count(); ++i)
        ps.at(i).setValue(i < valores.size() ? valores.at(i) : QVariant());
    m_erro.clear();
    return true;
}

bool Consulta::abre(const QString &sql, const QVariantList &valores)
{
    prepara(sql, valores);
    if (!m_cds->open()) {
        m_erro = m_cds->lastError();
        return false;
    }
    return true;
}

void Consulta::setLeituraConsistente(bool sim)
{
    m_cds->setConsistentRead(sim);
}

bool Consulta::executa(const QString &sql, const QVariantList &valores)
{
    prepara(sql, valores);
    if (!m_cds->execute()) {
        m_erro = m_cds->lastError();
        return false;
    }
    return true;
}

qint64 Consulta::linhasAfetadas() const { return m_cds->rowsAffected(); }
// True when the dataset is closed as well as when it has no rows, so a failed abre reads as empty.
bool Consulta::vazia() const { return !m_cds->active() || m_cds->isEmpty(); }
int Consulta::registros() const { return m_cds->active() ? m_cds->recordCount() : 0; }

QVariant Consulta::valor(int coluna) const
{
    if (vazia()) return QVariant();
    return m_cds->field(coluna).value();
}

QVariant Consulta::valor(const QString &coluna) const
{
    if (vazia()) return QVariant();
    Field *f = m_cds->findField(coluna);
    return f ? f->value() : QVariant();
}

qint64 Consulta::inteiro(int coluna) const { return vazia() ? 0 : m_cds->field(coluna).asInteger(); }

tramel::Decimal Consulta::decimal(int coluna) const
{
    return vazia() ? tramel::Decimal() : m_cds->field(coluna).asDecimal();
}

bool Consulta::nulo(int coluna) const { return vazia() || m_cds->field(coluna).value().isNull(); }

// Returns false when already empty, and false after stepping past the last row.
bool Consulta::proximo()
{
    if (vazia()) return false;
    m_cds->next();
    return !m_cds->eof();
}

} // namespace tramel::dataset
