#pragma once

#include <QRectF>

class QPainter;
class QWidget;

// The translucent materials of the desktop the design was drawn on. Here glass and visual-effect
// backgrounds have no blur: they paint the window colour role, partly transparent; the material
// and blending mode are kept as plain values for the views that choose them.
enum class VisualEffectMaterial {
    windowBackground,
    underWindowBackground,
    contentBackground,
    sidebar,
    headerView,
    titlebar,
    menu,
    popover,
    sheet,
    hudWindow,
};

enum class VisualEffectBlendingMode { behindWindow, withinWindow };

struct LiquidGlassBackground {
    VisualEffectMaterial material = VisualEffectMaterial::windowBackground;
    VisualEffectBlendingMode blendingMode = VisualEffectBlendingMode::behindWindow;

    // `windowBg`, resolved for the current drawing appearance, at `liquidGlassOpacity`.
    void paint(QPainter &painter, const QRectF &rect) const;

    friend bool operator==(const LiquidGlassBackground &, const LiquidGlassBackground &) = default;
};

// Puts a LiquidGlassBackground behind the view's content, filling it as it resizes. Returns the
// background widget (a child of the view, below its siblings).
QWidget *liquidGlass(QWidget *view, VisualEffectMaterial material, VisualEffectBlendingMode blendingMode);
