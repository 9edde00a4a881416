#pragma once

#include <QColor>
#include <QList>

// The colours of the search overlays, computed from the theme for the light or the dark
// appearance: the theme's surfaces are mixed into a few tints, and every text colour is pushed
// toward black or white until it reads at 4.5:1 on what it is drawn on. Built afresh whenever a
// view needs it; nothing is cached.
struct SearchPalette {
    // sRGB components from 0 to 1, drawn fully opaque.
    struct RGB {
        double r = 0, g = 0, b = 0;
        QColor color() const { return QColor::fromRgbF(float(r), float(g), float(b)); }
        friend bool operator==(const RGB &, const RGB &) = default;
    };

    // The theme colours a palette is made from, resolved for one appearance.
    struct Tokens {
        bool isDark = false;
        bool isStockPalette = true;
        RGB window;
        RGB canvas;
        RGB textPrimary;
        RGB textSecondary;
        RGB accent;
        RGB systemSelection;
        friend bool operator==(const Tokens &, const Tokens &) = default;
    };

    // Resolves the theme's roles for the light or dark appearance, whatever the current one is.
    static Tokens tokens(bool isDark);

    explicit SearchPalette(const Tokens &tokens);

    // The colour itself when it reaches `minimum` on every background; otherwise the colour moved
    // toward black or white just far enough, or black or white itself when even that falls short.
    static RGB legible(const RGB &color, const QList<RGB> &backgrounds, double minimum);

    // WCAG 2.0 relative luminance and contrast ratio.
    static double luminance(const RGB &color);
    static double contrast(const RGB &a, const RGB &b);
    // Each channel moved from `a` toward `b` by `t`.
    static RGB mix(const RGB &a, const RGB &b, double t);

    bool isDark = false;
    RGB surface;
    RGB selection;
    RGB wash;
    RGB edge;
    RGB primary;
    RGB secondary;
    RGB selectedSecondary;
    RGB accentText;
    RGB controlText;
    RGB highlight;
    RGB onHighlight;
    RGB onHighlightSecondary;

    friend bool operator==(const SearchPalette &, const SearchPalette &) = default;
};
