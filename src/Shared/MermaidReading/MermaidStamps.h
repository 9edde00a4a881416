#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <functional>
#include <optional>
#include <vector>

class QPainter;

// Rasterised shapes reused within one painting. Qt's antialiasing rasteriser costs far more per
// shape than blending its pixels, and a diagram repeats itself: boxes of one size, lines of one
// course, the same arrowheads. A shape that recurs is rasterised once into a small stamp and then
// blended wherever it recurs. A stamp is only reused at the same fraction of a device pixel, so its
// coverage is the coverage painting it there would give; only the blending of overlapping shapes
// may round differently.
//
// Works only where pixels can be written directly: a raster painter on a premultiplied ARGB image,
// no clip, full opacity, source-over, and a transform that only scales evenly and moves.
class MermaidStamps {
public:
    // Stamps for the painter, or none when it does not qualify.
    static std::optional<MermaidStamps> on(QPainter &painter);

    // The key of a shape described by `recipe` (its geometry relative to `anchor` and its look),
    // placed with its anchor at `anchor` in the painter's user space.
    QByteArray key(QByteArray recipe, QPointF anchor) const;
    // Notes one more use of the key; only keys used more than once are stamped.
    void count(const QByteArray &key);
    bool repeated(const QByteArray &key) const;

    // Blends the stamp of `key` with its anchor at `anchor`, first painting it with `paint` when
    // there is none yet. `bounds` holds everything `paint` can touch, in user space. False when the
    // shape is too large to stamp; the caller then paints it directly.
    bool stamp(const QByteArray &key, QPointF anchor, QRectF bounds, const std::function<void(QPainter &)> &paint);

private:
    // A run of pixels in one row of a stamp, all opaque (copied) or blended.
    struct Run {
        int y;
        int x;
        int length;
        bool opaque;
    };

    struct Stamp {
        QImage pixels;
        // Where the stamp sits, in device pixels, relative to the anchor's device pixel.
        QPoint offset;
        // Its painted pixels; fully transparent ones are left out.
        std::vector<Run> runs;
    };

    MermaidStamps(QImage *target, QTransform transform) : m_target(target), m_transform(transform) {}

    QPoint anchorPixel(QPointF anchor) const;
    static std::vector<Run> runsOf(const QImage &image);
    void blend(const Stamp &stamp, QPoint at);

    QImage *m_target;
    QTransform m_transform;
    QHash<QByteArray, int> m_uses;
    QHash<QByteArray, std::optional<Stamp>> m_stamps;
    qint64 m_stampedPixels = 0;
};
