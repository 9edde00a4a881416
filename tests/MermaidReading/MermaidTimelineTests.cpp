/*
 * Checks how timeline text becomes a title and a list of periods with events, and how these are
 * laid out as a scene. The layout tests read boxes and lines by index, so the order in the scene
 * matters to them: section bands first, then period boxes, then event boxes, with the axis as the
 * first line and one connector per period after it. Positions are compared as exact numbers, most
 * of them relative to a neighbouring box, so a changed margin or gap shows up here.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidText.h"
#include "Shared/MermaidReading/MermaidTimeline.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Period = MermaidTimeline::Period;

// Both parsing and layout take the whole diagram with its header line, so the header is put in
// front of the body here.
QStringList lines(const QString &body)
{
    return QStringList{QStringLiteral("timeline")} + body.split(u'\n');
}

std::optional<MermaidScene> scene(const QString &body)
{
    return MermaidTimeline::scene(lines(body), MermaidTestSupport::style());
}

TEST(MermaidTimeline, PeriodsEventsAndContinuations)
{
    // The first event has no period to belong to and is dropped, while the later line starting
    // with a colon continues Spring. Empty events are dropped too. The colon in 10:30 has no
    // spaces around it and does not split, and quotes and bold marks are removed from the text.
    const auto chart = MermaidTimeline::parse(lines(QStringLiteral(": Pruning\n"
                                                                   "Spring : Sowing : Planting\n"
                                                                   "  : Pruning :   \n"
                                                                   "10:30 : Standup\n"
                                                                   "Launch :\n"
                                                                   "%% Hidden : x\n"
                                                                   "accTitle: Hidden\n"
                                                                   " : \n"
                                                                   "title  Garden \n"
                                                                   "\"Quoted\" : `**bold**`")));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Garden"));
    EXPECT_EQ(chart->periods,
              (QList<Period>{{"Spring", {"Sowing", "Planting", "Pruning"}, std::nullopt},
                             {"10:30", {"Standup"}, std::nullopt},
                             {"Launch", {}, std::nullopt},
                             {"Quoted", {"bold"}, std::nullopt}}));
    // A title or a stray event is not enough for a chart; at least one period is needed.
    EXPECT_FALSE(MermaidTimeline::parse(lines(QStringLiteral(": a\ntitle x"))));
    EXPECT_FALSE(MermaidTimeline::parse(QStringList{QStringLiteral("timeline")}));
}

TEST(MermaidTimeline, PeriodLimitKeepsContinuations)
{
    QString body;
    // Makes P0 to P300, one more than is kept. P300 is dropped together with its own event, yet
    // the continuation after it still reaches P299, the last period kept.
    for (int i = 0; i < 301; ++i)
        body += QStringLiteral("P%1 : e\n").arg(i);
    body += QStringLiteral(": late");
    const auto chart = MermaidTimeline::parse(lines(body));
    ASSERT_TRUE(chart);
    ASSERT_EQ(chart->periods.size(), 300);
    EXPECT_EQ(chart->periods.last(), (Period{"P299", {"e", "late"}, std::nullopt}));
}

TEST(MermaidTimeline, ColumnsAxisAndConnectors)
{
    const auto single = scene(QStringLiteral("Go : one\n: two\nStop"));
    ASSERT_TRUE(single);
    // Two period boxes, two event boxes under the first.
    ASSERT_EQ(single->boxes.size(), 4);
    const QRectF first = single->boxes[0].frame;
    // Short texts leave a column at its smallest width, 110.
    EXPECT_EQ(first.width(), 110);
    // The axis starts 4 left of the first column, so fitting moves everything right by 4.
    EXPECT_EQ(first.left(), 20);
    // Columns are 16 apart, so the second one starts at 20 + 110 + 16 = 146.
    EXPECT_EQ(single->boxes[1].frame.left(), 20 + 110 + 16);
    EXPECT_TRUE(single->boxes[0].labelBold);
    EXPECT_EQ(single->boxes[0].tint, 0);
    EXPECT_EQ(single->boxes[1].tint, 1);
    // Events take the tint of their column, not one of their own: both boxes under the first
    // period have tint 0.
    EXPECT_EQ(single->boxes[2].tint, 0);
    EXPECT_FALSE(single->boxes[2].labelBold);
    EXPECT_EQ(single->boxes[3].frame.top(), single->boxes[2].frame.bottom() + 10);

    ASSERT_EQ(single->lines.size(), 3);
    const MermaidScene::Line &axis = single->lines[0];
    EXPECT_EQ(axis.points.first().x(), 16);
    EXPECT_EQ(axis.points.first().y(), first.bottom() + 18);
    // The axis runs 12 past the last column, which ends at 146 + 110 = 256, so its tip is at 268.
    // The margin of 16 then makes the scene 284 wide, as checked at the end.
    EXPECT_EQ(axis.points.last().x(), single->boxes[1].frame.right() + 12);
    EXPECT_TRUE(axis.arrowAtEnd);
    EXPECT_EQ(axis.endMark, MermaidScene::Line::EndMark::arrow());
    EXPECT_EQ(single->boxes[2].frame.top(), axis.points.first().y() + 18);
    const MermaidScene::Line &withEvents = single->lines[1];
    // A connector with events runs from the bottom of its period box, across the axis, down to the
    // bottom of the last event in the column.
    EXPECT_EQ(withEvents.points, (QList<QPointF>{{first.center().x(), first.bottom()}, {first.center().x(), single->boxes[3].frame.bottom()}}));
    EXPECT_TRUE(withEvents.dashed && withEvents.faint);
    // Connectors carry no end mark; one without events stops at the axis.
    EXPECT_FALSE(withEvents.arrowAtEnd);
    EXPECT_EQ(single->lines[2].points.last().y(), axis.points.first().y());
    EXPECT_FALSE(single->lines[2].arrowAtEnd);
    // Texts of periods and events belong to their boxes. Only a title makes a separate label, and
    // this chart has none.
    EXPECT_TRUE(single->labels.isEmpty());
    EXPECT_EQ(single->size.width(), single->boxes[1].frame.right() + 12 + 16);
}

TEST(MermaidTimeline, LongTextWrapsAndWidensColumns)
{
    // Wrapped lines stay within 170, so the column fits them; a word wider than the wrap width
    // gives the widest column.
    const QString words = QStringLiteral("many words that together are far wider than one column may be");
    const QString word = QString(40, u'W');
    // Each text is tried once as a period and once as an event. The last box is the one holding it
    // in both cases, since event boxes come after period boxes.
    for (const QString &body : {words, QStringLiteral("Short : ") + words}) {
        const auto wrapped = scene(body);
        ASSERT_TRUE(wrapped);
        EXPECT_TRUE(wrapped->boxes.last().label.contains(u'\n')) << body.toStdString();
        EXPECT_GT(wrapped->boxes.last().frame.width(), 110) << body.toStdString();
        EXPECT_LE(wrapped->boxes.last().frame.width(), 194) << body.toStdString();
    }
    for (const QString &body : {word, QStringLiteral("Short : ") + word}) {
        const auto wide = scene(body);
        ASSERT_TRUE(wide);
        // The widest column is the wrap width of 170 plus 24 of padding. A single long word cannot
        // be wrapped, so its box stops growing there.
        EXPECT_EQ(wide->boxes.last().frame.width(), 194) << body.toStdString();
    }
}

TEST(MermaidTimeline, SectionsBandTheirColumns)
{
    // The period boxes are Early, Spring, Summer and Winter at indices 2 to 5, so Warm must reach
    // from box 3 to box 4 and Cold must cover box 5 alone. Inside a section the periods take the
    // section's tint: Summer has 0 and Winter 1, not their column numbers 2 and 3.
    const auto result = scene(QStringLiteral("title Year\nEarly\nsection Warm\nSpring\nSummer\nsection Cold\nWinter"));
    ASSERT_TRUE(result);
    // Two bands, then four period boxes.
    ASSERT_EQ(result->boxes.size(), 6);
    const auto &boxes = result->boxes;
    EXPECT_EQ(boxes[0].label, QStringLiteral("Warm"));
    EXPECT_EQ(boxes[0].tint, 0);
    EXPECT_EQ(boxes[0].frame.left(), boxes[3].frame.left());
    EXPECT_EQ(boxes[0].frame.right(), boxes[4].frame.right());
    EXPECT_TRUE(boxes[0].labelBold);
    EXPECT_EQ(boxes[1].tint, 1);
    EXPECT_EQ(boxes[1].frame.left(), boxes[5].frame.left());
    EXPECT_EQ(boxes[1].frame.right(), boxes[5].frame.right());
    // The period before any section keeps its column's tint.
    EXPECT_EQ((QList<std::optional<int>>{boxes[2].tint, boxes[3].tint, boxes[4].tint, boxes[5].tint}),
              (QList<std::optional<int>>{0, 0, 0, 1}));
    const qreal pitch = MermaidText::pitch(MermaidText::systemFont(13));
    // The title takes one line below the margin of 16, followed by a gap of 14. A band is one line
    // high plus 12, and the periods start 12 below it.
    EXPECT_EQ(boxes[0].frame.top(), 16 + pitch + 14);
    EXPECT_EQ(boxes[0].frame.height(), pitch + 12);
    EXPECT_EQ(boxes[2].frame.top(), boxes[0].frame.bottom() + 12);
    ASSERT_EQ(result->labels.size(), 1);
    EXPECT_TRUE(result->labels[0].bold);
}

TEST(MermaidTimeline, ThreeHundredColumnsStayDrawable)
{
    // With columns of at least 110 and gaps of 16, the scene is 300 × 110 + 299 × 16 = 37784
    // points wide or more, over 113000 pixels at the scale of 3 asked for. The picture must hold a
    // bitmap even so.
    QString body;
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("A rather long period title number %1 : an event that wraps over lines\n").arg(i);
    const auto wide = scene(body);
    ASSERT_TRUE(wide);
    const MermaidPicture picture = wide->image(MermaidTestSupport::style(), 3);
    EXPECT_TRUE(picture.hasBitmap());
}

} // namespace
