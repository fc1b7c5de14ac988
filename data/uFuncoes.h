#pragma once
// Shared routines.

#include <QString>

// Shifts every character's 16-bit code up by `shift` (wrapping at 65536).
QString EncryptMsg(const QString &text, int shift);
// The inverse of EncryptMsg.
QString DecryptMsg(const QString &text, int shift);
// The decimal text of value + 10^digits without its first character:
// Zeros(42, 7) = "0000042".
QString Zeros(qint64 value, int digits);

namespace tramel::senha {
// A salted slow hash of a password (PBKDF2-HMAC-SHA256), as stored in
// TB_USUARIO.SENHA: "PBKDF2$<iterations>$<salt>$<hash>" (base64).
QString gera(const QString &senha);
// True when `senha` is the password `armazenada` was made from. The
// comparison is exact (case matters) and takes constant time.
bool confere(const QString &senha, const QString &armazenada);
} // namespace tramel::senha
