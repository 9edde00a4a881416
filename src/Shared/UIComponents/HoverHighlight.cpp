/*
 * Fades a rounded plate in and out behind a widget as the pointer enters and leaves. An event
 * filter on the widget drives both the animation and the painting, so the widget needs no code of
 * its own. Each animation step stores the hover amount and requests a repaint, which draws the
 * plate at that strength.
 */
#include "Shared/UIComponents/HoverHighlight.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWidget>

// The view must not be null; as parent it also owns this object.
HoverHighlight::HoverHighlight(QWidget *view, qreal cornerRadius, bool isPresenting)
    : QObject(view), m_view(view), m_cornerRadius(cornerRadius), m_presenting(isPresenting),
      m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(hoverDurationMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverAmount = value.toReal();
        if (m_view)
            m_view->update();
    });
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
}

void HoverHighlight::setPresenting(bool presenting)
{
    if (m_presenting == presenting)
        return;
    m_presenting = presenting;
    if (m_view)
        m_view->update();
}

// Presenting overrides hover and shows the full plate at once, without a fade.
qreal HoverHighlight::amount() const
{
    return m_presenting ? 1 : m_hoverAmount;
}

void HoverHighlight::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    // Starting from the present amount avoids a jump: a pointer leaving at 0.4 fades from 0.4 to
    // 0.
    m_animation->setStartValue(m_hoverAmount);
    m_animation->setEndValue(hovering ? 1.0 : 0.0);
    m_animation->start();
}

bool HoverHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Enter:
            setHovering(true);
            break;
        case QEvent::Leave:
            setHovering(false);
            break;
        case QEvent::Paint:
            // Painted first, so the view's own content lies over it.
            paintPlate();
            break;
        default:
            break;
        }
    }
    // Nothing is consumed, so the view still handles its own events, painting included.
    return false;
}

void HoverHighlight::paintPlate()
{
    const qreal shown = amount();
    if (shown <= 0 || !m_view)
        return;
    QColor fill = ZanthTheme::textSecondary().resolved();
    // Three factors multiply, so a half-finished fade has half the plate's final alpha.
    fill.setAlphaF(fill.alphaF() * plateOpacity * shown);
    QPainter painter(m_view);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(m_view->rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(plate, fill);
}

HoverHighlight *hoverHighlight(QWidget *view, qreal cornerRadius)
{
    return new HoverHighlight(view, cornerRadius, false);
}
