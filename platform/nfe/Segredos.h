#pragma once
// Secrets (certificate, proxy and e-mail passwords) kept out of the
// settings file. They live in a per-user folder readable only by its
// owner: a file of AES-256-GCM sealed values and, beside it, the random key
// that seals them (never in the INI). Values are never logged.

#include <QString>

namespace tramel::nfe {

class CofreSegredos {
public:
    // `pasta` empty: the user's application data folder + "/segredos".
    explicit CofreSegredos(QString pasta = QString());

    const QString &pasta() const { return m_pasta; }

    // The stored value, or empty when absent or unreadable.
    QString ler(const QString &nome) const;
    // Stores (an empty value removes the entry); false with *erro when the
    // folder or files cannot be written.
    bool gravar(const QString &nome, const QString &valor, QString *erro = nullptr);

private:
    QString m_pasta;
};

} // namespace tramel::nfe
