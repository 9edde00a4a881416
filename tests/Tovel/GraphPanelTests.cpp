/*
 * Checks the graph panel from its geometry up to its behaviour on a real vault. The layout tests
 * call the placing, width, caption and drift functions directly with small hand-made graphs. The
 * view tests write notes into a GraphVault, open a ShownPanel on one of them, and drive it with
 * the pointer, the keyboard or changes in the store. Time, timers and background work are under
 * the test's control, so a test must advance the scheduler or call settle() before it looks for
 * suggestions or motion. The built graph and its build counter are shared between panels, so
 * GraphVault forgets the graph first and tests compare counts by difference.
 */
#include "Tovel/Graph/GraphPanelChip.h"
#include "Tovel/Graph/GraphPanelLayout.h"
#include "Tovel/Graph/GraphPanelView.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "Tovel/Graph/SuggestionRow.h"

#include "Shared/UIComponents/EmptyStateView.h"
#include "TovelCore/Markdown/LinkSuggestionDismissals.h"
#include "TovelCore/Support/Preferences.h"
#include "Tovel/Panels/TovelPanelSectionTitle.h"
#include "TovelTestSupport.h"
#include "common/DiskVault.h"

#include <QLabel>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The id doubles as the title, so a caption or an order can be checked against the same short
// string.
LocalGraph::Node neighbour(const QString &id, int weight = 1, LocalGraph::Reason reason = LocalGraph::Reason::linkedFromHere)
{
    LocalGraph::Node n;
    n.id = id;
    n.title = id;
    n.weight = weight;
    n.reason = reason;
    return n;
}

QList<LocalGraph::Node> neighbours(const QString &prefix, int count)
{
    QList<LocalGraph::Node> list;
    for (int i = 0; i < count; ++i)
        list.append(neighbour(prefix + QString::number(i)));
    return list;
}

QList<qreal> ys(const QList<QPointF> &points)
{
    QList<qreal> list;
    // Rounded to hundredths, so that computed positions can be compared with literals such as
    // 121.5 by plain equality.
    for (const QPointF &p : points)
        list.append(std::round(p.y() * 100) / 100);
    return list;
}

// A vault whose notes the store has indexed, with the graph panel turned on.
struct GraphVault : DiskVault {
    explicit GraphVault(const QList<std::pair<QString, QByteArray>> &files) : DiskVault(files)
    {
        // The graph is kept outside any single panel, so one from an earlier test could be found
        // again. It has to go before the store builds its indexes and the panel is turned on.
        GraphPanelView::forgetGraph();
        store->rebuildDerivedIndexes();
        store->setIsGraphShown(true);
    }
    // Lets queued background work (the mentions scan) finish and report.
    void settle()
    {
        // Each round fires the timers due within two seconds, runs the queued work and delivers
        // its events. A result may schedule a further step, which the next round picks up, so one
        // pass would not be enough for a chain.
        for (int i = 0; i < 4; ++i) {
            harness.scheduler.advance(2000);
            harness.executor.runAll();
            QCoreApplication::processEvents();
        }
    }
};

struct ShownPanel {
    GraphPanelView panel;
    // The panel is given the store by reference, so the vault must be declared before it and
    // outlive it. The events are processed here so that layout is done before a test reads
    // positions or visibility.
    ShownPanel(GraphVault &v, const QString &id) : panel(*v.store, v.note(id))
    {
        panel.resize(GraphPanelView::panelWidth, 640);
        panel.show();
        QCoreApplication::processEvents();
    }
};

QStringList texts(const QList<QLabel *> &labels)
{
    QStringList list;
    // Hidden labels are left out. The zone captions stay in the panel's list while the hints are
    // off, so an empty result means that none can be seen, not that none exist.
    for (QLabel *l : labels)
        if (l->isVisible())
            list.append(l->text());
    return list;
}

template <typename T>
QList<T *> visibleChildren(QWidget *widget)
{
    // Searches all levels below the widget. A child counts as visible only if its ancestors are
    // too, so this also gives an empty list while the whole section is hidden.
    QList<T *> list;
    for (T *child : widget->findChildren<T *>())
        if (child->isVisible())
            list.append(child);
    return list;
}

} // namespace

TEST(GraphPanelLayout, FansZonesAroundTheCentre)
{
    LocalGraph graph;
    graph.activeID = QStringLiteral("Me.md");
    graph.parents = neighbours(QStringLiteral("P"), 3);
    // The centre of 384 by 300 is (192, 150). Three parents spread over 24, 50 and 76 percent of
    // the width, 384 * 0.24 being 92.16, and share one height at 13 percent, 300 * 0.13 being 39.
    const PlacedGraph placed(graph, QSizeF(384, 300));
    ASSERT_EQ(placed.nodes.size(), 4);
    EXPECT_EQ(placed.nodes.at(0).zone, PlacedGraph::Zone::active);
    EXPECT_EQ(placed.nodes.at(0).position, QPointF(192, 150));
    const qreal xs[] = {92.16, 192, 291.84};
    for (int i = 0; i < 3; ++i) {
        // The active note takes index 0, so the parents start at 1, in the order in which the
        // graph lists them.
        EXPECT_NEAR(placed.nodes.at(i + 1).position.x(), xs[i], 1e-9);
        EXPECT_NEAR(placed.nodes.at(i + 1).position.y(), 39, 1e-9);
    }

    // Rows are 57 apart, with the middle line at 150 running between two of them: 121.5 and 178.5
    // are each 28.5 away. A single sibling takes the upper place rather than the line itself, and
    // a third goes on top at 64.5. Positions are listed from top to bottom.
    const QList<QList<qreal>> siblingYs = {{121.5}, {121.5, 178.5}, {64.5, 121.5, 178.5}};
    for (int n = 1; n <= 3; ++n) {
        LocalGraph g;
        g.siblings = neighbours(QStringLiteral("S"), n);
        EXPECT_EQ(ys(ZoneLayout(g, QSizeF(384, 300)).siblingPositions), siblingYs.at(n - 1)) << n;
    }

    LocalGraph all;
    all.activeID = QStringLiteral("Me.md");
    all.related = {neighbour(QStringLiteral("R"))};
    all.siblings = {neighbour(QStringLiteral("S"))};
    all.children = {neighbour(QStringLiteral("C"))};
    all.parents = {neighbour(QStringLiteral("P"))};
    // The nodes come out by zone, with the active note first, then parents, children, siblings and
    // related notes.
    QStringList order;
    for (const PlacedGraph::Node &n : PlacedGraph(all, QSizeF(300, 300)).nodes)
        order.append(n.id);
    EXPECT_EQ(order, QStringList({"Me.md", "P", "C", "S", "R"}));
}

TEST(GraphPanelLayout, LinkWidthsCaptionsCountsAndDots)
{
    // The width grows by 0.75 for a second link and stops at 3; weight 0 is drawn like 1.
    // Highlighting adds its 0.75 after that limit, so a link of weight 9 goes from 3 to 3.75.
    const std::tuple<int, qreal> widths[] = {{0, 1.5}, {1, 1.5}, {2, 2.25}, {4, 3}, {9, 3}};
    for (const auto &[weight, width] : widths) {
        EXPECT_DOUBLE_EQ(GraphPanelGeometry::linkWidth(weight, false), width) << weight;
        EXPECT_DOUBLE_EQ(GraphPanelGeometry::linkWidth(weight, true), width + 0.75) << weight;
    }

    LocalGraph graph;
    graph.children = {neighbour(QStringLiteral("Plans"), 3), neighbour(QStringLiteral("One"), 1)};
    graph.parents = {neighbour(QStringLiteral("Folder"), 5, LocalGraph::Reason::folderNote)};
    graph.siblings = {neighbour(QStringLiteral("Next"), 2, LocalGraph::Reason::sameFolder)};
    using GraphPanelGeometry::traceCaption;
    // The caption is built from the title, the reason and, for notes joined by links, the number
    // of links, with a singular for one.
    EXPECT_EQ(traceCaption(graph, QStringLiteral("Plans")), QStringLiteral("Plans: linked from here · 3 links"));
    EXPECT_TRUE(traceCaption(graph, QStringLiteral("One"))->endsWith(QStringLiteral(" · 1 link")));
    // This neighbour has weight 5 and the next one 2, but they are there because of their folder.
    // Their weight is no number of links, so the caption leaves it out.
    EXPECT_FALSE(traceCaption(graph, QStringLiteral("Folder"))->contains(QStringLiteral("·")));
    EXPECT_FALSE(traceCaption(graph, QStringLiteral("Next"))->contains(QStringLiteral("·")));
    // Nothing traced, or an id that is not in the graph, gives no caption at all rather than an
    // empty one.
    EXPECT_EQ(traceCaption(graph, std::nullopt), std::nullopt);
    EXPECT_EQ(traceCaption(graph, QStringLiteral("Elsewhere")), std::nullopt);

    EXPECT_EQ(GraphPanelGeometry::nearbyCount(LocalGraph{}), QStringLiteral("0 nearby notes"));
    EXPECT_EQ(GraphPanelGeometry::nearbyCount(LocalGraph{.related = {neighbour(QStringLiteral("R"))}}),
              QStringLiteral("1 nearby note"));
    // Two children, one parent and one sibling. The active note is not counted.
    EXPECT_EQ(GraphPanelGeometry::nearbyCount(graph), QStringLiteral("4 nearby notes"));

    // The first dot stands at 12 and needs more than 12 of room both ways, so a side of exactly 12
    // has none. Dots are 24 apart: a height of 40 holds 12 and 36, and the next would be at 60.
    EXPECT_TRUE(GraphPanelGeometry::dotCentres(QSizeF(12, 400)).isEmpty());
    EXPECT_TRUE(GraphPanelGeometry::dotCentres(QSizeF(400, 12)).isEmpty());
    const QList<QPointF> column = GraphPanelGeometry::dotCentres(QSizeF(13, 40));
    EXPECT_EQ(column, QList<QPointF>({QPointF(12, 12), QPointF(12, 36)}));
}

TEST(GraphPanelLayout, DriftIsStillWithoutTimeOrMotionAndStaysWithinItsAmplitude)
{
    using GraphPanelGeometry::drift;
    EXPECT_EQ(drift(QStringLiteral("a.md"), 2, 0, false), QPointF());
    EXPECT_EQ(drift(QStringLiteral("a.md"), 2, -5, false), QPointF());
    EXPECT_EQ(drift(QStringLiteral("a.md"), 2, 7.3e8, true), QPointF());
    bool moved = false;
    // The times are of the size that the panel really passes, seconds counted from 2001, where a
    // loss of precision would show. The steps of 0.25 cover six seconds, and the small slack in
    // the limit allows for rounding in hypot.
    for (double t = 7.3e8; t < 7.3e8 + 6; t += 0.25) {
        const QPointF d = drift(QStringLiteral("a.md"), 2, t, false);
        EXPECT_LE(std::hypot(d.x(), d.y()), 2 + 1e-9);
        // The same arguments must give the same offset, so the drift keeps no state between
        // frames.
        EXPECT_EQ(d, drift(QStringLiteral("a.md"), 2, t, false));
        moved = moved || d != drift(QStringLiteral("a.md"), 2, t + 0.5, false);
    }
    EXPECT_TRUE(moved);
}

TEST(GraphPanelView, LonelyNoteShowsTheEmptyStateAndOneNeighbourIsCountedSingly)
{
    // Each note of the linked pair has a folder to itself, so the link is the one thing that joins
    // them. Alone.md has neither a link nor a neighbour in its folder.
    GraphVault v({{QStringLiteral("Alone.md"), "nothing here"},
                  {QStringLiteral("sub/A.md"), "see [[B]]"},
                  {QStringLiteral("other/B.md"), "plain"}});
    ShownPanel lonely(v, QStringLiteral("Alone.md"));
    EXPECT_EQ(lonely.panel.countLabel()->text(), QStringLiteral("0 nearby notes"));
    ASSERT_TRUE(lonely.panel.emptyState()->isVisible());
    EXPECT_EQ(lonely.panel.emptyState()->titleLabel()->text(), QStringLiteral("No constellations yet"));
    EXPECT_EQ(lonely.panel.emptyState()->subtitleLabel()->text(),
              QStringLiteral("Link two notes with [[wikilinks]] and watch the sky fill in."));
    EXPECT_TRUE(texts(lonely.panel.zoneCaptions()).isEmpty());
    EXPECT_TRUE(lonely.panel.morePills().isEmpty());
    EXPECT_TRUE(lonely.panel.area()->links().isEmpty());
    // The one chip is the note itself, which is drawn even when it has no neighbours.
    EXPECT_EQ(lonely.panel.chips().size(), 1);
    EXPECT_EQ(lonely.panel.footerCaption()->text(), QStringLiteral("Zones inferred from folders, links and headings"));

    ShownPanel linked(v, QStringLiteral("sub/A.md"));
    EXPECT_EQ(linked.panel.countLabel()->text(), QStringLiteral("1 nearby note"));
    EXPECT_FALSE(linked.panel.emptyState()->isVisible());
    // All four captions show as soon as there is one neighbour, including the ones over zones that
    // are empty.
    EXPECT_EQ(texts(linked.panel.zoneCaptions()), QStringList({"PARENTS", "CHILDREN", "SIBLINGS", "RELATED"}));
}

TEST(GraphPanelView, HoverAndFocusTraceOneNeighbour)
{
    // Three links to the same note become one neighbour of weight 3, while Ideas has weight 1. The
    // test tells the two lines apart by that weight.
    GraphVault v({{QStringLiteral("Hub.md"), "[[Plans]] [[Plans]] [[Plans]] [[Ideas]]"},
                  {QStringLiteral("x/Plans.md"), ""},
                  {QStringLiteral("y/Ideas.md"), ""}});
    ShownPanel shown(v, QStringLiteral("Hub.md"));
    GraphPanelView &panel = shown.panel;
    GraphPanelChip *plans = panel.chip(QStringLiteral("x/Plans.md"));
    GraphPanelChip *ideas = panel.chip(QStringLiteral("y/Ideas.md"));
    GraphPanelChip *centre = panel.chip(QStringLiteral("Hub.md"));
    ASSERT_TRUE(plans && ideas && centre);
    // The centre is the note already open, so it is left out of the keyboard's round.
    EXPECT_EQ(centre->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(plans->toolTip(), QStringLiteral("Plans"));

    ScopedReduceMotion still(true); // opacities jump, so they can be read at once
    enter(plans);
    EXPECT_EQ(panel.footerCaption()->text(), QStringLiteral("Plans: linked from here · 3 links"));
    EXPECT_EQ(ideas->opacity(), 0.45);
    EXPECT_EQ(plans->opacity(), 1);
    EXPECT_EQ(centre->opacity(), 1);
    // Just the traced note's line is highlighted and the other dimmed. Had the panel no links,
    // this loop would check nothing.
    for (const GraphPanelArea::Link &link : panel.area()->links())
        EXPECT_EQ(link.state, link.weight == 3 ? GraphPanelArea::EdgeState::highlighted : GraphPanelArea::EdgeState::dimmed);

    // The pointer reaches Ideas before Plans reports its exit.
    enter(ideas);
    // The late exit belongs to a chip that is no longer traced, so it must not clear the trace
    // that Ideas has taken over.
    leave(plans);
    EXPECT_EQ(panel.highlightedID(), QStringLiteral("y/Ideas.md"));
    EXPECT_TRUE(panel.footerCaption()->text().endsWith(QStringLiteral(" · 1 link")));
    leave(ideas);
    EXPECT_EQ(panel.highlightedID(), std::nullopt);
    EXPECT_EQ(plans->opacity(), 1);
    EXPECT_EQ(panel.footerCaption()->text(), QStringLiteral("Zones inferred from folders, links and headings"));

    // Keyboard focus traces too, and Return selects the focused neighbour.
    panel.activateWindow();
    plans->setFocus();
    EXPECT_EQ(panel.highlightedID(), QStringLiteral("x/Plans.md"));
    QTest::keyClick(plans, Qt::Key_Return);
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("x/Plans.md"));
}

TEST(GraphPanelView, HoverScaleAnimatesEvenUnderReduceMotionAndDimmingOnlyWithout)
{
    GraphVault v({{QStringLiteral("Hub.md"), "[[Plans]] [[Ideas]]"}, {QStringLiteral("x/Plans.md"), ""}, {QStringLiteral("y/Ideas.md"), ""}});
    for (bool reduce : {false, true}) {
        // Set before the panel is built, so the chips know the setting from the start. At the end
        // of each round the panel goes first and the setting is put back after it.
        ScopedReduceMotion motion(reduce);
        ShownPanel shown(v, QStringLiteral("Hub.md"));
        GraphPanelChip *plans = shown.panel.chip(QStringLiteral("x/Plans.md"));
        GraphPanelChip *ideas = shown.panel.chip(QStringLiteral("y/Ideas.md"));
        enter(plans);
        ASSERT_TRUE(plans->hoverAnimation()) << reduce;
        EXPECT_EQ(plans->hoverAnimation()->duration(), 150);
        EXPECT_EQ(plans->hoverAnimation()->endValue().toReal(), GraphPanelChip::hoverScale);
        // With reduced motion the opacity jumps and has no animation object, so its duration is
        // read in the other case alone. The target is 0.45 both ways.
        EXPECT_EQ(bool(ideas->opacityAnimation()), !reduce);
        if (!reduce)
            EXPECT_EQ(ideas->opacityAnimation()->duration(), 120);
        EXPECT_EQ(ideas->targetOpacity(), 0.45);
        leave(plans);
    }
}

TEST(GraphPanelView, PillsOpenTheInspectorAndMoveWithTheZoneHints)
{
    QList<std::pair<QString, QByteArray>> files;
    QByteArray hubBody;
    // Seven children are more than the zone shows: three get a chip and the other four are counted
    // on the pill.
    for (int i = 0; i < 7; ++i) {
        hubBody += "[[Child" + QByteArray::number(i) + "]] ";
        files.append({QStringLiteral("kids/Child%1.md").arg(i), ""});
    }
    files.append({QStringLiteral("Hub.md"), hubBody});
    GraphVault v(files);
    ShownPanel shown(v, QStringLiteral("Hub.md"));
    GraphPanelView &panel = shown.panel;
    ASSERT_EQ(panel.graph().childrenMore, 4);
    ASSERT_EQ(panel.morePills().size(), 1);
    auto *pill = qobject_cast<GraphTextButton *>(panel.morePills().at(0));
    ASSERT_TRUE(pill);
    EXPECT_EQ(pill->text(), QStringLiteral("+4 more"));
    EXPECT_EQ(pill->toolTip(), QStringLiteral("4 more children. Open the list."));
    EXPECT_EQ(pill->accessibleName(), QStringLiteral("4 more children. Open the list"));
    // Measured once and used for both positions, as toggling the hints moves the pill but not the
    // area.
    const qreal w = panel.area()->width();
    // With the hints on, the pill stands 52 to the right of the middle. The tolerance covers a
    // geometry of whole pixels against a half-width that may not be whole.
    EXPECT_NEAR(pill->geometry().center().x(), w / 2 + 52, 1.5);

    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_TRUE(v.store->isInspectorShown());
    // Children are the notes this one links to, so their pill opens the tab of outgoing links.
    EXPECT_EQ(v.store->inspectorTab(), VaultStore::InspectorTab::outgoing);

    // The footer button flips the stored preference at once; captions go and the pill centres.
    EXPECT_EQ(panel.zoneHintsButton()->text(), QStringLiteral("Hide zone hints"));
    QTest::mouseClick(panel.zoneHintsButton(), Qt::LeftButton);
    EXPECT_EQ(v.store->defaults().boolValue(GraphPanelView::zoneHintsKey), false);
    EXPECT_EQ(panel.zoneHintsButton()->text(), QStringLiteral("Show zone hints"));
    EXPECT_TRUE(texts(panel.zoneCaptions()).isEmpty());
    ASSERT_EQ(panel.morePills().size(), 1);
    // The pill is fetched from the panel again instead of through the old pointer, since the
    // relayout may have made a new one.
    EXPECT_NEAR(panel.morePills().at(0)->geometry().center().x(), w / 2, 1.5);
    QTest::mouseClick(panel.zoneHintsButton(), Qt::LeftButton);
    EXPECT_EQ(v.store->defaults().boolValue(GraphPanelView::zoneHintsKey), true);
}

TEST(GraphPanelView, SuggestionsLinkAndDismissForGood)
{
    QList<std::pair<QString, QByteArray>> files = {{QStringLiteral("Centre.md"), "the middle"}};
    for (int i = 0; i < 5; ++i)
        files.append({QStringLiteral("M%1.md").arg(i), "about Centre here"});
    GraphVault v(files);
    {
        ShownPanel shown(v, QStringLiteral("Centre.md"));
        // The scan for mentions runs in the background, so the section is not there to be read
        // until its result has come in.
        v.settle();
        GraphPanelView &panel = shown.panel;
        ASSERT_TRUE(panel.suggestionsSection());
        const QList<SuggestionRow *> rows = visibleChildren<SuggestionRow>(panel.suggestionsSection());
        // Five notes mention the title; three get a row and the label below counts the other two.
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(visibleChildren<TovelPanelSectionTitle>(panel.suggestionsSection()).at(0)->titleLabel()->text(),
                  QStringLiteral("Mentions without a link"));
        bool more = false;
        for (QLabel *l : visibleChildren<QLabel>(panel.suggestionsSection()))
            more = more || l->text() == QStringLiteral("+2 more in the inspector");
        EXPECT_TRUE(more);

        SuggestionRow *first = rows.at(0);
        // Copied before the click, because dismissing may remove the row and its label, while the
        // name is needed for the checks that follow.
        const QString name = first->nameLabel()->text();
        EXPECT_EQ(first->linkButton()->toolTip(), QStringLiteral("Add [[Centre]] to the end of ") + name);
        EXPECT_EQ(first->linkButton()->accessibleName(), QStringLiteral("Link ") + name + QStringLiteral(" to Centre"));
        EXPECT_EQ(first->dismissButton()->toolTip(), QStringLiteral("Not a link. Do not suggest this again."));
        EXPECT_EQ(first->dismissButton()->accessibleName(), QStringLiteral("Dismiss suggestion from ") + name);

        const qint64 revision = v.store->mentionsRevision();
        QTest::mouseClick(first->dismissButton(), Qt::LeftButton);
        EXPECT_GT(v.store->mentionsRevision(), revision);
        QStringList names;
        for (SuggestionRow *row : visibleChildren<SuggestionRow>(panel.suggestionsSection()))
            names.append(row->nameLabel()->text());
        // Still three rows: four suggestions remain, and one of the two that were waiting has
        // moved up into the free place.
        EXPECT_EQ(names.size(), 3);
        EXPECT_FALSE(names.contains(name));
        // The pair is stored with the mentioning note first and the suggested target second. The
        // preference key ends in the vault's root, which keeps the dismissals of different vaults
        // apart.
        EXPECT_TRUE(LinkSuggestionDismissals(v.root, &v.harness.preferences).isDismissed(name + ".md", "Centre.md"));
        EXPECT_TRUE(v.harness.preferences.contains(QStringLiteral("TovelDismissedLinkSuggestions.") + v.root));

        // Link appends the wikilink to the mentioning note.
        SuggestionRow *second = visibleChildren<SuggestionRow>(panel.suggestionsSection()).at(0);
        const QString linked = second->nameLabel()->text();
        QTest::mouseClick(second->linkButton(), Qt::LeftButton);
        v.settle();
        // The link goes to the end of the note, after a blank line, and leaves the text that was
        // there before it.
        EXPECT_TRUE(v.read(linked + ".md").endsWith("\n\n[[Centre]]"));
    }
    // A new store on the same preferences still leaves the dismissed note out.
    v.harness.preferences.flush(); // as the application does when it quits
    // Read anew from the file, so the count shows what was really saved and not what the first
    // object holds in memory. It is 1, as linking the second note is not recorded as a dismissal.
    Preferences reread(v.harness.preferences.filePath());
    EXPECT_EQ(LinkSuggestionDismissals(v.root, &reread).count(), 1);
}

TEST(GraphPanelView, ClockRunsOnlyWhileShownAndMoving)
{
    GraphVault v({{QStringLiteral("Hub.md"), "[[Plans]]"}, {QStringLiteral("x/Plans.md"), ""}});
    v.harness.clock.setNow(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    {
        ShownPanel shown(v, QStringLiteral("Hub.md"));
        EXPECT_TRUE(shown.panel.isClockRunning());
        // The panel's time is in seconds from the start of 2001 in UTC, taken from the harness
        // clock.
        EXPECT_NEAR(shown.panel.time(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC).secsTo(v.harness.clock.now()), 0.001);
        const QPoint before = shown.panel.chip(QStringLiteral("x/Plans.md"))->pos();
        bool moved = false;
        // The drift is small and a chip's position is in whole pixels, so a single frame may not
        // move it. The loop ends at the first change and gives up after 60 frames.
        for (int i = 0; i < 60 && !moved; ++i) {
            v.harness.scheduler.advance(GraphPanelView::frameMs);
            moved = shown.panel.chip(QStringLiteral("x/Plans.md"))->pos() != before;
        }
        EXPECT_TRUE(moved);

        // Turning the graph off leaves the widget itself visible, yet the clock must stop. A time
        // of 0 is also what makes drift() return no offset, so the chips rest at their places.
        v.store->setIsGraphShown(false);
        EXPECT_FALSE(shown.panel.isClockRunning());
        EXPECT_EQ(shown.panel.time(), 0);
        EXPECT_FALSE(shown.panel.suggestionsSection());

        v.store->setIsGraphShown(true);
        EXPECT_TRUE(shown.panel.isClockRunning());
        {
            // The setting changes while the panel is open, and the clock has to notice without
            // being shown again.
            ScopedReduceMotion still(true);
            EXPECT_FALSE(shown.panel.isClockRunning());
            EXPECT_EQ(shown.panel.time(), 0);
        }
        // The other way to hide it: the store still has the graph turned on, but the widget is not
        // visible.
        shown.panel.hide();
        EXPECT_FALSE(shown.panel.isClockRunning());
    }
    // With the panel gone, no timer may be left that would call back into it.
    EXPECT_EQ(v.harness.scheduler.pendingCount(), 0);
}

TEST(GraphPanelView, HiddenPanelAsksForNoSuggestions)
{
    GraphVault v({{QStringLiteral("Centre.md"), ""}, {QStringLiteral("M.md"), "about Centre"}});
    v.store->setIsGraphShown(false);
    // Runs what building the vault has queued, so that work found afterwards can only have come
    // from the panel.
    v.harness.executor.runAll();
    ShownPanel shown(v, QStringLiteral("Centre.md"));
    EXPECT_EQ(v.harness.executor.pendingBackground(), 0);
    EXPECT_EQ(v.harness.scheduler.pendingCount(), 0);
    EXPECT_FALSE(shown.panel.suggestionsSection());
}

TEST(GraphPanelView, BuildsTheGraphOncePerNoteAndChangeOfNotesOrIndex)
{
    GraphVault v({{QStringLiteral("A.md"), "[[B]]"}, {QStringLiteral("B.md"), ""}});
    ShownPanel first(v, QStringLiteral("A.md"));
    // Taken after the first panel has built its graph. The counter is shared, so the number itself
    // means nothing and only its change is checked.
    const qint64 builds = GraphPanelView::graphBuilds();
    // A second panel on the same note uses the graph that is already there, and a resize places
    // the nodes again without building.
    ShownPanel second(v, QStringLiteral("A.md"));
    first.panel.resize(GraphPanelView::panelWidth, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(GraphPanelView::graphBuilds(), builds);

    // A new index alone is a new graph: a link just written shows without waiting for the next
    // change of the note set.
    v.write(QStringLiteral("B.md"), "[[A]]");
    // Loading the changed files gives the store a new set of notes, which is the first of the two
    // causes for a new graph; the rebuilt index below is the second.
    v.load();
    const qint64 afterNotes = GraphPanelView::graphBuilds();
    EXPECT_GT(afterNotes, builds);
    v.store->rebuildDerivedIndexes();
    EXPECT_GT(GraphPanelView::graphBuilds(), afterNotes);
    EXPECT_TRUE(first.panel.chip(QStringLiteral("B.md")));
}

// A hidden panel stays in the window to slide open, yet builds no graph while the user passes
// from note to note or the notes change; shown, it draws the neighbourhood of the vault as it is
// now.
TEST(GraphPanelView, HiddenPanelBuildsNoGraphUntilShown)
{
    GraphVault v({{QStringLiteral("A.md"), "[[B]]"}, {QStringLiteral("B.md"), ""}});
    v.store->setIsGraphShown(false);
    // Counted after the panel is turned off and before one exists, so each build from here on
    // belongs to the hidden panel.
    const qint64 builds = GraphPanelView::graphBuilds();
    ShownPanel hidden(v, QStringLiteral("A.md"));
    // Opening a panel, changing the notes and rebuilding the indexes would each lead to a build if
    // the graph were shown.
    v.write(QStringLiteral("C.md"), "[[A]]");
    v.load();
    v.store->rebuildDerivedIndexes();
    EXPECT_EQ(GraphPanelView::graphBuilds(), builds);

    v.store->setIsGraphShown(true);
    // Exactly one, however many changes went by in the meantime. C.md was written while the panel
    // was hidden and links to A.md, so its chip shows that the graph comes from the vault as it is
    // now.
    EXPECT_EQ(GraphPanelView::graphBuilds(), builds + 1);
    EXPECT_TRUE(hidden.panel.chip(QStringLiteral("B.md")));
    EXPECT_TRUE(hidden.panel.chip(QStringLiteral("C.md")));
    EXPECT_EQ(hidden.panel.countLabel()->text(), GraphPanelGeometry::nearbyCount(hidden.panel.graph()));
}
