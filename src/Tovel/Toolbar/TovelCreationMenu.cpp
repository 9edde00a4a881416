/*
 * Fills a menu from the store's state at that moment and wires each item to a store operation.
 * Titles, folders and notes are captured when the menu is filled, while the store itself is
 * reached only at the click. The menu does not follow later changes: whoever keeps one has to call
 * fill again, which empties it first.
 */
#include "Tovel/Toolbar/TovelCreationMenu.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "TovelStore/VaultStore.h"

#include <QMenu>
#include <QPointer>

namespace {

// Runs `action` with the store while it still exists.
template <typename F>
void onTrigger(QAction *action, VaultStore &store, F action_)
{
    // The action is the connection's context, so the connection ends with the item. The guard
    // covers the other order, a menu that outlives the store.
    QObject::connect(action, &QAction::triggered, action, [guarded = QPointer<VaultStore>(&store), action_] {
        if (guarded)
            action_(*guarded);
    });
}

} // namespace

namespace TovelCreationMenu {

QMenu *make(VaultStore &store, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    fill(store, *menu);
    return menu;
}

void fill(VaultStore &store, QMenu &into)
{
    into.clear();
    // Clearing removes the submenu's entry but not the submenu, which is a child widget and would
    // pile up with each fill. This has to run before the new Templates submenu is added, or that
    // one would be deleted too.
    for (QMenu *old : into.findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    QMenu *menu = &into;
    // Captured by value below, so the item creates its note in the folder that was current at
    // filling, even if the store's has changed since.
    const QString folder = store.newNoteFolder();
    onTrigger(menu->addAction(MenuTitle::literal(store.newNoteMenuTitle())), store,
              [folder](VaultStore &s) { s.createNote(QStringLiteral("Untitled"), folder); });
    // With an empty folder the first item already creates at the root, and this one would only
    // double it.
    if (!folder.isEmpty())
        onTrigger(menu->addAction(QStringLiteral("New Note in Vault Root")), store,
                  [](VaultStore &s) { s.createNote(QStringLiteral("Untitled"), QString()); });
    onTrigger(menu->addAction(QStringLiteral("New Canvas...")), store, [](VaultStore &s) { s.setNewCanvasPromptShown(true); });
    onTrigger(menu->addAction(QStringLiteral("Today's Daily Note")), store, [](VaultStore &s) { s.openDailyNote(); });
    menu->addSeparator();
    QAction *command = menu->addAction(SymbolIcon::named(QStringLiteral("command")).icon(ZanthTheme::textPrimary().resolved()),
                                       QStringLiteral("Select Command..."));
    onTrigger(command, store, [](VaultStore &s) {
        // Decided at the click: an open palette closes, and any other overlay is replaced by it.
        s.setOverlay(s.overlay() == VaultStore::Overlay::palette ? VaultStore::Overlay::none : VaultStore::Overlay::palette);
    });
    menu->addSeparator();
    QMenu *templates = menu->addMenu(QStringLiteral("Templates"));
    fillTemplatesMenu(store, *templates);
    menu->addSeparator();
    onTrigger(menu->addAction(QStringLiteral("New Folder...")), store, [](VaultStore &s) {
        // The parent is emptied before the prompt is raised, so whatever reacts to the second call
        // already finds it.
        s.setFolderPromptParent(QString());
        s.setFolderPromptShown(true);
    });
}

void fillTemplatesMenu(VaultStore &store, QMenu &menu)
{
    const QList<TovelNote> templates = store.templates();
    const QString folder = store.templateFolderName();
    if (templates.isEmpty()) {
        onTrigger(menu.addAction(QStringLiteral("Create an Example Template...")), store, [](VaultStore &s) { s.createExampleTemplate(); });
        menu.addSeparator();
        // Disabled, so it serves as a hint and can't be chosen.
        menu.addAction(MenuTitle::literal(QStringLiteral("Templates are notes in a \"%1\" folder").arg(folder)))->setEnabled(false);
        return;
    }
    menu.addSection(QStringLiteral("New Note From"));
    // Choosing a template only hands it to the store as pending; no note is created here.
    for (const TovelNote &t : templates)
        onTrigger(menu.addAction(MenuTitle::literal(t.title())), store, [t](VaultStore &s) { s.setPendingTemplate(t); });
    // The note as it was when the menu was made.
    const std::optional<TovelNote> selected = store.selectedNote();
    if (!selected)
        return;
    menu.addSection(QStringLiteral("Insert Into This Note"));
    for (const TovelNote &t : templates) {
        onTrigger(menu.addAction(MenuTitle::literal(t.title())), store, [t, note = *selected](VaultStore &s) {
            if (const auto inserted = s.templateInsertionNote(t, note, {}))
                s.save(inserted->note);
        });
    }
    // Compared without regard to case, and with the slash so that only whole folder names match:
    // for a folder "Templates", "templates/a.md" is inside and "Templates old/a.md" is not.
    const bool insideTemplates = selected->id().toLower().startsWith(folder.toLower() + QLatin1Char('/'));
    if (insideTemplates)
        return;
    menu.addSeparator();
    onTrigger(menu.addAction(QStringLiteral("Save This Note as a Template...")), store,
              [note = *selected](VaultStore &s) { s.setTemplateSourceNote(note); });
}

} // namespace TovelCreationMenu
