/*
 * Drives the whole Explore pane as a user would, with a vault on disk, its store, the view and its
 * model all working together. A test writes notes that link to each other, lets the store index
 * them, shows the view, then sends mouse, key and hover events and reads the result from the
 * chips, the strokes, the model's options and camera, or the store. Time passes only through the
 * harness's scheduler where stepping is tested. Most tests turn motion off, so that positions and
 * opacities can be read at once.
 */
#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/ExploreGroupChip.h"
#include "Tovel/Graph/ExploreView.h"
#include "Tovel/Graph/ExploreWebArea.h"
#include "Tovel/Graph/GraphTextButton.h"
#include "Tovel/Window/ContentViewFactory.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "TovelTestSupport.h"
#include "common/DiskVault.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Files = QList<std::pair<QString, QByteArray>>;

// A hub note linking `count` notes, the i-th in folder `folderOf(i)`.
Files hubLinking(int count, const std::function<QString(int)> &folderOf = [](int) { return QString(); })
{
    Files files;
    QByteArray hub;
    for (int i = 0; i < count; ++i) {
        // The number is padded to two digits, so names run N00, N01 and so on. Tests ask for chips
        // by these names.
        const QString name = QStringLiteral("N%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString folder = folderOf(i);
        files.append({(folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + name + QStringLiteral(".md"), ""});
        // Links carry the bare note name without its folder, so the same hub text works wherever
        // folderOf puts the notes.
        hub += "[[" + name.toUtf8() + "]] ";
    }
    files.append({QStringLiteral("Hub.md"), hub});
    return files;
}

// A vault the store has indexed, in Explore mode on `centre`.
struct ExploreVault : DiskVault {
    ExploreVault(const Files &files, const std::optional<QString> &centre = QStringLiteral("Hub.md")) : DiskVault(files)
    {
        // The indexes are built before a centre is set and Explore is turned on, so a view made
        // from this store finds the links ready.
        store->rebuildDerivedIndexes();
        store->setExploreCentreID(centre);
        store->setIsExploring(true);
    }
    void advance(qint64 ms)
    {
        // Advancing the scheduler fires what is due in test time, then the event loop delivers
        // whatever that posted. No real waiting is involved.
        harness.scheduler.advance(ms);
        QCoreApplication::processEvents();
    }
};

// Keeps a reference to the vault's store through its view, so it has to be declared after the
// vault and destroyed before it, as the local variables in each test are.
struct ShownExplore {
    ExploreView view;
    explicit ShownExplore(ExploreVault &v, QSize size = QSize(1000, 700)) : view(*v.store)
    {
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
    }
    // Only valid when the vault has a centre: without one the view has no model and this would
    // dereference null.
    ExploreModel &model() { return *view.model(); }
};

QStringList titles(const QList<ExploreChip *> &chips)
{
    QStringList list;
    for (ExploreChip *c : chips)
        list.append(c->node().title);
    return list;
}

// In the chip's own coordinates, which is what QTest's mouse calls expect when the chip is the
// target.
QPoint centreOf(ExploreChip *chip) { return chip->chipRect().center().toPoint(); }

} // namespace

TEST(ExploreView, BlankWithoutACentreAndEmptyStateForALonelyNote)
{
    ScopedReduceMotion still(true);
    {
        ExploreVault v({{QStringLiteral("A.md"), ""}}, std::nullopt);
        ShownExplore shown(v);
        // With no centre there is no model at all, unlike the lonely note below, which has a model
        // and shows the empty state.
        EXPECT_EQ(shown.view.model(), nullptr);
        EXPECT_FALSE(shown.view.content()->isVisible());
        // Only the page background.
        const QImage image = paintedImage(shown.view);
        EXPECT_EQ(rgba(image.pixelColor(500, 350)), rgba(ZanthTheme::canvasBg().resolved()));
        EXPECT_EQ(rgba(image.pixelColor(20, 10)), rgba(ZanthTheme::canvasBg().resolved()));
    }
    {
        ExploreVault v({{QStringLiteral("Hub.md"), ""}, {QStringLiteral("B.md"), ""}});
        ShownExplore shown(v);
        ASSERT_TRUE(shown.view.model());
        EXPECT_TRUE(shown.view.emptyState()->isVisible());
        EXPECT_TRUE(shown.view.chips().isEmpty());
        EXPECT_TRUE(shown.view.area()->strokes().isEmpty());
        EXPECT_EQ(shown.view.centreTitle()->text(), QStringLiteral("Hub"));
        EXPECT_EQ(shown.view.emptyState()->titleLabel()->text(), QStringLiteral("Nothing joined to this note yet"));
        EXPECT_EQ(shown.view.emptyState()->subtitleLabel()->text(),
                  QStringLiteral("Link it to another note with [[wikilinks]] and it will show up here."));
        // The controls still work.
        const double scale = shown.model().camera().scale;
        QTest::mouseClick(shown.view.zoomInButton(), Qt::LeftButton);
        // Each click zooms in by a quarter, and the scale stops at 3.
        EXPECT_DOUBLE_EQ(shown.model().camera().scale, std::min(3.0, scale * 1.25));
        QTest::mouseClick(shown.view.closeButton(), Qt::LeftButton);
        EXPECT_FALSE(v.store->isExploring());
    }
    {
        // A centre the graph has no node for: no centre title.
        ExploreVault v({{QStringLiteral("A.md"), ""}}, QStringLiteral("Gone.md"));
        ShownExplore shown(v);
        ASSERT_TRUE(shown.view.model());
        EXPECT_TRUE(shown.view.emptyState()->isVisible());
        EXPECT_FALSE(shown.view.centreTitle()->isVisible());
    }
}

TEST(ExploreView, ChipsShrinkPastSixteenNodesAndRingTwoIsDashed)
{
    ScopedReduceMotion still(true);
    // The hub counts as a node: 15 links make 16 nodes and keep the large chips, while 16 links
    // make 17 and get the small ones.
    for (const auto &[links, width, font] : {std::tuple{15, 120.0, 11.5}, std::tuple{16, 84.0, 10.5}}) {
        Files files = hubLinking(links);
        files.append({QStringLiteral("Far.md"), ""});
        files[0].second = "[[Far]]"; // N00 links a note two steps out
        ExploreVault v(files);
        ShownExplore shown(v);
        // A zoom of exactly 1 makes both size factors 1, so the plain widths and fonts can be
        // compared whatever zoom the view had framed the web with.
        shown.model().setCamera({QSizeF(0, 0), 1});
        // Far is two steps from the hub and is left out at the starting depth, so the count is the
        // links plus the hub.
        ASSERT_EQ(shown.model().graph().nodes.size(), links + 1);
        ExploreChip *other = shown.view.chip(QStringLiteral("N01.md"));
        ExploreChip *centre = shown.view.chip(QStringLiteral("Hub.md"));
        ASSERT_TRUE(other && centre);
        // Full width however short the title.
        EXPECT_DOUBLE_EQ(other->chipSize().width(), width) << links;
        EXPECT_DOUBLE_EQ(other->chipStyle().fontSize, font) << links;
        EXPECT_DOUBLE_EQ(centre->chipSize().width(), 190);
        EXPECT_TRUE(centre->titleFont().bold() || centre->titleFont().weight() >= QFont::DemiBold);
        EXPECT_TRUE(other->borderDashes().isEmpty());

        // The camera's zoom scales the chips within bounds.
        shown.model().setCamera({QSizeF(0, 0), 2.0});
        // The zoom is 2 but the factor stops at 1.3, so a 120 wide chip becomes 156. At zoom 0.5
        // it stops at 0.7, which gives 84.
        EXPECT_DOUBLE_EQ(other->chipSize().width(), width * 1.3);
        EXPECT_DOUBLE_EQ(other->chipStyle().fontSize, font * 1.3);
        shown.model().setCamera({QSizeF(0, 0), 0.5});
        EXPECT_DOUBLE_EQ(other->chipSize().width(), width * 0.7);
        EXPECT_DOUBLE_EQ(other->chipStyle().fontSize, font * 0.8);

        if (links == 15) {
            // Two steps out: Far joins the web, dashed.
            QTest::mouseClick(shown.view.depthButton(2), Qt::LeftButton);
            EXPECT_EQ(shown.model().options().depth, 2);
            ExploreChip *far = shown.view.chip(QStringLiteral("Far.md"));
            ASSERT_TRUE(far);
            EXPECT_EQ(far->borderDashes(), QList<qreal>({3, 3}));
        }
    }
}

TEST(ExploreView, TracingDimsOthersAndTheCaptionBarExplains)
{
    ScopedReduceMotion still(true); // opacities jump, so they can be read at once
    // Hub - A, Hub - B, A - C; with shared links A and B are joined by the two notes linking both.
    ExploreVault v({{QStringLiteral("Hub.md"), "[[A]] [[B]] [[A]]"},
                    {QStringLiteral("A.md"), "[[C]]"},
                    {QStringLiteral("B.md"), ""},
                    {QStringLiteral("C.md"), "[[Hub]]"},
                    {QStringLiteral("X.md"), "[[A]] [[B]]"},
                    {QStringLiteral("Y.md"), "[[A]] [[B]]"}});
    ShownExplore shown(v);
    ExploreView &view = shown.view;
    EXPECT_EQ(view.captionText()->text(), ExploreView::hintText);
    EXPECT_FALSE(view.captionTitle()->isVisible());
    const QColor accent = ZanthTheme::tovelAccent().resolved();
    for (const ExploreWebArea::Stroke &s : view.area()->strokes()) {
        // With nothing traced, link edges are drawn at 0.45 of the accent colour's own opacity.
        EXPECT_NEAR(s.color.alphaF(), accent.alphaF() * 0.45, 1e-3); // untouched link edges
        EXPECT_TRUE(s.dashes.isEmpty());
    }

    ExploreChip *a = view.chip(QStringLiteral("A.md"));
    ExploreChip *b = view.chip(QStringLiteral("B.md"));
    ExploreChip *hub = view.chip(QStringLiteral("Hub.md"));
    ASSERT_TRUE(a && b && hub);
    enter(b);
    EXPECT_EQ(view.tracedID(), QStringLiteral("B.md"));
    EXPECT_EQ(view.captionTitle()->text(), QStringLiteral("B"));
    EXPECT_TRUE(view.captionTitle()->isVisible());
    EXPECT_EQ(view.captionText()->text(), shown.model().caption(QStringLiteral("B.md")));
    EXPECT_EQ(b->opacity(), 1);
    EXPECT_EQ(hub->opacity(), 1);
    // A isn't joined to B, so it is dimmed, while B and its neighbour Hub stay at full opacity.
    EXPECT_EQ(a->opacity(), 0.35);
    int touched = 0;
    for (const ExploreWebArea::Stroke &s : view.area()->strokes()) {
        // The edges are told apart by opacity: one that touches the traced note has the accent's
        // full opacity, the others fall to 0.45 * 0.2 = 0.09 of it.
        if (std::abs(s.color.alphaF() - accent.alphaF()) < 1e-3) {
            ++touched;
            // Hub links B once, so the edge has the base width of 1.2, and being touched widens it
            // to 1.68.
            EXPECT_NEAR(s.width, 1.2 * 1.4, 1e-9);
        } else {
            EXPECT_NEAR(s.color.alphaF(), accent.alphaF() * 0.45 * 0.2, 1e-3);
        }
    }
    EXPECT_EQ(touched, 1);

    // A is entered before B reports its exit: A stays traced.
    enter(a);
    // The late exit of B must not clear the trace, or moving straight from one chip to its
    // neighbour would lose it.
    leave(b);
    EXPECT_EQ(view.tracedID(), QStringLiteral("A.md"));
    EXPECT_EQ(b->opacity(), 0.35);
    leave(a);
    EXPECT_EQ(view.tracedID(), std::nullopt);
    EXPECT_EQ(b->opacity(), 1);
    EXPECT_EQ(view.captionText()->text(), ExploreView::hintText);

    // With the pointer over no chip, the focused chip is traced.
    view.activateWindow();
    b->setFocus();
    EXPECT_EQ(view.tracedID(), QStringLiteral("B.md"));
    enter(a);
    EXPECT_EQ(view.tracedID(), QStringLiteral("A.md"));
    leave(a);
    // The pointer wins over the focus while it is on a chip; when it leaves, the trace falls back
    // to the focused chip instead of ending.
    EXPECT_EQ(view.tracedID(), QStringLiteral("B.md"));

    // Shared links: a dashed edge between A and B in the secondary text colour.
    QTest::mouseClick(view.sharedBox(), Qt::LeftButton);
    EXPECT_TRUE(shown.model().options().includeShared);
    // B still has the focus and would stay traced, which changes the opacity of the edges.
    // Dropping the focus gives the shared edge its plain colour for the check below.
    b->clearFocus();
    int sharedEdges = 0;
    for (const ExploreWebArea::Stroke &s : view.area()->strokes()) {
        if (s.dashes.isEmpty())
            continue;
        ++sharedEdges;
        EXPECT_EQ(s.dashes, QList<qreal>({4, 4}));
        EXPECT_EQ(rgba(s.color), rgba(ZanthTheme::textSecondary().resolved()));
    }
    EXPECT_EQ(sharedEdges, 1);
}

TEST(ExploreView, TraceChangesAnimateOnlyWithoutReduceMotion)
{
    for (bool reduce : {false, true}) {
        ScopedReduceMotion motion(reduce);
        ExploreVault v({{QStringLiteral("Hub.md"), "[[A]] [[B]]"}, {QStringLiteral("A.md"), ""}, {QStringLiteral("B.md"), ""}});
        ShownExplore shown(v);
        ExploreChip *a = shown.view.chip(QStringLiteral("A.md"));
        ExploreChip *b = shown.view.chip(QStringLiteral("B.md"));
        ASSERT_TRUE(a && b);
        enter(a);
        // The target is set at once in both cases; only the way there differs, with an animation
        // or a jump.
        EXPECT_EQ(b->targetOpacity(), 0.35);
        EXPECT_EQ(bool(b->opacityAnimation()), !reduce) << reduce;
        if (!reduce)
            EXPECT_EQ(b->opacityAnimation()->duration(), 120);
    }
}

TEST(ExploreView, SteppingRunsUntilSettledAndNeverUnderReduceMotion)
{
    const Files files = {{QStringLiteral("Hub.md"), "[[A]] [[B]] [[C]]"},
                         {QStringLiteral("A.md"), ""},
                         {QStringLiteral("B.md"), ""},
                         {QStringLiteral("C.md"), ""}};
    {
        ScopedReduceMotion still(true);
        ExploreVault v(files);
        ShownExplore shown(v);
        const qint64 frame = shown.model().frame();
        // A whole second passes and the frame count stays put: under reduced motion the web is
        // already settled when it is shown.
        v.advance(1000);
        EXPECT_FALSE(shown.view.isStepping());
        EXPECT_EQ(shown.model().frame(), frame);
        EXPECT_TRUE(shown.model().layout().isSettled());
    }
    ScopedReduceMotion moving(false);
    ExploreVault v(files);
    ShownExplore shown(v);
    ASSERT_FALSE(shown.model().layout().isSettled());
    EXPECT_TRUE(shown.view.isStepping());
    const qint64 frame = shown.model().frame();
    v.advance(0);
    v.advance(ExploreView::stepMs);
    // The first step is due at once, at advance(0), and the second one interval later, which makes
    // two.
    EXPECT_EQ(shown.model().frame(), frame + 2); // one step per 16 ms
    const QPointF before = shown.view.chip(QStringLiteral("A.md"))->placedCentre();
    // The limit of 2000 rounds keeps a layout that never settles from hanging the test; the check
    // after the loop then fails instead.
    for (int i = 0; i < 2000 && shown.view.isStepping(); ++i)
        v.advance(ExploreView::stepMs);
    EXPECT_TRUE(shown.model().layout().isSettled());
    EXPECT_FALSE(shown.view.isStepping()); // a settled web leaves no timer behind
    EXPECT_NE(shown.view.chip(QStringLiteral("A.md"))->placedCentre(), before);

    // Dragging a chip wakes the layout again; hiding the pane stops it.
    ExploreChip *a = shown.view.chip(QStringLiteral("A.md"));
    const QPoint from = centreOf(a);
    QTest::mousePress(a, Qt::LeftButton, {}, from);
    QTest::mouseMove(a, from + QPoint(2, 0));
    // A move of 2 points doesn't count as a drag, so the settled layout isn't woken by an unsteady
    // click.
    EXPECT_FALSE(shown.view.isStepping()); // under 4 points: still a press
    QTest::mouseMove(a, from + QPoint(30, 20));
    EXPECT_TRUE(shown.view.isStepping());
    shown.view.hide();
    // The drag is still under way and the button is still down, yet hiding the view is enough to
    // stop the stepping.
    EXPECT_FALSE(shown.view.isStepping());
}

TEST(ExploreView, DragsPanTheWebOrMoveOneNote)
{
    ScopedReduceMotion still(true);
    ExploreVault v({{QStringLiteral("Hub.md"), "[[A]] [[B]]"}, {QStringLiteral("A.md"), ""}, {QStringLiteral("B.md"), ""}});
    ShownExplore shown(v);
    ExploreWebArea *area = shown.view.area();
    const ExploreModel::Camera start = shown.model().camera();
    QTest::mousePress(area, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(area, QPoint(6, 6));
    EXPECT_EQ(shown.model().camera(), start); // under 3 points
    QTest::mouseMove(area, QPoint(45, 25));
    QTest::mouseMove(area, QPoint(65, 35));
    QTest::mouseRelease(area, Qt::LeftButton, {}, QPoint(65, 35));
    // The pan is measured from the press at (5, 5) to the last point (65, 35), which gives (60,
    // 30). The few points moved before the drag was recognised aren't lost.
    EXPECT_EQ(shown.model().camera().pan, start.pan + QSizeF(60, 30));
    EXPECT_TRUE(shown.model().cameraIsManual());

    // A chip dragged 4 points or more moves its note and is not clicked.
    ExploreChip *a = shown.view.chip(QStringLiteral("A.md"));
    QSignalSpy clicks(a, &QAbstractButton::clicked);
    const QPoint from = centreOf(a);
    // Taken in the area's coordinates before the move, because the chip travels with the pointer
    // and its own coordinates travel with it.
    const QPoint target = a->mapTo(area, from) + QPoint(80, 40);
    QTest::mousePress(a, Qt::LeftButton, {}, from);
    QTest::mouseMove(a, from + QPoint(80, 40));
    const QPointF at = *shown.model().point(QStringLiteral("A.md"));
    // The model's point is in the area's coordinates too. The tolerance leaves room for rounding
    // to whole points.
    EXPECT_NEAR(at.x(), target.x(), 1.5);
    EXPECT_NEAR(at.y(), target.y(), 1.5);
    // The chip has moved by now, so the release position is mapped back from the area to land on
    // the same spot.
    QTest::mouseRelease(a, Qt::LeftButton, {}, a->mapFrom(area, target));
    EXPECT_EQ(clicks.count(), 0);
    // A click on A would have made it the centre, so the unchanged centre confirms that the drag
    // wasn't also taken as a click.
    EXPECT_EQ(v.store->exploreCentreID(), QStringLiteral("Hub.md"));

    // The zoom buttons and Fit.
    const double scale = shown.model().camera().scale;
    QTest::mouseClick(shown.view.zoomOutButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(shown.model().camera().scale, scale * 0.8);
    QTest::mouseClick(shown.view.zoomInButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(shown.model().camera().scale, scale * 0.8 * 1.25);
    QTest::mouseClick(shown.view.fitButton(), Qt::LeftButton);
    // Panning by hand had made the camera manual; Fit hands it back to automatic framing.
    EXPECT_FALSE(shown.model().cameraIsManual());
    EXPECT_EQ(shown.view.fitButton()->toolTip(), QStringLiteral("Frame the whole web"));
}

TEST(ExploreView, ClicksKeysAndMenusOpenRecentreOrLeave)
{
    ScopedReduceMotion still(true);
    ExploreVault v({{QStringLiteral("Hub.md"), "[[A]] [[B]]"},
                    {QStringLiteral("A.md"), "[[C]]"},
                    {QStringLiteral("B.md"), ""},
                    {QStringLiteral("C.md"), ""}});
    ShownExplore shown(v);
    ExploreView &view = shown.view;
    ExploreChip *hub = view.chip(QStringLiteral("Hub.md"));
    ASSERT_TRUE(hub);
    // The caller owns the menu that makeContextMenu returns, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> centreMenu(hub->makeContextMenu());
    QStringList items;
    for (QAction *action : centreMenu->actions())
        items.append(action->text());
    // The centre's menu has no "Centre Here", since the web is already centred on it. Other chips
    // offer both actions.
    EXPECT_EQ(items, QStringList({"Open Note"}));
    std::unique_ptr<QMenu> otherMenu(view.chip(QStringLiteral("B.md"))->makeContextMenu());
    ASSERT_EQ(otherMenu->actions().size(), 2);
    EXPECT_EQ(otherMenu->actions().at(1)->text(), QStringLiteral("Centre Here"));

    // Accessibility: one button, title and caption, and "Open Note" as a named action.
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(view.chip(QStringLiteral("B.md")));
    ASSERT_TRUE(access);
    EXPECT_EQ(access->role(), QAccessible::Button);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("B. ") + shown.model().caption(QStringLiteral("B.md")));
    EXPECT_EQ(access->text(QAccessible::Description), QStringLiteral("Centres the web on this note"));
    ASSERT_TRUE(access->actionInterface());
    EXPECT_TRUE(access->actionInterface()->actionNames().contains(QStringLiteral("Open Note")));

    // Clicking another chip re-centres the web there; the model stays the same object.
    ExploreModel *model = view.model();
    QTest::mouseClick(view.chip(QStringLiteral("A.md")), Qt::LeftButton, {}, centreOf(view.chip(QStringLiteral("A.md"))));
    EXPECT_EQ(v.store->exploreCentreID(), QStringLiteral("A.md"));
    // A new centre updates the existing model instead of replacing it, so pointers and connections
    // to the model stay valid.
    EXPECT_EQ(view.model(), model);
    EXPECT_EQ(model->graph().centre, QStringLiteral("A.md"));
    EXPECT_EQ(view.centreTitle()->text(), QStringLiteral("A"));
    // C is two steps from Hub but one from A, so its chip appears only with the new centre.
    EXPECT_TRUE(view.chip(QStringLiteral("C.md")));

    // Return on a focused chip does the same.
    view.activateWindow();
    view.chip(QStringLiteral("C.md"))->setFocus();
    QTest::keyClick(view.chip(QStringLiteral("C.md")), Qt::Key_Return);
    // With C as centre the web holds C and A, its only neighbour, which is why Escape is sent to
    // A's chip next.
    EXPECT_EQ(v.store->exploreCentreID(), QStringLiteral("C.md"));

    // Escape leaves Explore.
    QTest::keyClick(view.chip(QStringLiteral("A.md")), Qt::Key_Escape);
    EXPECT_FALSE(v.store->isExploring());
    v.store->setIsExploring(true);
    EXPECT_EQ(view.closeButton()->toolTip(), QStringLiteral("Close Explore (Esc)"));

    // The centre chip opens its note ("Open Note" through accessibility too).
    v.store->setSelectedNoteID(QStringLiteral("B.md"));
    v.store->setIsExploring(true);
    QAccessibleInterface *centreAccess = QAccessible::queryAccessibleInterface(view.chip(QStringLiteral("C.md")));
    EXPECT_EQ(centreAccess->text(QAccessible::Description), QStringLiteral("Opens the note"));
    ExploreChip *centre = view.chip(QStringLiteral("C.md"));
    QTest::mouseClick(centre, Qt::LeftButton, {}, centreOf(centre));
    // B was selected just before, so this can only hold if the click on the centre chip selected
    // C.
    EXPECT_EQ(v.store->selectedNoteID(), QStringLiteral("C.md"));
}

TEST(ExploreView, FolderChipsFilterTheWeb)
{
    ScopedReduceMotion still(true);
    {
        ExploreVault v(hubLinking(3, [](int) { return QStringLiteral("only"); }));
        ShownExplore shown(v);
        // The hub at the top of the vault and "only": two groups? The centre is not counted.
        const bool oneGroup = shown.model().graph().groups.size() < 2;
        // The expectation follows the model's own group count: with fewer than two groups there is
        // nothing to choose between, so there are no chips and the strip is hidden.
        EXPECT_EQ(shown.view.groupChips().isEmpty(), oneGroup);
        EXPECT_EQ(shown.view.groupStrip()->isVisible(), !oneGroup);
    }
    // Nine folders, the first with the most notes.
    ExploreVault v(hubLinking(10, [](int i) { return i < 2 ? QString() : QStringLiteral("f%1").arg(i); }));
    ShownExplore shown(v);
    ExploreView &view = shown.view;
    // N00 and N01 lie at the root and N02 to N09 in a folder each, f2 to f9. That makes nine
    // groups, of which the strip shows eight.
    ASSERT_EQ(shown.model().graph().groups.size(), 9);
    ASSERT_EQ(view.groupChips().size(), 8);
    ExploreGroupChip *root = view.groupChips().at(0);
    // The hub lies at the root as well but isn't counted; otherwise this would read 3.
    EXPECT_EQ(root->text(), QStringLiteral("Vault root 2"));
    EXPECT_EQ(root->toolTip(), QStringLiteral("Hide notes in this folder"));
    QAccessibleInterface *access = QAccessible::queryAccessibleInterface(root);
    EXPECT_EQ(access->text(QAccessible::Name), QStringLiteral("Vault root, 2 notes"));
    EXPECT_TRUE(access->state().selected);
    EXPECT_LE(view.groupStrip()->maximumWidth(), 260);

    // Turning one folder off hides its notes (the centre stays).
    QTest::mouseClick(view.groupChips().at(1), Qt::LeftButton);
    QCoreApplication::processEvents();
    const QString off = QStringLiteral("f2");
    // Groups holds the folders that are on, and is empty when there is no filter. Turning f2 off
    // from there has to set it to the other folders, so it can be dereferenced here.
    EXPECT_EQ(shown.model().options().groups->contains(off), false);
    EXPECT_FALSE(view.chip(QStringLiteral("f2/N02.md")));
    EXPECT_TRUE(view.chip(QStringLiteral("Hub.md")));
    ExploreGroupChip *offChip = nullptr;
    // The chip is looked up again by name, so the test doesn't rely on chips keeping their place
    // or identity after the filter changes.
    for (ExploreGroupChip *c : view.groupChips())
        if (c->name() == off)
            offChip = c;
    ASSERT_TRUE(offChip);
    EXPECT_FALSE(offChip->isOn());
    EXPECT_EQ(offChip->toolTip(), QStringLiteral("Show notes in this folder"));
    // Turning it back on, the last that was off, clears the filter.
    QTest::mouseClick(offChip, Qt::LeftButton);
    QCoreApplication::processEvents();
    // With f2 back all nine folders are on, and that is stored as no filter rather than as a full
    // set.
    EXPECT_EQ(shown.model().options().groups, std::nullopt);
    EXPECT_TRUE(view.chip(QStringLiteral("f2/N02.md")));
}

TEST(ExploreView, HiddenNotesAreCounted)
{
    ScopedReduceMotion still(true);
    // The web holds at most 30 notes, the hub included. 29 links make exactly 30 and nothing is
    // hidden; 33 links make 34, so 4 are left out.
    for (const auto &[links, text] : {std::pair{29, QString()}, std::pair{33, QStringLiteral("+4 more not shown")}}) {
        ExploreVault v(hubLinking(links));
        ShownExplore shown(v);
        EXPECT_EQ(shown.view.hiddenLabel()->isVisible(), !text.isEmpty()) << links;
        if (!text.isEmpty()) {
            EXPECT_EQ(shown.view.hiddenLabel()->text(), text);
            EXPECT_EQ(shown.view.hiddenLabel()->toolTip(), QStringLiteral("The web shows the 30 most closely joined notes"));
        }
    }
}

TEST(ExploreView, RebuildsOnCentreAndNoteChangesButNotOnANewIndexAlone)
{
    ScopedReduceMotion still(true);
    ExploreVault v({{QStringLiteral("Hub.md"), "[[A]]"}, {QStringLiteral("A.md"), ""}, {QStringLiteral("B.md"), ""}});
    ShownExplore shown(v);
    QSignalSpy spy(shown.view.model(), &ExploreModel::changed);
    // Tells whether the layout changed since the last call: it looks for layout among the reported
    // properties and then clears the spy, so each check covers only the step before it.
    const auto rebuilds = [&] {
        int n = 0;
        for (const QList<QVariant> &args : std::as_const(spy))
            n += args.at(0).value<ExploreModel::Prop>() == ExploreModel::Prop::layout ? 1 : 0;
        spy.clear();
        return n > 0;
    };
    v.store->rebuildDerivedIndexes();
    QCoreApplication::processEvents();
    // The index is new but the notes and links are the same, so the web must keep its layout
    // instead of moving under the reader.
    EXPECT_FALSE(rebuilds());
    v.write(QStringLiteral("Hub.md"), "[[A]] [[B]]");
    v.load();
    // The order matters: the file is written, the vault loads it, and only then can the index pick
    // up the new link to B.
    v.store->rebuildDerivedIndexes();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rebuilds());
    v.store->setExploreCentreID(QStringLiteral("A.md"));
    // No events are processed here, so a new centre has to rebuild the web within the call itself.
    EXPECT_TRUE(rebuilds());
    EXPECT_EQ(shown.model().graph().centre, QStringLiteral("A.md"));
    QTest::mouseClick(shown.view.depthButton(2), Qt::LeftButton);
    EXPECT_TRUE(rebuilds());
}

TEST(ExploreView, StandsInTheWindowsExploreSlot)
{
    ExploreVault v({{QStringLiteral("Hub.md"), ""}});
    const ContentViewFactory factory = ContentViewFactory::standard(*v.store);
    // The factory is called without a parent, so the unique_ptr owns the widget and deletes it
    // before the vault goes.
    std::unique_ptr<QWidget> made(factory.explore(nullptr));
    EXPECT_TRUE(qobject_cast<ExploreView *>(made.get()));
}
