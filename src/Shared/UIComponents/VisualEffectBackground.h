#pragma once

#include <QWidget>

// The material background of a panel. Nothing on this platform blurs what lies behind a window, so
// it paints the window colour role, opaque. It keeps the three settings a material background is
// made with as plain values, and has no size of its own: it fills what it is given.
class VisualEffectBackground : public QWidget {
public:
    enum class Material { sidebar, windowBackground, headerView, menu, popover, hudWindow };
    enum class BlendingMode { behindWindow, withinWindow };
    enum class State { followsWindowActiveState, active, inactive };

    VisualEffectBackground(Material material, BlendingMode blendingMode, State state, QWidget *parent = nullptr);

    Material material() const { return m_material; }
    BlendingMode blendingMode() const { return m_blendingMode; }
    State state() const { return m_state; }
    void update(Material material, BlendingMode blendingMode, State state);

    QSize sizeHint() const override { return QSize(0, 0); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Material m_material;
    BlendingMode m_blendingMode;
    State m_state;
};
