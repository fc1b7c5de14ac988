#include "platform/dataset/Chaves.h"

#include "platform/dataset/FbClient.h"
#include "platform/dataset/Transacao.h"

#include <QRegularExpression>

namespace tramel::dataset {

namespace {

constexpr int kMaxIdentificador = 31; // Firebird 3
// Rows that keep appearing above the generator (another program still
// taking MAX+1) are chased a few times before giving up.
constexpr int kTentativas = 8;

bool identificador(const QString &nome)
{
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z0-9_]*$"));
    return nome.size() <= kMaxIdentificador && re.match(nome).hasMatch();
}

// The first column of the single row of a select (null when it is NULL).
bool escalar(fb::Transaction &tr, const QString &sql, const QList<QVariant> &valores, QVariant *out, fb::Error *e)
{
    fb::Statement st(tr);
    if (!st.prepare(sql, e) || !st.execute(valores, e))
        return false;
    QVector<QVariant> linha;
    const int r = st.fetch(linha, e);
    if (r < 0)
        return false;
    *out = r == 1 && !linha.isEmpty() ? linha.first() : QVariant();
    return true;
}

} // namespace

QString geradorDaTabela(const QString &tabela)
{
    if (!identificador(tabela))
        return {};
    const QString nome = QStringLiteral("GEN_") + (tabela.startsWith(QLatin1String("TB_")) ? tabela.mid(3) : tabela);
    return identificador(nome) ? nome : QString();
}

qint64 novaChave(fb::Transaction &tr, const QString &tabela, const QString &coluna, QString *erro)
{
    auto falha = [&](const QString &texto) -> qint64 {
        if (erro)
            *erro = texto;
        return 0;
    };
    const QString gerador = geradorDaTabela(tabela);
    if (gerador.isEmpty() || !identificador(coluna))
        return falha(QStringLiteral("Nome de tabela ou coluna inválido: %1.%2").arg(tabela, coluna));

    fb::Error e;
    const QString proximo = QStringLiteral("SELECT GEN_ID(%1, 1) FROM RDB$DATABASE").arg(gerador);
    // The key index answers this without reading the table.
    const QString acima = QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %1 >= ?").arg(coluna, tabela);
    const QString salta = QStringLiteral("SELECT GEN_ID(%1, CAST(? AS BIGINT)) FROM RDB$DATABASE").arg(gerador);
    for (int tentativa = 0; tentativa < kTentativas; ++tentativa) {
        QVariant v, maior, ignorado;
        if (!escalar(tr, proximo, {}, &v, &e) || !escalar(tr, acima, {v}, &maior, &e))
            return falha(e.message);
        if (maior.isNull())
            return v.toLongLong();
        // Rows at or above the value drawn: the generator is moved past the
        // highest of them by an increment, which no other seat can split.
        if (!escalar(tr, salta, {maior.toLongLong() - v.toLongLong()}, &ignorado, &e))
            return falha(e.message);
    }
    return falha(QStringLiteral("Não foi possível obter uma nova chave para %1.").arg(tabela));
}

qint64 novaChave(const QString &connectionName, const QString &tabela, const QString &coluna, QString *erro)
{
    if (fb::Transaction *ambiente = Transacao::ativa(connectionName))
        return novaChave(*ambiente, tabela, coluna, erro);
    fb::Error e;
    unsigned int db = 0;
    if (!fb::attachment(connectionName, &db, &e)) {
        if (erro)
            *erro = e.message;
        return 0;
    }
    fb::Transaction propria(db);
    if (!propria.start(false, &e)) {
        if (erro)
            *erro = e.message;
        return 0;
    }
    const qint64 chave = novaChave(propria, tabela, coluna, erro);
    if (chave > 0 && !propria.commit(&e)) {
        if (erro)
            *erro = e.message;
        return 0;
    }
    return chave;
}

} // namespace tramel::dataset
