#pragma once

class QMenu;
class QWidget;
class VaultStore;

// The toolbar's "New Note, Canvas, or Command" menu and its Templates submenu. Prompts are raised
// by setting the store's fields; the window answers them.
namespace TovelCreationMenu {

// The menu as the store stands now; the caller owns it.
QMenu *make(VaultStore &store, QWidget *parent = nullptr);
// Empties `menu` and fills it as the store stands now.
void fill(VaultStore &store, QMenu &menu);
// The Templates submenu's items, added to `menu`.
void fillTemplatesMenu(VaultStore &store, QMenu &menu);

} // namespace TovelCreationMenu
