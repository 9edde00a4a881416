// Line fragment, glyph and point queries.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

using namespace LayoutDetail;

// -- Queries ----------------------------------------------------------------------------------

bool LayoutManager::locate(qsizetype glyphIndex, qsizetype &paragraph, size_t &line)
{
    if (!m_textStorage || d->paragraphs.empty())
        return false;
    ensureLayoutForTextContainer(m_textContainer);
    paragraph = d->paragraphOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1));
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    line = pl.lineOf(std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs() - 1) - d->start(paragraph));
    return true;
}

GlyphProperties LayoutManager::propertyForGlyph(qsizetype glyphIndex)
{
    if (!m_textStorage || glyphIndex < 0 || glyphIndex >= numberOfGlyphs())
        return {};
    const qsizetype paragraph = d->paragraphOf(glyphIndex);
    ensureParagraphGlyphs(paragraph);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qsizetype relative = glyphIndex - d->start(paragraph);
    if (pl.properties.isEmpty())
        return {};
    return pl.properties[relative];
}

QRectF LayoutManager::lineRectForGlyph(qsizetype glyphIndex, TextRange *effectiveGlyphRange, bool usedPart)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line)) {
        if (effectiveGlyphRange)
            *effectiveGlyphRange = {0, 0};
        return {};
    }
    const Line &l = d->paragraphs[size_t(paragraph)].layout->lines[line];
    const qsizetype start = d->start(paragraph);
    if (effectiveGlyphRange)
        *effectiveGlyphRange = TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd);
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

qreal LayoutManager::baselineOffsetForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return defaultBaselineOffsetForFont(m_defaultFont);
    return d->paragraphs[size_t(paragraph)].layout->lines[line].baselineOffset;
}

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
    ensureLayoutForTextContainer(m_textContainer);
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    const qsizetype last = r.isEmpty() ? r.location : r.end() - 1;
    qsizetype paragraph = d->paragraphOf(r.location);
    const qsizetype lastParagraph = d->paragraphOf(last);
    qsizetype start = d->start(paragraph);
    qreal top = d->top(paragraph);
    for (; paragraph <= lastParagraph; ++paragraph) {
        const Private::Paragraph &p = d->paragraphs[size_t(paragraph)];
        const ParagraphLayout &pl = *p.layout;
        const size_t firstLine = paragraph == d->paragraphOf(r.location) ? pl.lineOf(r.location - start) : 0;
        for (size_t k = firstLine; k < pl.lines.size(); ++k) {
            const Line &l = pl.lines[k];
            if (start + l.glyphStart > last)
                break;
            bool stop = false;
            body(l.rect.translated(0, top), l.usedRect.translated(0, top), m_textContainer,
                 TextRange::fromBounds(start + l.glyphStart, start + l.glyphEnd), stop);
            if (stop)
                return;
        }
        start += p.length;
        top += p.height;
    }
}

QRectF LayoutManager::extraLineFragmentRect()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraRect;
}

QRectF LayoutManager::extraLineFragmentUsedRect()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraUsedRect;
}

TextContainer *LayoutManager::extraLineFragmentTextContainer()
{
    ensureLayoutForTextContainer(m_textContainer);
    return d->extraRect.isNull() ? nullptr : m_textContainer;
}

QPointF LayoutManager::locationForGlyph(qsizetype glyphIndex)
{
    qsizetype paragraph;
    size_t line;
    if (!locate(glyphIndex, paragraph, line))
        return {m_textContainer ? m_textContainer->lineFragmentPadding() : 0, defaultBaselineOffsetForFont(m_defaultFont)};
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const Line &l = pl.lines[line];
    const qsizetype relative = std::clamp<qsizetype>(glyphIndex, 0, numberOfGlyphs()) - d->start(paragraph);
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    return {pl.qtLine(l).cursorToX(&position) - l.rect.x(), l.baselineOffset};
}

QRectF LayoutManager::boundingRectForGlyphRange(TextRange glyphRange, TextContainer *)
{
    QRectF result;
    const TextRange r = glyphRange.clamped(numberOfGlyphs());
    enumerateLineFragmentsForGlyphRange(r, [&](QRectF rect, QRectF, TextContainer *, TextRange lineGlyphs, bool &) {
        const qsizetype from = std::max(r.location, lineGlyphs.location);
        const qsizetype to = std::min(r.end(), lineGlyphs.end());
        const qreal x1 = locationForGlyph(from).x();
        qreal x2 = x1;
        if (to > from) {
            // The trailing edge of the last glyph: where the next glyph would start on this line.
            qsizetype paragraph;
            size_t line;
            locate(from, paragraph, line);
            const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
            const Line &l = pl.lines[line];
            const qsizetype relativeEnd = to - d->start(paragraph);
            int position = std::clamp(pl.displayPosition(relativeEnd), l.displayStart, l.displayStart + l.displayLength);
            if (relativeEnd >= l.glyphEnd && relativeEnd <= pl.contentLength)
                position = l.displayStart + l.displayLength;
            x2 = pl.qtLine(l).cursorToX(&position) - l.rect.x();
        }
        const QRectF piece(rect.x() + std::min(x1, x2), rect.y(), std::abs(x2 - x1), rect.height());
        result = result.isNull() ? piece : result.united(piece);
    });
    return result;
}

TextRange LayoutManager::glyphRangeForBoundingRect(QRectF rect, TextContainer *)
{
    if (!m_textStorage || d->paragraphs.empty())
        return {0, 0};
    ensureLayoutForTextContainer(m_textContainer);
    auto glyphAt = [&](qreal y, bool end) -> qsizetype {
        qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(y, 0)), d->count() - 1);
        const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
        const qreal top = d->top(paragraph);
        size_t line = 0;
        while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() + top <= y)
            ++line;
        const qsizetype start = d->start(paragraph);
        return start + (end ? pl.lines[line].glyphEnd : pl.lines[line].glyphStart);
    };
    return TextRange::fromBounds(glyphAt(rect.top(), false), std::max(glyphAt(rect.top(), false), glyphAt(rect.bottom(), true)));
}

TextRange LayoutManager::glyphRangeForTextContainer(TextContainer *container)
{
    ensureLayoutForTextContainer(container);
    return {0, numberOfGlyphs()};
}

qsizetype LayoutManager::glyphIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    if (fraction)
        *fraction = 0;
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    ensureLayoutForTextContainer(container);
    const qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(point.y(), 0)), d->count() - 1);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const QTextLine ql = pl.qtLine(l);
    const qsizetype start = d->start(paragraph);
    if (l.displayLength == 0)
        return start + l.glyphStart;
    int position = std::clamp(ql.xToCursor(point.x() - l.rect.x(), QTextLine::CursorOnCharacter), l.displayStart,
                              l.displayStart + l.displayLength - 1);
    if (fraction) {
        int from = position;
        int to = position + 1;
        const qreal x1 = ql.cursorToX(&from);
        const qreal x2 = ql.cursorToX(&to);
        *fraction = x2 != x1 ? std::clamp((point.x() - l.rect.x() - x1) / (x2 - x1), 0.0, 1.0) : 0;
    }
    return start + pl.storagePosition(position);
}

qsizetype LayoutManager::characterIndexForPoint(QPointF point, TextContainer *container, qreal *fraction)
{
    return glyphIndexForPoint(point, container, fraction);
}

qsizetype LayoutManager::insertionIndexForPoint(QPointF point, TextContainer *container)
{
    if (!m_textStorage || d->paragraphs.empty())
        return 0;
    ensureLayoutForTextContainer(container);
    if (!d->extraRect.isNull() && point.y() >= d->extraRect.top())
        return numberOfGlyphs();
    const qsizetype paragraph = std::min(d->heights.upperBound(std::max<qreal>(point.y(), 0)), d->count() - 1);
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qreal y = point.y() - d->top(paragraph);
    size_t line = 0;
    while (line + 1 < pl.lines.size() && pl.lines[line + 1].rect.y() <= y)
        ++line;
    const Line &l = pl.lines[line];
    const qsizetype start = d->start(paragraph);
    const int position = std::clamp(pl.qtLine(l).xToCursor(point.x() - l.rect.x(), QTextLine::CursorBetweenCharacters),
                                    l.displayStart, l.displayStart + l.displayLength);
    const qsizetype lineEnd = line + 1 < pl.lines.size() ? l.glyphEnd : pl.contentLength;
    return start + std::clamp(pl.firstCharacterAtOrAfter(position), l.glyphStart, lineEnd);
}

QRectF LayoutManager::insertionPointRect(qsizetype characterIndex, bool upstream)
{
    const qsizetype length = numberOfGlyphs();
    const qsizetype index = std::clamp<qsizetype>(characterIndex, 0, length);
    ensureLayoutForTextContainer(m_textContainer);
    if (index == length && !d->extraRect.isNull()) {
        const qreal padding = m_textContainer ? m_textContainer->lineFragmentPadding() : 0;
        return QRectF(d->extraUsedRect.x() + padding, d->extraUsedRect.y(), 1, d->extraUsedRect.height());
    }
    qsizetype paragraph;
    size_t line;
    if (!locate(index, paragraph, line))
        return {};
    const ParagraphLayout &pl = *d->paragraphs[size_t(paragraph)].layout;
    const qsizetype relative = index - d->start(paragraph);
    // The end of the text without a final separator lies on the last line, after its glyphs.
    if (index == length)
        line = pl.lines.size() - 1;
    else if (upstream && line > 0 && relative == pl.lines[line].glyphStart)
        --line;
    const Line &l = pl.lines[line];
    int position = std::clamp(pl.displayPosition(relative), l.displayStart, l.displayStart + l.displayLength);
    if (relative >= l.glyphEnd && line + 1 < pl.lines.size())
        position = l.displayStart + l.displayLength;
    const qreal x = pl.qtLine(l).cursorToX(&position);
    const qreal top = d->top(paragraph);
    return QRectF(x, l.usedRect.y() + top, 1, l.usedRect.height());
}

QRectF LayoutManager::usedRectForTextContainer(TextContainer *container)
{
    ensureLayoutForTextContainer(container);
    qreal width = 0;
    for (const Private::Paragraph &p : d->paragraphs) {
        for (const Line &l : p.layout->lines)
            width = std::max(width, l.usedRect.right());
    }
    qreal height = d->heights.total();
    if (!d->extraRect.isNull()) {
        width = std::max(width, d->extraUsedRect.right());
        height = d->extraRect.bottom();
    }
    return QRectF(0, 0, width, height);
}

qreal LayoutManager::defaultLineHeightForFont(const Font &font) const
{
    return font.defaultLineHeight();
}

qreal LayoutManager::defaultBaselineOffsetForFont(const Font &font) const
{
    return font.ascender();
}

