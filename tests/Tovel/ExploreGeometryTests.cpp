/*
 * Pins the numbers and texts that the Explore web is drawn with: chip sizes by node count and
 * zoom, edge widths by weight, and the folder filter with its labels. These are calls to free
 * functions with no shared state, so the tests can run in any order.
 */
#include "Tovel/Graph/ExploreGeometry.h"

#include <gtest/gtest.h>

using namespace ExploreGeometry;

TEST(ExploreGeometry, ChipsShrinkPastSixteenNodesAndFollowTheZoomWithinBounds)
{
    const ChipStyle sixteen = chipStyle(false, 16, 1);
    EXPECT_EQ(sixteen.maxWidth, 120);
    EXPECT_EQ(sixteen.fontSize, 11.5);
    const ChipStyle seventeen = chipStyle(false, 17, 1);
    EXPECT_EQ(seventeen.maxWidth, 84);
    EXPECT_EQ(seventeen.fontSize, 10.5);
    const ChipStyle centre = chipStyle(true, 30, 1);
    EXPECT_EQ(centre.maxWidth, 190);
    EXPECT_EQ(centre.fontSize, 13);
    EXPECT_TRUE(centre.semibold);

    const std::tuple<qreal, qreal, qreal> factors[] = {{0.5, 0.7, 0.8}, {1.0, 1, 1}, {2.0, 1.3, 1.3}};
    // Width and font have separate lower bounds: at zoom 0.5 a 120 wide chip becomes 84, a factor
    // of 0.7, while its font shrinks only to 0.8.
    for (const auto &[scale, width, font] : factors) {
        EXPECT_DOUBLE_EQ(widthFactor(scale), width) << scale;
        EXPECT_DOUBLE_EQ(fontFactor(scale), font) << scale;
        EXPECT_DOUBLE_EQ(chipStyle(false, 5, scale).maxWidth, 120 * width) << scale;
    }
}

TEST(ExploreGeometry, EdgeWidthsGrowWithWeightUpToTheirCap)
{
    const std::tuple<int, qreal> widths[] = {{0, 1.2}, {1, 1.2}, {2, 1.9}, {4, 2.6}, {6, 3.0}, {40, 3.0}};
    // The values fit 1.2 + 0.7 * log2(weight), capped at 3: weight 4 gives 2.6, and weight 6 would
    // give 3.009. Weight 0 is drawn like weight 1.
    for (const auto &[weight, width] : widths)
        EXPECT_NEAR(edgeWidth(weight, false), width, 1e-9) << weight;
    EXPECT_NEAR(edgeWidth(5, false), 2.825, 0.005);
    // The factor of 1.4 for a touched edge comes after the cap: 3.0 * 1.4 = 4.2.
    EXPECT_NEAR(edgeWidth(6, true), 4.2, 1e-9);
}

TEST(ExploreGeometry, GroupFilterClearsWhenEveryOrNoGroupWouldBeOn)
{
    const QStringList all = {"a", "b", "c"};
    EXPECT_EQ(toggledGroups(std::nullopt, all, "a"), QSet<QString>({"b", "c"}));
    // The only chip on turned off, and the last chip off turned on: no filter either way.
    EXPECT_EQ(toggledGroups(QSet<QString>{"b"}, all, "b"), std::nullopt);
    EXPECT_EQ(toggledGroups(QSet<QString>{"a", "b"}, all, "c"), std::nullopt);
    EXPECT_EQ(toggledGroups(QSet<QString>{"a"}, all, "c"), QSet<QString>({"a", "c"}));

    EXPECT_EQ(groupChipText(QString(), 4), QStringLiteral("Vault root 4"));
    EXPECT_EQ(groupChipText(QStringLiteral("projects"), 2), QStringLiteral("projects 2"));
    EXPECT_EQ(hiddenText(0), std::nullopt);
    EXPECT_EQ(hiddenText(4), QStringLiteral("+4 more not shown"));
}
