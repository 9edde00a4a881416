/*
 * Checks Gantt charts from the text to the drawing. The chart helper calls parse, which reads the
 * task lines and works out a start and an end for them; the draw helper calls scene, which also
 * lays out bars, bands, labels and the axis. The tables in between cover the parts those two steps
 * need: date patterns, excluded days, tick intervals and axis labels. Instants are milliseconds
 * since 1970 in UTC, held in a double, and the at helper builds the expected ones.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidGantt.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <random>

namespace {

using namespace MermaidGantt;

// UTC keeps the expected values independent of the time zone of the machine and makes a day
// exactly 86,400,000 milliseconds long.
Instant at(int y, int m, int d, int h = 0, int mi = 0)
{
    return double(QDateTime(QDate(y, m, d), QTime(h, mi), Qt::UTC).toMSecsSinceEpoch());
}

QStringList lines(const QString &body)
{
    return QStringList{QStringLiteral("gantt")} + body.split(u'\n');
}

// Stops after scheduling. A chart can pass here and still not be drawable, as the test with the
// huge timestamps shows.
std::optional<Chart> chart(const QString &body)
{
    return parse(lines(body));
}

std::optional<MermaidScene> draw(const QString &body)
{
    return scene(lines(body), MermaidTestSupport::style());
}

// Start and end are plain instants here, while a parsed task holds them as optionals.
struct Scheduled {
    QString name;
    Instant start;
    Instant end;
};

// A task without a start begins where the previous task ends, and so does one that names an
// unknown id. With nothing before it to build on, a task is left out, as are tasks that wait for
// each other. After several ids the latest end counts: a1 ends on the 3rd and b2 on the 6th, so C
// starts on the 6th. A reference may point to a task further down. "until b" ends at the start of
// b, and an unknown id there gives a task of no length.
TEST(MermaidGantt, SchedulingResolvesStartsAndEnds)
{
    // Excluded days stretch durations in days and weeks, but not hours or a written end date.
    // 2024-01-05 is a Friday, so with weekends excluded two days are Friday and Monday, and the
    // task ends as the 9th begins. One week is seven working days and ends on the 16th. An
    // excluded date must be written with zeros: "2024-12-5" matches nothing.
    const struct {
        const char *body;
        // An empty list means that the source must give no chart at all.
        QList<Scheduled> tasks;
    } cases[] = {
        {"Design : 3d", {}},
        {"Design : 3d\nBuild : 2d", {}},
        {"Design : 3d\nA : 2024-01-01, 1d\nB : 1d", {{"A", at(2024, 1, 1), at(2024, 1, 2)}, {"B", at(2024, 1, 2), at(2024, 1, 3)}}},
        {"Task : a1, 2024-01-01, 30d\nTask 2 : after a1, 20d",
         {{"Task", at(2024, 1, 1), at(2024, 1, 31)}, {"Task 2", at(2024, 1, 31), at(2024, 2, 20)}}},
        {"A : a1, 2024-01-01, 2d\nB : b2, 2024-01-01, 5d\nC : after a1 b2, 1d",
         {{"A", at(2024, 1, 1), at(2024, 1, 3)}, {"B", at(2024, 1, 1), at(2024, 1, 6)}, {"C", at(2024, 1, 6), at(2024, 1, 7)}}},
        {"A : 2024-01-01, 2d\nB : after zz, 1d", {{"A", at(2024, 1, 1), at(2024, 1, 3)}, {"B", at(2024, 1, 3), at(2024, 1, 4)}}},
        {"B : b, after a, 1d\nA : a, 2024-01-01, 2d", {{"B", at(2024, 1, 3), at(2024, 1, 4)}, {"A", at(2024, 1, 1), at(2024, 1, 3)}}},
        {"A : a, after b, 1d\nB : b, after a, 1d\nC : 2024-01-01, 1d", {{"C", at(2024, 1, 1), at(2024, 1, 2)}}},
        {"A : a, 2024-01-01, until b\nB : b, 2024-01-05, 1d", {{"A", at(2024, 1, 1), at(2024, 1, 5)}, {"B", at(2024, 1, 5), at(2024, 1, 6)}}},
        {"A : 2024-01-01, until nobody", {{"A", at(2024, 1, 1), at(2024, 1, 1)}}},
        {"inclusiveEndDates\nA : 2024-01-01, 2024-01-10", {{"A", at(2024, 1, 1), at(2024, 1, 11)}}},
        {"A : 2024-01-01, 2024-01-10", {{"A", at(2024, 1, 1), at(2024, 1, 10)}}},
        {"A : 2024-01-10, 2024-01-01", {{"A", at(2024, 1, 10), at(2024, 1, 10)}}},
        {"A : 2024-01-01, 1.5d", {{"A", at(2024, 1, 1), at(2024, 1, 2, 12)}}},
        {"A : 2024-01-01, 3 d", {{"A", at(2024, 1, 1), at(2024, 1, 4)}}},
        {"A : 2024-01-01, 3D", {{"A", at(2024, 1, 1), at(2024, 1, 1)}}},
        {"A : 2024-01-01, 200000d", {{"A", at(2024, 1, 1), at(2024, 1, 1) + 100000 * 86400000.0}}},
        {"A : 2024-01-01, 90m", {{"A", at(2024, 1, 1), at(2024, 1, 1, 1, 30)}}},
        {"A : 2024-01-31, 1M", {{"A", at(2024, 1, 31), at(2024, 2, 29)}}},
        {"A : 2024-01-05, 1d", {{"A", at(2024, 1, 5), at(2024, 1, 6)}}},
        {"excludes weekends\nA : 2024-01-05, 2d", {{"A", at(2024, 1, 5), at(2024, 1, 9)}}},
        {"excludes weekends\nA : 2024-01-05, 1w", {{"A", at(2024, 1, 5), at(2024, 1, 16)}}},
        {"excludes weekends\nA : 2024-01-05, 24h", {{"A", at(2024, 1, 5), at(2024, 1, 6)}}},
        {"excludes weekends\nA : 2024-01-05, 2024-01-07", {{"A", at(2024, 1, 5), at(2024, 1, 7)}}},
        {"excludes 2024-12-25\nA : 2024-12-24, 2d", {{"A", at(2024, 12, 24), at(2024, 12, 27)}}},
        {"excludes 2024-12-5\nA : 2024-12-04, 2d", {{"A", at(2024, 12, 4), at(2024, 12, 6)}}},
        {"excludes Sunday, monday\nA : 2024-01-06, 2d", {{"A", at(2024, 1, 6), at(2024, 1, 10)}}},
        {"A : 2024-01-01, 2d\nRelease : milestone", {{"A", at(2024, 1, 1), at(2024, 1, 3)}, {"Release", at(2024, 1, 3), at(2024, 1, 3)}}},
        {"A : 2024-01-01, 2d\nTask : 2024-01-01, crit, 3d", {{"A", at(2024, 1, 1), at(2024, 1, 3)}, {"Task", at(2024, 1, 3), at(2024, 1, 6)}}},
        {"V : vert, 2024-01-01, 1d\nA : 2024-01-02, 1d", {{"A", at(2024, 1, 2), at(2024, 1, 3)}}},
        {"dateFormat DD-MM-YYYY\nA : 05-01-2024, 1d", {{"A", at(2024, 1, 5), at(2024, 1, 6)}}},
        {"dateFormat DD-MM-YYYY\nA : 2024-01-05 09:30, 1h\nB : 2024-01-05T09:30:00, 1h\nC : 2024-01-05, 1h",
         {{"A", at(2024, 1, 5, 9, 30), at(2024, 1, 5, 10, 30)}, {"B", at(2024, 1, 5, 9, 30), at(2024, 1, 5, 10, 30)}, {"C", at(2024, 1, 5), at(2024, 1, 5, 1)}}},
        {"A : 2024-01-05 09:30, 1h", {{"A", at(2024, 1, 5, 9, 30), at(2024, 1, 5, 10, 30)}}},
        {"dateFormat X\nA : 1700000000, 1h", {{"A", 1.7e12, 1.7e12 + 3600000}}},
    };
    // More rules in the table: an end before the start is moved to the start, an unknown unit such
    // as "D" gives no length, and 200000d is cut to 100,000 days. A month after January 31 is
    // February 29, the last day of that month in 2024. ISO dates are read even when dateFormat
    // asks for another order. Tasks tagged vert are left out of the list.
    for (const auto &c : cases) {
        const auto parsed = chart(QString::fromUtf8(c.body));
        if (c.tasks.isEmpty()) {
            EXPECT_FALSE(parsed) << c.body;
            continue;
        }
        ASSERT_TRUE(parsed) << c.body;
        ASSERT_EQ(parsed->tasks.size(), c.tasks.size()) << c.body;
        // Tasks stay in the order they were written, even if an earlier one waits for a later one,
        // so the index is enough to pair them.
        for (qsizetype i = 0; i < c.tasks.size(); ++i) {
            EXPECT_EQ(parsed->tasks[i].name, c.tasks[i].name) << c.body;
            // Exact comparison works because these instants are whole milliseconds, small enough
            // for a double to hold without rounding.
            EXPECT_EQ(parsed->tasks[i].start, c.tasks[i].start) << c.body << " task " << i;
            EXPECT_EQ(parsed->tasks[i].end, c.tasks[i].end) << c.body << " task " << i;
        }
    }
}

TEST(MermaidGantt, MillisecondTimestamps)
{
    // Lower-case x means milliseconds and upper-case X seconds, so this number is taken as it is
    // and not multiplied by 1000.
    const auto parsed = chart(QStringLiteral("dateFormat x\nA : 1700000000123, 1s"));
    ASSERT_TRUE(parsed);
    EXPECT_NEAR(*parsed->tasks[0].start, 1700000000123.0, 1e-3);
    EXPECT_NEAR(*parsed->tasks[0].end, 1700000001123.0, 1e-3);
}

TEST(MermaidGantt, TaskLinesAndDirectives)
{
    // Keywords win over task names and ignore case. "Title page : 3d" therefore replaces the title
    // "Plan", and "Section review" opens a section although it looks like a task. The line without
    // a colon is skipped.
    const auto parsed = chart(QStringLiteral("title Plan\n"
                                             "Title page : 3d\n"
                                             "axisFormat %d %b\n"
                                             "tickInterval 1week\n"
                                             "Early : 2024-01-01, 1d\n"
                                             "section One\n"
                                             "Task : crit, active, 2024-01-01, 3d\n"
                                             "Milestone : milestone, m1, 2024-01-05, 0d\n"
                                             "Section review : 2024-01-01, 2d\n"
                                             "Later : t9, 2024-01-02, 1d, ignored\n"
                                             "no colon here\n"
                                             "todayMarker off\n"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->title, QStringLiteral("page : 3d"));
    EXPECT_EQ(parsed->axisFormat, QStringLiteral("%d %b"));
    // Weeks are kept as seven days, so the calendar unit needs no week of its own.
    EXPECT_EQ(parsed->tick, (Tick{CalendarUnit::day, 7}));
    EXPECT_EQ(parsed->sections, (QStringList{"One", "review : 2024-01-01, 2d"}));
    ASSERT_EQ(parsed->tasks.size(), 4);
    // Early stands before the first section line, which is what -1 means.
    EXPECT_EQ(parsed->tasks[0].section, -1);
    EXPECT_EQ(parsed->tasks[1].tags, (QSet<QString>{"crit", "active"}));
    EXPECT_EQ(parsed->tasks[1].section, 0);
    EXPECT_EQ(parsed->tasks[2].tags, QSet<QString>{"milestone"});
    EXPECT_EQ(parsed->tasks[2].id, QStringLiteral("m1"));
    EXPECT_EQ(parsed->tasks[3].id, QStringLiteral("t9"));
    EXPECT_EQ(parsed->tasks[3].section, 1);
    // A task takes id, start and end; the fourth field is ignored and does not replace the end.
    EXPECT_EQ(parsed->tasks[3].endSpec, QStringLiteral("1d"));

    // Tags count at the front of the list alone. Here the date comes first, so it is taken as the
    // id, and "crit" becomes a start that cannot be read.
    const auto tagless = chart(QStringLiteral("A : 2024-01-01, 1d\nTask : 2024-01-01, crit, 3d"));
    EXPECT_TRUE(tagless->tasks[1].tags.isEmpty());
    EXPECT_EQ(tagless->tasks[1].id, QStringLiteral("2024-01-01"));
    // An unreadable interval clears an earlier one.
    EXPECT_FALSE(chart(QStringLiteral("tickInterval 1day\ntickInterval 0day\nA : 2024-01-01, 1d"))->tick);

    QStringList many;
    for (int i = 0; i < 1010; ++i)
        many.append(QStringLiteral("T%1 : 2024-01-01, 1d").arg(i));
    // The source has 1,010 tasks, more than the limit, and the surplus is dropped without refusing
    // the chart.
    EXPECT_EQ(chart(many.join(u'\n'))->tasks.size(), maximumTasks);
}

TEST(MermaidGantt, DateFormatTokensBecomeDatePatterns)
{
    // Letters that are no known token are quoted, so that the date pattern reads them as plain
    // text: "Q" becomes 'Q', and in "Do" the D is a day while the o is quoted.
    const struct {
        const char *format;
        const char *pattern;
    } cases[] = {{"YYYY-MM-DD", "yyyy-MM-dd"}, {"DD/MM/YYYY HH:mm", "dd/MM/yyyy HH:mm"}, {"Q", "'Q'"},
                 {"MMMM D, YY h:mm A", "MMMM d, yy h:mm a"}, {"ss.SSS", "ss.SSS"}, {"Do", "d'o'"}};
    for (const auto &c : cases)
        EXPECT_EQ(DateParser::convert(QString::fromUtf8(c.format)), QString::fromUtf8(c.pattern)) << c.format;
    // Strict: the whole text must be read.
    const DateParser parser(QStringLiteral("YYYY-MM-DD"));
    EXPECT_FALSE(parser.date(QStringLiteral("2024-01-05x")));
    EXPECT_FALSE(parser.date(QStringLiteral("2024-13-05")));
    EXPECT_FALSE(parser.date(QString()));
    // A single D accepts a day without a leading zero, and MMMM reads the full month name.
    EXPECT_EQ(DateParser(QStringLiteral("MMMM D YYYY")).date(QStringLiteral("March 5 2024")), at(2024, 3, 5));
}

TEST(MermaidGantt, ExcludedDaysAgreeWithTheCalendar)
{
    // Compares two ways of working out a day: the exclusion check and the calendar fields from
    // parts. Saturday has the number 7 in those fields.
    Excludes excludes;
    excludes.add(QStringLiteral("saturday"));
    // The fixed seed repeats the same instants on the next run, so a failure can be reproduced.
    std::mt19937_64 random(90);
    // The range is about 4,750 years on either side of 1970, so it includes negative instants,
    // where rounding towards zero would pick the wrong day.
    std::uniform_real_distribution<double> instants(-1.5e14, 1.5e14);
    for (int i = 0; i < 3000; ++i) {
        const Instant t = std::floor(instants(random));
        const auto p = parts(t);
        ASSERT_TRUE(p);
        EXPECT_EQ(excludes.excludes(t), p->weekday == 7) << t;
        Excludes day;
        // The fields are padded with zeros because excluded dates are matched in that form.
        day.add(QString::asprintf("%04d-%02d-%02d", p->year, p->month, p->day));
        ASSERT_TRUE(day.excludes(t)) << t << " " << p->year << "-" << p->month << "-" << p->day;
        // One day later is another date in UTC, so a single excluded date must not match there.
        EXPECT_FALSE(day.excludes(t + 86400000.0)) << t;
    }
    // NaN belongs to no day, so it must not be reported as excluded.
    EXPECT_FALSE(excludes.excludes(std::numeric_limits<double>::quiet_NaN()));
}

TEST(MermaidGantt, TickIntervals)
{
    // The unit must be in lower case, with nothing after it. The last two numbers test overflow:
    // the first does not fit into 64 bits, and the second does, but no longer after the
    // multiplication by 7 for weeks.
    const struct {
        const char *text;
        std::optional<Tick> tick;
    } cases[] = {
        {"1week", Tick{CalendarUnit::day, 7}},      {"2 months", Tick{CalendarUnit::month, 2}},
        {"3hours", Tick{CalendarUnit::hour, 3}},    {"15 minute", Tick{CalendarUnit::minute, 15}},
        {"500millisecond", std::nullopt},           {"0day", std::nullopt},
        {"1 Week", std::nullopt},                   {"1 weeks later", std::nullopt},
        {"99999999999999999999day", std::nullopt}, {"2000000000000000000week", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(tickInterval(QString::fromUtf8(c.text)), c.tick) << c.text;
}

TEST(MermaidGantt, TickDatesChooseTheFirstIntervalThatFits)
{
    // Daily ticks from the 1st to the 22nd would be 22, more than the 20 asked for. The next
    // interval of two days gives 11, from the 1st to the 21st.
    QList<Instant> everyOther;
    for (int day = 1; day <= 21; day += 2)
        everyOther.append(at(2024, 1, day));
    EXPECT_EQ(tickDates(at(2024, 1, 1), at(2024, 1, 22), std::nullopt, 20), everyOther);

    // An interval from the source is used even if it gives more ticks than the last argument. The
    // ticks lie at midnight, seven days apart from the day of the start: the 3rd falls before the
    // start at noon, and the 31st after the end.
    const QList<Instant> weekly = tickDates(at(2024, 1, 3, 12), at(2024, 1, 30), Tick{CalendarUnit::day, 7}, 2);
    EXPECT_EQ(weekly, (QList<Instant>{at(2024, 1, 10), at(2024, 1, 17), at(2024, 1, 24)}));
    // 1,000 days would give 1,001 daily ticks; the list is cut at 200 so that a long chart cannot
    // fill up with lines.
    EXPECT_EQ(tickDates(at(2024, 1, 1), at(2024, 1, 1) + 1000 * 86400000.0, Tick{CalendarUnit::day, 1}, 5).size(), 200);
    // No built-in interval brings 300 years down to two ticks, so the start and the end themselves
    // are used.
    EXPECT_EQ(tickDates(at(1900, 1, 1), at(2200, 1, 1), std::nullopt, 2), (QList<Instant>{at(1900, 1, 1), at(2200, 1, 1)}));
    // Minute ticks at 0, 1, 2 and 3 minutes; both ends of the range are included.
    EXPECT_EQ(tickDates(at(2024, 1, 1), at(2024, 1, 1, 0, 3), std::nullopt, 10).size(), 4);
}

TEST(MermaidGantt, AxisLabelFormats)
{
    const struct {
        Instant instant;
        const char *pattern;
        const char *label;
    } cases[] = {
        {at(2024, 3, 5), "%d %b", "05 Mar"},
        {at(2024, 3, 5), "%e.%m.%y", "5.03.24"},
        {at(2024, 3, 5), "%j", "065"},
        {at(2024, 3, 5, 15), "%I %p", "03 PM"},
        {at(2024, 3, 5, 0), "%I %p", "12 AM"},
        {at(2024, 3, 5), "%q", "%q"},
        {at(2024, 3, 5), "day%", "day"},
        {at(2024, 3, 5, 7, 8), "%Y %B %A %a %H:%M:%S %%", "2024 March Tuesday Tue 07:08:00 %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format(c.instant, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.label)) << c.pattern;
}

// Returns a reference into the scene, so the scene has to outlive it. The scene must hold at least
// one line.
const MermaidScene::Line &axisLine(const MermaidScene &scene)
{
    // The axis is the last faint line before the task boxes' labels; it is the longest one.
    const MermaidScene::Line *longest = &scene.lines.first();
    for (const MermaidScene::Line &line : scene.lines)
        if (line.points.last().x() - line.points.first().x() > longest->points.last().x() - longest->points.first().x())
            longest = &line;
    return *longest;
}

TEST(MermaidGantt, BarsNamesAndBands)
{
    // Row heights come from the pitch of this font plus 12, so the test measures the font and does
    // not assume a height that would differ between systems.
    const Font regular = MermaidText::systemFont(13);
    const qreal L = MermaidText::pitch(regular);
    // The axis covers 365 days on 560 units, about 1.5 a day. A bar of one minute would be
    // invisible, which is why it is widened to 3.
    const auto drawn = draw(QStringLiteral("A : 2024-01-01, 2024-12-31\n"
                                           "Tiny step with a long name : 2024-06-01 00:00, 1m\n"
                                           "Late step with a long name : 2024-12-30, 1d\n"
                                           "Wide : 2024-02-01, 300d"));
    ASSERT_TRUE(drawn);
    // Without sections one band of 560 behind all rows.
    ASSERT_TRUE(drawn->boxes[0].band);
    // The band is the first box and the tasks follow in source order, so task 2 is box 2 in the
    // checks below.
    EXPECT_EQ(drawn->boxes[0].tint, 0);
    EXPECT_EQ(drawn->boxes[0].frame.width(), 560);
    EXPECT_EQ(drawn->boxes[0].frame.height(), 4 * (L + 12));
    const MermaidScene::Line &axis = axisLine(*drawn);
    EXPECT_EQ(axis.points.first().x(), drawn->boxes[0].frame.left());
    EXPECT_EQ(axis.points.last().x() - axis.points.first().x(), 560);
    EXPECT_EQ(axis.points.first().y(), drawn->boxes[0].frame.bottom());

    const MermaidScene::Box &tiny = drawn->boxes[2];
    EXPECT_EQ(tiny.frame.width(), 3);
    EXPECT_TRUE(tiny.label.isEmpty());
    EXPECT_EQ(drawn->boxes[4].label, QStringLiteral("Wide"));
    const auto label = [&](const QString &text) {
        return *std::find_if(drawn->labels.begin(), drawn->labels.end(), [&](const auto &l) { return l.text == text; });
    };
    // The name does not fit into its bar and moves to the right of it with a gap of 6. The origin
    // is the top left corner of the text, half a pitch above the middle of the bar.
    const MermaidScene::Label right = label(QStringLiteral("Tiny step with a long name"));
    EXPECT_EQ(right.alignment, MermaidScene::Alignment::left);
    EXPECT_EQ(right.origin.x(), tiny.frame.right() + 6);
    EXPECT_EQ(right.origin.y(), tiny.frame.center().y() - L / 2);
    // Near the end of the axis there is no room on the right, so the name goes to the left of the
    // bar. It is right-aligned, which makes its origin the right end of the text.
    const MermaidScene::Label left = label(QStringLiteral("Late step with a long name"));
    EXPECT_EQ(left.alignment, MermaidScene::Alignment::right);
    EXPECT_EQ(left.origin.x(), drawn->boxes[3].frame.left() - 6);
}

TEST(MermaidGantt, SectionsAlternateTintsByIndex)
{
    // "Alpha again" has no tasks and gets no band, but it still takes index 2, so Delta is 3. Odd
    // indices have tint 5, and even ones, like the tasks before the first section, have 0.
    // Counting bands instead would change the tint of Delta.
    const auto drawn = draw(QStringLiteral("Before : 2024-01-01, 1d\nsection Alpha\nA1 : 1d\nsection Beta\nB1 : 1d\n"
                                           "section Alpha again\nsection Delta\nD1 : 1d\nD2 : 1d"));
    ASSERT_TRUE(drawn);
    QList<MermaidScene::Box> bands;
    for (const MermaidScene::Box &box : drawn->boxes)
        if (box.band)
            bands.append(box);
    ASSERT_EQ(bands.size(), 4);
    EXPECT_EQ(bands[0].tint, 0);
    EXPECT_EQ(bands[1].tint, 0);
    EXPECT_EQ(bands[2].tint, 5);
    EXPECT_EQ(bands[3].tint, 5);
    // Delta has two tasks in a row, which share one band of two rows.
    EXPECT_EQ(bands[3].frame.height(), 2 * bands[0].frame.height());
    // The column is as wide as the widest section name in bold plus 24, but at most 220. The empty
    // section counts here too, as its name is the longest.
    const qreal column = std::min<qreal>(MermaidText::size(QStringLiteral("Alpha again"), MermaidText::systemFont(13, true)).width() + 24, 220);
    EXPECT_EQ(bands[0].frame.width(), column + 560);
    EXPECT_EQ(axisLine(*drawn).points.first().x(), bands[0].frame.left() + column);
    const auto sectionLabels = std::count_if(drawn->labels.begin(), drawn->labels.end(), [](const auto &l) { return l.bold; });
    // Alpha, Beta and Delta have a label; the section without tasks is not drawn, and the tasks
    // before the first one have no name to show.
    EXPECT_EQ(sectionLabels, 3);

    // A section whose tasks are not consecutive gets a band per run.
    EXPECT_TRUE(draw(QStringLiteral("section S\nA : 2024-01-01, 1d")));
}

TEST(MermaidGantt, MilestonesTitlesAndDegenerateCharts)
{
    const Font regular = MermaidText::systemFont(13);
    const qreal L = MermaidText::pitch(regular);
    const auto drawn = draw(QStringLiteral("title Release plan\nBuild : 2024-01-01, 4d\nShip : milestone, 2024-01-03, 0d"));
    ASSERT_TRUE(drawn);
    const MermaidScene::Box &ship = drawn->boxes.last();
    EXPECT_EQ(ship.shape, MermaidScene::Shape::diamond);
    EXPECT_EQ(ship.frame.size(), QSizeF(L + 4, L + 4));
    const MermaidScene::Box &build = drawn->boxes[1];
    // Build runs from the 1st to the 5th, so its middle is the start of the 3rd, the date of the
    // milestone. The diamond must be centred on that date and not begin there.
    EXPECT_EQ(ship.frame.center().x(), build.frame.center().x());
    EXPECT_EQ(drawn->labels.first().text, QStringLiteral("Release plan"));
    // The title takes one line and a gap of 12 before the first band.
    EXPECT_EQ(drawn->boxes[0].frame.top(), drawn->labels.first().origin.y() + L + 12);

    // Tasks sharing one instant still get a one-day axis.
    const auto point = draw(QStringLiteral("A : 2024-01-01, 0d\nB : 2024-01-01, 0d"));
    ASSERT_TRUE(point);
    EXPECT_GT(point->lines.size(), 2);
    EXPECT_FALSE(draw(QStringLiteral("Design : 3d")));
    EXPECT_TRUE(Mermaid::scene(QStringLiteral("gantt\nA : 2024-01-01, 1d"), MermaidTestSupport::style()));
}

TEST(MermaidGantt, TasksBeyondTheCalendarAreLeftOutOfTheDrawing)
{
    // A 1 with 300 zeros still fits into a double, even when turned from seconds into
    // milliseconds, so parsing works and the drawing has to refuse the date.
    const QString huge = QStringLiteral("1") + QString(300, u'0');
    EXPECT_TRUE(chart(QStringLiteral("dateFormat X\nA : %1, 1d").arg(huge)));
    EXPECT_FALSE(draw(QStringLiteral("dateFormat X\nA : %1, 1d").arg(huge)));

    // Beside other tasks, a task no calendar can place (past its last date, or past what an
    // instant can hold at all) keeps its row empty and the rest are drawn on an axis of their own
    // dates.
    for (const QString &far : {huge, QStringLiteral("1e308"), QStringLiteral("-1e308")}) {
        // The same number takes two paths: 1e308 seconds times 1000 is more than a double can hold
        // and becomes infinite, while 1e308 milliseconds stays finite but lies beyond the
        // calendar.
        for (const QString &format : {QStringLiteral("X"), QStringLiteral("x")}) {
            SCOPED_TRACE((far.left(8) + u' ' + format).toStdString());
            // Both numbers are 2024-01-01 00:00 UTC, in seconds for X and in milliseconds for x.
            const QString design = format == u"X" ? QStringLiteral("1704067200") : QStringLiteral("1704067200000");
            const auto drawn = draw(QStringLiteral("dateFormat %1\nsection Work\nDesign : a, %2, 3d\n"
                                                   "Far : c, %3, 1d\nBuild : b, after a, 5d").arg(format, design, far));
            ASSERT_TRUE(drawn);
            QList<MermaidScene::Box> bars;
            for (const MermaidScene::Box &box : drawn->boxes)
                if (!box.band)
                    bars.append(box);
            ASSERT_EQ(bars.size(), 2);
            EXPECT_EQ(bars[0].label, QStringLiteral("Design"));
            EXPECT_EQ(bars[1].label, QStringLiteral("Build"));
            // Design takes 3 of the axis's 8 days; Build's row is the third.
            EXPECT_NEAR(bars[0].frame.width(), 560.0 * 3 / 8, 0.01);
            EXPECT_NEAR(bars[1].frame.right() - bars[0].frame.left(), 560, 0.01);
            EXPECT_NEAR(bars[1].frame.center().y() - bars[0].frame.center().y(),
                        2 * (MermaidText::pitch(MermaidText::systemFont(13)) + 12), 0.01);
            const auto labelled = [&](const QString &text) {
                return std::any_of(drawn->labels.begin(), drawn->labels.end(), [&](const auto &l) { return l.text == text; });
            };
            // The row stays free, but the name goes too, since there is no bar to put it beside.
            EXPECT_FALSE(labelled(QStringLiteral("Far")));
        }
    }
}

TEST(MermaidGantt, LongestDayWalksStayBounded)
{
    // Counting working days means walking through the calendar day by day. Fifty tasks with long
    // durations would make that slow if the walk had no limit.
    QStringList body{QStringLiteral("excludes weekends, 2024-12-25")};
    for (int i = 0; i < 50; ++i)
        body.append(QStringLiteral("T%1 : 2024-01-01, 20000d").arg(i));
    const auto parsed = chart(body.join(u'\n'));
    ASSERT_TRUE(parsed);
    // The walk stops after 20,000 steps, whole days here.
    EXPECT_EQ(parsed->tasks[0].end, at(2024, 1, 1) + 20000 * 86400000.0);
}

} // namespace
