/*
 * Checks how the width of a toolbar's centre spacer is measured, solved and published. The pure
 * steps come first: solve() and liveSpacer() on plain numbers, then read() on a shown window with
 * a FakeToolbar. The pass tests drive whole runs through ComposedWindow: setNeedsCompose() posts
 * the first pass, sendPostedEvents() delivers it, and later passes wait in the scheduler until
 * advance() or settle() moves them on. FloatingScope decides whether a run may publish anything,
 * so it is set before the window is built. The registry tests cover which composition a window
 * finds and when an anchor starts a run.
 */
#include "ToolbarCompositionFixtures.h"

#include "Shared/UIComponents/ToolbarComposerAnchor.h"
#include "Shared/UIComponents/ToolbarComposerHost.h"
#include "Shared/UIComponents/WindowEvents.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

using Reading = ToolbarComposition::Reading;
using Span = ToolbarComposition::Span;

namespace {

// A group that is already centred: the area from 100 to the edge of a 1000-point window has its
// middle at 550, and so has 500 to 600. Of the 300 points between 600 and 900, solve() keeps 24
// free, which gives the 276 that the cases below start from.
Reading baseReading()
{
    Reading reading;
    reading.centre = Span{500, 600};
    reading.segments = {Span{900, 950}};
    reading.leadingLimit = 100;
    return reading;
}

} // namespace

TEST(ToolbarCompositionSolve, GivesTheSpacerWidthThatCentresTheGroup)
{
    const ToolbarCompositionSpec spec({"a"}, {{"b"}});
    struct Case {
        const char *name;
        std::function<void(Reading &)> change;
        std::optional<double> current;
        std::optional<double> expected;
    };
    // Drift is the measured gap less 24, minus the current width, held to six points either way
    // and then subtracted. A current 320 gives 276 − 320 = −44, held to −6, so 282. A card
    // starting at 700 moves the area's middle to 400 and the group to 350–450, so 900 − 450 − 24 =
    // 426.
    const QList<Case> cases = {
        {"centred between leading limit and window edge", [](Reading &) {}, std::nullopt, 276},
        {"drift clamped to six points", [](Reading &) {}, 320, 282},
        {"drift within the clamp", [](Reading &) {}, 270, 270 /* drift 6 → 276 − 6 */},
        {"card ends the area", [](Reading &r) { r.card = Span{700, 800}; }, std::nullopt, 426},
        {"content span replaces both ends", [](Reading &r) { r.content = Span{200, 800}; }, std::nullopt, 326},
        {"floor of leading limit plus gap wins",
         [](Reading &r) {
             // Centring on 500 would start the group at 450, but it may not start before 600 + 8 =
             // 608. It then ends at 708, and 900 − 708 − 24 = 168.
             r.content = Span{0, 1000};
             r.leadingLimit = 600;
         },
         std::nullopt, 168},
        {"31.6 rounds to 32 and stands", [](Reading &r) { r.segments = {Span{655.6, 700}}; }, std::nullopt, 32},
        {"31.4 rounds to 31: no width", [](Reading &r) { r.segments = {Span{655.4, 700}}; }, std::nullopt, std::nullopt},
        {"drift pushes the width under 32",
         [](Reading &r) {
             // The same floor ends the group at 708, so 765 − 708 − 24 = 33 would stand by itself.
             // The drift, clamped to 6, takes it to 27, which is below the smallest width of 32.
             r.content = Span{0, 1000};
             r.leadingLimit = 600;
             r.segments = {Span{765, 800}};
         },
         20, std::nullopt},
        {"overflowing", [](Reading &r) { r.overflowing = true; }, std::nullopt, std::nullopt},
        {"no centre span", [](Reading &r) { r.centre.reset(); }, std::nullopt, std::nullopt},
        {"no segment span", [](Reading &r) { r.segments.clear(); }, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        // The reading is rebuilt for each row, so one row's change cannot leak into the next.
        Reading reading = baseReading();
        c.change(reading);
        EXPECT_EQ(ToolbarComposition::solve(reading, spec, 1000, c.current), c.expected) << c.name;
    }
}

TEST(ToolbarCompositionSolve, LiveSpacerExtrapolatesFromTheStartOfTheResize)
{
    struct Case {
        std::optional<double> base;
        double baseWidth, width;
        std::optional<double> expected;
    };
    // Each result comes from the spacer and window width at the start of the resize, not from the
    // previous live value. At 832 the window has lost 168, which leaves exactly 32; one point less
    // gives 31 and so no width. A missing base stays missing.
    const QList<Case> cases = {
        {200, 1000, 1100, 250}, // widening adds half
        {200, 1000, 900, 100},  // narrowing takes off all
        {200, 1000, 1001, 201}, // 200.5 rounds away from zero
        {200, 1000, 832, 32},
        {200, 1000, 831, std::nullopt},
        {std::nullopt, 1000, 1100, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ToolbarComposition::liveSpacer(c.base, c.baseWidth, c.width), c.expected) << c.width;
}

TEST(ToolbarCompositionReading, MeasuresItemsAnchorsAndTheLeadingSide)
{
    QWidget window;
    window.resize(1000, 400);
    auto *outer = new QWidget(&window);
    // The anchors sit inside nested widgets, so their spans must be mapped to window coordinates.
    // The pane starts at 200, which turns the content anchor's 10–510 into 210–710.
    outer->setGeometry(0, 50, 1000, 300);
    auto *hiddenAnchor = new ToolbarComposerAnchor(ToolbarComposerRegion::content, outer);
    hiddenAnchor->setGeometry(0, 0, 900, 10);
    hiddenAnchor->hide();
    auto *thinCard = new ToolbarComposerAnchor(ToolbarComposerRegion::card, outer);
    thinCard->setGeometry(950, 0, 1, 10);
    auto *pane = new QWidget(outer);
    pane->setGeometry(200, 0, 600, 300);
    new ToolbarComposerAnchor(ToolbarComposerRegion::content, pane); // at 0 in the pane
    pane->findChild<ToolbarComposerAnchor *>()->setGeometry(10, 0, 500, 10);
    auto *title = new QLineEdit(QStringLiteral("Title"), &window);
    // The leading side finds title fields and title views by these dynamic properties, not by
    // class.
    title->setProperty("toolbarTitleField", true);
    title->setGeometry(20, 0, 400, 20);
    auto *toolbar = new FakeToolbar(&window, {{"lead", span(60, 100)},
                                              {"parked", span(0, 0), false, true},
                                              {"centre", span(500, 600)},
                                              {"gap.end", span(640, 680)},
                                              {"trail", span(824, 864)},
                                              {"thin", span(900, 901)}});
    // Child widgets count as visible only once their window is shown, and read() skips hidden
    // anchors, so the window has to be up before measuring.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Arguments in order: the centre items, the segments, and the pair whose distance is the fixed
    // gap. The gap runs from the end of "centre" at 600 to the start of "gap.end" at 640, hence
    // 40. The first segment names no existing item and adds no span.
    ToolbarCompositionSpec spec({"centre"}, {{"missing"}, {"trail", "thin"}}, std::pair<QString, QString>("centre", "gap.end"));
    const auto reading = ToolbarComposition::read(&window, spec);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->centre, (Span{500, 600}));
    EXPECT_EQ(reading->segments, (QList<Span>{Span{824, 864}})); // the 1-point item is not measured
    EXPECT_EQ(reading->content, (Span{210, 710}));                // the hidden anchor is skipped
    EXPECT_EQ(reading->card, std::nullopt);                       // 1 point wide
    EXPECT_EQ(reading->fixedGap, 40);
    EXPECT_FALSE(reading->overflowing); // the hidden item is not in overflow
    // The title field counts with the width its hint asks for, limited to its real 400 points, and
    // not simply with its right edge at 420.
    EXPECT_EQ(reading->leadingLimit, std::max(100, 20 + std::min(title->sizeHint().width(), 400)));

    // A title view counts as 164 points; with no centre item showing, every item counts.
    auto *titleView = new QWidget(&window);
    titleView->setProperty("toolbarTitleView", true);
    titleView->setGeometry(30, 0, 10, 10);
    // A child added to a window that is already showing stays hidden until it is shown explicitly.
    titleView->show();
    const auto limitWithTitleView = ToolbarComposition::leadingLimit(&window, *toolbar, {"lead"}, QString("centre"));
    EXPECT_EQ(limitWithTitleView, std::max(194.0, 20.0 + std::min(title->sizeHint().width(), 400)));
    title->hide();
    // Without a centre item, "trail" counts too and its end at 864 wins. With "centre" given, only
    // "lead" is left of the items, and the title view's 30 + 164 = 194 reaches further than its
    // 100.
    EXPECT_EQ(ToolbarComposition::leadingLimit(&window, *toolbar, {"lead", "centre", "trail"}, std::nullopt), 864);
    EXPECT_EQ(ToolbarComposition::leadingLimit(&window, *toolbar, {"lead", "centre", "trail"}, QString("centre")), 194);

    // An item pushed into overflow makes the reading overflow; a hidden toolbar gives none.
    toolbar->item("gap.end").shown = false;
    EXPECT_TRUE(ToolbarComposition::read(&window, spec)->overflowing);
    EXPECT_EQ(ToolbarComposition::read(&window, spec)->fixedGap, std::nullopt);
    toolbar->visible = false;
    EXPECT_EQ(ToolbarComposition::read(&window, spec), std::nullopt);
}

TEST(ToolbarCompositionPass, DoesNothingWithoutFloatingPresentations)
{
    FloatingScope floating(false);
    ComposedWindow w;
    ToolbarComposition::registerComposition(w.composition.get(), &w.window);
    // The run is asked for explicitly, so the missing width and the empty scheduler come from the
    // floating setting alone.
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), std::nullopt);
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
}

TEST(ToolbarCompositionPass, PublishesThenSettlesOnTheMeasuredLayout)
{
    FloatingScope floating(true);
    ComposedWindow w;
    QSignalSpy changes(w.composition.get(), &ToolbarComposition::centreSpacerChanged);
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    // In this fixture the width is the trailing item's position less 624: 824 gives 200. The
    // single change shows that the later passes confirm the width without publishing it again.
    EXPECT_EQ(w.composition->centreSpacer(), 200);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(w.scheduler.pendingCount(), 0);

    // The layout no longer leaves room: no width, and the spacer falls back to its minimum.
    w.moveTrail(650);
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), std::nullopt);
}

TEST(ToolbarCompositionPass, WaitsForTheToolbarToCatchUpAtMostTwentyTimes)
{
    FloatingScope floating(true);
    ComposedWindow w(656); // asks for 32
    w.composition->setNeedsCompose(&w.window);
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(w.composition->centreSpacer(), 32);

    // The toolbar now reports 40 where 32 was asked for, so each pass finds it lagging and
    // schedules another look.
    w.toolbar->spacerWidth = 40;
    for (int wait = 1; wait <= 20; ++wait) {
        w.scheduler.advance(ToolbarComposition::retryDelayMs);
        ASSERT_EQ(w.scheduler.pendingCount(), 1) << wait;
    }
    // The twenty-first look ends the run. The width asked for stays published even though the
    // toolbar never reached it.
    w.scheduler.advance(ToolbarComposition::retryDelayMs);
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
    EXPECT_EQ(w.composition->centreSpacer(), 32);
}

TEST(ToolbarCompositionPass, StopsARunAfterTwelveChanges)
{
    FloatingScope floating(true);
    ComposedWindow w;
    double trail = 824;
    // Every published width moves the trailing item another 20 points, so the layout never matches
    // what was just solved. Only the limit on changes can end this run.
    QObject::connect(w.composition.get(), &ToolbarComposition::centreSpacerChanged, [&] {
        trail += 20;
        w.moveTrail(trail);
    });
    QSignalSpy changes(w.composition.get(), &ToolbarComposition::centreSpacerChanged);
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    EXPECT_EQ(changes.size(), 12);
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
}

TEST(ToolbarCompositionPass, OverflowLowersTheCeilingForTheRestOfTheRun)
{
    FloatingScope floating(true);
    ComposedWindow w(924); // asks for 300
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    ASSERT_EQ(w.composition->centreSpacer(), 300);

    // The spacer itself in overflow: every pass waits, and after twenty the run gives up.
    w.toolbar->item(ToolbarComposerSpacer::centreIdentifier).shown = false;
    // The posted pass is already the first wait, so twenty advances are enough here. The test
    // above needs one more because its posted pass published a width.
    w.composition->setNeedsCompose(&w.window);
    QCoreApplication::sendPostedEvents();
    for (int wait = 1; wait <= 20; ++wait) {
        ASSERT_EQ(w.scheduler.pendingCount(), 1) << wait;
        w.scheduler.advance(ToolbarComposition::retryDelayMs);
    }
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
    EXPECT_EQ(w.composition->centreSpacer(), 300);

    // Another item in overflow: no width, and a ceiling of 260 that caps the run once room returns.
    w.toolbar->item(ToolbarComposerSpacer::centreIdentifier).shown = true;
    w.toolbar->item("lead").shown = false;
    // The signal arrives while the first pass is still publishing, so "lead" is back before the
    // next pass reads the toolbar. Room for 300 has then returned, and a result of 260 can only
    // come from the ceiling.
    QObject::connect(w.composition.get(), &ToolbarComposition::centreSpacerChanged,
                     [&](std::optional<double> width) {
                         if (!width)
                             w.toolbar->item("lead").shown = true;
                     });
    w.composition->setNeedsCompose(&w.window);
    // Delivers just the first pass, so that the withdrawn width can be seen before settle() lets
    // the run go on.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.composition->centreSpacer(), std::nullopt);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 260);
}

TEST(ToolbarCompositionRegistry, HoldsCompositionsWeaklyAndForgetsDestroyedWindows)
{
    ComposedWindow w;
    ToolbarComposition *composition = w.composition.get();
    ToolbarComposition::registerComposition(composition, &w.window);
    EXPECT_EQ(ToolbarComposition::compositionFor(&w.window), composition);
    EXPECT_EQ(composition->registeredWindow(), &w.window);

    // Registering a second composition for the same window replaces the first.
    ToolbarComposition replacement(ToolbarCompositionSpec{}, &w.scheduler);
    ToolbarComposition::registerComposition(&replacement, &w.window);
    EXPECT_EQ(ToolbarComposition::compositionFor(&w.window), &replacement);

    {
        auto gone = std::make_unique<ToolbarComposition>(ToolbarCompositionSpec{}, &w.scheduler);
        QWidget other;
        ToolbarComposition::registerComposition(gone.get(), &other);
        gone.reset();
        EXPECT_EQ(ToolbarComposition::compositionFor(&other), nullptr);
    }
    // A window that is gone leaves nothing behind for the next one at its address.
    const QWidget *address = nullptr;
    {
        // The composition outlives this window, so a null result afterwards depends on the
        // window's destruction. The kept address serves only as a lookup key.
        auto doomed = std::make_unique<QWidget>();
        address = doomed.get();
        ToolbarComposition::registerComposition(composition, doomed.get());
    }
    EXPECT_EQ(ToolbarComposition::compositionFor(address), nullptr);
}

TEST(ToolbarCompositionRegistry, AnchorLeavingRunsOnlyForAVisibleWindow)
{
    FloatingScope floating(true);
    ComposedWindow w;
    // This test never calls setNeedsCompose(): the runs have to come from the registered
    // composition and from the anchor coming and going.
    ToolbarComposition::registerComposition(w.composition.get(), &w.window);
    auto *card = new ToolbarComposerAnchor(ToolbarComposerRegion::card, &w.window);
    // The card takes 300 points off the end of the area, which moves its middle, and the group
    // with it, 150 to the left. The spacer grows from 200 to 350.
    card->setGeometry(700, 0, 300, 10);
    card->show();
    w.settle();
    const auto withCard = w.composition->centreSpacer();
    ASSERT_TRUE(withCard);

    card->setParent(nullptr); // the card leaves: one run, which no longer sees it
    // The run is only posted when the card leaves, so a spy created now still sees its change.
    QSignalSpy changes(w.composition.get(), &ToolbarComposition::centreSpacerChanged);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 200);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(*withCard, 350);

    w.window.hide();
    card->setParent(&w.window);
    card->show();
    w.settle();
    // A run would now ask for 900 − 624 = 276. A width that stays at 200 therefore shows that
    // deleting the card under a hidden window started nothing.
    w.moveTrail(900);
    delete card;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(w.scheduler.pendingCount(), 0);
    EXPECT_EQ(w.composition->centreSpacer(), 200);
}
