/*
 * Relays two signals, a theme having been applied and the application's appearance having changed,
 * as one `changed` signal, from a single instance made on first use and never deleted.
 */
#include "Tovel/Theme/ThemeLook.h"

#include "Shared/Themes/ApplicationAppearance.h"
#include "Tovel/Theme/TovelThemeManager.h"

ThemeLook::ThemeLook()
{
    connect(&TovelThemeManager::Events::shared(), &TovelThemeManager::Events::applied, this, &ThemeLook::changed);
    connect(&ApplicationAppearance::shared(), &ApplicationAppearance::changed, this, &ThemeLook::changed);
}

ThemeLook &ThemeLook::shared()
{
    static ThemeLook *look = new ThemeLook;
    return *look;
}
