#include "Shared/MermaidReading/MermaidStamps.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Past this many pixels a stamp costs more memory than it saves time.
constexpr qint64 largestStamp = 512 * 512;

// x × a / 255 on each channel of a premultiplied pixel, rounded as Qt's own source-over rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// The smallest rectangle holding every pixel that is not fully transparent.
QRect paintedPart(const QImage &image)
{
    int top = image.height(), bottom = -1, left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        int first = 0;
        while (first < image.width() && row[first] == 0)
            ++first;
        if (first == image.width())
            continue;
        int last = image.width() - 1;
        while (row[last] == 0)
            --last;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, first);
        right = std::max(right, last);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

std::optional<MermaidStamps> MermaidStamps::on(QPainter &painter)
{
    QPaintEngine *const engine = painter.paintEngine();
    QPaintDevice *const device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto *const image = static_cast<QImage *>(device);
    if (image->format() != QImage::Format_ARGB32_Premultiplied || painter.hasClipping() || painter.opacity() != 1
        || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || transform.m11() != transform.m22() || !(transform.m11() > 0)
        || !std::isfinite(transform.m11()) || !std::isfinite(transform.dx()) || !std::isfinite(transform.dy()))
        return std::nullopt;
    return MermaidStamps(image, transform);
}

QByteArray MermaidStamps::key(QByteArray recipe, QPointF anchor) const
{
    const QPointF device = m_transform.map(anchor);
    const qreal fraction[2] = {device.x() - std::floor(device.x()), device.y() - std::floor(device.y())};
    recipe.append(reinterpret_cast<const char *>(fraction), sizeof fraction);
    return recipe;
}

void MermaidStamps::count(const QByteArray &key)
{
    ++m_uses[key];
}

bool MermaidStamps::repeated(const QByteArray &key) const
{
    return m_uses.value(key) > 1;
}

QPoint MermaidStamps::anchorPixel(QPointF anchor) const
{
    const QPointF device = m_transform.map(anchor);
    return QPoint(int(std::floor(device.x())), int(std::floor(device.y())));
}

bool MermaidStamps::stamp(const QByteArray &key, QPointF anchor, QRectF bounds,
                          const std::function<void(QPainter &)> &paint)
{
    const QPointF device = m_transform.map(anchor);
    // Far outside the image, or not a number: no stamp.
    if (!(std::abs(device.x()) < 1e6 && std::abs(device.y()) < 1e6))
        return false;
    const QPoint at = anchorPixel(anchor);
    auto found = m_stamps.find(key);
    if (found == m_stamps.end()) {
        std::optional<Stamp> made;
        const QRectF reach = m_transform.mapRect(bounds);
        if (reach.isValid() && std::abs(reach.left()) < 1e6 && std::abs(reach.top()) < 1e6
            && reach.width() < 1e5 && reach.height() < 1e5) {
            // A pixel to spare on every side for antialiasing.
            const QPoint origin(int(std::floor(reach.left())) - 1, int(std::floor(reach.top())) - 1);
            const QPoint end(int(std::ceil(reach.right())) + 1, int(std::ceil(reach.bottom())) + 1);
            const QSize size(end.x() - origin.x(), end.y() - origin.y());
            if (qint64(size.width()) * size.height() <= largestStamp) {
                QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
                pixels.fill(Qt::transparent);
                {
                    QPainter stampPainter(&pixels);
                    stampPainter.setRenderHint(QPainter::Antialiasing, true);
                    stampPainter.setTransform(QTransform(m_transform.m11(), 0, 0, m_transform.m22(),
                                                         m_transform.dx() - origin.x(), m_transform.dy() - origin.y()));
                    paint(stampPainter);
                }
                made = Stamp{pixels, origin - at, paintedPart(pixels)};
            }
        }
        found = m_stamps.insert(key, std::move(made));
    }
    if (!*found)
        return false;
    blend(**found, at + (*found)->offset);
    return true;
}

void MermaidStamps::blend(const Stamp &stamp, QPoint at)
{
    if (stamp.painted.isEmpty())
        return;
    // The painted part in the target, clipped to the target.
    const QRect target = stamp.painted.translated(at).intersected(m_target->rect());
    if (target.isEmpty())
        return;
    const QPoint from = target.topLeft() - at;
    uchar *const bits = m_target->bits();
    const qsizetype bytesPerLine = m_target->bytesPerLine();
    for (int y = 0; y < target.height(); ++y) {
        const auto *source = reinterpret_cast<const quint32 *>(stamp.pixels.constScanLine(from.y() + y)) + from.x();
        auto *dest = reinterpret_cast<quint32 *>(bits + qsizetype(target.top() + y) * bytesPerLine) + target.left();
        for (int x = 0; x < target.width(); ++x) {
            const quint32 s = source[x];
            if (s == 0)
                continue;
            const quint32 alpha = s >> 24;
            dest[x] = alpha == 255 ? s : s + byteMul(dest[x], 255 - alpha);
        }
    }
}
