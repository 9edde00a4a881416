#include "TovelCore/Support/CheckedLineLength.h"

#include "TovelCore/Support/TextLines.h"

bool CheckedLineLength::holdsLongLine(const QString &text, TextRange range)
{
    const TextRange within = range.clamped(text.size());
    if (within.length <= limit)
        return false;
    qsizetype lineStart = within.location;
    for (qsizetype at = within.location; at < within.end(); ++at) {
        if (TextLines::isLineSeparator(text[at])) {
            if (at - lineStart > limit)
                return true;
            lineStart = at + 1;
        }
    }
    return within.end() - lineStart > limit;
}
