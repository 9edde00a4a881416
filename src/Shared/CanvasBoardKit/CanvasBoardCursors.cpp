/*
 * Picks the mouse cursor from a list of rectangles in view coordinates. resetCursorRects()
 * rebuilds the list from the document, the selection and the space key, and applyCursor() looks up
 * the pointer's position in it. The list is a snapshot, so it has to be rebuilt after any of these
 * change.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

namespace {

constexpr double openButtonGrowth = 4;
constexpr double handleGrowth = 5;

QRectF grown(const QRectF &rect, double by)
{
    // Grows on all four sides, so a 20 by 20 rectangle grown by 4 becomes 28 by 28 around the same
    // centre.
    return rect.adjusted(-by, -by, by, by);
}

} // namespace

void CanvasBoardView::resetCursorRects()
{
    m_cursorRects.clear();
    if (m_spaceHeld)
        m_cursorRects.append({QRectF(QPointF(0, 0), m_frameSize), Qt::OpenHandCursor});
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    for (const CanvasDocument::Node &n : nodes)
        if (n.type() != CanvasDocument::NodeType::group)
            m_cursorRects.append({viewRect(n), Qt::ArrowCursor});
    for (const CanvasDocument::Node &n : nodes)
        if ((n.type() == CanvasDocument::NodeType::file && !n.isImage()) || n.type() == CanvasDocument::NodeType::link)
            if (const std::optional<QRectF> button = openButton(n))
                m_cursorRects.append({grown(*button, openButtonGrowth), Qt::PointingHandCursor});
    // Added last so that handles win over the card and button rectangles they overlap. With
    // several cards selected there are no handle rectangles.
    if (m_selection.size() == 1) {
        if (const CanvasDocument::Node *selected = findNode(*m_selection.cbegin())) {
            const QRectF frame = viewRect(*selected);
            // Screen-constant: the same reach at every zoom.
            const double reach = handleGrowth * scale();
            for (const auto &[corner, square] : handleRects(frame))
                m_cursorRects.append({grown(square, reach), Qt::CrossCursor});
            for (const auto &[side, dot] : sideHandleRects(frame, CanvasShape::of(*selected)))
                m_cursorRects.append({grown(dot, reach), Qt::PointingHandCursor});
        }
    }
}

Qt::CursorShape CanvasBoardView::cursorAt(QPointF viewPoint) const
{
    // Searched backwards, so the rectangle appended last wins; changing the order above changes
    // which cursor shows.
    for (auto rect = m_cursorRects.crbegin(); rect != m_cursorRects.crend(); ++rect)
        if (rect->rect.contains(viewPoint))
            return rect->cursor;
    return Qt::ArrowCursor;
}

void CanvasBoardView::applyCursor()
{
    const Qt::CursorShape shape = m_pointer ? cursorAt(*m_pointer) : Qt::ArrowCursor;
    if (cursor().shape() != shape)
        setCursor(shape);
}
