/*
 * Measures contrast between two colours and picks inks from it. relativeLuminance feeds
 * contrastRatio, and a missing luminance travels up through both as an empty optional.
 * legibleVariant searches in two passes, brightness first and saturation second, and falls back on
 * automaticInk, which chooses between the two fixed inks.
 */
#include "Shared/Themes/Legibility.h"

#include "Shared/Themes/ColorExtensions.h"

#include <algorithm>
#include <cmath>

namespace Legibility {

namespace {

qreal linearised(qreal channel)
{
    // WCAG 2.0's threshold, kept as published (not the sRGB standard's 0.04045).
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

enum class Candidate { legible, notLegible, unmeasurable };

Candidate judge(const Color &candidate, const Color &background)
{
    const std::optional<qreal> ratio = contrastRatio(candidate, background);
    if (!ratio)
        return Candidate::unmeasurable;
    return *ratio >= 4.5 ? Candidate::legible : Candidate::notLegible;
}

Color hsb(qreal hue, qreal saturation, qreal brightness, qreal alpha)
{
    // Stepping can overshoot an end (0.98 + 0.05 = 1.03), and fromHsvF takes only 0 to 1.
    auto unit = [](qreal v) { return float(std::clamp<qreal>(v, 0, 1)); };
    return Color(QColor::fromHsvF(unit(hue), unit(saturation), unit(brightness), unit(alpha)));
}

} // namespace

const Color &darkInk()
{
    static const Color ink = zanthWhite(0.03, 1);
    return ink;
}

const Color &lightInk()
{
    static const Color ink = zanthWhite(1.0, 1);
    return ink;
}

std::optional<qreal> relativeLuminance(const Color &color)
{
    const std::optional<QColor> srgb = color.toSrgb();
    if (!srgb)
        return std::nullopt;
    return 0.2126 * linearised(srgb->redF()) + 0.7152 * linearised(srgb->greenF()) + 0.0722 * linearised(srgb->blueF());
}

std::optional<qreal> contrastRatio(const Color &a, const Color &b)
{
    const std::optional<qreal> la = relativeLuminance(a);
    const std::optional<qreal> lb = relativeLuminance(b);
    if (!la || !lb)
        return std::nullopt;
    // The lighter colour goes on top, so the order of arguments does not matter. White on black
    // gives 1.05 / 0.05 = 21.
    return (std::max(*la, *lb) + 0.05) / (std::min(*la, *lb) + 0.05);
}

bool isLegible(const Color &ink, const Color &background)
{
    const std::optional<qreal> ratio = contrastRatio(ink, background);
    return !ratio || *ratio >= 4.5;
}

Color automaticInk(const Color &background)
{
    const std::optional<qreal> white = contrastRatio(background, lightInk());
    if (!white)
        return darkInk();
    // The background has a luminance here, as the white ratio exists; an unmeasurable dark ink
    // would count as 0 and lose.
    const qreal dark = contrastRatio(background, darkInk()).value_or(0);
    return dark >= *white ? darkInk() : lightInk();
}

Color legibleVariant(const Color &ink, const Color &background)
{
    if (!ink.toSrgb())
        return automaticInk(background);
    const HsbComponents own = zanthHSB(ink);
    if (own.saturation < 0.15)
        return automaticInk(background);

    const std::optional<qreal> backgroundLuminance = relativeLuminance(background);
    // Moves away from the background: lighter on a dark one or one without luminance, darker from
    // 0.5 up.
    const bool lighten = !backgroundLuminance || *backgroundLuminance < 0.5;
    const qreal step = lighten ? 0.05 : -0.05;

    qreal brightness = own.brightness;
    // Twenty steps of 0.05 span the whole brightness range, whatever the start. The step comes
    // before the test, so the ink itself is not a candidate.
    for (int attempt = 0; attempt < 20; ++attempt) {
        brightness += step;
        const Color candidate = hsb(own.hue, own.saturation, brightness, own.alpha);
        // An unmeasurable candidate is accepted too, so a background without luminance ends the
        // search at the first step.
        if (judge(candidate, background) != Candidate::notLegible)
            return candidate;
        if (brightness <= 0 || brightness >= 1)
            break;
    }

    // Brightness alone was not enough, so it stays at its end while saturation falls; at full
    // brightness this moves the colour towards white.
    const qreal pinned = lighten ? 1 : 0;
    qreal saturation = own.saturation;
    for (int attempt = 0; attempt < 20; ++attempt) {
        saturation -= 0.05;
        if (saturation <= 0)
            break;
        const Color candidate = hsb(own.hue, saturation, pinned, own.alpha);
        if (judge(candidate, background) != Candidate::notLegible)
            return candidate;
    }
    return automaticInk(background);
}

} // namespace Legibility
