#pragma once

#include "TovelCore/Editing/FormatItem.h"

#include <QObject>

class QMenu;
class TovelCommands;
class VaultStore;

// The View menu's navigation and panel commands (history, links, sidebar, search, editor modes,
// panels, explore), the Window menu's item that brings the main window back, and the Help menu.
class NavigationMenus : public QObject {
    Q_OBJECT
public:
    NavigationMenus(TovelCommands &commands, VaultStore &store, QMenu *view, QMenu *window, QMenu *help);

    void refresh();
    // The items that follow the caret, which moves without the store announcing it.
    void refreshLinkItems();
    // Raises the window the window choice picks (the launcher while it is up), or opens the main
    // window when there is none.
    void showMainWindow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMode(EditorViewMode mode);

    TovelCommands &m_commands;
    VaultStore &m_store;
};
