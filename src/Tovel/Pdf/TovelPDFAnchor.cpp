/*
 * Finds a mark's quote again by walking the pages outward from the one stored with it. search
 * first tries all pages for an occurrence whose surroundings agree with the stored context, and
 * only then settles for the occurrence nearest the stored offset, so agreeing context on a far
 * page beats a bare match on the nearest one. The range found goes through placed, which turns it
 * into line rectangles.
 */
#include "Tovel/Pdf/TovelPDFAnchor.h"

#include <algorithm>
#include <limits>

namespace TovelPDFAnchor {

QList<int> pagesNearest(qint64 page, int pageCount)
{
    QList<int> order;
    if (pageCount <= 0)
        return order;
    // Clamped while still 64 bits wide, so a huge stored page cannot wrap when narrowed to int.
    const int start = int(std::clamp<qint64>(page, 0, pageCount - 1));
    order.append(start);
    // For page 1 of 4 the order is 1, 0, 2, 3: once one side runs out, the other goes on alone.
    for (int d = 1; order.size() < pageCount; ++d) {
        if (start - d >= 0)
            order.append(start - d);
        if (order.size() < pageCount && start + d < pageCount)
            order.append(start + d);
    }
    return order;
}

std::optional<Range> rangeOfQuoteWithContext(const TovelPDFAnnotation &mark, const PdfPageText &text)
{
    const QStringList quote = PdfPageText::characters(mark.text);
    const QStringList prefix = PdfPageText::characters(mark.prefix);
    const QStringList suffix = PdfPageText::characters(mark.suffix);
    // Each step moves past the whole match, so "aa" in "aaaa" is tried at 0 and 2, not at 1. The
    // quote must not be empty, or the step would be zero; search returns early for that.
    for (qsizetype at = text.find(quote, 0); at >= 0; at = text.find(quote, at + quote.size())) {
        const qsizetype end = at + quote.size();
        // The text around the occurrence is cut to the context length too, so a longer stored
        // context can never agree.
        const bool prefixAgrees = prefix.isEmpty()
            || (prefix.size() <= contextLength && text.matchesAt(prefix, at - prefix.size()));
        const bool suffixAgrees = suffix.isEmpty()
            || (suffix.size() <= contextLength && text.matchesAt(suffix, end));
        if (prefixAgrees && suffixAgrees)
            return Range{at, quote.size()};
    }
    return std::nullopt;
}

std::optional<Range> nearestOccurrence(const QString &quote, const PdfPageText &text, qint64 offset)
{
    const QStringList needle = PdfPageText::characters(quote);
    std::optional<Range> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (qsizetype at = text.find(needle, 0); at >= 0; at = text.find(needle, at + needle.size())) {
        // Offsets come from a file: the difference is taken without overflowing.
        const qint64 distance = offset >= at ? (offset - at) : (qint64(at) - offset);
        // Strictly less, so the earlier one wins a tie: with offset 10 and matches at 4 and 16,
        // both 6 away, 4 stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = Range{at, needle.size()};
        }
    }
    return best;
}

Resolution placed(const Range &range, const PdfTextPages &pages, int page)
{
    QList<QRectF> rects = pages.lineRects(page, range.location, range.length);
    if (rects.isEmpty())
        return std::nullopt;
    return Placement{page, std::move(rects), range.location};
}

Resolution search(const TovelPDFAnnotation &mark, const PdfTextPages &pages)
{
    if (mark.text.isEmpty())
        return std::nullopt;
    const QList<int> order = pagesNearest(mark.page, pages.pageCount());
    // Page texts are extracted once per search; both passes walk the same pages.
    QList<std::optional<PdfPageText>> texts(order.size());
    // A page without text is stored as an empty PdfPageText, so it is not asked for again and
    // callers can dereference the result without checking.
    const auto textOf = [&](qsizetype i) -> const std::optional<PdfPageText> & {
        if (!texts[i]) {
            if (const std::optional<QString> text = pages.pageText(order[i]))
                texts[i] = PdfPageText(*text);
            else
                texts[i] = PdfPageText();
        }
        return texts[i];
    };
    if (!mark.prefix.isEmpty() || !mark.suffix.isEmpty()) {
        for (qsizetype i = 0; i < order.size(); ++i) {
            if (textOf(i)->count() == 0)
                continue;
            if (const std::optional<Range> range = rangeOfQuoteWithContext(mark, *textOf(i)))
                return placed(*range, pages, order[i]);
        }
    }
    // Marks stored without any context come straight here. The nearest page containing the quote
    // wins, and the offset only chooses among occurrences within that page.
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (textOf(i)->count() == 0)
            continue;
        if (const std::optional<Range> range = nearestOccurrence(mark.text, *textOf(i), mark.offset))
            return placed(*range, pages, order[i]);
    }
    return std::nullopt;
}

} // namespace TovelPDFAnchor
