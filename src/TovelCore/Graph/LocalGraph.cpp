/*
 * Sorts the notes around an active note into capped zones, using the links and backlinks held by
 * the index. Zones are filled in a fixed order: parents, children, related, siblings. A shared set
 * of claimed ids, started with the active note, keeps later zones from repeating a note, so the
 * order of the steps decides where a note with several ties ends up. Each zone gathers its
 * candidates, sorts them, then places the first few and counts the rest. Nothing is kept between
 * builds.
 */
#include "TovelCore/Graph/LocalGraph.h"

#include "TovelCore/Graph/NoteIdPieces.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Points into the caller's note list, so a candidate is valid only while that list is alive and
// unchanged.
struct Candidate {
    Candidate(const TovelNote *note, int weight, LocalGraph::Reason reason)
        : note(note), title(note->title()), weight(weight), reason(reason)
    {
    }
    const TovelNote *note;
    QString title; // kept, as sorting reads it many times
    int weight;
    LocalGraph::Reason reason;
};

// The degree is looked up by lowercased title, so notes that share a title share a degree; a title
// missing from the index counts as 0.
int linkDegree(const NoteIndex &index, const TovelNote &note)
{
    return index.linkDegreeByLowercasedTitle().value(note.title().toLower(), 0);
}

// How many of the note's links name the active title as written (a folder path doesn't count);
// at least 1, since the index lists it as a backlinker.
int linksHere(const NoteIndex &index, const QString &noteId, const QString &lowercasedActiveTitle)
{
    int count = 0;
    for (const TovelParser::LinkNode &link : index.outgoingLinks().value(noteId)) {
        if (link.target.toLower() == lowercasedActiveTitle)
            ++count;
    }
    return std::max(count, 1);
}

// Orders by weight, then link degree, then title. The sort is stable, so candidates equal in all
// three keep the order they were gathered in.
void sortStrongestFirst(QList<Candidate> &candidates, const NoteIndex &index)
{
    std::stable_sort(candidates.begin(), candidates.end(), [&](const Candidate &a, const Candidate &b) {
        if (a.weight != b.weight)
            return a.weight > b.weight;
        const int degreeA = linkDegree(index, *a.note);
        const int degreeB = linkDegree(index, *b.note);
        if (degreeA != degreeB)
            return degreeA > degreeB;
        return LocalizedCompare::standardLess(a.title, b.title);
    });
}

// Splitting and rejoining evens out stray slashes: "a//b/c.md" and "/a/b/c.md" both give "a/b". A
// note at the top of the vault gives an empty path.
QString folderPath(const QString &id)
{
    QStringList pieces = NoteIdPieces::of(id);
    if (!pieces.isEmpty())
        pieces.removeLast();
    return pieces.join(QLatin1Char('/'));
}

} // namespace

QString LocalGraph::caption(Reason reason)
{
    switch (reason) {
    case Reason::hubLinksHere:
        return QStringLiteral("Hub that links here");
    case Reason::folderNote:
        return QStringLiteral("Folder note");
    case Reason::linkedFromHere:
        return QStringLiteral("Linked from here");
    case Reason::linksHere:
        return QStringLiteral("Links here");
    case Reason::sameFolder:
        return QStringLiteral("Same folder");
    }
    return {};
}

qint64 LocalGraph::hubThreshold(const Preferences &preferences)
{
    return preferences.integerValue(QStringLiteral("TovelHubThreshold")).value_or(3);
}

qint64 LocalGraph::hubThreshold()
{
    return hubThreshold(Preferences::standard());
}

LocalGraph LocalGraph::build(const TovelNote &active, const QList<TovelNote> &notes, const NoteIndex &index)
{
    return build(active, notes, index, Preferences::standard());
}

LocalGraph LocalGraph::build(const TovelNote &active, const QList<TovelNote> &notes, const NoteIndex &index,
                             const Preferences &preferences)
{
    const qint64 threshold = hubThreshold(preferences);
    const QString activeTitle = active.title();
    const QString lowercasedTitle = activeTitle.toLower();

    QSet<QString> seen{active.id()};
    // Holds pointers to the elements of `notes` to avoid copying them; an id absent from it is
    // dropped from the zones even if the index knows it.
    QHash<QString, const TovelNote *> byId;
    byId.reserve(notes.size());
    for (const TovelNote &note : notes)
        byId.insert(note.id(), &note);

    QList<const TovelNote *> backlinkers;
    for (const QString &id : index.backlinkIds(activeTitle)) {
        if (const TovelNote *note = byId.value(id))
            backlinkers.append(note);
    }

    // Shows the first `cap` candidates as nodes and gives the number left over.
    const auto place = [&](const QList<Candidate> &candidates, QList<Node> &zone, int &more, int cap) {
        for (qsizetype i = 0; i < candidates.size() && i < cap; ++i) {
            const Candidate &c = candidates[i];
            zone.append(Node{c.note->id(), c.title, linkDegree(index, *c.note) >= threshold, c.weight, c.reason});
        }
        // Five candidates with a cap of 3 leave 2 over; three or fewer leave 0 rather than a
        // negative number.
        more = std::max(0, int(candidates.size()) - cap);
    };

    LocalGraph graph;
    graph.activeID = active.id();
    graph.activeTitle = activeTitle;

    QList<Candidate> parents;
    for (const TovelNote *note : std::as_const(backlinkers)) {
        if (note->id() != active.id() && linkDegree(index, *note) >= threshold)
            parents.append(Candidate(note, linksHere(index, note->id(), lowercasedTitle), Reason::hubLinksHere));
    }
    const QStringList activePieces = NoteIdPieces::of(active.id());
    if (activePieces.size() >= 2) {
        // The folder's own name is the piece before the file name: for "Work/Plans/x.md" the index
        // is asked for "Plans". An id with a single piece has no folder to ask for.
        const std::optional<QString> folderNote = index.noteId(activePieces[activePieces.size() - 2]);
        // A folder note that already qualified as a hub keeps that reason and its link weight
        // instead of being added twice.
        if (folderNote && *folderNote != active.id() && byId.contains(*folderNote)
            && std::none_of(parents.cbegin(), parents.cend(), [&](const Candidate &c) { return c.note->id() == *folderNote; }))
            parents.append(Candidate(byId.value(*folderNote), 1, Reason::folderNote));
    }
    sortStrongestFirst(parents, index);
    place(parents, graph.parents, graph.parentsMore, parentCap);
    // Only the parents shown are claimed. A fourth parent, cut by the cap, can still appear as a
    // child or a related note.
    for (const Node &node : std::as_const(graph.parents))
        seen.insert(node.id);

    QList<Candidate> children;
    // Maps an id to its position in `children`, which stays right when the list reallocates as it
    // grows. Three links to one note give a single child of weight 3.
    QHash<QString, qsizetype> childAt;
    for (const TovelParser::LinkNode &link : index.outgoingLinks().value(active.id())) {
        const std::optional<QString> id = index.noteId(link.target);
        if (!id || seen.contains(*id) || !byId.contains(*id))
            continue;
        if (const auto at = childAt.constFind(*id); at != childAt.cend()) {
            ++children[*at].weight;
        } else {
            childAt.insert(*id, children.size());
            children.append(Candidate(byId.value(*id), 1, Reason::linkedFromHere));
        }
    }
    sortStrongestFirst(children, index);
    place(children, graph.children, graph.childrenMore, childCap);
    // Unlike parents, the children cut by the cap are claimed too, so they count in the overflow
    // here and do not turn up as related notes or siblings.
    for (const Candidate &c : std::as_const(children))
        seen.insert(c.note->id());

    QList<Candidate> related;
    // What remains are backlinkers that are neither shown parents nor children: those below the
    // hub threshold and hubs cut from the parent zone. Claiming each one at once also skips a
    // repeated id.
    for (const TovelNote *note : std::as_const(backlinkers)) {
        if (seen.contains(note->id()))
            continue;
        related.append(Candidate(note, linksHere(index, note->id(), lowercasedTitle), Reason::linksHere));
        seen.insert(note->id());
    }
    sortStrongestFirst(related, index);
    place(related, graph.related, graph.relatedMore, relatedCap);

    // An active note at the top of the vault has an empty folder path, which matches the other
    // notes at the top.
    const QString activeFolder = folderPath(active.id());
    QList<Candidate> siblings;
    for (const TovelNote &note : notes) {
        if (!seen.contains(note.id()) && folderPath(note.id()) == activeFolder)
            siblings.append(Candidate(&note, 1, Reason::sameFolder));
    }
    // Siblings all weigh 1 and are ordered by title alone, without regard to link degree.
    std::stable_sort(siblings.begin(), siblings.end(), [](const Candidate &a, const Candidate &b) {
        return LocalizedCompare::standardLess(a.title, b.title);
    });
    place(siblings, graph.siblings, graph.siblingsMore, siblingCap);

    return graph;
}
