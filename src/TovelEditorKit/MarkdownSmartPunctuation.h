#pragma once

#include <QString>

class Preferences;
class TextView;

// The user's smart-punctuation switch and, before each typed character, the text view's quote
// and dash substitution turned on or off for that keystroke, so that typographic quotes and
// dashes appear only where Markdown allows them (never in code, links, wiki links, frontmatter or
// table rows).
namespace MarkdownSmartPunctuation {

inline const QString tovelDefaultsKey = QStringLiteral("TovelSmartPunctuation");
inline constexpr bool defaultEnabled = true;

// The Boolean stored under the key; anything else, or nothing, counts as the default.
bool enabled(const QString &key, const Preferences &defaults);
// Sets both substitutions.
void apply(bool enabled, TextView &textView);
// Called just before `typing` is inserted at `location`: sets each substitution to whether it is
// allowed there (both off when the switch is off). Non-trigger typing changes nothing.
void prepare(TextView &textView, const QString &typing, qsizetype location, bool enabled);

} // namespace MarkdownSmartPunctuation
