/*
 * Fills the widget's rounded shape and then strokes it; m_fill is called at each paint, so it must
 * hold a callable function.
 */
#include "Tovel/Properties/BorderedBox.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QPainter>
#include <QPainterPath>

BorderedBox::BorderedBox(std::function<Color()> fill, qreal radius, QWidget *parent)
    : QWidget(parent), m_fill(std::move(fill)), m_radius(radius)
{
}

void BorderedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(shape, m_fill().resolved());
    // Half a point in, so the whole stroke lies inside the shape.
    const QRectF inner = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the inset so both curves share a centre: 8 for the fill gives 7.5
    // here.
    painter.drawRoundedRect(inner, m_radius - 0.5, m_radius - 0.5);
}
