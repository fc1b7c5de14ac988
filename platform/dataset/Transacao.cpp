/*
 * Keeps one live server transaction per connection name in a static map. The first guard on a
 * connection starts it and owns it; later guards only join, counting in guardas. A joined guard
 * that rolls back, or leaves without commit, dooms the entry, so the owner's commit then rolls
 * back and fails. The owner's commit or rollback ends the transaction and removes the entry.
 */
#include "platform/dataset/Transacao.h"

#include "platform/dataset/FbClient.h"

#include <QHash>

#include <memory>

namespace tramel::dataset {

namespace {

struct Ativa
{
    std::shared_ptr<fb::Transaction> tr;
    int guardas = 0;
    bool condenada = false; // a joined guard left without committing
};

// Everything runs on the user-interface thread: a plain map is enough.
QHash<QString, Ativa> &ativas()
{
    static QHash<QString, Ativa> m;
    return m;
}

} // namespace

// An entry whose transaction is no longer active is not joined; insert then replaces it.
Transacao::Transacao(const QString &connectionName) : m_conexao(connectionName)
{
    auto &m = ativas();
    auto it = m.find(m_conexao);
    if (it != m.end() && it->tr && it->tr->active()) {
        ++it->guardas;
        m_iniciada = true;
        return;
    }
    fb::Error e;
    unsigned int db = 0;
    if (!fb::attachment(m_conexao, &db, &e)) {
        m_erro = e.message;
        return;
    }
    auto tr = std::make_shared<fb::Transaction>(db);
    if (!tr->start(false, &e)) {
        m_erro = e.message;
        return;
    }
    Ativa a;
    a.tr = std::move(tr);
    a.guardas = 1;
    m.insert(m_conexao, std::move(a));
    m_iniciada = true;
    m_dono = true;
}

Transacao::~Transacao()
{
    if (m_iniciada && !m_terminada) rollback();
}

bool Transacao::commit()
{
    if (!m_iniciada || m_terminada) return false;
    // Marked finished first, so a second commit, a rollback or the destructor then does nothing.
    m_terminada = true;
    auto &m = ativas();
    auto it = m.find(m_conexao);
    if (it == m.end()) return false;
    // A joined guard commits nothing; it fails only when another joined guard already doomed the
    // transaction.
    if (!m_dono) {
        --it->guardas;
        return !it->condenada;
    }
    bool ok = false;
    if (it->condenada) {
        it->tr->rollback();
        m_erro = QStringLiteral("A gravação foi desfeita.");
    } else {
        fb::Error e;
        ok = it->tr->commit(&e);
        if (!ok) m_erro = e.message;
    }
    // Removed whatever the outcome, so the next guard starts a new transaction.
    m.erase(it);
    return ok;
}

void Transacao::rollback()
{
    if (!m_iniciada || m_terminada) return;
    m_terminada = true;
    auto &m = ativas();
    auto it = m.find(m_conexao);
    if (it == m.end()) return;
    if (!m_dono) {
        --it->guardas;
        it->condenada = true;
        return;
    }
    it->tr->rollback();
    m.erase(it);
}

fb::Transaction *Transacao::ativa(const QString &connectionName)
{
    // Read without detaching: services on other threads (tests of several
    // seats) only look here.
    const auto &m = ativas();
    const auto it = m.constFind(connectionName);
    return it != m.constEnd() && it->tr && it->tr->active() ? it->tr.get() : nullptr;
}

bool Transacao::conflito(const QString &message)
{
    return message.contains(QStringLiteral("lock conflict"), Qt::CaseInsensitive)
           || message.contains(QStringLiteral("update conflicts"), Qt::CaseInsensitive)
           || message.contains(QStringLiteral("deadlock"), Qt::CaseInsensitive);
}

} // namespace tramel::dataset
