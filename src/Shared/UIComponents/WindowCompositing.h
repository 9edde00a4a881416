#pragma once

class QWidget;

// Whether the desktop composites windows, so that the clear pixels of a translucent window show
// what lies under it. An X server without a compositing manager shows them black, and the
// offscreen platform composites nothing either; there a floating window paints opaque instead.
namespace WindowCompositing {

// X11: whether a compositing manager owns the screen's _NET_WM_CM_Sn selection. Wayland always
// composites; the offscreen platform and any other never does. Asked afresh at every call, since
// a compositing manager may start or stop while the application runs.
bool available();

// Makes a floating window translucent where that shows, and opaque elsewhere. Returns whether it
// is translucent: when not, its paint event must fill every pixel (in the theme's colour).
bool makeTranslucentIfComposited(QWidget *window);

} // namespace WindowCompositing
