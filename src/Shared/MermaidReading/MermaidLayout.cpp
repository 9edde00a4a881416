/*
 * Places a graph's nodes in ranks along its direction and draws its edges between them. Cycles are
 * broken first, then each node gets a rank, long edges get a dummy point in every rank they cross,
 * the ranks are ordered to bring neighbours close, and coordinates are assigned; each step relies
 * on the one before. Nodes, dummies and edges refer to one another by list position, so those
 * positions must stay fixed throughout. The fitting at the end works on a finished picture from
 * any source and makes it large enough for its texts.
 */
#include "Shared/MermaidReading/MermaidLayout.h"

#include "Shared/MermaidReading/MermaidText.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace {

using Direction = MermaidGraph::Direction;
using Shape = MermaidScene::Shape;

constexpr qreal margin = 16;
constexpr qreal dummySide = 6;

// The smallest rectangle around points and rects, zero-sized ones included (QRectF::united skips
// those).
struct Bounds {
    // Starts inside out, so the first point added sets all four sides. Until then minX is
    // infinite, which is what isEmpty tests.
    qreal minX = std::numeric_limits<qreal>::infinity();
    qreal minY = std::numeric_limits<qreal>::infinity();
    qreal maxX = -std::numeric_limits<qreal>::infinity();
    qreal maxY = -std::numeric_limits<qreal>::infinity();

    bool isEmpty() const { return !std::isfinite(minX); }
    void add(const QPointF &p)
    {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }
    void add(const QRectF &r)
    {
        add(r.topLeft());
        add(r.bottomRight());
    }
    QRectF rect() const { return isEmpty() ? QRectF() : QRectF(QPointF(minX, minY), QPointF(maxX, maxY)); }
};

// A node or one dummy point of a long edge. Both coordinates are centres: rankCoordinate runs
// along the flow, crossCoordinate across it. `order` is the place within the rank and has to be
// renewed whenever a layer is rearranged.
struct Item {
    QSizeF size;
    // Absent for a dummy point.
    std::optional<qsizetype> nodeIndex;
    qsizetype rank = 0;
    qsizetype order = 0;
    qreal rankCoordinate = 0;
    qreal crossCoordinate = 0;
};

// One edge between two different known nodes, oriented so that the graph has no cycle.
struct WorkingEdge {
    qsizetype from = 0;
    qsizetype to = 0;
    // Position in the graph's edge list, which differs from the position in the working list once
    // self-loops or edges with unknown ids have been left out.
    qsizetype edge = 0;
    bool reversed = false;
};

// How many visible edges join one pair of ids, and the distance to keep between neighbouring ones.
struct Census {
    qsizetype count = 0;
    qreal spread = 30;
};

// The neighbours of every item on one side, in link order, kept in one flat list: a long edge
// adds an item per rank it crosses, and a list of its own for each would cost an allocation each.
class Neighbours {
public:
    // `pairs` holds (item, neighbour) in link order.
    Neighbours(qsizetype itemCount, const std::vector<std::pair<qsizetype, qsizetype>> &pairs)
        : m_offsets(itemCount + 1, 0), m_items(qsizetype(pairs.size()))
    {
        // Counts go one slot up, and the running sum then turns them into start offsets. For three
        // items with the pairs (0, a), (2, b), (2, c) the offsets become 0, 1, 1, 3: item 1 has an
        // empty range and item 2 owns slots 1 and 2.
        for (const auto &[item, neighbour] : pairs)
            ++m_offsets[item + 1];
        for (qsizetype i = 0; i < itemCount; ++i)
            m_offsets[i + 1] += m_offsets[i];
        // Tracks how much of each item's range is used, so neighbours land in the order of the
        // pairs.
        QList<qsizetype> filled(itemCount, 0);
        for (const auto &[item, neighbour] : pairs)
            m_items[m_offsets[item] + filled[item]++] = neighbour;
    }

    // The span points into this object's own list and must not outlive it.
    std::span<const qsizetype> operator[](qsizetype item) const
    {
        return {m_items.constData() + m_offsets[item], size_t(m_offsets[item + 1] - m_offsets[item])};
    }

private:
    QList<qsizetype> m_offsets;
    QList<qsizetype> m_items;
};

// Needs at least one neighbour, since an empty span would divide zero by zero; the callers test
// for that first.
template <typename Value> qreal mean(std::span<const qsizetype> neighbours, Value value)
{
    qreal sum = 0;
    for (qsizetype k : neighbours)
        sum += value(k);
    return sum / qreal(neighbours.size());
}

// The small label beside one end of a line, 24 points along it from `p0` and shifted aside.
MermaidScene::Label endLabel(const QString &text, QPointF p0, QPointF p1, const Font &small)
{
    const QPointF d = p1 - p0;
    // The floor keeps the division below defined when both points coincide; the direction is then
    // zero and the label stays at `p0`.
    const qreal length = std::max(std::hypot(d.x(), d.y()), 0.001);
    const QPointF u = d / length;
    const QSizeF size = MermaidText::size(text, small);
    const qreal a = size.width() / 2 + 6;
    const qreal b = size.height() / 2;
    const qreal c = b + 2;
    // The origin is the middle of the text's top edge. Beside a line going right the text starts 2
    // below it; beside a line going down it lies to the left, its right edge 6 away and its middle
    // 24 down from `p0`.
    MermaidScene::Label label{text, QPointF(p0.x() + 24 * u.x() - a * u.y(), p0.y() + 24 * u.y() + c * u.x() - b)};
    label.secondary = true;
    label.small = true;
    return label;
}

} // namespace

// Depth-first search that marks each edge leading back to a node still on the current path. With 0
// to 1, 1 to 2 and 2 to 0, the third edge is marked, and turning the marked edges round leaves no
// cycle. An edge from a node to itself would be marked too, so the caller keeps those out.
QList<bool> MermaidLayout::reversedEdges(qsizetype nodeCount, const QList<std::pair<qsizetype, qsizetype>> &edges)
{
    enum class Mark : char { unvisited, onStack, done };
    QList<QList<qsizetype>> outgoing(nodeCount);
    for (qsizetype e = 0; e < edges.size(); ++e)
        outgoing[edges[e].first].append(e);
    QList<bool> reversed(edges.size(), false);
    std::vector<Mark> marks(size_t(nodeCount), Mark::unvisited);
    // (node, next outgoing edge to follow): the search keeps its own stack so that a deep graph
    // cannot exhaust the thread's.
    std::vector<std::pair<qsizetype, qsizetype>> stack;
    for (qsizetype start = 0; start < nodeCount; ++start) {
        if (marks[size_t(start)] != Mark::unvisited)
            continue;
        marks[size_t(start)] = Mark::onStack;
        stack.emplace_back(start, 0);
        while (!stack.empty()) {
            auto &[node, next] = stack.back();
            if (next == outgoing[node].size()) {
                marks[size_t(node)] = Mark::done;
                stack.pop_back();
                continue;
            }
            // Reads the edge and advances `next` before anything is pushed: emplace_back may move
            // the stack's storage, after which `node` and `next` must not be touched.
            const qsizetype e = outgoing[node][next++];
            const qsizetype target = edges[e].second;
            if (marks[size_t(target)] == Mark::unvisited) {
                marks[size_t(target)] = Mark::onStack;
                stack.emplace_back(target, 0);
            } else if (marks[size_t(target)] == Mark::onStack) {
                reversed[e] = true;
            }
        }
    }
    return reversed;
}

// The outer size of a node without a table: its text plus room for the outline, with a minimum for
// most shapes so that short labels still give a recognisable figure.
QSizeF MermaidLayout::nodeSize(const MermaidGraph::Node &node, const Font &font)
{
    if (node.isDot)
        return QSizeF(14, 14);
    const QSizeF text = MermaidText::size(node.label, font);
    const qreal w = text.width();
    const qreal h = text.height();
    switch (node.shape) {
    case Shape::stadium:
        // The text height is added to the width because the round ends grow with the height.
        return QSizeF(std::max<qreal>(60, w + h + 20), h + 16);
    case Shape::circle: {
        const qreal side = std::max(w, h) + 24;
        return QSizeF(side, side);
    }
    case Shape::diamond: {
        // A diamond narrows away from its middle, so it needs far more than the text's own size.
        // Text of 60 by 20 gives a width of 108 and a height of 66.96, as 0.62 of the width
        // exceeds 20 + 28.
        const qreal width = std::max<qreal>(56, w + h + 28);
        return QSizeF(width, std::max(0.62 * width, h + 28));
    }
    case Shape::hexagon:
        return QSizeF(std::max<qreal>(70, w + h + 34), h + 18);
    case Shape::rectangle:
    case Shape::rounded:
    case Shape::cylinder:
    case Shape::subroutine:
        break;
    }
    return QSizeF(std::max<qreal>(56, w + 26), std::max<qreal>(36, h + 18));
}

// Moves centres as little as needed to keep neighbours `gap` apart without changing their order.
// One pass pushes overlaps forward, the other pushes them back, and the mean shares the shift. Two
// items of extent 20 that both want 0 with a gap of 10 get 0 and 30, then -30 and 0, and end at
// -15 and 15.
QList<qreal> MermaidLayout::pack(const QList<qreal> &desired, const QList<qreal> &extents, qreal gap)
{
    const qsizetype n = desired.size();
    if (n < 2)
        return desired;
    const auto spacing = [&](qsizetype i) { return extents[i] / 2 + gap + extents[i + 1] / 2; };
    const auto forward = [&](QList<qreal> values) {
        for (qsizetype i = 0; i + 1 < n; ++i)
            values[i + 1] = std::max(values[i + 1], values[i] + spacing(i));
        return values;
    };
    const QList<qreal> f = forward(desired);
    QList<qreal> b = desired;
    for (qsizetype i = n - 2; i >= 0; --i)
        b[i] = std::min(b[i], b[i + 1] - spacing(i));
    QList<qreal> m(n);
    for (qsizetype i = 0; i < n; ++i)
        m[i] = (f[i] + b[i]) / 2;
    // Both passes keep the spacing, so their mean does as well; this last pass takes up rounding
    // differences.
    return forward(m);
}

// The point where the ray from the centre towards `toward` crosses the outline, found as the
// factor t that scales the direction d. For a rectangle of 100 by 40 and d = (100, 10), t is the
// smaller of 0.5 and 2, giving the point (50, 5) from the centre.
QPointF MermaidLayout::clip(const QRectF &rect, MermaidScene::Shape shape, bool isDot, const QPointF &toward)
{
    const QPointF c = rect.center();
    const QPointF d = toward - c;
    const qreal hw = rect.width() / 2;
    const qreal hh = rect.height() / 2;
    // Without a direction the divisions below would have a zero divisor.
    if (d.x() == 0 && d.y() == 0)
        return c;
    qreal t;
    if (isDot || shape == Shape::circle) {
        // Solves the ellipse equation for t; the diamond below does the same with |x| / hw + |y| /
        // hh = 1, and the other shapes are cut at their frame.
        t = 1 / std::sqrt(d.x() * d.x() / (hw * hw) + d.y() * d.y() / (hh * hh));
    } else if (shape == Shape::diamond) {
        t = 1 / (std::abs(d.x()) / hw + std::abs(d.y()) / hh);
    } else {
        t = std::numeric_limits<qreal>::infinity();
        if (d.x() != 0)
            t = std::min(t, hw / std::abs(d.x()));
        if (d.y() != 0)
            t = std::min(t, hh / std::abs(d.y()));
    }
    return c + t * d;
}

MermaidScene MermaidLayout::fitted(const MermaidScene &scene, const Font &font)
{
    Bounds bounds;
    for (const MermaidScene::Box &box : scene.boxes)
        bounds.add(box.frame);
    for (const MermaidScene::Line &line : scene.lines) {
        for (const QPointF &point : line.points)
            bounds.add(point);
        // A line's label is centred on the line's midpoint; the frame counted here is 4 wider on
        // each side and 1 higher above and below than the text.
        if (line.label && !line.label->isEmpty()) {
            const QSizeF size = MermaidText::size(*line.label, font);
            const QPointF centre = MermaidScene::midpoint(line.points);
            bounds.add(QRectF(centre.x() - size.width() / 2 - 4, centre.y() - size.height() / 2 - 1, size.width() + 8,
                              size.height() + 2));
        }
    }
    const Font bold = font.withWeight(QFont::DemiBold);
    for (const MermaidScene::Label &label : scene.labels) {
        const QSizeF size = MermaidText::size(label.text, label.bold ? bold : font);
        // The alignment decides whether origin.x is the middle, left or right of the text, while
        // origin.y is its top in all three cases.
        qreal left = label.origin.x() - size.width() / 2;
        if (label.alignment == MermaidScene::Alignment::left)
            left = label.origin.x();
        else if (label.alignment == MermaidScene::Alignment::right)
            left = label.origin.x() - size.width();
        bounds.add(QRectF(QPointF(left, label.origin.y()), size));
    }
    if (bounds.isEmpty())
        return scene;

    // Content is moved right or down when it comes closer than the margin to the left or top, and
    // otherwise stays where it is. A least x of -10 gives a shift of 26, a least x of 40 gives
    // none.
    const QPointF t(std::max<qreal>(0, margin - bounds.minX), std::max<qreal>(0, margin - bounds.minY));
    MermaidScene result = scene;
    if (t.x() > 0 || t.y() > 0) {
        for (MermaidScene::Box &box : result.boxes) {
            box.frame.translate(t);
            // Compartment rules are absolute y positions and move with their box.
            for (qreal &divider : box.dividers)
                divider += t.y();
        }
        for (MermaidScene::Line &line : result.lines)
            for (QPointF &point : line.points)
                point += t;
        for (MermaidScene::Label &label : result.labels)
            label.origin += t;
    }
    // The incoming size, grown by the shift, is a lower bound, so room a caller has already
    // reserved is not lost.
    result.size = QSizeF(std::max(scene.size.width() + t.x(), std::ceil(bounds.maxX + t.x() + margin)),
                         std::max(scene.size.height() + t.y(), std::ceil(bounds.maxY + t.y() + margin)));
    return result;
}

// Gives nothing when the nodes, or the nodes together with the dummies of long edges, exceed
// maximumItems. Up to `position`, the work is done in rank and cross axes, so one set of steps
// serves all four directions.
std::optional<MermaidScene> MermaidLayout::scene(const MermaidGraph &graph, const MermaidStyle &style)
{
    const Font font = MermaidText::systemFont(style.fontSize);
    const bool vertical = graph.direction == Direction::down || graph.direction == Direction::up;
    const auto rankExtent = [vertical](const Item &item) { return vertical ? item.size.height() : item.size.width(); };
    const auto crossExtent = [vertical](const Item &item) { return vertical ? item.size.width() : item.size.height(); };
    const qsizetype nodeCount = graph.nodes.size();
    if (nodeCount > maximumItems)
        return std::nullopt;

    // Nodes come first, each at the same position as in graph.nodes, and dummies are appended
    // after them. Hence an item below nodeCount is a node and the rest are dummies.
    QList<Item> items;
    items.reserve(nodeCount);
    QHash<QString, qsizetype> nodeMap;
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const MermaidGraph::Node &node = graph.nodes[i];
        Item item;
        item.size = node.table ? node.table->size(style) : nodeSize(node, font);
        item.nodeIndex = i;
        items.append(item);
        nodeMap.insert(node.id, i);
    }

    // Edges between two different known nodes; the others are drawn as loops or not at all.
    QList<WorkingEdge> working;
    QList<qsizetype> selfLoops;
    for (qsizetype e = 0; e < graph.edges.size(); ++e) {
        const qsizetype from = nodeMap.value(graph.edges[e].from, -1);
        const qsizetype to = nodeMap.value(graph.edges[e].to, -1);
        if (from < 0 || to < 0)
            continue;
        if (from == to)
            selfLoops.append(e);
        else
            working.append({from, to, e, false});
    }

    QList<std::pair<qsizetype, qsizetype>> pairs;
    pairs.reserve(working.size());
    for (const WorkingEdge &w : working)
        pairs.append({w.from, w.to});
    // The pairs were added in the order of the working edges, so the answer at k belongs to
    // working[k].
    const QList<bool> reversed = reversedEdges(nodeCount, pairs);
    QList<bool> edgeReversed(graph.edges.size(), false);
    for (qsizetype k = 0; k < working.size(); ++k) {
        WorkingEdge &w = working[k];
        if (reversed[k]) {
            std::swap(w.from, w.to);
            w.reversed = true;
            // Remembered by graph edge, so that the drawing can turn the points back and the line
            // still starts at its own source.
            edgeReversed[w.edge] = true;
        }
    }

    // Ranks by longest path over the oriented edges.
    QList<qsizetype> incoming(nodeCount, 0);
    QList<QList<qsizetype>> outgoing(nodeCount);
    for (qsizetype k = 0; k < working.size(); ++k) {
        ++incoming[working[k].to];
        outgoing[working[k].from].append(k);
    }
    // A node enters the queue once all its incoming edges have been followed, at which point its
    // rank is final. With A to B, B to C and A to C, C gets rank 2 rather than 1. This reaches
    // every node because the cycles are already broken.
    std::vector<qsizetype> queue;
    queue.reserve(size_t(nodeCount));
    for (qsizetype i = 0; i < nodeCount; ++i)
        if (incoming[i] == 0)
            queue.push_back(i);
    // Goes by index because nodes are pushed while the loop runs, which could invalidate
    // iterators.
    for (size_t head = 0; head < queue.size(); ++head) {
        const qsizetype u = queue[head];
        for (qsizetype k : outgoing[u]) {
            const qsizetype t = working[k].to;
            items[t].rank = std::max(items[t].rank, items[u].rank + 1);
            if (--incoming[t] == 0)
                queue.push_back(t);
        }
    }

    // A long edge costs one dummy per rank it crosses: refuse a drawing that would pass the cap
    // before allocating any of them.
    qsizetype dummyCount = 0;
    // An edge from rank 0 to rank 3 crosses two ranks and counts as two dummies.
    for (const WorkingEdge &w : working)
        dummyCount += std::max<qsizetype>(0, items[w.to].rank - items[w.from].rank - 1);
    if (nodeCount + dummyCount > maximumItems)
        return std::nullopt;

    struct Link {
        qsizetype from;
        qsizetype to;
    };
    QList<Link> links;
    links.reserve(working.size() + dummyCount);
    items.reserve(nodeCount + dummyCount);
    QList<QList<qsizetype>> chains(graph.edges.size());
    // Splits each edge into links between adjacent ranks, so that ordering and placing need to
    // look just one rank up or down. An edge from rank 0 to rank 3 becomes a chain of source, two
    // dummies and target, joined by three links.
    for (const WorkingEdge &w : working) {
        QList<qsizetype> chain{w.from};
        const qsizetype span = items[w.to].rank - items[w.from].rank;
        for (qsizetype k = 1; k < span; ++k) {
            Item dummy;
            dummy.size = QSizeF(dummySide, dummySide);
            dummy.rank = items[w.from].rank + k;
            items.append(dummy);
            links.append({chain.last(), items.size() - 1});
            chain.append(items.size() - 1);
        }
        links.append({chain.last(), w.to});
        chain.append(w.to);
        chains[w.edge] = std::move(chain);
    }

    // At least one layer, even for a graph without nodes.
    qsizetype layerCount = 1;
    for (const Item &item : items)
        layerCount = std::max(layerCount, item.rank + 1);
    QList<QList<qsizetype>> layers(layerCount);
    for (qsizetype k = 0; k < items.size(); ++k)
        layers[items[k].rank].append(k);
    std::vector<std::pair<qsizetype, qsizetype>> forward, backward;
    forward.reserve(size_t(links.size()));
    backward.reserve(size_t(links.size()));
    for (const Link &link : links) {
        forward.emplace_back(link.from, link.to);
        backward.emplace_back(link.to, link.from);
    }
    // The links are complete by now and later steps change just order and coordinates, so both
    // tables can be built once.
    const Neighbours successors(items.size(), forward);
    const Neighbours predecessors(items.size(), backward);
    const auto renumber = [&](const QList<qsizetype> &layer) {
        for (qsizetype i = 0; i < layer.size(); ++i)
            items[layer[i]].order = i;
    };
    for (const QList<qsizetype> &layer : layers)
        renumber(layer);

    // Barycentre sweeps, down with predecessors and up with successors.
    const auto order = [&](qsizetype k) { return qreal(items[k].order); };
    std::vector<std::pair<qreal, qsizetype>> keyed;
    // Even sweeps go from the second layer to the last, odd ones from the last but one to the
    // first. Each layer is sorted by the mean place of its neighbours in the layer just passed:
    // neighbours at places 0 and 3 give the key 1.5.
    for (int sweep = 0; sweep < 8; ++sweep) {
        const bool down = sweep % 2 == 0;
        const Neighbours &sides = down ? predecessors : successors;
        for (qsizetype step = 0; step + 1 < layerCount; ++step) {
            QList<qsizetype> &layer = layers[down ? step + 1 : layerCount - 2 - step];
            keyed.clear();
            for (qsizetype k : layer)
                keyed.emplace_back(sides[k].empty() ? order(k) : mean(sides[k], order), k);
            // Stable, so items with equal keys keep their current order and the result is the same
            // on each run.
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const auto &a, const auto &b) { return a.first < b.first; });
            for (size_t i = 0; i < keyed.size(); ++i)
                layer[qsizetype(i)] = keyed[i].second;
            // Must happen before the next layer is sorted, since that layer's keys are computed
            // from these places.
            renumber(layer);
        }
    }

    qreal rankGap = vertical ? 46 : 56;
    const qreal nodeGap = vertical ? 28 : 22;
    const bool anyLabel = std::any_of(graph.edges.begin(), graph.edges.end(),
                                      [](const MermaidGraph::Edge &edge) { return edge.label && !edge.label->isEmpty(); });
    if (anyLabel)
        rankGap += vertical ? MermaidText::pitch(font) + 6 : 40;

    // Each rank is as thick as its thickest item, and its items are centred in it. With
    // thicknesses 36 and 67 and a gap of 46 the centres are 18 and 115.5. The offset ends one gap
    // past the last rank.
    qreal offset = 0;
    for (const QList<qsizetype> &layer : layers) {
        qreal thickness = 0;
        for (qsizetype k : layer)
            thickness = std::max(thickness, rankExtent(items[k]));
        for (qsizetype k : layer)
            items[k].rankCoordinate = offset + thickness / 2;
        offset += thickness + rankGap;
    }

    // A first placing, side by side from zero in the final order, which gives the passes below
    // something to average.
    for (const QList<qsizetype> &layer : layers) {
        qreal v = 0;
        for (qsizetype k : layer) {
            const qreal e = crossExtent(items[k]);
            items[k].crossCoordinate = v + e / 2;
            v += e + nodeGap;
        }
    }

    const auto cross = [&](qsizetype k) { return items[k].crossCoordinate; };
    // Pulls items towards the mean of their neighbours, going alternately from the first layer and
    // from the last. Neighbours on the other side are used when the preferred side has none, as
    // for the first rank, which has no predecessors.
    for (int pass = 0; pass < 6; ++pass) {
        const bool even = pass % 2 == 0;
        const Neighbours &preferred = even ? predecessors : successors;
        const Neighbours &other = even ? successors : predecessors;
        for (qsizetype step = 0; step < layerCount; ++step) {
            const QList<qsizetype> &layer = layers[even ? step : layerCount - 1 - step];
            if (layer.isEmpty())
                continue;
            // Every desired value is taken before any item of the layer moves.
            QList<qreal> desired;
            QList<qreal> extents;
            for (qsizetype k : layer) {
                if (!preferred[k].empty())
                    desired.append(mean(preferred[k], cross));
                else if (!other[k].empty())
                    desired.append(mean(other[k], cross));
                else
                    desired.append(cross(k));
                extents.append(crossExtent(items[k]));
            }
            // Packing keeps the order found by the sweeps and restores the gaps that the means
            // ignore.
            const QList<qreal> packed = pack(desired, extents, nodeGap);
            for (qsizetype i = 0; i < layer.size(); ++i)
                items[layer[i]].crossCoordinate = packed[i];
        }
    }

    // Packing can push centres below zero; this puts the outermost edge at zero.
    if (!items.isEmpty()) {
        qreal least = std::numeric_limits<qreal>::infinity();
        for (const Item &item : items)
            least = std::min(least, item.crossCoordinate - crossExtent(item) / 2);
        for (Item &item : items)
            item.crossCoordinate -= least;
    }
    // The ranks were laid out as for down or right, so up and left mirror them. The trailing gap
    // is taken off first: with a total of 149, a centre at 18 moves to 131.
    if (graph.direction == Direction::up || graph.direction == Direction::left) {
        const qreal total = std::max<qreal>(0, offset - rankGap);
        for (Item &item : items)
            item.rankCoordinate = total - item.rankCoordinate;
    }
    const auto position = [&](qsizetype k) {
        const Item &item = items[k];
        return vertical ? QPointF(item.crossCoordinate, item.rankCoordinate)
                        : QPointF(item.rankCoordinate, item.crossCoordinate);
    };

    QList<QRectF> frames;
    frames.reserve(nodeCount);
    for (qsizetype i = 0; i < nodeCount; ++i) {
        const QSizeF size = items[i].size;
        const QPointF centre = position(i);
        frames.append(QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height()));
    }

    const Font semibold = MermaidText::systemFont(style.fontSize, true);
    const qreal titleBand = MermaidText::pitch(semibold) + 4;
    QList<std::optional<QRectF>> groupBoxes;
    for (const MermaidGraph::Group &group : graph.groups) {
        // Ids that name no node are passed over. A group left without members still gets an entry,
        // so that groupBoxes stays in step with graph.groups.
        Bounds members;
        for (const QString &id : group.members)
            if (const qsizetype i = nodeMap.value(id, -1); i >= 0)
                members.add(frames[i]);
        if (members.isEmpty()) {
            groupBoxes.append(std::nullopt);
            continue;
        }
        QRectF box = members.rect().adjusted(-14, -12 - titleBand, 14, 12);
        const qreal titleWidth = MermaidText::size(group.title, semibold).width();
        // Widening keeps the left edge, so a long title extends the box to the right.
        if (box.width() < titleWidth + 20)
            box.setWidth(titleWidth + 20);
        groupBoxes.append(box);
    }

    Bounds bounds;
    for (const QRectF &frame : frames)
        bounds.add(frame);
    for (const auto &box : groupBoxes)
        if (box)
            bounds.add(*box);
    // Long edges bend at their dummies, which may lie outside all the nodes.
    for (qsizetype k = nodeCount; k < items.size(); ++k)
        bounds.add(position(k));
    const QRectF extent = bounds.rect();
    const QPointF shift(margin - extent.left(), margin - extent.top());
    MermaidScene scene(QSizeF(std::ceil(extent.width() + 2 * margin), std::ceil(extent.height() + 2 * margin)));

    scene.boxes.reserve(graph.groups.size() + nodeCount);
    scene.lines.reserve(graph.edges.size());
    for (qsizetype g = 0; g < graph.groups.size(); ++g) {
        if (!groupBoxes[g])
            continue;
        MermaidScene::Box box{groupBoxes[g]->translated(shift), Shape::rounded, graph.groups[g].title};
        box.isGroup = true;
        scene.boxes.append(box);
    }
    for (qsizetype i = 0; i < nodeCount; ++i) {
        // From here on the frames include the shift, while `position` does not; the edge points
        // below therefore add it themselves.
        frames[i].translate(shift);
        const MermaidGraph::Node &node = graph.nodes[i];
        if (node.table) {
            node.table->draw(frames[i], style, scene);
        } else {
            MermaidScene::Box box{frames[i], node.shape, node.label};
            box.isDot = node.isDot;
            scene.boxes.append(box);
        }
    }

    // Visible edges between the same two ids, in either direction, are spread apart.
    QHash<QString, Census> census;
    QList<qsizetype> slotOf(graph.edges.size(), 0);
    // Sorting the two ids gives both directions the same key. The null character between them
    // keeps pairs such as "a", "bc" and "ab", "c" apart.
    const auto pairKey = [](const MermaidGraph::Edge &edge) {
        const QString &a = std::min(edge.from, edge.to);
        const QString &b = std::max(edge.from, edge.to);
        return a + QChar(u'\0') + b;
    };
    for (qsizetype e = 0; e < graph.edges.size(); ++e) {
        const MermaidGraph::Edge &edge = graph.edges[e];
        if (edge.invisible || edge.from == edge.to)
            continue;
        Census &entry = census[pairKey(edge)];
        slotOf[e] = entry.count++;
        qreal spacing = 30;
        if (edge.label && !edge.label->isEmpty()) {
            const QSizeF size = MermaidText::size(*edge.label, font);
            // Parallel lines lie side by side across the flow, so a label's extent in that
            // direction decides how far apart they must be.
            spacing = (vertical ? size.width() : size.height()) + 14;
        }
        entry.spread = std::max(entry.spread, spacing);
    }

    const Font small = MermaidText::systemFont(std::max<qreal>(style.fontSize - 2, 9));
    for (qsizetype e = 0; e < graph.edges.size(); ++e) {
        const MermaidGraph::Edge &edge = graph.edges[e];
        const qsizetype from = nodeMap.value(edge.from, -1);
        const qsizetype to = nodeMap.value(edge.to, -1);
        if (edge.invisible || from < 0 || to < 0 || from == to)
            continue;
        QList<qsizetype> chain = chains[e];
        // The chain follows the oriented edge, so a turned edge is put back into its own direction
        // from source to target.
        if (edgeReversed[e])
            std::reverse(chain.begin(), chain.end());
        QList<QPointF> points;
        points.reserve(chain.size() + 1);
        for (qsizetype k : chain)
            points.append(position(k) + shift);
        const Census &entry = census.value(pairKey(edge));
        if (entry.count >= 2) {
            // Spreads the slots evenly about the middle: three edges with a spread of 30 get -30,
            // 0 and 30, two get -15 and 15.
            const qreal spreadOffset = (qreal(slotOf[e]) - qreal(entry.count - 1) / 2) * entry.spread;
            // Just the inner points are moved, so a straight line needs a middle point to bend at.
            if (points.size() == 2)
                points.insert(1, (points[0] + points[1]) / 2);
            for (qsizetype i = 1; i + 1 < points.size(); ++i) {
                if (vertical)
                    points[i].rx() += spreadOffset;
                else
                    points[i].ry() += spreadOffset;
            }
        }
        const MermaidGraph::Node &source = graph.nodes[from];
        const MermaidGraph::Node &target = graph.nodes[to];
        // Each end moves from the node's centre to its outline, aimed at the neighbouring point.
        // This comes after the spreading so that the ends follow the bent line.
        points.first() = clip(frames[from], source.shape, source.isDot, points[1]);
        points.last() = clip(frames[to], target.shape, target.isDot, points[points.size() - 2]);

        MermaidScene::Line line{points};
        line.dashed = edge.dashed;
        line.thick = edge.thick;
        line.arrowAtEnd = edge.arrowAtEnd;
        line.arrowAtStart = edge.arrowAtStart;
        line.endMark = edge.endMark;
        line.label = edge.label;
        line.startMark = edge.startMark;
        scene.lines.append(line);

        if (edge.startLabel && !edge.startLabel->isEmpty())
            scene.labels.append(endLabel(*edge.startLabel, points[0], points[1], small));
        if (edge.endLabel && !edge.endLabel->isEmpty())
            scene.labels.append(endLabel(*edge.endLabel, points.last(), points[points.size() - 2], small));
    }

    for (qsizetype e : selfLoops) {
        const MermaidGraph::Edge &edge = graph.edges[e];
        if (edge.invisible)
            continue;
        // The loop leaves the right side 6 above the middle, runs 22 outwards and returns 6 below
        // the middle. Its frame already carries the shift.
        const QRectF &f = frames[nodeMap.value(edge.from)];
        const qreal right = f.right();
        const qreal middle = f.center().y();
        MermaidScene::Line line{{QPointF(right, middle - 6), QPointF(right + 22, middle - 14),
                                 QPointF(right + 22, middle + 14), QPointF(right, middle + 6)}};
        line.dashed = edge.dashed;
        line.thick = edge.thick;
        line.label = edge.label;
        scene.lines.append(line);
        // The extent measured earlier did not include loops; 46 leaves 24 beyond the loop's outer
        // side.
        scene.size.setWidth(std::max(scene.size.width(), right + 46));
    }

    // Edge labels, end labels and spread-out lines were not part of the extent either, so the size
    // and position are corrected for them here.
    return fitted(scene, font);
}
