/*
 * Translates a declared mask into a Qt input mask in one pass over the picture, recording for each
 * masked character whether it is a literal. valueFromDisplay uses those positions to turn a box's
 * display text back into a field value. parseBrNumber puts limits on the count of decimals in
 * front of Decimal::fromBrString, and numeroInvalido builds the refusal text.
 */
#include "platform/widgets/EditMask.h"

namespace tramel::widgets {

namespace {
bool isQtMaskSpecial(QChar c)
{
    // These are the characters Qt reads as mask syntax, so a literal among them must be escaped
    // with a backslash.
    static const QString specials = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\;");
    return specials.contains(c);
}
} // namespace

EditMask::EditMask(const QString &original) : m_original(original)
{
    if (original.isEmpty()) return;
    // Sections: picture ; keep literals ; blank. A ';' escaped in the picture
    // is not expected in our masks.
    const QStringList parts = original.split(u';');
    QString picture = parts.value(0);
    // Any second section other than "0" after trimming keeps literals, including an empty one.
    if (parts.size() > 1) m_keepLiterals = parts.at(1).trimmed() != u"0";
    // Only the first character of the third section is used; an empty third section keeps '_'.
    if (parts.size() > 2 && !parts.at(2).isEmpty()) m_blank = parts.at(2).at(0);

    if (picture.startsWith(u'!')) picture.remove(0, 1);
    QString qt;
    for (int i = 0; i < picture.size(); ++i) {
        const QChar c = picture.at(i);
        auto input = [&](QChar q) {
            qt += q;
            m_positions.append({false, QChar()});
        };
        switch (c.unicode()) {
        // The digit classes swap: the declared required '0' is Qt's '9', and the optional '9' and
        // '#' are Qt's '0'.
        case '0': input(u'9'); break;
        case '9': input(u'0'); break;
        case '#': input(u'0'); break;
        case 'L': input(u'A'); break;
        case 'l': input(u'a'); break;
        case 'A': input(u'N'); break;
        case 'a': input(u'n'); break;
        case 'C': input(u'X'); break;
        case 'c': input(u'x'); break;
        case '>': qt += u'>'; break;
        case '<':
            // '<' directly followed by '>' means case as typed (Qt's '!'), and both characters are
            // consumed.
            if (i + 1 < picture.size() && picture.at(i + 1) == u'>') {
                qt += u'!';
                ++i;
            } else {
                qt += u'<';
            }
            break;
        default: {
            QChar lit = c;
            // A backslash takes the next character as a literal; a backslash at the very end
            // becomes the literal itself.
            if (c == u'\\' && i + 1 < picture.size()) lit = picture.at(++i);
            if (isQtMaskSpecial(lit)) qt += u'\\';
            qt += lit;
            m_positions.append({true, lit});
            break;
        }
        }
    }
    // A picture of only case markers yields no positions, so m_qt stays empty and the mask counts
    // as empty.
    if (m_positions.isEmpty()) return;
    // Example: "##/##/####" gives "00/00/0000;_", with literals at positions 2 and 5.
    m_qt = qt + u';' + m_blank;
}

QString EditMask::valueFromDisplay(const QString &displayText) const
{
    if (isEmpty()) return displayText;
    QString out;
    bool typed = false;
    for (int i = 0; i < m_positions.size(); ++i) {
        const Position &p = m_positions.at(i);
        // Positions past the end of the display text count as blank.
        const QChar c = i < displayText.size() ? displayText.at(i) : m_blank;
        if (p.literal) {
            if (m_keepLiterals) out += p.ch;
            continue;
        }
        if (c == m_blank || c.isSpace()) {
            out += u' ';
        } else {
            out += c;
            typed = true;
        }
    }
    // Example with "##/##/####": "12/03/____" gives "12/03/", because the blanks become spaces and
    // are then trimmed; with ";0" it gives "1203"; "__/__/____" gives an empty text.
    if (!typed) return QString();
    while (out.endsWith(u' ')) out.chop(1);
    return out;
}

std::optional<Decimal> parseBrNumber(const QString &text, int maxScale)
{
    // The dataset's own rule (Decimal::fromBrString), plus the limit on
    // decimals the box imposes while typing.
    const QString t = text.trimmed();
    const qsizetype comma = t.indexOf(u',');
    // Everything after the first comma counts: "1.234,567" has 3 decimals, so it is refused when
    // maxScale is 2.
    const qsizetype decimals = comma < 0 ? 0 : t.size() - comma - 1;
    if (comma >= 0 && maxScale == 0) return std::nullopt;
    if (maxScale > 0 && decimals > maxScale) return std::nullopt;
    // Even with a negative maxScale, more decimals than Decimal::MaxScale are refused.
    if (decimals > Decimal::MaxScale) return std::nullopt;
    bool ok = false;
    const Decimal d = Decimal::fromBrString(t, &ok);
    if (!ok) return std::nullopt;
    return d;
}

QString numeroInvalido(const QString &text)
{
    return QStringLiteral("\"%1\" não é um número válido. Use vírgula para as casas decimais (ex.: 1.234,56).")
        .arg(text.trimmed());
}

} // namespace tramel::widgets
