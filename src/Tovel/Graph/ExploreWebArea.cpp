/*
 * Paints the edges of the web over a dot grid and turns mouse drags and trackpad pinches into
 * signals. Strokes arrive through setStrokes in view coordinates, and paintEvent groups them by
 * opacity on an image layer that is reused between frames. Pans and pinches are reported as totals
 * since the gesture began, once past a threshold, so the receiver applies them to a state saved at
 * the start.
 */
#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

ExploreWebArea::ExploreWebArea(QWidget *parent) : QWidget(parent) {}

void ExploreWebArea::setStrokes(QList<Stroke> strokes)
{
    m_strokes = std::move(strokes);
    update();
}

void ExploreWebArea::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The dots stay put in the view while the web pans and zooms under them.
    paintGraphDotGrid(painter, size());

    // Translucent strokes are slow to blend, each a pass of its own: the edges of one opacity are
    // stroked solid on a clear layer and the layer laid over at that opacity, a few blends a frame
    // however many edges the web has.
    QList<qreal> opacities;
    // The order of first use is also the stacking order: strokes of one opacity lie wholly below
    // those of the next.
    for (const Stroke &stroke : std::as_const(m_strokes))
        if (!opacities.contains(stroke.color.alphaF()))
            opacities.append(stroke.color.alphaF());
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // The layer is kept in device pixels, so 400 × 300 at ratio 2 needs 800 × 600. At least one
    // pixel is allotted, since a painter cannot open on an empty image.
    if (m_layer.size() != pixels || m_layer.devicePixelRatio() != ratio) {
        m_layer = QImage(pixels.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_layer.setDevicePixelRatio(ratio);
    }
    const QRect dirty = event->rect();
    for (const qreal opacity : std::as_const(opacities)) {
        if (opacity <= 0)
            continue;
        // Strokes of the previous opacity would otherwise be laid over a second time.
        m_layer.fill(Qt::transparent);
        {
            QPainter layer(&m_layer);
            layer.setRenderHint(QPainter::Antialiasing);
            layer.setClipRect(dirty);
            for (const Stroke &stroke : std::as_const(m_strokes)) {
                if (stroke.color.alphaF() != opacity)
                    continue;
                QColor solid = stroke.color;
                solid.setAlphaF(1);
                QPen pen(solid, stroke.width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
                pen.setMiterLimit(10);
                if (!stroke.dashes.isEmpty()) {
                    // QPen measures dashes in pen widths.
                    QList<qreal> pattern;
                    // A dash of 4 on a stroke 2 wide becomes 2 pen widths. Flat caps keep that
                    // length; round ones would add 1 at each end and shrink a gap of 4 to 2.
                    for (qreal length : stroke.dashes)
                        pattern.append(length / stroke.width);
                    pen.setDashPattern(pattern);
                    pen.setCapStyle(Qt::FlatCap);
                }
                layer.setPen(pen);
                layer.drawLine(stroke.line);
            }
        }
        painter.save();
        painter.setOpacity(opacity);
        // The source is measured in the layer's pixels: at ratio 2, a dirty corner at (10, 20)
        // reads from (20, 40).
        painter.drawImage(dirty, m_layer, QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
        painter.restore();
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
    // Holds back small jitters of a click; once panning, moves back near the press still count.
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
    // A plain click reports nothing.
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
        // Changes multiply: two of 0.1 give 1.1 × 1.1 = 1.21. A zoom without a begin event starts
        // from 1.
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
