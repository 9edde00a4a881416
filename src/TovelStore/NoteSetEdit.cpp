#include "TovelStore/NoteSetEdit.h"

#include "TovelCore/Support/LocalizedCompare.h"

#include <QVarLengthArray>

#include <algorithm>
#include <limits>

namespace {

QStringList components(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

bool byName(NoteSortOrder order)
{
    return order == NoteSortOrder::nameAscending || order == NoteSortOrder::nameDescending;
}

// The order of names in a name-ordered level: negative when `a` comes first, 0 for a tie.
int nameOrder(const QString &a, const QString &b, NoteSortOrder order)
{
    const int compared = LocalizedCompare::standardCompare(a, b);
    return order == NoteSortOrder::nameDescending ? -compared : compared;
}


// The store's order of the list: whether the note of `a` (title `aTitle`) comes before that of `b`.
bool listLess(const TovelNote &a, const QString &aTitle, const TovelNote &b, const QString &bTitle, NoteSortOrder order)
{
    switch (NoteSortOrder::Case(order)) {
    case NoteSortOrder::nameAscending: return LocalizedCompare::standardCompare(aTitle, bTitle) < 0;
    case NoteSortOrder::nameDescending: return LocalizedCompare::standardCompare(aTitle, bTitle) > 0;
    // A note without a date counts as the distant past, as in the store's sort.
    case NoteSortOrder::modifiedNewest: return a.loadedModificationDate > b.loadedModificationDate;
    case NoteSortOrder::modifiedOldest: return a.loadedModificationDate < b.loadedModificationDate;
    }
    return false;
}

// Takes the note `id` out of one level of the tree; false when the level has no such note.
bool eraseNote(QList<TovelTreeNode> &level, const QString &id)
{
    const auto note = std::find_if(level.begin(), level.end(), [&](const TovelTreeNode &node) {
        return !node.isFolder() && node.noteValue() && node.noteValue()->id() == id;
    });
    if (note == level.end())
        return false;
    level.erase(note);
    return true;
}

qsizetype folderAt(const QList<TovelTreeNode> &level, const QString &name)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (level[i].isFolder() && level[i].name() == name)
            return i;
    }
    return -1;
}

// Whether the vault lists the folder of tree path `path` (which keeps it shown while empty). Asked
// only when a folder runs empty: reading every folder of the vault for each note moved or added
// would cost a pass over thousands of paths for nothing.
bool isListedFolder(const QStringList &folders, const QString &path)
{
    return std::any_of(folders.cbegin(), folders.cend(), [&](const QString &listed) {
        if (listed == path)
            return true;
        // A listed path may carry slashes the tree's paths do not.
        return listed.contains(QLatin1Char('/')) && components(listed).join(QLatin1Char('/')) == path;
    });
}

bool insertInto(QList<TovelTreeNode> &level, const QStringList &parts, qsizetype depth, const TovelNote &note,
                NoteSortOrder order, const NoteTreeEdit::TiedBefore &tiedBefore)
{
    const auto firstNote = std::find_if(level.begin(), level.end(), [](const TovelTreeNode &node) { return !node.isFolder(); });
    if (depth == parts.size() - 1) {
        const QString title = note.title();
        auto at = std::partition_point(firstNote, level.end(), [&](const TovelTreeNode &node) {
            return nameOrder(node.noteValue()->title(), title, order) < 0;
        });
        if (at != level.end() && nameOrder(at->noteValue()->title(), title, order) == 0) {
            // A rebuild keeps equal titles in the list's order: the note goes after those of
            // them the list holds before it.
            if (!tiedBefore)
                return false;
            while (at != level.end() && nameOrder(at->noteValue()->title(), title, order) == 0 && tiedBefore(*at->noteValue()))
                ++at;
        }
        level.insert(at, TovelTreeNode::note(note));
        return true;
    }
    const QString &name = parts[depth];
    auto folder = std::find_if(level.begin(), firstNote, [&](const TovelTreeNode &node) { return node.name() == name; });
    if (folder == firstNote) {
        const auto at = std::partition_point(level.begin(), firstNote,
                                             [&](const TovelTreeNode &node) { return nameOrder(node.name(), name, order) < 0; });
        if (at != firstNote && nameOrder(at->name(), name, order) == 0)
            return false;
        folder = level.insert(at, TovelTreeNode::folder(parts.mid(0, depth + 1).join(QLatin1Char('/')), name, {}));
    }
    const QString path = folder->path();
    QList<TovelTreeNode> children = folder->childNodes();
    *folder = TovelTreeNode::folder(path, name, {});
    const bool inserted = insertInto(children, parts, depth + 1, note, order, tiedBefore);
    *folder = TovelTreeNode::folder(path, name, std::move(children));
    return inserted;
}

// A date-ordered level lists its folders by the newest (or oldest) date below them and its notes
// by their own, each with ties broken by the name ascending; an undated entry counts as the
// distant past.
using EntryDate = std::optional<QDateTime>;

bool newestFirst(NoteSortOrder order)
{
    return order == NoteSortOrder::modifiedNewest;
}

// Negative when the entry of `aDate` and `aName` comes first in a date-ordered level, 0 for a tie.
int dateEntryOrder(const EntryDate &aDate, const QString &aName, const EntryDate &bDate, const QString &bName, NoteSortOrder order)
{
    if (aDate != bDate)
        return (newestFirst(order) ? aDate > bDate : aDate < bDate) ? -1 : 1;
    return LocalizedCompare::standardCompare(aName, bName);
}

// The date a folder of these children is ordered by: the newest (or oldest) of the dated notes
// below it. The level is in order already, so only its first dated folder and note are read.
EntryDate folderDate(const QList<TovelTreeNode> &children, NoteSortOrder order)
{
    EntryDate best;
    const auto consider = [&](const EntryDate &date) {
        if (date && (!best || (newestFirst(order) ? *date > *best : *date < *best)))
            best = date;
    };
    const auto firstNote = std::find_if(children.begin(), children.end(), [](const TovelTreeNode &node) { return !node.isFolder(); });
    for (auto folder = children.begin(); folder != firstNote; ++folder) {
        // Newest first, an undated folder sorts last: the first one holds the newest date. Oldest
        // first, undated folders lead and are passed over.
        const EntryDate date = folderDate(folder->childNodes(), order);
        if (date || newestFirst(order)) {
            consider(date);
            break;
        }
    }
    const auto firstDated = newestFirst(order)
        ? firstNote
        : std::partition_point(firstNote, children.end(), [](const TovelTreeNode &node) { return !node.noteValue()->loadedModificationDate; });
    if (firstDated != children.end())
        consider(firstDated->noteValue()->loadedModificationDate);
    return best;
}

// Puts `folder` into a date-ordered level among the other folders; false on a tie, which a
// rebuild would order by the notes' places in the list.
bool placeDatedFolder(QList<TovelTreeNode> &level, TovelTreeNode folder, NoteSortOrder order)
{
    const auto firstNote = std::find_if(level.begin(), level.end(), [](const TovelTreeNode &node) { return !node.isFolder(); });
    const EntryDate date = folderDate(folder.childNodes(), order);
    const auto againstFolder = [&](const TovelTreeNode &node) {
        return dateEntryOrder(folderDate(node.childNodes(), order), node.name(), date, folder.name(), order);
    };
    const auto at = std::partition_point(level.begin(), firstNote, [&](const TovelTreeNode &node) { return againstFolder(node) < 0; });
    if (at != firstNote && againstFolder(*at) == 0)
        return false;
    level.insert(at, std::move(folder));
    return true;
}

// Takes note `id` out of the tree below `level`. A folder left with nothing below it goes unless
// the vault has it; in name order a folder stays where it is, in a date order it takes the place
// its newest date below it now gives.
bool removeFrom(QList<TovelTreeNode> &level, const QStringList &parts, qsizetype depth, const QString &id,
                const QStringList &listedFolders, NoteSortOrder order)
{
    if (depth == parts.size() - 1)
        return eraseNote(level, id);
    const qsizetype at = folderAt(level, parts[depth]);
    if (at < 0)
        return false;
    // The folder gives its children up while they change, so that a level nobody else holds is
    // changed where it is rather than copied.
    const QString path = level[at].path();
    const QString name = level[at].name();
    QList<TovelTreeNode> children = level[at].childNodes();
    level[at] = TovelTreeNode::folder(path, name, {});
    const bool removed = removeFrom(children, parts, depth + 1, id, listedFolders, order);
    // A folder is shown for the notes below it, or because the vault has it.
    const bool shown = !children.isEmpty() || isListedFolder(listedFolders, path);
    if (!removed || (shown && byName(order))) {
        level[at] = TovelTreeNode::folder(path, name, std::move(children));
        return removed;
    }
    level.removeAt(at);
    return !shown || placeDatedFolder(level, TovelTreeNode::folder(path, name, std::move(children)), order);
}

bool insertIntoDated(QList<TovelTreeNode> &level, const QStringList &parts, qsizetype depth, const TovelNote &note,
                     NoteSortOrder order, const NoteTreeEdit::TiedBefore &tiedBefore)
{
    const auto firstNote = std::find_if(level.begin(), level.end(), [](const TovelTreeNode &node) { return !node.isFolder(); });
    if (depth == parts.size() - 1) {
        const QString title = note.title();
        const auto noteOrder = [&](const TovelTreeNode &node) {
            return dateEntryOrder(node.noteValue()->loadedModificationDate, node.noteValue()->title(), note.loadedModificationDate,
                                  title, order);
        };
        auto at = std::partition_point(firstNote, level.end(), [&](const TovelTreeNode &node) { return noteOrder(node) < 0; });
        if (at != level.end() && noteOrder(*at) == 0) {
            // Equal titles of an equal date (a note and its board, saved together): a rebuild
            // keeps them in the list's order, as by name.
            if (!tiedBefore)
                return false;
            while (at != level.end() && noteOrder(*at) == 0 && tiedBefore(*at->noteValue()))
                ++at;
        }
        level.insert(at, TovelTreeNode::note(note));
        return true;
    }
    const QString &name = parts[depth];
    const auto folder = std::find_if(level.begin(), firstNote, [&](const TovelTreeNode &node) { return node.name() == name; });
    QList<TovelTreeNode> children;
    if (folder != firstNote) {
        children = folder->childNodes();
        level.erase(folder);
    }
    if (!insertIntoDated(children, parts, depth + 1, note, order, tiedBefore))
        return false;
    return placeDatedFolder(level, TovelTreeNode::folder(parts.mid(0, depth + 1).join(QLatin1Char('/')), name, std::move(children)),
                            order);
}


// Moves the entry at `from` to `to` (its place once taken out), the entries between shifting by one.
template <typename T>
void moveEntry(QList<T> &list, qsizetype from, qsizetype to)
{
    if (to < from)
        std::rotate(list.begin() + to, list.begin() + from, list.begin() + from + 1);
    else if (to > from)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + to + 1);
}

// The position of the folder named `name` in the level, or -1.
// The position of the note node of `id` in the level, or -1.
qsizetype noteAt(const QList<TovelTreeNode> &level, const QString &id)
{
    for (qsizetype i = 0; i < level.size(); ++i) {
        if (!level[i].isFolder() && level[i].noteValue() && level[i].noteValue()->id() == id)
            return i;
    }
    return -1;
}

void replaceIn(QList<TovelTreeNode> &level, const QStringList &parts, qsizetype depth, const TovelNote &note)
{
    if (depth == parts.size() - 1) {
        level[noteAt(level, note.id())] = TovelTreeNode::note(note);
        return;
    }
    const qsizetype at = folderAt(level, parts[depth]);
    // The folder gives its children up while they change, so that a level nobody else holds is
    // changed where it is rather than copied.
    QList<TovelTreeNode> children = level[at].childNodes();
    TovelTreeNode &folder = level[at];
    const QString path = folder.path();
    const QString name = folder.name();
    folder = TovelTreeNode::folder(path, name, {});
    replaceIn(children, parts, depth + 1, note);
    folder = TovelTreeNode::folder(path, name, std::move(children));
}

// Notes to put in, by the folders of the level they stand in.
struct LevelReplacements {
    QStringList folders;
    QHash<QString, const TovelNote *> byId;
};

// Empty when a note has no path to stand at.
std::optional<QHash<QString, LevelReplacements>> replacementsByLevel(const QHash<QString, TovelNote> &notes)
{
    QHash<QString, LevelReplacements> levels;
    for (auto note = notes.cbegin(); note != notes.cend(); ++note) {
        QStringList parts = components(note->relativePath);
        if (parts.isEmpty())
            return std::nullopt;
        parts.removeLast();
        LevelReplacements &level = levels[parts.join(QLatin1Char('/'))];
        level.folders = std::move(parts);
        level.byId.insert(note->id(), &*note);
    }
    return levels;
}

const QList<TovelTreeNode> *levelAt(const QList<TovelTreeNode> &tree, const QStringList &folders)
{
    const QList<TovelTreeNode> *level = &tree;
    for (const QString &folder : folders) {
        const qsizetype at = folderAt(*level, folder);
        if (at < 0)
            return nullptr;
        level = &(*level)[at].childNodes();
    }
    return level;
}

void replaceAllIn(QList<TovelTreeNode> &level, const LevelReplacements &replacing, qsizetype depth)
{
    if (depth == replacing.folders.size()) {
        qsizetype left = replacing.byId.size();
        for (qsizetype at = 0; at < level.size() && left > 0; ++at) {
            const TovelTreeNode &node = std::as_const(level)[at];
            if (node.isFolder() || !node.noteValue())
                continue;
            const auto found = replacing.byId.constFind(node.noteValue()->id());
            if (found == replacing.byId.constEnd())
                continue;
            --left;
            level[at] = TovelTreeNode::note(**found);
        }
        return;
    }
    const qsizetype at = folderAt(level, replacing.folders[depth]);
    // As in replaceIn: the level is changed where it is rather than copied.
    QList<TovelTreeNode> children = level[at].childNodes();
    TovelTreeNode &folder = level[at];
    const QString path = folder.path();
    const QString name = folder.name();
    folder = TovelTreeNode::folder(path, name, {});
    replaceAllIn(children, replacing, depth + 1);
    folder = TovelTreeNode::folder(path, name, std::move(children));
}

} // namespace

namespace NoteTreeEdit {

bool canReplaceNotes(const QList<TovelTreeNode> &tree, const QHash<QString, TovelNote> &notes, NoteSortOrder order)
{
    if (!byName(order))
        return false;
    const std::optional<QHash<QString, LevelReplacements>> levels = replacementsByLevel(notes);
    if (!levels)
        return false;
    for (const LevelReplacements &replacing : *levels) {
        const QList<TovelTreeNode> *level = levelAt(tree, replacing.folders);
        if (!level)
            return false;
        qsizetype found = 0;
        for (qsizetype at = 0; at < level->size() && found < replacing.byId.size(); ++at) {
            const TovelTreeNode &node = (*level)[at];
            if (node.isFolder() || !node.noteValue())
                continue;
            const auto note = replacing.byId.constFind(node.noteValue()->id());
            if (note == replacing.byId.constEnd())
                continue;
            ++found;
            // As for one note: a neighbour whose name ties would be ordered by its place in the list.
            const QString title = (*note)->title();
            for (const qsizetype neighbour : {at - 1, at + 1}) {
                if (neighbour < 0 || neighbour >= level->size() || (*level)[neighbour].isFolder())
                    continue;
                if (nameOrder((*level)[neighbour].noteValue()->title(), title, order) == 0)
                    return false;
            }
        }
        if (found != replacing.byId.size())
            return false;
    }
    return true;
}

void replaceNotes(QList<TovelTreeNode> &tree, const QHash<QString, TovelNote> &notes)
{
    const std::optional<QHash<QString, LevelReplacements>> levels = replacementsByLevel(notes);
    if (!levels)
        return;
    for (const LevelReplacements &replacing : *levels)
        replaceAllIn(tree, replacing, 0);
}

std::optional<QList<TovelTreeNode>> removingNote(QList<TovelTreeNode> tree, const QString &id, const QStringList &folders,
                                                 NoteSortOrder order)
{
    const QStringList parts = components(id);
    if (parts.isEmpty())
        return std::nullopt;
    if (!removeFrom(tree, parts, 0, id, folders, order))
        return std::nullopt;
    return tree;
}

std::optional<QList<TovelTreeNode>> insertingNote(QList<TovelTreeNode> tree, const TovelNote &note, NoteSortOrder order,
                                                  const TiedBefore &tiedBefore)
{
    const QStringList parts = components(note.relativePath);
    if (parts.isEmpty())
        return std::nullopt;
    const bool inserted =
        byName(order) ? insertInto(tree, parts, 0, note, order, tiedBefore) : insertIntoDated(tree, parts, 0, note, order, tiedBefore);
    if (!inserted)
        return std::nullopt;
    return tree;
}

bool canReplaceNote(const QList<TovelTreeNode> &tree, const TovelNote &note, NoteSortOrder order)
{
    const QStringList parts = components(note.relativePath);
    if (!byName(order) || parts.isEmpty())
        return false;
    const QList<TovelTreeNode> *level = &tree;
    for (qsizetype depth = 0; depth < parts.size() - 1; ++depth) {
        const qsizetype at = folderAt(*level, parts[depth]);
        if (at < 0)
            return false;
        level = &(*level)[at].childNodes();
    }
    const qsizetype at = noteAt(*level, note.id());
    if (at < 0)
        return false;
    // Taken out and put in again, the note lands where it was unless a neighbour's name ties
    // with it: a rebuild orders those by their place in the list.
    const QString title = note.title();
    for (const qsizetype neighbour : {at - 1, at + 1}) {
        if (neighbour < 0 || neighbour >= level->size() || (*level)[neighbour].isFolder())
            continue;
        if (nameOrder((*level)[neighbour].noteValue()->title(), title, order) == 0)
            return false;
    }
    return true;
}

void replaceNote(QList<TovelTreeNode> &tree, const TovelNote &note)
{
    replaceIn(tree, components(note.relativePath), 0, note);
}

bool canMoveNote(const QList<TovelTreeNode> &tree, const QString &removedId, const TovelNote &note, NoteSortOrder order,
                 const QStringList &folders)
{
    const QStringList from = components(removedId);
    const QStringList to = components(note.relativePath);
    if (!byName(order) || from.isEmpty() || to.isEmpty())
        return false;
    // The note leaving must be where its id says, and leave no folder empty behind it (the
    // folders above it would go too).
    const QList<TovelTreeNode> *level = &tree;
    for (qsizetype depth = 0; depth < from.size() - 1; ++depth) {
        const qsizetype at = folderAt(*level, from[depth]);
        if (at < 0)
            return false;
        level = &(*level)[at].childNodes();
    }
    if (noteAt(*level, removedId) < 0)
        return false;
    if (from.size() > 1 && level->size() == 1) {
        const QString folder = from.mid(0, from.size() - 1).join(QLatin1Char('/'));
        if (!std::any_of(folders.begin(), folders.end(), [&](const QString &listed) {
                return components(listed).join(QLatin1Char('/')) == folder;
            }))
            return false;
    }
    // The note coming in must meet no name it ties with, the leaving note aside.
    level = &tree;
    for (qsizetype depth = 0; depth < to.size(); ++depth) {
        const auto firstNote = std::find_if(level->begin(), level->end(), [](const TovelTreeNode &node) { return !node.isFolder(); });
        if (depth == to.size() - 1) {
            const QString title = note.title();
            auto at = std::partition_point(firstNote, level->end(), [&](const TovelTreeNode &node) {
                return nameOrder(node.noteValue()->title(), title, order) < 0;
            });
            if (at != level->end() && at->noteValue()->id() == removedId)
                ++at;
            return at == level->end() || nameOrder(at->noteValue()->title(), title, order) != 0;
        }
        const QString &name = to[depth];
        const auto folder = std::find_if(level->begin(), firstNote, [&](const TovelTreeNode &node) { return node.name() == name; });
        if (folder == firstNote) {
            const auto at = std::partition_point(level->begin(), firstNote,
                                                 [&](const TovelTreeNode &node) { return nameOrder(node.name(), name, order) < 0; });
            return at == firstNote || nameOrder(at->name(), name, order) != 0; // below it, all is new
        }
        level = &folder->childNodes();
    }
    return false;
}

void moveNote(QList<TovelTreeNode> &tree, const QString &removedId, const TovelNote &note, NoteSortOrder order,
              const QStringList &folders)
{
    removeFrom(tree, components(removedId), 0, removedId, folders, order);
    insertInto(tree, components(note.relativePath), 0, note, order, {});
}

} // namespace NoteTreeEdit

std::optional<NoteSetEdit::Result> NoteSetEdit::apply(const QSet<QString> &removed, const std::optional<TovelNote> &note)
{
    if (titles.size() != notes.size())
        return std::nullopt;
    // Where the notes to take out are; an id listed twice is left to a rebuild (the table keeps
    // the later one).
    QList<qsizetype> removing;
    std::optional<qsizetype> replacing;
    QSet<QString> seen;
    // Read through a const view: a list shared with a reader is copied only when it changes.
    const QList<TovelNote> &list = notes;
    // An id's length is held in the note itself: the walk reads the text of the few ids of a
    // wanted length only, rather than that of every note in the vault.
    QVarLengthArray<qsizetype, 8> wantedLengths;
    for (const QString &id : removed)
        wantedLengths.append(id.size());
    if (note)
        wantedLengths.append(note->id().size());
    const bool byLength = wantedLengths.size() <= 16; // many notes out: the set alone decides
    // A note the set holds is found by its title or date, which the list is sorted by: putting
    // back each of a hundred linking notes (an undone rename) by walking the list would walk the
    // vault a hundred times. A note the table lacks (a new one), or one not found once where its
    // title or date says, is left to the walk.
    const auto locatedByTitle = [&] {
        if (!byLength)
            return false;
        const QStringList &titleList = titles;
        QStringList wanted(removed.cbegin(), removed.cend());
        if (note && !removed.contains(note->id()))
            wanted.append(note->id());
        QList<qsizetype> removingHere;
        std::optional<qsizetype> replacingHere;
        for (const QString &id : std::as_const(wanted)) {
            const auto stored = notesById.constFind(id);
            if (stored == notesById.constEnd())
                return false;
            const QString title = stored->title();
            qsizetype first = 0;
            qsizetype count = list.size();
            while (count > 0) {
                const qsizetype step = count / 2;
                if (listLess(list[first + step], titleList[first + step], *stored, title, order)) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            qsizetype at = -1;
            for (qsizetype k = first; k < list.size() && !listLess(*stored, title, list[k], titleList[k], order); ++k) {
                if (list[k].id() == id) {
                    if (at >= 0)
                        return false; // listed twice: the walk declines it
                    at = k;
                }
            }
            if (at < 0)
                return false;
            if (removed.contains(id))
                removingHere.append(at);
            else
                replacingHere = at;
        }
        std::sort(removingHere.begin(), removingHere.end());
        removing = removingHere;
        replacing = replacingHere;
        seen = QSet<QString>(wanted.cbegin(), wanted.cend());
        return true;
    };
    for (qsizetype i = locatedByTitle() ? list.size() : 0; i < list.size(); ++i) {
        const QString &id = list[i].id();
        if (byLength && std::find(wantedLengths.cbegin(), wantedLengths.cend(), id.size()) == wantedLengths.cend())
            continue;
        // An empty set still hashes every id it is asked about: a note put back alone (a save, a
        // link rewritten) would hash the whole vault's ids.
        const bool isRemoved = !removed.isEmpty() && removed.contains(id);
        const bool isReplaced = note && !isRemoved && id == note->id();
        if (!isRemoved && !isReplaced)
            continue;
        if (seen.contains(id))
            return std::nullopt;
        seen.insert(id);
        if (isRemoved)
            removing.append(i);
        else
            replacing = i;
    }
    // The list is kept in its order by every change, so the places searched below are sound;
    // the entries taken out or replaced are checked against their neighbours all the same, as a
    // list out of order (a date moved where it stands) would make them land where no sort does.
    const auto inOrderAt = [&](qsizetype i) {
        const QStringList &titleList = titles;
        return (i == 0 || !listLess(list[i], titleList[i], list[i - 1], titleList[i - 1], order))
            && (i + 1 == list.size() || !listLess(list[i + 1], titleList[i + 1], list[i], titleList[i], order));
    };
    if (!std::all_of(removing.cbegin(), removing.cend(), inOrderAt) || (replacing && !inOrderAt(*replacing)))
        return std::nullopt;

    // Where a rebuild's stable sort leaves the note among staying notes it ties with in the tree
    // (an equal title; by date, an equal date too): after those the list holds before it. A new
    // or renamed note follows them all; one put back under its own id keeps its place among them.
    const auto tiedBefore = [&](const TovelNote &tied) {
        if (!replacing)
            return true;
        const QStringList &titleList = titles;
        const QString title = note->title();
        const auto before = [&](qsizetype k, bool orEqual) {
            return orEqual ? !listLess(*note, title, list[k], titleList[k], order) : listLess(list[k], titleList[k], *note, title, order);
        };
        // The notes of this title lie together in the list, from `first` to `last`.
        const auto bound = [&](bool orEqual) {
            qsizetype first = 0;
            qsizetype count = list.size();
            while (count > 0) {
                const qsizetype step = count / 2;
                if (before(first + step, orEqual)) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            return first;
        };
        const qsizetype first = bound(false);
        const qsizetype last = bound(true);
        if (*replacing < first)
            return false;
        if (*replacing >= last)
            return true;
        const QString id = tied.id();
        for (qsizetype k = first; k < *replacing; ++k) {
            if (list[k].id() == id)
                return true;
        }
        return false;
    };

    // A note put back under its own id, nothing else leaving: its node is replaced where it
    // stands, without copying the levels above it.
    const bool treeInPlace = tree && note && replacing && removing.isEmpty()
        && NoteTreeEdit::canReplaceNote(*tree, *note, order);
    // The same for a note leaving and another coming in (a rename), where that leaves no folder
    // empty and meets no tie.
    const bool treeMovedInPlace = tree && note && !replacing && removing.size() == 1
        && NoteTreeEdit::canMoveNote(*tree, list[removing.first()].id(), *note, order, folders);
    std::optional<QList<TovelTreeNode>> newTree;
    if (tree && !treeInPlace && !treeMovedInPlace) {
        newTree = *tree;
        for (const qsizetype i : std::as_const(removing)) {
            newTree = NoteTreeEdit::removingNote(std::move(*newTree), list[i].id(), folders, order);
            if (!newTree)
                return std::nullopt;
        }
        if (note) {
            if (replacing)
                newTree = NoteTreeEdit::removingNote(std::move(*newTree), note->id(), folders, order);
            if (newTree)
                newTree = NoteTreeEdit::insertingNote(std::move(*newTree), *note, order, tiedBefore);
            if (!newTree)
                return std::nullopt;
        }
    }

    // Nothing declines from here on.
    const QString removedFirstId = removing.isEmpty() ? QString() : list[removing.first()].id();
    Result result;
    const std::optional<TovelNote> previous = replacing ? std::optional<TovelNote>(std::as_const(notes)[*replacing]) : std::nullopt;
    // Where the replaced note stood among those that stay.
    std::optional<qsizetype> place;
    if (replacing)
        place = *replacing - std::count_if(removing.cbegin(), removing.cend(), [&](qsizetype i) { return i < *replacing; });
    // One note out and one in (a note put back, or a rename): the one leaving is skipped while the
    // new one's place is searched rather than taken out, and the entries between the two places
    // move by one; taking it out and putting the new one in would move every entry after them twice.
    std::optional<qsizetype> skipped;
    if (note && replacing && removing.isEmpty())
        skipped = replacing;
    else if (note && !replacing && removing.size() == 1)
        skipped = removing.first();
    QList<qsizetype> outgoing = removing;
    if (replacing)
        outgoing.append(*replacing);
    if (skipped)
        outgoing.removeOne(*skipped);
    std::sort(outgoing.begin(), outgoing.end(), std::greater<>());
    for (const qsizetype i : std::as_const(outgoing)) {
        notes.removeAt(i);
        titles.removeAt(i);
    }
    for (const QString &id : std::as_const(seen)) {
        if (!note || id != note->id())
            notesById.remove(id);
    }
    result.notesChanged = !removing.isEmpty();
    result.notesByIdChanged = !removing.isEmpty();
    result.titlesChanged = !removing.isEmpty();

    if (note) {
        const QString title = note->title();
        // The notes that stay, by their place among themselves.
        const qsizetype staying = notes.size() - (skipped ? 1 : 0);
        const auto entry = [&](qsizetype k) { return skipped && k >= *skipped ? k + 1 : k; };
        const auto staysBefore = [&](qsizetype k) {
            return listLess(std::as_const(notes)[entry(k)], std::as_const(titles)[entry(k)], *note, title, order);
        };
        const auto staysAfter = [&](qsizetype k) {
            return listLess(*note, title, std::as_const(notes)[entry(k)], std::as_const(titles)[entry(k)], order);
        };
        // The tie range of the note among those that stay; a stable sort keeps the replaced note
        // where it stood within it, and puts a new one after it.
        qsizetype lo = 0;
        qsizetype hi = staying;
        {
            qsizetype first = 0;
            qsizetype count = staying;
            while (count > 0) {
                const qsizetype step = count / 2;
                if (staysBefore(first + step)) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            lo = first;
            count = staying - lo;
            while (count > 0) {
                const qsizetype step = count / 2;
                if (!staysAfter(first + step)) {
                    first += step + 1;
                    count -= step + 1;
                } else {
                    count = step;
                }
            }
            hi = first;
        }
        const qsizetype at = place ? std::clamp(*place, lo, hi) : hi;
        if (skipped) {
            moveEntry(notes, *skipped, at);
            moveEntry(titles, *skipped, at);
            notes[at] = *note;
            titles[at] = title;
        } else {
            // Put in at the end, where a sorted list keeps its room, and moved to its place: a
            // list put in at its front copies itself whole into a new one with room there.
            notes.append(*note);
            titles.append(title);
            moveEntry(notes, notes.size() - 1, at);
            moveEntry(titles, titles.size() - 1, at);
        }
        notesById.insert(note->id(), *note);
        const bool same = previous && *previous == *note;
        result.notesChanged = result.notesChanged || !same || at != *place;
        result.notesByIdChanged = result.notesByIdChanged || !same;
        result.titlesChanged = result.titlesChanged || !previous || at != *place || previous->title() != title;
    }
    if (treeInPlace)
        NoteTreeEdit::replaceNote(*tree, *note);
    else if (treeMovedInPlace)
        NoteTreeEdit::moveNote(*tree, removedFirstId, *note, order, folders);
    else if (tree)
        *tree = std::move(*newTree);
    return result;
}
