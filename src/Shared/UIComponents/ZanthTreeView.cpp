/*
 * Presents nested nodes as a Qt item model and shows them in a single-selection tree. The model
 * flattens the nodes once, at construction, into a list of entries; each model index carries its
 * entry's position as internal id, from which the node, its row and its parent are read back. The
 * view keeps the selection as a node id and uses a flag to tell changes set by the owner from
 * those made in the view, so that only the latter are signalled.
 */
#include "Shared/UIComponents/ZanthTreeView.h"

#include <QItemSelectionModel>
#include <QStyledItemDelegate>

namespace {

constexpr int verticalInset = 2;
constexpr int horizontalInset = 8;

// Rows at least 28 high, their content inset from the row's edges.
class RowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Content of 60 by 17 becomes 76 by 28, since 17 + 4 is below the minimum; content 30 high
    // gives a row of 34.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize content = QStyledItemDelegate::sizeHint(option, index);
        return QSize(content.width() + 2 * horizontalInset,
                     std::max(content.height() + 2 * verticalInset, ZanthTreeView::minimumRowHeight));
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem inset = option;
        // Only the rectangle handed to the base delegate shrinks, so the background it draws is
        // inset along with the text.
        inset.rect = option.rect.adjusted(horizontalInset, verticalInset, -horizontalInset, -verticalInset);
        QStyledItemDelegate::paint(painter, inset, index);
    }
};

} // namespace

ZanthTreeModel::ZanthTreeModel(QList<ZanthTreeNode> nodes, RowContent rowContent, QObject *parent)
    : QAbstractItemModel(parent), m_nodes(std::move(nodes)), m_rowContent(std::move(rowContent))
{
    // The entries and the hash keep raw pointers into m_nodes, so the list must be in its final
    // place before this call and must not be modified afterwards.
    collect(m_nodes, -1);
}

// Walks depth first, a parent before its children. For A with children B and C, followed by D, the
// entries are A (parent -1, row 0), B (0, 0), C (0, 1) and D (-1, 1).
void ZanthTreeModel::collect(const QList<ZanthTreeNode> &nodes, int parent)
{
    for (int row = 0; row < nodes.size(); ++row) {
        m_entries.append({&nodes[row], parent, row});
        // Taken before the recursion, which appends further entries and so moves the end of the
        // list.
        const int self = int(m_entries.size()) - 1;
        m_entryOf.insert(&nodes[row], self);
        if (nodes[row].children)
            collect(*nodes[row].children, self);
    }
}

int ZanthTreeModel::entryOf(const ZanthTreeNode *node) const
{
    return m_entryOf.value(node, -1);
}

const ZanthTreeNode *ZanthTreeModel::node(const QModelIndex &index) const
{
    // The internal id of another model's index would mean nothing as a position in m_entries.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return m_entries[int(index.internalId())].node;
}

const QList<ZanthTreeNode> &ZanthTreeModel::childrenOf(const QModelIndex &parent) const
{
    // The function returns a reference, so leaves need an empty list that outlives the call.
    static const QList<ZanthTreeNode> none;
    if (!parent.isValid())
        return m_nodes;
    const ZanthTreeNode *owner = node(parent);
    return owner && owner->children ? *owner->children : none;
}

QModelIndex ZanthTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    const QList<ZanthTreeNode> &siblings = childrenOf(parent);
    if (column != 0 || row < 0 || row >= siblings.size())
        return {};
    // The lookup is by address, which works because const access does not detach the list: the
    // elements are the very ones collect() recorded.
    return createIndex(row, column, quintptr(entryOf(&siblings[row])));
}

QModelIndex ZanthTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return {};
    // The parent's own entry supplies its row, so no search among siblings is needed; -1 marks a
    // top-level node.
    const int parentEntry = m_entries[int(child.internalId())].parent;
    if (parentEntry < 0)
        return {};
    return createIndex(m_entries[parentEntry].row, 0, quintptr(parentEntry));
}

int ZanthTreeModel::rowCount(const QModelIndex &parent) const
{
    return int(childrenOf(parent).size());
}

int ZanthTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool ZanthTreeModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return !m_nodes.isEmpty();
    const ZanthTreeNode *owner = node(parent);
    // Tests whether a child list is present, not whether it has nodes, so this can be true while
    // rowCount() is 0.
    return owner && owner->children.has_value();
}

QVariant ZanthTreeModel::data(const QModelIndex &index, int role) const
{
    const ZanthTreeNode *item = node(index);
    if (!item)
        return {};
    // Without a row builder the node's title is shown.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return m_rowContent ? m_rowContent(*item) : item->title;
    if (role == idRole)
        return item->id;
    return {};
}

QModelIndex ZanthTreeModel::indexOf(const QString &id) const
{
    // A linear search in depth-first order: if ids repeat, the first node wins, and an unknown id
    // gives an invalid index.
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].node->id == id)
            return createIndex(m_entries[i].row, 0, quintptr(i));
    return {};
}

ZanthTreeView::ZanthTreeView(QList<ZanthTreeNode> nodes, std::optional<QString> selection,
                             ZanthTreeModel::RowContent rowContent, QWidget *parent)
    : QTreeView(parent), m_model(new ZanthTreeModel(std::move(nodes), std::move(rowContent), this))
{
    setModel(m_model);
    setHeaderHidden(true);
    setItemDelegate(new RowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setUniformRowHeights(false);
    // Must come after setModel(), which installs a new selection model; an earlier connection
    // would stay on the old one.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ZanthTreeView::selectionMoved);
    setSelection(selection);
}

void ZanthTreeView::setSelection(const std::optional<QString> &selection)
{
    m_selection = selection;
    // The selection model signals synchronously, so selectionMoved() runs inside the calls below
    // and has to ignore them. m_selection keeps the requested id even when no node matches and the
    // view shows nothing selected.
    m_applying = true;
    const QModelIndex index = selection ? m_model->indexOf(*selection) : QModelIndex();
    if (index.isValid())
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        selectionModel()->clearSelection();
    m_applying = false;
}

void ZanthTreeView::selectionMoved()
{
    if (m_applying)
        return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    std::optional<QString> id;
    if (!selected.isEmpty())
        id = selected.first().data(ZanthTreeModel::idRole).toString();
    // Signals only a real change of id, and m_selection is updated before the signal so that a
    // handler reading selection() gets the new value.
    if (id == m_selection)
        return;
    m_selection = id;
    emit selectionChanged(m_selection);
}
