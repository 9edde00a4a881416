#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <optional>

#include <QAbstractAnimation>

class QWidget;

// Rests a window's buttons at a low opacity and brings them to full opacity while the pointer is
// near them. The "tracking area" is a rectangle on the buttons' parent, read from its enter, leave
// and move events with mouse tracking on; the opacity is a graphics effect on each button.
class TrafficLightDimming final : public QObject {
    Q_OBJECT
public:
    static constexpr qreal restingAlpha = 0.35;
    static constexpr int animationMs = 200;
    // How far around the button cluster the pointer counts as near.
    static constexpr qreal trackingMargin = 6;

    explicit TrafficLightDimming(QObject *parent = nullptr);
    ~TrafficLightDimming() override;

    static qreal alpha(bool dimmed, bool hovering, bool increaseContrast);
    // A button's opacity as drawn (1 without an effect).
    static qreal alphaOf(const QWidget *button);

    bool isDimmed() const { return m_isDimmed; }
    bool hovering() const { return m_hovering; }
    QWidget *trackedHost() const { return m_trackedHost; }
    // In the host's top-left coordinates; none while nothing is tracked.
    std::optional<QRectF> trackingRect() const { return m_trackingRect; }
    // The fade in flight, if any.
    QAbstractAnimation *runningAnimation() const { return m_animation; }

    void setDimmed(bool dimmed, QWidget *window, bool animated);
    // The pointer entered or left the tracked rectangle.
    void mouseEntered();
    void mouseExited();

    // Shared with the window accessor, which steps through the same dimming on each update.
    void track(QWidget *window);
    void removeTracking();
    void updateButtons(QWidget *window, bool animated);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerAt(QPointF position);

    QPointer<QWidget> m_trackedHost;
    std::optional<QRectF> m_trackingRect;
    bool m_hovering = false;
    bool m_isDimmed = false;
    bool m_hostHadTracking = false;
    QPointer<QAbstractAnimation> m_animation;
};
