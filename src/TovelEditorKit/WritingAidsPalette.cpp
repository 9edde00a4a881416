/*
 * Derives the colours of the marks from four given ones: page, ink, accent and quiet. Underlines
 * are system colours, or the accent, moved a little towards the ink; tints are the page moved a
 * little towards a system colour. Inputs are first fixed to sRGB under the appearance in force, so
 * that appearance has to be set before build() runs.
 */
#include "TovelEditorKit/WritingAidsPalette.h"

#include "Shared/Themes/SystemColors.h"

namespace {

// Fixed to what it is in the current appearance; a colour without an sRGB form stays as it is.
Color converted(const Color &colour)
{
    const std::optional<QColor> srgb = colour.toSrgb();
    return srgb ? Color(*srgb) : colour;
}

WritingAidsPalette build(const Color &page, const Color &ink, const Color &accent, const Color &quiet)
{
    WritingAidsPalette palette;
    const Color convertedPage = converted(page);
    const Color convertedInk = converted(ink);
    palette.removable = converted(quiet);

    const std::pair<WritingAidCategory, Color> bases[] = {
        {WritingAidCategory::cliche, SystemColors::systemPurple()},
        {WritingAidCategory::complexWord, SystemColors::systemTeal()},
        {WritingAidCategory::passive, SystemColors::systemBlue()},
        {WritingAidCategory::adverb, SystemColors::systemIndigo()},
        {WritingAidCategory::repeatedWord, SystemColors::systemPink()},
        {WritingAidCategory::custom, accent},
    };
    for (const auto &[category, base] : bases) {
        const Color convertedBase = converted(base);
        // Where no blend is possible, the unblended base is used, so each listed category still
        // gets an entry.
        palette.underline.insert(category, blendedSrgb(convertedBase, convertedInk, 0.15).value_or(convertedBase));
    }

    const struct {
        SentenceBand band;
        Color toward;
        qreal fraction;
    } tints[] = {
        {SentenceBand::shortSentence, SystemColors::systemTeal(), 0.10},
        {SentenceBand::medium, SystemColors::systemGreen(), 0.08},
        {SentenceBand::longSentence, SystemColors::systemOrange(), 0.16},
        {SentenceBand::veryLong, SystemColors::systemRed(), 0.14},
    };
    // Blending from the page gives an opaque tint when both colours are opaque. A page component
    // of 1.0 moved 0.10 towards 0 becomes 0.90.
    for (const auto &t : tints)
        palette.tint.insert(t.band, blendedSrgb(convertedPage, converted(t.toward), t.fraction).value_or(convertedPage));
    return palette;
}

} // namespace

std::optional<Color> blendedSrgb(const Color &from, const Color &to, qreal fraction)
{
    const std::optional<QColor> a = from.toSrgb();
    const std::optional<QColor> b = to.toSrgb();
    if (!a || !b)
        return std::nullopt;
    // Fraction 0 gives `from` and 1 gives `to`; 0.2 towards 1.0 at 0.15 is 0.2 + 0.8 × 0.15 =
    // 0.32. Alpha is mixed the same way.
    auto mix = [fraction](float x, float y) { return x + (y - x) * fraction; };
    return Color(QColor::fromRgbF(mix(a->redF(), b->redF()), mix(a->greenF(), b->greenF()), mix(a->blueF(), b->blueF()),
                                  mix(a->alphaF(), b->alphaF())));
}

WritingAidsPalette WritingAidsPalette::make(const Color &page, const Color &ink, const Color &accent, const Color &quiet,
                                            std::optional<Appearance> appearance)
{
    if (!appearance)
        return build(page, ink, accent, quiet);
    // Must be a named object: it has to last until build() has resolved its colours.
    const Color::DrawingAppearance scope(*appearance);
    return build(page, ink, accent, quiet);
}

const WritingAidsPalette &WritingAidsPalette::standard()
{
    static const WritingAidsPalette palette = make(SystemColors::textBackground(), SystemColors::label(),
                                                   SystemColors::controlAccent(), SystemColors::tertiaryLabel());
    return palette;
}
