/*
 * Pins down the tree node that the Markdown parsers return: its plain text, ranges, traversal
 * order, equality and copying. Some tests parse real Markdown, others build small trees by hand to
 * reach shapes such as children out of order. Equality takes in the range as well as the content,
 * so a moved tree is compared field by field. The last test guards value semantics, which other
 * code relies on when it edits a copied node.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/TovelMarkdown.h"

#include <gtest/gtest.h>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

TEST(MarkdownNode, PlainTextOfParsedText)
{
    struct Case {
        const char16_t *markdown;
        Type type;
        const char16_t *plain;
    } cases[] = {
        {u"a *b*", Type::paragraph, u"a b"},
        {u"one\ntwo", Type::paragraph, u"one two"},
        {u"hard  \nbreak", Type::paragraph, u"hard break"},
        {u"[[Note|Shown]]", Type::wikilink, u"Shown"},
        {u"#idea", Type::tag, u"#idea"},
        {u"```tovel\nlist\n```", Type::query, u""},
        {u"![](x.png)", Type::image, u""},
        {u"![an *alt*](x.png)", Type::image, u"an alt"},
        {u"# Head `code` <b>x</b>", Type::heading, u"Head code <b>x</b>"},
        {u"> [!note] Title\n> body ==marked==", Type::callout, u"body marked"},
    };
    for (const Case &c : cases) {
        const MarkdownNode node = first(TovelMarkdown::parse(u(c.markdown)), c.type);
        // Confirms that first found a node of the wanted type, so a missing node is not mistaken
        // for a wrong plain text.
        EXPECT_TRUE(node.is(c.type)) << QString::fromUtf16(c.markdown).toStdString();
        EXPECT_EQ(node.plainText(), u(c.plain)) << QString::fromUtf16(c.markdown).toStdString();
    }
}

TEST(MarkdownNode, InnerRangeSpansTheChildren)
{
    MarkdownNode leaf(Type::text, QStringLiteral("x"), TextRange(3, 1));
    EXPECT_FALSE(leaf.innerRange());

    MarkdownNode one(Type::emphasis, QString(), TextRange(2, 3), {leaf});
    EXPECT_EQ(one.innerRange(), TextRange(3, 1));

    // The inner range runs from the start of the first child to the end of the last, gaps
    // included: 1 to 6 + 3 = 9, a length of 8.
    MarkdownNode two(Type::paragraph, QString(), TextRange(0, 10),
                     {MarkdownNode(Type::text, QString(), TextRange(1, 2)), MarkdownNode(Type::text, QString(), TextRange(6, 3))});
    EXPECT_EQ(two.innerRange(), TextRange(1, 8));

    // Children out of order give no inner range rather than a negative one.
    std::swap(two.children[0], two.children[1]);
    EXPECT_FALSE(two.innerRange());
}

TEST(MarkdownNode, ShiftedMovesEveryLocationAndKeepsLengths)
{
    const MarkdownNode tree = TovelMarkdown::parse(QStringLiteral("# A *b* [[c]]\n\n- item"));
    EXPECT_EQ(tree.shifted(0), tree);

    const MarkdownNode moved = tree.shifted(5);
    const QList<MarkdownNode> before = tree.flattened();
    const QList<MarkdownNode> after = moved.flattened();
    // The loop pairs nodes by index, so unequal sizes must stop the test before it reads past the
    // shorter list.
    ASSERT_EQ(before.size(), after.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        // Compares the fields one by one because == would also compare the ranges, which differ by
        // 5 on purpose. The children are compared by number only; each of them has its own turn in
        // the flattened list.
        EXPECT_EQ(after[i].range, before[i].range.shifted(5));
        EXPECT_EQ(after[i].kind, before[i].kind);
        EXPECT_EQ(after[i].literal, before[i].literal);
        EXPECT_EQ(after[i].children.size(), before[i].children.size());
    }
}

TEST(MarkdownNode, FlattenedListsNodesInDocumentOrder)
{
    const MarkdownNode leaf(Type::text, QStringLiteral("x"), TextRange(0, 1));
    EXPECT_EQ(leaf.flattened(), QList<MarkdownNode>{leaf});

    const QList<MarkdownNode> nodes = TovelMarkdown::parse(QStringLiteral("hello")).flattened();
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_TRUE(nodes[0].is(Type::document));
    EXPECT_TRUE(nodes[1].is(Type::paragraph));
    EXPECT_TRUE(nodes[2].is(Type::text));
    EXPECT_EQ(nodes[0].children.first(), nodes[1]); // each element is a full copy of its subtree

    QList<Type> visited;
    // A parent is visited before its children and a whole subtree before the next sibling, so the
    // emphasis and its text come before the text " b".
    TovelMarkdown::parse(QStringLiteral("*a* b\n\n> c")).forEachNode([&](const MarkdownNode &n) { visited.append(n.type()); });
    EXPECT_EQ(visited, (QList<Type>{Type::document, Type::paragraph, Type::emphasis, Type::text, Type::text,
                                    Type::blockQuote, Type::paragraph, Type::text}));
}

TEST(MarkdownNode, EqualityComparesKindPayloadLiteralRangeAndChildren)
{
    // The two notes differ only in the delimiter, which the tree does not record. Doubling it
    // changes the node's type, and with it equality.
    EXPECT_EQ(TovelMarkdown::parse(QStringLiteral("*a*")), TovelMarkdown::parse(QStringLiteral("_a_")));
    EXPECT_NE(TovelMarkdown::parse(QStringLiteral("*a*")), TovelMarkdown::parse(QStringLiteral("**a**")));

    using K = MarkdownNode::Kind;
    EXPECT_EQ(K(MarkdownNode::Heading{2}), K(MarkdownNode::Heading{2}));
    EXPECT_NE(K(MarkdownNode::Heading{2}), K(MarkdownNode::Heading{3}));
    EXPECT_NE(K(MarkdownNode::List{true, 1, true}), K(MarkdownNode::List{true, 1, false}));
    EXPECT_NE(K(Type::emphasis), K(Type::strong));
    EXPECT_EQ(K(Type::heading), K(MarkdownNode::Heading{})); // a payload type made bare has the default payload
    const MarkdownNode::Table left{2, {MarkdownNode::TableAlignment::left, MarkdownNode::TableAlignment::none}};
    const MarkdownNode::Table right{2, {MarkdownNode::TableAlignment::right, MarkdownNode::TableAlignment::none}};
    EXPECT_NE(K(left), K(right));
    EXPECT_NE(K(MarkdownNode::Callout{QStringLiteral("tip"), QStringLiteral("Tip"), true}),
              K(MarkdownNode::Callout{QStringLiteral("tip"), QStringLiteral("Tip"), std::nullopt}));

    MarkdownNode a(Type::text, QStringLiteral("x"), TextRange(0, 1));
    MarkdownNode b = a;
    // Only the length differs here, which shows that the range alone can make two nodes unequal.
    b.range.length = 2;
    EXPECT_NE(a, b);
}

// A payload kept apart from its node is shared by copies until one of them changes it.
TEST(MarkdownNode, ChangingACopysPayloadLeavesTheOriginalAsItWas)
{
    using K = MarkdownNode::Kind;
    const K link(MarkdownNode::Link{QStringLiteral("a.md"), QStringLiteral("A")});
    K copy = link;
    EXPECT_EQ(copy, K(MarkdownNode::Link{QStringLiteral("a.md"), QStringLiteral("A")}));
    // Asking a non-const kind for its payload must first give it a payload of its own; otherwise
    // this assignment would show through link as well.
    copy.as<MarkdownNode::Link>()->url = QStringLiteral("b.md");
    EXPECT_EQ(link.as<MarkdownNode::Link>()->url, QStringLiteral("a.md"));
    // as_const selects the read-only access, so the check reads the copy without asking for a
    // writable payload.
    EXPECT_EQ(std::as_const(copy).as<MarkdownNode::Link>()->url, QStringLiteral("b.md"));
    EXPECT_NE(copy, link);
    // Asking for a payload type that the kind does not hold gives null, so callers have to test
    // the pointer when the type is not known.
    EXPECT_EQ(copy.as<MarkdownNode::Image>(), nullptr);

    K heading(MarkdownNode::Heading{2});
    const K headingCopy = heading;
    // The same rule the other way round: here the original changes, and the earlier copy must keep
    // level 2.
    heading.as<MarkdownNode::Heading>()->level = 4;
    EXPECT_EQ(headingCopy.as<MarkdownNode::Heading>()->level, 2);
}
