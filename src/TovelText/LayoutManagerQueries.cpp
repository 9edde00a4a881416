// Line fragment, glyph and point queries.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelCore/Support/TextLines.h"

#include <QGlyphRun>

using namespace LayoutDetail;

// -- Queries ----------------------------------------------------------------------------------

bool LayoutManager::locate(qsizetype glyphIndex, qsizetype &paragraph, size_t &line)
{
    // Without paragraphs there is no glyph to clamp to: the upper bound below would be -1. The
    // outputs are left unset in that case, so callers must test the result before reading them.
    if (!m_textStorage || d->paragraphs.empty())
        return false;
    // Any index is accepted and clamped to a real glyph. In a text of 10 glyphs, index 10 is
    // looked up as 9, so the end of the text resolves to the line of the last character.
    paragraph = d->paragraphOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1));
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    line = pl.lineOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1) - d->start(paragraph));
    return true;
}

GlyphProperties LayoutManager::propertyForGlyph(qsizetype glyphIndex)
{
    // Unlike locate(), this does not clamp: an index outside the text gets default properties
    // instead of those of the nearest glyph.
    if (!m_textStorage || glyphIndex < 0 || glyphIndex >= numberOfGlyphs())
        return {};
    const qsizetype paragraph = d->paragraphOf(glyphIndex);
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    const qsizetype relative = glyphIndex - d->start(paragraph);
    // An empty list stands for a paragraph in which no glyph has a property, so it must be tested
    // before indexing by the relative position.
    if (pl.properties.isEmpty())
        return {};
    return pl.properties[relative];
}

// Does the work for both line rectangle queries; `usedPart` picks the used rectangle over the full
// fragment. When no line can be found, the result is a null rectangle and the range is set to
// empty, so callers need not preset it.
QRectF LayoutManager::lineRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange, bool usedPart)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line)) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = {0, 0};
        return {};
    }
    const Line &l = paragraphLayout(paragraph).lines[line];
    const qsizetype start = d->start(paragraph);
    // Lines store glyph positions relative to their paragraph. For a paragraph starting at 100, a
    // line holding 20 to 35 is reported as 120 to 135.
    if (effectiveGlyphRange)
        *effectiveGlyphRange = TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd);
    // The paragraph's top is read only now, after locate() has had the paragraph laid out, because
    // layout can replace estimated heights and shift the top.
    return (usedPart ? l.usedRect : l.rect).translated(0, d->top(paragraph));
}

QRectF LayoutManager::lineFragmentRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    return lineRectForGlyph(glyphIndex, effectiveGlyphRange, false);
}

QRectF LayoutManager::lineFragmentUsedRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    return lineRectForGlyph(glyphIndex, effectiveGlyphRange, true);
}

// Falls back to the default font's baseline when there is no line to ask, so an empty text still
// gives a usable offset.
qreal LayoutManager::baselineOffsetForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return defaultBaselineOffsetForFont(m_defaultFont);
    return paragraphLayout(paragraph).lines[line].baselineOffset;
}

// The reported range is the whole text even when the index is out of range; only the returned
// pointer tells whether the glyph exists.
TextContainer *LayoutManager::textContainerForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange)
{
    if (effectiveGlyphRange)
        *effectiveGlyphRange = {0, numberOfGlyphs()};
    return glyphIndex >= 0 && glyphIndex < numberOfGlyphs() ? m_textContainer : nullptr;
}

void LayoutManager::enumerateLineFragmentsForGlyphRange(TextRange glyphRange, const LineFragmentVisitor &body)
{
    if (!m_textStorage || d->paragraphs.empty())
        return;
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    // The last glyph of interest, inclusive. Range {5, 10} gives 14, so a line starting at 15 is
    // not visited. An empty range uses its own location, which makes it visit the one line holding
    // that position rather than none.
    const qsizetype last = r.isEmpty() ? r.location : r.end() - 1;
    const qsizetype firstParagraph = d->paragraphOf(r.location);
    const qsizetype lastParagraph = d->paragraphOf(last);
    for (qsizetype paragraph = firstParagraph; paragraph <= lastParagraph; ++paragraph) {
        const ParagraphLayout &pl = paragraphLayout(paragraph);
        // Read after laying out: laying out may have replaced estimates above.
        const qsizetype start = d->start(paragraph);
        const qreal top = d->top(paragraph);
        // Only the first paragraph can be entered in the middle; each later one is walked from its
        // first line.
        const size_t firstLine = paragraph == firstParagraph ? pl.lineOf(r.location - start) : 0;
        for (size_t k = firstLine; k < pl.lines.size(); ++k) {
            const Line &l = pl.lines[k];
            if (start + l.glyphStart > last)
                break;
            // Starts false for each line, so the visitor has to set it to end the walk. Setting it
            // leaves the whole method, not just the current paragraph.
            bool stop = false;
            body(l.rect.translated(0, top), l.usedRect.translated(0, top), m_textContainer,
                 TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd), stop);
            if (stop)
                return;
        }
    }
}

void LayoutManager::ensureExtraLineFragment()
{
    // A short text is laid out whole, so that its height is exact at once; a long one is
    // estimated below what has been asked for until background layout finishes.
    if (d->invalidCount > 0 && numberOfGlyphs() <= Private::layoutMargin)
        layOutThrough(d->count() - 1);
    // Tested after the layout above, not before: a changed paragraph height clears `extraValid`,
    // so the extra line is placed again below the new heights.
    if (!d->extraValid)
        layoutExtraLineFragment();
}

QRectF LayoutManager::extraLineFragmentRect()
{
    ensureExtraLineFragment();
    return d->extraRect;
}

QRectF LayoutManager::extraLineFragmentUsedRect()
{
    ensureExtraLineFragment();
    return d->extraUsedRect;
}

TextContainer *LayoutManager::extraLineFragmentTextContainer()
{
    ensureExtraLineFragment();
    // A null rectangle means the text has no extra line, and then no container holds it either.
    return d->extraRect.isNull() ? nullptr : m_textContainer;
}

// The result is relative to the line fragment's origin: x from the fragment's left edge, y the
// baseline offset from its top. Callers that need container coordinates add the fragment's
// position themselves.
QPointF LayoutManager::locationForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return {m_textContainer ? m_textContainer->lineFragmentPadding() : 0, defaultBaselineOffsetForFont(m_defaultFont)};
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    const Line &l = pl.lines[line];
    // Here the upper bound is the glyph count itself, one more than locate() allows. For an
    // unseparated text of 10 glyphs, index 10 is found on the line of glyph 9 but keeps relative
    // position 10, which gives the x after the last glyph.
    const qsizetype relative = std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs()) - d->start(paragraph);
    // Clamped to the line so that a separator or a hidden character at its end cannot yield a
    // position on another line. The variable is not const because cursorToX() may move it to the
    // nearest valid cursor position.
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    return {pl.qtLine(l).cursorToX(&position) - l.rect.x(), l.baselineOffset};
}

namespace {

// The horizontal extents, left to right, of the glyphs of display positions [from, to) on a line,
// merged where they touch: one span per visual run.
std::vector<std::pair<qreal, qreal>> visualSpans(const QTextLine &line, int from, int to)
{
    std::vector<std::pair<qreal, qreal>> spans;
    for (const QGlyphRun &run : line.glyphRuns(from, to - from)) {
        const QList<QPointF> positions = run.positions();
        const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(run.glyphIndexes());
        for (qsizetype i = 0; i < positions.size() && i < advances.size(); ++i) {
            const qreal x = positions[i].x();
            // The minimum and maximum keep each span ordered from left to right even when an
            // advance is negative.
            spans.emplace_back(std::min(x, x + advances[i].x()), std::max(x, x + advances[i].x()));
        }
    }
    // Glyph runs need not arrive in visual order, and the merge below compares a span only with
    // the last one merged, so it depends on this sorting.
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<qreal, qreal>> merged;
    for (const auto &span : spans) {
        // The tolerance absorbs rounding between neighbouring glyphs: (0, 5) and (5.005, 9) become
        // (0, 9), while (20, 25) stays a span of its own. The maximum keeps a short span inside a
        // longer one from shrinking it.
        if (!merged.empty() && span.first <= merged.back().second + 0.01)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    return merged;
}

} // namespace

// Unites one piece per line, or one per visual run where directions mix. An empty range gives a
// rectangle of zero width and the line's height, which is not null and so still takes part in the
// union.
QRectF LayoutManager::boundingRectForGlyphRange(TextRange glyphRange, TextContainer *)
{
    QRectF result;
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    enumerateLineFragmentsForGlyphRange(r, [&](QRectF rect, QRectF, TextContainer *, TextRange lineGlyphs, bool &) {
        const qsizetype from = std::max(r.location, lineGlyphs.location);
        const qsizetype to = std::min(r.end(), lineGlyphs.end());
        if (to > from) {
            const qsizetype paragraph = d->paragraphOf(from);
            const ParagraphLayout &pl = paragraphLayout(paragraph);
            if (pl.mixedDirections) {
                // Mixed directions: the glyphs themselves, wherever the runs put them.
                const qsizetype start = d->start(paragraph);
                const Line &l = pl.lines[pl.lineOf(from - start)];
                const int lineEnd = l.displayStart + l.displayLength;
                const int a = std::clamp(pl.displayPosition(from - start), l.displayStart, lineEnd);
                const int b = std::clamp(pl.displayPosition(to - start), l.displayStart, lineEnd);
                for (const auto &[x1, x2] : visualSpans(pl.qtLine(l), a, b)) {
                    const QRectF piece(rect.x() + x1 - l.rect.x(), rect.y(), x2 - x1, rect.height());
                    result = result.isNull() ? piece : result.united(piece);
                }
                // Leaves only the visitor for this line; the enumeration goes on with the next
                // one.
                return;
            }
        }
        const qreal x1 = locationForGlyph(from).x();
        qreal x2 = x1;
        if (to > from) {
            // The trailing edge of the last glyph: where the next glyph would start on this line.
            qsizetype paragraph;
            size_t line;
            locate(from, paragraph, line);
            const ParagraphLayout &pl = paragraphLayout(paragraph);
            const Line &l = pl.lines[line];
            const qsizetype relativeEnd = to - d->start(paragraph);
            int position = std::clamp(pl.displayPosition(relativeEnd), l.displayStart, l.displayStart + l.displayLength);
            if (relativeEnd >= l.glyphEnd && relativeEnd <= pl.contentLength)
                position = l.displayStart + l.displayLength;
            x2 = pl.qtLine(l).cursorToX(&position) - l.rect.x();
        }
        // Ordering the two edges keeps the width from going negative whichever of them lies
        // further left.
        const QRectF piece(rect.x() + std::min(x1, x2), rect.y(), std::abs(x2 - x1), rect.height());
        result = result.isNull() ? piece : result.united(piece);
    });
    return result;
}

// `glyphRange` chooses what is reported, while `selectedGlyphRange` only decides whether the
// highlight runs on past a line's end. A line can therefore yield several rectangles: its glyphs,
// one per visual run where directions mix, and then the empty space on its trailing side.
void LayoutManager::enumerateEnclosingRectsForGlyphRange(TextRange glyphRange, TextRange selectedGlyphRange, TextContainer *,
                                                         const std::function<void(QRectF, bool &)> &body)
{
    if (!m_textStorage || d->paragraphs.empty())
        return;
    const TextRange range = glyphRange.clamped(numberOfGlyphs());
    const TextRange selection = selectedGlyphRange.clamped(numberOfGlyphs());
    const QString &text = m_textStorage->string();
    const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
    bool stop = false;
    enumerateLineFragmentsForGlyphRange(range, [&](QRectF fragment, QRectF, TextContainer *, TextRange lineGlyphs, bool &stopLines) {
        // The enumeration visits a line even for an empty range, so a line sharing no glyphs with
        // the range has to be skipped here.
        const auto piece = lineGlyphs.intersection(range);
        if (!piece)
            return;
        const qsizetype paragraph = d->paragraphOf(lineGlyphs.location);
        const ParagraphLayout &pl = paragraphLayout(paragraph);
        const qsizetype start = d->start(paragraph);
        const Line &l = pl.lines[pl.lineOf(lineGlyphs.location - start)];
        const QTextLine ql = pl.qtLine(l);
        const int lineEnd = l.displayStart + l.displayLength;
        const int from = std::clamp(pl.displayPosition(piece->location - start), l.displayStart, lineEnd);
        int to = std::clamp(pl.displayPosition(piece->end() - start), l.displayStart, lineEnd);
        // A piece that reaches the line's end covers all that the line displays, whatever display
        // position its end maps to.
        if (piece->end() >= lineGlyphs.end())
            to = lineEnd;
        auto report = [&](qreal x1, qreal x2) {
            // Drops empty and inverted spans, and every call after the visitor asked to stop,
            // since one line may report more than once.
            if (stop || x2 - x1 <= 0 || fragment.height() <= 0)
                return;
            body(QRectF(x1, fragment.top(), x2 - x1, fragment.height()), stop);
        };
        if (to > from) {
            if (pl.mixedDirections) {
                // One rectangle per visual run: the glyphs of the range, wherever the runs put them.
                for (const auto &[x1, x2] : visualSpans(ql, from, to))
                    report(x1, x2);
            } else {
                // Copies, because cursorToX() may adjust the position passed to it.
                int a = from;
                int b = to;
                const qreal x1 = ql.cursorToX(&a);
                const qreal x2 = ql.cursorToX(&b);
                report(std::min(x1, x2), std::max(x1, x2));
            }
        }
        // A selection that goes on past the line's end covers the rest of the fragment on the
        // line's trailing side.
        const bool continues = selection.end() > piece->end()
            || (piece->end() == lineGlyphs.end() && piece->end() > 0 && TextLines::isLineSeparator(text.at(piece->end() - 1)));
        // A piece that stops just before the line's separator counts as reaching the end. With
        // glyphs 10 to 15 and a separator at 14, a piece ending at 14 is filled out if the
        // selection ends at 20, but not if the selection ends at 14 too.
        if (continues && piece->end() >= lineGlyphs.end() - (lineGlyphs.end() > 0 && TextLines::isLineSeparator(text.at(lineGlyphs.end() - 1)) ? 1 : 0)) {
            // The filler lies between the text's natural edge and the fragment's padding: right of
            // the text, or left of it in a right-to-left paragraph. When the text already fills
            // the line, the span is empty and report() drops it.
            const QRectF natural = ql.naturalTextRect();
            if (pl.rightToLeft)
                report(fragment.left() + padding, natural.left());
            else
                report(natural.right(), fragment.right() - padding);
        }
        // Hands the visitor's stop on to the line enumeration, which would otherwise continue with
        // the following lines.
        stopLines = stop;
    });
}

TextRange LayoutManager::glyphRangeForBoundingRect(QRectF rect, TextContainer *)
{
    if (!m_textStorage || d->paragraphs.empty())
        return {0, 0};
    auto glyphAt = [&](qreal y, bool end) -> qsizetype {
        const qsizetype paragraph = paragraphAtY(y);
        const ParagraphLayout &pl = paragraphLayout(paragraph);
        const qreal top = d->top(paragraph);
        // Finds the last line whose top is not below y. With line tops at 0, 20 and 40, a y of 25
        // gives the second line and a y of exactly 40 the third, so a rectangle whose bottom
        // touches a line's top includes that line.
        size_t line = 0;
        while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() + top <= y)
            ++line;
        const qsizetype start = d->start(paragraph);
        return start + (end ? pl.lines[line].glyphEnd : pl.lines[line].glyphStart);
    };
    const qsizetype from = glyphAt(rect.top(), false);
    const qsizetype to = glyphAt(rect.bottom(), true);
    // Laying out the bottom may have moved what lies at the top.
    const qsizetype settledFrom = glyphAt(rect.top(), false);
    // Takes the earlier of the two starts, so the range may hold more lines than the rectangle
    // touches but does not lose the one now at its top. The maximum keeps the end from falling
    // before the settled start.
    return TextRange::fromBounds(std::min(from, settledFrom), std::max(settledFrom, to));
}

TextRange LayoutManager::glyphRangeForTextContainer(TextContainer *container)
{
    Q_UNUSED(container);
    return {0, numberOfGlyphs()};
}

qsizetype LayoutManager::glyphIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    // Set before the early returns, so that callers can read it even for an empty text or an empty
    // line.
    if (fraction)
        *fraction = 0;
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    const qsizetype paragraph = paragraphAtY(point.y());
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const QTextLine ql = pl.qtLine(l);
    const qsizetype start = d->start(paragraph);
    // A line that displays nothing has no character to hit, and the upper bound of the clamp below
    // would fall before its lower bound.
    if (l.displayLength == 0)
        return start + l.glyphStart;
    // The bound stops one short of the line's end because a character is wanted, not a gap: a
    // point beyond the text hits the last one displayed.
    int position = std::clamp(ql.xToCursor(point.x() - l.rect.x(), QTextLine::CursorOnCharacter), l.displayStart,
                              l.displayStart + l.displayLength - 1);
    // The share of the way from the character's leading edge to its trailing edge. On a line at x
    // 0, a glyph from 30 to 40 hit at 37 gives 0.7; if it runs right to left, from 40 to 30, the
    // same point gives 0.3, as both differences are negative.
    if (fraction) {
        int from = position;
        int to = position + 1;
        const qreal x1 = ql.cursorToX(&from);
        const qreal x2 = ql.cursorToX(&to);
        *fraction = x2 != x1 ? std::clamp((point.x() - l.rect.x() - x1) / (x2 - x1), 0.0, 1.0) : 0;
    }
    return start + pl.storagePosition(position);
}

// Glyph and character indexes are the same numbers in this layout, so the glyph query answers
// directly.
qsizetype LayoutManager::characterIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    return glyphIndexForPoint(point, container, fraction);
}

qsizetype LayoutManager::insertionIndexForPoint(QPointF point, TextContainer *container)
{
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    const qsizetype paragraph = paragraphAtY(point.y());
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    // Only the last paragraph can have the extra line below it. A point at or under that line's
    // top means the end of the text, not a position in the paragraph above.
    if (paragraph == d->count() - 1) {
        ensureExtraLineFragment();
        if (!d->extraRect.isNull() && point.y() >= d->extraRect.top())
            return numberOfGlyphs();
    }
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const qsizetype start = d->start(paragraph);
    // Asks for the nearest gap between characters, so unlike in glyphIndexForPoint() the line's
    // end is itself a valid answer.
    const int position = std::clamp(pl.qtLine(l).xToCursor(point.x() - l.rect.x(), QTextLine::CursorBetweenCharacters),
                                    l.displayStart, l.displayStart + l.displayLength);
    // The paragraph's last line ends at its content, before the separator: in "abc" plus a line
    // break, a click far to the right gives 3, which keeps the caret on that line rather than the
    // next.
    const qsizetype lineEnd = line + 1 < pl.lines.size() ? l.glyphEnd : pl.contentLength;
    return start + std::clamp(pl.firstCharacterAtOrAfter(position), l.glyphStart, lineEnd);
}

// Where a paragraph wraps, one index has two places: if the second line starts at 20, index 20 is
// shown at its start, or with `upstream` at the end of the first line. The flag changes nothing
// elsewhere.
QRectF LayoutManager::insertionPointRect(qsizetype characterIndex, bool upstream)
{
    const qsizetype length = numberOfGlyphs();
    const qsizetype index = std::clamp<qsizetype>(characterIndex, 0, length);
    if (index == length)
        ensureExtraLineFragment();
    // After a final separator the caret belongs on the extra line, which is part of no paragraph
    // and so cannot be found through locate().
    if (index == length && !d->extraRect.isNull()) {
        const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
        return QRectF(d->extraUsedRect.x() + padding, d->extraUsedRect.y(), 1, d->extraUsedRect.height());
    }
    qsizetype paragraph;
    size_t line;
    if (!locate(index, paragraph, line))
        return {};
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    const qsizetype relative = index - d->start(paragraph);
    // The end of the text without a final separator lies on the last line, after its glyphs.
    if (index == length)
        line = pl.lines.size() - 1;
    else if (upstream && line > 0 && relative == pl.lines[line].glyphStart)
        --line;
    const Line &l = pl.lines[line];
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    // Reached when `upstream` moved the caret to the earlier line: the index lies past that line's
    // glyphs, so it is drawn at the line's end.
    if (relative >= l.glyphEnd && line + 1 < pl.lines.size())
        position = l.displayStart + l.displayLength;
    const qreal x = pl.qtLine(l).cursorToX(&position);
    const qreal top = d->top(paragraph);
    return QRectF(x, l.usedRect.y() + top, 1, l.usedRect.height());
}

bool LayoutManager::isRightToLeftAt(qsizetype characterIndex)
{
    if (!m_textStorage || d->paragraphs.empty())
        return false;
    // This is the base direction of the whole paragraph, not that of the character at the index.
    // The end of the text answers for the last paragraph.
    return paragraphLayout(d->paragraphOf(std::clamp<qsizetype>(characterIndex, 0, numberOfGlyphs() - 1))).rightToLeft;
}

// Moves the caret by what is seen rather than by text order. A result of -1 means that there is no
// visual step to take here, and the caller has to choose the move itself.
qsizetype LayoutManager::insertionIndexForVisualStep(qsizetype characterIndex, bool towardsLeft)
{
    if (!m_textStorage || d->paragraphs.empty())
        return -1;
    const qsizetype index = std::clamp<qsizetype>(characterIndex, 0, numberOfGlyphs());
    const qsizetype paragraph = d->paragraphOf(index);
    const ParagraphLayout &pl = paragraphLayout(paragraph);
    const qsizetype start = d->start(paragraph);
    const qsizetype relative = index - start;
    // In a paragraph without right-to-left characters, text order and visual order agree, so no
    // visual step is worked out. A position past the content, beyond the separator's start, has no
    // display position of its own.
    if (!pl.mixedDirections || relative > pl.contentLength)
        return -1;
    const int from = pl.displayPosition(relative);
    const int to = towardsLeft ? pl.layout.leftCursorPosition(from) : pl.layout.rightCursorPosition(from);
    // An unchanged position means that the caret is already at the visual edge; the step does not
    // cross into another paragraph.
    if (to == from)
        return -1;
    return start + pl.firstCharacterAtOrAfter(to);
}

QRectF LayoutManager::usedRectForTextContainer(TextContainer *container)
{
    // Heights not laid out yet are estimates; the width is the widest line laid out so far.
    ensureExtraLineFragment();
    qreal width = d->usedWidth();
    qreal height = d->heights.total();
    // The extra line lies below the paragraphs and is not counted in their summed heights, so its
    // bottom becomes the height.
    if (!d->extraRect.isNull()) {
        width = std::max(width, d->extraUsedRect.right());
        height = d->extraRect.bottom();
    }
    return QRectF(0, 0, width, height);
}

qreal LayoutManager::defaultLineHeightForFont(const Font &font) const
{
    // Answered from the small cache of recent fonts, which this call may fill although the method
    // is const.
    return d->defaultLineHeight(font);
}

qreal LayoutManager::defaultBaselineOffsetForFont(const Font &font) const
{
    // Also the fallback for glyph queries when the text has no line to take a baseline from.
    return font.ascender();
}

