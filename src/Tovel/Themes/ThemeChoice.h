#pragma once

#include <QString>

#include <optional>

// The theme the user picks for the application, with its raw value (the stored preference text),
// the name and description the chooser shows. Cases and raw values are the theme manager's.
enum class ThemeChoice { system, paper, white, black, custom };

namespace ThemeChoices {

QString rawValue(ThemeChoice theme);
std::optional<ThemeChoice> fromRawValue(const QString &raw);
// A raw value that names no theme counts as the system theme.
ThemeChoice chosen(const QString &raw);

QString name(ThemeChoice theme);
QString description(ThemeChoice theme);

} // namespace ThemeChoices
