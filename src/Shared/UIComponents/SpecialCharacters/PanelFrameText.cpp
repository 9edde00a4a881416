/*
 * Converts a window frame to text and back. parse() accepts what text() writes, and also extra
 * spaces and decimal fractions.
 */
#include "Shared/UIComponents/SpecialCharacters/PanelFrameText.h"

#include <QRegularExpression>
#include <cmath>

namespace PanelFrameText {

QString text(const QRect &frame)
{
    return QStringLiteral("{{%1, %2}, {%3, %4}}").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
}

std::optional<QRect> parse(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral(
        R"(^\s*\{\s*\{\s*(-?\d+(?:\.\d+)?)\s*,\s*(-?\d+(?:\.\d+)?)\s*\}\s*,\s*\{\s*(\d+(?:\.\d+)?)\s*,\s*(\d+(?:\.\d+)?)\s*\}\s*\}\s*$)"));
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Halves round away from zero: "10.5" gives 11 and "-10.5" gives -11.
    auto number = [&](int i) { return int(std::lround(match.captured(i).toDouble())); };
    const QRect frame(number(1), number(2), number(3), number(4));
    // Tested after rounding, so a width of "0.4" becomes 0 and is refused.
    if (frame.width() <= 0 || frame.height() <= 0)
        return std::nullopt;
    return frame;
}

} // namespace PanelFrameText
