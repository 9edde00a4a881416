/*
 * Draws a button's fill and outline, and a hover tint for any view, from one ink colour at varying
 * opacity. Pointer and press changes pick a target opacity, an animation moves a plain double
 * toward it, and each new value asks for a repaint that reads the double. StyledLabel and
 * OverlayControlHover share the helpers at the top, so both fade alike.
 */
#include "Tovel/Overlay/OverlayControlStyle.h"

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SystemSettings.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Runs the opacity toward `target`: eased over 0.12 s, or at once with Reduce Motion.
void animateOpacity(QVariantAnimation &animation, double &current, double target, QWidget &view)
{
    animation.stop();
    if (SystemSettings::shared().reduceMotion()) {
        // No animation runs here to report a value, so the double is set and the repaint asked for
        // by hand.
        current = target;
        view.update();
        return;
    }
    Animation::easeOut(OverlayControlStyle::tintDuration).applyTo(animation);
    // Starts from the opacity drawn now, so a fade turned round halfway, say at 0.05 on its way to
    // 0.09, goes back from 0.05 without a jump.
    animation.setStartValue(current);
    animation.setEndValue(target);
    animation.start();
}

// The connection keeps a reference to `current`, so that double must be a member of `owner` and
// live as long as the animation does.
QVariantAnimation *opacityAnimation(QObject *owner, double &current, QWidget *view)
{
    auto *animation = new QVariantAnimation(owner);
    QObject::connect(animation, &QVariantAnimation::valueChanged, owner, [&current, view](const QVariant &value) {
        current = value.toDouble();
        view->update();
    });
    return animation;
}

QColor inked(const Color &ink, double opacity)
{
    QColor color = ink.resolved();
    // Scales the ink's own alpha instead of replacing it: ink at alpha 0.5 with opacity 0.13 gives
    // 0.065. The clamp covers styles whose rest or lift push the product out of range.
    color.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return color;
}

} // namespace

OverlayControlStyle::Shape OverlayControlStyle::capsule()
{
    return [](const QRectF &rect) {
        // Half the shorter side makes the short ends full half circles: an 80 by 24 rectangle gets
        // a radius of 12.
        const qreal radius = std::min(rect.width(), rect.height()) / 2;
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        return path;
    };
}

OverlayControlStyle::Shape OverlayControlStyle::roundedRectangle(qreal cornerRadius)
{
    return [cornerRadius](const QRectF &rect) {
        QPainterPath path;
        path.addRoundedRect(rect, cornerRadius, cornerRadius);
        return path;
    };
}

double OverlayControlStyle::fillOpacity(bool pressed, bool hovering) const
{
    // The pressed and hover values replace `rest`, while `lift` is added to whichever is chosen:
    // with rest 0.05 and lift 0.02 the fill goes 0.07, 0.11, 0.15.
    const double base = pressed ? pressedOpacity : hovering ? hoverOpacity : rest;
    return base + lift;
}

// The outline over the label; clicks go through it.
class OverlayControlStyle::StyledLabel::Outline : public QWidget {
public:
    explicit Outline(StyledLabel *button) : QWidget(button), m_button(button)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const OverlayControlStyle &style = m_button->controlStyle();
        // Calling an empty std::function throws, so a style without a shape has to stop here.
        if (style.stroke <= 0 || !style.shape)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(inked(style.ink, style.stroke), strokeWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(style.shape(QRectF(rect())));
    }

private:
    StyledLabel *m_button;
};

// The opacity is computed from m_style, as `style` has been moved from by then; this relies on
// m_style being declared before m_opacity. Starting at the rest value means the first paint needs
// no fade.
OverlayControlStyle::StyledLabel::StyledLabel(OverlayControlStyle style, QWidget *label, QWidget *parent)
    : QAbstractButton(parent), m_style(std::move(style)), m_label(label), m_opacity(m_style.fillOpacity(false, false))
{
    m_animation = opacityAnimation(this, m_opacity, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Made after the label joined the button, so it stacks above it. It stays out of the layout,
    // and resizeEvent gives it its size.
    m_outline = new Outline(this);
    connect(this, &QAbstractButton::pressed, this, &StyledLabel::refresh);
    connect(this, &QAbstractButton::released, this, &StyledLabel::refresh);
}

QSize OverlayControlStyle::StyledLabel::sizeHint() const
{
    return m_label->sizeHint();
}

void OverlayControlStyle::StyledLabel::paintEvent(QPaintEvent *)
{
    if (!m_style.shape || m_opacity <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(m_style.shape(QRectF(rect())), inked(m_style.ink, m_opacity));
}

void OverlayControlStyle::StyledLabel::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Set before refresh, which reads it to choose the target.
    m_hovering = true;
    refresh();
}

void OverlayControlStyle::StyledLabel::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    refresh();
}

void OverlayControlStyle::StyledLabel::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_outline->setGeometry(rect());
    m_outline->raise();
}

void OverlayControlStyle::StyledLabel::refresh()
{
    const double target = m_style.fillOpacity(isDown(), m_hovering);
    // A fade already heading for this target is left alone; starting it again would draw it out
    // beyond its 0.12 s.
    if (target == m_animation->endValue().toDouble() && m_animation->state() == QAbstractAnimation::Running)
        return;
    // Equal opacity counts as settled only when nothing runs: if the pointer leaves just as a fade
    // from 0 to 0.09 begins, the opacity is still 0, but that fade must be stopped.
    if (target == m_opacity && m_animation->state() != QAbstractAnimation::Running)
        return;
    animateOpacity(*m_animation, m_opacity, target, *this);
}

OverlayControlHover::OverlayControlHover(QWidget *view, Color ink, qreal cornerRadius)
    : QObject(view), m_view(view), m_ink(std::move(ink)), m_cornerRadius(cornerRadius)
{
    m_animation = opacityAnimation(this, m_opacity, view);
    view->setAttribute(Qt::WA_Hover);
    view->installEventFilter(this);
}

bool OverlayControlHover::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::Enter: setHovering(true); break;
    case QEvent::Leave: setHovering(false); break;
    case QEvent::Paint:
        // Painted before the view's own content, so the content lies over it.
        if (m_opacity > 0) {
            // This painter has to end before the view opens its own on the same widget, which the
            // enclosing block sees to.
            QPainter painter(m_view);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(m_view->rect()), m_cornerRadius, m_cornerRadius);
            painter.fillPath(path, inked(m_ink, m_opacity));
        }
        break;
    default: break;
    }
    // Returning false lets the view handle the event too, its own painting included.
    return false;
}

void OverlayControlHover::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    animateOpacity(*m_animation, m_opacity, hovering ? OverlayControlStyle::hoverOpacity : 0, *m_view);
}
