#pragma once

#include "Tovel/Menus/MenuShell.h"

#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class EditMenuAdditions;
class FormatMenu;
class InsertMenu;
class NavigationMenus;
class QuickCaptureController;
class ViewSettingsMenu;
class VaultStore;

// The application's menu bar: one set of actions built from the store and the preferences, shown
// as the main window's menus "Tovel", File, Edit, View, Format, Insert, Window and Help. Titles,
// checks and enabled states follow the store and the preferences at once, because Qt fires the
// shortcuts of closed menus. Actions that need no vault also act from the launcher, which carries
// the same actions.
class TovelCommands : public QObject {
    Q_OBJECT
public:
    TovelCommands(VaultStore &store, QuickCaptureController &capture, QObject *parent = nullptr);
    ~TovelCommands() override;

    // Builds the menu bar (once) for the main window, which takes it.
    QMenuBar *makeMenuBar();
    // Lets another window (the launcher) answer the same shortcuts.
    void attachShortcuts(QWidget *window);

    // By the names of the shortcut table ("newNote", "exportAsPDF", ...); null when unknown.
    QAction *action(const QString &command) const;
    QList<QAction *> actions() const { return m_actions.values(); }
    QMenu *menu(const QString &title) const;

    // Preference-backed values of the menus, with their defaults.
    QString caretShape() const;
    QString caretWeight() const;
    QString caretBlink() const;
    QString caretColour() const;
    // The quick-capture item's shortcut: the capture shortcut when its key has a menu character.
    std::optional<QKeySequence> captureMenuShortcut() const;

    // Re-reads titles, enabled states and the Export submenu.
    void refresh();

    // Makes an item under its name, with its keys from the shortcut table, in `menu` when given.
    QAction *add(QMenu *menu, const QString &command, const QString &title);
    MenuShell &shell() { return m_shell; }

private:
    void buildApplicationMenu();
    void buildFileMenu();
    void buildEditMenu();
    void createNoteInCurrentVault();
    void importFolder(bool notion);
    void toggleOverlay(int overlay);
    bool selectedIsCanvas() const;

    VaultStore &m_store;
    QuickCaptureController &m_capture;
    QHash<QString, QAction *> m_actions;
    QHash<QString, QMenu *> m_menus;
    QList<QMenu *> m_menuOrder;
    QMenu *m_export = nullptr;
    QMenuBar *m_menuBar = nullptr;
    bool m_refreshing = false;
    MenuShell m_shell;
    ViewSettingsMenu *m_viewSettings = nullptr;
    NavigationMenus *m_navigation = nullptr;
    EditMenuAdditions *m_editAdditions = nullptr;
    FormatMenu *m_format = nullptr;
    InsertMenu *m_insert = nullptr;
};
