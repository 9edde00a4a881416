#pragma once

#include <QGraphicsEffect>
#include <QPixmap>
#include <QWidget>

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
    // Pictures `original` and takes its place in `parent`.
    OverlayGhost(QWidget *original, QWidget *parent);

    OverlayTransitionEffect *effect() const { return m_effect; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_picture;
    OverlayTransitionEffect *m_effect;
};
