/*
 * Fills the Edit menu with commands for undoing renames and deletes, copying and pasting Markdown,
 * and searching. The undo commands go to the store, while the others are sent through
 * CommandRouter, with copying falling back to the selected note. The constructor registers each
 * action by name; refresh later looks up the two undo actions by those names and takes their
 * titles and enabled state from the store.
 */
#include "Tovel/Menus/EditMenuAdditions.h"

#include "Tovel/CommandRouter.h"
#include "Tovel/TovelCommands.h"
#include "TovelStore/VaultStore.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>

EditMenuAdditions::EditMenuAdditions(TovelCommands &commands, VaultStore &store, QMenu *edit)
    : QObject(&commands), m_commands(commands), m_store(store)
{
    // Right after Undo and Redo, before the divider that leads to Cut.
    QAction *redo = commands.action(QStringLiteral("redo"));
    const qsizetype afterRedo = edit->actions().indexOf(redo) + 1;
    // With Redo at index 1 the pair goes before the action at index 2. When Redo is last, the null
    // action makes insertActions append.
    QAction *before = afterRedo < edit->actions().size() ? edit->actions().at(afterRedo) : nullptr;
    // Given no menu here, because insertActions puts the pair in its place below.
    QAction *undoRename = commands.add(nullptr, QStringLiteral("undoRename"), QStringLiteral("Undo Rename"));
    QAction *undoDelete = commands.add(nullptr, QStringLiteral("undoDelete"), QStringLiteral("Undo Delete"));
    edit->insertActions(before, {undoRename, undoDelete});
    connect(undoRename, &QAction::triggered, this, [this] { m_store.undoRename(); });
    connect(undoDelete, &QAction::triggered, this, [this] { m_store.undoDelete(); });

    edit->addSeparator();
    connect(commands.add(edit, QStringLiteral("copyAsMarkdown"), QStringLiteral("Copy as Markdown")), &QAction::triggered, this,
            &EditMenuAdditions::copyAsMarkdown);
    connect(commands.add(edit, QStringLiteral("pasteAsMarkdown"), QStringLiteral("Paste as Markdown")), &QAction::triggered, this,
            [] { CommandRouter::send(QStringLiteral("tovelPasteAsMarkdown:")); });
    connect(commands.add(edit, QStringLiteral("pasteAsTable"), QStringLiteral("Paste as Table")), &QAction::triggered, this,
            [] { CommandRouter::send(QStringLiteral("tovelPasteAsTable:")); });
    edit->addSeparator();
    const struct {
        const char *name;
        const char *title;
        CommandRouter::TextFinderTag tag;
    } finds[] = {
        {"findInNote", "Find in Note", CommandRouter::showFindBar},
        {"findAndReplace", "Find and Replace in Note", CommandRouter::showReplaceBar},
        {"findNext", "Find Next", CommandRouter::nextMatch},
        {"findPrevious", "Find Previous", CommandRouter::previousMatch},
        {"useSelectionForFind", "Use Selection for Find", CommandRouter::useSelectionForFind},
    };
    for (const auto &find : finds) {
        // The tag is captured by value, since the table is local to the constructor and gone when
        // the action is triggered.
        connect(commands.add(edit, QString::fromLatin1(find.name), QString::fromLatin1(find.title)), &QAction::triggered, this,
                [tag = int(find.tag)] { CommandRouter::send(CommandRouter::textFinderCommand, tag); });
    }
}

QString EditMenuAdditions::undoRenameTitle() const
{
    const auto &record = m_store.undoableRename();
    return record ? QStringLiteral("Undo Rename to \"%1\"").arg(record->newTitle) : QStringLiteral("Undo Rename");
}

QString EditMenuAdditions::undoDeleteTitle() const
{
    const auto &record = m_store.undoableDelete();
    return record ? QStringLiteral("Undo Delete of \"%1\"").arg(record->title) : QStringLiteral("Undo Delete");
}

// Title and state come from the same records, so a command without a record shows its plain title
// and is disabled. The constructor sets up no link to the store's changes, so a new record shows
// only after this has run.
void EditMenuAdditions::refresh()
{
    QAction *undoRename = m_commands.action(QStringLiteral("undoRename"));
    undoRename->setText(undoRenameTitle());
    undoRename->setEnabled(m_store.undoableRename().has_value());
    QAction *undoDelete = m_commands.action(QStringLiteral("undoDelete"));
    undoDelete->setText(undoDeleteTitle());
    undoDelete->setEnabled(m_store.undoableDelete().has_value());
}

void EditMenuAdditions::copyAsMarkdown()
{
    if (CommandRouter::send(QStringLiteral("tovelCopyAsMarkdown:")))
        return;
    // Nobody took it (the sidebar has the focus): the selected note's body, as plain text only.
    const std::optional<TovelNote> note = m_store.selectedNote();
    // Without a selected note the clipboard keeps what it had.
    if (!note)
        return;
    auto *data = new QMimeData;
    data->setText(note->body);
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    // The clipboard takes ownership of the data, so it is not deleted here.
    clipboard->setMimeData(data);
}
