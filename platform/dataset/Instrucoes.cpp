/*
 * Runs SQL statements with positional values on a named connection, each through a fresh dataset
 * built by Comando, keeping the first error so every later call fails at once. In NaTransacao mode
 * a Transacao guard, possibly a joined one, backs commit and rollback; in Avulsas mode commit only
 * reports ok(). emTransacao reruns a whole body after collisions, and decimalDe converts read
 * values to Decimal.
 */
#include "platform/dataset/Instrucoes.h"

#include <QObject>

#include <limits>

#include "platform/dataset/Chain.h"
#include "platform/dataset/Chaves.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Transacao.h"

namespace tramel::dataset {

// A '?' outside quotes becomes :P1, :P2 ... in order: "A = ? AND B = '?' AND C = ?" gives "A = :P1
// AND B = '?' AND C = :P2".
QString parametrosNomeados(const QString &sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    bool aspas = false;
    for (const QChar ch : sql) {
        if (ch == u'\'')
            aspas = !aspas;
        if (ch == u'?' && !aspas)
            out += QStringLiteral(":P%1").arg(++n);
        else
            out += ch;
    }
    return out;
}

namespace {

// One statement on a dataset of its own (the shared ad-hoc dataset is left
// alone), errors kept instead of shown.
class Comando
{
public:
    // Values go by position; a parameter with no value binds null and extra values are ignored.
    Comando(const QString &conexao, const QString &sql, const QVariantList &valores)
    {
        m_cds = makeChain(&m_dono, conexao, QStringLiteral("Instrucoes"), QString()).cds;
        m_cds->setShowErrors(false);
        m_cds->setCommandText(parametrosNomeados(sql));
        Params &ps = m_cds->params();
        for (int i = 0; i < ps.count(); ++i)
            ps.at(i).setValue(i < valores.size() ? valores.at(i) : QVariant());
    }
    ClientDataSet *operator->() const { return m_cds; }
    // rowValue takes a zero-based row while recNo() is one higher for the same row.
    Linha linhaAtual() const
    {
        Linha l(m_cds->fieldCount());
        for (int f = 0; f < l.size(); ++f)
            l[f] = m_cds->rowValue(m_cds->recNo() - 1, f);
        return l;
    }

private:
    QObject m_dono;
    ClientDataSet *m_cds = nullptr;
};

// Rows read at a time by cadaLinha.
constexpr int kPacote = 200;

} // namespace

Instrucoes::Instrucoes(const QString &connectionName, Modo modo) : m_conexao(connectionName)
{
    if (modo == Avulsas)
        return;
    m_tr = std::make_unique<Transacao>(connectionName);
    if (!m_tr->iniciada())
        falha(m_tr->erro());
}

Instrucoes::~Instrucoes() = default;

// Keeps only the first failure; an empty message still becomes text so ok() turns false.
bool Instrucoes::falha(const QString &texto)
{
    if (m_erro.isEmpty())
        m_erro = texto.isEmpty() ? QStringLiteral("erro no banco de dados") : texto;
    return false;
}

// A PRIMARY or UNIQUE KEY violation also counts, since two seats may have taken the same new key.
bool Instrucoes::colisao() const
{
    return Transacao::conflito(m_erro) || m_erro.contains(QStringLiteral("PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}

bool Instrucoes::exec(const QString &sql, const QVariantList &valores, qint64 *linhas)
{
    if (!ok())
        return false;
    Comando c(m_conexao, sql, valores);
    if (!c->execute())
        return falha(c->lastError());
    if (linhas)
        *linhas = c->rowsAffected();
    return true;
}

// On failure the list is empty just as for no rows; ok() tells the two apart.
QList<Linha> Instrucoes::linhas(const QString &sql, const QVariantList &valores)
{
    QList<Linha> out;
    if (!ok())
        return out;
    Comando c(m_conexao, sql, valores);
    c->setConsistentRead(m_consistente);
    if (!c->open()) {
        falha(c->lastError());
        return out;
    }
    const int campos = c->fieldCount();
    for (int r = 0; r < c->recordCount(); ++r) {
        Linha linha(campos);
        for (int f = 0; f < campos; ++f)
            linha[f] = c->rowValue(r, f);
        out << linha;
    }
    return out;
}

bool Instrucoes::linhas(const QString &sql, const QVariantList &valores, QList<Linha> *saida)
{
    *saida = linhas(sql, valores);
    return ok();
}

bool Instrucoes::cadaLinha(const QString &sql, const QVariantList &valores,
                           const std::function<bool(const Linha &)> &cada)
{
    if (!ok())
        return false;
    Comando c(m_conexao, sql, valores);
    c->setConsistentRead(m_consistente);
    c->setPacketRecords(kPacote);
    if (!c->open())
        return falha(c->lastError());
    for (; !c->eof() && !c->isEmpty(); c->next()) {
        if (!cada(c.linhaAtual()))
            return true;
    }
    // Checked after the loop so an error from fetching a later packet is not taken for the end of
    // the rows.
    if (!c->lastError().isEmpty())
        return falha(c->lastError());
    return true;
}

// No rows, no columns or a failure all give an invalid QVariant.
QVariant Instrucoes::valor(const QString &sql, const QVariantList &valores)
{
    const auto r = linhas(sql, valores);
    return r.isEmpty() || r.first().isEmpty() ? QVariant() : r.first().first();
}

// Text "abc" fails the sequence with "valor fora do limite: abc" and reads as zero.
Decimal Instrucoes::decimal(const QVariant &v, int escala)
{
    bool cabe = false;
    const Decimal d = decimalDe(v, escala, &cabe);
    if (!cabe)
        falha(QStringLiteral("valor fora do limite: %1").arg(v.toString()));
    return d;
}

// A key of zero or less is a failure but is still returned.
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

// Without a guard (Avulsas) the result is only ok().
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

// Up to four attempts, each with a new guard. A refusal without a database error is returned as it
// is; a database error outweighs the body's result, and only a collision earns another attempt,
// the fourth giving plain mensagemFalha.
Resultado emTransacao(const QString &connectionName, const std::function<Resultado(Instrucoes &)> &corpo,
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

// The target scale is clamped to MaxScale and a negative escala keeps the value's own;
// DecimalOverflow from a conversion or rescale counts as unreadable.
tramel::Decimal decimalDe(const QVariant &v, int escala, bool *ok)
{
    const int alvo = escala < 0 ? -1 : qMin(escala, int(tramel::Decimal::MaxScale));
    bool lido = true;
    tramel::Decimal d;
    try {
        if (!v.isValid() || v.isNull()) {
            d = tramel::Decimal(0, qMax(alvo, 0));
        } else if (v.metaType() == QMetaType::fromType<tramel::Decimal>()) {
            d = v.value<tramel::Decimal>();
        } else {
            switch (v.typeId()) {
            case QMetaType::Double:
            case QMetaType::Float:
                d = alvo < 0 ? tramel::Decimal::fromDoubleExact(v.toDouble(), &lido)
                             : tramel::Decimal::fromDouble(v.toDouble(), alvo, &lido);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::LongLong:
                d = tramel::Decimal::fromInt(v.toLongLong());
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                d = tramel::Decimal::fromInt(v.toLongLong(&lido));
                // Refuses values above the qint64 maximum whatever toLongLong reported: 2^63
                // fails, 2^63 - 1 passes.
                lido = lido && v.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
                break;
            case QMetaType::QString:
            case QMetaType::QByteArray:
                d = tramel::Decimal::fromString(v.toString(), &lido);
                break;
            default:
                lido = false;
            }
        }
        if (lido && alvo >= 0)
            d = d.rescaled(alvo);
    } catch (const tramel::DecimalOverflow &) {
        lido = false;
    }
    if (!lido) {
        if (!ok)
            throw tramel::DecimalOverflow();
        d = tramel::Decimal(0, qMax(alvo, 0));
    }
    if (ok)
        *ok = lido;
    return d;
}

} // namespace tramel::dataset
