/*
 * Turns the stored column width into the one an editor uses: current() reads and translates the
 * preference, and measure() scales it for font size and typeface.
 */
#include "Tovel/Editor/TovelTextWidth.h"

#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/CustomFontPreference.h"
#include "TovelCore/Support/Preferences.h"

#include <cmath>
#include <limits>

namespace TovelTextWidth {

qreal current(const Preferences &defaults)
{
    // Integers and doubles both count as numbers; text does not.
    const std::optional<double> stored = defaults.doubleValue(key);
    if (!stored || std::isnan(*stored))
        return fallback;
    // Only exact matches are translated: 600 gives 560, while 601 is returned as it is.
    if (*stored == 600)
        return 560;
    if (*stored == 700)
        return 640;
    if (*stored <= 0)
        return std::numeric_limits<qreal>::infinity();
    return *stored;
}

qreal measure(const QString &face, const std::optional<QString> &family, qreal size, const Preferences &defaults)
{
    const EditorFace editorFace = EditorFace::fromRawValue(face).value_or(EditorFace::sans);
    const qreal width = current(defaults);
    if (std::isinf(width))
        return width;
    // At size 18 and a width of 640 the base is 18 / 15 * 640 = 768, before the typeface's factor.
    const qreal base = size / 15 * width;
    const qreal factor = TovelEditorFont::widthFactor(EditorTypeface(editorFace, CustomFontPreference::stored(family)));
    return std::round(factor * base);
}

} // namespace TovelTextWidth
