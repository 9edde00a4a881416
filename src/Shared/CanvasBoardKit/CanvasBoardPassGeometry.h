#pragma once

#include "Shared/CanvasBoardKit/CanvasBoardView.h"

// What the drawing pass reads of the board's geometry: every node's frame, each edge's two cards,
// label and straight segment, the cards each straight link runs across and where the labels above
// the cards go. It is built on first need and kept for as long as the board holds the very same
// node and edge lists (the lists are shared with the document, so any edit makes new ones), the
// same live frames, origin and look; a pass after a hover, selection or scroll change therefore
// reads no node out of its JSON and places no label. Nothing in it depends on the magnification,
// the appearance or the dirty rectangle.
struct CanvasBoardView::PassGeometry {
    struct EdgeGeometry {
        // Indices of the first node of each end's id; -1 when there is none.
        qsizetype from = -1;
        qsizetype to = -1;
        std::optional<QString> label;
        // The union of the two cards grown by 80: where the edge can be seen.
        QRectF reach;
        // The straight link between the two cards, with the look's end gap.
        std::optional<CanvasEdgeSegment> segment;
        // The cards other than its own two that the straight link runs across, found on first need.
        std::optional<QList<QRectF>> crossed;
        // Where its label's pill lies when labels are not placed above the cards, once drawn.
        std::optional<QRectF> labelPill;
        bool hasEnds() const { return from >= 0 && to >= 0; }
    };
    struct PlacedLabel {
        qsizetype edge = 0;
        QPointF centre;
        QRectF pill;
    };

    // What the geometry was made from.
    QList<CanvasDocument::Node> nodes;
    QList<CanvasDocument::Edge> edges;
    QHash<QString, QRectF> liveFrames;
    QPointF origin;
    CanvasBoardLook look;

    // Per node, in document order.
    QList<QRectF> frames;
    QList<bool> isGroup;
    // The frames of the nodes that are not groups, in document order (`cardRects()`).
    QList<QRectF> cards;
    // Per edge, in document order.
    QList<EdgeGeometry> edgeGeometry;
    // The labels above the cards in drawing order, placed on first need.
    std::optional<QList<PlacedLabel>> labelsAbove;

    bool madeFrom(const QList<CanvasDocument::Node> &n, const QList<CanvasDocument::Edge> &e,
                  const QHash<QString, QRectF> &live, QPointF o, const CanvasBoardLook &l) const
    {
        // A list shared with this one cannot have changed in place: the same data is the same list.
        if (n.size() != nodes.size() || n.constData() != nodes.constData() || e.size() != edges.size()
            || e.constData() != edges.constData())
            return false;
        // Exact comparisons: Qt's own compare points and rectangles fuzzily.
        const auto same = [](const QRectF &a, const QRectF &b) {
            return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
        };
        if (!(o.x() == origin.x() && o.y() == origin.y()) || live.size() != liveFrames.size())
            return false;
        for (auto it = live.constBegin(); it != live.constEnd(); ++it) {
            const auto kept = liveFrames.constFind(it.key());
            if (kept == liveFrames.constEnd() || !same(*kept, *it))
                return false;
        }
        return l == look;
    }
};
