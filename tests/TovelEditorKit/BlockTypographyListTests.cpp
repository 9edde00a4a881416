/*
 * Checks the styling of list items, task boxes and definition descriptions, then the toggling of a
 * drawn task box. The styling tests turn Markdown into a Highlighted and read its attributes at
 * positions found by searching the text, so expectations hang on words rather than on fixed
 * offsets. The click test needs real geometry: TaskView puts the text in a view, styles the
 * storage and then lays it out, and only after that can a box be measured and hit. Toggling edits
 * the view's own text, so its result is read back from the string, the change count and the undo
 * stack.
 */
#include "BlockTypographyFixture.h"

#include "TovelEditorKit/EditorMarkerLayoutDelegate.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"

#include <QUndoStack>
#include <gtest/gtest.h>

using namespace BlockTypography;

TEST(BlockTypographyLists, ItemsAndTasks)
{
    struct Case {
        const char *text;
        const char *first; // the item's first visible text: where the glyph goes
        const char *glyph;
        qreal indent;
        // Rows that name no profile run as the Markdown editor.
        Profile profile = Profile::markdownEditor;
    };
    // The indent starts at 31 and grows by 20 a level, so two spaces give 51 and four give 71. A
    // single tab also counts as two levels: 71, with the solid bullet of the third level instead
    // of the hollow one of the second.
    const Case cases[] = {
        {"- [ ] buy milk\n", "buy", "\u2610", 31},
        {"- [x] done\n", "done", "\u2611", 31},
        {"- a\n  - [ ] deeper\n", "deeper", "\u2610", 51},
        {"- a\n  - b\n", "b\n", "\u25E6", 51},
        {"- a\n  - b\n    - c\n", "c\n", "\u2022", 71},
        {"- a\n\t- b\n", "b\n", "\u2022", 71},
        {"1. one\n", "one", "1.", 31},
        {"12) twelve\n", "twelve", "12)", 31},
        // No task mark from the highlighter: a list item whose box stays visible.
        {"- [ ] buy\n", "[ ] buy", "\u2022", 31, Profile::manuscript},
    };
    for (const Case &c : cases) {
        // The manuscript row goes through typesetBare, without the highlighter's marks, so its box
        // is plain text after a bullet. The other rows need the marks to become tasks.
        const Highlighted note = c.profile == Profile::manuscript ? typesetBare(QString::fromUtf8(c.text), c.profile)
                                                                  : typeset(QString::fromUtf8(c.text), c.profile);
        const qsizetype first = note.at(QString::fromUtf8(c.first));
        // Start of the item's own line. In "- a\n  - b\n" the b is at 8 and the newline before it
        // at 3, so the line starts at 4. On the first line the search gives -1 and the start is 0.
        const qsizetype lineStart = note.text().lastIndexOf(u'\n', first) + 1;
        EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, first).string(), QString::fromUtf8(c.glyph)) << c.text;
        // Both indents must agree, so that wrapped lines stand under the first word and not under
        // the marker.
        EXPECT_DOUBLE_EQ(note.paragraph(first).firstLineHeadIndent, c.indent) << c.text;
        EXPECT_DOUBLE_EQ(note.paragraph(first).headIndent, c.indent) << c.text;
        // Leading spaces, marker and task box must be hidden without a gap; one visible character
        // among them would push the text away from its indent.
        for (qsizetype i = lineStart; i < first; ++i)
            EXPECT_TRUE(note.hidden(i)) << c.text << " at " << i;
        EXPECT_FALSE(note.hidden(first)) << c.text;
    }

    // Ten digits are no list marker.
    const Highlighted ten = typesetBare(QStringLiteral("1234567890. no\n"), Profile::manuscript);
    EXPECT_FALSE(ten.anyHidden());
    EXPECT_FALSE(ten.has(EditorAttribute::tovelListGlyph, ten.at("no")));
}

TEST(BlockTypographyLists, EmptyItemsKeepTheirLine)
{
    // The box (or bullet) and the anchor go on the hidden marker's last character.
    for (const char *text : {"- \n", "12. \n"}) {
        const Highlighted note = typesetBare(QString::fromUtf8(text), Profile::manuscript);
        // The text ends in a newline, so size - 2 is the last character of the marker: 1 for "-
        // \n" and 3 for "12. \n".
        const qsizetype last = note.text().size() - 2;
        EXPECT_TRUE(note.hidden(0) && note.hidden(last)) << text;
        EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, last)) << text;
        EXPECT_TRUE(note.has(EditorAttribute::tovelListGlyph, last)) << text;
    }
    const Highlighted task = typeset(QStringLiteral("- [ ] a\n- [ ] \n"));
    // The second item is the empty one: the text has 15 characters, so this is 13, the space after
    // its box.
    const qsizetype last = task.text().size() - 2;
    EXPECT_EQ(task.value(EditorAttribute::tovelListGlyph, last).string(), QStringLiteral("\u2610"));
    EXPECT_TRUE(task.has(EditorAttribute::tovelEmptyBlockAnchor, last));
}

TEST(BlockTypographyLists, DefinitionDescriptionsHangUnderTheirTerm)
{
    const Highlighted note = typeset(QStringLiteral("Term\n: description\n"));
    const qsizetype description = note.at("description");
    // The colon stands two characters before the description. Without the highlighter's mark
    // there, the checks below would say nothing about descriptions, so the test stops here.
    ASSERT_TRUE(note.has(EditorAttribute::tovelDefinitionDescription, description - 2));
    EXPECT_TRUE(note.hidden(description - 2) && note.hidden(description - 1));
    EXPECT_DOUBLE_EQ(note.paragraph(description).headIndent, 25);
    EXPECT_FALSE(note.has(EditorAttribute::tovelListGlyph, description));
}

namespace {

// Counts the changes the view reports; it overrides nothing else of the delegate.
struct Refusing : TextViewDelegate {
    int changes = 0;
    void textDidChange(TextView &) override { ++changes; }
};

// A task list in a live-preview text view.
struct TaskView {
    TextView view;
    EditorMarkerLayoutDelegate layout{true};
    Refusing delegate;

    // Delegates go in before the text, and styling comes last because it works on the storage that
    // setString has filled.
    explicit TaskView(const QString &text)
    {
        view.resize(500, 300);
        view.layoutManager()->setDelegate(&layout);
        view.setDelegate(&delegate);
        view.setString(text);
        restyle();
    }
    // Styles first and lays out second: the positions box() reads depend on the fonts and indents
    // just set. Code that changes the text and then measures again has to call this in between.
    void restyle()
    {
        typographyHost().restyle(*view.textStorage());
        view.layoutManager()->ensureLayoutForTextContainer(view.textContainer());
    }
    // The drawn box of the task whose text starts at `index`, in document coordinates.
    QRectF box(qsizetype index)
    {
        // The index must be on a character that carries a font and a list glyph, because both are
        // unwrapped without a check. That is the item's first visible character, not its hidden
        // marker.
        LayoutManager &manager = *view.layoutManager();
        const Font font = view.textStorage()->attribute(TextAttribute::font, index).font().value();
        const QString glyph = view.textStorage()->attribute(EditorAttribute::tovelListGlyph, index).string().value();
        const QRectF fragment = manager.lineFragmentRectForGlyph(index);
        const qreal head = view.textStorage()->attribute(TextAttribute::paragraphStyle, index).paragraphStyle()->firstLineHeadIndent;
        const qreal width = font.width(glyph);
        // The glyph hangs in the indent: its right edge lies half a font size left of the text, so
        // the left edge is that minus the glyph's width. The top is the baseline less the
        // ascender.
        return QRectF(fragment.left() + head - 0.5 * font.pointSize() - width,
                      fragment.top() + manager.locationForGlyph(index).y() - font.ascender(), width, font.defaultLineHeight())
            .translated(view.textContainerOrigin());
    }
};

} // namespace

TEST(BlockTypographyLists, ClickingATaskBox)
{
    TaskView tasks(QStringLiteral("- [ ] buy milk\n- plain item\n- [X] done\n"));
    const qsizetype buy = tasks.view.string().indexOf(QStringLiteral("buy"));
    const QRectF box = tasks.box(buy);
    const QPointF middleLeft(box.left(), box.center().y());

    // The box can be hit a little outside its edge: 3 to the left still counts, 5 does not. A hit
    // answers with the index of the task's text, which is also what toggleTask takes.
    EXPECT_EQ(taskCheckboxLocation(tasks.view, middleLeft - QPointF(3, 0)), buy);
    EXPECT_EQ(taskCheckboxLocation(tasks.view, box.center()), buy);
    EXPECT_EQ(taskCheckboxLocation(tasks.view, middleLeft - QPointF(5, 0)), std::nullopt);
    const qsizetype plain = tasks.view.string().indexOf(QStringLiteral("plain"));
    EXPECT_EQ(taskCheckboxLocation(tasks.view, tasks.box(plain).center()), std::nullopt) << "a bullet is no box";

    // Toggling writes a lower-case x, empties a capital X, and each is one undo step.
    ASSERT_TRUE(toggleTask(buy, tasks.view));
    EXPECT_EQ(tasks.view.string(), QStringLiteral("- [x] buy milk\n- plain item\n- [X] done\n"));
    // The delegate was in place before the text was set, so a count of 1 also shows that neither
    // setString nor restyle reported a change.
    EXPECT_EQ(tasks.delegate.changes, 1);
    ASSERT_TRUE(toggleTask(tasks.view.string().indexOf(QStringLiteral("done")), tasks.view));
    EXPECT_EQ(tasks.view.string(), QStringLiteral("- [x] buy milk\n- plain item\n- [ ] done\n"));
    // The first undo brings back the capital X, although toggling writes a lower-case one: undo
    // restores the old text and does not toggle again.
    tasks.view.undoStack()->undo();
    EXPECT_EQ(tasks.view.string(), QStringLiteral("- [x] buy milk\n- plain item\n- [X] done\n"));
    tasks.view.undoStack()->undo();
    EXPECT_EQ(tasks.view.string(), QStringLiteral("- [ ] buy milk\n- plain item\n- [X] done\n"));

    // No task on the line, or a view that may not change: nothing happens.
    EXPECT_FALSE(toggleTask(plain, tasks.view));
    // The same index could be toggled above, so only the read-only state can make the next call
    // refuse.
    tasks.view.setEditable(false);
    EXPECT_FALSE(toggleTask(buy, tasks.view));
    EXPECT_EQ(tasks.view.string(), QStringLiteral("- [ ] buy milk\n- plain item\n- [X] done\n"));
}
