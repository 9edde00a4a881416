/*
 * Checks how a window is narrowed for focus mode and put back afterwards. The first test feeds
 * plain rectangles to the frame calculation; the others drive a real window through enter and
 * leave, with preferences in a temporary folder and a fixed screen rectangle, so the results do
 * not depend on the display. Entering notes the frame to return to, and leaving restores it and
 * stores the focus frame, whose width the next entry takes up.
 */
#include "TovelEditorKit/FocusWindowFit.h"
#include "TovelCore/Support/Preferences.h"

#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Starts 25 points down, so its bottom edge is at 1025 and its right edge at 1680.
const QRectF screen(0, 25, 1680, 1000);

TEST(FocusWindowFit, NarrowsAroundTheMeasureKeepingTopAndCentreWithinTheScreen)
{
    struct Case {
        const char *name;
        QRectF current;
        qreal measure;
        std::optional<QRectF> remembered;
        bool fullScreen;
        std::optional<QRectF> expected;
    };
    // The width is the measure plus 240, at least 760: 640 gives 880, 400 gives 760. The centre
    // stays, so 1400 wide at x 140 becomes 880 at 400. At the right edge, centre 1250 would put
    // the window at 810 and its end at 1690, so it moves to 800. A remembered frame lends its
    // width alone; top and height come from the current one.
    const Case cases[] = {
        {"measure and air", QRectF(140, 100, 1400, 800), 640, {}, false, QRectF(400, 100, 880, 800)},
        {"minimum width", QRectF(140, 100, 1400, 800), 400, {}, false, QRectF(460, 100, 760, 800)},
        {"within a point", QRectF(100, 100, 880.5, 800), 640, {}, false, std::nullopt},
        {"never widened", QRectF(100, 100, 700, 800), 640, {}, false, std::nullopt},
        {"remembered width", QRectF(140, 100, 1400, 800), 640, QRectF(0, 0, 1000, 600), false, QRectF(340, 100, 1000, 800)},
        {"narrow remembered frame ignored", QRectF(140, 100, 1400, 800), 640, QRectF(0, 0, 300, 600), false,
         QRectF(400, 100, 880, 800)},
        {"pushed left at the right edge", QRectF(600, 100, 1300, 800), 640, {}, false, QRectF(800, 100, 880, 800)},
        {"taller than the screen", QRectF(140, 10, 1400, 1200), 640, {}, false, QRectF(400, 10, 880, 1000)},
        {"moved up to keep the bottom on screen", QRectF(140, 400, 1400, 800), 640, {}, false, QRectF(400, 225, 880, 800)},
        {"full screen", QRectF(0, 0, 1680, 1050), 640, {}, true, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto frame = FocusWindowFit::focusFrame(c.current, screen, c.measure, c.remembered, c.fullScreen);
        EXPECT_EQ(frame, c.expected) << c.name;
    }
}

// The order of the members matters: the preferences need the folder's path, and the fit works on
// the preferences.
struct WindowFixture {
    QTemporaryDir folder;
    Preferences defaults{folder.filePath(QStringLiteral("prefs.json"))};
    FocusWindowFit fit{defaults, [](const QWidget &) { return std::optional<QRectF>(screen); }};
    QWidget window;
    const QString key = QStringLiteral("TestFocusFrame");

    WindowFixture()
    {
        window.setGeometry(140, 100, 1400, 800);
        window.show();
    }
};

TEST(FocusWindowFit, LeavingRestoresTheFrameAndRemembersTheFocusWidth)
{
    WindowFixture f;
    // The last argument asks for reduced motion; with true the new frame is in place when the call
    // returns.
    f.fit.enter(&f.window, 640, f.key, true);
    EXPECT_EQ(f.window.geometry(), QRect(400, 100, 880, 800));
    // The writer widens the narrowed window by hand, then leaves.
    f.window.setGeometry(350, 100, 980, 800);
    f.fit.leave(&f.window, f.key, true);
    EXPECT_EQ(f.window.geometry(), QRect(140, 100, 1400, 800));
    EXPECT_EQ(f.defaults.stringValue(f.key), QStringLiteral("{{350, 100}, {980, 800}}"));
    EXPECT_FALSE(f.fit.before());
    // The next time uses that width, whatever the measure.
    f.fit.enter(&f.window, 400, f.key, true);
    // A measure of 400 alone would give 760, so 980 can come only from the stored frame.
    EXPECT_EQ(f.window.geometry().width(), 980);
}

TEST(FocusWindowFit, AnimatesUnlessMotionIsReduced)
{
    WindowFixture f;
    f.fit.enter(&f.window, 640, f.key, false);
    EXPECT_EQ(f.window.geometry().width(), 1400) << "the change is animated";
    // Polls while running the event loop, which the animation needs in order to move.
    QTRY_COMPARE_WITH_TIMEOUT(f.window.geometry(), QRect(400, 100, 880, 800), 2000);
}

TEST(FocusWindowFit, FullScreenAndMissingFramesLeaveEverythingAlone)
{
    WindowFixture f;
    // Leaving without having narrowed writes nothing.
    f.fit.leave(&f.window, f.key, true);
    EXPECT_FALSE(f.defaults.contains(f.key));

    // A text that is no frame is ignored.
    f.defaults.setValue(f.key, QStringLiteral("wide"));
    f.fit.enter(&f.window, 640, f.key, true);
    EXPECT_EQ(f.window.geometry().width(), 880);

    // Leaving in full screen forgets the frame it would have restored.
    f.window.setWindowState(f.window.windowState() | Qt::WindowFullScreen);
    f.fit.leave(&f.window, f.key, true);
    EXPECT_FALSE(f.fit.before());
    // The earlier text is still there, so leaving in full screen stored no frame.
    EXPECT_EQ(f.defaults.stringValue(f.key), QStringLiteral("wide"));

    // Both calls accept a null window and record nothing.
    f.fit.enter(nullptr, 640, f.key, true);
    f.fit.leave(nullptr, f.key, true);
    EXPECT_FALSE(f.fit.before());
}

} // namespace
