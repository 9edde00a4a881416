/*
 * Cuts a keyboard shortcut in closing parentheses off a help text to make a label; other text,
 * including parentheses without a modifier key, comes back unchanged.
 */
#include "Tovel/Themes/TovelControlAccessibility.h"

namespace TovelControlAccessibility {

QString label(const QString &help)
{
    if (!help.endsWith(u')'))
        return help;
    const qsizetype open = help.lastIndexOf(QStringLiteral(" ("));
    if (open < 0)
        return help;
    // "Bold (Ctrl+B)" has its " (" at 4 and 13 characters, so this reads the 6 from position 6,
    // "Ctrl+B", and the label becomes "Bold".
    const QStringView inside = QStringView(help).mid(open + 2, help.size() - open - 3);
    static const QChar modifierSymbols[] = {QChar(0x2318), QChar(0x2325), QChar(0x2303), QChar(0x21E7)};
    bool shortcut = false;
    for (QChar symbol : modifierSymbols)
        shortcut = shortcut || inside.contains(symbol);
    for (const char *modifier : {"Ctrl+", "Alt+", "Meta+"})
        shortcut = shortcut || inside.contains(QLatin1String(modifier));
    return shortcut ? help.left(open) : help;
}

} // namespace TovelControlAccessibility
