/*
 * Checks how HTML details and div containers and bare anchor tags in a Markdown note become
 * blocks. Each test passes a short note to blocks(), which gives the blocks alone, or to
 * placedBlocks(), which adds to each block its location in the source and the anchors that land on
 * it. The tests then walk the tree with as<T>(), which gives null for a block of another kind.
 * shape() turns a tree into one string so that nesting can be compared as a single value. The
 * tests share no state and can run in any order.
 */
#include "Shared/MarkdownReading/MarkdownRenderer.h"

#include "TovelText/Font.h"
#include "TovelText/TextAttributes.h"

#include <QUrl>
#include <gtest/gtest.h>

using namespace MarkdownRenderer;

TEST(HtmlContainerTests, DetailsElements)
{
    const auto open = blocks(QStringLiteral("<details open>\n<summary>More <b>info</b></summary>\n\ninside\n\n</details>\n"));
    // An assertion and not an expectation, since open[0] below would read past the end of an empty
    // list.
    ASSERT_EQ(open.size(), 1u);
    const auto *details = open[0].as<Details>();
    ASSERT_TRUE(details);
    EXPECT_TRUE(details->openByDefault);
    EXPECT_EQ(details->summary.string(), u"More info");
    // Index 5 is the "i" of "info": "More " takes 0 to 4. The <b> tags leave the string and
    // survive only as the semibold font.
    const auto font = details->summary.attribute(TextAttribute::font, 5).font();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->weight(), QFont::DemiBold);
    ASSERT_EQ(details->children.size(), 1u);
    EXPECT_EQ(details->children[0].as<Blocks::Paragraph>()->text.string(), u"inside");

    // With no closing tag the opening lines stay an ordinary paragraph that shows its tags as
    // text, and "after" is the second block.
    const auto unclosed = blocks(QStringLiteral("<details>\n<summary>S</summary>\n\nafter\n"));
    ASSERT_EQ(unclosed.size(), 2u);
    EXPECT_TRUE(unclosed[0].as<Blocks::Paragraph>());
    EXPECT_TRUE(unclosed[0].as<Blocks::Paragraph>()->text.string().startsWith(u"<details>"));

    // The inner block ends at an upper-case tag and the outer one at a tag with spaces around it,
    // so both spellings count as closings. The outer block then holds the inner one and "a", while
    // "tail" stays at the top level.
    const auto nested = blocks(QStringLiteral("<details>\n<summary>A</summary>\n\n<details>\n<summary>B</summary>\n\nb\n\n"
                                              "</DETAILS>\n\na\n\n  </details>  \n\ntail\n"));
    ASSERT_EQ(nested.size(), 2u);
    const auto *outer = nested[0].as<Details>();
    ASSERT_TRUE(outer);
    ASSERT_EQ(outer->children.size(), 2u);
    EXPECT_TRUE(outer->children[0].as<Details>());
    EXPECT_FALSE(outer->openByDefault);
}

namespace {

// The containers of a list of blocks: D[…] a details block, I[…] an indented one, "-" any other.
QString shape(const std::vector<Block> &list)
{
    // Recurses into both kinds of container and joins siblings with a space: a details block
    // holding two paragraphs, followed by a third, reads "D[- -] -".
    QStringList parts;
    for (const Block &block : list) {
        if (const auto *details = block.as<Details>())
            parts.append(QStringLiteral("D[") + shape(details->children) + u']');
        else if (const auto *indented = block.as<Blocks::Indented>())
            parts.append(QStringLiteral("I[") + shape(indented->blocks) + u']');
        else
            parts.append(QStringLiteral("-"));
    }
    return parts.join(u' ');
}

} // namespace

// Each opening closes at the first closing tag that brings its own depth back to zero, within the
// container it sits in.
TEST(HtmlContainerTests, ContainersCloseWhereTheirDepthEnds)
{
    // Each fragment ends in a blank line, which ends the HTML block, so the piece joined on next
    // is parsed by itself.
    const QString open = QStringLiteral("<details>\n<summary>S</summary>\n\n");
    const QString close = QStringLiteral("</details>\n\n");
    const QString div = QStringLiteral("<div style='padding-left: 10px'>\n\n");
    const QString endDiv = QStringLiteral("</div>\n\n");
    struct Case {
        QString markdown;
        const char *shape;
    };
    // In the first case the depth counted from the first opening runs 1, 2, 1 and stays above
    // zero, so that tag is left as a paragraph; counted from the second it runs 1, 0 and closes
    // around "x". A surplus closing tag, before or after, is a plain block of its own.
    const Case cases[] = {
        {open + open + QStringLiteral("x\n\n") + close, "- D[-]"},
        {close + open + QStringLiteral("x\n\n") + close, "- D[-]"},
        {open + open + open + QStringLiteral("c\n\n") + close + close, "- D[D[-]]"},
        {open + open + QStringLiteral("x\n\n") + close + close + close, "D[D[-]] -"},
        // A div opened inside details whose closing tag lies past the details' end does not close.
        {open + div + QStringLiteral("x\n\n") + close + endDiv, "D[- -] -"},
        {div + open + QStringLiteral("y\n\n") + endDiv + close, "I[- -] -"},
        {div + open + QStringLiteral("y\n\n") + close + endDiv, "I[D[-]]"},
    };
    for (const Case &c : cases) {
        // Names the note in a failure, as all cases share one expectation.
        SCOPED_TRACE(c.markdown.toStdString());
        EXPECT_EQ(shape(blocks(c.markdown)), QString::fromLatin1(c.shape));
    }
}

TEST(HtmlContainerTests, PaddingsAndSummaryLinks)
{
    struct Case {
        const char *markdown;
        std::optional<qreal> points; // absent: no indented block first
    };
    // A padding of 200 is held to 80 and a negative one gives no indented block. A lone semicolon
    // after the padding is accepted, but a second property beside it means no indentation.
    const Case cases[] = {
        {"<details style='padding-left: 200px'>\n<summary>S</summary>\n\nx\n\n</details>\n", 80},
        {"<details style='padding-left: -4px'>\n<summary>S</summary>\n\nx\n\n</details>\n", std::nullopt},
        {"<div style='padding-left: 24.5px;'>\n\nx\n\n</div>\n", 24.5},
        {"<div style='padding-left: 24px; color: red'>\n\nx\n\n</div>\n", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markdown);
        const auto placed = blocks(QString::fromUtf8(c.markdown));
        ASSERT_FALSE(placed.empty());
        const auto *indented = placed[0].as<Blocks::Indented>();
        // A null pointer becomes an absent value, so one comparison covers both whether there is
        // an indented block and how wide it is.
        EXPECT_EQ(indented ? std::optional(indented->points) : std::nullopt, c.points);
    }

    // Gives the link under the word "Setup" in a summary. A note that yields no details block
    // returns a marker text, so it can't be mistaken for a summary without a link, which returns
    // an empty string.
    const auto linkIn = [](const char *summary) {
        const auto placed =
            blocks(QStringLiteral("<details>\n<summary>%1</summary>\n\nx\n\n</details>\n").arg(QString::fromUtf8(summary)));
        const auto *details = placed.empty() ? nullptr : placed[0].as<Details>();
        if (!details)
            return QString(QStringLiteral("<no details>"));
        const auto url = details->summary.attribute(TextAttribute::link, details->summary.string().indexOf(u"Setup")).url();
        return url ? url->toString() : QString();
    };
    // A fragment within the note stays a link; a relative path to a file leaves its text without
    // one.
    EXPECT_EQ(linkIn("<a href='#setup'>Setup</a>"), u"#setup");
    EXPECT_EQ(linkIn("<a href='docs/setup.md'>Setup</a>"), QString());
}

TEST(HtmlContainerTests, AnchorsLandOnBlocks)
{
    // The anchor makes no block of its own and lands on the heading after it. The flag in
    // AnchorTarget is false for an id and true for a name.
    const auto standalone = placedBlocks(QStringLiteral("<a id='intro'></a>\n\n# Intro\n"));
    ASSERT_EQ(standalone.size(), 1);
    EXPECT_TRUE(standalone[0].block.as<Blocks::Heading>());
    EXPECT_EQ(standalone[0].anchors, (QList<AnchorTarget>{{QStringLiteral("intro"), false}}));
    EXPECT_EQ(placedBlocks(QStringLiteral("<a name=intro></a>\n\ntext"))[0].anchors,
              (QList<AnchorTarget>{{QStringLiteral("intro"), true}}));
    EXPECT_EQ(placedBlocks(QStringLiteral("<A ID='intro'></A>\n\ntext"))[0].anchors,
              (QList<AnchorTarget>{{QStringLiteral("intro"), false}}));

    // An ampersand in the id keeps the tag from being read as an anchor, so it stays as a
    // paragraph.
    const auto ampersand = placedBlocks(QStringLiteral("<a id='a&b'></a>\n"));
    ASSERT_EQ(ampersand.size(), 1);
    EXPECT_TRUE(ampersand[0].anchors.isEmpty());
    EXPECT_TRUE(ampersand[0].block.as<Blocks::Paragraph>());

    // No block follows the anchor, so an empty paragraph is placed at the very end of the source
    // to carry it.
    const QString trailing = QStringLiteral("text\n\n<a id='end'></a>\n");
    const auto atEnd = placedBlocks(trailing);
    ASSERT_EQ(atEnd.size(), 2);
    EXPECT_EQ(atEnd[1].block, Block(Blocks::Paragraph{}));
    EXPECT_EQ(atEnd[1].location, trailing.size());
    EXPECT_EQ(atEnd[1].anchors.size(), 1);

    const auto heading = placedBlocks(QStringLiteral("## Setup <a id='setup'></a>\n"));
    ASSERT_EQ(heading.size(), 1);
    // Only the tag is dropped; the space before it stays in the heading's text.
    EXPECT_EQ(heading[0].block.as<Blocks::Heading>()->text.string(), u"Setup ");
    EXPECT_EQ(heading[0].anchors, (QList<AnchorTarget>{{QStringLiteral("setup"), false}}));

    // Each item is a block, but an anchor in the third item lands on the first, the start of the
    // list.
    const auto list = placedBlocks(QStringLiteral("- one\n- two\n- three <a id='x'></a>\n"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].anchors.size(), 1);
    EXPECT_TRUE(list[2].anchors.isEmpty());

    // The anchor inside is reported on the details block, the only placed one, while the empty
    // paragraph made for it still appears among the children.
    const auto details =
        placedBlocks(QStringLiteral("<details>\n<summary>S</summary>\n\ntext\n\n<a id='last'></a>\n\n</details>\n"));
    ASSERT_EQ(details.size(), 1);
    EXPECT_EQ(details[0].anchors, (QList<AnchorTarget>{{QStringLiteral("last"), false}}));
    const auto *element = details[0].block.as<Details>();
    ASSERT_TRUE(element);
    ASSERT_EQ(element->children.size(), 2u);
    EXPECT_EQ(element->children[1], Block(Blocks::Paragraph{}));
}
