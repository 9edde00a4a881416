#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QList>
#include <QStringView>

// Sentence boundaries by the Unicode sentence rules (English, with the common abbreviations such
// as "Mr." not ending a sentence).
namespace SentenceBreaks {

// The sentences of `text` in order, covering it without gaps (each keeps its trailing spaces).
// Empty for an empty text.
QList<TextRange> ranges(QStringView text);

} // namespace SentenceBreaks
