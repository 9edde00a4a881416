#pragma once

#include "Shared/MathReading/MathFonts.h"

#include <QRectF>

#include <optional>
#include <vector>

// One glyph of a laid-out formula. Coordinates grow rightwards and upwards from the origin of the box
// that holds it, on its baseline.
struct MathGlyphItem
{
    MathFonts::Face face = MathFonts::math;
    quint32 glyph = 0;
    double x = 0;
    double y = 0;
    double size = 0; // points
    // The glyph's ink, in the same coordinates (left, bottom, width, height).
    QRectF ink;
};

// A TeX box: width, height above and depth below the baseline, and what it draws.
struct MathBox
{
    double width = 0;
    double height = 0;
    double depth = 0;
    // Set when the box is one glyph: its italic correction, top-accent attachment and id (for math
    // kerning of scripts).
    double italic = 0;
    std::optional<double> topAccent;
    std::optional<quint32> glyph;
    double glyphSize = 0;

    std::vector<MathGlyphItem> glyphs;
    std::vector<QRectF> rules; // left, bottom, width, height

    // Adds what `other` draws, shifted by (dx, dy); the metrics of this box are the caller's to set.
    void draw(const MathBox &other, double dx, double dy);
    // Puts `other` after this box on the baseline raised by `dy` and grows the box around it.
    void append(const MathBox &other, double dy = 0);
    // Raises the contents by `dy` (negative: lowers), keeping the baseline.
    void raise(double dy);
    // Forgets the single-glyph facts once the box holds more than its glyph.
    void clearGlyphFacts();
    // The union of the box and the ink of its glyphs (left, bottom, width, height).
    QRectF bounds() const;
};
