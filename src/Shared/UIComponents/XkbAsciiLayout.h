#pragma once

#include <QString>

#include <optional>

struct xkb_keymap;

// The ASCII-capable layout of an X keymap, key by key: the first layout (group) in which the key
// types a printable ASCII character with no modifiers.
namespace XkbAsciiLayout {

// For a US ANSI key code; absent when no layout of the keymap gives one (or the key is unknown).
std::optional<QString> character(xkb_keymap *keymap, quint16 keyCode);

} // namespace XkbAsciiLayout
