/*
 * Tests the quick-capture panel, its controller and the global shortcut, first with a counting
 * substitute for the hot key and at the end with real key presses on an X server. The Capture
 * fixture opens the panel through the controller, sends keys to its field and collects the texts
 * handed over. The panel is one object that is hidden and shown again, so tests keep the pointer
 * from the first show. A hot key event is answered on a later turn of the event loop, so tests run
 * queued work before they look.
 */
#include "Tovel/QuickCaptureController.h"
#include "Tovel/QuickCapturePanel.h"
#include "Tovel/X11GlobalHotKey.h"
#include "TovelCore/Support/Preferences.h"

#include "ShellTestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <QThread>
#include <cstdlib>

namespace {

// The controller is built from the two members before it and goes on using them, so they must stay
// declared ahead of it: they are then constructed first and destroyed last.
struct Capture {
    Preferences preferences{QString()};
    CountingHotKey hotKey;
    QuickCaptureController controller{preferences, hotKey};
    QStringList captured;
    Capture()
    {
        // The callback captures `this`, so it appends to this very object's list and holds only
        // while the fixture stays at its address.
        controller.onCapture = [this](const QString &text) {
            captured.append(text);
            return true;
        };
    }
    // The controller has no panel until something is first shown, so panel() is read after show().
    QuickCapturePanel *shown()
    {
        controller.show();
        return controller.panel();
    }
};

} // namespace

TEST(QuickCapture, ThePanelTakesReturnAndEscape)
{
    Capture c;
    QuickCapturePanel *panel = c.shown();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->size(), QSize(520, 56));
    // Margins of 18 at the sides and 16 above and below leave a field of 484 by 24, which the
    // 17-pixel font must fit for its line not to be clipped.
    EXPECT_EQ(panel->field()->geometry(), QRect(18, 16, 520 - 36, 56 - 32));
    EXPECT_EQ(panel->field()->placeholderText(), QStringLiteral("Capture a thought"));
    EXPECT_EQ(panel->field()->font().pixelSize(), 17);
    EXPECT_LE(QFontMetrics(panel->field()->font()).height(), panel->field()->height());
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowStaysOnTopHint);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. On a screen 600 high
    // the centre is row 299, so the panel covers rows 187 to 242.
    EXPECT_EQ(panel->geometry().bottom() + 1, screen.center().y() - 56);

    // Blanks alone close the panel but hand nothing over.
    QTest::keyClicks(panel->field(), QStringLiteral("   "));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(c.captured.isEmpty());

    c.shown();
    // The check for blanks must not trim what is delivered: the two leading spaces arrive intact.
    QTest::keyClicks(panel->field(), QStringLiteral("  leading"));
    QTest::keyClick(panel->field(), Qt::Key_Return);
    EXPECT_EQ(c.captured, QStringList{QStringLiteral("  leading")});

    c.shown();
    QTest::keyClicks(panel->field(), QStringLiteral("discard me"));
    QTest::keyClick(panel->field(), Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    c.shown();
    EXPECT_EQ(panel->field()->text(), QString());
    // Still the one entry from "  leading"; the text dropped by Escape was neither captured nor
    // kept in the field.
    EXPECT_EQ(c.captured.size(), 1);
}

TEST(QuickCapture, ThePanelMovesByItsBackgroundAndHidesWhenLeft)
{
    Capture c;
    QuickCapturePanel *panel = c.shown();
    const QPoint start = panel->pos();
    // A drag from the margin beside the field.
    const QPoint grip(6, 6);
    // The global position is worked out from where the panel is at the time of each call. With the
    // panel still at its start, the move reports start + (46, 31), and taking off the grip (6, 6)
    // leaves start + (40, 25). A move names no button of its own; the held one is in `buttons`.
    const auto mouse = [panel](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent event(type, local, panel->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(panel, &event);
    };
    mouse(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    mouse(QEvent::MouseMove, grip + QPoint(40, 25), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, grip + QPoint(40, 25), Qt::NoButton);
    EXPECT_EQ(panel->pos(), start + QPoint(40, 25));
    // The release ended the drag, so a move with no button held leaves the panel where it is.
    mouse(QEvent::MouseMove, grip + QPoint(90, 90), Qt::NoButton);
    EXPECT_EQ(panel->pos(), start + QPoint(40, 25));

    // The panel has to be the active window first, or activating another one would take nothing
    // away from it.
    QApplication::setActiveWindow(panel);
    QWidget elsewhere;
    elsewhere.show();
    QApplication::setActiveWindow(&elsewhere);
    EXPECT_FALSE(panel->isVisible());
}

TEST(QuickCapture, ShortcutsReadInTheDesktopsNotation)
{
    const struct {
        // The number before the colon is a sum of modifiers, the one after it picks the key. By
        // the rows below 8 reads as Ctrl, 4 as Shift, 2 as Alt and 1 as Meta, so 11 = 8 + 2 + 1
        // gives all but Shift.
        const char *stored;
        const char *shown;
    } cases[] = {
        {"11:49", "Meta+Ctrl+Alt+Space"}, // the default, Control-Option-Command-Space
        {"8:49", "Ctrl+Space"},            // Command-Space
        {"1:49", "Meta+Space"},            // Control-Space
        {"12:40", "Ctrl+Shift+K"},
        {"10:36", "Ctrl+Alt+Return"},
        {"nonsense", "Meta+Ctrl+Alt+Space"},
    };
    // Text that can't be decoded falls back to the default shortcut, as the last row shows. The
    // stored text is printed on failure to tell the rows apart.
    for (const auto &row : cases)
        EXPECT_EQ(QuickCaptureController::text(CaptureShortcut::decode(QString::fromLatin1(row.stored))), QString::fromLatin1(row.shown))
            << row.stored;
}

TEST(QuickCapture, TheHotKeyShowsOnlyItsOwnEventsAndEmptiesTheField)
{
    Capture c;
    // An event with another signature must not even create the panel, although its number is an
    // ordinary one.
    c.controller.handleHotKey({0x41424344, 1});
    runQueued();
    EXPECT_EQ(c.controller.panel(), nullptr);
    c.controller.handleHotKey({QuickCaptureController::signature, 7}); // the number is not compared
    EXPECT_EQ(c.controller.panel(), nullptr);                           // shown on a later turn
    runQueued();
    ASSERT_NE(c.controller.panel(), nullptr);
    QuickCapturePanel *panel = c.controller.panel();
    QTest::keyClicks(panel->field(), QStringLiteral("half"));
    const QPoint where = panel->pos();
    // Pressing the shortcut while the panel is open keeps it open in the same place and only
    // clears the half-typed text.
    c.controller.handleHotKey(QuickCaptureController::hotKeyID);
    runQueued();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->field()->text(), QString());
    EXPECT_EQ(panel->pos(), where);
}

TEST(QuickCapture, RegistrationFollowsTheSettings)
{
    Capture c;
    c.preferences.setValue(QStringLiteral("TovelGlobalCapture"), false);
    c.controller.registerGlobalHotKey();
    // With the setting off the backend isn't asked at all, which the zero count shows.
    EXPECT_EQ(c.controller.hotKey(), std::nullopt);
    EXPECT_EQ(c.hotKey.registrations, 0);

    // Switched on: the stored (default) shortcut, Control-Option-Command-Space.
    c.preferences.setValue(QStringLiteral("TovelGlobalCapture"), true);
    c.controller.registerGlobalHotKey();
    c.controller.registerGlobalHotKey();
    // One entry after two calls: registering again while a shortcut is held does nothing.
    EXPECT_EQ(c.hotKey.granted, QList{QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_Space)});
    // A new shortcut: unregistered, then registered with the new combination.
    c.preferences.setValue(CaptureShortcut::storageKey(), QStringLiteral("8:49"));
    // The old shortcut has to be released first, because registering while one is held would keep
    // it and ignore the new setting.
    c.controller.unregisterGlobalHotKey();
    c.controller.registerGlobalHotKey();
    EXPECT_EQ(c.hotKey.unregistrations, 1);
    EXPECT_EQ(c.hotKey.granted.last(), QKeyCombination(Qt::ControlModifier, Qt::Key_Space));
    c.preferences.setValue(CaptureShortcut::storageKey(), QStringLiteral("1:49"));
    c.controller.unregisterGlobalHotKey();
    c.controller.registerGlobalHotKey();
    EXPECT_EQ(c.hotKey.granted.last(), QKeyCombination(Qt::MetaModifier, Qt::Key_Space));
    // Switched off.
    c.controller.unregisterGlobalHotKey();
    EXPECT_EQ(c.controller.hotKey(), std::nullopt);

    // When the backend turns the shortcut down, the controller must not claim to hold one.
    c.hotKey.refuse = true;
    c.controller.registerGlobalHotKey();
    EXPECT_EQ(c.controller.hotKey(), std::nullopt); // silently none
}

TEST(QuickCapture, CarbonModifierMasks)
{
    using M = CaptureShortcut::Modifiers;
    EXPECT_EQ(QuickCaptureController::carbonModifiers({M::command}), 0x100u);
    EXPECT_EQ(QuickCaptureController::carbonModifiers({M::shift}), 0x200u);
    EXPECT_EQ(QuickCaptureController::carbonModifiers({M::option}), 0x800u);
    EXPECT_EQ(QuickCaptureController::carbonModifiers({M::control}), 0x1000u);
    // The bits add up: 0x1000 + 0x800 + 0x100 = 0x1900.
    EXPECT_EQ(QuickCaptureController::carbonModifiers({M::control | M::option | M::command}), 0x1900u);
}

namespace {

// An X server of the test's own, when Xvfb is installed.
struct XServer {
    QProcess process;
    QByteArray display;
    // Tries displays :91 to :98 and returns true once one accepts a connection. It gives up at
    // once if Xvfb isn't installed or can't be launched. `display` then holds the name that both
    // the backend and press() connect to.
    bool start()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty())
            return false;
        for (int number = 91; number < 99; ++number) {
            display = ":" + QByteArray::number(number);
            // Without -noreset the server would reset itself when its last client leaves, and the
            // probe below is such a client.
            process.start(program, {QString::fromLatin1(display), QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                                    QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
            if (!process.waitForStarted(3000))
                return false;
            QElapsedTimer clock;
            clock.start();
            // A server that quits early ends the wait, so the next number is tried without sitting
            // out the five seconds.
            while (clock.elapsed() < 5000 && process.state() == QProcess::Running) {
                xcb_connection_t *probe = xcb_connect(display.constData(), nullptr);
                // xcb_connect returns an object even when it fails, so the error has to be asked
                // for, and the object released either way.
                const bool up = !xcb_connection_has_error(probe);
                xcb_disconnect(probe);
                if (up)
                    return true;
                QThread::msleep(50);
            }
            // A QProcess can't be started again while it is running, so the old one must be gone
            // before the next number.
            process.kill();
            process.waitForFinished();
        }
        return false;
    }
    ~XServer()
    {
        process.terminate();
        process.waitForFinished(3000);
    }
};

// Presses and releases `keysyms` in order through XTest.
void press(const QByteArray &display, const QList<quint32> &keysyms)
{
    xcb_connection_t *connection = xcb_connect(display.constData(), nullptr);
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
    QList<xcb_keycode_t> codes;
    for (const quint32 keysym : keysyms) {
        // The result is an allocated array of the keycodes that carry this keysym, or null; the
        // first is enough here, and the caller frees it.
        xcb_keycode_t *found = xcb_key_symbols_get_keycode(symbols, keysym);
        codes.append(found ? found[0] : 0);
        std::free(found);
    }
    // One event at a time, each seen by the server before the next: the first fake press switches
    // the server's keyboard mapping, and a chord sent in one burst can lose its modifiers there.
    const auto send = [connection](uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(connection, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        // The server handles a connection's requests in order, so waiting for this reply proves
        // the fake input was processed. The reply itself is of no interest.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    };
    for (const xcb_keycode_t code : codes)
        send(XCB_KEY_PRESS, code);
    // Released in reverse, so the modifiers are still down when the last key goes up.
    for (auto code = codes.crbegin(); code != codes.crend(); ++code)
        send(XCB_KEY_RELEASE, *code);
    xcb_flush(connection);
    xcb_key_symbols_free(symbols);
    xcb_disconnect(connection);
}

} // namespace

TEST(X11GlobalHotKey, PressingTheDefaultShortcutShowsThePanel)
{
    XServer server;
    if (!server.start())
        GTEST_SKIP() << "no Xvfb";
    // Declared after the server, so it disconnects before the server is stopped.
    X11GlobalHotKey backend(server.display);
    ASSERT_TRUE(backend.isConnected());
    Preferences preferences{QString()};
    QuickCaptureController controller(preferences, backend);
    controller.registerGlobalHotKey();
    ASSERT_EQ(controller.hotKey(), QuickCaptureController::hotKeyID);

    // Control-Option-Command-Space is Meta+Alt+Ctrl+Space.
    const QList<quint32> shortcut{0xffe3 /* Control_L */, 0xffe9 /* Alt_L */, 0xffeb /* Super_L */, 0x20};
    press(server.display, shortcut);
    QElapsedTimer clock;
    clock.start();
    // The panel is created only when the key event arrives through the event loop, so its
    // existence is the signal to wait for.
    while (!controller.panel() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(controller.panel(), nullptr);
    EXPECT_TRUE(controller.panel()->isVisible());

    // With Caps Lock on it still counts.
    controller.panel()->hide();
    // One press and release leaves Caps Lock on, which adds its bit to the modifier state of the
    // key events that follow. It stays on for the rest of the test.
    press(server.display, {0xffe5 /* Caps_Lock */});
    press(server.display, shortcut);
    clock.restart();
    while (!controller.panel()->isVisible() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(controller.panel()->isVisible());

    // After unregistering, the shortcut shows nothing.
    controller.panel()->hide();
    controller.unregisterGlobalHotKey();
    press(server.display, shortcut);
    // That nothing happens can't be waited for, so this loop always runs its full 300 ms.
    clock.restart();
    while (clock.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(controller.panel()->isVisible());
}
