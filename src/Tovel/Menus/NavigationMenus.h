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
    // Raises the window the window choice picks (the launcher while it is up), or opens the main
    // window when there is none.
    void showMainWindow();

private:
    void setMode(EditorViewMode mode);

    TovelCommands &m_commands;
    VaultStore &m_store;
};
