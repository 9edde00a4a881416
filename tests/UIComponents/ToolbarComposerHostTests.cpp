/*
 * Checks how a toolbar's centre group is kept centred: the spacer's drawn width, the region
 * values, the anchors and host that ask for a new run, and the live-resize tracking. Most tests
 * build a ComposedWindow, whose fake toolbar places the centre group by the spacer's width, so one
 * run's result shapes the next reading. Queued work and timers wait on a virtual clock until
 * settle drains them. Moving the fake's trailing item notifies nobody; several tests rely on this,
 * because a width that stays put afterwards shows that no run took place.
 */
#include "ToolbarCompositionFixtures.h"

#include "Shared/UIComponents/ToolbarComposerAnchor.h"
#include "Shared/UIComponents/ToolbarComposerHost.h"
#include "Shared/UIComponents/WindowEvents.h"

#include <QAction>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QToolBar>
#include <gtest/gtest.h>

TEST(ToolbarComposerSpacer, DrawsAtLeastThirtyTwoPointsAndFollowsTheComposition)
{
    EXPECT_EQ(ToolbarComposerSpacer::drawnWidth(std::nullopt), 32);
    EXPECT_EQ(ToolbarComposerSpacer::drawnWidth(20), 32);
    EXPECT_EQ(ToolbarComposerSpacer::drawnWidth(140), 140);

    FloatingScope floating(false);
    ComposedWindow w(764); // asks for 140
    QObject owner;
    // With floating presentations off there is no spacer item at all, so callers must expect null.
    EXPECT_EQ(ToolbarComposerSpacer::centre(w.composition.get(), &owner), nullptr);
    setFloatingAvailable(true);
    QAction *item = ToolbarComposerSpacer::centre(w.composition.get(), &owner);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->objectName(), QStringLiteral("compose.spacer.centre"));

    // Declared after w, so the view is destroyed before the composition it was handed. No run has
    // happened yet, hence the 32-point minimum first.
    ToolbarComposerSpacer::ComposedSpacerView view(w.composition.get());
    EXPECT_EQ(view.size(), QSize(32, 1));
    // This only queues a run; the width changes to 764 − 624 = 140 once settle has delivered it.
    w.composition->setNeedsCompose(&w.window);
    w.settle();
    ASSERT_EQ(w.composition->centreSpacer(), 140);
    EXPECT_EQ(view.size(), QSize(140, 1));
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ToolbarComposerRegion, ParsesOnlyItsExactRawValues)
{
    using namespace ToolbarComposerRegions;
    EXPECT_EQ(fromRawValue("content"), ToolbarComposerRegion::content);
    EXPECT_EQ(fromRawValue("card"), ToolbarComposerRegion::card);
    // Matching is case-sensitive and takes only the short value. The prefixed form is what
    // anchorIdentifier produces and does not parse back.
    for (const char *raw : {"Content", "CARD", "", "toolbarComposer.content"})
        EXPECT_EQ(fromRawValue(raw), std::nullopt) << raw;
    EXPECT_EQ(anchorIdentifier(ToolbarComposerRegion::content), QStringLiteral("toolbarComposer.content"));
    EXPECT_EQ(anchorIdentifier(ToolbarComposerRegion::card), QStringLiteral("toolbarComposer.card"));
}

TEST(ToolbarComposerAnchor, AsksForARunOnlyForHorizontalChanges)
{
    struct Case {
        double before, after;
        bool asks;
    };
    // A shift of exactly half a point in either direction is still ignored; 0.6 is enough to ask.
    for (const Case &c : QList<Case>{{100, 100, false}, {100, 100.5, false}, {100, 99.5, false},
                                     {100, 100.6, true}, {100, 99.4, true}})
        EXPECT_EQ(ToolbarComposerAnchor::changeAsksForRun(c.before, c.after), c.asks) << c.after;

    FloatingScope floating(true);
    ComposedWindow w;
    // No host exists in this test, so the composition has to be tied to the window by hand; the
    // host's constructor does this in the next test.
    ToolbarComposition::registerComposition(w.composition.get(), &w.window);
    auto *card = new ToolbarComposerAnchor(ToolbarComposerRegion::card, &w.window);
    card->setGeometry(950, 0, 50, 10);
    // A child added to a window that is already shown stays hidden until it is shown itself.
    card->show();
    w.settle();
    ASSERT_EQ(w.composition->centreSpacer(), 225); // target (100 + 950) / 2 − 50

    w.moveTrail(900); // any run from now on changes the width
    // Height and vertical position change while the left edge stays at 950 and the width at 50, so
    // no run may follow.
    card->resize(50, 30);
    card->move(950, 40);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 225);
    card->move(951, 40);
    w.settle();
    // The limit is now 951, so the group's middle is 525.5 and its end 575.5. Keeping the 24-point
    // gap before the trail at 900 leaves 300.5, expected here as the whole number 301.
    EXPECT_EQ(w.composition->centreSpacer(), 301);
}

TEST(ToolbarComposerHost, FollowsLiveResizesAndSettlesAfterwards)
{
    FloatingScope floating(true);
    ComposedWindow w;
    auto *host = new ToolbarComposerHost(w.composition.get(), &w.window);
    EXPECT_EQ(ToolbarComposition::compositionFor(&w.window), w.composition.get());
    w.settle();
    ASSERT_EQ(w.composition->centreSpacer(), 200);

    struct Step {
        int width;
        std::optional<double> spacer;
    };
    // Measured from the settled 1000 points and a spacer of 200: 100 points wider adds 50, while
    // 100 points narrower takes away the full 100. At 800 the spacer is dropped, and widening to
    // 1200 does not bring it back while the live resize lasts.
    const QList<Step> steps = {{1100, 250}, {900, 100}, {800, std::nullopt}, {1200, std::nullopt}};
    for (const Step &step : steps) {
        w.window.resize(step.width, 400);
        // Delivers the resize without advancing the virtual clock, so the live resize cannot time
        // out between steps.
        QCoreApplication::processEvents();
        EXPECT_TRUE(WindowEvents::isInLiveResize(&w.window));
        EXPECT_EQ(w.composition->centreSpacer(), step.spacer) << step.width;
    }
    // The live resize ends once the resizes stop, and a settled run measures afresh.
    w.settle();
    EXPECT_FALSE(WindowEvents::isInLiveResize(&w.window));
    // The fake's trail is still at 824. The group's middle is 650 and its end 700, which leaves
    // 824 − 24 − 700 = 100.
    EXPECT_EQ(w.composition->centreSpacer(), 100); // centred over 100…1200
    EXPECT_EQ(host->observedWindow(), &w.window);
}

TEST(ToolbarComposerHost, ListensOnlyToItsOwnWindow)
{
    FloatingScope floating(true);
    ComposedWindow w;
    auto *splitter = new QSplitter(&w.window);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    splitter->setGeometry(0, 100, 1000, 300);
    splitter->show();
    auto *host = new ToolbarComposerHost(w.composition.get(), &w.window);
    w.settle();
    ASSERT_EQ(w.composition->centreSpacer(), 200);
    // From here a run would give 900 − 624 = 276 instead of 200.
    w.moveTrail(900);

    // Another window's splitter does not disturb this composition; this window's does.
    QWidget second;
    auto *otherSplitter = new QSplitter(&second);
    // The signal comes from one object shared by all windows, so the host has to tell by the
    // splitter whose window it concerns.
    emit SplitViewEvents::instance().splitViewResized(otherSplitter);
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 200);
    splitter->setSizes({300, 700});
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 276);

    // Moved to the second window, the host drops the first window's events.
    w.moveTrail(824);
    second.resize(300, 200);
    second.show();
    host->setParent(&second);
    EXPECT_EQ(host->observedWindow(), &second);
    // A run for the first window would now give 824 − 24 − 650 = 150, so an unchanged 276 shows
    // that its resize went unheard.
    w.window.resize(1100, 400);
    QCoreApplication::processEvents();
    w.settle();
    EXPECT_EQ(w.composition->centreSpacer(), 276);
}

TEST(ToolbarComposerHost, LetsClicksThroughToTheWidgetsBeneath)
{
    QWidget window;
    window.resize(400, 300);
    auto *button = new QPushButton(QStringLiteral("Beneath"), &window);
    button->setGeometry(0, 0, 200, 100);
    ToolbarComposition composition{ToolbarCompositionSpec{}};
    QWidget *covers[] = {new ToolbarComposerHost(&composition, &window),
                         new ToolbarComposerAnchor(ToolbarComposerRegion::content, &window),
                         new ToolbarComposerAnchor(ToolbarComposerRegion::card, &window)};
    for (QWidget *cover : covers) {
        cover->setGeometry(0, 0, 400, 300);
        // Each cover must lie above the button, or the click would reach it without passing
        // through anything.
        cover->raise();
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.childAt(50, 50), button);
    QSignalSpy clicked(button, &QPushButton::clicked);
    // Clicking the window handle instead of the button leaves Qt's own hit testing to choose the
    // receiver.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicked.size(), 1);
}

TEST(ToolbarComposerHost, CentresTheGroupOfARealToolBar)
{
    FloatingScope floating(true);
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    ToolbarComposition composition(ToolbarCompositionSpec({"centre.a", "centre.b"}, {{"trail"}}), &scheduler);
    QMainWindow window;
    window.resize(900, 300);
    auto *bar = new QToolBar(&window);
    bar->setMovable(false);
    window.addToolBar(bar);
    new QToolBarToolbar(bar, &window);
    // A flexible space before the centre group keeps the trailing item at the bar's end, so the
    // spacer's width decides where the centre group stands.
    bar->addAction(QStringLiteral("lead"))->setObjectName(QStringLiteral("lead"));
    auto *flexible = new QWidget;
    flexible->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(flexible)->setObjectName(QStringLiteral("flexible"));
    // The object names repeat the identifiers in the spec, which ties these actions to the centre
    // group.
    for (const char *name : {"centre.a", "centre.b"})
        bar->addAction(QString::fromLatin1(name))->setObjectName(QString::fromLatin1(name));
    bar->addAction(ToolbarComposerSpacer::centre(&composition, bar));
    bar->addAction(QStringLiteral("trail"))->setObjectName(QStringLiteral("trail"));
    auto *central = new QWidget;
    window.setCentralWidget(central);
    new ToolbarComposerHost(&composition, central);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    settleQueues(scheduler);
    ASSERT_TRUE(composition.centreSpacer());
    const auto reading = ToolbarComposition::read(&window, composition.spec());
    ASSERT_TRUE(reading && reading->centre);
    const double centre = (reading->centre->lower + reading->centre->upper) / 2;
    // Centred between the leading item and the window's edge, within the drift clamp.
    EXPECT_NEAR(centre, (reading->leadingLimit + 900) / 2, ToolbarComposition::itemPadding);

    // Too narrow for every item: some go to the overflow menu.
    window.resize(160, 300);
    // Flushes posted layout work only; read measures the bar directly, so no run has to be waited
    // for.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(ToolbarComposition::read(&window, composition.spec())->overflowing);
}

TEST(WindowEvents, InfersALiveResizeFromResizesAndReportsTheFilePath)
{
    VirtualClock clock;
    ManualScheduler scheduler(clock);
    QWidget window;
    window.resize(400, 300);
    WindowEvents *events = WindowEvents::of(&window, &scheduler);
    // A later call needs no scheduler and returns the object already made for the window.
    EXPECT_EQ(WindowEvents::of(&window), events);
    QSignalSpy started(events, &WindowEvents::liveResizeStarted);
    QSignalSpy ended(events, &WindowEvents::liveResizeEnded);
    QSignalSpy resized(events, &WindowEvents::resized);
    QSignalSpy file(events, &WindowEvents::representedFileChanged);

    for (int step = 0; step < 3; ++step) {
        events->noteResize();
        // Three waits of one millisecond under the quiet time add up to well over it, so the live
        // resize survives only because each resize restarts the wait.
        scheduler.advance(WindowEvents::liveResizeQuietMs - 1);
    }
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(resized.size(), 3);
    EXPECT_TRUE(events->inLiveResize());
    EXPECT_EQ(ended.size(), 0);
    scheduler.advance(1);
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(WindowEvents::isInLiveResize(&window));
    // The width from the start of the live resize can still be read after it has ended.
    EXPECT_EQ(events->liveResizeStartWidth(), 400);

    events->setRepresentedFile(QStringLiteral("/notes/a.md"));
    events->setRepresentedFile(QStringLiteral("/notes/a.md"));
    // Setting the same path again emits nothing.
    ASSERT_EQ(file.size(), 1);
    EXPECT_EQ(window.windowFilePath(), QStringLiteral("/notes/a.md"));
}
