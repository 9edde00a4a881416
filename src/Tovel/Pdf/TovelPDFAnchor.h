#pragma once

#include "Tovel/Pdf/PdfPageText.h"
#include "Tovel/Pdf/TovelPDFAnnotation.h"

#include <QList>
#include <QRectF>
#include <optional>

// What finding marks needs of an open PDF. Positions and lengths count user-perceived characters
// of the page text; rectangles are in page space (points, origin at the lower left).
class PdfTextPages {
public:
    virtual ~PdfTextPages() = default;
    virtual int pageCount() const = 0;
    // None for a page the document lacks or a page without text.
    virtual std::optional<QString> pageText(int page) const = 0;
    // One rectangle per text line of the characters [location, location + length), in line order;
    // empty when the page gives no selection there.
    virtual QList<QRectF> lineRects(int page, qsizetype location, qsizetype length) const = 0;
};

// Finds a mark again in a changed PDF from its quote, context, page and offset. Keeps nothing.
namespace TovelPDFAnchor {

struct Range {
    qsizetype location = 0;
    qsizetype length = 0;
    friend bool operator==(const Range &, const Range &) = default;
};

struct Placement {
    int page = 0;
    QList<QRectF> rects;
    qsizetype location = 0;
    friend bool operator==(const Placement &, const Placement &) = default;
};

// Placed, or none for an orphan.
using Resolution = std::optional<Placement>;

// How many characters of context a mark keeps on each side.
inline constexpr qsizetype contextLength = 32;

Resolution search(const TovelPDFAnnotation &mark, const PdfTextPages &pages);
// Page indexes in search order: the stored page clamped into the document, then alternately one
// before and one after, widening.
QList<int> pagesNearest(qint64 page, int pageCount);
// The first occurrence of the quote whose surroundings agree with the stored context.
std::optional<Range> rangeOfQuoteWithContext(const TovelPDFAnnotation &mark, const PdfPageText &text);
// The occurrence nearest `offset`; of two at equal distance, the earlier.
std::optional<Range> nearestOccurrence(const QString &quote, const PdfPageText &text, qint64 offset);
Resolution placed(const Range &range, const PdfTextPages &pages, int page);

} // namespace TovelPDFAnchor
