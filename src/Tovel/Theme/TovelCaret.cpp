/*
 * Reads the caret preferences and turns them into a colour and a style. A stored colour name
 * becomes a choice through `Colour::stored`, and `nsColor` turns that choice into a drawable
 * colour; shape, weight and blink are looked up separately. Ink and the tones are dynamic colours
 * kept for the life of the process, while the preferences are read again on each call.
 */
#include "Tovel/Theme/TovelCaret.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Theme/TovelTone.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/RawValues.h"

#include <QApplication>

namespace TovelCaret {

namespace {

std::optional<QString> preference(const char *key)
{
    return Preferences::standard().stringValue(QString::fromLatin1(key));
}

// Valid only for the four tones, and relies on their being consecutive in the enum: toneC is 4 and
// toneA is 2, which gives 2. The result indexes the array in `toneColour` unchecked, so accent,
// ink and custom have to be dealt with before calling this.
int toneIndex(Colour::Case choice)
{
    return int(choice) - int(Colour::toneA);
}

// Made once, so that every read hands out the same colour; the providers read the theme at
// drawing time.
const Color &inkColour()
{
    static const Color color = Color::dynamic([](Appearance appearance) { return ZanthTheme::textPrimary().resolved(appearance); });
    return color;
}

const Color &toneColour(int index)
{
    static const std::array<Color, 4> tones = [] {
        std::array<Color, 4> made;
        for (int i = 0; i < 4; ++i) {
            // The index is captured by value because the provider runs after the loop variable is
            // gone.
            made[std::size_t(i)] = Color::dynamic([i](Appearance appearance) {
                return TovelTone::tone(i, TovelThemeManager::themeAccentNSColor(), appearance).resolved(appearance);
            });
        }
        return made;
    }();
    return tones[std::size_t(index)];
}

} // namespace

std::optional<Colour> Colour::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Colour>(rawValue);
}

Colour Colour::stored(const std::optional<QString> &value)
{
    if (!value)
        return accent;
    // Raw values are tried before the older names: "toneC" is settled here, while "blue" finds no
    // match and becomes toneC in the loop below.
    if (const std::optional<Colour> choice = fromRawValue(*value))
        return *choice;
    const std::pair<const char *, Case> older[] = {{"amber", toneA}, {"green", toneB}, {"blue", toneC}, {"red", toneD}};
    for (const auto &[name, choice] : older) {
        if (*value == QLatin1String(name))
            return choice;
    }
    return accent;
}

QString Colour::rawValue() const
{
    // Indexed by the enum's value, so the order must match `Case`: toneB is 3 and picks the fourth
    // string. A new case needs its string at the same position.
    static const char *const raw[] = {"accent", "ink", "toneA", "toneB", "toneC", "toneD", "custom"};
    return QString::fromLatin1(raw[m_case]);
}

QString Colour::label() const
{
    switch (m_case) {
    case accent:
        return QStringLiteral("Theme");
    case ink:
        return QStringLiteral("Ink");
    case custom:
        return QStringLiteral("Custom");
    case toneA:
    case toneB:
    case toneC:
    case toneD:
        break;
    }
    // With no application object, or one that is not a QApplication, the cast gives null; the tone
    // is then named as for a light appearance, without asking ApplicationAppearance.
    const Appearance appearance = qobject_cast<QApplication *>(QCoreApplication::instance())
        ? ApplicationAppearance::shared().effective()
        : Appearance::light;
    return TovelTone::name(toneIndex(m_case), TovelThemeManager::accentNSColor(), appearance);
}

Color Colour::nsColor(const std::optional<QString> &customHex) const
{
    switch (m_case) {
    case accent:
        return TovelThemeManager::accentNSColor();
    case ink:
        return inkColour();
    case custom:
        if (customHex) {
            if (const std::optional<Color> parsed = TovelCustomTheme::nsColor(*customHex))
                return *parsed;
        }
        return TovelThemeManager::accentNSColor();
    case toneA:
    case toneB:
    case toneC:
    case toneD:
        break;
    }
    return toneColour(toneIndex(m_case));
}

Colour colourChoice()
{
    return Colour::stored(preference("TovelCaretColour"));
}

Color colour()
{
    return colourChoice().nsColor(preference("TovelCaretCustom"));
}

EditorCaretStyle style()
{
    const auto raw = [](const char *key) { return preference(key).value_or(QString()); };
    EditorCaretStyle style;
    // Each setting falls back by itself, so an unknown shape leaves a valid weight and blink in
    // force.
    style.shape = EditorCaretStyle::Shape::fromRawValue(raw("TovelCaretShape")).value_or(EditorCaretStyle::Shape::bar);
    style.weight = EditorCaretStyle::Weight::fromRawValue(raw("TovelCaretWeight")).value_or(EditorCaretStyle::Weight::regular);
    style.blink = EditorCaretStyle::Blink::fromRawValue(raw("TovelCaretBlink")).value_or(EditorCaretStyle::Blink::standard);
    return style;
}

} // namespace TovelCaret
