/*
 * Checks the navigation commands of the menus through a MenuFixture: which items are enabled, how
 * their titles follow the store's state, and what they do when triggered or reached by key. A test
 * opens a vault if it needs one, reads titles and enabled flags by action name, triggers the
 * action or presses its shortcut, then looks at the store, the preferences or the recorded panels.
 * Keys are pressed only after activate(), while trigger() is used without it. The window and help
 * tests put their own hooks into the commands' shell, so that opening a window or a link is
 * counted or recorded instead of carried out.
 */
#include "Tovel/AppWindows.h"
#include "Tovel/Menus/NavigationMenus.h"
#include "TovelCore/Url/AppSignals.h"
#include "TovelCore/Url/TovelLinks.h"

#include "MenuFixture.h"

#include <QMenuBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

// With one pane the plain title is enough. Once split, the title names the pane with the focus,
// because that pane's history is the one stepped. The split is closed again at the end to show
// that the suffix goes away with it.
TEST(NavigationMenus, HistoryTitlesNameThePaneTheyStep)
{
    MenuFixture m;
    m.open({QStringLiteral("A.md"), QStringLiteral("B.md")});
    m.select(QStringLiteral("A.md"));
    EXPECT_EQ(m.title("goBack"), QStringLiteral("Back"));
    m.store->setIsSplit(true);
    m.store->setFocusedPane(TovelPane::secondary);
    EXPECT_EQ(m.title("goBack"), QStringLiteral("Back in Split"));
    EXPECT_EQ(m.title("goForward"), QStringLiteral("Forward in Split"));
    m.store->setFocusedPane(TovelPane::primary);
    EXPECT_EQ(m.title("goBack"), QStringLiteral("Back in This Pane"));
    EXPECT_EQ(m.title("goForward"), QStringLiteral("Forward in This Pane"));
    m.store->setIsSplit(false);
    EXPECT_EQ(m.title("goBack"), QStringLiteral("Back"));
    EXPECT_EQ(m.title("goForward"), QStringLiteral("Forward"));

    // The items step the history through their keys.
    m.select(QStringLiteral("B.md"));
    // Selecting A and then B leaves one step behind and none ahead. Going back to A turns that
    // round, so forward becomes enabled only after the first key press.
    EXPECT_TRUE(m.enabled("goBack"));
    EXPECT_FALSE(m.enabled("goForward"));
    m.activate();
    m.press(Qt::Key_BracketLeft, Qt::ControlModifier, QStringLiteral("["));
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("A.md"));
    EXPECT_TRUE(m.enabled("goForward"));
    m.press(Qt::Key_BracketRight, Qt::ControlModifier, QStringLiteral("]"));
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("B.md"));
}

TEST(NavigationMenus, EverythingButHistoryAndLinksNeedsAVault)
{
    MenuFixture m;
    // No vault is open yet, so even items that later depend on a selection or a caret are off
    // here. The streamed name tells which item of the loop failed.
    for (const char *name : {"toggleSidebar", "searchVault", "searchAllNotes", "writeMode", "readMode", "sourceMode", "markdownSyntax",
                             "formattingBar", "toggleInspector", "toggleGraph", "explore", "saveDiagnostics", "openLink", "nextLinkedNote",
                             "previousLinkedNote", "goBack"})
        EXPECT_FALSE(m.enabled(name)) << name;
    for (const char *name : {"mainWindow", "help", "canvasShortcuts"})
        EXPECT_TRUE(m.enabled(name)) << name;
    m.open({QStringLiteral("Plan.md")});
    // Only items for which an open vault is enough are listed. History, link and explore items are
    // left out because they also need something to step to, follow or explore.
    for (const char *name : {"toggleSidebar", "searchVault", "writeMode", "markdownSyntax", "toggleGraph", "saveDiagnostics"})
        EXPECT_TRUE(m.enabled(name)) << name;
}

TEST(NavigationMenus, MarkdownSyntaxOnlyWhileWriting)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.activate();
    // Ctrl+2 reads, Ctrl+3 shows the source and Ctrl+1 writes. The syntax item is off in the first
    // two modes and must come back with the third.
    m.press(Qt::Key_2, Qt::ControlModifier, QStringLiteral("2"));
    EXPECT_EQ(m.store->editorMode(), EditorViewMode::read);
    EXPECT_FALSE(m.enabled("markdownSyntax"));
    m.press(Qt::Key_3, Qt::ControlModifier, QStringLiteral("3"));
    EXPECT_EQ(m.store->editorMode(), EditorViewMode::source);
    EXPECT_FALSE(m.enabled("markdownSyntax"));
    m.press(Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    EXPECT_TRUE(m.enabled("markdownSyntax"));
    EXPECT_EQ(m.title("markdownSyntax"), QStringLiteral("Show Markdown Syntax"));
    // The title offers the opposite of the present state: it says Show while the preference is
    // off, and Hide once the trigger has stored true.
    m.action("markdownSyntax")->trigger();
    EXPECT_EQ(m.prefs().boolValue(QStringLiteral("TovelShowMarkdownSyntax")), true);
    EXPECT_EQ(m.title("markdownSyntax"), QStringLiteral("Hide Markdown Syntax"));

    // Choosing the mode already shown changes nothing and tells nobody.
    QSignalSpy changes(m.store.get(), &VaultStore::changed);
    m.action("writeMode")->trigger();
    EXPECT_TRUE(changes.isEmpty());
}

TEST(NavigationMenus, SearchKeysOpenTheSwitcher)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    m.activate();
    m.press(Qt::Key_F, Qt::MetaModifier, QStringLiteral("f"));
    EXPECT_EQ(m.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_FALSE(m.store->overlayStartsDeep());
    // The overlay is cleared so that the next check proves the second key opened the switcher
    // itself. Both keys lead to the same overlay, and only the deep flag tells them apart.
    m.store->setOverlay(VaultStore::Overlay::none);
    m.press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("F"));
    EXPECT_EQ(m.store->overlay(), VaultStore::Overlay::switcher);
    EXPECT_TRUE(m.store->overlayStartsDeep());
    EXPECT_EQ(ShortcutTable::text(m.action("searchVault")->shortcut()), QStringLiteral("Meta+F"));
    EXPECT_EQ(ShortcutTable::text(m.action("searchAllNotes")->shortcut()), QStringLiteral("Ctrl+Shift+F"));
}

TEST(NavigationMenus, PanelTogglesAndExplore)
{
    MenuFixture m;
    m.open({QStringLiteral("Plan.md")});
    // Row, flag, title while shown, title while hidden.
    const struct {
        const char *row;
        std::function<bool()> shown;
        const char *hide, *show;
    } toggles[] = {
        {"toggleSidebar", [&] { return m.store->isSidebarShown(); }, "Hide Sidebar", "Show Sidebar"},
        {"toggleInspector", [&] { return m.store->isInspectorShown(); }, "Hide Inspector", "Show Inspector"},
        {"toggleGraph", [&] { return m.store->isGraphShown(); }, "Hide Graph", "Show Graph"},
    };
    for (const auto &t : toggles) {
        // Starting from the present state keeps the loop independent of which panels are shown by
        // default.
        const bool before = t.shown();
        EXPECT_EQ(m.title(t.row), QString::fromLatin1(before ? t.hide : t.show)) << t.row;
        m.action(t.row)->trigger();
        EXPECT_EQ(t.shown(), !before) << t.row;
        EXPECT_EQ(m.title(t.row), QString::fromLatin1(before ? t.show : t.hide)) << t.row;
    }

    EXPECT_EQ(m.title("formattingBar"), QStringLiteral("Hide Formatting Bar"));
    // The bar starts shown, so one trigger must store false in the preferences, and the store's
    // own getter must report the same value.
    m.action("formattingBar")->trigger();
    EXPECT_EQ(m.prefs().boolValue(QStringLiteral("TovelShowFormattingBar")), false);
    EXPECT_FALSE(m.store->showFormattingBar());
    EXPECT_EQ(m.title("formattingBar"), QStringLiteral("Show Formatting Bar"));

    // Exploring starts from a selected note, so an open vault alone doesn't enable the item.
    EXPECT_FALSE(m.enabled("explore"));
    m.select(QStringLiteral("Plan.md"));
    EXPECT_EQ(m.title("explore"), QStringLiteral("Explore Graph"));
    m.action("explore")->trigger();
    EXPECT_TRUE(m.store->isExploring());
    // The selection goes away under explore mode (its note deleted, say) without leaving it.
    m.store->assignSelectedNoteID(std::nullopt);
    ASSERT_TRUE(m.store->isExploring());
    EXPECT_EQ(m.title("explore"), QStringLiteral("Close Explore"));
    // The item stays enabled without a selection, unlike before exploring began, since it is now
    // the way out of the mode.
    EXPECT_TRUE(m.enabled("explore"));
    m.action("explore")->trigger();
    EXPECT_FALSE(m.store->isExploring());
}

TEST(WindowMenu, TovelBringsBackTheWindowTheChoicePicks)
{
    MenuFixture m;
    ListedWindows listed;
    QMainWindow main;
    WindowOps::setIdentifier(&main, QStringLiteral("tovel.editor"));
    main.setCentralWidget(new QWidget);
    main.resize(900, 600);
    QWidget launcher;
    WindowOps::setIdentifier(&launcher, QStringLiteral("tovel-welcome"));
    launcher.setFixedSize(600, 400);
    QList<QWidget *> windows{&main};
    // The list is read through a reference, so changing windows further down changes what the
    // command finds at its next trigger.
    listed.list = [&] { return windows; };
    int opened = 0;
    m.commands->shell().windows = &listed;
    // Counting here instead of building a window shows whether the command fell back to opening a
    // new one.
    m.commands->shell().openMainWindow = [&] { ++opened; };

    // Closed (the main window only hides): shown again.
    EXPECT_EQ(m.title("mainWindow"), QStringLiteral("Tovel"));
    // The main window has been listed but not shown so far, which is the same state as after
    // closing it.
    m.action("mainWindow")->trigger();
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(listed.activations, 1);

    // Miniaturised: restored and made key.
    main.showMinimized();
    m.action("mainWindow")->trigger();
    EXPECT_FALSE(main.isMinimized());
    EXPECT_TRUE(main.isVisible());
    (void)QTest::qWaitForWindowActive(&main);
    // The wait gives the window system time to activate the window. Its result is dropped because
    // this check decides the outcome.
    EXPECT_EQ(QApplication::activeWindow(), &main);

    // The launcher, while it is up, is the one raised.
    windows = {&main, &launcher};
    launcher.show();
    m.action("mainWindow")->trigger();
    (void)QTest::qWaitForWindowActive(&launcher);
    EXPECT_EQ(QApplication::activeWindow(), &launcher);
    // The three triggers so far each found a listed window to reuse, so the fallback hasn't run.
    EXPECT_EQ(opened, 0);

    // No window at all: the main window is opened anew.
    windows.clear();
    m.action("mainWindow")->trigger();
    EXPECT_EQ(opened, 1);
}

TEST(HelpMenu, HelpCanvasShortcutsAndDiagnostics)
{
    MenuFixture m;
    QList<QUrl> opened;
    // Addresses are collected in a list, so the test can check the exact link without starting a
    // browser.
    m.commands->shell().openUrl = [&](const QUrl &url) { opened.append(url); };
    QStringList titles;
    for (QAction *item : m.commands->menu(QStringLiteral("Help"))->actions())
        titles.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Tovel Help"), QStringLiteral("Canvas Shortcuts"), QStringLiteral("-"),
                                   QStringLiteral("Save Diagnostics...")}));
    m.action("help")->trigger();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(TovelLinks::help)});

    // With no canvas shown nobody answers: no window appears.
    const auto visibleWindows = [] {
        int count = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            count += widget->isVisible() ? 1 : 0;
        return count;
    };
    // Windows are counted before and after because other top-level widgets may already be visible.
    // Only a difference would mean that the command put one up.
    const int before = visibleWindows();
    QSignalSpy asked(&AppSignals::instance(), &AppSignals::tovelShowCanvasShortcuts);
    m.action("canvasShortcuts")->trigger();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(visibleWindows(), before);

    EXPECT_FALSE(m.enabled("saveDiagnostics"));
    m.open({QStringLiteral("Plan.md")});
    EXPECT_TRUE(m.enabled("saveDiagnostics"));
    m.action("saveDiagnostics")->trigger();
    // The size is asserted because the next line indexes the list.
    ASSERT_EQ(m.panels.shown.size(), 1);
    EXPECT_EQ(m.panels.shown[0].title, QStringLiteral("Save Diagnostics"));
}

TEST(NavigationMenus, OpenLinkFollowsTheCaretAtTheKeyPress)
{
    MenuFixture m;
    // A.md is written before the vault opens. Its link starts at offset 4, after "See ", so the B
    // between the brackets is at offset 6.
    writeVaultFile(m.root, QStringLiteral("A.md"), QStringLiteral("See [[B]] and more.\n"));
    m.open({QStringLiteral("B.md")});
    m.store->setIndex(std::make_shared<NoteIndex>(m.store->notes()));
    m.select(QStringLiteral("A.md"));
    EXPECT_FALSE(m.enabled("openLink"));
    m.activate();
    m.press(Qt::Key_Return, Qt::ControlModifier);
    // The caret isn't on the link yet, so the key leaves the selection alone.
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("A.md"));
    // The caret moves onto the link without the store announcing anything.
    m.store->editorPositions()[QStringLiteral("A.md")] = TextRange{6, 0};
    m.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("B.md"));
    EXPECT_EQ(ShortcutTable::text(m.action("openLink")->shortcut()), QStringLiteral("Ctrl+Return"));
}
