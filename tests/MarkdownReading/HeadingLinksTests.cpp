/*
 * Resolves link fragments to blocks of a placed note and turns links that are followed into scroll
 * requests. destination is a plain lookup over headings and explicit anchors, tested with a table
 * of fragments. open sits on top of it: a bare fragment reads the blocks from a provider and, if
 * it finds one, sets a request and signals it, while other URLs go to a fallback. The small
 * builders make placed blocks directly, so no Markdown is parsed here.
 */
#include "Shared/MarkdownReading/MarkdownHeadingLinks.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace MarkdownRenderer;

namespace {

// An anchor's flag is true for one set by name and false for one set by id, which matters when
// both carry the same text.
PlacedBlock heading(int id, const QString &text, QList<AnchorTarget> anchors = {})
{
    PlacedBlock placed;
    placed.id = id;
    placed.block = Block(Blocks::Heading{2, AttributedString(text)});
    placed.anchors = std::move(anchors);
    return placed;
}

PlacedBlock paragraph(int id, QList<AnchorTarget> anchors = {})
{
    PlacedBlock placed;
    placed.id = id;
    placed.block = Block(Blocks::Paragraph{AttributedString(QStringLiteral("text"))});
    placed.anchors = std::move(anchors);
    return placed;
}

} // namespace

TEST(MarkdownHeadingLinks, FragmentsReachTheirBlocks)
{
    // Repeated headings get a counter, so the three "Intro" blocks answer to intro, intro-1 and
    // intro-2, the last with its outer spaces trimmed. Each inner space becomes a hyphen, giving
    // "a--b", and "&" is dropped. Dropping the emoji leaves the spaces on both sides, hence
    // "emoji--and".
    const QList<PlacedBlock> repeated{
        heading(0, QStringLiteral("Intro")),
        paragraph(1),
        heading(2, QStringLiteral("Intro")),
        heading(3, QStringLiteral("  Intro  ")),
        heading(4, QStringLiteral("Café")),
        heading(5, QStringLiteral("A  B")),
        heading(6, QStringLiteral("Q&A")),
        heading(7, QStringLiteral("Über uns")),
        heading(8, QStringLiteral("Emoji 🚀 and 𝒳")),
    };
    // The first heading already owns intro-1, so the second "Intro" has to skip that and take
    // intro-2.
    const QList<PlacedBlock> numberedFirst{
        heading(0, QStringLiteral("Intro 1")),
        heading(1, QStringLiteral("Intro")),
        heading(2, QStringLiteral("Intro")),
    };
    // Sets anchors against headings and against each other: "Shared" is a name on block 2 and an
    // id on block 3, while "Other" is both an id on block 3 and a heading.
    const QList<PlacedBlock> anchored{
        heading(0, QStringLiteral("Intro")),
        paragraph(1, {{QStringLiteral("intro"), false}}),
        paragraph(2, {{QStringLiteral("Shared"), true}}),
        paragraph(3, {{QStringLiteral("Other"), false}, {QStringLiteral("Shared"), false}}),
        heading(4, QStringLiteral("Other")),
    };
    struct Case {
        const QList<PlacedBlock> *blocks;
        const char *url;
        // The id of the block reached, or empty if no block matches or the URL is more than a bare
        // fragment.
        std::optional<int> expected;
    };
    const QList<Case> cases{
        {&repeated, "#Intro", 0},
        {&repeated, "#intro", 0},
        {&repeated, "#intro-1", 2},
        {&repeated, "#intro-2", 3},
        {&repeated, "#intro-3", std::nullopt},
        {&repeated, "#caf%C3%A9", 4},
        {&repeated, "#a--b", 5},
        {&repeated, "#qa", 6},
        {&repeated, "#%C3%BCber-uns", 7},
        {&repeated, "#emoji--and-𝒳", 8},
        {&repeated, "#", std::nullopt},
        {&repeated, "#nowhere", std::nullopt},
        {&repeated, "https://example.com/page#intro", std::nullopt},
        {&numberedFirst, "#intro-1", 0},
        {&numberedFirst, "#intro", 1},
        {&numberedFirst, "#intro-2", 2},
        // An explicit anchor beats the heading; anchors match case-sensitively, headings not.
        {&anchored, "#intro", 1},
        {&anchored, "#Intro", 0},
        {&anchored, "#INTRO", 0},
        {&anchored, "#shared", std::nullopt},
        // An id anchor anywhere beats a name anchor earlier in the note.
        {&anchored, "#Shared", 3},
        {&anchored, "#Other", 3},
        {&anchored, "#other", 4},
    };
    for (const Case &c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(MarkdownHeadingLinks::destination(url, *c.blocks), c.expected) << c.url;
    }
}

TEST(MarkdownHeadingLinks, OpenRequestsScrollsAndHandsEverythingElseToTheFallback)
{
    const QList<PlacedBlock> blocks{heading(0, QStringLiteral("Intro")), heading(1, QStringLiteral("Usage"))};
    MarkdownHeadingLinks links;
    QSignalSpy requests(&links, &MarkdownHeadingLinks::requestChanged);
    QList<QUrl> fallen;
    int blockReads = 0;
    // Counts its calls, to show that the blocks are fetched only when a link needs them.
    const auto provider = [&] {
        ++blockReads;
        return blocks;
    };
    const auto fallback = [&](const QUrl &url) { fallen.append(url); };

    // This fragment matches the "Usage" heading, but the URL names another page, so it must go to
    // the fallback without the blocks being read.
    links.open(QUrl(QStringLiteral("https://example.com/guide#usage")), provider, fallback);
    links.open(QUrl(QStringLiteral("tovel://note/Plans")), provider, fallback);
    EXPECT_EQ(fallen.size(), 2);
    EXPECT_EQ(blockReads, 0);
    EXPECT_FALSE(links.request());

    // Nothing to scroll to, and nothing for the fallback either.
    links.open(QUrl(QStringLiteral("#")), provider, fallback);
    links.open(QUrl(QStringLiteral("#missing")), provider, fallback);
    EXPECT_EQ(fallen.size(), 2);
    EXPECT_EQ(requests.count(), 0);

    links.open(QUrl(QStringLiteral("#usage")), provider, fallback);
    ASSERT_TRUE(links.request());
    // A copy, because the next open replaces the request.
    const MarkdownHeadingLinks::Request first = *links.request();
    EXPECT_EQ(first.blockID, 1);
    // Following the same link again must signal again and give a request unequal to the first,
    // though the block is the same. Otherwise a reader who had scrolled away could not return by
    // the same link.
    links.open(QUrl(QStringLiteral("#usage")), provider, fallback);
    EXPECT_EQ(requests.count(), 2);
    EXPECT_EQ(links.request()->blockID, 1);
    EXPECT_NE(*links.request(), first);
}
