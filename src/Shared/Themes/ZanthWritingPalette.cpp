/*
 * Turns tables of 0-255 triples into complete palettes. Each palette function passes its triples
 * to `make`, which converts them through `srgb`, then keeps the result in a static and returns a
 * copy. `override` narrows a palette to the eight colours the design tokens can replace. Tables
 * and conversions are positional, so the order of the values has to follow the struct
 * declarations.
 */
#include "Shared/Themes/ZanthWritingPalette.h"

#include "Shared/Themes/ColorExtensions.h"

#include <array>

namespace {

using Rgb = std::array<int, 3>;

Color srgb(const Rgb &c)
{
    // Dividing by 255.0 keeps the fraction: 239 becomes about 0.937, where integer division would
    // give 0.
    return zanthSRGB(c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, 1);
}

// The fields in declaration order, as 0-255 sRGB triples.
ZanthWritingPalette make(Rgb window, Rgb page, Rgb ink, Rgb secondary, Rgb tertiary, Rgb wash, Rgb divider,
                         Rgb accent, Rgb focusDim, Rgb accentLight, Rgb onAccent, bool prefersDark)
{
    // The colours share one type, so two swapped values would compile and only show up as wrong
    // colours.
    return {srgb(window),  srgb(page),     srgb(ink),         srgb(secondary), srgb(tertiary), srgb(wash),
            srgb(divider), srgb(accent),   srgb(focusDim),    srgb(accentLight), srgb(onAccent), prefersDark};
}

} // namespace

ZanthTheme::PaletteOverride ZanthWritingPalette::override() const
{
    // `page` becomes `canvasBg` and `ink` becomes `textPrimary`. `tertiary`, `wash`, `focusDim`
    // and the dark flag have no counterpart and are left out.
    return {window, page, ink, secondary, divider, accent, accentLight, onAccent};
}

namespace ZanthWritingPalettes {

ZanthWritingPalette paper()
{
    static const ZanthWritingPalette palette =
        make({239, 232, 216}, {247, 241, 229}, {42, 36, 24}, {110, 100, 80}, {134, 128, 116}, {144, 138, 126},
             {226, 217, 196}, {138, 90, 59}, {177, 171, 159}, {176, 138, 100}, {247, 241, 229}, false);
    return palette;
}

ZanthWritingPalette white()
{
    static const ZanthWritingPalette palette =
        make({244, 244, 244}, {255, 255, 255}, {20, 20, 20}, {110, 110, 110}, {126, 126, 126}, {138, 138, 138},
             {228, 228, 228}, {86, 113, 149}, {182, 182, 182}, {126, 147, 176}, {255, 255, 255}, false);
    return palette;
}

ZanthWritingPalette grey()
{
    // Window and page are the same 248 grey, so no colour step marks the page's edge, unlike in
    // `white` (255 on 244).
    static const ZanthWritingPalette palette =
        make({248, 248, 248}, {248, 248, 248}, {20, 20, 20}, {110, 110, 110}, {123, 123, 123}, {134, 134, 134},
             {228, 228, 228}, {86, 113, 149}, {177, 177, 177}, {126, 147, 176}, {255, 255, 255}, false);
    return palette;
}

ZanthWritingPalette ink()
{
    static const ZanthWritingPalette palette =
        make({10, 10, 10}, {0, 0, 0}, {237, 237, 232}, {142, 142, 136}, {130, 130, 128}, {118, 118, 116},
             {25, 25, 25}, {157, 182, 214}, {78, 78, 76}, {185, 204, 228}, {14, 21, 32}, true);
    return palette;
}

// The navy family: the accent is the ink itself.
ZanthWritingPalette halvoPaper()
{
    static const ZanthWritingPalette palette =
        make({244, 243, 238}, {252, 251, 248}, {19, 33, 63}, {90, 98, 117}, {100, 107, 124}, {140, 147, 162},
             {217, 213, 203}, {19, 33, 63}, {180, 184, 194}, {90, 98, 117}, {252, 251, 248}, false);
    return palette;
}

ZanthWritingPalette halvoWhite()
{
    // Differs from `halvoPaper` only in the page and `onAccent`, both pure white.
    static const ZanthWritingPalette palette =
        make({244, 243, 238}, {255, 255, 255}, {19, 33, 63}, {90, 98, 117}, {100, 107, 124}, {140, 147, 162},
             {217, 213, 203}, {19, 33, 63}, {180, 184, 194}, {90, 98, 117}, {255, 255, 255}, false);
    return palette;
}

ZanthWritingPalette halvoGrey()
{
    // Window, page and `onAccent` share one grey; the rest matches `halvoPaper`.
    static const ZanthWritingPalette palette =
        make({238, 238, 234}, {238, 238, 234}, {19, 33, 63}, {90, 98, 117}, {100, 107, 124}, {140, 147, 162},
             {217, 213, 203}, {19, 33, 63}, {180, 184, 194}, {90, 98, 117}, {238, 238, 234}, false);
    return palette;
}

ZanthWritingPalette halvoInk()
{
    static const ZanthWritingPalette palette =
        make({16, 27, 51}, {22, 35, 63}, {239, 232, 216}, {169, 176, 191}, {154, 162, 179}, {111, 120, 144},
             {44, 58, 87}, {239, 232, 216}, {74, 86, 117}, {169, 176, 191}, {22, 35, 63}, true);
    return palette;
}

ZanthWritingPalette halvoContrastPaper()
{
    // Secondary and tertiary merge into one darker tone, and the divider drops from 217, 213, 203
    // in `halvoPaper` to 154, 150, 140.
    static const ZanthWritingPalette palette =
        make({244, 243, 238}, {255, 255, 255}, {10, 20, 48}, {62, 70, 88}, {62, 70, 88}, {90, 98, 117},
             {154, 150, 140}, {10, 20, 48}, {138, 143, 156}, {62, 70, 88}, {255, 255, 255}, false);
    return palette;
}

ZanthWritingPalette halvoContrastInk()
{
    // `onAccent` repeats the window colour here; in `halvoInk` it repeats the page.
    static const ZanthWritingPalette palette =
        make({12, 21, 41}, {16, 27, 51}, {255, 255, 255}, {208, 213, 222}, {208, 213, 222}, {169, 176, 191},
             {86, 102, 138}, {255, 255, 255}, {86, 102, 138}, {208, 213, 222}, {12, 21, 41}, true);
    return palette;
}

} // namespace ZanthWritingPalettes
