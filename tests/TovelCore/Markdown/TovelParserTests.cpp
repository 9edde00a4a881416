/*
 * Exercises the text-level parser for links, tags, frontmatter and headings, which returns names
 * and ranges instead of a tree. Links are found in code as well, while tags in code are skipped.
 * Tags from frontmatter and body are merged into one list without regard to case, and
 * keyedNoteTags adds a lower-cased key at the same index. Renaming works on the whole note and has
 * to leave everything but matching tags as it was.
 */
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Markdown/KeyedNoteTags.h"

#include "common/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

using TovelParser::LinkNode;

TEST(TovelParser, FindsLinksInPositionOrder)
{
    const QString text = QStringLiteral("See [[Plan]] and [[Plan|the plan]] and [[Plan#Goals]] and ![[chart.png]]");
    // Ranges cover the brackets and, for an embed, the exclamation mark: "[[Plan|the plan]]"
    // starts at 17 and is 17 long, and the embed starts at 58.
    const QList<LinkNode> expected{
        LinkNode::wikilink(QStringLiteral("Plan"), {4, 8}),
        LinkNode::aliasedLink(QStringLiteral("Plan"), QStringLiteral("the plan"), {17, 17}),
        LinkNode::anchoredLink(QStringLiteral("Plan"), QStringLiteral("Goals"), {39, 14}),
        LinkNode::embed(QStringLiteral("chart.png"), {58, 14}),
    };
    EXPECT_EQ(TovelParser::findLinks(text), expected);

    EXPECT_EQ(TovelParser::findLinks(QStringLiteral("[[ Plan ]]")).value(0).target, QStringLiteral("Plan"));
    // Forms that combine an alias with a heading, or put either one in an embed, give no link at
    // all, not a shortened one.
    for (const char *none : {"[[Plan#Goals|see goals]]", "![[A#h]]", "![[A|x]]", "[[]]", "no links"})
        EXPECT_TRUE(TovelParser::findLinks(QString::fromUtf8(none)).isEmpty()) << none;
    // Code is no hiding place for links.
    const auto inCode = TovelParser::findLinks(QStringLiteral("`[[Code]]`\n```\n[[Fenced]]\n```\n"));
    ASSERT_EQ(inCode.size(), 2);
    EXPECT_EQ(inCode[1].target, QStringLiteral("Fenced"));
    // The first link covers offsets 1 to 8, so a range at 1 overlaps it and an empty one at 10
    // does not.
    EXPECT_TRUE(inCode[0].overlaps({1, 1}));
    EXPECT_FALSE(inCode[0].overlaps({10, 0}));
}

TEST(TovelParser, LinksStayOnTheirLineAndAnOpenerLeftOpenHidesNothing)
{
    const struct {
        const char16_t *text;
        QList<LinkNode> links;
    } cases[] = {
        {u"Type `[[` to start a link.\n\nSee [[b]] for more.", {LinkNode::wikilink(QStringLiteral("b"), {32, 5})}},
        {u"[[Two\nLines]]", {}},
        {u"[[Two\r\nLines]] [[c]]", {LinkNode::wikilink(QStringLiteral("c"), {15, 5})}},
        {u"[[A|[[B]]", {LinkNode::wikilink(QStringLiteral("B"), {4, 5})}},
        {u"[[a [[b]] [[c|d\n]] ![[e#\nf]]", {LinkNode::wikilink(QStringLiteral("b"), {4, 5})}},
        {u"![[x [[Plan#Goals]]", {LinkNode::anchoredLink(QStringLiteral("Plan"), QStringLiteral("Goals"), {5, 14})}},
        {u"[[a [b] c]] [[ok|shown]]", {LinkNode::aliasedLink(QStringLiteral("ok"), QStringLiteral("shown"), {12, 12})}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TovelParser::findLinks(QString::fromUtf16(c.text)), c.links) << QString::fromUtf16(c.text).toStdString();
}

TEST(TovelParser, FindsTagsOutsideCode)
{
    // A tag needs a hash that doesn't follow a letter, and a name that isn't all digits: #2024 is
    // out, while #2024-q1 and #_1 are in. The tilde line ends the block the backticks opened, so
    // #after counts.
    const QString text = QStringLiteral(
        "#heading and # Heading\ntext #work/2024 a#b [[x#y]] #2024 #2024-q1 #_1 #été\n"
        "`#code`\n```\n#fenced\n~~~\n#after");
    EXPECT_EQ(TovelParser::findTags(text),
              (QStringList{QStringLiteral("heading"), QStringLiteral("work/2024"), QStringLiteral("2024-q1"),
                           QStringLiteral("_1"), QStringLiteral("été"), QStringLiteral("after")}));
    // A combining accent belongs to the tag it follows.
    EXPECT_EQ(TovelParser::findTags(QStringLiteral("#cafe\u0301 #x\u0301y")),
              (QStringList{QStringLiteral("cafe\u0301"), QStringLiteral("x\u0301y")}));
    // Quotes and a leading hash are stripped from frontmatter entries. Work and Ideas then keep
    // their frontmatter spelling, and the body adds just new.
    EXPECT_EQ(TovelParser::noteTags(QStringLiteral("[Work, '#Ideas']"), QStringLiteral("#work #ideas #new")),
              (QStringList{QStringLiteral("Work"), QStringLiteral("Ideas"), QStringLiteral("new")}));
    // An entry that is nothing but a hash gives no tag.
    EXPECT_EQ(TovelParser::noteTags(QStringLiteral("#"), QStringLiteral("#x")), QStringList{QStringLiteral("x")});
    EXPECT_TRUE(TovelParser::isTagName(QStringLiteral("a1")));
    // Digits and slashes alone don't make a name.
    EXPECT_FALSE(TovelParser::isTagName(QStringLiteral("2024/05")));
}

// Short lists are compared tag by tag and long ones looked up by hash: both keep the first
// spelling of each tag, frontmatter before body, and give each tag its lower-cased key.
TEST(TovelParser, NoteTagsKeepTheFirstSpellingOfEachTagInAnyLength)
{
    const QStringList pool{QStringLiteral("Work"), QStringLiteral("work"), QStringLiteral("İdea"), QStringLiteral("i̇dea"),
                           QStringLiteral("a/B"), QStringLiteral("A/b"), QStringLiteral("ΣΑΣ"), QStringLiteral("σας"),
                           QStringLiteral("new"), QStringLiteral("x1"), QStringLiteral("X1"), QStringLiteral("x2")};
    for (const int length : {1, 8, 9, 40}) {
        QStringList listed;
        for (int i = 0; i < length; ++i)
            listed.append(pool[(i * 5) % pool.size()]);
        const QString frontmatter = QStringLiteral("[") + listed.join(QStringLiteral(", ")) + QStringLiteral("]");
        const QString body = QStringLiteral("#WORK #new #body");
        QStringList expected;
        QSet<QString> seen;
        // The expected list is built independently with a set of lower-cased names, body tags
        // last. For length 1 it is Work, new, body, since WORK repeats the first.
        for (const QString &tag : listed + QStringList{QStringLiteral("WORK"), QStringLiteral("new"), QStringLiteral("body")}) {
            if (!seen.contains(tag.toLower())) {
                seen.insert(tag.toLower());
                expected.append(tag);
            }
        }
        EXPECT_EQ(TovelParser::noteTags(frontmatter, body), expected) << length;
        const TovelParser::KeyedTags keyed = TovelParser::keyedNoteTags(frontmatter, body);
        EXPECT_EQ(keyed.tags, expected) << length;
        // Stops here on a size mismatch, because the loop below indexes both lists together.
        ASSERT_EQ(keyed.keys.size(), keyed.tags.size());
        for (qsizetype i = 0; i < keyed.tags.size(); ++i)
            EXPECT_EQ(keyed.keys[i], keyed.tags[i].toLower());
    }
    // Lower-case tags are their own keys: a repeat dropped from the tags is dropped from the keys.
    QStringList lower;
    // Thirty entries over twelve names: t0 to t11, then repeats. The body's #t3 is one more
    // repeat, so just u is added.
    for (int i = 0; i < 30; ++i)
        lower.append(QStringLiteral("t%1").arg(i % 12));
    const TovelParser::KeyedTags keyed = TovelParser::keyedNoteTags(
        QStringLiteral("[") + lower.join(QStringLiteral(", ")) + QStringLiteral("]"), QStringLiteral("#t3 #u"));
    QStringList expected = lower.mid(0, 12);
    expected.append(QStringLiteral("u"));
    EXPECT_EQ(keyed.tags, expected);
    EXPECT_EQ(keyed.keys, expected);
}

TEST(TovelParser, RenamesTagsInlineAndInFrontmatter)
{
    const QString text = QStringLiteral(
        "---\ntags: [work, home]\naliases:\n  - work\nstatus: work\n---\n"
        "#Work/2024 #workshop homework#work #work-x\n#work $1");
    // The new name holds a dollar sign and a backslash, which must be inserted as they are and not
    // read as a group reference or an escape.
    const QString renamed = TovelParser::renameTag(QStringLiteral("work"), QStringLiteral("job$1\\"), text);
    // A parent tag is renamed inside a nested one, so #Work/2024 follows. Longer names, a hash
    // after a letter, and values under keys other than tags stay as they were.
    EXPECT_EQ(renamed, QStringLiteral("---\ntags: [job$1\\, home]\naliases:\n  - work\nstatus: work\n---\n"
                                      "#job$1\\/2024 #workshop homework#work #work-x\n#job$1\\ $1"));
    // List items keep their indent, quotes and hash. The next key ends the tag list, so the item
    // under other is not touched.
    EXPECT_EQ(TovelParser::renameTag(QStringLiteral("work"), QStringLiteral("job"),
                                     QStringLiteral("---\ntags:\n  - work\n- '#Work'\nother: x\n  - work\n---\nbody")),
              QStringLiteral("---\ntags:\n  - job\n- '#job'\nother: x\n  - work\n---\nbody"));
    // The dot in the old name is matched literally, which leaves #axb alone.
    EXPECT_EQ(TovelParser::renameTag(QStringLiteral("a.b"), QStringLiteral("c"), QStringLiteral("#axb #a.b")),
              QStringLiteral("#axb #c"));
}

TEST(TovelParser, FreshFrontmatterSortsKeys)
{
    // The keys go in as b, a and come out sorted, so the written text does not depend on the order
    // given.
    EXPECT_EQ(TovelParser::combineFrontmatter({{QStringLiteral("b"), QStringLiteral("2")}, {QStringLiteral("a"), QStringLiteral("1")}},
                                              QStringLiteral("x")),
              QStringLiteral("---\na: 1\nb: 2\n---\nx"));
    // Without any keys the body comes back alone, with no empty frontmatter block.
    EXPECT_EQ(TovelParser::combineFrontmatter({}, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(TovelParser::findHeadings(QStringLiteral("# One\ntext\n## Two")),
              (QList<TovelParser::Heading>{{1, QStringLiteral("One")}, {2, QStringLiteral("Two")}}));
}
