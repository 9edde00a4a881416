/*
 * Applies a theme name in a fixed sequence: the palette override and colour slots first, then the
 * diagram colours resolved from those slots, then the application's appearance, and last the
 * applied signal. bootstrap() makes the first pass with the stored name and connects to the
 * preferences, and onPreferencesChanged() sends later changes through the same apply(). The slots
 * and the last applied name are function-local statics shared without a lock, so callers stay on
 * the main thread. The accessors return copies of the slots, so a colour fetched before an apply
 * must be fetched again afterwards.
 */
#include "Tovel/Theme/TovelThemeManager.h"

#include "Shared/MermaidReading/MermaidColourSource.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/Themes/ZanthWritingPalette.h"
#include "Tovel/Theme/TovelAppearance.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/RawValues.h"

#include <QApplication>

namespace TovelThemeManager {

namespace {

const QString kThemeKey = QStringLiteral("TovelTheme");

// The colours handed out by the accessors below. In every theme installed here accent stays the
// system's control accent, while themeAccent carries the theme's own.
struct ColourSlots {
    Color accent = SystemColors::controlAccent();
    Color themeAccent = SystemColors::controlAccent();
    Color link = SystemColors::link();
    Color secondary = SystemColors::secondaryLabel();
    Color tertiary = SystemColors::tertiaryLabel();
    std::optional<Color> window;
};

ColourSlots &colourSlots()
{
    static ColourSlots instance;
    return instance;
}

std::optional<QString> &lastAppliedSlot()
{
    static std::optional<QString> value;
    return value;
}

// The system theme's accent and link: the house blue, with a brighter link in the dark.
Color lightDark(QColor light, QColor dark)
{
    return Color::dynamic([light, dark](Appearance appearance) { return appearance == Appearance::dark ? dark : light; });
}

const Color &defaultAccent()
{
    static const Color color = lightDark(QColor(86, 113, 149), QColor(136, 157, 186));
    return color;
}

const Color &defaultLink()
{
    static const Color color = lightDark(QColor(86, 113, 149), QColor(138, 180, 248));
    return color;
}

QString storedTheme()
{
    return Preferences::standard().stringValue(kThemeKey).value_or(QStringLiteral("system"));
}

// Paper, white and black come through here; each slot is overwritten, so nothing of the previous
// theme remains in them. The link takes the palette's accent, which the black theme replaces
// afterwards.
void install(const ZanthWritingPalette &palette)
{
    ZanthTheme::setPaletteOverride(palette.override());
    ColourSlots &s = colourSlots();
    s.accent = SystemColors::controlAccent();
    s.themeAccent = palette.accent;
    s.link = palette.accent;
    s.secondary = palette.secondary;
    s.tertiary = palette.tertiary;
    s.window = palette.window;
}

void installSystem()
{
    ZanthTheme::setPaletteOverride(std::nullopt);
    ColourSlots &s = colourSlots();
    s.accent = SystemColors::controlAccent();
    s.themeAccent = defaultAccent();
    s.link = defaultLink();
    s.secondary = SystemColors::secondaryLabel();
    s.tertiary = SystemColors::tertiaryLabel();
    s.window = ZanthTheme::windowBg();
}

// `fraction` of `other` mixed into `color`, component by component in sRGB, for the current
// drawing appearance; nothing when either has no sRGB value.
std::optional<Color> blended(const Color &color, qreal fraction, const Color &other)
{
    const std::optional<QColor> a = color.toSrgb();
    const std::optional<QColor> b = other.toSrgb();
    if (!a || !b)
        return std::nullopt;
    // A linear mix: with fraction 0.45, a text component of 0 on a canvas component of 1 gives 0 *
    // 0.55 + 1 * 0.45 = 0.45.
    const auto mix = [fraction](float x, float y) { return float(x * (1 - fraction) + y * fraction); };
    return Color(QColor::fromRgbF(mix(a->redF(), b->redF()), mix(a->greenF(), b->greenF()),
                                  mix(a->blueF(), b->blueF()), mix(a->alphaF(), b->alphaF())));
}

void installCustom(const TovelCustomTheme &theme)
{
    // A field that is not a valid hex colour falls back to the system text colour by itself; the
    // other fields keep theirs. An unparsable accent without a light override falls back twice,
    // since lightened() returns such text unchanged.
    const auto colour = [](const QString &hex) { return TovelCustomTheme::nsColor(hex).value_or(SystemColors::text()); };
    const Color window = colour(theme.windowBg);
    const Color canvas = colour(theme.canvasBg);
    const Color primary = colour(theme.textPrimary);
    const Color secondary = colour(theme.textSecondary);
    const Color accent = colour(theme.accent);
    const Color accentLight = colour(theme.accentLightOverride.value_or(TovelCustomTheme::lightened(theme.accent)));
    ZanthTheme::setPaletteOverride(
        ZanthTheme::PaletteOverride{window, canvas, primary, secondary, colour(theme.divider), accent, accentLight, std::nullopt});
    ColourSlots &s = colourSlots();
    s.accent = SystemColors::controlAccent();
    s.themeAccent = accent;
    s.link = theme.linkOverride ? colour(*theme.linkOverride) : accent;
    s.secondary = secondary;
    // Tertiary text is the primary colour moved 45 per cent towards the canvas; if either has no
    // sRGB value it is the same as secondary text.
    s.tertiary = blended(primary, 0.45, canvas).value_or(secondary);
    s.window = window;
}

void onPreferencesChanged()
{
    const QString theme = storedTheme();
    const std::optional<QString> &last = lastAppliedSlot();
    // A change of some unrelated key stops here, because the theme name is the applied one. The
    // custom theme goes on regardless: editing its colours leaves the name "custom" as it was, so
    // the name cannot show that something changed.
    if (last && *last == theme && theme != u"custom")
        return;
    apply(theme);
}

} // namespace

std::optional<Theme> Theme::fromRawValue(const QString &rawValue)
{
    return caseWithRawValue<Theme>(rawValue);
}

QString Theme::rawValue() const
{
    switch (m_case) {
    case paper:
        return QStringLiteral("paper");
    case white:
        return QStringLiteral("white");
    case black:
        return QStringLiteral("black");
    case custom:
        return QStringLiteral("custom");
    case system:
        break;
    }
    return QStringLiteral("system");
}

Color accentNSColor() { return colourSlots().accent; }
Color themeAccentNSColor() { return colourSlots().themeAccent; }
Color linkNSColor() { return colourSlots().link; }
Color secondaryNSColor() { return colourSlots().secondary; }
Color tertiaryNSColor() { return colourSlots().tertiary; }
std::optional<Color> windowNSColor() { return colourSlots().window; }

std::optional<QString> lastApplied()
{
    return lastAppliedSlot();
}

namespace {

MermaidColours diagramColours(Appearance appearance)
{
    const auto srgb = [appearance](const Color &colour) { return colour.toSrgb(appearance).value_or(colour.resolved(appearance)); };
    const ColourSlots &current = colourSlots();
    return {srgb(SystemColors::label()), srgb(current.secondary), srgb(current.window.value_or(SystemColors::textBackground())),
            srgb(current.accent)};
}

// Diagrams may be drawn away from the main thread, where the slots must not be read: they get both
// appearances' colours resolved now, by value.
void installDiagramColours()
{
    const MermaidColours light = diagramColours(Appearance::light);
    const MermaidColours dark = diagramColours(Appearance::dark);
    MermaidColourSource::install([light, dark](bool isDark) { return isDark ? dark : light; });
}

} // namespace

void apply(const QString &rawValue)
{
    // Recorded before the theme is installed; when the custom theme cannot be loaded, the nested
    // apply() below overwrites it with "system". An unknown name installs the system theme but is
    // still recorded and announced as given.
    lastAppliedSlot() = rawValue;
    switch (Theme::fromRawValue(rawValue).value_or(Theme::system)) {
    case Theme::paper:
        install(ZanthWritingPalettes::paper());
        break;
    case Theme::white:
        install(ZanthWritingPalettes::white());
        break;
    case Theme::black:
        install(ZanthWritingPalettes::ink());
        // Has to follow install(), which has just set the link to the palette's accent.
        colourSlots().link = Color(QColor(138, 180, 248));
        break;
    case Theme::custom:
        if (const std::optional<TovelCustomTheme> theme = TovelCustomTheme::load(Preferences::standard())) {
            installCustom(*theme);
            break;
        }
        // Nothing usable stored: the system theme stands in, and is what was applied.
        apply(QStringLiteral("system"));
        // The nested call has already done the steps after the switch and emitted
        // applied("system"); going on would announce the theme a second time, as "custom".
        return;
    case Theme::system:
        installSystem();
        break;
    }
    installDiagramColours();
    TovelAppearance::applyIfPossible(qobject_cast<QApplication *>(QCoreApplication::instance()));
    emit Events::shared().applied(rawValue);
}

void bootstrap()
{
    apply(storedTheme());
    // A second bootstrap() applies the theme again but must not connect again, or each change
    // would be handled twice.
    static bool observing = false;
    if (observing)
        return;
    observing = true;
    // Every key's change arrives here. The receiver lives on the main thread, so a change written
    // elsewhere is handled there, queued; one written on the main thread is handled at once.
    static QObject *receiver = new QObject;
    QObject::connect(&Preferences::standard(), &Preferences::changed, receiver, [](const QString &) { onPreferencesChanged(); });
}

Events &Events::shared()
{
    static Events *events = new Events;
    return *events;
}

} // namespace TovelThemeManager
