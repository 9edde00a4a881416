#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasBoardAccessible.h"
#include "Shared/CanvasBoardKit/CanvasBoardBasePicture.h"
#include "Shared/CanvasBoardKit/CanvasBoardLevelTiles.h"

#include "Shared/CanvasBoardKit/CanvasAnnouncer.h"
#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/CanvasStraightLink.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"
#include "Shared/CanvasKit/CanvasPlacement.h"
#include "Shared/CanvasKit/CanvasRects.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QPainterPath>
#include <cmath>

CanvasBoardView::CanvasBoardView(CanvasDocument document, QWidget *parent)
    : QWidget(parent), m_document(std::move(document)), m_palette([] {
          // White, its light card fill and the light accent until the first drawing pass.
          const QColor white = QColor::fromRgbF(1, 1, 1);
          return CanvasPalette{white, CanvasPalette::cardFill(white, false),
                               QColor::fromRgbF(86 / 255.0, 113 / 255.0, 149 / 255.0)};
      }())
{
    onOpenLink = &CanvasBoardView::openWithSystem;
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    CanvasBoardAccessible::install();
    applyBounds();
}

CanvasBoardView::~CanvasBoardView() = default;

void CanvasBoardView::setLook(const CanvasBoardLook &look)
{
    m_look = look;
    QWidget::update();
}

QRectF CanvasBoardView::viewRect(const CanvasDocument::Node &node) const
{
    const auto live = m_liveFrames.constFind(node.id());
    if (live != m_liveFrames.constEnd())
        return *live;
    return node.frame().translated(m_origin);
}

void CanvasBoardView::setLiveFrames(const QHash<QString, QRectF> &frames)
{
    m_liveFrames = frames;
    QWidget::update();
}

void CanvasBoardView::apply(const CanvasDocument &document)
{
    // The board's own edit changes nothing its lookups answer: what they answered is kept, so
    // that only the part of the board the edit touched is drawn again.
    m_document = document;
    m_nodeIndexValid = false;
    // One walk over the cards gives the bounds and, while pictures are kept, which files the
    // board still shows.
    const bool prunePictures = !m_imageCache.isEmpty() || !m_pdfPageCache.isEmpty() || !m_pictureUse.isEmpty();
    QSet<QString> files;
    measureNodes(prunePictures ? &files : nullptr);
    if (prunePictures) {
        for (QHash<QString, QImage> *cache : {&m_imageCache, &m_pdfPageCache})
            cache->removeIf([&files](const QHash<QString, QImage>::iterator it) { return !files.contains(it.key()); });
        m_pictureUse.removeIf(
            [&files](const QHash<QString, quint64>::iterator it) { return !files.contains(it.key().mid(1)); });
    }
    applyBounds();
    QWidget::update();
    if (!onCommit)
        return;
    // The host may hand the board new hooks and a new document while it saves (a conflict shows
    // the file on disk): the call runs on copies that outlive both.
    const auto commit = onCommit;
    const CanvasDocument committed = m_document;
    commit(committed);
}

void CanvasBoardView::update(const CanvasDocument &document)
{
    // The host handing back the very board it holds (its own commit, a find) changes nothing.
    const bool same = document.nodes().constData() == m_document.nodes().constData()
        && document.nodes().size() == m_document.nodes().size()
        && document.edges().constData() == m_document.edges().constData()
        && document.edges().size() == m_document.edges().size();
    m_document = document;
    if (!same) {
        // The host hands a document over after its vault changed: its lookups may answer anew.
        ++m_lookupGeneration;
        m_nodeIndexValid = false;
        QSet<QString> kept;
        for (const QString &id : std::as_const(m_selection))
            if (m_document.node(id))
                kept.insert(id);
        if (kept != m_selection) {
            setSelection(kept);
            if (kept.isEmpty() && m_chrome)
                m_chrome->setSelection(std::nullopt);
        }
    }
    applyBounds();
    QWidget::update();
}

void CanvasBoardView::setSelection(const QSet<QString> &ids)
{
    QSet<QString> next;
    for (const QString &id : ids)
        if (m_document.node(id))
            next.insert(id);
    if (next == m_selection)
        return;
    m_selection = next;
    if (onSelectionChange)
        onSelectionChange(m_selection);
    QWidget::update();
}

void CanvasBoardView::setHover(const std::optional<QString> &node, const std::optional<QString> &edge)
{
    if (node == m_hoveredNode && edge == m_hoveredEdge)
        return;
    m_hoveredNode = node;
    m_hoveredEdge = edge;
    QWidget::update();
}

void CanvasBoardView::setSelectedEdge(const std::optional<QString> &edge)
{
    if (edge == m_selectedEdge)
        return;
    m_selectedEdge = edge;
    QWidget::update();
}

void CanvasBoardView::setGesture(const Gesture &gesture)
{
    m_gesture = gesture;
    QWidget::update();
}

void CanvasBoardView::setEditing(const std::optional<EditTarget> &target)
{
    if (target == m_editing)
        return;
    m_editing = target;
    QWidget::update();
}

void CanvasBoardView::setActiveGuides(const QList<CanvasSnapping::Guide> &guides)
{
    m_activeGuides = guides;
    QWidget::update();
}

void CanvasBoardView::setFocusedMatch(const std::optional<QString> &id)
{
    if (id == m_focusedMatch)
        return;
    m_focusedMatch = id;
    QWidget::update();
    if (m_focusedMatch)
        reveal(*m_focusedMatch);
}

void CanvasBoardView::reveal(const QString &id)
{
    CanvasScrollView *scroll = enclosingScrollView();
    const CanvasDocument::Node *card = findNode(id);
    if (!scroll || !card)
        return;
    const QRectF rect = viewRect(*card);
    const QRectF clip = scroll->clipBounds();
    const QPointF origin(rect.center().x() - clip.width() / 2, rect.center().y() - clip.height() / 2);
    QPointer<CanvasScrollView> weak(scroll);
    scroll->animateScroll(origin, CanvasScrollView::revealMotion(), [weak] {
        if (weak)
            weak->reflectScrolledClipView();
    });
}

std::optional<QRectF> CanvasBoardView::visibleCanvasRect() const
{
    const CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return std::nullopt;
    return scroll->clipBounds().translated(-m_origin);
}

void CanvasBoardView::zoomToFit(CanvasScrollView *scroll)
{
    if (scroll)
        scroll->magnify(QRectF(QPointF(0, 0), m_frameSize));
}

void CanvasBoardView::zoom(const QRectF &toShow, CanvasScrollView *scroll)
{
    if (scroll)
        scroll->magnify(toShow.translated(m_origin));
}

QRectF CanvasBoardView::centredFrame(QPointF point, std::optional<double> height) const
{
    QList<QRectF> cards;
    for (const CanvasDocument::Node &card : m_document.nodes())
        if (card.type() != CanvasDocument::NodeType::group)
            cards.append(viewRect(card));
    return CanvasPlacement::freeFrame(QSizeF(newCardSize().width(), height.value_or(newCardSize().height())), point,
                                      cards, 24);
}

void CanvasBoardView::clipViewChanged()
{
    viewportMoved();
}

void CanvasBoardView::setSearchMatches(const QSet<QString> &matches)
{
    if (matches == m_searchMatches)
        return;
    m_searchMatches = matches;
    QWidget::update();
}

CanvasScrollView *CanvasBoardView::enclosingScrollView() const
{
    return qobject_cast<CanvasScrollView *>(parentWidget());
}

double CanvasBoardView::magnification() const
{
    const CanvasScrollView *scroll = enclosingScrollView();
    return scroll ? scroll->magnification() : 1;
}

QPointF CanvasBoardView::toView(QPointF widgetPoint) const
{
    const CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return widgetPoint;
    return widgetPoint / std::max(scroll->magnification(), 0.05) + scroll->clipBounds().topLeft();
}

QPointF CanvasBoardView::toWidget(QPointF viewPoint) const
{
    const CanvasScrollView *scroll = enclosingScrollView();
    if (!scroll)
        return viewPoint;
    return (viewPoint - scroll->clipBounds().topLeft()) * scroll->magnification();
}

void CanvasBoardView::measureNodes(QSet<QString> *files) const
{
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    if (!files && m_measuredNodes && m_measuredNodes->constData() == nodes.constData()
        && m_measuredNodes->size() == nodes.size())
        return;
    // As the document counts its bounds: every drawable frame with a margin, a fixed area without one.
    bool any = false;
    double left = 0, top = 0, right = 0, bottom = 0;
    for (const CanvasDocument::Node &node : nodes) {
        if (files)
            if (const std::optional<QString> file = node.file())
                files->insert(*file);
        const QRectF frame = node.frame().normalized();
        if (!CanvasRects::drawable(frame))
            continue;
        if (!any) {
            left = frame.left(), top = frame.top(), right = frame.right(), bottom = frame.bottom();
            any = true;
            continue;
        }
        left = std::min(left, frame.left());
        top = std::min(top, frame.top());
        right = std::max(right, frame.right());
        bottom = std::max(bottom, frame.bottom());
    }
    constexpr double margin = 120;
    m_contentBounds = any ? QRectF(left, top, right - left, bottom - top).adjusted(-margin, -margin, margin, margin)
                          : QRectF(0, 0, 800, 600);
    // Held, so that an edit cannot change the list in place: another list is another board.
    m_measuredNodes = nodes;
}

void CanvasBoardView::applyBounds()
{
    measureNodes(nullptr);
    QRectF bounds = m_contentBounds;
    CanvasScrollView *scroll = enclosingScrollView();
    // The part of the board on screen stays part of the view, so that a commit never moves what
    // the user is looking at: on a board smaller than the window the clip view cannot scroll to
    // make up for content that grew or shrank at the left or top.
    const QRectF shown = scroll ? scroll->clipBounds() : QRectF();
    if (scroll && !shown.isEmpty())
        bounds = bounds.united(shown.translated(-m_origin));
    const QPointF next(-bounds.left(), -bounds.top());
    const QPointF delta = next - m_origin;
    m_origin = next;
    QSizeF size = bounds.size();
    if (scroll) {
        const double m = std::max(scroll->magnification(), 0.05);
        const QSize visible = scroll->viewport()->size();
        size = QSizeF(std::max(size.width(), visible.width() / m), std::max(size.height(), visible.height() / m));
    }
    setFrameSize(size);
    if (scroll && !delta.isNull()) {
        // Content that grew to the left or top stays where it was on screen.
        scroll->setClipOrigin(shown.topLeft() + delta);
        scroll->reflectScrolledClipView();
    }
}

void CanvasBoardView::setFrameSize(QSizeF size)
{
    m_frameSize = size;
    if (CanvasScrollView *scroll = enclosingScrollView())
        scroll->documentSizeChanged();
    else
        resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

QList<QPair<CanvasBoardView::Corner, QRectF>> CanvasBoardView::handleRects(const QRectF &frame) const
{
    return CanvasBoardGeometry::handleRects(frame, scale());
}

QList<QPair<CanvasBoardView::Side, QRectF>> CanvasBoardView::sideHandleRects(const QRectF &frame,
                                                                             CanvasShape shape) const
{
    return CanvasBoardGeometry::sideHandleRects(frame, shape, scale());
}

std::optional<CanvasBoardView::Corner> CanvasBoardView::handleCorner(QPointF point,
                                                                    const CanvasDocument::Node &node) const
{
    return CanvasBoardGeometry::handleCorner(point, viewRect(node), scale());
}

void CanvasBoardView::openWithSystem(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        QDesktopServices::openUrl(url);
}

void CanvasBoardView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (!m_hoveredNode && !m_hoveredEdge)
        return;
    const bool cardWasHovered = m_hoveredNode.has_value();
    m_hoveredNode.reset();
    m_hoveredEdge.reset();
    QWidget::update();
    if (cardWasHovered && onHoverChange)
        onHoverChange(std::nullopt);
}

void CanvasBoardView::dragEnterEvent(QDragEnterEvent *event)
{
    answerDrag(event);
}

void CanvasBoardView::dragMoveEvent(QDragMoveEvent *event)
{
    answerDrag(event);
}


void CanvasBoardView::paintEvent(QPaintEvent *event)
{
    const QScopedValueRollback<bool> background(m_picturesInBackground, true);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double m = std::max(magnification(), 0.05);
    const QPointF clip = toView(QPointF(0, 0));
    painter.scale(m, m);
    painter.translate(-clip);
    const QRectF region = event->region().boundingRect();
    const QRectF dirty(region.topLeft() / m + clip, region.size() / m);
    // The pass paints no background: the board's canvas colour stands behind it, as the scroll
    // view's would.
    const bool dark = Color::currentAppearance() == Appearance::dark;
    const QColor canvas = CanvasPalette::resolve(dark).canvas;
    const qreal ratio = devicePixelRatioF();
    const QTransform toPixels = painter.worldTransform() * QTransform::fromScale(ratio, ratio);
    // Far out, the window's own pass draws from kept tiles. The window's pixels are an image; a
    // picture taken with grab() is a pixmap, and is drawn whole, as an export is.
    const QPaintDevice *target = redirected(nullptr);
    const bool intoWindow = target && target->devType() == QInternal::Image;
    if (intoWindow && enclosingScrollView() && keepsBasePicture(toPixels)
        && paintFromLevelTiles(painter, dirty, ratio, canvas, dark)) {
        drawOverlays(painter, dirty, dark);
        return;
    }
    // A whole repaint (what a hover or selection change asks for) goes through the kept base.
    if (event->region().boundingRect() == rect() && keepsBasePicture(toPixels)) {
        const QSize pixels(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
        const QImage &base = basePicture(pixels, toPixels, dirty, canvas, dark);
        painter.save();
        painter.resetTransform();
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(pixels) / ratio), base);
        painter.restore();
        drawOverlays(painter, dirty, dark);
        return;
    }
    painter.fillRect(dirty, canvas);
    draw(painter, dirty);
}

QImage CanvasBoardView::renderImage(const QRectF &area)
{
    const double m = std::max(magnification(), 0.05);
    const QSize pixels(int(std::ceil(area.width() * m)), int(std::ceil(area.height() * m)));
    QTransform transform;
    transform.scale(m, m);
    transform.translate(-area.left(), -area.top());
    if (pixels.isEmpty() || !keepsBasePicture(transform)) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(transform);
        draw(painter, area);
        return image;
    }
    const bool dark = Color::currentAppearance() == Appearance::dark;
    QImage image = basePicture(pixels, transform, area, Qt::transparent, dark);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setTransform(transform);
    drawOverlays(painter, area, dark);
    return image;
}
