/*
 * Checks that the caret, the keys and the mouse treat Markdown marks hidden by the live preview as
 * if they took no room, while the source text keeps them. Most tests place a text in which ^
 * stands for the caret, send real key or mouse events to the view, and compare the text and caret
 * read back in the same notation. Some first assert that the marks are hidden, since otherwise the
 * caret would have nothing to step over.
 */
#include "EditorHostFixture.h"

#include "Tovel/Theme/TovelCaret.h"
#include "TovelEditorKit/CaretMetrics.h"
#include "TovelEditorKit/EditorAttributes.h"

#include <QApplication>

namespace {

// One key press, with ^ marking the caret in the text before and after it.
struct KeyCase {
    const char *name;
    QString before;
    Qt::Key key;
    QString after;
};

} // namespace

// The live preview's own styling hides the marks in these texts, as it does for the user.
class EditorHiddenMarksTest : public EditorHostTest {
protected:
    // An offset is hidden when the storage holds a valid marker attribute there.
    bool hidden(qsizetype offset) { return storage().attribute(EditorAttribute::tovelHiddenMarker, offset).isValid(); }

    // The cases share one view; place() sets text and caret afresh for each, and the trace names
    // the case that failed.
    void run(const QList<KeyCase> &cases)
    {
        for (const KeyCase &c : cases) {
            SCOPED_TRACE(c.name);
            place(c.before);
            QTest::keyClick(view.get(), c.key);
            EXPECT_EQ(withCaret(*view), c.after);
        }
    }
};

TEST_F(EditorHiddenMarksTest, TheCaretRestsAfterAHeadingPrefix)
{
    place("## Title^");
    ASSERT_TRUE(hidden(0) && hidden(2));
    // Offsets 0 to 2 hold "## ", all hidden, so a caret set to 0 is moved to 3. Left then has no
    // visible place to go and stays.
    view->setSelectedRange({0, 0});
    EXPECT_EQ(withCaret(*view), "## ^Title");
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_EQ(withCaret(*view), "## ^Title");
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(withCaret(*view), "## T^itle");

    // A click at the left edge of a heading line lands after its hashes too.
    place("text\n## Title^");
    view->show();
    view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
    // Offset 8 is the "T": five for "text" and its line ending, three for "## ".
    const QRectF line = view->firstRectForCharacterRange({8, 1});
    const QPoint point = view->viewportPoint({view->textContainerOrigin().x() + 1, line.center().y()}).toPoint();
    // Moves the caret off the heading first, so that its final place can only come from the click.
    view->setSelectedRange({0, 0});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(withCaret(*view), "text\n## ^Title");
    EXPECT_FALSE(view->pointerIsSelecting);
}

TEST_F(EditorHiddenMarksTest, BackspaceAndDeleteTakeHiddenMarksAsUnits)
{
    // In the Delete case across lines, one press takes both the line ending and the hidden "- ",
    // so "b" joins the first line without a leftover bullet.
    run({
        {"a whole heading prefix", "## ^Title", Qt::Key_Backspace, "^Title"},
        {"the last letter inside bold, both pairs kept", "a **word**^", Qt::Key_Backspace, "a **wor^**"},
        {"nothing after opening marks at the very start", "**^word** a", Qt::Key_Backspace, "**^word** a"},
        {"the line ending and the next line's bullet", "**a^**\n- b", Qt::Key_Delete, "**a^**b"},
        {"nothing before marks at the very end", "x **a^**", Qt::Key_Delete, "x **a^**"},
    });
}

TEST_F(EditorHiddenMarksTest, EmptyingABoldWordRemovesThePairAndArmsBold)
{
    // Deleting the only letter would leave an empty "****", so the pair goes too. Bold stays armed
    // at offset 2, where the caret lands, and the next letter typed gets a new pair.
    place("x **a**^ y");
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_EQ(withCaret(*view), "x ^ y");
    EXPECT_TRUE(view->typingMarks.contains(InlineMark::bold));
    EXPECT_EQ(view->typingMarks.location, 2);
    QTest::keyClicks(view.get(), "b");
    EXPECT_EQ(view->string(), "x **b** y");
}

TEST_F(EditorHiddenMarksTest, CaretMovesStepOverHiddenMarks)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    place("**x^**" + emoji + " z");
    QTest::keyClick(view.get(), Qt::Key_Right);
    // The caret starts at 3, after "x". One press passes the closing pair at 3 and 4 and the
    // emoji, which takes two UTF-16 units, and ends at 7.
    EXPECT_EQ(view->selectedRange(), (TextRange{7, 0}));

    // With a selection, Right is the standard move: it collapses to the selection's end.
    view->setSelectedRange({0, 3});
    QTest::keyClick(view.get(), Qt::Key_Right);
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 0}));

    // A caret after a hidden line-break backslash moves before it.
    place("one\\\ntwo^");
    ASSERT_TRUE(hidden(3));
    view->setSelectedRange({4, 0});
    EXPECT_EQ(view->selectedRange(), (TextRange{3, 0}));
}

TEST_F(EditorHiddenMarksTest, TypingAHiddenMarkStepsOverItAndMovesClearArmedMarks)
{
    place("a *b^* c");
    ASSERT_TRUE(hidden(4));
    // The star at 4 is already the closing mark, so typing one moves past it and adds no second
    // star.
    QTest::keyClicks(view.get(), "*");
    EXPECT_EQ(withCaret(*view), "a *b*^ c");

    place("one two^");
    // Armed at 7, the caret's place at the end of "one two"; moving away with Left must disarm it.
    view->typingMarks.toggle(InlineMark::bold, 7);
    QTest::keyClick(view.get(), Qt::Key_Left);
    EXPECT_TRUE(view->typingMarks.isEmpty());
}

TEST_F(EditorHiddenMarksTest, TheCaretSpansTheTextOfItsLine)
{
    place("# Big\n^");
    view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
    // The caret at 6 is past the last character, so its height comes from the font of the line
    // ending at 5.
    const Font lastFont = *storage().attribute(TextAttribute::font, 5).font();
    const QRectF atEnd = view->caretRectForInsertionPoint(6, SelectionAffinity::downstream);
    EXPECT_DOUBLE_EQ(atEnd.height(), lastFont.ascender() - lastFont.descender());
    EXPECT_EQ(atEnd.width(), 2);

    place("one line of prose^");
    view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
    const QRectF caret = view->caretRectForInsertionPoint(3, SelectionAffinity::downstream);
    TextRange glyphs;
    const QRectF fragment = view->layoutManager()->lineFragmentRectForGlyph(0, &glyphs);
    const std::optional<CaretMetrics::Line> metrics = CaretMetrics::line({0, view->string().size()}, storage(), Font());
    ASSERT_TRUE(metrics);
    EXPECT_DOUBLE_EQ(caret.height(), metrics->height);
    // The caret covers the text's height and not the whole line fragment, which is taller.
    EXPECT_LT(caret.height(), fragment.height());
    // The fragment is in container coordinates, so the container's origin is added before
    // comparing it with the caret.
    EXPECT_GE(caret.top(), fragment.top() + view->textContainerOrigin().y());
}
