/*
 * Checks how inline Markdown and the few HTML tags it accepts become attributed text. textOf()
 * renders a note and takes the text of its first block, and at() finds a piece of that text by its
 * visible words and gives the attributes there. The tests compare both the visible string and the
 * attributes, since markup may vanish from one and live on in the other. The last test covers the
 * helpers for table cells, callouts, summaries and link detection.
 */
#include "Shared/MarkdownReading/MarkdownRenderer.h"
#include "Shared/MarkdownReading/ReadingAttribute.h"

#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"
#include "TovelText/TextAttributes.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace MarkdownRenderer;

namespace {
// The attributed text of the first block of a one-block note.
AttributedString textOf(const QString &markdown)
{
    // A note that yields no blocks gives an empty text, which the caller sees as a failed
    // comparison and not as a crash on front().
    const auto all = blocks(markdown);
    if (all.empty())
        return {};
    return std::visit(
        [](const auto &payload) -> AttributedString {
            // Chosen at compile time for each kind of block: one with a text member gives it, any
            // other gives an empty text, so a new kind needs no change here.
            if constexpr (requires { payload.text; })
                return payload.text;
            else
                return {};
        },
        all.front().value);
}

TextAttributes at(const AttributedString &text, const QString &shown)
{
    // Finds the first occurrence only, so the words looked for should not appear earlier in the
    // text. A failed expectation doesn't stop the test, hence the guard for -1 below.
    const qsizetype index = text.string().indexOf(shown);
    EXPECT_GE(index, 0) << shown.toStdString() << " in " << text.string().toStdString();
    return index < 0 ? TextAttributes() : text.attributes(index);
}
} // namespace

TEST(ReadingInlineTests, FontsAndIntentsOfEmphasis)
{
    const AttributedString text = textOf(QStringLiteral("**a** *b* ***c***"));
    EXPECT_EQ(text.string(), u"a b c");
    struct Case {
        const char *shown;
        int intent;
        bool semibold;
        bool italic;
    };
    // The intents add up as bits: 1 for emphasis and 2 for strong, so "***c***" carries 1 + 2 = 3.
    // Strong text is semibold, not bold.
    for (const Case &c : {Case{"a", 2, true, false}, Case{"b", 1, false, true}, Case{"c", 3, true, true}}) {
        SCOPED_TRACE(c.shown);
        const TextAttributes attributes = at(text, QString::fromUtf8(c.shown));
        EXPECT_EQ(attributes.value(ReadingAttribute::inlineIntent).number(), c.intent);
        const auto font = attributes.value(TextAttribute::font).font();
        ASSERT_TRUE(font);
        EXPECT_EQ(font->weight() == QFont::DemiBold, c.semibold);
        EXPECT_EQ(font->isItalic(), c.italic);
    }
}

TEST(ReadingInlineTests, ColoursOfStruckAndHighlightedText)
{
    const AttributedString text = textOf(QStringLiteral("~~old~~ ==key=="));
    // Struck text carries two changes at once, the line and the secondary text colour.
    EXPECT_EQ(at(text, QStringLiteral("old")).value(TextAttribute::strikethroughStyle).number(), 1);
    EXPECT_EQ(at(text, QStringLiteral("old")).value(TextAttribute::foregroundColor).color(), ZanthTheme::textSecondary());
    EXPECT_EQ(at(text, QStringLiteral("key")).value(TextAttribute::backgroundColor).color(),
              ZanthTheme::tovelAccent().withAlpha(0.22));
}

TEST(ReadingInlineTests, HtmlTagsBreaksUnderlinesAndAnchors)
{
    struct Case {
        const char *markdown;
        const char *shown;
    };
    // All three spellings of br become a line break. A tag such as kbd stays visible as written,
    // and so does an anchor that wraps text; only an empty anchor is taken out. An image within a
    // sentence leaves its alternative text.
    const Case cases[] = {
        {"a<br>b", "a\nb"},
        {"a<br/>b", "a\nb"},
        {"a<BR />b", "a\nb"},
        {"<kbd>x</kbd>", "<kbd>x</kbd>"},
        {"## Title <a id='t'></a>", "Title "},
        {"<a id='t'>Title</a> x", "<a id='t'>Title</a> x"},
        {"See ![alt text](x.png) here", "See alt text here"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        EXPECT_EQ(textOf(QString::fromUtf8(c.markdown)).string(), QString::fromUtf8(c.shown));
    }

    const AttributedString underlined = textOf(QStringLiteral("<u>under</u> over"));
    EXPECT_EQ(underlined.string(), u"under over");
    EXPECT_EQ(at(underlined, QStringLiteral("under")).value(TextAttribute::underlineStyle).number(), 1);
    // The attribute is absent here, not merely set to zero.
    EXPECT_FALSE(at(underlined, QStringLiteral("over")).value(TextAttribute::underlineStyle).isValid());
    // An unclosed u underlines everything from the tag to the end of the text and leaves what
    // comes before it alone.
    const AttributedString unclosed = textOf(QStringLiteral("a <u>to the end"));
    EXPECT_EQ(at(unclosed, QStringLiteral("end")).value(TextAttribute::underlineStyle).number(), 1);
    EXPECT_FALSE(at(unclosed, QStringLiteral("a")).value(TextAttribute::underlineStyle).isValid());
}

TEST(ReadingInlineTests, CodeSpansIgnoreEmphasisButKeepLinks)
{
    const AttributedString bold = textOf(QStringLiteral("**x `c` y**"));
    const TextAttributes code = at(bold, QStringLiteral("c"));
    // The intent is 4 for code alone. Combined with the strong text around it, it would be 2 + 4 =
    // 6.
    EXPECT_EQ(code.value(ReadingAttribute::inlineIntent).number(), 4);
    EXPECT_NE(code.value(TextAttribute::font).font()->weight(), QFont::DemiBold);

    const AttributedString linked = textOf(QStringLiteral("[see `c`](https://e.org)"));
    // The link reaches into the code span, so the whole label can be clicked.
    EXPECT_EQ(at(linked, QStringLiteral("c")).value(TextAttribute::link).url(), QUrl(QStringLiteral("https://e.org")));
    EXPECT_EQ(at(linked, QStringLiteral("see")).value(TextAttribute::foregroundColor).color(), ZanthTheme::tovelAccent());
}

TEST(ReadingInlineTests, CellsBodiesSummariesAndLinkChecks)
{
    // An escaped pipe loses its backslash, and a pipe without one passes through unchanged.
    EXPECT_EQ(tableCell(QStringLiteral("a \\| b")).string(), u"a | b");
    EXPECT_EQ(unescapingPipes(QStringLiteral("a|b")), u"a|b");

    const auto callout = blocks(QStringLiteral("> [!note]\n> - one\n> - two"));
    ASSERT_EQ(callout.size(), 1u);
    ASSERT_TRUE(callout[0].as<Callout>());
    // The marker line is left out of the body, and the list is flattened to lines that start with
    // a bullet.
    EXPECT_EQ(callout[0].as<Callout>()->body.string(), u"\u2022 one\n\u2022 two");

    const std::vector<Block> mixed{Blocks::Heading{1, AttributedString(QStringLiteral("H"))},
                                   Blocks::Table{MarkdownTable({QStringLiteral("c")}, {}, {})},
                                   Blocks::Paragraph{AttributedString(QStringLiteral("p"))}};
    // The table adds neither text nor an empty line between the heading and the paragraph.
    EXPECT_EQ(summary(mixed).string(), u"H\np");
    const std::vector<Block> details{Details{AttributedString(), {Blocks::Paragraph{AttributedString(QStringLiteral("x"))}}, false}};
    // A details block counts through its children, and its own empty summary adds no line.
    EXPECT_EQ(summary(details).string(), u"x");

    EXPECT_FALSE(containsLink(inlineText(QStringLiteral("plain words"))));
    // A tag counts as a link although the note contains no link syntax.
    EXPECT_TRUE(containsLink(inlineText(QStringLiteral("with #tag"))));
}
