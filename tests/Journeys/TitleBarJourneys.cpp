// The windows draw their own title bars where the window system lets a window go without its
// frame: the buttons sit in the bar and do their jobs, the bar's background moves the window and
// its edges resize it. Where no window system frames windows (offscreen), they keep their flags.
#include "Journey.h"

#include "Shared/UIComponents/ClientDecorations.h"
#include "Shared/UIComponents/WindowControls.h"
#include "Tovel/TovelApp.h"
#include "Tovel/TovelMainWindow.h"
#include "Tovel/TovelSettingsWindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>
#include <gtest/gtest.h>

namespace {

using Button = WindowControls::Button;

const Journey::Files oneNote{{QStringLiteral("Alpha.md"), "# Alpha\n\nFirst words.\n"}};

bool framesItsOwnWindows()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

WindowControls *controlsOf(QWidget *window)
{
    return window->findChild<WindowControls *>();
}

QRect inWindow(QWidget *widget)
{
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// The pointer as the window system reports it, at `global` on the screen.
void pointer(QWidget *window, QPoint global, QEvent::Type type, Qt::MouseButtons buttons, Qt::MouseButton button = Qt::NoButton)
{
    const QPoint local = global - window->geometry().topLeft();
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window->windowHandle(), local, global, buttons, button, type);
    QCoreApplication::processEvents();
}

// A press at `position` in `widget`, a drag by `delta` in a few steps, and a release.
void drag(QWidget *widget, QPoint position, QPoint delta)
{
    QWidget *window = widget->window();
    const QPoint start = window->geometry().topLeft() + widget->mapTo(window, position);
    pointer(window, start, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
        pointer(window, start + delta * step / 4, QEvent::MouseMove, Qt::LeftButton);
        Journey::settle(20);
    }
    pointer(window, start + delta, QEvent::MouseButtonRelease, Qt::NoButton, Qt::LeftButton);
    Journey::settle(50);
}

// A point on the menu row with no menu under it, left of the title and the buttons.
QPoint emptyBarPoint(QMenuBar *bar)
{
    int right = 0;
    for (QAction *action : bar->actions())
        right = std::max(right, bar->actionGeometry(action).right());
    return QPoint(right + 12, bar->height() / 2);
}

// The application on a one-note vault with its settings window brought up by Ctrl+, as a user
// does; null when the settings window did not become the active one.
QWidget *settingsOpenedByItsShortcut(Journey &journey)
{
    journey.writeFiles(oneNote);
    journey.startInVault();
    QWidget *settings = &journey.app().settingsWindow();
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    return Journey::waitUntil([&] { return QApplication::activeWindow() == settings; }) ? settings : nullptr;
}

} // namespace

TEST(JourneysTitleBar, TheMainWindowsButtonsSitInItsBarAndDoTheirJobs)
{
    if (!framesItsOwnWindows())
        GTEST_SKIP() << "no window system frames windows here";
    Journey journey;
    journey.writeFiles(oneNote);
    journey.startInVault();
    TovelMainWindow &window = journey.mainWindow();
    EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
    auto *bar = qobject_cast<QMenuBar *>(window.menuWidget());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible()) << "the menus left the window for the desktop's panel";
    WindowControls *controls = controlsOf(&window);
    ASSERT_NE(controls, nullptr) << "the window draws no buttons of its own";

    // Minimise, maximise and close, in that order, at the right end of the bar's row.
    int left = window.width() / 2;
    for (Button which : {Button::minimise, Button::maximise, Button::close}) {
        QAbstractButton *button = controls->button(which);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        const QRect drawn = inWindow(button);
        EXPECT_TRUE(inWindow(bar).contains(drawn)) << button->accessibleName().toStdString() << " lies outside the bar";
        EXPECT_GT(drawn.left(), left) << button->accessibleName().toStdString() << " is out of order";
        left = drawn.left();
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    }
    // The title shows whole, however long it grew after the bar was laid out.
    EXPECT_EQ(controls->shownTitle(), window.windowTitle());
    EXPECT_GE(controls->width(), controls->sizeHint().width()) << "the title is cut short";
    journey.lookAt(&window, QStringLiteral("title-bar"));

    // No line between the bar and what lies under it: the bar's last row is its own colour.
    const QImage picture = journey.grab(&window);
    const QPoint empty = bar->mapTo(&window, emptyBarPoint(bar));
    const int barBottom = inWindow(bar).bottom();
    EXPECT_EQ(QColor(picture.pixel(empty.x(), barBottom)), QColor(picture.pixel(empty.x(), empty.y())))
        << "a separator is drawn under the title bar";

    // Maximise, and the same button restores; a double-click on the bar's background does the same.
    QAbstractButton *maximise = controls->button(Button::maximise);
    journey.click(maximise);
    EXPECT_TRUE(Journey::waitUntil([&] { return window.isMaximized(); }, 3000)) << "maximise left the window as it was";
    EXPECT_EQ(maximise->accessibleName(), QStringLiteral("Restore"));
    journey.click(maximise);
    EXPECT_TRUE(Journey::waitUntil([&] { return !window.isMaximized(); }, 3000)) << "restore left the window maximised";
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, emptyBarPoint(bar));
    EXPECT_TRUE(Journey::waitUntil([&] { return window.isMaximized(); }, 3000)) << "a double-click on the bar did not maximise";
    QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, emptyBarPoint(bar));
    EXPECT_TRUE(Journey::waitUntil([&] { return !window.isMaximized(); }, 3000));

    // The buttons took no focus from the text.
    journey.openBySwitcher(QStringLiteral("Alpha"));
    journey.clickIntoText();
    journey.click(controls->button(Button::minimise));
    EXPECT_TRUE(Journey::waitUntil([&] { return window.isMinimized(); }, 3000)) << "minimise left the window shown";
    window.showNormal();
    window.activateWindow();
    ASSERT_TRUE(Journey::waitUntil([&] { return QApplication::activeWindow() == &window; }));
    journey.clickIntoText();
    journey.type(QStringLiteral("Closed by its button"));

    // Close quits as the last window closing does, and the text reaches the disk on the way out.
    QAbstractButton *close = controls->button(Button::close);
    EXPECT_TRUE(journey.quitsOnClick(close, close->rect().center())) << "the close button did not end the application";
    EXPECT_EQ(journey.readFile(QStringLiteral("Alpha.md")), QByteArray("# Alpha\n\nFirst words.\nClosed by its button"));
}

TEST(JourneysTitleBar, TheBarMovesTheWindowAndItsEdgesResizeIt)
{
    if (!framesItsOwnWindows())
        GTEST_SKIP() << "no window system frames windows here";
    Journey journey;
    journey.writeFiles(oneNote);
    journey.startInVault();
    TovelMainWindow &window = journey.mainWindow();
    auto *bar = qobject_cast<QMenuBar *>(window.menuWidget());
    ASSERT_NE(bar, nullptr);
    window.setGeometry(100, 100, 1000, 700);
    ASSERT_TRUE(Journey::waitUntil([&] { return window.geometry() == QRect(100, 100, 1000, 700); }));

    // With no window manager to hand the drag to, the window follows the pointer itself.
    drag(bar, emptyBarPoint(bar), QPoint(60, 40));
    EXPECT_TRUE(Journey::waitUntil([&] { return window.pos() == QPoint(160, 140); }, 3000)) << "the window stayed at " << window.pos().x() << "," << window.pos().y();

    // A press on a menu's title opens the menu and moves nothing.
    const QPoint before = window.pos();
    journey.click(bar, bar->actionGeometry(bar->actions().first()).center());
    Journey::settle(100);
    EXPECT_EQ(window.pos(), before);
    journey.press(Qt::Key_Escape);
    journey.press(Qt::Key_Escape);

    // The corner offers a diagonal resize and takes the window larger; no edge goes below the
    // window's least size.
    const struct {
        const char *name;
        QPoint at;
        QPoint delta;
        Qt::CursorShape shape;
        QSize size;
    } cases[] = {
        {"bottom-right corner", QPoint(999, 699), QPoint(50, 30), Qt::SizeFDiagCursor, QSize(1050, 730)},
        {"right edge past the least width", QPoint(1049, 300), QPoint(-600, 0), Qt::SizeHorCursor, QSize(window.minimumWidth(), 730)},
        {"top edge", QPoint(400, 1), QPoint(0, 20), Qt::SizeVerCursor, QSize(window.minimumWidth(), 710)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint global = window.geometry().topLeft() + c.at;
        pointer(&window, global, QEvent::MouseMove, Qt::NoButton);
        EXPECT_EQ(window.windowHandle()->cursor().shape(), c.shape);
        drag(&window, c.at, c.delta);
        EXPECT_TRUE(Journey::waitUntil([&] { return window.size() == c.size; }, 3000))
            << "the window is " << window.width() << "x" << window.height();
    }
    // Away from the edges the pointer takes its usual shape again.
    pointer(&window, window.geometry().center(), QEvent::MouseMove, Qt::NoButton);
    EXPECT_NE(window.windowHandle()->cursor().shape(), Qt::SizeVerCursor);
    journey.quit();
}

TEST(JourneysTitleBar, TheSettingsWindowHasNoMaximiseAndItsCloseButtonClosesIt)
{
    if (!framesItsOwnWindows())
        GTEST_SKIP() << "no window system frames windows here";
    Journey journey;
    QWidget *settings = settingsOpenedByItsShortcut(journey);
    ASSERT_NE(settings, nullptr) << "Ctrl+, showed no settings";
    EXPECT_TRUE(settings->windowFlags() & Qt::FramelessWindowHint);
    WindowControls *controls = controlsOf(settings);
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->isVisible());
    // Of a fixed size: nothing to maximise, and no edge resizes it.
    EXPECT_EQ(controls->button(Button::maximise), nullptr);
    ASSERT_NE(controls->button(Button::minimise), nullptr);
    ASSERT_NE(controls->button(Button::close), nullptr);
    const QRect close = inWindow(controls->button(Button::close));
    EXPECT_LT(close.top(), TovelSettingsWindow::titleBarHeight);
    EXPECT_GT(close.left(), settings->width() - 60) << "the close button is not in the top-right corner";
    EXPECT_FALSE(ClientDecorations::of(settings)->resizable());
    journey.lookAt(settings, QStringLiteral("title-bar-settings"));
    // What it shows under the buttons is drawn above by nothing else: the close button is hit.
    EXPECT_EQ(settings->childAt(close.center()), controls->button(Button::close));
    journey.click(controls->button(Button::close));
    EXPECT_TRUE(Journey::waitUntil([&] { return !settings->isVisible(); }, 3000)) << "the settings window stayed";
    EXPECT_TRUE(journey.mainWindow().isVisible());
    journey.mainWindow().activateWindow();
    Journey::waitUntil([&] { return QApplication::activeWindow() == &journey.mainWindow(); }, 2000);
    journey.quit();
}

TEST(JourneysTitleBar, TheLauncherHasACloseButtonAloneAndMovesByItsBackground)
{
    if (!framesItsOwnWindows())
        GTEST_SKIP() << "no window system frames windows here";
    Journey first;
    first.start();
    ASSERT_TRUE(Journey::waitUntil([&] { return first.launcherWindow() != nullptr; })) << "no launcher without a vault";
    QWidget *launcher = first.launcherWindow();
    WindowControls *launcherControls = controlsOf(launcher);
    ASSERT_NE(launcherControls, nullptr);
    EXPECT_EQ(launcherControls->button(Button::minimise), nullptr);
    EXPECT_EQ(launcherControls->button(Button::maximise), nullptr);
    ASSERT_NE(launcherControls->button(Button::close), nullptr);
    EXPECT_EQ(launcher->childAt(inWindow(launcherControls->button(Button::close)).center()), launcherControls->button(Button::close));
    first.lookAt(launcher, QStringLiteral("title-bar-launcher"));
    const QPoint before = launcher->pos();
    drag(launcher, QPoint(launcher->width() / 2, 8), QPoint(30, 20));
    EXPECT_TRUE(Journey::waitUntil([&] { return launcher->pos() == before + QPoint(30, 20); }, 3000)) << "the launcher did not move";
}

TEST(JourneysTitleBar, WithoutAWindowSystemTheWindowsKeepTheirFlags)
{
    if (framesItsOwnWindows())
        GTEST_SKIP() << "this window system frames windows";
    Journey journey;
    QWidget *settings = settingsOpenedByItsShortcut(journey);
    ASSERT_NE(settings, nullptr) << "Ctrl+, showed no settings";
    for (QWidget *window : {static_cast<QWidget *>(&journey.mainWindow()), settings}) {
        EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint) << window->windowTitle().toStdString();
        EXPECT_EQ(controlsOf(window), nullptr) << window->windowTitle().toStdString() << " draws buttons over a frame of its own";
    }
    journey.quit();
}
