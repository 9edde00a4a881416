#include "TovelEditorKit/EditorMenuState.h"

#include "TovelText/TextView.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// An active window with an editor and a search field, the editor focused.
struct FocusedWindow {
    QWidget window;
    TextView *editor = new TextView;
    QLineEdit *search = new QLineEdit;
    EditorMenuState &state = EditorMenuState::shared();

    FocusedWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(search);
        layout->addWidget(editor);
        window.resize(400, 300);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        editor->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~FocusedWindow() { window.hide(); }

    void place(const QString &text, TextRange selection)
    {
        editor->setString(text);
        editor->setSelectedRange(selection);
    }
};

} // namespace

TEST(EditorMenuState, FollowsTheCaretInATable)
{
    FocusedWindow f;
    using C = MarkdownTableCommand;
    f.place(QStringLiteral("| a | b |\n|---|---|\n| c | d |\n"), {2, 0});
    ASSERT_TRUE(f.state.isInATable());
    for (C command : {C::rowAbove, C::rowBelow, C::deleteRow, C::columnLeft, C::columnRight, C::deleteColumn,
                      C::alignLeft, C::alignCentre, C::alignRight, C::alignNone, C::moveColumnRight})
        EXPECT_TRUE(f.state.isEnabled(command)) << qPrintable(MarkdownTableCommands::rawValue(command));
    for (C command : {C::moveRowUp, C::moveRowDown, C::moveColumnLeft})
        EXPECT_FALSE(f.state.isEnabled(command)) << qPrintable(MarkdownTableCommands::rawValue(command));

    // Typing a line after the table takes the caret out of it.
    f.editor->setSelectedRange({f.editor->string().size(), 0});
    f.editor->insertText(QStringLiteral("\nplain"));
    EXPECT_FALSE(f.state.isInATable());
    EXPECT_FALSE(f.state.isEnabled(C::rowAbove));
    EXPECT_EQ(f.state.block(), std::optional<BlockFormat>(BlockFormat::paragraph));
    EXPECT_TRUE(f.state.isOn(BlockFormat::paragraph));
}

TEST(EditorMenuState, BlockAndInlineFormatsOfTheSelection)
{
    FocusedWindow f;
    f.place(QStringLiteral("## Title\n\n**bold** plain"), {3, 0});
    EXPECT_TRUE(f.state.isOn(BlockFormat::heading2));
    EXPECT_FALSE(f.state.isOn(BlockFormat::paragraph));

    f.editor->setSelectedRange({10, 14}); // partly bold
    EXPECT_EQ(f.state.block(), std::optional<BlockFormat>(BlockFormat::paragraph));
    EXPECT_FALSE(f.state.isOn(InlineFormattingKind::bold));
    f.editor->setSelectedRange({12, 3});
    EXPECT_TRUE(f.state.isOn(InlineFormattingKind::bold));
    EXPECT_FALSE(f.state.isOn(InlineFormattingKind::italic));

    // A caret move that changes nothing the menus show tells nobody.
    QSignalSpy changed(&f.state, &EditorMenuState::changed);
    f.editor->setSelectedRange({20, 0});
    const qsizetype afterLeavingBold = changed.count();
    f.editor->setSelectedRange({21, 0});
    EXPECT_EQ(changed.count(), afterLeavingBold);
}

TEST(EditorMenuState, FollowsTheFocusAndForgetsWithoutAnActiveWindow)
{
    FocusedWindow f;
    f.place(QStringLiteral("| a | b |\n|---|---|\n"), {2, 0});
    ASSERT_TRUE(f.state.isInATable());

    f.search->setText(QStringLiteral("# find"));
    f.search->setFocus();
    EXPECT_EQ(EditorMenuState::focusedEditor(qApp), f.search);
    EXPECT_FALSE(f.state.isInATable());
    EXPECT_TRUE(f.state.isOn(BlockFormat::heading1));
    f.search->setText(QStringLiteral("plain"));
    EXPECT_TRUE(f.state.isOn(BlockFormat::paragraph));

    // A read-only field is no editor.
    f.search->setReadOnly(true);
    f.editor->setFocus();
    f.search->setFocus();
    EXPECT_EQ(EditorMenuState::focusedEditor(qApp), nullptr);
    EXPECT_EQ(f.state.block(), std::nullopt);

    f.editor->setFocus();
    EXPECT_TRUE(f.state.isInATable());
    QApplication::setActiveWindow(nullptr);
    EXPECT_EQ(EditorMenuState::focusedEditor(qApp), nullptr);
    EXPECT_FALSE(f.state.isInATable());
    EXPECT_EQ(f.state.block(), std::nullopt);
    EXPECT_EQ(f.state.inlineFormatting(), InlineFormattingSelection::empty());
    EXPECT_EQ(EditorMenuState::focusedEditor(nullptr), nullptr);
}

// Reading the state parses the whole note, so typing is read once it pauses; whoever asks before
// then, and any shortcut whose action the state enables, still sees the text as it is.
TEST(EditorMenuState, TypingIsReadAfterAPauseYetNeverSeenBehind)
{
    FocusedWindow f;
    f.place(QStringLiteral("| a | b |\n|---|---|\n\nplain"), {f.editor->string().size() - 2, 0});
    ASSERT_FALSE(f.state.isInATable());

    // A shortcut that only works in a table, as the Format menu enables its table rows.
    QAction inTable(QStringLiteral("Row Below"));
    inTable.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    inTable.setShortcutContext(Qt::ApplicationShortcut);
    f.window.addAction(&inTable);
    const auto follow = [&] { inTable.setEnabled(f.state.isInATable()); };
    QObject::connect(&f.state, &EditorMenuState::changed, &inTable, follow);
    follow();
    QSignalSpy triggered(&inTable, &QAction::triggered);

    QSignalSpy changed(&f.state, &EditorMenuState::changed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("# Head"));
    EXPECT_EQ(changed.count(), 0) << "typing was read at every key";
    EXPECT_TRUE(changed.wait(EditorMenuState::pauseMs * 10));
    EXPECT_TRUE(f.state.isOn(BlockFormat::heading1));

    // Into the table and straight to its shortcut, before any pause.
    f.editor->setSelectedRange({2, 0});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    // And straight out of it, asked at once.
    f.editor->setSelectedRange({f.editor->string().size(), 0});
    EXPECT_FALSE(f.state.isInATable());
}
