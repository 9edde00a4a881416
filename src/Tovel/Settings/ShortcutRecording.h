#pragma once

#include "TovelCore/Url/CaptureShortcut.h"

#include <Qt>

#include <optional>

// What one key press does while the shortcut recorder listens, apart from any view.
class ShortcutRecording {
public:
    enum class Kind {
        record,        // take `shortcut` and stop listening
        cancel,        // stop listening and keep the current combination
        needsModifier, // refuse, say why, keep listening
        ignore,        // nothing
    };

    Kind kind = Kind::ignore;
    // Set for `record` only.
    std::optional<CaptureShortcut> shortcut;

    // The key codes of the modifier keys themselves, which never end a recording.
    static constexpr quint16 firstModifierKeyCode = 54;
    static constexpr quint16 lastModifierKeyCode = 63;

    // Pure: the outcome of a press of `keyCode` with `flags` held. Only Control, Option, Shift and
    // Command count; Escape without Control, Option or Command cancels, Shift included.
    static ShortcutRecording outcome(quint16 keyCode, CaptureShortcut::Modifiers flags);
    // A key press as Qt reports it: the modifier keys themselves read as their key codes, and a
    // key with no key code of its own is ignored.
    static ShortcutRecording outcome(Qt::Key key, Qt::KeyboardModifiers modifiers);

    friend bool operator==(const ShortcutRecording &, const ShortcutRecording &) = default;
};
