/*
 * Checks that menu actions are enabled, given keys and routed according to the store's state and
 * the focused widget. Menus connects a VaultStore, a QuickCaptureController and TovelCommands over
 * a test harness, and shows their menu bar in a window with an editor that records commands, a
 * text field and a plain pane. Typically a test opens a vault, selects a note, triggers an action
 * or presses real keys, and reads the outcome from the store, the files, the fake panels or the
 * editor's list. Editor commands travel along the focus chain, so the window must be active and
 * the focus set first. Work given to the executor or scheduler shows only once the harness has run
 * it.
 */
#include "Tovel/CommandRouter.h"
#include "TovelEditorKit/EditorMenuState.h"
#include "Tovel/QuickCaptureController.h"
#include "Tovel/QuickCapturePanel.h"
#include "Tovel/ShortcutTable.h"
#include "Tovel/TovelCommands.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelCore/Index/NoteIndex.h"
#include "TovelCore/Url/AppSignals.h"

#include "ShellTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Exports to the file the test chose.
struct ChosenFileExporting final : NoteExportServices {
    // Returned for each export whatever name is proposed, so a test sets it before it starts one.
    QString chosen;
    QString html(const TovelNote &, const std::optional<QString> &) override { return QStringLiteral("<p/>"); }
    QByteArray pdf(const TovelNote &, const std::optional<QString> &) override { return "%PDF-1.4"; }
    std::optional<QString> chooseExportFile(const QString &, const QString &) override { return chosen; }
    // Reports success at once, without a dialog, so that the caller's completion runs within the
    // call.
    void print(const TovelNote &, const std::optional<QString> &, const QString &, std::function<void(bool)> finished) override
    {
        finished(true);
    }
    std::optional<QString> downloadsFolder() override { return std::nullopt; }
    ExternalEditor::Target openExternally(const QString &) override { return ExternalEditor::Target::systemDefault(); }
};

// Answers open panels with a chosen folder (or cancels) and keeps the panels it was shown.
struct ChosenFolderPanels final : VaultPanels {
    // The folder the next panel answers with. Null stands for the user cancelling.
    std::optional<QString> chosen;
    QList<OpenPanel> shown;
    Result runOpenPanel(const OpenPanel &panel) override
    {
        // Recorded before the answer is made, so the wording of a cancelled panel can be checked
        // too.
        shown.append(panel);
        return chosen ? Result{Result::ok, chosen} : Result{};
    }
    Result runSavePanel(const SavePanel &) override { return {}; }
};

// A widget that answers commands and keeps what reached it.
class Responder : public QLineEdit, public CommandResponder {
public:
    // Command and payload of each call, in order of arrival.
    QList<std::pair<QString, QVariant>> received;
    // Accepts whatever arrives, so a send that reaches this widget is reported as handled.
    bool respondToCommand(const QString &command, const QVariant &payload) override
    {
        received.append({command, payload});
        return true;
    }
};

// The menus over a store, shown in a main window with an editor and a sidebar.
struct Menus {
    // Declared first because what follows is built on it: the store takes its services, the
    // capture controller its preferences, and the commands take both the store and the controller.
    StoreHarness harness;
    ChosenFileExporting exporting;
    ChosenFolderPanels panels;
    CountingHotKey hotKey;
    QString root = harness.folder.filePath(QStringLiteral("vault"));
    std::unique_ptr<VaultStore> store;
    std::unique_ptr<QuickCaptureController> capture;
    std::unique_ptr<TovelCommands> commands;
    QMainWindow window;
    // The three widgets start without a parent. The constructor puts them under the central
    // widget, and the window then owns and deletes them.
    Responder *editor = new Responder;
    QLineEdit *sidebar = new QLineEdit;
    QWidget *pane = new QWidget; // takes the focus without taking editing keys

    Menus()
    {
        // Gives the daily note folder a value, so that files under "Daily/" in these tests count
        // as daily notes.
        harness.preferences.registerDefaults({{QStringLiteral("TovelDailyNoteFolder"), QStringLiteral("Daily")}});
        QDir().mkpath(root);
        // A copy of the harness services in which exports and panels go to the fakes above. It
        // must be complete before the store is built from it.
        StoreServices services = harness.services();
        services.exporting = &exporting;
        services.panels = &panels;
        store = std::make_unique<VaultStore>(services);
        capture = std::make_unique<QuickCaptureController>(harness.preferences, hotKey);
        commands = std::make_unique<TovelCommands>(*store, *capture);
        // The window takes ownership of the menu bar, while the commands go on using its menus.
        window.setMenuBar(commands->makeMenuBar());
        auto *central = new QWidget;
        sidebar->setParent(central);
        pane->setParent(central);
        pane->setFocusPolicy(Qt::StrongFocus);
        editor->setParent(central);
        window.setCentralWidget(central);
    }
    // Left to the order of the members, the window would be destroyed before the commands, and its
    // menu bar with it. Resetting the commands first lets them go while the menus, the store and
    // the capture controller still exist.
    ~Menus()
    {
        commands.reset();
    }
    // Opens the vault and loads its notes directly, with no background walk to wait for. The files
    // are written first so that loading finds them; a listed file that already exists gets its
    // text replaced. With no files the vault is opened as it stands.
    void open(const QStringList &files = {})
    {
        for (const QString &file : files)
            writeVaultFile(root, file, QStringLiteral("text\n"));
        store->setVault(std::make_shared<Vault>(root));
        store->setNotes(store->sorted(store->vault()->loadAllNotes()), true);
    }
    QAction *action(const char *command) const { return commands->action(QString::fromLatin1(command)); }
    bool enabled(const char *command) const { return action(command)->isEnabled(); }
    // Titles now in the Export submenu. It is found as the first QMenu below the File menu, so
    // another submenu placed before it would be read in its stead.
    QStringList exportItems() const
    {
        QStringList titles;
        for (QAction *item : commands->menu(QStringLiteral("File"))->findChild<QMenu *>()->actions())
            titles.append(item->text());
        return titles;
    }
    // Shows the window and makes it active, without which Qt gives no widget the focus and fires
    // no shortcut.
    void activate()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        (void)QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

TEST(TovelCommands, MenusInOrderAndWhatWorksWithoutAVault)
{
    Menus m;
    QStringList titles;
    // The titles come from the bar itself, so this checks the order the user sees.
    for (QAction *menu : m.window.menuBar()->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Tovel"), QStringLiteral("File"), QStringLiteral("Edit"), QStringLiteral("View"),
                                   QStringLiteral("Format"), QStringLiteral("Insert"), QStringLiteral("Window"), QStringLiteral("Help")}));
    for (const char *command : {"newVault", "starterVault", "openVault", "importNotion", "settings", "quit", "closeWindow"})
        EXPECT_TRUE(m.enabled(command)) << command;
    for (const char *command : {"newNote", "newCanvas", "openNote", "commandPalette", "quickCapture", "todaysDailyNote", "previousDailyNote",
                                "nextDailyNote", "goToDate", "importMarkdown", "save", "moveNote", "openInExternalEditor", "moveToTrash", "print"})
        EXPECT_FALSE(m.enabled(command)) << command;
    // A vault alone enables commands that make something new; commands on a note, such as save,
    // still need a selection.
    m.open({QStringLiteral("Plan.md")});
    EXPECT_TRUE(m.enabled("newNote"));
    EXPECT_FALSE(m.enabled("save"));
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    EXPECT_TRUE(m.enabled("save") && m.enabled("print") && m.enabled("moveToTrash"));
    EXPECT_EQ(m.commands->caretWeight(), QStringLiteral("regular"));
    EXPECT_EQ(m.commands->caretShape(), QStringLiteral("bar"));
}

TEST(TovelCommands, WithoutAVaultOnlyWhatNeedsNoneIsEnabled)
{
    Menus m;
    QStringList enabled;
    // Goes through the full set of actions, so a new command that is enabled without a vault fails
    // here until it is listed below.
    for (QAction *action : m.commands->actions()) {
        if (action->isEnabled())
            enabled.append(action->objectName());
    }
    // Both lists are sorted because the order of the actions does not matter here.
    enabled.sort();
    QStringList expected{
        // The application menu, and opening or making vaults.
        QStringLiteral("about"), QStringLiteral("settings"), QStringLiteral("quit"), QStringLiteral("newVault"), QStringLiteral("starterVault"),
        QStringLiteral("openVault"), QStringLiteral("importNotion"),
        // Windows, and what their focused widgets answer.
        QStringLiteral("closeWindow"), QStringLiteral("close"), QStringLiteral("undo"), QStringLiteral("redo"), QStringLiteral("cut"),
        QStringLiteral("copy"), QStringLiteral("paste"), QStringLiteral("selectAll"), QStringLiteral("mainWindow"),
        QStringLiteral("copyAsMarkdown"), QStringLiteral("pasteAsMarkdown"), QStringLiteral("pasteAsTable"), QStringLiteral("findInNote"),
        QStringLiteral("findAndReplace"), QStringLiteral("findNext"), QStringLiteral("findPrevious"), QStringLiteral("useSelectionForFind"),
        // Help, and preferences that hold for every vault.
        QStringLiteral("help"), QStringLiteral("canvasShortcuts"), QStringLiteral("dimOtherSentences"), QStringLiteral("typewriterMode"),
        QStringLiteral("writingAids")};
    expected.sort();
    EXPECT_EQ(enabled, expected);
    EXPECT_FALSE(m.commands->menu(QStringLiteral("File"))->findChild<QMenu *>()->menuAction()->isEnabled());
}

TEST(TovelCommands, QuickCaptureShowsTheStoredShortcutAtOnce)
{
    Menus m;
    m.open();
    QAction *item = m.action("quickCapture");
    // The capture shortcut that applies while nothing is stored.
    EXPECT_EQ(item->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_Space));
    EXPECT_EQ(ShortcutTable::text(item->shortcut()), QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_Space).toString(QKeySequence::NativeText));
    // The item follows the preference as soon as it is written: no event is run between this line
    // and the check. The Command key of the stored shortcut appears as Ctrl.
    m.harness.preferences.setValue(CaptureShortcut::storageKey(), QStringLiteral("12:40")); // Shift-Command-K
    EXPECT_EQ(ShortcutTable::text(item->shortcut()), QStringLiteral("Ctrl+Shift+K"));
    m.harness.preferences.setValue(CaptureShortcut::storageKey(), QStringLiteral("8:36")); // Command-Return: no menu character
    EXPECT_TRUE(item->shortcut().isEmpty());
    // An item left without a shortcut can still be chosen from the menu.
    item->trigger();
    ASSERT_NE(m.capture->panel(), nullptr);
    EXPECT_TRUE(m.capture->panel()->isVisible());
}

TEST(CommandRouter, CommandsReachOnlyAResponderInTheFocusChain)
{
    Menus m;
    m.activate();
    m.sidebar->setFocus();
    // Neither the field nor the widgets around it are responders, so the send fails and the
    // command is not passed to the editor beside them.
    EXPECT_FALSE(CommandRouter::send(QStringLiteral("tovelApplyBlockFormat:"), QStringLiteral("heading1")));
    EXPECT_FALSE(CommandRouter::send(CommandRouter::textFinderCommand, int(CommandRouter::showFindBar)));
    EXPECT_TRUE(m.editor->received.isEmpty());
    m.editor->setFocus();
    EXPECT_TRUE(CommandRouter::send(CommandRouter::textFinderCommand, int(CommandRouter::nextMatch)));
    ASSERT_EQ(m.editor->received.size(), 1);
    // The payload arrives as the same integer, which is how the editor tells the find actions
    // apart.
    EXPECT_EQ(m.editor->received[0].second, QVariant(int(CommandRouter::nextMatch)));
}

TEST(CommandRouter, MenuItemsForTheEditorDoNothingWithoutAnEditorInFocus)
{
    Menus m;
    m.open({QStringLiteral("Plan.md")});
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    m.activate();
    // Two formatting items and two find items, because they travel as different commands.
    const char *const items[] = {"bold", "heading1", "findInNote", "findNext"};
    // The sidebar's field, and a pane holding no editor.
    for (QWidget *focus : {static_cast<QWidget *>(m.sidebar), m.pane}) {
        focus->setFocus();
        // A text field with the focus must not have its text formatted by an item meant for the
        // editor.
        const QString before = m.sidebar->text();
        for (const char *item : items)
            m.action(item)->trigger();
        EXPECT_EQ(m.sidebar->text(), before);
    }
    // Four items with two places for the focus make eight triggers, and none of them reached the
    // editor.
    EXPECT_TRUE(m.editor->received.isEmpty());

    m.editor->setFocus();
    m.action("bold")->trigger();
    m.action("findInNote")->trigger();
    ASSERT_EQ(m.editor->received.size(), 2);
    // Formatting and find items keep their own command names, and arrive in the order they were
    // triggered.
    EXPECT_EQ(m.editor->received[0].first, QStringLiteral("tovelApplyInlineItem:"));
    EXPECT_EQ(m.editor->received[1], std::make_pair(CommandRouter::textFinderCommand, QVariant(int(CommandRouter::showFindBar))));
}

TEST(ShortcutTable, NoKeysTwiceInAContextBeyondTheDeclaredPairs)
{
    // Declared pairs have no direction, so both orders are looked up.
    const auto paired = [](const QString &a, const QString &b) {
        return ShortcutTable::exclusivePairs().contains({a, b}) || ShortcutTable::exclusivePairs().contains({b, a});
    };
    const QList<ShortcutTable::Binding> &table = ShortcutTable::bindings();
    for (qsizetype i = 0; i < table.size(); ++i) {
        EXPECT_FALSE(table[i].keys.isEmpty()) << qPrintable(table[i].command);
        // Starting after i compares each pair once and no binding with itself.
        for (qsizetype j = i + 1; j < table.size(); ++j) {
            // Equal keys clash only within one context. There they are allowed for a declared
            // pair, whose commands are never enabled at the same time.
            if (table[i].context == table[j].context && table[i].keys == table[j].keys)
                EXPECT_TRUE(paired(table[i].command, table[j].command)) << qPrintable(table[i].command + QLatin1Char(' ') + table[j].command);
        }
    }
    // The capture shortcut, by default, takes no key of the table.
    Menus m;
    // The item's shortcut is compared rather than a constant, so a changed default is checked as
    // well.
    m.open();
    for (const ShortcutTable::Binding &binding : table)
        EXPECT_NE(binding.keys, m.action("quickCapture")->shortcut()) << qPrintable(binding.command);
    EXPECT_EQ(ShortcutTable::text(QStringLiteral("moveToTrash")), QStringLiteral("Ctrl+Del"));
    EXPECT_EQ(ShortcutTable::text(QStringLiteral("todaysDailyNote")), QStringLiteral("Ctrl+Shift+D"));
}

TEST(ShortcutTable, EveryBindingFiresItsOneActionFromARealKeyPress)
{
    Menus m;
    // The 15th lies between the two daily notes below, so there is a daily note to go to in both
    // directions.
    m.harness.clock.setNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    // These two need text of their own, so they are written here and left out of the list given to
    // open(), which would replace it with "text". Loading finds them anyway.
    writeVaultFile(m.root, QStringLiteral("Plan.md"), QStringLiteral("See [[Table]] here.\n"));
    writeVaultFile(m.root, QStringLiteral("Table.md"), QStringLiteral("| a | [[Plan]] |\n|---|---|\n| b | c |\n"));
    m.open({QStringLiteral("Board.canvas"), QStringLiteral("Draft.md"), QStringLiteral("Gone.md"), QStringLiteral("Daily/2026-06-01.md"),
            QStringLiteral("Daily/2026-06-30.md")});
    // Built from the loaded notes, so that the links between Plan and Table are known.
    m.store->setIndex(std::make_shared<NoteIndex>(m.store->notes()));
    const auto note = [&m](const char *id) { return m.store->notesByID().value(QString::fromLatin1(id)); };
    // The last deletion can be undone until a rename takes its place.
    m.store->deleteNote(note("Gone.md"));
    // The deletion is finished here before the index is built again without the deleted note.
    m.harness.executor.runAll();
    m.store->setIndex(std::make_shared<NoteIndex>(m.store->notes()));
    EditorMenuState &state = EditorMenuState::shared();
    // The state is shared by the process. It is reset here and once more at the end, so that
    // nothing passes between tests.
    state.reset();
    m.activate();
    // A focused line edit claims editing keys such as Ctrl+C for itself before shortcuts are
    // matched, so the focus goes to the pane.
    m.pane->setFocus();
    // Only the keys are under test: the actions' own work is cut off.
    for (QAction *action : m.commands->actions())
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);

    // All moves are offered at once in the table spots, so that each reordering command becomes
    // enabled there.
    const QList<MarkdownTableEditing::Reorder> moves = MarkdownTableEditing::allReorders();
    // No single state enables all commands, so each spot sets up another one and the bindings
    // fired are gathered over all of them. The order matters: the rename in the second spot takes
    // away the undo of the deletion that the first still has.
    const struct {
        const char *where;
        const char *note;
        // Counted from 0. In Plan.md, 6 is the "T" inside "[[Table". In Table.md, 8 is the "P"
        // inside "[[Plan", and 20 lies in the second row, which begins at 17 and has no link.
        std::optional<int> caret; // in the note's text
        bool inTable;
        bool afterARename = false;
    } spots[] = {
        {"a note with history both ways", "Table.md", std::nullopt, false},
        {"a canvas after a rename", "Board.canvas", std::nullopt, false, true},
        {"the caret on a link", "Plan.md", 6, false},
        {"the caret in a table", "Table.md", 20, true},
        {"the caret on a link in a table", "Table.md", 8, true},
    };
    QSet<QString> fired;
    for (const auto &spot : spots) {
        SCOPED_TRACE(spot.where);
        const QString id = QString::fromLatin1(spot.note);
        if (spot.afterARename) {
            m.store->renameNote(note("Draft.md"), QStringLiteral("Garden"));
            m.harness.executor.runAll();
        }
        // Placed before the note is selected below. The length of 0 makes it a bare caret with
        // nothing selected.
        if (spot.caret)
            m.store->editorPositions()[id] = TextRange{*spot.caret, 0};
        // Visits Plan, Table and Board and then goes back once. That ends on Table with Plan
        // behind it and Board ahead, so both history commands are enabled.
        if (!spot.caret && id == QLatin1String("Table.md")) {
            m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
            m.store->setSelectedNoteID(id);
            m.store->setSelectedNoteID(QStringLiteral("Board.canvas"));
            m.store->goBack();
        }
        m.store->setSelectedNoteID(id);
        // Outside a table there are no moves at all, which is not the same as a table offering
        // none.
        state.setTableMoves(spot.inTable ? std::optional(EditorMenuState::Moves(moves.begin(), moves.end())) : std::nullopt);
        // The pairs sharing keys are never enabled together, and the two Export sets never in the menu together.
        for (const auto &[first, second] : ShortcutTable::exclusivePairs()) {
            // If both were enabled, their common keys would be ambiguous and Qt would run neither.
            EXPECT_FALSE(m.action(qPrintable(first))->isEnabled() && m.action(qPrintable(second))->isEnabled())
                << qPrintable(first + QLatin1Char(' ') + second);
            EXPECT_FALSE(m.exportItems().contains(m.action(qPrintable(first))->text())
                         && m.exportItems().contains(m.action(qPrintable(second))->text()));
        }
        for (QAction *action : m.commands->actions()) {
            // A command disabled here gets its turn in another spot; the check after the loops
            // finds any that never did.
            if (!action->isEnabled())
                continue;
            // Alternates are in this list too, so each key sequence of an action is pressed, not
            // just its main one.
            for (const QKeySequence &keys : action->shortcuts()) {
                // Exactly one enabled action may hold these keys, or Qt fires none.
                QStringList holders;
                for (QAction *other : m.commands->actions()) {
                    if (other->isEnabled() && other->shortcuts().contains(keys))
                        holders.append(other->objectName());
                }
                EXPECT_EQ(holders, QStringList{action->objectName()}) << qPrintable(keys.toString());
                // Connected after the actions were cut off from their work, so it still counts
                // triggers.
                QSignalSpy triggered(action, &QAction::triggered);
                // Sent to the widget with the focus, as a real key press would be, so the shortcut
                // is found through Qt's own matching.
                QTest::keySequence(QApplication::focusWidget(), keys);
                EXPECT_EQ(triggered.size(), 1) << qPrintable(action->objectName() + QLatin1Char(' ') + keys.toString());
                if (triggered.size() == 1)
                    fired.insert(action->objectName());
            }
        }
    }
    // Leaves the shared state clean for the tests that follow.
    state.reset();
    for (const ShortcutTable::Binding &binding : ShortcutTable::bindings())
        EXPECT_TRUE(fired.contains(binding.command)) << "never fired: " << qPrintable(binding.command);
    // The capture item takes its keys from the preferences, so it is asked for by name.
    EXPECT_TRUE(fired.contains(QStringLiteral("quickCapture")));
}

TEST(ShortcutTable, EveryItemTakesItsKeysFromTheTable)
{
    Menus m;
    // Collected for the check in the other direction: a binding whose command has no action would
    // otherwise go unnoticed.
    QSet<QString> named;
    for (QAction *action : m.commands->actions()) {
        named.insert(action->objectName());
        // The capture item shows the user's own capture shortcut instead.
        if (action->objectName() != QLatin1String("quickCapture")) {
            // Compares the whole list, so a missing or extra alternate fails as well as a wrong
            // main shortcut.
            EXPECT_EQ(action->shortcuts(), ShortcutTable::allKeys(action->objectName())) << qPrintable(action->objectName());
        }
    }
    for (const QList<ShortcutTable::Binding> *table : {&ShortcutTable::bindings(), &ShortcutTable::alternates()}) {
        for (const ShortcutTable::Binding &binding : *table)
            EXPECT_TRUE(named.contains(binding.command)) << "no item: " << qPrintable(binding.command);
    }
}

TEST(FileMenu, NewNoteNeverReplacesAFile)
{
    Menus m;
    m.open({QStringLiteral("Projects/Plan.md")});
    // The file is there as soon as the action returns, but the note is selected only after the
    // executor has run.
    m.action("newNote")->trigger();
    EXPECT_TRUE(QFileInfo::exists(m.root + QStringLiteral("/Untitled.md")));
    m.harness.executor.runAll();
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("Untitled.md"));
    QFile untitled(m.root + QStringLiteral("/Untitled.md"));
    // Gives the file content of its own, so that replacing it with a new note would show.
    ASSERT_TRUE(untitled.open(QIODevice::WriteOnly));
    untitled.write("mine");
    untitled.close();
    m.action("newNote")->trigger();
    // The second attempt wants the same name. It ends in a message, without picking another name
    // or touching the file.
    EXPECT_EQ(m.store->errorMessage(), QStringLiteral("A note called \"Untitled\" already exists here."));
    ASSERT_TRUE(untitled.open(QIODevice::ReadOnly));
    EXPECT_EQ(untitled.readAll(), QByteArray("mine"));
    untitled.close();

    // A link by that name is refused too, and what it points at stays untouched.
    QFile::remove(untitled.fileName());
    // Lies outside the vault and exists, so writing through the link would change it.
    const QString target = m.harness.folder.filePath(QStringLiteral("outside.txt"));
    writeVaultFile(m.harness.folder.path(), QStringLiteral("outside.txt"), QStringLiteral("keep"));
    ASSERT_TRUE(QFile::link(target, untitled.fileName()));
    // Clears the message of the earlier refusal, so that the one checked below can only come from
    // this attempt.
    m.store->setErrorMessage(std::nullopt);
    m.action("newNote")->trigger();
    EXPECT_TRUE(m.store->errorMessage().has_value());
    QFile outside(target);
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), QByteArray("keep"));
}

TEST(FileMenu, ExportItemsFollowTheSelectedKindOfNote)
{
    Menus m;
    // The last name has its extension in capitals and must be treated as a canvas just like
    // "Board.canvas".
    m.open({QStringLiteral("Plan.md"), QStringLiteral("Board.canvas"), QStringLiteral("LOUD.CANVAS")});
    // A vault is open but no note is selected, so there is nothing to export.
    EXPECT_FALSE(m.commands->menu(QStringLiteral("File"))->findChild<QMenu *>()->menuAction()->isEnabled());
    m.store->setSelectedNoteID(QStringLiteral("Board.canvas"));
    EXPECT_EQ(m.exportItems(), (QStringList{QStringLiteral("Canvas as PDF..."), QStringLiteral("Canvas as Image...")}));
    EXPECT_FALSE(m.enabled("print"));
    // The command for notes is disabled as well as left out of the menu, because a hidden but
    // enabled action could still compete for the keys it shares with the canvas export.
    EXPECT_FALSE(m.enabled("exportAsPDF"));
    m.store->setSelectedNoteID(QStringLiteral("LOUD.CANVAS"));
    EXPECT_EQ(m.exportItems().size(), 2);
    EXPECT_FALSE(m.enabled("print"));
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    EXPECT_EQ(m.exportItems(), (QStringList{QStringLiteral("As PDF..."), QStringLiteral("As HTML..."), QStringLiteral("As Markdown...")}));
    EXPECT_TRUE(m.enabled("print"));
    EXPECT_FALSE(m.enabled("canvasAsPDF"));
}

TEST(FileMenu, CtrlShiftEExportsTheNoteOrTheCanvasAsPdf)
{
    Menus m;
    m.open({QStringLiteral("Plan.md"), QStringLiteral("Board.canvas")});
    // Set before the keys are pressed, because the export asks for its file while it runs.
    m.exporting.chosen = m.harness.folder.filePath(QStringLiteral("Plan.pdf"));
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    m.activate();
    // A note is exported from the store, so this works with the focus outside the editor.
    m.sidebar->setFocus();
    QTest::keySequence(m.sidebar, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // The export waits in the scheduler; the file can be read only after this.
    m.harness.scheduler.runDue();
    QFile pdf(m.exporting.chosen);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), QByteArray("%PDF-1.4"));

    m.store->setSelectedNoteID(QStringLiteral("Board.canvas"));
    // A canvas export is sent as a command to the focused widget, so here the editor must have the
    // focus.
    m.editor->setFocus();
    QTest::keySequence(m.editor, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    // One entry only: the note's export before it did not pass through the editor.
    ASSERT_EQ(m.editor->received.size(), 1);
    EXPECT_EQ(m.editor->received[0].first, QStringLiteral("exportCanvasAsPDF:"));
}

TEST(FileMenu, DailyNotesOverlaysAndGoToDate)
{
    Menus m;
    // Today is the 15th, which has no daily note of its own among the files below.
    m.harness.clock.setNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    m.open({QStringLiteral("Plan.md"), QStringLiteral("Daily/2026-06-01.md"), QStringLiteral("Daily/2026-06-10.md"),
            QStringLiteral("Daily/2026-06-20.md"), QStringLiteral("Daily/2026-06-30.md")});
    m.store->setSelectedNoteID(QStringLiteral("Daily/2026-06-01.md"));
    // The 1st is the earliest daily note, so there is a next one but no previous one.
    EXPECT_FALSE(m.enabled("previousDailyNote"));
    EXPECT_TRUE(m.enabled("nextDailyNote"));
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    // The selected note has no date, so the step counts from today: back from the 15th is the
    // 10th, forward is the 20th.
    m.action("previousDailyNote")->trigger();
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("Daily/2026-06-10.md"));
    // Selects the undated note again, so that the next step also starts from today and not from
    // the 10th.
    m.store->setSelectedNoteID(QStringLiteral("Plan.md"));
    m.action("nextDailyNote")->trigger();
    EXPECT_EQ(m.store->selectedNoteID(), QStringLiteral("Daily/2026-06-20.md"));
    EXPECT_TRUE(m.store->openTabs().contains(QStringLiteral("Daily/2026-06-20.md")));

    // The command toggles its overlay: the first trigger shows the switcher and the second closes
    // it.
    m.action("openNote")->trigger();
    EXPECT_EQ(m.store->overlay(), VaultStore::Overlay::switcher);
    m.action("openNote")->trigger();
    EXPECT_EQ(m.store->overlay(), VaultStore::Overlay::none);
    // With another overlay showing, the same command replaces it instead of closing it.
    m.action("commandPalette")->trigger();
    m.action("openNote")->trigger();
    EXPECT_EQ(m.store->overlay(), VaultStore::Overlay::switcher);

    // The signal belongs to a shared object and is not kept, so the spy must be listening before
    // the trigger.
    QSignalSpy goToDate(&AppSignals::instance(), &AppSignals::tovelGoToDate);
    m.action("goToDate")->trigger();
    EXPECT_EQ(goToDate.size(), 1);
}

TEST(FileMenu, ImportsAskForAFolderAndImportIntoTheOpenVault)
{
    Menus m;
    const QString source = m.harness.folder.filePath(QStringLiteral("Exported"));
    writeVaultFile(source, QStringLiteral("Idea.md"), QStringLiteral("# Idea\n"));
    // Without a vault the Notion item asks, and the import does nothing.
    m.panels.chosen = source;
    m.action("importNotion")->trigger();
    ASSERT_EQ(m.panels.shown.size(), 1);
    EXPECT_EQ(m.panels.shown[0].prompt, QStringLiteral("Import"));
    EXPECT_EQ(m.panels.shown[0].message, QStringLiteral("Choose the folder you unzipped from your Notion export."));
    // Importing without a vault is silent: no message is left behind.
    EXPECT_EQ(m.store->errorMessage(), std::nullopt);

    m.open({QStringLiteral("Plan.md")});
    // From here the panel is cancelled: it is still shown and recorded, but nothing may be copied.
    m.panels.chosen.reset();
    m.action("importMarkdown")->trigger();
    ASSERT_EQ(m.panels.shown.size(), 2);
    EXPECT_EQ(m.panels.shown[1].prompt, QString());
    EXPECT_EQ(m.panels.shown[1].message, QStringLiteral("Choose the folder of markdown files you exported."));
    EXPECT_FALSE(QFileInfo::exists(m.root + QStringLiteral("/Exported")));

    m.panels.chosen = source;
    m.action("importMarkdown")->trigger();
    // The notes go into a folder named after the source, so Idea.md from "Exported" becomes
    // "Exported/Idea.md".
    EXPECT_TRUE(QFileInfo::exists(m.root + QStringLiteral("/Exported/Idea.md")));
    // The store knows the imported note straight away, without the executor being run.
    EXPECT_TRUE(m.store->notesByID().contains(QStringLiteral("Exported/Idea.md")));
}
