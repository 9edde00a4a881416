#pragma once

#include "Shared/MermaidReading/MermaidScene.h"
#include "Shared/MermaidReading/MermaidTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The neutral graph that flowcharts, state, class and entity-relationship diagrams are read into
// and the layered layout draws. Every edge names two nodes of `nodes`; `index` maps every node id
// to its position.
struct MermaidGraph {
    // The flow of the ranks.
    enum class Direction { down, up, right, left };

    struct Node {
        Node() = default;
        Node(QString id, QString label, MermaidScene::Shape shape = MermaidScene::Shape::rectangle)
            : id(std::move(id)), label(std::move(label)), shape(shape)
        {
        }

        QString id;
        // The id when none is given.
        QString label;
        MermaidScene::Shape shape = MermaidScene::Shape::rectangle;
        // Drawn as a small filled dot (start and end pseudo-states).
        bool isDot = false;
        // A compartment box (classes, entities).
        std::optional<MermaidTable> table;

        friend bool operator==(const Node &, const Node &) = default;
    };

    struct Edge {
        Edge() = default;
        // Every other field takes its default.
        Edge(QString from, QString to) : from(std::move(from)), to(std::move(to)) {}

        QString from;
        QString to;
        std::optional<QString> label;
        bool dashed = false;
        bool thick = false;
        // Takes part in the layout but is not drawn.
        bool invisible = false;
        bool arrowAtEnd = false;
        bool arrowAtStart = false;
        // The mark at the `to` end, and at the `from` end unless `startMark` is given.
        MermaidScene::Line::EndMark endMark;
        std::optional<MermaidScene::Line::EndMark> startMark;
        // Small texts next to the two ends (cardinalities).
        std::optional<QString> startLabel;
        std::optional<QString> endLabel;

        friend bool operator==(const Edge &, const Edge &) = default;
    };

    struct Group {
        QString title;
        // Node ids in order of joining.
        QStringList members;

        friend bool operator==(const Group &, const Group &) = default;
    };

    Direction direction = Direction::down;
    QList<Node> nodes;
    QHash<QString, qsizetype> index;
    QList<Edge> edges;
    QList<Group> groups;

    friend bool operator==(const MermaidGraph &, const MermaidGraph &) = default;

    // The node with that id.
    std::optional<Node> node(const QString &id) const;
    bool contains(const QString &id) const { return index.contains(id); }
    // Appends a node whose id is new, keeping `index` in step.
    void append(Node node);
};
