#pragma once

#include "TovelCore/Vault/TovelTreeNode.h"

#include <QWidget>
#include <functional>
#include <optional>

class FolderRowDropZone;
class LinkedFolderPrompts;
class QLabel;
class QMenu;
class QToolButton;
class RowDragSource;
class TovelOutlineSidebar;
class VaultStore;
struct TovelNote;
struct OutlineSidebarInputs;

namespace SidebarRow {
class Painter;
}

// The main window's sidebar column: a header with the vault's name and the sort menu, the chip of
// the active tag filter, the folder tree and the linked folders that wait for permission. It keeps
// no state of its own: everything comes from the store and goes back to it.
class SidebarView : public QWidget {
public:
    // Opens a row's context menu at a global point.
    using RowMenu = std::function<void(const TovelTreeNode &, const QPoint &)>;

    explicit SidebarView(VaultStore &store, QWidget *parent = nullptr);
    ~SidebarView() override;

    // The rows' context menus open through this hook: by default the note menu or the folder menu,
    // built as it opens; an empty hook shows nothing.
    void setRowMenu(RowMenu menu) { m_rowMenu = std::move(menu); }

    // The context menus, built from the store's current values; the caller owns the menu.
    QMenu *noteMenu(const TovelNote &note, QWidget *parent = nullptr);
    QMenu *folderMenu(const QString &path, const QString &name, QWidget *parent = nullptr);
    // Fills `menu` with one item per application that opens the file; the note, when given, is
    // saved before the file is handed over.
    void openWithMenu(QMenu &menu, const QString &fileUrl, const std::optional<TovelNote> &saving);
    // The notes "Link To" offers: at most 15, in title order, neither the note nor one it links to.
    QList<TovelNote> linkCandidates(const TovelNote &note);

    // The help tag at a point of the tree's viewport: the goal's progress over a goal ring.
    QString helpTag(const QPoint &at);

    // The expansion key of the tree: the vault folder's name or "none", with "#tag:" and the
    // filter's tag appended while one is set.
    static QString expansionKey(const VaultStore &store);

    TovelOutlineSidebar *tree() const { return m_tree; }
    RowDragSource *dragSource() const { return m_dragSource; }
    FolderRowDropZone *dropZone() const { return m_dropZone; }
    QLabel *title() const { return m_title; }
    QToolButton *sortButton() const { return m_sortButton; }
    QMenu *sortMenu() const { return m_sortMenu; }
    QWidget *tagChipRow() const { return m_chipRow; }
    QWidget *tagChip() const { return m_chip; }
    QLabel *noNotes() const { return m_noNotes; }
    LinkedFolderPrompts *linkedFolders() const { return m_linked; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildChipRow();
    OutlineSidebarInputs inputs();
    void refresh();
    void refreshChip();
    void refreshSortMenu();
    void openRowMenu(const QPoint &at);
    void showRowMenu(const TovelTreeNode &node, const QPoint &at);
    void reveal(const QString &path);

    VaultStore &m_store;
    std::unique_ptr<SidebarRow::Painter> m_painter;
    RowMenu m_rowMenu;
    QLabel *m_title = nullptr;
    QToolButton *m_sortButton = nullptr;
    QMenu *m_sortMenu = nullptr;
    QWidget *m_chipRow = nullptr;
    QWidget *m_chip = nullptr;
    QLabel *m_chipText = nullptr;
    QLabel *m_noNotes = nullptr;
    TovelOutlineSidebar *m_tree = nullptr;
    RowDragSource *m_dragSource = nullptr;
    FolderRowDropZone *m_dropZone = nullptr;
    LinkedFolderPrompts *m_linked = nullptr;
};
