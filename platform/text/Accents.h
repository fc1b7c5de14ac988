#pragma once
// Accent folding for names typed or returned by the web lookups, and the
// comparison used to match municipality names.

#include <QString>
#include <QStringView>

namespace tramel::text {

// Removes the diacritics of Latin letters and keeps every other character:
// "São José D'Ávila" -> "Sao Jose D'Avila", "Ç" -> "C". Case is kept.
// Letters without a decomposition (ß, Æ, Ø...) and signs (º, ª) stay as they are.
QString removeAcentos(QStringView text);

// Key for comparing names: accents removed, upper case, typographic
// apostrophes (’ ‘ ´ `) made plain ('), blanks trimmed and runs of blanks
// collapsed to one space. "Dias d’Ávila " -> "DIAS D'AVILA".
QString chaveNome(QStringView text);

// True when two names are the same ignoring case, accents, apostrophe
// style and extra blanks: mesmoNome("São Paulo", "SAO  PAULO") is true.
bool mesmoNome(QStringView a, QStringView b);

} // namespace tramel::text
