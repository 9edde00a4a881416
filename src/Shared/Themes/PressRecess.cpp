/*
 * Scales a widget's picture by an animated factor. setPressed starts the animation, each value it
 * yields is stored in m_scale and requests a repaint, and draw applies that scale.
 */
#include "Shared/Themes/PressRecess.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/ZanthMotion.h"

#include <QPainter>
#include <QWidget>

PressRecess::PressRecess(QObject *parent) : QGraphicsEffect(parent)
{
    Animation::easeInOut(ZanthTheme::pressAnimDuration).applyTo(m_animation);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
}

void PressRecess::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_animation.stop();
    // Starts from the scale painted now, so a release halfway, at 0.985 say, eases back without a
    // jump.
    m_animation.setStartValue(m_scale);
    m_animation.setEndValue(pressed ? pressedScale : 1.0);
    m_animation.start();
}

void PressRecess::draw(QPainter *painter)
{
    if (qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaling between the two translations keeps the centre fixed: at 0.97 a point 100 units away
    // lands 97 away.
    painter->translate(centre);
    painter->scale(m_scale, m_scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

PressRecess *pressRecess(QWidget *view)
{
    auto *effect = new PressRecess(view);
    view->setGraphicsEffect(effect);
    return effect;
}
