#pragma once

#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QString>

// The characters of `range` that the text view draws: hidden Markdown marks lay out as glyphs
// that take no room and are left out.
inline QString shownText(TextView &view, TextRange range)
{
    LayoutManager *layout = view.layoutManager();
    layout->ensureLayoutForCharacterRange(range);
    QString shown;
    for (qsizetype at = range.location; at < range.end(); ++at) {
        if (!layout->isNullGlyph(layout->glyphIndexForCharacter(at)))
            shown.append(view.string().at(at));
    }
    return shown;
}
