#pragma once

#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelText/AttributedString.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPainter;

// One note typeset as paged PDF in memory: a title, then the note's reading blocks as black text on
// white pages, with images, rules and page numbers. A print layout of its own, laid out in one pass
// from top to bottom that keeps headings with what follows and splits long texts across pages.
namespace MarkdownPDF {

struct Page {
    qreal width = 595;
    qreal height = 842;
    qreal margin = 56;

    qreal contentWidth() const { return width - 2 * margin; }
    // The 18 points above the bottom margin stay free for the page number.
    qreal contentHeight() const { return height - 2 * margin - 18; }

    static Page a4() { return {595, 842, 56}; }
    static Page letter() { return {612, 792, 56}; }
    friend bool operator==(const Page &, const Page &) = default;
};

// Applied to body texts while set, so that math can stand as pictures. Set and cleared by the one
// rendering that needs it; each thread has its own, so a print made on a worker and an export made
// meanwhile on the window's thread never see each other's.
using Substitution = std::function<AttributedString(const AttributedString &)>;
extern thread_local Substitution mathSubstitution;

// A drawing printed in place of a code block, as vectors: its size in points and how it paints
// itself into a rectangle of the page.
struct Figure {
    QSizeF size;
    std::function<void(QPainter &painter, const QRectF &rect)> paint;
};
// Asked for every code block while set (language, code): the figure to print instead of the code,
// or none to print the code. Set and cleared by the one rendering that needs it, per thread like the
// math setting.
using FigureSource = std::function<std::optional<Figure>(const QString &language, const QString &code)>;
extern thread_local FigureSource codeFigures;

// The PDF, or empty bytes when no PDF could be written. Relative image paths are looked up in
// `imageSearchPaths` in order; an image that leaves its search folder, or an absolute one, loads
// only when it lies inside one of `imageRoots`.
QByteArray pdf(const QString &title, const QString &markdown, const QString &creator,
               const QStringList &imageSearchPaths, const Page &page, const QStringList &imageRoots = {});

// The same pages drawn on a paged device that is set up already (a printer, say): the page size
// is the device's, its painter starts at the paper's corner, and its resolution may be any.
// False when the device cannot be painted on or its job cannot be finished. Vector text and
// shapes, never a picture of the page; it may run on a worker thread.
bool draw(QPagedPaintDevice &device, const QString &title, const QString &markdown, const QStringList &imageSearchPaths,
          const Page &page, const QStringList &imageRoots = {});

// The table as lines of monospaced text: columns padded to their widest cell, joined by two spaces.
QString plainText(const MarkdownTable &table);

// The picture an image block names, or a null image.
QImage loadImage(const QString &path, const QStringList &searching, const QStringList &roots);

// A picture's size in points: its pixels, or for a picture that declares a high density (at least
// `highDensityDotsPerInch`, such as a diagram drawn at three pixels a point) its physical size.
inline constexpr qreal highDensityDotsPerInch = 144;
QSizeF pointSize(const QImage &image);

// The height an image of that size takes on the page: scaled down to the content width, capped at
// the content height, rounded up.
qreal imageHeight(QSizeF size, const Page &page);

} // namespace MarkdownPDF
