#pragma once

#include "Shared/CanvasKit/CanvasNumberText.h"
#include "TovelCore/Support/TovelError.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QRectF>
#include <QSet>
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
        // The id and its hash are taken once here: every edit finds its node by walking the list,
        // and comparing hashes first spares following every id into memory.
        explicit Node(QJsonObject raw)
            : m_raw(std::move(raw)), m_id(m_raw.value(QLatin1StringView("id")).toString()), m_idHash(qHash(m_id))
        {
        }
        const QJsonObject &raw() const { return m_raw; }

        const QString &id() const { return m_id; }
        size_t idHash() const { return m_idHash; } // qHash(id())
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
        QString m_id;
        size_t m_idHash = 0;
    };

    class Edge {
    public:
        Edge() = default;
        explicit Edge(QJsonObject raw)
            : m_raw(std::move(raw)), m_id(m_raw.value(QLatin1StringView("id")).toString()), m_idHash(qHash(m_id))
        {
        }
        const QJsonObject &raw() const { return m_raw; }

        const QString &id() const { return m_id; }
        size_t idHash() const { return m_idHash; } // qHash(id())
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
        QString m_id;
        size_t m_idHash = 0;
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

    // MARK: Editing
    //
    // Every edit the board makes goes through one of these. A truth value is true exactly when the
    // document changed; an optional result is absent when the edit was refused. Nodes and edges
    // are found by the first exact id match; none of them looks at a node's type. Frames are
    // stored as whole numbers, halves rounded away from zero and sizes at least 1; a frame with a
    // value that is not finite or does not fit a 64-bit integer is refused.

    // Writes the node's position and size.
    bool updateNodeFrame(const QString &id, const QRectF &frame);
    // Sets "shape" under "styleAttributes"; absent, empty and "rectangle" clear it.
    bool updateNodeShape(const QString &id, const std::optional<QString> &shape);
    // Sets "color"; absent or empty clears it.
    bool updateNodeColor(const QString &id, const std::optional<QString> &color);
    // Sets "caption" as given; a caption of only white space clears it.
    bool updateNodeCaption(const QString &id, const QString &caption);
    // Sets "label"; only the empty text clears it.
    bool updateNodeLabel(const QString &id, const QString &label);
    // Sets "text", even to the empty text.
    bool updateNodeText(const QString &id, const QString &text);

    // Puts a node object back (undo, paste) at `index`, or at the end when absent or past the
    // end. Refuses an object without a non-empty "id", an id already present and a negative index.
    std::optional<QString> insertNode(const QJsonObject &raw, std::optional<qsizetype> index = std::nullopt);
    // Append a card on top of the others and return its new id.
    std::optional<QString> addTextNode(const QString &text, const QRectF &frame,
                                       const std::optional<QString> &color = std::nullopt);
    std::optional<QString> addFileNode(const QString &file, const QRectF &frame);
    std::optional<QString> addLinkNode(const QString &url, const QRectF &frame);
    // A group around the rectangles grown by `padding`, behind every other node. Nothing for no
    // rectangles.
    std::optional<QString> addGroup(const std::optional<QString> &label, const QList<QRectF> &around,
                                    double padding);
    // Removes a node and every edge attached to it, and returns what undo needs to put them back.
    std::optional<RemovedNode> removeNode(const QString &id);
    // Puts a removed node and its edges back at their positions (at the end where the list has
    // become shorter, or where a position is negative).
    void restore(const RemovedNode &removed);

    // Appends an edge between two different existing nodes, with no marks written.
    std::optional<QString> addEdge(const QString &from, const QString &to, std::optional<Side> fromSide = std::nullopt,
                                   std::optional<Side> toSide = std::nullopt);
    // Moves one end of an edge to a node and side (no side: the end floats). Refuses a missing
    // node and a node the other end already names.
    bool updateEdge(const QString &id, Endpoint moving, const QString &to, std::optional<Side> side);
    // Sets "label"; only the empty text clears it.
    bool updateEdgeLabel(const QString &id, const QString &label);
    // Sets "color"; absent or empty clears it.
    bool updateEdgeColor(const QString &id, const std::optional<QString> &color);
    // Sets the marks at both ends, storing the defaults (no start mark, an end arrow) by absence.
    bool updateEdgeEnds(const QString &id, EndShape fromEnd, EndShape toEnd);
    // Removes the first edge with that id and returns it with its former position.
    std::optional<QPair<QJsonObject, qsizetype>> takeEdge(const QString &id);
    // Puts an edge object back; the same rules as `insertNode`. The nodes it names are not checked.
    std::optional<QString> insertEdge(const QJsonObject &raw, std::optional<qsizetype> index = std::nullopt);
    bool removeEdge(const QString &id);

    // Moves the nodes named in `ids` to the top (`toFront`) or the bottom of the drawing order,
    // keeping their order among themselves.
    bool moveNodes(const QSet<QString> &ids, bool toFront);
    // Puts the nodes into the order of `ids` (undo of a change of order). The list must name every
    // node exactly once; anything else changes nothing and gives false. True even when the order
    // is the same.
    bool reorderNodes(const QList<QString> &ids);

    friend bool operator==(const CanvasDocument &, const CanvasDocument &) = default;

private:
    std::optional<qsizetype> nodeIndex(const QString &id) const;
    std::optional<qsizetype> edgeIndex(const QString &id) const;

    QList<Node> m_nodes;
    QList<Edge> m_edges;
    QJsonObject m_extraTopLevel;
    // How the file spelled numbers no double writes back as it had them.
    CanvasNumberText::Spellings m_numberSpellings;
};
