#pragma once

#include <QGraphicsEffect>
#include <QVariantAnimation>

class QWidget;

// Pressed controls sink a little: the widget is painted scaled to 0.97 about its centre while
// pressed and at full size otherwise, each change eased in and out over `pressAnimDuration`.
class PressRecess : public QGraphicsEffect {
    Q_OBJECT
public:
    static constexpr qreal pressedScale = 0.97;

    explicit PressRecess(QObject *parent = nullptr);

    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);
    // The scale painted now.
    qreal scale() const { return m_scale; }
    const QVariantAnimation &animation() const { return m_animation; }

protected:
    void draw(QPainter *painter) override;

private:
    QVariantAnimation m_animation;
    qreal m_scale = 1;
    bool m_pressed = false;
};

// Installs a PressRecess on the widget (replacing any other effect) and returns it.
PressRecess *pressRecess(QWidget *view);
