#pragma once

#include "Tovel/Themes/ThemePreviewPalette.h"

#include <QRectF>

class QPainter;

// The lengths of a theme tile's picture, all given by the caller.
struct ThemeTileMetrics {
    qreal width = 0;
    qreal height = 0;
    qreal radius = 0;
    qreal ring = 0;
    qreal ringGap = 0;
    qreal spacing = 0;
    qreal labelSize = 0;

    friend bool operator==(const ThemeTileMetrics &, const ThemeTileMetrics &) = default;
};

// A tiny page in a palette: its canvas with a heading bar and two text lines.
namespace ThemeTilePage {

struct Bars {
    qreal bar;
    qreal inset;
    qreal top;
    friend bool operator==(const Bars &, const Bars &) = default;
};

// From the metrics, in whole points (halves away from zero): the heading bar's height, the
// leading inset and the top inset.
Bars bars(const ThemeTileMetrics &metrics);

void paint(QPainter &painter, const QRectF &rect, const ThemePreviewPalette &palette, const ThemeTileMetrics &metrics);

} // namespace ThemeTilePage
