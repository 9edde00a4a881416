/*
 * Checks the window title, the toolbar and its menus against a store that has a real vault folder
 * on disk. Most tests build a Bar, which opens the vault and shows a toolbar over its store.
 * Control is then tried in both directions: a change in the store must show in the buttons, tool
 * tips and titles, and a click or a triggered menu item must change the store or the files. Menus
 * are compared as plain lists of texts, with dividers and headings written in a form of their own.
 */
#include "Tovel/Toolbar/EditorModeControl.h"
#include "Tovel/Toolbar/TitleBarView.h"
#include "Tovel/Toolbar/TovelCreationMenu.h"
#include "Tovel/Toolbar/TovelRecentNotesMenu.h"
#include "Tovel/Toolbar/TovelToolbar.h"
#include "Tovel/Toolbar/TovelToolbarSearch.h"
#include "Tovel/Toolbar/TovelToolbarToggle.h"
#include "Tovel/Toolbar/TovelWindowTitle.h"
#include "TovelStore/VaultStore.h"

#include "TovelTestSupport.h"
#include "common/DiskVault.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// One text card and one group.
const QByteArray cardAndGroup = R"({"nodes": [
    {"id": "a", "type": "text", "text": "A", "x": 0, "y": 0, "width": 100, "height": 100},
    {"id": "g", "type": "group", "x": -20, "y": -20, "width": 300, "height": 300}],
  "edges": []})";

// Paths relative to the vault root, each with its content. The set covers a note in the root,
// notes one and two folders deep, boards in the root and in a folder, and a board that is not
// valid JSON. "Plan" occurs both as a note and as a board, in different folders.
QList<std::pair<QString, QByteArray>> files()
{
    return {{QStringLiteral("Root.md"), ""},
            {QStringLiteral("Projects/Plan.md"), ""},
            {QStringLiteral("Projects/Inbox/Idea.md"), ""},
            {QStringLiteral("Board.canvas"), cardAndGroup},
            {QStringLiteral("Broken.canvas"), "{ not json"},
            {QStringLiteral("Boards/Plan.canvas"), cardAndGroup}};
}

// The menu's items as texts: "--" for a divider, "[Title]" for a section heading.
QStringList items(const QMenu &menu)
{
    QStringList list;
    for (const QAction *action : menu.actions()) {
        // QMenu makes a section heading out of a separator that carries text, so isSeparator() is
        // true for both and only the text tells them apart.
        if (action->isSeparator())
            list.append(action->text().isEmpty() ? QStringLiteral("--") : QLatin1Char('[') + action->text() + QLatin1Char(']'));
        else
            list.append(action->text());
    }
    return list;
}

// Gives the first action with exactly this text, or null when there is none. The templates menu
// can list a template under two headings, and the second entry cannot be reached this way; the
// test there goes by index.
QAction *item(const QMenu &menu, const QString &text)
{
    for (QAction *action : menu.actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Null both when the item is missing and when it has no submenu, so one check by the caller covers
// the two.
QMenu *templatesMenu(const QMenu &menu)
{
    QAction *templates = item(menu, QStringLiteral("Templates"));
    return templates ? templates->menu() : nullptr;
}

// The toolbar works on the store that the DiskVault base holds. Members are destroyed before base
// classes, so the toolbar goes first and does not outlive its store.
struct Bar : DiskVault {
    std::unique_ptr<TovelToolbar> toolbar;
    // The extra files are added to the common ones before the vault is opened, so the store knows
    // them from the start.
    explicit Bar(const QList<std::pair<QString, QByteArray>> &extra = {}) : DiskVault(files() + extra)
    {
        toolbar = std::make_unique<TovelToolbar>(*store);
        toolbar->resize(1100, 38);
        toolbar->show();
    }
    // The vault is shown under the last part of its root path, which is known only at run time, so
    // expected texts are put together with this.
    QString vaultName() const { return QFileInfo(root).fileName(); }
};

} // namespace

TEST(WindowTitle, TitleAndSubtitleFollowTheSelection)
{
    {
        // A store on which no vault has been opened: the application's name stands in for the
        // title and there is no subtitle.
        StoreHarness harness;
        auto store = harness.makeStore();
        EXPECT_EQ(TovelWindowTitle::title(*store), QStringLiteral("Tovel"));
        EXPECT_EQ(TovelWindowTitle::subtitle(*store), QString());
        EXPECT_EQ(TovelWindowTitle::windowTitle(*store), QStringLiteral("Tovel"));
    }
    DiskVault v(files());
    const QString vault = QFileInfo(v.root).fileName();
    struct Case {
        std::optional<QString> selected;
        QString title;
        QString subtitle;
    };
    // The subtitle is the note's folder, or the vault's name for a note in the root. A readable
    // board adds its counts: the canvas above has one text node and one group, and the group is
    // not counted as a card, which gives "1 cards · 0 edges · 1 groups". The broken board gets no
    // counts.
    const Case cases[] = {
        {std::nullopt, vault, QString()},
        {QStringLiteral("Root.md"), QStringLiteral("Root"), vault},
        {QStringLiteral("Projects/Inbox/Idea.md"), QStringLiteral("Idea"), QStringLiteral("Projects/Inbox")},
        {QStringLiteral("Broken.canvas"), QStringLiteral("Broken"), vault},
        {QStringLiteral("Board.canvas"), QStringLiteral("Board"), vault + QStringLiteral(" · 1 cards · 0 edges · 1 groups")},
        {QStringLiteral("Boards/Plan.canvas"), QStringLiteral("Plan"), QStringLiteral("Boards · 1 cards · 0 edges · 1 groups")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selected.value_or(QStringLiteral("none")).toStdString());
        v.store->assignSelectedNoteID(c.selected);
        EXPECT_EQ(TovelWindowTitle::title(*v.store), c.title);
        EXPECT_EQ(TovelWindowTitle::subtitle(*v.store), c.subtitle);
        // The dash is there only when a subtitle follows, as in "Idea — Projects/Inbox"; with no
        // selection the vault's name stands alone.
        EXPECT_EQ(TovelWindowTitle::windowTitle(*v.store), c.subtitle.isEmpty() ? c.title : c.title + QStringLiteral(" — ") + c.subtitle);
    }
    // A board whose file went away since it was loaded shows its folder.
    v.store->assignSelectedNoteID(QStringLiteral("Board.canvas"));
    // The selection stays as it was, so subtitle() itself has to notice that the file is gone and
    // drop the counts. The board lay in the root, hence the vault's name.
    QFile::remove(v.path(QStringLiteral("Board.canvas")));
    EXPECT_EQ(TovelWindowTitle::subtitle(*v.store), vault);
}

TEST(Toolbar, KeepsTheWindowTitleAndLeavesItRightWhenItGoes)
{
    DiskVault v(files());
    QWidget window;
    // The window is the parent, but the test deletes the toolbar itself. A deleted child leaves
    // its parent's list, so the window does not delete it again. The window is declared after the
    // vault and therefore goes before the store.
    auto *toolbar = new TovelToolbar(*v.store, &window);
    window.show();
    v.store->setSelectedNoteID(QStringLiteral("Projects/Plan.md"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plan — Projects"));
    // Dropped in focus mode: the title stays the note's. Dropped when the vault closes: "Tovel".
    delete toolbar;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Plan — Projects"));
    toolbar = new TovelToolbar(*v.store, &window);
    // The vault is closed and the selection cleared while the toolbar still exists. Its deletion
    // afterwards must not bring the old note's title back.
    v.store->setVault(nullptr);
    v.store->assignSelectedNoteID(std::nullopt);
    delete toolbar;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Tovel"));
}

TEST(Toolbar, ItemsAndHelpTagsFollowTheStore)
{
    Bar b;
    TovelToolbar &t = *b.toolbar;
    // One flag serves two items, as the mode control and the focus toggle come and go together.
    // They stay with no note selected and leave only for a board; the other four items are
    // expected in each case.
    struct Case {
        const char *name;
        std::optional<QString> selected;
        bool modeAndFocus;
    };
    const Case cases[] = {
        {"no note", std::nullopt, true},
        {"a note", QStringLiteral("Root.md"), true},
        {"a board", QStringLiteral("Board.canvas"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        b.store->assignSelectedNoteID(c.selected);
        EXPECT_EQ(t.shows(t.editorModeControl()), c.modeAndFocus);
        EXPECT_EQ(t.shows(t.focusToggle()), c.modeAndFocus);
        EXPECT_TRUE(t.shows(t.graphToggle()));
        EXPECT_TRUE(t.shows(t.inspectorToggle()));
        EXPECT_TRUE(t.shows(t.creationButton()));
        EXPECT_TRUE(t.shows(t.searchButton()));
    }
    // The window's title is kept with the selection.
    EXPECT_EQ(t.windowTitle(), QStringLiteral("Board — ") + b.vaultName() + QStringLiteral(" · 1 cards · 0 edges · 1 groups"));

    // The tool tip adds the shortcut in brackets, here Ctrl and a single backslash, while the
    // accessible name below leaves it out.
    EXPECT_EQ(t.sidebarToggle()->toolTip(), QStringLiteral("Toggle Sidebar (Ctrl+\\)"));
    EXPECT_EQ(t.sidebarToggle()->accessibleName(), QStringLiteral("Toggle Sidebar"));
    EXPECT_EQ(t.focusToggle()->toolTip(), QStringLiteral("Focus (Meta+Ctrl+F)"));
    EXPECT_EQ(t.graphToggle()->toolTip(), QStringLiteral("Show Graph (Ctrl+Alt+G)"));
    EXPECT_EQ(t.inspectorToggle()->toolTip(), QStringLiteral("Show Inspector (Ctrl+Alt+I)"));
    EXPECT_EQ(t.editorModeControl()->toolTip(), QStringLiteral("Write (Ctrl+1), Read (Ctrl+2) or Source (Ctrl+3)"));
    EXPECT_EQ(t.searchButton()->toolTip(), QStringLiteral("Search (Ctrl+O)"));
    EXPECT_EQ(t.creationButton()->toolTip(), QStringLiteral("New Note, Canvas, or Command"));

    // A toggle shows the store's state and a click only calls its action.
    EXPECT_TRUE(t.sidebarToggle()->isChecked());
    QTest::mouseClick(t.sidebarToggle(), Qt::LeftButton);
    // Store and button are checked one after the other, because a button that also flipped itself
    // on a click could end up in the opposite state to the store.
    EXPECT_FALSE(b.store->isSidebarShown());
    EXPECT_FALSE(t.sidebarToggle()->isChecked());
    QTest::mouseClick(t.graphToggle(), Qt::LeftButton);
    EXPECT_TRUE(b.store->isGraphShown());
    EXPECT_TRUE(t.graphToggle()->isChecked());
    // The tool tip names what the next click will do, so it changes from Show to Hide once the
    // graph is open.
    EXPECT_EQ(t.graphToggle()->toolTip(), QStringLiteral("Hide Graph (Ctrl+Alt+G)"));
    QTest::mouseClick(t.inspectorToggle(), Qt::LeftButton);
    EXPECT_EQ(t.inspectorToggle()->toolTip(), QStringLiteral("Hide Inspector (Ctrl+Alt+I)"));
}

TEST(Toolbar, EditorModeShowsSourceOnlyWhileInIt)
{
    Bar b;
    EditorModeControl &mode = *b.toolbar->editorModeControl();
    EXPECT_EQ(mode.accessibleName(), QStringLiteral("Editor mode"));
    b.store->setEditorMode(EditorViewMode::read);
    // In read mode, as in write mode, there are two segments only; a "Source" segment would offer
    // a way in that this control does not give.
    EXPECT_EQ(mode.segmentTitles(), (QStringList{"Write", "Read"}));
    EXPECT_EQ(mode.checkedTitle(), QStringLiteral("Read"));
    // Source mode comes from the menu bar; then the control has a third segment.
    b.store->setEditorMode(EditorViewMode::source);
    EXPECT_EQ(mode.segmentTitles(), (QStringList{"Write", "Read", "Source"}));
    EXPECT_EQ(mode.checkedTitle(), QStringLiteral("Source"));
    // The click takes the store out of source mode, so the control loses its third segment while
    // it is handling a click on one of the others.
    QTest::mouseClick(mode.segment(QStringLiteral("Write")), Qt::LeftButton);
    EXPECT_EQ(b.store->editorMode(), EditorViewMode::write);
    EXPECT_EQ(mode.segmentTitles(), (QStringList{"Write", "Read"}));
    EXPECT_EQ(mode.checkedTitle(), QStringLiteral("Write"));
}

TEST(Toolbar, HistoryButtonsNameThePaneWhenSplit)
{
    Bar b;
    TovelToolbar &t = *b.toolbar;
    EXPECT_FALSE(t.backButton()->isEnabled());
    EXPECT_FALSE(t.forwardButton()->isEnabled());
    struct Case {
        bool split;
        TovelPane pane;
        const char *back;
        const char *forward;
    };
    // With one pane the tool tips name no pane. When split, the secondary pane is called "Split"
    // and the primary one "This Pane", depending on which has the focus.
    const Case cases[] = {
        {false, TovelPane::primary, "Back (Ctrl+[)", "Forward (Ctrl+])"},
        {true, TovelPane::secondary, "Back in Split (Ctrl+[)", "Forward in Split (Ctrl+])"},
        {true, TovelPane::primary, "Back in This Pane (Ctrl+[)", "Forward in This Pane (Ctrl+])"},
    };
    for (const Case &c : cases) {
        b.store->assignIsSplit(c.split);
        b.store->setFocusedPane(c.pane);
        EXPECT_EQ(t.backButton()->toolTip(), QString::fromUtf8(c.back));
        EXPECT_EQ(t.forwardButton()->toolTip(), QString::fromUtf8(c.forward));
        // Changing the split or the focus is no move in the history, so Back has to stay disabled
        // in all three cases.
        EXPECT_FALSE(t.backButton()->isEnabled());
    }
    b.store->assignIsSplit(false);
    // Moving through two notes enables Back, and Back goes to the first.
    b.store->setSelectedNoteID(QStringLiteral("Root.md"));
    // Selecting a second note leaves Root.md behind, and that is the step Back can undo. Going
    // back in turn gives Forward something to return to.
    b.store->setSelectedNoteID(QStringLiteral("Projects/Plan.md"));
    // A click on a disabled button does nothing, so without this stop the checks below would fail
    // for a less obvious reason.
    ASSERT_TRUE(t.backButton()->isEnabled());
    QTest::mouseClick(t.backButton(), Qt::LeftButton);
    EXPECT_EQ(b.store->selectedNoteID(), QStringLiteral("Root.md"));
    EXPECT_TRUE(t.forwardButton()->isEnabled());
}

TEST(Toolbar, SearchButtonTogglesTheQuickSwitcher)
{
    Bar b;
    TovelToolbarSearch &search = *b.toolbar->searchButton();
    // Starts with the other overlay open: the first click must replace the command palette by the
    // switcher, not just close what is shown. Only a click while the switcher itself is open
    // closes it.
    b.store->setOverlay(VaultStore::Overlay::palette);
    QTest::mouseClick(&search, Qt::LeftButton);
    EXPECT_EQ(b.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_TRUE(search.isSwitcherShown());
    EXPECT_TRUE(search.isChecked());
    QTest::mouseClick(&search, Qt::LeftButton);
    EXPECT_EQ(b.store->overlay(), VaultStore::Overlay::none);
    EXPECT_FALSE(search.isSwitcherShown());
    EXPECT_FALSE(search.isChecked());
}

TEST(CreationMenu, ItemsAndTheirEffects)
{
    Bar b;
    // The caller owns the menu that make() returns. Its items are those for the store at that
    // moment, so the test makes a new one after the selection has changed.
    std::unique_ptr<QMenu> menu(TovelCreationMenu::make(*b.store));
    EXPECT_EQ(items(*menu), (QStringList{"New Note", "New Canvas...", "Today's Daily Note", "--", "Select Command...", "--", "Templates", "--",
                                         "New Folder..."}));

    // "Select Command..." opens the palette, and closes it when it is open.
    item(*menu, QStringLiteral("Select Command..."))->trigger();
    EXPECT_EQ(b.store->overlay(), VaultStore::Overlay::palette);
    item(*menu, QStringLiteral("Select Command..."))->trigger();
    EXPECT_EQ(b.store->overlay(), VaultStore::Overlay::none);

    // The prompts are raised through the store.
    item(*menu, QStringLiteral("New Canvas..."))->trigger();
    EXPECT_TRUE(b.store->newCanvasPromptShown());
    // Stands for a parent folder left over from an earlier prompt. "New Folder..." must clear it,
    // or the new folder would be offered inside Projects.
    b.store->setFolderPromptParent(QStringLiteral("Projects"));
    item(*menu, QStringLiteral("New Folder..."))->trigger();
    EXPECT_TRUE(b.store->folderPromptShown());
    EXPECT_EQ(b.store->folderPromptParent(), QString());

    // With a destination folder: the first item names it and creates the note there.
    b.store->setSelectedNoteID(QStringLiteral("Projects/Inbox/Idea.md"));
    // The next menu's wording depends on this folder, so the test stops here if it is wrong. The
    // menu shows only its last part: "Projects/Inbox" becomes "Inbox".
    ASSERT_EQ(b.store->newNoteFolder(), QStringLiteral("Projects/Inbox"));
    menu.reset(TovelCreationMenu::make(*b.store));
    EXPECT_EQ(items(*menu).mid(0, 2), (QStringList{"New Note in Inbox", "New Note in Vault Root"}));
    item(*menu, QStringLiteral("New Note in Inbox"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(b.path(QStringLiteral("Projects/Inbox/Untitled.md"))));
    // The first item has already created an Untitled.md in the inbox. This one goes to another
    // folder, so it gets the same name without a clash.
    item(*menu, QStringLiteral("New Note in Vault Root"))->trigger();
    EXPECT_TRUE(QFileInfo::exists(b.path(QStringLiteral("Untitled.md"))));

    // The toolbar's button shows the menu as the store stands when it opens.
    QMenu *shown = b.toolbar->creationButton()->menu();
    ASSERT_NE(shown, nullptr);
    b.store->assignSelectedNoteID(std::nullopt);
    // The signal is sent by hand so that the menu is filled again without popping up. The button
    // keeps the same QMenu and changes its items, which is why the pointer taken before the
    // selection changed can still be read.
    emit shown->aboutToShow();
    EXPECT_EQ(items(*shown).value(0), QStringLiteral("New Note"));
}

TEST(CreationMenu, TemplatesSubmenuHasThreeForms)
{
    {
        // The first form: this vault has no templates folder, so the menu offers to create an
        // example and explains where templates live.
        Bar b;
        std::unique_ptr<QMenu> menu(TovelCreationMenu::make(*b.store));
        QMenu *templates = templatesMenu(*menu);
        ASSERT_NE(templates, nullptr);
        EXPECT_EQ(items(*templates), (QStringList{"Create an Example Template...", "--", "Templates are notes in a \"templates\" folder"}));
        // The last entry is an explanation and not a command, so it must not be clickable.
        EXPECT_FALSE(templates->actions().last()->isEnabled());
        item(*templates, QStringLiteral("Create an Example Template..."))->trigger();
        // The example is written in the background; the file can be looked for only after the
        // writes have finished.
        b.store->finishBackgroundWrites();
        EXPECT_TRUE(QFileInfo::exists(b.path(QStringLiteral("templates/Meeting Notes.md"))));
    }
    Bar b({{QStringLiteral("Templates/Daily.md"), "# {{date}}\n"}, {QStringLiteral("Templates/Meeting.md"), "## Agenda\n"}});
    struct Case {
        const char *name;
        std::optional<QString> selected;
        QStringList expected;
    };
    // Without a note there is nothing to insert into or to save, so only the first section
    // appears. A template can be inserted into like other notes, but the offer to save it as a
    // template is dropped.
    const Case cases[] = {
        {"no selected note", std::nullopt, {"[New Note From]", "Daily", "Meeting"}},
        {"a note", QStringLiteral("Root.md"),
         {"[New Note From]", "Daily", "Meeting", "[Insert Into This Note]", "Daily", "Meeting", "--", "Save This Note as a Template..."}},
        // The folder compared in any letter case.
        {"a template", QStringLiteral("Templates/Daily.md"), {"[New Note From]", "Daily", "Meeting", "[Insert Into This Note]", "Daily", "Meeting"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        b.store->assignSelectedNoteID(c.selected);
        QMenu menu;
        TovelCreationMenu::fillTemplatesMenu(*b.store, menu);
        EXPECT_EQ(items(menu), c.expected);
    }
    // The actions: a template for a new note, the note for a new template, the body inserted.
    b.store->assignSelectedNoteID(QStringLiteral("Root.md"));
    QMenu menu;
    TovelCreationMenu::fillTemplatesMenu(*b.store, menu);
    // Index 0 is the heading "New Note From", so 1 is "Daily" below it.
    menu.actions()[1]->trigger();
    // Stops the test before the next line reads through an empty value.
    ASSERT_TRUE(b.store->pendingTemplate());
    EXPECT_EQ(b.store->pendingTemplate()->id(), QStringLiteral("Templates/Daily.md"));
    item(menu, QStringLiteral("Save This Note as a Template..."))->trigger();
    ASSERT_TRUE(b.store->templateSourceNote());
    EXPECT_EQ(b.store->templateSourceNote()->id(), QStringLiteral("Root.md"));
    // Counted with headings, the list is heading, Daily, Meeting, heading, Daily, Meeting: index 5
    // is "Meeting" under "Insert Into This Note". A search by text would find the one at 2, which
    // is for a new note.
    menu.actions()[5]->trigger();
    // Runs the work still queued in the test's executor, so that the inserted text has reached the
    // file before it is read.
    b.harness.executor.runAll();
    EXPECT_TRUE(b.read(QStringLiteral("Root.md")).contains("## Agenda"));
}

TEST(RecentNotesMenu, OtherRecentNotesUpToTen)
{
    QList<TovelNote> notes;
    for (int i = 0; i < 12; ++i)
        notes.append(makeNote(QStringLiteral("r%1.md").arg(i)));
    // The current note is taken out before the limit is applied. Of twelve notes, r0 to r11,
    // eleven remain without r2; the first ten are shown in their given order and r11 falls off.
    const QList<TovelNote> shown = TitleBarView::recentMenuNotes(notes, QStringLiteral("r2.md"));
    QStringList shownIDs;
    for (const TovelNote &n : shown)
        shownIDs.append(n.id());
    EXPECT_EQ(shownIDs, (QStringList{"r0.md", "r1.md", "r3.md", "r4.md", "r5.md", "r6.md", "r7.md", "r8.md", "r9.md", "r10.md"}));
    // With fewer than ten notes and no current one, the list is neither cut nor filled up.
    EXPECT_EQ(TitleBarView::recentMenuNotes(notes.mid(0, 3), std::nullopt).size(), 3);

    // Through the store: ids without a loaded note are skipped; only the current one gives the notice.
    Bar b;
    b.store->assignSelectedNoteID(QStringLiteral("Root.md"));
    // Root.md is the current note and Gone.md has no file in the vault, so nothing is left to list
    // and the notice stands without a heading.
    b.store->setRecentNoteIDs({QStringLiteral("Root.md"), QStringLiteral("Gone.md")});
    std::unique_ptr<QMenu> menu(TovelRecentNotesMenu::make(*b.store));
    EXPECT_EQ(items(*menu), (QStringList{"No Recent Notes"}));
    b.store->setRecentNoteIDs({QStringLiteral("Root.md"), QStringLiteral("Gone.md"), QStringLiteral("Projects/Plan.md"), QStringLiteral("Board.canvas")});
    menu.reset(TovelRecentNotesMenu::make(*b.store));
    EXPECT_EQ(items(*menu), (QStringList{"[Recent Notes]", "Plan", "Board"}));
    item(*menu, QStringLiteral("Board"))->trigger();
    EXPECT_EQ(b.store->selectedNoteID(), QStringLiteral("Board.canvas"));

    // A secondary click on the group, on a disabled button too, opens the menu.
    QToolButton *forward = b.toolbar->forwardButton();
    // The test is about a disabled button. Nothing has been gone back from, so Forward must still
    // be off.
    ASSERT_FALSE(forward->isEnabled());
    // A disabled widget in Qt does not handle a context menu event itself, so the opening cannot
    // depend on the button's own handler. The event carries the same point twice, in the button's
    // coordinates and in those of the screen.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), forward->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(forward, &event);
    ASSERT_NE(b.toolbar->recentMenu(), nullptr);
    EXPECT_TRUE(b.toolbar->recentMenu()->isVisible());
    EXPECT_EQ(items(*b.toolbar->recentMenu()).value(0), QStringLiteral("[Recent Notes]"));
    // Closes the popup so that it does not stay open after the test.
    b.toolbar->recentMenu()->close();
}
