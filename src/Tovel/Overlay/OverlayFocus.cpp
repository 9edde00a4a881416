#include "Tovel/Overlay/OverlayFocus.h"

#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QWidget>

namespace OverlayFocus {

void take(std::function<void(bool)> focus, Scheduler &scheduler)
{
    // At once, not on a later turn: keys the user typed right after the shortcut are already
    // queued, and the first of them is delivered as soon as the overlay returns to the event loop.
    // Handed over a turn late, they would reach the view below the overlay and be saved there.
    if (QWidget *window = QApplication::activeWindow()) {
        if (QWidget *focused = window->focusWidget())
            focused->clearFocus();
    }
    if (focus)
        focus(true);
    scheduler.schedule(50, [focus] {
        if (focus)
            focus(true);
    });
}

} // namespace OverlayFocus
