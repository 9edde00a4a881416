/*
 * Draws a swatch in a square widget of fixed size and turns a left press and release inside the
 * circle into clicked(). The painted circle and the hit test both start from circle(), so they
 * agree; the padding around it leaves room for the ring and takes no clicks.
 */
#include "Tovel/Themes/ColourDot.h"

#include "Shared/Themes/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

ColourDot::ColourDot(Color colour, qreal diameter, qreal padding, QWidget *parent)
    : QWidget(parent), m_colour(std::move(colour)), m_diameter(diameter), m_padding(padding)
{
    // Rounded up so that a fractional size is not cut off: 16 with a padding of 2 gives 20, 9.5
    // without padding gives 10.
    const int side = int(std::ceil(diameter + 2 * padding));
    setFixedSize(side, side);
}

void ColourDot::setRing(const QColor &colour, qreal width)
{
    if (m_ringColour == colour && m_ringWidth == width)
        return;
    m_ringColour = colour;
    m_ringWidth = width;
    update();
}

QRectF ColourDot::circle() const
{
    return QRectF(m_padding, m_padding, m_diameter, m_diameter);
}

QSize ColourDot::sizeHint() const
{
    return size();
}

bool ColourDot::inCircle(const QPointF &point) const
{
    const QPointF d = point - circle().center();
    return std::hypot(d.x(), d.y()) <= m_diameter / 2;
}

void ColourDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF dot = circle();
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_colour.resolved());
    painter.drawEllipse(dot);
    QColor hairline = SystemColors::label().resolved();
    hairline.setAlphaF(hairline.alphaF() * 0.2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(hairline, 0.5));
    // A pen is centred on its path, so moving in by half its 0.5 width keeps the hairline inside
    // the circle.
    painter.drawEllipse(dot.adjusted(0.25, 0.25, -0.25, -0.25));
    if (m_ringWidth > 0 && m_ringColour.alpha() > 0) {
        painter.setPen(QPen(m_ringColour, m_ringWidth));
        const qreal half = m_ringWidth / 2;
        painter.drawEllipse(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

void ColourDot::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton && inCircle(event->position());
    // A press outside the circle is left unaccepted, so it goes on to the parent widget.
    event->setAccepted(m_pressed);
}

void ColourDot::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton && inCircle(event->position());
    m_pressed = false;
    if (click)
        emit clicked();
}
