#pragma once

#include "TovelText/Font.h"

// Line heights for reading: lines a fixed ratio of the point size tall, whatever the font's own
// line height.
namespace ReadingMeasure {

constexpr qreal lineHeightRatio = 1.6;

// The extra line spacing, in whole points, that makes the font's lines `ratio` times its point size
// tall; never negative.
qreal lineSpacing(const Font &font, qreal ratio = lineHeightRatio);

// The line height a layout manager gives the font by default.
qreal naturalLineHeight(const Font &font);

} // namespace ReadingMeasure
