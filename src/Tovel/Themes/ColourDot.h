#pragma once

#include "TovelText/Color.h"

#include <QWidget>

// A round colour swatch: a circle filled with the colour, outlined inside its edge by a faint
// hairline, optionally padded with a ring around it. Clicks count only within the circle.
class ColourDot : public QWidget {
    Q_OBJECT
public:
    ColourDot(Color colour, qreal diameter, qreal padding, QWidget *parent = nullptr);

    const Color &colour() const { return m_colour; }
    // The ring over the padded circle, `width` wide; transparent hides it.
    void setRing(const QColor &colour, qreal width);
    QColor ringColour() const { return m_ringColour; }

    // The circle, in the dot's coordinates.
    QRectF circle() const;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool inCircle(const QPointF &point) const;

    Color m_colour;
    qreal m_diameter;
    qreal m_padding;
    QColor m_ringColour = Qt::transparent;
    qreal m_ringWidth = 0;
    bool m_pressed = false;
};
