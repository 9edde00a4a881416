#pragma once

#include "TovelText/Color.h"

#include <QColor>

// A board's basic colours for one appearance, all sRGB: the background, the fill of cards without
// a colour of their own, and the accent.
struct CanvasPalette {
    QColor canvas;
    QColor card;
    QColor accent;

    // White (light) or black (dark) with the built-in accents.
    static CanvasPalette standard(bool dark);
    // From the theme's canvas background and accent (an installed override's, else the built-in
    // pair) as drawn in that appearance; the standard palette when either has no sRGB value.
    static CanvasPalette resolve(bool dark);
    // The canvas (as drawn in that appearance) mixed towards white: a little in dark, much in
    // light. A canvas without sRGB value gives grey 30 (dark) or white (light).
    static QColor cardFill(const Color &canvas, bool dark);

    friend bool operator==(const CanvasPalette &, const CanvasPalette &) = default;
};
