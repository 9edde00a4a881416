#pragma once

#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QRectF>
#include <QSet>
#include <QString>

#include <optional>

class QPainter;

// The face a toolbar pop-up draws itself: its title followed by a small up-and-down chevron.
namespace ToolbarPopUpFace {

// Families whose titles are never drawn in their own face: their glyphs are pictures, not letters.
const QSet<QString> &symbolFamilies();
Color chevronColor();

// The face of the family a title names, at the size; nothing when the title names no installed
// family, a picture family, or a family that lacks a glyph of its own name.
std::optional<Font> face(const QString &title, qreal size);
qreal width(const QString &title, const Font &font);
// Draws the face into `rect`. A painter whose y axis runs up (a transform that mirrors it) is an
// unflipped context; the picture is the same either way.
void draw(QPainter &painter, const QString &title, const Font &font, bool enabled, const QRectF &rect, bool flipped = true);
// The up-and-down chevron centred on (cx, middle).
void drawChevrons(QPainter &painter, qreal cx, qreal middle, bool flipped, bool enabled);

} // namespace ToolbarPopUpFace

// The spacing of a toolbar group of text controls, in points.
namespace ToolbarTextGroupMetrics {
inline constexpr qreal leadingInset = 14;
inline constexpr qreal ruleLeading = 9;
inline constexpr qreal ruleTrailing = 10.5;
inline constexpr qreal sizeLeadingPull = 13;
inline constexpr qreal trailingInset = 10;
} // namespace ToolbarTextGroupMetrics
