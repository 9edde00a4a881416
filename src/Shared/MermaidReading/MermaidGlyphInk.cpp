#include "Shared/MermaidReading/MermaidGlyphInk.h"

#include <QColorSpace>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QtGui/private/qcolortrclut_p.h>
#include <QtGui/private/qdrawhelper_p.h>
#include <QtGui/private/qfixed_p.h>
#include <QtGui/private/qfontengine_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qrawfont_p.h>
#include <QtGui/private/qrgba64_p.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Past this many kept destination colours a colour is blended pixel by pixel.
constexpr size_t keptTables = 16;
// How often a destination colour must be met in a row before its results are kept.
constexpr int seenBeforeKept = 24;

// The largest glyph the raster engine draws from its cache rather than as a path.
int largestCachedGlyph()
{
    static const int largest = [] {
        const int set = qEnvironmentVariableIntValue("QT_MAX_CACHED_GLYPH_SIZE");
        // Qt's own default when the environment names none.
        return set ? set : 64;
    }();
    return largest;
}

// The gamma table Qt blends text with, made once: Qt makes it on first use, and bands of one picture
// paint on several threads at once.
const QColorTrcLut *textGammaTable()
{
    static const QColorTrcLut *const table = QGuiApplicationPrivate::instance()->colorProfileForA8Text();
    return table;
}

} // namespace

std::optional<MermaidGlyphInk> MermaidGlyphInk::on(QPainter &painter)
{
    QPaintEngine *const engine = painter.paintEngine();
    QPaintDevice *const device = painter.device();
    if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image
        || !QGuiApplicationPrivate::instance())
        return std::nullopt;
    auto *const image = static_cast<QImage *>(device);
    // A shared image would be copied by writing to it, away from the painter's pixels.
    if (!image->isDetached() || image->format() != QImage::Format_ARGB32_Premultiplied || painter.hasClipping()
        || painter.opacity() != 1 || painter.compositionMode() != QPainter::CompositionMode_SourceOver
        || !painter.testRenderHint(QPainter::TextAntialiasing)
        || painter.testRenderHint(QPainter::VerticalSubpixelPositioning))
        return std::nullopt;
    const QTransform transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxScale || !std::isfinite(transform.m11()) || !std::isfinite(transform.m22())
        || !std::isfinite(transform.dx()) || !std::isfinite(transform.dy()))
        return std::nullopt;
    // Text on an image in linear light is blended without gamma correction.
    const bool linear = image->colorSpace().transferFunction() == QColorSpace::TransferFunction::Linear;
    return MermaidGlyphInk(image, transform, !linear);
}

MermaidGlyphInk::Blend &MermaidGlyphInk::blendFor(QRgba64 source, const QColorTrcLut *profile)
{
    for (const auto &blend : m_blends)
        if (blend->colour() == source && blend->profile() == profile)
            return *blend;
    m_blends.push_back(std::make_unique<Blend>(source, profile));
    return *m_blends.back();
}

bool MermaidGlyphInk::draw(const QRawFont &font, const QList<quint32> &indexes, const QList<QPointF> &positions,
                           QPointF baseline, const QColor &colour)
{
    if (!font.isValid() || colour.spec() == QColor::ExtendedRgb || colour.alpha() != 255)
        return false;
    QFontEngine *const engine = QRawFontPrivate::get(font)->fontEngine;
    // Only glyphs the raster engine takes from the font engine's own cache as 8-bit coverage.
    if (!engine || !engine->hasInternalCaching() || engine->glyphFormat == QFontEngine::Format_ARGB)
        return false;
    const qreal pixelSize = engine->fontDef.pixelSize;
    const int largest = largestCachedGlyph();
    if (pixelSize * pixelSize * std::abs(m_transform.determinant()) > qreal(largest) * largest)
        return false;
    const qsizetype count = std::min(indexes.size(), positions.size());
    if (count == 0)
        return true;

    // Where the raster engine puts each glyph and which of the font engine's bitmaps it takes.
    struct Placed {
        const QFontEngine::Glyph *glyph;
        int x;
        int y;
    };
    QVarLengthArray<Placed, 32> placed;
    placed.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QPointF device = m_transform.map(baseline + positions[i]);
        // Far outside any picture, or not a number: left to the painter.
        if (!(std::abs(device.x()) < 1e6 && std::abs(device.y()) < 1e6))
            return false;
        const QFixedPoint position = QFixedPoint::fromPointF(device);
        QFixedPoint subPixel = engine->subPixelPositionFor(position);
        subPixel.y = 0;
        const QFontEngine::Glyph *glyph = engine->glyphData(indexes[i], subPixel, QFontEngine::Format_A8, m_transform);
        if (!glyph)
            continue;
        if (glyph->format != QFontEngine::Format_A8)
            return false;
        const QFixed y = qRound(position.y);
        placed.append(Placed{glyph, qFloor(position.x) + glyph->x, qFloor(y) - glyph->y});
    }

    // The glyph bitmaps stay valid while this thread draws no other text.
    const QRgba64 source = colour.rgba64();
    const QColorTrcLut *const profile =
        m_gamma && engine->expectsGammaCorrectedBlending() ? textGammaTable() : nullptr;
    Blend &blend = blendFor(source, profile);

    const int width = m_target->width();
    const int height = m_target->height();
    uchar *const bits = m_target->bits();
    const qsizetype stride = m_target->bytesPerLine();
    // The rows of a label lie a picture's width apart: asked for all at once, they arrive together.
    for (const Placed &item : placed) {
        const int left = std::max(item.x, 0);
        const int right = std::min(item.x + int(item.glyph->width), width);
        if (left >= right)
            continue;
        for (int y = std::max(item.y, 0); y < std::min(item.y + int(item.glyph->height), height); ++y) {
            const auto *row = reinterpret_cast<const quint32 *>(bits + qsizetype(y) * stride);
            __builtin_prefetch(row + left, 1);
            __builtin_prefetch(row + right - 1, 1);
        }
    }
    for (const Placed &item : placed) {
        const QFontEngine::Glyph &glyph = *item.glyph;
        const int mapStride = (glyph.width + 3) & ~3;
        // Glyphs reaching past the image are cut at its edges, as the raster engine cuts them.
        const int left = std::max(item.x, 0);
        const int top = std::max(item.y, 0);
        const int right = std::min(item.x + int(glyph.width), width);
        const int bottom = std::min(item.y + int(glyph.height), height);
        if (left >= right || top >= bottom || !glyph.data)
            continue;
        for (int y = top; y < bottom; ++y) {
            const uchar *map = glyph.data + qsizetype(y - item.y) * mapStride + (left - item.x);
            auto *dest = reinterpret_cast<quint32 *>(bits + qsizetype(y) * stride) + left;
            blend.row(dest, map, right - left);
        }
    }
    return true;
}

MermaidGlyphInk::Blend::Blend(QRgba64 colour, const QColorTrcLut *profile)
    : m_colour(colour), m_source(colour.toArgb32()), m_profile(profile)
{
    // An opaque text colour is blended in linear light.
    m_sourceLinear = profile ? profile->toLinear(colour) : colour;
}

// The raster engine's blend of an opaque text colour at `coverage` over `dest`, step for step.
quint32 MermaidGlyphInk::Blend::exact(quint32 dest, int coverage) const
{
    if (coverage == 0)
        return dest;
    if (coverage == 255 || !m_profile || dest < 0xff000000) {
        blend_pixel(dest, m_source, coverage);
        return dest;
    }
    const QRgba64 destLinear = m_profile->toLinear64(dest);
    const QRgba64 mixed = interpolate255(m_sourceLinear, coverage, destLinear, 255 - coverage);
    return m_profile->fromLinear64(mixed);
}

const MermaidGlyphInk::Blend::Table *MermaidGlyphInk::Blend::tableFor(quint32 dest)
{
    for (const auto &[kept, table] : m_tables)
        if (kept == dest)
            return table.get();
    if (dest != m_candidate) {
        m_candidate = dest;
        m_candidateSeen = 0;
    }
    if (++m_candidateSeen < seenBeforeKept || m_tables.size() >= keptTables)
        return nullptr;
    auto table = std::make_unique<Table>();
    for (int coverage = 0; coverage < 256; ++coverage)
        (*table)[size_t(coverage)] = exact(dest, coverage);
    m_tables.emplace_back(dest, std::move(table));
    return m_tables.back().second.get();
}

void MermaidGlyphInk::Blend::row(quint32 *dest, const uchar *coverage, int width)
{
    // Kept in locals: stores to the pixels could otherwise alias them.
    quint32 lastDest = m_lastDest;
    const Table *lastTable = m_lastTable;
    for (int x = 0; x < width; ++x) {
        const int c = coverage[x];
        const quint32 under = dest[x];
        // Over the colour met last, every coverage (none and full included) is one look-up: no
        // branch on the coverage, whose pattern a processor cannot guess.
        if (under == lastDest && lastTable) {
            dest[x] = (*lastTable)[size_t(c)];
            continue;
        }
        if (c == 0)
            continue;
        if (c == 255) {
            dest[x] = m_source;
            continue;
        }
        if (const Table *table = tableFor(under)) {
            lastDest = under;
            lastTable = table;
            dest[x] = (*table)[size_t(c)];
            continue;
        }
        dest[x] = exact(under, c);
    }
    m_lastDest = lastDest;
    m_lastTable = lastTable;
}
