/*
 * Checks how block formats change whole lines, insert code blocks, dividers and tables, and move
 * the selection along. Line formats swap the prefix of the touched lines, while inserted blocks
 * first get enough line feeds to stand apart from the text before them. Both kinds return the new
 * text together with the edit that makes it, and a shared helper compares the two for many of the
 * cases.
 */
#include "TovelCore/Editing/BlockFormatCommand.h"

#include <gtest/gtest.h>

using BlockFormatCommand::Mode;
using BlockFormatCommand::Result;

namespace {

// Checks the invariant every result keeps: its edit turns the old text into the new one.
void expectConsistent(const QString &oldText, const Result &result)
{
    QString applied = oldText;
    applied.replace(result.editedRange.location, result.editedRange.length, result.replacement);
    EXPECT_EQ(applied, result.text);
    // A selection past the end of the new text would be invalid for the editor that receives it.
    EXPECT_LE(result.selection.end(), result.text.size());
}

} // namespace

TEST(BlockFormatCommandTest, LineFormats)
{
    struct Case {
        const char *name;
        BlockFormat format;
        Mode mode;
        QString text;
        TextRange selection;
        QString expected;
        TextRange expectedSelection;
    };
    // Offsets follow the text they pointed at: "> " before "two" moves a caret from 5 to 7, and a
    // caret inside a removed marker lands after the new one. Toggle removes a format only if all
    // selected lines have it, so a blank line between two bullets makes it set the format instead.
    // In "a\nb" a selection of {0, 2} ends at the start of the second line, which must stay
    // unchanged.
    const QList<Case> cases = {
        {"heading on empty text", BlockFormat::heading1, Mode::set, "", {0, 0}, "# ", {2, 0}},
        {"heading level change keeps the caret in the text", BlockFormat::heading2, Mode::set, "# Title", {4, 0},
         "## Title", {5, 0}},
        {"set of the own format changes nothing", BlockFormat::heading2, Mode::set, "## Title", {4, 0}, "## Title", {4, 0}},
        {"toggle removes a format all lines have", BlockFormat::bulletList, Mode::toggle, "- a\n- b\n- c", {0, 11},
         "a\nb\nc", {0, 5}},
        {"toggle with a blank line sets it everywhere", BlockFormat::bulletList, Mode::toggle, "- a\n\n- c", {0, 8},
         "- a\n- \n- c", {2, 8}},
        {"body text drops closing hashes", BlockFormat::paragraph, Mode::set, "## Title ##", {11, 0}, "Title", {5, 0}},
        {"another heading keeps closing hashes", BlockFormat::heading3, Mode::set, "## Title ##", {0, 0},
         "### Title ##", {4, 0}},
        {"caret inside a task marker lands after the quote", BlockFormat::quote, Mode::set, "- [ ] task", {3, 0},
         "> task", {2, 0}},
        {"numbered list writes 1. on every line", BlockFormat::numberedList, Mode::set, "a\nb", {0, 3}, "1. a\n1. b",
         {3, 6}},
        {"only the touched lines change", BlockFormat::quote, Mode::set, "one\ntwo\nthree", {5, 0},
         "one\n> two\nthree", {7, 0}},
        {"a selection ending after a line feed stays on its line", BlockFormat::heading1, Mode::set, "a\nb", {0, 2},
         "# a\nb", {2, 2}},
        {"CRLF lines keep their carriage returns", BlockFormat::bulletList, Mode::set, "a\r\nb\r\n", {0, 4},
         "- a\r\n- b\r\n", {2, 6}},
        {"a selection beyond the text is clamped", BlockFormat::heading1, Mode::set, "ab", {5, 3}, "# ab", {4, 0}},
        {"divider inserted after a paragraph", BlockFormat::divider, Mode::set, "text", {4, 0}, "text\n\n---\n", {10, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result result = BlockFormatCommand::apply(c.format, c.text, c.selection, c.mode);
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.selection, c.expectedSelection);
        expectConsistent(c.text, result);
    }
}

TEST(BlockFormatCommandTest, InsertedBlocks)
{
    // A caret in the middle of a line: a blank line first, then the fences, caret between them.
    Result result = BlockFormatCommand::apply(BlockFormat::codeBlock, "abcd", {2, 0});
    EXPECT_EQ(result.text, "ab\n\n```\n\n```cd");
    // Caret 2, plus two line feeds for the gap, plus 4 for the opening fence and its feed, gives
    // 8.
    EXPECT_EQ(result.selection, TextRange(8, 0));
    EXPECT_EQ(result.editedRange, TextRange(2, 0));

    // After a blank line no gap is needed.
    result = BlockFormatCommand::apply(BlockFormat::codeBlock, "a\n\n", {3, 0});
    EXPECT_EQ(result.replacement, "```\n\n```");

    // Selected text is replaced by the block.
    result = BlockFormatCommand::apply(BlockFormat::codeBlock, "x\nsel", {2, 3});
    // The selection starts right after a line feed, so one more is enough to make the blank line.
    EXPECT_EQ(result.text, "x\n\n```\n\n```");
    expectConsistent("x\nsel", result);
}

TEST(BlockFormatCommandTest, BlockGap)
{
    // The gap completes a blank line before the location: two feeds after text, one at the start
    // of a line, none where a blank line or the start of the text comes before. A location beyond
    // the end gives no gap.
    const QString text = "a\nb\n\nc";
    EXPECT_EQ(BlockFormatCommand::blockGap(0, text), "");
    EXPECT_EQ(BlockFormatCommand::blockGap(1, text), "\n\n");
    EXPECT_EQ(BlockFormatCommand::blockGap(2, text), "\n");
    EXPECT_EQ(BlockFormatCommand::blockGap(5, text), "");
    EXPECT_EQ(BlockFormatCommand::blockGap(99, text), "");
    EXPECT_EQ(BlockFormatCommand::blockGap(1, "\nx"), "");
}

TEST(BlockFormatCommandTest, Tables)
{
    auto table = BlockFormatCommand::tableTemplate(0, 0);
    // The row count includes the header, and sizes that are too small are raised: 0 by 0 still
    // gives one column and one body row, and 3 by 3 gives two body rows.
    EXPECT_EQ(table.text, "| Column 1 |\n| --- |\n|  |\n");
    EXPECT_EQ(table.selected, TextRange(2, 8));
    table = BlockFormatCommand::tableTemplate(3, 3);
    EXPECT_EQ(table.text, "| Column 1 | Column 2 | Column 3 |\n| --- | --- | --- |\n|  |  |  |\n|  |  |  |\n");

    const Result result = BlockFormatCommand::insertTable(2, 2, "ab", {2, 0});
    EXPECT_EQ(result.text, "ab\n\n| Column 1 | Column 2 |\n| --- | --- |\n|  |  |\n");
    // The gap moves the template's selection: caret 2, plus two feeds, plus 2 for "| ", gives 6.
    // The first header stays selected, so typing replaces it.
    EXPECT_EQ(result.selection, TextRange(6, 8));
    EXPECT_EQ(result.selection.of(result.text), "Column 1");
}

TEST(BlockFormatCommandTest, PrefixLength)
{
    // Nested prefixes add up: "> > - [ ] x" has 2 + 2 + 6 = 10. Leading spaces count, but a tab
    // ends the search at 0.
    const QList<std::pair<QString, qsizetype>> cases = {
        {"plain", 0}, {"  plain", 2}, {"## h", 3}, {"> > - [ ] x", 10}, {"12. x", 4}, {"  > # h", 6}, {"\t- x", 0},
    };
    for (const auto &[line, length] : cases)
        EXPECT_EQ(BlockFormatCommand::prefixLength(line), length) << line.toStdString();
}
