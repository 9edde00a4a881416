#pragma once

#include "Tovel/Sidebar/OutlineSidebarInputs.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <optional>

class OutlineTreeModel;
class Preferences;
class QItemSelection;
class QModelIndex;
class QTreeView;

// The sidebar tree's rules, apart from its drawing: when an update rebuilds the rows, which
// folders it opens again, how the selection binding and the tree's own selection follow each
// other, which row is hovered, and the expanded folders kept per key in the preferences. It holds
// the tree weakly; once the tree is gone every operation does nothing.
class OutlineSidebarCoordinator : public QObject {
public:
    static QString expansionPreferenceKey(const QString &expansionKey);

    OutlineSidebarCoordinator(Preferences &preferences, OutlineSidebarInputs inputs, QObject *parent = nullptr);

    // Takes the tree and its model and builds the first rows: the stored expansion of the key is
    // restored and the binding's note selected.
    void attach(QTreeView *outline, OutlineTreeModel *model);
    // New inputs: rebuilds when the ids or the key changed, then follows the binding.
    void update(OutlineSidebarInputs inputs);

    const OutlineSidebarInputs &inputs() const { return m_parent; }
    const std::optional<QString> &hoveredID() const { return m_hoveredID; }

    void apply(const QList<TovelTreeNode> &nodes);
    void restoreExpansion();
    void syncSelectionToOutline();

    QSet<QString> storedExpansion() const;
    // The expanded folders top to bottom; the stored set when none is expanded or there is no tree.
    QStringList currentlyExpandedIDs() const;
    void reexpand(const QSet<QString> &ids);
    void persistExpansion();

    // The pointer in the tree's viewport; none once it left. Scrolling keeps it where it is, so
    // the hovered row follows the content under a still pointer.
    void setPointerLocation(std::optional<QPoint> location);
    void refreshHover();
    void scrolled() { refreshHover(); }

    // The tree's double action.
    void rowDoubleClicked(const QModelIndex &index);

private:
    QStringList updateHoveredID();
    void repaintRow(const QString &id);
    void selectionChanged();
    void expansionChanged();
    // The selected row's id; empty when none.
    QString selectedID() const;
    bool isRowShown(const QModelIndex &index) const;
    void selectQuietly(const QModelIndex &index);

    Preferences &m_preferences;
    OutlineSidebarInputs m_parent;
    QPointer<QTreeView> m_outline;
    OutlineTreeModel *m_model = nullptr;
    // The node list last applied, held so that its storage stays shared: the same storage means
    // the same tree, and a change of selection need not walk a vault's worth of rows.
    QList<TovelTreeNode> m_lastNodes;
    bool m_isSyncing = false;
    // Expansions the coordinator makes in a row are written once, at the end.
    bool m_isExpanding = false;
    std::optional<QString> m_hoveredID;
    std::optional<QPoint> m_pointerLocation;
    std::optional<QString> m_lastExpansionKey;
};
