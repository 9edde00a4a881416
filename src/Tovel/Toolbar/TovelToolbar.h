#pragma once

#include <QMenu>
#include <QPointer>
#include <QToolBar>

class EditorModeControl;
class QToolButton;
class TovelToolbarSearch;
class TovelToolbarToggle;
class VaultStore;

// The main window's toolbar: the sidebar toggle and the back/forward group at the leading edge,
// the creation menu and the editor-mode control in the centre, the search button and the panel
// toggles at the trailing edge. Every control shows the store and calls its operations; the
// toolbar keeps no state and refreshes when the store changes. It also keeps the window's title.
class TovelToolbar : public QToolBar {
    Q_OBJECT
public:
    explicit TovelToolbar(VaultStore &store, QWidget *parent = nullptr);
    // Leaves the window's title as the store stands: the toolbar goes in focus mode and when the
    // vault closes, and the title must still follow.
    ~TovelToolbar() override;

    void refresh();

    TovelToolbarToggle *sidebarToggle() const { return m_sidebar; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *forwardButton() const { return m_forward; }
    QWidget *navigationGroup() const { return m_navigation; }
    QToolButton *creationButton() const { return m_creation; }
    EditorModeControl *editorModeControl() const { return m_mode; }
    TovelToolbarSearch *searchButton() const { return m_search; }
    TovelToolbarToggle *focusToggle() const { return m_focus; }
    TovelToolbarToggle *graphToggle() const { return m_graph; }
    TovelToolbarToggle *inspectorToggle() const { return m_inspector; }
    // Whether an item is on the toolbar now.
    bool shows(QWidget *item) const;
    // The recent-notes menu on screen, if any.
    QMenu *recentMenu() const { return m_recentMenu; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    class NavigationGroup;
    void popUpRecentMenu(const QPoint &globalPos);
    void refreshTitle();

    VaultStore &m_store;
    QPointer<VaultStore> m_storeGuard;
    TovelToolbarToggle *m_sidebar;
    QWidget *m_navigation;
    QToolButton *m_back;
    QToolButton *m_forward;
    QToolButton *m_creation;
    EditorModeControl *m_mode;
    QAction *m_modeItem;
    TovelToolbarSearch *m_search;
    TovelToolbarToggle *m_focus;
    TovelToolbarToggle *m_graph;
    TovelToolbarToggle *m_inspector;
    QPointer<QMenu> m_recentMenu;
};
