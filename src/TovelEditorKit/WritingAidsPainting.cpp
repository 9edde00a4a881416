// Painting the writing aids: temporary attributes of the layout manager, never the text storage.
#include "TovelEditorKit/WritingAidsController.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/LayoutManager.h"

#include <QHash>
#include <QPainter>

#include <algorithm>

namespace {

const QString paintedKeys[] = {TextAttribute::strikethroughStyle, TextAttribute::strikethroughColor,
                               TextAttribute::underlineStyle,     TextAttribute::underlineColor,
                               EditorAttribute::writingAidMark,   EditorAttribute::writingAidTint};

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

// The spans of each painted key, collected in text order and laid on in one pass per key: setting
// thousands of marks one by one would split the attribute runs once per mark. A later span wins
// where two overlap, as if they had been set one after the other.
class SpanBatch {
public:
    void add(const QString &key, TextRange range, const AttributeValue &value)
    {
        if (range.isEmpty())
            return;
        QList<AttributedString::Span> &spans = m_spans[key];
        QList<AttributedString::Span> tails;
        while (!spans.isEmpty() && spans.constLast().range.end() > range.location) {
            const AttributedString::Span last = spans.takeLast();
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
        for (auto it = m_spans.cbegin(); it != m_spans.cend(); ++it)
            manager.addTemporaryAttributeSpans(it.key(), it.value());
    }

private:
    QHash<QString, QList<AttributedString::Span>> m_spans;
};

std::optional<Color> colourOf(const QMap<SentenceBand, Color> &tints, SentenceBand band)
{
    const auto found = tints.constFind(band);
    return found == tints.cend() ? std::nullopt : std::optional<Color>(*found);
}

} // namespace

QHash<QString, QSet<QString>> &WritingAidsController::sessionIgnores()
{
    static QHash<QString, QSet<QString>> ignores;
    return ignores;
}

QString WritingAidsController::resolvedDocumentKey() const
{
    return documentKey ? *documentKey : QStringLiteral("controller-") + QString::number(quintptr(this));
}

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
    for (const QString &key : paintedKeys)
        manager->removeTemporaryAttribute(key, range);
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
    if (length > 0)
        removePaintedKeys({0, length});
    if (!isActive() || m_stale)
        return;
    m_paintedCaretSentence = caretSentence(m_textView->selectedRange().location);
    paint(m_marks, m_sentences, length);
    redraw();
}

void WritingAidsController::repaint(const QList<TextRange> &ranges)
{
    if (!m_textView || !m_textView->layoutManager())
        return;
    const qsizetype length = m_textView->string().size();
    for (const TextRange &range : ranges) {
        if (!range.isEmpty() && range.location >= 0 && range.end() <= length)
            removePaintedKeys(range);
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
    paint(marks, sentences, length);
    redraw();
}

void WritingAidsController::paint(const QList<WritingAidMark> &marks, const QList<WritingAidSentence> &sentences,
                                  qsizetype length)
{
    LayoutManager *manager = m_textView ? m_textView->layoutManager() : nullptr;
    if (!manager)
        return;
    const QSet<QString> ignores = sessionIgnores().value(resolvedDocumentKey());
    const bool rhythm = settings.rhythm(defaults());
    const qsizetype caret = m_textView->selectedRange().location;
    const QString text = ignores.isEmpty() ? QString() : m_textView->string();

    SpanBatch batch;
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
            batch.add(EditorAttribute::writingAidTint, sentence.range,
                      WritingAidMarkBox::make(mark, colourOf(m_palette.tint, sentence.band())));
        }
    }

    // Spans go on in text order; the analysis gives its marks so, a caller's subset may not.
    QList<const WritingAidMark *> ordered;
    ordered.reserve(marks.size());
    for (const WritingAidMark &mark : marks)
        ordered.append(&mark);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const WritingAidMark *a, const WritingAidMark *b) { return a->range.location < b->range.location; });

    const AttributeValue single(UnderlineStyle::single);
    const AttributeValue dotted(UnderlineStyle::single | UnderlineStyle::patternDot);
    const AttributeValue removable(m_palette.removable);
    for (const WritingAidMark *markPointer : std::as_const(ordered)) {
        const WritingAidMark &mark = *markPointer;
        if (mark.range.end() > length || mark.sentenceRange.touches(caret))
            continue;
        if (!ignores.isEmpty() && mark.sentenceRange.end() <= length
            && ignores.contains(ignoreKey(mark, mark.sentenceRange.of(text))))
            continue;
        switch (WritingAidCategories::style(mark.category)) {
        case WritingAidCategories::Style::strikethrough:
            batch.add(TextAttribute::strikethroughStyle, mark.range, single);
            batch.add(TextAttribute::strikethroughColor, mark.range, removable);
            batch.add(EditorAttribute::writingAidMark, mark.range, WritingAidMarkBox::make(mark));
            break;
        case WritingAidCategories::Style::underline:
            batch.add(TextAttribute::underlineStyle, mark.range, dotted);
            batch.add(TextAttribute::underlineColor, mark.range, m_palette.underlineColour(mark.category));
            batch.add(EditorAttribute::writingAidMark, mark.range, WritingAidMarkBox::make(mark));
            break;
        case WritingAidCategories::Style::tint:
            if (!rhythm) {
                const SentenceBand band =
                    mark.category == WritingAidCategory::veryLongSentence ? SentenceBand::veryLong : SentenceBand::longSentence;
                batch.add(EditorAttribute::writingAidTint, mark.range, WritingAidMarkBox::make(mark, colourOf(m_palette.tint, band)));
            }
            break;
        }
    }
    batch.apply(*manager);
}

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
        const TextRange limited = effective.intersection(walked).value_or(TextRange(at, 0));
        const auto box = value.object<WritingAidMarkBox>();
        if (box && box->colour() && !limited.isEmpty()) {
            const QColor fill = manager->resolvedColor(*box->colour());
            const TextRange range = manager->glyphRangeForCharacterRange(limited);
            manager->enumerateEnclosingRectsForGlyphRange(range, range, container, [&](QRectF r, bool &) {
                painter.fillRect(r.translated(origin), fill);
            });
        }
        at = std::max(limited.end(), at + 1);
    }
    painter.restore();
}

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
    return m_palette.removable.resolved();
}
