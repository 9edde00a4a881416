/*
 * Turns a LocalGraph and an area size into positions, and derives the drift, stroke widths, texts
 * and grid dots drawn with them. ZoneLayout makes one list of points for each zone, and
 * PlacedGraph pairs those points by index with the graph's nodes. Results depend on the arguments
 * alone; no state is kept between calls.
 */
#include "Tovel/Graph/GraphPanelLayout.h"

#include <QHash>
#include <algorithm>
#include <cmath>

ZoneLayout::ZoneLayout(const LocalGraph &graph, const QSizeF &areaSize)
    : size(areaSize), center(areaSize.width() / 2, areaSize.height() / 2)
{
    // In an area of 400 by 300 parents lie at y 39, children at y 261, siblings at x 68 and
    // related notes at x 332. GraphPanelView anchors its captions at the same 0.17 and 0.83, so
    // change them together.
    const qreal w = size.width();
    const qreal h = size.height();
    parentPositions = horizontalFan(int(graph.parents.size()), 0.13 * h, size);
    childPositions = horizontalFan(int(graph.children.size()), 0.87 * h, size);
    siblingPositions = verticalFan(int(graph.siblings.size()), 0.17 * w, size);
    relatedPositions = verticalFan(int(graph.related.size()), 0.83 * w, size);
}

QList<QPointF> ZoneLayout::horizontalFan(int count, qreal y, const QSizeF &size)
{
    QList<QPointF> points;
    // The row is centred: three nodes in a width of 400 have step 104 and land at 96, 200 and 304.
    const qreal step = 0.26 * size.width();
    for (int j = 0; j < count; ++j)
        points.append(QPointF(size.width() / 2 - (count - 1) * step / 2 + j * step, y));
    return points;
}

QList<QPointF> ZoneLayout::verticalFan(int count, qreal x, const QSizeF &size)
{
    // Offsets alternate above and below the centre line; sorted, the first node is the topmost.
    const qreal step = 0.19 * size.height();
    QList<qreal> offsets;
    for (int i = 0; i < count; ++i) {
        // The integer division pairs the offsets. With height 300 the step is 57, and three nodes
        // get -28.5, 28.5 and -85.5. None falls on the centre line, and an odd one goes above.
        const qreal offset = (i / 2 + 0.5) * step;
        offsets.append(i % 2 == 0 ? -offset : offset);
    }
    std::sort(offsets.begin(), offsets.end());
    QList<QPointF> points;
    for (qreal offset : offsets)
        points.append(QPointF(x, size.height() / 2 + offset));
    return points;
}

PlacedGraph::PlacedGraph(const LocalGraph &graph, const QSizeF &size)
{
    const ZoneLayout layout(graph, size);
    activeID = graph.activeID;
    centerPosition = layout.center;
    // The centre's reason is a filler; captions are made from the reasons of neighbours.
    nodes.append(Node{graph.activeID, graph.activeTitle, false, true, Zone::active, layout.center, 1,
                      LocalGraph::Reason::linkedFromHere});
    const auto add = [this](const QList<LocalGraph::Node> &list, const QList<QPointF> &positions, Zone zone) {
        for (qsizetype i = 0; i < list.size() && i < positions.size(); ++i) {
            const LocalGraph::Node &n = list.at(i);
            nodes.append(Node{n.id, n.title, n.isHub, false, zone, positions.at(i), n.weight, n.reason});
        }
    };
    add(graph.parents, layout.parentPositions, Zone::parent);
    add(graph.children, layout.childPositions, Zone::child);
    add(graph.siblings, layout.siblingPositions, Zone::sibling);
    add(graph.related, layout.relatedPositions, Zone::related);
}

namespace GraphPanelGeometry {

QPointF drift(const QString &id, qreal amplitude, double time, bool reduceMotion)
{
    if (reduceMotion || time <= 0)
        return {};
    // A fixed seed keeps each chip's pattern the same for the life of the process.
    const qint64 hash = qint64(qHash(id, size_t(0x70fe1)));
    // The remainder is taken before abs, which keeps abs away from the smallest qint64, whose
    // negation overflows. r is 0 to 999.
    const qint64 r = std::abs(hash % 1000);
    const double u = 2.0 * double(r) / 1000.0;
    // The period runs from 4 to just under 6 seconds. For r = 500, u is 1, the period 5 and the
    // phase pi.
    const double period = 4 + u;
    const double phase = M_PI * u;
    const double direction = 3 * phase;
    // Dropping whole periods leaves the sine unchanged but keeps its argument small, since time is
    // a very large number of seconds.
    const double k = amplitude * std::sin(2 * M_PI * std::remainder(time, period) / period + phase);
    return QPointF(k * std::cos(direction), k * std::sin(direction));
}

qreal linkWidth(int weight, bool highlighted)
{
    // Weights 1, 2 and 4 give 1.5, 2.25 and 3; heavier links stay at 3. The first branch also
    // keeps zero away from log2.
    const qreal base = weight < 2 ? 1.5 : 1.5 + std::min(0.75 * std::log2(double(weight)), 1.5);
    return highlighted ? base + 0.75 : base;
}

QString nearbyCount(const LocalGraph &graph)
{
    const qsizetype count = graph.parents.size() + graph.children.size() + graph.siblings.size() + graph.related.size();
    return QString::number(count) + (count == 1 ? QStringLiteral(" nearby note") : QStringLiteral(" nearby notes"));
}

std::optional<QString> traceCaption(const LocalGraph &graph, const std::optional<QString> &id)
{
    if (!id)
        return std::nullopt;
    for (const QList<LocalGraph::Node> *list : {&graph.parents, &graph.children, &graph.siblings, &graph.related}) {
        for (const LocalGraph::Node &node : *list) {
            if (node.id != *id)
                continue;
            QString caption = node.title + QStringLiteral(": ") + LocalGraph::caption(node.reason).toLower();
            // These two reasons come from folders, so no link count is added.
            if (node.reason == LocalGraph::Reason::folderNote || node.reason == LocalGraph::Reason::sameFolder)
                return caption;
            if (node.weight == 1)
                return caption + QStringLiteral(" · 1 link");
            return caption + QStringLiteral(" · ") + QString::number(node.weight) + QStringLiteral(" links");
        }
    }
    return std::nullopt;
}

QList<QPointF> dotCentres(const QSizeF &size)
{
    QList<QPointF> dots;
    // The comparison is strict, so a dot centred exactly on the far edge is left out: 48 by 48
    // gives four dots, at 12 and 36 each way.
    for (qreal y = 12; y < size.height(); y += 24)
        for (qreal x = 12; x < size.width(); x += 24)
            dots.append(QPointF(x, y));
    return dots;
}

} // namespace GraphPanelGeometry
