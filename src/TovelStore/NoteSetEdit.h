#pragma once

#include "TovelCore/Vault/NoteSortOrder.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelCore/Vault/TovelTreeNode.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

// Changing a few notes of a sorted note set in place, with the same result as building it again:
// the list as a stable sort would leave it, the lookup table, the titles and the folder tree. At
// 10,000 notes a rebuild (sort, table, tree) holds the main thread for tens of milliseconds; the
// edit touches what changed. Where the edit could differ from a rebuild (notes of equal names
// side by side, a list not in order), it declines and changes nothing.
struct NoteSetEdit {
    QList<TovelNote> &notes; // sorted by `order`
    QHash<QString, TovelNote> &notesById;
    QStringList &titles; // the notes' titles, in the list's order
    QList<TovelTreeNode> *tree = nullptr; // the tree of the notes and `folders`; null to leave it
    const QStringList &folders;
    NoteSortOrder order;

    struct Result {
        bool notesChanged = false;
        bool notesByIdChanged = false;
        bool titlesChanged = false;
    };

    // Removes the notes with the ids in `removed` and puts `note` in (in place of the note with its
    // id, if there is one not removed). Returns nothing and changes nothing when it cannot be done
    // exactly as a rebuild would do it.
    std::optional<Result> apply(const QSet<QString> &removed, const std::optional<TovelNote> &note);
};

namespace NoteTreeEdit {

// The tree in `order` with the note of `id` taken out (and folders left empty that are not in
// `folders`; by date, the folders above it moved to their new dates), or nothing when it is not
// found where its id says.
std::optional<QList<TovelTreeNode>> removingNote(QList<TovelTreeNode> tree, const QString &id, const QStringList &folders,
                                                 NoteSortOrder order);

// Whether a note whose title equals the one put in comes before it in the store's list.
using TiedBefore = std::function<bool(const TovelNote &tied)>;

// The tree in `order` with `note` put in (by date, the folders above it moved to their new
// dates), or nothing when an entry ties with another on the way (a rebuild orders those by their
// place in the list). `tiedBefore` says where the note goes among notes it ties with (by name an
// equal title, by date an equal date and title); without it such a tie is declined too.
std::optional<QList<TovelTreeNode>> insertingNote(QList<TovelTreeNode> tree, const TovelNote &note, NoteSortOrder order,
                                                  const TiedBefore &tiedBefore = {});

// Whether `note` can take the place of the note node with its id, giving the tree that taking it
// out and putting it in again would give.
bool canReplaceNote(const QList<TovelTreeNode> &tree, const TovelNote &note, NoteSortOrder order);
// Replaces that node where it stands; only after canReplaceNote answered true.
void replaceNote(QList<TovelTreeNode> &tree, const TovelNote &note);

// The same for many notes at once (keyed by id), each folder's level walked once for all the notes
// in it rather than once for each.
bool canReplaceNotes(const QList<TovelTreeNode> &tree, const QHash<QString, TovelNote> &notes, NoteSortOrder order);
// Replaces those nodes where they stand; only after canReplaceNotes answered true.
void replaceNotes(QList<TovelTreeNode> &tree, const QHash<QString, TovelNote> &notes);

// Whether taking the note of `removedId` out and putting `note` in can be done where the tree
// stands: no folder is left empty and no name ties on the way.
bool canMoveNote(const QList<TovelTreeNode> &tree, const QString &removedId, const TovelNote &note, NoteSortOrder order,
                 const QStringList &folders);
// Does it; only after canMoveNote answered true.
void moveNote(QList<TovelTreeNode> &tree, const QString &removedId, const TovelNote &note, NoteSortOrder order,
              const QStringList &folders);

} // namespace NoteTreeEdit
