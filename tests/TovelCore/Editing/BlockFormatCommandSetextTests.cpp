/*
 * Checks block formats on headings that are marked by a line of "=" or "-" below the text, where a
 * change must rewrite several lines at once. The first test applies formats and compares the text,
 * the selection and the reported edit. The second asks which format holds at a caret, for these
 * headings and for other blocks.
 */
#include "TovelCore/Editing/BlockFormatCommand.h"

#include <gtest/gtest.h>

TEST(BlockFormatCommandSetextTest, ConvertsUnderlinedHeadings)
{
    struct Case {
        const char *name;
        BlockFormat format;
        BlockFormatCommand::Mode mode;
        QString text;
        TextRange selection;
        QString expected;
        TextRange expectedSelection;
    };
    using BlockFormatCommand::Mode;
    // Text lines are joined with a space when they become a "#" heading, which must fit on one
    // line, but stay apart as body text. In the first case the caret moves from 0 to 3, past "##
    // ". For stacked underlines, removing one leaves "a" above "===", which is a heading again, so
    // that one must go too.
    const QList<Case> cases = {
        {"two lines to a level-2 heading", BlockFormat::heading2, Mode::set, "one\ntwo\n===\n", {0, 0}, "## one two\n",
         {3, 0}},
        {"to body text keeps the lines", BlockFormat::paragraph, Mode::set, "one\ntwo\n---\nnext", {5, 0},
         "one\ntwo\nnext", {5, 0}},
        {"toggling its own level removes it", BlockFormat::heading1, Mode::toggle, "Title\n=====\n", {2, 0}, "Title\n",
         {2, 0}},
        {"caret on the underline lands at the heading's end", BlockFormat::heading1, Mode::set, "Title\n=====", {8, 0},
         "# Title", {7, 0}},
        {"stacked underlines convert again", BlockFormat::paragraph, Mode::set, "a\n===\n===", {0, 0}, "a", {0, 0}},
        {"CRLF heading", BlockFormat::heading3, Mode::set, "a\r\nb\r\n---\r\nc", {0, 0}, "### a b\r\nc", {4, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = BlockFormatCommand::apply(c.format, c.text, c.selection, c.mode);
        EXPECT_EQ(result.text.toStdString(), c.expected.toStdString());
        EXPECT_EQ(result.selection, c.expectedSelection);
        QString applied = c.text;
        // The edit is replayed on the old text, because a caller may apply only the edit and not
        // take the whole result.
        applied.replace(result.editedRange.location, result.editedRange.length, result.replacement);
        EXPECT_EQ(applied, result.text);
    }
}

TEST(BlockFormatCommandSetextTest, CurrentFormat)
{
    struct Case {
        const char *name;
        QString text; // "^" marks the caret
        std::optional<BlockFormat> expected;
    };
    const QList<Case> cases = {
        {"fenced code", "```\nco^de\n```\n", BlockFormat::codeBlock},
        {"table", "| a | b |\n| - | - |\n| c | d^ |\n", BlockFormat::table},
        {"setext heading", "Ti^tle\n---\n", BlockFormat::heading2},
        {"atx heading", "### Ti^tle", BlockFormat::heading3},
        {"quote", "> quo^ted", BlockFormat::quote},
        {"task", "- [ ] ta^sk", BlockFormat::task},
        {"plain paragraph", "pla^in", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        const qsizetype caret = text.indexOf(u'^');
        // The marker must go before the query; its index is then the caret offset in the remaining
        // text.
        text.remove(caret, 1);
        EXPECT_EQ(BlockFormatCommand::currentFormat(text, TextRange(caret, 0)), c.expected);
    }
    // Plain text has no current format, yet body text counts as active there.
    EXPECT_TRUE(BlockFormatCommand::isActive(BlockFormat::paragraph, "plain", {1, 0}));
    EXPECT_FALSE(BlockFormatCommand::isActive(BlockFormat::paragraph, "# h", {1, 0}));
    EXPECT_TRUE(BlockFormatCommand::isActive(BlockFormat::heading1, "# h", {1, 0}));
}
