#pragma once

#include <QByteArray>
#include <QString>

class QPrinter;

// A finished PDF sent to a printer page by page: each page rendered at the printer's resolution
// and placed at its own size, never scaled or turned.
namespace PdfPagePrinting {

// False when the bytes do not open as a PDF or the printer cannot start the job; the job is named
// `jobTitle`.
bool print(const QByteArray &pdf, const QString &jobTitle, QPrinter &printer);

// Whether the bytes open as a PDF with at least one page.
bool opens(const QByteArray &pdf);

} // namespace PdfPagePrinting
