/*
 * Draws the round colour buttons of a toolbar row and limits clicks to their circle. Both button
 * classes share the same helpers for size, hit area and accent ring, and both take the selection's
 * state at construction. They have no setters, so a changed selection calls for new swatches.
 */
#include "Tovel/Canvas/CanvasColourSwatch.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"

#include <QConicalGradient>
#include <QPainter>

namespace {

// Gives a square in the middle of a larger one: a dot of 16 within 23 starts at 3.5 on both axes.
QRectF centred(double side, double within)
{
    const double inset = (within - side) / 2;
    return {inset, inset, side, side};
}

// Compares squared distances with the squared radius, 23 × 23 / 4 = 132.25. The corner (0, 0) lies
// at 264.5 and is outside.
bool inCircle(const QPoint &pos)
{
    const QPointF centre(CanvasColourSwatch::side / 2.0, CanvasColourSwatch::side / 2.0);
    const QPointF d = QPointF(pos) - centre;
    return d.x() * d.x() + d.y() * d.y() <= CanvasColourSwatch::side * CanvasColourSwatch::side / 4.0;
}

void setUp(QAbstractButton &button, const QString &name)
{
    button.setFixedSize(CanvasColourSwatch::side, CanvasColourSwatch::side);
    button.setToolTip(name);
    button.setAccessibleName(name);
    // A click leaves the keyboard focus where it was.
    button.setFocusPolicy(Qt::NoFocus);
    button.setCursor(Qt::ArrowCursor);
}

// The accent ring, stroked inside its 22-point circle.
void drawRing(QPainter &painter)
{
    const double width = 2;
    const QRectF ring = centred(CanvasColourSwatch::ring, CanvasColourSwatch::side);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(SystemColors::controlAccent().resolved(), width));
    // Insetting by half the pen width puts the path on a circle 20 across, so the stroke of 2
    // reaches exactly the 22 of the ring and stays within the 23 of the button.
    painter.drawEllipse(ring.adjusted(width / 2, width / 2, -width / 2, -width / 2));
}

} // namespace

CanvasColourSwatch::CanvasColourSwatch(const std::optional<QString> &value, const QString &name,
                                       const std::optional<QString> &current, QWidget *parent)
    : QAbstractButton(parent), m_value(value), m_current(current)
{
    setUp(*this, name);
}

void CanvasColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = centred(dot, side);
    const std::optional<Color> colour = CanvasColor::color(m_value);
    painter.setPen(Qt::NoPen);
    // A stored value that yields no colour is also painted in the page colour, but without outline
    // and slash, since those depend on the value being absent.
    painter.setBrush(colour ? colour->resolved() : ZanthTheme::canvasBg().resolved());
    painter.drawEllipse(circle);
    if (showsBorder()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ZanthTheme::dividerColor().resolved(), 1));
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    if (showsSlash()) {
        // The slash is laid out in a 17-point frame that starts at 3, so it runs from (7, 16) up
        // to (16, 7), through the button's centre at 11.5.
        const QPointF frame = centred(17, side).topLeft();
        painter.setPen(QPen(ZanthTheme::textSecondary().resolved(), 1.5));
        painter.drawLine(frame + QPointF(4, 13), frame + QPointF(13, 4));
    }
    if (showsRing())
        drawRing(painter);
}

// QAbstractButton asks this before it reacts to a press, so the corners outside the circle do not
// click.
bool CanvasColourSwatch::hitButton(const QPoint &pos) const
{
    return inCircle(pos);
}

CanvasOwnColourSwatch::CanvasOwnColourSwatch(const std::optional<QString> &current, bool huesShown, QWidget *parent)
    : QAbstractButton(parent), m_ringed(CanvasColor::Custom::isCustom(current) || huesShown)
{
    setUp(*this, QStringLiteral("Own colour"));
}

void CanvasOwnColourSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle = centred(CanvasColourSwatch::dot, CanvasColourSwatch::side);
    // Qt's angles turn the other way round: the stops go in reverse so the wheel reads clockwise.
    QConicalGradient wheel(circle.center(), 0);
    const int steps = CanvasColor::Custom::steps;
    // Runs one step past the last hue, and i % steps brings that step back to hue 0, so both ends
    // of the gradient match and no seam shows. With twelve steps, i = 3 puts hue 0.25 at stop
    // 0.75, a quarter turn clockwise from the right.
    for (int i = 0; i <= steps; ++i) {
        const std::optional<Color> colour = CanvasColor::color(CanvasColor::Custom::hexForHue(double(i % steps) / steps));
        wheel.setColorAt(1.0 - double(i) / steps, colour ? colour->resolved() : QColor(Qt::gray));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(wheel);
    painter.drawEllipse(circle);
    if (m_ringed)
        drawRing(painter);
}

bool CanvasOwnColourSwatch::hitButton(const QPoint &pos) const
{
    return inCircle(pos);
}
