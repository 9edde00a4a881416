/*
 * Checks how a stored theme name becomes the application's appearance, palette override and named
 * colour slots, and when that happens. Applying a theme reads the preferences and the desktop
 * setting, fills the shared state that the slots and diagram colours are read from, and records
 * the name that took effect. After bootstrap() changes to the preferences lead to the same step,
 * announced by a signal. Since this state is shared by the whole process, the fixture puts it back
 * to the system theme around each test.
 */
#include "Shared/MermaidReading/MermaidColourSource.h"
#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthWritingPalette.h"
#include "ThemePreferencesFixture.h"
#include "Tovel/Theme/TovelAppearance.h"
#include "Tovel/Theme/TovelCustomTheme.h"

#include <QApplication>
#include <QSignalSpy>
#include <QThread>

#include <thread>

namespace {

using namespace TovelThemeManager;

// The appearance in effect for the whole application, after the theme, the stored preference and
// the desktop have been weighed.
Appearance shown()
{
    return ApplicationAppearance::shared().effective();
}

// "light colour / dark colour" of a slot.
QString both(const Color &colour)
{
    // Names both appearances explicitly, so the text does not depend on the one in effect and a
    // slot that is the same in both is easy to see.
    return rgba(colour.resolved(Appearance::light)) + QStringLiteral(" / ") + rgba(colour.resolved(Appearance::dark));
}

using ThemeManager = ThemePreferencesTest;

TEST_F(ThemeManager, ThemesPickOverrideAppearanceAndLastApplied)
{
    const struct {
        const char *theme;
        const char *preference; // nullptr: not stored
        bool desktopDark;
        std::optional<ZanthTheme::PaletteOverride> override;
        Appearance appearance;
        const char *lastApplied;
    } cases[] = {
        {"sepia", "dark", false, std::nullopt, Appearance::dark, "sepia"},
        {"sepia", "light", true, std::nullopt, Appearance::light, "sepia"},
        {"paper", "dark", true, ZanthWritingPalettes::paper().override(), Appearance::light, "paper"},
        {"white", nullptr, true, ZanthWritingPalettes::white().override(), Appearance::light, "white"},
        {"black", "light", false, ZanthWritingPalettes::ink().override(), Appearance::dark, "black"},
        {"system", "dark", false, std::nullopt, Appearance::dark, "system"},
        {"system", nullptr, false, std::nullopt, Appearance::light, "system"},
        {"system", nullptr, true, std::nullopt, Appearance::dark, "system"},
        // Nothing stored: the system theme stands in; the custom choice itself asks for light.
        {"custom", "dark", false, std::nullopt, Appearance::light, "system"},
    };
    // Paper and white force light and black forces dark, whatever is stored. The system theme
    // takes the stored preference first and asks the desktop only without one. An unknown name
    // behaves like the system theme but is recorded as given, while a custom choice with nothing
    // stored is recorded as "system".
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.theme) + " " + (c.preference ? c.preference : "-"));
        // The desktop and both keys are in place before apply(), which is called directly so that
        // the cases need no observer. An invalid QVariant stands for a preference that is not
        // stored.
        desktop->prefersDark(c.desktopDark);
        set("appearancePreference", c.preference ? QVariant(QString::fromLatin1(c.preference)) : QVariant());
        set("TovelTheme", QString::fromLatin1(c.theme));
        apply(QString::fromLatin1(c.theme));
        EXPECT_EQ(ZanthTheme::paletteOverride(), c.override);
        EXPECT_EQ(shown(), c.appearance);
        EXPECT_EQ(lastApplied(), QString::fromLatin1(c.lastApplied));
    }
}

TEST_F(ThemeManager, SlotsOfTheSystemAndTheBlackTheme)
{
    apply(QStringLiteral("sepia"));
    EXPECT_EQ(both(themeAccentNSColor()), "86,113,149,255 / 136,157,186,255");
    // The link slot matches the theme accent in light but has a brighter blue of its own in dark.
    EXPECT_EQ(both(linkNSColor()), "86,113,149,255 / 138,180,248,255");
    EXPECT_EQ(accentNSColor(), SystemColors::controlAccent());
    EXPECT_EQ(secondaryNSColor(), SystemColors::secondaryLabel());
    EXPECT_EQ(tertiaryNSColor(), SystemColors::tertiaryLabel());
    // The window slot is optional, so it is checked before the next line dereferences it.
    ASSERT_TRUE(windowNSColor().has_value());
    EXPECT_EQ(both(*windowNSColor()), both(ZanthTheme::baseWindowBg()));

    apply(QStringLiteral("black"));
    const ZanthWritingPalette ink = ZanthWritingPalettes::ink();
    // Black has one value for both appearances, so its colours hold even where something asks for
    // the light variant.
    EXPECT_EQ(both(linkNSColor()), "138,180,248,255 / 138,180,248,255");
    EXPECT_EQ(both(themeAccentNSColor()), "157,182,214,255 / 157,182,214,255");
    EXPECT_EQ(accentNSColor(), SystemColors::controlAccent());
    EXPECT_EQ(secondaryNSColor(), ink.secondary);
    EXPECT_EQ(tertiaryNSColor(), ink.tertiary);
    EXPECT_EQ(windowNSColor(), ink.window);

    apply(QStringLiteral("paper"));
    EXPECT_EQ(linkNSColor(), ZanthWritingPalettes::paper().accent);
}

TEST_F(ThemeManager, DiagramsTakeTheAppliedThemesColoursForEachAppearance)
{
    apply(QStringLiteral("black"));
    const ZanthWritingPalette ink = ZanthWritingPalettes::ink();
    // The argument asks for the dark set. The result is kept as a value, so the page of the black
    // theme is still there to compare after the next apply().
    const MermaidColours dark = MermaidColourSource::colours(true);
    EXPECT_EQ(dark.page, windowNSColor()->resolved(Appearance::dark));
    EXPECT_EQ(dark.secondary, ink.secondary.resolved(Appearance::dark));
    EXPECT_EQ(dark.ink, SystemColors::label().resolved(Appearance::dark));

    // Another theme replaces them at once.
    apply(QStringLiteral("paper"));
    EXPECT_EQ(MermaidColourSource::colours(false).page, windowNSColor()->resolved(Appearance::light));
    EXPECT_NE(MermaidColourSource::colours(false).page, dark.page);
    // The diagram accent is the system's control accent, not the accent of the applied theme.
    EXPECT_EQ(MermaidColourSource::colours(true).accent, SystemColors::controlAccent().resolved(Appearance::dark));
}

TEST_F(ThemeManager, CustomThemeFillsOverrideAndSlots)
{
    TovelCustomTheme theme = sampleCustomTheme();
    theme.accent = QStringLiteral("8A5A3B");
    theme.linkOverride = QStringLiteral("0000FF");
    theme.prefersDark = true;
    // The colours are saved before the theme is applied, because apply() finds them in the
    // preferences; without them it would fall back to the system theme.
    theme.save(defaults());
    set("TovelTheme", QStringLiteral("custom"));
    apply(QStringLiteral("custom"));

    ASSERT_TRUE(ZanthTheme::paletteOverride().has_value());
    const ZanthTheme::PaletteOverride &override = *ZanthTheme::paletteOverride();
    // The stored hex pairs read as decimals: EFE8D8 is 239, 232, 216.
    EXPECT_EQ(rgba(override.windowBg.light()), "239,232,216,255");
    EXPECT_EQ(rgba(override.dividerColor.light()), "210,210,215,255");
    EXPECT_EQ(TovelCustomTheme::hex(override.accentLight), TovelCustomTheme::lightened(theme.accent));
    EXPECT_FALSE(override.onAccent.has_value());
    EXPECT_EQ(rgba(themeAccentNSColor().light()), "138,90,59,255");
    EXPECT_EQ(rgba(linkNSColor().light()), "0,0,255,255");
    // Secondary is the stored 6E6E73. Tertiary is worked out from the ink 1D1D1F and the white
    // canvas: 29 + 0.45 × 226 = 130.7, so 131, and for blue 31 + 0.45 × 224 = 131.8, so 132.
    EXPECT_EQ(rgba(secondaryNSColor().light()), "110,110,115,255");
    // The ink blended 45 per cent of the way to the page.
    EXPECT_EQ(rgba(tertiaryNSColor().light()), "131,131,132,255");
    EXPECT_EQ(rgba(windowNSColor()->light()), "239,232,216,255");
    EXPECT_EQ(accentNSColor(), SystemColors::controlAccent());
    // Comes from prefersDark, which decides the appearance even though the colours themselves are
    // light.
    EXPECT_EQ(shown(), Appearance::dark);
    EXPECT_EQ(lastApplied(), "custom");

    // An accent that does not parse becomes the system text colour wherever it goes.
    theme.accent = QStringLiteral("bronze");
    // Without an override the link takes the theme's accent, so the name that does not parse
    // reaches this slot too.
    theme.linkOverride.reset();
    theme.save(defaults());
    apply(QStringLiteral("custom"));
    const QString text = both(SystemColors::text());
    EXPECT_EQ(both(ZanthTheme::paletteOverride()->accent), text);
    EXPECT_EQ(both(ZanthTheme::paletteOverride()->accentLight), text);
    EXPECT_EQ(both(themeAccentNSColor()), text);
    EXPECT_EQ(both(linkNSColor()), text);
}

TEST_F(ThemeManager, FollowsPreferenceChangesThatConcernIt)
{
    set("TovelTheme", QStringLiteral("paper"));
    bootstrap();
    bootstrap(); // a second start adds no second observer
    EXPECT_EQ(lastApplied(), "paper");
    // Created after bootstrap(), which applies the stored theme itself, so that first application
    // is not counted.
    QSignalSpy applied(&Events::shared(), &Events::applied);

    set("TovelUnrelated", 1);
    EXPECT_EQ(applied.size(), 0);
    set("TovelTheme", QStringLiteral("white"));
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), "white");

    // Chosen but nothing stored: every change tries the custom theme again and falls back again.
    set("TovelTheme", QStringLiteral("custom"));
    EXPECT_EQ(lastApplied(), "system");
    applied.clear();
    set("TovelUnrelated", 2);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), "system");

    // With a custom theme stored, every change of anything applies it once.
    sampleCustomTheme().save(defaults());
    // No apply() is called here: saving the colours is itself a change of the preferences, and the
    // observer picks it up.
    EXPECT_EQ(lastApplied(), "custom");
    applied.clear();
    set("TovelUnrelated", 3);
    ASSERT_EQ(applied.size(), 1);
    EXPECT_EQ(applied.at(0).at(0).toString(), "custom");
}

TEST_F(ThemeManager, ChangeFromAnotherThreadIsAppliedOnTheMainThread)
{
    bootstrap();
    QThread *appliedOn = nullptr;
    const QMetaObject::Connection connection =
        QObject::connect(&Events::shared(), &Events::applied, [&appliedOn] { appliedOn = QThread::currentThread(); });

    std::thread writer([] { set("TovelTheme", QStringLiteral("white")); });
    // After join() the preference is certainly written, yet nothing has been applied: the change
    // waits in the main thread's event queue until processEvents().
    writer.join();
    EXPECT_EQ(lastApplied(), "system");
    EXPECT_EQ(appliedOn, nullptr);

    QCoreApplication::processEvents();
    EXPECT_EQ(lastApplied(), "white");
    EXPECT_EQ(appliedOn, QCoreApplication::instance()->thread());
    // The lambda refers to a local variable while the sender lives on after the test, so the
    // connection has to go before the function returns.
    QObject::disconnect(connection);
}

TEST_F(ThemeManager, AppearanceNeedsAnApplication)
{
    set("appearancePreference", QStringLiteral("dark"));
    // Without an application nothing is changed and false is returned, so the stored "dark" has no
    // effect until the call with one.
    EXPECT_FALSE(TovelAppearance::applyIfPossible(nullptr));
    EXPECT_EQ(shown(), Appearance::light);
    EXPECT_TRUE(TovelAppearance::applyIfPossible(qobject_cast<QApplication *>(QCoreApplication::instance())));
    EXPECT_EQ(shown(), Appearance::dark);
}

TEST(ThemeManagerTheme, RawValues)
{
    QStringList raw;
    for (const Theme theme : Theme::allCases()) {
        raw << theme.rawValue();
        // Each raw name has to lead back to its theme, as these names are what the preferences
        // store. The match is exact in case: "Paper" is not a theme.
        EXPECT_EQ(Theme::fromRawValue(theme.rawValue()), theme);
    }
    EXPECT_EQ(raw, (QStringList{"system", "paper", "white", "black", "custom"}));
    EXPECT_FALSE(Theme::fromRawValue(QStringLiteral("Paper")).has_value());
}

} // namespace
