#include "TovelCore/Support/TextEdit.h"

#include <algorithm>

TextEdit followedBy(TextEdit first, TextEdit second)
{
    const qsizetype start = std::min(first.position, second.position);
    // The end of the two, in the text between them; at or past the end of the first edit's new
    // units, so it maps back over the first edit and forward over the second by their lengths.
    const qsizetype middleEnd = std::max(first.position + first.added, second.position + second.removed);
    const qsizetype endBefore = middleEnd - first.added + first.removed;
    const qsizetype endAfter = middleEnd - second.removed + second.added;
    return {start, endBefore - start, endAfter - start};
}
