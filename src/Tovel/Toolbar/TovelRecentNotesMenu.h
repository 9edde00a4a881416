#pragma once

class QMenu;
class QWidget;
class VaultStore;

// The menu of recently visited notes, opened by a secondary click on the back/forward group.
namespace TovelRecentNotesMenu {

// "Recent Notes" with up to ten notes other than the selected one, or "No Recent Notes". Each item
// selects its note. The caller owns the menu.
QMenu *make(VaultStore &store, QWidget *parent = nullptr);

} // namespace TovelRecentNotesMenu
