#pragma once

#include "TovelCore/Support/TovelError.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QString>
#include <optional>

// One board in memory, and the reader and writer of its ".canvas" file.
//
// Every node and edge is kept as the JSON object it was read from; the typed readers look their
// key up on every call. Keys and values nothing here knows, and top-level keys other than "nodes"
// and "edges", therefore survive a read and a write unchanged. The document is a value: copying it
// copies everything, and an edit changes only the copy it is made on.
class CanvasDocument {
public:
    enum class NodeType { text, file, link, group };
    enum class Side { top, right, bottom, left };
    enum class EndShape { none, arrow };
    // Which end of an edge an edit means.
    enum class Endpoint { from, to };

    static QString rawValue(NodeType type);
    static QString rawValue(Side side);
    static QString rawValue(EndShape shape);
    static std::optional<NodeType> nodeTypeFromRawValue(const QString &raw);
    static std::optional<Side> sideFromRawValue(const QString &raw);
    static std::optional<EndShape> endShapeFromRawValue(const QString &raw);
    static const QList<Side> &allSides();
    static Side opposite(Side side);

    class Node {
    public:
        Node() = default;
        explicit Node(QJsonObject raw) : m_raw(std::move(raw)) {}
        const QJsonObject &raw() const { return m_raw; }

        QString id() const;
        // `text` also for a kind this program doesn't know; the raw value stays as read.
        NodeType type() const;
        double x() const;
        double y() const;
        double width() const;  // 200 when absent
        double height() const; // 120 when absent
        QRectF frame() const;
        std::optional<QString> text() const;
        std::optional<QString> file() const;
        std::optional<QString> subpath() const;
        std::optional<QString> url() const;
        std::optional<QString> label() const;
        std::optional<QString> color() const;
        std::optional<QString> caption() const;
        // A file card whose path names an image by its extension: drawn as the picture itself.
        bool isImage() const;

        friend bool operator==(const Node &, const Node &) = default;

    private:
        QJsonObject m_raw;
    };

    class Edge {
    public:
        Edge() = default;
        explicit Edge(QJsonObject raw) : m_raw(std::move(raw)) {}
        const QJsonObject &raw() const { return m_raw; }

        QString id() const;
        QString fromNode() const;
        // Absent means the side floats: it is chosen when the edge is drawn.
        std::optional<Side> fromSide() const;
        EndShape fromEnd() const; // only "arrow" gives an arrow
        QString toNode() const;
        std::optional<Side> toSide() const;
        EndShape toEnd() const; // only "none" gives none
        std::optional<QString> color() const;
        std::optional<QString> label() const;

        friend bool operator==(const Edge &, const Edge &) = default;

    private:
        QJsonObject m_raw;
    };

    // What removing a node takes away, kept for undo: the node, its position, and its edges with
    // their positions in ascending order.
    struct RemovedNode {
        QJsonObject raw;
        qsizetype index = 0;
        QList<QPair<QJsonObject, qsizetype>> edges;
        friend bool operator==(const RemovedNode &, const RemovedNode &) = default;
    };

    // The file is JSON but not a board.
    class CanvasError : public TovelError {
    public:
        enum class Code { notAnObject };
        explicit CanvasError(Code code);
        Code code() const { return m_code; }

    private:
        Code m_code;
    };

    // The bytes are not JSON the reader accepts, or a value can't be written as JSON.
    class JsonError : public TovelError {
    public:
        using TovelError::TovelError;
    };

    // An empty board.
    CanvasDocument() = default;
    // Reads a board from the bytes of a ".canvas" file. Blank bytes give an empty board. Throws
    // JsonError for bytes that are not a JSON object or array, and CanvasError for anything else
    // that is not a board. Never leaves a partial document: it reads all of it or throws.
    explicit CanvasDocument(const QByteArray &data);
    // Reads the file at `path`; a file that can't be read throws FileError.
    static CanvasDocument contentsOf(const QString &path);

    // The board as pretty-printed JSON with sorted keys. Throws JsonError for a value JSON can't
    // hold (a number that is not finite).
    QByteArray serialised() const;

    const QList<Node> &nodes() const { return m_nodes; }
    const QList<Edge> &edges() const { return m_edges; }

    // The first node, in drawing order, whose id is exactly `id`.
    std::optional<Node> node(const QString &id) const;

    // The rectangle that holds every node with a margin around it; a fixed area for an empty board.
    QRectF contentBounds() const;
    // "3 cards · 2 edges · 1 groups": for the status bar and the window subtitle.
    QString summary() const;

    // A fresh 16-digit hexadecimal id from the system's random source.
    static QString newID();

    // Points every file card showing `from` (a vault-relative path) at `to`. True when any
    // card changed.
    bool retargetFileNodes(const QString &from, const QString &to);

    friend bool operator==(const CanvasDocument &, const CanvasDocument &) = default;

private:
    QList<Node> m_nodes;
    QList<Edge> m_edges;
    QJsonObject m_extraTopLevel;
};
