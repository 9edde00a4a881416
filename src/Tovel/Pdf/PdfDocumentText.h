#pragma once

#include "Tovel/Pdf/PdfPageText.h"
#include "Tovel/Pdf/TovelPDFAnchor.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <memory>

class QPdfDocument;
class QPdfSelection;

// One page's three ways of counting its text: user-perceived characters (what marks store),
// UTF-16 offsets of the extracted text, and the PDF library's character indexes (one per code
// point). For text of single code units all three agree.
class PdfPageIndexMap {
public:
    PdfPageIndexMap() = default;
    explicit PdfPageIndexMap(QString text);

    const PdfPageText &text() const { return m_text; }
    int libraryIndex(qsizetype character) const;
    qsizetype character(int libraryIndex) const;

private:
    PdfPageText m_text;
    QList<int> m_libraryIndexOfUtf16; // one entry per UTF-16 unit, then the end
};

// The text pages of an open document through QtPdf. Page texts are read once per object, so one
// object serves one update.
class PdfDocumentText final : public PdfTextPages {
public:
    explicit PdfDocumentText(QPdfDocument &document);
    // Opens the PDF at `url` on its own; none when it does not open.
    static std::unique_ptr<PdfTextPages> open(const QString &url);

    int pageCount() const override;
    std::optional<QString> pageText(int page) const override;
    QList<QRectF> lineRects(int page, qsizetype location, qsizetype length) const override;

    const PdfPageIndexMap &indexMap(int page) const;
    // The line rectangles (page space) of a selection's bounds on a page.
    QList<QRectF> lineRectsOf(const QPdfSelection &selection, int page) const;

private:
    QPdfDocument &m_document;
    mutable QHash<int, PdfPageIndexMap> m_maps;
};

namespace PdfPageGeometry {

// Between QtPdf's space (points, origin top left) and page space (origin bottom left).
QRectF toPageSpace(const QRectF &topLeftRect, qreal pageHeight);
QRectF fromPageSpace(const QRectF &pageRect, qreal pageHeight);
// Text-run rectangles merged into one rectangle per line, lines in the order they first appear.
QList<QRectF> mergedLines(const QList<QPolygonF> &runs);

} // namespace PdfPageGeometry
