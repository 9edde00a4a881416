#pragma once

#include "Themes/FakeSettingsPortal.h"
#include "Themes/ThemeTestSupport.h"
#include "Tovel/Theme/TovelCustomTheme.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"
#include "Shared/Themes/SystemSettings.h"

#include <gtest/gtest.h>

// A custom theme of plain light colours, every one of which parses.
inline TovelCustomTheme sampleCustomTheme()
{
    TovelCustomTheme theme;
    theme.windowBg = QStringLiteral("EFE8D8");
    theme.canvasBg = QStringLiteral("FFFFFF");
    theme.textPrimary = QStringLiteral("1D1D1F");
    theme.textSecondary = QStringLiteral("6E6E73");
    theme.divider = QStringLiteral("D2D2D7");
    theme.accent = QStringLiteral("567195");
    return theme;
}

// Theme tests run against the standard preferences (inside the test's temporary folder) and a
// fake desktop that prefers light. Each starts and ends with the theme keys removed and the
// system theme applied.
class ThemePreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto owned = std::make_unique<FakeSettingsPortal>();
        desktop = owned.get();
        SystemSettings::shared().setPortal(std::move(owned));
        reset();
    }

    void TearDown() override { reset(); }

    static Preferences &defaults() { return Preferences::standard(); }

    static void set(const char *key, const QVariant &value) { defaults().setValue(QString::fromLatin1(key), value); }

    FakeSettingsPortal *desktop = nullptr;

private:
    static void reset()
    {
        for (const char *key : {"TovelTheme", "appearancePreference", "TovelCustomTheme", "TovelCaretColour",
                                "TovelCaretCustom", "TovelSelectionColour", "TovelSelectionCustom", "TovelCaretShape",
                                "TovelCaretWeight", "TovelCaretBlink", "TovelUnrelated"})
            defaults().remove(QString::fromLatin1(key));
        TovelThemeManager::apply(QStringLiteral("system"));
    }
};
