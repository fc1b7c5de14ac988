#include "platform/widgets/NumberBox.h"

#include <QLineEdit>

#include "platform/ui/Messages.h"
#include "platform/widgets/EditMask.h"

namespace tramel::widgets {

QString brNumberRefusal(const QString &text, int maxScale)
{
    if (parseBrNumber(text, maxScale))
        return {};
    const QString t = text.trimmed();
    if (maxScale == 0)
        return QStringLiteral("\"%1\" não é um número inteiro válido.").arg(t);
    // A well-formed number with more decimals than the box holds is named
    // as such: it is never rounded to fit.
    if (maxScale > 0 && parseBrNumber(text, -1))
        return QStringLiteral("\"%1\" tem casas decimais demais: o campo aceita no máximo %2.").arg(t).arg(maxScale);
    return QStringLiteral("\"%1\" não é um número válido. Use vírgula para as casas decimais (ex.: 1.234,56).").arg(t);
}

std::optional<Decimal> readNumberBox(QLineEdit *box, int maxScale, std::optional<Decimal> blank)
{
    const QString text = box->text();
    if (text.trimmed().isEmpty() && blank)
        return blank;
    if (auto d = parseBrNumber(text, maxScale))
        return d;
    tramel::ui::showMessage(brNumberRefusal(text, maxScale));
    box->setFocus();
    box->selectAll(); // what is typed next replaces the refused text
    return std::nullopt;
}

} // namespace tramel::widgets
