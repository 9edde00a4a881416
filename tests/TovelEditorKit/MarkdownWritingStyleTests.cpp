/*
 * Checks that MarkdownWritingStyle puts its constructor values in the right fields, and that
 * bodyParagraphStyle builds a ParagraphStyle from the line spacing, hyphenation and justification.
 */
#include "TovelEditorKit/MarkdownWritingStyle.h"

#include <gtest/gtest.h>

namespace {

// Many neighbouring arguments share a type, so the compiler would accept two of them swapped. The
// colours and the numbers all differ, which lets a test notice.
MarkdownWritingStyle makeStyle()
{
    return MarkdownWritingStyle(Qt::white, Qt::black, Qt::darkGray, Qt::gray, Qt::lightGray, Qt::blue, Font(QStringLiteral("Serif"), 17),
                                6, 640, 40, 60, 120, true, false, true, false, true, true, false, {}, {}, true);
}

} // namespace

TEST(MarkdownWritingStyle, TakesItsValuesInOrderAndStartsUnjustified)
{
    const MarkdownWritingStyle style = makeStyle();
    EXPECT_EQ(style.textColor, Color(Qt::black));
    EXPECT_EQ(style.bodyFont.pointSize(), 17);
    EXPECT_EQ(style.lineSpacing, 6);
    EXPECT_EQ(style.bottomInset, 120);
    EXPECT_TRUE(style.typesetsBlocks);
    EXPECT_TRUE(style.wikiLinkMarks);
    EXPECT_FALSE(style.solidLinkMarks);
    EXPECT_TRUE(style.foldsNotes);
    EXPECT_FALSE(style.namedHighlight);
    EXPECT_FALSE(style.justifiesText);
    // Hyphenation and justification start out off; the next test sets them on the fields
    // afterwards.
    EXPECT_EQ(style.hyphenationFactor, 0);
}

TEST(MarkdownWritingStyle, BodyParagraphStyle)
{
    MarkdownWritingStyle style = makeStyle();
    ParagraphStyle expected;
    expected.lineSpacing = 6;
    EXPECT_EQ(style.bodyParagraphStyle(), expected);

    // A negative factor counts as no hyphenation, so the result equals the one for 0.
    style.hyphenationFactor = -0.5f;
    EXPECT_EQ(style.bodyParagraphStyle(), expected);

    // A half is exact in float and in double, so the comparison meets no rounding.
    style.hyphenationFactor = 0.5f;
    style.justifiesText = true;
    expected.hyphenationFactor = 0.5;
    expected.alignment = TextAlignment::justified;
    EXPECT_EQ(style.bodyParagraphStyle(), expected);
}
