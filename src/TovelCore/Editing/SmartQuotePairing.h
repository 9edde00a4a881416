#pragma once

#include "TovelCore/Editing/DelimiterPairing.h"

// Delimiter pairing where smart quotes are wanted. Pairing answers a typed double quote before
// the text view's quote substitution ever sees it, so left alone it would only ever write
// straight pairs; here the pair it makes opens and closes curly, a closing curly quote is stepped
// over as a straight one is, and Backspace takes an empty curly pair at once.
namespace SmartQuotePairing {

// `curly` is whether a quote typed at the selection would be curled (the switch is on and the
// spot allows it). Without it, the plain pairing answer.
std::optional<DelimiterPairing::Outcome> typed(const QString &typedText, const QString &text, TextRange selection, bool curly);
std::optional<EditorEdit> backspace(const QString &text, TextRange selection);

} // namespace SmartQuotePairing
