#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>

// Words as a writer counts them: runs of text between spaces that hold at least one letter or
// digit of some script. Markdown marks standing alone (a dash, a run of hashes, an emoji) and the
// number of a numbered-list item are not words; a run without spaces in any script is one word.
namespace WordCount {

// One linear pass over the text; no substrings, no tokenizer.
int count(const QString &text);
// The words of `range` (UTF-16); 0 when the range is empty, negative or reaches past the end.
int count(const QString &text, TextRange range);
// "1 word", "0 words", "1,234 words" (digits grouped in the user's locale).
QString label(int count);

} // namespace WordCount
