#pragma once

#include "TovelCore/Vault/TovelTreeNode.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QRect;

// What the sidebar tree is given on every update. The tree knows nothing of the store: it shows
// the nodes, mirrors the selection binding and reports through the callbacks.
struct OutlineSidebarInputs {
    // Draws one row's content (symbol, title, trailing marks) in the rectangle after the
    // indentation; `selected` says whether it is the tree's selected row.
    using RowPainter = std::function<void(QPainter &, const QRect &, const TovelTreeNode &, bool selected)>;

    QList<TovelTreeNode> nodes;
    // The selected note's id, read and written as a two-way binding.
    std::function<std::optional<QString>()> selection;
    std::function<void(const std::optional<QString> &)> setSelection;
    // Expanded folders are kept per key (one key per vault).
    QString expansionKey;
    // Every folder expanded after each rebuild instead of the remembered ones.
    bool expandsEverything = false;
    std::function<void(const TovelTreeNode &)> onDoubleClick;
    // A folder's path when a folder row becomes selected, none when a note row does.
    std::function<void(const std::optional<QString> &)> onFolderSelected;
    RowPainter rowContent;
};
