#pragma once
// Edit masks as the screens declare them, translated to Qt input masks.
//
// Notation (the one the field definitions and windows use):
//   "<picture>[;<keep literals 0|1>[;<blank char>]]"
//   picture: '0' required digit, '9' optional digit, '#' optional digit,
//            'L'/'l' letter (required/optional), 'A'/'a' letter or digit,
//            'C'/'c' any character, '>' upper case from here, '<' lower case,
//            '<>' case as typed, '\' takes the next character literally,
//            a leading '!' (blank trimming) is accepted and has no effect;
//            every other character is a literal ('/', '.', '-', '(', ':', ' ').
//   keep literals: "1" (and the default when absent) stores the literals with
//   the value ("12/03/2024", "123.456.789-09"); "0" stores only what was typed.
//   blank char: what an empty position shows; '_' by default.
// Examples: "##/##/####", "##.###.###/####-##", "###.###.###-##",
// "(##)####-####", "## #####-####", "!99/99/0000;1;_", "!90:00;1;_", "##:##:##".
//
// '#' becomes an optional digit (Qt would also allow '+'/'-' there, which no
// document or date of ours takes).
//
// Also here: the strict pt-BR number parser the numeric edit boxes use.

#include "platform/core/Decimal.h"

#include <QList>
#include <QString>

#include <optional>

namespace tramel::widgets {

class EditMask
{
public:
    EditMask() = default;
    explicit EditMask(const QString &original);

    bool isEmpty() const { return m_positions.isEmpty(); }
    QString original() const { return m_original; }
    // The Qt input mask ("99/99/9999;_" style, with its blank char).
    QString qtInputMask() const { return m_qt; }
    bool keepsLiterals() const { return m_keepLiterals; }
    QChar blank() const { return m_blank; }
    // Number of character positions of the masked text.
    int length() const { return int(m_positions.size()); }
    bool isLiteralAt(int pos) const { return m_positions.value(pos).literal; }

    // The field value for what a masked box shows (its displayText(), blanks
    // as blank()): literals kept or dropped as declared, blank positions as
    // spaces, trailing spaces removed. A box where nothing was typed (only
    // literals and blanks) gives an empty text.
    QString valueFromDisplay(const QString &displayText) const;

private:
    struct Position { bool literal = false; QChar ch; };
    QString m_original;
    QString m_qt;
    bool m_keepLiterals = true;
    QChar m_blank = u'_';
    QList<Position> m_positions;
};

// A number as typed in pt-BR: optional sign, digits with optional '.'
// thousands groups (which must be complete: "1.234", never "1.5"), optional
// ',' with decimals. maxScale limits the decimals (0: integers only,
// negative: any). Blanks around are ignored. nullopt when not a number.
std::optional<Decimal> parseBrNumber(const QString &text, int maxScale);

// What a numeric box says when it refuses a text that is not a number.
QString numeroInvalido(const QString &text);

} // namespace tramel::widgets
