/*
 * Keeps named text secrets in a folder as a JSON object of name/value strings, sealed with
 * AES-256-GCM under a random 32-byte key that sits in its own owner-only file beside the data. ler
 * opens the data file with that key and returns one value. It returns an empty string when the key
 * is missing or not 32 bytes, or when the seal fails to open. gravar creates the folder and, when
 * no 32-byte key exists, a fresh key. It then rewrites the whole object with the value added,
 * replaced or removed, sealed again under a new random IV.
 */
#include "platform/nfe/Segredos.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace tramel::nfe {

namespace {

const char *const kArquivoChave = "segredos.chave";
const char *const kArquivoDados = "segredos.dat";
constexpr QFileDevice::Permissions kDono = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// QSaveFile writes to a temporary file and only replaces the target on commit, so a failed write
// leaves the old file as it was. Permissions are set on the temporary file before any data and
// again on the final path after commit.
bool gravarPrivado(const QString &path, const QByteArray &bytes, QString *erro)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (erro) *erro = f.errorString();
        return false;
    }
    f.setPermissions(kDono);
    f.write(bytes);
    if (!f.commit()) {
        if (erro) *erro = f.errorString();
        return false;
    }
    QFile::setPermissions(path, kDono);
    return true;
}

// A missing or unreadable file yields empty bytes. Callers then see no key (size check) or a seal
// too short to open.
QByteArray lerArquivo(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// key (32 bytes) -> iv(12) | tag(16) | ciphertext
QByteArray selar(const QByteArray &chave, const QByteArray &texto)
{
    // A fresh random 12-byte IV is drawn for every seal. Any OpenSSL failure returns empty bytes,
    // which gravar reports as an error.
    QByteArray iv(12, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(iv.data()), 12);
    QByteArray saida(texto.size() + 16, '\0');
    QByteArray tag(16, '\0');
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    bool ok = EVP_EncryptInit_ex(c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                                 reinterpret_cast<const unsigned char *>(iv.constData())) == 1
              && EVP_EncryptUpdate(c, reinterpret_cast<unsigned char *>(saida.data()), &n,
                                   reinterpret_cast<const unsigned char *>(texto.constData()), int(texto.size())) == 1
              && EVP_EncryptFinal_ex(c, reinterpret_cast<unsigned char *>(saida.data()) + n, &m) == 1
              && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_GET_TAG, 16, tag.data()) == 1;
    EVP_CIPHER_CTX_free(c);
    if (!ok) return QByteArray();
    // GCM adds no padding, so n + m equals the plaintext size. For example, 40 bytes of JSON seal
    // to 12 + 16 + 40 = 68 bytes.
    saida.resize(n + m);
    return iv + tag + saida;
}

bool abrir(const QByteArray &chave, const QByteArray &selado, QByteArray *texto)
{
    // 28 is the IV plus the tag. Anything shorter, including an empty or missing data file, cannot
    // be opened.
    if (selado.size() < 28) return false;
    const QByteArray iv = selado.left(12), tag = selado.mid(12, 16), cifra = selado.mid(28);
    QByteArray saida(cifra.size() + 16, '\0');
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    int n = 0, m = 0;
    bool ok = EVP_DecryptInit_ex(c, EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char *>(chave.constData()),
                                 reinterpret_cast<const unsigned char *>(iv.constData())) == 1
              && EVP_DecryptUpdate(c, reinterpret_cast<unsigned char *>(saida.data()), &n,
                                   reinterpret_cast<const unsigned char *>(cifra.constData()), int(cifra.size())) == 1
              && EVP_CIPHER_CTX_ctrl(c, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char *>(tag.constData())) == 1
              && EVP_DecryptFinal_ex(c, reinterpret_cast<unsigned char *>(saida.data()) + n, &m) == 1;
    // The tag is set before the final step, which checks it. With a wrong key or any changed byte
    // that step fails, and no text is returned.
    EVP_CIPHER_CTX_free(c);
    if (!ok) return false;
    saida.resize(n + m);
    *texto = saida;
    return true;
}

} // namespace

// An empty folder selects a "segredos" subfolder of the application's writable data location.
CofreSegredos::CofreSegredos(QString pasta)
    : m_pasta(pasta.isEmpty()
                  ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/segredos")
                  : std::move(pasta))
{
}

QString CofreSegredos::ler(const QString &nome) const
{
    const QDir d(m_pasta);
    const QByteArray chave = lerArquivo(d.filePath(QLatin1String(kArquivoChave)));
    if (chave.size() != 32)
        return QString();
    QByteArray texto;
    if (!abrir(chave, lerArquivo(d.filePath(QLatin1String(kArquivoDados))), &texto))
        return QString();
    // Text that does not parse as a JSON object gives an empty object. Both that case and an
    // absent name yield an empty string.
    const QJsonObject o = QJsonDocument::fromJson(texto).object();
    return o.value(nome).toString();
}

bool CofreSegredos::gravar(const QString &nome, const QString &valor, QString *erro)
{
    QDir d(m_pasta);
    if (!d.exists() && !QDir().mkpath(m_pasta)) {
        if (erro) *erro = QStringLiteral("Não foi possível criar a pasta \"%1\".").arg(m_pasta);
        return false;
    }
    // Execute permission on the folder is what lets the owner reach the files inside it.
    QFile::setPermissions(m_pasta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString pathChave = d.filePath(QLatin1String(kArquivoChave));
    QByteArray chave = lerArquivo(pathChave);
    QJsonObject o;
    // A key of any size other than 32 is treated as absent. A new key is written, and the data
    // file is then overwritten by a seal under that new key.
    if (chave.size() == 32) {
        QByteArray texto;
        if (abrir(chave, lerArquivo(d.filePath(QLatin1String(kArquivoDados))), &texto))
            o = QJsonDocument::fromJson(texto).object();
    } else {
        chave = QByteArray(32, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char *>(chave.data()), 32) != 1
            || !gravarPrivado(pathChave, chave, erro))
            return false;
    }
    // An empty value deletes the name, which ler then reports as an empty string, just as it does
    // for an absent name.
    if (valor.isEmpty())
        o.remove(nome);
    else
        o.insert(nome, valor);
    const QByteArray selado = selar(chave, QJsonDocument(o).toJson(QJsonDocument::Compact));
    if (selado.isEmpty()) {
        if (erro) *erro = QStringLiteral("Falha ao cifrar os segredos.");
        return false;
    }
    return gravarPrivado(d.filePath(QLatin1String(kArquivoDados)), selado, erro);
}

} // namespace tramel::nfe
