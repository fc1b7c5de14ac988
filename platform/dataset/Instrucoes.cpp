#include "platform/dataset/Instrucoes.h"

#include "platform/dataset/FbClient.h"

#include <QRegularExpression>

namespace tramel::dataset {

Instrucoes::Instrucoes(const QString &connectionName)
{
    unsigned int db = 0;
    fb::Error e;
    if (!fb::attachment(connectionName, &db, &e)) {
        falha(e.message, e.gdsCode);
        return;
    }
    m_tr = std::make_unique<fb::Transaction>(db);
    if (!m_tr->start(false, &e))
        falha(e.message, e.gdsCode);
}

Instrucoes::~Instrucoes() = default;

bool Instrucoes::falha(const QString &texto, long codigo)
{
    if (m_erro.isEmpty()) {
        m_erro = texto.isEmpty() ? QStringLiteral("erro no banco de dados") : texto;
        m_codigo = codigo;
    }
    if (m_tr)
        m_tr->rollback();
    return false;
}

bool Instrucoes::exec(const QString &sql, const QVariantList &valores, qint64 *linhas)
{
    if (!ok() || !m_tr || !m_tr->active())
        return false;
    fb::Statement st(*m_tr);
    fb::Error e;
    if (!st.prepare(sql, &e) || !st.execute(valores, &e))
        return falha(e.message, e.gdsCode);
    if (linhas)
        *linhas = st.rowsAffected();
    // EXECUTE PROCEDURE and selects leave nothing to fetch that matters here.
    return true;
}

QList<QVector<QVariant>> Instrucoes::linhas(const QString &sql, const QVariantList &valores)
{
    QList<QVector<QVariant>> out;
    if (!ok() || !m_tr || !m_tr->active())
        return out;
    fb::Statement st(*m_tr);
    fb::Error e;
    if (!st.prepare(sql, &e) || !st.execute(valores, &e)) {
        falha(e.message, e.gdsCode);
        return out;
    }
    QVector<QVariant> row;
    for (;;) {
        const int r = st.fetch(row, &e);
        if (r < 0) {
            falha(e.message, e.gdsCode);
            return {};
        }
        if (r == 0)
            break;
        out << row;
    }
    return out;
}

QVariant Instrucoes::valor(const QString &sql, const QVariantList &valores)
{
    const auto r = linhas(sql, valores);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

qint64 Instrucoes::proximaChave(const QString &tabela, const QString &coluna)
{
    static const QRegularExpression nome(QStringLiteral("^[A-Z_][A-Z0-9_]*$"));
    if (!nome.match(tabela).hasMatch() || !nome.match(coluna).hasMatch()) {
        falha(QStringLiteral("nome de tabela inválido"));
        return 0;
    }
    const QVariant v = valor(QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela));
    return ok() ? v.toLongLong() + 1 : 0;
}

bool Instrucoes::commit()
{
    if (!ok() || !m_tr)
        return false;
    fb::Error e;
    if (!m_tr->commit(&e))
        return falha(e.message, e.gdsCode);
    return true;
}

void Instrucoes::rollback()
{
    if (m_tr)
        m_tr->rollback();
}

bool violacaoChave(long codigoErro)
{
    // isc_unique_key_violation, isc_no_dup
    return codigoErro == 335544665L || codigoErro == 335544349L;
}

namespace {
bool colisao(long codigo)
{
    // deadlock / update conflict / lock conflict, or a key taken meanwhile
    return codigo == 335544336L || codigo == 335544451L || codigo == 335544345L || violacaoChave(codigo);
}
} // namespace

Resultado emInstrucoes(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
                       const QString &mensagemFalha)
{
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        Instrucoes t(connectionName);
        Resultado r = t.ok() ? corpo(t) : Resultado::falha(mensagemFalha);
        if (t.ok() && r.ok && t.commit())
            return r;
        if (t.ok())
            return r; // a refusal: rolled back by the destructor
        t.rollback();
        if (!colisao(t.codigoErro()))
            return Resultado::falha(mensagemFalha);
    }
    return Resultado::falha(mensagemFalha);
}

tramel::Decimal decimalDe(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return tramel::Decimal();
    if (v.metaType() == QMetaType::fromType<tramel::Decimal>())
        return v.value<tramel::Decimal>();
    bool ok = false;
    const qint64 i = v.toLongLong(&ok);
    if (ok)
        return tramel::Decimal::fromInt(i);
    return tramel::Decimal::fromString(v.toString());
}

} // namespace tramel::dataset
