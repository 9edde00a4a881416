#pragma once

#include "Tovel/Pdf/PdfMarks.h"
#include "Tovel/Pdf/TovelPDFAnnotation.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDateTime>
#include <QImage>
#include <QPdfSelection>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QPdfDocument;

// The pages of a PDF in one continuous column scaled to the view's width, with the user's marks
// painted over them. The document's own annotations are rendered with the pages. Text is selected
// with the mouse on one page; the context menu's "Highlight" turns the selection into a new mark,
// handed to the highlight handler. Read-only views (converted documents) offer no menu.
class PdfPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    using HighlightHandler = std::function<void(const TovelPDFAnnotation &)>;

    explicit PdfPageView(QWidget *parent = nullptr);
    ~PdfPageView() override;

    // Opens the document once; later calls do nothing. The view stays empty when it does not open.
    // A start page the document lacks leaves the view on the first page.
    void open(const QString &url, std::optional<int> startPage);
    // The open document, or none.
    QPdfDocument *document() const;
    const QString &url() const { return m_url; }

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    void setHighlightHandler(HighlightHandler handler) { m_onHighlight = std::move(handler); }
    // Where new marks take their time from; the system clock to the nearest millisecond by default.
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    void setOverlays(QList<PdfOverlay> overlays);
    const QList<PdfOverlay> &overlays() const { return m_overlays; }

    const std::optional<QPdfSelection> &selection() const { return m_selection; }
    int selectionPage() const { return m_selectionPage; }
    // Turns the selection into a new highlight; nothing without a selection or page text.
    void highlight();

    // The page at the top of the view.
    int currentPage() const;
    // A page's place in viewport coordinates, and a point of a page (points, origin top left) there.
    QRectF pageRect(int page) const;
    QPointF viewportPoint(int page, const QPointF &pagePoint) const;
    // How many page images were rendered since the view was made (the cache keeps a few).
    int renderCount() const { return m_renderCount; }

    // The context menu as it would open; none in a read-only view.
    QMenu *makeContextMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void relayout();
    int pageAt(const QPointF &viewportPoint) const;
    QPointF pagePoint(int page, const QPointF &viewportPoint) const;
    QRectF viewRect(int page, const QRectF &topLeftPageRect) const;
    const QImage *pageImage(int page, const QSize &size);
    void paintOverlay(QPainter &painter, const PdfOverlay &overlay) const;

    std::unique_ptr<QPdfDocument> m_document;
    QString m_url;
    bool m_opened = false;
    std::optional<int> m_startPage; // until the view is first drawn
    bool m_readOnly = false;
    HighlightHandler m_onHighlight;
    std::function<QDateTime()> m_now;
    QList<PdfOverlay> m_overlays;
    std::optional<QPdfSelection> m_selection;
    int m_selectionPage = -1;
    std::optional<QPointF> m_pressPoint;
    QList<qreal> m_tops;    // each page's top in content pixels
    QList<qreal> m_scales;  // pixels per point of each page
    qreal m_contentHeight = 0;
    QCache<int, QImage> m_images;
    int m_imageWidth = 0;
    int m_renderCount = 0;
};
