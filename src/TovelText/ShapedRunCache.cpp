#include "TovelText/ShapedRunCache.h"

#include <QHashFunctions>
#include <QTextLayout>
#include <private/qtextengine_p.h>

#include <cstring>

namespace LayoutDetail {

// What shaping leaves in the engine for one item: its glyphs, its characters' clusters and the
// item's metrics. Shaping an item reads nothing but its own text, font, script, direction and
// case flags, so a copy of this is exactly what shaping it again would give.
struct ShapedRunCache::Run {
    QString text;
    int glyphCount = 0;
    QFixed width;
    QFixed ascent;
    QFixed descent;
    QFixed leading;
    std::vector<QFixedPoint> offsets;
    std::vector<glyph_t> glyphs;
    std::vector<QFixed> advances;
    std::vector<QGlyphJustification> justifications;
    std::vector<QGlyphAttributes> attributes;
    std::vector<unsigned short> logClusters;
};

ShapedRunCache::ShapedRunCache() = default;
ShapedRunCache::~ShapedRunCache() = default;

bool ShapedRunCache::Key::operator==(const Key &other) const
{
    return baseFace == other.baseFace && face == other.face && script == other.script && flags == other.flags
        && bidiLevel == other.bidiLevel && text == other.text;
}

size_t ShapedRunCache::KeyHash::operator()(const Key &key) const noexcept
{
    size_t seed = qHash(key.text);
    seed = qHashMulti(seed, key.baseFace, key.face, key.script, key.flags, key.bidiLevel);
    return seed;
}

void ShapedRunCache::clear()
{
    m_runs.clear();
    m_longRuns.clear();
}

void ShapedRunCache::shapeItems(QTextLayout &layout, int baseFace, const std::vector<FaceRange> &faces)
{
    QTextEngine *engine = layout.engine();
    QTextEngine::LayoutData *data = engine->layoutData;
    if (!data)
        return;
    // A paragraph in one font and script is one item, shaped in one call: the runs that come back
    // word for word are those cut out by changes of font.
    const int itemCount = int(data->items.size());
    if (itemCount < 2)
        return;
    const QStringView display(data->string);
    size_t range = 0;
    for (int i = 0; i < itemCount; ++i) {
        QScriptItem &item = data->items[i];
        if (item.num_glyphs || item.analysis.flags >= QScriptAnalysis::TabOrObject)
            continue;
        const int length = engine->length(i);
        if (length <= 0 || length > maximumLongRunLength)
            continue;
        const bool isLong = length > maximumRunLength;
        Runs &runs = isLong ? m_longRuns : m_runs;
        // Items never straddle a format's bounds: the one holding the item's start is its face.
        while (range < faces.size() && faces[range].end <= item.position)
            ++range;
        const int face = range < faces.size() && faces[range].start <= item.position ? faces[range].face : -1;
        Key key{baseFace, face, item.analysis.script, item.analysis.flags, item.analysis.bidiLevel,
                display.mid(item.position, length)};

        const auto found = runs.find(key);
        if (found != runs.end()) {
            const Run &run = *found->second;
            if (!engine->ensureSpace(run.glyphCount))
                continue;
            item.glyph_data_offset = data->used;
            const QGlyphLayout glyphs = engine->availableGlyphs(&item);
            const size_t n = size_t(run.glyphCount);
            std::memcpy(static_cast<void *>(glyphs.offsets), run.offsets.data(), n * sizeof(QFixedPoint));
            std::memcpy(glyphs.glyphs, run.glyphs.data(), n * sizeof(glyph_t));
            std::memcpy(static_cast<void *>(glyphs.advances), run.advances.data(), n * sizeof(QFixed));
            std::memcpy(static_cast<void *>(glyphs.justifications), run.justifications.data(), n * sizeof(QGlyphJustification));
            std::memcpy(static_cast<void *>(glyphs.attributes), run.attributes.data(), n * sizeof(QGlyphAttributes));
            std::memcpy(engine->logClusters(&item), run.logClusters.data(), size_t(length) * sizeof(unsigned short));
            item.num_glyphs = ushort(run.glyphCount);
            item.width = run.width;
            item.ascent = run.ascent;
            item.descent = run.descent;
            item.leading = run.leading;
            data->used += run.glyphCount;
            continue;
        }

        engine->shape(i);
        // Shaping may have moved the engine's arrays.
        const QScriptItem &shaped = data->items.at(i);
        if (!shaped.num_glyphs)
            continue;
        if (runs.size() >= (isLong ? longCapacity : capacity))
            runs.clear();
        auto run = std::make_unique<Run>();
        run->text = key.text.toString();
        run->glyphCount = shaped.num_glyphs;
        run->width = shaped.width;
        run->ascent = shaped.ascent;
        run->descent = shaped.descent;
        run->leading = shaped.leading;
        const QGlyphLayout glyphs = engine->shapedGlyphs(&shaped);
        run->offsets.assign(glyphs.offsets, glyphs.offsets + glyphs.numGlyphs);
        run->glyphs.assign(glyphs.glyphs, glyphs.glyphs + glyphs.numGlyphs);
        run->advances.assign(glyphs.advances, glyphs.advances + glyphs.numGlyphs);
        run->justifications.assign(glyphs.justifications, glyphs.justifications + glyphs.numGlyphs);
        run->attributes.assign(glyphs.attributes, glyphs.attributes + glyphs.numGlyphs);
        const unsigned short *clusters = engine->logClusters(&shaped);
        run->logClusters.assign(clusters, clusters + length);
        key.text = QStringView(run->text);
        runs.emplace(key, std::move(run));
    }
}

} // namespace LayoutDetail
