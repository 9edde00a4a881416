#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <functional>

class QMouseEvent;
class QWindow;

// The edges of a window of `size` that `position` (window coordinates) lies within `margin` of.
Qt::Edges windowEdgesAt(QSize size, QPoint position, int margin);
// The pointer shape that offers a resize along `edges`; the arrow for none.
Qt::CursorShape resizeCursor(Qt::Edges edges);
// `start` dragged by `delta` along `edges`, never smaller than `minimum` (the far edges stay put).
QRect resizedGeometry(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum);

// A window that draws its own title bar: the window manager gives it no frame, a press and drag on
// the bar's background moves it, a double-click there maximises or restores it, and its edges
// resize it. The window system does the moving and resizing when it can; where it answers that it
// can't (an X server without a window manager), the window follows the pointer itself, so it is
// never left immovable.
class ClientDecorations : public QObject {
    Q_OBJECT
public:
    // How far in from its edges a window can be taken to resize it.
    static constexpr int edgeMargin = 5;

    // Whether this window system manages frameless windows (X11, Wayland). Elsewhere (the
    // offscreen platform) a window keeps whatever frame the system gives it.
    static bool supported();
    // Makes `window` frameless and returns its decorations; answers null, with the window left as
    // it is, where the window system can't do without its frame. Call before the first show.
    static ClientDecorations *install(QWidget *window);
    // The decorations installed on `window`, or null.
    static ClientDecorations *of(const QWidget *window);

    // A press and drag on `area` where `isBackground` (the area's coordinates) answers true moves
    // the window, and a double-click there maximises or restores it; without `isBackground`, all
    // of the area is background.
    void addMoveArea(QWidget *area, std::function<bool(QPoint)> isBackground = {});
    // A window of fixed size has no edges to take.
    bool resizable() const;
    void toggleMaximized();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit ClientDecorations(QWidget *window);
    void watchHandle();
    bool handleWindowMouse(QMouseEvent *event);
    bool handleAreaMouse(QWidget *area, QMouseEvent *event);
    void showEdgeCursor(Qt::Edges edges, QPoint position);
    void endDrag();

    enum class Drag { none, pressed, moving, resizing };

    QWidget *m_window;
    QPointer<QWindow> m_handle;
    std::vector<std::pair<QPointer<QWidget>, std::function<bool(QPoint)>>> m_areas;
    Drag m_drag = Drag::none;
    Qt::Edges m_dragEdges;
    QPoint m_pressGlobal;
    QRect m_startGeometry;
    bool m_edgeCursorShown = false;
};
