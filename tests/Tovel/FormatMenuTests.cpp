#include "TovelEditorKit/EditorMenuState.h"
#include "TovelCore/Index/NoteIndex.h"

#include "MenuFixture.h"

#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The menu bar over a vault with one note, the editor state starting from nothing reported.
struct FormatFixture : MenuFixture {
    // One instance is shared by the whole process, so whatever a test reports would still be there
    // for the next one. The fixture resets it both before opening the vault and on the way out.
    EditorMenuState &state = EditorMenuState::shared();

    FormatFixture()
    {
        state.reset();
        open({QStringLiteral("Plan.md")});
    }
    ~FormatFixture() { state.reset(); }

    // Compares the visible title and looks at the top level of the menu alone. An unknown title
    // gives nullptr, which the tests dereference unchecked, so a renamed submenu crashes the test
    // rather than failing an expectation.
    QMenu *submenu(const char *title) const
    {
        for (QAction *action : commands->menu(QStringLiteral("Format"))->actions()) {
            if (action->menu() && action->text() == QLatin1String(title))
                return action->menu();
        }
        return nullptr;
    }
    // Every row of the menu and its submenus that sends a command.
    QList<QAction *> rows() const
    {
        QList<QAction *> all;
        QList<QMenu *> menus{commands->menu(QStringLiteral("Format"))};
        // Works through a queue of menus: an action that opens a submenu adds that menu to the
        // queue and is not itself counted. The rows of a submenu therefore come after the ones of
        // the menu that holds it.
        while (!menus.isEmpty()) {
            for (QAction *action : menus.takeFirst()->actions()) {
                if (action->menu())
                    menus.append(action->menu());
                else if (!action->isSeparator())
                    all.append(action);
            }
        }
        return all;
    }
};

const char *const blockRows[] = {"paragraph", "heading1", "heading2", "heading3", "heading4", "heading5",
                                 "heading6",  "bulletList", "numberedList", "task", "quote", "codeBlock"};

} // namespace

TEST(FormatMenu, EverythingNeedsAnEditableNoteAndHardWrapTheMarkdownShown)
{
    FormatFixture f;
    const QString syntax = QStringLiteral("TovelShowMarkdownSyntax");
    // The caret in a table: the table rows would be enabled on their own.
    const QList<MarkdownTableEditing::Reorder> moves = MarkdownTableEditing::allReorders();
    f.state.setTableMoves(EditorMenuState::Moves(moves.begin(), moves.end()));
    // The expected columns part ways in one case, index 4: in write mode with the syntax hidden
    // the rows are enabled but hardWrap is not. Source mode shows the Markdown whatever the
    // preference says, so cases 2 and 3 expect the same.
    const struct {
        bool selected;
        EditorViewMode mode;
        bool showSyntax;
        bool rows;
        bool hardWrap;
    } cases[] = {
        {false, EditorViewMode::source, true, false, false},
        {true, EditorViewMode::read, true, false, false},
        {true, EditorViewMode::source, false, true, true},
        {true, EditorViewMode::source, true, true, true},
        {true, EditorViewMode::write, false, true, false},
        {true, EditorViewMode::write, true, true, true},
    };
    // Guards the loop below, which would pass without checking anything if rows() came back empty.
    // Adding or removing a command row means changing this number.
    ASSERT_EQ(f.rows().size(), 36);
    for (const auto &c : cases) {
        const std::string label = std::to_string(&c - cases);
        f.store->setSelectedNoteID(c.selected ? std::optional<QString>(QStringLiteral("Plan.md")) : std::nullopt);
        f.store->setEditorMode(c.mode);
        f.prefs().setValue(syntax, c.showSyntax);
        for (QAction *row : f.rows()) {
            // hardWrap has its own column in the table, and insertRowBelow is checked in the table
            // test, where the caret's place decides it.
            if (row != f.action("hardWrap") && row != f.action("insertRowBelow"))
                EXPECT_EQ(row->isEnabled(), c.rows) << label << ' ' << qPrintable(row->objectName());
        }
        // rows() walks through submenus without returning the actions that open them, so these two
        // are checked by themselves.
        EXPECT_EQ(f.submenu("More Headings")->menuAction()->isEnabled(), c.rows) << label;
        EXPECT_EQ(f.submenu("Table")->menuAction()->isEnabled(), c.rows) << label;
        EXPECT_EQ(f.enabled("hardWrap"), c.hardWrap) << label;
    }
    // The last case leaves hardWrap enabled, so the trigger does go out. The fixture was not
    // activated in this test, which is why the editor has nothing to show for it.
    f.action("hardWrap")->trigger();
    EXPECT_TRUE(f.editor->received.isEmpty()); // not focused: nobody answers
}

TEST(FormatMenu, CheckMarksShowWhatTheEditorReports)
{
    FormatFixture f;
    f.select(QStringLiteral("Plan.md"));
    f.activate();
    f.state.setBlockFormat(BlockFormat::heading2);
    for (const char *name : blockRows)
        EXPECT_EQ(f.action(name)->isChecked(), QLatin1String(name) == QLatin1String("heading2")) << name;

    // Choosing the marked row again still sends its format, and the mark stays as reported.
    f.action("heading2")->trigger();
    // Triggering a checkable QAction normally flips its mark. The mark must come from the reported
    // state instead, so heading2 has to be checked still after being chosen a second time.
    EXPECT_EQ(f.editor->received, QStringList{QStringLiteral("tovelApplyBlockFormat:")});
    EXPECT_EQ(f.editor->payloads, QVariantList{QStringLiteral("heading2")});
    EXPECT_TRUE(f.action("heading2")->isChecked());

    // Partly bold is not bold.
    const QString text = QStringLiteral("**bold** plain");
    // The range is a start and a length. {0, 14} takes in the bold word and the plain one, so bold
    // stays unmarked; {3, 2} covers "ol", wholly inside the bold word, and marks it.
    f.state.setInlineFormatting(InlineFormattingSelection::read(text, TextRange{0, text.size()}));
    EXPECT_FALSE(f.action("bold")->isChecked());
    f.state.setInlineFormatting(InlineFormattingSelection::read(text, TextRange{3, 2}));
    EXPECT_TRUE(f.action("bold")->isChecked());
    EXPECT_FALSE(f.action("italic")->isChecked());
    f.action("bold")->trigger();
    EXPECT_EQ(f.editor->payloads.last(), QVariant(QStringLiteral("bold")));
    EXPECT_TRUE(f.action("bold")->isChecked());

    EXPECT_FALSE(f.action("clearFormatting")->isCheckable());
    EXPECT_TRUE(f.action("clearFormatting")->icon().isNull());
    EXPECT_FALSE(f.action("bold")->icon().isNull());
    EXPECT_EQ(f.title("paragraph"), QStringLiteral("Body"));
    EXPECT_EQ(f.title("inlineCode"), QStringLiteral("Inline Code"));
}

TEST(FormatMenu, TableRowsFollowTheCaretAndGiveWayToALink)
{
    FormatFixture f;
    // The note is written after the fixture opened its vault, so the vault is opened again, and
    // the index is then made from the notes of that second opening.
    writeVaultFile(f.root, QStringLiteral("Table.md"), QStringLiteral("| a | [[Plan]] |\n|---|---|\n| b | c |\n"));
    f.open();
    f.store->setIndex(std::make_shared<NoteIndex>(f.store->notes()));
    f.select(QStringLiteral("Table.md"));
    QMenu *table = f.submenu("Table");
    for (QAction *row : table->actions())
        EXPECT_FALSE(row->isEnabled() && !row->isSeparator()) << qPrintable(row->text());

    // The state follows the focus: the stand-in editor gets it first, then reports its table.
    f.activate();
    // The first row of a table: no row above to move past.
    using R = MarkdownTableEditing::Reorder;
    // Reporting a set of moves is what says that the caret is in a table, and it enables the rows
    // for formatting, inserting and aligning. The four move rows are enabled one by one, according
    // to whether the set names them.
    f.state.setTableMoves(EditorMenuState::Moves{R::moveRowDown, R::moveColumnRight});
    EXPECT_TRUE(f.enabled("formatTable"));
    EXPECT_TRUE(f.enabled("insertRowAbove"));
    EXPECT_TRUE(f.enabled("insertRowBelow"));
    EXPECT_FALSE(f.enabled("moveRowUp"));
    EXPECT_TRUE(f.enabled("moveRowDown"));
    EXPECT_FALSE(f.enabled("moveColumnLeft"));
    EXPECT_TRUE(f.enabled("alignColumnCentre"));

    f.editor->received.clear();
    f.action("moveRowDown")->trigger();
    EXPECT_EQ(f.editor->received, QStringList{QStringLiteral("tovelTableCommand:")});
    EXPECT_EQ(f.editor->payloads.last(), QVariant(QStringLiteral("moveRowDown")));

    // Ctrl+Return on a link in a cell opens the link rather than adding a row; the caret got
    // there without the store announcing it.
    f.store->editorPositions()[QStringLiteral("Table.md")] = TextRange{8, 0};
    f.editor->received.clear();
    // Offset 8 is the P of [[Plan]], as the first line starts with "| a | [[". The key must lead
    // to the linked note and leave the editor without any command.
    f.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.store->selectedNoteID(), QStringLiteral("Plan.md"));
    EXPECT_TRUE(f.editor->received.isEmpty());
    f.select(QStringLiteral("Table.md"));
    EXPECT_FALSE(f.enabled("insertRowBelow"));
    // The first line takes offsets 0 to 16 with its newline, so 20 falls among the dashes of the
    // second, away from the link. The row was disabled a moment ago and this write is not
    // announced either, so the shortcut has to look at the position when the key is pressed.
    f.store->editorPositions()[QStringLiteral("Table.md")] = TextRange{20, 0};
    f.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(f.store->selectedNoteID(), QStringLiteral("Table.md"));
    EXPECT_EQ(f.editor->payloads.last(), QVariant(QStringLiteral("rowBelow")));
}

TEST(FormatMenu, ShortcutsSendTheirFormats)
{
    FormatFixture f;
    f.select(QStringLiteral("Plan.md"));
    f.activate();
    const struct {
        QKeyCombination keys;
        QString text;
        const char *command;
        const char *payload;
    } cases[] = {
        {Qt::CTRL | Qt::Key_L, QStringLiteral("l"), "tovelApplyBlockFormat:", "task"},
        {Qt::META | Qt::CTRL | Qt::Key_U, QStringLiteral("u"), "tovelApplyBlockFormat:", "bulletList"},
        {Qt::CTRL | Qt::Key_U, QStringLiteral("u"), "tovelApplyInlineItem:", "underline"},
        {Qt::META | Qt::CTRL | Qt::Key_2, QStringLiteral("2"), "tovelApplyBlockFormat:", "heading2"},
        {Qt::META | Qt::CTRL | Qt::Key_Apostrophe, QStringLiteral("'"), "tovelApplyBlockFormat:", "quote"},
        {Qt::META | Qt::CTRL | Qt::Key_C, QStringLiteral("c"), "tovelApplyBlockFormat:", "codeBlock"},
        {Qt::CTRL | Qt::Key_B, QStringLiteral("b"), "tovelApplyInlineItem:", "bold"},
    };
    for (const auto &c : cases) {
        f.editor->received.clear();
        f.editor->payloads.clear();
        f.press(c.keys.key(), c.keys.keyboardModifiers(), c.text);
        // Stops the test on a mismatch, since the next line reads payloads[0] and an empty list
        // has no such element. Both lists are cleared before each key for the same reason: an old
        // entry must not stand in for a missing one.
        ASSERT_EQ(f.editor->received, QStringList{QString::fromLatin1(c.command)}) << c.payload;
        EXPECT_EQ(f.editor->payloads[0], QVariant(QString::fromLatin1(c.payload)));
    }
    // Ctrl+Meta+L is not Task.
    f.editor->received.clear();
    f.press(Qt::Key_L, Qt::ControlModifier | Qt::MetaModifier, QStringLiteral("l"));
    EXPECT_TRUE(f.editor->received.isEmpty());

    // Shift+Return goes to the editor as a line break; a field that is no editor keeps its Return.
    f.press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(f.editor->received, QStringList{QStringLiteral("insertLineBreak:")});
    auto *field = new QLineEdit;
    auto *central = new QWidget;
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(field);
    layout->addWidget(f.editor);
    // setCentralWidget deletes the widget it replaces. The editor already belongs to the new
    // layout by now, so it outlives the swap.
    f.window.setCentralWidget(central);
    field->setFocus();
    QSignalSpy returned(field, &QLineEdit::returnPressed);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(returned.size(), 1);
    // The single entry is the line break from before; the Return typed in the field has added
    // nothing.
    EXPECT_EQ(f.editor->received.size(), 1);
}
