/*
 * Lets DelimiterPairing decide what a typed quote or Backspace does and adapts the answer to curly
 * quotes. Stepping over a closing curly quote is settled before that call; a pair is curled after
 * it, by changing the returned replacement in place.
 */
#include "TovelCore/Editing/SmartQuotePairing.h"

namespace SmartQuotePairing {

namespace {

constexpr QChar leftDouble(0x201C);
constexpr QChar rightDouble(0x201D);

} // namespace

std::optional<DelimiterPairing::Outcome> typed(const QString &typedText, const QString &text, TextRange selection, bool curly)
{
    const bool quote = typedText == u"\"";
    if (curly && quote && selection.isEmpty() && DelimiterPairing::character(text, selection.location) == rightDouble)
        return DelimiterPairing::Outcome::makeMoveCaret(selection.location + 1);
    std::optional<DelimiterPairing::Outcome> outcome = DelimiterPairing::typed(typedText, text, selection);
    if (!curly || !quote || !outcome || outcome->kind != DelimiterPairing::Outcome::Kind::edit)
        return outcome;
    // Both the fresh pair and a wrapped selection start and end with the typed quote.
    QString &replacement = outcome->edit.replacement;
    // The size test matters because a lone quote would be both front and back, and would end up as
    // a closing mark.
    if (replacement.size() >= 2 && replacement.front() == u'"' && replacement.back() == u'"') {
        replacement.front() = leftDouble;
        replacement.back() = rightDouble;
    }
    return outcome;
}

std::optional<EditorEdit> backspace(const QString &text, TextRange selection)
{
    if (std::optional<EditorEdit> plain = DelimiterPairing::backspace(text, selection))
        return plain;
    const qsizetype p = selection.location;
    if (!selection.isEmpty() || DelimiterPairing::character(text, p - 1) != leftDouble
        || DelimiterPairing::character(text, p) != rightDouble)
        return std::nullopt;
    // With the caret at 3 between the two marks, units 2 and 3 go and the caret lands at 2.
    return EditorEdit{{p - 1, 2}, QString(), {p - 1, 0}};
}

} // namespace SmartQuotePairing
