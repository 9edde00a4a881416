/*
 * Checks a progress ring by the pixels it paints, and a panel of goal and sprint controls by
 * simulated keys and clicks. The panel reports through callbacks that a fixture logs; the test
 * then plays the host and hands the new state back through update(). Time moves when a test
 * advances the manual scheduler, so the countdown can be checked to the second. The fixture also
 * pins the default locale, which the commas in "1,500" and "1,600" rely on.
 */
#include "TovelEditorKit/WritingGoalControls.h"
#include "TovelEditorKit/WritingGoalRing.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// near() can tell these three apart: track and fill differ by 200 in red, fill and reached by 255
// in blue.
const QColor track(200, 200, 200);
const QColor fill(0, 0, 255);
const QColor reached(0, 160, 0);

QImage painted(WritingGoalRing &ring)
{
    QImage image(ring.size(), QImage::Format_ARGB32);
    // A new QImage holds uninitialised pixels, so it is cleared before the ring is rendered into
    // it.
    image.fill(Qt::transparent);
    ring.render(&image);
    return image;
}

bool near(QRgb pixel, const QColor &colour)
{
    const QColor c = QColor::fromRgba(pixel);
    // Each channel may be off by up to 39 to allow for blended edges, but the pixel itself must be
    // nearly opaque.
    return qAlpha(pixel) > 200 && std::abs(c.red() - colour.red()) < 40 && std::abs(c.green() - colour.green()) < 40 &&
           std::abs(c.blue() - colour.blue()) < 40;
}

TEST(WritingGoalRing, StrokeShareAndColourFollowTheProgress)
{
    // Both values fit a seventh of the size with a floor of 1.5: 28 / 7 gives 4, while 7 / 7 would
    // give 1.
    EXPECT_DOUBLE_EQ(WritingGoalRing::lineWidth(7), 1.5);
    EXPECT_DOUBLE_EQ(WritingGoalRing::lineWidth(28), 4);

    struct Case {
        int current, target;
        double fraction;
        QColor arc;
    };
    // A target of 0 gives an empty arc instead of a division by zero, 150 of 100 is capped at a
    // full circle, and the colour changes exactly at the target: 99 is still fill, 100 is reached.
    const Case cases[] = {
        {150, 0, 0, fill},
        {150, 100, 1, reached},
        {100, 100, 1, reached},
        {99, 100, 0.99, fill},
    };
    for (const Case &c : cases) {
        WritingGoalRing ring(WritingGoalProgress(c.current, c.target), 28, track, fill, reached);
        EXPECT_DOUBLE_EQ(WritingGoalRing::fraction(ring.progress()), c.fraction) << c.current << "/" << c.target;
        EXPECT_EQ(ring.arcColor().resolved(), c.arc) << c.current << "/" << c.target;
    }
}

TEST(WritingGoalRing, ProgressStartsAtTheTopAndRunsClockwise)
{
    // A ring 56 points wide: the stroke runs 4 points inside the edge.
    WritingGoalRing ring(WritingGoalProgress(50, 100), 56, track, fill, reached);
    const QImage half = painted(ring);
    // The samples lie 28 - 4 = 24 from the centre, in the middle of the stroke. Half a turn
    // clockwise from the top covers the right side; an anticlockwise arc would swap the two
    // colours.
    const int mid = 28;
    EXPECT_TRUE(near(half.pixel(mid + 24, mid), fill)) << "right side filled";
    EXPECT_TRUE(near(half.pixel(mid - 24, mid), track)) << "left side still track";

    ring.setProgress(WritingGoalProgress(0, 0));
    const QImage none = painted(ring);
    EXPECT_TRUE(near(none.pixel(mid + 24, mid), track)) << "no target: only the track";
    EXPECT_EQ(ring.accessibleName(), QStringLiteral("Writing goal"));
}

// The callbacks capture this, so a fixture must stay where it was built. The controls are declared
// last and so are destroyed before the scheduler they were given.
struct ControlsFixture {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    QList<std::optional<int>> goals;
    QList<std::pair<int, int>> sprints;
    int ends = 0;
    QLocale previous;
    std::unique_ptr<WritingGoalControls> controls;

    explicit ControlsFixture(std::optional<int> goal = std::nullopt, int current = 0,
                             std::optional<WritingSprint> sprint = std::nullopt)
    {
        // A default-built QLocale copies the current default, so previous already holds the old
        // one when this line replaces it.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        controls = std::make_unique<WritingGoalControls>(
            goal, current, sprint, [this](std::optional<int> g) { goals.append(g); },
            [this](int minutes, int words) { sprints.append({minutes, words}); }, [this] { ++ends; }, scheduler);
        controls->show();
    }
    ~ControlsFixture() { QLocale::setDefault(previous); }

    void type(QLineEdit *field, const QString &text)
    {
        // Selecting first makes the keys replace the old text. An empty string sends no keys and
        // would leave the field as it was.
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    // Asks about visibility relative to the panel, so the answer does not depend on the panel's
    // own window being on screen.
    bool shows(QWidget *w) const { return w->isVisibleTo(controls.get()); }
};

TEST(WritingGoalControls, TheGoalFieldCommitsOnlyANumberAndShowsItNormalised)
{
    ControlsFixture f;
    EXPECT_FALSE(f.shows(f.controls->clearButton()));
    EXPECT_FALSE(f.shows(f.controls->progressLabel()));

    f.type(f.controls->goalField(), QStringLiteral("lots"));
    EXPECT_FALSE(f.controls->setButton()->isEnabled());
    QTest::keyClick(f.controls->goalField(), Qt::Key_Return);
    EXPECT_TRUE(f.goals.isEmpty());

    f.type(f.controls->goalField(), QStringLiteral("1,500"));
    EXPECT_TRUE(f.controls->setButton()->isEnabled());
    QTest::keyClick(f.controls->goalField(), Qt::Key_Return);
    ASSERT_EQ(f.goals.size(), 1);
    EXPECT_EQ(f.goals.at(0), 1500);
    EXPECT_EQ(f.controls->goalField()->text(), QStringLiteral("1500"));

    // The host answers with the goal: Clear and the progress line appear, the field is kept.
    f.controls->update(1500, 1600, std::nullopt);
    EXPECT_TRUE(f.shows(f.controls->clearButton()));
    EXPECT_EQ(f.controls->progressLabel()->text(), QStringLiteral("Goal reached: 1,600 of 1,500 words"));
    QTest::mouseClick(f.controls->clearButton(), Qt::LeftButton);
    // Clearing reports an absent goal, not 0, and empties the field without waiting for another
    // update().
    EXPECT_EQ(f.goals.last(), std::nullopt);
    EXPECT_EQ(f.controls->goalField()->text(), QString());
}

TEST(WritingGoalControls, StartsASprintFromTheTypedMinutesAndWords)
{
    ControlsFixture f;
    EXPECT_EQ(f.controls->minutesField()->text(), QStringLiteral("25"));
    EXPECT_EQ(f.controls->sprintWordsField()->text(), QStringLiteral("500"));

    struct Case {
        QString minutes;
        std::optional<int> value;
    };
    // A leading number is enough, so "10 min" reads as 10. Text without ASCII digits gives no
    // value, and so does a number too large for an int. "0" does parse, but a sprint needs at
    // least 1 minute, so Start stays disabled.
    const Case cases[] = {
        {QStringLiteral("0"), 0}, {QString(), std::nullopt}, {QStringLiteral("10 min"), 10},
        {QStringLiteral("٣"), std::nullopt}, {QStringLiteral("½"), std::nullopt},
        {QStringLiteral("99999999999"), std::nullopt},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(WritingGoalControls::minutes(c.minutes), c.value) << c.minutes.toStdString();
        f.controls->minutesField()->setText(c.minutes);
        EXPECT_EQ(f.controls->startButton()->isEnabled(), c.value.value_or(0) >= 1) << c.minutes.toStdString();
    }

    f.type(f.controls->minutesField(), QStringLiteral("10 min"));
    QTest::mouseClick(f.controls->startButton(), Qt::LeftButton);
    // An empty word field does not block the start; it is reported as 0 words.
    f.controls->sprintWordsField()->clear();
    QTest::mouseClick(f.controls->startButton(), Qt::LeftButton);
    EXPECT_EQ(f.sprints, (QList<std::pair<int, int>>{{10, 500}, {10, 0}}));
}

TEST(WritingGoalControls, ARunningSprintTicksEachSecondAndEndsWithDoneAtItsEnd)
{
    ControlsFixture f;
    // One minute, 100 words, begun at a count of 40: with 70 words now, 70 - 40 = 30 are credited
    // to the sprint.
    const WritingSprint sprint(f.clock.now(), 1, 100, 40);
    f.controls->update(std::nullopt, 70, sprint);
    EXPECT_FALSE(f.shows(f.controls->startButton()));
    EXPECT_EQ(f.controls->sprintLabel()->text(), QStringLiteral("1:00 · 30 of 100 words"));
    EXPECT_EQ(f.controls->endButton()->text(), QStringLiteral("End Sprint"));
    f.scheduler.advance(1000);
    EXPECT_EQ(f.controls->sprintLabel()->text(), QStringLiteral("0:59 · 30 of 100 words"));
    // 1000 + 59000 ms make up the full minute. Running out changes the labels but does not call
    // the end callback, so the click below brings the count to 1, not 2.
    f.scheduler.advance(59000);
    EXPECT_EQ(f.controls->sprintLabel()->text(), QStringLiteral("Sprint over: 30 of 100 words"));
    EXPECT_EQ(f.controls->endButton()->text(), QStringLiteral("Done"));
    QTest::mouseClick(f.controls->endButton(), Qt::LeftButton);
    EXPECT_EQ(f.ends, 1);

    f.controls->update(std::nullopt, 70, std::nullopt);
    EXPECT_TRUE(f.shows(f.controls->startButton()));
    EXPECT_EQ(f.scheduler.pendingCount(), 0) << "no clock runs without a sprint";
}

} // namespace
