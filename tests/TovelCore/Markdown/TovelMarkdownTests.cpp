/*
 * Covers the block types added on top of ordinary Markdown (query blocks, callouts and definition
 * lists) and the cache behind TovelMarkdown::parse. Most tests parse a short note, take its first
 * child and compare kind, children and source range. The cache is shared by the whole process, so
 * its test depends on the order of its parse calls, and the last test uses it from several
 * threads. Ranges are a start offset and a length in the original text.
 */
#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/TovelMarkdown.h"

#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

TEST(TovelMarkdown, QueryBlocksByFirstInfoWord)
{
    // The first word of the info string decides, whatever its case and after leading blanks. A tab
    // does not end that word, so "tovel\tx" stays a code block.
    struct Case {
        const char16_t *info;
        bool query;
    } cases[] = {
        {u"tovel-query", true}, {u"Tovel some options", true}, {u"  TOVEL", true}, {u"tovels", false},
        {u"", false},           {u"js tovel", false},          {u"tovel\tx", false},
    };
    for (const Case &c : cases) {
        const QString note = QStringLiteral("```") + u(c.info) + QStringLiteral("\nlist from #x\n```\n");
        // QList::value gives a default node when there are no children, so a failed parse ends in
        // a failed expectation instead of an out-of-range access.
        const MarkdownNode block = TovelMarkdown::parse(note).children.value(0);
        if (c.query) {
            EXPECT_EQ(block.kind, MarkdownNode::Kind(MarkdownNode::Query{QStringLiteral("list from #x\n")})) << note.toStdString();
            EXPECT_EQ(block.literal, QStringLiteral("list from #x\n"));
            // The block runs through the closing fence but leaves out the note's final line feed,
            // hence size minus one.
            EXPECT_EQ(block.range, TextRange(0, note.size() - 1));
        } else {
            EXPECT_TRUE(block.is(Type::codeBlock)) << note.toStdString();
        }
    }
}

TEST(TovelMarkdown, CalloutsFromMarkedBlockQuotes)
{
    {
        const MarkdownNode callout = TovelMarkdown::parse(QStringLiteral("> [!warning]- Careful\n> text")).children.value(0);
        // The last field follows the sign after the bracket: minus gives false, plus gives true
        // and no sign gives nullopt.
        EXPECT_EQ(callout.kind, MarkdownNode::Kind(MarkdownNode::Callout{QStringLiteral("warning"), QStringLiteral("Careful"), false}));
        // The marker line goes into the title and leaves no empty text or line break behind, so
        // the body paragraph holds just "text".
        ASSERT_EQ(callout.children.size(), 1);
        ASSERT_EQ(callout.children[0].children.size(), 1);
        EXPECT_EQ(callout.children[0].children[0].literal, QStringLiteral("text"));
    }
    // Kinds are lower-cased, accented letters included. Without a title the kind stands in with
    // its first letter raised: "Side_Note" becomes the kind side_note and the title Side_note, so
    // the original capital N is lost.
    struct Case {
        const char16_t *markdown, *kind, *title;
        std::optional<bool> folded;
    } cases[] = {
        {u"> [!warning]+ Careful", u"warning", u"Careful", true},
        {u"> [!Info] Read   ", u"info", u"Read", std::nullopt},
        {u"> [!TIP]", u"tip", u"Tip", std::nullopt},
        {u"> [!note]-", u"note", u"Note", false},
        {u"> [!ÉTÉ]", u"été", u"Été", std::nullopt},
        {u"> [!my-tip] Mind", u"my-tip", u"Mind", std::nullopt},
        {u"> [!warning-sign]+", u"warning-sign", u"Warning-sign", true},
        {u"> [!Side_Note]", u"side_note", u"Side_note", std::nullopt},
        {u"> [!n1]", u"n1", u"N1", std::nullopt},
    };
    for (const Case &c : cases) {
        const MarkdownNode callout = TovelMarkdown::parse(u(c.markdown)).children.value(0);
        EXPECT_EQ(callout.kind, MarkdownNode::Kind(MarkdownNode::Callout{u(c.kind), u(c.title), c.folded})) << u(c.markdown).toStdString();
        EXPECT_TRUE(callout.children.isEmpty());
    }
    // The marker must be plain text at the very start of the quote, closed on its line, with a
    // non-empty kind. Blanks, dots and slashes are not allowed in a kind, though hyphens and
    // underscores are.
    for (const char16_t *plain : {u"> [!not a kind]", u"> [!]", u"> [!note", u"> [!a.b]", u"> [!a/b]", u"> text [!note]", u"> *[!note]*"})
        EXPECT_TRUE(TovelMarkdown::parse(u(plain)).children.value(0).is(Type::blockQuote)) << u(plain).toStdString();
}

TEST(TovelMarkdown, CalloutTitleIsTheMarkerLinesFirstText)
{
    const QString note = QStringLiteral("> [!note] Read *this* [[Link]]\n> body");
    const MarkdownNode callout = TovelMarkdown::parse(note).children.value(0);
    // The title stops where the first markup begins, so "this" and the link are not part of it.
    EXPECT_EQ(callout.kind.as<MarkdownNode::Callout>()->title, QStringLiteral("Read"));
    ASSERT_EQ(callout.children.size(), 1);
    const QList<MarkdownNode> inlines = callout.children[0].children;
    ASSERT_GE(inlines.size(), 3);
    EXPECT_TRUE(inlines[0].is(Type::emphasis)); // markup after the marker stays at the start
    // first returns a default document node when nothing matches, so testing the type again is
    // what proves a wikilink was found.
    EXPECT_TRUE(first(callout, Type::wikilink).is(Type::wikilink));
    EXPECT_EQ(inlines.last().literal, QStringLiteral("body"));

    const MarkdownNode withList = TovelMarkdown::parse(QStringLiteral("> [!todo]\n> - [ ] a")).children.value(0);
    // With nothing but the marker in it, the first paragraph disappears and the list is the sole
    // child.
    ASSERT_EQ(withList.children.size(), 1);
    EXPECT_TRUE(withList.children[0].is(Type::list));
}

TEST(TovelMarkdown, DefinitionLists)
{
    {
        const QString note = QStringLiteral("Term\n: Definition [[X]]");
        const MarkdownNode list = TovelMarkdown::parse(note).children.value(0);
        ASSERT_TRUE(list.is(Type::definitionList));
        EXPECT_EQ(list.range, TextRange(0, note.size()));
        ASSERT_EQ(list.children.size(), 2);
        EXPECT_TRUE(list.children[0].is(Type::definitionTerm));
        EXPECT_EQ(list.children[0].range, TextRange(0, 4));
        EXPECT_EQ(list.children[0].children, QList<MarkdownNode>{MarkdownNode(Type::text, QStringLiteral("Term"), {0, 4})});
        EXPECT_TRUE(list.children[1].is(Type::definitionDescription));
        // The description's range includes its colon and blank at offsets 5 and 6, while its text
        // starts at 7. Child ranges point into the whole note, not into the description.
        EXPECT_EQ(list.children[1].range, TextRange(5, note.size() - 5));
        EXPECT_EQ(list.children[1].children.first(), MarkdownNode(Type::text, QStringLiteral("Definition "), {7, 11}));
        EXPECT_EQ(sourceOf(first(list, Type::wikilink), note), QStringLiteral("[[X]]"));
    }
    {
        const MarkdownNode list = TovelMarkdown::parse(QStringLiteral("Apple\nPear\n   :\tfruit *sweet*")).children.value(0);
        ASSERT_TRUE(list.is(Type::definitionList));
        QList<Type> types;
        for (const MarkdownNode &child : list.children)
            types.append(child.type());
        // Consecutive lines before the colon line become separate terms sharing one description.
        EXPECT_EQ(types, (QList<Type>{Type::definitionTerm, Type::definitionTerm, Type::definitionDescription}));
        // Up to three blanks may come before the colon, and a tab may follow it. Here the colon is
        // at 14 and the tab at 15, so "fruit " starts at 16.
        EXPECT_EQ(list.children[2].children.first().range, TextRange(16, 6));
        EXPECT_TRUE(list.children[2].children.last().is(Type::emphasis));
    }
    {
        // A line that parses as another block on its own stays whole, as text.
        const QString note = QStringLiteral("Term\n: 1. first");
        const MarkdownNode description = TovelMarkdown::parse(note).children.value(0).children.value(1);
        EXPECT_EQ(description.children, QList<MarkdownNode>{MarkdownNode(Type::text, QStringLiteral("1. first"), {7, 8})});
    }
    // The cases fail for lack of a blank after the colon, for an indent of four, for a first line
    // that is no term, or for having no colon line at all.
    for (const char16_t *plain : {u"Term\n:Definition", u"Term\n    : x", u": a\nb", u"One line", u": a\n: b", u"a\nb"})
        EXPECT_TRUE(TovelMarkdown::parse(u(plain)).children.value(0).is(Type::paragraph)) << u(plain).toStdString();
}

TEST(TovelMarkdown, ParseCacheKeepsTheNewestTexts)
{
    const QString note = QStringLiteral("cache probe *one*");
    const MarkdownNode firstTree = TovelMarkdown::parse(note);
    const MarkdownNode again = TovelMarkdown::parse(QString(note)); // an equal text, not the same string
    EXPECT_EQ(again, firstTree);
    // A hit hands back the cached tree itself (shared storage), not a new parse.
    EXPECT_EQ(again.children.constData(), firstTree.children.constData());

    // Reading a text again keeps it the newest: four other texts later it is still cached.
    for (int i = 0; i < 3; ++i)
        TovelMarkdown::parse(QStringLiteral("filler %1").arg(i));
    EXPECT_EQ(TovelMarkdown::parse(note).children.constData(), firstTree.children.constData());
    // Six fillers have now been parsed since the note first went in, but just three since it was
    // last read. Eviction by age of insertion would fail the next check.
    for (int i = 3; i < 6; ++i)
        TovelMarkdown::parse(QStringLiteral("filler %1").arg(i));
    EXPECT_EQ(TovelMarkdown::parse(note).children.constData(), firstTree.children.constData());

    // After four newer texts it has been evicted and is parsed anew (to an equal tree).
    for (int i = 10; i < 10 + TovelMarkdown::cacheCapacity; ++i)
        TovelMarkdown::parse(QStringLiteral("filler %1").arg(i));
    const MarkdownNode reparsed = TovelMarkdown::parse(note);
    EXPECT_EQ(reparsed, firstTree);
    EXPECT_NE(reparsed.children.constData(), firstTree.children.constData());
}

TEST(TovelMarkdown, ParsesFromManyThreadsAtOnce)
{
    QStringList texts;
    for (int i = 0; i < 6; ++i)
        texts.append(QStringLiteral("# Note %1\n\nSee [[Other %1]] and ==mark== #tag%1\n\nTerm\n: def\n").arg(i));
    // The reference trees are parsed on one thread before the workers start, and are only read
    // afterwards.
    QList<MarkdownNode> expected;
    for (const QString &text : texts)
        expected.append(TovelMarkdown::parse(text));

    QList<QFuture<bool>> futures;
    for (int worker = 0; worker < 8; ++worker) {
        // The worker number is captured by value because the loop changes it while tasks run. The
        // lists are captured by reference, so they must outlive the tasks.
        futures.append(QtConcurrent::run([&, worker] {
            bool same = true;
            for (int round = 0; round < 200; ++round) {
                // Workers start at different texts and step through all six, so at one moment they
                // tend to ask for different notes, while workers 0 and 6 follow the same sequence.
                const int index = (worker + round) % texts.size();
                same = same && TovelMarkdown::parse(texts[index]) == expected[index];
            }
            return same;
        }));
    }
    for (QFuture<bool> &future : futures)
        EXPECT_TRUE(future.result());
}
