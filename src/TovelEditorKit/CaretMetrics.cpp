/*
 * Measures how tall a caret should be from the fonts over a range of text, ignoring the line's own
 * spacing.
 */
#include "TovelEditorKit/CaretMetrics.h"

#include <algorithm>

namespace CaretMetrics {

std::optional<Line> line(TextRange range, const AttributedString &storage, const Font &fallback)
{
    const std::optional<TextRange> clipped = TextRange(0, storage.length()).intersection(range);
    if (!clipped || clipped->isEmpty())
        return std::nullopt;
    qreal ascender = 0;
    qreal descender = 0;
    storage.enumerateAttribute(TextAttribute::font, *clipped,
                               [&](const AttributeValue &value, TextRange, bool &) {
                                   const Font font = value.font().value_or(fallback);
                                   ascender = std::max(ascender, font.ascender());
                                   // Descenders are negative below the baseline, hence the
                                   // minimum. Fonts with 12/-3 and 10/-5 give an ascender of 12
                                   // and a height of 17.
                                   descender = std::min(descender, font.descender());
                               });
    const qreal height = ascender - descender;
    if (height <= 0)
        return std::nullopt;
    return Line{ascender, height};
}

} // namespace CaretMetrics
