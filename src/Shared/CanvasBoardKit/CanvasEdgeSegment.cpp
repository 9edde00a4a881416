/*
 * Geometry of straight links between rectangles: clipping a link to its two cards, finding the
 * rectangles it crosses, shaping its arrowhead and placing label pills. Both batch placers take
 * requests shortest link first and feed each finished pill back as an obstacle for the next, so
 * the processing order shapes the result. They differ in how they gather nearby rectangles, by
 * scanning or through CardGrid, but both end in placePill. Overlap sums are added in list order on
 * both paths so that their floating-point results, and hence their choices, agree.
 */
#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace CanvasRectMath {

double sharedArea(const QRectF &a, const QRectF &b)
{
    const double width = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double height = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Both extents must be positive. Without that test, rectangles apart on both axes would
    // multiply two negative extents into a positive area.
    return width > 0 && height > 0 ? width * height : 0;
}

double overlap(const QRectF &rect, const QList<QRectF> &with)
{
    double sum = 0;
    for (const QRectF &other : with)
        sum += sharedArea(rect, other);
    return sum;
}

} // namespace CanvasRectMath

using CanvasRectMath::overlap;

namespace {

QRectF centred(QPointF centre, const QSizeF &size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

QRectF grown(const QRectF &rect, double by)
{
    return rect.adjusted(-by, -by, by, by);
}

QRectF boundingBox(const CanvasEdgeSegment &segment)
{
    return QRectF(std::min(segment.start.x(), segment.end.x()), std::min(segment.start.y(), segment.end.y()),
                  std::abs(segment.end.x() - segment.start.x()), std::abs(segment.end.y() - segment.start.y()));
}

// How far along (dx, dy) a ray from the rectangle's centre travels before it leaves, as a fraction
// of that vector. The nearer of the vertical and horizontal borders wins: a 100 by 40 rectangle
// with (200, 40) gives min(50/200, 20/40) = 0.25. An axis with almost no movement is skipped to
// avoid dividing by nearly zero.
double exitParameter(const QRectF &rect, double dx, double dy)
{
    double t = std::numeric_limits<double>::max();
    if (std::abs(dx) > 0.0001)
        t = std::min(t, (rect.width() / 2) / std::abs(dx));
    if (std::abs(dy) > 0.0001)
        t = std::min(t, (rect.height() / 2) / std::abs(dy));
    return t;
}

using Overlap = std::function<double(const QRectF &)>;

// The placement on a straight link, with the two overlap measures handed in so that the plain and
// the indexed search share every decision.
QRectF placePill(const CanvasEdgeSegment &segment, const QSizeF &size, double clearance, const Overlap &cards,
                 const Overlap &labels)
{
    // The same clamp as in the curved placement: a negative clearance must not shrink the pill and
    // hide a real overlap.
    const double c = std::max(clearance, 0.0);
    const QRectF middle = centred(segment.midpoint(), size);
    if (cards(grown(middle, c)) == 0 && labels(grown(middle, c)) == 0)
        return middle;
    // The floor keeps the divisions by length below finite for a link whose ends coincide.
    const double length = std::max(segment.length(), 0.001);
    // Every 2 units out to both ends; a link longer than any board (a damaged file) stops after a
    // million places each way rather than hanging the drawing.
    const double steps = length / 4;
    // Each k moves 2 units to both sides, so length / 4 steps reach the ends: length 100 gives 25
    // steps, the last at t = 0 and t = 1. A link shorter than 4 units, or one of non-finite
    // length, gets no steps and keeps the middle.
    const long long n = std::isfinite(steps) ? (long long)std::min(steps, 1e6) : 0;

    struct Scores {
        double a, b, c, d;
    };
    const auto scores = [&](const QRectF &pill) {
        // In order of weight: labels under the bare pill, cards under the bare pill, then cards
        // and labels under the pill grown by the clearance. Actual covering therefore counts
        // before mere crowding.
        return Scores{labels(pill), cards(pill), cards(grown(pill, c)), labels(grown(pill, c))};
    };
    QRectF best = middle;
    Scores bestScores = scores(middle);
    if (n <= 0)
        return best;
    for (long long k = 1; k <= n; ++k) {
        // The place towards the start is tried first, so it wins when both sides are equally good.
        for (const double t : {0.5 - 2.0 * double(k) / length, 0.5 + 2.0 * double(k) / length}) {
            const QRectF pill = centred(segment.point(t), size);
            const Scores s = scores(pill);
            // Clear including the clearance. As k grows outwards, the first such place is also the
            // nearest to the middle.
            if (s.c == 0 && s.d == 0)
                return pill;
            bool wins;
            // Scores are compared one after another, and a difference of up to 0.5 counts as a tie
            // that passes the choice on to the next score. The last score must improve by more
            // than 0.5, so a near tie leaves the earlier, more central pill in place.
            if (std::abs(s.a - bestScores.a) > 0.5)
                wins = s.a < bestScores.a;
            else if (std::abs(s.b - bestScores.b) > 0.5)
                wins = s.b < bestScores.b;
            else if (std::abs(s.c - bestScores.c) > 0.5)
                wins = s.c < bestScores.c;
            else
                wins = s.d < bestScores.d - 0.5;
            if (wins) {
                best = pill;
                bestScores = s;
            }
        }
    }
    return best;
}

// Indices of the requests by ascending link length. Short links have the fewest places to choose
// from, so they pick before long ones. Lengths are computed once up front, and the stable sort
// keeps requests of equal length in their given order.
QList<qsizetype> shortestFirst(const QList<CanvasEdgeSegment::LabelRequest> &requests)
{
    QList<qsizetype> order(requests.size());
    QList<double> lengths(requests.size());
    for (qsizetype i = 0; i < requests.size(); ++i) {
        order[i] = i;
        lengths[i] = requests[i].segment.length();
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return lengths[a] < lengths[b]; });
    return order;
}

// The link's box grown by the pill's larger side and twice the clearance. A negative clearance
// may shrink it past nothing: then no region, and nothing is near.
std::optional<QRectF> searchRegion(const CanvasEdgeSegment::LabelRequest &request, double clearance)
{
    // A pill centred on the link reaches at most half its larger side plus the clearance beyond
    // the link's box, so for a clearance of 0 or more this margin covers every rectangle it could
    // touch.
    const double margin = std::max(request.size.width(), request.size.height()) + 2 * clearance;
    const QRectF region = grown(boundingBox(request.segment), margin);
    // Written as negated comparisons so that a size that is not a number also yields no region.
    if (!(region.width() >= 0) || !(region.height() >= 0))
        return std::nullopt;
    return region;
}

// Keeps the list order, which the overlap sums of both placers depend on.
QList<QRectF> meeting(const QList<QRectF> &rects, const std::optional<QRectF> &region)
{
    QList<QRectF> result;
    if (!region)
        return result;
    for (const QRectF &rect : rects)
        if (CanvasRectMath::meets(rect, *region))
            result.append(rect);
    return result;
}

// Cards bucketed by square cells, so that a query visits only the cards of the cells it covers.
class CardGrid {
public:
    explicit CardGrid(const QList<QRectF> &cards) : m_cards(cards)
    {
        if (cards.isEmpty())
            return;
        // The bounds use normalized rectangles because span normalizes too; a card of negative
        // width would otherwise fall outside them.
        QRectF bounds = cards.first();
        double area = 0;
        for (const QRectF &card : cards) {
            bounds = bounds.united(card.normalized());
            area += std::abs(card.width() * card.height());
        }
        // Cells about the size of an average card keep both the cell lists and the cells a query
        // touches short.
        m_cell = std::max(std::sqrt(area / double(cards.size())) * 2, 16.0);
        m_origin = bounds.topLeft();
        // The extra column and row give a card whose edge lies exactly on the far border its own
        // cell. Bounds 100 wide with cells of 40 make ceil(2.5) + 1 = 4 columns.
        const double columns = std::ceil(bounds.width() / m_cell) + 1;
        const double rows = std::ceil(bounds.height() / m_cell) + 1;
        // Negated so that a cell count that is not a number also ends here. m_columns is still 0
        // at this point, which is what tells query to scan.
        if (!(columns * rows <= 4e6) || !std::isfinite(m_origin.x()) || !std::isfinite(m_origin.y()))
            return; // too spread out for a grid: every query scans everything
        m_columns = std::max(1, int(columns));
        m_rows = std::max(1, int(rows));
        m_buckets.resize(qsizetype(m_columns) * m_rows);
        for (qsizetype i = 0; i < cards.size(); ++i) {
            const QRectF card = cards[i];
            // A card with a non-finite edge cannot be assigned to cells, so its index goes to a
            // list that is checked separately.
            if (!std::isfinite(card.left()) || !std::isfinite(card.right()) || !std::isfinite(card.top())
                || !std::isfinite(card.bottom())) {
                m_everywhere.append(i);
                continue;
            }
            const auto [x0, x1, y0, y1] = span(card);
            // The card is entered in each cell it spans. As i ascends, every bucket stays
            // ascending and holds an index at most once.
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x)
                    m_buckets[qsizetype(y) * m_columns + x].append(i);
        }
    }

    // The indices of the cards that meet `rect`, ascending.
    void query(const QRectF &rect, QList<qsizetype> &out) const
    {
        // The caller's list is reused between queries, so earlier hits must go first.
        out.clear();
        const bool finite = std::isfinite(rect.left()) && std::isfinite(rect.right()) && std::isfinite(rect.top())
                            && std::isfinite(rect.bottom());
        // span needs at least one column and finite edges, so without a grid or with such a
        // rectangle each card is tested instead. The loop runs in index order and the result needs
        // no sorting.
        if (m_columns == 0 || !finite) {
            for (qsizetype i = 0; i < m_cards.size(); ++i)
                if (CanvasRectMath::meets(m_cards[i], rect))
                    out.append(i);
            return;
        }
        const auto [x0, x1, y0, y1] = span(rect);
        if (x0 == x1 && y0 == y1 && m_everywhere.isEmpty()) {
            // One cell: its list is already ascending and without repeats.
            for (const qsizetype i : m_buckets[qsizetype(y0) * m_columns + x0])
                if (CanvasRectMath::meets(m_cards[i], rect))
                    out.append(i);
            return;
        }
        // A bucket only says that a card is somewhere near, so each one is still tested with
        // meets. Two rectangles that meet share at least one cell, since both go through the same
        // rounding and clamping in span.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (const qsizetype i : m_buckets[qsizetype(y) * m_columns + x])
                    if (CanvasRectMath::meets(m_cards[i], rect))
                        out.append(i);
        for (const qsizetype i : m_everywhere)
            if (CanvasRectMath::meets(m_cards[i], rect))
                out.append(i);
        // A card spanning several cells was found once per cell. Sorting restores list order and
        // unique drops the repeats, which would otherwise be counted several times in an overlap
        // sum.
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
    }

    // Takes an index as returned by query. The reference points into the grid's own list and lasts
    // no longer than the grid.
    const QRectF &card(qsizetype i) const { return m_cards[i]; }

private:
    // First and last column, then first and last row, that a rectangle covers. Needs m_columns and
    // m_rows of at least 1, as the clamp's upper bound would otherwise be below its lower one.
    // Parts outside the grid are clamped to the border cells.
    std::array<int, 4> span(const QRectF &rect) const
    {
        const auto cell = [this](double v, int count) {
            // Clamped while still a double, because converting a far-off value to int first could
            // overflow.
            const double index = std::floor(v / m_cell);
            return int(std::clamp(index, 0.0, double(count - 1)));
        };
        const QRectF r = rect.normalized();
        return {cell(r.left() - m_origin.x(), m_columns), cell(r.right() - m_origin.x(), m_columns),
                cell(r.top() - m_origin.y(), m_rows), cell(r.bottom() - m_origin.y(), m_rows)};
    }

    QList<QRectF> m_cards;
    // Card indices per cell, stored row by row: cell (x, y) is at y * m_columns + x.
    QList<QList<qsizetype>> m_buckets;
    QList<qsizetype> m_everywhere;
    QPointF m_origin;
    double m_cell = 1;
    // Stays 0 when no grid was built, either because there are no cards or because they are too
    // spread out.
    int m_columns = 0;
    int m_rows = 0;
};

} // namespace

double CanvasEdgeSegment::length() const
{
    return std::hypot(end.x() - start.x(), end.y() - start.y());
}

QPointF CanvasEdgeSegment::direction() const
{
    const double l = length();
    // The fallback keeps arrowhead from dividing by zero on a link without length.
    return l > 0.001 ? (end - start) / l : QPointF(1, 0);
}

double CanvasEdgeSegment::distance(QPointF p) const
{
    const QPointF d = end - start;
    const double squared = QPointF::dotProduct(d, d);
    // Ends within about 0.01 of each other are treated as a single point, which avoids dividing by
    // almost nothing.
    if (squared <= 0.0001)
        return std::hypot(p.x() - start.x(), p.y() - start.y());
    // The clamp makes this the distance to the segment and not to its endless line: from (0, 0) to
    // (10, 0), the point (13, 4) projects to 1.3, is held at 1 and lies 5 away.
    const double t = std::clamp(QPointF::dotProduct(p - start, d) / squared, 0.0, 1.0);
    const QPointF closest = start + t * d;
    return std::hypot(p.x() - closest.x(), p.y() - closest.y());
}

std::optional<CanvasEdgeSegment> CanvasEdgeSegment::between(const QRectF &a, const QRectF &b, double gap)
{
    const QPointF ca = a.center();
    const QPointF cb = b.center();
    const QPointF d = cb - ca;
    const double length = std::hypot(d.x(), d.y());
    if (!(length > 0.001))
        return std::nullopt;
    // Both are fractions of the line between the centres, measured from each card's own centre,
    // hence the 1 - tB below. Since the length exceeds 0.001, at least one axis passes the
    // threshold in exitParameter.
    const double tA = exitParameter(a, d.x(), d.y());
    const double tB = exitParameter(b, d.x(), d.y());
    const double g = gap >= 0 ? gap : 0; // also false for a gap that is not a number
    // Two cards 100 wide with centres 300 apart on a horizontal line and a gap of 5 give s =
    // 55/300 and e = 245/300, a link 190 long.
    const double s = tA + g / length;
    const double e = (1 - tB) - g / length;
    // Overlapping or touching cards make e - s zero or negative and end here too, so a returned
    // link runs from a towards b and is longer than half a unit.
    if (!(e - s > 0.5 / length))
        return std::nullopt;
    return CanvasEdgeSegment(ca + s * d, ca + e * d);
}

QList<QRectF> CanvasEdgeSegment::crossing(const QList<QRectF> &rects) const
{
    QList<QRectF> result;
    if (rects.isEmpty())
        return result;
    const QRectF box = boundingBox(*this);
    const double samples = length() / 6;
    if (!std::isfinite(samples))
        return result;
    // n counts intervals, so there are n + 1 sample points. Links under 54 units use 8 intervals;
    // one of 120 units uses 20.
    const long long n = samples < 9 ? 8 : (long long)samples;
    const QPointF d = end - start;
    for (const QRectF &rect : rects) {
        // A cheap rejection. The growth by 1 keeps rectangles that only touch the box, since meets
        // ignores shared borders and the exact test comes later.
        if (!CanvasRectMath::meets(grown(rect, 1), box))
            continue;
        // Only samples whose parameter lies where the line is within the rectangle can fall inside
        // it; those are tested exactly as they are, from a step before that stretch to a step
        // after, so that long links cost a few tests per card instead of one per 6 units.
        double t0 = 0, t1 = 1;
        const auto clip = [&](double from, double delta, double low, double high) {
            // The link does not move along this axis, so it is either within the band for its
            // whole length or never. Setting t1 to -1 makes the check after both clips fail.
            if (delta == 0) {
                if (from < low || from > high)
                    t1 = -1;
                return;
            }
            // Parameters at which the line crosses the two borders. They are swapped when the link
            // runs backwards, so that a is the entry and b the exit.
            double a = (low - from) / delta, b = (high - from) / delta;
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        };
        clip(start.x(), d.x(), rect.left(), rect.right());
        clip(start.y(), d.y(), rect.top(), rect.bottom());
        if (!(t0 <= t1))
            continue;
        // The extra step on each side absorbs rounding in the clip. For a level link from x = 0 to
        // 120 through a card from x = 30 to 50, the stretch is 0.25 to about 0.417, so samples 4
        // to 10 of 20 are candidates and number 5, at x = 30, hits.
        const long long first = std::max(0LL, (long long)std::floor(t0 * double(n)) - 1);
        const long long last = std::min(n, (long long)std::ceil(t1 * double(n)) + 1);
        for (long long j = first; j <= last; ++j) {
            if (CanvasRectMath::contains(rect, point(double(j) / double(n)))) {
                result.append(rect);
                break;
            }
        }
    }
    return result;
}

std::array<QPointF, 3> CanvasEdgeSegment::arrowhead(double size) const
{
    const QPointF u = direction();
    // The direction turned a quarter. For a link ending at (100, 0) along (1, 0) with size 10, the
    // base is (90, 0) and its corners are (90, 5) and (90, -5).
    const QPointF p(-u.y(), u.x());
    const QPointF base = end - size * u;
    return {end, base + p * (size / 2), base - p * (size / 2)};
}

QRectF CanvasEdgeSegment::labelPill(const QSizeF &size, const QList<QRectF> &avoiding, const QList<QRectF> &labels,
                                    double clearance) const
{
    return placePill(
        *this, size, clearance, [&](const QRectF &r) { return overlap(r, avoiding); },
        [&](const QRectF &r) { return overlap(r, labels); });
}

QHash<QString, QRectF> CanvasEdgeSegment::placeLabels(const QList<LabelRequest> &requests, const QList<QRectF> &cards,
                                                      const QList<QRectF> &taken, double clearance)
{
    // Starts with the taken rectangles and grows by each pill, so later links avoid both. When an
    // id repeats, the result keeps only the last pill, but the earlier one still stands here as an
    // obstacle.
    QList<QRectF> placed = taken;
    QHash<QString, QRectF> result;
    for (const qsizetype index : shortestFirst(requests)) {
        const LabelRequest &request = requests[index];
        const std::optional<QRectF> region = searchRegion(request, clearance);
        const QRectF pill = request.segment.labelPill(request.size, meeting(cards, region), meeting(placed, region),
                                                      clearance);
        placed.append(pill);
        result.insert(request.id, pill);
    }
    return result;
}

QHash<QString, QRectF> CanvasEdgeSegment::placeLabelsIndexed(const QList<LabelRequest> &requests,
                                                             const QList<QRectF> &cards, const QList<QRectF> &taken,
                                                             double clearance)
{
    const CardGrid grid(cards);
    QList<QRectF> placed = taken;
    QHash<QString, QRectF> result;
    // Buffer for the card queries, kept outside the loop so its memory can be reused. Each query
    // overwrites it.
    QList<qsizetype> found;
    for (const qsizetype index : shortestFirst(requests)) {
        const LabelRequest &request = requests[index];
        const std::optional<QRectF> region = searchRegion(request, clearance);
        const QList<QRectF> nearPlaced = meeting(placed, region);
        // The cards a pill may meet are those of the grid that also meet the search region, summed
        // in list order: the very sum the plain search makes over its near cards.
        const auto cardOverlap = [&](const QRectF &r) {
            // No region means no near cards, matching the empty list that meeting hands to the
            // plain search.
            if (!region)
                return 0.0;
            grid.query(r, found);
            double sum = 0;
            // The region test repeats the filter of the plain search. Cards that query leaves out
            // do not meet r and would only have added 0.
            for (const qsizetype i : found)
                if (CanvasRectMath::meets(grid.card(i), *region))
                    sum += CanvasRectMath::sharedArea(r, grid.card(i));
            return sum;
        };
        // Many placed pills near one link (a long one across the board): a grid of them too, its
        // sums again in list order.
        std::optional<CardGrid> placedGrid;
        // Built anew for each link because the set of placed pills changes. With 32 or fewer, a
        // direct scan is used.
        if (nearPlaced.size() > 32)
            placedGrid.emplace(nearPlaced);
        QList<qsizetype> foundPlaced;
        const auto labelOverlap = [&](const QRectF &r) {
            if (!placedGrid)
                return overlap(r, nearPlaced);
            placedGrid->query(r, foundPlaced);
            double sum = 0;
            for (const qsizetype i : foundPlaced)
                sum += CanvasRectMath::sharedArea(r, placedGrid->card(i));
            return sum;
        };
        const QRectF pill = placePill(request.segment, request.size, clearance, cardOverlap, labelOverlap);
        // Must happen before the next request is handled, since that one reads placed to find its
        // neighbours.
        placed.append(pill);
        result.insert(request.id, pill);
    }
    return result;
}
