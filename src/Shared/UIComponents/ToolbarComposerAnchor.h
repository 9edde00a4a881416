#pragma once

#include "Shared/UIComponents/ToolbarComposerRegion.h"

#include <QPointer>
#include <QWidget>

// An invisible widget that marks a region of the window for the toolbar composition. It asks for
// a composition run when it enters a window and when its width or horizontal position changes,
// and for one run of the window it left. Clicks go through it.
class ToolbarComposerAnchor final : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarComposerAnchor(ToolbarComposerRegion region, QWidget *parent = nullptr);
    ~ToolbarComposerAnchor() override;
    ToolbarComposerRegion region() const { return m_region; }

    // Whether a width or x coordinate moving from `before` to `after` calls for a run.
    static bool changeAsksForRun(double before, double after);

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void windowMayHaveChanged();

    ToolbarComposerRegion m_region;
    QPointer<QWidget> m_window;
};
