#pragma once

// Shaped glyphs of runs met before, reused instead of shaped again. Styled text repeats the same
// short runs on line after line (a bold word, a code span, the opening words of list items), and
// every run in a font of its own costs a shaping call whose fixed cost is far above copying its
// glyphs; a longer run coming back word for word saves its whole shaping. Not part of the
// module's interface.

#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextLayout;

namespace LayoutDetail {

class ShapedRunCache {
public:
    ShapedRunCache();
    ~ShapedRunCache();
    ShapedRunCache(const ShapedRunCache &) = delete;
    ShapedRunCache &operator=(const ShapedRunCache &) = delete;

    // The face of the text at a display position: which character format covers it (-1 for
    // none), so that runs are reused only where Qt would resolve the very same font.
    struct FaceRange {
        int start = 0;
        int end = 0;
        int face = -1;
    };

    // Shapes the items of a layout whose lines are about to be made (after beginLayout), each
    // short one from the cache when the same text met the same faces before. `faces` are sorted
    // and do not overlap; `baseFace` names the layout's own font. Tabs and objects are left to
    // the line layout: their width depends on where they stand.
    void shapeItems(QTextLayout &layout, int baseFace, const std::vector<FaceRange> &faces);
    void clear();
    size_t size() const { return m_runs.size() + m_longRuns.size(); }

    // Short runs come back often; longer ones (the prose between two styled words) rarely word for
    // word, so they are kept apart, fewer of them, where they can never push out the short ones.
    // Runs longer still are always shaped.
    static constexpr int maximumRunLength = 32;
    static constexpr size_t capacity = 2048;
    static constexpr int maximumLongRunLength = 256;
    static constexpr size_t longCapacity = 128;
    // A run is kept only when met a second time: most runs that never come back (a number ending
    // a line, a heading's words) then cost no copy, and the cache keeps room for those that do.
    static constexpr size_t sightings = 4096;

private:
    struct Key {
        int baseFace;
        int face;
        unsigned script;
        unsigned flags;
        unsigned bidiLevel;
        QStringView text; // into the stored run's own text, or the layout's while looking up
        bool operator==(const Key &other) const;
    };
    struct KeyHash {
        size_t operator()(const Key &key) const noexcept;
    };
    struct Run;
    using Runs = std::unordered_map<Key, std::unique_ptr<Run>, KeyHash>;
    Runs m_runs;
    Runs m_longRuns;
    // Part of each recent run's hash, in a slot chosen by the rest of it.
    std::array<quint32, sightings> m_seen{};
    bool seenBefore(size_t hash);
};

} // namespace LayoutDetail
