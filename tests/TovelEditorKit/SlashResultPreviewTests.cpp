/*
 * Feeds Markdown snippets to SlashResultPreview::make and checks the short sample that comes back,
 * both its text and its styling. The first test runs a table of cases through one loop: the text
 * is compared first, then a switch on the expected style looks at the single attribute the sample
 * carries. The second covers digits beyond ASCII and sizes other than the default.
 */
#include "TovelEditorKit/SlashResultPreview.h"

#include "Shared/Themes/SystemColors.h"

#include <gtest/gtest.h>

namespace {

// What a sample shows and the one attribute it carries, if any.
struct Expected {
    const char *markdown;
    QString sample;
    enum Style { plain, bold, semibold, italic, mono, accent, underline, strike, highlight } style = plain;
    // Compared only for bold and semibold; the other styles leave it unread.
    qreal size = 11;
};

QString u(const char16_t *text)
{
    return QString::fromUtf16(text);
}

} // namespace

TEST(SlashResultPreview, SamplesFollowTheFirstRuleThatApplies)
{
    using E = Expected;
    // Close cases pin where one rule ends and the next begins. Six hashes still make a heading
    // while seven give the tag sample; "> [!]" is a callout with an empty name, but the unclosed
    // "> [!note" is a quotation; "1.5 apples" counts as a list item because no blank is needed
    // after the dot.
    const QList<Expected> cases = {
        {"", "Body text"},
        {"   ", "Body text"},
        {"\n", ""},
        {"# ", "Heading 1", E::bold, 14},
        {"#", "Heading 1", E::bold, 14},
        {"### x", "Heading 3", E::bold, 12},
        {"###### x", "Heading 6", E::bold, 11},
        {"####### x", "#tag", E::accent},
        {"#tag", "#tag", E::accent},
        {"\\\n", "A line break"},
        {"- ", u(u"\u2022  List item")},
        {"-", u(u"\u2022  List item")},
        {"- [ ] ", u(u"\u2610  Task")},
        {"* [ ] x", u(u"\u2610  Task")},
        {"- [x] done", u(u"\u2611  Done")},
        {"- [X]", u(u"\u2022  List item")},
        {"1. ", u(u"1.  List item")},
        {"12) x", u(u"12.  List item")},
        {"1.5 apples", u(u"1.  List item")},
        {"a. b", "a. b"},
        {"2024-05-01", "2024-05-01"},
        {"> [!warning] Warning\n> ", u(u"\u258E Warning callout"), E::semibold},
        {"> [!]", u(u"\u258E  callout"), E::semibold},
        {"> [!note", u(u"\u258E Quotation"), E::italic},
        {"```mermaid\n```", "A diagram, drawn"},
        {"```tovel\nfolder: \n```", "A live list of notes"},
        {"```\n\n```", "Code block", E::mono},
        {"~~~~", "Code block", E::mono},
        {"$$\n$$", "An equation, typeset", E::italic},
        {"| a |", "A table"},
        {"---", "A dividing line"},
        {"Term\n: ", "A term and its definition"},
        {"![[Plan]]", "Another note, shown here"},
        {"![]()", "A picture"},
        {"[[", "A link to a note", E::accent},
        {"[^n]: ", "A numbered footnote"},
        {"[](url)", "A link", E::accent},
        {"**", "Bold", E::bold},
        {"**text**", "Bold", E::bold},
        {"*", "Italic", E::italic},
        {"<u>", "Underline", E::underline},
        {"~~", "Strikethrough", E::strike},
        {"====", "Highlight", E::highlight},
        {"`", "code", E::mono},
        {"  plain words \t", "plain words"},
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.markdown);
        const AttributedString sample = SlashResultPreview::make(QString::fromUtf8(c.markdown));
        EXPECT_EQ(sample.string(), c.sample);
        if (c.style == E::plain) {
            // A sample without runs passes as well, as an empty string may have none.
            for (const AttributedString::Run &run : sample.runs())
                EXPECT_TRUE(run.attributes.isEmpty());
            continue;
        }
        // One run with one attribute means the style covers the whole sample and nothing else is
        // set. A failed ASSERT leaves the whole test, so later cases are not run.
        ASSERT_EQ(sample.runs().size(), 1);
        const TextAttributes attributes = sample.runs().first().attributes;
        ASSERT_EQ(attributes.size(), 1);
        // Empty for styles without a font attribute, so just the font cases assert it.
        const std::optional<Font> font = attributes.value(TextAttribute::font).font();
        switch (c.style) {
        case E::bold:
        case E::semibold:
            ASSERT_TRUE(font);
            EXPECT_EQ(font->weight(), c.style == E::bold ? QFont::Bold : QFont::DemiBold);
            EXPECT_FALSE(font->isItalic());
            EXPECT_DOUBLE_EQ(font->pointSize(), c.size);
            break;
        case E::italic:
            ASSERT_TRUE(font);
            EXPECT_TRUE(font->isItalic());
            EXPECT_EQ(font->weight(), QFont::Normal);
            break;
        case E::mono:
            ASSERT_TRUE(font);
            EXPECT_EQ(font->family(), Font::monospacedFont(11).family());
            break;
        case E::accent:
            EXPECT_EQ(attributes.value(TextAttribute::foregroundColor).color(), SystemColors::controlAccent());
            break;
        case E::underline:
            EXPECT_EQ(attributes.value(TextAttribute::underlineStyle).number(), double(UnderlineStyle::single));
            break;
        case E::strike:
            EXPECT_EQ(attributes.value(TextAttribute::strikethroughStyle).number(), double(UnderlineStyle::single));
            break;
        case E::highlight: {
            const std::optional<Color> colour = attributes.value(TextAttribute::backgroundColor).color();
            ASSERT_TRUE(colour);
            EXPECT_NEAR(colour->light().alphaF(), 0.25, 0.01);
            // rgb() leaves the alpha out, so this compares the colour alone, apart from the
            // quarter opacity checked above.
            EXPECT_EQ(colour->light().rgb(), SystemColors::controlAccent().light().rgb());
            break;
        }
        // Plain cases left the loop body above; the label keeps the switch complete over the enum.
        case E::plain:
            break;
        }
    }
}

TEST(SlashResultPreview, NumberedItemsTakeAnyUnicodeDigitsAndFontsFollowTheSize)
{
    // Arabic-Indic and mathematical bold digits (the latter outside the Basic Multilingual Plane).
    EXPECT_EQ(SlashResultPreview::make(u(u"\u0661\u0662. x")).string(), u(u"\u0661\u0662.  List item"));
    // This digit takes two UTF-16 units, so it passes only if the pair is recognised as one digit
    // and copied whole.
    EXPECT_EQ(SlashResultPreview::make(u(u"\U0001D7CF) x")).string(), u(u"\U0001D7CF.  List item"));
    // Without a digit before the dot there is no list item and the text comes back as typed.
    EXPECT_EQ(SlashResultPreview::make(". x").string(), ". x");

    const AttributedString large = SlashResultPreview::make("## ", 20);
    // A level 2 heading adds 2 points to the size asked for, 20 + 2 = 22, just as level 3 gives 11
    // + 1 = 12 in the cases above.
    EXPECT_DOUBLE_EQ(large.runs().first().attributes.value(TextAttribute::font).font()->pointSize(), 22);
    const AttributedString code = SlashResultPreview::make("`", 20);
    EXPECT_DOUBLE_EQ(code.runs().first().attributes.value(TextAttribute::font).font()->pointSize(), 20);
}
