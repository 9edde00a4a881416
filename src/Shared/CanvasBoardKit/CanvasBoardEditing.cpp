// The board's edit commands and the commits its gestures end in. Each edits a copy of the
// document, registers the inverse with the window's undo manager and installs the copy; an undo
// re-applies recorded values to the document current when it runs, so a board replaced from
// outside in between is edited, not swapped back.

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/UIComponents/UndoManager.h"

#include <QJsonObject>

namespace {

// A rectangle is recorded as no value and any other shape by its raw value. Undo therefore hands
// `updateNodeShape` a nullopt for a card that was a rectangle.
std::optional<QString> storedShape(const CanvasDocument::Node &node)
{
    const CanvasShape shape = CanvasShape::of(node);
    if (shape == CanvasShape::rectangle)
        return std::nullopt;
    return shape.rawValue();
}

} // namespace

UndoManager *CanvasBoardView::undoManager() const
{
    return UndoManager::of(this);
}

// Without a manager nothing is recorded, but the callers still go on to apply their edit. A
// nullopt name leaves the manager's action name untouched, as `restoreNode` and `restoreEdge`
// want.
void CanvasBoardView::registerUndo(std::function<void()> step, const std::optional<QString> &actionName)
{
    UndoManager *manager = undoManager();
    if (!manager)
        return;
    manager->registerUndo(this, std::move(step));
    if (actionName)
        manager->setActionName(*actionName);
}

// The callback runs only when the set differs, and after `m_selection` holds the new one. Most
// commands that create a card call this before `apply`, so for a moment the selection names an id
// that `m_document` does not hold yet.
void CanvasBoardView::storeSelection(const QSet<QString> &ids)
{
    if (ids == m_selection)
        return;
    m_selection = ids;
    if (onSelectionChange)
        onSelectionChange(m_selection);
}

// Recolours the whole selection as one undo step. Selected ids that no longer name a card are
// skipped.
void CanvasBoardView::commitColor(const std::optional<QString> &colour)
{
    CanvasDocument next = m_document;
    ColourRecord previous;
    bool changed = false;
    for (const QString &id : std::as_const(m_selection)) {
        const std::optional<CanvasDocument::Node> card = next.node(id);
        if (!card)
            continue;
        // Read before the update. A card without a colour is recorded too, as nullopt, so undo
        // takes its colour away again.
        previous.insert(id, card->color());
        changed |= next.updateNodeColor(id, colour);
    }
    // When every card already had the colour, no step is registered and the document is not
    // replaced.
    if (!changed)
        return;
    registerUndo([this, previous] { restoreColors(previous); }, QStringLiteral("Recolour"));
    apply(next);
    showPopoverForSelection();
}

// Undo and redo both run through here: each run records the colours it overwrites and registers
// itself with them. For a card changed from red to blue, undo records blue and puts back red, and
// redo then records red and puts back blue. The ids come from the record, so the selection may
// have changed in between.
void CanvasBoardView::restoreColors(const ColourRecord &colours)
{
    CanvasDocument next = m_document;
    ColourRecord previous;
    bool changed = false;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it) {
        const std::optional<CanvasDocument::Node> card = next.node(it.key());
        // A card deleted since the step was registered is skipped, and is also left out of the
        // record for the opposite step.
        if (!card)
            continue;
        previous.insert(it.key(), card->color());
        changed |= next.updateNodeColor(it.key(), it.value());
    }
    if (!changed)
        return;
    registerUndo([this, previous] { restoreColors(previous); }, QStringLiteral("Recolour"));
    apply(next);
    showPopoverForSelection();
}

// Sets the shape on every selected card, and enlarges those whose new shape calls for it. `shapes`
// gets an entry for each card found, `frames` only for the cards that grew.
void CanvasBoardView::commitShape(CanvasShape shape)
{
    CanvasDocument next = m_document;
    ColourRecord shapes;
    FrameRecord frames;
    bool changed = false;
    for (const QString &id : std::as_const(m_selection)) {
        const std::optional<CanvasDocument::Node> card = next.node(id);
        if (!card)
            continue;
        shapes.insert(id, storedShape(*card));
        changed |= next.updateNodeShape(id, shape.rawValue());
        // `card` was copied out before `updateNodeShape` ran, so its shape and frame here are
        // still the old ones.
        if (const std::optional<QRectF> grown = CanvasBoardGeometry::grownFrame(*card, CanvasShape::of(*card), shape)) {
            frames.insert(id, card->frame());
            next.updateNodeFrame(id, *grown);
        }
    }
    // A frame alone never makes a step: the shape is what the user changed.
    if (!changed)
        return;
    registerUndo([this, shapes, frames] { restoreShapes(shapes, frames); }, QStringLiteral("Change Shape"));
    apply(next);
    showPopoverForSelection();
}

// The counterpart of `commitShape` for undo and redo, registering itself with the values it
// replaces. Only a changed shape makes a step; with none changed, the recorded frames are dropped
// as well.
void CanvasBoardView::restoreShapes(const ColourRecord &shapes, const FrameRecord &frames)
{
    CanvasDocument next = m_document;
    ColourRecord previousShapes;
    FrameRecord previousFrames;
    bool changed = false;
    for (auto it = shapes.cbegin(); it != shapes.cend(); ++it) {
        const std::optional<CanvasDocument::Node> card = next.node(it.key());
        if (!card)
            continue;
        previousShapes.insert(it.key(), storedShape(*card));
        changed |= next.updateNodeShape(it.key(), it.value());
        // A card without a recorded frame keeps the one it has now, even if it was moved since.
        // The frame being replaced is recorded, so redo puts the grown frame back as it was
        // instead of working it out again.
        if (const auto frame = frames.constFind(it.key()); frame != frames.cend()) {
            previousFrames.insert(it.key(), card->frame());
            next.updateNodeFrame(it.key(), *frame);
        }
    }
    if (!changed)
        return;
    registerUndo([this, previousShapes, previousFrames] { restoreShapes(previousShapes, previousFrames); },
                 QStringLiteral("Change Shape"));
    apply(next);
    showPopoverForSelection();
}

// Removes a card together with its links, which travel in the `RemovedNode` that `restoreNode`
// gets back. This is also the undo step of the commands that add a card or a group, so undoing an
// addition registers the restore that redoes it.
void CanvasBoardView::deleteNode(const QString &id)
{
    CanvasDocument next = m_document;
    const std::optional<CanvasDocument::RemovedNode> removed = next.removeNode(id);
    if (!removed)
        return;
    // While a link's label is edited, the target's id names a link, so a match with the card's id
    // would mean nothing.
    if (m_editing && m_editing->kind != EditTarget::Kind::edgeLabel && m_editing->id == id)
        discardEditor();
    // The change is made on a copy because `storeSelection` compares with `m_selection`: removing
    // the id in place would make the two equal and `onSelectionChange` would not run.
    if (m_selection.contains(id)) {
        QSet<QString> rest = m_selection;
        rest.remove(id);
        storeSelection(rest);
        if (m_chrome)
            m_chrome->setSelection(std::nullopt);
    }
    registerUndo([this, record = *removed] { restoreNode(record); }, QStringLiteral("Delete Card"));
    apply(next);
}

// Each card is removed by its own `deleteNode`, and the undo group joins their steps into one. A
// single id skips the group and keeps the name "Delete Card".
void CanvasBoardView::deleteNodes(const QList<QString> &ids)
{
    if (ids.isEmpty())
        return;
    if (ids.size() == 1) {
        deleteNode(ids.first());
        return;
    }
    UndoManager *manager = undoManager();
    if (manager)
        manager->beginUndoGrouping();
    for (const QString &id : ids)
        deleteNode(id);
    if (manager) {
        // Set after the deletions, since each of them sets "Delete Card", and before the group is
        // closed.
        manager->setActionName(QStringLiteral("Delete Cards"));
        manager->endUndoGrouping();
    }
}

void CanvasBoardView::restoreNode(const CanvasDocument::RemovedNode &removed)
{
    const QString id = removed.raw.value(QLatin1StringView("id")).toString();
    // A board replaced from outside may hold the card again; a second copy of an id would make
    // both unreachable by id.
    if (id.isEmpty() || m_document.node(id))
        return;
    // Links whose id is on the board already are left out, so that restoring the card does not
    // bring in a second link with the same id.
    CanvasDocument::RemovedNode kept = removed;
    kept.edges.clear();
    QSet<QString> edgeIds;
    for (const CanvasDocument::Edge &edge : m_document.edges())
        edgeIds.insert(edge.id());
    for (const auto &edge : removed.edges)
        if (!edgeIds.contains(edge.first.value(QLatin1StringView("id")).toString()))
            kept.edges.append(edge);
    CanvasDocument next = m_document;
    next.restore(kept);
    // No name is passed; when this step runs, `deleteNode` sets its own.
    registerUndo([this, id] { deleteNode(id); }, std::nullopt);
    apply(next);
}

// The link's raw JSON and its index are both kept, so `restoreEdge` can put it back at its old
// place in the order of links.
void CanvasBoardView::deleteEdge(const QString &id)
{
    CanvasDocument next = m_document;
    const std::optional<QPair<QJsonObject, qsizetype>> taken = next.takeEdge(id);
    if (!taken)
        return;
    if (m_selectedEdge == id)
        m_selectedEdge.reset();
    registerUndo([this, raw = taken->first, index = taken->second] { restoreEdge(raw, index); },
                 QStringLiteral("Delete Edge"));
    apply(next);
}

// When `insertEdge` refuses the link, the board stays as it is and no step is registered.
// Otherwise the id it returns is the one the opposite step deletes.
void CanvasBoardView::restoreEdge(const QJsonObject &raw, qsizetype index)
{
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.insertEdge(raw, index);
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteEdge(id); }, std::nullopt);
    apply(next);
}

// Makes a group around the selected cards and opens its label for typing. With nothing selected it
// returns before `endEditing`, so an open editor is left alone.
void CanvasBoardView::createGroup()
{
    QList<QRectF> frames;
    for (const QString &id : std::as_const(m_selection))
        if (const std::optional<CanvasDocument::Node> card = m_document.node(id))
            frames.append(card->frame());
    if (frames.isEmpty())
        return;
    // Ending the edit comes before the copy: `next` replaces the whole document, so anything the
    // edit writes to `m_document` has to be in it already.
    endEditing(true);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addGroup(QStringLiteral("Group"), frames, 28);
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("Group Cards"));
    storeSelection({*id});
    apply(next);
    // Editing starts only after `apply`, once the installed document holds the group.
    beginEditing(*id);
    // The label is only a placeholder: typing replaces it.
    if (m_editor && m_editing && m_editing->id == *id)
        m_editor->setSelectedRange(TextRange(0, m_editor->string().size()));
}

// Moves the given cards to one end of the drawing order. The ids go in as a set, so their own
// order and repeats do not matter. Undo keeps the order of the whole board, not just of the moved
// cards.
void CanvasBoardView::reorder(const QList<QString> &ids, bool toFront, const QString &actionName)
{
    QList<QString> order;
    order.reserve(m_document.nodes().size());
    for (const CanvasDocument::Node &card : m_document.nodes())
        order.append(card.id());
    CanvasDocument next = m_document;
    if (!next.moveNodes(QSet<QString>(ids.cbegin(), ids.cend()), toFront))
        return;
    // Putting the old order back registers nothing: a reorder cannot be redone.
    registerUndo(
        [this, order] {
            CanvasDocument restored = m_document;
            if (restored.reorderNodes(order))
                apply(restored);
        },
        actionName);
    apply(next);
}

// Its own inverse: undo calls it again with the old colour, and that call registers the redo. A
// nullopt colour stands for a link without one.
void CanvasBoardView::commitEdgeColour(const std::optional<QString> &colour, const QString &edgeId)
{
    const CanvasDocument::Edge *edge = findEdge(edgeId);
    const std::optional<QString> previous = edge ? edge->color() : std::nullopt;
    CanvasDocument next = m_document;
    if (!next.updateEdgeColor(edgeId, colour))
        return;
    registerUndo([this, previous, edgeId] { commitEdgeColour(previous, edgeId); }, QStringLiteral("Colour Edge"));
    apply(next);
}

// Both old ends are copied out as values, so the undo step does not depend on the `edge` pointer
// after `apply` has replaced the document. Undo calls this same method with them.
void CanvasBoardView::commitEdgeEnds(CanvasDocument::EndShape from, CanvasDocument::EndShape to, const QString &edgeId)
{
    const CanvasDocument::Edge *edge = findEdge(edgeId);
    if (!edge)
        return;
    const CanvasDocument::EndShape oldFrom = edge->fromEnd();
    const CanvasDocument::EndShape oldTo = edge->toEnd();
    CanvasDocument next = m_document;
    if (!next.updateEdgeEnds(edgeId, from, to))
        return;
    registerUndo([this, oldFrom, oldTo, edgeId] { commitEdgeEnds(oldFrom, oldTo, edgeId); },
                 QStringLiteral("Edge Direction"));
    apply(next);
}

// In view coordinates; callers subtract `m_origin` to get to the document's. Without a scroll view
// it is the middle of the whole board: a frame size of 800 by 600 gives (400, 300).
QPointF CanvasBoardView::centreOfViewport() const
{
    if (const CanvasScrollView *scroll = enclosingScrollView())
        return scroll->clipBounds().center();
    return QRectF(QPointF(0, 0), m_frameSize).center();
}

void CanvasBoardView::addNote(const QString &path)
{
    // The frame is centred in view coordinates but stored in the document's. With an origin of
    // (100, 50), a view frame at (300, 200) is stored at (200, 150).
    const QRectF frame = centredFrame(centreOfViewport()).translated(-m_origin);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addFileNode(path, frame);
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("Add Note to Canvas"));
    storeSelection({*id});
    apply(next);
}

// Takes the same steps as `addNote`, but with the height of a link card.
void CanvasBoardView::addLink(const QString &url)
{
    const QRectF frame = centredFrame(centreOfViewport(), linkCardHeight()).translated(-m_origin);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addLinkNode(url, frame);
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("Add Link Card"));
    storeSelection({*id});
    apply(next);
}

// MARK: - Gesture commits

void CanvasBoardView::createCard(QPointF point)
{
    // Done before the document is copied, for the same reason as in `createGroup`.
    endEditing(true);
    const QRectF frame = centredFrame(point).translated(-m_origin);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addTextNode(QString(), frame);
    if (!id)
        return;
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("New Card"));
    storeSelection({*id});
    apply(next);
    beginEditing(*id);
}

// Adds an empty card and a link to it in one step. The link meets the new card on the side facing
// the drag: pulled from a card's right side, it arrives at the new one's left.
void CanvasBoardView::createConnectedCard(const QString &from, Side side, QPointF point)
{
    endEditing(true);
    const QRectF frame = centredFrame(point).translated(-m_origin);
    CanvasDocument next = m_document;
    const std::optional<QString> id = next.addTextNode(QString(), frame);
    // Both additions are made on the copy. If the link is refused, the copy is dropped and the new
    // card with it, so no unconnected card is left behind.
    if (!id || !next.addEdge(from, *id, side, CanvasDocument::opposite(side)))
        return;
    // Deleting the card takes its edge with it.
    registerUndo([this, id = *id] { deleteNode(id); }, QStringLiteral("New Connected Card"));
    storeSelection({*id});
    apply(next);
    beginEditing(*id);
}

// Moves or resizes cards, and is its own inverse: a card taken from x 10 to 50 is recorded at 10,
// and undo calls this again with that frame. The action name is passed along, so undo and redo
// carry the same one.
void CanvasBoardView::commitFrames(const FrameRecord &frames, const QString &actionName)
{
    CanvasDocument next = m_document;
    FrameRecord previous;
    bool changed = false;
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        const std::optional<CanvasDocument::Node> card = next.node(it.key());
        if (!card)
            continue;
        previous.insert(it.key(), card->frame());
        changed |= next.updateNodeFrame(it.key(), it.value());
    }
    if (!changed)
        return;
    registerUndo([this, previous, actionName] { commitFrames(previous, actionName); }, actionName);
    apply(next);
}

// Moves one end of a link and leaves the other alone. Undo calls it again with the same end and
// the card and side it had: when the `to` end of A to B is moved to C, the step holds B. A nullopt
// side is kept as such.
void CanvasBoardView::commitReconnect(const QString &edgeId, CanvasDocument::Endpoint end, const QString &to,
                                      std::optional<Side> side)
{
    const CanvasDocument::Edge *edge = findEdge(edgeId);
    if (!edge)
        return;
    const bool movingTo = end == CanvasDocument::Endpoint::to;
    const QString oldCard = movingTo ? edge->toNode() : edge->fromNode();
    const std::optional<Side> oldSide = movingTo ? edge->toSide() : edge->fromSide();
    CanvasDocument next = m_document;
    if (!next.updateEdge(edgeId, end, to, side))
        return;
    registerUndo([this, edgeId, end, oldCard, oldSide] { commitReconnect(edgeId, end, oldCard, oldSide); },
                 QStringLiteral("Reconnect Edge"));
    apply(next);
}

// Copies the cards and returns each original's id with its copy's, or nullopt when nothing was
// copied. Originals are read from `m_document` while copies go into `next`, and an id listed twice
// is copied once.
std::optional<QHash<QString, QString>> CanvasBoardView::duplicateForDrag(const QList<QString> &ids)
{
    CanvasDocument next = m_document;
    QHash<QString, QString> copies;
    QList<QString> originals;
    QList<QString> made;
    for (const QString &id : ids) {
        const std::optional<CanvasDocument::Node> card = m_document.node(id);
        if (!card || copies.contains(id))
            continue;
        // Copying the raw JSON carries over every stored field; only the id is replaced.
        QJsonObject raw = card->raw();
        raw.insert(QLatin1StringView("id"), CanvasDocument::newID());
        if (const std::optional<QString> copy = next.insertNode(raw)) {
            copies.insert(id, *copy);
            originals.append(id);
            made.append(*copy);
        }
    }
    if (copies.isEmpty())
        return std::nullopt;
    // A link is copied only when both its cards were. Duplicating A and B, with links A to B and B
    // to C, copies the first link and not the second.
    for (const CanvasDocument::Edge &edge : m_document.edges()) {
        const auto from = copies.constFind(edge.fromNode());
        const auto to = copies.constFind(edge.toNode());
        if (from == copies.cend() || to == copies.cend())
            continue;
        QJsonObject raw = edge.raw();
        raw.insert(QLatin1StringView("id"), CanvasDocument::newID());
        raw.insert(QLatin1StringView("fromNode"), *from);
        raw.insert(QLatin1StringView("toNode"), *to);
        next.insertEdge(raw);
    }
    // Undo removes the copies and selects the originals again. It registers no opposite step, so a
    // duplicate cannot be redone.
    registerUndo(
        [this, made, originals] {
            CanvasDocument restored = m_document;
            for (const QString &copy : made)
                restored.removeNode(copy);
            apply(restored);
            setSelection(QSet<QString>(originals.cbegin(), originals.cend()));
            QWidget::update();
        },
        QStringLiteral("Duplicate"));
    apply(next);
    storeSelection(QSet<QString>(made.cbegin(), made.cend()));
    return copies;
}

// Brings the cards to the front when another card overlaps one of them from above. Later nodes are
// drawn over earlier ones, so only those after a card are tested. Groups and the other moving
// cards do not count, nor do frames that merely touch.
void CanvasBoardView::raiseIfBuried(const QList<QString> &ids)
{
    const QSet<QString> moving(ids.cbegin(), ids.cend());
    const QList<CanvasDocument::Node> &nodes = m_document.nodes();
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!moving.contains(nodes[i].id()))
            continue;
        const QRectF rect = viewRect(nodes[i]);
        for (qsizetype j = i + 1; j < nodes.size(); ++j) {
            const CanvasDocument::Node &above = nodes[j];
            if (moving.contains(above.id()) || above.type() == CanvasDocument::NodeType::group)
                continue;
            if (viewRect(above).intersects(rect)) {
                // One overlap is enough, as `reorder` raises all the ids at once. The return is
                // needed: `reorder` replaces the document that `nodes` refers to.
                reorder(ids, true, QStringLiteral("Bring Forward"));
                return;
            }
        }
    }
}

// The cards lying wholly inside the group, in document order and including nested groups. Touching
// the border from inside still counts: in a group spanning x 0 to 400, a card from 300 to 400 is
// in and one from 350 to 450 is not.
QList<QString> CanvasBoardView::contents(const QString &groupId) const
{
    const CanvasDocument::Node *group = findNode(groupId);
    if (!group)
        return {};
    const QRectF frame = viewRect(*group);
    QList<QString> inside;
    for (const CanvasDocument::Node &card : m_document.nodes())
        if (card.id() != groupId && frame.contains(viewRect(card)))
            inside.append(card.id());
    return inside;
}
