/*
 * QPainter's calls reach the engine, which keeps the current pen, brush and transform from
 * updateState and turns later drawing calls into entries of the device's public lists. Geometry is
 * mapped through the transform first, so the lists hold device coordinates whatever translation or
 * scale the painter had. The entries add up over several paintings until clear() empties the
 * lists.
 */
#include "RecordingPaintDevice.h"

#include <QPainter>

class RecordingPaintDevice::Engine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine copes with transforms, brushes and the rest
    // itself, so calls arrive in logical coordinates instead of being emulated beforehand.
    explicit Engine(RecordingPaintDevice &device) : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
        if (state.state() & DirtyBrushOrigin)
            ;
    }
    void drawRects(const QRectF *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            record(QPainterPath(), m_transform.mapRect(rects[i]), false);
    }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            record(QPainterPath(), m_transform.mapRect(QRectF(rects[i])), false);
    }
    void drawPath(const QPainterPath &path) override { record(m_transform.map(path), m_transform.map(path).boundingRect(), true); }
    void drawPolygon(const QPointF *points, int count, PolygonDrawMode) override
    {
        QPainterPath path;
        path.addPolygon(QPolygonF(QList<QPointF>(points, points + count)));
        record(m_transform.map(path), m_transform.map(path).boundingRect(), true);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        m_device.texts.append({item.text(), m_transform.map(p), item.font(), m_pen.color()});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        // An image has no single colour, so it gets an invalid QColor: fillsOf() with a real
        // colour passes over it, and fillsOf(QColor()) finds it.
        m_device.fills.append({m_transform.mapRect(r), QColor(), false});
    }

private:
    void record(const QPainterPath &path, const QRectF &bounds, bool rounded)
    {
        if (m_brush.style() != Qt::NoBrush)
            m_device.fills.append({bounds, m_brush.color(), rounded});
        // Rectangles arrive with an empty path and rounded false, so their outline leaves no
        // stroke; a path with both brush and pen gives a fill and a stroke.
        if (m_pen.style() != Qt::NoPen && rounded)
            m_device.strokes.append({path, m_pen.color()});
    }

    RecordingPaintDevice &m_device;
    QPen m_pen;
    QBrush m_brush;
    QTransform m_transform;
};

RecordingPaintDevice::RecordingPaintDevice(QSize size) : m_size(size), m_engine(std::make_unique<Engine>(*this)) {}
// Defined here, where Engine is a complete type, since the unique_ptr has to delete it.
RecordingPaintDevice::~RecordingPaintDevice() = default;

QPaintEngine *RecordingPaintDevice::paintEngine() const { return m_engine.get(); }

int RecordingPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return 96;
    case PdmDepth:
        return 32;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        // Qt expects the ratio times its fixed scale here, so this is the same ratio of 1 as
        // above.
        return int(QPaintDevice::devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}

QList<QRectF> RecordingPaintDevice::fillsOf(const QColor &color) const
{
    QList<QRectF> rects;
    for (const Fill &fill : fills) {
        if (fill.color == color)
            rects.append(fill.rect);
    }
    return rects;
}

const RecordingPaintDevice::Text *RecordingPaintDevice::text(const QString &drawn) const
{
    // The first exact match wins. The pointer leads into texts, so it holds only until that list
    // changes, by clear() or more painting.
    for (const Text &text : texts) {
        if (text.text == drawn)
            return &text;
    }
    return nullptr;
}

void RecordingPaintDevice::clear()
{
    fills.clear();
    strokes.clear();
    texts.clear();
}
