/*
 * Checks which events count as secondary clicks, how an action attached to a view receives them,
 * and the timing of panel animations. The classification is tested directly on hand-made events.
 * The attached action is then tested with clicks sent through a shown window, where counters on
 * the view and its button reveal whether a click was taken or let through. Further tests cover
 * moves, scrolling and the accessibility action. The motion test stands apart and shares nothing
 * with the others.
 */
#include "Shared/UIComponents/ChromeMotion.h"
#include "Shared/UIComponents/SecondaryClick.h"

#include <QAccessibleActionInterface>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// A view that counts what reaches it.
class RecordingView : public QWidget {
public:
    int presses = 0;
    int moves = 0;
    int wheels = 0;
    int contextMenus = 0;

protected:
    // These handlers do not call the QWidget ones, which would ignore the event, so whatever
    // arrives is counted and stays accepted.
    void mousePressEvent(QMouseEvent *) override { ++presses; }
    void mouseMoveEvent(QMouseEvent *) override { ++moves; }
    void wheelEvent(QWheelEvent *) override { ++wheels; }
    void contextMenuEvent(QContextMenuEvent *) override { ++contextMenus; }
};

// Builds press, double-click and release events alike, so cases that differ in type alone show
// that the type is what decides.
QMouseEvent press(Qt::MouseButton button, Qt::KeyboardModifiers modifiers = {},
                  QEvent::Type type = QEvent::MouseButtonPress)
{
    return QMouseEvent(type, QPointF(5, 5), QPointF(5, 5), button, button, modifiers);
}

} // namespace

TEST(SecondaryClick, TellsSecondaryClicksByEventType)
{
    struct Case {
        const char *name;
        QEvent *event;
        bool secondary;
    };
    QMouseEvent right = press(Qt::RightButton);
    QMouseEvent middle = press(Qt::MiddleButton);
    QMouseEvent back = press(Qt::BackButton);
    QMouseEvent left = press(Qt::LeftButton);
    // On macOS Qt reports the Control key as Meta and the Command key as Control. Meta-left is
    // therefore the Control-click of that platform, while Ctrl-left remains an ordinary click.
    QMouseEvent metaLeft = press(Qt::LeftButton, Qt::MetaModifier);
    QMouseEvent ctrlLeft = press(Qt::LeftButton, Qt::ControlModifier);
    // Qt sends a double-click event in place of the second press, so a check for presses alone
    // would miss the second of two quick right clicks.
    QMouseEvent rightAgain = press(Qt::RightButton, {}, QEvent::MouseButtonDblClick);
    QMouseEvent rightRelease = press(Qt::RightButton, {}, QEvent::MouseButtonRelease);
    // A move has no button of its own and lists the held ones separately. Right being held must
    // not make it a click.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::RightButton, {});
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // This is a bare QEvent, not a QKeyEvent, so the type has to be looked at before any cast.
    QEvent key(QEvent::KeyPress);
    const Case cases[] = {
        {"no event", nullptr, false},
        {"right press", &right, true},
        {"middle press", &middle, true},
        {"back button press", &back, true},
        {"plain left press", &left, false},
        {"Meta-left press", &metaLeft, true},
        {"Ctrl-left press", &ctrlLeft, false},
        {"second right press of a double click", &rightAgain, true},
        {"right release", &rightRelease, false},
        {"move with right held", &move, false},
        {"wheel", &wheel, false},
        {"key press", &key, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SecondaryClickCatcher::isSecondaryClick(c.event), c.secondary) << c.name;
}

TEST(SecondaryClick, TakesSecondaryClicksAndLetsPlainClicksThrough)
{
    RecordingView view;
    view.resize(200, 100);
    auto *button = new QPushButton(QStringLiteral("Beneath"), &view);
    button->setGeometry(10, 10, 80, 30);
    int performed = 0;
    onSecondaryClick(&view, [&] { ++performed; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    int buttonClicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++buttonClicks; });
    // Plain clicks come first to set the baseline: one reaches the button, one reaches the view,
    // and neither runs the action. The checks after the loop expect these counts unchanged.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(150, 50));
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_EQ(view.presses, 1);
    EXPECT_EQ(performed, 0);

    struct Click {
        const char *name;
        QWidget *target;
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        QPoint at;
    };
    const Click clicks[] = {
        {"Meta-click on the control", button, Qt::LeftButton, Qt::MetaModifier, QPoint(20, 15)},
        {"right click on the control", button, Qt::RightButton, {}, QPoint(20, 15)},
        {"right click on the view", &view, Qt::RightButton, {}, QPoint(150, 60)},
        {"middle click on the view", &view, Qt::MiddleButton, {}, QPoint(150, 60)},
    };
    // The window receives the click, so the target's point is mapped into the view. For the button
    // at (10, 10), the point (20, 15) becomes (30, 25). The count is reset for each click, so one
    // that ran the action twice would fail.
    for (const Click &click : clicks) {
        performed = 0;
        // Through the window, as the window system delivers clicks (and context-menu requests).
        QTest::mouseClick(view.windowHandle(), click.button, click.modifiers, click.target->mapTo(&view, click.at));
        EXPECT_EQ(performed, 1) << click.name;
    }
    EXPECT_EQ(buttonClicks, 1) << "secondary clicks never press the control";
    EXPECT_EQ(view.presses, 1);
    EXPECT_EQ(view.contextMenus, 0) << "a right click opens no context menu";

    // A control added later is covered too, and attaching again only replaces the action.
    auto *late = new QPushButton(QStringLiteral("Late"), &view);
    late->setGeometry(100, 10, 80, 30);
    // A child added to a parent that is already visible stays hidden until it is shown.
    late->show();
    int replaced = 0;
    // The loop left this at 1, so it is cleared to prove that the first action no longer runs.
    performed = 0;
    onSecondaryClick(&view, [&] { ++replaced; });
    // The point lies inside the late button, which spans x 100 to 179 and y 10 to 39.
    QTest::mouseClick(view.windowHandle(), Qt::RightButton, {}, QPoint(120, 20));
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(performed, 0);
}

TEST(SecondaryClick, NeverTakesMovesOrScrolling)
{
    RecordingView view;
    view.resize(200, 100);
    // Without tracking, Qt delivers moves only while a button is held, and the view would see none
    // of these.
    view.setMouseTracking(true);
    int performed = 0;
    onSecondaryClick(&view, [&] { ++performed; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mouseMove(&view, QPoint(40, 40));
    QTest::mouseMove(&view, QPoint(60, 50));
    QWheelEvent wheel(QPointF(50, 50), view.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    // A lower bound is enough, because the number of moves delivered can vary with the platform.
    // The wheel event is sent directly and can be counted exactly.
    EXPECT_GE(view.moves, 1);
    EXPECT_EQ(view.wheels, 1);
    EXPECT_EQ(performed, 0);
}

TEST(SecondaryClick, OffersTheActionAsShowMenu)
{
    QWidget view;
    // An interface made before the catcher must not hide the action.
    ASSERT_NE(QAccessible::queryAccessibleInterface(&view), nullptr);
    int performed = 0;
    onSecondaryClick(&view, [&] { ++performed; });

    // Queried again because Qt caches interfaces per object, and the one made above predates the
    // action.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    QAccessibleActionInterface *actions = accessible->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
    // Invoked as assistive technology would do it, without any mouse event.
    actions->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(performed, 1);
}

TEST(ChromeMotion, PanelsEaseOutOverAFifthOfASecond)
{
    const ChromeMotion::Animation panel = ChromeMotion::panel();
    EXPECT_DOUBLE_EQ(panel.duration, ChromeMotion::duration);
    QVariantAnimation animation;
    panel.applyTo(&animation);
    // QVariantAnimation counts in milliseconds, so 200 is a fifth of a second.
    EXPECT_EQ(animation.duration(), 200);
    // For this curve x(t) = 1.74t² - 0.74t³ and y(t) = 3t² - 2t³. Half the time, x = 0.5, falls at
    // t of about 0.626, which gives y of about 0.685: well past half the distance, as an ease-out
    // should be.
    const QEasingCurve &easing = animation.easingCurve();
    EXPECT_NEAR(easing.valueForProgress(0), 0, 1e-6);
    EXPECT_NEAR(easing.valueForProgress(1), 1, 1e-6);
    // The cubic Bézier (0, 0, 0.58, 1) halfway through.
    EXPECT_NEAR(easing.valueForProgress(0.5), 0.6846, 2e-3);
}
