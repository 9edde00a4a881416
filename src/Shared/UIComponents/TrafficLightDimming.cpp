/*
 * Fades a window's buttons between a resting and a full opacity. setDimmed() stores the state,
 * starts or ends tracking, then calls updateButtons(), which works out one target opacity for the
 * whole group and sets or animates it. While tracked, the host's events pass through eventFilter()
 * to pointerAt(), which turns positions into enter and exit changes of m_hovering. A set
 * m_trackingRect marks tracking as on, and removeTracking() must run before a new host is taken.
 */
#include "Shared/UIComponents/TrafficLightDimming.h"

#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/WindowChrome.h"

#include <QEasingCurve>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QWidget>
#include <cmath>

namespace {

// Gives the buttons in lightTypes order, leaving out those the chrome lacks; empty when the window
// has no chrome. track() relies on the first one's parent as the host.
QList<QWidget *> buttonsOf(QWidget *window)
{
    QList<QWidget *> buttons;
    if (WindowChrome *chrome = WindowChrome::of(window)) {
        for (WindowChrome::Button which : WindowChrome::lightTypes) {
            if (QWidget *b = chrome->button(which))
                buttons.append(b);
        }
    }
    return buttons;
}

QGraphicsOpacityEffect *opacityEffect(QWidget *button)
{
    // An effect of another kind fails the cast and is replaced, since a widget holds one graphics
    // effect at a time. The button owns the new effect.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(button);
        // Starts fully opaque, the value alphaOf() reports for a button without an effect, so
        // adding one causes no visible jump.
        effect->setOpacity(1.0);
        button->setGraphicsEffect(effect);
    }
    return effect;
}

QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The curve starts implicitly at (0, 0); the last point must be (1, 1) so that the fade ends
    // exactly on its end value.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

TrafficLightDimming::TrafficLightDimming(QObject *parent) : QObject(parent) {}

TrafficLightDimming::~TrafficLightDimming()
{
    // The host may outlive this object, so its own mouse tracking setting has to be put back.
    removeTracking();
}

qreal TrafficLightDimming::alpha(bool dimmed, bool hovering, bool increaseContrast)
{
    if (!dimmed)
        return 1.0;
    // Only a dimmed group with no pointer near and normal contrast rests at 0.35; each other
    // combination gives 1.0.
    return hovering || increaseContrast ? 1.0 : restingAlpha;
}

qreal TrafficLightDimming::alphaOf(const QWidget *button)
{
    const auto *effect = button ? qobject_cast<const QGraphicsOpacityEffect *>(button->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}

void TrafficLightDimming::setDimmed(bool dimmed, QWidget *window, bool animated)
{
    const bool changed = dimmed != m_isDimmed;
    m_isDimmed = dimmed;
    if (dimmed)
        track(window);
    else
        removeTracking();
    // Hover is forgotten only on a real change of state, so repeating the call with the same value
    // while the pointer is near does not dim the buttons under it.
    if (changed)
        m_hovering = false;
    // A repeated call still corrects the opacity, for instance of a button without an effect yet,
    // but without a fade.
    updateButtons(window, animated && changed);
}

void TrafficLightDimming::mouseEntered()
{
    m_hovering = true;
    // A host that is its own top-level widget has no separate window to look buttons up in, so
    // only the flag changes.
    if (m_trackedHost && m_trackedHost->window() != m_trackedHost)
        updateButtons(m_trackedHost->window(), true);
}

void TrafficLightDimming::mouseExited()
{
    m_hovering = false;
    if (m_trackedHost && m_trackedHost->window() != m_trackedHost)
        updateButtons(m_trackedHost->window(), true);
}

void TrafficLightDimming::track(QWidget *window)
{
    WindowChrome *chrome = WindowChrome::of(window);
    const QList<QWidget *> buttons = buttonsOf(window);
    if (!chrome || buttons.isEmpty())
        return;
    QWidget *host = buttons.first()->parentWidget();
    if (!host)
        return;
    // The union is taken in the chrome's bottom-up frames and turned top-down once for the host.
    QRectF cluster;
    for (WindowChrome::Button which : WindowChrome::lightTypes) {
        if (chrome->button(which))
            cluster = cluster.isNull() ? chrome->frame(which) : cluster.united(chrome->frame(which));
    }
    cluster.adjust(-trackingMargin, -trackingMargin, trackingMargin, trackingMargin);
    // With a host 38 high and buttons at y 14 and 14 high, the margin of 6 gives 8 to 34 from the
    // bottom, so the top-down y is 38 - 34 = 4 and the height 26.
    const QRectF rect(cluster.x(), host->height() - cluster.bottom(), cluster.width(), cluster.height());
    if (m_trackedHost == host && m_trackingRect == rect)
        return;
    // Must come before hasMouseTracking() is read: on the same host it restores the original
    // value, which would otherwise be saved as the true set here.
    removeTracking();
    m_trackedHost = host;
    m_trackingRect = rect;
    m_hostHadTracking = host->hasMouseTracking();
    host->setMouseTracking(true);
    host->installEventFilter(this);
}

void TrafficLightDimming::removeTracking()
{
    // The host pointer is weak, so a host already destroyed is skipped and only the state is
    // cleared.
    if (m_trackingRect && m_trackedHost) {
        m_trackedHost->removeEventFilter(this);
        m_trackedHost->setMouseTracking(m_hostHadTracking);
    }
    m_trackingRect.reset();
    m_trackedHost = nullptr;
}

void TrafficLightDimming::updateButtons(QWidget *window, bool animated)
{
    SystemSettings &settings = SystemSettings::shared();
    const qreal target = alpha(m_isDimmed, m_hovering, settings.increaseContrast());
    const QList<QWidget *> buttons = buttonsOf(window);
    // The small tolerance absorbs rounding. Buttons without an effect count as 1.0, so a group at
    // full opacity gets no effects made for it.
    const bool off = std::any_of(buttons.begin(), buttons.end(),
                                 [&](const QWidget *b) { return std::abs(alphaOf(b) - target) > 0.001; });
    if (!off)
        return;
    // Stopping leaves each button at its present opacity and, through DeleteWhenStopped, disposes
    // of the old group; the weak pointer then clears itself.
    if (m_animation)
        m_animation->stop();
    if (animated && !settings.reduceMotion()) {
        auto *group = new QParallelAnimationGroup(this);
        for (QWidget *b : buttons) {
            auto *fade = new QPropertyAnimation(opacityEffect(b), "opacity", group);
            fade->setDuration(animationMs);
            fade->setEasingCurve(easeInEaseOut());
            // No start value is set, so each fade begins at the button's current opacity and an
            // interrupted one turns round smoothly.
            fade->setEndValue(target);
            group->addAnimation(fade);
        }
        m_animation = group;
        group->start(QAbstractAnimation::DeleteWhenStopped);
        return;
    }
    for (QWidget *b : buttons)
        opacityEffect(b)->setOpacity(target);
}

void TrafficLightDimming::pointerAt(QPointF position)
{
    // Compares with m_hovering so that a stream of moves inside the rectangle starts one fade, not
    // one for each event.
    const bool inside = m_trackingRect && m_trackingRect->contains(position);
    if (inside && !m_hovering)
        mouseEntered();
    else if (!inside && m_hovering)
        mouseExited();
}

bool TrafficLightDimming::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_trackedHost) {
        switch (event->type()) {
        case QEvent::Enter:
            pointerAt(static_cast<QEnterEvent *>(event)->position());
            break;
        case QEvent::MouseMove:
            pointerAt(static_cast<QMouseEvent *>(event)->position());
            break;
        case QEvent::Leave:
            if (m_hovering)
                mouseExited();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so the host still receives the events watched here.
    return QObject::eventFilter(watched, event);
}
