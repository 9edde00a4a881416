/*
 * Checks the two text steps of a quick capture, first rendering the captured text through a line
 * format and then joining that line to the end of a note; both work on strings alone.
 */
#include "DailyTestSupport.h"

#include "TovelCore/Daily/QuickCapture.h"

#include <gtest/gtest.h>

// Blank text or an empty format gives an empty line. When lines are kept in the item, they are
// indented by the width of the bullet, so "  * " gives four spaces. A checkbox adds nothing to
// that width, and "1. " gives no indent.
TEST(QuickCapture, RendersTheLineFormat)
{
    const struct {
        const char16_t *text;
        const char16_t *format;
        bool keepingLinesInItem;
        const char16_t *expected;
    } cases[] = {
        {u"  idea \n", u"- {{time}} {{text}}", false, u"- 09:30 idea"},
        {u" \n\t\n ", u"- {{time}} {{text}}", true, u""},
        {u"idea", u"## {{title}}", false, u"## Plan"},
        {u"idea", u"", false, u""},
        {u"a\n\nb\n c", u"- {{text}}", true, u"- a\n\n  b\n   c"},
        {u"a\nb", u"  * {{text}}", true, u"  * a\n    b"},
        {u"a\nb", u"1. {{text}}", true, u"1. a\nb"},
        {u"a\nb", u"- [ ] {{text}}", true, u"- [ ] a\n  b"},
        {u"a\nb", u"- {{text}}", false, u"- a\nb"},
        // Captured text is never read as tokens.
        {u"{{time}} {{text}}", u"> {{text}}", false, u"> {{time}} {{text}}"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(QuickCapture::line(QString::fromUtf16(c.text), QString::fromUtf16(c.format), sampleContext(),
                                     c.keepingLinesInItem),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.format).toStdString();
    }
}

// An empty line returns the note untouched, closing line feeds included.
TEST(QuickCapture, AppendsAfterExactlyOneLineFeed)
{
    const struct {
        const char16_t *line;
        const char16_t *note;
        const char16_t *expected;
    } cases[] = {
        {u"x", u"", u"x\n"},
        {u"x", u"a", u"a\nx\n"},
        {u"x", u"a\n\n\n", u"a\nx\n"},
        {u"x", u"a\r\n", u"a\r\nx\n"},
        {u"", u"a\n\n", u"a\n\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(QuickCapture::appended(QString::fromUtf16(c.line), QString::fromUtf16(c.note)), QString::fromUtf16(c.expected));
}
