/*
 * Checks how quotes and callouts are indented, barred and hidden. A quoted line carries the bar's
 * colour and indent on its characters, so the tests find a word and read the attributes there.
 * Whether a plain line belongs to a quote depends on the lines above it, which is why several
 * tests vary what comes before the line, or start the scope below the quote. Callouts add a title
 * drawn from the kind, and its measured width moves the text to the right.
 */
#include "BlockTypographyFixture.h"

#include <gtest/gtest.h>

using namespace BlockTypography;

namespace {
// Looks only at the character where `line` begins, so callers pass the visible words, "item"
// rather than "- item".
bool barred(const Highlighted &note, const char *line) { return note.has(EditorAttribute::tovelQuoteBar, note.at(QString::fromUtf8(line))); }
} // namespace

TEST(BlockTypographyQuotes, NestingKeepsOneIndentAndOneBar)
{
    const Highlighted note = typeset(QStringLiteral("> single\n\n> > double\n"));
    // One mark or two, the result is the same: text and bar both at 37. Depth neither adds indent
    // nor changes the colour.
    for (const char *line : {"single", "double"}) {
        const qsizetype at = note.at(QString::fromUtf8(line));
        EXPECT_DOUBLE_EQ(note.paragraph(at).firstLineHeadIndent, 37) << line;
        EXPECT_DOUBLE_EQ(note.paragraph(at).headIndent, 37) << line;
        EXPECT_EQ(note.value(EditorAttribute::tovelQuoteBarIndent, at).number(), 37.0) << line;
        EXPECT_EQ(note.value(EditorAttribute::tovelQuoteBar, at).color(), SystemColors::tertiaryLabel()) << line;
        EXPECT_FALSE(note.hidden(at)) << line;
    }
    // All four characters of the double mark have to go, the space between the two signs included.
    const qsizetype marks = note.at("> > ");
    for (qsizetype i = marks; i < marks + 4; ++i)
        EXPECT_TRUE(note.hidden(i)) << i;
}

TEST(BlockTypographyQuotes, EmptyQuoteLineKeepsItsHeight)
{
    const Highlighted note = typeset(QStringLiteral("> one\n>\n> two\n"));
    // Finds the lone sign at 6; the other two are followed by a space. It is the whole line, so
    // once hidden it must itself carry both the anchor for the height and the bar that joins the
    // lines around it.
    const qsizetype empty = note.at(">\n");
    EXPECT_TRUE(note.hidden(empty));
    EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, empty));
    EXPECT_TRUE(note.has(EditorAttribute::tovelQuoteBar, empty));
}

TEST(BlockTypographyQuotes, WhatContinuesAQuoteAndWhatEndsIt)
{
    struct Case {
        const char *text;
        const char *line;
        bool continues;
    };
    // A plain line directly below goes on with the quote even without a mark. An item, a heading
    // or a blank line ends it, and a line of spaces or a bare CRLF is as blank as an empty one.
    const Case cases[] = {
        {"> quote\nplain after\n", "plain after", true},
        {"> quote\n- item\n", "item", false},
        {"> quote\n# Heading\n", "Heading", false},
        {"> quote\n\nplain after\n", "plain after", false},
        {"> quote\n   \nplain after\n", "plain after", false},
        {"> quote\r\n\r\nplain after\r\n", "plain after", false},
    };
    for (Profile profile : {Profile::markdownEditor, Profile::manuscript}) {
        for (const Case &c : cases) {
            const Highlighted note = typeset(QString::fromUtf8(c.text), profile);
            EXPECT_EQ(barred(note, c.line), c.continues) << c.text;
            // A continuing line has no mark of its own, so its first character is text and must
            // stay visible.
            if (c.continues)
                EXPECT_FALSE(note.hidden(note.at(QString::fromUtf8(c.line)))) << c.text;
        }
    }
}

TEST(BlockTypographyQuotes, ManuscriptLooksBackSixtyParagraphs)
{
    // A scope that starts below a quote and some plain lines continues it, up to 60 of them.
    for (int plain : {2, 59, 60}) {
        QString text = QStringLiteral("> quote\n");
        for (int i = 0; i < plain; ++i)
            text += QStringLiteral("plain %1\n").arg(i);
        // Taken before the last line is added, so the scope holds that line alone and the quote
        // can only be found by looking back.
        const qsizetype scope = text.size();
        text += QStringLiteral("first of scope\n");
        const Highlighted note = typesetBare(text, Profile::manuscript, TextRange{scope, text.size() - scope});
        // With 59 plain lines the quote is the 60th paragraph back and is still found; with 60 it
        // is the 61st and out of reach.
        EXPECT_EQ(barred(note, "first of scope"), plain < 60) << plain;
        EXPECT_EQ(quoteContinues(scope, text), plain < 60) << plain;
    }
    // At 0 there is nothing above to continue, even though a quote begins right there.
    EXPECT_FALSE(quoteContinues(0, QStringLiteral("> a\n")));
}

TEST(BlockTypographyQuotes, Callouts)
{
    const Highlighted note = typeset(QStringLiteral("> [!note] Remember\n> second line\n"));
    const CalloutIndents note14 = calloutIndents(QStringLiteral("note"), Font::systemFont(14));
    const qsizetype remember = note.at("Remember");
    // The quote sign, the bracketed kind and the space after it make up the first ten characters,
    // and all are hidden.
    for (qsizetype i = 0; i < remember; ++i)
        EXPECT_TRUE(note.hidden(i)) << i;
    EXPECT_FALSE(note.hidden(remember));
    EXPECT_EQ(note.value(EditorAttribute::tovelCalloutGlyph, remember).string(), QStringLiteral("Note"));
    EXPECT_DOUBLE_EQ(note.paragraph(remember).firstLineHeadIndent, note14.text);
    // The title stands between bar and text, so the text must start further right than the bar and
    // the gap of 7.7 alone.
    EXPECT_GT(note14.text, note14.bar + 7.7);
    EXPECT_EQ(note.value(EditorAttribute::tovelQuoteBarIndent, remember).number(), 37.0);
    EXPECT_EQ(note.value(EditorAttribute::tovelQuoteBar, remember).color(), SystemColors::controlAccent());

    // The second line: the header's text indent, no title.
    const qsizetype second = note.at("second");
    EXPECT_TRUE(note.hidden(second - 2));
    // The line has no title of its own but is indented as if it had, so that the callout's text
    // keeps one left edge.
    EXPECT_DOUBLE_EQ(note.paragraph(second).headIndent, note14.text);
    EXPECT_FALSE(note.has(EditorAttribute::tovelCalloutGlyph, second));
    EXPECT_EQ(note.value(EditorAttribute::tovelQuoteBar, second).color(), SystemColors::controlAccent());

    // A header with nothing after it: hidden whole, height kept, title on its last character. Our
    // parser takes only letters for a kind, so the mark is set here as the highlighter would.
    const QString warning = QStringLiteral("> [!warning-sign]+\n");
    for (Profile profile : {Profile::markdownEditor, Profile::manuscript}) {
        // The marks are set over the whole text before the block pass runs, so both profiles meet
        // the same header.
        const Highlighted header = typesetBare(warning, profile, std::nullopt, [](TextStorage &storage) {
            storage.addAttributes({{EditorAttribute::tovelCalloutKind, QStringLiteral("warning-sign")}, {EditorAttribute::tovelQuoteBlock, true}},
                                  {0, storage.length()});
        });
        // This is the plus sign at 17. With no visible text to hold the title, the title moves to
        // this last hidden character, as the anchor does.
        const qsizetype last = warning.size() - 2;
        for (qsizetype i = 0; i <= last; ++i)
            EXPECT_TRUE(header.hidden(i)) << i;
        EXPECT_TRUE(header.has(EditorAttribute::tovelEmptyBlockAnchor, last));
        EXPECT_EQ(header.value(EditorAttribute::tovelCalloutGlyph, last).string(), QStringLiteral("Warning Sign"));
    }
}

TEST(BlockTypographyQuotes, CalloutIndentsAndTitles)
{
    // Title width 30 at body size 14: the bar is at 37 and the text at 37 + 30 + 7.7 = 74.7. A
    // width of 0 leaves only the gap, 44.7.
    const CalloutIndents indents = calloutIndents(30, 14);
    EXPECT_DOUBLE_EQ(indents.bar, 37);
    EXPECT_DOUBLE_EQ(indents.text, 74.7);
    EXPECT_DOUBLE_EQ(calloutIndents(0, 14).text, 37 + 7.7);
    EXPECT_EQ(calloutTitle(QStringLiteral("my-tip")), QStringLiteral("My Tip"));
    // Hyphens become spaces, and each word gets one capital with the rest lowered, even if the
    // source shouts.
    EXPECT_EQ(calloutTitle(QStringLiteral("WARNING-sign")), QStringLiteral("Warning Sign"));
    const Font title = Font::systemFont(11, QFont::DemiBold);
    // The width is that of the finished title "Note" in the 11-point title font, not of the raw
    // kind in the body font.
    EXPECT_DOUBLE_EQ(calloutIndents(QStringLiteral("note"), Font::systemFont(14)).text, 37 + title.width(QStringLiteral("Note")) + 7.7);
}
