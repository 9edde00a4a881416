/*
 * Checks how the editor window and the launcher take turns on screen, depending on whether the
 * store has a vault. Without one, the launcher shows and the editor is hidden on the launcher's
 * frame; once a vault opens, the editor appears there and the launcher is hidden. The content view
 * reacts to the store and repeats its looks for a window through the scheduler, whose time the
 * tests move by hand. Trace output is switched by a preference and read back from the log and a
 * file. The last tests look at the launcher alone.
 */
#include "Tovel/ContentView.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelCore/Support/TovelTrace.h"

#include "ShellTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// The editor window with the content inside, the launcher, and a store without a vault.
struct TurnTaking {
    // The store is made from the harness and so has to follow it. The content view belongs to the
    // editor window, which is destroyed before the window list, the launcher and the store that
    // the view was given.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    TovelWelcomeWindow welcome;
    ListedWindows windows;
    QMainWindow editor;
    // Set to false to leave the editor out of the window list, as if it had not been created yet,
    // although the object exists.
    bool editorExists = true;
    ContentView *content = nullptr;

    TurnTaking()
    {
        WindowOps::setIdentifier(&editor, QStringLiteral("tovel.editor"));
        editor.setGeometry(100, 100, 1200, 750);
        content = new ContentView({*store, harness.scheduler, windows, welcome});
        editor.setCentralWidget(content);
        // The list is put together anew on each call, so a changed flag or a newly built launcher
        // shows in the next answer. It captures this, so the fixture must stay where it was built.
        windows.list = [this] {
            QList<QWidget *> list;
            if (editorExists)
                list.append(&editor);
            if (welcome.window())
                list.append(welcome.window());
            return list;
        };
    }
    QRect launcherFrame() const { return welcome.window()->geometry(); }
    void openVault() { store->setVault(std::make_shared<Vault>(harness.folder.path())); }
    QString traceFile() const
    {
        QFile file(TovelTrace::filePath());
        // A file that cannot be opened, for instance because nothing was traced, reads as empty
        // text.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

} // namespace

TEST(TurnTaking, LauncherInFrontWhileNoVaultThenTheEditorTakesItsPlace)
{
    TurnTaking t;
    t.editor.show(); // the content appears; the turn-taking runs one turn later
    EXPECT_EQ(t.welcome.window(), nullptr);
    t.harness.scheduler.runDue();
    ASSERT_NE(t.welcome.window(), nullptr);
    EXPECT_FALSE(t.editor.isVisible());
    EXPECT_TRUE(t.welcome.window()->isVisible());
    EXPECT_EQ(t.editor.geometry(), t.launcherFrame()); // parked in the launcher's place
    // The launcher's frame is recorded at the hand-over to the editor, which has not happened yet.
    EXPECT_EQ(t.welcome.lastFrame, std::nullopt);

    // Copied before the vault opens, as the hand-over is compared with where the launcher stood
    // until then.
    const QRect frame = t.launcherFrame();
    t.openVault();
    // The scheduler is not run in between, so the hand-over has to happen within setVault itself.
    EXPECT_TRUE(t.editor.isVisible());
    EXPECT_FALSE(t.welcome.window()->isVisible());
    EXPECT_EQ(t.welcome.lastFrame, frame);
    EXPECT_EQ(t.editor.geometry(), frame);
    EXPECT_GE(t.windows.activations, 1);

    // Closing the vault brings the launcher back; a hand-over from a hidden launcher records nothing new.
    t.store->setVault(nullptr);
    EXPECT_TRUE(t.welcome.window()->isVisible());
    EXPECT_FALSE(t.editor.isVisible());
    // With the launcher hidden and the record emptied by hand, the next hand-over has no visible
    // frame to take, so the record must stay empty.
    t.welcome.window()->hide();
    t.welcome.lastFrame.reset();
    t.openVault();
    EXPECT_EQ(t.welcome.lastFrame, std::nullopt);
    EXPECT_TRUE(t.editor.isVisible());
}

TEST(TurnTaking, AnEditorAlreadyOnTheLauncherFrameIsLeftAloneUntraced)
{
    TurnTaking t;
    t.harness.preferences.setValue(QStringLiteral("TovelWindowTrace"), true);
    t.welcome.show(*t.store);
    t.editor.setGeometry(t.launcherFrame());
    // Capturing starts after the launcher is shown, so the log holds only what syncWelcome writes.
    LogCapture log;
    t.content->syncWelcome();
    EXPECT_TRUE(log.containing(QStringLiteral("parked")).isEmpty());
    EXPECT_FALSE(t.traceFile().contains(QStringLiteral("parked editor")));
    EXPECT_EQ(log.containing(QStringLiteral("[Tovel window] syncWelcome noVault=1")).size(), 1);
    // Two windows are listed, the editor and the launcher, but the editor was not shown in this
    // test, so one is visible. The log writes the flag as 1 where the file writes true.
    EXPECT_TRUE(t.traceFile().contains(QStringLiteral("[window] syncWelcome noVault=true windows=2 visible=1\n")));

    // Moved away, it is parked again, with both trace lines.
    t.editor.setGeometry(10, 10, 1000, 700);
    t.content->syncWelcome();
    EXPECT_EQ(t.editor.geometry(), t.launcherFrame());
    EXPECT_EQ(log.containing(QStringLiteral("[Tovel window] editor parked under the launcher at {{")).size(), 1);
    EXPECT_TRUE(t.traceFile().contains(QStringLiteral("[window] parked editor at {{")));
}

TEST(TurnTaking, AVaultOpeningWhileParkingWaitsStopsTheChain)
{
    TurnTaking t;
    t.editorExists = false;
    t.content->syncWelcome(); // the launcher shows; no editor window to park yet
    // The one pending entry is the next look for an editor window.
    EXPECT_EQ(t.harness.scheduler.pendingCount(), 1);
    const QRect before = t.editor.geometry();
    t.editorExists = true;
    {
        // The vault is in place before the content hears of it: the next look sees it and stops.
        QSignalBlocker quiet(t.store.get());
        // With the store's signals blocked, the content view is not told about the vault, so only
        // the waiting look can notice it.
        t.openVault();
    }
    // By now the editor is in the list and could be parked. Its unchanged geometry shows that the
    // look checks for a vault first, and the empty queue that it plans no further look.
    t.harness.scheduler.advance(ContentView::retryDelayMs);
    EXPECT_EQ(t.editor.geometry(), before);
    EXPECT_EQ(t.harness.scheduler.pendingCount(), 0);
}

TEST(TurnTaking, AChainMakesAtMostOneHundredAndOneLooks)
{
    TurnTaking t;
    t.harness.preferences.setValue(QStringLiteral("TovelWindowTrace"), true);
    t.editorExists = false;
    LogCapture log;
    // The first look happens in this call and each delay brings another. After 99 delays 100 looks
    // have been made and one is waiting; the next delay brings look 101, which logs the failure
    // and plans nothing more.
    t.content->raiseEditorWhenItExists(0);
    t.harness.scheduler.advance(99 * ContentView::retryDelayMs);
    EXPECT_EQ(t.harness.scheduler.pendingCount(), 1);
    EXPECT_EQ(t.harness.scheduler.nextDelay(), ContentView::retryDelayMs);
    EXPECT_TRUE(log.containing(QStringLiteral("NO EDITOR WINDOW")).isEmpty());
    t.harness.scheduler.advance(ContentView::retryDelayMs);
    EXPECT_EQ(log.containing(QStringLiteral("[Tovel handover] NO EDITOR WINDOW after 100 tries, five seconds")).size(), 1);
    EXPECT_EQ(t.harness.scheduler.pendingCount(), 0);

    // The parking chain gives up silently at the same count.
    t.content->parkEditorBehindLauncher(0);
    // 200 delays go well past the 100 of the other chain, so nothing may be left waiting.
    t.harness.scheduler.advance(200 * ContentView::retryDelayMs);
    EXPECT_EQ(t.harness.scheduler.pendingCount(), 0);
}

TEST(TurnTaking, TracingOffWritesNothing)
{
    TurnTaking t;
    // Tests with tracing on write to this same path, so the file is removed first; otherwise the
    // last check could find an old one.
    QFile::remove(TovelTrace::filePath());
    LogCapture log;
    // Goes through a full turn, from the launcher showing to the editor taking over, so that the
    // places that trace are passed with the preference unset.
    t.editor.show();
    t.harness.scheduler.runDue();
    t.openVault();
    EXPECT_TRUE(log.lines.filter(QStringLiteral("[Tovel")).isEmpty());
    EXPECT_FALSE(QFile::exists(TovelTrace::filePath()));
}

TEST(TovelWelcomeWindow, ShowTwiceBuildsOneFixedWindowAndRaisesIt)
{
    StoreHarness harness;
    const auto store = harness.makeStore();
    harness.preferences.setValue(QStringLiteral("TovelWindowTrace"), true);
    TovelWelcomeWindow welcome;
    LogCapture log;
    welcome.show(*store);
    QWidget *first = welcome.window();
    ASSERT_NE(first, nullptr);
    // Hidden first, so that the second call has to bring the same window back instead of finding
    // it visible already.
    first->hide();
    welcome.show(*store);
    EXPECT_EQ(welcome.window(), first);
    EXPECT_TRUE(first->isVisible());
    // The number tells whether the window existed before the call: 0 for the first, 1 for the
    // second.
    EXPECT_EQ(log.containing(QStringLiteral("[Tovel window] welcome-show built=")),
              (QStringList{QStringLiteral("[Tovel window] welcome-show built=0"), QStringLiteral("[Tovel window] welcome-show built=1")}));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(first->size(), QSize(900, 632));
    EXPECT_EQ(first->minimumSize(), QSize(900, 632));
    EXPECT_EQ(first->maximumSize(), QSize(900, 632));
    EXPECT_EQ(WindowOps::identifier(first), QStringLiteral("tovel-welcome"));
    EXPECT_FALSE(first->windowFlags() & Qt::WindowMinimizeButtonHint);
}

TEST(TovelWelcomeWindow, PaintsTheThemeWindowColourOrTheSystemOne)
{
    StoreHarness harness;
    const auto store = harness.makeStore();
    TovelWelcomeWindow welcome;
    // The launcher's columns cover the window, so its own background colour is read, not a pixel.
    const auto corner = [&] { return welcome.window()->palette().color(QPalette::Window); };
    // Returning no colour stands for a theme without one of its own, and the application's palette
    // is then used.
    welcome.themeWindowColour = [] { return std::optional<QColor>(); };
    welcome.show(*store);
    EXPECT_EQ(corner(), QApplication::palette().color(QPalette::Window));
    welcome.themeWindowColour = [] { return std::optional<QColor>(QColor(12, 34, 56)); };
    // The window exists already, so this call shows that the colour is asked for on each show and
    // not only when the window is built.
    welcome.show(*store);
    EXPECT_EQ(corner(), QColor(12, 34, 56));
}
