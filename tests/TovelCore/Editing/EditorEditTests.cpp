/*
 * Checks how two versions of a text are reduced to one replacement, and how that becomes an editor
 * edit with a selection. The change is what remains between the common start and the common end,
 * widened where it would split a surrogate pair. Equal texts give an empty change, and then no
 * editor edit.
 */
#include "TovelCore/Editing/EditorEdit.h"
#include "TovelCore/Editing/MinimalEdit.h"

#include <gtest/gtest.h>

namespace {

struct ChangeCase {
    const char *name;
    QString oldText;
    QString newText;
    TextRange range;
    QString replacement;
};

// The first two share their high surrogate, and the tomato shares neither half with them.
const QString grinning = QString::fromUtf16(u"\U0001F600"); // D83D DE00
const QString smiley = QString::fromUtf16(u"\U0001F603");   // D83D DE03
const QString tomato = QString::fromUtf16(u"\U0001F345");   // D83C DF45

} // namespace

TEST(MinimalEditTest, FindsTheSmallestChange)
{
    // The common start is matched first, so for "xaay" to "xay" it takes "xa" and the deletion
    // falls on the second "a", at 2. The two smileys differ only in the unit at 2, but the range
    // must be {1, 2} to replace the whole pair.
    const QList<ChangeCase> cases = {
        {"equal texts", "abc", "abc", {3, 0}, ""},
        {"empty old", "", "new", {0, 0}, "new"},
        {"empty new", "old", "", {0, 3}, ""},
        {"middle deletion", "abc", "ac", {1, 1}, ""},
        {"ambiguous insertion lands late", "aa", "aaa", {2, 0}, "a"},
        {"ambiguous deletion lands late", "xaay", "xay", {2, 1}, ""},
        {"replacement in the middle", "one two three", "one 2 three", {4, 3}, "2"},
        {"emoji sharing its high surrogate", "a" + grinning + "b", "a" + smiley + "b", {1, 2}, smiley},
        {"emoji at the end", "a" + grinning, "a" + smiley, {1, 2}, smiley},
        {"emoji sharing its low surrogate", "a" + grinning + "b", "a" + QString::fromUtf16(u"\U0001F200") + "b",
         {1, 2}, QString::fromUtf16(u"\U0001F200")},
        {"emoji of another block", "a" + grinning + "b", "a" + tomato + "b", {1, 2}, tomato},
    };
    for (const ChangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const MinimalEdit::Change change = MinimalEdit::change(c.oldText, c.newText);
        EXPECT_EQ(change.range, c.range);
        EXPECT_EQ(change.replacement, c.replacement);
        // The change must turn the old text into the new one.
        QString applied = c.oldText;
        applied.replace(change.range.location, change.range.length, change.replacement);
        EXPECT_EQ(applied, c.newText);
    }
}

TEST(MinimalEditTest, EmptinessIgnoresLocation)
{
    EXPECT_TRUE((MinimalEdit::Change{{7, 0}, ""}).isEmpty());
    EXPECT_FALSE((MinimalEdit::Change{{7, 0}, "x"}).isEmpty());
    EXPECT_FALSE((MinimalEdit::Change{{7, 1}, ""}).isEmpty());
}

TEST(EditorEditTest, BetweenCarriesTheSelectionOrGivesNothing)
{
    EXPECT_FALSE(EditorEdit::between("same", "same", {1, 0}).has_value());
    const auto edit = EditorEdit::between("abc", "abXc", {0, 4});
    ASSERT_TRUE(edit.has_value());
    // The selection {0, 4} is passed on unchanged; it fits the new text of four units, not the old
    // one of three.
    EXPECT_EQ(*edit, (EditorEdit{{2, 0}, "X", {0, 4}}));
}
