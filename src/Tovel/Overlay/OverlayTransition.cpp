/*
 * Fades, scales and shifts a widget while it enters or leaves, by redrawing its picture through a
 * graphics effect. makeOverlayTransition installs the effect, or uses the one a ghost already has,
 * and turns the animation's run from 0 to 1 into calls of the caller's state function, which is
 * handed the effect. At the end an entering widget loses its effect and a leaving one is deleted.
 * The caller has to start the returned animation, which the widget owns.
 */
#include "Tovel/Overlay/OverlayTransition.h"

#include "Shared/Themes/Animation.h"

#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <algorithm>

void OverlayTransitionEffect::setState(double opacity, double scale, qreal offsetY)
{
    if (opacity == m_opacity && scale == m_scale && offsetY == m_offsetY)
        return;
    m_opacity = opacity;
    m_scale = scale;
    m_offsetY = offsetY;
    // The bounding rectangle depends on the offset, so it has to be renewed along with it, or the
    // part moved below the old rectangle could be cut off.
    updateBoundingRect();
    update();
}

QRectF OverlayTransitionEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(0, 0, 0, std::max<qreal>(0, m_offsetY));
}

void OverlayTransitionEffect::draw(QPainter *painter)
{
    if (m_opacity >= 1 && m_scale == 1 && m_offsetY == 0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (picture.isNull())
        return;
    const QRectF bounds = boundingRect();
    painter->save();
    painter->setOpacity(painter->opacity() * std::clamp(m_opacity, 0.0, 1.0));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // About the top centre: the panel grows into place from just under its top edge.
    const QPointF anchor(bounds.center().x(), bounds.top());
    // With a scale of 0.9 and an offset of 10, the top edge lands 10 lower, and a point 100 below
    // it lands at 10 + 90 = 100.
    painter->translate(anchor.x(), anchor.y() + m_offsetY);
    painter->scale(m_scale, m_scale);
    painter->translate(-anchor.x(), -anchor.y());
    painter->drawPixmap(offset, picture);
    painter->restore();
}

namespace {

// A panel still coming in is pictured without its entry's fade and scale, which the leaving
// transition applies again from the start; drawn through the effect, it would also be drawn twice
// over (into the effect's picture, then that into the grab), and a panel of rows takes milliseconds.
QPixmap restingPicture(QWidget *original)
{
    QGraphicsEffect *entering = original->graphicsEffect();
    if (!entering || !entering->isEnabled())
        return original->grab();
    entering->setEnabled(false);
    QPixmap picture = original->grab();
    entering->setEnabled(true);
    return picture;
}

} // namespace

OverlayGhost::OverlayGhost(QWidget *original, QWidget *parent)
    : QWidget(parent), m_picture(restingPicture(original)), m_effect(new OverlayTransitionEffect(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(QRect(original->mapTo(parent, QPoint(0, 0)), original->size()));
    setGraphicsEffect(m_effect);
}

void OverlayGhost::paintEvent(QPaintEvent *)
{
    QPainter(this).drawPixmap(0, 0, m_picture);
}

QVariantAnimation *makeOverlayTransition(QWidget *widget, bool entering, const Animation &timing,
                                         std::function<void(OverlayTransitionEffect &effect, double shown)> state,
                                         QObject *context, std::function<void()> settled)
{
    OverlayTransitionEffect *effect = nullptr;
    // A ghost keeps a pointer to its own effect, which setGraphicsEffect would delete on replacing
    // it.
    if (auto *ghost = dynamic_cast<OverlayGhost *>(widget)) {
        effect = ghost->effect();
    } else {
        effect = new OverlayTransitionEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    const auto apply = [effect, entering, state = std::move(state)](double value) { state(*effect, entering ? value : 1 - value); };
    // Sets the first frame now, so that the widget is not painted at rest before the animation
    // starts.
    apply(0);
    auto *animation = new QVariantAnimation(widget);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    timing.applyTo(*animation);
    QObject::connect(animation, &QVariantAnimation::valueChanged, widget, [apply](const QVariant &v) { apply(v.toDouble()); });
    QPointer<QWidget> target(widget);
    QObject::connect(animation, &QVariantAnimation::finished, context, [target, entering, settled = std::move(settled)] {
        if (!target)
            return;
        if (entering) {
            // Deletes the effect, to which `apply` still holds a bare pointer: the animation must
            // not run again after this.
            target->setGraphicsEffect(nullptr);
        } else {
            target->hide();
            target->deleteLater();
        }
        settled();
    });
    return animation;
}
