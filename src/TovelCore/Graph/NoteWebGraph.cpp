/*
 * Grows a web outwards from a centre note and cuts it to a node limit. Neighbours are gathered
 * from links and backlinks, weighted, filtered by folder and ranked; at greater depth the ring 1
 * notes that made the cut are expanded the same way to form ring 2. Edges are worked out only
 * after the choice of notes is final, since they join chosen notes alone, and node degrees only
 * after the edges. Folder counts are taken before filtering and the hidden count after it, so the
 * two need not agree.
 */
#include "TovelCore/Graph/NoteWebGraph.h"

#include "TovelCore/Graph/NoteIdPieces.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TovelNote.h"

#include <algorithm>

namespace {

// Joins two ids into one key. Without a separator, "a" with "bc" and "ab" with "c" would give the
// same key.
const QChar unitSeparator(0x1F);

// One neighbour being ranked; the score combines its weight, a base for its ring and its capped
// link degree.
struct Candidate {
    QString id;
    QString title;
    int score = 0;
};

// The neighbour lookups and ranking of one build; reads only the notes and the index.
class WebBuilder {
public:
    // Keeps references, not copies, so the notes, index and options must outlive the builder.
    WebBuilder(const QHash<QString, TovelNote> &notes, const NoteIndex &index, const NoteWebGraph::Options &options)
        : m_notes(notes), m_index(index), m_options(options)
    {
    }

    // Neighbour id to the number of the note's links that reach it.
    QHash<QString, int> outgoing(const QString &id) const
    {
        QHash<QString, int> counts;
        for (const TovelParser::LinkNode &link : m_index.outgoingLinks().value(id)) {
            const std::optional<QString> target = m_index.noteId(link.target, id);
            // Drops links that resolve to nothing, to the note itself or to a note outside the
            // given set, so later steps can look up each neighbour.
            if (!target || *target == id || !m_notes.contains(*target))
                continue;
            ++counts[*target];
        }
        return counts;
    }

    // Backlinks are asked for by graph title, so a document is looked up with its extension. The
    // note itself and ids outside the given set are left out.
    QStringList incoming(const TovelNote &note) const
    {
        QStringList ids;
        for (const QString &id : m_index.backlinkIds(title(note))) {
            if (id != note.id() && m_notes.contains(id))
                ids.append(id);
        }
        return ids;
    }

    // Neighbour id to weight: a thousand per link out and per backlinking note, and a bonus when
    // the two notes link both ways.
    QHash<QString, int> reach(const QString &id, const QSet<QString> &excluding) const
    {
        const auto note = m_notes.constFind(id);
        if (note == m_notes.cend())
            return {};
        const QHash<QString, int> out = outgoing(id);
        const QStringList in = incoming(*note);
        const QSet<QString> inSet(in.cbegin(), in.cend());
        QHash<QString, int> merged = out;
        // A backlinking note adds one however many links it holds, while links out are counted one
        // by one.
        for (const QString &x : in)
            ++merged[x];
        QHash<QString, int> weights;
        for (auto it = merged.cbegin(); it != merged.cend(); ++it) {
            if (excluding.contains(it.key()))
                continue;
            const bool mutual = out.contains(it.key()) && inSet.contains(it.key());
            // Two links out to a note that links back merge to 3, giving 3 * 1000 + 100000 =
            // 103000. A one-way neighbour would need over a hundred links to outrank it.
            weights.insert(it.key(), it.value() * 1000 + (mutual ? 100000 : 0));
        }
        return weights;
    }

    // Turns weights into a sorted list, dropping notes outside the wanted groups. The filter acts
    // here and not in the lookups, so callers can still count what it removes.
    QList<Candidate> ranked(const QHash<QString, int> &weights, int base) const
    {
        QList<Candidate> candidates;
        candidates.reserve(weights.size());
        for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
            if (m_options.groups && !m_options.groups->contains(NoteWebGraph::group(it.key())))
                continue;
            const QString t = title(m_notes.value(it.key()));
            const int degree = m_index.linkDegreeByLowercasedTitle().value(t.toLower(), 0);
            // Capping the degree at 999 keeps it below the 1000 of a single link, so it only
            // orders notes of equal weight. Weight 2000, base 0 and degree 1500 give 2999, still
            // under the 3000 of one more link.
            candidates.append({it.key(), t, it.value() + base + std::min(degree, 999)});
        }
        // The id breaks every tie, so the hash's order never shows.
        std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
            if (a.score != b.score)
                return a.score > b.score;
            if (const int order = LocalizedCompare::standardCompare(a.title, b.title); order != 0)
                return order < 0;
            return QString::compare(a.id, b.id) < 0;
        });
        return candidates;
    }

    // Titles are cached because lookups and ranking ask for them repeatedly. The cache is filled
    // from const methods, so one builder must not be used from several threads at once.
    QString title(const TovelNote &note) const
    {
        auto cached = m_titles.constFind(note.id());
        if (cached == m_titles.cend())
            cached = m_titles.insert(note.id(), NoteWebGraph::graphTitle(note));
        return *cached;
    }

private:
    const QHash<QString, TovelNote> &m_notes;
    const NoteIndex &m_index;
    const NoteWebGraph::Options &m_options;
    mutable QHash<QString, QString> m_titles;
};

} // namespace

QString NoteWebGraph::Edge::id() const
{
    // The kind letter keeps a link edge and a shared edge between the same ends apart.
    return a + unitSeparator + b + unitSeparator + (kind == EdgeKind::shared ? u's' : u'l');
}

QString NoteWebGraph::Edge::caption(const std::function<QString(const QString &)> &titleOf) const
{
    if (kind == EdgeKind::shared) {
        if (shared == 1)
            return QStringLiteral("Linked together in 1 note");
        return QStringLiteral("Linked together in %1 notes").arg(shared);
    }
    // A link edge from the build has at least one link in some direction, so the last branch means
    // that b links to a. Counts of 2 and 1 read as linking to each other, followed by "3 links".
    QString text;
    if (aLinksB >= 1 && bLinksA >= 1)
        text = titleOf(a) + QStringLiteral(" and ") + titleOf(b) + QStringLiteral(" link to each other");
    else if (aLinksB >= 1)
        text = titleOf(a) + QStringLiteral(" links to ") + titleOf(b);
    else
        text = titleOf(b) + QStringLiteral(" links to ") + titleOf(a);
    const int total = aLinksB + bLinksA;
    if (total >= 2)
        text += QStringLiteral(" \u00B7 %1 links").arg(total);
    return text;
}

// Searches the nodes one by one and returns a pointer into the list, or null when the id is
// absent. The pointer is good only until the list changes.
const NoteWebGraph::Node *NoteWebGraph::node(const QString &id) const
{
    const auto found = std::find_if(nodes.cbegin(), nodes.cend(), [&](const Node &n) { return n.id == id; });
    return found == nodes.cend() ? nullptr : &*found;
}

QString NoteWebGraph::graphTitle(const TovelNote &note)
{
    if (DocumentFileKind::fromPathExtension(FileName::pathExtension(note.fileUrl)))
        return FileName::lastComponent(note.fileUrl);
    return FileName::baseName(note.fileUrl);
}

// "Work/Plans/x.md" gives "Work"; "x.md" has no folder piece and gives an empty string.
QString NoteWebGraph::group(const QString &id)
{
    const QStringList pieces = NoteIdPieces::of(id);
    return pieces.size() >= 2 ? pieces.first() : QString();
}

std::optional<NoteWebGraph> NoteWebGraph::build(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                                const NoteIndex &index)
{
    return build(centre, notesByID, index, Options());
}

std::optional<NoteWebGraph> NoteWebGraph::build(const QString &centre, const QList<TovelNote> &notes, const NoteIndex &index)
{
    return build(centre, notes, index, Options());
}

std::optional<NoteWebGraph> NoteWebGraph::build(const QString &centre, const QList<TovelNote> &notes,
                                                const NoteIndex &index, const Options &options)
{
    QHash<QString, TovelNote> byId;
    byId.reserve(notes.size());
    for (const TovelNote &note : notes) {
        if (!byId.contains(note.id()))
            byId.insert(note.id(), note);
    }
    return build(centre, byId, index, options);
}

std::optional<NoteWebGraph> NoteWebGraph::build(const QString &centre, const QHash<QString, TovelNote> &notesByID,
                                                const NoteIndex &index, const Options &options)
{
    if (!notesByID.contains(centre))
        return std::nullopt;
    const WebBuilder web(notesByID, index, options);
    // The centre takes one place, so a limit of 30 leaves 29 for neighbours, and a limit of 0
    // leaves the centre alone.
    const int cap = std::max(1, options.limit);

    QSet<QString> visited{centre};
    const QHash<QString, int> ring1 = web.reach(centre, visited);
    QHash<QString, int> groupCounts;
    // Counted from the unfiltered ring, so a folder that the options hide still appears in the
    // groups with its full count.
    for (auto it = ring1.cbegin(); it != ring1.cend(); ++it)
        ++groupCounts[group(it.key())];

    // The base is the same for all of ring 1 and does not alter the order within it; the rings are
    // ranked in separate lists.
    const QList<Candidate> c1 = web.ranked(ring1, 1000000);
    qsizetype total = c1.size();
    QList<std::pair<QString, int>> chosen{{centre, 0}};
    const qsizetype ring1Count = std::min<qsizetype>(cap - 1, c1.size());
    for (qsizetype i = 0; i < ring1Count; ++i)
        chosen.append({c1[i].id, 1});
    // Marks the whole of ring 1 as visited, including notes filtered out or cut by the limit, so
    // none of them can return as ring 2.
    for (auto it = ring1.cbegin(); it != ring1.cend(); ++it)
        visited.insert(it.key());

    if (options.depth >= 2) {
        QHash<QString, int> ring2;
        // Only the ring 1 notes that were chosen are expanded. A note reached from two of them
        // sums its weights: 1000 and 2000 give 3000.
        for (qsizetype i = 0; i < ring1Count; ++i) {
            const QHash<QString, int> reached = web.reach(c1[i].id, visited);
            for (auto it = reached.cbegin(); it != reached.cend(); ++it)
                ring2[it.key()] += it.value();
        }
        for (auto it = ring2.cbegin(); it != ring2.cend(); ++it)
            ++groupCounts[group(it.key())];
        const QList<Candidate> c2 = web.ranked(ring2, 0);
        total += c2.size();
        // Ring 2 gets what ring 1 left free: with a limit of 30 and 20 notes in ring 1, 9 places
        // remain.
        const qsizetype room = std::max<qsizetype>(0, (cap - 1) - ring1Count);
        for (qsizetype i = 0; i < room && i < c2.size(); ++i)
            chosen.append({c2[i].id, 2});
    }

    QSet<QString> chosenIds;
    for (const auto &[id, ring] : std::as_const(chosen))
        chosenIds.insert(id);
    // For each chosen note, its link counts to other chosen notes, gathered once so that the pair
    // loop below needs no index lookups.
    QHash<QString, QHash<QString, int>> links;
    for (const auto &[id, ring] : std::as_const(chosen)) {
        QHash<QString, int> &targets = links[id];
        const QHash<QString, int> out = web.outgoing(id);
        for (auto it = out.cbegin(); it != out.cend(); ++it) {
            if (chosenIds.contains(it.key()))
                targets.insert(it.key(), it.value());
        }
    }

    NoteWebGraph graph;
    graph.centre = centre;
    QSet<QString> linkedPairs;
    // Visits each unordered pair once, with the earlier chosen note as `a`. The shared pass below
    // walks the same order, which is why its pair keys match those stored here.
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        for (qsizetype j = i + 1; j < chosen.size(); ++j) {
            const QString &a = chosen[i].first;
            const QString &b = chosen[j].first;
            const int ab = links.value(a).value(b, 0);
            const int ba = links.value(b).value(a, 0);
            if (ab + ba >= 1) {
                graph.edges.append({a, b, EdgeKind::link, ab, ba, 0});
                linkedPairs.insert(a + unitSeparator + b);
            }
        }
    }

    if (options.includeShared) {
        QHash<QString, QSet<QString>> backlinkers;
        // The backlinkers are not limited to chosen notes: a third note outside the graph can
        // still give two chosen notes a shared edge.
        for (const auto &[id, ring] : std::as_const(chosen)) {
            if (const auto note = notesByID.constFind(id); note != notesByID.cend()) {
                const QStringList in = web.incoming(*note);
                backlinkers.insert(id, QSet<QString>(in.cbegin(), in.cend()));
            }
        }
        const int minimum = std::max(1, options.minimumShared);
        for (qsizetype i = 0; i < chosen.size(); ++i) {
            for (qsizetype j = i + 1; j < chosen.size(); ++j) {
                const QString &a = chosen[i].first;
                const QString &b = chosen[j].first;
                // A pair with a direct link gets no shared edge, so two nodes are joined by one
                // edge at most.
                if (linkedPairs.contains(a + unitSeparator + b))
                    continue;
                QSet<QString> common = backlinkers.value(a);
                common.intersect(backlinkers.value(b));
                common.remove(a);
                common.remove(b);
                if (common.size() >= minimum)
                    graph.edges.append({a, b, EdgeKind::shared, 0, 0, int(common.size())});
            }
        }
    }

    // Must run after both edge passes, since a node's degree counts link and shared edges alike.
    QHash<QString, int> degrees;
    for (const Edge &edge : std::as_const(graph.edges)) {
        ++degrees[edge.a];
        ++degrees[edge.b];
    }
    graph.nodes.reserve(chosen.size());
    for (const auto &[id, ring] : std::as_const(chosen))
        graph.nodes.append({id, web.title(notesByID.value(id)), group(id), ring, degrees.value(id, 0)});

    for (auto it = groupCounts.cbegin(); it != groupCounts.cend(); ++it)
        graph.groups.append({it.key(), it.value()});
    // Names are unique, coming from hash keys, so comparing count and then name settles the order
    // fully and the hash's order does not show.
    std::sort(graph.groups.begin(), graph.groups.end(), [](const Group &a, const Group &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return QString::compare(a.name, b.name) < 0;
    });

    // The total leaves out the centre, hence the minus one. With 40 ranked candidates and 30
    // chosen notes, 40 - 29 = 11 are hidden.
    graph.hiddenCount = int(std::max<qsizetype>(0, total - (chosen.size() - 1)));
    return graph;
}
