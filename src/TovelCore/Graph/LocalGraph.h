#pragma once

#include <QList>
#include <QString>

class NoteIndex;
class Preferences;
struct TovelNote;

// The notes around one note, in four zones of at most three: parents (hubs that link here and
// the note named after its folder), children (notes it links to), related (other notes that link
// here) and siblings (notes in its folder). A note shows in one zone at most; a note counted in one
// zone's overflow may still show in another.
struct LocalGraph {
    enum class Reason { hubLinksHere, folderNote, linkedFromHere, linksHere, sameFolder };
    static QString caption(Reason reason);

    struct Node {
        QString id;
        QString title; // file name without extension
        bool isHub = false;
        int weight = 1;
        Reason reason = Reason::linkedFromHere;
        bool operator==(const Node &) const = default;
    };

    static constexpr int parentCap = 3;
    static constexpr int childCap = 3;
    static constexpr int siblingCap = 3;
    static constexpr int relatedCap = 3;

    QString activeID;
    QString activeTitle;
    QList<Node> parents;
    QList<Node> children;
    QList<Node> siblings;
    QList<Node> related;
    int parentsMore = 0;
    int childrenMore = 0;
    int siblingsMore = 0;
    int relatedMore = 0;

    bool isEmpty() const { return parents.isEmpty() && children.isEmpty() && siblings.isEmpty() && related.isEmpty(); }
    bool operator==(const LocalGraph &) const = default;

    // The least link degree of a hub: the integer stored under "TovelHubThreshold", used as it is;
    // 3 when nothing or something other than an integer is stored. Read afresh at every call.
    static qint64 hubThreshold(const Preferences &preferences);
    static qint64 hubThreshold();

    // `notes` are every note of the vault, with distinct ids. Never fails.
    static LocalGraph build(const TovelNote &active, const QList<TovelNote> &notes, const NoteIndex &index,
                            const Preferences &preferences);
    static LocalGraph build(const TovelNote &active, const QList<TovelNote> &notes, const NoteIndex &index);
};
