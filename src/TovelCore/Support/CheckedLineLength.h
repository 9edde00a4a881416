#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QString>

// The longest line the spelling and the writing aids read. A longer line is left unchecked: it is
// data rather than prose (a pasted log, an encoded picture), and reading it again after every key
// would hold the window for as long as the line is long.
namespace CheckedLineLength {

constexpr qsizetype limit = 10'000;

// What the window says, once, about a note that holds such a line.
inline QString notice()
{
    return QStringLiteral("Lines longer than 10,000 characters are not checked for spelling or by the writing aids.");
}

// Whether some line of `range` in `text` (lines end at any paragraph or line separator) is
// longer than the limit.
bool holdsLongLine(const QString &text, TextRange range);

// Whether `edited` lies within one line that was already longer than the limit without the
// edited characters: a key typed into such a line changes nothing the checks read. Reads at most
// the limit on either side of the edit, however long the line.
bool editedWithinLongLine(const QString &text, TextRange edited);

} // namespace CheckedLineLength
