#include "Shared/Themes/SystemColors.h"

namespace SystemColors {

namespace {
Color pair(int lr, int lg, int lb, int la, int dr, int dg, int db, int da)
{
    return Color(QColor(lr, lg, lb, la), QColor(dr, dg, db, da));
}
} // namespace

// Label tiers: black or white at falling opacity (label 85 %, secondary 50 %/55 %, tertiary
// 26 %/25 %, quaternary 10 %).
Color label() { return pair(0, 0, 0, 217, 255, 255, 255, 217); }
Color secondaryLabel() { return pair(0, 0, 0, 128, 255, 255, 255, 140); }
Color tertiaryLabel() { return pair(0, 0, 0, 66, 255, 255, 255, 64); }
Color quaternaryLabel() { return pair(0, 0, 0, 25, 255, 255, 255, 25); }
// Text in editable views: opaque black or white.
Color text() { return pair(0, 0, 0, 255, 255, 255, 255, 255); }
// Hairlines between areas: 10 % of the label colour.
Color separator() { return pair(0, 0, 0, 25, 255, 255, 255, 25); }
// Links: the platform's link blue.
Color link() { return pair(0, 104, 218, 255, 65, 156, 255, 255); }
// The default (blue) accent of controls.
Color controlAccent() { return pair(0, 122, 255, 255, 10, 132, 255, 255); }
// Control faces: white in light, a quarter white over the window in dark.
Color control() { return pair(255, 255, 255, 255, 255, 255, 255, 64); }
// Window and text backgrounds.
Color windowBackground() { return pair(236, 236, 236, 255, 50, 50, 50, 255); }
Color textBackground() { return pair(255, 255, 255, 255, 30, 30, 30, 255); }
// The system hues, light and dark variants.
Color systemGreen() { return pair(40, 205, 65, 255, 50, 215, 75, 255); }
Color systemOrange() { return pair(255, 149, 0, 255, 255, 159, 10, 255); }
Color systemPurple() { return pair(175, 82, 222, 255, 191, 90, 242, 255); }
Color systemTeal() { return pair(89, 173, 196, 255, 106, 196, 220, 255); }
Color systemRed() { return pair(255, 59, 48, 255, 255, 69, 58, 255); }
// The neutral grey: one mid grey in both appearances.
Color systemGray() { return pair(142, 142, 147, 255, 142, 142, 147, 255); }
// Disabled control text: a quarter of black or white.
Color disabledControlText() { return pair(0, 0, 0, 63, 255, 255, 255, 63); }
// Further system hues, light and dark variants of the same platform palette as the ones above.
Color systemBlue() { return pair(0, 122, 255, 255, 10, 132, 255, 255); }
Color systemIndigo() { return pair(88, 86, 214, 255, 94, 92, 230, 255); }
Color systemPink() { return pair(255, 45, 85, 255, 255, 55, 95, 255); }
// Control backgrounds: white in light, the dark grey of text fields and lists in dark.
Color controlBackground() { return pair(255, 255, 255, 255, 30, 30, 30, 255); }

} // namespace SystemColors
