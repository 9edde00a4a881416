/*
 * Checks how a caret offset is matched to a link and how stepping moves through a list of
 * destinations. Offsets and ranges count UTF-16 units of the whole text, although only the caret's
 * line is searched. The expected links carry their source ranges, so a link found at the wrong
 * place fails too.
 */
#include "TovelCore/Markdown/LinkNavigation.h"

#include <gtest/gtest.h>

using LinkNavigation::Direction;
using TovelParser::LinkNode;

TEST(LinkNavigation, FindsTheLinkAroundTheCaret)
{
    const QString text = QStringLiteral("é [[A|x]][[B]] and [[C#h]]");
    // "é " is 2 units; [[A|x]] spans 2..9, [[B]] 9..14, [[C#h]] 19..26.
    struct Case {
        qsizetype offset;
        std::optional<LinkNode> expected;
    };
    // Both ends of a link count as inside it, and at a shared border the earlier link wins: 9 ends
    // the first link and starts the second, and gives the first. Offset 99 is clamped to 26, the
    // end of the last link.
    const Case cases[] = {
        {-5, std::nullopt},
        {2, LinkNode::aliasedLink("A", "x", {2, 7})},
        {5, LinkNode::aliasedLink("A", "x", {2, 7})},
        {9, LinkNode::aliasedLink("A", "x", {2, 7})},
        {10, LinkNode::wikilink("B", {9, 5})},
        {14, LinkNode::wikilink("B", {9, 5})},
        {16, std::nullopt},
        {99, LinkNode::anchoredLink("C", "h", {19, 7})},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LinkNavigation::link(c.offset, text), c.expected) << c.offset;
    // Other lines have no say: the links of the caret's line, at their places in the whole text.
    const QString lines = QStringLiteral("[[A]]\n![[B]] x [[C]]\r\n[[D]]");
    // [[A]] 0..5, the break at 5; ![[B]] 6..12, [[C]] 15..20, "\r\n" at 20; [[D]] 22..27.
    const Case lineCases[] = {
        {5, LinkNode::wikilink("A", {0, 5})},
        {6, LinkNode::embed("B", {6, 6})},
        {13, std::nullopt},
        {17, LinkNode::wikilink("C", {15, 5})},
        {21, std::nullopt},
        {22, LinkNode::wikilink("D", {22, 5})},
    };
    for (const Case &c : lineCases)
        EXPECT_EQ(LinkNavigation::link(c.offset, lines), c.expected) << c.offset;
    // A negative offset is clamped to 0, which here touches a link.
    EXPECT_EQ(LinkNavigation::link(-5, "[[A]] x"), LinkNode::wikilink("A", {0, 5}));
    EXPECT_EQ(LinkNavigation::link(0, "no links"), std::nullopt);
    EXPECT_EQ(LinkNavigation::utf16Range(LinkNode::wikilink("B", {9, 5}), text), TextRange(9, 5));
}

TEST(LinkNavigation, DestinationsAndSteps)
{
    // The first argument is dropped from the result, and "b", present in both lists, is kept once
    // at its first place.
    EXPECT_EQ(LinkNavigation::destinations("n", {"a", "n", "b"}, {"b", "c"}), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(LinkNavigation::step(Direction::forward, QString("c"), {"a", "b", "c"}), "a");
    EXPECT_EQ(LinkNavigation::step(Direction::backward, QString("a"), {"a", "b", "c"}), "c");
    // With a repeated entry the first occurrence counts as the current one; starting from the last
    // would wrap round to "a".
    EXPECT_EQ(LinkNavigation::step(Direction::forward, QString("a"), {"a", "b", "a"}), "b");
    EXPECT_EQ(LinkNavigation::step(Direction::backward, std::nullopt, {"a", "b"}), "b");
    // A current value that is absent from the list starts at the first entry going forward.
    EXPECT_EQ(LinkNavigation::step(Direction::forward, QString("z"), {"a", "b"}), "a");
    EXPECT_EQ(LinkNavigation::step(Direction::forward, QString("a"), {}), std::nullopt);
}
