/*
 * Folds names for comparison. removeAcentos strips combining marks from Latin letters through
 * decomposition, chaveNome builds an upper-case key with normalised blanks on top of it, and
 * mesmoNome compares two such keys.
 */
#include "platform/text/Accents.h"

namespace tramel::text {

QString removeAcentos(QStringView text)
{
    // Pure ASCII text has no marks, so it is returned without normalising.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) { ascii = false; break; }
    if (ascii)
        return text.toString();

    // Decompose, drop the combining marks that follow a base letter, and
    // compose again whatever is left (non-Latin text keeps its form).
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        // A mark is kept when it starts the text or follows a character at or above U+0250, so
        // marks on other scripts survive.
        if (c.category() == QChar::Mark_NonSpacing && !out.isEmpty()
            && out.back().unicode() < 0x250) // only marks on Latin letters
            continue;
        out.append(c);
    }
    return out.normalized(QString::NormalizationForm_C);
}

QString chaveNome(QStringView text)
{
    const QString folded = removeAcentos(text).toUpper();
    QString out;
    out.reserve(folded.size());
    bool pendingSpace = false;
    for (QChar c : folded) {
        if (c.isSpace()) {
            // Blanks only set a flag, and only once output exists. Leading blanks vanish, a run
            // becomes one space written before the next character, and trailing blanks are never
            // written.
            pendingSpace = !out.isEmpty();
            continue;
        }
        switch (c.unicode()) {
        case 0x2019: case 0x2018: case 0x00B4: case 0x0060: case 0x02BC:
            c = QLatin1Char('\'');
            break;
        default:
            break;
        }
        if (pendingSpace) {
            out.append(QLatin1Char(' '));
            pendingSpace = false;
        }
        out.append(c);
    }
    return out;
}

bool mesmoNome(QStringView a, QStringView b)
{
    return chaveNome(a) == chaveNome(b);
}

} // namespace tramel::text
