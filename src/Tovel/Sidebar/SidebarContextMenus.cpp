/*
 * Builds the context menus of the sidebar's note and folder rows and pops up the one that fits the
 * clicked row. The entries, ticks and enabled states are settled while a menu is built, from the
 * store as it stands then; the work is done later, in lambdas run when an action is triggered.
 * These therefore hold copies of the ids, paths and notes they need, and reach the store by
 * reference. Commands that need more input set a prompt or overlay on the store instead of acting
 * themselves.
 */
#include "Tovel/Sidebar/SidebarView.h"

#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/ColourDot.h"
#include "Shared/Themes/SymbolIcon.h"
#include "Shared/UIComponents/MenuTitle.h"
#include "Tovel/Workspace/OpenWith.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Navigation/ShortMenuChoices.h"
#include "TovelCore/Vault/FolderAppearance.h"
#include "TovelStore/VaultStore.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>
#include <QSet>

namespace {

constexpr qsizetype linkCandidateLimit = 15;

// Plain text only: a file manager or terminal pasting the path must not get a URL or markup.
void copyPlainText(const QString &text)
{
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    // The clipboard takes ownership of the data, so it is not deleted here.
    auto *data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data);
}

QString runnableRefusal(const QString &fileUrl)
{
    return TovelExternalAccess::runnableMessage(QFileInfo(fileUrl).fileName());
}

QIcon symbolIcon(const QString &symbol, const QWidget *context)
{
    // The ink is fixed when the icon is made: a palette change shows up in the next menu, not in
    // an open one.
    const QColor ink = context->palette().color(QPalette::Text);
    return QIcon(QPixmap::fromImage(SymbolIcon::named(symbol).image(14, ink, context->devicePixelRatioF())));
}

} // namespace

// Notes that `note` could still link to, in title order, without itself and those it links to
// already. Link targets and titles are compared in lower case, so a link to "ideas" rules out a
// note titled "Ideas".
QList<TovelNote> SidebarView::linkCandidates(const TovelNote &note)
{
    QSet<QString> linked;
    const auto links = m_store.index().outgoingLinks().constFind(note.id());
    if (links != m_store.index().outgoingLinks().constEnd()) {
        for (const TovelParser::LinkNode &link : *links)
            linked.insert(link.target.toLower());
    }
    QList<TovelNote> candidates;
    for (const TovelNote &other : m_store.notesSortedByTitle()) {
        // Checked before appending, so the list ends at 15 and the remaining notes are not looked
        // at.
        if (candidates.size() == linkCandidateLimit)
            break;
        if (other.id() != note.id() && !linked.contains(other.title().toLower()))
            candidates.append(other);
    }
    return candidates;
}

// Adds one action per app that can open `fileUrl`; with no apps the menu stays empty, which
// callers check before showing it. `saving` is the note to save first, none for documents and
// folders.
void SidebarView::openWithMenu(QMenu &menu, const QString &fileUrl, const std::optional<TovelNote> &saving)
{
    for (const OpenWith::App &app : OpenWith::apps(fileUrl)) {
        const QString title = MenuTitle::literal(app.isDefault ? app.name + QStringLiteral(" (default)") : app.name);
        connect(menu.addAction(title), &QAction::triggered, this, [this, fileUrl, saving, app] {
            // The save comes before the open, so that the app is not started on the file ahead of
            // it.
            if (saving)
                m_store.save(*saving);
            if (!OpenWith::open(fileUrl, app))
                m_store.setErrorMessage(runnableRefusal(fileUrl));
        });
    }
}

void SidebarView::reveal(const QString &path)
{
    Desktop::workspace().reveal(path);
}

QMenu *SidebarView::noteMenu(const TovelNote &note, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The lambdas capturing this refer to the store itself, not to the local name, so they stay
    // valid after this function returns. Their connections have the view as context and end with
    // it.
    VaultStore &store = m_store;
    const QString id = note.id();
    const bool document = note.isDocument();

    connect(menu->addAction(QStringLiteral("Writing Goal...")), &QAction::triggered, this,
            [&store, id] { store.setWritingGoalPrompt(VaultStore::WritingGoalPrompt::note(id)); });

    QAction *newTab = menu->addAction(QStringLiteral("Open in New Tab"));
    // Off only when the note already has a tab that is not the preview one; a preview tab can
    // still be turned into a lasting one.
    newTab->setEnabled(!store.openTabs().contains(id) || store.previewTabID() == id);
    connect(newTab, &QAction::triggered, this, [&store, id] {
        // The preview mark is cleared first, so that the note is no longer the preview when it is
        // selected and promoted.
        store.setPreviewTabID(std::nullopt);
        store.setSelectedNoteID(id);
        store.promoteTab(id);
    });

    QAction *split = menu->addAction(QStringLiteral("Open in Split"));
    split->setEnabled(store.selectedNoteID() != id);
    connect(split, &QAction::triggered, this, [&store, id] { store.openInSplit(id); });

    connect(menu->addAction(QStringLiteral("Rename...")), &QAction::triggered, this,
            [&store, id] { store.setRenamePromptNoteID(id); });

    QMenu *move = menu->addMenu(QStringLiteral("Move to"));
    // An empty string among the destinations stands for the top of the vault.
    const QStringList destinations = store.moveDestinations(note);
    // Where notes were opened lately, the top of the vault, then the folders around this one.
    QStringList likely;
    for (const TovelNote &recent : store.recentNotes())
        likely.append(ShortMenuChoices::folderOf(recent.id()));
    likely.append(QString());
    likely.append(ShortMenuChoices::nearbyFolders(destinations, ShortMenuChoices::folderOf(id)));
    for (const QString &folder : ShortMenuChoices::listed(destinations, likely)) {
        connect(move->addAction(folder.isEmpty() ? QStringLiteral("Top of Vault") : MenuTitle::literal(folder)), &QAction::triggered, this,
                [&store, note, folder] { store.moveNote(note, folder, false); });
    }
    // The submenu lists a selection of the folders when there are many; this entry leads to the
    // rest.
    if (ShortMenuChoices::isCutShort(destinations.size())) {
        move->addSeparator();
        // The move panel works on the selected note: this one is selected first.
        connect(move->addAction(QStringLiteral("Other Folder...")), &QAction::triggered, this, [&store, id] {
            store.setSelectedNoteID(id);
            store.setOverlay(VaultStore::Overlay::move);
        });
    }

    // Tags, links and version history are offered for notes only, not for documents.
    if (!document) {
        menu->addSeparator();
        QMenu *tags = menu->addMenu(QStringLiteral("Add Tag"));
        connect(tags->addAction(QStringLiteral("New Tag...")), &QAction::triggered, this,
                [&store, id] { store.setTagPromptNoteID(id); });
        const QStringList allTags = store.allTags();
        if (!allTags.isEmpty())
            tags->addSeparator();
        for (const QString &tag : allTags) {
            // The "#" is for show: the store gets the bare tag. The note is captured by value
            // because the parameter is a reference that may be gone when the action runs.
            connect(tags->addAction(MenuTitle::literal(QStringLiteral("#") + tag)), &QAction::triggered, this,
                    [&store, note, tag] { store.addTag(tag, note); });
        }

        QMenu *link = menu->addMenu(QStringLiteral("Link To"));
        for (const TovelNote &target : linkCandidates(note)) {
            connect(link->addAction(MenuTitle::literal(target.title())), &QAction::triggered, this,
                    [&store, note, target] { store.link(note, target); });
        }
        menu->addSeparator();

        connect(menu->addAction(QStringLiteral("Version History...")), &QAction::triggered, this, [&store, id] {
            // The note is selected before its history is asked for, so that both concern the same
            // note.
            store.setSelectedNoteID(id);
            store.setHistoryNoteID(id);
        });
    }

    menu->addSeparator();
    const QString fileUrl = note.fileUrl;
    connect(menu->addAction(QStringLiteral("Reveal in File Manager")), &QAction::triggered, this,
            [this, fileUrl] { reveal(fileUrl); });

    // Made with `menu` as its parent but added only if it has entries; left out, it is still
    // deleted along with the menu.
    auto *openWith = new QMenu(QStringLiteral("Open With"), menu);
    openWithMenu(*openWith, fileUrl, document ? std::nullopt : std::optional(note));
    if (!openWith->isEmpty())
        menu->addMenu(openWith);

    if (document) {
        connect(menu->addAction(QStringLiteral("Open in Default App")), &QAction::triggered, this, [&store, fileUrl] {
            TovelExternalAccess::open(fileUrl, [&store](const QString &sentence) { store.setErrorMessage(sentence); });
        });
    } else {
        connect(menu->addAction(QStringLiteral("Open in External Editor")), &QAction::triggered, this, [&store, id] {
            // The store's external open takes no id and works on the selection, so the selection
            // has to come first.
            store.setSelectedNoteID(id);
            store.openSelectedNoteExternally();
        });
    }

    connect(menu->addAction(QStringLiteral("Copy Path")), &QAction::triggered, this,
            [fileUrl] { copyPlainText(QFileInfo(fileUrl).absoluteFilePath()); });
    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("Move to Trash")), &QAction::triggered, this,
            [&store, note] { store.deleteNote(note); });
    return menu;
}

// `path` is relative to the vault's root; the absolute path is put together further down, for the
// entries that need it.
QMenu *SidebarView::folderMenu(const QString &path, const QString &name, QWidget *parent)
{
    Q_UNUSED(name);
    auto *menu = new QMenu(parent);
    VaultStore &store = m_store;

    connect(menu->addAction(QStringLiteral("Writing Goal...")), &QAction::triggered, this,
            [&store, path] { store.setWritingGoalPrompt(VaultStore::WritingGoalPrompt::folder(path)); });

    // The pickers read the appearance when they are chosen, not when the menu was built, so that
    // each writes back the other half as it stands.
    const auto current = [&store, path] { return store.folderAppearance().value(path); };
    // A snapshot for the ticks only. Say the menu opens on a folder with icon A and no colour, and
    // the colour becomes red elsewhere: choosing icon B reads the appearance again and writes B
    // with red, where writing from this snapshot would drop the red.
    const FolderAppearance appearance = current();

    QMenu *icons = menu->addMenu(QStringLiteral("Icon"));
    auto *iconGroup = new QActionGroup(icons);
    // Capturing everything by reference is fine for this helper, which runs only while the menu is
    // built. The inner lambda outlives the function and so copies what it uses, `current`
    // included.
    const auto addIcon = [&](const QString &title, const std::optional<QString> &symbol) {
        QAction *action = icons->addAction(title);
        if (symbol)
            action->setIcon(symbolIcon(*symbol, this));
        action->setCheckable(true);
        // Two empty optionals are equal, so "Default" is ticked when no symbol is set.
        action->setChecked(appearance.symbol == symbol);
        // An action group is exclusive by default, so ticking one choice unticks the last.
        action->setActionGroup(iconGroup);
        connect(action, &QAction::triggered, this, [&store, path, current, symbol] {
            FolderAppearance next = current();
            next.symbol = symbol;
            store.writeFolderAppearance(next, path);
        });
    };
    addIcon(QStringLiteral("Default"), std::nullopt);
    for (const FolderIcon::Choice &choice : FolderIcon::choices())
        addIcon(choice.name, choice.symbol);

    QMenu *colours = menu->addMenu(QStringLiteral("Colour"));
    auto *colourGroup = new QActionGroup(colours);
    const auto addColour = [&](QAction *action, const std::optional<QString> &value) {
        action->setCheckable(true);
        action->setChecked(appearance.colour == value);
        action->setActionGroup(colourGroup);
        connect(action, &QAction::triggered, this, [&store, path, current, value] {
            FolderAppearance next = current();
            next.colour = value;
            store.writeFolderAppearance(next, path);
        });
    };
    addColour(colours->addAction(QStringLiteral("None")), std::nullopt);
    for (const CanvasColor::Preset &preset : CanvasColor::presets()) {
        // A preset value that gives no colour gets a grey dot; choosing it still writes the
        // preset's own value.
        const Color colour = CanvasColor::color(preset.value).value_or(Color(QColor(Qt::gray)));
        const CanvasBoardKit::ColourDot::Label label = CanvasBoardKit::ColourDot::label(preset.name, colour);
        addColour(colours->addAction(label.icon, label.title), preset.value);
    }

    // Offered only when the store holds an entry for this folder, as there is nothing to reset
    // otherwise.
    if (store.folderAppearance().contains(path)) {
        connect(menu->addAction(QStringLiteral("Reset Appearance")), &QAction::triggered, this,
                [&store, path] { store.writeFolderAppearance(FolderAppearance{}, path); });
    }

    menu->addSeparator();
    connect(menu->addAction(QStringLiteral("New Note Here")), &QAction::triggered, this,
            [&store, path] { store.createNote(QStringLiteral("Untitled"), path); });
    connect(menu->addAction(QStringLiteral("New Folder Here...")), &QAction::triggered, this, [&store, path] {
        // The parent is set before the prompt is shown, so that the prompt finds it in place.
        store.setFolderPromptParent(path);
        store.setFolderPromptShown(true);
    });
    // Which of the two entries appears is decided now, and the id of an existing folder note is
    // kept for the click.
    if (const std::optional<QString> folderNote = store.folderNoteID(path)) {
        connect(menu->addAction(QStringLiteral("Open Folder Note")), &QAction::triggered, this,
                [&store, id = *folderNote] { store.setSelectedNoteID(id); });
    } else {
        connect(menu->addAction(QStringLiteral("Create Folder Note")), &QAction::triggered, this, [&store, path] {
            // Another window or a sync may have made it since the menu opened.
            if (store.folderNoteID(path))
                return;
            store.createNote(FolderNote::newNoteTitle(path), path);
        });
    }

    menu->addSeparator();
    // With the root "/data/vault" and the path "Work" this is "/data/vault/Work/". Without an open
    // vault it is none: revealing then does nothing and "Open With" is left out.
    const std::optional<QString> folderUrl =
        store.vault() ? std::optional(QDir(store.vault()->rootUrl()).filePath(path) + QLatin1Char('/')) : std::nullopt;
    connect(menu->addAction(QStringLiteral("Reveal in File Manager")), &QAction::triggered, this, [this, folderUrl] {
        if (folderUrl)
            reveal(*folderUrl);
    });
    if (folderUrl) {
        auto *openWith = new QMenu(QStringLiteral("Open With"), menu);
        openWithMenu(*openWith, *folderUrl, std::nullopt);
        if (!openWith->isEmpty())
            menu->addMenu(openWith);
    }
    // Copies the path within the vault, while a note's entry copies the absolute one.
    connect(menu->addAction(QStringLiteral("Copy Path")), &QAction::triggered, this, [path] { copyPlainText(path); });
    menu->addSeparator();
    // Only raises the prompt; this action does not move the folder itself.
    connect(menu->addAction(QStringLiteral("Move Folder to Trash")), &QAction::triggered, this,
            [&store, path] { store.setFolderDeletePrompt(path); });
    return menu;
}

// Folders are tested first, then notes; a node that is neither gets no menu. `at` is in global
// coordinates, as QMenu::popup expects.
void SidebarView::showRowMenu(const TovelTreeNode &node, const QPoint &at)
{
    QMenu *menu = node.isFolder() ? folderMenu(node.path(), node.name(), this)
                  : node.noteValue() ? noteMenu(*node.noteValue(), this)
                                     : nullptr;
    if (!menu)
        return;
    // popup() returns at once, so the menu has to delete itself on closing; as a child of the view
    // it would otherwise stay until the view goes, one more for each right-click.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(at);
}
