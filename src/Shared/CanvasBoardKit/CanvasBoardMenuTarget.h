#pragma once

#include <QPointF>
#include <QString>
#include <variant>

// What a right-click on a board landed on, for a host that builds its own menus.
struct CanvasBoardMenuTarget {
    struct Node {
        QString id;
    };
    struct Edge {
        QString id;
    };
    // A point in view coordinates.
    struct Empty {
        QPointF point;
    };
    std::variant<Node, Edge, Empty> value;
};
