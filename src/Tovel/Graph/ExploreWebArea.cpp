#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <cmath>

ExploreWebArea::ExploreWebArea(QWidget *parent) : QWidget(parent) {}

void ExploreWebArea::setStrokes(QList<Stroke> strokes)
{
    m_strokes = std::move(strokes);
    update();
}

void ExploreWebArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dots stay put in the view while the web pans and zooms under them.
    paintGraphDotGrid(painter, size());

    painter.setBrush(Qt::NoBrush);
    for (const Stroke &stroke : std::as_const(m_strokes)) {
        QPen pen(stroke.color, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        if (!stroke.dashes.isEmpty()) {
            // QPen measures dashes in pen widths.
            QList<qreal> pattern;
            for (qreal length : stroke.dashes)
                pattern.append(length / stroke.width);
            pen.setDashPattern(pattern);
            pen.setCapStyle(Qt::FlatCap);
        }
        painter.setPen(pen);
        painter.drawLine(stroke.line);
    }
}

void ExploreWebArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(QSizeF(size()));
}

void ExploreWebArea::mousePressEvent(QMouseEvent *event)
{
    m_panning = false;
    m_pressAt.reset();
    if (event->button() == Qt::LeftButton)
        m_pressAt = event->position();
    event->accept();
}

void ExploreWebArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF translation = event->position() - *m_pressAt;
    if (!m_panning && std::hypot(translation.x(), translation.y()) < panThreshold)
        return;
    m_panning = true;
    emit panChanged(QSizeF(translation.x(), translation.y()));
}

void ExploreWebArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt.reset();
    if (m_panning) {
        m_panning = false;
        emit panEnded();
    }
}

bool ExploreWebArea::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_magnification = 1;
            m_pinching = false;
            break;
        case Qt::ZoomNativeGesture: {
            // Each event carries the change since the last one.
            m_magnification = m_magnification.value_or(1) * (1 + gesture->value());
            if (!m_pinching && std::abs(*m_magnification - 1) < pinchThreshold)
                break;
            m_pinching = true;
            emit pinchChanged(*m_magnification);
            break;
        }
        case Qt::EndNativeGesture:
            m_magnification.reset();
            if (m_pinching) {
                m_pinching = false;
                emit pinchEnded();
            }
            break;
        default:
            break;
        }
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
