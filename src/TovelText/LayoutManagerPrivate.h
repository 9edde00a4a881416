#pragma once

// The layout manager's inner state, shared by its source files (cache, paragraph layout, queries,
// drawing). Not part of the module's interface.

#include "TovelText/LayoutManager.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelText/ShapedRunCache.h"

#include <QFontMetricsF>
#include <QSet>
#include <QTextLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

namespace LayoutDetail {

inline constexpr char16_t noBreakSpace = 0x00A0;
inline constexpr char16_t wordJoiner = 0x2060;
inline constexpr char16_t lineSeparator = 0x2028;
inline constexpr char16_t softHyphen = 0x00AD;
// How many times a paragraph is broken again after the delegate refused a break.
inline constexpr int maximumBreakRounds = 8;
// A line longer than twice this many characters is laid out in pieces of about this length, each
// starting a new line on screen: Qt lays a paragraph out whole, so a key typed into a line of
// millions of characters would otherwise shape all of it again. A piece grows with typing up to
// twice the length before it is cut again, so that the pieces stay where they are while typing.
inline constexpr qsizetype longLinePiece = 5'000;
// How far back from a piece's end a space is looked for to cut it at.
inline constexpr qsizetype longLineCutSearch = 200;


// Prefix sums with logarithmic update and search; built again from the first changed value on
// when values are inserted or removed.
template<class T> class Fenwick {
public:
    void build(const std::vector<T> &values)
    {
        m_tree.assign(values.size() + 1, T());
        for (size_t i = 0; i < values.size(); ++i)
            accumulate(i, values[i]);
    }
    // Builds the sums again after the values from `first` on were replaced, inserted or removed:
    // `count` values now, `valueAt(i)` each. The nodes that sum only values before `first` are
    // kept, so an edit near the end of a long text costs the nodes after it, not the whole tree;
    // each sum is added up in the order build() adds it, to the same bits.
    template<class ValueAt> void rebuildFrom(size_t first, size_t count, ValueAt valueAt)
    {
        first = std::min(first, count);
        m_tree.resize(count + 1);
        std::fill(m_tree.begin() + qsizetype(first) + 1, m_tree.end(), T());
        // The kept nodes whose parent comes after `first` are the ones its prefix sum reads; they
        // reach their parents before any rebuilt node does.
        size_t kept[64];
        size_t keptCount = 0;
        for (size_t node = first; node > 0; node -= node & -node)
            kept[keptCount++] = node;
        while (keptCount > 0) {
            const size_t node = kept[--keptCount];
            const size_t parent = node + (node & -node);
            if (parent < m_tree.size())
                m_tree[parent] += m_tree[node];
        }
        for (size_t i = first; i < count; ++i)
            accumulate(i, valueAt(i));
    }
    qsizetype size() const { return qsizetype(m_tree.size()) - 1; }
    void add(qsizetype index, T delta)
    {
        for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & -i)
            m_tree[i] += delta;
    }
    // Sum of the first `count` values.
    T prefix(qsizetype count) const
    {
        T sum = T();
        for (size_t i = size_t(std::min(count, size())); i > 0; i -= i & -i)
            sum += m_tree[i];
        return sum;
    }
    T total() const { return prefix(size()); }
    // The first index whose prefix sum including itself exceeds `target`; size() when none does.
    qsizetype upperBound(T target) const
    {
        size_t position = 0;
        size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < m_tree.size() && !(target < m_tree[position + step])) {
                position += step;
                target -= m_tree[position];
            }
        }
        return qsizetype(position);
    }

private:
    // Adds value `i` to its node, now complete, and the node to its parent.
    void accumulate(size_t i, T value)
    {
        m_tree[i + 1] += value;
        const size_t parent = (i + 1) + ((i + 1) & -(i + 1));
        if (parent < m_tree.size())
            m_tree[parent] += m_tree[i + 1];
    }

    std::vector<T> m_tree;
};

struct Line {
    int qtLine = 0;
    int displayStart = 0;
    int displayLength = 0;
    qsizetype glyphStart = 0; // relative to the paragraph
    qsizetype glyphEnd = 0;
    QRectF rect; // y relative to the paragraph's top
    QRectF usedRect;
    qreal baselineOffset = 0;
    qreal qtAscent = 0;
};

struct Anchor {
    int displayPosition = 0;
    qsizetype character = 0; // relative
    qreal width = 0;
    qreal height = 0;
    bool attachment = false;
    QImage image;
};


struct ParagraphLayout {
    QTextLayout layout;
    QString display;
    qsizetype contentLength = 0;
    std::vector<int> toDisplay; // relative character → display position; empty for the identity
    std::vector<int> toStorage; // display position → relative character; empty for the identity
    QList<GlyphProperties> properties; // empty when no glyph has a property
    std::vector<Line> lines;
    std::vector<Anchor> anchors;
    bool collapsed = false;
    bool rightToLeft = false; // the base direction, from the first strong character
    bool mixedDirections = false; // any right-to-left character: selections need visual runs

    int displayPosition(qsizetype relative) const
    {
        const qsizetype r = std::clamp<qsizetype>(relative, 0, contentLength);
        return toDisplay.empty() ? int(r) : toDisplay[size_t(r)];
    }
    qsizetype storagePosition(int display) const
    {
        const int d = std::clamp(display, 0, int(this->display.size()));
        return toStorage.empty() ? qsizetype(d) : toStorage[size_t(d)];
    }
    // The first character shown at or after the display position.
    qsizetype firstCharacterAtOrAfter(int display) const
    {
        if (toDisplay.empty())
            return std::min<qsizetype>(display, contentLength);
        return qsizetype(std::lower_bound(toDisplay.begin(), toDisplay.end(), display) - toDisplay.begin());
    }
    size_t lineOf(qsizetype relative) const
    {
        auto it = std::upper_bound(lines.begin(), lines.end(), relative,
                                   [](qsizetype r, const Line &line) { return r < line.glyphStart; });
        return it == lines.begin() ? 0 : size_t(it - lines.begin()) - 1;
    }
    QTextLine qtLine(const Line &line) const { return layout.lineAt(line.qtLine); }
};

} // namespace LayoutDetail

struct LayoutManager::Private {
    using ParagraphLayout = LayoutDetail::ParagraphLayout;
    struct Paragraph {
        qsizetype length = 0; // with its separator
        // Whether `height` is the laid-out height; otherwise it is an estimate (or the height at
        // the previous width or before the last edit).
        bool valid = false;
        // Whether `height` came from laying the paragraph out (at this width or an earlier one);
        // otherwise it is only an estimate from its length, made again when the width changes.
        bool measured = false;
        qreal height = 0;
        // The right edge of the widest used rectangle, once laid out.
        qreal usedRight = 0;
        // When the glyphs were last used, for the cache of laid-out paragraphs.
        quint64 lastUse = 0;
        // The laid-out lines and glyphs; null when never laid out or evicted from the cache.
        std::unique_ptr<ParagraphLayout> layout;
    };

    // How many laid-out paragraphs keep their glyphs; the least recently used beyond it lose
    // them and keep only their heights.
    static constexpr qsizetype cacheCapacity = 256;
    // How many characters around a paragraph a query lays out with it when it finds it not laid
    // out: a few screens, so that scrolling near it finds exact heights.
    static constexpr qsizetype layoutMargin = 4000;
    // How long one slice of background layout may run.
    static constexpr qint64 idleSliceMs = 4;

    std::vector<Paragraph> paragraphs;
    LayoutDetail::Fenwick<qsizetype> lengths;
    LayoutDetail::Fenwick<qreal> heights;
    qsizetype invalidCount = 0;
    // The highest y at which text moved since the view last asked: a paragraph's height changed
    // or paragraphs came or went there. Infinity when nothing moved.
    qreal movedTextTop = std::numeric_limits<qreal>::infinity();
    bool extraValid = false;
    QRectF extraRect;
    QRectF extraUsedRect;

    quint64 useClock = 0;
    qsizetype layoutsSinceTrim = 0;
    qreal maxUsedRight = 0;
    bool maxUsedRightStale = false;

    // The default font's metrics for estimates, read once per font.
    QFont estimateFont;
    qreal estimateCharWidth = 0;
    qreal estimateLineHeight = 0;

    // The character formats of the fonts met lately. Building a format from a font, and Qt
    // hashing a new format when the layout takes it, cost more than shaping a short run; a
    // format shared between paragraphs is built and hashed once.
    //
    // Each format made gets a face number of its own, never given again: the shaped-run cache
    // tells formats apart by it.
    struct CharFormat {
        QFont font;
        qreal kern = 0;
        QTextCharFormat format;
        int face = 0;
    };
    static constexpr size_t charFormatCapacity = 16;
    std::vector<CharFormat> charFormats;
    size_t nextCharFormat = 0;
    int nextFace = 0;
    const CharFormat &charFormat(const QFont &font, qreal kern)
    {
        for (const CharFormat &known : charFormats)
            if (known.kern == kern && known.font == font)
                return known;
        QTextCharFormat format;
        format.setFont(font);
        if (kern != 0) {
            format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            format.setFontLetterSpacing(kern);
        }
        if (charFormats.size() < charFormatCapacity) {
            charFormats.push_back({font, kern, format, nextFace++});
            return charFormats.back();
        }
        CharFormat &replaced = charFormats[nextCharFormat];
        nextCharFormat = (nextCharFormat + 1) % charFormatCapacity;
        replaced = {font, kern, format, nextFace++};
        return replaced;
    }

    // An anchor's format: its run's format padded with letter spacing to the anchor's width. Most
    // anchors of a note share a few widths (none, a footnote number's), so the padded formats and
    // the carrier's natural advance are made once each, not per anchor.
    struct PaddedFormat {
        QFont font;
        qreal kern = 0;
        char16_t carrier = 0;
        qreal width = 0;
        QTextCharFormat format;
        int face = 0;
    };
    static constexpr size_t paddedFormatCapacity = 32;
    std::vector<PaddedFormat> paddedFormats;
    size_t nextPaddedFormat = 0;
    const PaddedFormat &paddedFormat(const QTextCharFormat &format, const QFont &font, qreal kern, char16_t carrier, qreal width)
    {
        for (const PaddedFormat &known : paddedFormats)
            if (known.width == width && known.carrier == carrier && known.kern == kern && known.font == font)
                return known;
        QTextCharFormat padded = format;
        const qreal natural = QFontMetricsF(format.font()).horizontalAdvance(QChar(carrier));
        padded.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        padded.setFontLetterSpacing(width - natural);
        if (paddedFormats.size() < paddedFormatCapacity) {
            paddedFormats.push_back({font, kern, carrier, width, padded, nextFace++});
            return paddedFormats.back();
        }
        PaddedFormat &replaced = paddedFormats[nextPaddedFormat];
        nextPaddedFormat = (nextPaddedFormat + 1) % paddedFormatCapacity;
        replaced = {font, kern, carrier, width, padded, nextFace++};
        return replaced;
    }

    LayoutDetail::ShapedRunCache shapedRuns;

    // The default line heights of the fonts met lately: each takes three font metrics to find.
    struct LineHeight {
        QFont font;
        qreal height = 0;
    };
    static constexpr size_t lineHeightCapacity = 8;
    std::vector<LineHeight> lineHeights;
    size_t nextLineHeight = 0;
    qreal defaultLineHeight(const Font &font)
    {
        for (const LineHeight &known : lineHeights)
            if (known.font == font.qfont())
                return known.height;
        const qreal height = font.defaultLineHeight();
        if (lineHeights.size() < lineHeightCapacity) {
            lineHeights.push_back({font.qfont(), height});
        } else {
            lineHeights[nextLineHeight] = {font.qfont(), height};
            nextLineHeight = (nextLineHeight + 1) % lineHeightCapacity;
        }
        return height;
    }

    Scheduler *scheduler = nullptr;
    std::unique_ptr<TimerScheduler> ownedScheduler;
    Scheduler::TaskId idleTask = 0;
    bool backgroundHeld = false;

    void rebuildSums()
    {
        std::vector<qsizetype> lengthValues;
        std::vector<qreal> heightValues;
        lengthValues.reserve(paragraphs.size());
        heightValues.reserve(paragraphs.size());
        for (const Paragraph &p : paragraphs) {
            lengthValues.push_back(p.length);
            heightValues.push_back(p.height);
        }
        lengths.build(lengthValues);
        heights.build(heightValues);
    }
    // The same after paragraphs from `first` on came or went.
    void rebuildSumsFrom(qsizetype first)
    {
        lengths.rebuildFrom(size_t(first), paragraphs.size(), [this](size_t i) { return paragraphs[i].length; });
        heights.rebuildFrom(size_t(first), paragraphs.size(), [this](size_t i) { return paragraphs[i].height; });
    }
    qsizetype count() const { return qsizetype(paragraphs.size()); }
    qsizetype start(qsizetype index) const { return lengths.prefix(index); }
    qreal top(qsizetype index) const { return heights.prefix(index); }
    // The paragraph holding the character; -1 for an empty text.
    qsizetype paragraphOf(qsizetype character) const
    {
        if (paragraphs.empty())
            return -1;
        return std::min(lengths.upperBound(std::max<qsizetype>(character, 0)), count() - 1);
    }
    // The paragraph at the height; the last for a height below the text.
    qsizetype paragraphAtY(qreal y) const { return std::min(heights.upperBound(std::max<qreal>(y, 0)), count() - 1); }
    void invalidate(qsizetype index)
    {
        Paragraph &p = paragraphs[size_t(index)];
        if (p.valid) {
            p.valid = false;
            ++invalidCount;
        }
        extraValid = false;
    }
    void setHeight(qsizetype index, qreal height)
    {
        Paragraph &p = paragraphs[size_t(index)];
        if (height != p.height) {
            movedTextTop = std::min(movedTextTop, top(index));
            heights.add(index, height - p.height);
            p.height = height;
            extraValid = false;
        }
    }
    void setUsedRight(qsizetype index, qreal right)
    {
        Paragraph &p = paragraphs[size_t(index)];
        if (right >= maxUsedRight)
            maxUsedRight = right;
        else if (p.usedRight >= maxUsedRight)
            maxUsedRightStale = true;
        p.usedRight = right;
    }
    qreal usedWidth()
    {
        if (maxUsedRightStale) {
            maxUsedRight = 0;
            for (const Paragraph &p : paragraphs)
                maxUsedRight = std::max(maxUsedRight, p.usedRight);
            maxUsedRightStale = false;
        }
        return maxUsedRight;
    }

    // The temporary attribute keys that may be held somewhere in the text: the editor clears the
    // find washes over the whole note at every keystroke, which for a key held nowhere is no work
    // at all instead of a walk over every run.
    QSet<QString> temporaryKeys;
};
