#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

class NoteIndex;
struct TovelNote;

// The web of notes around a centre note: the notes it links with (ring 1) and, at depth 2, the
// notes linked with those (ring 2), ranked and cut to a limit, with the link edges among the
// chosen notes, optional shared edges between notes linked from the same third notes, the reached
// notes counted per top-level folder, and how many candidates did not fit. A plain value; the same
// input always gives the same graph.
struct NoteWebGraph {
    struct Node {
        QString id;
        QString title; // the file name; documents keep their extension
        QString group; // the top-level folder, empty at the top of the vault
        int ring = 0;  // 0 for the centre
        int degree = 0; // edges of either kind touching the node
        bool operator==(const Node &) const = default;
    };

    enum class EdgeKind { link, shared };

    struct Edge {
        QString a; // the end that comes first in node order (the centre, when it is an end)
        QString b;
        EdgeKind kind = EdgeKind::link;
        int aLinksB = 0; // link edges only
        int bLinksA = 0;
        int shared = 0; // shared edges only: notes linking to both

        // a, U+001F, b, U+001F, then "s" or "l".
        QString id() const;
        int weight() const { return kind == EdgeKind::shared ? shared : aLinksB + bLinksA; }
        bool touches(const QString &noteId) const { return a == noteId || b == noteId; }
        // The sentence for the caption bar.
        QString caption(const std::function<QString(const QString &)> &titleOf) const;
        bool operator==(const Edge &) const = default;
    };

    struct Group {
        QString name; // may be empty
        int count = 0;
        bool operator==(const Group &) const = default;
    };

    struct Options {
        int depth = 1;            // 2 or more adds ring 2; there is never a third ring
        bool includeShared = false;
        int minimumShared = 2;    // below 1 acts as 1
        std::optional<QSet<QString>> groups; // nothing keeps every group; the centre is never filtered
        int limit = 30;           // the most nodes, the centre included; below 1 acts as 1
        bool operator==(const Options &) const = default;
    };

    QString centre;
    QList<Node> nodes;  // the centre, then ring 1 in rank order, then ring 2 in rank order
    QList<Edge> edges;  // link edges in pair order, then shared edges in pair order
    int hiddenCount = 0;
    QList<Group> groups; // by count descending, then name

    bool isEmpty() const { return nodes.size() < 2; }
    const Node *node(const QString &id) const;
    bool operator==(const NoteWebGraph &) const = default;

    // Nothing when the centre is not among the notes.
    static std::optional<NoteWebGraph> build(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                             const NoteIndex &index, const Options &options);
    static std::optional<NoteWebGraph> build(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                             const NoteIndex &index);
    // Keys the notes first; of two notes with one id the first wins.
    static std::optional<NoteWebGraph> build(const QString &centre, const QList<TovelNote> &notes,
                                             const NoteIndex &index, const Options &options);
    static std::optional<NoteWebGraph> build(const QString &centre, const QList<TovelNote> &notes, const NoteIndex &index);

    // The title a note has in the graph: its file name, without the extension unless that names a
    // document kind (Report.pdf).
    static QString graphTitle(const TovelNote &note);
    // The top-level folder of an id, or empty for a note at the top of the vault.
    static QString group(const QString &id);
};
