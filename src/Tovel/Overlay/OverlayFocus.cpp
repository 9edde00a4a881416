#include "Tovel/Overlay/OverlayFocus.h"

#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QMetaObject>
#include <QWidget>

namespace OverlayFocus {

void take(std::function<void(bool)> focus, Scheduler &scheduler)
{
    QMetaObject::invokeMethod(
        qApp,
        [focus = std::move(focus), &scheduler] {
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
        },
        Qt::QueuedConnection);
}

} // namespace OverlayFocus
