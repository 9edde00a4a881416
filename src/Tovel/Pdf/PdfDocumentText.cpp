/*
 * Reads page texts and line rectangles from a QPdfDocument and translates between the ways of
 * counting text. A range of characters goes through the page's index map to library indexes; the
 * selection between them yields run polygons, which are merged into lines and flipped into page
 * space. Maps are built on first use and kept per page in a hash. OwnedDocumentText ties a
 * document to its reader for callers that start from a path.
 */
#include "Tovel/Pdf/PdfDocumentText.h"

#include <QPdfDocument>
#include <QPdfSelection>
#include <algorithm>

PdfPageIndexMap::PdfPageIndexMap(QString text) : m_text(std::move(text))
{
    const QString &s = m_text.text();
    m_libraryIndexOfUtf16.reserve(s.size() + 1);
    // For "a", an emoji stored as a surrogate pair, and "b", the four UTF-16 units give 0, 1, 1, 2
    // and the end entry is 3.
    int index = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        m_libraryIndexOfUtf16.append(index);
        // The second half of a surrogate pair belongs to the code point its first half began.
        if (!(s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()))
            ++index;
    }
    m_libraryIndexOfUtf16.append(index);
}

int PdfPageIndexMap::libraryIndex(qsizetype character) const
{
    const qsizetype utf16 = m_text.utf16Offset(character);
    // The fallback serves a default-built map, whose table is empty and which answers 0.
    return m_libraryIndexOfUtf16.value(utf16, m_libraryIndexOfUtf16.isEmpty() ? 0 : m_libraryIndexOfUtf16.last());
}

qsizetype PdfPageIndexMap::character(int libraryIndex) const
{
    // The table never decreases, as the binary search requires. The first match is the first half
    // of a surrogate pair, and an index past the end becomes the character count.
    const auto it = std::lower_bound(m_libraryIndexOfUtf16.cbegin(), m_libraryIndexOfUtf16.cend(), libraryIndex);
    return m_text.characterAt(it - m_libraryIndexOfUtf16.cbegin());
}

PdfDocumentText::PdfDocumentText(QPdfDocument &document) : m_document(document) {}

namespace {

// A document text that owns its document.
class OwnedDocumentText final : public PdfTextPages {
public:
    explicit OwnedDocumentText(std::unique_ptr<QPdfDocument> document)
        : m_document(std::move(document)), m_text(*m_document)
    {
    }
    int pageCount() const override { return m_text.pageCount(); }
    std::optional<QString> pageText(int page) const override { return m_text.pageText(page); }
    QList<QRectF> lineRects(int page, qsizetype location, qsizetype length) const override
    {
        return m_text.lineRects(page, location, length);
    }

private:
    // Declared before m_text, which keeps a reference to the document: members are built in this
    // order and destroyed in reverse.
    std::unique_ptr<QPdfDocument> m_document;
    PdfDocumentText m_text;
};

} // namespace

std::unique_ptr<PdfTextPages> PdfDocumentText::open(const QString &url)
{
    auto document = std::make_unique<QPdfDocument>(nullptr);
    if (document->load(url) != QPdfDocument::Error::None)
        return nullptr;
    return std::make_unique<OwnedDocumentText>(std::move(document));
}

int PdfDocumentText::pageCount() const
{
    return m_document.pageCount();
}

const PdfPageIndexMap &PdfDocumentText::indexMap(int page) const
{
    // The returned reference points into the hash. Asking for another page may insert and move the
    // entries, so finish with one map before fetching the next.
    auto it = m_maps.find(page);
    if (it == m_maps.end()) {
        const QString text = page >= 0 && page < pageCount() ? m_document.getAllText(page).text() : QString();
        it = m_maps.insert(page, PdfPageIndexMap(text));
    }
    return *it;
}

std::optional<QString> PdfDocumentText::pageText(int page) const
{
    if (page < 0 || page >= pageCount())
        return std::nullopt;
    const QString &text = indexMap(page).text().text();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

QList<QRectF> PdfDocumentText::lineRects(int page, qsizetype location, qsizetype length) const
{
    if (page < 0 || page >= pageCount() || length <= 0)
        return {};
    const PdfPageIndexMap &map = indexMap(page);
    const int start = map.libraryIndex(location);
    // The end is exclusive. Both ends are clamped to the page's text, so a range wholly past it
    // comes out empty and gives no rectangles.
    const int end = map.libraryIndex(location + length);
    if (end <= start)
        return {};
    return lineRectsOf(m_document.getSelectionAtIndex(page, start, end - start), page);
}

QList<QRectF> PdfDocumentText::lineRectsOf(const QPdfSelection &selection, int page) const
{
    if (!selection.isValid())
        return {};
    const qreal height = m_document.pagePointSize(page).height();
    QList<QRectF> lines = PdfPageGeometry::mergedLines(selection.bounds());
    for (QRectF &line : lines)
        line = PdfPageGeometry::toPageSpace(line, height);
    return lines;
}

namespace PdfPageGeometry {

QRectF toPageSpace(const QRectF &r, qreal pageHeight)
{
    // On a page 800 high, a rectangle at y 100 with height 20 moves to y 680, and flipping that
    // again gives 100.
    return QRectF(r.x(), pageHeight - r.y() - r.height(), r.width(), r.height());
}

QRectF fromPageSpace(const QRectF &r, qreal pageHeight)
{
    // The same reflection both ways.
    return toPageSpace(r, pageHeight);
}

QList<QRectF> mergedLines(const QList<QPolygonF> &runs)
{
    QList<QRectF> lines;
    for (const QPolygonF &run : runs) {
        const QRectF r = run.boundingRect();
        if (r.isEmpty())
            continue;
        // Runs of one line overlap vertically by more than half the shorter of the two.
        const auto sameLine = [&r](const QRectF &line) {
            // Runs at 100 to 110 and 102 to 108 overlap by 6, more than half of 6, and join. Only
            // the vertical extent counts, so runs far apart on one line join too. A negative
            // overlap means they do not touch.
            const qreal overlap = std::min(line.bottom(), r.bottom()) - std::max(line.top(), r.top());
            return overlap > 0.5 * std::min(line.height(), r.height());
        };
        const auto it = std::find_if(lines.begin(), lines.end(), sameLine);
        if (it != lines.end())
            *it = it->united(r);
        else
            lines.append(r);
    }
    return lines;
}

} // namespace PdfPageGeometry
