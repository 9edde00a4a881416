#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>

#include <functional>

class Animation;
class QVariantAnimation;

// How a panel or a card looks part way into or out of the window: faded, scaled about its top
// centre and moved down. Drawn as an effect of the widget, so the widget itself stays where it is,
// takes the focus and its clicks while it moves.
class OverlayTransitionEffect : public QGraphicsEffect {
public:
    explicit OverlayTransitionEffect(QObject *parent = nullptr) : QGraphicsEffect(parent) {}

    double opacity() const { return m_opacity; }
    double scale() const { return m_scale; }
    qreal offsetY() const { return m_offsetY; }
    void setState(double opacity, double scale, qreal offsetY);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    double m_opacity = 1;
    double m_scale = 1;
    qreal m_offsetY = 0;
};

// What stays of a panel or card that went away while it leaves: a still picture of it, drawn
// through an OverlayTransitionEffect. Takes no clicks.
class OverlayGhost : public QWidget {
public:
    // Pictures `original` as it looks at rest, also part way into the window, and takes its place
    // in `parent`.
    OverlayGhost(QWidget *original, QWidget *parent);

    OverlayTransitionEffect *effect() const { return m_effect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    OverlayTransitionEffect *m_effect;
};

// The entry or exit of `widget` (a panel or card, or the OverlayGhost of one leaving), made but not
// started: `state(effect, shown)` sets the transition for each fraction shown, from 0 on. When it
// ends an entering widget drops the effect and a leaving one is deleted; then `settled` runs, unless
// the widget went first.
QVariantAnimation *makeOverlayTransition(QWidget *widget, bool entering, const Animation &timing,
                                         std::function<void(OverlayTransitionEffect &effect, double shown)> state,
                                         QObject *context, std::function<void()> settled);
