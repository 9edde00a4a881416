/*
 * Turns theme colours into the tints and text colours of the search overlays. tokens() resolves
 * the theme for one appearance, and the constructor derives everything else from those values
 * alone. It works in dependency order: first the surface, then the tints mixed from it, then text
 * colours that legible() checks against the backgrounds given for them. legible() rests on
 * contrast(), which compares the luminance of two colours.
 */
#include "Tovel/Overlay/SearchPalette.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minimumContrast = 4.5;

SearchPalette::RGB components(const QColor &color)
{
    const QColor srgb = color.toRgb();
    return {srgb.redF(), srgb.greenF(), srgb.blueF()};
}

SearchPalette::RGB resolve(const Color &color, Appearance appearance)
{
    const std::optional<QColor> srgb = color.toSrgb(appearance);
    // A colour that does not resolve becomes black, the default RGB.
    return srgb ? components(*srgb) : SearchPalette::RGB{};
}

double worst(const SearchPalette::RGB &color, const QList<SearchPalette::RGB> &backgrounds)
{
    // Black on white gives 1.05 / 0.05 = 21, the highest ratio there is, so 21 is a neutral start
    // for the minimum. An empty background list therefore passes any reachable minimum.
    double ratio = 21;
    for (const SearchPalette::RGB &background : backgrounds)
        ratio = std::min(ratio, SearchPalette::contrast(color, background));
    return ratio;
}

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

SearchPalette::Tokens SearchPalette::tokens(bool isDark)
{
    const Appearance appearance = isDark ? Appearance::dark : Appearance::light;
    const std::optional<ZanthTheme::PaletteOverride> &override = ZanthTheme::paletteOverride();
    Tokens tokens;
    tokens.isDark = isDark;
    tokens.isStockPalette = !override.has_value();
    tokens.window = resolve(ZanthTheme::windowBg(), appearance);
    tokens.canvas = resolve(ZanthTheme::canvasBg(), appearance);
    tokens.textPrimary = resolve(ZanthTheme::textPrimary(), appearance);
    tokens.textSecondary = resolve(ZanthTheme::textSecondary(), appearance);
    // The desktop's control accent, not the theme's own accent.
    tokens.accent = resolve(SystemColors::controlAccent(), appearance);
    tokens.systemSelection = components(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight));
    return tokens;
}

double SearchPalette::luminance(const RGB &color)
{
    return 0.2126 * linear(color.r) + 0.7152 * linear(color.g) + 0.0722 * linear(color.b);
}

double SearchPalette::contrast(const RGB &a, const RGB &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the ratio
    // is at least 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

SearchPalette::RGB SearchPalette::mix(const RGB &a, const RGB &b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

SearchPalette::RGB SearchPalette::legible(const RGB &color, const QList<RGB> &backgrounds, double minimum)
{
    if (worst(color, backgrounds) >= minimum)
        return color;
    const RGB black{0, 0, 0};
    const RGB white{1, 1, 1};
    // The end with the better worst case wins, and a tie goes to black.
    const RGB target = worst(white, backgrounds) <= worst(black, backgrounds) ? black : white;
    if (worst(target, backgrounds) < minimum)
        return target;
    double lo = 0;
    double hi = 1;
    // Bisects the mixing amount. At `hi` the contrast is met (it starts at the target, which
    // passed above) and at `lo` it is not (it starts at the colour, which failed). 24 halvings
    // leave a gap of about 0.00000006.
    for (int step = 0; step < 24; ++step) {
        const double mid = (lo + hi) / 2;
        if (worst(mix(color, target, mid), backgrounds) >= minimum)
            hi = mid;
        else
            lo = mid;
    }
    // `hi` is the end known to pass; `lo` or the midpoint could fall just short.
    return mix(color, target, hi);
}

SearchPalette::SearchPalette(const Tokens &t) : isDark(t.isDark)
{
    const RGB white{1, 1, 1};
    const double selectionFactor = isDark ? 0.09 : 0.06;
    const double washFactor = isDark ? 0.30 : 0.20;
    const double edgeFactor = isDark ? 0.18 : 0.12;
    // For example, a dark channel of 0.10 with text at 0.90 becomes 0.10 + 0.80 × 0.08 = 0.164.
    if (isDark)
        surface = mix(t.isStockPalette ? t.window : t.canvas, t.textPrimary, 0.08);
    else
        surface = t.isStockPalette ? mix(t.window, t.canvas, 0.35) : t.canvas;

    const RGB p1 = legible(t.textPrimary, {surface}, minimumContrast);
    const RGB a1 = legible(t.accent, {surface}, minimumContrast);
    selection = mix(surface, p1, selectionFactor);
    wash = mix(surface, a1, washFactor);
    edge = mix(surface, p1, edgeFactor);
    // p1 was checked on the surface alone, because the selection and wash did not exist yet. Now
    // that they do, it is checked again on all three.
    primary = legible(p1, {surface, selection, wash}, minimumContrast);
    secondary = legible(t.textSecondary, {surface, selection}, minimumContrast);
    selectedSecondary = legible(mix(selection, primary, 0.72), {selection}, minimumContrast);
    accentText = legible(a1, {surface, selection}, minimumContrast);
    controlText = legible(t.textSecondary, {surface, selection, mix(surface, primary, 0.13)}, minimumContrast);
    // Contrast is symmetric, so testing the highlight against white darkens it until white text
    // reads on it.
    highlight = legible(t.systemSelection, {white}, minimumContrast);
    onHighlight = white;
    onHighlightSecondary = legible(mix(white, highlight, 0.15), {highlight}, minimumContrast);
}
