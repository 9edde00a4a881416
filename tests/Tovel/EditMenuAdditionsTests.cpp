#include "Tovel/Menus/EditMenuAdditions.h"

#include "MenuFixture.h"

#include <QClipboard>
#include <QMenu>
#include <QFileInfo>
#include <QMimeData>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Looks the note up afresh at each call, since a rename or deletion changes the store's notes. An
// unknown id gives a default-constructed note and not an error.
TovelNote noteOf(MenuFixture &m, const QString &id)
{
    return m.store->notesByID().value(id);
}

} // namespace

TEST(EditMenuAdditions, UndoItemsNameTheLastRenameAndDeletion)
{
    MenuFixture m;
    m.open({QStringLiteral("Draft.md"), QStringLiteral("Old ideas.md"), QStringLiteral("Later.md")});
    // Right after Undo and Redo.
    const QList<QAction *> edit = m.commands->menu(QStringLiteral("Edit"))->actions();
    // Guards the fixed positions below, which would otherwise read past the end of a shorter menu.
    ASSERT_GE(edit.size(), 4);
    EXPECT_EQ(edit[2], m.action("undoRename"));
    EXPECT_EQ(edit[3], m.action("undoDelete"));

    EXPECT_EQ(m.title("undoRename"), QStringLiteral("Undo Rename"));
    EXPECT_FALSE(m.enabled("undoRename"));
    EXPECT_EQ(m.title("undoDelete"), QStringLiteral("Undo Delete"));
    EXPECT_FALSE(m.enabled("undoDelete"));

    m.store->renameNote(noteOf(m, QStringLiteral("Draft.md")), QStringLiteral("Garden plan"));
    // The rename leaves work queued on the executor; it is run before the title and the files are
    // checked.
    m.harness.executor.runAll();
    EXPECT_EQ(m.title("undoRename"), QStringLiteral("Undo Rename to \"Garden plan\""));
    EXPECT_TRUE(m.enabled("undoRename"));
    EXPECT_EQ(m.action("undoRename")->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_Z));
    m.action("undoRename")->trigger();
    m.harness.executor.runAll();
    EXPECT_TRUE(QFileInfo::exists(m.root + QStringLiteral("/Draft.md")));
    EXPECT_EQ(m.title("undoRename"), QStringLiteral("Undo Rename"));
    // Undoing a rename uses it up: the step back does not count as a new rename that could be
    // undone in turn.
    EXPECT_FALSE(m.enabled("undoRename"));

    m.store->deleteNote(noteOf(m, QStringLiteral("Old ideas.md")));
    // The title follows the deletion at once, before the queued work is run.
    EXPECT_EQ(m.title("undoDelete"), QStringLiteral("Undo Delete of \"Old ideas\""));
    EXPECT_TRUE(m.enabled("undoDelete"));
    // Only the last deletion can be undone from the menu.
    m.store->deleteNote(noteOf(m, QStringLiteral("Later.md")));
    EXPECT_EQ(m.title("undoDelete"), QStringLiteral("Undo Delete of \"Later\""));
    m.action("undoDelete")->trigger();
    m.harness.executor.runAll();
    EXPECT_TRUE(QFileInfo::exists(m.root + QStringLiteral("/Later.md")));
    // The first deletion stays done, and the item is disabled afterwards although that note is
    // still gone: the menu remembers a single deletion and keeps no stack.
    EXPECT_FALSE(QFileInfo::exists(m.root + QStringLiteral("/Old ideas.md")));
    EXPECT_FALSE(m.enabled("undoDelete"));
}

TEST(EditMenuAdditions, CopyAsMarkdownCopiesTheEditorsSelectionOrElseTheNotesBody)
{
    MenuFixture m;
    // The front matter between the dashes is there to be left out: the copied body must start at
    // "# Plan".
    writeVaultFile(m.root, QStringLiteral("Plan.md"), QStringLiteral("---\ntags: [a]\n---\n# Plan\n\nSow *beans*.\n"));
    m.open();
    m.select(QStringLiteral("Plan.md"));
    // The sidebar stand-in answers no commands.
    auto *sidebar = new QLineEdit;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(sidebar);
    layout->addWidget(m.editor);
    // Puts both widgets into the same window, so the focus can move off the editor while the
    // shortcut still reaches the menu.
    m.window.setCentralWidget(central);
    m.activate();

    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::keyClick(m.editor, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(m.editor->received, QStringList{QStringLiteral("tovelCopyAsMarkdown:")});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

    sidebar->setFocus();
    QTest::keyClick(sidebar, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("# Plan\n\nSow *beans*.\n"));
    // Plain text is the sole format offered, so the receiving program gets the Markdown source and
    // no styled version of it.
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});

    // Without a selected note nothing is copied.
    m.store->setSelectedNoteID(std::nullopt);
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    m.action("copyAsMarkdown")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST(EditMenuAdditions, MarkdownPasteAndFindItemsReachTheFocusedEditor)
{
    MenuFixture m;
    m.activate();
    // The five find items send the same command and differ just in the number that goes with it,
    // so the payload has to be compared as well as the command.
    const struct {
        const char *name;
        QKeyCombination keys;
        QString command;
        QVariant payload;
    } cases[] = {
        {"pasteAsMarkdown", Qt::CTRL | Qt::SHIFT | Qt::Key_V, QStringLiteral("tovelPasteAsMarkdown:"), {}},
        {"findInNote", Qt::CTRL | Qt::Key_F, CommandRouter::textFinderCommand, 1},
        {"findAndReplace", Qt::CTRL | Qt::ALT | Qt::Key_F, CommandRouter::textFinderCommand, 12},
        {"findNext", Qt::CTRL | Qt::Key_G, CommandRouter::textFinderCommand, 2},
        {"findPrevious", Qt::CTRL | Qt::SHIFT | Qt::Key_G, CommandRouter::textFinderCommand, 3},
        {"useSelectionForFind", Qt::CTRL | Qt::Key_E, CommandRouter::textFinderCommand, 7},
    };
    for (const auto &c : cases) {
        // Both records are emptied for each item; otherwise payloads[0] would still belong to the
        // first one.
        m.editor->received.clear();
        m.editor->payloads.clear();
        QTest::keyClick(m.editor, c.keys.key(), c.keys.keyboardModifiers());
        ASSERT_EQ(m.editor->received, QStringList{c.command}) << c.name;
        EXPECT_EQ(m.editor->payloads[0], c.payload) << c.name;
        EXPECT_TRUE(m.enabled(c.name)) << c.name;
    }
    m.editor->received.clear();
    // Triggered through its action, so no shortcut is checked for this item.
    m.action("pasteAsTable")->trigger();
    EXPECT_EQ(m.editor->received, QStringList{QStringLiteral("tovelPasteAsTable:")});

    // With no editor to answer, a find does nothing.
    m.editor->clearFocus();
    m.editor->received.clear();
    m.action("findNext")->trigger();
    EXPECT_TRUE(m.editor->received.isEmpty());
}
