/*
 * Checks the book look of prose: first lines indented after prose, blank lines shrunk to strips,
 * scene breaks centred. BookParagraphs reads the source text to decide what each paragraph is and
 * writes paragraph styles into a storage holding the same text, so the offsets of the two must
 * match. Neighbouring paragraphs decide much of the result, which is why the tests also cover how
 * far an edit reaches and how blank lines are set back. The last test covers the focus painter's
 * own idea of what counts as prose.
 */
#include "TovelEditorKit/BookParagraphs.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelText/Font.h"
#include "TovelText/TextStorage.h"

#include <gtest/gtest.h>

namespace {

// Passed to each apply call here; a scene break must get this much space above and below.
const qreal pitch = 22;

// A storage holding `source`, book-styled whole with a 16-point body (indent 24).
struct Book {
    QString source;
    TextStorage storage;
    explicit Book(const QString &text, bool indentFirst = false) : source(text), storage(text)
    {
        BookParagraphs::apply(storage, source, {0, source.size()}, Font(QStringLiteral("Sans"), 16), indentFirst, pitch);
    }
    // Empty where no paragraph style was ever set, which is not the same as a style with zero
    // indent.
    std::optional<ParagraphStyle> style(qsizetype at) const
    {
        return storage.attribute(TextAttribute::paragraphStyle, at).paragraphStyle();
    }
    qreal indentAt(const char *paragraphText) const
    {
        const qsizetype at = source.indexOf(QString::fromUtf8(paragraphText));
        EXPECT_GE(at, 0) << paragraphText;
        // A missing style reads as indent 0, so a 0 from here does not show that the paragraph was
        // styled.
        return style(at).value_or(ParagraphStyle()).firstLineHeadIndent;
    }
    // Here 0 means that the line's height is not limited, whether or not a style is set.
    qreal heightAt(qsizetype at) const { return style(at).value_or(ParagraphStyle()).maximumLineHeight; }
};

} // namespace

TEST(BookParagraphs, IndentIsOneAndAHalfBodySizesRounded)
{
    const QString source = QStringLiteral("One.\n\nTwo.\n");
    // Halves round up: 11 gives 16.5 and so 17, 15 gives 22.5 and so 23, while 16 gives 24
    // exactly.
    for (auto [size, expected] : {std::pair{11.0, 17.0}, {15.0, 23.0}, {16.0, 24.0}}) {
        // Position 6 is the start of "Two.", past the first paragraph and the blank line.
        EXPECT_EQ(BookParagraphs::indent(6, source, Font(QStringLiteral("Sans"), size)), expected) << size;
        EXPECT_EQ(BookParagraphs::indent(0, source, Font(QStringLiteral("Sans"), size), true), expected) << size;
    }
    // The first paragraph has no prose before it and stays flush unless the caller asks otherwise.
    EXPECT_EQ(BookParagraphs::indent(0, source, Font(QStringLiteral("Sans"), 16)), 0);
}

TEST(BookParagraphs, ProseAfterProseIsIndentedAndTheBlankLineCollapses)
{
    const Book book(QStringLiteral("First para.\n\nSecond para.\nThird line.\n"));
    EXPECT_EQ(book.indentAt("First"), 0);
    EXPECT_EQ(book.indentAt("Second"), 24);
    // A single line break is enough to begin a new paragraph with its own indent.
    EXPECT_EQ(book.indentAt("Third"), 24);
    // The newline at 11 still ends the first paragraph; the one at 12 is the blank line.
    const ParagraphStyle blank = book.style(12).value();
    // Minimum and maximum are equal, which fixes the height whatever the font would need.
    EXPECT_EQ(blank.minimumLineHeight, BookParagraphs::blankHeight);
    EXPECT_EQ(blank.maximumLineHeight, BookParagraphs::blankHeight);
    EXPECT_EQ(blank.paragraphSpacingBefore, 0);
    EXPECT_EQ(blank.firstLineHeadIndent, 24); // where typing will start

    EXPECT_EQ(Book(QStringLiteral("First para.\n\nSecond.\n"), true).indentAt("First"), 24);
}

TEST(BookParagraphs, NoIndentAfterBlocksOrManualBreaks)
{
    // Blocks and scene breaks suppress the indent even across several blank lines. So do breaks
    // made by hand: a backslash, two trailing spaces, or a line holding just two spaces, where a
    // truly empty line would not.
    const char *sources[] = {
        "# Heading\n\nText.\n",
        "- item\n\nText.\n",
        "1. item\n\nText.\n",
        "> quote\n\nText.\n",
        "* * *\n\nText.\n",
        "***\n\n\n\nText.\n",
        "Prose\\\nText.\n",
        "Prose  \nText.\n",
        "Prose.\n  \nText.\n",
    };
    for (const char *source : sources)
        EXPECT_EQ(Book(QString::fromUtf8(source)).indentAt("Text."), 0) << source;
    // The same two lines without the trailing spaces or backslash: the indent is back.
    EXPECT_EQ(Book(QStringLiteral("Prose\nText.\n")).indentAt("Text."), 24);
}

TEST(BookParagraphs, SceneBreaksAreCentredWithAirButRulesAreNot)
{
    const Book book(QStringLiteral("Before.\n\n* * *\n\nAfter.\n"));
    const ParagraphStyle scene = book.style(9).value();
    EXPECT_EQ(scene.alignment, TextAlignment::center);
    // An indent would shift the centred marks to the right, so it is cleared.
    EXPECT_EQ(scene.firstLineHeadIndent, 0);
    EXPECT_EQ(scene.paragraphSpacingBefore, pitch);
    EXPECT_EQ(scene.paragraphSpacing, pitch);

    // Hyphens make a rule, which reads as prose here.
    const Book rule(QStringLiteral("Before.\n\n---\n\nAfter.\n"));
    EXPECT_NE(rule.style(9).value_or(ParagraphStyle()).alignment, TextAlignment::center);
    // Unlike after "* * *", the paragraph after a rule is indented as after any prose.
    EXPECT_EQ(rule.indentAt("After"), 24);
}

TEST(BookParagraphs, BlankLineHeights)
{
    // Three blank lines: strip, full line, strip.
    const Book three(QStringLiteral("A.\n\n\n\nB.\n"));
    // The blank lines are the newlines at 3, 4 and 5. Only the middle one keeps a natural height,
    // so a wide gap in the source still shows as one empty line.
    EXPECT_EQ(three.heightAt(3), 4);
    EXPECT_EQ(three.heightAt(4), 0);
    EXPECT_EQ(three.heightAt(5), 4);
    // A blank last paragraph keeps its natural height.
    const Book last(QStringLiteral("A.\n\n"));
    EXPECT_EQ(last.heightAt(3), 0);
    // An empty line after a backslash break belongs to the paragraph.
    const Book broken(QStringLiteral("A.\\\n\nB.\n"));
    // The break at 3 follows a backslash, so the newline at 4 is a line of that paragraph and must
    // not shrink to a strip.
    EXPECT_TRUE(BookParagraphs::holdsALine({4, 1}, broken.source));
    EXPECT_EQ(broken.heightAt(4), 0);
    EXPECT_FALSE(BookParagraphs::holdsALine({0, 1}, QStringLiteral("\n\nA")));
}

TEST(BookParagraphs, BlocksKeepTheirStyles)
{
    const QString source = QStringLiteral("Prose.\n\n# Head\n- item\n> quote\n```\ncode\n```\nEnd.\n");
    TextStorage storage(source);
    // Values that no book style would produce, so any write to a block shows up in the comparison.
    ParagraphStyle marked;
    marked.firstLineHeadIndent = 99;
    marked.headIndent = 7;
    storage.addAttribute(TextAttribute::paragraphStyle, marked, {0, source.size()});
    BookParagraphs::apply(storage, source, {0, source.size()}, Font(QStringLiteral("Sans"), 16), false, pitch);
    for (const char *block : {"# Head", "- item", "> quote", "```\ncode", "```\nEnd"})
        EXPECT_EQ(storage.attribute(TextAttribute::paragraphStyle, source.indexOf(QString::fromUtf8(block))).paragraphStyle(), marked) << block;
    // Prose keeps what it had beyond the indent.
    const ParagraphStyle prose = storage.attribute(TextAttribute::paragraphStyle, 0).paragraphStyle().value();
    EXPECT_EQ(prose.firstLineHeadIndent, 0);
    // Only the first-line indent was replaced, from 99 to 0. Apply edits the style it finds and
    // does not start from a fresh one.
    EXPECT_EQ(prose.headIndent, 7);
}

TEST(BookParagraphs, ScopeCoversWholeParagraphsAndClamps)
{
    const QString source = QStringLiteral("First para.\n\nSecond para.\n");
    TextStorage storage(source);
    const Font body(QStringLiteral("Sans"), 16);
    // Position 17 lies inside "Second", whose paragraph begins at 13.
    BookParagraphs::apply(storage, source, {17, 1}, body, false, pitch);
    TextRange effective;
    const auto style = storage.attribute(TextAttribute::paragraphStyle, 17, &effective).paragraphStyle();
    EXPECT_EQ(style.value_or(ParagraphStyle()).firstLineHeadIndent, 24);
    // The style covers 13 characters from 13, the whole paragraph with its newline, though the
    // scope was a single character.
    EXPECT_EQ(effective, TextRange(13, 13));
    // Outside the scope there must be no style at all, not just a zero indent.
    EXPECT_FALSE(storage.attribute(TextAttribute::paragraphStyle, 0).paragraphStyle());

    TextStorage untouched(source);
    // Three scopes without any text: zero length, a start past the end, and a length of 5 over an
    // empty source.
    BookParagraphs::apply(untouched, source, {5, 0}, body, false, pitch);
    BookParagraphs::apply(untouched, source, {source.size() + 4, 3}, body, false, pitch);
    TextStorage empty;
    BookParagraphs::apply(empty, QString(), {0, 5}, body, false, pitch);
    for (qsizetype i = 0; i < source.size(); ++i)
        ASSERT_FALSE(untouched.attribute(TextAttribute::paragraphStyle, i).paragraphStyle()) << i;

    // A scope running past the text, or starting before it, is cut to it.
    TextStorage clamped(source);
    BookParagraphs::apply(clamped, source, {-5, 1000}, body, false, pitch);
    EXPECT_EQ(clamped.attribute(TextAttribute::paragraphStyle, 20).paragraphStyle().value().firstLineHeadIndent, 24);
}

TEST(BookParagraphs, ReachOfAnEdit)
{
    struct Case {
        const char *source;
        TextRange edited;
        TextRange reach;
    };
    // A range ends just past the newline: {6, 9} runs from the first blank line at 6 through the
    // heading's newline at 14. In plain prose the reach starts at the edit itself and not at the
    // paragraph's start, so {5, 0} gives {5, 12}.
    const Case cases[] = {
        {"Para.\n\n\n# Head\nMore.\n", {6, 0}, {6, 9}},   // both blank lines and the heading
        {"Para.\n\n\n# Head\nMore.\n", {8, 0}, {6, 9}},   // from the heading back over the blanks
        {"Some prose here.\nNext.\n", {5, 0}, {5, 12}},   // to the end of the paragraph
        {"\n\nText.\n", {2, 0}, {0, 8}},                  // blank lines at the start: from 0
        {"Text.", {50, 4}, {5, 0}},                       // out of range: clamped
        {"", {0, 0}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BookParagraphs::reach(c.edited, QString::fromUtf8(c.source)), c.reach) << c.source << " @" << c.edited.location;
}

TEST(BookParagraphs, ResetGivesBlankLinesTheStyle)
{
    Book book(QStringLiteral("A.\n\n\n\nB.\n\nC.\n"));
    ParagraphStyle plain;
    plain.lineSpacing = 3;
    // The range takes in the blank lines at 3 to 5 and also parts of A and B, which are not blank
    // and must be passed over.
    BookParagraphs::resetBlankLines({0, 7}, book.source, book.storage, plain);
    // The given style replaces the old one entirely, on the strips and on the full-height line
    // alike.
    for (qsizetype blank : {3, 4, 5})
        EXPECT_EQ(book.style(blank), plain) << blank;
    EXPECT_EQ(book.heightAt(9), 4); // outside the range
    EXPECT_NE(book.style(0), plain);
}

TEST(EditorFocusPainter, ProseTest)
{
    // A marker counts even with nothing after it, as in "-" or "3.", so a line just being started
    // as an item is already not prose. Four spaces or a tab make code.
    const char *notProse[] = {"  - bullet", "1. one", "12) twelve", "# Head", "> quote", "| a | b |", "```swift", "~~~",
                              "    code", "\tcode", "", "   ", "-", "* ", "+\tplus", "3.", "\n", " \r\n"};
    for (const char *text : notProse)
        EXPECT_FALSE(EditorFocusPainter::isProse(QString::fromUtf8(text))) << '"' << text << '"';
    // Near misses: a star, hyphen or number with no space after its mark is text, as in "-5
    // degrees" or "3.14", and two leading spaces are too few for code.
    const char *prose[] = {"*emphasised* word", "-5 degrees", "3.14 is pi", "1999 was a year", "42", "Ordinary words.",
                           "  two spaces in", "`code` span", "٣.٥ in Arabic-Indic digits"};
    for (const char *text : prose)
        EXPECT_TRUE(EditorFocusPainter::isProse(QString::fromUtf8(text))) << '"' << text << '"';
}
