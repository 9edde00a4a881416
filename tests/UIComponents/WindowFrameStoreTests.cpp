/*
 * Checks the text form of window frames, the rules that size and place windows, and the saving and
 * restoring of frames through Preferences. WindowFrameStore works through static functions with
 * state shared by the process, so the fixture installs its own preferences, clock, screens and log
 * and takes them out again. Stored frames have their origin at the bottom left, while QWidget
 * geometry counts down from the top: with a primary screen 900 high, top = 900 - (y + height). The
 * collected log messages show which path a call took.
 */
#include "Shared/UIComponents/WindowEvents.h"
#include "Shared/UIComponents/WindowFrameStore.h"
#include "Shared/UIComponents/WindowFrameStoreText.h"
#include "TovelCore/Support/Clock.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/Scheduler.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <memory>

// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stand
// outside the unnamed namespace, beside QRectF. Failures then show the same text that is stored.
void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << WindowFrameText::fromRect(r).toStdString();
}

void PrintTo(const QSizeF &s, std::ostream *os)
{
    *os << WindowFrameText::fromSize(s).toStdString();
}

namespace {

// Lets frames of any size through, even the zero rectangle that unreadable text turns into.
const QSizeF noMinimum(0, 0);

// A 1440 × 900 primary screen under a 25-point menu bar, and a second screen to its right.
WindowFrameScreens twoScreens()
{
    WindowFrameScreens layout;
    // Each entry holds the full frame first and the visible frame second. With y growing upwards,
    // a menu bar at the top shortens the height to 875 and leaves the origin at 0.
    layout.screens = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)},
                      {QRectF(1440, 0, 1280, 800), QRectF(1440, 0, 1280, 800)}};
    layout.mainIndex = 0;
    // The height about which y is flipped, for windows on the second screen too.
    layout.primaryHeight = 900;
    return layout;
}

class WindowFrameStoreTest : public ::testing::Test {
protected:
    // Everything here goes into static state of WindowFrameStore, and the log function captures
    // this fixture. Whatever is installed must therefore be undone in TearDown, before the members
    // it points to are destroyed.
    void SetUp() override
    {
        WindowFrameStore::setPreferences(&preferences);
        WindowFrameStore::setClock(&clock);
        WindowFrameStore::setScreensForTesting(twoScreens());
        WindowFrameStore::setLog([this](const QString &category, const QString &message) {
            EXPECT_EQ(category, "window");
            messages << message;
        });
    }

    void TearDown() override
    {
        // Adoptions, a running suppression and an unused requested size would otherwise carry over
        // into the next test.
        WindowFrameStore::forgetAdoptionsForTesting();
        WindowFrameStore::endSuppressionForTesting();
        WindowFrameStore::setSizeForNextWindow(std::nullopt);
        WindowFrameStore::setLog({});
        WindowFrameStore::setScreensForTesting(std::nullopt);
        WindowFrameStore::setClock(nullptr);
        WindowFrameStore::setPreferences(nullptr);
    }

    // A small top-level window; its frame is given in bottom-left coordinates.
    std::unique_ptr<QWidget> window(const QRectF &frame = QRectF(100, 200, 600, 500))
    {
        auto made = std::make_unique<QWidget>();
        WindowFrameStore::setFrame(made.get(), frame);
        return made;
    }

    void store(const QString &text, const QString &key = WindowFrameStore::key)
    {
        // Writes the text as it is, past the checks in save, so tests can store damaged, tiny or
        // off-screen frames.
        preferences.setValue(key, text);
    }

    // The messages about skipped and suppressed saves do not contain this phrase, so only
    // completed saves are counted.
    QStringList saves() const { return messages.filter(QStringLiteral("saved frame")); }

    Preferences preferences{QString()};
    // Stands still until a test advances it, in milliseconds.
    VirtualClock clock;
    QStringList messages;
};

} // namespace

TEST(WindowFrameText, WritesNumbersThatReadBackExactly)
{
    struct Case {
        QRectF frame;
        const char *text;
    };
    // Numbers come out in plain notation without needless digits: 3e9 becomes 3000000000, and
    // whole values carry no decimal point.
    const Case cases[] = {
        {QRectF(10, 20, 800, 600), "{{10, 20}, {800, 600}}"},
        {QRectF(-1440, -0.5, 0.1, 137.25), "{{-1440, -0.5}, {0.1, 137.25}}"},
        {QRectF(0, 3e9, 1920, 1080), "{{0, 3000000000}, {1920, 1080}}"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WindowFrameText::fromRect(c.frame), c.text);
        EXPECT_EQ(WindowFrameText::toRect(c.text), c.frame) << c.text;
    }
    // A third has no finite decimal form, so this needs enough digits for the value to survive the
    // round trip.
    const QRectF third(1.0 / 3, 2.0 / 3, 1e-7, 1234.5678);
    EXPECT_EQ(WindowFrameText::toRect(WindowFrameText::fromRect(third)), third);
    EXPECT_EQ(WindowFrameText::fromSize(QSizeF(3000, 2000.5)), "{3000, 2000.5}");
}

TEST(WindowFrameText, ReadsOtherTextsAsTheZeroRectangle)
{
    // Reading is more lenient than writing: spaces, exponents, a plus sign and a missing digit on
    // either side of the point are all accepted.
    EXPECT_EQ(WindowFrameText::toRect(" { {1 ,2},{ 3,4 } } "), QRectF(1, 2, 3, 4));
    EXPECT_EQ(WindowFrameText::toRect("{{1e2, +2}, {.5, 4.}}"), QRectF(100, 2, 0.5, 4));
    // One bad part spoils the whole text, so no half-read frame comes back. Trailing words, nan,
    // inf and a number too large for a double all count as bad.
    for (const char *text : {"", "garbage", "{1, 2, 3, 4}", "{{1, 2}, {3}}", "{{1, 2}, {3, 4}} extra",
                             "{{nan, 2}, {3, 4}}", "{{1, 2}, {inf, 4}}", "{{1, 2}, {1e999, 4}}"}) {
        EXPECT_EQ(WindowFrameText::toRect(text), QRectF()) << text;
    }
}

TEST(WindowFrameText, WritesSecondsWithTheirFraction)
{
    // Whole seconds keep a .0, unlike the coordinates in a frame.
    EXPECT_EQ(WindowFrameText::seconds(0.5), "0.5");
    EXPECT_EQ(WindowFrameText::seconds(2), "2.0");
    EXPECT_EQ(WindowFrameText::seconds(0), "0.0");
    EXPECT_EQ(WindowFrameText::seconds(0.1), "0.1");
}

TEST(WindowFrameStoreRules, SizesDocumentWindowsFromTheScreen)
{
    struct Case {
        std::optional<QRectF> visible;
        double maxWidth;
        QSizeF expected;
    };
    const QSizeF minimum(480, 400);
    // The share of the screen is rounded, raised to the minimum, then cut to the maximum width and
    // the screen. For 1440 × 900 that is 0.6 × 1440 = 864 and 0.8 × 900 = 720; for 600 × 450 both
    // shares are 360, so the minimum 480 × 400 takes over. A missing or empty screen gives the
    // minimum.
    const Case cases[] = {
        {QRectF(0, 0, 1440, 900), 1200, QSizeF(864, 720)},
        {QRectF(0, 0, 1440, 900), 400, QSizeF(400, 720)}, // the maximum beats the minimum
        {QRectF(0, 0, 600, 450), 1200, QSizeF(480, 400)}, // shares below the minimum
        {QRectF(0, 0, 300, 200), 1200, QSizeF(300, 200)}, // the screen beats both
        {QRectF(0, 0, 1001.25, 901.25), 1200, QSizeF(601, 721)}, // 600.75, 721: nearest point
        {std::nullopt, 1200, minimum},
        {QRectF(0, 0, 0, 900), 1200, minimum},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WindowFrameStore::documentSize(c.visible, minimum, 0.6, 0.8, c.maxWidth), c.expected)
            << (c.visible ? WindowFrameText::fromRect(*c.visible).toStdString() : "none");
    EXPECT_EQ(WindowFrameStore::documentSize(QRectF(0, 0, 1001, 900), QSizeF(1, 1), 0.5, 0.5, 2000),
              QSizeF(501, 450)); // 500.5 rounds away from zero
}

TEST_F(WindowFrameStoreTest, CascadesAwayFromOccupiedCorners)
{
    struct Case {
        const char *name;
        QRectF frame;
        QList<QRectF> occupied;
        std::optional<QRectF> bounds;
        QRectF expected;
        int steps;
    };
    // The frame's top-left corner is at x 100 and top 500 + 300 = 800. Corners are compared rather
    // than whole rectangles, and two clash only if both x and top differ by less than 4.
    const QRectF bounds(0, 0, 2000, 1000);
    const QRectF frame(100, 500, 400, 300);
    QList<QRectF> path; // every place 40 steps would try
    // Counts to 40 inclusive: the starting place and all 40 steps are taken, so no free corner can
    // be found.
    for (int i = 0; i <= 40; ++i)
        path << QRectF(22 * i, 700 - 22 * i, 100, 100);
    // Six places down the diagonal, the last at x 1900, where the right edge just touches 2000.
    // The next would reach 2022 and has to wrap.
    QList<QRectF> sixInARow;
    for (int i = 0; i < 6; ++i)
        sixInARow << QRectF(1790 + 22 * i, 500 - 22 * i, 100, 100);
    // A step goes 22 right and 22 down. A place that leaves the bounds goes to their top instead:
    // height 300 gives y = 1000 - 300 = 700. Its x is 0 on step 1, 22 on step 2 and 0 again on
    // step 6, which fits 22 × ((step - 1) mod 5). After 40 steps the last place is returned
    // although it is taken: 40 × 22 = 880 and 700 - 880 = -180.
    const Case cases[] = {
        {"nothing open", frame, {}, bounds, frame, 0},
        {"same place", frame, {frame}, bounds, QRectF(122, 478, 400, 300), 1},
        {"corner 4 away in x", frame, {frame.translated(4, 0)}, bounds, frame, 0},
        {"corner 3.9 away in x", frame, {frame.translated(3.9, 0)}, bounds, QRectF(122, 478, 400, 300), 1},
        {"top 4 away", frame, {QRectF(100, 504, 400, 300)}, bounds, frame, 0},
        {"top 3.9 away, other size", frame, {QRectF(97, 200, 50, 603.9)}, bounds, QRectF(122, 478, 400, 300), 1},
        {"two in a row", frame, {frame, QRectF(122, 768, 10, 10)}, bounds, QRectF(144, 456, 400, 300), 2},
        {"past the right edge", QRectF(1600, 500, 400, 300), {QRectF(1600, 500, 400, 300)}, bounds,
         QRectF(0, 700, 400, 300), 1},
        {"below the bottom", QRectF(100, 10, 400, 300), {QRectF(100, 10, 400, 300)}, bounds,
         QRectF(0, 700, 400, 300), 1},
        {"no bounds, no wrap", QRectF(1600, 10, 400, 300), {QRectF(1600, 10, 400, 300)}, std::nullopt,
         QRectF(1622, -12, 400, 300), 1},
        {"wrap after one step", QRectF(1878, 500, 100, 100),
         {QRectF(1878, 500, 100, 100), QRectF(1900, 478, 100, 100)}, bounds, QRectF(22, 900, 100, 100), 2},
        {"wrap after five steps", QRectF(1790, 500, 100, 100), sixInARow, bounds, QRectF(0, 900, 100, 100), 6},
        {"gives up", QRectF(0, 700, 100, 100), path, std::nullopt, QRectF(880, -180, 100, 100), 40},
    };
    for (const Case &c : cases) {
        messages.clear();
        EXPECT_EQ(WindowFrameStore::cascaded(c.frame, c.occupied, c.bounds), c.expected) << c.name;
        // A frame that stays where it was logs nothing, so the message also confirms the number of
        // steps.
        const QStringList expected =
            c.steps ? QStringList{QStringLiteral("cascaded %1 step(s) to avoid an open window").arg(c.steps)}
                    : QStringList{};
        EXPECT_EQ(messages, expected) << c.name;
    }
}

TEST_F(WindowFrameStoreTest, ReadsStoredFramesThatMeetTheMinimum)
{
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, WindowFrameStore::minimumSize), std::nullopt);
    store("{{10, 20}, {480, 400}}");
    // A frame exactly as large as the minimum is accepted; one point too few in either direction,
    // as in the next two checks, is enough to reject it.
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, WindowFrameStore::minimumSize),
              QRectF(10, 20, 480, 400));
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, QSizeF(481, 400)), std::nullopt);
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, QSizeF(480, 401)), std::nullopt);
    store("not a rectangle");
    // Unreadable text becomes the zero rectangle, which fails a minimum of one point. With no
    // minimum, that zero rectangle is returned as a frame.
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, QSizeF(1, 1)), std::nullopt);
    EXPECT_EQ(WindowFrameStore::storedFrame(WindowFrameStore::key, noMinimum), QRectF());
}

TEST_F(WindowFrameStoreTest, SavesPlausibleFramesOnly)
{
    auto w = window(QRectF(100, 200, 600, 500));
    EXPECT_EQ(w->geometry(), QRect(100, 200, 600, 500)); // top at 900 - 700
    store("{{1, 2}, {700, 700}}");
    // The window is 600 wide, one less than asked for, so the save is refused and the earlier text
    // stays in place.
    WindowFrameStore::save(w.get(), WindowFrameStore::key, QSizeF(601, 400));
    EXPECT_EQ(preferences.stringValue(WindowFrameStore::key), "{{1, 2}, {700, 700}}");
    EXPECT_EQ(messages, QStringList{"skipped saving implausible frame {{100, 200}, {600, 500}}"});

    // Equal to the minimum is enough, and each key is stored on its own.
    WindowFrameStore::save(w.get(), WindowFrameStore::welcomeKey, QSizeF(600, 500));
    EXPECT_EQ(preferences.stringValue(WindowFrameStore::welcomeKey), "{{100, 200}, {600, 500}}");
    EXPECT_EQ(messages.last(), "saved frame {{100, 200}, {600, 500}} for HalvoWelcomeWindowFrame");
}

TEST_F(WindowFrameStoreTest, SuppressionDropsSavesUntilItRunsOut)
{
    auto w = window();
    WindowFrameStore::suppressSaves(0.5);
    EXPECT_EQ(messages, QStringList{"frame saves suppressed for 0.5s (mode transition)"});
    // 0.5 seconds are 500 milliseconds: at 499 saves are still held back, and at exactly 500 they
    // are allowed again.
    clock.advance(499);
    EXPECT_TRUE(WindowFrameStore::isSuppressed());
    WindowFrameStore::save(w.get(), WindowFrameStore::key, noMinimum);
    EXPECT_FALSE(preferences.contains(WindowFrameStore::key));
    // The dropped save leaves no message; the only one is from the start of the suppression.
    EXPECT_EQ(messages.size(), 1);
    clock.advance(1);
    EXPECT_FALSE(WindowFrameStore::isSuppressed());
    WindowFrameStore::save(w.get(), WindowFrameStore::key, noMinimum);
    EXPECT_TRUE(preferences.contains(WindowFrameStore::key));

    // A later call replaces the end, also with an earlier one.
    WindowFrameStore::suppressSaves(60);
    WindowFrameStore::suppressSaves(2);
    EXPECT_EQ(messages.last(), "frame saves suppressed for 2.0s (mode transition)");
    clock.advance(2000);
    EXPECT_FALSE(WindowFrameStore::isSuppressed());

    WindowFrameStore::suppressSaves(60);
    // Zero seconds ends a running suppression at once, without the clock moving.
    WindowFrameStore::suppressSaves(0);
    preferences.remove(WindowFrameStore::key);
    WindowFrameStore::save(w.get(), WindowFrameStore::key, noMinimum);
    EXPECT_TRUE(preferences.contains(WindowFrameStore::key));
    EXPECT_FALSE(WindowFrameStore::isSuppressed());

    WindowFrameStore::suppressSaves(60);
    WindowFrameStore::endSuppressionForTesting();
    EXPECT_FALSE(WindowFrameStore::isSuppressed());
}

TEST_F(WindowFrameStoreTest, RestoresTheStoredFrame)
{
    auto w = window(QRectF(0, 0, 500, 500));
    WindowFrameStore::restore(w.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // Without a stored frame the window keeps its place, and nothing is logged.
    EXPECT_EQ(WindowFrameStore::frameOf(w.get()), QRectF(0, 0, 500, 500)); // nothing stored
    EXPECT_TRUE(messages.isEmpty());

    store("{{1500, 100}, {800, 600}}"); // on the second screen
    WindowFrameStore::restore(w.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // Even on the second screen the flip uses the primary height: 900 - (100 + 600) = 200.
    EXPECT_EQ(w->geometry(), QRect(1500, 200, 800, 600));
    EXPECT_EQ(messages, QStringList{"restored frame {{1500, 100}, {800, 600}}"});

    store("{{1500, 100}, {400, 600}}"); // below the minimum
    WindowFrameStore::restore(w.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // A stored frame that is too small is ignored, so the geometry from the previous restore
    // remains.
    EXPECT_EQ(w->geometry(), QRect(1500, 200, 800, 600));
}

TEST_F(WindowFrameStoreTest, RecentresAFrameLeftOnAGoneScreen)
{
    auto w = window();
    store("{{5000, -3000}, {2000, 600}}");
    WindowFrameStore::restore(w.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // Centred on the main screen's visible frame, size kept even where it is wider.
    EXPECT_EQ(WindowFrameStore::frameOf(w.get()), QRectF(-280, 137, 2000, 600));
    EXPECT_EQ(messages, (QStringList{"stored frame was off-screen; recentred",
                                     "restored frame {{-280, 137.5}, {2000, 600}}"}));

    WindowFrameScreens noMain = twoScreens();
    // With no main screen there is nowhere to centre, so the off-screen frame is applied as
    // stored.
    noMain.mainIndex = -1;
    WindowFrameStore::setScreensForTesting(noMain);
    messages.clear();
    WindowFrameStore::restore(w.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    EXPECT_EQ(messages, QStringList{"restored frame {{5000, -3000}, {2000, 600}}"});
}

TEST_F(WindowFrameStoreTest, RequestedSizeIsUsedOnceClampedAndCentred)
{
    store("{{100, 100}, {800, 600}}");
    // A requested size goes before the stored frame. The width of 3000 is cut to the visible 1440,
    // and the height of 700 is centred at (875 - 700) / 2 = 87.5. The log still gives the size
    // that was asked for.
    WindowFrameStore::setSizeForNextWindow(QSizeF(3000, 700));
    auto first = window(QRectF(10, 10, 500, 500));
    EXPECT_TRUE(WindowFrameStore::adopt(first.get(), WindowFrameStore::key, WindowFrameStore::minimumSize));
    EXPECT_EQ(WindowFrameStore::frameOf(first.get()), QRectF(0, 87, 1440, 700)); // 87.5 put on whole points
    EXPECT_EQ(messages.first(), "opened at requested size {3000, 700}");
    EXPECT_EQ(WindowFrameStore::sizeForNextWindow(), std::nullopt);

    auto second = window(QRectF(10, 10, 500, 500));
    WindowFrameStore::adopt(second.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // The request was used up by the first window, so the second falls back to the stored frame.
    EXPECT_EQ(WindowFrameStore::frameOf(second.get()), QRectF(100, 100, 800, 600));

    // A window on the second screen is centred there.
    WindowFrameStore::setSizeForNextWindow(QSizeF(400, 300));
    auto third = window(QRectF(1500, 10, 500, 500));
    WindowFrameStore::restore(third.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // Centred on the screen that holds the window: 1440 + (1280 - 400) / 2 = 1880 and (800 - 300)
    // / 2 = 250. A width of 400 is below the minimum for stored frames but is accepted when
    // requested, and restore uses the request just as adopt does.
    EXPECT_EQ(WindowFrameStore::frameOf(third.get()), QRectF(1880, 250, 400, 300));
}

TEST_F(WindowFrameStoreTest, AdoptsAWindowOnceAndSavesOnItsEvents)
{
    VirtualClock eventClock;
    ManualScheduler scheduler(eventClock);
    auto w = window();
    // Set up before the window is adopted, so the adoption listens to events whose delays the test
    // controls through the manual scheduler.
    WindowEvents *events = WindowEvents::of(w.get(), &scheduler);

    EXPECT_TRUE(WindowFrameStore::adopt(w.get(), "Frame", QSizeF(100, 100)));
    // A second adoption returns false and logs nothing; otherwise each event would be handled
    // twice.
    EXPECT_FALSE(WindowFrameStore::adopt(w.get(), "Frame", QSizeF(100, 100)));
    EXPECT_EQ(messages, QStringList{"adopted a window for frame persistence under Frame"});
    w->show();
    QApplication::processEvents();
    EXPECT_TRUE(saves().isEmpty()) << "placing the window saved it";
    // Decorations that arrive with the window grow inwards, not the frame.
    EXPECT_EQ(WindowFrameStore::frameOf(w.get()), QRectF(100, 200, 600, 500));

    // Lets the quiet time run out, in case showing the window was taken for a resize that would
    // save at its end.
    scheduler.advance(WindowEvents::liveResizeQuietMs);
    EXPECT_TRUE(saves().isEmpty()) << "showing the window saved it";

    w->move(150, 250);
    QApplication::processEvents();
    // The new top is 250, so the stored y is 900 - (250 + 500) = 150. A move is saved without
    // waiting for the quiet time.
    EXPECT_EQ(saves(), QStringList{"saved frame {{150, 150}, {600, 500}} for Frame"});

    w->resize(w->width() + 100, w->height());
    QApplication::processEvents();
    EXPECT_EQ(saves().size(), 1) << "saved before the resize ended";
    // A resize counts as ended once no further change comes for this long, so dragging an edge
    // gives one save instead of many.
    scheduler.advance(WindowEvents::liveResizeQuietMs);
    EXPECT_EQ(saves().size(), 2);
    EXPECT_EQ(saves().last(), "saved frame {{150, 150}, {700, 500}} for Frame");

    // Closing saves even where nothing moved.
    preferences.remove("Frame");
    w->close();
    EXPECT_EQ(preferences.stringValue("Frame"), "{{150, 150}, {700, 500}}");
    EXPECT_FALSE(WindowFrameStore::isAdopted(w.get()));
    messages.clear();
    w->move(10, 10);
    // Reports a move by hand, so silence here means that the store has stopped listening. The
    // window can then be adopted afresh.
    events->noteMove();
    EXPECT_TRUE(messages.isEmpty()) << "a closed window still saves";
    EXPECT_TRUE(WindowFrameStore::adopt(w.get(), "Frame", QSizeF(100, 100)));
}

TEST_F(WindowFrameStoreTest, ForgetsAWindowThatIsDestroyed)
{
    auto w = window();
    // Kept only as a value to look up. After the reset it points to a destroyed widget and must
    // not be dereferenced.
    const QWidget *identity = w.get();
    WindowFrameStore::adopt(w.get(), "Frame", noMinimum);
    w.reset();
    EXPECT_FALSE(WindowFrameStore::isAdopted(identity));

    auto other = window();
    WindowFrameStore::adopt(other.get(), "Frame", noMinimum);
    WindowFrameStore::forgetAdoptionsForTesting();
    EXPECT_FALSE(WindowFrameStore::isAdopted(other.get()));
    messages.clear();
    other->move(10, 10);
    // Forgetting an adoption must also cut its link to the window's events, not just clear the
    // record.
    WindowEvents::of(other.get())->noteMove();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(WindowFrameStoreTest, CascadesOnlyAwayFromVisibleAdoptedWindows)
{
    store("{{200, 200}, {600, 500}}");
    auto first = window();
    WindowFrameStore::adopt(first.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);

    auto hidden = window(); // the first is not shown yet
    WindowFrameStore::adopt(hidden.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // The first window is adopted and sits at this very place, but it is not visible, so it does
    // not push the next one away.
    EXPECT_EQ(WindowFrameStore::frameOf(hidden.get()), QRectF(200, 200, 600, 500));

    QWidget stranger; // shown where the stored frame is, but never adopted
    WindowFrameStore::setFrame(&stranger, QRectF(200, 200, 600, 500));
    stranger.show();
    auto besideStranger = window();
    WindowFrameStore::adopt(besideStranger.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    EXPECT_EQ(WindowFrameStore::frameOf(besideStranger.get()), QRectF(200, 200, 600, 500));
    EXPECT_TRUE(messages.filter("cascaded").isEmpty());

    // Now the first window is both adopted and visible, which is what makes its corner count as
    // taken.
    first->show();
    QApplication::processEvents();
    auto second = window();
    WindowFrameStore::adopt(second.get(), WindowFrameStore::key, WindowFrameStore::minimumSize);
    // One step from the stored place: 200 + 22 = 222 and 200 - 22 = 178. The cascade comes before
    // the restore message, which therefore names the shifted frame.
    EXPECT_EQ(WindowFrameStore::frameOf(second.get()), QRectF(222, 178, 600, 500));
    EXPECT_TRUE(messages.contains("cascaded 1 step(s) to avoid an open window"));
    EXPECT_TRUE(messages.contains("restored frame {{222, 178}, {600, 500}}"));
}

TEST_F(WindowFrameStoreTest, MovesNothingWherePositionsAreUnknown)
{
    WindowFrameScreens sizesOnly = twoScreens();
    // Stands for a platform that reports window sizes but not positions. The stored origin at
    // 5000, 5000 must then neither move the window nor count as off-screen.
    sizesOnly.positionsAvailable = false;
    WindowFrameStore::setScreensForTesting(sizesOnly);
    store("{{5000, 5000}, {800, 600}}");
    auto first = std::make_unique<QWidget>();
    first->setGeometry(10, 100, 500, 500);
    WindowFrameStore::adopt(first.get(), "Frame", noMinimum);
    WindowFrameStore::restore(first.get(), WindowFrameStore::key, noMinimum);
    // Only the size is taken from the stored frame; the position set by hand stays.
    EXPECT_EQ(first->geometry(), QRect(10, 100, 800, 600));
    EXPECT_TRUE(messages.filter("recentred").isEmpty());

    WindowFrameStore::save(first.get(), WindowFrameStore::key, noMinimum);
    // The window's own position means nothing here, so the stored origin is kept and not
    // overwritten with a wrong one.
    EXPECT_EQ(preferences.stringValue(WindowFrameStore::key), "{{5000, 5000}, {800, 600}}");
    WindowFrameStore::setSizeForNextWindow(QSizeF(3000, 300));
    auto second = std::make_unique<QWidget>();
    second->setGeometry(10, 100, 500, 500);
    WindowFrameStore::adopt(second.get(), "Frame", noMinimum);
    // A requested size is still cut to the main screen's width of 1440, but the centring is left
    // out.
    EXPECT_EQ(second->geometry(), QRect(10, 100, 1440, 300));
}

TEST(WindowFrameScreensTest, TurnsQtScreensUpsideDown)
{
    const WindowFrameScreens layout = WindowFrameScreens::current();
    const QList<QScreen *> screens = QGuiApplication::screens();
    ASSERT_EQ(layout.screens.size(), screens.size());
    ASSERT_FALSE(screens.isEmpty());
    const QRect primary = QGuiApplication::primaryScreen()->geometry();
    // QRect::bottom is the last row inside the rectangle, so one is added to get the real edge.
    EXPECT_EQ(layout.primaryHeight, primary.bottom() + 1);
    EXPECT_EQ(layout.mainVisibleFrame().has_value(), true);
    const QRect available = screens.first()->availableGeometry();
    // The lower edge of the available area, measured up from the bottom of the primary screen,
    // becomes y; x and the size are unchanged.
    EXPECT_EQ(layout.screens.first().visibleFrame,
              QRectF(available.x(), primary.bottom() + 1 - (available.bottom() + 1), available.width(),
                     available.height()));
    EXPECT_TRUE(layout.positionsAvailable); // offscreen, like X11, places windows

    // A window at the top of the primary screen has its frame's top at the primary height.
    QWidget window;
    window.setGeometry(primary.x() + 10, primary.y(), 200, 100);
    // The window is 100 high and starts at the very top, so its lower edge lies 100 below the
    // primary height.
    EXPECT_EQ(WindowFrameStore::frameOf(&window), QRectF(primary.x() + 10, layout.primaryHeight - 100, 200, 100));
}
