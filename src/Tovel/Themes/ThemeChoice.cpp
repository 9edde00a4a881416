/*
 * Answers each question about a theme from one constant table, which holds its raw value, name and
 * description. Lookups by theme index the table directly, while a raw value is searched for row by
 * row. Names and descriptions are stored as source text and translated at each call, so they
 * follow the translator installed at that moment.
 */
#include "Tovel/Themes/ThemeChoice.h"

#include <QCoreApplication>

namespace {

struct Entry {
    ThemeChoice theme;
    const char *raw;
    const char *name;
    const char *description;
};

// Shown verbatim. The system theme's description says what it does on this desktop: no window is
// translucent here, it follows the desktop's light or dark setting.
constexpr Entry entries[] = {
    {ThemeChoice::system, "system", QT_TRANSLATE_NOOP("ThemeChoice", "Default"),
     QT_TRANSLATE_NOOP("ThemeChoice", "Follows your desktop's light or dark setting")},
    {ThemeChoice::paper, "paper", QT_TRANSLATE_NOOP("ThemeChoice", "Paper"),
     QT_TRANSLATE_NOOP("ThemeChoice", "Warm off-white, ink-brown accents")},
    {ThemeChoice::white, "white", QT_TRANSLATE_NOOP("ThemeChoice", "True White"),
     QT_TRANSLATE_NOOP("ThemeChoice", "Opaque, nothing shows through")},
    {ThemeChoice::black, "black", QT_TRANSLATE_NOOP("ThemeChoice", "True Black"),
     QT_TRANSLATE_NOOP("ThemeChoice", "Pure black, for OLED displays")},
    {ThemeChoice::custom, "custom", QT_TRANSLATE_NOOP("ThemeChoice", "Custom"),
     QT_TRANSLATE_NOOP("ThemeChoice", "Your own palette, edited in Settings")},
};

const Entry &entry(ThemeChoice theme)
{
    // The enum value is the row number, so the rows have to stand in the order of the enum's
    // cases; a new case needs its row at the same place.
    return entries[static_cast<int>(theme)];
}

} // namespace

namespace ThemeChoices {

QString rawValue(ThemeChoice theme)
{
    return QString::fromLatin1(entry(theme).raw);
}

std::optional<ThemeChoice> fromRawValue(const QString &raw)
{
    // The comparison is exact, so "Paper" does not match "paper".
    for (const Entry &candidate : entries)
        if (raw == QLatin1String(candidate.raw))
            return candidate.theme;
    return std::nullopt;
}

ThemeChoice chosen(const QString &raw)
{
    return fromRawValue(raw).value_or(ThemeChoice::system);
}

QString name(ThemeChoice theme)
{
    return QCoreApplication::translate("ThemeChoice", entry(theme).name);
}

QString description(ThemeChoice theme)
{
    return QCoreApplication::translate("ThemeChoice", entry(theme).description);
}

} // namespace ThemeChoices
