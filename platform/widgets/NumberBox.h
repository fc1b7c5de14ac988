#pragma once
// The one pt-BR rule for numbers typed into boxes that are not bound to a
// field (a paid amount, a price typed in a panel), with the same refusal
// the bound boxes (DBEdit) give: "1.234,56", "250,00" and "250" are read;
// "250.00", "1.5" and "12,345" in a box of two decimals are refused, never
// guessed at. Nothing here falls back to a '.' decimal.

#include <QString>

#include <optional>

#include "platform/core/Decimal.h"

class QLineEdit;

namespace tramel::widgets {

// Why `text` is not a number of the box: empty when parseBrNumber(text,
// maxScale) reads it. maxScale as in parseBrNumber (0 integers only,
// negative any number of decimals).
QString brNumberRefusal(const QString &text, int maxScale);

// The box's number. A blank box gives `blank` (nullopt unless given). A
// text that is not a number of the box is refused: its message goes through
// the message seam, the focus returns to the box, the text stays as typed
// (selected, so that what is typed next replaces it), and nullopt is returned.
std::optional<Decimal> readNumberBox(QLineEdit *box, int maxScale, std::optional<Decimal> blank = std::nullopt);

} // namespace tramel::widgets
