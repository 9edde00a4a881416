// Painting the writing aids: temporary attributes of the layout manager, never the text storage.
#include "TovelEditorKit/WritingAidsController.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/LayoutManager.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

// The keys the painting owns, in the order of `Painted`.
const QString paintedKeys[] = {TextAttribute::strikethroughStyle, TextAttribute::strikethroughColor,
                               TextAttribute::underlineStyle,     TextAttribute::underlineColor,
                               EditorAttribute::writingAidMark,   EditorAttribute::writingAidTint};
// The values index both `paintedKeys` and the span lists of SpanBatch. paintedCount has to stay
// last, as it sizes those lists and bounds the loop in apply().
enum Painted { strikethroughStyleKey, strikethroughColorKey, underlineStyleKey, underlineColorKey, markKey, tintKey, paintedCount };

// Wording for the sentence mark's reason: 10 words are short, 11 to 20 medium, 21 to 30 long and
// 31 very long. The tint is chosen by sentence.band() instead, so text and colour agree only while
// both use the same bounds.
QString rhythmLabel(qsizetype words)
{
    if (words < 11)
        return QStringLiteral("Short");
    if (words < 21)
        return QStringLiteral("Medium");
    if (words < 31)
        return QStringLiteral("Long");
    return QStringLiteral("Very long");
}

// The spans of each painted key, collected in text order and laid on, clearing included, in one
// pass over the attribute runs: setting thousands of marks key by key would copy every run's
// dictionary once per key. A later span wins where two overlap, as if they had been set one after
// the other; a cleared range loses every painted key except where a span covers it.
class SpanBatch {
public:
    // Only notes the range. Nothing leaves the layout manager before apply(), which lets boxFor()
    // still find the earlier painting while a batch is being filled.
    void clear(TextRange range)
    {
        if (!range.isEmpty())
            m_cleared.append(range);
    }

    // Spans are large values: growing the lists step by step would move them many times over.
    void reserve(Painted key, qsizetype count) { m_spans[key].reserve(count); }

    // Keeps each key's list sorted and free of overlaps. A span that starts at or after the end of
    // the last one is simply appended, which is the usual path for input in text order.
    void add(Painted key, TextRange range, const AttributeValue &value)
    {
        if (range.isEmpty())
            return;
        QList<AttributedString::Span> &spans = m_spans[key];
        if (spans.isEmpty() || spans.constLast().range.end() <= range.location) {
            spans.append({range, value});
            return;
        }
        // The new span cuts into earlier ones. They are taken off from the back, and what sticks
        // out on either side is kept with its old value. With A on 0–10 and B on 10–20, adding C
        // on 5–12 leaves A on 0–5, C on 5–12 and B on 12–20.
        QList<AttributedString::Span> tails;
        while (!spans.isEmpty() && spans.constLast().range.end() > range.location) {
            const AttributedString::Span last = spans.takeLast();
            // The maximum keeps a span that lies wholly behind the new one at its own start.
            // Prepending restores text order, since the walk goes backwards.
            if (last.range.end() > range.end())
                tails.prepend({TextRange::fromBounds(std::max(range.end(), last.range.location), last.range.end()), last.value});
            if (last.range.location < range.location) {
                spans.append({TextRange::fromBounds(last.range.location, range.location), last.value});
                break;
            }
        }
        spans.append({range, value});
        spans.append(tails);
    }

    void apply(LayoutManager &manager) const
    {
        const QList<TextRange> cleared = mergedCleared();
        QList<AttributedString::KeySpans> keys;
        for (int key = 0; key < paintedCount; ++key) {
            // Once something is cleared, a key without spans must be passed too, or its old values
            // would stay in the cleared ranges.
            if (!cleared.isEmpty() || !m_spans[key].isEmpty())
                keys.append({paintedKeys[key], m_spans[key]});
        }
        manager.addTemporaryAttributeSpans(keys, cleared);
    }

private:
    // Gives the cleared ranges sorted and disjoint, joining those that overlap or meet: 3–8, 0–5
    // and 8–10 become 0–10.
    QList<TextRange> mergedCleared() const
    {
        QList<TextRange> ranges = m_cleared;
        std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
        QList<TextRange> merged;
        for (const TextRange &range : std::as_const(ranges)) {
            if (!merged.isEmpty() && merged.constLast().end() >= range.location)
                merged.last() = TextRange::fromBounds(merged.constLast().location, std::max(merged.constLast().end(), range.end()));
            else
                merged.append(range);
        }
        return merged;
    }

    QList<TextRange> m_cleared;
    QList<AttributedString::Span> m_spans[paintedCount];
};

// A new analysis mostly finds the marks already painted. Keeping their boxes leaves those runs as
// they are, so only what moved is repainted and redrawn.
AttributeValue boxFor(const LayoutManager &manager, const QString &key, const WritingAidMark &mark,
                      const std::optional<Color> &colour = std::nullopt)
{
    // Looks at the mark's first character only. The box is reused when both mark and colour are
    // equal, so a palette change yields new tint boxes even if the analysis found the same marks.
    const auto painted = manager.temporaryAttribute(key, mark.range.location).object<WritingAidMarkBox>();
    if (painted && painted->mark() == mark && painted->colour() == colour)
        return painted;
    return WritingAidMarkBox::make(mark, colour);
}

// A missing band gives no colour; drawTints() then skips the box, and hoverColour() falls back to
// the palette's `removable`.
std::optional<Color> colourOf(const QMap<SentenceBand, Color> &tints, SentenceBand band)
{
    const auto found = tints.constFind(band);
    return found == tints.cend() ? std::nullopt : std::optional<Color>(*found);
}

} // namespace

// One table for the whole process, from document key to ignored mark keys. It is handed out by
// reference, so controllers that share a document key share its entries, and nothing here writes
// them to disk.
QHash<QString, QSet<QString>> &WritingAidsController::sessionIgnores()
{
    static QHash<QString, QSet<QString>> ignores;
    return ignores;
}

QString WritingAidsController::resolvedDocumentKey() const
{
    // Without a document key the controller's address serves as one, which keeps it apart from
    // other live controllers.
    return documentKey ? *documentKey : QStringLiteral("controller-") + QString::number(quintptr(this));
}

// Holds the sentence's text rather than its position, so an ignored mark stays ignored when the
// sentence moves and returns when its wording changes. The same mark in an identical sentence
// elsewhere in the document is ignored along with it, as are categories under one setting when
// their mark keys match.
QString WritingAidsController::ignoreKey(const WritingAidMark &mark, const QString &sentenceText)
{
    return WritingAidCategories::rawValue(WritingAidCategories::setting(mark.category)) + u'|' + mark.key + u'|'
        + sentenceText;
}

void WritingAidsController::removePaintedKeys(TextRange range)
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    if (!manager)
        return;
    // A batch with cleared ranges and no spans takes all the painted keys off the range and leaves
    // other temporary attributes alone.
    SpanBatch batch;
    batch.clear(range);
    batch.apply(*manager);
}

void WritingAidsController::redraw()
{
    if (m_textView)
        m_textView->viewport()->update();
}

void WritingAidsController::repaintAll()
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    if (!manager)
        return;
    const qsizetype length = m_textView->string().size();
    // When inactive or stale, the old painting is taken off the whole text and no marks are laid
    // on.
    if (!isActive() || m_stale) {
        removePaintedKeys({0, length});
        return;
    }
    // Taken from the same selection that paint() is about to read, so the remembered sentence
    // belongs to the caret position this painting was made for.
    m_paintedCaretSentence = caretSentence(m_textView->selectedRange().location);
    paint({{0, length}}, m_marks, m_sentences, length);
    redraw();
}

// Repaints part of the text. Marks and sentences are chosen by sentence range, not by the mark's
// own range, because clearing a sentence strips all its marks and they have to be laid on again
// together.
void WritingAidsController::repaint(const QList<TextRange> &ranges)
{
    if (!m_textView || !m_textView->layoutManager())
        return;
    const qsizetype length = m_textView->string().size();
    QList<TextRange> cleared;
    for (const TextRange &range : ranges) {
        // A range that reaches outside the current text is dropped, not clipped.
        if (!range.isEmpty() && range.location >= 0 && range.end() <= length)
            cleared.append(range);
    }
    auto touches = [&ranges](TextRange candidate) {
        return std::any_of(ranges.begin(), ranges.end(),
                           [candidate](TextRange range) { return range == candidate || range.intersects(candidate); });
    };
    QList<WritingAidMark> marks;
    for (const WritingAidMark &mark : std::as_const(m_marks)) {
        if (touches(mark.sentenceRange))
            marks.append(mark);
    }
    QList<WritingAidSentence> sentences;
    for (const WritingAidSentence &sentence : std::as_const(m_sentences)) {
        if (touches(sentence.range))
            sentences.append(sentence);
    }
    paint(cleared, marks, sentences, length);
    redraw();
}

// Collects the clearing, the sentence tints and the marks in one batch and applies it at the end.
// The sentence touched by the caret is passed over: its old marks go if it lies in a cleared
// range, and no new ones are added.
void WritingAidsController::paint(const QList<TextRange> &cleared, const QList<WritingAidMark> &marks,
                                  const QList<WritingAidSentence> &sentences, qsizetype length)
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    if (!manager)
        return;
    const QSet<QString> ignores = sessionIgnores().value(resolvedDocumentKey());
    const bool rhythm = settings.rhythm(defaults());
    const qsizetype caret = m_textView->selectedRange().location;
    // Fetched only when something is ignored; the use below sits behind the same test.
    const QString text = ignores.isEmpty() ? QString() : m_textView->string();

    SpanBatch batch;
    for (const TextRange &range : cleared)
        batch.clear(range);
    qsizetype struck = 0;
    qsizetype underlined = 0;
    for (const WritingAidMark &mark : marks) {
        const WritingAidCategories::Style style = WritingAidCategories::style(mark.category);
        struck += style == WritingAidCategories::Style::strikethrough;
        underlined += style == WritingAidCategories::Style::underline;
    }
    for (Painted key : {strikethroughStyleKey, strikethroughColorKey})
        batch.reserve(key, struck);
    for (Painted key : {underlineStyleKey, underlineColorKey})
        batch.reserve(key, underlined);
    batch.reserve(markKey, struck + underlined);
    // Counts for reserving, not limits, since skipped marks make them too high. With 5 marks, 2
    // struck and 1 underlined, and 4 sentences with rhythm on, markKey reserves 3 and tintKey 4 +
    // 2 = 6, though the two tint marks are then left out.
    batch.reserve(tintKey, (rhythm ? sentences.size() : 0) + marks.size() - struck - underlined);
    if (rhythm) {
        for (const WritingAidSentence &sentence : sentences) {
            if (sentence.range.end() > length || sentence.range.touches(caret))
                continue;
            WritingAidMark mark;
            mark.range = sentence.range;
            mark.sentenceRange = sentence.range;
            mark.category = WritingAidCategory::longSentence;
            mark.key = rhythmMarkKey;
            mark.reason = rhythmLabel(sentence.words) + QStringLiteral(" sentence · ") + QString::number(sentence.words)
                + QStringLiteral(" words");
            batch.add(tintKey, sentence.range,
                      boxFor(*manager, EditorAttribute::writingAidTint, mark, colourOf(m_palette.tint, sentence.band())));
        }
    }

    // Spans go on in text order; the analysis gives its marks so, a caller's subset may not.
    QList<const WritingAidMark *> ordered;
    // Pointers into `marks`, which stays unchanged for the whole call, so sorting does not move
    // the marks themselves.
    ordered.reserve(marks.size());
    for (const WritingAidMark &mark : marks)
        ordered.append(&mark);
    // Stable, so that marks starting at the same place keep the caller's order, and with it which
    // one wins in SpanBatch::add(). Sorted input also keeps add() mostly on its short path.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WritingAidMark *a, const WritingAidMark *b) { return a->range.location < b->range.location; });

    const AttributeValue single(UnderlineStyle::single);
    const AttributeValue dotted(UnderlineStyle::single | UnderlineStyle::patternDot);
    const AttributeValue removable(m_palette.removable);
    for (const WritingAidMark *markPointer : std::as_const(ordered)) {
        const WritingAidMark &mark = *markPointer;
        if (mark.range.end() > length || mark.sentenceRange.touches(caret))
            continue;
        // The sentence's end is checked before its text is cut out, as the mark's own end says
        // nothing about the sentence's.
        if (!ignores.isEmpty() && mark.sentenceRange.end() <= length
            && ignores.contains(ignoreKey(mark, mark.sentenceRange.of(text))))
            continue;
        switch (WritingAidCategories::style(mark.category)) {
        case WritingAidCategories::Style::strikethrough:
            batch.add(strikethroughStyleKey, mark.range, single);
            batch.add(strikethroughColorKey, mark.range, removable);
            batch.add(markKey, mark.range, boxFor(*manager, EditorAttribute::writingAidMark, mark));
            break;
        case WritingAidCategories::Style::underline:
            batch.add(underlineStyleKey, mark.range, dotted);
            batch.add(underlineColorKey, mark.range, m_palette.underlineColour(mark.category));
            batch.add(markKey, mark.range, boxFor(*manager, EditorAttribute::writingAidMark, mark));
            break;
        case WritingAidCategories::Style::tint:
            // With rhythm on, the sentences already fill tintKey, and a tint mark added later
            // would overwrite theirs.
            if (!rhythm) {
                const SentenceBand band =
                    mark.category == WritingAidCategory::veryLongSentence ? SentenceBand::veryLong : SentenceBand::longSentence;
                batch.add(tintKey, mark.range,
                          boxFor(*manager, EditorAttribute::writingAidTint, mark, colourOf(m_palette.tint, band)));
            }
            break;
        }
    }
    batch.apply(*manager);
}

// Fills the tint behind the characters that fall in `rect`, one attribute run at a time. The
// layout manager works in container coordinates, so the rectangle is moved by minus the origin for
// the lookup and the resulting rectangles are moved back for drawing.
void WritingAidsController::drawTints(QPainter &painter, const QRectF &rect) const
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    TextContainer *container = m_textView ? m_textView->textContainer() : nullptr;
    if (!manager || !container)
        return;
    const QPointF origin = m_textView->textContainerOrigin();
    const TextRange glyphs = manager->glyphRangeForBoundingRect(rect.translated(-origin), container);
    const TextRange walked = manager->characterRangeForGlyphRange(glyphs);
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    qsizetype at = walked.location;
    while (at < walked.end()) {
        TextRange effective;
        const AttributeValue value = manager->temporaryAttribute(EditorAttribute::writingAidTint, at, &effective);
        // Cuts the run down to the walked range, so a long sentence is filled only where it meets
        // `rect`.
        const TextRange limited = effective.intersection(walked).value_or(TextRange(at, 0));
        const auto box = value.object<WritingAidMarkBox>();
        if (box && box->colour() && !limited.isEmpty()) {
            const QColor fill = manager->resolvedColor(*box->colour());
            const TextRange range = manager->glyphRangeForCharacterRange(limited);
            manager->enumerateEnclosingRectsForGlyphRange(range, range, container, [&](QRectF r, bool &) {
                painter.fillRect(r.translated(origin), fill);
            });
        }
        // Moves on by at least one character, so an empty run cannot stall the loop: at 7 with an
        // empty range, the next position is 8.
        at = std::max(limited.end(), at + 1);
    }
    painter.restore();
}

// A tint box usually carries its colour, which wins. Strike and underline boxes are made without
// one, so theirs is looked up in the palette by category.
QColor WritingAidsController::hoverColour(const WritingAidMarkBox &box) const
{
    if (box.colour())
        return box.colour()->resolved();
    const WritingAidCategory category = box.mark().category;
    switch (WritingAidCategories::style(category)) {
    case WritingAidCategories::Style::strikethrough:
        return m_palette.removable.resolved();
    case WritingAidCategories::Style::tint: {
        const SentenceBand band =
            category == WritingAidCategory::veryLongSentence ? SentenceBand::veryLong : SentenceBand::longSentence;
        return colourOf(m_palette.tint, band).value_or(m_palette.removable).resolved();
    }
    case WritingAidCategories::Style::underline:
        return m_palette.underlineColour(category).resolved();
    }
    // The cases above all return; this serves a style value outside them.
    return m_palette.removable.resolved();
}
