#include "TovelEditorKit/WritingGoalRing.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

WritingGoalRing::WritingGoalRing(WritingGoalProgress progress, qreal size, Color track, Color fill, Color reached,
                                 QWidget *parent)
    : QWidget(parent), m_progress(progress), m_size(size), m_track(std::move(track)), m_fill(std::move(fill)),
      m_reached(std::move(reached))
{
    // One element for assistive tools: the ring reads as its label and value, never as parts.
    setAccessibleName(QStringLiteral("Writing goal"));
    setFixedSize(sizeHint());
    updateAccessibleValue();
}

void WritingGoalRing::setProgress(WritingGoalProgress progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    updateAccessibleValue();
    update();
}

void WritingGoalRing::setColors(Color track, Color fill, Color reached)
{
    m_track = std::move(track);
    m_fill = std::move(fill);
    m_reached = std::move(reached);
    update();
}

qreal WritingGoalRing::lineWidth(qreal size)
{
    return std::max(size / 7, 1.5);
}

double WritingGoalRing::fraction(const WritingGoalProgress &progress)
{
    if (progress.target <= 0)
        return 0;
    return std::min(double(progress.current) / double(progress.target), 1.0);
}

Color WritingGoalRing::arcColor() const
{
    return m_progress.target > 0 && m_progress.current >= m_progress.target ? m_reached : m_fill;
}

QSize WritingGoalRing::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return QSize(side, side);
}

void WritingGoalRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal lw = lineWidth(m_size);
    // The stroke is centred on the circle's edge, so the circle is inset by half a stroke to stay
    // inside the frame.
    const QRectF circle = QRectF((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size)
                              .adjusted(lw / 2, lw / 2, -lw / 2, -lw / 2);

    QPen track(m_track.resolved(), lw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    track.setMiterLimit(10);
    painter.setPen(track);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);

    const double f = fraction(m_progress);
    if (f <= 0)
        return;
    painter.setPen(QPen(arcColor().resolved(), lw, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Qt's angles run counter-clockwise from three o'clock: start at twelve and sweep negative.
    QPainterPath arc;
    arc.arcMoveTo(circle, 90);
    arc.arcTo(circle, 90, -360.0 * f);
    painter.drawPath(arc);
}

void WritingGoalRing::updateAccessibleValue()
{
    setAccessibleDescription(m_progress.label());
}
