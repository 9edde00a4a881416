/*
 * Checks the command that moves the caret out of a fenced code block from the blank line just
 * above its closing fence. The edit removes that blank line and puts the caret on an empty line
 * below the fence. Where the caret is elsewhere, or the line below does not close the block, the
 * command returns nothing.
 */
#include "TovelCore/Editing/CodeBlockExit.h"

#include <gtest/gtest.h>

TEST(CodeBlockExitTest, LeavesTheBlockFromTheBlankLineAboveItsFence)
{
    struct Case {
        const char *name;
        QString before; // "|" marks the caret
        QString after;  // "|" marks the caret, or "<nil>"
    };
    // An empty line already below the fence is reused, and a missing line feed is added at the end
    // of the text. "```js" cannot close a block because of its info string, nor can two backticks.
    const QList<Case> cases = {
        {"text follows the fence", "```\ncode\n|\n```\nafter", "```\ncode\n```\n|\nafter"},
        {"blank line follows the fence", "```\ncode\n|\n```\n\nafter", "```\ncode\n```\n|\nafter"},
        {"fence ends the text without a feed", "```\ncode\n|\n```", "```\ncode\n```\n|"},
        {"four tildes", "~~~~\ncode\n|\n~~~~\n", "~~~~\ncode\n~~~~\n|"},
        {"indented fence", "  ```\n  code\n|\n  ```\n", "  ```\n  code\n  ```\n|"},
        {"blank line of spaces", "```\ncode\n  |  \n```\n", "```\ncode\n```\n|"},
        {"blank line between code lines", "```\na\n|\nb\n```\n", "<nil>"},
        {"caret on a code line", "```\nco|de\n```\n", "<nil>"},
        {"blank line above an opening fence", "text\n|\n```\ncode\n```\n", "<nil>"},
        {"fence with an info string", "```\ncode\n|\n```js\n", "<nil>"},
        {"two backticks", "```\ncode\n|\n``\n```\n", "<nil>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.before;
        const qsizetype caret = text.indexOf(u'|');
        text.remove(caret, 1);
        const auto result = CodeBlockExit::apply(text, TextRange(caret, 0));
        QString after = QStringLiteral("<nil>");
        if (result) {
            after = text;
            after.replace(result->editedRange.location, result->editedRange.length, result->replacement);
            // The caret is marked only after the edit, since its offset belongs to the new text.
            after.insert(result->selection.location, u'|');
        }
        EXPECT_EQ(after.toStdString(), c.after.toStdString());
    }
    // Offset 9 is the blank line where a caret would work, but a selection is refused, as is a
    // caret beyond the text.
    EXPECT_FALSE(CodeBlockExit::apply("```\ncode\n\n```", TextRange(9, 1)));
    EXPECT_FALSE(CodeBlockExit::apply("```\ncode\n\n```", TextRange(99, 0)));
}
