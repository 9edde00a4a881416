/*
 * Pins how ^name anchors at line ends are found, checked, suggested and read back, and how the
 * command at the caret uses them. Names go through one path: a block is located from the caret, an
 * anchor already in it is reused, and otherwise a suggested or given name is validated and
 * returned as an edit. Lines are counted from 0 in results and from 1 in messages. The tests share
 * no state, and their offsets index the literal notes, so changing a note means recounting them.
 */
#include "TovelCore/Markdown/TovelBlockAnchor.h"

#include <gtest/gtest.h>

using TovelBlockAnchor::Refusal;

TEST(TovelBlockAnchor, FindsAnchorsOnlyAfterBlanksAtLineEnds)
{
    struct Case {
        const char *text;
        QStringList names;
    };
    // The caret needs a blank in front of it, so "  ^idea" counts while "^idea" at the start of a
    // line does not. After the name only blanks may follow up to the line end.
    const Case cases[] = {
        {"Idea here ^idea", {"idea"}},
        {"Idea here^idea", {}},
        {"^idea", {}},
        {"  ^idea", {"idea"}},
        {"Idea ^idea  ", {"idea"}},
        {"Idea ^idea more", {}},
        {"Idea ^my idea", {}},
        {"a ^one\nb ^two_2", {"one", "two_2"}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const auto &anchor : TovelBlockAnchor::anchors(QString::fromUtf8(c.text)))
            found.append(anchor.name);
        EXPECT_EQ(found, c.names) << c.text;
    }
}

TEST(TovelBlockAnchor, AnchorLinesCountEveryLineTerminator)
{
    const QString text = QStringLiteral("a\r\nb\rc\u2028d ^x");
    const auto found = TovelBlockAnchor::anchors(text);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].line, 3);
    EXPECT_EQ(found[0].range, TextRange(8, 3));
}

TEST(TovelBlockAnchor, ValidateRefusesInOrder)
{
    const QString note = QStringLiteral("one\n\ntwo\n\nThe idea here ^idea\n");
    struct Case {
        const char *name;
        std::optional<Refusal> expected;
    };
    // Names are trimmed before the checks. Six hex digits in either case are refused, while the
    // five of "a1b2c" pass. "Idea" clashes with ^idea because the duplicate check ignores case.
    const Case cases[] = {
        {" ", Refusal{Refusal::empty}},
        {"my idea", Refusal{Refusal::badCharacters}},
        {"a.b", Refusal{Refusal::badCharacters}},
        {"a1b2c3", Refusal{Refusal::looksMachineMade}},
        {"DEADBE", Refusal{Refusal::looksMachineMade}},
        {"Idea", Refusal::alreadyUsedOnLine(4)},
        {" décision_2-b ", std::nullopt},
        {"a1b2c", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TovelBlockAnchor::validate(QString::fromUtf8(c.name), note), c.expected) << c.name;
    EXPECT_EQ(Refusal::alreadyUsedOnLine(4).description(), "This note already has a ^reference by that name, on line 5.");
    EXPECT_EQ(Refusal{Refusal::empty}.description(), "A block reference needs a name.");
}

TEST(TovelBlockAnchor, SuggestsNamesFromTheFirstWords)
{
    // The apostrophe splits "Don't" into two words, so the first three words give don-t-panic and
    // "again" is left out.
    EXPECT_EQ(TovelBlockAnchor::suggestedName("Don't panic, again!", ""), "don-t-panic");
    EXPECT_EQ(TovelBlockAnchor::suggestedName("Don't panic, again!", "Don't panic now ^don-t-panic"), "don-t-panic-2");
    // Here the short name decision is taken, but the three-word name is free and needs no number.
    // With a single word to work from, the next line has to fall back on -2.
    EXPECT_EQ(TovelBlockAnchor::suggestedName("Decision: we ship.", "Earlier text ^decision"), "decision-we-ship");
    EXPECT_EQ(TovelBlockAnchor::suggestedName("Decision", "Earlier text ^decision"), "decision-2");
    // An anchor already in the text is left out of the words.
    EXPECT_EQ(TovelBlockAnchor::suggestedName("The cost ^old", ""), "the-cost");
    EXPECT_EQ(TovelBlockAnchor::suggestedName("...", ""), "note");
    EXPECT_EQ(TovelBlockAnchor::suggestedName(QString(50, u'a'), ""), QString(40, u'a'));
    // Arabic-Indic digits are numbers but not valid name characters: no name can be made.
    EXPECT_EQ(TovelBlockAnchor::suggestedName(QStringLiteral("\u0661\u0662"), ""), QStringLiteral("\u0661\u0662-100"));
}

TEST(TovelBlockAnchor, ReadsTheAnchoredBlock)
{
    const QString note = QStringLiteral("Intro\n\nFirst line\nsecond line ^cost\nafter\n\nOther ^x");
    // The block runs from the top of its paragraph down to the anchored line, so "after" is left
    // out, and the anchor itself is cut from the text.
    EXPECT_EQ(TovelBlockAnchor::blockText("cost", note), "First line\nsecond line");
    // Reading matches case exactly, unlike the duplicate check in validate.
    EXPECT_EQ(TovelBlockAnchor::blockText("Cost", note), std::nullopt);
    EXPECT_EQ(TovelBlockAnchor::blockText("x", note), "Other");
    EXPECT_EQ(TovelBlockAnchor::resolve(" ^cost ", note), "First line\nsecond line");
    EXPECT_EQ(TovelBlockAnchor::resolve("^", note), std::nullopt);
    EXPECT_EQ(TovelBlockAnchor::nameFromAnchor("Heading"), std::nullopt);
    EXPECT_TRUE(TovelBlockAnchor::isBlockReference(" ^"));
    EXPECT_FALSE(TovelBlockAnchor::isBlockReference("Goals"));
    // An anchor counted on a carriage-return line has no line-feed line to read.
    EXPECT_EQ(TovelBlockAnchor::blockText("z", QStringLiteral("a\rb\rc ^z")), std::nullopt);
}

TEST(BlockReferenceCommand, FindsTheBlockAtTheCaret)
{
    const QString note = QStringLiteral("one\ntwo\nthree\n\n- a\n- b");
    // The span includes both end lines: 0 to 2 covers one, two and three.
    EXPECT_EQ(BlockReferenceCommand::blockLines(note, TextRange(5, 0)), (BlockReferenceCommand::LineSpan{0, 2}));
    EXPECT_EQ(BlockReferenceCommand::blockLines(note, TextRange(14, 0)), std::nullopt); // blank line
    // Offset 13 is the end of "three", just before its line feed, so the caret still belongs to
    // that line; one further is the blank line.
    EXPECT_EQ(BlockReferenceCommand::blockLines(note, TextRange(13, 0)), (BlockReferenceCommand::LineSpan{0, 2}));
    // Offsets beyond either end are clamped to the note, so 999 lands in the last block and -3 in
    // the first.
    EXPECT_EQ(BlockReferenceCommand::blockLines(note, TextRange(999, 0)), (BlockReferenceCommand::LineSpan{4, 5}));
    EXPECT_EQ(BlockReferenceCommand::blockLines(note, TextRange(-3, 0)), (BlockReferenceCommand::LineSpan{0, 2}));
    EXPECT_EQ(BlockReferenceCommand::blockText(note, TextRange(16, 0)), "- a\n- b");
}

TEST(BlockReferenceCommand, AnchorsOrReusesAndLinks)
{
    using Result = BlockReferenceCommand::Result;
    const QString reused = QStringLiteral("first\nsecond ^x\n\nLast line   ");
    // The block's second line already carries ^x, so that name comes back with an empty edit, even
    // though the caret is on the first line.
    EXPECT_EQ(BlockReferenceCommand::anchor(reused, TextRange(1, 0)), (Result{"x", TextRange(0, 0), "", true}));
    EXPECT_FALSE(BlockReferenceCommand::anchor(reused, TextRange(1, 0))->changesTheDocument());
    // The edit replaces the three trailing blanks at offsets 26 to 28, so exactly one blank ends
    // up before the anchor.
    EXPECT_EQ(BlockReferenceCommand::anchor(reused, TextRange(18, 0)), (Result{"last-line", TextRange(26, 3), " ^last-line", false}));
    EXPECT_EQ(BlockReferenceCommand::anchor(reused, TextRange(18, 0), QStringLiteral(" cost ")),
              (Result{"cost", TextRange(26, 3), " ^cost", false}));
    // "X" differs from the existing ^x by case alone and is refused; the next line fails because
    // offset 16 is a blank line.
    EXPECT_EQ(BlockReferenceCommand::anchor(reused, TextRange(18, 0), QStringLiteral("X")), std::nullopt);
    EXPECT_EQ(BlockReferenceCommand::anchor(reused, TextRange(16, 0)), std::nullopt);
    EXPECT_EQ(BlockReferenceCommand::anchor(QStringLiteral("\u0661\u0662"), TextRange(0, 0)), std::nullopt);

    EXPECT_EQ(BlockReferenceCommand::link("Plan", "cost", true), "![[Plan#^cost]]");
    EXPECT_EQ(BlockReferenceCommand::link("Plan", "cost"), "[[Plan#^cost]]");
}
