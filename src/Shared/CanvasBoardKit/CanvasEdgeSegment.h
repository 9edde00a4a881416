#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

// A straight link between two cards in the board view's coordinates: how it is derived from the
// two cards' rectangles, which other cards it runs across, its arrowhead, and where its label pill
// goes. All numbers are board units and scale with the zoom.
struct CanvasEdgeSegment {
    QPointF start;
    QPointF end;

    CanvasEdgeSegment() = default;
    CanvasEdgeSegment(QPointF start, QPointF end) : start(start), end(end) {}

    QPointF midpoint() const { return start + 0.5 * (end - start); }
    double length() const;
    // (1, 0) for a segment of length 0.001 or less.
    QPointF direction() const;
    // Not clamped to the segment.
    QPointF point(double t) const { return start + t * (end - start); }
    double distance(QPointF to) const;

    // The part of the line between the rectangles' centres that lies outside both rectangles,
    // pulled back by `gap` (negative or not a number: 0) at each end. Nothing when the centres
    // coincide or less than half a unit remains. Cards of every shape clip at their rectangle.
    static std::optional<CanvasEdgeSegment> between(const QRectF &a, const QRectF &b, double gap);

    // The rectangles, in list order, that contain one of the segment's evenly spaced sample points
    // (both ends included; nine at least, about one every 6 units on long segments). A card grazed
    // between two samples is missed.
    QList<QRectF> crossing(const QList<QRectF> &rects) const;

    // Tip (the end) first, then the two base corners; `size` long and wide.
    std::array<QPointF, 3> arrowhead(double size) const;

    // One link's label to place, keyed by the edge's id.
    struct LabelRequest;

    // A pill of `size` on the segment: the middle when it is clear of the cards and labels
    // (grown by the clearance), else the first clear place every 2 units towards either end, else
    // the least-overlapping one, overlapping labels counting before overlapping cards.
    QRectF labelPill(const QSizeF &size, const QList<QRectF> &avoiding, const QList<QRectF> &labels,
                     double clearance) const;

    // The pills of many links, shortest link first; each avoids the cards near it, the `taken`
    // rectangles and the pills already placed. A later request with an id already placed wins.
    static QHash<QString, QRectF> placeLabels(const QList<LabelRequest> &requests, const QList<QRectF> &cards,
                                              const QList<QRectF> &taken, double clearance);
    // The same result, finding the cards near each link through a grid instead of scanning all of
    // them; for boards with many cards.
    static QHash<QString, QRectF> placeLabelsIndexed(const QList<LabelRequest> &requests, const QList<QRectF> &cards,
                                                     const QList<QRectF> &taken, double clearance);

    friend bool operator==(const CanvasEdgeSegment &, const CanvasEdgeSegment &) = default;
};

struct CanvasEdgeSegment::LabelRequest {
    QString id;
    CanvasEdgeSegment segment;
    QSizeF size;
};

namespace CanvasRectMath {
// Whether the two share more than a border. A rectangle of no width or height still meets what it
// lies across, as a segment's bounding box must.
inline bool meets(const QRectF &a, const QRectF &b)
{
    return a.left() < b.right() && b.left() < a.right() && a.top() < b.bottom() && b.top() < a.bottom();
}
// Right and bottom borders are outside.
inline bool contains(const QRectF &r, QPointF p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}
double sharedArea(const QRectF &a, const QRectF &b);
// Sum, in list order, of the areas `rect` shares with each of `with`.
double overlap(const QRectF &rect, const QList<QRectF> &with);
} // namespace CanvasRectMath
