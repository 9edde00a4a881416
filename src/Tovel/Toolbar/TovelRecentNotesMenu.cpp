/*
 * Turns the store's recent ids into notes, narrows them to the ones to list and makes one item for
 * each. The menu is a snapshot: it is not updated when the store changes, so a caller makes a new
 * one for each opening.
 */
#include "Tovel/Toolbar/TovelRecentNotesMenu.h"

#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/Toolbar/TitleBarView.h"
#include "TovelStore/VaultStore.h"

#include <QMenu>
#include <QPointer>

namespace TovelRecentNotesMenu {

QMenu *make(VaultStore &store, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QList<TovelNote> notes;
    for (const QString &id : store.recentNoteIDs()) {
        const auto found = store.notesByID().constFind(id);
        // Ids without a note are dropped before the limit is applied, so they take none of the ten
        // places.
        if (found != store.notesByID().cend())
            notes.append(*found);
    }
    const QList<TovelNote> shown = TitleBarView::recentMenuNotes(notes, store.selectedNoteID());
    // Also the case when the selected note is the only recent one.
    if (shown.isEmpty()) {
        menu->addAction(QStringLiteral("No Recent Notes"))->setEnabled(false);
        return menu;
    }
    menu->addSection(QStringLiteral("Recent Notes"));
    QPointer<VaultStore> guarded(&store);
    for (const TovelNote &note : shown) {
        QAction *action = menu->addAction(MenuTitle::literal(note.title()));
        action->setData(note.id());
        QObject::connect(action, &QAction::triggered, menu, [guarded, id = note.id()] {
            if (guarded)
                guarded->setSelectedNoteID(id);
        });
    }
    return menu;
}

} // namespace TovelRecentNotesMenu
