#pragma once

#include "Shared/Themes/Animation.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

#include <functional>

// One number of a painted view moving towards a target with one of the motion tokens; without
// animation it is at the target at once. Each step calls back so that the view repaints.
class TabTween {
public:
    TabTween(QObject *owner, double value, std::function<void()> step)
        : m_value(value), m_target(value), m_animation(new QVariantAnimation(owner))
    {
        QObject::connect(m_animation, &QVariantAnimation::valueChanged, owner, [this, step = std::move(step)](const QVariant &v) {
            m_value = v.toDouble();
            step();
        });
    }
    ~TabTween()
    {
        // The tween may end inside its own animation's signal.
        if (m_animation) {
            m_animation->disconnect();
            m_animation->stop();
            m_animation->deleteLater();
        }
    }
    TabTween(const TabTween &) = delete;
    TabTween &operator=(const TabTween &) = delete;

    double value() const { return m_value; }
    double target() const { return m_target; }
    bool isRunning() const { return m_animation && m_animation->state() == QAbstractAnimation::Running; }
    QVariantAnimation *animation() const { return m_animation; }

    void go(double target, const Animation &animation)
    {
        if (target == m_target && (isRunning() || m_value == target))
            return;
        m_target = target;
        m_animation->stop();
        if (animation.isNone() || animation.durationMs() <= 0) {
            m_value = target;
            return;
        }
        animation.applyTo(*m_animation);
        m_animation->setStartValue(m_value);
        m_animation->setEndValue(target);
        m_animation->start();
    }

private:
    double m_value;
    double m_target;
    QPointer<QVariantAnimation> m_animation;
};
