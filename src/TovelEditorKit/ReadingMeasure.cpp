/*
 * Derives the extra line spacing from a font's point size and its default line height.
 */
#include "TovelEditorKit/ReadingMeasure.h"

#include "TovelText/LayoutManager.h"

#include <algorithm>
#include <cmath>

namespace ReadingMeasure {

qreal lineSpacing(const Font &font, qreal ratio)
{
    // With ratio 1.6, a 10-point font whose natural height is 12 gets 16 - 12 = 4.
    const qreal spacing = std::round(font.pointSize() * ratio - naturalLineHeight(font));
    return std::max<qreal>(0, spacing);
}

qreal naturalLineHeight(const Font &font)
{
    return LayoutManager().defaultLineHeightForFont(font);
}

} // namespace ReadingMeasure
