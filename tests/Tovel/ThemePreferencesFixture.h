#pragma once

#include "Themes/FakeSettingsPortal.h"
#include "Themes/ThemeTestSupport.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "TovelCore/Support/Preferences.h"
#include "Shared/Themes/SystemSettings.h"

#include <gtest/gtest.h>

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
