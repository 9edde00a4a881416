#include "Tovel/Sidebar/OutlineSidebarCoordinator.h"

#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "TovelCore/Support/Preferences.h"

#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTreeView>

QString OutlineSidebarCoordinator::expansionPreferenceKey(const QString &expansionKey)
{
    return QStringLiteral("TovelExpandedFolders-") + expansionKey;
}

OutlineSidebarCoordinator::OutlineSidebarCoordinator(Preferences &preferences, OutlineSidebarInputs inputs, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_parent(std::move(inputs))
{
}

void OutlineSidebarCoordinator::attach(QTreeView *outline, OutlineTreeModel *model)
{
    m_outline = outline;
    m_model = model;
    connect(outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
    connect(outline, &QTreeView::expanded, this, [this] { expansionChanged(); });
    connect(outline, &QTreeView::collapsed, this, [this] { expansionChanged(); });
    apply(m_parent.nodes);
    restoreExpansion();
    syncSelectionToOutline();
}

void OutlineSidebarCoordinator::update(OutlineSidebarInputs inputs)
{
    m_parent = std::move(inputs);
    apply(m_parent.nodes);
    syncSelectionToOutline();
}

void OutlineSidebarCoordinator::apply(const QList<TovelTreeNode> &nodes)
{
    if (!m_outline || !m_model)
        return;
    const QString &key = m_parent.expansionKey;
    const bool sameKey = m_lastExpansionKey && *m_lastExpansionKey == key;
    // Any edit of a shared list detaches it, so shared storage is an unchanged tree.
    if (sameKey && !nodes.isEmpty() && nodes.constData() == m_lastNodes.constData() && nodes.size() == m_lastNodes.size())
        return;
    // Only the rows made so far are compared: a vault's closed folders make theirs when opened.
    const bool sameRows = m_model->holdsSameRows(nodes);
    m_lastNodes = nodes;
    if (sameKey && sameRows) {
        // The same rows with new contents (a whole read adopted over the listed notes): the rows
        // take the new nodes now and share their storage, so that they show what the store holds
        // and the next note added is merged where it lands instead of through the whole tree.
        const QScopedValueRollback syncing(m_isSyncing, true);
        m_model->update(nodes);
        return;
    }
    const QString kept = selectedID();
    // The same tree a few rows apart: those rows change and the open folders stay open.
    if (sameKey && !m_parent.expandsEverything) {
        // A new sort moves rows only: the open folders stay open through the move by themselves.
        bool reordered = false;
        {
            const QScopedValueRollback syncing(m_isSyncing, true);
            reordered = m_model->reorder(nodes);
        }
        // A removed selected row moves the view's selection to a neighbour: never the user's choice.
        const QStringList restore = reordered ? QStringList() : currentlyExpandedIDs();
        bool updated = reordered;
        if (!reordered) {
            const QScopedValueRollback syncing(m_isSyncing, true);
            updated = m_model->update(nodes);
        }
        if (updated) {
            reexpand(QSet<QString>(restore.begin(), restore.end()));
            const QModelIndex again = m_model->indexOf(kept);
            if (again.isValid() && isRowShown(again)) {
                selectQuietly(again);
            } else {
                const QScopedValueRollback syncing(m_isSyncing, true);
                m_outline->selectionModel()->clearSelection();
            }
            return;
        }
    }
    const bool otherKey = m_lastExpansionKey && *m_lastExpansionKey != key;
    const QStringList restore = otherKey ? storedExpansion().values() : currentlyExpandedIDs();
    m_lastExpansionKey = key;

    m_model->reset(nodes);
    if (m_parent.expandsEverything) {
        {
            const QScopedValueRollback expanding(m_isExpanding, true);
            m_outline->expandAll();
        }
        persistExpansion();
    } else {
        reexpand(QSet<QString>(restore.begin(), restore.end()));
    }
    // A reload forgets the selection; the row selected before stays selected when it is still
    // shown, so that a selected folder survives a rebuild.
    const QModelIndex again = m_model->indexOf(kept);
    if (again.isValid() && isRowShown(again))
        selectQuietly(again);
}

void OutlineSidebarCoordinator::restoreExpansion()
{
    reexpand(storedExpansion());
}

QSet<QString> OutlineSidebarCoordinator::storedExpansion() const
{
    const QStringList stored =
        m_preferences.stringListValue(expansionPreferenceKey(m_parent.expansionKey)).value_or(QStringList());
    return QSet<QString>(stored.begin(), stored.end());
}

QStringList OutlineSidebarCoordinator::currentlyExpandedIDs() const
{
    if (!m_outline || !m_model)
        return storedExpansion().values();
    QStringList ids;
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        const int rows = m_model->rowCount(parent);
        for (int row = 0; row < rows; ++row) {
            const QModelIndex index = m_model->index(row, 0, parent);
            const OutlineTreeModel::Item *item = m_model->item(index);
            if (item->isFolder && m_outline->isExpanded(index)) {
                ids.append(item->id);
                walk(index);
            }
        }
    };
    walk(QModelIndex());
    return ids.isEmpty() ? storedExpansion().values() : ids;
}

void OutlineSidebarCoordinator::reexpand(const QSet<QString> &ids)
{
    if (!m_outline || !m_model || ids.isEmpty())
        return;
    bool expandedAny = false;
    {
        const QScopedValueRollback expanding(m_isExpanding, true);
        // Children follow their folder, so one walk in row order opens nested folders top-down
        // while their parents are in the set; rows under a closed folder are never reached.
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            const int rows = m_model->rowCount(parent);
            for (int row = 0; row < rows; ++row) {
                const QModelIndex index = m_model->index(row, 0, parent);
                const OutlineTreeModel::Item *item = m_model->item(index);
                if (!item->isFolder)
                    continue;
                if (!m_outline->isExpanded(index) && ids.contains(item->id)) {
                    m_outline->expand(index);
                    expandedAny = true;
                }
                if (m_outline->isExpanded(index))
                    walk(index);
            }
        };
        walk(QModelIndex());
    }
    if (expandedAny)
        persistExpansion();
}

void OutlineSidebarCoordinator::persistExpansion()
{
    if (!m_outline)
        return;
    m_preferences.setValue(expansionPreferenceKey(m_parent.expansionKey), currentlyExpandedIDs());
}

void OutlineSidebarCoordinator::expansionChanged()
{
    if (!m_isExpanding)
        persistExpansion();
}

QString OutlineSidebarCoordinator::selectedID() const
{
    if (!m_outline || !m_model)
        return QString();
    const QModelIndexList selected = m_outline->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? QString() : m_model->idAt(selected.first());
}

bool OutlineSidebarCoordinator::isRowShown(const QModelIndex &index) const
{
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
        if (!m_outline->isExpanded(parent))
            return false;
    }
    return true;
}

void OutlineSidebarCoordinator::selectQuietly(const QModelIndex &index)
{
    const QScopedValueRollback syncing(m_isSyncing, true);
    m_outline->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void OutlineSidebarCoordinator::syncSelectionToOutline()
{
    if (!m_outline || !m_model || m_isSyncing)
        return;
    const QString selected = selectedID();
    const OutlineTreeModel::Item *selectedItem = selected.isEmpty() ? nullptr : m_model->item(selected);
    if (selectedItem && selectedItem->isFolder)
        return;
    const std::optional<QString> binding = m_parent.selection ? m_parent.selection() : std::nullopt;
    if (!binding) {
        if (selectedItem) {
            const QScopedValueRollback syncing(m_isSyncing, true);
            m_outline->selectionModel()->clearSelection();
        }
        return;
    }
    if (selectedItem && selected == *binding)
        return;
    // The tree never opens folders to reveal the selection: a note under a closed folder leaves
    // the selection as it is.
    const QModelIndex index = m_model->indexOf(*binding);
    if (!index.isValid() || !isRowShown(index))
        return;
    selectQuietly(index);
    m_outline->scrollTo(index);
}

void OutlineSidebarCoordinator::selectionChanged()
{
    if (m_outline) {
        updateHoveredID();
        m_outline->viewport()->update();
    }
    if (m_isSyncing || !m_model)
        return;
    const QString id = selectedID();
    const OutlineTreeModel::Item *item = id.isEmpty() ? nullptr : m_model->item(id);
    if (!item)
        return;
    if (item->isFolder) {
        if (m_parent.onFolderSelected)
            m_parent.onFolderSelected(item->node.path());
        return;
    }
    if (m_parent.onFolderSelected)
        m_parent.onFolderSelected(std::nullopt);
    const QScopedValueRollback syncing(m_isSyncing, true);
    if (m_parent.setSelection)
        m_parent.setSelection(item->id);
}

void OutlineSidebarCoordinator::rowDoubleClicked(const QModelIndex &index)
{
    const OutlineTreeModel::Item *item = m_model ? m_model->item(index) : nullptr;
    if (item && !item->isFolder && m_parent.onDoubleClick)
        m_parent.onDoubleClick(item->node);
}

void OutlineSidebarCoordinator::setPointerLocation(std::optional<QPoint> location)
{
    m_pointerLocation = location;
    refreshHover();
}

void OutlineSidebarCoordinator::refreshHover()
{
    for (const QString &id : updateHoveredID())
        repaintRow(id);
}

QStringList OutlineSidebarCoordinator::updateHoveredID()
{
    std::optional<QString> now;
    if (m_outline && m_model && m_pointerLocation && m_outline->viewport()->rect().contains(*m_pointerLocation)) {
        const QModelIndex index = m_outline->indexAt(*m_pointerLocation);
        if (index.isValid())
            now = m_model->idAt(index);
    }
    if (now == m_hoveredID)
        return {};
    QStringList changed;
    if (m_hoveredID)
        changed.append(*m_hoveredID);
    if (now)
        changed.append(*now);
    m_hoveredID = now;
    return changed;
}

void OutlineSidebarCoordinator::repaintRow(const QString &id)
{
    if (!m_outline || !m_model)
        return;
    const QModelIndex index = m_model->indexOf(id);
    const QRect rect = index.isValid() ? m_outline->visualRect(index) : QRect();
    if (rect.isValid())
        m_outline->viewport()->update(QRect(0, rect.top(), m_outline->viewport()->width(), rect.height()));
}
