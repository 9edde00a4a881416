#pragma once

#include "TovelText/Font.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QString>

#include <optional>

// How toolbar glyphs are sized and weighted, and the template images drawn from them. A template
// image is a mask: black where the glyph is, transparent elsewhere, tinted at drawing time.
namespace ToolbarGlyphMetrics {

inline constexpr double defaultPointSize = 13;
// The standard weight; a name's own weight replaces only a request for it.
inline constexpr QFont::Weight weight = QFont::Normal;
// Template images are drawn at this many pixels per point, enough for the densest screens.
inline constexpr qreal imageScale = 2;
// The drawn panel glyph's side, in points.
inline constexpr qreal panelGlyphSide = 14.5;

const QHash<QString, double> &pointSizes();
const QHash<QString, QFont::Weight> &weights();

double pointSize(const QString &name);
QFont::Weight weightFor(const QString &name, QFont::Weight requested);
Font font(const QString &name, QFont::Weight requested);
// The side a panel glyph draws its divider on; absent for any other glyph.
std::optional<Qt::Edge> panelSide(const QString &name);
// The outline's stroke width, in the icons' 24-unit grid, that stands for a font weight (the
// bundled outlines come in one weight only). Weights between the named ones count as regular.
qreal strokeWidth(QFont::Weight weight);

// The glyph as a cached template image (see the namespace comment), labelled with the name in
// the image text "Description". Made once per name and weight and then served from the cache, so
// a later call's custom image is ignored. A name without a symbol gives an empty 16 × 16 image.
QImage templateImage(const QString &name, QFont::Weight weight, const QImage &customImage = QImage());

// A template image filled with `color` wherever the mask shows.
QImage tinted(const QImage &templateImage, const QColor &color);

} // namespace ToolbarGlyphMetrics
