#pragma once

#include "Tovel/Canvas/CanvasChromeSurface.h"

#include <QPointer>
#include <functional>

class CanvasController;
class ChromeIconButton;

// The column of undo, redo and the keyboard help in the pane's top-trailing corner. Undo and redo
// stay enabled: the window's undo manager decides whether there is anything to do.
class CanvasViewRail : public CanvasChromeSurface {
    Q_OBJECT
public:
    CanvasViewRail(CanvasController &controller, std::function<void()> showShortcuts, QWidget *parent = nullptr);

    QList<ChromeIconButton *> buttons() const;
    QWidget *divider() const { return m_divider; }

private:
    QPointer<CanvasController> m_controller;
    QWidget *m_divider = nullptr;
};
