/*
 * Builds the sidebar's folder tree from a flat list of notes and folder paths, and lets a new tree
 * reuse the storage of an earlier one. `build` splits the paths into components, and `buildLevel`
 * hands them down one folder level at a time, sorts each level and wraps it in nodes.
 * `shareUnchanged` may then compare the result with the previous tree. A node's data is read-only
 * once a factory has made it, so a change means putting a new node in the list, and copies of a
 * node can share one block.
 */
#include "TovelCore/Vault/TovelTreeNode.h"

#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/NaturalSort.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

TovelTreeNode TovelTreeNode::folder(QString path, QString name, QList<TovelTreeNode> children)
{
    // Filled through a plain pointer first, because `m_data` gives only const access; reset then
    // takes the first reference.
    auto *data = new Data;
    data->kind = Kind::folder;
    data->path = std::move(path);
    data->name = std::move(name);
    data->children = std::move(children);
    TovelTreeNode node;
    node.m_data.reset(data);
    return node;
}

TovelTreeNode TovelTreeNode::note(TovelNote note)
{
    // The kind is left at its default, note, and the path and name stay empty.
    auto *data = new Data;
    data->note = std::move(note);
    TovelTreeNode node;
    node.m_data.reset(data);
    return node;
}

const TovelTreeNode::Data &TovelTreeNode::empty()
{
    static const Data none;
    return none;
}

bool operator==(const TovelTreeNode &a, const TovelTreeNode &b)
{
    // Shared storage settles it without descending. Otherwise comparing the child lists comes back
    // here for nodes that differ in storage, down to the leaves.
    if (a.m_data == b.m_data)
        return true;
    const TovelTreeNode::Data &x = a.data();
    const TovelTreeNode::Data &y = b.data();
    return x.kind == y.kind && x.path == y.path && x.name == y.name && x.children == y.children && x.note == y.note;
}

QString TovelTreeNode::id() const
{
    const Data &node = data();
    // The prefix keeps a folder's id apart from a note's id with the same text: folder "Work"
    // gives "folder:Work".
    if (node.kind == Kind::folder)
        return QStringLiteral("folder:") + node.path;
    return node.note ? node.note->id() : QString();
}

std::optional<QList<TovelTreeNode>> TovelTreeNode::children() const
{
    // An empty folder gives an empty list, which is not the same as the absent value of a note.
    if (isFolder())
        return childNodes();
    return std::nullopt;
}

namespace TovelTreeBuilder {

namespace {


// A note with its path's components, split once for every level it passes through.
struct PlacedNote {
    // Points into the list given to `build`, which must stay unchanged until the tree is made.
    const TovelNote *note;
    QStringList parts;
};

// What one child folder receives: its notes at any depth and the full component lists of the
// folders at or below it. The date is filled in for the date orders only.
struct Subfolder {
    QString name;
    QList<const PlacedNote *> notes;
    QList<QStringList> folders;
    std::optional<QDateTime> date;
};

// Stable order of items by the sidebar's rule: name (file-browser order), or date (absent is the
// distant past) with the name ascending as tie-break.
QList<qsizetype> ordered(const QList<QString> &names, const QList<std::optional<QDateTime>> &dates, NoteSortOrder order)
{
    // Sorts positions, not items, so `names` and `dates` must be equally long and the caller can
    // apply the result to its own list.
    QList<qsizetype> result(names.size());
    std::iota(result.begin(), result.end(), 0);
    // The notes come sorted by the store in most orders: the natural sort is linear then.
    naturalStableSort(result.begin(), result.end(), [&](qsizetype a, qsizetype b) {
        switch (order) {
        case NoteSortOrder::nameAscending: return LocalizedCompare::standardCompare(names[a], names[b]) < 0;
        case NoteSortOrder::nameDescending: return LocalizedCompare::standardCompare(names[a], names[b]) > 0;
        case NoteSortOrder::modifiedNewest:
        case NoteSortOrder::modifiedOldest:
            // An absent optional compares less than any date, so undated items come last under
            // newest and first under oldest.
            if (dates[a] != dates[b])
                return order == NoteSortOrder::modifiedNewest ? dates[a] > dates[b] : dates[a] < dates[b];
            return LocalizedCompare::standardCompare(names[a], names[b]) < 0;
        }
        return false;
    });
    return result;
}

QStringList components(const QString &path)
{
    // Empty parts are dropped, so "a//b/" gives [a, b] and an empty path gives no components.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QList<TovelTreeNode> buildLevel(const QList<const PlacedNote *> &notes, const QList<QStringList> &folders,
                                const QStringList &prefix, NoteSortOrder order)
{
    QList<const TovelNote *> direct;
    QList<Subfolder> subfolders;
    QHash<QString, qsizetype> subfolderIndex;
    // The map holds positions because appending can move the list's elements. For the same reason
    // the returned reference is good only until the next call.
    const auto subfolderNamed = [&](const QString &name) -> Subfolder & {
        auto it = subfolderIndex.constFind(name);
        if (it == subfolderIndex.cend()) {
            it = subfolderIndex.insert(name, subfolders.size());
            subfolders.append(Subfolder{name, {}, {}, std::nullopt});
        }
        return subfolders[*it];
    };

    for (const PlacedNote *placed : notes) {
        const QStringList &parts = placed->parts;
        // With "Work/2024/plan.md", 3 components remain at the root, so it goes to "Work"; there 2
        // remain, so it goes to "2024"; there 1 remains, the file itself, and it is direct.
        if (parts.size() - prefix.size() < 2)
            direct.append(placed->note);
        else
            subfolderNamed(parts[prefix.size()]).notes.append(placed);
    }
    for (const QStringList &folder : folders) {
        // The size test comes first so that std::equal can't read past a short path. It also ends
        // the descent: "Work/Archive" adds nothing more once the prefix is [Work, Archive].
        if (folder.size() <= prefix.size() || !std::equal(prefix.cbegin(), prefix.cend(), folder.cbegin()))
            continue;
        // A parent that isn't listed itself is still made: "A/B" alone creates A here and B one
        // level down.
        subfolderNamed(folder[prefix.size()]).folders.append(folder);
    }

    const bool byDate = order == NoteSortOrder::modifiedNewest || order == NoteSortOrder::modifiedOldest;
    QList<QString> names;
    QList<std::optional<QDateTime>> dates;
    for (Subfolder &subfolder : subfolders) {
        names.append(subfolder.name);
        if (byDate) {
            for (const PlacedNote *placed : std::as_const(subfolder.notes)) {
                const auto &date = placed->note->loadedModificationDate;
                if (!date)
                    continue;
                // A folder takes the date that puts it furthest forward: for notes of 3 and 9 May,
                // the 9th under newest and the 3rd under oldest.
                if (!subfolder.date || (order == NoteSortOrder::modifiedNewest ? *date > *subfolder.date : *date < *subfolder.date))
                    subfolder.date = date;
            }
        }
        // Appended in the name orders too, to keep `dates` in step with `names`.
        dates.append(subfolder.date);
    }

    QList<TovelTreeNode> level;
    level.reserve(subfolders.size() + direct.size());
    for (qsizetype index : ordered(names, dates, order)) {
        const Subfolder &subfolder = subfolders[index];
        QStringList childPrefix = prefix;
        childPrefix.append(subfolder.name);
        QList<TovelTreeNode> children = buildLevel(subfolder.notes, subfolder.folders, childPrefix, order);
        level.append(TovelTreeNode::folder(childPrefix.join(QLatin1Char('/')), subfolder.name, std::move(children)));
    }

    // Notes are sorted apart from the folders already in `level`, which is what puts folders
    // first.
    names.clear();
    dates.clear();
    for (const TovelNote *note : std::as_const(direct)) {
        names.append(note->title());
        dates.append(note->loadedModificationDate);
    }
    for (qsizetype index : ordered(names, dates, order))
        level.append(TovelTreeNode::note(*direct[index]));
    return level;
}

// Whether `level` equals `base`; either way its equal child levels take over `base`'s storage.
bool shareLevel(QList<TovelTreeNode> &level, const QList<TovelTreeNode> &base)
{
    if (level.size() == base.size() && level.constData() == base.constData())
        return true;
    // Once false it stays false, but the loop goes on, since folders further down can still share
    // their storage.
    bool same = level.size() == base.size();
    // Folders are found at their own place in `base` unless rows came or went before them.
    QHash<QStringView, qsizetype> baseFolders;
    bool indexed = false;
    const auto folderInBase = [&](qsizetype i, const QString &path) -> const TovelTreeNode * {
        if (i < base.size() && base[i].isFolder() && base[i].path() == path)
            return &base[i];
        // The index is built at the first miss only. For base [A, C] and level [A, B, C], A
        // matches in place, B misses and builds it, and C is then found at position 1. Its keys
        // view strings owned by `base`, which isn't changed here.
        if (!std::exchange(indexed, true)) {
            for (qsizetype k = 0; k < base.size(); ++k) {
                if (base[k].isFolder())
                    baseFolders.insert(QStringView(base[k].path()), k);
            }
        }
        const auto found = baseFolders.constFind(QStringView(path));
        return found == baseFolders.constEnd() ? nullptr : &base[*found];
    };
    for (qsizetype i = 0; i < level.size(); ++i) {
        const TovelTreeNode &node = std::as_const(level)[i];
        if (!node.isFolder()) {
            // `same` must be tested first: while it holds the sizes are equal, which keeps
            // `base[i]` in range.
            same = same && !base[i].isFolder() && node.noteValue() == base[i].noteValue();
            continue;
        }
        // Copied, since replacing the node below can free the strings that `node` refers to.
        const QString path = node.path();
        const QString name = node.name();
        const TovelTreeNode *old = folderInBase(i, path);
        if (!old) {
            same = false;
            continue;
        }
        // Taken out of the node while it changes, so that the level is changed where it is.
        QList<TovelTreeNode> children = node.childNodes();
        level[i] = TovelTreeNode::folder(path, name, {});
        const bool childrenSame = shareLevel(children, old->childNodes());
        level[i] = TovelTreeNode::folder(path, name, childrenSame ? old->childNodes() : std::move(children));
        // A folder found at another position shares its children but makes this level differ, as
        // the order is part of it.
        same = same && old == &base[i] && childrenSame && name == old->name();
    }
    // Equal note nodes take over the old storage only here, when the whole level matches.
    if (same)
        level = base;
    return same;
}

} // namespace

void shareUnchanged(QList<TovelTreeNode> &tree, const QList<TovelTreeNode> &base)
{
    shareLevel(tree, base);
}

QList<TovelTreeNode> build(const QList<TovelNote> &notes, const QStringList &folders, NoteSortOrder order)
{
    std::vector<PlacedNote> placed;
    placed.reserve(size_t(notes.size()));
    for (const TovelNote &note : notes)
        placed.push_back(PlacedNote{&note, components(note.relativePath)});
    // Addresses are taken only after `placed` is complete, as a growing vector could move its
    // elements.
    QList<const PlacedNote *> pointers;
    pointers.reserve(notes.size());
    for (const PlacedNote &note : placed)
        pointers.append(&note);
    QList<QStringList> folderParts;
    folderParts.reserve(folders.size());
    for (const QString &folder : folders)
        folderParts.append(components(folder));
    return buildLevel(pointers, folderParts, {}, order);
}

} // namespace TovelTreeBuilder
