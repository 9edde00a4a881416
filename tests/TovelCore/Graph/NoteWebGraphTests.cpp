/*
 * Checks how a web of notes is grown outward from a centre: which notes enter each ring, how links
 * become edges, and what the limit, the folder filter and shared edges do to the result. Each
 * graph test builds a vault, calls NoteWebGraph::build with a centre id and options, and reads the
 * nodes, edges, hidden count and groups. Nodes come out in ring order with the centre first, so
 * tests compare whole id lists. Captions and titles are also checked directly, without a graph.
 */
#include "TovelCore/Graph/NoteWebGraph.h"

#include "GraphFixture.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Edge = NoteWebGraph::Edge;
using EdgeKind = NoteWebGraph::EdgeKind;
using Group = NoteWebGraph::Group;
using Options = NoteWebGraph::Options;

QString s(const char *text) { return QString::fromUtf8(text); }

QStringList nodeIds(const NoteWebGraph &graph)
{
    QStringList ids;
    for (const NoteWebGraph::Node &node : graph.nodes)
        ids.append(node.id);
    return ids;
}

// The limit counts the centre too, so 30 leaves room for 29 other notes.
Options options(int depth, int limit = 30)
{
    Options o;
    o.depth = depth;
    o.limit = limit;
    return o;
}

// A centre linking to fifty notes, each linking on to a note of its own.
GraphFixture wideVault()
{
    // The texts are made once and reused. Entry 0 belongs to the centre and entry i to Note i,
    // which is why the loop below can index the list with its own counter.
    static const QList<QByteArray> texts = [] {
        QList<QByteArray> t;
        QByteArray centre;
        for (int i = 1; i <= 50; ++i)
            centre += "[[Note " + QByteArray::number(i) + "]] ";
        t.append(centre);
        for (int i = 1; i <= 50; ++i)
            t.append("[[Far " + QByteArray::number(i) + "]]");
        return t;
    }();
    GraphFixture vault{{"Centre.md", texts[0].constData()}};
    QList<TovelNote> notes = vault.notes;
    for (int i = 1; i <= 50; ++i) {
        const QString n = QString::number(i);
        notes.append(TovelNote(QStringLiteral("Ring/Note %1.md").arg(n), QStringLiteral("/v/Ring/Note %1.md").arg(n), {},
                               QString::fromUtf8(texts[i])));
        notes.append(TovelNote(QStringLiteral("Far %1.md").arg(n), QStringLiteral("/v/Far %1.md").arg(n), {}, {}));
    }
    vault.notes = notes;
    // The index has to be rebuilt from the full list, since the fixture's constructor saw just the
    // centre.
    vault.index = NoteIndex(notes);
    return vault;
}

} // namespace

TEST(NoteWebGraph, CentreAlone)
{
    const GraphFixture vault{{"Centre.md", "[[Nowhere]] [[Centre]]"}, {"Other.md", ""}};
    const std::optional<NoteWebGraph> graph = NoteWebGraph::build(s("Centre.md"), vault.byId(), vault.index);
    ASSERT_TRUE(graph);
    // The self-link and the unresolved link count for nothing, so the centre has degree 0;
    // Other.md, which no link connects to it, is left out.
    EXPECT_EQ(graph->nodes, (QList<NoteWebGraph::Node>{{s("Centre.md"), s("Centre"), QString(), 0, 0}}));
    EXPECT_TRUE(graph->edges.isEmpty());
    EXPECT_EQ(graph->hiddenCount, 0);
    EXPECT_TRUE(graph->groups.isEmpty());
    EXPECT_TRUE(graph->isEmpty());
    // A missing centre gives no graph at all, as opposed to the graph with one node above.
    EXPECT_EQ(NoteWebGraph::build(s("Gone.md"), vault.notes, vault.index), std::nullopt);
}

TEST(NoteWebGraph, MutualLinksMakeOneEdgeWithBothCounts)
{
    const GraphFixture vault{{"Centre.md", "[[Friend]]"}, {"Folder/Friend.md", "[[Centre]] [[centre#Top]]"}};
    const NoteWebGraph graph = *NoteWebGraph::build(s("Centre.md"), vault.notes, vault.index);
    ASSERT_EQ(graph.nodes.size(), 2);
    EXPECT_EQ(graph.nodes[1], (NoteWebGraph::Node{s("Folder/Friend.md"), s("Friend"), s("Folder"), 1, 1}));
    EXPECT_EQ(graph.nodes[0].degree, 1);
    // One edge carries both directions: 1 link from the centre and 2 back, the second of those in
    // other case and with a heading. The weight is their sum, 3, but each node's degree rises by
    // just 1.
    const Edge expected{s("Centre.md"), s("Folder/Friend.md"), EdgeKind::link, 1, 2, 0};
    EXPECT_EQ(graph.edges, QList<Edge>{expected});
    // The literal is split after the separator because a hex escape takes in as many hex digits as
    // follow, and F is one. The last letter tells the edge kinds apart: l for a link, s for a
    // shared edge.
    EXPECT_EQ(expected.id(), s("Centre.md\x1f" "Folder/Friend.md\x1fl"));
    EXPECT_EQ(expected.weight(), 3);
    EXPECT_TRUE(expected.touches(s("Folder/Friend.md")));
    const auto title = [&](const QString &id) { return graph.node(id)->title; };
    EXPECT_EQ(expected.caption(title), s("Centre and Friend link to each other \u00B7 3 links"));
    EXPECT_EQ(graph.groups, QList<Group>{(Group{s("Folder"), 1})});
}

TEST(NoteWebGraph, EdgeCaptions)
{
    const auto title = [](const QString &id) { return id == u"i" ? s("Inbox") : s("Ideas"); };
    struct Case {
        Edge edge;
        const char *caption;
    };
    // The wording follows which of the two link counts is zero, and the number of links is added
    // only when the total is above one. In the fifth row the second note does the linking, so the
    // names swap.
    const Case cases[] = {
        {{s("i"), s("d"), EdgeKind::shared, 0, 0, 1}, "Linked together in 1 note"},
        {{s("i"), s("d"), EdgeKind::shared, 0, 0, 4}, "Linked together in 4 notes"},
        {{s("i"), s("d"), EdgeKind::link, 1, 0, 0}, "Inbox links to Ideas"},
        {{s("i"), s("d"), EdgeKind::link, 3, 0, 0}, "Inbox links to Ideas \u00B7 3 links"},
        {{s("i"), s("d"), EdgeKind::link, 0, 2, 0}, "Ideas links to Inbox \u00B7 2 links"},
        {{s("i"), s("d"), EdgeKind::link, 1, 1, 0}, "Inbox and Ideas link to each other \u00B7 2 links"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.edge.caption(title), s(c.caption));
    EXPECT_EQ((Edge{s("i"), s("d"), EdgeKind::shared, 0, 0, 4}).id(), s("i\x1f" "d\x1fs"));
}

TEST(NoteWebGraph, LimitCutsAndCountsTheHidden)
{
    const GraphFixture vault = wideVault();
    const NoteWebGraph one = *NoteWebGraph::build(s("Centre.md"), vault.notes, vault.index, options(1));
    ASSERT_EQ(one.nodes.size(), 30);
    // Of the 50 linked notes 29 fit beside the centre, which leaves 50 - 29 = 21 hidden.
    EXPECT_EQ(one.hiddenCount, 21);
    // Equal scores fall to the titles, numbers by value.
    for (int i = 1; i <= 29; ++i)
        EXPECT_EQ(one.nodes[i].title, QStringLiteral("Note %1").arg(i));
    EXPECT_EQ(one.edges.size(), 29);
    // Groups count the candidates before the limit cuts them, so Ring has 50, not 29. The centre
    // is not counted.
    EXPECT_EQ(one.groups, QList<Group>{(Group{s("Ring"), 50})});

    // At depth 2 no room is left for ring 2; its candidates are hidden and counted in their groups.
    const NoteWebGraph two = *NoteWebGraph::build(s("Centre.md"), vault.notes, vault.index, options(2));
    EXPECT_EQ(nodeIds(two), nodeIds(one));
    // Ring 2 is reached only from the 29 chosen notes, so 29 Far notes are candidates, not 50, and
    // they add to the 21 hidden in ring 1.
    EXPECT_EQ(two.hiddenCount, 21 + 29);
    EXPECT_EQ(two.groups, (QList<Group>{{s("Ring"), 50}, {QString(), 29}}));

    // A limit below 1 acts like 1: the centre is kept whatever the limit.
    for (int limit : {1, 0, -4}) {
        const NoteWebGraph alone = *NoteWebGraph::build(s("Centre.md"), vault.notes, vault.index, options(2, limit));
        EXPECT_EQ(nodeIds(alone), QStringList{s("Centre.md")}) << limit;
        EXPECT_EQ(alone.hiddenCount, 50) << limit; // nothing chosen in ring 1 reaches ring 2
    }
}

TEST(NoteWebGraph, RingTwoNeverTakesRingOneAndGroupsFilter)
{
    const GraphFixture vault{
        {"C.md", "[[A]] [[A]] [[B]]"},
        {"A.md", "[[B]] [[Far]]"},
        {"Cut/B.md", ""},
        {"Far.md", ""},
    };
    // B, cut by the limit, is not reached again in ring 2: only Far is (hidden and counted once).
    const NoteWebGraph limited = *NoteWebGraph::build(s("C.md"), vault.notes, vault.index, options(2, 2));
    EXPECT_EQ(nodeIds(limited), (QStringList{s("C.md"), s("A.md")}));
    EXPECT_EQ(limited.hiddenCount, 2);
    EXPECT_EQ(limited.groups, (QList<Group>{{QString(), 2}, {s("Cut"), 1}}));
    EXPECT_EQ(limited.edges, (QList<Edge>{{s("C.md"), s("A.md"), EdgeKind::link, 2, 0, 0}}));

    // Nor when the folder filter cuts it.
    Options topOnly = options(2);
    // Allows just the group of top-level notes, which rules out Cut/B.md.
    topOnly.groups = QSet<QString>{QString()};
    const NoteWebGraph filtered = *NoteWebGraph::build(s("C.md"), vault.notes, vault.index, topOnly);
    EXPECT_EQ(nodeIds(filtered), (QStringList{s("C.md"), s("A.md"), s("Far.md")}));
    // Notes removed by the filter are not counted as hidden, though the groups still list them, so
    // a filter choice can be offered for a folder that is switched off.
    EXPECT_EQ(filtered.hiddenCount, 0);
    EXPECT_EQ(filtered.groups, (QList<Group>{{QString(), 2}, {s("Cut"), 1}}));

    Options none = options(2);
    none.groups = QSet<QString>{s("Elsewhere")};
    const NoteWebGraph empty = *NoteWebGraph::build(s("C.md"), vault.notes, vault.index, none);
    // The centre stays although its own group is not allowed. With A.md filtered out nothing leads
    // on to Far.md, so the top-level group counts 1 here instead of 2.
    EXPECT_EQ(nodeIds(empty), QStringList{s("C.md")});
    EXPECT_EQ(empty.hiddenCount, 0);
    EXPECT_EQ(empty.groups, (QList<Group>{{QString(), 1}, {s("Cut"), 1}}));
}

TEST(NoteWebGraph, SharedEdges)
{
    // P and Q have one common linker; the centre links P only and is linked from Q.
    const GraphFixture one{{"C.md", "[[P]]"}, {"Q.md", "[[C]]"}, {"P.md", ""}, {"L.md", "[[P]] [[Q]]"}};
    // The single common linker L.md is too few for a minimum of 2 but enough for 1 and 0. L.md
    // itself has no link to or from the centre and so is not in the graph.
    for (int minimum : {2, 1, 0}) {
        Options o;
        o.includeShared = true;
        o.minimumShared = minimum;
        const NoteWebGraph graph = *NoteWebGraph::build(s("C.md"), one.notes, one.index, o);
        QList<Edge> expected{{s("C.md"), s("P.md"), EdgeKind::link, 1, 0, 0},
                             {s("C.md"), s("Q.md"), EdgeKind::link, 0, 1, 0}};
        if (minimum < 2)
            expected.append({s("P.md"), s("Q.md"), EdgeKind::shared, 0, 0, 1});
        EXPECT_EQ(graph.edges, expected) << minimum;
        // A shared edge adds to the degree just as a link does.
        EXPECT_EQ(graph.node(s("P.md"))->degree, minimum < 2 ? 2 : 1);
    }

    // Notes that link each other never share an edge, however many notes link to both.
    const GraphFixture mutual{{"C.md", "[[P]] [[Q]]"}, {"P.md", "[[Q]]"}, {"Q.md", ""},
                              {"L1.md", "[[P]] [[Q]]"}, {"L2.md", "[[P]] [[Q]]"}};
    Options o;
    o.includeShared = true;
    const NoteWebGraph graph = *NoteWebGraph::build(s("C.md"), mutual.notes, mutual.index, o);
    for (const Edge &edge : graph.edges)
        EXPECT_EQ(edge.kind, EdgeKind::link) << edge.id().toStdString();
    // The three are C to P, C to Q and P to Q; the direct link between P and Q takes the place of
    // a shared edge.
    EXPECT_EQ(graph.edges.size(), 3);
}

TEST(NoteWebGraph, TitlesGroupsAndTies)
{
    struct Case {
        const char *id;
        const char *title;
        const char *group;
    };
    // Titles lose the .md and .canvas endings but keep others, case included. The group is the
    // first folder of the path, so Boards/Sub gives Boards.
    const Case cases[] = {
        {"Papers/Report.pdf", "Report.pdf", "Papers"},
        {"Inbox.md", "Inbox", ""},
        {"Boards/Sub/Board.canvas", "Board", "Boards"},
        {"Slides.PPTX", "Slides.PPTX", ""},
    };
    for (const Case &c : cases) {
        const TovelNote note(s(c.id), s("/v/") + s(c.id), {}, {});
        EXPECT_EQ(NoteWebGraph::graphTitle(note), s(c.title));
        EXPECT_EQ(NoteWebGraph::group(s(c.id)), s(c.group));
    }

    // Equal scores and titles fall to the ids; groups of equal count by name, the empty one first.
    const GraphFixture vault{{"Centre.md", "[[B/Plan]] [[A/Plan]] [[Top]]"}, {"B/Plan.md", ""}, {"A/Plan.md", ""}, {"Top.md", ""}};
    const NoteWebGraph graph = *NoteWebGraph::build(s("Centre.md"), vault.notes, vault.index);
    EXPECT_EQ(nodeIds(graph), (QStringList{s("Centre.md"), s("Top.md"), s("A/Plan.md"), s("B/Plan.md")}));
    EXPECT_EQ(graph.groups, (QList<Group>{{QString(), 1}, {s("A"), 1}, {s("B"), 1}}));

    // Of two notes with one id the first is used.
    QList<TovelNote> twice = vault.notes;
    twice.prepend(TovelNote(s("Centre.md"), s("/v/First.md"), {}, {}));
    // Both notes carry the id Centre.md, but the title comes from the file path, so First shows
    // which one was taken.
    EXPECT_EQ(NoteWebGraph::build(s("Centre.md"), twice, vault.index)->nodes[0].title, s("First"));
}
