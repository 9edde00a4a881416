/*
 * Builds the editor's selection colour from two stored preferences, as a dynamic colour that is
 * worked out for the appearance it is drawn in.
 */
#include "Tovel/Theme/TovelSelection.h"

#include "Tovel/Theme/TovelTone.h"
#include "TovelCore/Support/Preferences.h"

namespace TovelSelection {

TovelCaret::Colour colourChoice()
{
    return TovelCaret::Colour::stored(Preferences::standard().stringValue(QStringLiteral("TovelSelectionColour")));
}

Color background()
{
    return background(colourChoice(), Preferences::standard().stringValue(QStringLiteral("TovelSelectionCustom")));
}

Color background(TovelCaret::Colour choice, const std::optional<QString> &customHex)
{
    const Color colour = choice.nsColor(customHex);
    return Color::dynamic([colour](Appearance appearance) {
        QColor drawn = TovelTone::resolved(colour, appearance).resolved(appearance);
        // Sets the alpha outright, so a translucent custom colour does not end up fainter still.
        drawn.setAlphaF(0.28f);
        return drawn;
    });
}

} // namespace TovelSelection
