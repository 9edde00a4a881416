/*
 * Checks the command that adds or removes inline marks around a selection, together with the
 * recognition of underline tags. A command does not change the text itself: it returns a range to
 * replace, the replacement and the selection to set afterwards, which a helper applies to a copy.
 * The last test joins three parts as an editor would: it parses a note, finds the run around a
 * caret and toggles the mark over that run.
 */
#include "TovelCore/Editing/InlineWrapCommand.h"
#include "TovelCore/Editing/TovelInlineHTML.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include "../Markdown/TrickyMarkdown.h"

#include <gtest/gtest.h>

namespace {

struct Applied {
    QString text;
    TextRange selection;
};

// The edited range counts in the text before the edit and the selection in the text after it, so
// the selection must be read against the changed copy.
Applied applied(const QString &text, const InlineWrapCommand::Result &result)
{
    QString out = text;
    out.replace(result.editedRange.location, result.editedRange.length, result.replacement);
    return {out, result.selection};
}

} // namespace

TEST(InlineWrapCommandTest, Toggle)
{
    struct Case {
        const char *name;
        InlineMark mark;
        QString text;
        TextRange selection;
        QString expected;
        // The text under the new selection, empty for a caret. Comparing it shows that the marks
        // themselves are not selected.
        QString expectedSelected;
    };
    // The length of the star run decides between adding and removing. One star can come off
    // "***both***" and leave bold, but "**bold**" has no italic star to give, so toggling italic
    // there adds one on each side. Line prefixes, surrounding blanks and a final line break are
    // kept out of the marks, since marks placed there would break the block syntax or not count as
    // emphasis.
    const QList<Case> cases = {
        {"bold off, content selected", InlineMark::bold, "**bold**", {2, 4}, "bold", "bold"},
        {"bold off, marks selected", InlineMark::bold, "**bold**", {0, 8}, "bold", "bold"},
        {"italic inside bold adds marks", InlineMark::italic, "**bold**", {2, 4}, "***bold***", "bold"},
        {"italic off from bold italic", InlineMark::italic, "***both***", {3, 4}, "**both**", "both"},
        {"bold off from bold italic", InlineMark::bold, "***both***", {3, 4}, "*both*", "both"},
        {"double backticks are no code mark", InlineMark::code, "``x``", {2, 1}, "```x```", "x"},
        {"underline off without run test", InlineMark::underline, "<u>text</u>", {3, 4}, "text", "text"},
        {"blanks stay outside", InlineMark::bold, " word ", {0, 6}, " **word** ", "word"},
        {"heading marks stay outside", InlineMark::bold, "# Title", {0, 7}, "# **Title**", "Title"},
        {"list marker stays outside", InlineMark::bold, "- item", {0, 6}, "- **item**", "item"},
        {"a trailing line break stays outside", InlineMark::italic, "ab\ncd", {0, 3}, "*ab*\ncd", "ab"},
        {"caret between marks", InlineMark::bold, "ab", {1, 0}, "a****b", ""},
        {"caret inside four stars adds a pair", InlineMark::bold, "a****b", {3, 0}, "a********b", ""},
        {"selection beyond the text is clamped", InlineMark::bold, "ab", {1, 10}, "a**b**", "b"},
        {"selection inside the prefix collapses to its end", InlineMark::bold, "## T", {0, 2}, "##**** T", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Applied result = applied(c.text, InlineWrapCommand::toggle(c.mark, c.text, c.selection));
        EXPECT_EQ(result.text, c.expected);
        EXPECT_EQ(result.selection.of(result.text), c.expectedSelected);
    }
    // The caret lands between the marks.
    EXPECT_EQ(InlineWrapCommand::toggle(InlineMark::bold, "ab", {1, 0}).selection, TextRange(3, 0));
}

TEST(InlineWrapCommandTest, RemovalCoversTheMarks)
{
    // With just the word selected, the edit still covers {2, 8}, stars included. The new selection
    // starts at 2 because two opening stars in front of the word are gone.
    const auto result = InlineWrapCommand::toggle(InlineMark::bold, "x **bold** y", {4, 4});
    EXPECT_EQ(result, (InlineWrapCommand::Result{"bold", {2, 8}, {2, 4}}));
}

TEST(InlineWrapCommandTest, ApplyNeverRemoves)
{
    // Toggling this same selection would take the stars away; apply adds a second pair regardless.
    const Applied result = applied("**b**", InlineWrapCommand::apply(QStringLiteral("**"), "**b**", {2, 1}));
    EXPECT_EQ(result.text, "****b****");
}

TEST(InlineWrapCommandTest, RunLength)
{
    // Index 2 is the middle star, so the count has to run in both directions. An index on another
    // character, before the text or at its end gives 0.
    EXPECT_EQ(InlineWrapCommand::runLength("a***b", 2, u'*'), 3);
    EXPECT_EQ(InlineWrapCommand::runLength("a***b", 0, u'*'), 0);
    EXPECT_EQ(InlineWrapCommand::runLength("a***b", -1, u'*'), 0);
    EXPECT_EQ(InlineWrapCommand::runLength("a***b", 5, u'*'), 0);
}

TEST(TovelInlineHTMLTest, UnderlineTags)
{
    // True stands for an opening tag, false for a closing one and nullopt for anything else.
    // Letter case and blanks around the tag do not matter, but attributes, a slash at the end, a
    // blank inside the bracket or a line break afterwards rule it out.
    const QList<std::pair<QString, std::optional<bool>>> cases = {
        {"<u>", true}, {"<U>", true}, {"  <u> ", true}, {"</u>", false}, {"</U>", false},
        {"<u class=x>", std::nullopt}, {"<u/>", std::nullopt}, {"< u>", std::nullopt}, {"<u>\n", std::nullopt},
    };
    for (const auto &[html, expected] : cases)
        EXPECT_EQ(TovelInlineHTML::underlineTag(html), expected) << html.toStdString();
}

TEST(InlineWrapCommandTest, TogglingARunOffOnTrickyNotesTakesOnlyItsMarks)
{
    // The editor finds the run around the caret in the parsed note and toggles its mark over it.
    const QList<std::tuple<MarkdownNode::Type, InlineFormattingKind, InlineMark>> kinds = {
        {MarkdownNode::Type::strong, InlineFormattingKind::bold, InlineMark::bold},
        {MarkdownNode::Type::emphasis, InlineFormattingKind::italic, InlineMark::italic},
        {MarkdownNode::Type::strikethrough, InlineFormattingKind::strikethrough, InlineMark::strikethrough},
    };
    for (const QString &text : TrickyMarkdown::notes()) {
        SCOPED_TRACE(text.left(80).toStdString());
        for (const MarkdownNode &node : TovelMarkdown::parse(text).flattened()) {
            for (const auto &[type, kind, mark] : kinds) {
                // A node without children offers no content in which to place the caret.
                if (!node.is(type) || node.children.isEmpty())
                    continue;
                // The first child begins where the content does, so the caret lies within the run
                // rather than on an outer edge.
                const qsizetype caret = node.children.first().range.location;
                const std::optional<TextRange> run = InlineFormattingSelection::run(kind, caret, text);
                ASSERT_TRUE(run.has_value()) << caret;
                const Applied after = applied(text, InlineWrapCommand::toggle(mark, text, *run));
                if (after.text.size() > text.size())
                    continue; // the marks did not pass the run test and were added instead
                // What the run loses is its two marks together. For "**bold**" that is 8 - 4 = 4,
                // two characters on each side.
                const qsizetype width = run->of(text).size() - after.selection.length;
                QString expected = text;
                // The closing mark goes first; removing the opening one earlier would shift the
                // end of the run.
                expected.remove(run->end() - width / 2, width / 2);
                expected.remove(run->location, width / 2);
                EXPECT_EQ(after.text.toStdString(), expected.toStdString()) << run->of(text).toStdString();
                // The expected text above drops characters by count alone, so this makes sure that
                // they were the toggled mark.
                EXPECT_TRUE(run->of(text).startsWith(mark.opening)) << run->of(text).toStdString();
            }
        }
    }
}
