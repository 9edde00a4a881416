/*
 * Checks how a selection is read as on, off or mixed for each inline formatting kind, and how the
 * run of a kind around an offset is found. The read results are turned into a short string that
 * names just the kinds that are not off, so a case with nothing active expects an empty string.
 * Selections outside the text must read as off rather than fail.
 */
#include "TovelCore/Editing/InlineFormattingSelection.h"

#include <gtest/gtest.h>

namespace {

using Kind = InlineFormattingKind;

// The kinds that do not read off, as "bold=On italic=Mixed".
std::string state(const QString &text, TextRange selection)
{
    const InlineFormattingSelection read = InlineFormattingSelection::read(text, selection);
    QStringList parts;
    // The order of allCases() decides the order of the words, which is why expected strings name
    // bold before italic.
    for (InlineFormattingKind kind : InlineFormattingKind::allCases()) {
        if (read[kind] != FormattingPresence::off)
            parts.append(kind.rawValue() + u'=' + read[kind].rawValue());
    }
    return parts.join(u' ').toStdString();
}

// 36 characters long. The bad-id case below cuts it to 35 and adds an "x", so the length stays
// right and just the last character is no hex digit.
const QString uuid = QStringLiteral("123e4567-e89b-12d3-a456-426614174000");

} // namespace

TEST(InlineFormattingSelectionTest, Read)
{
    struct Case {
        const char *name;
        QString text;
        TextRange selection;
        const char *expected;
    };
    // A run includes the position before its opening marks but not the one after its closing
    // marks: a caret at 2 in "a **bold** b" is on, a caret at 8 in "**bold**" is off. Selecting a
    // whole link reads as on, while selecting underline tags along with their text reads as mixed.
    const QList<Case> cases = {
        {"caret inside bold", "a **bold** b", {5, 0}, "bold=On"},
        {"caret before the opening marks", "a **bold** b", {2, 0}, "bold=On"},
        {"caret at the very end", "**bold**", {8, 0}, ""},
        {"from bold into plain text", "a **bold** b", {5, 7}, "bold=Mixed"},
        {"two bold runs", "**a** and **b**", {0, 15}, "bold=Mixed"},
        {"caret in bold italic", "***x***", {3, 0}, "bold=On italic=On"},
        {"underlined text", "<u>x</u>", {3, 1}, "underline=On"},
        {"underline tags selected", "<u>x</u>", {0, 8}, "underline=Mixed"},
        {"unclosed underline ends with its paragraph", "<u>a b\n\nnext", {9, 1}, ""},
        {"unclosed underline covers the rest of its paragraph", "<u>a b\n\nnext", {5, 1}, "underline=On"},
        {"styled highlight", "==marked=={.style-" + uuid + "}", {2, 6}, ""},
        {"highlight with a bad style id", "==marked=={.style-" + uuid.left(35) + "x}", {2, 6}, "highlight=On"},
        {"fenced code", "```\n**x**\n```\n", {5, 1}, ""},
        {"inline code", "a `code` b", {3, 4}, "code=On"},
        {"link", "[label](target)", {0, 15}, "link=On"},
        {"wikilink", "[[Note]]", {0, 8}, ""},
        {"selection beyond the text", "**a**", {9, 0}, ""},
        {"negative length", "**a**", {1, -1}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(state(c.text, c.selection), c.expected);
    }
    // The largest possible location must take the same path as any other caret beyond the text and
    // give the all-off value.
    EXPECT_EQ(InlineFormattingSelection::read("abc", {std::numeric_limits<qsizetype>::max(), 0}),
              InlineFormattingSelection::empty());
}

// The bold run inside "***x***" leaves the outermost stars to the italic run.
TEST(InlineFormattingSelectionTest, NestedRunsLeaveTheOuterMarksOut)
{
    EXPECT_EQ(state("***x***", {0, 7}), "bold=Mixed italic=On");
}

TEST(InlineFormattingSelectionTest, KindsAndRawValues)
{
    EXPECT_EQ(InlineFormattingKind::fromMark(InlineMark::bold), Kind::bold);
    EXPECT_EQ(InlineFormattingKind::fromMark(InlineMark::code), Kind::code);
    // A mark whose opening and closing differ from those of a known kind has no kind, even though
    // its opening is that of bold.
    EXPECT_FALSE(InlineFormattingKind::fromMark(InlineMark("**", "*")));
    EXPECT_EQ(InlineFormattingKind::fromRawValue("strikethrough"), Kind::strikethrough);
    EXPECT_FALSE(InlineFormattingKind::fromRawValue("Bold"));
    EXPECT_EQ(FormattingPresence::fromRawValue("Mixed"), FormattingPresence::mixed);
    EXPECT_EQ(InlineFormattingSelection::empty()[Kind::link], FormattingPresence::off);
}

TEST(InlineFormattingSelectionTest, Runs)
{
    // Offset 7 is the "b" inside both runs, so the kind alone picks the answer. Italic spans
    // offsets 2 to 12 and bold 5 to 9, marks included in both.
    const QString text = "x *a **b** c* y";
    EXPECT_EQ(InlineFormattingSelection::run(Kind::italic, 7, text), TextRange(2, 11));
    EXPECT_EQ(InlineFormattingSelection::run(Kind::bold, 7, text), TextRange(5, 5));
    EXPECT_FALSE(InlineFormattingSelection::run(Kind::bold, 0, text));
    // The text has six characters, so offset 7 lies past its end and no run is found.
    EXPECT_FALSE(InlineFormattingSelection::run(Kind::code, 7, "`code`"));
}
