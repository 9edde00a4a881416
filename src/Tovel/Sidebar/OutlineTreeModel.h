#pragma once

#include "TovelCore/Vault/TovelTreeNode.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <memory>
#include <vector>

// The sidebar tree's rows: one item per node, folders holding their children in order. A folder's
// items are made the first time one of them is asked for (the folder opened, or a row inside it
// looked up by id), so that a vault of thousands of closed folders costs its top level only. An
// item is known by its node's id, so rows of a rebuilt tree with the same ids stand for the same
// folders and notes.
class OutlineTreeModel : public QAbstractItemModel {
public:
    static constexpr int rowHeight = 32;

    struct Item {
        QString id;
        TovelTreeNode node;
        Item *parent = nullptr;
        int row = 0;
        bool isFolder = false; // a folder can be expanded, an empty one too
        // Whether `children` has been made from `mergedChildren`; until then the folder's rows
        // are counted from its nodes and no index under it has been handed out.
        bool childrenMade = false;
        std::vector<std::unique_ptr<Item>> children;
        // The children list the rows were last brought to, held so that its storage stays shared:
        // the same storage again means the same children, and the folder is not walked.
        QList<TovelTreeNode> mergedChildren;
    };

    explicit OutlineTreeModel(QObject *parent = nullptr);
    ~OutlineTreeModel() override;

    void reset(const QList<TovelTreeNode> &nodes);
    // Brings the rows to `nodes` by inserting and removing rows where the trees differ, so that a
    // note added or renamed in a vault's worth of rows costs a few rows, not a rebuild; a folder
    // whose rows all stay but in another order (a new sort) has them moved in place. Answers false
    // when the trees differ too much for that: then only `reset` brings the rows to `nodes`.
    bool update(const QList<TovelTreeNode> &nodes);
    // Moves the rows into the order of `nodes` in one layout change when every level holds the
    // same rows, some in another order (a new sort); false, and nothing changed, otherwise.
    bool reorder(const QList<TovelTreeNode> &nodes);

    // Whether the rows made so far stand for `nodes` in the same places: rows not made yet are
    // made from whatever nodes the next update hands over, so they need no comparing.
    bool holdsSameRows(const QList<TovelTreeNode> &nodes) const { return holdsSameRows(m_roots, nodes); }

    const Item *item(const QModelIndex &index) const;
    // The row of `id`, its folders' rows made on the way; null when the tree holds no such row.
    const Item *item(const QString &id) const;
    QModelIndex indexOf(const Item *item) const;
    QModelIndex indexOf(const QString &id) const { return indexOf(item(id)); }
    QString idAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    using Items = std::vector<std::unique_ptr<Item>>;
    // One level of the tree brought to `nodes`: `placeOf[k]` is the new row of the item now at
    // row k, none when the level keeps its order.
    struct Level {
        Items *items = nullptr;
        const QList<TovelTreeNode> *nodes = nullptr;
        std::vector<size_t> placeOf;
        // By new row: whether the row's note is not a copy of the one it holds (read while the
        // plan had both at hand, so that moving the rows reads no note again).
        std::vector<bool> noteChanged;
    };
    // The levels that differ from `nodes` in order or contents only, the same rows everywhere;
    // false when a row comes or goes anywhere (or no level's order changed).
    bool planNewOrder(Items &items, const QList<TovelTreeNode> &nodes, std::vector<Level> &levels, bool &anyMoved) const;
    // The rows of every planned level moved in one layout change, whose persistent indexes are
    // looked up once: per level, each change would walk every open folder's index again.
    void applyNewOrder(std::vector<Level> &levels);
    bool merge(Item *parent, Items &items, const QList<TovelTreeNode> &nodes);
    // Moves `items` into the order of `nodes` when both hold the same ids; false, and nothing
    // moved, when they don't.
    bool reorder(Item *parent, Items &items, const QList<TovelTreeNode> &nodes);
    void forget(const Item &item);
    static bool holdsSameRows(const Items &items, const QList<TovelTreeNode> &nodes);
    // The folder's rows, made from its nodes on first use; the top level for none.
    Items &childrenOf(Item *folder) const;

    // Made on demand from const lookups: the rows were already counted, so no view sees a change.
    mutable std::vector<std::unique_ptr<Item>> m_roots;
    mutable QHash<QString, Item *> m_byID;
};
