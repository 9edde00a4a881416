/*
 * Paints a large diagram by rasterising only the horizontal strips that are on show. `paint` turns
 * the shown area into a range of tile indexes at one pixel scale and has `tile` fetch or draw each
 * strip, while a vector device gets the scene itself and no tile. Finished strips stay in a
 * pixel-bounded cache shared by the painting threads. `tile` holds the mutex from lookup to
 * insertion, so two threads that want the same strip draw it once.
 */
#include "Shared/MermaidReading/MermaidTiles.h"

#include "TovelCore/Support/PictureCap.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <cmath>

namespace {

// 96 dpi whatever the screen, so fonts are the sizes the layouts measured.
constexpr int dotsPerMetre96 = 3780;

bool isVector(const QPainter &painter)
{
    const QPaintEngine *engine = painter.paintEngine();
    return engine && (engine->type() == QPaintEngine::Pdf || engine->type() == QPaintEngine::SVG
                      || engine->type() == QPaintEngine::Picture);
}

// The part of the painter's space that can show: its clip, else the system's clip of the device.
QRectF shownPart(const QPainter &painter)
{
    if (painter.hasClipping())
        return painter.clipBoundingRect();
    if (const QPaintEngine *engine = painter.paintEngine()) {
        // The system clip is in device pixels, so it is mapped back into the painter's own
        // coordinates before it is compared with the target.
        const QRegion system = engine->systemClip();
        if (!system.isEmpty())
            return painter.deviceTransform().inverted().mapRect(QRectF(system.boundingRect()));
    }
    return {};
}

} // namespace

MermaidTiles::MermaidTiles(MermaidScene scene, MermaidStyle style)
    : m_scene(std::move(scene)), m_style(std::move(style)), m_tiles(pixelLimit)
{
}

qsizetype MermaidTiles::keptTiles() const
{
    QMutexLocker lock(&m_mutex);
    return m_tiles.count();
}

void MermaidTiles::paint(QPainter &painter, const QRectF &target, QRectF exposed) const
{
    const QSizeF natural = m_scene.size;
    if (target.isEmpty() || natural.isEmpty())
        return;
    const qreal pointScale = target.width() / natural.width();
    if (isVector(painter)) {
        painter.save();
        painter.translate(target.topLeft());
        painter.scale(pointScale, target.height() / natural.height());
        m_scene.draw(painter, m_style);
        painter.restore();
        return;
    }
    if (exposed.isEmpty())
        exposed = shownPart(painter);
    exposed = exposed.isEmpty() ? target : exposed.intersected(target);
    if (exposed.isEmpty())
        return;
    const QTransform world = painter.worldTransform();
    // The length of the transformed unit x vector, so a rotated painter still gives its true
    // scale.
    const qreal worldScale = std::hypot(world.m11(), world.m12());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    // Device pixels per scene point, in steps of 1/64 so that tiles are kept across repaints, and
    // never so many that a tile passes the widest bitmap.
    qreal pixelsPerPoint = std::round(pointScale * worldScale * ratio * 64) / 64;
    pixelsPerPoint = std::min(pixelsPerPoint, PictureCap::maxSide / std::max<qreal>(1, natural.width()));
    // Written as a negation so that a NaN scale returns here too.
    if (!(pixelsPerPoint > 0))
        return;
    const qreal tilePoints = tilePixels / pixelsPerPoint;
    const qreal sceneTop = (exposed.top() - target.top()) / pointScale;
    const qreal sceneBottom = std::min(natural.height(), (exposed.bottom() - target.top()) / pointScale);
    const int first = std::max(0, int(std::floor(sceneTop / tilePoints)));
    // At 4 pixels per point a tile covers 128 points, so points 150 to 350 need tiles 1 and 2. The
    // small subtraction keeps a region that ends exactly at 256 from asking for tile 2.
    const int last = int(std::floor(std::max(sceneTop, sceneBottom - 1e-9) / tilePoints));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int index = first; index <= last; ++index) {
        const QImage image = tile(pixelsPerPoint, index);
        if (image.isNull())
            continue;
        const qreal top = index * tilePoints;
        // Sized from the bitmap's real pixels, because the last tile is shorter and its sides were
        // rounded up; using `tilePoints` would stretch it.
        const QRectF drawn(target.left(), target.top() + top * pointScale, image.width() / pixelsPerPoint * pointScale,
                           image.height() / pixelsPerPoint * pointScale);
        painter.drawImage(drawn, image, QRectF(image.rect()));
    }
    painter.restore();
}

QImage MermaidTiles::tile(qreal pixelsPerPoint, int index) const
{
    const QString key = QString::number(pixelsPerPoint) + u'/' + QString::number(index);
    QMutexLocker lock(&m_mutex);
    // Copied while the lock is held, since an insertion by another thread may evict and delete the
    // cached object.
    if (const QImage *kept = m_tiles.object(key))
        return *kept;
    const qreal tilePoints = tilePixels / pixelsPerPoint;
    const qreal top = index * tilePoints;
    const qreal bottom = std::min(m_scene.size.height(), top + tilePoints);
    // An index past the scene's end gives a null image, which `paint` skips.
    if (bottom <= top)
        return {};
    const QSize pixels(std::max(1, int(std::ceil(m_scene.size.width() * pixelsPerPoint))),
                       std::max(1, int(std::ceil((bottom - top) * pixelsPerPoint))));
    QImage image(pixels.boundedTo(QSize(PictureCap::maxSide, PictureCap::maxSide)), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(dotsPerMetre96);
    image.setDotsPerMeterY(dotsPerMetre96);
    image.setDevicePixelRatio(pixelsPerPoint);
    {
        // The scope ends the painter before the image is changed and shared.
        QPainter painter(&image);
        painter.translate(0, -top);
        m_scene.drawRows(painter, m_style, top, bottom);
    }
    // Drawn by the caller in its own units: the ratio only served the painting.
    image.setDevicePixelRatio(1);
    // The cost is the pixel count: a 1600 × 512 tile costs 819,200, so 19 of them fit the limit
    // before the least recently used goes.
    m_tiles.insert(key, new QImage(image), qsizetype(image.width()) * image.height());
    return image;
}
