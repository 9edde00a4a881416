/*
 * Checks how the editor window gets, keeps and gives up its frame: choosing a stored frame or a
 * fallback, growing from the launcher's size, storing moves and resizes, retrying until the editor
 * shows, and pinning to the launcher's size. The steps meet in two preferences, frameKey and
 * launcherSizedKey, and in the welcome window's lastFrame. Time runs on a virtual scheduler, so
 * delayed work happens only when a test advances it or runs what is due. What the window code
 * reports is counted in the trace file.
 */
#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "Tovel/AppWindows.h"
#include "Tovel/Launcher/VaultPickerWindow.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelCore/Support/TovelTrace.h"

#include "ShellTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QFile>
#include <QMainWindow>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace VPW = VaultPickerWindow;

namespace {

// The store's preferences, the virtual scheduler, the listed windows and the launcher's last frame.
struct Frames {
    // Declaration order matters: the store is made from the harness, and the context is built from
    // the store, scheduler, windows and welcome window, so it has to come last.
    StoreHarness harness;
    std::unique_ptr<VaultStore> store = harness.makeStore();
    ListedWindows windows;
    TovelWelcomeWindow welcome;
    ShellContext context{*store, harness.scheduler, windows, welcome};

    // Observers and the trace file live outside this struct and would carry over from an earlier
    // test, so each instance starts by dropping both.
    Frames()
    {
        VPW::forgetObserversForTesting();
        QFile::remove(TovelTrace::filePath());
    }
    Preferences &preferences() { return harness.preferences; }
    std::optional<QString> storedFrame() const { return harness.preferences.stringValue(VPW::frameKey); }
    void traces(bool on) { harness.preferences.setValue(QStringLiteral("TovelWindowTrace"), on); }
    // Counts the trace entries for one label. The space after the label keeps it from matching a
    // longer label with the same beginning; a file that can't be opened counts as 0.
    qsizetype traced(const QString &label) const
    {
        QFile file(TovelTrace::filePath());
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return QString::fromUtf8(file.readAll()).count(QStringLiteral("[window] ") + label + QLatin1Char(' '));
    }
};

// Gives a frame in the form the preference holds, for seeding a stored frame as well as for
// comparing with one.
QString text(const QRect &frame)
{
    return WindowFrameText::fromRect(QRectF(frame));
}

} // namespace

TEST(EditorFrame, AStoredFrameCountsOnlyWhenLargerThanTheLauncherAndOnScreen)
{
    const QRect screen(0, 0, 1440, 900);
    // 1180 x 800 centred in 1440 x 900: (1440 - 1180) / 2 = 130 and (900 - 800) / 2 = 50.
    const QRect fallback(130, 50, 1180, 800);
    struct Case {
        std::optional<QString> stored;
        QRect visible;
        QRect expected;
    };
    // A stored frame must beat the launcher's 900 x 632 in both directions: 901 x 633 counts,
    // while 900 x 700 fails on width and 1000 x 632 on height. The one at x = 700 ends at 1601,
    // beyond 1440. On a 1000 x 700 area the fallback shrinks to leave 40 on each side, 920 x 620,
    // and moves with the area's origin.
    const Case cases[] = {
        {std::nullopt, screen, fallback},
        {text(QRect(100, 100, 901, 633)), screen, QRect(100, 100, 901, 633)},
        {text(QRect(100, 100, 900, 700)), screen, fallback},
        {text(QRect(100, 100, 1000, 632)), screen, fallback},
        {text(QRect(700, 100, 901, 633)), screen, fallback}, // partly off the visible area
        {QStringLiteral("not a frame"), screen, fallback},
        {std::nullopt, VPW::noScreenArea, fallback}, // no screen: centred on (720, 450)
        {std::nullopt, QRect(0, 0, 1000, 700), QRect(40, 40, 920, 620)},
        {std::nullopt, QRect(200, 30, 1000, 700), QRect(240, 70, 920, 620)},
    };
    for (const Case &c : cases) {
        Frames f;
        if (c.stored)
            f.preferences().setValue(VPW::frameKey, *c.stored);
        EXPECT_EQ(VPW::restoredFrame(c.visible, f.preferences()), c.expected) << c.stored.value_or(QStringLiteral("-")).toStdString();
    }
}

TEST(EditorFrame, GrowthAnimatesOnlyAVisibleWindowStillOfTheLaunchersSizeAndConsumesTheLastFrame)
{
    struct Case {
        QSize window;
        bool visible;
        bool animates;
    };
    // Measured against a last frame of 900 x 632: one pixel more each way still passes as the
    // launcher's size, two pixels in width do not. A hidden window does not animate even at a
    // matching size.
    const Case cases[] = {
        {QSize(901, 633), true, true},
        {QSize(902, 632), true, false},
        {QSize(901, 633), false, false},
    };
    for (const Case &c : cases) {
        Frames f;
        QWidget window;
        window.setGeometry(QRect(QPoint(50, 40), c.window));
        if (c.visible)
            window.show();
        f.preferences().setValue(VPW::launcherSizedKey, true);
        f.welcome.lastFrame = QRect(50, 40, 900, 632);
        // Worked out before growing, from the window's own screen, so the expectation holds
        // whatever the display's size.
        const QRect target = VPW::restoredFrame(VPW::visibleAreaOf(&window), f.preferences());
        EXPECT_EQ(VPW::growToEditorFrame(&window, std::nullopt, f.context), c.animates) << c.window.width();
        EXPECT_EQ(f.welcome.lastFrame, std::nullopt);
        EXPECT_EQ(f.preferences().boolValue(VPW::launcherSizedKey), false);
        // An animated window need not have arrived yet, so its geometry is compared only where the
        // frame is set at once.
        if (!c.animates) {
            EXPECT_EQ(window.geometry(), target);
        }
        // The last frame is gone, so a second growth does not animate.
        window.setGeometry(QRect(QPoint(50, 40), c.window));
        EXPECT_FALSE(VPW::growToEditorFrame(&window, std::nullopt, f.context));
        EXPECT_EQ(window.geometry(), target);
    }
}

TEST(EditorFrame, TheObserversStoreTheFrameFromEditorWidthWhileNotLauncherSized)
{
    Frames f;
    QWidget editor;
    WindowOps::setIdentifier(&editor, VPW::editorIdentifier);
    editor.setGeometry(20, 30, 1200, 700);
    editor.show();
    f.windows.list = [&] { return QList<QWidget *>{&editor}; };
    // The editor is visible and wide enough, so this first try settles it and queues no retry;
    // from here on its moves and resizes are observed.
    VPW::enforceEditorFrame(f.context, 0);
    EXPECT_EQ(editor.geometry(), QRect(20, 30, 1200, 700)); // wide enough: not grown
    EXPECT_EQ(f.harness.scheduler.pendingCount(), 0);

    // The key is cleared before a step so that a stored frame can only come from that step.
    f.preferences().remove(VPW::frameKey);
    // 999 is one short of the width from which frames are stored; 1000 is the first that counts.
    editor.resize(999, 700);
    EXPECT_EQ(f.storedFrame(), std::nullopt);
    editor.resize(1000, 700);
    EXPECT_EQ(f.storedFrame(), text(editor.geometry()));
    f.preferences().remove(VPW::frameKey);
    editor.move(60, 70);
    EXPECT_EQ(f.storedFrame(), text(editor.geometry()));

    f.preferences().remove(VPW::frameKey);
    // While the launcher-sized flag is set, even a width of 1100 is not stored, so a
    // launcher-sized period cannot overwrite the editor's frame.
    f.preferences().setValue(VPW::launcherSizedKey, true);
    editor.resize(1100, 700);
    EXPECT_EQ(f.storedFrame(), std::nullopt);
}

TEST(EditorFrame, EnforcementTriesThirtyOneTimesAndPassesOverAHiddenEditor)
{
    Frames f;
    QWidget hidden;
    WindowOps::setIdentifier(&hidden, VPW::editorIdentifier);
    hidden.setGeometry(10, 10, 500, 400);
    f.windows.list = [&] { return QList<QWidget *>{&hidden}; };

    VPW::enforceEditorFrame(f.context, 0);
    // Starts at 1 for the direct call above; the 30 retries bring it to 31.
    int calls = 1;
    while (f.harness.scheduler.pendingCount() > 0) {
        ASSERT_EQ(f.harness.scheduler.nextDelay(), VPW::retryDelayMs);
        f.harness.scheduler.advance(VPW::retryDelayMs);
        ++calls;
    }
    EXPECT_EQ(calls, 31);
    EXPECT_EQ(hidden.geometry(), QRect(10, 10, 500, 400));

    // Found on a retry: the window gets its editor width and the chain ends.
    VPW::enforceEditorFrame(f.context, 0);
    // The window is still hidden at this retry, so another one is queued, and that one finds it
    // shown.
    f.harness.scheduler.advance(VPW::retryDelayMs);
    hidden.show();
    f.harness.scheduler.advance(VPW::retryDelayMs);
    EXPECT_EQ(f.harness.scheduler.pendingCount(), 0);
    EXPECT_EQ(hidden.geometry(), VPW::restoredFrame(VPW::visibleAreaOf(&hidden), f.preferences()));
}

TEST(EditorFrame, TheGuardNamesAndArmsEachWindowOnce)
{
    // Declared before the windows so that it is destroyed after them: the guard holds on to its
    // context and dies with its parent widget.
    Frames f;
    f.traces(true);
    QMainWindow first;
    auto *central = new QWidget;
    auto *inner = new QWidget(central);
    first.setCentralWidget(central);
    // A fixed size makes minimum and maximum equal, which the guard has to undo when it arms the
    // window.
    first.setFixedSize(700, 500);
    auto *guard = new VPW::EditorWindowGuard(f.context, central);
    first.show();
    EXPECT_EQ(WindowOps::identifier(&first), VPW::editorIdentifier);
    EXPECT_NE(first.minimumSize(), first.maximumSize()); // resizable again
    EXPECT_EQ(f.traced(QStringLiteral("guard-attach")), 1);
    EXPECT_EQ(f.traced(QStringLiteral("guard-armed")), 1);

    // setParent hides a widget, so it must be shown again. The new parent is in the same window,
    // so no second attach is traced.
    guard->setParent(inner);
    guard->show();
    EXPECT_EQ(f.traced(QStringLiteral("guard-attach")), 1);

    QMainWindow second;
    WindowOps::setIdentifier(&second, QStringLiteral("tovel.editor"));
    second.setCentralWidget(new QWidget);
    second.show();
    guard->setParent(second.centralWidget());
    guard->show();
    EXPECT_EQ(f.traced(QStringLiteral("guard-attach")), 2);
    EXPECT_EQ(WindowOps::identifier(&second), QStringLiteral("tovel.editor")); // a name it had stays
}

TEST(EditorFrame, ThePinHoldsLauncherSizeAndItsReleaseGivesTheEditorFrameBack)
{
    Frames f;
    QWidget window;
    window.setGeometry(20, 30, 1100, 720);
    window.show();
    const QRect editorFrame = window.geometry();
    auto *pin = new VPW::Pin(f.context, &window);
    pin->show();
    // The pin takes hold through the scheduler, not within show() itself.
    f.harness.scheduler.runDue();
    ASSERT_TRUE(pin->isPinned());
    EXPECT_EQ(window.size(), VPW::pinnedContentSize);
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(f.preferences().boolValue(VPW::launcherSizedKey), true);
    // The frame from before the pin is stored, which lets the release bring it back.
    EXPECT_EQ(f.storedFrame(), text(editorFrame));

    // Deleting the pin is the release: the flag clears, the size limits open and the window takes
    // its restored frame.
    delete pin;
    EXPECT_EQ(f.preferences().boolValue(VPW::launcherSizedKey), false);
    EXPECT_NE(window.minimumSize(), window.maximumSize());
    EXPECT_EQ(window.geometry(), VPW::restoredFrame(VPW::visibleAreaOf(&window), f.preferences()));
}

TEST(EditorFrame, WithTracesOffNothingIsWritten)
{
    // Captures from before the other objects exist, so that messages from their construction would
    // be caught too.
    LogCapture log;
    Frames f;
    QMainWindow window;
    window.setCentralWidget(new QWidget);
    new VPW::EditorWindowGuard(f.context, window.centralWidget());
    window.show();
    f.windows.list = [&] { return QList<QWidget *>{&window}; };
    f.welcome.lastFrame = window.geometry();
    VPW::enforceEditorFrame(f.context, 0);
    auto *pin = new VPW::Pin(f.context, &window);
    // Pinned directly, so no scheduler turn is needed before the release.
    pin->pin(&window);
    delete pin;
    EXPECT_TRUE(log.containing(QStringLiteral("[Tovel")).isEmpty());
    EXPECT_FALSE(QFile::exists(TovelTrace::filePath()));
}
