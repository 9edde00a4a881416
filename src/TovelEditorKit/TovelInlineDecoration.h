#pragma once

#include <QRectF>
#include <optional>

// Geometry and alphas of inline pills: the rounded backgrounds behind inline code, highlights and
// tags.
namespace TovelInlineDecoration {

constexpr qreal cornerRadius = 4;
constexpr qreal horizontalPadding = 3;
constexpr qreal verticalPadding = 1;
constexpr qreal highlightAlpha = 0.22;
constexpr qreal codeAlpha = 0.25;
constexpr qreal tagAlpha = 0.1;
constexpr qreal selectionAlpha = 0.28;

// The pill of one line fragment's run of glyphs: its left and right edges, the baseline's y in
// flipped view coordinates, and the font's ascender and (negative) descender. Nothing for a run
// without width.
std::optional<QRectF> box(qreal glyphMinX, qreal glyphMaxX, qreal baselineY, qreal ascender, qreal descender);

} // namespace TovelInlineDecoration
