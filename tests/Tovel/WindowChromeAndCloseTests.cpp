/*
 * Checks two things about real windows: how the chrome colours them, and what Ctrl+W and the Close
 * item do. Colouring is put off to a later turn of the event loop, so the tests let events run
 * before they read a palette. Closing depends on the open tabs and the selection in the store, and
 * goes through one responder that belongs to the window and outlives its content. The theme is
 * state shared by the whole process.
 */
#include "MainWindowTestSupport.h"
#include "TovelTestSupport.h"

#include "Tovel/QuickCaptureController.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/TovelCommands.h"
#include "Tovel/Window/CloseShortcutRouting.h"
#include "Tovel/Window/TovelWindowChrome.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(WindowChrome, PaintsTheWindowOnALaterTurnOnlyInsideAWindow)
{
    QWidget window;
    window.show();
    const Qt::WindowFlags flags = window.windowFlags();
    auto *chrome = new TovelWindowChrome(QColor(10, 20, 30), &window);
    // The chrome is built inside the window, but its parent isn't touched during construction; the
    // colour comes when the events run.
    EXPECT_NE(window.palette().color(QPalette::Window), QColor(10, 20, 30)); // not on this turn
    QCoreApplication::processEvents();
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(10, 20, 30));

    // No colour: the system's window colour.
    chrome->update(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.palette().color(QPalette::Window), QGuiApplication::palette().color(QPalette::Window));
    // Changing window flags in Qt hides the window, so painting must leave them as they were.
    EXPECT_EQ(window.windowFlags(), flags);

    // A chrome in no window changes nothing, itself included.
    TovelWindowChrome alone(QColor(200, 0, 0));
    QCoreApplication::processEvents();
    EXPECT_NE(alone.palette().color(QPalette::Window), QColor(200, 0, 0));
}

TEST(WindowChrome, ThemeSwitchRepaintsTheOpenWindow)
{
    MainWindowFixture f;
    StoreHarness &h = f.vault.harness;
    ShellContext context{f.store(), h.scheduler, f.windows, f.welcome};
    RecordingViews &views = f.views;
    QMainWindow window;
    // The root calls this function to build its content. The context is copied into it, while the
    // views are held by reference and must live as long as the window.
    window.setCentralWidget(new ThemedRoot(h.preferences, [context, &views](QWidget *parent) {
        return new ContentView(context, views.factory(), parent);
    }));
    window.resize(1000, 700);
    window.show();
    flush();
    // The native handle and the flags are noted now, to show later that the switch repainted this
    // window and didn't replace it.
    const WId id = window.winId();
    const Qt::WindowFlags flags = window.windowFlags();
    // An earlier test may have left another theme in force, so the starting colour is taken from a
    // known one.
    TovelThemeManager::apply(QStringLiteral("system"));
    flush();
    const QColor before = window.palette().color(QPalette::Window);

    h.preferences.setValue(QStringLiteral("TovelTheme"), QStringLiteral("black"));
    TovelThemeManager::apply(QStringLiteral("black"));
    flush();
    ASSERT_TRUE(TovelThemeManager::windowNSColor().has_value());
    const QColor black = TovelThemeManager::windowNSColor()->resolved();
    EXPECT_NE(black, before);
    EXPECT_EQ(window.palette().color(QPalette::Window), black);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.winId(), id);
    EXPECT_EQ(window.windowFlags(), flags);
    // The theme outlasts this test, so it is set back for those that follow.
    TovelThemeManager::apply(QStringLiteral("system"));
    flush();
}

namespace {

// The main window with the application's menu bar, so Ctrl+W and File's Close are the real ones.
struct ClosingWindow : MainWindowFixture {
    // Members are built in this order, and each of the next two takes a reference to what comes
    // before it: capture needs hotKey, and commands needs capture.
    CountingHotKey hotKey;
    QuickCaptureController capture{vault.harness.preferences, hotKey};
    TovelCommands commands{store(), capture};
    QAction *closeItem = nullptr;

    explicit ClosingWindow(Qt::WindowFlags flags = {})
    {
        window.setMenuBar(commands.makeMenuBar());
        closeItem = commands.action(QStringLiteral("close"));
        // Setting flags hides a window that is already shown, so it happens before show.
        if (flags)
            window.setWindowFlags(flags);
        window.show();
        window.activateWindow();
        // The shortcut reaches the menu only in the active window, so the key tests can't start
        // before this.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        flush();
    }
    // Sets the tabs and the selection together and lets events run, so the Close item has its new
    // title before a test reads it.
    void state(const QStringList &tabs, const std::optional<QString> &selected)
    {
        store().setOpenTabs(tabs);
        store().assignSelectedNoteID(selected);
        flush();
    }
};

} // namespace

TEST(CloseRouting, CtrlWClosesTheSelectedTabWhileOthersStayElseTheWindow)
{
    struct Case {
        const char *name;
        QStringList tabs;
        std::optional<QString> selected;
        // True only when the selection is one of the tabs and another tab would remain. A single
        // tab, a selection outside the tabs and no selection all close the window instead.
        bool closesTab;
    };
    const Case cases[] = {
        {"two tabs, one selected", {"Alpha.md", "Beta.md"}, QStringLiteral("Beta.md"), true},
        {"one tab", {"Alpha.md"}, QStringLiteral("Alpha.md"), false},
        {"selection outside the tabs", {"Alpha.md", "Beta.md"}, QStringLiteral("Gamma.md"), false},
        {"no selection", {"Alpha.md", "Beta.md"}, std::nullopt, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClosingWindow w;
        w.state(c.tabs, c.selected);
        EXPECT_EQ(w.closeItem->text(), c.closesTab ? QStringLiteral("Close Tab") : QStringLiteral("Close"));
        EXPECT_TRUE(w.closeItem->isEnabled());
        QTest::keyClick(&w.window, Qt::Key_W, Qt::ControlModifier);
        flush();
        EXPECT_EQ(w.window.isVisible(), c.closesTab);
        if (c.closesTab) {
            // Beta.md was selected and goes. With Alpha.md alone, the next Ctrl+W would close the
            // window, and the title says so at once.
            EXPECT_EQ(w.store().openTabs(), QStringList{"Alpha.md"});
            EXPECT_EQ(w.closeItem->text(), QStringLiteral("Close")); // one tab left
        } else {
            EXPECT_EQ(w.store().openTabs(), c.tabs);
        }
    }
}

TEST(CloseRouting, AWindowWithoutACloseButtonDisablesTheItem)
{
    // The customise hint drops the default title bar buttons, and no close button is asked for, so
    // this window has none.
    ClosingWindow w(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    w.state({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    // The title still follows the tabs; only the enabled state depends on the close button.
    EXPECT_EQ(w.closeItem->text(), QStringLiteral("Close Tab"));
    EXPECT_FALSE(w.closeItem->isEnabled());
}

TEST(CloseRouting, InstallingTwiceKeepsOneResponder)
{
    ClosingWindow w;
    auto *first = qobject_cast<CloseShortcutResponder *>(CommandRouter::windowResponder(&w.window));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent(), &w.window); // owned by the window
    int calls = 0;
    // A second installation returns the responder already there and ignores the functions passed
    // with it, so the counter stays at 0 to the end of the test.
    CloseShortcutResponder *again = CloseShortcutRouting::install(
        &w.window, [&calls] { ++calls; return CloseShortcutRouting::TabState{}; }, [](const QString &) {});
    EXPECT_EQ(again, first);
    // A rebuilt content installs nothing new either.
    delete w.content;
    auto *rebuilt = new ContentView({w.store(), w.vault.harness.scheduler, w.windows, w.welcome}, w.views.factory());
    w.window.setCentralWidget(rebuilt);
    flush();
    // The responder belongs to the window, not to the content, so it survives the content's
    // deletion and the new content finds it in place.
    EXPECT_EQ(w.window.findChildren<CloseShortcutResponder *>().size(), 1);
    EXPECT_EQ(CommandRouter::windowResponder(&w.window), first);
    // The first installation's functions stay.
    w.state({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(w.closeItem->text(), QStringLiteral("Close Tab"));

    // A window with no content gets none.
    QWidget bare;
    EXPECT_EQ(CloseShortcutRouting::install(&bare, {}, {}), nullptr);
}
