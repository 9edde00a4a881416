// The paragraph list and its height tree: edits, invalidation and what is laid out when.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <cmath>

using namespace LayoutDetail;

namespace {

// Where a piece of a long line that starts at `from` ends: after a space near its full length
// where there is one, never inside a surrogate pair or before a combining mark.
qsizetype longLineCut(const QString &text, qsizetype from)
{
    const qsizetype full = from + longLinePiece;
    for (qsizetype at = full; at > full - longLineCutSearch; --at)
        if (text.at(at - 1) == u' ')
            return at;
    qsizetype at = full;
    while (at > from + 1 && (text.at(at).isLowSurrogate() || text.at(at).isMark()))
        --at;
    return at;
}

// The layout's paragraphs between `from` and `to`, as lengths: text up to and including each line
// terminator, a line longer than twice the piece length cut into pieces.
std::vector<qsizetype> splitParagraphs(const QString &text, qsizetype from, qsizetype to)
{
    std::vector<qsizetype> result;
    qsizetype start = from;
    const auto endAt = [&](qsizetype end) {
        // A run without a terminator is cut only once it outgrows two pieces, so that typing into a
        // piece leaves the cuts where they were.
        while (end - start > 2 * longLinePiece) {
            const qsizetype cut = longLineCut(text, start);
            result.push_back(cut - start);
            start = cut;
        }
        result.push_back(end - start);
        start = end;
    };
    for (qsizetype i = from; i < to;) {
        const qsizetype terminator = TextLines::terminatorLength(text, i);
        if (terminator > 0) {
            i = std::min(i + terminator, to);
            endAt(i);
        } else {
            ++i;
        }
    }
    if (start < to)
        endAt(to);
    return result;
}
} // namespace

void LayoutManager::textStorageChanged()
{
    d->paragraphs.clear();
    d->invalidCount = 0;
    d->extraValid = false;
    const QString text = m_textStorage ? m_textStorage->string() : QString();
    qsizetype start = 0;
    for (qsizetype length : splitParagraphs(text, 0, text.size())) {
        Private::Paragraph p;
        p.length = length;
        p.height = estimatedHeight(start, length);
        d->paragraphs.push_back(std::move(p));
        ++d->invalidCount;
        start += length;
    }
    d->maxUsedRight = 0;
    d->maxUsedRightStale = false;
    d->rebuildSums();
    d->movedTextTop = 0;
    scheduleBackgroundLayout();
    m_temporary = AttributedString::withoutCharacters(text.size());
    emit layoutInvalidated({0, text.size()});
}

void LayoutManager::textContainerChangedGeometry(TextContainer *)
{
    // A paragraph laid out keeps its height at the old width as its estimate until laid out
    // again. One never laid out is estimated again: its estimate at the old width (a view not
    // yet shown has none to speak of) says nothing about the new one.
    bool estimatesChanged = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < d->count(); ++i) {
        Private::Paragraph &p = d->paragraphs[size_t(i)];
        d->invalidate(i);
        if (!p.measured) {
            const qreal estimate = estimatedHeight(start, p.length);
            estimatesChanged = estimatesChanged || estimate != p.height;
            p.height = estimate;
        }
        start += p.length;
    }
    if (estimatesChanged)
        d->rebuildSums();
    d->movedTextTop = 0;
    d->extraValid = false;
    scheduleBackgroundLayout();
    emit layoutInvalidated({0, numberOfGlyphs()});
}

void LayoutManager::processEditing(TextStorage *storage, int mask, TextRange range, qsizetype delta)
{
    if (storage != m_textStorage)
        return;
    const QString &text = storage->string();
    if (!(mask & TextStorage::editedCharacters)) {
        invalidateLayoutForCharacterRange(range);
        return;
    }
    const TextRange old{range.location, range.length - delta};
    m_temporary.replaceCharacters(old, QString(range.length, QChar(u' ')), TextAttributes());

    // The paragraphs the change touched, from the start of the first to the end of the last
    // (in the old text), are split again from the new text.
    const qsizetype oldTotal = d->lengths.total();
    qsizetype first = 0;
    qsizetype last = -1;
    qsizetype regionStart = 0;
    qsizetype regionOldEnd = 0;
    if (!d->paragraphs.empty()) {
        first = d->paragraphOf(std::min(old.location, oldTotal - 1));
        last = d->paragraphOf(std::min(old.end(), oldTotal - 1));
        regionStart = d->start(first);
        regionOldEnd = d->start(last) + d->paragraphs[size_t(last)].length;
    }
    qsizetype regionNewEnd = regionOldEnd + delta;
    // A CR and an LF that the change brought together end one paragraph.
    while (first > 0 && regionStart < text.size() && text.at(regionStart) == u'\n' && text.at(regionStart - 1) == u'\r') {
        --first;
        regionStart -= d->paragraphs[size_t(first)].length;
    }
    while (last + 1 < d->count() && regionNewEnd > 0 && regionNewEnd < text.size() && text.at(regionNewEnd) == u'\n'
           && text.at(regionNewEnd - 1) == u'\r') {
        ++last;
        regionOldEnd += d->paragraphs[size_t(last)].length;
        regionNewEnd += d->paragraphs[size_t(last)].length;
    }

    const std::vector<qsizetype> lengths = splitParagraphs(text, regionStart, regionNewEnd);
    const qsizetype removed = last - first + 1;
    const bool sameCount = qsizetype(lengths.size()) == removed;
    for (qsizetype i = first; i <= last; ++i) {
        if (!d->paragraphs[size_t(i)].valid)
            --d->invalidCount;
    }
    if (sameCount) {
        for (size_t k = 0; k < lengths.size(); ++k) {
            Private::Paragraph &p = d->paragraphs[size_t(first) + k];
            d->lengths.add(first + qsizetype(k), lengths[k] - p.length);
            p.length = lengths[k];
            p.valid = false;
            ++d->invalidCount;
        }
    } else {
        std::vector<Private::Paragraph> replacement;
        replacement.reserve(lengths.size());
        qsizetype at = regionStart;
        for (size_t k = 0; k < lengths.size(); ++k) {
            Private::Paragraph p;
            p.length = lengths[k];
            // Keep the old heights as estimates until the new paragraphs are laid out.
            if (k < size_t(removed)) {
                p.height = d->paragraphs[size_t(first) + k].height;
                p.measured = d->paragraphs[size_t(first) + k].measured;
            } else {
                p.height = estimatedHeight(at, lengths[k]);
            }
            replacement.push_back(std::move(p));
            at += lengths[k];
        }
        for (qsizetype i = first; i <= last; ++i) {
            if (d->paragraphs[size_t(i)].usedRight >= d->maxUsedRight)
                d->maxUsedRightStale = true;
        }
        d->invalidCount += qsizetype(lengths.size());
        d->paragraphs.erase(d->paragraphs.begin() + first, d->paragraphs.begin() + first + removed);
        d->paragraphs.insert(d->paragraphs.begin() + first, std::make_move_iterator(replacement.begin()),
                             std::make_move_iterator(replacement.end()));
        d->rebuildSumsFrom(first);
        // Paragraphs came or went: everything below the first one moved.
        d->movedTextTop = std::min(d->movedTextTop, d->top(first));
    }
    d->extraValid = false;
    scheduleBackgroundLayout();
    emit layoutInvalidated(TextRange::fromBounds(regionStart, regionNewEnd));
}

// -- Invalidation and layout ------------------------------------------------------------------

void LayoutManager::invalidateGlyphsForCharacterRange(TextRange characterRange, qsizetype, TextRange *actualCharacterRange)
{
    invalidateLayoutForCharacterRange(characterRange, actualCharacterRange);
}

void LayoutManager::invalidateLayoutForCharacterRange(TextRange characterRange, TextRange *actualCharacterRange)
{
    const TextRange r = characterRange.clamped(numberOfGlyphs());
    if (d->paragraphs.empty()) {
        if (actualCharacterRange)
            *actualCharacterRange = {0, 0};
        d->extraValid = false;
        emit layoutInvalidated(r);
        return;
    }
    const qsizetype first = d->paragraphOf(r.location);
    const qsizetype last = d->paragraphOf(r.isEmpty() ? r.location : r.end() - 1);
    for (qsizetype i = first; i <= last; ++i)
        d->invalidate(i);
    scheduleBackgroundLayout();
    const TextRange actual = TextRange::fromBounds(d->start(first), d->start(last) + d->paragraphs[size_t(last)].length);
    if (actualCharacterRange)
        *actualCharacterRange = actual;
    emit layoutInvalidated(actual);
}

std::pair<qreal, qreal> LayoutManager::verticalSpanOfCharacterRange(TextRange characterRange) const
{
    constexpr qreal bottomless = std::numeric_limits<qreal>::infinity();
    if (d->paragraphs.empty())
        return {0, bottomless};
    const TextRange r = characterRange.clamped(d->lengths.total());
    const qsizetype first = d->paragraphOf(r.location);
    const qsizetype last = d->paragraphOf(r.isEmpty() ? r.location : r.end() - 1);
    // The empty line after a final separator is drawn below the last paragraph.
    if (r.end() >= d->lengths.total())
        return {d->top(first), bottomless};
    return {d->top(first), d->top(last + 1)};
}

qreal LayoutManager::takeTopOfMovedText()
{
    return std::exchange(d->movedTextTop, std::numeric_limits<qreal>::infinity());
}

void LayoutManager::invalidateDisplayForCharacterRange(TextRange characterRange)
{
    emit displayInvalidated(characterRange.clamped(numberOfGlyphs()));
}

bool LayoutManager::hasLaidOutAll() const
{
    return d->invalidCount == 0 && d->extraValid;
}

void LayoutManager::ensureLayoutForTextContainer(TextContainer *)
{
    layOutThrough(d->count() - 1);
}

void LayoutManager::ensureLayoutForCharacterRange(TextRange characterRange)
{
    if (d->paragraphs.empty()) {
        if (!d->extraValid)
            layoutExtraLineFragment();
        return;
    }
    const TextRange r = characterRange.clamped(numberOfGlyphs());
    layOutThrough(d->paragraphOf(r.isEmpty() ? r.location : r.end() - 1));
    if (r.end() >= numberOfGlyphs() && !d->extraValid)
        layoutExtraLineFragment();
}

void LayoutManager::layOutThrough(qsizetype index)
{
    if (d->invalidCount > 0) {
        for (qsizetype i = 0; i <= index && i < d->count() && d->invalidCount > 0; ++i) {
            Private::Paragraph &p = d->paragraphs[size_t(i)];
            if (p.valid)
                continue;
            // Only the heights are wanted here; glyphs are laid out again when shown.
            const bool hadGlyphs = p.layout != nullptr;
            layoutParagraph(i);
            if (!hadGlyphs)
                p.layout.reset();
        }
    }
    if (index >= d->count() - 1 && !d->extraValid)
        layoutExtraLineFragment();
}

ParagraphLayout &LayoutManager::paragraphLayout(qsizetype index)
{
    // Eviction happens here, before anything is laid out, and spares the most recently used: a
    // caller holding a paragraph it just asked for keeps it.
    if (d->layoutsSinceTrim > Private::cacheCapacity / 4) {
        d->layoutsSinceTrim = 0;
        evictLeastRecentlyUsed();
    }
    Private::Paragraph &p = d->paragraphs[size_t(index)];
    if (!p.valid)
        layOutAround(index);
    if (!p.layout)
        layoutParagraph(index);
    p.lastUse = ++d->useClock;
    return *p.layout;
}

void LayoutManager::layOutAround(qsizetype index)
{
    if (!d->paragraphs[size_t(index)].valid || !d->paragraphs[size_t(index)].layout)
        layoutParagraph(index);
    // The margin: the paragraphs below first (reading and scrolling go down), then above.
    qsizetype budget = Private::layoutMargin;
    for (qsizetype i = index + 1; i < d->count() && budget > 0; ++i) {
        budget -= d->paragraphs[size_t(i)].length;
        if (!d->paragraphs[size_t(i)].valid)
            layoutParagraph(i);
    }
    budget += Private::layoutMargin / 2;
    for (qsizetype i = index - 1; i >= 0 && budget > 0; --i) {
        budget -= d->paragraphs[size_t(i)].length;
        if (!d->paragraphs[size_t(i)].valid)
            layoutParagraph(i);
    }
    if (!d->extraValid && index + 1 >= d->count() - 1)
        layoutExtraLineFragment();
}

qsizetype LayoutManager::paragraphAtY(qreal y)
{
    // Laying out the paragraph found may replace estimates above it; look again until it settles.
    qsizetype paragraph = d->paragraphAtY(y);
    for (int round = 0; round < 4; ++round) {
        paragraphLayout(paragraph);
        const qsizetype again = d->paragraphAtY(y);
        if (again == paragraph)
            break;
        paragraph = again;
    }
    paragraphLayout(paragraph);
    return paragraph;
}

qreal LayoutManager::estimatedHeight(qsizetype start, qsizetype length) const
{
    Q_UNUSED(start);
    // As many lines of the default font as the characters fill at an average width; the metrics
    // are read once per font, not per paragraph.
    if (d->estimateFont != m_defaultFont.qfont() || d->estimateLineHeight <= 0) {
        d->estimateFont = m_defaultFont.qfont();
        d->estimateCharWidth = m_defaultFont.metrics().averageCharWidth();
        d->estimateLineHeight = m_defaultFont.defaultLineHeight();
    }
    const qreal width = (m_textContainer ? m_textContainer->width() : 0) - 2 * (m_textContainer ? m_textContainer->lineFragmentPadding() : 0);
    // A line holds at least one character, however narrow the container.
    const qreal charactersPerLine = std::max<qreal>(1, std::floor(width / std::max<qreal>(d->estimateCharWidth, 1)));
    const qreal lines = std::max<qreal>(1, std::ceil(qreal(length) / charactersPerLine));
    return lines * d->estimateLineHeight;
}

void LayoutManager::setScheduler(Scheduler *scheduler)
{
    if (d->idleTask && d->scheduler)
        d->scheduler->cancel(d->idleTask);
    d->idleTask = 0;
    d->scheduler = scheduler;
    if (scheduler)
        d->ownedScheduler.reset();
    scheduleBackgroundLayout();
}

void LayoutManager::setBackgroundLayoutHeld(bool held)
{
    if (d->backgroundHeld == held)
        return;
    d->backgroundHeld = held;
    if (held && d->idleTask && d->scheduler) {
        d->scheduler->cancel(d->idleTask);
        d->idleTask = 0;
    }
    scheduleBackgroundLayout();
}

void LayoutManager::scheduleBackgroundLayout()
{
    if (d->idleTask || d->invalidCount == 0 || d->backgroundHeld)
        return;
    if (!d->scheduler) {
        d->ownedScheduler = std::make_unique<TimerScheduler>();
        d->scheduler = d->ownedScheduler.get();
    }
    d->idleTask = d->scheduler->schedule(0, [this] {
        d->idleTask = 0;
        layOutInBackground();
    });
}

void LayoutManager::layOutInBackground()
{
    if (d->invalidCount == 0)
        return;
    QElapsedTimer clock;
    clock.start();
    // Paragraphs laid out here are not in use: they keep only their heights.
    for (qsizetype i = 0; i < d->count() && d->invalidCount > 0; ++i) {
        Private::Paragraph &p = d->paragraphs[size_t(i)];
        if (p.valid)
            continue;
        const bool hadGlyphs = p.layout != nullptr;
        layoutParagraph(i);
        if (!hadGlyphs)
            p.layout.reset();
        if (clock.elapsed() >= Private::idleSliceMs)
            break;
    }
    if (d->invalidCount == 0 && !d->extraValid)
        layoutExtraLineFragment();
    scheduleBackgroundLayout();
    emit layoutCompletedInBackground();
}

void LayoutManager::evictLeastRecentlyUsed()
{
    std::vector<std::pair<quint64, qsizetype>> live;
    for (qsizetype i = 0; i < d->count(); ++i) {
        if (d->paragraphs[size_t(i)].layout)
            live.emplace_back(d->paragraphs[size_t(i)].lastUse, i);
    }
    if (qsizetype(live.size()) <= Private::cacheCapacity)
        return;
    // Keep three quarters, so that eviction runs once per many layouts.
    const size_t evict = live.size() - size_t(Private::cacheCapacity * 3 / 4);
    std::nth_element(live.begin(), live.begin() + qsizetype(evict), live.end());
    for (size_t k = 0; k < evict; ++k)
        d->paragraphs[size_t(live[k].second)].layout.reset();
}

void LayoutManager::layoutExtraLineFragment()
{
    d->extraValid = true;
    d->extraRect = {};
    d->extraUsedRect = {};
    const qsizetype length = numberOfGlyphs();
    const QString text = m_textStorage ? m_textStorage->string() : QString();
    if (length > 0 && !TextLines::isParagraphSeparator(text.at(length - 1)))
        return;
    const Font font = length > 0 ? fontAt(length - 1) : m_defaultFont;
    const ParagraphStyle style = length > 0 ? paragraphStyleAt(length - 1) : ParagraphStyle();
    qreal lineHeight = font.defaultLineHeight();
    if (style.lineHeightMultiple > 0)
        lineHeight *= style.lineHeightMultiple;
    if (style.minimumLineHeight > 0)
        lineHeight = std::max(lineHeight, style.minimumLineHeight);
    if (style.maximumLineHeight > 0)
        lineHeight = std::min(lineHeight, style.maximumLineHeight);
    const qreal width = m_textContainer ? m_textContainer->width() : 0;
    const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
    const qreal y = d->heights.total();
    d->extraRect = QRectF(0, y, width, lineHeight + style.lineSpacing);
    d->extraUsedRect = QRectF(style.firstLineHeadIndent, y, 2 * padding, lineHeight);
}

