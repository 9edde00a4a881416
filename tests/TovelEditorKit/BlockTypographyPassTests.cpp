/*
 * Checks the block pass as a whole: the recognisers and paragraph tests it rests on, the scope it
 * may touch, and how the two profiles differ. Most tests style a short text, look up a line and
 * read the attributes there. The manuscript profile recognises quotes and items from the text
 * alone, while the editor's profile acts only where the highlighter has left its marks. Expected
 * absences matter as much as presences, since a line styled by mistake would have its characters
 * hidden.
 */
#include "BlockTypographyFixture.h"

#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/BookParagraphs.h"

#include <gtest/gtest.h>

using namespace BlockTypography;

TEST(BlockTypographyPass, RecognisersCompile)
{
    using namespace Recognisers;
    // The recognisers are handed out by reference, so their addresses can be listed here. A new
    // one has to be added by hand to be checked; a failure prints its pattern.
    for (const Regex *regex : {&quoteMarker(), &listMarker(), &taskMarker(), &definitionDescriptionMarker(), &calloutMarker(),
                               &fenceMarker(), &definition(), &reference(), &bareHeadingMark()})
        EXPECT_TRUE(regex->isValid()) << qPrintable(regex->pattern());
}

TEST(BlockTypographyPass, BookParagraphTests)
{
    struct Case {
        const char *text;
        bool sceneBreak;
    };
    // A scene break is three or more of one mark, star, underscore or number sign, with spaces or
    // tabs allowed between. Two are too few, "*_*" mixes marks, and hyphens are left to the
    // thematic rule.
    const Case cases[] = {
        {"***", true}, {"* * *", true}, {"_ _ _", true}, {"###", true}, {"# #\t#", true}, {"*****", true},
        {"---", false}, {"**", false}, {"*_*", false}, {"", false}, {"a a a", false}, {"##", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BookParagraphs::isSceneBreak(QString::fromUtf8(c.text)), c.sceneBreak) << c.text;
    for (const char *blank : {"", "   ", "\t \r\n", "\r\n"})
        EXPECT_TRUE(BookParagraphs::isBlank(QString::fromUtf8(blank))) << blank;
    // Only spaces, tabs and line ends count as blank; a no-break space or a paragraph separator is
    // content.
    for (const char *text : {" a", "\u00a0", "\u2029"})
        EXPECT_FALSE(BookParagraphs::isBlank(QString::fromUtf8(text))) << text;
}

TEST(BlockTypographyPass, ScopeCoversWholeParagraphsAndNothingWhenEmpty)
{
    const QString text = QStringLiteral("Intro\n- item one\n");
    TestHighlightHost host = typographyHost();
    // With the host's own block pass off, any block style found below must come from the direct
    // calls to apply.
    host.blockTypography = false;
    Highlighted note(text, host);
    // A copy of text and attributes together, so that the comparisons below notice a change
    // anywhere, not just at the scope.
    const AttributedString before = *note.storage;

    // An empty scope changes nothing, not even the paragraph at its location.
    BlockTypography::apply(*note.storage, text, {note.at("item"), 0}, host.bodyFont, Qt::gray, Qt::blue, Qt::darkGray, Qt::black,
                           false, Profile::markdownEditor);
    EXPECT_TRUE(*note.storage == before);
    // An empty source and a scope at the end change nothing either.
    BlockTypography::apply(*note.storage, text, {text.size(), 5}, host.bodyFont, Qt::gray, Qt::blue, Qt::darkGray, Qt::black);
    // The scope asks for 5 characters but starts at 17, the end of the text, so no paragraph is
    // left for it.
    EXPECT_TRUE(*note.storage == before);

    // A scope in the middle of the item styles the whole item, and only it.
    BlockTypography::apply(*note.storage, text, {note.at("one"), 1}, host.bodyFont, Qt::gray, Qt::blue, Qt::darkGray, Qt::black,
                           false, Profile::markdownEditor);
    // The scope was the single character at 13, while the item's paragraph runs from 6. That its
    // marker at 6 is hidden shows the scope grew to the whole paragraph.
    EXPECT_TRUE(note.hidden(note.at("- ")));
    EXPECT_EQ(note.value(EditorAttribute::tovelListGlyph, note.at("item")).string(), QStringLiteral("\u2022"));
    EXPECT_DOUBLE_EQ(note.paragraph(note.at("one")).headIndent, 31);
    EXPECT_DOUBLE_EQ(note.paragraph(0).headIndent, 0);
}

TEST(BlockTypographyPass, CodeBlocksOnlyHideTheirFences)
{
    const Highlighted note = typeset(QStringLiteral("Intro\n\n~~~\n> not a quote\n- not an item\n```\n~~~\n"));
    EXPECT_TRUE(note.hidden(note.at("~~~")));
    // Backticks do not close a block opened with tildes, yet this line inside it is expected to be
    // hidden as well, from its first to its last character.
    EXPECT_TRUE(note.hidden(note.at("```")) && note.hidden(note.at("```") + 2));
    // Searching from the backtick line skips the opening fence and finds the closing one.
    EXPECT_TRUE(note.hidden(note.at("~~~\n", note.at("```"))));
    for (const char *line : {"> not", "- not"}) {
        EXPECT_FALSE(note.hidden(note.at(QString::fromUtf8(line)))) << line;
        EXPECT_FALSE(note.has(EditorAttribute::tovelQuoteBar, note.at(QString::fromUtf8(line)))) << line;
        // Two characters on is the first one after the marker, where a real item would carry its
        // glyph.
        EXPECT_FALSE(note.has(EditorAttribute::tovelListGlyph, note.at(QString::fromUtf8(line)) + 2)) << line;
    }
    // Without the highlighter's block background a fence line is ordinary text.
    const Highlighted bare = typesetBare(QStringLiteral("```\ncode\n```\n"), Profile::manuscript);
    EXPECT_FALSE(bare.anyHidden());
}

TEST(BlockTypographyPass, ManuscriptSceneBreaksAndBareHeadingMarks)
{
    struct Case {
        const char *line;
        bool hidden;
        bool sceneBreak;
        bool rule;
    };
    // The trailing space decides for two marks: "## " is a bare heading mark and is hidden, "##"
    // stays as text. "### " has three marks and so becomes a scene break too.
    const Case manuscript[] = {
        {"* * *", true, true, false}, {"---", true, false, true} /* hidden by the highlighter, which leaves the rule */, {"## ", true, false, false}, {"##", false, false, false},
        {"### ", true, true, false},
    };
    for (const Case &c : manuscript) {
        const QString line = QString::fromUtf8(c.line);
        const Highlighted note = typeset(QStringLiteral("Before\n\n") + line + QStringLiteral("\n\nAfter\n"), Profile::manuscript);
        const qsizetype start = note.at(line + u'\n');
        const qsizetype last = start + line.size() - 1;
        EXPECT_EQ(note.hidden(start), c.hidden) << c.line;
        EXPECT_EQ(note.hidden(last), c.hidden) << c.line;
        // Where no break is expected the value must be missing altogether, not merely of another
        // colour.
        EXPECT_EQ(note.value(EditorAttribute::tovelSceneBreakGlyph, start).color(), c.sceneBreak ? std::optional(quietColor()) : std::nullopt) << c.line;
        EXPECT_EQ(note.has(EditorAttribute::tovelThematicRule, last), c.rule) << c.line;
        // A line hidden whole has no visible character left to give it height, so its last one
        // must carry the anchor.
        if (c.hidden)
            EXPECT_TRUE(note.has(EditorAttribute::tovelEmptyBlockAnchor, last)) << c.line;
    }
    // The editor's profile knows neither.
    const Highlighted editor = typeset(QStringLiteral("Before\n\n* * *\n\nAfter\n"));
    EXPECT_FALSE(editor.has(EditorAttribute::tovelSceneBreakGlyph, editor.at("* * *")));
    // Offset 4 is the last of the three stars: here the same line is a thematic rule and not a
    // scene break.
    EXPECT_TRUE(editor.has(EditorAttribute::tovelThematicRule, editor.at("* * *") + 4));
}

TEST(BlockTypographyPass, EditorProfileNeedsTheHighlightersMarks)
{
    // The same lines without any highlighter mark: the manuscript styles them from the text, the
    // editor does not.
    const QString text = QStringLiteral("> quoted\n- item\n");
    const Highlighted manuscript = typesetBare(text, Profile::manuscript);
    const Highlighted editor = typesetBare(text, Profile::markdownEditor);
    EXPECT_TRUE(manuscript.has(EditorAttribute::tovelQuoteBar, 0));
    EXPECT_TRUE(manuscript.has(EditorAttribute::tovelListGlyph, manuscript.at("item")));
    EXPECT_FALSE(editor.anyHidden());
    EXPECT_FALSE(editor.has(EditorAttribute::tovelQuoteBar, 0));
    EXPECT_FALSE(editor.has(EditorAttribute::tovelListGlyph, editor.at("item")));
}
