/*
 * Looks one key up in each layout of a keymap, in order, and returns the first unmodified symbol
 * that is printable ASCII.
 */
#include "Shared/UIComponents/XkbAsciiLayout.h"

#include "Shared/UIComponents/ShortcutKeyLayout.h"

#include <xkbcommon/xkbcommon.h>

namespace XkbAsciiLayout {

std::optional<QString> character(xkb_keymap *keymap, quint16 keyCode)
{
    const std::optional<quint32> x11 = ShortcutKeyLayout::x11FromKeyCode(keyCode);
    if (!keymap || !x11)
        return std::nullopt;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, *x11);
    for (xkb_layout_index_t layout = 0; layout < layouts; ++layout) {
        const xkb_keysym_t *symbols = nullptr;
        // Level 0 is the unshifted symbol. The array belongs to the keymap, so it is not freed
        // here.
        const int count = xkb_keymap_key_get_syms_by_level(keymap, *x11, layout, 0, &symbols);
        if (count < 1)
            continue;
        const uint32_t scalar = xkb_keysym_to_utf32(symbols[0]);
        // A symbol without a character converts to 0 and fails this test, as a Cyrillic letter
        // does.
        if (scalar >= 0x20 && scalar <= 0x7E)
            return QString(QChar(char16_t(scalar)));
    }
    return std::nullopt;
}

} // namespace XkbAsciiLayout
