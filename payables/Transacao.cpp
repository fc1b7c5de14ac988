/*
 * Runs payables statements straight on a Firebird attachment of the named connection. The free
 * linhas opens, uses and commits its own transaction on each call. Transacao keeps one started
 * transaction in its Impl across calls until commit, rollback or destruction. Both go through
 * roda, which prepares and executes one statement and, when asked, drains its rows.
 */
#include "payables/Transacao.h"

#include "platform/dataset/FbClient.h"

namespace tramel::payables {

namespace fb = tramel::dataset::fb;

namespace {

// The row loop stops at the first fetch result other than 1. A negative result is a failure even
// after rows were appended, and the list then keeps those partial rows.
bool roda(fb::Transaction &tr, const QString &sql, const QVariantList &valores, QList<Linha> *resultado,
          qint64 *afetadas, QString *erro)
{
    fb::Error e;
    fb::Statement st(tr);
    if (!st.prepare(sql, &e) || !st.execute(valores, &e)) {
        if (erro)
            *erro = e.message;
        return false;
    }
    if (resultado) {
        resultado->clear();
        Linha l;
        int r;
        while ((r = st.fetch(l, &e)) == 1)
            resultado->append(l);
        if (r < 0) {
            if (erro)
                *erro = e.message;
            return false;
        }
    }
    if (afetadas)
        *afetadas = st.rowsAffected();
    return true;
}

} // namespace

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
            QString *erro)
{
    fb::Error e;
    unsigned int db = 0;
    if (!fb::attachment(conexao, &db, &e)) {
        if (erro)
            *erro = e.message;
        return false;
    }
    fb::Transaction tr(db);
    if (!tr.start(true, &e)) {
        if (erro)
            *erro = e.message;
        return false;
    }
    // On failure this returns without committing, and tr is destroyed when it leaves scope.
    if (!roda(tr, sql, valores, resultado, nullptr, erro))
        return false;
    return tr.commit(&e);
}

struct Transacao::Impl {
    std::unique_ptr<fb::Transaction> tr;
};

Transacao::Transacao(const QString &conexao) : d(std::make_unique<Impl>())
{
    fb::Error e;
    unsigned int db = 0;
    if (!fb::attachment(conexao, &db, &e)) {
        m_erro = e.message;
        return;
    }
    d->tr = std::make_unique<fb::Transaction>(db);
    // A failed start drops the transaction, so ativa() is false and every later call returns
    // false.
    if (!d->tr->start(false, &e)) {
        m_erro = e.message;
        d->tr.reset();
    }
}

Transacao::~Transacao() = default; // fb::Transaction rolls back when still active

bool Transacao::ativa() const { return d->tr && d->tr->active(); }

// When not active, this returns false without touching m_erro, so erro() still shows the start
// failure.
bool Transacao::linhas(const QString &sql, const QVariantList &valores, QList<Linha> *resultado)
{
    return ativa() && roda(*d->tr, sql, valores, resultado, nullptr, &m_erro);
}

bool Transacao::executa(const QString &sql, const QVariantList &valores, qint64 *afetadas)
{
    return ativa() && roda(*d->tr, sql, valores, nullptr, afetadas, &m_erro);
}

bool Transacao::commit()
{
    if (!ativa())
        return false;
    fb::Error e;
    if (!d->tr->commit(&e)) {
        m_erro = e.message;
        return false;
    }
    return true;
}

void Transacao::rollback()
{
    if (d->tr)
        d->tr->rollback();
}

} // namespace tramel::payables
