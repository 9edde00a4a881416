/*
 * Checks how gitGraph text becomes a commit graph and then a drawing. The helpers put the header
 * line in front of a body, and the tests either inspect the parsed branches, lanes and parents or
 * measure boxes, lines and labels in the resulting scene. Parsing behaves like a small replay of
 * git: statements act in order on a current branch, so a commit's parent depends on what came
 * before it. Commits are referred to by their index in the commit list, and expected distances are
 * in scene units.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidGit.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Kind = MermaidGit::Commit::Kind;

// The header is passed as the first line, as parse and scene both receive it. An empty body still
// adds one empty line, because split keeps empty parts.
QStringList lines(const QString &body)
{
    return QStringList{QStringLiteral("gitGraph")} + body.split(u'\n');
}

std::optional<MermaidGit::Graph> parse(const QString &body)
{
    return MermaidGit::parse(lines(body));
}

std::optional<MermaidScene> scene(const QString &body)
{
    return MermaidGit::scene(lines(body), MermaidTestSupport::style());
}

// The marker boxes: boxes without a label (name boxes and tag boxes carry one).
QList<MermaidScene::Box> markers(const MermaidScene &scene)
{
    // Drawing order is kept, so without reverse commits, which draw two boxes, marker i belongs to
    // commit i.
    QList<MermaidScene::Box> result;
    for (const MermaidScene::Box &box : scene.boxes)
        if (box.label.isEmpty())
            result.append(box);
    return result;
}

// Creating a branch also switches to it, which is why the second commit lands in lane 1 without a
// checkout. The merge is made on main, so its parents are main's latest commit, 2, and then
// develop's, 1; the order tells the branch's own line from the merged one.
TEST(MermaidGit, BranchesCommitsAndAMerge)
{
    const QString body = QStringLiteral("commit\nbranch develop\ncommit\ncheckout main\ncommit\nmerge develop");
    const auto graph = parse(body);
    ASSERT_TRUE(graph);
    ASSERT_EQ(graph->branches.size(), 2);
    EXPECT_EQ(graph->branches[1], (std::pair<QString, double>{"develop", 1}));
    ASSERT_EQ(graph->commits.size(), 4);
    EXPECT_EQ(graph->commits[1].lane, 1);
    EXPECT_EQ(graph->commits[1].parents, QList<qsizetype>{0});
    const MermaidGit::Commit &merge = graph->commits[3];
    EXPECT_EQ(merge.kind, Kind::merge);
    EXPECT_EQ(merge.lane, 0);
    EXPECT_EQ(merge.parents, (QList<qsizetype>{2, 1}));

    const auto drawn = scene(body);
    ASSERT_TRUE(drawn);
    const QList<MermaidScene::Box> dots = markers(*drawn);
    ASSERT_EQ(dots.size(), 4);
    EXPECT_EQ(dots[3].frame.width(), 16);
    EXPECT_TRUE(dots[3].strong);
    EXPECT_EQ(dots[3].tint, 0);
    EXPECT_EQ(dots[0].fillIndex, 0);
    EXPECT_EQ(dots[1].fillIndex, 1);
    // The merge's second connection runs along develop's lane, then drops into main.
    const QPointF developCommit = dots[1].frame.center();
    const QPointF mergePoint = dots[3].frame.center();
    const MermaidScene::Line &link = drawn->lines.last();
    EXPECT_EQ(link.points, (QList<QPointF>{developCommit, QPointF(mergePoint.x(), developCommit.y()), mergePoint}));
    // The link takes the colour of the lane it ends in, main's 0, although it starts at a develop
    // commit filled with 1.
    EXPECT_EQ(link.colourIndex, 0);
    // Lanes 56 apart without tags; commits at least 44 apart.
    EXPECT_EQ(developCommit.y() - mergePoint.y(), 56);
    // These neighbours are in different lanes and still 44 apart, so commits take their columns by
    // their order in the text, not per lane.
    EXPECT_EQ(dots[1].frame.center().x() - dots[0].frame.center().x(), 44);
}

// Rows follow the order value, and a branch without one uses its position in creation order:
// feature is the second branch and gets 1. That ties with develop's explicit 1, and the tie is
// settled by which came first. Hence -1, 0, 0.5, 1, 1 and, at the end, odd, whose unusable order
// falls back to its position.
TEST(MermaidGit, BranchOrderSetsTheRows)
{
    const auto drawn = scene(QStringLiteral("commit\nbranch feature\ncommit\nbranch develop order: 1\ncommit\n"
                                            "branch hotfix order: 0.5\ncommit\nbranch top order: -1\ncommit\n"
                                            "branch odd order: nan\ncommit"));
    ASSERT_TRUE(drawn);
    QHash<QString, qreal> rows;
    for (const MermaidScene::Box &box : drawn->boxes)
        if (!box.label.isEmpty())
            rows.insert(box.label, box.frame.center().y());
    const QStringList expected{"top", "main", "hotfix", "feature", "develop", "odd"};
    // A name missing from the drawing would read as 0 here and break the spacing, so this also
    // checks that the names are drawn.
    for (qsizetype i = 0; i + 1 < expected.size(); ++i)
        EXPECT_EQ(rows.value(expected[i + 1]) - rows.value(expected[i]), 56) << expected[i].toStdString();
    // NaN compares false with every number and would leave the rows without a consistent order, so
    // it counts as not given; infinity is treated the same way.
    EXPECT_EQ(parse(QStringLiteral("commit\nbranch odd order: nan\ncommit"))->branches[1].second, 1);
    EXPECT_EQ(parse(QStringLiteral("commit\nbranch odd order: inf\ncommit"))->branches[1].second, 1);
}

// Unknown names, an existing branch name, a merge of the current branch into itself, comments,
// blanks and unknown words are skipped without failing the parse. The last commit having parent 0
// shows that none of them moved the current branch or added a commit.
TEST(MermaidGit, StatementsThatDoNothing)
{
    const auto graph = parse(QStringLiteral("commit\nbranch main\ncheckout nowhere\nmerge main\nmerge nowhere\n"
                                            "cherry-pick id: missing\n%% comment\n\nbogus line\ncommit"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->branches.size(), 1);
    EXPECT_EQ(graph->commits.size(), 2);
    EXPECT_EQ(graph->commits[1].parents, QList<qsizetype>{0});
    // A graph needs at least one commit; branches alone give no result.
    EXPECT_FALSE(parse(QStringLiteral("branch a\ncheckout a")));
    EXPECT_FALSE(scene(QString()));
}

TEST(MermaidGit, CommitAttributes)
{
    // An id wins over a msg even when it comes later in the line. Keywords and types ignore case,
    // and a type of MERGE leaves the commit normal, since that kind comes from a merge statement.
    const struct {
        const char *line;
        std::optional<QString> label;
        Kind kind;
        std::optional<QString> tag;
    } cases[] = {
        {"commit id: Alpha tag: stable type: HIGHLIGHT", "Alpha", Kind::highlight, "stable"},
        {"commit msg: fix", "fix", Kind::normal, std::nullopt},
        {"commit msg: fix id: One", "One", Kind::normal, std::nullopt},
        {"commit type: reverse", std::nullopt, Kind::reverse, std::nullopt},
        {"commit id: \"two words\" tag: \"v 1\"", "two words", Kind::normal, "v 1"},
        {"commit type: MERGE", std::nullopt, Kind::normal, std::nullopt},
        {"COMMIT", std::nullopt, Kind::normal, std::nullopt},
    };
    for (const auto &c : cases) {
        const auto graph = parse(QString::fromUtf8(c.line));
        ASSERT_TRUE(graph) << c.line;
        EXPECT_EQ(graph->commits[0].label, c.label) << c.line;
        EXPECT_EQ(graph->commits[0].kind, c.kind) << c.line;
        EXPECT_EQ(graph->commits[0].tag, c.tag) << c.line;
    }
    // The keyword must match as a whole word, so this line is skipped and no commit remains.
    EXPECT_FALSE(parse(QStringLiteral("commits")));
}

TEST(MermaidGit, TagsAndMarkers)
{
    const auto drawn = scene(QStringLiteral("commit id: Alpha tag: stable type: HIGHLIGHT\nbranch b\ncommit type: REVERSE"));
    ASSERT_TRUE(drawn);
    const QList<MermaidScene::Box> marks = markers(*drawn);
    ASSERT_EQ(marks.size(), 3);
    EXPECT_EQ(marks[0].shape, MermaidScene::Shape::rectangle);
    EXPECT_EQ(marks[0].fillIndex, 0);
    EXPECT_EQ(marks[1].fillIndex, 1);
    // A reverse commit is drawn as two markers, the second inset by 4 on each side, which is why
    // two commits give three markers.
    EXPECT_EQ(marks[2].frame, marks[1].frame.adjusted(4, 4, -4, -4));
    EXPECT_EQ(marks[2].tint, 1);
    // With a tag anywhere, lanes are 78 apart.
    EXPECT_EQ(marks[1].frame.center().y() - marks[0].frame.center().y(), 78);
    const auto tag = std::find_if(drawn->boxes.begin(), drawn->boxes.end(), [](const auto &b) { return b.label == u"stable"; });
    ASSERT_NE(tag, drawn->boxes.end());
    EXPECT_EQ(tag->frame.center().x(), marks[0].frame.center().x());
    EXPECT_EQ(tag->frame.bottom(), marks[0].frame.top() - 8);
    // Only the commit with an id gets a label; the reverse commit has neither id nor msg.
    ASSERT_EQ(drawn->labels.size(), 1);
    EXPECT_EQ(drawn->labels[0].text, QStringLiteral("Alpha"));
    EXPECT_TRUE(drawn->labels[0].small && drawn->labels[0].secondary);
}

// A cherry-pick is an ordinary commit on the current branch, with the previous commit there, 1, as
// its only parent. The source is kept apart in cherryFrom, so it can be drawn as a dashed, faint
// line instead of a normal connection.
TEST(MermaidGit, CherryPicksCopyANamedCommit)
{
    const auto graph = parse(QStringLiteral("commit id: Alpha\nbranch other\ncommit\ncherry-pick id: Alpha tag: t"));
    ASSERT_TRUE(graph);
    const MermaidGit::Commit &pick = graph->commits.last();
    EXPECT_EQ(pick.kind, Kind::cherryPick);
    EXPECT_EQ(pick.label, QStringLiteral("cherry-pick: Alpha"));
    EXPECT_EQ(pick.cherryFrom, 0);
    EXPECT_EQ(pick.parents, QList<qsizetype>{1});
    EXPECT_EQ(pick.lane, 1);
    const auto drawn = scene(QStringLiteral("commit id: Alpha\nbranch other\ncommit\ncherry-pick id: Alpha"));
    const auto dashed = std::count_if(drawn->lines.begin(), drawn->lines.end(),
                                      [](const auto &l) { return l.dashed && l.faint && l.points.size() == 3; });
    // The count is exactly one, so the ordinary parent links must not match. Three points means
    // the line bends once between the lanes.
    EXPECT_EQ(dashed, 1);
}

// A branch made before any commit has nothing to start from, so its first commit has no parent,
// and neither does main's: the graph has two roots. After switching back, the parent is 0, the
// latest commit of that branch, and not 1, the latest commit overall.
TEST(MermaidGit, QuotedBranchNamesAndEarlyBranches)
{
    const auto graph = parse(QStringLiteral("branch \"my feature\"\ncommit\ncheckout main\ncommit\nswitch \"my feature\"\ncommit"));
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->branches[1].first, QStringLiteral("my feature"));
    EXPECT_TRUE(graph->commits[0].parents.isEmpty());
    EXPECT_EQ(graph->commits[0].lane, 1);
    EXPECT_TRUE(graph->commits[1].parents.isEmpty());
    EXPECT_EQ(graph->commits[2].lane, 1);
    EXPECT_EQ(graph->commits[2].parents, QList<qsizetype>{0});
}

TEST(MermaidGit, CommitLimitAndSpacing)
{
    QStringList body;
    for (int i = 0; i < 1005; ++i)
        body.append(QStringLiteral("commit"));
    body.append(QStringLiteral("branch late"));
    const auto graph = parse(body.join(u'\n'));
    EXPECT_EQ(graph->commits.size(), MermaidGit::maximumCommits);
    // Reading stops at the limit, so the branch that follows the surplus commits is not added
    // either.
    EXPECT_EQ(graph->branches.size(), 1);

    const QString longLabel = QStringLiteral("a rather long commit message");
    const auto drawn = scene(QStringLiteral("commit msg: \"%1\"\ncommit msg: \"%1\"").arg(longLabel));
    const QList<MermaidScene::Box> marks = markers(*drawn);
    const qreal width = MermaidText::size(longLabel, MermaidText::systemFont(11)).width();
    // When a label is wider than the usual 44 step allows, the step grows to the label's width
    // plus 14, so that neighbouring labels do not run into each other.
    EXPECT_EQ(marks[1].frame.center().x() - marks[0].frame.center().x(), width + 14);
    // Goes through the general entry point with the whole text, where the header may carry a
    // colon.
    EXPECT_TRUE(Mermaid::scene(QStringLiteral("gitGraph:\ncommit"), MermaidTestSupport::style()));
}

} // namespace
