/*
 * Draws and manages a title bar inside a window, with three round buttons in a container along the
 * top edge. Button frames are stored from the top left, but callers read and set them from the
 * bottom left, so frame and setFrameOrigin convert in opposite directions. Changes go through
 * place to the widget and are then announced by frameChanged, which lets observers correct a
 * position.
 */
#include "Shared/UIComponents/WindowChrome.h"

#include <QAbstractButton>
#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace {

class TitlebarButton final : public QAbstractButton {
public:
    TitlebarButton(QColor colour, QWidget *parent) : QAbstractButton(parent), m_colour(colour)
    {
        // No mouse tracking of its own, so the pointer's moves reach the container's tracking.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_colour.darker(125), 0.5));
        painter.setBrush(m_colour);
        // The half-pixel inset keeps the outline, which straddles the ellipse's edge, inside the
        // widget.
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }

private:
    QColor m_colour;
};

int indexOf(WindowChrome::Button which)
{
    // The enum's order is also the index into the buttons, frames and colours, so reordering it
    // would mix them up.
    return int(which);
}

} // namespace

WindowChrome::WindowChrome(QWidget *window) : QObject(window) {}

WindowChrome *WindowChrome::of(const QWidget *window)
{
    // Only direct children are searched, so a chrome belonging to a nested widget is not mistaken
    // for this window's. The constructor's parent makes the chrome such a child.
    return window ? window->findChild<WindowChrome *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

ClientTitlebarChrome::ClientTitlebarChrome(QWidget *window, qreal height) : WindowChrome(window)
{
    m_container = new QWidget(window);
    m_container->setObjectName(QStringLiteral("titlebarContainer"));
    m_container->setGeometry(0, 0, window->width(), int(std::lround(height)));
    m_container->installEventFilter(this);
    window->installEventFilter(this);
    const std::array<QColor, 3> colours{QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (Button which : lightTypes) {
        const int i = indexOf(which);
        m_buttons[i] = new TitlebarButton(colours[i], m_container);
        // The left edges fall at 12, 32 and 52, which leaves 6 between buttons 14 wide.
        m_frames[i] = QRectF(12 + 20 * i, 6, buttonSize, buttonSize);
        place(which);
    }
}

QWidget *ClientTitlebarChrome::button(Button which) const
{
    return m_buttons[indexOf(which)];
}

QRectF ClientTitlebarChrome::frame(Button which) const
{
    const QRectF f = m_frames[indexOf(which)];
    const QWidget *parent = m_buttons[indexOf(which)] ? m_buttons[indexOf(which)]->parentWidget() : nullptr;
    const qreal height = parent ? parent->height() : 0;
    // In a bar 28 high, a button 14 high stored at y = 6 has its bottom at 20 and is reported at y
    // = 8. The answer shifts with the bar's height although the stored frame does not.
    return QRectF(f.x(), height - f.bottom(), f.width(), f.height());
}

void ClientTitlebarChrome::setFrameOrigin(Button which, QPointF origin)
{
    const QWidget *b = m_buttons[indexOf(which)];
    if (!b)
        return;
    const qreal height = b->parentWidget() ? b->parentWidget()->height() : 0;
    QRectF &f = m_frames[indexOf(which)];
    const QRectF moved(origin.x(), height - origin.y() - f.height(), f.width(), f.height());
    // An unchanged frame emits nothing, so an observer that sets the same origin again does not
    // wake itself.
    if (moved == f)
        return;
    f = moved;
    place(which);
    emit frameChanged(which);
}

void ClientTitlebarChrome::setTopLeftFrame(Button which, const QRectF &frame)
{
    m_frames[indexOf(which)] = frame;
    place(which);
    // Emitted even for an equal frame, unlike in setFrameOrigin.
    emit frameChanged(which);
}

void ClientTitlebarChrome::removeButton(Button which)
{
    // Deleting the widget clears its QPointer, so button answers null and place skips it; the
    // stored frame remains.
    delete m_buttons[indexOf(which)];
}

void ClientTitlebarChrome::place(Button which)
{
    // The widget is rounded to whole pixels while m_frames keeps the fraction, so reading a frame
    // back gives the exact position.
    if (QWidget *b = m_buttons[indexOf(which)])
        b->setGeometry(m_frames[indexOf(which)].toRect());
}

bool ClientTitlebarChrome::eventFilter(QObject *watched, QEvent *event)
{
    // The bar follows the window's width and keeps its own height.
    if (event->type() == QEvent::Resize && m_container && watched == m_container->parentWidget())
        m_container->resize(m_container->parentWidget()->width(), m_container->height());
    return WindowChrome::eventFilter(watched, event);
}
