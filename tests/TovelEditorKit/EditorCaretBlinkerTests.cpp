/*
 * Checks when the caret is drawn, how strongly, and when a timer runs for it. Asking for a smooth
 * appearance starts the blinker, as a drawing caret would; each tick then either repaints the
 * caret's strip or, once focus or the empty selection is gone, stops the timer. A virtual clock
 * and a manual scheduler drive the ticks, so no test waits for real time to see the fade move.
 */
#include "TovelEditorKit/EditorCaretBlinker.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Blink = EditorCaretStyle::Blink;

struct BlinkerTest : ::testing::Test {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    TextView view;
    // Optional so that each test can build it in SetUp and drop it in TearDown while the scheduler
    // it points to is still alive.
    std::optional<EditorCaretBlinker> blinker;
    const Color red{QColor(200, 0, 0)};

    void SetUp() override
    {
        // Fixed for each test, so that the machine's own motion setting cannot change the outcome.
        // It is shared by the whole class, so TearDown has to clear it again.
        EditorCaretBlinker::reduceMotionOverride = false;
        view.layoutManager()->setDefaultFont(Font::systemFont(16));
        view.resize(300, 200);
        view.setString("one\ntwo\n");
        blinker.emplace(&scheduler);
    }
    void TearDown() override
    {
        blinker.reset();
        EditorCaretBlinker::reduceMotionOverride.reset();
    }
    void focus()
    {
        view.show();
        view.activateWindow();
        view.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        // With the view's own blinking off, it does not add repaints of the caret to those the
        // blinker asks for.
        view.setCaretBlinks(false);
    }
    // Times count from the blinker's start, so `ms` is the place within the fade whatever the
    // clock says.
    EditorCaretBlinker::Appearance at(Blink blink, bool turnedOn, qint64 ms)
    {
        return blinker->appearance(blink, turnedOn, red, view, blinker->start().addMSecs(ms));
    }
};

TEST_F(BlinkerTest, SmoothFadesOverASecondAndAHalfPeriodWhileOtherModesKeepTheirRule)
{
    const struct {
        qint64 ms;
        double alpha;
    } smooth[] = {{0, 1.0}, {300, 0.56}, {600, 0.12}, {900, 0.56}, {1200, 1.0}, {1800, 0.12}};
    // One swing takes 1200 ms: from 1.0 down to 0.12 at 600 and back, with 0.56 halfway on both
    // sides. 1800 is 600 into the second swing. The phase passed is false, yet the caret shows,
    // because smooth does not follow it.
    for (const auto &c : smooth) {
        SCOPED_TRACE(c.ms);
        const auto look = at(Blink::smooth, false, c.ms);
        EXPECT_TRUE(look.shows);
        EXPECT_NEAR(look.colour.resolved().alphaF(), c.alpha, 0.005);
        EXPECT_EQ(look.colour.resolved().rgb(), red.resolved().rgb());
    }
    EXPECT_TRUE(blinker->isRunning());

    // Standard follows the view's phase, off always shows; neither keeps a timer.
    for (const bool phase : {true, false}) {
        EXPECT_EQ(at(Blink::standard, phase, 600).shows, phase);
        // The smooth calls above left the timer running; being asked for another mode is what
        // stops it.
        EXPECT_FALSE(blinker->isRunning());
        EXPECT_TRUE(at(Blink::off, phase, 600).shows);
        EXPECT_EQ(at(Blink::off, phase, 600).colour, red);
    }
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(BlinkerTest, WithReducedMotionSmoothBlinksLikeStandardWithoutATimer)
{
    EditorCaretBlinker::reduceMotionOverride = true;
    for (const bool phase : {true, false}) {
        const auto look = at(Blink::smooth, phase, 600);
        EXPECT_EQ(look.shows, phase);
        EXPECT_EQ(look.colour, red);
    }
    EXPECT_FALSE(blinker->isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

// Records the rectangles the viewport is asked to paint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        // False lets the event go on to the viewport, which still paints as usual.
        return false;
    }
};

TEST_F(BlinkerTest, TicksRepaintTheCaretStripUntilFocusOrAnEmptySelectionIsLost)
{
    focus();
    view.setSelectedRange({5, 0});
    // Paints left over from showing the window and moving the caret are used up here, before the
    // recorder listens.
    QApplication::processEvents();
    at(Blink::smooth, true, 0);
    ASSERT_TRUE(blinker->isRunning());

    PaintRecorder recorder;
    view.viewport()->installEventFilter(&recorder);
    // Near fully on the fade moves too little in one step to be drawn; three steps show.
    for (int step = 0; step < 3; ++step)
        scheduler.advance(33);
    // A tick only requests an update; the paint event arrives when events are processed.
    QApplication::processEvents();
    EXPECT_TRUE(blinker->isRunning());
    const QRectF strip = EditorCaretBlinker::strip(view);
    // The strip is in document coordinates and must be moved into the viewport's. Rounding
    // outwards to whole pixels keeps fractional edges from making a correct repaint look too
    // large.
    const QRect stripOnScreen = QRectF(view.viewportPoint(strip.topLeft()), strip.size()).toAlignedRect();
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(QRegion(stripOnScreen).contains(recorder.painted.boundingRect()));
    view.viewport()->removeEventFilter(&recorder);

    // A selected range stops it; the next smooth drawing starts it again.
    view.setSelectedRange({4, 3});
    // The selection change alone stops nothing; the blinker notices it on its next tick.
    scheduler.advance(33);
    EXPECT_FALSE(blinker->isRunning());
    view.setSelectedRange({5, 0});
    at(Blink::smooth, true, 40);
    EXPECT_TRUE(blinker->isRunning());

    // So does losing the focus.
    view.clearFocus();
    scheduler.advance(33);
    EXPECT_FALSE(blinker->isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(BlinkerTest, TheStripIsTheCaretLineWidenedOrTheVisibleRectangleWhenEmpty)
{
    LayoutManager *manager = view.layoutManager();
    const QPointF origin = view.textContainerOrigin();
    view.setSelectedRange({5, 0});
    const QRectF second = manager->lineFragmentRectForGlyph(manager->glyphIndexForCharacter(5)).translated(origin);
    // Four to each side and nothing above or below, since a caret at the edge of the line is drawn
    // partly outside it.
    EXPECT_EQ(EditorCaretBlinker::strip(view), second.adjusted(-4, 0, 4, 0));
    // After the final line break: the empty last line.
    view.setSelectedRange({8, 0});
    // Position 8 is the text's length, so no glyph exists there to ask about and the extra
    // fragment stands in.
    const QRectF extra = manager->extraLineFragmentRect().translated(origin);
    EXPECT_GT(extra.top(), second.top());
    EXPECT_EQ(EditorCaretBlinker::strip(view), extra.adjusted(-4, 0, 4, 0));

    view.setString(QString());
    // Without any text there is no caret line to go by, so everything visible is repainted.
    EXPECT_EQ(EditorCaretBlinker::strip(view), view.visibleDocumentRect());
}

} // namespace
