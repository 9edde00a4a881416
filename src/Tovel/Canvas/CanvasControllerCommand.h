#pragma once

#include "Shared/CanvasBoardKit/CanvasController.h"

#include <QPointer>

#include <functional>

// A chrome button's action: calls `call` on the board's controller, or nothing once the board is
// gone (the chrome can outlive it while its window closes).
inline std::function<void()> canvasControllerCommand(QPointer<CanvasController> controller,
                                                     void (CanvasController::*call)())
{
    return [controller, call] {
        if (controller)
            (controller.data()->*call)();
    };
}
