#pragma once

#include "TovelCore/Graph/LocalGraph.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>

// Where the local graph's neighbours sit in the panel's graph area (points, origin top left):
// parents in a row above the centre, children below, siblings in a column on the left and related
// notes on the right.
struct ZoneLayout {
    QSizeF size;
    QPointF center;
    QList<QPointF> parentPositions;
    QList<QPointF> childPositions;
    QList<QPointF> siblingPositions;
    QList<QPointF> relatedPositions;

    ZoneLayout(const LocalGraph &graph, const QSizeF &size);

private:
    static QList<QPointF> horizontalFan(int count, qreal y, const QSizeF &size);
    static QList<QPointF> verticalFan(int count, qreal x, const QSizeF &size);
};

// The local graph laid out: the centre first, then parents, children, siblings and related notes.
struct PlacedGraph {
    enum class Zone { active, parent, child, sibling, related };

    struct Node {
        QString id;
        QString title;
        bool isHub = false;
        bool isActive = false;
        Zone zone = Zone::active;
        QPointF position;
        int weight = 1;
        LocalGraph::Reason reason = LocalGraph::Reason::linkedFromHere;
        bool operator==(const Node &) const = default;
    };

    QList<Node> nodes;
    QString activeID;
    QPointF centerPosition;

    PlacedGraph(const LocalGraph &graph, const QSizeF &size);
};

namespace GraphPanelGeometry {

// How far a chip has drifted from its place at `time` (seconds since 1 January 2001 UTC): a slow
// back-and-forth along a direction and with a period and phase that come from the id's hash.
// Nothing while `reduceMotion` is on or before time starts.
QPointF drift(const QString &id, qreal amplitude, double time, bool reduceMotion);

// The stroke width of the link to a neighbour of `weight` links.
qreal linkWidth(int weight, bool highlighted);

// "N nearby notes" over the capped lists.
QString nearbyCount(const LocalGraph &graph);

// Why the neighbour `id` is there, for the footer; none without such a neighbour.
std::optional<QString> traceCaption(const LocalGraph &graph, const std::optional<QString> &id);

// The centres of the background dots of an area of `size`: every 24 points from (12, 12).
QList<QPointF> dotCentres(const QSizeF &size);

} // namespace GraphPanelGeometry
