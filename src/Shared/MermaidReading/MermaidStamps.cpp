#include "Shared/MermaidReading/MermaidStamps.h"

#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Past this many pixels a stamp costs more memory than it saves time.
constexpr qint64 largestStamp = 512 * 512;
// The pixels of all stamps of one painting together (64 MB); past them shapes are painted directly.
constexpr qint64 stampBudget = 16 << 20;

// x × a / 255 on each channel of a premultiplied pixel, rounded as Qt's own source-over rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffULL) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffULL) + 0x0080008000800080ULL) >> 8;
    t &= 0x00ff00ff00ff00ffULL;
    return quint32(t) | quint32(t >> 24);
}

// Source-over of `count` premultiplied pixels onto `dest`, with byteMul's rounding.
void blendRun(quint32 *dest, const quint32 *source, int count)
{
    int x = 0;
#ifdef __SSE2__
    // Four pixels at a time, each channel rounded exactly as byteMul rounds it.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    for (; x + 4 <= count; x += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i *>(source + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i *>(dest + x));
        __m128i inverse = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        const auto scaled = [&](__m128i channels, __m128i alpha) {
            const __m128i t = _mm_mullo_epi16(channels, alpha);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), half), 8);
        };
        const __m128i low = scaled(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(inverse, inverse));
        const __m128i high = scaled(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(inverse, inverse));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dest + x), _mm_add_epi32(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; x < count; ++x) {
        const quint32 s = source[x];
        dest[x] = s + byteMul(dest[x], 255 - (s >> 24));
    }
}

} // namespace

std::optional<MermaidStamps> MermaidStamps::on(QPainter &painter)
{
    QPaintEngine *const engine = painter.paintEngine();
    QPaintDevice *const device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image)
        return std::nullopt;
    auto *const image = static_cast<QImage *>(device);
    // A shared image would be copied by writing to it, away from the painter's pixels.
    if (!image->isDetached() || image->format() != QImage::Format_ARGB32_Premultiplied || painter.hasClipping()
        || painter.opacity() != 1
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
            const qint64 pixelCount = qint64(size.width()) * size.height();
            if (pixelCount <= largestStamp && m_stampedPixels + pixelCount <= stampBudget) {
                m_stampedPixels += pixelCount;
                QImage pixels(size, QImage::Format_ARGB32_Premultiplied);
                pixels.fill(Qt::transparent);
                {
                    QPainter stampPainter(&pixels);
                    stampPainter.setRenderHint(QPainter::Antialiasing, true);
                    stampPainter.setTransform(QTransform(m_transform.m11(), 0, 0, m_transform.m22(),
                                                         m_transform.dx() - origin.x(), m_transform.dy() - origin.y()));
                    paint(stampPainter);
                }
                made = Stamp{pixels, origin - at, runsOf(pixels)};
            }
        }
        found = m_stamps.insert(key, std::move(made));
    }
    if (!*found)
        return false;
    blend(**found, at + (*found)->offset);
    return true;
}

std::vector<MermaidStamps::Run> MermaidStamps::runsOf(const QImage &image)
{
    // Blending a clear pixel leaves the picture as it was and blending an opaque one copies it, so
    // a run may hold both: a row of a stamp is a few long runs rather than many short ones, with
    // only long opaque stretches copied and only long clear gaps left out.
    constexpr int shortestGap = 8;
    constexpr int shortestCopy = 16;
    std::vector<Run> runs;
    const int width = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const quint32 *>(image.constScanLine(y));
        int x = 0;
        while (x < width) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            // The painted stretch from x, up to a long enough clear gap.
            int end = x + 1;
            for (int i = x + 1, gap = 0; i < width && gap < shortestGap; ++i) {
                if (row[i] == 0) {
                    ++gap;
                } else {
                    gap = 0;
                    end = i + 1;
                }
            }
            int blendFrom = x;
            for (int i = x; i < end;) {
                if (row[i] >> 24 != 255) {
                    ++i;
                    continue;
                }
                int opaqueEnd = i;
                while (opaqueEnd < end && row[opaqueEnd] >> 24 == 255)
                    ++opaqueEnd;
                if (opaqueEnd - i >= shortestCopy) {
                    if (i > blendFrom)
                        runs.push_back(Run{y, blendFrom, i - blendFrom, false});
                    runs.push_back(Run{y, i, opaqueEnd - i, true});
                    blendFrom = opaqueEnd;
                }
                i = opaqueEnd;
            }
            if (end > blendFrom)
                runs.push_back(Run{y, blendFrom, end - blendFrom, false});
            x = end;
        }
    }
    return runs;
}

void MermaidStamps::blend(const Stamp &stamp, QPoint at)
{
    const QRect bounds = m_target->rect();
    uchar *const bits = m_target->bits();
    const qsizetype bytesPerLine = m_target->bytesPerLine();
    // A picture is far larger than the caches and a stamp's rows lie a picture's width apart: asked
    // for all at once, the rows arrive together instead of one after another.
    for (const Run &run : stamp.runs) {
        const int y = at.y() + run.y;
        const int left = std::max(at.x() + run.x, bounds.left());
        const int right = std::min(at.x() + run.x + run.length, bounds.right() + 1);
        if (y < bounds.top() || y > bounds.bottom() || left >= right)
            continue;
        const auto *row = reinterpret_cast<const quint32 *>(bits + qsizetype(y) * bytesPerLine);
        for (int x = left; x < right; x += 16)
            __builtin_prefetch(row + x, 1);
        __builtin_prefetch(row + right - 1, 1);
    }
    for (const Run &run : stamp.runs) {
        const int y = at.y() + run.y;
        if (y < bounds.top() || y > bounds.bottom())
            continue;
        // The run in the target, clipped to the target.
        const int left = std::max(at.x() + run.x, bounds.left());
        const int right = std::min(at.x() + run.x + run.length, bounds.right() + 1);
        if (left >= right)
            continue;
        const auto *source = reinterpret_cast<const quint32 *>(stamp.pixels.constScanLine(run.y)) + (left - at.x());
        auto *dest = reinterpret_cast<quint32 *>(bits + qsizetype(y) * bytesPerLine) + left;
        if (run.opaque) {
            std::memcpy(dest, source, size_t(right - left) * sizeof(quint32));
            continue;
        }
        blendRun(dest, source, right - left);
    }
}
