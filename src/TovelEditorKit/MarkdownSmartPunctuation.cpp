/*
 * Decides whether typographic quotes and dashes may replace typed ones, and passes the answer to a
 * text view's two substitution switches. The stored preference supplies the overall permission,
 * and the text around the caret can only narrow it for a single keystroke.
 */
#include "TovelEditorKit/MarkdownSmartPunctuation.h"

#include "TovelCore/Editing/SmartPunctuation.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelText/TextView.h"

namespace MarkdownSmartPunctuation {

bool enabled(const QString &key, const Preferences &defaults)
{
    return defaults.boolValue(key).value_or(defaultEnabled);
}

void apply(bool enabled, TextView &textView)
{
    textView.setAutomaticQuoteSubstitutionEnabled(enabled);
    textView.setAutomaticDashSubstitutionEnabled(enabled);
}

void prepare(TextView &textView, const QString &typing, qsizetype location, bool enabled)
{
    // Other typing leaves before the text is fetched, so the switches keep what the last trigger
    // set.
    if (!SmartPunctuation::isTrigger(typing))
        return;
    const QString text = textView.string();
    const bool quotes = enabled && SmartPunctuation::allowsSubstitution(text, location);
    // Dashes are judged one character back: location 5 asks about 4, and location 0 stays at 0.
    const bool dashes = enabled && SmartPunctuation::allowsDash(text, location > 0 ? location - 1 : 0);
    // Only real changes: the text view's switches are settings, not per-keystroke state.
    if (textView.automaticQuoteSubstitutionEnabled() != quotes)
        textView.setAutomaticQuoteSubstitutionEnabled(quotes);
    if (textView.automaticDashSubstitutionEnabled() != dashes)
        textView.setAutomaticDashSubstitutionEnabled(dashes);
}

} // namespace MarkdownSmartPunctuation
