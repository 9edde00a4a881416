#pragma once

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Color.h"

// A complete, fixed set of colours for a writing surface: the window around the page, the page,
// the inks, hairlines and the accent. The theme manager installs some of them as the design
// tokens' palette override. The ten built-in palettes are in ZanthWritingPalettes below.
struct ZanthWritingPalette {
    Color window;
    Color page;
    Color ink;
    Color secondary;
    Color tertiary;
    Color wash;
    Color divider;
    Color accent;
    Color focusDim;
    Color accentLight;
    Color onAccent;
    // Meant for the dark appearance. Informative only: the theme manager decides the appearance.
    bool prefersDarkAppearance = false;

    // The palette as the tokens' override, field for field; `onAccent` is always present.
    ZanthTheme::PaletteOverride override() const;

    friend bool operator==(const ZanthWritingPalette &, const ZanthWritingPalette &) = default;
};

// The built-in palettes (a namespace of their own, since a palette's `ink` field would clash with
// a member of that name). Each is built once, on first use, and handed out as a copy.
namespace ZanthWritingPalettes {
ZanthWritingPalette paper();
ZanthWritingPalette white();
ZanthWritingPalette grey();
ZanthWritingPalette ink();
ZanthWritingPalette halvoPaper();
ZanthWritingPalette halvoWhite();
ZanthWritingPalette halvoGrey();
ZanthWritingPalette halvoInk();
ZanthWritingPalette halvoContrastPaper();
ZanthWritingPalette halvoContrastInk();
} // namespace ZanthWritingPalettes
