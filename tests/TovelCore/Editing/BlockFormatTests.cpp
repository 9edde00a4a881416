/*
 * Checks the catalogue of block formats: how a line is matched to a format by its prefix, how a
 * prefix is set, swapped or removed, and which names and insertions each format has. Matching and
 * applying work on one line without its neighbours. Formats such as code blocks and tables have no
 * line prefix and are inserted as whole blocks instead.
 */
#include "TovelCore/Editing/BlockFormat.h"

#include <gtest/gtest.h>

TEST(BlockFormatTest, RecognisesLinesByTheirPrefix)
{
    // The marker must be complete, including its space, so "#Tag" is no heading but "# " is one
    // without a title. A ticked "- [x] " does not match the task prefix "- [ ] " and falls through
    // to the bullet. Leading spaces are allowed, a leading tab is not.
    const QList<std::pair<QString, std::optional<BlockFormat>>> cases = {
        {"   ## Title", BlockFormat::heading2},
        {"\t- item", std::nullopt},
        {"#Tag", std::nullopt},
        {"# ", BlockFormat::heading1},
        {"####### seven", std::nullopt},
        {"###### six", BlockFormat::heading6},
        {"- [ ] open", BlockFormat::task},
        {"- [x] done", BlockFormat::bulletList},
        {"12. twelve", BlockFormat::numberedList},
        {"1. one", BlockFormat::numberedList},
        {"3) three", std::nullopt},
        {"* star", std::nullopt},
        {"+ plus", std::nullopt},
        {"> quoted", BlockFormat::quote},
        {"plain", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[line, expected] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(BlockFormat::of(line), expected);
    }
}

TEST(BlockFormatTest, ApplySetsReplacesOrRemovesThePrefix)
{
    struct Case {
        BlockFormat format;
        QString line;
        QString expected;
    };
    // Applying the format a line already has removes it, as for "# T" with heading 1. Numbered
    // lists match by kind and not by number, so "12. " is removed too. Indentation stays in front
    // of the new prefix, and formats without a prefix leave the line as it is.
    const QList<Case> cases = {
        {BlockFormat::heading2, "# T", "## T"},
        {BlockFormat::heading1, "# T", "T"},
        {BlockFormat::paragraph, "### T", "T"},
        {BlockFormat::paragraph, "- [ ] T", "T"},
        {BlockFormat::quote, "  - item", "  > item"},
        {BlockFormat::bulletList, "7. seven", "- seven"},
        {BlockFormat::numberedList, "12. twelve", "twelve"},
        {BlockFormat::task, "plain", "- [ ] plain"},
        {BlockFormat::codeBlock, "# T", "# T"},
        {BlockFormat::divider, "text", "text"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.format.rawValue() + " on " + c.line).toStdString());
        EXPECT_EQ(BlockFormat::apply(c.format, c.line), c.expected);
    }
}

TEST(BlockFormatTest, CatalogueAndRawValues)
{
    // This stops the test on a mismatch, because the loop below indexes the catalogue by table
    // position. That also fixes the order of the formats.
    ASSERT_EQ(BlockFormat::allCases().size(), 14);
    const struct {
        BlockFormat::Case format;
        const char *raw;
        const char *title;
    } table[] = {
        {BlockFormat::paragraph, "paragraph", "Body"},
        {BlockFormat::heading1, "heading1", "Heading 1"},
        {BlockFormat::heading2, "heading2", "Heading 2"},
        {BlockFormat::heading3, "heading3", "Heading 3"},
        {BlockFormat::heading4, "heading4", "Heading 4"},
        {BlockFormat::heading5, "heading5", "Heading 5"},
        {BlockFormat::heading6, "heading6", "Heading 6"},
        {BlockFormat::bulletList, "bulletList", "Bulleted List"},
        {BlockFormat::numberedList, "numberedList", "Numbered List"},
        {BlockFormat::task, "task", "Task"},
        {BlockFormat::quote, "quote", "Quote"},
        {BlockFormat::codeBlock, "codeBlock", "Code Block"},
        {BlockFormat::divider, "divider", "Divider"},
        {BlockFormat::table, "table", "Table"},
    };
    for (size_t i = 0; i < std::size(table); ++i) {
        const BlockFormat format = table[i].format;
        EXPECT_EQ(BlockFormat::allCases()[qsizetype(i)], format);
        EXPECT_EQ(format.rawValue(), QString::fromUtf8(table[i].raw));
        EXPECT_EQ(BlockFormat::fromRawValue(QString::fromUtf8(table[i].raw)), format);
        EXPECT_EQ(format.title(), QString::fromUtf8(table[i].title));
    }
    // Titles are not raw values, and the case of the letters matters.
    EXPECT_FALSE(BlockFormat::fromRawValue("Heading 1"));
    EXPECT_FALSE(BlockFormat::fromRawValue("Heading1"));
    // Longer prefixes come first, so that "- [ ] " is found before "- ". The empty prefix starts
    // any line and must therefore be last.
    EXPECT_EQ(BlockFormat::allLinePrefixes(),
              QStringList({"###### ", "##### ", "- [ ] ", "#### ", "### ", "## ", "1. ", "# ", "- ", "> ", ""}));
    // Body text has an empty prefix, while a table has none; callers must keep the two apart.
    EXPECT_EQ(BlockFormat(BlockFormat::paragraph).linePrefix(), QString(""));
    EXPECT_FALSE(BlockFormat(BlockFormat::table).linePrefix());
    EXPECT_EQ(BlockFormat(BlockFormat::heading4).headingLevel(), 4);
    // Offset 4 is just after the opening fence and its line feed, on the empty line between the
    // fences.
    EXPECT_EQ(BlockFormat(BlockFormat::codeBlock).insertion(), (BlockFormat::Insertion{"```\n\n```", 4}));
    EXPECT_EQ(BlockFormat(BlockFormat::table).insertion()->caretOffset, 2);
    EXPECT_EQ(BlockFormat::paragraphStyles().size(), 7);
}
