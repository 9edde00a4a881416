/*
 * Checks pie charts from their text to the finished wedges, legend and title. The pie helper joins
 * a header and a body and calls the scene builder, and texts lists the labels in drawing order,
 * with the title first when there is one and the legend rows after it. Expected positions are
 * built up from the margin, the text line height and the radius, so they follow the system font.
 * Further tests cover slices that are left out, where the title comes from, and the route through
 * the general entry point.
 */
#include "MermaidTestSupport.h"

#include "Shared/MermaidReading/Mermaid.h"
#include "Shared/MermaidReading/MermaidPie.h"
#include "Shared/MermaidReading/MermaidText.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <numbers>

namespace {

std::optional<MermaidScene> pie(const QString &header, const QString &body)
{
    return MermaidPie::scene(QStringList{header} + body.split(u'\n'), MermaidTestSupport::style());
}

QStringList texts(const MermaidScene &scene)
{
    QStringList result;
    for (const MermaidScene::Label &label : scene.labels)
        result.append(label.text);
    return result;
}

// The spacing is uneven on purpose: spaces or none around the colon, a leading tab and trailing
// blanks must all be accepted.
const QString fruit = QStringLiteral("\"Apples\" : 386\n  \"Pears\":85\n\t\"Plums\" : 15  ");

TEST(MermaidPie, WedgesLegendAndTitle)
{
    const auto scene = pie(QStringLiteral("pie title Fruit eaten"), fruit);
    ASSERT_TRUE(scene);
    ASSERT_EQ(scene->wedges.size(), 3);
    // Angles are in radians, and y grows downwards, so -pi/2 is the top of the circle. The last
    // wedge ends a full turn later, at 3 * pi/2.
    EXPECT_DOUBLE_EQ(scene->wedges[0].start, -std::numbers::pi / 2);
    const double total = 386 + 85 + 15;
    EXPECT_NEAR(scene->wedges[0].end, -std::numbers::pi / 2 + 2 * std::numbers::pi * 386 / total, 1e-12);
    EXPECT_DOUBLE_EQ(scene->wedges[1].start, scene->wedges[0].end);
    EXPECT_NEAR(scene->wedges[2].end, 3 * std::numbers::pi / 2, 1e-12);
    EXPECT_EQ(scene->wedges[2].fillIndex, 2);
    EXPECT_EQ(scene->wedges[0].radius, 86);

    // The total is 486, so 386 gives 79.4 and is shown as 79%, while 15 gives 3.09 and keeps one
    // decimal as 3.1%.
    EXPECT_EQ(texts(*scene), (QStringList{"Fruit eaten", "Apples  79%", "Pears  17%", "Plums  3.1%"}));
    EXPECT_TRUE(scene->labels[0].bold);
    EXPECT_EQ(scene->labels[0].origin, QPointF(16, 16));

    const qreal pitch = MermaidText::pitch(MermaidText::systemFont(13));
    // Margin, title line, a gap of 12 and the radius of 86, from top to bottom. The centre's x of
    // 102 is the margin plus the radius.
    const qreal centreY = 16 + pitch + 12 + 86;
    EXPECT_EQ(scene->wedges[0].centre, QPointF(102, centreY));
    const qreal row = pitch + 6;
    ASSERT_EQ(scene->boxes.size(), 3);
    // The legend starts 28 to the right of the pie's edge at 188. Its three rows are centred on
    // the pie, so the first begins 1.5 rows above the centre, and the colour box sits 3 below the
    // top of its row.
    EXPECT_EQ(scene->boxes[1].frame, QRectF(216, centreY - 1.5 * row + row + 3, 11, 11));
    EXPECT_EQ(scene->boxes[1].fillIndex, 1);
    // Label 0 is the title, so labels[2] belongs to the second slice and pairs with boxes[1].
    EXPECT_EQ(scene->labels[2].origin, QPointF(234, centreY - 1.5 * row + row));
    EXPECT_EQ(scene->labels[2].alignment, MermaidScene::Alignment::left);
    EXPECT_TRUE(scene->lines.isEmpty());

    // The title is left out because the expected width is set by the legend text, which starts at
    // x 234.
    qreal widest = 0;
    for (const MermaidScene::Label &label : scene->labels.mid(1))
        widest = std::max(widest, MermaidText::size(label.text, MermaidText::systemFont(13)).width());
    EXPECT_EQ(scene->size, QSizeF(std::ceil(234 + widest + 16), std::ceil(centreY + 86 + 16)));
}

TEST(MermaidPie, ShowDataAndValueTexts)
{
    const auto scene = pie(QStringLiteral("pie showData"), fruit + QStringLiteral("\n\"Figs\" : 12.5"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->labels[0].text, QStringLiteral("Apples [386]  77%"));
    EXPECT_EQ(scene->labels[3].text, QStringLiteral("Figs [12.5]  2.5%"));
    // Switched on by a body line in any case; without a title the pie's top edge sits on the margin.
    const auto body = pie(QStringLiteral("pie"), QStringLiteral("SHOWDATA\n\"A\": 1e3\n\"B\": 3"));
    ASSERT_TRUE(body);
    // The value 1e3 is not read as a number, so that slice is dropped and B makes up the whole
    // pie.
    EXPECT_EQ(texts(*body), QStringList{QStringLiteral("B [3]  100%")});
    EXPECT_EQ(body->wedges[0].centre.y() - body->wedges[0].radius, 16);
}

TEST(MermaidPie, UnusableSlicesAreSkipped)
{
    // Left out are a zero, a label without quotes, a negative value and a number of 400 digits,
    // which is beyond the range of a double. The value .5 is accepted without a leading digit.
    const auto scene = pie(QStringLiteral("pie"), QStringLiteral("\"Zero\": 0\nBare: 5\n\"Neg\": -4\n\"Huge\": ")
                                                      + QString(400, u'9') + QStringLiteral("\n%% note\n\"Kept\": .5"));
    ASSERT_TRUE(scene);
    EXPECT_EQ(texts(*scene), QStringList{QStringLiteral("Kept  100%")});
    EXPECT_FALSE(pie(QStringLiteral("pie"), QStringLiteral("\"Zero\": 0\nBare: 5")));
    EXPECT_FALSE(pie(QStringLiteral("pie title Only"), QString()));
    // The slice pattern gives up on a long near-miss instead of freezing.
    EXPECT_FALSE(pie(QStringLiteral("pie"), u'"' + QString(20000, u'a') + QStringLiteral("\" : 1 x")));
}

TEST(MermaidPie, TitleFromHeaderOrBody)
{
    // A title in the body replaces the one in the header. The body keyword may be in any case, but
    // the header's must be lower case, and a null title here means that none is expected.
    const struct {
        const char *header;
        const char *body;
        const char *title;
    } cases[] = {
        {"pie title Fruit", "\"A\": 1", "Fruit"},
        {"pie title Fruit", "title Other\n\"A\": 1", "Other"},
        {"pie title Fruit", "TITLE Other\n\"A\": 1", "Other"},
        {"pie TITLE Fruit", "\"A\": 1", nullptr},
        {"pie showData title  Spaced ", "\"A\": 1", "Spaced"},
    };
    for (const auto &c : cases) {
        const auto scene = pie(QString::fromUtf8(c.header), QString::fromUtf8(c.body));
        ASSERT_TRUE(scene) << c.header;
        // The title is bold and comes first, while legend labels are not bold, so the first label
        // tells whether there is a title.
        const bool titled = scene->labels.first().bold;
        EXPECT_EQ(titled, c.title != nullptr) << c.header;
        if (c.title)
            EXPECT_EQ(scene->labels.first().text, QString::fromUtf8(c.title)) << c.header;
    }
}

TEST(MermaidPie, DispatchedByItsHeader)
{
    // Whole scenes are compared, so the dispatcher must pass on the same lines and style as a
    // direct call.
    EXPECT_EQ(Mermaid::scene(QStringLiteral("pie\n\"A\": 2"), MermaidTestSupport::style()),
              pie(QStringLiteral("pie"), QStringLiteral("\"A\": 2")));
}

} // namespace
