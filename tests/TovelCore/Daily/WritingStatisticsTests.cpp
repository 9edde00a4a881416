/*
 * Checks the figures a writer sees: word counts, reading times, selection counts, goals and timed
 * sprints. Most tests first check the numbers and then the label text built from them. Ranges are
 * an offset and a length in UTF-16 units, and a range that does not fit the text gives zero or no
 * result, not a shortened count. Labels with grouped digits depend on the locale, so those tests
 * set US English before they build one.
 */
#include "DailyTestSupport.h"

#include "TovelCore/Daily/ReadingTime.h"
#include "TovelCore/Daily/SelectionCount.h"
#include "TovelCore/Daily/WordCount.h"
#include "TovelCore/Daily/WritingGoal.h"

#include <gtest/gtest.h>

TEST(WordCount, CountsWordsNotMarks)
{
    // A number at the start of a line counts as a list marker, not a word, when it has at most
    // nine digits and one dot or bracket followed by a space. So "123456789. x" is one word and
    // "1234567890. x" is two. After "- " the number counts again, which makes "- 1. word" two
    // words.
    const struct {
        const char16_t *text;
        int words;
    } cases[] = {
        {u"", 0},
        {u"  \n\t# --- > * `` \r\n", 0},
        {u"1. word", 1},
        {u"- 1. word", 2},
        {u"  42) item", 1},
        {u"123456789. x", 1},
        {u"1234567890. x", 2},
        {u"see 1. here", 3},
        {u"3.14 is pi", 3},
        {u"1.. x", 2},
        {u"hello😀 😀 → × ÷", 1},
        {u"a\u00A0b\u3000c\u2009d", 4},
        {u"line\u2028next\u0085last", 3},
        {u"中文没有空格。", 1},
        {u"naïve café ½ ²", 4},
        {u"\uFEFF\uFE0F", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WordCount::count(QString::fromUtf16(c.text)), c.words) << QString::fromUtf16(c.text).toStdString();

    const QString text = QStringLiteral("one two three");
    EXPECT_EQ(WordCount::count(text, TextRange{4, 9}), 2);
    // The text has 13 units, so 4 + 9 just reaches the end, while 4 + 10 passes it and counts
    // nothing.
    EXPECT_EQ(WordCount::count(text, TextRange{4, 10}), 0);
    EXPECT_EQ(WordCount::count(text, TextRange{-1, 3}), 0);
    EXPECT_EQ(WordCount::count(text, TextRange{0, 0}), 0);
}

TEST(WordCount, LabelsGroupDigits)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(WordCount::label(1), QStringLiteral("1 word"));
    EXPECT_EQ(WordCount::label(0), QStringLiteral("0 words"));
    EXPECT_EQ(WordCount::label(1234), QStringLiteral("1,234 words"));
}

TEST(ReadingTime, Labels)
{
    // Half a minute is the border: 118 / 238 is about 0.496, 119 / 238 is exactly 0.5. Above it
    // minutes round up, so 239 words at the fallback speed of 238 take two. 5000 words at 5000
    // would be one minute; the expected five shows that high speeds are capped.
    const struct {
        int words;
        int speed;
        const char *label;
    } cases[] = {
        {0, 238, ""},
        {118, 238, "under a minute"},
        {119, 238, "1 min read"},
        {239, 0, "2 min read"},
        {5000, 5000, "5 min read"},
        {60 * 238, 238, "1 hr read"},
        {119 * 238, 238, "1 hr 59 min read"},
        {125 * 238, 238, "2 hrs 5 min read"},
        {180 * 60, 60, "3 hrs read"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadingTime::label(c.words, c.speed), QString::fromLatin1(c.label)) << c.words << " at " << c.speed;
    // A negative speed falls back to the default 238, but a small positive one is raised to the
    // minimum of 60.
    EXPECT_EQ(ReadingTime::clamped(-3), 238);
    EXPECT_EQ(ReadingTime::clamped(10), 60);
    EXPECT_EQ(ReadingTime::wholeMinutes(1, 238), 1);
    EXPECT_EQ(ReadingTime::wholeMinutes(0, 238), 0);
    EXPECT_DOUBLE_EQ(ReadingTime::minutes(476, 238), 2.0);
}

TEST(SelectionCount, CountsWordsAndCharacters)
{
    const QString text = QStringLiteral("Hi 👍🏽 there   ");
    EXPECT_FALSE(SelectionCount::of(text, {0, 0}));
    EXPECT_FALSE(SelectionCount::of(text, {3, text.size()}));
    EXPECT_FALSE(SelectionCount::of(text, {-1, 2}));
    // The text is 16 units long but 13 characters: the thumb and its skin tone take four units and
    // count once. Trailing spaces count as characters.
    EXPECT_EQ(SelectionCount::of(text, {0, text.size()}), (SelectionCount{2, 13}));
    EXPECT_EQ(SelectionCount::of(text, {text.size() - 3, 3}), (SelectionCount{0, 3}));

    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ((SelectionCount{1, 1}).label(), QStringLiteral("1 word selected"));
    EXPECT_EQ((SelectionCount{1, 1}).charactersLabel(), QStringLiteral("1 character"));
    EXPECT_EQ((SelectionCount{2500, 0}).label(), QStringLiteral("2,500 words selected"));
    EXPECT_EQ((SelectionCount{0, 2500}).charactersLabel(), QStringLiteral("2,500 characters"));
}

TEST(WritingGoals, ParsesTypedGoals)
{
    // Digits are joined across other characters, so "2.5" gives 25 and the minus of "-300" is
    // lost. Large goals stop at 1000000, but a number too long for an integer gives no goal at
    // all.
    const struct {
        const char16_t *text;
        std::optional<int> goal;
    } cases[] = {
        {u"1,500 words", 1500}, {u"2.5", 25},           {u"-300", 300},      {u"0", std::nullopt},
        {u"none", std::nullopt}, {u"2000000", 1000000}, {u"٣٠٠", std::nullopt}, {u"99999999999999999999", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WritingGoals::parse(QString::fromUtf16(c.text)), c.goal) << QString::fromUtf16(c.text).toStdString();

    EXPECT_EQ(WritingGoals::target({{QStringLiteral("Word-Goal"), QStringLiteral("800")}}), 800);
    EXPECT_FALSE(WritingGoals::target({{QStringLiteral("goal"), QStringLiteral("800")}}));
}

TEST(WritingGoals, Progress)
{
    LocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
    const WritingGoalProgress reached = WritingGoals::progress(1500, 1500);
    EXPECT_TRUE(reached.isReached());
    EXPECT_EQ(reached.label(), QStringLiteral("Goal reached: 1,500 of 1,500 words"));
    // A negative count and a zero target both become 0, and the fraction must be 0 without
    // dividing by the target.
    const WritingGoalProgress noTarget = WritingGoals::progress(-4, 0);
    EXPECT_EQ(noTarget, WritingGoalProgress(0, 0));
    EXPECT_FALSE(noTarget.isReached());
    EXPECT_EQ(noTarget.fraction(), 0);
    EXPECT_EQ(noTarget.label(), QStringLiteral("0 of 0 words"));
    const WritingGoalProgress over = WritingGoals::progress(300, 200);
    EXPECT_EQ(over.fraction(), 1);
    EXPECT_EQ(over.remaining(), 0);
    EXPECT_EQ(WritingGoals::progress(50, 200).remaining(), 150);
}

TEST(WritingSprint, ClockAndLabels)
{
    const QDateTime start = utc(2025, 1, 14, 9, 0);
    // Durations are given in minutes, held to 1 through 180, and stored in seconds.
    EXPECT_EQ(WritingSprint(start, 0, 0, 0).duration, 60);
    EXPECT_EQ(WritingSprint(start, 500, 0, 0).duration, 180 * 60);

    const WritingSprint sprint(start, 10, 100, 40);
    EXPECT_EQ(sprint.targetWords, 100);
    EXPECT_EQ(sprint.ends(), start.addSecs(600));
    EXPECT_EQ(sprint.clock(start.addSecs(510)), QStringLiteral("1:30"));
    // 5.5 seconds are left here, and the clock drops the fraction.
    EXPECT_EQ(sprint.clock(start.addMSecs(594500)), QStringLiteral("0:05"));
    EXPECT_EQ(sprint.label(60, start.addSecs(510)), QStringLiteral("1:30 · 20 of 100 words"));
    // Words are counted from the baseline of 40, so a total of 30 shows 0 and not -10.
    EXPECT_EQ(sprint.label(30, start.addSecs(600)), QStringLiteral("Sprint over: 0 of 100 words"));
    EXPECT_TRUE(sprint.isOver(start.addSecs(600)));
    EXPECT_EQ(sprint.remaining(start.addSecs(700)), 0);
    EXPECT_EQ(sprint.progress(140), WritingGoalProgress(100, 100));

    // Without a positive target the label leaves out the "of" part, and a negative baseline
    // becomes 0, so all 12 words count.
    const WritingSprint untargeted(start, 5, -1, -7);
    EXPECT_EQ(untargeted.baselineWords, 0);
    EXPECT_EQ(untargeted.label(12, start), QStringLiteral("5:00 · 12 words"));
}
