#pragma once

#include <functional>

class Scheduler;

// Moves the keyboard focus into an overlay's field when the overlay shows. At the call the active
// window's focus widget loses the focus and `focus(true)` runs, so that no key typed after the
// overlay's shortcut reaches the view below; a second `focus(true)` follows 0.05 seconds after,
// for fields that could not take the focus yet.
namespace OverlayFocus {

void take(std::function<void(bool)> focus, Scheduler &scheduler);

} // namespace OverlayFocus
