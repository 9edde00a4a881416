/*
 * Shows a PDF's pages in one scrolling column fitted to the viewport's width, with marks and a
 * text selection drawn over them. relayout gives each page a top and a scale, from which the other
 * methods convert between page points and viewport pixels. Painting fetches images of the visible
 * pages through a small cache. A press and drag build a selection on one page, and highlight turns
 * it into an annotation handed to a callback. Tops and scales must fit the current width, so a
 * resize lays out again before it restores the scroll position.
 */
#include "Tovel/Pdf/PdfPageView.h"

#include "Tovel/Pdf/PdfDocumentText.h"
#include "Shared/Themes/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <QToolTip>
#include <chrono>

namespace {

constexpr qreal margin = 8;
constexpr qreal gap = 8;
constexpr qreal noteIconSize = 16;

QDateTime systemNow()
{
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return TovelPDFAnnotation::roundedToMillisecond(std::chrono::duration_cast<std::chrono::microseconds>(since).count());
}

} // namespace

PdfPageView::PdfPageView(QWidget *parent) : QAbstractScrollArea(parent), m_now(systemNow)
{
    // Only pages on screen are rendered; a few stay for scrolling back.
    m_images.setMaxCost(6);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page width follows the viewport, so a scroll bar that came and went could flip the layout.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(false);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(24);
}

PdfPageView::~PdfPageView() = default;

void PdfPageView::open(const QString &url, std::optional<int> startPage)
{
    // Only the first call has an effect: the flag is set before loading, so a failed load is not
    // tried again either.
    if (m_opened)
        return;
    m_opened = true;
    m_url = url;
    auto document = std::make_unique<QPdfDocument>(nullptr);
    if (document->load(url) != QPdfDocument::Error::None || document->pageCount() <= 0)
        return;
    // Kept only once it has loaded with at least one page. Until then the pointer is null, which
    // the other methods test for.
    m_document = std::move(document);
    if (startPage && *startPage >= 0 && *startPage < m_document->pageCount())
        m_startPage = startPage;
    // Must come before the scroll below, since it fills m_tops and sets the range that the scroll
    // bar clamps to.
    relayout();
    if (m_startPage)
        verticalScrollBar()->setValue(int(m_tops[*m_startPage] - margin));
}

QPdfDocument *PdfPageView::document() const
{
    return m_document.get();
}

void PdfPageView::setOverlays(QList<PdfOverlay> overlays)
{
    m_overlays = std::move(overlays);
    viewport()->update();
}

void PdfPageView::relayout()
{
    m_tops.clear();
    m_scales.clear();
    m_contentHeight = 0;
    if (!m_document)
        return;
    const qreal width = std::max<qreal>(1, viewport()->width() - 2 * margin);
    qreal y = margin;
    for (int page = 0; page < m_document->pageCount(); ++page) {
        const QSizeF size = m_document->pagePointSize(page);
        // A page without a width keeps scale 1 instead of dividing by zero.
        const qreal scale = size.width() > 0 ? width / size.width() : 1;
        m_tops.append(y);
        m_scales.append(scale);
        // With a viewport 616 wide, pages get 600. A page of 300 by 400 points is then scaled by 2
        // and takes 800 pixels from top 8, so the next one starts at 816.
        y += size.height() * scale + gap;
    }
    // No gap follows the last page, so the one added in the loop is replaced by the bottom margin.
    m_contentHeight = y - gap + margin;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(m_contentHeight)) - viewport()->height()));
}

void PdfPageView::scrollContentsBy(int, int)
{
    // Nothing is shifted on screen: page positions come from the scroll value at paint time, so a
    // repaint is enough.
    viewport()->update();
}

int PdfPageView::currentPage() const
{
    if (m_tops.isEmpty())
        return -1;
    const qreal y = verticalScrollBar()->value();
    int page = 0;
    // A page becomes current once the scroll value reaches one gap above its top: with a top of
    // 816, from 808 on. The last page to pass the test wins.
    for (int i = 0; i < m_tops.size(); ++i) {
        if (m_tops[i] - gap <= y)
            page = i;
    }
    return page;
}

QRectF PdfPageView::pageRect(int page) const
{
    if (!m_document || page < 0 || page >= m_tops.size())
        return {};
    const QSizeF size = m_document->pagePointSize(page) * m_scales[page];
    // Relative to the viewport, so the top is negative for a page scrolled partly out of view.
    return QRectF(QPointF(margin, m_tops[page] - verticalScrollBar()->value()), size);
}

QPointF PdfPageView::viewportPoint(int page, const QPointF &point) const
{
    const QRectF rect = pageRect(page);
    return rect.topLeft() + point * m_scales.value(page, 1);
}

QRectF PdfPageView::viewRect(int page, const QRectF &topLeftPageRect) const
{
    const qreal scale = m_scales.value(page, 1);
    return QRectF(viewportPoint(page, topLeftPageRect.topLeft()), topLeftPageRect.size() * scale);
}

int PdfPageView::pageAt(const QPointF &point) const
{
    for (int page = 0; page < m_tops.size(); ++page) {
        const QRectF rect = pageRect(page);
        // Half the gap on either side belongs to the nearer page, so a press between two pages
        // still finds one. Only the height is tested; a point in the side margin counts as well.
        if (point.y() >= rect.top() - gap / 2 && point.y() < rect.bottom() + gap / 2)
            return page;
    }
    return -1;
}

QPointF PdfPageView::pagePoint(int page, const QPointF &point) const
{
    const QRectF rect = pageRect(page);
    const QSizeF size = m_document->pagePointSize(page);
    const QPointF p = (point - rect.topLeft()) / m_scales.value(page, 1);
    // Clamped so that a drag beyond the page selects up to its edge.
    return QPointF(std::clamp<qreal>(p.x(), 0, size.width()), std::clamp<qreal>(p.y(), 0, size.height()));
}

const QImage *PdfPageView::pageImage(int page, const QSize &size)
{
    // A new width means a new scale or pixel ratio, and every cached image has the wrong size.
    if (m_imageWidth != size.width()) {
        m_images.clear();
        m_imageWidth = size.width();
    }
    if (QImage *cached = m_images.object(page))
        return cached;
    QPdfDocumentRenderOptions options;
    // The PDF's own annotations come with the page.
    options.setRenderFlags(QPdfDocumentRenderOptions::RenderFlag::Annotations);
    auto *image = new QImage(m_document->render(page, size, options));
    ++m_renderCount;
    // The cache takes ownership and counts each image as 1, so the limit set in the constructor is
    // six pages. Inserting may evict an older image, so a returned pointer is for immediate use
    // only.
    m_images.insert(page, image);
    return m_images.object(page);
}

void PdfPageView::paintEvent(QPaintEvent *)
{
    // From the first paint on, a resize keeps the place given by the scroll bar instead of the
    // start page.
    m_startPage.reset();
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Mid));
    if (!m_document)
        return;
    const qreal dpr = devicePixelRatioF();
    const QRectF visible = viewport()->rect();
    for (int page = 0; page < m_tops.size(); ++page) {
        const QRectF rect = pageRect(page);
        // Skipped before pageImage is called, so pages out of view cost no rendering.
        if (rect.bottom() < visible.top() || rect.top() > visible.bottom())
            continue;
        // Rendered in device pixels and drawn into the logical rectangle, which keeps text sharp
        // at a pixel ratio above 1.
        const QSize pixels = (rect.size() * dpr).toSize();
        // Pages without a fill of their own render transparent: paper is white.
        painter.fillRect(rect, Qt::white);
        if (const QImage *image = pageImage(page, pixels))
            painter.drawImage(rect, *image);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const PdfOverlay &overlay : std::as_const(m_overlays)) {
            if (overlay.page == page)
                paintOverlay(painter, overlay);
        }
        if (m_selectionPage == page && m_selection && m_selection->isValid()) {
            // One band per line: the runs of a line overlap, and translucent overlaps would stripe.
            const QColor fill(0, 122, 255, 70);
            // Selection bounds already have their origin at the top left, so unlike the overlays
            // they need no flip.
            for (const QRectF &line : PdfPageGeometry::mergedLines(m_selection->bounds()))
                painter.fillRect(viewRect(page, line), fill);
        }
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
}

void PdfPageView::paintOverlay(QPainter &painter, const PdfOverlay &overlay) const
{
    const qreal height = m_document->pagePointSize(overlay.page).height();
    const QRectF rect = viewRect(overlay.page, PdfPageGeometry::fromPageSpace(overlay.rect, height));
    // A twelfth of the mark's height, but at least one pixel: 24 high gives a line of 2.
    const qreal line = std::max<qreal>(1, rect.height() / 12);
    switch (overlay.kind) {
    case TovelPDFAnnotation::Kind::highlight: {
        // Multiplied, so the text under the mark stays dark.
        painter.save();
        // Set between save and restore so that the mode does not carry over to the marks and
        // selection painted next.
        painter.setCompositionMode(QPainter::CompositionMode_Multiply);
        painter.fillRect(rect, overlay.colour);
        painter.restore();
        break;
    }
    case TovelPDFAnnotation::Kind::underline:
        painter.fillRect(QRectF(rect.left(), rect.bottom() - line, rect.width(), line), overlay.colour);
        break;
    case TovelPDFAnnotation::Kind::strikethrough:
        painter.fillRect(QRectF(rect.left(), rect.center().y() - line / 2, rect.width(), line), overlay.colour);
        break;
    case TovelPDFAnnotation::Kind::note: {
        // The icon has a fixed size at the rectangle's top left, whatever the zoom. The tooltip
        // test in viewportEvent uses the same square, so the two must change together.
        const QRectF icon(rect.topLeft(), QSizeF(noteIconSize, noteIconSize));
        painter.setPen(Qt::NoPen);
        painter.setBrush(overlay.colour);
        painter.drawRoundedRect(icon, 3, 3);
        SymbolIcon::named(QStringLiteral("note.text")).paint(painter, icon.adjusted(2, 2, -2, -2), Qt::black);
        break;
    }
    }
}

bool PdfPageView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // The viewport narrows when the scroll bar appears, too. Keep the page at the top in place
        // across the new scale.
        // Until the view is first drawn, its start page is what stays on top.
        const int top = m_startPage ? *m_startPage : currentPage();
        // Measured in page points, with the old tops and scales, so it has to happen before
        // relayout. With top 816, scale 2 and scroll value 908, the view is 100 pixels or 50
        // points into the page; at a new scale of 1.5 that becomes 75 pixels.
        const qreal within =
            top >= 0 && !m_startPage ? (verticalScrollBar()->value() - (m_tops[top] - margin)) / m_scales[top] : 0;
        relayout();
        if (top >= 0)
            verticalScrollBar()->setValue(int(m_tops[top] - margin + within * m_scales[top]));
    }
    if (event->type() == QEvent::ToolTip && m_document) {
        // A note mark shows its comment where its icon is.
        auto *help = static_cast<QHelpEvent *>(event);
        for (const PdfOverlay &overlay : std::as_const(m_overlays)) {
            if (overlay.kind != TovelPDFAnnotation::Kind::note)
                continue;
            const qreal height = m_document->pagePointSize(overlay.page).height();
            const QRectF rect = viewRect(overlay.page, PdfPageGeometry::fromPageSpace(overlay.rect, height));
            // The first note whose icon holds the pointer wins when icons overlap.
            if (QRectF(rect.topLeft(), QSizeF(noteIconSize, noteIconSize)).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), overlay.comment, viewport());
                return true;
            }
        }
        QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PdfPageView::mousePressEvent(QMouseEvent *event)
{
    // Other buttons leave the selection alone, so a right click can still offer to highlight it.
    if (event->button() != Qt::LeftButton || !m_document) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_selection.reset();
    m_selectionPage = pageAt(event->position());
    // Without a press point a move does nothing, so a drag that began off the pages selects
    // nothing.
    m_pressPoint.reset();
    if (m_selectionPage >= 0)
        m_pressPoint = pagePoint(m_selectionPage, event->position());
    viewport()->update();
}

void PdfPageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton) || !m_pressPoint || m_selectionPage < 0 || !m_document)
        return;
    // The selection stays on the page the press began on.
    m_selection = m_document->getSelection(m_selectionPage, *m_pressPoint, pagePoint(m_selectionPage, event->position()));
    viewport()->update();
}

QMenu *PdfPageView::makeContextMenu()
{
    if (m_readOnly)
        return nullptr;
    auto *menu = new QMenu(this);
    // popup returns at once, so the menu has to outlive the event handler; it deletes itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Offered without a selection too, since highlight checks for one itself.
    menu->addAction(QStringLiteral("Highlight"), this, &PdfPageView::highlight);
    return menu;
}

void PdfPageView::contextMenuEvent(QContextMenuEvent *event)
{
    if (QMenu *menu = makeContextMenu())
        menu->popup(event->globalPos());
}

void PdfPageView::highlight()
{
    if (!m_document || m_selectionPage < 0 || !m_selection || !m_selection->isValid())
        return;
    const int page = m_selectionPage;
    const PdfDocumentText pages(*m_document);
    const PdfPageIndexMap &map = pages.indexMap(page);
    const PdfPageText &text = map.text();
    // An empty quote or a page without text gives nothing to search for later, so no mark is made.
    const QString quote = m_selection->text();
    if (text.count() == 0 || quote.isEmpty())
        return;
    // The occurrence the user selected, not the first one of the page: re-anchoring after a change
    // then finds the same words again.
    const qsizetype start = std::min(map.character(m_selection->startIndex()), text.count());
    // Counted in characters of the quote, the unit marks store, and capped at the end of the
    // page's text.
    const qsizetype end = std::min(start + PdfPageText::characters(quote).size(), text.count());
    TovelPDFAnnotation mark;
    mark.id = QUuid::createUuid();
    mark.kind = TovelPDFAnnotation::Kind::highlight;
    mark.page = page;
    // Stored in page space with the origin at the bottom left, which paintOverlay flips back.
    for (const QRectF &line : pages.lineRectsOf(*m_selection, page))
        mark.quads.append({line.x(), line.y(), line.width(), line.height()});
    mark.text = quote;
    // Both contexts are cut off at the page's ends: a selection starting at character 0 has an
    // empty prefix.
    mark.prefix = text.slice(std::max<qsizetype>(0, start - TovelPDFAnchor::contextLength), start);
    mark.suffix = text.slice(end, std::min(text.count(), end + TovelPDFAnchor::contextLength));
    mark.offset = start;
    mark.colour = TovelPDFAnnotation::defaultColour();
    mark.created = m_now();
    mark.modified = mark.created;
    // The view does not draw the new mark by itself; it appears once setOverlays is given a list
    // that holds it.
    if (m_onHighlight)
        m_onHighlight(mark);
    m_selection.reset();
    m_selectionPage = -1;
    viewport()->update();
}
