/*
 * Decides what a key press means to the recorder, without keeping any state. The Qt overload
 * translates the key and its modifiers into a key code and flags, then hands them to the numeric
 * overload, which holds the rules. Those run in a fixed order: modifier keys first, then Escape,
 * then whether the combination is acceptable.
 */
#include "Tovel/Settings/ShortcutRecording.h"

namespace {
constexpr int countingFlags = CaptureShortcut::Modifiers::control | CaptureShortcut::Modifiers::option
                              | CaptureShortcut::Modifiers::shift | CaptureShortcut::Modifiers::command;
// Shift is left out here: Shift with Escape still cancels, while Ctrl with Escape goes on to the
// acceptability test.
constexpr int holdingFlags = CaptureShortcut::Modifiers::control | CaptureShortcut::Modifiers::option
                             | CaptureShortcut::Modifiers::command;

// The key codes of the modifier keys, through the key mapping that makes Ctrl Command and Meta
// Control: Command 55, Shift 56, Caps Lock 57, Option 58, Control 59, Right Shift 60, Right
// Option 61, Right Control 62.
std::optional<quint16> modifierKeyCode(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Control: return 55;
    case Qt::Key_Shift: return 56;
    case Qt::Key_CapsLock: return 57;
    case Qt::Key_Alt: return 58;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 59;
    case Qt::Key_AltGr: return 61;
    case Qt::Key_Super_R: return 62;
    default: return std::nullopt;
    }
}
} // namespace

ShortcutRecording ShortcutRecording::outcome(quint16 keyCode, CaptureShortcut::Modifiers flags)
{
    if (keyCode >= firstModifierKeyCode && keyCode <= lastModifierKeyCode)
        return {Kind::ignore, std::nullopt};
    // Other flag bits are dropped, so they cannot become part of the recorded combination.
    const CaptureShortcut::Modifiers held{flags.rawValue & countingFlags};
    if (keyCode == CaptureShortcut::escapeKeyCode && (held.rawValue & holdingFlags) == 0)
        return {Kind::cancel, std::nullopt};
    const CaptureShortcut combination(keyCode, held);
    if (combination.isAcceptable())
        return {Kind::record, combination};
    return {Kind::needsModifier, std::nullopt};
}

ShortcutRecording ShortcutRecording::outcome(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // No flags are needed, since the codes 55 to 62 lie within the ignored range of 54 to 63
    // whatever else is held.
    if (const std::optional<quint16> code = modifierKeyCode(key))
        return outcome(*code, CaptureShortcut::Modifiers{});
    const std::optional<CaptureShortcut> pressed = CaptureShortcut::fromQt(key, modifiers);
    if (!pressed)
        return {Kind::ignore, std::nullopt};
    return outcome(pressed->keyCode, pressed->modifiers);
}
