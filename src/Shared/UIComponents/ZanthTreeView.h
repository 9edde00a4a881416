#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QTreeView>

#include <functional>
#include <optional>

// One node of an outline. Children absent: a leaf, without an expansion indicator; an empty list
// still shows the indicator, with nothing under it.
struct ZanthTreeNode {
    QString id;
    QString title;
    std::optional<QList<ZanthTreeNode>> children;
};

// The tree of nodes as an item model; each row's text comes from the row builder.
class ZanthTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    using RowContent = std::function<QString(const ZanthTreeNode &)>;

    ZanthTreeModel(QList<ZanthTreeNode> nodes, RowContent rowContent, QObject *parent = nullptr);

    static constexpr int idRole = Qt::UserRole + 1;

    const ZanthTreeNode *node(const QModelIndex &index) const;
    QModelIndex indexOf(const QString &id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    struct Entry {
        const ZanthTreeNode *node;
        int parent;
        int row;
    };
    const QList<ZanthTreeNode> &childrenOf(const QModelIndex &parent) const;
    void collect(const QList<ZanthTreeNode> &nodes, int parent);
    int entryOf(const ZanthTreeNode *node) const;

    QList<ZanthTreeNode> m_nodes;
    RowContent m_rowContent;
    // Every node once, with where it sits: a model index points at its entry.
    QList<Entry> m_entries;
    QHash<const ZanthTreeNode *, int> m_entryOf;
};

// An outline list with single selection, in the sidebar style: rows at least 28 high, inset 2 at
// the top and bottom and 8 at the sides. The selection is a node id, absent when nothing is
// selected, shared with the owner through `selectionChanged`.
class ZanthTreeView : public QTreeView {
    Q_OBJECT
public:
    ZanthTreeView(QList<ZanthTreeNode> nodes, std::optional<QString> selection,
                  ZanthTreeModel::RowContent rowContent = {}, QWidget *parent = nullptr);

    static constexpr int minimumRowHeight = 28;

    std::optional<QString> selection() const { return m_selection; }
    // From the owner; no signal.
    void setSelection(const std::optional<QString> &selection);
    ZanthTreeModel *treeModel() const { return m_model; }

signals:
    void selectionChanged(const std::optional<QString> &selection);

private:
    void selectionMoved();

    ZanthTreeModel *m_model;
    std::optional<QString> m_selection;
    bool m_applying = false;
};
