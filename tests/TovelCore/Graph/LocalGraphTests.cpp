/*
 * Checks how the notes around one active note are sorted into parents, children, related notes and
 * siblings. Each test builds a vault, passes the active note, the notes, the index and the
 * preferences to LocalGraph::build, and compares the zones, including their order, weights and
 * overflow counts. The hub threshold in the preferences steers the outcome: it decides which
 * backlinkers become parents and which are merely related.
 */
#include "TovelCore/Graph/LocalGraph.h"

#include "GraphFixture.h"
#include "TovelCore/Support/Preferences.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Node = LocalGraph::Node;
using Reason = LocalGraph::Reason;

Node node(const char *id, const char *title, bool isHub, int weight, Reason reason)
{
    return Node{QString::fromUtf8(id), QString::fromUtf8(title), isHub, weight, reason};
}

// Owns preferences in which the hub threshold has been stored. The `preferences` member is passed
// by reference to the code under test, so the object has to live as long as that call.
struct Threshold {
    explicit Threshold(const QVariant &value) { preferences.setValue(QStringLiteral("TovelHubThreshold"), value); }
    Preferences preferences{QString()};
};

} // namespace

TEST(LocalGraph, ReasonCaptions)
{
    EXPECT_EQ(LocalGraph::caption(Reason::hubLinksHere), u"Hub that links here");
    EXPECT_EQ(LocalGraph::caption(Reason::folderNote), u"Folder note");
    EXPECT_EQ(LocalGraph::caption(Reason::linkedFromHere), u"Linked from here");
    EXPECT_EQ(LocalGraph::caption(Reason::linksHere), u"Links here");
    EXPECT_EQ(LocalGraph::caption(Reason::sameFolder), u"Same folder");
}

TEST(LocalGraph, HubThresholdTakesOnlyStoredIntegers)
{
    EXPECT_EQ(LocalGraph::hubThreshold(Preferences(QString())), 3);
    struct Case {
        QVariant stored;
        qint64 expected;
    };
    // Zero and negative integers are taken as they are; a numeric string and a fraction are not
    // converted but give the default of 3.
    const Case cases[] = {{0, 0}, {-2, -2}, {7, 7}, {QStringLiteral("5"), 3}, {2.5, 3}};
    for (const Case &c : cases)
        EXPECT_EQ(LocalGraph::hubThreshold(Threshold(c.stored).preferences), c.expected) << c.stored.toString().toStdString();
}

TEST(LocalGraph, FillsTheFourZones)
{
    // The folder note lies at the top of the vault; the active note links to itself; a link with a
    // folder path adds nothing to a backlinker's weight, other case, headings and embeds do.
    const GraphFixture vault{
        {"Projects/Plan.md", "[[Child]] [[child]] [[Child#Part]] [[Other]] [[Plan]] [[Missing]]"},
        {"Projects.md", ""},
        {"Hub.md", "[[Plan]] [[PLAN#x]] ![[Plan]]"},
        {"Fan.md", "[[Hub]]"},
        {"Reader.md", "[[Projects/Plan]] [[Plan]]"},
        {"Child.md", ""},
        {"Other.md", ""},
        {"Projects/Sibling 10.md", ""},
        {"Projects/Sibling 2.md", ""},
        {"Projects/Sub/Deep.md", ""},
    };
    // A note is a hub when at least this many notes link to it. With 1, Hub.md qualifies through
    // Fan.md, while nothing links to Reader.md, so it ends up among the related notes.
    const Threshold one(1);
    const LocalGraph graph = LocalGraph::build(vault.note("Projects/Plan.md"), vault.notes, vault.index, one.preferences);

    LocalGraph expected;
    expected.activeID = QStringLiteral("Projects/Plan.md");
    expected.activeTitle = QStringLiteral("Plan");
    // Hub.md has weight 3 from its plain link, its heading link in other case and its embed. The
    // folder note gets weight 1 although it contains no link at all.
    expected.parents = {node("Hub.md", "Hub", true, 3, Reason::hubLinksHere),
                        node("Projects.md", "Projects", false, 1, Reason::folderNote)};
    // Child.md counts three times, through the plain, the lower-case and the heading link. The
    // link to the note itself and the one to a missing note give no child.
    expected.children = {node("Child.md", "Child", true, 3, Reason::linkedFromHere),
                         node("Other.md", "Other", true, 1, Reason::linkedFromHere)};
    expected.related = {node("Reader.md", "Reader", false, 1, Reason::linksHere)};
    // Numbers in titles sort by value, so 2 comes before 10. Deep.md lies in a subfolder and is
    // therefore no sibling.
    expected.siblings = {node("Projects/Sibling 2.md", "Sibling 2", false, 1, Reason::sameFolder),
                         node("Projects/Sibling 10.md", "Sibling 10", false, 1, Reason::sameFolder)};
    EXPECT_EQ(graph, expected);
    EXPECT_FALSE(graph.isEmpty());
}

TEST(LocalGraph, OverflowStrengthAndTies)
{
    // Four hubs link to a top-level note; the fourth is counted in parentsMore and then shows as
    // a child when the note links to it, else as related.
    const char *withLink = "[[Note 10]] [[Note 2]] [[Many]] [[Many]] [[Many]] [[Fourth]]";
    for (const char *activeText : {withLink, "[[Note 10]] [[Note 2]] [[Many]] [[Many]] [[Many]]"}) {
        const GraphFixture vault{
            {"Top.md", activeText},
            {"A.md", "[[Top]] [[Top]] [[Top]]"},
            {"B.md", "[[Top]] [[Top]]"},
            {"C.md", "[[Top]] [[Top]]"},
            {"Fourth.md", "[[Top]]"},
            {"Note 10.md", ""},
            {"Note 2.md", ""},
            {"Many.md", ""},
            {"Lone.md", ""},
            {"Folder/Elsewhere.md", ""},
        };
        const Threshold zero(0); // every backlinker is a hub
        const LocalGraph graph = LocalGraph::build(vault.note("Top.md"), vault.notes, vault.index, zero.preferences);
        // This compares pointers, not text; it works because the loop's first value is `withLink`
        // itself.
        const bool linked = activeText == withLink;
        SCOPED_TRACE(linked ? "linked" : "not linked");

        // A zone shows at most three notes, heaviest first. B and C tie at weight 2 and fall back
        // to their titles, and Fourth, with weight 1, is cut.
        EXPECT_EQ(graph.parents, (QList<Node>{node("A.md", "A", true, 3, Reason::hubLinksHere),
                                              node("B.md", "B", true, 2, Reason::hubLinksHere),
                                              node("C.md", "C", true, 2, Reason::hubLinksHere)}));
        EXPECT_EQ(graph.parentsMore, 1);
        if (linked) {
            // Four candidates compete for three places: Many leads with 3, and the rest tie at 1
            // and sort by title, so Note 10 comes last and is only counted.
            EXPECT_EQ(graph.children, (QList<Node>{node("Many.md", "Many", true, 3, Reason::linkedFromHere),
                                                   node("Fourth.md", "Fourth", true, 1, Reason::linkedFromHere),
                                                   node("Note 2.md", "Note 2", true, 1, Reason::linkedFromHere)}));
            EXPECT_EQ(graph.childrenMore, 1);
            EXPECT_TRUE(graph.related.isEmpty());
        } else {
            EXPECT_EQ(graph.children, (QList<Node>{node("Many.md", "Many", true, 3, Reason::linkedFromHere),
                                                   node("Note 2.md", "Note 2", true, 1, Reason::linkedFromHere),
                                                   node("Note 10.md", "Note 10", true, 1, Reason::linkedFromHere)}));
            EXPECT_EQ(graph.childrenMore, 0);
            // With no link from Top.md to claim it as a child, the hub cut from the parents lands
            // here, although parentsMore counts it as well.
            EXPECT_EQ(graph.related, (QList<Node>{node("Fourth.md", "Fourth", true, 1, Reason::linksHere)}));
        }
        EXPECT_EQ(graph.relatedMore, 0);
        // A top-level note has no folder note; its siblings are the unplaced top-level notes.
        // Every child candidate is placed, shown or not: Note 10 is no sibling.
        EXPECT_EQ(graph.siblings, (QList<Node>{node("Lone.md", "Lone", true, 1, Reason::sameFolder)}));
        EXPECT_EQ(graph.siblingsMore, 0);
    }
}

TEST(LocalGraph, FolderNoteThatIsAHubShowsOnce)
{
    const GraphFixture vault{{"Area/Task.md", ""}, {"Area.md", "[[Task]] [[task]]"}};
    const Threshold zero(0);
    const LocalGraph graph = LocalGraph::build(vault.note("Area/Task.md"), vault.notes, vault.index, zero.preferences);
    // Area.md qualifies both as a hub backlinker and as the folder note. The hub reason wins, with
    // the real link weight of 2, and the note is not repeated or counted as overflow.
    EXPECT_EQ(graph.parents, (QList<Node>{node("Area.md", "Area", true, 2, Reason::hubLinksHere)}));
    EXPECT_EQ(graph.parentsMore, 0);
    EXPECT_TRUE(graph.related.isEmpty());

    // With the default threshold the same note is only the folder note.
    const Preferences none{QString()};
    // Nothing links to Area.md, so it falls short of the default threshold of 3. Its two links
    // then do not show in the weight, which is the folder note's fixed 1.
    EXPECT_EQ(LocalGraph::build(vault.note("Area/Task.md"), vault.notes, vault.index, none).parents,
              (QList<Node>{node("Area.md", "Area", false, 1, Reason::folderNote)}));
}

TEST(LocalGraph, LoneNoteIsEmpty)
{
    // A link to itself, a link to a missing note and a note in another folder each add nothing, so
    // the four zones stay empty while the active title is still filled in.
    const GraphFixture vault{{"Lone.md", "[[Lone]] [[Nowhere]]"}, {"Deep/Other.md", ""}};
    const Preferences none{QString()};
    const LocalGraph graph = LocalGraph::build(vault.note("Lone.md"), vault.notes, vault.index, none);
    EXPECT_TRUE(graph.isEmpty());
    EXPECT_EQ(graph.parentsMore + graph.childrenMore + graph.siblingsMore + graph.relatedMore, 0);
    EXPECT_EQ(graph.activeTitle, u"Lone");
}
