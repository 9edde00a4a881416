/*
 * Checks how WindowAccessor settings reach a window and its title bar: colour overlay, separator,
 * button positions, dimming and appearance. The fixture gives a plain QWidget a
 * ClientTitlebarChrome and puts a fake desktop portal into the shared SystemSettings. A test
 * builds an accessor, lets the event loop run so that its work lands, and reads the outcome from
 * widgets, palettes, dynamic properties or the coordinator. An update needs the same turn of the
 * loop before its outcome is read. Button frames read from the chrome measure y upwards from the
 * bottom of the bar, whereas setTopLeftFrame takes it from the top.
 */
#include "Shared/Themes/ApplicationAppearance.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/TrafficLightDimming.h"
#include "Shared/UIComponents/VisualEffectBackground.h"
#include "Shared/UIComponents/WindowAccessor.h"
#include "Shared/UIComponents/WindowChrome.h"

#include "Themes/FakeSettingsPortal.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Button = WindowChrome::Button;

// A window with a client-side title bar 52 points high, as the kit's chrome sees one.
class WindowAccessorTest : public ::testing::Test {
protected:
    QWidget window;
    ClientTitlebarChrome *chrome = nullptr;
    // Borrowed pointer: SystemSettings takes the portal over in SetUp, so this must not be used
    // once TearDown has put another one in.
    FakeSettingsPortal *desktop = nullptr;

    void SetUp() override
    {
        window.resize(600, 300);
        chrome = new ClientTitlebarChrome(&window, 52);
        auto portal = std::make_unique<FakeSettingsPortal>();
        desktop = portal.get();
        SystemSettings::shared().setPortal(std::move(portal));
    }
    // SystemSettings is shared by the whole process. A fresh portal keeps a contrast or motion
    // value changed in one test from reaching the next.
    void TearDown() override { SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>()); }

    QWidget *container() const { return chrome->titlebarContainer(); }

    WindowAccessor *accessor(WindowAccessor::Settings settings, std::function<void(QWidget *)> onWindow = {})
    {
        // The window is the parent and so deletes the accessor; tests keep the returned pointer
        // without owning it.
        auto *made = new WindowAccessor(settings, std::move(onWindow), &window);
        settle();
        return made;
    }

    static void settle() { QCoreApplication::processEvents(); }

    QList<QWidget *> overlays() const
    {
        // Looks at direct children only, so a widget of the same name deeper in the bar would not
        // count as an overlay.
        return container()->findChildren<QWidget *>(WindowAccessor::overlayName, Qt::FindDirectChildrenOnly);
    }

    // Jumps a running fade to its end, so that tests read final alphas without waiting. With no
    // fade running it does nothing.
    static void finish(TrafficLightDimming &dimming)
    {
        if (QAbstractAnimation *fade = dimming.runningAnimation())
            fade->setCurrentTime(fade->totalDuration());
    }

    QList<qreal> alphas() const
    {
        QList<qreal> result;
        for (Button which : WindowChrome::lightTypes)
            result.append(TrafficLightDimming::alphaOf(chrome->button(which)));
        return result;
    }

    void pointer(QPointF at)
    {
        // No mouse button is held, so Qt hands the move to the container only while that has mouse
        // tracking switched on.
        QMouseEvent move(QEvent::MouseMove, at, container()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(container(), &move);
    }
};

WindowAccessor::Settings coloured(QColor colour)
{
    WindowAccessor::Settings settings;
    settings.overrideBackgroundColor = colour;
    return settings;
}

TEST_F(WindowAccessorTest, OverlayIsReusedHiddenAndShownAgainWithTheSeparatorFollowingTheColour)
{
    auto *material = new VisualEffectBackground(VisualEffectBackground::Material::sidebar,
                                                VisualEffectBackground::BlendingMode::withinWindow,
                                                VisualEffectBackground::State::active, container());
    material->stackUnder(chrome->button(Button::close));
    // Created last, this widget starts on top of the buttons. The accessor has to find it by name
    // and also move it down in the stack.
    auto *existing = new QWidget(container());
    existing->setObjectName(WindowAccessor::overlayName);

    WindowAccessor *bridge = accessor(coloured(Qt::red));
    // Comparing with the very same pointer shows that the accessor took over the widget instead of
    // adding a second one.
    ASSERT_EQ(overlays(), QList<QWidget *>{existing});
    EXPECT_EQ(bridge->coordinator().overlayView(), existing);
    EXPECT_FALSE(existing->isHidden());
    EXPECT_EQ(existing->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(existing->geometry(), container()->rect());
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(window.property("zanthTitlebarSeparatorStyle").toString(), u"none");
    // Above the material, beneath the buttons.
    const QObjectList order = container()->children();
    // Qt keeps child widgets in stacking order, lowest first, so a smaller index means further
    // back.
    EXPECT_LT(order.indexOf(material), order.indexOf(existing));
    EXPECT_LT(order.indexOf(existing), order.indexOf(chrome->button(Button::close)));

    // Settings without a colour hide the overlay but keep the widget, ready for the next colour.
    bridge->update({});
    settle();
    EXPECT_TRUE(existing->isHidden());
    EXPECT_EQ(window.property("zanthTitlebarSeparatorStyle").toString(), u"automatic");

    // A hidden title hides the overlay, while the separator follows the colour alone.
    WindowAccessor::Settings hiddenTitle = coloured(Qt::green);
    hiddenTitle.titleVisibility = WindowAccessor::TitleVisibility::hidden;
    bridge->update(hiddenTitle);
    settle();
    EXPECT_TRUE(existing->isHidden());
    EXPECT_EQ(window.property("zanthTitlebarSeparatorStyle").toString(), u"none");
    EXPECT_TRUE(window.property("zanthTitleHidden").toBool());

    bridge->update(coloured(Qt::blue));
    settle();
    ASSERT_EQ(overlays(), QList<QWidget *>{existing});
    EXPECT_FALSE(existing->isHidden());
    EXPECT_EQ(existing->palette().color(QPalette::Window), QColor(Qt::blue));
}

TEST_F(WindowAccessorTest, MadeOverlayFollowsTheContainerAndIsNeverAddedTwice)
{
    // A visible widget gets its resize event at once, a hidden one only before it is shown. The
    // resize at the end relies on this, as no turn of the event loop follows it.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    WindowAccessor *bridge = accessor(coloured(Qt::red));
    ASSERT_EQ(overlays().size(), 1);
    QWidget *overlay = overlays().first();
    bridge->update({});
    settle();
    bridge->update(coloured(Qt::yellow));
    settle();
    EXPECT_EQ(overlays(), QList<QWidget *>{overlay});
    container()->resize(700, 60);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 700, 60));
}

TEST_F(WindowAccessorTest, CentresTheButtonsAtTheGivenDistanceFromTheTop)
{
    // A button already within a hundredth of a point of its place is left alone.
    chrome->setTopLeftFrame(Button::zoom, QRectF(52, 52 - 25.005 - 14, 14, 14));
    // Starts listening after the zoom button has been placed, so that this move is not among the
    // recorded ones.
    QSignalSpy moves(chrome, &WindowChrome::frameChanged);
    WindowAccessor::Settings settings;
    settings.trafficLightCenterFromTop = 20;
    accessor(settings);
    // The bar is 52 high and a button 14, so a centre 20 below the top puts the lower edge at 52 -
    // 20 - 7 = 25.
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 25);
    EXPECT_DOUBLE_EQ(chrome->frame(Button::miniaturize).y(), 25);
    // Only 0.005 off the target of 25, so the button keeps its place and is not snapped to it.
    EXPECT_DOUBLE_EQ(chrome->frame(Button::zoom).y(), 25.005);
    // Seen from the top the same place is 20 - 7 = 13.
    EXPECT_EQ(chrome->button(Button::close)->geometry().top(), 13);
    for (const QList<QVariant> &move : moves)
        EXPECT_NE(move.first().value<Button>(), Button::zoom);
}

TEST_F(WindowAccessorTest, ObserversAreInstalledOnceWhileTheKeptDistanceFollowsEveryCall)
{
    WindowAccessor::Settings settings;
    settings.trafficLightCenterFromTop = 20;
    WindowAccessor *bridge = accessor(settings);
    // Ten observers belong to a window with all three buttons. A second call must leave the number
    // alone, or each change would be handled repeatedly.
    EXPECT_EQ(bridge->coordinator().observerCount(), 10);
    settings.trafficLightCenterFromTop = 30;
    bridge->update(settings);
    settle();
    EXPECT_EQ(bridge->coordinator().observerCount(), 10);
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 52 - 30 - 7);

    // Without a distance the update skips the immediate pass, but the kept distance still holds.
    bridge->update({});
    settle();
    EXPECT_EQ(bridge->coordinator().keptCentre(), 30);
    // Something else moves the button to the top; the observers put it back within the same call,
    // to 52 - 30 - 7 = 15, with no turn of the event loop.
    chrome->setTopLeftFrame(Button::close, QRectF(12, 2, 14, 14));
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 15);

    // A window without its zoom button has one observer fewer.
    QWidget other;
    auto *otherChrome = new ClientTitlebarChrome(&other, 52);
    otherChrome->removeButton(Button::zoom);
    // Uses a coordinator directly, without an accessor, so the count comes from this single call.
    WindowAccessor::Coordinator coordinator;
    coordinator.keepTrafficLightsCentred(&other, 20);
    EXPECT_EQ(coordinator.observerCount(), 9);
}

TEST_F(WindowAccessorTest, FullScreenKeepsTheButtonsAndLeavingItCentresNowAndOnTheNextTurn)
{
    WindowAccessor::Settings settings;
    settings.trafficLightCenterFromTop = 20;
    accessor(settings);
    window.setWindowState(Qt::WindowFullScreen);
    settle();
    chrome->setTopLeftFrame(Button::close, QRectF(12, 2, 14, 14));
    // In full screen the button stays where it was put: top 2 and height 14 give 52 - 2 - 14 = 36,
    // not the centred 25.
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 52 - 2 - 14);

    window.setWindowState(Qt::WindowNoState);
    // Read before the event loop runs, so this is the pass made directly by the change of window
    // state.
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 25);
    // The title bar settles after the window; the second pass sees its final height.
    container()->resize(container()->width(), 60);
    // With its top at 13, the button's lower edge rises from 25 to 60 - 13 - 14 = 33 as the bar
    // grows to 60.
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 60 - 13 - 14);
    settle();
    EXPECT_DOUBLE_EQ(chrome->frame(Button::close).y(), 60 - 20 - 7);
}

TEST(TrafficLightDimmingAlpha, RestsOnlyWhenDimmedAwayFromThePointerWithoutIncreasedContrast)
{
    struct Case {
        bool dimmed, hovering, contrast;
        qreal alpha;
    };
    // Only a dimmed button with neither hover nor increased contrast rests at 0.35. Either of the
    // two alone brings it back to 1.0, and an undimmed button stays at 1.0 even with both.
    const Case cases[] = {
        {false, false, false, 1.0}, {false, true, true, 1.0}, {true, false, false, 0.35},
        {true, true, false, 1.0},   {true, false, true, 1.0},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(TrafficLightDimming::alpha(c.dimmed, c.hovering, c.contrast), c.alpha)
            << c.dimmed << c.hovering << c.contrast;
}

TEST_F(WindowAccessorTest, DimmedButtonsRestLowAndFadeUpWhileThePointerIsNear)
{
    WindowAccessor::Settings settings;
    settings.dimsTrafficLights = true;
    WindowAccessor *bridge = accessor(settings);
    TrafficLightDimming &dimming = bridge->coordinator().dimming();
    // Switching dimming on starts a fade down, which has to end before the resting alphas can be
    // read.
    finish(dimming);
    EXPECT_EQ(alphas(), (QList<qreal>{0.35, 0.35, 0.35}));
    // Buttons at x 12, 32, 52 and top 6, each 14 wide: the cluster is (12, 6, 54, 14).
    ASSERT_EQ(dimming.trackingRect(), QRectF(6, 0, 66, 26));
    EXPECT_EQ(dimming.trackedHost(), container());
    EXPECT_TRUE(container()->hasMouseTracking());

    pointer(QPointF(7, 10)); // 5 points left of the close button
    EXPECT_TRUE(dimming.hovering());
    QAbstractAnimation *fade = dimming.runningAnimation();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->totalDuration(), 200);
    // The running animation is a parent whose child animations change the buttons, so the curve is
    // read from a child.
    auto *one = fade->findChild<QPropertyAnimation *>();
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->easingCurve().type(), QEasingCurve::BezierSpline);
    // A quarter of the way through, the fade has covered about 0.13 instead of the 0.25 of a
    // linear one: it starts slowly.
    EXPECT_NEAR(one->easingCurve().valueForProgress(0.25), 0.1291, 0.002);
    finish(dimming);
    EXPECT_EQ(alphas(), (QList<qreal>{1.0, 1.0, 1.0}));

    pointer(QPointF(5, 10)); // 7 points away
    EXPECT_FALSE(dimming.hovering());
    finish(dimming);
    EXPECT_EQ(alphas(), (QList<qreal>{0.35, 0.35, 0.35}));

    // Switching off restores full opacity with a fade and stops tracking.
    settings.dimsTrafficLights = false;
    bridge->update(settings);
    settle();
    EXPECT_NE(dimming.runningAnimation(), nullptr);
    finish(dimming);
    EXPECT_EQ(alphas(), (QList<qreal>{1.0, 1.0, 1.0}));
    EXPECT_FALSE(dimming.trackingRect().has_value());
    EXPECT_FALSE(container()->hasMouseTracking());
    // This point lies inside the former tracking rectangle, yet no longer counts as hovering.
    pointer(QPointF(20, 10));
    EXPECT_FALSE(dimming.hovering());
}

TEST_F(WindowAccessorTest, IncreasedContrastKeepsButtonsOpaqueAndReduceMotionChangesAtOnce)
{
    desktop->change(QStringLiteral("contrast"), 1u);
    WindowAccessor::Settings settings;
    settings.dimsTrafficLights = true;
    WindowAccessor *bridge = accessor(settings);
    TrafficLightDimming &dimming = bridge->coordinator().dimming();
    // The buttons are already at 1.0, so there is nothing to fade.
    EXPECT_EQ(dimming.runningAnimation(), nullptr);
    EXPECT_EQ(alphas(), (QList<qreal>{1.0, 1.0, 1.0}));

    // Contrast has to return to normal first, as it would otherwise hold the buttons at 1.0
    // whatever the pointer does.
    desktop->change(QStringLiteral("contrast"), 0u);
    desktop->change(QStringLiteral("reduced-motion"), 1u);
    pointer(QPointF(20, 10));
    // Enters the tracking rectangle and then leaves it, y 40 being below its edge at 26. With
    // reduced motion the alpha drops to 0.35 without a fade.
    pointer(QPointF(300, 40));
    EXPECT_EQ(dimming.runningAnimation(), nullptr);
    EXPECT_EQ(alphas(), (QList<qreal>{0.35, 0.35, 0.35}));
}

TEST_F(WindowAccessorTest, AnnouncesTheWindowOnceAndOnlyWhenItHadOneAtFirst)
{
    int announced = 0;
    WindowAccessor *bridge = accessor({}, [&](QWidget *w) {
        EXPECT_EQ(w, &window);
        ++announced;
    });
    bridge->update(coloured(Qt::red));
    bridge->update({});
    settle();
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(window.property("zanthFullSizeContentView").toBool());

    QWidget late;
    new ClientTitlebarChrome(&late, 52);
    int lateAnnounced = 0;
    // Built without a parent, so there is no window at first. Gaining one later applies the colour
    // and the transparent title bar, but neither the callback nor the full-size content view.
    auto *orphan = new WindowAccessor(coloured(Qt::red), [&](QWidget *) { ++lateAnnounced; });
    settle();
    orphan->setParent(&late);
    orphan->update(coloured(Qt::red));
    settle();
    EXPECT_EQ(lateAnnounced, 0);
    EXPECT_FALSE(late.property("zanthFullSizeContentView").isValid());
    EXPECT_TRUE(late.property("zanthTitlebarTransparent").toBool());
    EXPECT_EQ(late.palette().color(QPalette::Window), QColor(Qt::red));
}

TEST_F(WindowAccessorTest, OnlyTheTitleBarTakesTheOverrideAppearance)
{
    // An appearance already set on the window must go, and the override must land on the title bar
    // container alone.
    window.setProperty("zanthAppearance", int(Appearance::light));
    WindowAccessor::Settings settings;
    settings.overrideAppearance = Appearance::dark;
    WindowAccessor *bridge = accessor(settings);
    EXPECT_FALSE(window.property("zanthAppearance").isValid());
    EXPECT_EQ(container()->property("zanthAppearance").toInt(), int(Appearance::dark));
    EXPECT_EQ(container()->palette().color(QPalette::Window),
              ApplicationAppearance::palette(Appearance::dark).color(QPalette::Window));

    window.setProperty("zanthAppearance", int(Appearance::light));
    bridge->update({});
    settle();
    // An invalid value means the dynamic property is absent, not merely set to a default.
    EXPECT_FALSE(window.property("zanthAppearance").isValid());
    EXPECT_FALSE(container()->property("zanthAppearance").isValid());
}

TEST_F(WindowAccessorTest, AWindowTheWindowManagerDecoratesKeepsOnlyItsWindowSettings)
{
    QWidget decorated;
    WindowAccessor::Settings settings = coloured(Qt::red);
    settings.trafficLightCenterFromTop = 20;
    settings.dimsTrafficLights = true;
    // Built by hand, because the fixture's helper would attach the accessor to the window that has
    // a ClientTitlebarChrome.
    auto *bridge = new WindowAccessor(settings, {}, &decorated);
    settle();
    EXPECT_EQ(decorated.palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(decorated.property("zanthTitlebarSeparatorStyle").toString(), u"none");
    EXPECT_EQ(bridge->coordinator().observerCount(), 0);
    EXPECT_EQ(bridge->coordinator().overlayView(), nullptr);
    // The dimming wish is remembered, but with no buttons to surround there is no tracking
    // rectangle.
    EXPECT_TRUE(bridge->coordinator().dimming().isDimmed());
    EXPECT_FALSE(bridge->coordinator().dimming().trackingRect().has_value());
}

} // namespace
