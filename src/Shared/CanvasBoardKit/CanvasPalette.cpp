/*
 * Builds a board's three colours from the theme or from fixed values. Both ways derive the card
 * fill from the canvas through the same mix, so cards stay matched to their background.
 */
#include "Shared/CanvasBoardKit/CanvasPalette.h"

#include "Shared/Themes/ZanthTheme.h"

CanvasPalette CanvasPalette::standard(bool dark)
{
    const QColor canvas = dark ? QColor::fromRgbF(0, 0, 0) : QColor::fromRgbF(1, 1, 1);
    const QColor accent = dark ? QColor::fromRgbF(136 / 255.0, 157 / 255.0, 186 / 255.0)
                               : QColor::fromRgbF(86 / 255.0, 113 / 255.0, 149 / 255.0);
    return {canvas, cardFill(canvas, dark), accent};
}

CanvasPalette CanvasPalette::resolve(bool dark)
{
    const Appearance appearance = dark ? Appearance::dark : Appearance::light;
    const std::optional<QColor> canvas = ZanthTheme::canvasBg().toSrgb(appearance);
    const std::optional<QColor> accent = ZanthTheme::tovelAccent().toSrgb(appearance);
    // Falls back as a whole, so a theme colour is not paired with a built-in one.
    if (!canvas || !accent)
        return standard(dark);
    return {*canvas, cardFill(*canvas, dark), *accent};
}

QColor CanvasPalette::cardFill(const Color &canvas, bool dark)
{
    const std::optional<QColor> srgb = canvas.toSrgb(dark ? Appearance::dark : Appearance::light);
    if (!srgb)
        return dark ? QColor::fromRgbF(30 / 255.0, 30 / 255.0, 30 / 255.0) : QColor::fromRgbF(1, 1, 1);
    const QColor rgb = *srgb;
    const double t = dark ? 30 / 255.0 : 0.6;
    // Moves each channel the share t of its way to 1: in light 0.5 becomes 0.8, while in dark
    // black becomes 30/255.
    const auto mix = [t](float c) { return float(c + (1 - c) * t); };
    return QColor::fromRgbF(mix(rgb.redF()), mix(rgb.greenF()), mix(rgb.blueF()), 1);
}
