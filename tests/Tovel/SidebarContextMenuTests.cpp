/*
 * Builds the sidebar's context menus for notes and folders and checks their entries, their enabled
 * state and what choosing them does. Test files go to a vault on disk, a real store indexes them,
 * and the view turns the store's current state into a menu. The helpers find entries by title and
 * trigger them, and the effects are read back from the store, the disk, the clipboard or a
 * recording workspace. A menu shows the state at the time it was built, so tests ask for a new one
 * after a change. The last test replaces the recorder with a workspace that starts a real program.
 */
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Tovel/Sidebar/SidebarView.h"
#include "Tovel/Workspace/SystemWorkspace.h"
#include "TovelCore/Vault/FolderAppearance.h"

#include "WorkspaceFakes.h"
#include "common/DiskVault.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A small vault on disk with a real store, the sidebar over it and a desktop that records.
struct MenuFixture {
    // Member order matters: members are destroyed in reverse, so the view goes before the desktop,
    // the workspace and the store it refers to.
    DiskVault vault;
    FakeWorkspace workspace;
    // Holds a pointer to the workspace above, which therefore has to be declared first. The other
    // two slots are left null.
    Desktop::Scoped desktop{{&workspace, nullptr, nullptr}};
    std::unique_ptr<SidebarView> view;

    // The folder paths and the derived indexes are filled before the view is built, so the first
    // menu already sees the files passed in.
    explicit MenuFixture(const QList<std::pair<QString, QByteArray>> &files) : vault(files)
    {
        vault.store->refreshFolderPaths();
        reindex();
        view = std::make_unique<SidebarView>(*vault.store);
    }

    VaultStore &store() { return *vault.store; }
    TovelNote note(const QString &id) { return vault.note(id); }

    // Has to be called again after a test changes files and reloads them, or menu parts drawn from
    // the indexes, such as the tag list, would still show the earlier state.
    void reindex() { vault.store->rebuildDerivedIndexes(); }

    // The caller owns the menu. In a call such as choose(f.noteMenu(id).get(), ...) the temporary
    // lives until the end of the full expression, so the raw pointer stays valid while the action
    // runs.
    std::unique_ptr<QMenu> noteMenu(const QString &id) { return std::unique_ptr<QMenu>(view->noteMenu(note(id))); }
    std::unique_ptr<QMenu> folderMenu(const QString &path)
    {
        // The second argument is the last path segment: "Work/Sub" gives "Sub", and a path without
        // a slash, such as "Work", gives itself.
        return std::unique_ptr<QMenu>(view->folderMenu(path, path.section(u'/', -1)));
    }
};

// The menu's items as titles, "-" for a divider.
QStringList titles(const QMenu *menu)
{
    QStringList out;
    for (const QAction *action : menu->actions())
        out.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

// Returns the first entry with exactly this text, or null if there is none. Tests rely on the null
// to show that an entry was left out.
QAction *item(const QMenu *menu, const QString &title)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

// Null means either that the entry is missing or that it has no submenu. Callers use the result
// while the parent menu is still alive.
QMenu *submenu(const QMenu *menu, const QString &title)
{
    QAction *action = item(menu, title);
    return action ? action->menu() : nullptr;
}

// A failed ASSERT here leaves this helper but not the calling test, which goes on to its next
// check. The title is printed so that the failing choice can be recognised.
void choose(const QMenu *menu, const QString &title)
{
    QAction *action = item(menu, title);
    ASSERT_NE(action, nullptr) << title.toStdString();
    // Triggering a disabled action does nothing, so without this check a greyed-out entry would
    // show up merely as a missing effect later on.
    ASSERT_TRUE(action->isEnabled()) << title.toStdString();
    action->trigger();
}


} // namespace

// Compares whole title lists, so a moved entry or a misplaced divider fails as surely as a missing
// one.
TEST(SidebarContextMenu, NoteMenuItemsPerKind)
{
    MenuFixture f({{QStringLiteral("Plan.md"), "plan"},
                   {QStringLiteral("Board.canvas"), "{\"nodes\":[],\"edges\":[]}"},
                   {QStringLiteral("Paper.pdf"), "%PDF-1.4"}});
    // One application is enough to make "Open With" appear; the end of the test empties this list
    // to see the entry go.
    f.workspace.handlers = {QStringLiteral("/apps/viewer.desktop")};
    const QStringList full = {"Writing Goal...", "Open in New Tab", "Open in Split", "Rename...", "Move to", "-",
                              "Add Tag", "Link To", "-", "Version History...", "-", "Reveal in File Manager",
                              "Open With", "Open in External Editor", "Copy Path", "-", "Move to Trash"};
    // Differs from the full list by lacking "Add Tag", "Link To" and "Version History..." with
    // their two dividers, 12 entries instead of 17, and by offering the default application in
    // place of the external editor.
    const QStringList document = {"Writing Goal...", "Open in New Tab", "Open in Split", "Rename...", "Move to", "-",
                                  "Reveal in File Manager", "Open With", "Open in Default App", "Copy Path", "-",
                                  "Move to Trash"};
    const struct {
        const char *id;
        QStringList expected;
    } cases[] = {{"Plan.md", full}, {"Board.canvas", full}, {"Paper.pdf", document}};
    for (const auto &c : cases) {
        const auto menu = f.noteMenu(QString::fromLatin1(c.id));
        EXPECT_EQ(titles(menu.get()), c.expected) << c.id;
        // Only the pickers' entries carry images; no item has a shortcut.
        for (const QAction *action : menu->actions()) {
            // Looks at the top level of the note menu; entries inside submenus are not visited.
            EXPECT_TRUE(action->icon().isNull()) << action->text().toStdString();
            EXPECT_TRUE(action->shortcut().isEmpty());
        }
    }

    // Without applications the submenu is left out.
    f.workspace.handlers.clear();
    // The handlers are read when a menu is built, so a new menu is needed to see the change.
    EXPECT_FALSE(titles(f.noteMenu(QStringLiteral("Plan.md")).get()).contains(QStringLiteral("Open With")));
}

// Covers three states of a note: A is open and selected, B is open as the preview tab, and C is
// not open.
TEST(SidebarContextMenu, TabAndSplitItemsFollowTheStore)
{
    MenuFixture f({{QStringLiteral("A.md"), "a"}, {QStringLiteral("B.md"), "b"}, {QStringLiteral("C.md"), "c"}});
    VaultStore &store = f.store();
    store.setOpenTabs({QStringLiteral("A.md"), QStringLiteral("B.md")});
    store.setPreviewTabID(QStringLiteral("B.md"));
    store.setSelectedNoteID(QStringLiteral("A.md"));

    // B is among the open tabs and can still be opened in a new tab, because a preview tab does
    // not count as a lasting one. A, the selected note, is refused both ways.
    const struct {
        const char *id;
        bool newTab;
        bool split;
    } cases[] = {{"A.md", false, false}, {"B.md", true, true}, {"C.md", true, true}};
    for (const auto &c : cases) {
        const auto menu = f.noteMenu(QString::fromLatin1(c.id));
        EXPECT_EQ(item(menu.get(), QStringLiteral("Open in New Tab"))->isEnabled(), c.newTab) << c.id;
        EXPECT_EQ(item(menu.get(), QStringLiteral("Open in Split"))->isEnabled(), c.split) << c.id;
    }

    // The preview tab's note is pinned: it stays open as a normal tab and becomes the selection.
    choose(f.noteMenu(QStringLiteral("B.md")).get(), QStringLiteral("Open in New Tab"));
    EXPECT_EQ(store.previewTabID(), std::nullopt);
    EXPECT_EQ(store.selectedNoteID(), QStringLiteral("B.md"));
    EXPECT_TRUE(store.openTabs().contains(QStringLiteral("B.md")));
    // Now that B is a normal tab and the selection, it is in the position A had at the start, and
    // its entry is disabled in the same way.
    EXPECT_FALSE(item(f.noteMenu(QStringLiteral("B.md")).get(), QStringLiteral("Open in New Tab"))->isEnabled());
}

// These entries do not do the work themselves. They leave a request in the store, which is where
// the test looks for it, first for a note and then for its folder.
TEST(SidebarContextMenu, PromptItemsSetTheStore)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"}});
    VaultStore &store = f.store();
    const QString id = QStringLiteral("Work/Plan.md");
    choose(f.noteMenu(id).get(), QStringLiteral("Writing Goal..."));
    EXPECT_EQ(store.writingGoalPrompt(), VaultStore::WritingGoalPrompt::note(id));
    choose(f.noteMenu(id).get(), QStringLiteral("Rename..."));
    EXPECT_EQ(store.renamePromptNoteID(), id);
    // "New Tag..." sits one level down, so the submenu is fetched first. The temporary parent menu
    // survives until choose returns.
    choose(submenu(f.noteMenu(id).get(), QStringLiteral("Add Tag")), QStringLiteral("New Tag..."));
    EXPECT_EQ(store.tagPromptNoteID(), id);
    choose(f.noteMenu(id).get(), QStringLiteral("Version History..."));
    // Version history also selects the note, so the selection and the history request name the
    // same one.
    EXPECT_EQ(store.selectedNoteID(), id);
    EXPECT_EQ(store.historyNoteID(), id);

    choose(f.folderMenu(QStringLiteral("Work")).get(), QStringLiteral("Writing Goal..."));
    EXPECT_EQ(store.writingGoalPrompt(), VaultStore::WritingGoalPrompt::folder(QStringLiteral("Work")));
    choose(f.folderMenu(QStringLiteral("Work")).get(), QStringLiteral("New Folder Here..."));
    // The parent path and the shown flag are separate values in the store, and the entry has to
    // set both.
    EXPECT_EQ(store.folderPromptParent(), QStringLiteral("Work"));
    EXPECT_TRUE(store.folderPromptShown());
    choose(f.folderMenu(QStringLiteral("Work")).get(), QStringLiteral("Move Folder to Trash"));
    // Choosing the trash entry records the folder to ask about.
    EXPECT_EQ(store.folderDeletePrompt(), QStringLiteral("Work"));
}

// Follows one note through tagging and moving, with the results read from disk rather than from
// the menu.
TEST(SidebarContextMenu, TagsAndMoveDestinations)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"}, {QStringLiteral("Home/List.md"), "list"}});
    const QString id = QStringLiteral("Work/Plan.md");
    // With no tags in the vault the submenu holds the single entry for a new one, without a
    // divider after it.
    EXPECT_EQ(titles(submenu(f.noteMenu(id).get(), QStringLiteral("Add Tag"))), QStringList{"New Tag..."});

    const QStringList moves = titles(submenu(f.noteMenu(id).get(), QStringLiteral("Move to")));
    EXPECT_TRUE(moves.contains(QStringLiteral("Top of Vault")));
    EXPECT_TRUE(moves.contains(QStringLiteral("Home")));
    // The note already lies in "Work", so its own folder is not offered as a destination.
    EXPECT_FALSE(moves.contains(QStringLiteral("Work")));
    // titles() turns dividers into "-", so an empty string here could come only from a real entry
    // without a name, such as a vault root listed by its empty path.
    EXPECT_FALSE(moves.contains(QString()));

    // Writing changes the file alone. The load brings the text into the store and the reindex
    // collects its tags; both come before the next menu is built.
    f.vault.write(QStringLiteral("Home/List.md"), "list #errand #home");
    f.vault.load();
    f.reindex();
    // The tags come from another note in another folder, which shows that suggestions are drawn
    // from the whole vault. The divider appears once there is something to separate.
    EXPECT_EQ(titles(submenu(f.noteMenu(id).get(), QStringLiteral("Add Tag"))),
              (QStringList{"New Tag...", "-", "#errand", "#home"}));
    choose(submenu(f.noteMenu(id).get(), QStringLiteral("Add Tag")), QStringLiteral("#errand"));
    EXPECT_TRUE(f.vault.read(id).contains("errand"));

    choose(submenu(f.noteMenu(id).get(), QStringLiteral("Move to")), QStringLiteral("Top of Vault"));
    // "Work/Plan.md" becomes "Plan.md": the file keeps its name and the old path must be gone, so
    // a copy would fail.
    EXPECT_TRUE(QFile::exists(f.vault.path(QStringLiteral("Plan.md"))));
    EXPECT_FALSE(QFile::exists(f.vault.path(id)));
}

// Checks which notes are offered as link targets: the source and the notes it already links to are
// left out, and the list stops at 15.
TEST(SidebarContextMenu, LinkCandidates)
{
    // Eighteen notes, so that more than 15 are unlinked; the note links to two of them by name,
    // once in another letter case.
    QList<std::pair<QString, QByteArray>> files;
    // Pads the number to two digits, so 1 gives "N01" and 18 gives "N18". Sorting by text then
    // agrees with sorting by number.
    for (int i = 1; i <= 18; ++i)
        files.append({QStringLiteral("N%1.md").arg(i, 2, 10, QLatin1Char('0')), "text"});
    files.append({QStringLiteral("A.md"), "[[N01]] and [[n03]]"});
    MenuFixture f(files);

    QStringList offered;
    for (const TovelNote &note : f.view->linkCandidates(f.note(QStringLiteral("A.md"))))
        offered.append(note.title());
    QStringList expected;
    // Of the 18 notes, N01 and N03 are already linked, which leaves 16. The limit of 15 cuts off
    // N18, so the expected run is N02 to N17 without N03.
    for (int i = 2; i <= 17; ++i) {
        if (i != 3)
            expected.append(QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0')));
    }
    EXPECT_EQ(offered, expected);

    // Choosing one writes the link into the source.
    choose(submenu(f.noteMenu(QStringLiteral("A.md")).get(), QStringLiteral("Link To")), QStringLiteral("N02"));
    // N02 was not in the text beforehand, so finding it on disk shows that the choice edited the
    // source note.
    EXPECT_TRUE(f.vault.read(QStringLiteral("A.md")).contains("[[N02]]"));

    // A note that links to every other note is offered nothing.
    MenuFixture all({{QStringLiteral("A.md"), "[[B]] [[C]]"}, {QStringLiteral("B.md"), "b"}, {QStringLiteral("C.md"), "c"}});
    EXPECT_TRUE(all.view->linkCandidates(all.note(QStringLiteral("A.md"))).isEmpty());
    // The "Link To" entry stays in the menu with an empty submenu, unlike "Open With", which is
    // dropped when it has nothing to list.
    EXPECT_TRUE(submenu(all.noteMenu(QStringLiteral("A.md")).get(), QStringLiteral("Link To"))->isEmpty());
}

// Folder menus share their beginning and end; the middle depends on whether the folder has an
// appearance and a folder note.
TEST(SidebarContextMenu, FolderMenuItemsPerState)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"},
                   {QStringLiteral("Home/Home.md"), "inside"},
                   {QStringLiteral("Trips.md"), "beside"},
                   {QStringLiteral("Trips/Rome.md"), "rome"}});
    f.workspace.handlers = {QStringLiteral("/apps/files.desktop")};
    // An icon without a colour is already enough for "Reset Appearance" to be offered.
    f.store().writeFolderAppearance({QStringLiteral("star"), std::nullopt}, QStringLiteral("Home"));
    const QStringList head = {"Writing Goal...", "Icon", "Colour"};
    const QStringList tail = {"-", "Reveal in File Manager", "Open With", "Copy Path", "-", "Move Folder to Trash"};
    const struct {
        // "Work" has no folder note, "Home" has one inside as Home/Home.md, and "Trips" has one
        // beside it as Trips.md. Both places count, so the last two offer to open it instead of
        // creating it.
        const char *path;
        QStringList middle;
    } cases[] = {
        {"Work", {"-", "New Note Here", "New Folder Here...", "Create Folder Note"}},
        {"Home", {"Reset Appearance", "-", "New Note Here", "New Folder Here...", "Open Folder Note"}},
        // The folder note lies beside its folder.
        {"Trips", {"-", "New Note Here", "New Folder Here...", "Open Folder Note"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(titles(f.folderMenu(QString::fromLatin1(c.path)).get()), head + c.middle + tail) << c.path;
    }

    choose(f.folderMenu(QStringLiteral("Trips")).get(), QStringLiteral("Open Folder Note"));
    // The note opened is the one at the top level, not a new Trips/Trips.md.
    EXPECT_EQ(f.store().selectedNoteID(), QStringLiteral("Trips.md"));
}

// Walks the icon and colour submenus from an untouched folder, through setting both halves, to a
// full reset.
TEST(SidebarContextMenu, IconAndColourPickers)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"}});
    const QString work = QStringLiteral("Work");
    const auto menu = f.folderMenu(work);

    QStringList icons = {"Default"};
    for (const FolderIcon::Choice &choice : FolderIcon::choices())
        icons.append(choice.name);
    // One "Default" entry plus 18 choices. A change in the number of choices has to be matched
    // here.
    EXPECT_EQ(icons.size(), 19);
    EXPECT_EQ(titles(submenu(menu.get(), QStringLiteral("Icon"))), icons);
    EXPECT_EQ(titles(submenu(menu.get(), QStringLiteral("Colour"))),
              (QStringList{"None", "Clay", "Ochre", "Sage", "Steel", "Plum", "Slate"}));
    // mid(1) skips the first entry, "Default" here and "None" below, which stands for no choice
    // and is not required to have an image.
    for (const QAction *action : submenu(menu.get(), QStringLiteral("Icon"))->actions().mid(1))
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    for (const QAction *action : submenu(menu.get(), QStringLiteral("Colour"))->actions().mid(1))
        EXPECT_FALSE(action->icon().isNull()) << action->text().toStdString();
    EXPECT_TRUE(item(submenu(menu.get(), QStringLiteral("Icon")), QStringLiteral("Default"))->isChecked());

    // Each picker writes its own half and keeps the other.
    choose(submenu(f.folderMenu(work).get(), QStringLiteral("Icon")), QStringLiteral("Journal"));
    choose(submenu(f.folderMenu(work).get(), QStringLiteral("Colour")), QStringLiteral("Sage"));
    // The menu shows names while the store keeps values: "Journal" is kept as "calendar" and
    // "Sage" as "3". Checking the pair after both choices shows that the second did not erase the
    // first.
    EXPECT_EQ(f.store().folderAppearance().value(work), (FolderAppearance{QStringLiteral("calendar"), QStringLiteral("3")}));
    const auto checked = f.folderMenu(work);
    EXPECT_TRUE(item(submenu(checked.get(), QStringLiteral("Icon")), QStringLiteral("Journal"))->isChecked());
    EXPECT_TRUE(item(submenu(checked.get(), QStringLiteral("Colour")), QStringLiteral("Sage"))->isChecked());

    choose(submenu(f.folderMenu(work).get(), QStringLiteral("Colour")), QStringLiteral("None"));
    // "None" clears the colour to an absent value and leaves the icon in place.
    EXPECT_EQ(f.store().folderAppearance().value(work), (FolderAppearance{QStringLiteral("calendar"), std::nullopt}));

    choose(submenu(f.folderMenu(work).get(), QStringLiteral("Colour")), QStringLiteral("Plum"));
    choose(f.folderMenu(work).get(), QStringLiteral("Reset Appearance"));
    // The folder's entry is removed altogether, not kept with two empty halves, and the reset item
    // then disappears from the next menu.
    EXPECT_FALSE(f.store().folderAppearance().contains(work));
    EXPECT_EQ(item(f.folderMenu(work).get(), QStringLiteral("Reset Appearance")), nullptr);
}

TEST(SidebarContextMenu, FolderNoteAndNewNote)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"}});
    const QString work = QStringLiteral("Work");

    // A folder note made after the menu opened is kept as it is.
    const auto stale = f.folderMenu(work);
    f.store().createNote(QStringLiteral("Work"), work);
    const qsizetype count = f.store().notes().size();
    choose(stale.get(), QStringLiteral("Create Folder Note"));
    EXPECT_EQ(f.store().notes().size(), count);

    // A second vault is needed, because the first one now has its folder note. Here the creation
    // really takes place.
    MenuFixture g({{QStringLiteral("Work/Plan.md"), "plan"}});
    choose(g.folderMenu(work).get(), QStringLiteral("Create Folder Note"));
    // A new folder note goes inside the folder and takes its name, so "Work" gives Work/Work.md.
    EXPECT_TRUE(g.store().notesByID().contains(QStringLiteral("Work/Work.md")));
    choose(g.folderMenu(work).get(), QStringLiteral("New Note Here"));
    EXPECT_TRUE(g.store().notesByID().contains(QStringLiteral("Work/Untitled.md")));
}

TEST(SidebarContextMenu, CopyPathAndReveal)
{
    MenuFixture f({{QStringLiteral("Work/Plan.md"), "plan"}});
    QClipboard *clipboard = QApplication::clipboard();
    const QString absolute = f.vault.path(QStringLiteral("Work/Plan.md"));

    choose(f.noteMenu(QStringLiteral("Work/Plan.md")).get(), QStringLiteral("Copy Path"));
    EXPECT_EQ(clipboard->text(), absolute);
    // Plain text is the sole format on the clipboard; a file URL beside it would fail this check.
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{"text/plain"});
    choose(f.folderMenu(QStringLiteral("Work")).get(), QStringLiteral("Copy Path"));
    // A folder copies its path within the vault, while a note copies its absolute path.
    EXPECT_EQ(clipboard->text(), QStringLiteral("Work"));

    choose(f.noteMenu(QStringLiteral("Work/Plan.md")).get(), QStringLiteral("Reveal in File Manager"));
    choose(f.folderMenu(QStringLiteral("Work")).get(), QStringLiteral("Reveal in File Manager"));
    // The calls are recorded in order, the note first. The folder's path ends in a slash.
    EXPECT_EQ(f.workspace.revealed, (QStringList{absolute, f.vault.path(QStringLiteral("Work/"))}));

    // Without a vault the folder's reveal does nothing and its Open With is left out.
    f.workspace.handlers = {QStringLiteral("/apps/files.desktop")};
    f.store().setVault(nullptr);
    const auto menu = f.folderMenu(QStringLiteral("Work"));
    EXPECT_EQ(item(menu.get(), QStringLiteral("Open With")), nullptr);
    choose(menu.get(), QStringLiteral("Reveal in File Manager"));
    // Still the two reveals from before. choose also requires the entry to be enabled, so it does
    // nothing without being greyed out.
    EXPECT_EQ(f.workspace.revealed.size(), 2);
}

TEST(SidebarContextMenu, OpenWithAndDefaultApp)
{
    MenuFixture f({{QStringLiteral("Plan.md"), "plan"}, {QStringLiteral("Paper.pdf"), "%PDF-1.4"}});
    f.workspace.handlers = {QStringLiteral("/apps/Zed.desktop"), QStringLiteral("/apps/Atom.desktop")};
    f.workspace.defaultApp = QStringLiteral("/apps/Zed.desktop");
    const auto menu = f.noteMenu(QStringLiteral("Plan.md"));
    // The titles follow the file names of the desktop entries, "/apps/Atom.desktop" giving "Atom",
    // and the default application is marked as such.
    EXPECT_EQ(titles(submenu(menu.get(), QStringLiteral("Open With"))), (QStringList{"Zed (default)", "Atom"}));

    choose(submenu(menu.get(), QStringLiteral("Open With")), QStringLiteral("Atom"));
    const QString plan = f.vault.path(QStringLiteral("Plan.md"));
    // Stops here if nothing was recorded, since the next line reads the first element.
    ASSERT_EQ(f.workspace.openedWith.size(), 1);
    EXPECT_EQ(f.workspace.openedWith[0], std::make_pair(plan, QStringLiteral("/apps/Atom.desktop")));

    choose(f.noteMenu(QStringLiteral("Paper.pdf")).get(), QStringLiteral("Open in Default App"));
    // The default application is recorded in a separate list from an application chosen by name,
    // which shows which of the two open calls was used.
    EXPECT_EQ(f.workspace.opened, QStringList{f.vault.path(QStringLiteral("Paper.pdf"))});
    EXPECT_EQ(f.store().errorMessage(), std::nullopt);
}

TEST(SidebarContextMenu, RunnableFilesAreRefused)
{
    // The name says PDF, but the content is a shell script, and the owner's execute permission is
    // added below. Opening such a file could run it.
    MenuFixture f({{QStringLiteral("Run.pdf"), "#!/bin/sh\necho hi\n"}});
    const QString path = f.vault.path(QStringLiteral("Run.pdf"));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    f.workspace.handlers = {QStringLiteral("/apps/viewer.desktop")};

    choose(f.noteMenu(QStringLiteral("Run.pdf")).get(), QStringLiteral("Open in Default App"));
    ASSERT_TRUE(f.store().errorMessage().has_value());
    // Clears the first refusal, so the check after "Open With" cannot pass on the earlier message.
    f.store().setErrorMessage(std::nullopt);
    choose(submenu(f.noteMenu(QStringLiteral("Run.pdf")).get(), QStringLiteral("Open With")),
           QStringLiteral("viewer"));
    EXPECT_TRUE(f.store().errorMessage().has_value());
    EXPECT_TRUE(f.workspace.opened.isEmpty());
    EXPECT_TRUE(f.workspace.openedWith.isEmpty());
}

namespace {

// Lists the applications it is given and starts them as the real desktop does.
struct ListingSystemWorkspace final : Workspace {
    SystemWorkspace system;
    QStringList handlers;
    bool isReadable(const QString &path) override { return system.isReadable(path); }
    QStringList applicationsToOpen(const QString &) override { return handlers; }
    std::optional<QString> defaultApplicationToOpen(const QString &) override { return std::nullopt; }
    QString ownApplication() override { return QStringLiteral("/nowhere/tovel.desktop"); }
    void open(const QString &fileUrl) override { system.open(fileUrl); }
    void open(const QString &fileUrl, const QString &application) override { system.open(fileUrl, application); }
};

} // namespace

// Starts a real program through a desktop entry and compares the argument it received with the
// note's path, character by character.
TEST(SidebarContextMenu, OpenWithHandsTheExactPathToTheProgram)
{
    // Holds quotes, spaces, a semicolon and a command substitution. If the path went through a
    // shell unquoted, it would be split or expanded and the recorded text would differ.
    const QString name = QStringLiteral("it's \"odd\"; rm -rf x $(y).md");
    MenuFixture f({{name, "text"}});
    const QString tools = f.vault.harness.folder.filePath(QStringLiteral("tools"));
    QDir().mkpath(tools);
    const QString record = tools + QStringLiteral("/record");
    const QString script = tools + QStringLiteral("/record.sh");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes its first argument without a newline to a temporary name and then
        // renames it. The waiting loop below therefore cannot see a half-written record.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(record).toUtf8());
    }
    // Runs after the block above has closed the file; Linux refuses to execute a file that is
    // still open for writing.
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    const QString entry = tools + QStringLiteral("/recorder.desktop");
    {
        QFile file(entry);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // arg() fills in the script's path and leaves "%f" as it is, for the launcher to replace
        // with the single file to open.
        file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Recorder\nExec=%1 %f\n").arg(script).toUtf8());
    }

    ListingSystemWorkspace workspace;
    workspace.handlers = {entry};
    // Takes the place of the fixture's recording workspace until the end of the test.
    Desktop::Scoped desktop({&workspace, nullptr, nullptr});
    // The title comes from the Name key of the entry, not from its file name "recorder".
    choose(submenu(f.noteMenu(name).get(), QStringLiteral("Open With")), QStringLiteral("Recorder"));

    QElapsedTimer waited;
    waited.start();
    // The program runs on its own, so its result is polled every 50 ms for up to 10 seconds. If it
    // does not arrive, opening the record below fails the test.
    while (!QFile::exists(record) && waited.elapsed() < 10000)
        QTest::qWait(50);
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), f.vault.path(name));
}
