/*
 * Opens a PDF held in memory and paints its pages one after another as images onto a printer. Both
 * entry points go through the same loading step, so bytes that pass one check pass the other.
 */
#include "Shared/NoteExport/PdfPagePrinting.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>

namespace {

bool load(QPdfDocument &document, QBuffer &buffer)
{
    if (!buffer.open(QIODevice::ReadOnly))
        return false;
    // The document reads from the buffer for as long as it is used, so callers declare the buffer
    // first and it is destroyed last.
    document.load(&buffer);
    return document.status() == QPdfDocument::Status::Ready && document.pageCount() > 0;
}

} // namespace

bool PdfPagePrinting::opens(const QByteArray &pdf)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    return load(document, buffer);
}

bool PdfPagePrinting::print(const QByteArray &pdf, const QString &jobTitle, QPrinter &printer)
{
    QByteArray bytes = pdf;
    QBuffer buffer(&bytes);
    QPdfDocument document;
    if (!load(document, buffer))
        return false;
    printer.setDocName(jobTitle);
    printer.setFullPage(true); // the PDF brings its own margins
    printer.setPageOrientation(QPageLayout::Portrait);
    const QSizeF first = document.pagePointSize(0);
    printer.setPageSize(QPageSize(first, QPageSize::Point, QString(), QPageSize::ExactMatch));
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A point is 1/72 inch: at 600 dots per inch a page of 595 by 842 points becomes 4958 by 7017
    // dots.
    const qreal dotsPerPoint = printer.resolution() / 72.0;
    for (int page = 0; page < document.pageCount(); ++page) {
        if (page > 0 && !printer.newPage())
            return false;
        const QSizeF points = document.pagePointSize(page);
        const QSize dots = (points * dotsPerPoint).toSize();
        const QImage image = document.render(page, dots);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(dots)), image);
    }
    return painter.end();
}
