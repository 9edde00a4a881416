// The mouse on the board: what a press hits first, the gesture it starts, how the gesture follows
// the pointer, and what the release commits as one undo step. While the pointer moves only the
// transient state (live frames, guides, rubber bands) changes.

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasAnnouncer.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "TovelCore/Support/Preferences.h"

#include <QAccessible>
#include <QMouseEvent>
#include <cmath>

namespace {

using Side = CanvasDocument::Side;

// Multiplied by scale() in landing(), so the reach stays 26 points on screen. At a scale of 2, a
// zoom of one half, it spans 52 board units.
constexpr double connectionForgiveness = 26;
// Also scaled. A drop within this distance of the connector dot pins the edge to that side.
constexpr double sidePinning = 14;
constexpr double snappingThreshold = 6;
// Compared in board units without scale(). A rubber band has to exceed 3 in at least one direction
// before the release reads it as a selection.
constexpr double marqueeMinimum = 3;
// Not scaled either. It turns a 14 by 14 open mark into a 22 by 22 target.
constexpr double openButtonSlop = 4;

double distance(QPointF a, QPointF b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Ctrl stands for Command and Alt for Option, as in the shortcut table.
bool shift(const QMouseEvent *event) { return event->modifiers() & Qt::ShiftModifier; }
bool command(const QMouseEvent *event) { return event->modifiers() & Qt::ControlModifier; }
bool option(const QMouseEvent *event) { return event->modifiers() & Qt::AltModifier; }

} // namespace

void CanvasBoardView::mousePressEvent(QMouseEvent *event)
{
    press(event, 1);
}

// Qt reports a double-click as press, release, double-click, release. The first click has
// therefore already gone through press() with a count of 1 and may have changed the selection.
void CanvasBoardView::mouseDoubleClickEvent(QMouseEvent *event)
{
    press(event, 2);
}

// Keeps the pointer in window coordinates. Board coordinates would shift under the pointer as the
// pan scrolls the board, and the pan would feed back on itself.
void CanvasBoardView::startPan(QMouseEvent *event)
{
    const CanvasScrollView *scroll = enclosingScrollView();
    setGesture(Panning{event->scenePosition(), scroll ? scroll->clipBounds().topLeft() : QPointF(0, 0)});
}

// Tests the targets in a fixed order, and the first one that takes the press returns: panning, a
// double-click off the cards, open marks and links, in-place editing, edge ends, resize corners,
// an armed connection, connector dots, card bodies, lines, then the rubber band. Moving a test
// changes which target wins where two overlap.
void CanvasBoardView::press(QMouseEvent *event, int clickCount)
{
    event->accept();
    const QPointF p = toView(event->position());
    m_lastMousePoint = p;
    if (!isActiveWindow()) {
        // A click that brings the window forward acts only when it does not land on a card.
        activateWindow();
        if (!acceptsFirstMouse(p))
            return;
    }
    // Returns before the focus change and every gesture below, so a right press leaves m_gesture
    // as it was.
    if (event->button() == Qt::RightButton)
        return;
    // Taking the keyboard ends an open in-place edit, committing it, before the press acts.
    setFocus(Qt::MouseFocusReason);
    // Any button other than left and right pans, whatever lies under the pointer.
    if (event->button() != Qt::LeftButton) {
        startPan(event);
        return;
    }
    // Tested before any hit test, so holding space pans even when the press lands on a card.
    if (m_spaceHeld) {
        startPan(event);
        ++m_panCount;
        return;
    }
    // A copy of the card, not a pointer into the document, so it stays usable after the calls
    // below change the board's state.
    const std::optional<CanvasDocument::Node> under = node(p);
    if (clickCount == 2 && !under) {
        if (const std::optional<CanvasDocument::Edge> line = edge(p)) {
            // Has to run before m_selectedEdge is set, because selectNothing() resets that field
            // too.
            selectNothing();
            m_selectedEdge = line->id();
            QWidget::update();
            beginEditingEdge(line->id());
            return;
        }
        // The hook may take the double-click over by returning true. Otherwise a new card is made
        // at the point.
        if (onEmptyDoubleClick && onEmptyDoubleClick(p))
            return;
        createCard(p);
        return;
    }
    // Skipped while a connection is armed, so that a click on a link or file card can choose it as
    // the target instead of opening it.
    if (under && !m_connectingFrom) {
        if (under->type() == CanvasDocument::NodeType::file && under->file()) {
            // Image files get no open mark here and open by double-click alone.
            const std::optional<QRectF> button = under->isImage() ? std::nullopt : openButton(*under);
            if ((button && button->adjusted(-openButtonSlop, -openButtonSlop, openButtonSlop, openButtonSlop).contains(p))
                || clickCount == 2) {
                if (onOpenFile)
                    onOpenFile(*under->file());
                return;
            }
        }
        if (under->type() == CanvasDocument::NodeType::link) {
            const std::optional<QRectF> button = openButton(*under);
            if ((button && button->adjusted(-openButtonSlop, -openButtonSlop, openButtonSlop, openButtonSlop).contains(p))
                || clickCount == 2) {
                openLink(under->url().value_or(QString()));
                return;
            }
        }
        // A command click that hits no link in the text falls through and acts as an ordinary
        // press.
        if (command(event) && clickCount == 1)
            if (const std::optional<CanvasCardMarkdown::Link> link = textCardLink(*under, p)) {
                open(*link);
                return;
            }
    }
    if (clickCount == 2 && under
        && (under->type() == CanvasDocument::NodeType::text || under->type() == CanvasDocument::NodeType::group)) {
        // Leaves the edited card as the only selected one.
        storeSelection({under->id()});
        beginEditing(under->id());
        return;
    }
    // The handles of one edge are tested, and a hovered edge takes precedence over the selected
    // one.
    const std::optional<QString> handleEdge = m_hoveredEdge ? m_hoveredEdge : m_selectedEdge;
    if (handleEdge)
        if (const CanvasDocument::Edge *line = findEdge(*handleEdge))
            if (const std::optional<CanvasDocument::Endpoint> end = endpointHandle(p, *line)) {
                // The id is copied out first, so the calls that follow do not depend on the
                // pointer into the document.
                const QString id = line->id();
                selectNothing();
                m_selectedEdge = id;
                setGesture(Reconnecting{id, *end, p});
                return;
            }
    // Corner handles exist for a single selected card. They are tested before card bodies because
    // a handle reaches outside its frame and may lie over a neighbour.
    if (m_selection.size() == 1)
        if (const CanvasDocument::Node *only = findNode(*m_selection.cbegin()))
            if (const std::optional<Corner> corner = handleCorner(p, *only)) {
                if (m_chrome)
                    m_chrome->setSelection(std::nullopt);
                // The press is only a candidate for a gesture so far. drag() sets this to true
                // once the pointer has moved past the threshold.
                m_gestureBegan = false;
                // The start frame and the press point stay fixed for the whole gesture, and drag()
                // works out each new frame from them, so rounding does not build up.
                setGesture(Resizing{only->id(), *corner, viewRect(*only), p});
                return;
            }
    // An armed connection is spent by the first press that gets this far. Without a target the
    // press goes on as an ordinary one.
    if (m_connectingFrom) {
        const QString source = *m_connectingFrom;
        m_connectingFrom.reset();
        // A press on the source card itself spends the armed connection and goes on to select or
        // move that card.
        if (under && under->id() != source) {
            connectArmed(source, under->id());
            return;
        }
        // A near miss still connects: landing() accepts a point up to the forgiveness distance
        // away from a card.
        if (!under) {
            if (const std::optional<CanvasConnectionTarget::Landing> target = landing(p, source)) {
                connectArmed(source, target->id);
                return;
            }
        }
    }
    // Comes before the card body test, so a press on a dot that overlaps its card draws a
    // connection and does not move the card.
    if (const std::optional<std::pair<QString, Side>> connector = nearestConnector(p)) {
        if (m_chrome)
            m_chrome->setSelection(std::nullopt);
        m_gestureBegan = false;
        setGesture(Connecting{connector->first, connector->second, p});
        return;
    }
    if (under) {
        const QString id = under->id();
        // Shift only notes the toggle for the release. A press on a card that is already selected
        // keeps the whole selection, so a drag can carry it. With A and B selected, pressing A and
        // dragging moves both, while pressing and releasing A leaves A alone selected. Any other
        // card is selected at once.
        if (shift(event)) {
            m_selectedEdge.reset();
            m_toggleOnMouseUp = id;
        } else if (m_selection.contains(id) && !m_selectedEdge) {
            if (m_selection.size() > 1)
                m_collapseToOnMouseUp = id;
        } else {
            m_selectedEdge.reset();
            storeSelection({id});
            QWidget::update();
            announceSelection();
        }
        if (m_chrome)
            m_chrome->setSelection(std::nullopt);
        m_gestureBegan = false;
        QList<QString> ids(m_selection.cbegin(), m_selection.cend());
        // A shift-pressed card that is not yet selected still travels with the drag, although the
        // selection itself has not changed.
        if (!m_selection.contains(id))
            ids.append(id);
        // The count is taken before the loop, so the contents appended for a group are not
        // expanded in their turn.
        for (qsizetype i = 0, count = ids.size(); i < count; ++i)
            if (const CanvasDocument::Node *card = findNode(ids[i]); card && card->type() == CanvasDocument::NodeType::group)
                ids.append(contents(ids[i]));
        // A card that is selected and also lies in a selected group is listed twice. With group G
        // holding A and both selected, the list G, A, A becomes G, A, in order of first
        // appearance.
        QList<QString> unique;
        QSet<QString> seen;
        QHash<QString, QRectF> start;
        for (const QString &each : std::as_const(ids)) {
            if (seen.contains(each))
                continue;
            seen.insert(each);
            unique.append(each);
            if (const CanvasDocument::Node *card = findNode(each))
                start.insert(each, viewRect(*card));
        }
        setGesture(Moving{unique, start, p});
        return;
    }
    // Reached only when no card took the press, so a card wins over a line that runs across it.
    if (const std::optional<CanvasDocument::Edge> line = edge(p)) {
        selectNothing();
        m_selectedEdge = line->id();
        QWidget::update();
        return;
    }
    // Shift keeps the current selection, which the additive rubber band then extends. Without it,
    // clearSelection() also commits an open edit and disarms a pending connection.
    if (!shift(event))
        clearSelection();
    m_gestureBegan = false;
    setGesture(Marquee{p, p, shift(event)});
}

// Finishes an armed connection. No sides are passed to addEdge, in contrast to a connection
// dragged from a dot.
void CanvasBoardView::connectArmed(const QString &source, const QString &target)
{
    // The edge is added to a copy, and apply() installs it only on success, so a refused edge
    // leaves the board and the undo history untouched.
    CanvasDocument next = m_document;
    if (const std::optional<QString> edgeId = next.addEdge(source, target)) {
        registerUndo([this, id = *edgeId] { deleteEdge(id); }, QStringLiteral("Connect Cards"));
        apply(next);
        if (onEdgeCreated)
            onEdgeCreated(*edgeId, source, target);
    }
    // The target becomes the selection even when addEdge added nothing.
    storeSelection({target});
    QWidget::update();
    showPopoverForSelection();
}

std::optional<QRectF> CanvasBoardView::openButton(const CanvasDocument::Node &node) const
{
    // Where the card draws its open mark: inside its content rectangle, not on the frame.
    const QRectF r = contentRect(node, viewRect(node));
    // Without a header height the mark is a 14 point square that ends 12 points from the right
    // edge.
    if (!m_look.cardHeaderHeight)
        return QRectF(r.right() - 26, r.top() + 11, 14, 14);
    // The mark is centred in the header. A height of 36 gives side 14 at right - 26 and top + 11,
    // the same place as the fixed case above. A height of 28 gives side 12 at right - 24 and top +
    // 8.
    const double h = *m_look.cardHeaderHeight;
    const double side = h >= 36 ? 14 : 12;
    return QRectF(r.right() - 12 - side, r.top() + (h - side) / 2, side, side);
}

// The same reach gathers the candidate cards and judges the drop, so the two steps agree on what
// is near. An empty result means that no card takes the connection.
std::optional<CanvasConnectionTarget::Landing> CanvasBoardView::landing(QPointF point, const QString &source) const
{
    const double reach = connectionForgiveness * scale();
    return CanvasConnectionTarget::drop(point, connectionCards(point, reach), source, reach);
}

// Decides whether the dropped end of an edge is fixed to a side or floats, which an empty result
// stands for. At a scale of 1, a drop 20 points from the dot on the floating side floats, a drop
// 10 points away is pinned, and so is a drop 20 points away on any other side.
std::optional<CanvasBoardView::Side> CanvasBoardView::pinnedSide(const CanvasConnectionTarget::Landing &landing,
                                                                  QPointF point, const QString &from) const
{
    if (m_look.pinsToRingedConnector)
        return landing.side;
    const CanvasDocument::Node *target = findNode(landing.id);
    const CanvasDocument::Node *source = findNode(from);
    if (!target || !source)
        return landing.side;
    // An end dropped away from the dot, on the side it would float to anyway, keeps floating.
    if (distance(landing.point, point) > sidePinning * scale()
        && landing.side == CanvasConnectionTarget::floatingSide(viewRect(*target), viewRect(*source)))
        return std::nullopt;
    return landing.side;
}

// A preference that was never set counts as on.
bool CanvasBoardView::snapEnabled() const
{
    const Preferences &preferences = m_preferences ? *m_preferences : Preferences::standard();
    return preferences.boolValue(QStringLiteral("TovelCanvasSnap")).value_or(true);
}

// The first call past the threshold turns the press into a gesture and settles what is dragged.
// From then on each call derives the transient state from the start values and the current
// pointer, and the document's frames wait for release().
void CanvasBoardView::drag(QMouseEvent *event)
{
    const QPointF p = toView(event->position());
    // Panning has no threshold and follows the pointer from the first movement.
    if (!m_gestureBegan && !std::holds_alternative<Panning>(m_gesture)) {
        std::optional<QPointF> start;
        if (const auto *moving = std::get_if<Moving>(&m_gesture))
            start = moving->from;
        else if (const auto *resizing = std::get_if<Resizing>(&m_gesture))
            start = resizing->from;
        else if (const auto *marquee = std::get_if<Marquee>(&m_gesture))
            start = marquee->from;
        else if (const auto *connecting = std::get_if<Connecting>(&m_gesture))
            start = connecting->to;
        else if (const auto *reconnecting = std::get_if<Reconnecting>(&m_gesture))
            start = reconnecting->to;
        // Checked only until the gesture begins. Moving back to the starting point afterwards
        // still counts as a drag.
        if (start && distance(p, *start) < dragThreshold() * scale())
            return;
        m_gestureBegan = true;
        // Both are click actions. Left set, they would collapse or toggle the selection on release
        // after a drag.
        m_collapseToOnMouseUp.reset();
        m_toggleOnMouseUp.reset();
        if (auto *moving = std::get_if<Moving>(&m_gesture)) {
            // Alt is read here once, as the drag begins. The copies then follow the pointer while
            // the originals stay; if no copies come back, the originals are moved.
            if (option(event)) {
                if (const std::optional<QHash<QString, QString>> copies = duplicateForDrag(moving->ids)) {
                    Moving copied{{}, {}, moving->from};
                    // The copies take over the start frames of their originals and the same press
                    // point, so the movement measured so far still fits. An id without a copy
                    // drops out of the drag.
                    for (const QString &id : std::as_const(moving->ids)) {
                        const auto copy = copies->constFind(id);
                        if (copy == copies->cend())
                            continue;
                        copied.ids.append(*copy);
                        if (const auto frame = moving->startFrames.constFind(id); frame != moving->startFrames.cend())
                            copied.startFrames.insert(*copy, *frame);
                    }
                    m_gesture = copied;
                }
            } else {
                raiseIfBuried(moving->ids);
            }
        }
    }
    if (const auto *moving = std::get_if<Moving>(&m_gesture)) {
        // A single file card carried past the edge of the visible board leaves as a file.
        if (moving->ids.size() == 1 && !option(event) && !visibleViewRect().contains(p)
            && dragOut(moving->ids.first(), p))
            return;
        QPointF delta = p - moving->from;
        // Shift keeps the axis with the larger movement, so (30, -12) becomes (30, 0). A tie goes
        // to the vertical. The choice is made anew on each move.
        if (shift(event))
            delta = std::abs(delta.x()) > std::abs(delta.y()) ? QPointF(delta.x(), 0) : QPointF(0, delta.y());
        QHash<QString, QRectF> frames;
        for (const QString &id : moving->ids)
            if (const auto start = moving->startFrames.constFind(id); start != moving->startFrames.cend())
                frames.insert(id, start->translated(delta));
        // Cleared first, so that no old guide stays on the board when snapping is off for this
        // move.
        m_activeGuides.clear();
        // Holding space during a drag suspends snapping.
        if (!frames.isEmpty() && !m_spaceHeld && snapEnabled()) {
            // The dragged cards snap as one rectangle, and the same offset goes to each of them,
            // which keeps their distances from one another.
            QRectF united;
            for (const QRectF &frame : std::as_const(frames))
                united = united.isNull() ? frame : united.united(frame);
            // Only cards that are not being dragged serve as snapping targets. Otherwise the
            // selection would align with its own old position.
            QList<QRectF> others;
            others.reserve(m_document.nodes().size());
            for (const CanvasDocument::Node &card : m_document.nodes())
                if (!frames.contains(card.id()))
                    others.append(viewRect(card));
            const CanvasSnapping::Result result = CanvasSnapping::snap(united, others, snappingThreshold * scale());
            if (!result.offset.isNull())
                for (QRectF &frame : frames)
                    frame.translate(result.offset);
            m_activeGuides = result.guides;
        }
        m_liveFrames = frames;
        QWidget::update();
    } else if (const auto *resizing = std::get_if<Resizing>(&m_gesture)) {
        // The dragged corner moves and the opposite one stays. Pulling the top left corner of a
        // 200 by 100 card by (10, 5) adds 10 to x and 5 to y and leaves 190 by 95.
        const QRectF s = resizing->startFrame;
        const double dx = p.x() - resizing->from.x();
        const double dy = p.y() - resizing->from.y();
        const bool left = resizing->corner == Corner::topLeft || resizing->corner == Corner::bottomLeft;
        const bool top = resizing->corner == Corner::topLeft || resizing->corner == Corner::topRight;
        double x = left ? s.x() + dx : s.x();
        double y = top ? s.y() + dy : s.y();
        double w = left ? s.width() - dx : s.width() + dx;
        double h = top ? s.height() - dy : s.height() + dy;
        // When the left edge is dragged, x is worked out again from the right edge so that the
        // right edge does not move. A card at x 100 with width 200, pulled 170 to the right, would
        // be 30 wide; it becomes 60 wide at x 240.
        if (w < CanvasBoardGeometry::minimumWidth) {
            w = CanvasBoardGeometry::minimumWidth;
            if (left)
                x = s.right() - w;
        }
        if (h < CanvasBoardGeometry::minimumHeight) {
            h = CanvasBoardGeometry::minimumHeight;
            if (top)
                y = s.bottom() - h;
        }
        QRectF rect(x, y, w, h);
        const CanvasDocument::Node *card = findNode(resizing->id);
        const bool image = card && card->isImage();
        // An image keeps its proportions unless Shift is held, and any other card keeps them only
        // while Shift is held.
        if (image != shift(event))
            rect = CanvasBoardGeometry::aspectLocked(rect, s, resizing->corner);
        m_liveFrames.insert(resizing->id, rect);
        QWidget::update();
    } else if (auto *connecting = std::get_if<Connecting>(&m_gesture)) {
        connecting->to = p;
        QWidget::update();
    } else if (auto *reconnecting = std::get_if<Reconnecting>(&m_gesture)) {
        reconnecting->to = p;
        QWidget::update();
    } else if (auto *marquee = std::get_if<Marquee>(&m_gesture)) {
        marquee->to = p;
        QWidget::update();
    } else if (const auto *panning = std::get_if<Panning>(&m_gesture)) {
        if (CanvasScrollView *scroll = enclosingScrollView()) {
            // Window coordinates grow downwards here, as the board's do.
            const QPointF d = event->scenePosition() - panning->fromWindow;
            // The floor keeps the division below away from zero.
            const double m = std::max(scroll->magnification(), 0.05);
            // Pointer movement is in window units and the clip origin in board units. At a
            // magnification of 2, a pointer moved 100 to the right shifts the origin 50 to the
            // left.
            scroll->setClipOrigin(panning->startVisibleOrigin - d / m);
            scroll->reflectScrolledClipView();
        }
    }
}

void CanvasBoardView::mouseReleaseEvent(QMouseEvent *event)
{
    release(event);
    event->accept();
}

void CanvasBoardView::release(QMouseEvent *event)
{
    const QPointF p = toView(event->position());
    // Both are copied because the members are cleared before the commit, which still needs their
    // values.
    const Gesture gesture = m_gesture;
    const QHash<QString, QRectF> live = m_liveFrames;
    // The commit installs a new document, which must be drawn without the gesture's feedback.
    m_gesture = std::monostate{};
    m_liveFrames.clear();
    m_activeGuides.clear();
    m_gestureBegan = false;
    if (const auto *moving = std::get_if<Moving>(&gesture)) {
        // Stays empty when the press never became a drag, so a plain click records no move.
        // Subtracting m_origin turns view coordinates back into document coordinates.
        FrameRecord frames;
        for (const QString &id : moving->ids)
            if (const auto frame = live.constFind(id); frame != live.cend())
                frames.insert(id, frame->translated(-m_origin));
        // The name depends on the number of frames moved, so one group dragged with a card inside
        // it reads as "Move Group".
        if (!frames.isEmpty())
            commitFrames(frames, frames.size() < 2 ? QStringLiteral("Move Card") : QStringLiteral("Move Group"));
    } else if (const auto *resizing = std::get_if<Resizing>(&gesture)) {
        if (const auto frame = live.constFind(resizing->id); frame != live.cend())
            commitFrames({{resizing->id, frame->translated(-m_origin)}}, QStringLiteral("Resize Card"));
    } else if (const auto *connecting = std::get_if<Connecting>(&gesture)) {
        if (const std::optional<CanvasConnectionTarget::Landing> target = landing(p, connecting->from)) {
            const std::optional<Side> toSide = pinnedSide(*target, p, connecting->from);
            CanvasDocument next = m_document;
            // The starting side is the dot that was pressed and is always passed on. The far side
            // may be empty and float.
            if (const std::optional<QString> edgeId =
                    next.addEdge(connecting->from, target->id, connecting->side, toSide)) {
                registerUndo([this, id = *edgeId] { deleteEdge(id); }, QStringLiteral("Connect Cards"));
                apply(next);
                if (onEdgeCreated)
                    onEdgeCreated(*edgeId, connecting->from, target->id);
            }
        } else if (!node(p)) {
            // A release away from every card offers the point to the hook first and otherwise
            // makes a new card already connected to the source. A release on a card that gave no
            // landing does nothing.
            if (!(onConnectToEmptySpace && onConnectToEmptySpace(connecting->from, connecting->side, p)))
                createConnectedCard(connecting->from, connecting->side, p);
        }
    } else if (const auto *marquee = std::get_if<Marquee>(&gesture)) {
        // Normalized because the band may have been drawn upwards or to the left.
        const QRectF r = QRectF(marquee->from, marquee->to).normalized();
        if (r.width() > marqueeMinimum || r.height() > marqueeMinimum) {
            QSet<QString> hits = marquee->additive ? m_selection : QSet<QString>();
            for (const CanvasDocument::Node &card : m_document.nodes()) {
                const QRectF rect = viewRect(card);
                // A group has to lie wholly inside the band, while another card only has to touch
                // it. A band drawn within a group can thus pick up its cards without the group.
                const bool hit = card.type() == CanvasDocument::NodeType::group ? r.contains(rect) : r.intersects(rect);
                if (hit)
                    hits.insert(card.id());
            }
            storeSelection(hits);
        }
    } else if (const auto *reconnecting = std::get_if<Reconnecting>(&gesture)) {
        if (const CanvasDocument::Edge *line = findEdge(reconnecting->edge)) {
            // The end that stays put plays the part of the source. Without a landing the edge
            // keeps its old ends.
            const QString fixed = reconnecting->end == CanvasDocument::Endpoint::to ? line->fromNode() : line->toNode();
            if (const std::optional<CanvasConnectionTarget::Landing> target = landing(p, fixed))
                commitReconnect(reconnecting->edge, reconnecting->end, target->id, pinnedSide(*target, p, fixed));
        }
    }
    // Still set only if no drag began after the press, since drag() clears it.
    if (m_collapseToOnMouseUp) {
        const QString id = *m_collapseToOnMouseUp;
        m_collapseToOnMouseUp.reset();
        if (m_selection != QSet<QString>{id})
            storeSelection({id});
    }
    if (m_toggleOnMouseUp) {
        const QString id = *m_toggleOnMouseUp;
        m_toggleOnMouseUp.reset();
        QSet<QString> next = m_selection;
        // remove() returns false when the id was not selected, and the toggle then adds it.
        if (!next.remove(id))
            next.insert(id);
        storeSelection(next);
    }
    QWidget::update();
    // Brings back the floating bar that the press hid.
    if (!m_selection.isEmpty())
        showPopoverForSelection();
}

// Unlike clearSelection(), it neither ends an edit nor disarms a connection, and it requests no
// repaint itself. A caller that wants an edge selected sets m_selectedEdge afterwards.
void CanvasBoardView::selectNothing()
{
    if (m_chrome)
        m_chrome->setSelection(std::nullopt);
    storeSelection({});
    m_selectedEdge.reset();
}

void CanvasBoardView::clearSelection()
{
    // Commits the open edit before the selection is dropped.
    endEditing(true);
    if (m_chrome)
        m_chrome->setSelection(std::nullopt);
    m_connectingFrom.reset();
    // The edit has been ended and the connection disarmed by now, so this skips only the selection
    // change and the repaint.
    if (m_selection.isEmpty() && !m_selectedEdge)
        return;
    storeSelection({});
    m_selectedEdge.reset();
    QWidget::update();
}

// Passing null brings back the default announcer, which announceSelection() falls back on.
void CanvasBoardView::setAnnouncer(std::shared_ptr<CanvasAnnouncer> announcer)
{
    m_announcer = std::move(announcer);
}

// Speaks only when exactly one card is selected. Both the Qt accessibility event and the spoken
// description are sent.
void CanvasBoardView::announceSelection()
{
    if (m_selection.size() != 1)
        return;
    const CanvasDocument::Node *card = findNode(*m_selection.cbegin());
    if (!card)
        return;
    QAccessibleEvent changed(this, QAccessible::SelectionWithin);
    QAccessible::updateAccessibility(&changed);
    const std::shared_ptr<CanvasAnnouncer> announcer = m_announcer ? m_announcer : CanvasAnnouncer::accessibility();
    announcer->announce(this, QStringLiteral("Selected. ") + CanvasBoardGeometry::accessibilityDescription(*card));
}
