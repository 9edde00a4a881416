#include "Tovel/Sidebar/OutlineTreeModel.h"

#include <QSet>
#include <algorithm>
#include <array>
#include <optional>
#include <QSize>

namespace {

// One level of rows; a folder's own rows wait until they are asked for.
void build(const QList<TovelTreeNode> &nodes, OutlineTreeModel::Item *parent,
           std::vector<std::unique_ptr<OutlineTreeModel::Item>> &into, QHash<QString, OutlineTreeModel::Item *> &byID)
{
    into.reserve(size_t(nodes.size()));
    for (const TovelTreeNode &node : nodes) {
        auto item = std::make_unique<OutlineTreeModel::Item>();
        item->id = node.id();
        item->parent = parent;
        item->row = int(into.size());
        item->isFolder = node.isFolder();
        if (node.isFolder()) {
            // The children live on in the list; the copy in the node would only double the tree.
            item->node = TovelTreeNode::folder(node.path(), node.name(), {});
            item->mergedChildren = node.childNodes();
        } else {
            item->node = node;
        }
        byID.insert(item->id, item.get());
        into.push_back(std::move(item));
    }
}

} // namespace

OutlineTreeModel::OutlineTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

OutlineTreeModel::~OutlineTreeModel() = default;

void OutlineTreeModel::reset(const QList<TovelTreeNode> &nodes)
{
    beginResetModel();
    m_roots.clear();
    m_byID.clear();
    m_byID.reserve(nodes.size());
    build(nodes, nullptr, m_roots, m_byID);
    endResetModel();
}

OutlineTreeModel::Items &OutlineTreeModel::childrenOf(Item *folder) const
{
    if (!folder)
        return m_roots;
    if (!folder->childrenMade) {
        folder->childrenMade = true;
        build(folder->mergedChildren, folder, folder->children, m_byID);
    }
    return folder->children;
}

const OutlineTreeModel::Item *OutlineTreeModel::item(const QString &id) const
{
    if (Item *found = m_byID.value(id))
        return found;
    // A row not made yet lies in folders not opened yet: each is known by its path, so the
    // folders on the way are made one level at a time, each found by id in the level above.
    static constexpr QStringView folderPrefix = u"folder:";
    const QStringView path = id.startsWith(folderPrefix) ? QStringView(id).sliced(folderPrefix.size()) : QStringView(id);
    const QList<QStringView> parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString folderID = folderPrefix.toString();
    for (qsizetype k = 0; k + 1 < parts.size(); ++k) {
        if (k > 0)
            folderID += QLatin1Char('/');
        folderID += parts[k];
        Item *folder = m_byID.value(folderID);
        if (!folder || !folder->isFolder)
            return nullptr;
        if (folder->childrenMade)
            continue;
        childrenOf(folder);
        if (Item *found = m_byID.value(id))
            return found;
    }
    return m_byID.value(id);
}

bool OutlineTreeModel::update(const QList<TovelTreeNode> &nodes)
{
    return merge(nullptr, m_roots, nodes);
}

bool OutlineTreeModel::reorder(const QList<TovelTreeNode> &nodes)
{
    std::vector<Level> levels;
    bool anyMoved = false;
    if (!planNewOrder(m_roots, nodes, levels, anyMoved) || !anyMoved)
        return false;
    applyNewOrder(levels);
    return true;
}

namespace {

// Both strings hold the same storage, so the same text, found without reading it.
bool sameStorage(const QString &a, const QString &b)
{
    return a.size() == b.size() && (a.isEmpty() || a.constData() == b.constData());
}

// The row stands for `node`, compared without building the node's id.
bool standsFor(const OutlineTreeModel::Item &item, const TovelTreeNode &node)
{
    if (item.isFolder != node.isFolder())
        return false;
    if (node.isFolder())
        return QStringView(item.id).sliced(std::min<qsizetype>(item.id.size(), 7)) == node.path() && item.id.startsWith(u"folder:");
    return node.noteValue() && (sameStorage(item.id, node.noteValue()->relativePath) || item.id == node.noteValue()->relativePath);
}

bool sameStorage(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || sameStorage(*a, *b));
}

// The stored note is a copy of `note`: what a new sort hands back for each row. Copying a vault's
// worth of notes again would read every note's strings only to count references.
bool isCopyOf(const TovelNote &stored, const TovelNote &note)
{
    return sameStorage(stored.relativePath, note.relativePath) && sameStorage(stored.fileUrl, note.fileUrl)
        && sameStorage(stored.body, note.body) && sameStorage(stored.frontmatterRaw, note.frontmatterRaw)
        && sameStorage(stored.unreadableReason, note.unreadableReason)
        && (stored.frontmatter.isSharedWith(note.frontmatter) || (stored.frontmatter.isEmpty() && note.frontmatter.isEmpty()))
        && stored.loadedModificationDate == note.loadedModificationDate && stored.fileIdentity == note.fileIdentity
        && stored.canvasDigest == note.canvasDigest && stored.encoding == note.encoding
        && stored.loadedContentHash == note.loadedContentHash;
}

// The rows of one level by what they stand for, folders and notes apart, as views into texts the
// rows and nodes already hold.
class RowKeys {
public:
    void reserve(qsizetype size) { m_notes.reserve(size); }
    void insert(const OutlineTreeModel::Item &item) { set(item.isFolder).insert(key(item)); }
    void insert(const TovelTreeNode &node) { set(node.isFolder()).insert(key(node)); }
    void remove(const OutlineTreeModel::Item &item) { set(item.isFolder).remove(key(item)); }
    bool contains(const OutlineTreeModel::Item &item) const { return set(item.isFolder).contains(key(item)); }
    bool contains(const TovelTreeNode &node) const { return set(node.isFolder()).contains(key(node)); }

private:
    static constexpr qsizetype folderPrefix = 7; // "folder:"
    static QStringView key(const OutlineTreeModel::Item &item)
    {
        return item.isFolder ? QStringView(item.id).sliced(std::min(item.id.size(), folderPrefix)) : QStringView(item.id);
    }
    static QStringView key(const TovelTreeNode &node)
    {
        if (node.isFolder())
            return node.path();
        return node.noteValue() ? QStringView(node.noteValue()->relativePath) : QStringView();
    }
    QSet<QStringView> &set(bool folder) { return folder ? m_folders : m_notes; }
    const QSet<QStringView> &set(bool folder) const { return folder ? m_folders : m_notes; }
    QSet<QStringView> m_folders;
    QSet<QStringView> m_notes;
};

} // namespace

bool OutlineTreeModel::planNewOrder(Items &items, const QList<TovelTreeNode> &nodes, std::vector<Level> &levels, bool &anyMoved) const
{
    if (items.size() != size_t(nodes.size()))
        return false;
    Level level{&items, &nodes, {}, {}};
    size_t inStep = 0;
    while (inStep < items.size() && standsFor(*items[inStep], nodes[qsizetype(inStep)]))
        ++inStep;
    // A level whose folders and notes are each turned around (a name order reversed; folders
    // stay first) is found without a table: each row is read once, where it is expected.
    const size_t count = items.size();
    const size_t folderCount = size_t(std::find_if(items.begin(), items.end(), [](const auto &item) { return !item->isFolder; })
                                      - items.begin());
    const auto reversedPlace = [&](size_t k) { return k < folderCount ? folderCount - 1 - k : folderCount + count - 1 - k; };
    bool reversed = inStep < count;
    for (size_t k = 0; reversed && k < count; ++k)
        reversed = standsFor(*items[k], nodes[qsizetype(reversedPlace(k))]);
    if (reversed) {
        level.placeOf.resize(count);
        for (size_t k = 0; k < count; ++k)
            level.placeOf[k] = reversedPlace(k);
        anyMoved = true;
    } else if (inStep < count) {
        // A row's id shares its storage with the note the store hands back again, so most rows
        // are found by where their text lies, without reading it; the others by their text.
        QHash<const QChar *, size_t> rowByStorage;
        rowByStorage.reserve(qsizetype(items.size()));
        for (size_t k = 0; k < items.size(); ++k) {
            if (!items[k]->isFolder)
                rowByStorage.insert(items[k]->id.constData(), k);
        }
        // Keyed by text, folders and notes apart: a level's notes are read only when one of
        // them was not found by its storage.
        std::array<QHash<QStringView, size_t>, 2> rowByText;
        const auto rowFor = [&](const TovelTreeNode &node) -> std::optional<size_t> {
            const bool folder = node.isFolder();
            if (!folder && node.noteValue()) {
                const QString &id = node.noteValue()->relativePath;
                const auto found = rowByStorage.constFind(id.constData());
                if (found != rowByStorage.constEnd() && items[*found]->id.size() == id.size())
                    return *found;
            }
            QHash<QStringView, size_t> &byText = rowByText[folder ? 1 : 0];
            if (byText.isEmpty()) {
                for (size_t k = 0; k < items.size(); ++k) {
                    if (items[k]->isFolder == folder)
                        byText.insert(QStringView(items[k]->id), k);
                }
            }
            const QString id = node.id();
            const auto found = byText.constFind(QStringView(id));
            return found == byText.constEnd() ? std::nullopt : std::optional(*found);
        };
        level.placeOf.assign(items.size(), items.size());
        for (qsizetype j = 0; j < nodes.size(); ++j) {
            const TovelTreeNode &node = nodes[j];
            const std::optional<size_t> row = rowFor(node);
            if (!row || level.placeOf[*row] != items.size() || items[*row]->isFolder != node.isFolder())
                return false;
            level.placeOf[*row] = size_t(j);
        }
        anyMoved = true;
    }
    level.noteChanged.assign(count, false);
    for (size_t k = 0; k < count; ++k) {
        const Item &item = *items[k];
        if (item.isFolder)
            continue;
        const size_t place = level.placeOf.empty() ? k : level.placeOf[k];
        const TovelTreeNode &node = nodes[qsizetype(place)];
        level.noteChanged[place] = !item.node.noteValue() || !node.noteValue() || !isCopyOf(*item.node.noteValue(), *node.noteValue());
    }
    const size_t at = levels.size();
    levels.push_back(std::move(level));
    for (size_t k = 0; k < items.size(); ++k) {
        Item &item = *items[k];
        if (!item.isFolder)
            continue;
        const size_t place = levels[at].placeOf.empty() ? k : levels[at].placeOf[k];
        const QList<TovelTreeNode> &children = nodes[qsizetype(place)].childNodes();
        // The store edits its tree in place: a folder whose children share the storage merged
        // last is unchanged below. A folder whose rows were never made takes its new nodes as
        // they come, when the level above is moved.
        if (children.constData() == item.mergedChildren.constData() && children.size() == item.mergedChildren.size())
            continue;
        if (!item.childrenMade)
            continue;
        if (!planNewOrder(item.children, children, levels, anyMoved))
            return false;
    }
    return true;
}

void OutlineTreeModel::applyNewOrder(std::vector<Level> &levels)
{
    // A layout change rather than a reset: the view keeps its open folders, its selection and its
    // scroll position through the persistent indexes, and lays out again only what it shows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList held = persistentIndexList();
    std::vector<const Item *> heldItems;
    heldItems.reserve(size_t(held.size()));
    for (const QModelIndex &index : held)
        heldItems.push_back(item(index));
    for (Level &level : levels) {
        Items &items = *level.items;
        if (!level.placeOf.empty()) {
            Items ordered(items.size());
            for (size_t k = 0; k < items.size(); ++k)
                ordered[level.placeOf[k]] = std::move(items[k]);
            items = std::move(ordered);
        }
        for (size_t k = 0; k < items.size(); ++k) {
            Item &item = *items[k];
            const TovelTreeNode &node = (*level.nodes)[qsizetype(k)];
            item.row = int(k);
            if (node.isFolder()) {
                item.node = TovelTreeNode::folder(node.path(), node.name(), {});
                item.mergedChildren = node.childNodes();
            } else if (level.noteChanged[k]) {
                item.node = node;
            }
        }
    }
    QModelIndexList to;
    to.reserve(held.size());
    for (const Item *moved : heldItems)
        to.append(moved ? indexOf(moved) : QModelIndex());
    changePersistentIndexList(held, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool OutlineTreeModel::holdsSameRows(const Items &items, const QList<TovelTreeNode> &nodes)
{
    if (items.size() != size_t(nodes.size()))
        return false;
    for (size_t k = 0; k < items.size(); ++k) {
        const Item &item = *items[k];
        const TovelTreeNode &node = nodes[qsizetype(k)];
        if (!standsFor(item, node))
            return false;
        if (!item.isFolder || !item.childrenMade)
            continue;
        // Any edit of a shared list detaches it: a level both share is the same level.
        const QList<TovelTreeNode> &children = node.childNodes();
        if (children.constData() == item.mergedChildren.constData() && children.size() == item.mergedChildren.size())
            continue;
        if (!holdsSameRows(item.children, children))
            return false;
    }
    return true;
}

void OutlineTreeModel::forget(const Item &item)
{
    m_byID.remove(item.id);
    for (const auto &child : item.children)
        forget(*child);
}

bool OutlineTreeModel::merge(Item *parent, Items &items, const QList<TovelTreeNode> &nodes)
{
    // Many rows in or out at one level is a rebuild's work anyway, and renumbering after each
    // would grow with their square.
    constexpr int mostRowChanges = 64;
    const auto renumber = [&](size_t from) {
        for (size_t k = from; k < items.size(); ++k)
            items[k]->row = int(k);
    };
    const QModelIndex parentIndex = indexOf(parent);
    // Rows and nodes are compared by the texts they hold, never by a folder id made for the
    // purpose: a level of thousands of folders would otherwise make thousands of strings each
    // time one note comes or goes.
    bool sameIDs = items.size() == size_t(nodes.size());
    for (size_t k = 0; sameIDs && k < items.size(); ++k)
        sameIDs = standsFor(*items[k], nodes[qsizetype(k)]);
    // The same rows in another order: moved at once, so that the walk below finds them in step.
    if (!sameIDs && items.size() == size_t(nodes.size()))
        sameIDs = reorder(parent, items, nodes);
    RowKeys oldIDs;
    RowKeys newIDs;
    if (!sameIDs) {
        oldIDs.reserve(qsizetype(items.size()));
        for (const auto &item : items)
            oldIDs.insert(*item);
        newIDs.reserve(nodes.size());
        for (const TovelTreeNode &node : nodes)
            newIDs.insert(node);
    }
    int changes = 0;
    size_t i = 0;
    qsizetype j = 0;
    while (i < items.size() || j < nodes.size()) {
        if (i < items.size() && j < nodes.size() && standsFor(*items[i], nodes[j])) {
            Item &item = *items[i];
            const TovelTreeNode &node = nodes[j];
            if (item.isFolder != node.isFolder())
                return false;
            if (node.isFolder()) {
                // The store edits its tree in place and detaches only the levels it changes: a
                // folder whose children share the storage merged last is unchanged below.
                const QList<TovelTreeNode> &children = node.childNodes();
                if (children.constData() != item.mergedChildren.constData() || children.size() != item.mergedChildren.size()) {
                    // Rows never made are made from the new nodes when they are first asked for.
                    if (item.childrenMade && !merge(&item, item.children, children))
                        return false;
                    item.node = TovelTreeNode::folder(node.path(), node.name(), {});
                    item.mergedChildren = children;
                }
            } else if (!item.node.noteValue() || !node.noteValue() || !isCopyOf(*item.node.noteValue(), *node.noteValue())) {
                item.node = node;
            }
            ++i;
            ++j;
        } else if (i < items.size() && !newIDs.contains(*items[i])) {
            if (++changes > mostRowChanges)
                return false;
            beginRemoveRows(parentIndex, int(i), int(i));
            // The keys look into the row's own id: gone with it.
            oldIDs.remove(*items[i]);
            forget(*items[i]);
            items.erase(items.begin() + qsizetype(i));
            renumber(i);
            endRemoveRows();
        } else if (j < nodes.size() && !oldIDs.contains(nodes[j])) {
            if (++changes > mostRowChanges)
                return false;
            beginInsertRows(parentIndex, int(i), int(i));
            Items one;
            build({nodes[j]}, parent, one, m_byID);
            items.insert(items.begin() + qsizetype(i), std::move(one.front()));
            renumber(i);
            endInsertRows();
            ++i;
            ++j;
        } else {
            return false;
        }
    }
    return true;
}

bool OutlineTreeModel::reorder(Item *parent, Items &items, const QList<TovelTreeNode> &nodes)
{
    QHash<QString, qsizetype> placeOf;
    placeOf.reserve(nodes.size());
    for (qsizetype k = 0; k < nodes.size(); ++k)
        placeOf.insert(nodes[k].id(), k);
    if (placeOf.size() != qsizetype(items.size()))
        return false;
    for (const auto &item : items) {
        if (!placeOf.contains(item->id))
            return false;
    }
    // A layout change rather than a reset: the view keeps its open folders, its selection and its
    // scroll position through the persistent indexes, and lays out again only what it shows.
    // No parent stands for the whole tree, as the top level has no index of its own.
    const QList<QPersistentModelIndex> parents =
        parent ? QList<QPersistentModelIndex>{QPersistentModelIndex(indexOf(parent))} : QList<QPersistentModelIndex>{};
    emit layoutAboutToBeChanged(parents, QAbstractItemModel::VerticalSortHint);
    Items ordered(items.size());
    for (auto &moved : items)
        ordered[size_t(placeOf.value(moved->id))] = std::move(moved);
    items = std::move(ordered);
    for (size_t k = 0; k < items.size(); ++k)
        items[k]->row = int(k);
    QModelIndexList from;
    QModelIndexList to;
    for (const QModelIndex &held : persistentIndexList()) {
        const Item *moved = item(held);
        if (moved && moved->parent == parent && held.row() != moved->row) {
            from.append(held);
            to.append(indexOf(moved));
        }
    }
    changePersistentIndexList(from, to);
    emit layoutChanged(parents, QAbstractItemModel::VerticalSortHint);
    return true;
}

const OutlineTreeModel::Item *OutlineTreeModel::item(const QModelIndex &index) const
{
    return index.isValid() && index.model() == this ? static_cast<const Item *>(index.internalPointer()) : nullptr;
}

QModelIndex OutlineTreeModel::indexOf(const Item *item) const
{
    return item ? createIndex(item->row, 0, const_cast<Item *>(item)) : QModelIndex();
}

QString OutlineTreeModel::idAt(const QModelIndex &index) const
{
    const Item *i = item(index);
    return i ? i->id : QString();
}

QModelIndex OutlineTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Item *folder = parent.isValid() ? item(parent) : nullptr;
    if (parent.isValid() && !folder)
        return {};
    const auto &list = childrenOf(const_cast<Item *>(folder));
    if (size_t(row) >= list.size())
        return {};
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex OutlineTreeModel::parent(const QModelIndex &child) const
{
    const Item *i = item(child);
    return i ? indexOf(i->parent) : QModelIndex();
}

int OutlineTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_roots.size());
    const Item *i = item(parent);
    if (!i)
        return 0;
    return int(i->childrenMade ? i->children.size() : size_t(i->mergedChildren.size()));
}

int OutlineTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool OutlineTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_roots.empty();
    const Item *i = item(parent);
    // Every folder shows its disclosure triangle, an empty one too.
    return i && i->isFolder;
}

QVariant OutlineTreeModel::data(const QModelIndex &index, int role) const
{
    const Item *i = item(index);
    if (!i)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return i->isFolder ? i->node.name() : i->node.noteValue() ? i->node.noteValue()->title() : QString();
    case Qt::SizeHintRole:
        return QSize(0, rowHeight);
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // A note that could not be read says why, also where the row is too narrow to show it.
        if (!i->isFolder && i->node.noteValue() && i->node.noteValue()->unreadableReason)
            return *i->node.noteValue()->unreadableReason;
        return {};
    default:
        return {};
    }
}
