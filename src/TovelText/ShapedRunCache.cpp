#include "TovelText/ShapedRunCache.h"

#include <QHashFunctions>
#include <QTextLayout>
#include <private/qtextengine_p.h>

#include <cstring>

namespace LayoutDetail {

// What shaping leaves in the engine for one item: its glyphs, its characters' clusters and the
// item's metrics. Shaping an item reads nothing but its own text, font, script, direction and
// case flags, so a copy of this is exactly what shaping it again would give. The arrays and the
// text share one block, so that keeping a run and dropping it cost one allocation each.
struct ShapedRunCache::Run {
    int glyphCount = 0;
    int length = 0;
    QFixed width;
    QFixed ascent;
    QFixed descent;
    QFixed leading;
    std::unique_ptr<char[]> data;

    Run(int glyphCount, int length) : glyphCount(glyphCount), length(length), data(new char[size()]) {}

    QFixedPoint *offsets() const { return reinterpret_cast<QFixedPoint *>(data.get()); }
    glyph_t *glyphs() const { return reinterpret_cast<glyph_t *>(data.get() + glyphsAt()); }
    QFixed *advances() const { return reinterpret_cast<QFixed *>(data.get() + advancesAt()); }
    QGlyphJustification *justifications() const { return reinterpret_cast<QGlyphJustification *>(data.get() + justificationsAt()); }
    QGlyphAttributes *attributes() const { return reinterpret_cast<QGlyphAttributes *>(data.get() + attributesAt()); }
    unsigned short *logClusters() const { return reinterpret_cast<unsigned short *>(data.get() + logClustersAt()); }
    char16_t *text() const { return reinterpret_cast<char16_t *>(data.get() + textAt()); }

private:
    // Widest alignment first; each array's size keeps the next one aligned but for the one-byte
    // attributes, padded to the clusters' two.
    static_assert(alignof(QFixedPoint) >= alignof(glyph_t) && alignof(glyph_t) >= alignof(QFixed)
                  && alignof(QFixed) >= alignof(QGlyphJustification) && alignof(QGlyphAttributes) == 1
                  && alignof(unsigned short) == 2 && alignof(char16_t) == 2);
    size_t glyphsAt() const { return size_t(glyphCount) * sizeof(QFixedPoint); }
    size_t advancesAt() const { return glyphsAt() + size_t(glyphCount) * sizeof(glyph_t); }
    size_t justificationsAt() const { return advancesAt() + size_t(glyphCount) * sizeof(QFixed); }
    size_t attributesAt() const { return justificationsAt() + size_t(glyphCount) * sizeof(QGlyphJustification); }
    size_t logClustersAt() const { return (attributesAt() + size_t(glyphCount) * sizeof(QGlyphAttributes) + 1) & ~size_t(1); }
    size_t textAt() const { return logClustersAt() + size_t(length) * sizeof(unsigned short); }
    size_t size() const { return textAt() + size_t(length) * sizeof(char16_t); }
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
    m_seen.fill(0);
}

bool ShapedRunCache::seenBefore(size_t hash)
{
    quint32 &slot = m_seen[(quint64(hash) >> 32) % sightings];
    const quint32 mark = quint32(hash) | 1;
    if (slot == mark)
        return true;
    slot = mark;
    return false;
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
            std::memcpy(static_cast<void *>(glyphs.offsets), run.offsets(), n * sizeof(QFixedPoint));
            std::memcpy(glyphs.glyphs, run.glyphs(), n * sizeof(glyph_t));
            std::memcpy(static_cast<void *>(glyphs.advances), run.advances(), n * sizeof(QFixed));
            std::memcpy(static_cast<void *>(glyphs.justifications), run.justifications(), n * sizeof(QGlyphJustification));
            std::memcpy(static_cast<void *>(glyphs.attributes), run.attributes(), n * sizeof(QGlyphAttributes));
            std::memcpy(engine->logClusters(&item), run.logClusters(), size_t(length) * sizeof(unsigned short));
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
        if (!shaped.num_glyphs || !seenBefore(KeyHash()(key)))
            continue;
        if (runs.size() >= (isLong ? longCapacity : capacity))
            runs.clear();
        auto run = std::make_unique<Run>(shaped.num_glyphs, length);
        run->width = shaped.width;
        run->ascent = shaped.ascent;
        run->descent = shaped.descent;
        run->leading = shaped.leading;
        const QGlyphLayout glyphs = engine->shapedGlyphs(&shaped);
        const size_t n = size_t(run->glyphCount);
        std::memcpy(static_cast<void *>(run->offsets()), glyphs.offsets, n * sizeof(QFixedPoint));
        std::memcpy(run->glyphs(), glyphs.glyphs, n * sizeof(glyph_t));
        std::memcpy(static_cast<void *>(run->advances()), glyphs.advances, n * sizeof(QFixed));
        std::memcpy(static_cast<void *>(run->justifications()), glyphs.justifications, n * sizeof(QGlyphJustification));
        std::memcpy(static_cast<void *>(run->attributes()), glyphs.attributes, n * sizeof(QGlyphAttributes));
        std::memcpy(run->logClusters(), engine->logClusters(&shaped), size_t(length) * sizeof(unsigned short));
        std::memcpy(run->text(), key.text.utf16(), size_t(length) * sizeof(char16_t));
        key.text = QStringView(run->text(), length);
        runs.emplace(key, std::move(run));
    }
}

} // namespace LayoutDetail
