/*
 * Gives a frameless top-level window edge resizing and dragging by chosen areas. `install`
 * attaches one object to the window, which filters the events of the window, its native handle and
 * the registered move areas. Mouse events reach the handle first, so the resize edges win over an
 * area or widget beneath them. Either kind of drag is offered to the window system first; if that
 * refuses, the object moves or resizes the window itself, with the drag state and starting
 * geometry kept from press to release.
 */
#include "Shared/UIComponents/ClientDecorations.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

Qt::Edges windowEdgesAt(QSize size, QPoint position, int margin)
{
    Qt::Edges edges;
    if (position.x() < 0 || position.y() < 0 || position.x() >= size.width() || position.y() >= size.height())
        return edges;
    // With a width of 800 and a margin of 6, x from 0 to 5 is left and 794 to 799 is right. In a
    // window narrower than two margins, left and top win where the bands overlap.
    if (position.x() < margin)
        edges |= Qt::LeftEdge;
    else if (position.x() >= size.width() - margin)
        edges |= Qt::RightEdge;
    if (position.y() < margin)
        edges |= Qt::TopEdge;
    else if (position.y() >= size.height() - margin)
        edges |= Qt::BottomEdge;
    return edges;
}

Qt::CursorShape resizeCursor(Qt::Edges edges)
{
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical) {
        const bool falling = (edges & Qt::LeftEdge) == bool(edges & Qt::TopEdge);
        return falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    }
    if (horizontal)
        return Qt::SizeHorCursor;
    if (vertical)
        return Qt::SizeVerCursor;
    return Qt::ArrowCursor;
}

QRect resizedGeometry(const QRect &start, Qt::Edges edges, QPoint delta, QSize minimum)
{
    QRect g = start;
    const int minWidth = std::max(minimum.width(), 1);
    const int minHeight = std::max(minimum.height(), 1);
    // QRect's right is left + width - 1. Starting at x = 100 and 400 wide, the right edge is 499;
    // with a minimum of 300 the left edge stops at 499 + 1 - 300 = 200, so the opposite side stays
    // put instead of being pushed along.
    if (edges & Qt::LeftEdge)
        g.setLeft(std::min(start.left() + delta.x(), start.right() + 1 - minWidth));
    if (edges & Qt::RightEdge)
        g.setRight(std::max(start.right() + delta.x(), start.left() + minWidth - 1));
    if (edges & Qt::TopEdge)
        g.setTop(std::min(start.top() + delta.y(), start.bottom() + 1 - minHeight));
    if (edges & Qt::BottomEdge)
        g.setBottom(std::max(start.bottom() + delta.y(), start.top() + minHeight - 1));
    return g;
}

bool ClientDecorations::supported()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

ClientDecorations *ClientDecorations::install(QWidget *window)
{
    if (!window || !window->isWindow() || !supported())
        return nullptr;
    if (ClientDecorations *existing = of(window))
        return existing;
    // Changing the flag hides a window that is already on screen, so it has to be shown again
    // afterwards.
    window->setWindowFlag(Qt::FramelessWindowHint, true);
    return new ClientDecorations(window);
}

ClientDecorations *ClientDecorations::of(const QWidget *window)
{
    // Direct children only: a dialog parented to this window may have decorations of its own,
    // which a recursive search could return.
    return window ? window->findChild<ClientDecorations *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ClientDecorations::ClientDecorations(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    watchHandle();
}

void ClientDecorations::watchHandle()
{
    // Null until the native window exists; the filter is then attached by a later call from
    // `eventFilter`.
    QWindow *handle = m_window->windowHandle();
    if (handle == m_handle)
        return;
    if (m_handle)
        m_handle->removeEventFilter(this);
    m_handle = handle;
    if (handle)
        handle->installEventFilter(this);
}

void ClientDecorations::addMoveArea(QWidget *area, std::function<bool(QPoint)> isBackground)
{
    if (!area)
        return;
    m_areas.emplace_back(area, std::move(isBackground));
    area->installEventFilter(this);
}

bool ClientDecorations::resizable() const
{
    // Equal minimum and maximum sizes mean a fixed window, which takes no edge drags and is not
    // maximised from here either.
    return m_window->minimumSize() != m_window->maximumSize();
}

void ClientDecorations::toggleMaximized()
{
    if (!resizable())
        return;
    if (m_window->isMaximized())
        m_window->showNormal();
    else
        m_window->showMaximized();
}

bool ClientDecorations::eventFilter(QObject *watched, QEvent *event)
{
    // The native window is made at the first show and again whenever the flags change.
    if (watched == m_window && (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange || event->type() == QEvent::PlatformSurface))
        watchHandle();
    const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
        || event->type() == QEvent::MouseMove || event->type() == QEvent::MouseButtonDblClick;
    if (watched == m_handle) {
        if (mouse)
            return handleWindowMouse(static_cast<QMouseEvent *>(event));
        // The point (-1, -1) has no child under it, so the window's own cursor comes back.
        if (event->type() == QEvent::Leave && m_edgeCursorShown)
            showEdgeCursor({}, QPoint(-1, -1));
        return false;
    }
    if (mouse) {
        for (const auto &[area, isBackground] : m_areas) {
            if (area == watched)
                return handleAreaMouse(area, static_cast<QMouseEvent *>(event));
        }
    }
    return false;
}

bool ClientDecorations::handleWindowMouse(QMouseEvent *event)
{
    const QPoint position = event->position().toPoint();
    const bool takesEdges = resizable() && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen));
    const Qt::Edges edges = takesEdges ? windowEdgesAt(m_window->size(), position, edgeMargin) : Qt::Edges();
    switch (event->type()) {
    case QEvent::MouseMove:
        if (m_drag == Drag::resizing) {
            const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
            // Worked out from the geometry at the press, not the current one, so a drag past the
            // minimum and back lines up with the pointer again.
            m_window->setGeometry(resizedGeometry(m_startGeometry, m_dragEdges, delta, m_window->minimumSize()));
            return true;
        }
        if (event->buttons() != Qt::NoButton)
            return false;
        // The widgets hear of the move first, since entering one sets the pointer to its shape;
        // the edge's shape is put over it after.
        static_cast<QObject *>(m_handle.data())->event(event);
        showEdgeCursor(edges, position);
        // Calling `event` directly skips the event filters, so the move did not come back here. It
        // has been delivered, and returning false would deliver it twice.
        return true;
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || !edges)
            return false;
        // On success the window system owns the drag and no release is awaited, so `m_drag` stays
        // untouched.
        if (!m_handle->startSystemResize(edges)) {
            m_drag = Drag::resizing;
            m_dragEdges = edges;
            m_pressGlobal = event->globalPosition().toPoint();
            m_startGeometry = m_window->geometry();
        }
        return true;
    case QEvent::MouseButtonRelease:
        if (m_drag != Drag::resizing)
            return false;
        endDrag();
        return true;
    case QEvent::MouseButtonDblClick:
        // Swallowed at an edge, so a move area lying there does not maximise the window.
        return bool(edges);
    default:
        return false;
    }
}

bool ClientDecorations::handleAreaMouse(QWidget *area, QMouseEvent *event)
{
    const auto isBackground = [&] {
        for (const auto &[known, test] : m_areas) {
            if (known == area)
                return !test || test(event->position().toPoint());
        }
        return false;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton || !isBackground())
            return false;
        m_drag = Drag::pressed;
        m_pressGlobal = event->globalPosition().toPoint();
        // The frame's corner, because `move` places the frame; resizing stores `geometry` to match
        // `setGeometry`.
        m_startGeometry = m_window->frameGeometry();
        return true;
    case QEvent::MouseMove: {
        if (m_drag != Drag::pressed && m_drag != Drag::moving)
            return false;
        // The release went elsewhere; without this check the window would go on following a
        // pointer with no left button held.
        if (!(event->buttons() & Qt::LeftButton)) {
            endDrag();
            return false;
        }
        const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
        if (m_drag == Drag::pressed) {
            // Small movements still count as a click: with a drag distance of 10, an offset of (4,
            // 5) adds up to 9 and moves nothing.
            if (delta.manhattanLength() < QApplication::startDragDistance())
                return true;
            // The window system takes the pointer from here; when it can't, the window follows it.
            if (m_handle && m_handle->startSystemMove()) {
                endDrag();
                return true;
            }
            m_drag = Drag::moving;
        }
        if (!m_window->isMaximized())
            m_window->move(m_startGeometry.topLeft() + delta);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_drag != Drag::pressed && m_drag != Drag::moving)
            return false;
        endDrag();
        return true;
    case QEvent::MouseButtonDblClick:
        if (event->button() != Qt::LeftButton || !isBackground())
            return false;
        toggleMaximized();
        return true;
    default:
        return false;
    }
}

// Once the edge shape has been taken off, further moves inside the window leave the handle's
// cursor alone, so the shapes set by widgets survive.
void ClientDecorations::showEdgeCursor(Qt::Edges edges, QPoint position)
{
    if (!m_handle)
        return;
    if (edges) {
        m_handle->setCursor(resizeCursor(edges));
        m_edgeCursorShown = true;
    } else if (m_edgeCursorShown) {
        // Back to the shape of whatever lies under the pointer.
        const QWidget *under = m_window->childAt(position);
        m_handle->setCursor((under ? under : m_window)->cursor());
        m_edgeCursorShown = false;
    }
}

void ClientDecorations::endDrag()
{
    m_drag = Drag::none;
    m_dragEdges = {};
}
