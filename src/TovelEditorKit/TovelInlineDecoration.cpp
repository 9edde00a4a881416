/*
 * Turns a glyph run's edges and font metrics into a padded rectangle.
 */
#include "TovelEditorKit/TovelInlineDecoration.h"

namespace TovelInlineDecoration {

std::optional<QRectF> box(qreal glyphMinX, qreal glyphMaxX, qreal baselineY, qreal ascender, qreal descender)
{
    // Written as a negation so that a NaN width is refused too.
    if (!(glyphMaxX - glyphMinX > 0))
        return std::nullopt;
    // The descender is negative, so subtracting it adds height: 12 and −3 give 15, plus 2 of
    // padding.
    return QRectF(glyphMinX - horizontalPadding, baselineY - ascender - verticalPadding,
                  (glyphMaxX - glyphMinX) + 2 * horizontalPadding, (ascender - descender) + 2 * verticalPadding);
}

} // namespace TovelInlineDecoration
