/*
 * Follows a light, dark or follow-the-desktop choice from the stored preference through
 * AppAppearance into the shared ApplicationAppearance, and on to the Qt palette and the appearance
 * Color resolves in. The fixture puts a fake portal behind the shared SystemSettings, so a test
 * plays the desktop by calling prefersDark(). These shared objects outlive a test, so the
 * fixture's tests either set their starting appearance or count on the light one left by
 * TearDown().
 */
#include "FakeSettingsPortal.h"
#include "Shared/Themes/AppAppearance.h"
#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/SystemSettings.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Needs a QApplication to exist already: with a plain QCoreApplication, or none, the cast gives
// null and there is nothing to refer to.
QApplication &application()
{
    return *qobject_cast<QApplication *>(QCoreApplication::instance());
}

// Lightness runs from 0 to 255. Both halves must hold, so dark text on a dark window does not
// count as dark.
bool looksDark(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 && palette.color(QPalette::WindowText).lightness() > 128;
}

// The shared settings answer from a fake desktop for one test; the appearance ends light.
class ApplicationAppearanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FakeSettingsPortal>();
        // Ownership goes to the shared settings, so the borrowed pointer has to be taken before
        // the move empties owned.
        desktop = owned.get();
        SystemSettings::shared().setPortal(std::move(owned));
    }
    void TearDown() override { ApplicationAppearance::shared().set(application(), Appearance::light); }

    FakeSettingsPortal *desktop = nullptr;
};

TEST_F(ApplicationAppearanceTest, ChoiceReachesWidgetsAndOurColours)
{
    ApplicationAppearance &appearance = ApplicationAppearance::shared();
    // Set before the spy is attached, so that a switch away from an earlier test's appearance is
    // not counted.
    appearance.set(application(), Appearance::light);
    QSignalSpy changed(&appearance, &ApplicationAppearance::changed);

    appearance.set(application(), Appearance::dark);
    EXPECT_EQ(appearance.effective(), Appearance::dark);
    EXPECT_EQ(Color::currentAppearance(), Appearance::dark);
    EXPECT_TRUE(looksDark(QApplication::palette()));
    QWidget widget;
    EXPECT_TRUE(looksDark(widget.palette()));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<Appearance>(), Appearance::dark);

    // Choosing what is already shown announces nothing.
    appearance.set(application(), Appearance::dark);
    EXPECT_EQ(changed.size(), 1);

    appearance.set(application(), Appearance::light);
    EXPECT_EQ(Color::currentAppearance(), Appearance::light);
    EXPECT_FALSE(looksDark(QApplication::palette()));
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(ApplicationAppearanceTest, FollowingTheDesktopTracksItsChanges)
{
    ApplicationAppearance &appearance = ApplicationAppearance::shared();
    // The desktop turns dark before following begins, so this covers taking over the present
    // value; the switch to light further down covers the signal.
    desktop->prefersDark(true);
    appearance.set(application(), std::nullopt);
    EXPECT_FALSE(appearance.choice().has_value());
    EXPECT_EQ(appearance.effective(), Appearance::dark);

    desktop->prefersDark(false);
    EXPECT_EQ(appearance.effective(), Appearance::light);
    EXPECT_FALSE(looksDark(QApplication::palette()));

    // A fixed choice no longer listens to the desktop.
    appearance.set(application(), Appearance::light);
    desktop->prefersDark(true);
    EXPECT_EQ(appearance.effective(), Appearance::light);
}

TEST(AppAppearance, CasesAndTheirTexts)
{
    const struct {
        AppAppearance appearance;
        const char *raw, *label;
        std::optional<Appearance> ns;
    } cases[] = {
        {AppAppearance::system, "system", "Follow System", std::nullopt},
        {AppAppearance::light, "light", "Light", Appearance::light},
        {AppAppearance::dark, "dark", "Dark", Appearance::dark},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.appearance.rawValue(), c.raw);
        EXPECT_EQ(c.appearance.defaultLabel(), c.label);
        // For the first case this builds "settings.theme.system".
        EXPECT_EQ(c.appearance.localizationKey(), QStringLiteral("settings.theme.") + c.raw);
        EXPECT_EQ(c.appearance.nsAppearance(), c.ns);
        EXPECT_EQ(AppAppearance::fromRawValue(c.raw), c.appearance);
    }
    // Raw values match case-sensitively: "dark" is a case, "Dark" is not.
    EXPECT_FALSE(AppAppearance::fromRawValue(QStringLiteral("Dark")).has_value());
    EXPECT_EQ(AppAppearance::defaultsKey(), "appearancePreference");
}

TEST(AppAppearance, StoredReadsOnlyLightAndDark)
{
    Preferences defaults(QString{});
    // Only the exact texts "light" and "dark" select a fixed appearance. Other spellings, unknown
    // names, a number and an invalid QVariant all read as system.
    const std::pair<QVariant, AppAppearance> cases[] = {
        {QStringLiteral("light"), AppAppearance::light}, {QStringLiteral("dark"), AppAppearance::dark},
        {QStringLiteral("system"), AppAppearance::system}, {QStringLiteral("Dark"), AppAppearance::system},
        {QStringLiteral("sepia"), AppAppearance::system}, {1, AppAppearance::system}, {QVariant(), AppAppearance::system},
    };
    for (const auto &[value, expected] : cases) {
        defaults.setValue(AppAppearance::defaultsKey(), value);
        EXPECT_EQ(AppAppearance::stored(defaults), expected) << value.toString().toStdString();
    }
}

TEST_F(ApplicationAppearanceTest, AppAppearanceAppliesThroughTheSetter)
{
    // Without an application the call changes nothing, so the light appearance stays. The same
    // choice with an application then takes effect.
    AppAppearance::apply(AppAppearance::dark, nullptr);
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::light);

    AppAppearance::apply(AppAppearance::dark, &application());
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::dark);

    Preferences defaults(QString{});
    defaults.setValue(AppAppearance::defaultsKey(), QStringLiteral("light"));
    AppAppearance::applyStored(defaults);
    EXPECT_EQ(ApplicationAppearance::shared().effective(), Appearance::light);
    // effective() alone could be light because the desktop is; choice() shows that the stored
    // value became a fixed choice.
    EXPECT_EQ(ApplicationAppearance::shared().choice(), Appearance::light);
}

} // namespace
