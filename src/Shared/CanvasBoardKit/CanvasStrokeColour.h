#pragma once

#include "TovelText/Color.h"

#include <QList>

// Keeps stroke colours on a board readable against what lies behind them: a contrast ratio of at
// least 3 (WCAG's relative luminance), where one is reachable. Colours are measured as resolved for
// the current drawing appearance.
namespace CanvasStrokeColour {

inline constexpr qreal minimumContrast = 3;

// The lowest contrast ratio of `colour` against the backgrounds; 3 for no backgrounds, and 3 for a
// background when either colour has no luminance.
qreal contrast(const Color &colour, const QList<Color> &backgrounds);

// `colour` itself when it already reaches 3 or has no sRGB value; otherwise the first of up to 60
// steps that reaches 3 (darker in light, brighter and then paler in dark), or the last step made.
Color legible(const Color &colour, const QList<Color> &backgrounds, bool dark);

} // namespace CanvasStrokeColour
