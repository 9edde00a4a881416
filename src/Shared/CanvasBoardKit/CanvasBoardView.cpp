#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/CanvasBoardKit/CanvasStraightLink.h"
#include "Shared/CanvasBoardKit/CanvasStrokeColour.h"

#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QPaintEvent>
#include <QPainter>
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
    setAttribute(Qt::WA_OpaquePaintEvent);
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
    m_document = document;
    QSet<QString> files;
    for (const CanvasDocument::Node &node : m_document.nodes())
        if (const std::optional<QString> file = node.file())
            files.insert(*file);
    for (QHash<QString, QImage> *cache : {&m_imageCache, &m_pdfPageCache})
        cache->removeIf([&files](const QHash<QString, QImage>::iterator it) { return !files.contains(it.key()); });
    applyBounds();
    QWidget::update();
    if (onCommit)
        onCommit(m_document);
}

void CanvasBoardView::update(const CanvasDocument &document)
{
    m_document = document;
    QSet<QString> kept;
    for (const QString &id : std::as_const(m_selection))
        if (m_document.node(id))
            kept.insert(id);
    if (kept != m_selection) {
        setSelection(kept);
        if (kept.isEmpty() && m_chrome)
            m_chrome->setSelection(std::nullopt);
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

void CanvasBoardView::applyBounds()
{
    const QRectF bounds = m_document.contentBounds();
    const QPointF next(-bounds.left(), -bounds.top());
    const QPointF delta = next - m_origin;
    m_origin = next;
    QSizeF size = bounds.size();
    CanvasScrollView *scroll = enclosingScrollView();
    if (scroll) {
        const double m = std::max(scroll->magnification(), 0.05);
        const QSize visible = scroll->viewport()->size();
        size = QSizeF(std::max(size.width(), visible.width() / m), std::max(size.height(), visible.height() / m));
    }
    setFrameSize(size);
    if (scroll && !delta.isNull()) {
        // Content that grew to the left or top stays where it was on screen.
        scroll->setClipOrigin(scroll->clipBounds().topLeft() + delta);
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

void CanvasBoardView::answerDrag(QDragMoveEvent *event)
{
    event->ignore();
}

void CanvasBoardView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double m = std::max(magnification(), 0.05);
    const QPointF clip = toView(QPointF(0, 0));
    painter.scale(m, m);
    painter.translate(-clip);
    const QRectF dirty(QRectF(event->rect()).topLeft() / m + clip, QRectF(event->rect()).size() / m);
    draw(painter, dirty);
}

// A plain pass (background, groups, cards as boxes, then straight links over them with their
// labels) until the board's full drawing replaces it.
void CanvasBoardView::draw(QPainter &painter, const QRectF &dirty)
{
    const bool dark = Color::currentAppearance() == Appearance::dark;
    m_palette = CanvasPalette::resolve(dark);
    painter.fillRect(dirty, m_palette.canvas);

    QHash<QString, QRectF> frames;
    QList<QRectF> cards;
    for (const CanvasDocument::Node &node : m_document.nodes()) {
        const QRectF rect = viewRect(node);
        frames.insert(node.id(), rect);
        if (node.type() != CanvasDocument::NodeType::group)
            cards.append(rect);
    }
    const double s = scale();

    for (const CanvasDocument::Node &node : m_document.nodes()) {
        if (node.type() != CanvasDocument::NodeType::group)
            continue;
        const QRectF rect = viewRect(node);
        const QColor tint = CanvasColor::resolved(node.color(), dark).value_or(m_palette.accent);
        QColor fill = tint;
        fill.setAlphaF(float(m_look.groupFillAlpha));
        QColor line = tint;
        line.setAlphaF(float(m_look.groupStrokeAlpha));
        QPen pen(line, m_look.groupLineWidth);
        pen.setDashPattern(m_look.groupDash);
        painter.setPen(pen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect, m_look.groupRadius, m_look.groupRadius);
    }

    for (const CanvasDocument::Node &node : m_document.nodes()) {
        if (node.type() == CanvasDocument::NodeType::group)
            continue;
        const QRectF rect = viewRect(node);
        if (!rect.intersects(dirty.adjusted(-4, -4, 4, 4)))
            continue;
        if (nodePainter && nodePainter({node, rect, m_hoveredNode == node.id(), dark, &painter}))
            continue;
        const std::optional<QColor> own = CanvasColor::resolved(node.color(), dark);
        const double radius = m_look.cardCornerRadius.value_or(8);
        painter.setPen(QPen(own.value_or(dark ? QColor(70, 70, 70) : QColor(210, 210, 210)), 1));
        painter.setBrush(m_palette.card);
        painter.drawRoundedRect(rect, radius, radius);
        if (m_selection.contains(node.id())) {
            painter.setPen(QPen(m_look.accent ? m_look.accent->resolved(dark) : m_palette.accent,
                                m_look.selectionRingWidth.value_or(2) * s));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(rect.adjusted(-3 * s, -3 * s, 3 * s, 3 * s), m_look.cardRadius, m_look.cardRadius);
        }
    }

    const QFont pillFont = Font::systemFont(m_look.pillFontSize, m_look.pillWeight).qfont();
    const QFontMetricsF pillMetrics(pillFont);
    QList<CanvasEdgeSegment::LabelRequest> requests;
    QHash<QString, QString> labelTexts;
    const QColor defaultEdge = m_look.edge ? m_look.edge->resolved(dark) : QColor(dark ? 0x8a8a8a : 0x9a9a9a);
    for (const CanvasDocument::Edge &edge : m_document.edges()) {
        const auto from = frames.constFind(edge.fromNode());
        const auto to = frames.constFind(edge.toNode());
        if (from == frames.constEnd() || to == frames.constEnd())
            continue;
        const std::optional<CanvasEdgeSegment> segment = CanvasEdgeSegment::between(*from, *to, m_look.edgeEndGap);
        if (!segment)
            continue;
        QList<QRectF> others;
        for (const QRectF &card : std::as_const(cards))
            if (card != *from && card != *to)
                others.append(card);
        QColor colour = CanvasColor::resolved(edge.color(), dark).value_or(defaultEdge);
        colour = CanvasStrokeColour::legible(colour, {m_palette.canvas}, dark).resolved(dark);
        if (edgeOpacity)
            colour.setAlphaF(float(colour.alphaF() * std::clamp(edgeOpacity(edge), 0.0, 1.0)));
        QPainterPath path(segment->start);
        path.lineTo(segment->end);
        const std::optional<QColor> halo =
            m_look.edgeHalo ? std::optional<QColor>(m_look.edgeHalo->resolved(dark)) : std::nullopt;
        CanvasStraightLink::stroke(painter, path, colour, 2 * s, halo, 4 * s, segment->crossing(others));
        if (edge.toEnd() == CanvasDocument::EndShape::arrow)
            CanvasStraightLink::arrow(painter, *segment, colour, 9 * s);
        if (edge.fromEnd() == CanvasDocument::EndShape::arrow)
            CanvasStraightLink::arrow(painter, CanvasEdgeSegment(segment->end, segment->start), colour, 9 * s);
        if (const std::optional<QString> label = edge.label(); label && !label->isEmpty()) {
            const QSizeF size(pillMetrics.horizontalAdvance(*label) + 2 * m_look.pillPadding.width(),
                              pillMetrics.height() + 2 * m_look.pillPadding.height());
            requests.append({edge.id(), *segment, size});
            labelTexts.insert(edge.id(), *label);
        }
    }

    const QHash<QString, QRectF> pills = CanvasEdgeSegment::placeLabelsIndexed(requests, cards, {}, m_look.labelClearance);
    painter.setFont(pillFont);
    for (auto it = pills.constBegin(); it != pills.constEnd(); ++it) {
        const QRectF pill = *it;
        const double radius = m_look.pillCornerRadius.value_or(pill.height() / 2);
        painter.setPen(QPen(m_look.pillStroke ? m_look.pillStroke->resolved(dark) : defaultEdge, 1));
        painter.setBrush(m_look.pillFill ? m_look.pillFill->resolved(dark) : m_palette.card);
        painter.drawRoundedRect(pill, radius, radius);
        painter.setPen(m_look.pillText ? m_look.pillText->resolved(dark) : (dark ? Qt::white : Qt::black));
        painter.drawText(pill, Qt::AlignCenter, labelTexts.value(it.key()));
    }
}
