/*
 * Moves and zooms the board inside its enclosing scroll view, and exports the whole board as a PDF
 * or a PNG. Zooming to a selection runs in two steps: the magnification animates first, then its
 * callback scrolls the selection to the centre and shows the popover. Export settles on a path,
 * clears the selection and search highlights while it draws, and restores them before anything is
 * repainted. Both formats share one drawing routine in board units and reach the disk only after
 * the bytes are complete in memory.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/CanvasPalette.h"
#include "TovelText/Color.h"
#include "TovelCore/Support/PictureCap.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QBuffer>
#include <QFileDialog>
#include <QImageWriter>
#include <QMessageBox>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// Upper limit for zooming to a selection, so that one small card does not fill the window.
constexpr double zoomToSelectionCeiling = 1.5;
// Least space kept on each side of the selection, in board units.
constexpr double selectionMargin = 80;

} // namespace

void CanvasBoardView::changeMagnification(double factor)
{
    CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return;
    // The factor multiplies the current magnification, so steps compound: two steps of 1.25 from 1
    // give 1.5625, unless the scroll view's limits stop them earlier.
    const double next =
        std::clamp(factor * scroll->magnification(), scroll->minMagnification(), scroll->maxMagnification());
    scroll->animateMagnification(next, scroll->clipBounds().center(), CanvasScrollView::zoomStepMotion());
}

void CanvasBoardView::actualSize()
{
    if (CanvasScrollView *scroll = enclosingScrollView())
        scroll->setMagnification(1, scroll->clipBounds().center());
}

void CanvasBoardView::zoomToFit()
{
    zoomToFit(enclosingScrollView());
}

void CanvasBoardView::zoomToSelection()
{
    CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return;
    const std::optional<QRectF> selection = selectionRect();
    if (!selection) {
        zoomToFit(scroll);
        return;
    }
    // Half the shorter side, but at least 80: a selection of 400 by 200 gets a margin of 100, one
    // of 100 by 60 gets 80. Even a selection of no size grows to 160 by 160, so the divisions
    // below never divide by zero.
    const double margin = std::max(std::min(selection->width(), selection->height()) / 2, selectionMargin);
    const QRectF grown = selection->adjusted(-margin, -margin, margin, margin);
    const QSizeF clip = scroll->viewport()->size();
    double m = std::min(clip.width() / grown.width(), clip.height() / grown.height());
    // The smaller ratio keeps both sides in view. The ceiling is applied last, so it wins over the
    // scroll view's minimum if the two ever conflict.
    m = std::min(std::max(m, scroll->minMagnification()), zoomToSelectionCeiling);
    const QRectF target = *selection;
    // The animation may outlive the board, so the callback holds a guarded pointer and its own
    // copy of the target.
    QPointer<CanvasBoardView> self(this);
    scroll->animateMagnification(m, target.center(), CanvasScrollView::zoomToSelectionMotion(), [self, target] {
        if (self)
            self->reveal(target);
    });
}

void CanvasBoardView::reveal(const QRectF &centreOn)
{
    CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return;
    const QRectF clip = scroll->clipBounds();
    // Top left corner that puts the rectangle's middle in the middle of the clip: a centre of
    // (1000, 500) in a clip of 800 by 600 gives (600, 200).
    const QPointF origin = centreOn.center() - QPointF(clip.width() / 2, clip.height() / 2);
    QPointer<CanvasBoardView> self(this);
    scroll->animateScroll(origin, CanvasScrollView::centreMotion(), [self] {
        if (!self)
            return;
        // The scroll view is looked up again, because the one found before the animation may no
        // longer enclose the board.
        if (CanvasScrollView *s = self->enclosingScrollView())
            s->reflectScrolledClipView();
        self->showPopoverForSelection();
    });
}

void CanvasBoardView::viewportMoved()
{
    // The editor is placed before the check below, since it has to follow the board even when
    // there is no chrome.
    placeEditor();
    if (!m_chrome)
        return;
    m_chrome->noteMagnification(std::max(magnification(), 0.05));
    if (m_chrome->selection())
        showPopoverForSelection();
}

void CanvasBoardView::viewportResized()
{
    applyBounds();
    QWidget::update();
    viewportMoved();
}

// MARK: - Export

void CanvasBoardView::exportCanvasAsPDF()
{
    exportBoard(true);
}

void CanvasBoardView::exportCanvasAsImage()
{
    exportBoard(false);
}

std::optional<QString> CanvasBoardView::runExportPanel(const QString &suggestedName, bool asPDF)
{
    // Qt's own dialog asks before replacing a file, so an export never overwrites unasked.
    QFileDialog dialog(window(), QString(), suggestedName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(asPDF ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("PNG (*.png)"));
    // Added when the typed name has no extension, so "Plan" is saved as "Plan.pdf" or "Plan.png".
    dialog.setDefaultSuffix(asPDF ? QStringLiteral("pdf") : QStringLiteral("png"));
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

void CanvasBoardView::showExportFailure(const QString &reason)
{
    QMessageBox::warning(window(), QStringLiteral("The canvas could not be exported."), reason);
}

// Paints background and content in board units from (0, 0). The caller sets up the painter's
// scale, which lets the PDF and the bitmap share this code.
void CanvasBoardView::drawWhole(QPainter &painter)
{
    const QRectF whole(QPointF(0, 0), m_frameSize);
    const bool dark = Color::currentAppearance() == Appearance::dark;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(whole, CanvasPalette::resolve(dark).canvas);
    draw(painter, whole);
}

// Returns a null image when no positive scale fits or the bitmap cannot be allocated.
QImage CanvasBoardView::exportImage()
{
    const qreal wanted = window() && window()->windowHandle() ? window()->devicePixelRatioF() : devicePixelRatioF();
    // A far-flung card makes a frame whose bitmap could not be allocated: such a board is drawn
    // smaller, still whole.
    const qreal scale = PictureCap::fittedScale(m_frameSize, wanted > 0 ? wanted : 1);
    if (!(scale > 0))
        return {};
    QImage image(PictureCap::pixelSize(m_frameSize, scale), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(scale, scale);
    drawWhole(painter);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

bool CanvasBoardView::writeExport(const QString &path, bool asPDF, QString *error)
{
    // Drawn into memory first, then written whole through the one checked atomic write.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    if (asPDF) {
        QPdfWriter pdf(&file);
        // At 72 dots per inch one device unit is one point, so a board unit becomes a point and
        // the page takes exactly the frame's size. Zero margins keep the drawing's origin at the
        // page corner.
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        pdf.setPageSize(QPageSize(m_frameSize, QPageSize::Point));
        QPainter painter(&pdf);
        drawWhole(painter);
        // Ending the painter completes the PDF while the writer and its buffer still exist.
        painter.end();
    } else {
        const QImage image = exportImage();
        if (image.isNull())
            return true;
        QImageWriter writer(&file, "png");
        if (!writer.write(image)) {
            *error = writer.errorString();
            return false;
        }
    }
    file.close();
    try {
        FileAccess::writeAtomically(path, bytes);
    } catch (const FileError &failure) {
        *error = failure.message();
        return false;
    }
    return true;
}

void CanvasBoardView::exportBoard(bool asPDF)
{
    const QString suggested = asPDF ? QStringLiteral("Canvas.pdf") : QStringLiteral("Canvas.png");
    // A chooseExportFile callback, when set, replaces the dialog. No path or an empty one means
    // cancelled, and nothing is drawn.
    const std::optional<QString> path =
        chooseExportFile ? chooseExportFile(suggested, asPDF) : runExportPanel(suggested, asPDF);
    if (!path || path->isEmpty())
        return;
    // Highlights belong to the screen, not to the exported file. Both sets are put back before any
    // error is shown, because a message box runs its own event loop and the board can repaint
    // behind it.
    const QSet<QString> selection = m_selection;
    const QSet<QString> matches = m_searchMatches;
    m_selection.clear();
    m_searchMatches.clear();
    QString error;
    const bool written = writeExport(*path, asPDF, &error);
    m_selection = selection;
    m_searchMatches = matches;
    QWidget::update();
    if (!written) {
        if (showExportError)
            showExportError(error);
        else
            showExportFailure(error);
    }
}
