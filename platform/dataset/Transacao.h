#pragma once
// A scoped transaction over one connection: while a Transacao lives, every
// read, apply and execute of the datasets on that connection runs inside it
// instead of committing on its own. It rolls back when it goes out of scope
// unless commit() was called, so a save that writes several tables is all
// or nothing:
//
//   tramel::dataset::Transacao t(TDM::connectionName());
//   if (!t.iniciada()) return false;            // t.erro() says why
//   ... cdsA->applyUpdates(0), cdsB->execute() ...
//   return t.commit();                          // or just return: rolled back
//
// Reads inside see the transaction's own uncommitted writes, so a check
// repeated inside it (a balance, a sum) sees what this save is about to
// commit. A failed apply inside it undoes its own statements only (a
// savepoint) and leaves the decision to the caller.
//
// After a rollback the datasets that applied inside keep the rows as
// written: re-read them.
//
// A second Transacao on the same connection while one lives joins it: its
// commit() does nothing, and going out of scope without commit() dooms the
// outer one (its commit() then rolls back and fails).

#include <QString>

namespace tramel::dataset {

namespace fb { class Transaction; }

class Transacao
{
public:
    explicit Transacao(const QString &connectionName);
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    // False when the transaction could not be started (erro() tells why).
    bool iniciada() const { return m_iniciada; }
    // Commits; false (and rolled back) when the server refused or a joined
    // guard left without committing.
    bool commit();
    void rollback();
    QString erro() const { return m_erro; }

    // The transaction every dataset operation on `connectionName` must use,
    // or nullptr when no guard is alive. For the dataset layer.
    static fb::Transaction *ativa(const QString &connectionName);

    // True when `message` is the server's lock or update conflict (another
    // seat holds the row): a caller may roll back and try once more.
    static bool conflito(const QString &message);

private:
    QString m_conexao;
    bool m_iniciada = false;
    bool m_dono = false;      // this guard started the transaction
    bool m_terminada = false; // committed or rolled back
    QString m_erro;
};

} // namespace tramel::dataset
