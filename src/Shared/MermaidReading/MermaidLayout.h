#pragma once

#include "Shared/MermaidReading/MermaidGraph.h"
#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidStyle.h"
#include "TovelText/Font.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <utility>

// The layered drawing of a graph: cycles broken by reversing depth-first back edges, ranks by
// longest path, long edges split by dummy points, barycentre ordering, packed coordinates. Also
// the final margin pass that every scene builder ends with.
namespace MermaidLayout {

// A layout holds at most this many items (nodes and the dummy points of long edges).
inline constexpr qsizetype maximumItems = 200000;

// The whole drawing of a graph; reads only the style's font size. Absent only when the graph's
// nodes and dummy points would pass `maximumItems`.
std::optional<MermaidScene> scene(const MermaidGraph &graph, const MermaidStyle &style);

// The size of a node drawn without a table.
QSizeF nodeSize(const MermaidGraph::Node &node, const Font &font);

// Centres along a line as close to `desired` as `gap` between neighbours allows; `extents` holds
// at least as many values as `desired`.
QList<qreal> pack(const QList<qreal> &desired, const QList<qreal> &extents, qreal gap);

// Where the ray from the rect's centre toward `toward` leaves the node's outline.
QPointF clip(const QRectF &rect, MermaidScene::Shape shape, bool isDot, const QPointF &toward);

// The scene moved so that everything it draws lies at least 16 points inside its top and left
// edges, and grown to hold everything plus 16 points. A scene that draws nothing is unchanged.
MermaidScene fitted(const MermaidScene &scene, const Font &font);

// Which of the edges (pairs of node positions) a depth-first search over the nodes in order,
// following each node's edges in order, finds leading back to a node on its stack. Reversing
// them leaves no cycle.
QList<bool> reversedEdges(qsizetype nodeCount, const QList<std::pair<qsizetype, qsizetype>> &edges);

} // namespace MermaidLayout
