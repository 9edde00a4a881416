// The paragraph list and its height tree: edits, invalidation and what is laid out when.
#include "TovelText/LayoutManagerPrivate.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

using namespace LayoutDetail;

namespace {

std::vector<qsizetype> splitParagraphs(const QString &text, qsizetype from, qsizetype to)
{
    std::vector<qsizetype> result;
    qsizetype start = from;
    for (qsizetype i = from; i < to;) {
        const qsizetype terminator = TextLines::terminatorLength(text, i);
        if (terminator > 0) {
            i = std::min(i + terminator, to);
            result.push_back(i - start);
            start = i;
        } else {
            ++i;
        }
    }
    if (start < to)
        result.push_back(to - start);
    return result;
}
} // namespace

void LayoutManager::textStorageChanged()
{
    d->paragraphs.clear();
    d->invalidCount = 0;
    d->extraValid = false;
    const QString text = m_textStorage ? m_textStorage->string() : QString();
    for (qsizetype length : splitParagraphs(text, 0, text.size())) {
        d->paragraphs.push_back({length, false, 0, nullptr});
        ++d->invalidCount;
    }
    d->rebuildSums();
    m_temporary = AttributedString(QString(text.size(), QChar(u' ')));
    emit layoutInvalidated({0, text.size()});
}

void LayoutManager::textContainerChangedGeometry(TextContainer *)
{
    for (qsizetype i = 0; i < d->count(); ++i)
        d->invalidate(i);
    d->extraValid = false;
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
        for (qsizetype length : lengths)
            replacement.push_back({length, false, 0, nullptr});
        // Keep the old heights as estimates until the new paragraphs are laid out.
        for (size_t k = 0; k < replacement.size() && k < size_t(removed); ++k)
            replacement[k].height = d->paragraphs[size_t(first) + k].height;
        d->invalidCount += qsizetype(lengths.size());
        d->paragraphs.erase(d->paragraphs.begin() + first, d->paragraphs.begin() + first + removed);
        d->paragraphs.insert(d->paragraphs.begin() + first, std::make_move_iterator(replacement.begin()),
                             std::make_move_iterator(replacement.end()));
        d->rebuildSums();
    }
    d->extraValid = false;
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
    const TextRange actual = TextRange::fromBounds(d->start(first), d->start(last) + d->paragraphs[size_t(last)].length);
    if (actualCharacterRange)
        *actualCharacterRange = actual;
    emit layoutInvalidated(actual);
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
    if (d->invalidCount > 0) {
        for (qsizetype i = 0; i < d->count() && d->invalidCount > 0; ++i) {
            if (!d->paragraphs[size_t(i)].valid)
                layoutParagraph(i);
        }
    }
    if (!d->extraValid)
        layoutExtraLineFragment();
}

void LayoutManager::ensureLayoutForCharacterRange(TextRange)
{
    // Positions below a paragraph depend on every paragraph above it, so layout stays contiguous.
    ensureLayoutForTextContainer(m_textContainer);
}

void LayoutManager::ensureParagraphGlyphs(qsizetype index)
{
    if (!d->paragraphs[size_t(index)].valid)
        layoutParagraph(index);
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

