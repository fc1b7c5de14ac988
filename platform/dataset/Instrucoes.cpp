#include "platform/dataset/Instrucoes.h"

#include "platform/dataset/Chaves.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Consulta.h"
#include "platform/dataset/Transacao.h"

namespace tramel::dataset {

namespace {
// '?' placeholders become :P1, :P2 ... (the statements of the services hold
// no '?' inside quotes).
QString nomeados(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (const QChar ch : sql) {
        if (ch == u'?')
            out += QStringLiteral(":P%1").arg(++n);
        else
            out += ch;
    }
    return out;
}
} // namespace

Instrucoes::Instrucoes(const QString &connectionName)
    : m_conexao(connectionName), m_tr(std::make_unique<Transacao>(connectionName))
{
    if (!m_tr->iniciada())
        falha(m_tr->erro());
}

Instrucoes::Instrucoes(const QString &connectionName, SemGuarda) : m_conexao(connectionName) {}

std::unique_ptr<Instrucoes> Instrucoes::leitura(const QString &connectionName)
{
    return std::unique_ptr<Instrucoes>(new Instrucoes(connectionName, SemGuarda{}));
}

Instrucoes::~Instrucoes() = default;

bool Instrucoes::falha(const QString &texto)
{
    if (m_erro.isEmpty())
        m_erro = texto.isEmpty() ? QStringLiteral("erro no banco de dados") : texto;
    return false;
}

bool Instrucoes::colisao() const
{
    return Transacao::conflito(m_erro) || m_erro.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

bool Instrucoes::exec(const QString &sql, const QVariantList &valores, qint64 *linhas)
{
    if (!ok())
        return false;
    Consulta c(m_conexao);
    if (!c.executa(nomeados(sql), valores))
        return falha(c.erro());
    if (linhas)
        *linhas = c.linhasAfetadas();
    return true;
}

QList<QVector<QVariant>> Instrucoes::linhas(const QString &sql, const QVariantList &valores)
{
    QList<QVector<QVariant>> out;
    if (!ok())
        return out;
    Consulta c(m_conexao);
    if (!c.abre(nomeados(sql), valores)) {
        falha(c.erro());
        return out;
    }
    ClientDataSet *cds = c.dataSet();
    const int campos = cds->fieldCount();
    for (int r = 0; r < cds->recordCount(); ++r) {
        QVector<QVariant> linha(campos);
        for (int f = 0; f < campos; ++f)
            linha[f] = cds->rowValue(r, f);
        out << linha;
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
    if (!ok())
        return 0;
    QString erro;
    const qint64 chave = novaChave(m_conexao, tabela, coluna, &erro);
    if (chave <= 0)
        falha(erro);
    return chave;
}

bool Instrucoes::commit()
{
    if (!ok())
        return false;
    if (m_tr && !m_tr->commit())
        return falha(m_tr->erro());
    return true;
}

void Instrucoes::rollback()
{
    if (m_tr)
        m_tr->rollback();
}

Resultado emInstrucoes(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
                       const QString &mensagemFalha)
{
    for (int tentativa = 0; tentativa < 4; ++tentativa) {
        Instrucoes t(connectionName);
        Resultado r = t.ok() ? corpo(t) : Resultado::falha(mensagemFalha);
        if (t.ok() && r.ok && t.commit())
            return r;
        t.rollback();
        if (t.ok())
            return r; // a refusal: nothing written
        if (!t.colisao())
            return Resultado::falha(mensagemDeFalha({t.erro()}, mensagemFalha));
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
