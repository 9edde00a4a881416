#pragma once

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <optional>

// The explore web's area: it paints the fixed dot grid and, over it, the edges of the web (neither
// takes clicks), and turns drags and pinches on its empty space into pan and zoom gestures. The
// chips are its children and take their own events.
class ExploreWebArea : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal panThreshold = 3;
    static constexpr qreal pinchThreshold = 0.01;

    struct Stroke {
        QLineF line;
        QColor color;
        qreal width = 1;
        QList<qreal> dashes; // points on, off, ...; empty for a solid line
    };

    explicit ExploreWebArea(QWidget *parent = nullptr);

    void setStrokes(QList<Stroke> strokes);
    const QList<Stroke> &strokes() const { return m_strokes; }

signals:
    // The total translation since the drag began, at each change.
    void panChanged(QSizeF translation);
    void panEnded();
    // The total magnification since the pinch began, at each change.
    void pinchChanged(qreal magnification);
    void pinchEnded();
    void resized(QSizeF size);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<Stroke> m_strokes;
    QImage m_layer; // the edges of one opacity, before they are laid over the grid
    std::optional<QPointF> m_pressAt;
    bool m_panning = false;
    std::optional<qreal> m_magnification; // while a pinch is under way
    bool m_pinching = false;
};
