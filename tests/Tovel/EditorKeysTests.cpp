/*
 * Presses keys and calls editing commands on a real text view and compares the text and caret that
 * result. Texts are written with "^" at the caret: place() takes it out and sets the caret there,
 * and withCaret() puts it back for the comparison. The same key can act differently in live
 * preview and in plain source, so the mode is part of the setup. Handlers hung on the view for Vim
 * keys and the autocomplete popup are asked before the editor acts on Return, and what they
 * decline goes on to it.
 */
#include "EditorHostFixture.h"

#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/EditorPasteboard.h"
#include "TovelText/Pasteboard.h"

#include <QUndoStack>

namespace {

struct KeyCase {
    const char *name;
    QString before;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString after;
};

} // namespace

class EditorKeysTest : public EditorHostTest {
protected:
    // Each case starts from a new view, so no text or undo step carries over; the trace names the
    // case that failed, and the rest still run.
    void run(const QList<KeyCase> &cases, bool source)
    {
        for (const KeyCase &c : cases) {
            SCOPED_TRACE(c.name);
            place(c.before, source);
            QTest::keyClick(view.get(), c.key, c.modifiers);
            EXPECT_EQ(withCaret(*view), c.after);
        }
    }
};

TEST_F(EditorKeysTest, ReturnAndLineBreaksInLivePreview)
{
    // In live preview Return splits prose into paragraphs with two breaks, while Shift+Return
    // stays in the paragraph by writing a backslash and one break.
    run({
            {"Return continues a list", "- a^", Qt::Key_Return, Qt::NoModifier, "- a\n- ^"},
            {"Return on an empty item ends the list", "- a\n- ^", Qt::Key_Return, Qt::NoModifier, "- a\n^"},
            {"Return above a closing fence leaves the block", "```\ncode\n^\n```", Qt::Key_Return, Qt::NoModifier,
             "```\ncode\n```\n^"},
            {"Return in prose writes a paragraph break", "one^", Qt::Key_Return, Qt::NoModifier, "one\n\n^"},
            {"Shift+Return writes a manual line break", "one^", Qt::Key_Return, Qt::ShiftModifier, "one\\\n^"},
            {"Tab indents a list item", "- a\n- b^", Qt::Key_Tab, Qt::NoModifier, "- a\n  - b^"},
            {"Tab in prose is a tab", "a^", Qt::Key_Tab, Qt::NoModifier, "a\t^"},
        },
        false);
}

TEST_F(EditorKeysTest, ReturnAndLineBreaksInPlainSource)
{
    // Here Return adds a single break in prose and stays in a code block, Shift or Meta with it
    // still continues a list, and Shift+Alt+Return changes nothing.
    run({
            {"Shift+Return continues a list", "- a^", Qt::Key_Return, Qt::ShiftModifier, "- a\n- ^"},
            {"Meta+Return continues a list", "- a^", Qt::Key_Return, Qt::MetaModifier, "- a\n- ^"},
            {"Return never leaves a code block", "```\ncode\n^\n```", Qt::Key_Return, Qt::NoModifier, "```\ncode\n\n^\n```"},
            {"Return writes no paragraph break", "one^", Qt::Key_Return, Qt::NoModifier, "one\n^"},
            {"Shift+Alt+Return is no line break", "- a^", Qt::Key_Return, Qt::ShiftModifier | Qt::AltModifier, "- a^"},
        },
        true);
}

TEST_F(EditorKeysTest, TheLineBreakCommandWritesTheMarkerOnlyWhenEditable)
{
    place("one^", true);
    // The command isn't the same as the Shift+Return key in plain source: it writes the backslash
    // there too.
    view->doCommandBySelector(QStringLiteral("insertLineBreak:"));
    EXPECT_EQ(withCaret(*view), "one\\\n^");

    place("one^", true);
    view->setEditable(false);
    view->doCommandBySelector(QStringLiteral("insertLineBreak:"));
    EXPECT_EQ(view->string(), "one");

    place("one^", false);
    view->doCommandBySelector(QStringLiteral("insertLineBreak:"));
    EXPECT_EQ(withCaret(*view), "one\\\n^");
}

TEST_F(EditorKeysTest, AnOpenPopupTakesKeysFirst)
{
    place("- a^");
    QList<AutocompleteKey> asked;
    QStringList order;
    bool takes = false;
    view->autocompleteKey = [&](AutocompleteKey key) {
        asked.append(key);
        order.append(QStringLiteral("popup"));
        return takes;
    };
    coordinator().suppressActivePopups = [&] { order.append(QStringLiteral("suppress")); };

    // Declined: the Return still continues the list.
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(asked, QList<AutocompleteKey>{AutocompleteKey::commit});
    EXPECT_EQ(withCaret(*view), "- a\n- ^");

    takes = true;
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Up, Qt::Key_Down})
        QTest::keyClick(view.get(), key);
    EXPECT_EQ(withCaret(*view), "- a\n- ^");
    // mid(1) leaves out the commit the popup declined earlier. Return and Tab both ask to commit.
    EXPECT_EQ(asked.mid(1), (QList<AutocompleteKey>{AutocompleteKey::commit, AutocompleteKey::commit, AutocompleteKey::up,
                                                    AutocompleteKey::down}));

    order.clear();
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_EQ(order, (QStringList{"suppress", "popup"}));
    EXPECT_EQ(asked.last(), AutocompleteKey::cancel);
}

TEST_F(EditorKeysTest, TabMovesThroughATableAsOneNamedStep)
{
    place("| a | b |\n| --- | --- |\n| 1^ | 2 |");
    const QString before = view->string();
    QTest::keyClick(view.get(), Qt::Key_Tab);
    EXPECT_EQ(view->string().mid(view->selectedRange().location, view->selectedRange().length).trimmed(), "2");
    EXPECT_EQ(view->undoStack()->undoText(), "Edit Table");
}

// A bare pipe would end the cell, so it is typed as "\|". If a backslash already stands before the
// caret, only the pipe is added, and both cases end as "1\|"; outside a table it stays bare.
TEST_F(EditorKeysTest, APipeInATableCellIsEscaped)
{
    place("| a | b |\n| --- | --- |\n| 1^ | 2 |\n");
    QTest::keyClicks(view.get(), "|");
    EXPECT_EQ(withCaret(*view), "| a | b |\n| --- | --- |\n| 1\\|^ | 2 |\n");

    place("| a | b |\n| --- | --- |\n| 1\\^ | 2 |\n");
    QTest::keyClicks(view.get(), "|");
    EXPECT_EQ(withCaret(*view), "| a | b |\n| --- | --- |\n| 1\\|^ | 2 |\n");

    place("a^");
    QTest::keyClicks(view.get(), "|");
    EXPECT_EQ(withCaret(*view), "a|^");
}

TEST_F(EditorKeysTest, ArmedMarksWrapTheNextLetter)
{
    place("x ^");
    // The 2 matches the caret's place after "x ". A letter gets the marks around it and the caret
    // stays inside them, at 5; a space gets none.
    view->typingMarks.toggle(InlineMark::bold, 2);
    QTest::keyClicks(view.get(), "a");
    EXPECT_EQ(withCaret(*view), "x **a^**");
    EXPECT_TRUE(view->typingMarks.isEmpty());

    place("x ^");
    view->typingMarks.toggle(InlineMark::bold, 2);
    QTest::keyClicks(view.get(), " ");
    EXPECT_EQ(withCaret(*view), "x  ^");
}

TEST_F(EditorKeysTest, PastedWindowsLineEndingsArriveAsLineFeeds)
{
    MemoryPasteboard pasteboard;
    place("^");
    view->setPasteboard(&pasteboard);
    pasteboard.setString("one\r\ntwo\rthree");
    QTest::keyClick(view.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(withCaret(*view), "one\ntwo\nthree^");
    // The view outlives the local pasteboard, so its pointer is taken back first.
    view->setPasteboard(nullptr);
}

TEST_F(EditorKeysTest, FootnoteIsOneNamedStep)
{
    place("Claim^");
    view->tovelFootnote();
    EXPECT_TRUE(view->string().startsWith("Claim[^1]"));
    EXPECT_EQ(view->undoStack()->undoText(), "Footnote");
}

TEST_F(EditorKeysTest, LivePreviewReadsAsShown)
{
    struct Case {
        QString text;
        QString spoken;
    };
    // The range counts stored characters, so "## Title" is asked for with all 8 although the
    // spoken text has 5.
    for (const Case &c : QList<Case>{{"## Title", "Title"}, {"- item", "\u2022 item"}, {"a\n\n***\n\nb", "a\n\nDivider\n\nb"}}) {
        SCOPED_TRACE(c.text.toStdString());
        make(c.text);
        EXPECT_EQ(view->accessibilityString({0, c.text.size()}), c.spoken);
    }
    make("## Title", [](TovelTextView &p) {
        p.plainSource = true;
        p.renderMarkdown = false;
    });
    EXPECT_EQ(view->accessibilityString({0, 8}), "## Title");
}

TEST_F(EditorKeysTest, VimKeysComeFirst)
{
    place("- a^");
    int popupAsked = 0;
    view->autocompleteKey = [&](AutocompleteKey) { return ++popupAsked, false; };
    // Taking Return here ends its handling: no list item is added and the popup isn't asked. "b"
    // is declined and gets typed.
    view->vim = [](const QKeyEvent &event) { return event.key() == Qt::Key_Return; };
    QTest::keyClick(view.get(), Qt::Key_Return);
    EXPECT_EQ(withCaret(*view), "- a^");
    EXPECT_EQ(popupAsked, 0);
    QTest::keyClicks(view.get(), "b");
    EXPECT_EQ(withCaret(*view), "- ab^");
}

TEST_F(EditorKeysTest, WritePathsKeepImagesFrameBlocksAndSkipEmptyChanges)
{
    const QString image{QChar(attachmentCharacter)};
    place("a" + image + "b^", true);
    // There is no file behind this picture, so its source is attached by hand. The replacement
    // brings a bare attachment character, and the draft shows that the source was carried over to
    // it.
    storage().addAttribute(EditorAttribute::tovelImageSource, "![x](x.png)", {1, 1});
    view->setSelectedRange({0, 3});
    view->replaceSelection("A" + image + "B");
    EXPECT_EQ(draft, "A![x](x.png)B");

    place("ab^", true);
    view->setSelectedRange({1, 0});
    view->insertAsBlock("X");
    EXPECT_EQ(view->string(), "a\nX\nb");

    place("ab^", true);
    const int steps = view->undoStack()->count();
    // An edit that returns the same text only moves the caret and leaves no undo step.
    view->applyTableEdit([](const QString &text, TextRange) {
        return std::optional<TovelNSTextView::TableEditResult>({text, {1, 0}});
    });
    EXPECT_EQ(withCaret(*view), "a^b");
    EXPECT_EQ(view->undoStack()->count(), steps);

    EXPECT_TRUE(view->replaceMinimally("aXb", {2, 0}));
    EXPECT_EQ(withCaret(*view), "aX^b");
    view->setEditable(false);
    EXPECT_FALSE(view->replaceMinimally("zzz", {0, 0}));
    EXPECT_EQ(view->string(), "aXb");
}

// Undo and redo report their change through the text view like any edit: the editor's
// after-change work (seen here through the block-format publisher, which a selection change also
// calls) runs as often for an undo or a redo step as for the typing it takes back, not once more.
TEST_F(EditorKeysTest, UndoAndRedoDoTheAfterChangeWorkOnce)
{
    place("ab^", true);
    int published = 0;
    view->publishBlockFormat = [&published] { ++published; };
    QTest::keyClicks(view.get(), "c");
    // Measured, not fixed, since one key may call the publisher for both the text and the
    // selection change; undo and redo have to match it.
    const int perEdit = published;
    ASSERT_GT(perEdit, 0);
    published = 0;
    view->undo();
    EXPECT_EQ(view->string(), "ab");
    EXPECT_EQ(published, perEdit);
    published = 0;
    view->redo();
    EXPECT_EQ(view->string(), "abc");
    EXPECT_EQ(published, perEdit);
}
