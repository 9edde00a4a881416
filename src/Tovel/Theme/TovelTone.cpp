/*
 * Derives a tone from an accent by turning its hue, holding its saturation in a moderate band and
 * then searching for the brightness whose luminance comes closest to the accent's. The accent is
 * first resolved for one appearance, so a dynamic accent can give different tones in light and
 * dark. name() builds the tone and names the band its hue falls in.
 */
#include "Tovel/Theme/TovelTone.h"

#include "Shared/Themes/ColorExtensions.h"
#include "Shared/Themes/Legibility.h"

#include <algorithm>
#include <cmath>

namespace TovelTone {

namespace {

std::optional<QColor> hsb(qreal hue, qreal saturation, qreal brightness)
{
    return Color(QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1)).toSrgb();
}

} // namespace

Color resolved(const Color &color, Appearance appearance)
{
    // Has to be in scope for the conversion below, because toSrgb() without an argument reads the
    // current drawing appearance.
    const Color::DrawingAppearance drawing(appearance);
    const std::optional<QColor> srgb = color.toSrgb();
    return srgb ? Color(*srgb) : color;
}

qreal luminance(const Color &color)
{
    return Legibility::relativeLuminance(color).value_or(0);
}

Color tone(int index, const Color &accent, Appearance appearance)
{
    const Color base = resolved(accent, appearance);
    const HsbComponents components = zanthHSB(base);
    const qreal offset = hueOffsets[std::size_t(std::clamp(index, 0, 3))];
    // Wraps past a full turn: a hue of 0.9 with an offset of 300 gives 0.9 + 0.833 = 1.733, which
    // becomes 0.733.
    const qreal hue = std::fmod(components.hue + offset / 360, 1.0);
    const qreal saturation = std::clamp<qreal>(components.saturation, 0.28, 0.52);
    const qreal target = luminance(base);

    // Luminance grows with brightness at a fixed hue and saturation: bisect for the target.
    qreal low = 0;
    qreal high = 1;
    for (int step = 0; step < 24; ++step) {
        const qreal middle = (low + high) / 2;
        const std::optional<QColor> candidate = hsb(hue, saturation, middle);
        const bool below = candidate ? luminance(Color(*candidate)) < target : target > 0;
        (below ? low : high) = middle;
    }
    const qreal brightness = (low + high) / 2;
    const QColor result = QColor::fromHsvF(float(hue), float(saturation), float(brightness), 1);
    return Color(hsb(hue, saturation, brightness).value_or(result));
}

QString hueName(qreal degrees)
{
    // Rose spans the zero point of the wheel, so it does not fit the from-below bands of the
    // table: 350 and 5 both land here.
    if (degrees >= 345 || (degrees >= 0 && degrees < 12))
        return QStringLiteral("Rose");
    const struct {
        qreal from, below;
        const char *name;
    } bands[] = {{12, 40, "Clay"},    {40, 65, "Ochre"},   {65, 95, "Olive"},     {95, 160, "Sage"},
                 {160, 195, "Teal"},  {195, 235, "Slate"}, {235, 265, "Indigo"}, {265, 300, "Plum"}};
    for (const auto &band : bands) {
        if (degrees >= band.from && degrees < band.below)
            return QString::fromLatin1(band.name);
    }
    return QStringLiteral("Mauve");
}

QString name(int index, const Color &accent, Appearance appearance)
{
    return hueName(zanthHSB(tone(index, accent, appearance)).hue * 360);
}

} // namespace TovelTone
