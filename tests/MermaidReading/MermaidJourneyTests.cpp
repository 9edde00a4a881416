/*
 * Checks how journey text becomes tasks with scores, sections and actors, and how these are laid
 * out as a chart. One group of tests looks at the parsed values and what is dropped or clamped;
 * the others build a scene and pick boxes, lines and labels by index. Those indices rest on a
 * fixed drawing order: section headers, then each task followed by its actor dots, then the legend
 * dots, then the faces with their eyes. Adding or reordering drawn items therefore shifts the
 * indices in several tests.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/MermaidJourney.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

using Task = MermaidJourney::Task;
using Shape = MermaidScene::Shape;

// Parser and scene expect the header as the first line, so it is put in front of the body here.
QStringList lines(const QString &body)
{
    return QStringList{QStringLiteral("journey")} + body.split(u'\n');
}

std::optional<MermaidScene> scene(const QString &body)
{
    return MermaidJourney::scene(lines(body), MermaidTestSupport::style());
}

TEST(MermaidJourney, TasksScoresAndActors)
{
    // Scores are clamped to 1 to 5, so 9 becomes 5 and 0 becomes 1, while text that yields no
    // integer drops the task: that covers the 30-digit number, which overflows instead of being
    // clamped. Empty actor names and whatever follows the third field are ignored. A task without
    // a name or a score is dropped as well.
    const auto chart = MermaidJourney::parse(lines(QStringLiteral("title  Garden day \n"
                                                                  "Water plants: 5: Ann, Ben\n"
                                                                  "section Chores\n"
                                                                  "  Weed beds : 3 \n"
                                                                  "Rest: 9: , Cat ,: ignored\n"
                                                                  "Rest: 0\n"
                                                                  "Rest: +2\n"
                                                                  "Rest: three\n"
                                                                  "Rest: 123456789012345678901234567890\n"
                                                                  "Rest: -\n"
                                                                  ": 4\n"
                                                                  "Rest:\n"
                                                                  "%% Note: 4")));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->title, QStringLiteral("Garden day"));
    EXPECT_EQ(chart->sections, QStringList{QStringLiteral("Chores")});
    // The last value is the section index. It is empty for the first task, which comes before any
    // section line.
    EXPECT_EQ(chart->tasks, (QList<Task>{{"Water plants", 5, {"Ann", "Ben"}, std::nullopt},
                                         {"Weed beds", 3, {}, 0},
                                         {"Rest", 5, {"Cat"}, 0},
                                         {"Rest", 1, {}, 0},
                                         {"Rest", 2, {}, 0}}));
    // A title does not make a chart: without a single valid task there is no result.
    EXPECT_FALSE(MermaidJourney::parse(lines(QStringLiteral("title x\nRest: three"))));
}

TEST(MermaidJourney, TaskLimit)
{
    QString body;
    for (int i = 0; i < 301; ++i)
        body += QStringLiteral("T%1: 3\n").arg(i);
    // The task over the limit is dropped, and the chart itself is still accepted.
    EXPECT_EQ(MermaidJourney::parse(lines(body))->tasks.size(), 300);
}

TEST(MermaidJourney, FacesFollowTheScore)
{
    const auto result = scene(QStringLiteral("Happy: 5\nWeed beds: 3\nMow lawn: 1"));
    ASSERT_TRUE(result);
    // Three task boxes, then a face and two eyes per task.
    ASSERT_EQ(result->boxes.size(), 12);
    const qreal taskBottom = result->boxes[0].frame.bottom();
    const qreal trackTop = taskBottom + 22;
    // Each score step is 22 high, measured down from score 5: score 3 sits at (5 - 3) × 22 = 44
    // and score 1 at 88. Mouth heights are relative to the face's centre. As y grows downwards, a
    // middle point of 5.5 between ends of 2 is a smile and the reverse a frown; the neutral mouth
    // is a flat line of two points.
    const struct {
        qreal offset;
        int tint;
        QList<qreal> mouth;
    } faces[] = {{0, 2, {2, 5.5, 2}}, {44, 5, {3.5, 3.5}}, {88, 3, {5.5, 2, 5.5}}};
    for (int k = 0; k < 3; ++k) {
        // Faces start after the three task boxes and take three boxes each, so task 1 has its face
        // at 6 and its eyes at 7 and 8.
        const MermaidScene::Box &face = result->boxes[3 + 3 * k];
        const qreal f = trackTop + faces[k].offset;
        EXPECT_EQ(face.frame.center().y(), f) << k;
        EXPECT_EQ(face.frame.center().x(), result->boxes[k].frame.center().x()) << k;
        EXPECT_EQ(face.shape, Shape::circle);
        EXPECT_EQ(face.tint, faces[k].tint) << k;
        EXPECT_TRUE(result->boxes[4 + 3 * k].isDot);
        // Each task adds its stem and then its mouth to the lines; the base line comes after all
        // of these.
        const MermaidScene::Line &mouth = result->lines[2 * k + 1];
        QList<qreal> ys;
        for (const QPointF &point : mouth.points)
            ys.append(point.y() - f);
        EXPECT_EQ(ys, faces[k].mouth) << k;
        EXPECT_TRUE(mouth.onTop);
        EXPECT_FALSE(mouth.smooth || mouth.dashed || mouth.arrowAtEnd) << k;
        const MermaidScene::Line &stem = result->lines[2 * k];
        EXPECT_TRUE(stem.dashed && stem.faint && !stem.arrowAtEnd) << k;
        EXPECT_EQ(stem.points.first().y(), taskBottom);
    }
    const MermaidScene::Line &base = result->lines.last();
    // The base line lies 24 below the level of score 1, so even the lowest face stays clear of it.
    EXPECT_EQ(base.points.first(), QPointF(16, trackTop + 88 + 24));
    EXPECT_TRUE(base.arrowAtEnd);
    EXPECT_EQ(base.points.last().x(), result->boxes[2].frame.right() + 12);
    // Without actors the columns start at 16, moved right by 4 for the base line's overhang.
    EXPECT_EQ(result->boxes[0].frame.left(), 20);
    EXPECT_EQ(result->boxes[0].frame.width(), 100);
    EXPECT_EQ(result->boxes[1].frame.left(), 20 + 100 + 12);
    EXPECT_EQ(result->boxes[0].tint, 0);
    EXPECT_EQ(result->labels.size(), 3);
}

// Actors are numbered from 1 in order of first appearance, and the number picks the fill of their
// dots on tasks and in the legend alike. Ben is second on the first task and alone on the second,
// yet has 2 in both places.
TEST(MermaidJourney, ActorsGetDotsAndALegend)
{
    const auto result = scene(QStringLiteral("Water plants: 5: Ann, Ben\nFeed cat: 4: Ben"));
    ASSERT_TRUE(result);
    const Font font = MermaidText::systemFont(13);
    const qreal pitch = MermaidText::pitch(font);
    // The legend stands left of the columns and pushes them right by its text width: 16 of margin,
    // then 34 for the dot and the gaps around the name.
    const qreal left = MermaidText::size(QStringLiteral("Ann"), font).width() + 34 + 16;
    const auto &boxes = result->boxes;
    // Task, its dots; task, its dot; two legend dots; faces.
    EXPECT_EQ(boxes[0].frame.left(), left);
    EXPECT_EQ(boxes[0].frame.height(), pitch + 14 + 14);
    EXPECT_EQ((QList<std::optional<int>>{boxes[1].fillIndex, boxes[2].fillIndex, boxes[4].fillIndex}),
              (QList<std::optional<int>>{1, 2, 2}));
    // Dots are 8 wide and repeat every 12, starting 8 in from the task's left edge, so this second
    // one starts at 20.
    EXPECT_EQ(boxes[2].frame, QRectF(left + 8 + 12, boxes[0].frame.top() + 6, 8, 8));
    EXPECT_EQ(boxes[5].frame, QRectF(16, boxes[0].frame.top() + 4 + (pitch - 10) / 2, 10, 10));
    EXPECT_EQ(boxes[6].fillIndex, 2);
    EXPECT_EQ(boxes[6].shape, Shape::circle);
    QStringList texts;
    for (const MermaidScene::Label &label : result->labels)
        texts.append(label.text);
    EXPECT_EQ(texts, (QStringList{"Water plants", "Feed cat", "Ann", "Ben"}));
    // Legend rows are one text line plus 4 apart, so Ben's text is that much below Ann's.
    EXPECT_EQ(result->labels[3].origin, QPointF(32, boxes[0].frame.top() + 4 + pitch + 4));
    // The top 14 of the box are kept for the dots and the name is centred in the rest. With a
    // height of pitch + 28, that leaves 14 to share, so the text starts 14 + 7 = 21 below the top.
    EXPECT_EQ(result->labels[0].origin.y(), boxes[0].frame.top() + 14 + (pitch + 14 + 14 - 14 - pitch) / 2);
}

TEST(MermaidJourney, SectionsAndLongNames)
{
    // Both headers are drawn before the tasks, so Loose, Wake, Eat and the long name are boxes 2
    // to 5. A header spans from its first task's left edge to its last one's right edge; Loose has
    // none above it.
    const auto result = scene(QStringLiteral("Loose: 3\nsection Morning\nWake: 3\nsection Noon\nEat: 4\n")
                              + QString(40, u'W') + QStringLiteral(": 2"));
    ASSERT_TRUE(result);
    const auto &boxes = result->boxes;
    ASSERT_EQ(boxes[0].label, QStringLiteral("Morning"));
    EXPECT_EQ(boxes[0].frame.left(), boxes[3].frame.left());
    EXPECT_EQ(boxes[0].frame.right(), boxes[3].frame.right());
    EXPECT_EQ(boxes[1].frame.left(), boxes[4].frame.left());
    EXPECT_EQ(boxes[1].frame.right(), boxes[5].frame.right());
    // A task outside any section shares tint 0 with the first section.
    EXPECT_EQ((QList<std::optional<int>>{boxes[2].tint, boxes[3].tint, boxes[4].tint, boxes[5].tint}),
              (QList<std::optional<int>>{0, 0, 1, 1}));
    // Loose is a short name, but the long one widens its column too: 174 here against 100 when the
    // names are short.
    EXPECT_EQ(boxes[2].frame.width(), 174);
    // Loose still starts below the header row, so that the tasks line up.
    EXPECT_EQ(boxes[2].frame.top(), boxes[0].frame.bottom() + 10);
}

// A chart at the task limit must still give a bitmap. Even at the 100 width and 12 gap of short
// names, 300 columns take about 33600 units, and these names are longer. The scores cycle through
// 1 to 5, so each height on the track is used.
TEST(MermaidJourney, ThreeHundredTasksStayDrawable)
{
    QString body;
    for (int i = 0; i < 300; ++i)
        body += QStringLiteral("A task with a fairly long name %1: %2: Ann, Ben\n").arg(i).arg(i % 5 + 1);
    const auto wide = scene(body);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->image(MermaidTestSupport::style(), 3).hasBitmap());
}

} // namespace
