/*
 * Moves cards between the board and a pasteboard. Copy and cut share one write step, and cut
 * deletes only what that step reports as written. Paste prefers the board's own card format and
 * otherwise treats the contents like a drop. Changes to the document are made so that a cut or a
 * card paste can be undone as one step.
 */
#include "Shared/CanvasBoardKit/CanvasBoardView.h"

#include "Shared/CanvasBoardKit/CanvasClipboard.h"
#include "Shared/CanvasBoardKit/CanvasDropCleanup.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Shared/UIComponents/UndoManager.h"
#include "TovelText/Pasteboard.h"

#include <QDir>

Pasteboard &CanvasBoardView::pasteboard() const
{
    return m_pasteboard ? *m_pasteboard : Pasteboard::general();
}

QList<QString> CanvasBoardView::cardsForClipboard() const
{
    // Additions go into a copy, so the loop over the selection is not disturbed, and the set keeps
    // a card from counting twice. With group g holding a and b, and g and a selected, the result
    // is g, a and b.
    QSet<QString> chosen = m_selection;
    for (const QString &id : m_selection)
        if (const CanvasDocument::Node *card = findNode(id); card && card->type() == CanvasDocument::NodeType::group)
            for (const QString &inside : contents(id))
                chosen.insert(inside);
    // Walking the document gives the ids its order, which the unordered set cannot provide.
    QList<QString> ids;
    for (const CanvasDocument::Node &card : m_document.nodes())
        if (chosen.contains(card.id()))
            ids.append(card.id());
    return ids;
}

bool CanvasBoardView::validateCommand(const QString &command) const
{
    if (command == u"copy:" || command == u"cut:")
        return !m_selection.isEmpty();
    return true;
}

void CanvasBoardView::copy()
{
    copy(pasteboard());
}

std::optional<QList<QString>> CanvasBoardView::writeCards(Pasteboard &target)
{
    const QList<QString> ids = cardsForClipboard();
    const std::optional<CanvasClipboard> clipboard =
        CanvasClipboard::make(m_document, QSet<QString>(ids.cbegin(), ids.cend()));
    // The empty result tells cut that nothing reached the pasteboard, so it must leave the cards
    // in place.
    if (!clipboard) {
        beep();
        return std::nullopt;
    }
    clipboard->write(target);
    return ids;
}

void CanvasBoardView::copy(Pasteboard &target)
{
    writeCards(target);
}

void CanvasBoardView::cut()
{
    cut(pasteboard());
}

void CanvasBoardView::cut(Pasteboard &target)
{
    const std::optional<QList<QString>> written = writeCards(target);
    if (!written)
        return;
    const QList<QString> &ids = *written;
    endEditing(true);
    UndoManager *manager = undoManager();
    // The group wraps the deletion and its name into one undo step. There may be no manager, in
    // which case the cards are still deleted.
    if (manager)
        manager->beginUndoGrouping();
    deleteNodes(ids);
    if (manager) {
        manager->setActionName(ids.size() == 1 ? QStringLiteral("Cut Card") : QStringLiteral("Cut Cards"));
        manager->endUndoGrouping();
    }
}

void CanvasBoardView::paste()
{
    paste(pasteboard());
}

void CanvasBoardView::paste(const Pasteboard &source)
{
    if (const std::optional<CanvasClipboard> clipboard = CanvasClipboard::read(source)) {
        pasteCards(*clipboard);
        return;
    }
    const DropRead read = source.mimeData() ? dropItems(*source.mimeData()) : DropRead{};
    const bool placed = place(read.items, visibleViewRect().center(), true);
    // Temporaries are removed only after placing, since the items may still refer to them, and
    // this happens whether or not placing succeeded.
    removeDropTemporaries(read.temporary);
    if (!placed)
        beep();
}

QRectF CanvasBoardView::visibleViewRect() const
{
    if (const CanvasScrollView *scroll = enclosingScrollView())
        return scroll->clipBounds();
    return QRectF(QPointF(0, 0), m_frameSize);
}

void CanvasBoardView::pasteCards(const CanvasClipboard &clipboard)
{
    endEditing(true);
    // Subtracting the origin turns view coordinates into the document coordinates that card frames
    // use: a view centre of (500, 400) with origin (100, 50) becomes (400, 350).
    const QPointF centre = visibleViewRect().center() - m_origin;
    QList<QRectF> avoiding;
    avoiding.reserve(m_document.nodes().size());
    for (const CanvasDocument::Node &card : m_document.nodes())
        avoiding.append(card.frame());
    const CanvasClipboard::Pasted pasted = clipboard.instantiated(centre, avoiding);
    if (pasted.nodes.isEmpty())
        return;
    // Built on a copy, so the board's document stays untouched until apply(). Only ids that
    // insertNode() returns are collected for selection and undo.
    CanvasDocument next = m_document;
    QList<QString> added;
    for (const QJsonObject &node : pasted.nodes)
        if (const std::optional<QString> id = next.insertNode(node))
            added.append(*id);
    for (const QJsonObject &edge : pasted.edges)
        next.insertEdge(edge);
    // Leaving here keeps a paste that added nothing from creating an undo step or clearing the
    // selection.
    if (added.isEmpty())
        return;
    registerUndo([this, added] { deleteNodes(added); },
                 added.size() == 1 ? QStringLiteral("Paste Card") : QStringLiteral("Paste %1 Cards").arg(added.size()));
    storeSelection(QSet<QString>(added.cbegin(), added.cend()));
    apply(next);
    setFocus(Qt::OtherFocusReason);
}
