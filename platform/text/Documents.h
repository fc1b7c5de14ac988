#pragma once
// CPF and CNPJ check digits (the revenue service's public modulo-11 rules).
//
// Both checks accept the number bare ("11144477735") or masked
// ("111.444.777-35", "11.222.333/0001-81"), including the blanks ('_' or
// ' ') of a partly typed mask. They answer false for:
//   - an empty or blank mask (no digit at all: callers show their own
//     "no number" message first, see temDigitos());
//   - a partial number or one with too many digits;
//   - any other character (letters, '+', ...);
//   - the same digit repeated (111.111.111-11 and so on), which passes the
//     arithmetic but is not a real number.
// The all-zeros number (000.000.000-00, 00.000.000/0000-00) is accepted:
// it is how the operator records "no document".

#include <QString>
#include <QStringView>

namespace tramel::text {

// The decimal digits of the text, in order ("12.345-6" -> "123456").
QString onlyDigits(QStringView text);

// True when the text holds at least one digit.
bool temDigitos(QStringView text);

bool cpfValido(QStringView cpf);
bool cnpjValido(QStringView cnpj);

// Masks applied to bare digits: "###.###.###-##" and "##.###.###/####-##".
// Text that is not exactly 11 / 14 digits (after onlyDigits) is returned unchanged.
QString formatCpf(QStringView cpf);
QString formatCnpj(QStringView cnpj);

} // namespace tramel::text
