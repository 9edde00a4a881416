/*
 * Measures a stroke colour against the colours behind it and, where it stands out too little,
 * shifts it in small HSB steps. legible() asks contrast() again after each step, so the background
 * closest in luminance decides when it stops.
 */
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"

#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/Legibility.h"

#include <algorithm>

namespace CanvasStrokeColour {

qreal contrast(const Color &colour, const QList<Color> &backgrounds)
{
    if (backgrounds.isEmpty())
        return minimumContrast;
    const std::optional<qreal> own = Legibility::relativeLuminance(colour);
    qreal lowest = std::numeric_limits<qreal>::max();
    for (const Color &background : backgrounds) {
        const std::optional<qreal> behind = Legibility::relativeLuminance(background);
        // The 0.05 keeps the divisor above zero: white (1) on black (0) gives 1.05 / 0.05 = 21.
        const qreal ratio = own && behind ? (std::max(*own, *behind) + 0.05) / (std::min(*own, *behind) + 0.05)
                                          : minimumContrast;
        lowest = std::min(lowest, ratio);
    }
    return lowest;
}

Color legible(const Color &colour, const QList<Color> &backgrounds, bool dark)
{
    if (!colour.toSrgb())
        return colour;
    if (contrast(colour, backgrounds) >= minimumContrast)
        return colour;
    const HsbComponents start = zanthHSB(colour);
    double saturation = start.saturation;
    double brightness = start.brightness;
    Color made = colour;
    // Light mode can get from full brightness to black in 50 steps. Dark mode raises brightness
    // first, then drains saturation: from 0.9 brightness, about five steps go on brightness and
    // the rest on saturation.
    for (int step = 0; step < 60; ++step) {
        if (!dark)
            brightness = std::max(brightness - 0.02, 0.0);
        else if (brightness < 1)
            brightness = std::min(brightness + 0.02, 1.0);
        else
            saturation = std::max(saturation - 0.02, 0.0);
        made = Color(QColor::fromHsvF(float(start.hue), float(saturation), float(brightness), float(start.alpha)));
        if (contrast(made, backgrounds) >= minimumContrast)
            break;
    }
    return made;
}

} // namespace CanvasStrokeColour
