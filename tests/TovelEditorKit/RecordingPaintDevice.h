#pragma once

#include <QColor>
#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QRectF>
#include <QString>
#include <memory>

// A paint device that draws nothing and remembers what was painted on it, so that tests check
// drawing geometry exactly: filled rectangles and shapes with their colour, stroked paths, texts
// with the point they were drawn at (the baseline's left end) and their font.
class RecordingPaintDevice : public QPaintDevice {
public:
    struct Fill {
        QRectF rect;       // the shape's bounding rectangle
        QColor color;
        bool rounded;      // a path (rounded rectangle) rather than a rectangle
    };
    struct Stroke {
        QPainterPath path;
        QColor color;
    };
    struct Text {
        QString text;
        QPointF baseline;
        QFont font;
        QColor color;
    };

    explicit RecordingPaintDevice(QSize size = QSize(800, 2000));
    ~RecordingPaintDevice() override;

    QPaintEngine *paintEngine() const override;

    QList<Fill> fills;
    QList<Stroke> strokes;
    QList<Text> texts;

    // The fills of one colour, in painting order.
    QList<QRectF> fillsOf(const QColor &color) const;
    const Text *text(const QString &drawn) const;
    void clear();

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QSize m_size;
    std::unique_ptr<Engine> m_engine;
};
