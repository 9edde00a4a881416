#include "TovelCore/Graph/ForceLayout.h"

#include "common/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Layout = ForceLayout<QString>;
using Link = Layout::Link;

QString id(const char *text) { return QString::fromUtf8(text); }
const auto radius10 = [](const QString &) { return 10.0; };

Layout chain(const QHash<QString, QPointF> &seed = {})
{
    return Layout({id("a"), id("b"), id("c"), id("d")}, radius10,
                  {{id("a"), id("b"), 50}, {id("b"), id("c"), 50}, {id("c"), id("d"), 80}}, id("a"), seed);
}

int ticksToSettle(Layout layout)
{
    int ticks = 0;
    while (!layout.isSettled() && ticks < 1000) {
        layout.tick();
        ++ticks;
    }
    return ticks;
}

} // namespace

TEST(ForceLayout, CoolsToRestOnSchedule)
{
    Layout fresh = chain();
    EXPECT_EQ(ticksToSettle(fresh), 300);
    Layout warm = chain();
    warm.setAlpha(0.5);
    EXPECT_EQ(ticksToSettle(warm), 267);

    for (int i = 0; i < 300; ++i)
        fresh.tick();
    EXPECT_EQ(fresh.alpha(), 0.0019999999999999810);
    EXPECT_TRUE(fresh.isSettled());

    Layout settled = chain();
    settled.settle();
    EXPECT_TRUE(settled.isSettled());

    Layout untouched = chain();
    untouched.settle(0);
    EXPECT_EQ(untouched, chain());

    Layout held = chain();
    held.setAlphaTarget(0.0001);
    held.settle();
    EXPECT_FALSE(held.isSettled());
    held.settle(5000);
    EXPECT_FALSE(held.isSettled());
}

TEST(ForceLayout, EmptyLayoutOnlyCools)
{
    Layout empty({}, radius10, {{id("x"), id("y"), 10}}, id("x"));
    EXPECT_TRUE(empty.bodies().isEmpty());
    EXPECT_TRUE(empty.positions().isEmpty());
    empty.tick();
    EXPECT_EQ(empty.alpha(), 1 - empty.alphaDecay());
    EXPECT_EQ(ticksToSettle(Layout({}, radius10, {}, std::nullopt)), 300);
}

TEST(ForceLayout, StartingPlaces)
{
    // Anchor at the origin, the others on the golden-angle spiral.
    const Layout plain({id("n0"), id("centre"), id("n2")}, radius10, {}, id("centre"));
    EXPECT_EQ(plain.bodies()[0].x, 40 * std::sqrt(0.5));
    EXPECT_EQ(plain.bodies()[0].y, 0);
    EXPECT_EQ(plain.position(id("centre")), QPointF(0, 0));
    const double r2 = 40 * std::sqrt(2.5);
    EXPECT_EQ(plain.bodies()[2].x, r2 * std::cos(2 * 2.399963229728653));
    EXPECT_EQ(plain.bodies()[2].y, r2 * std::sin(2 * 2.399963229728653));
    EXPECT_EQ(plain.position(id("nowhere")), std::nullopt);

    // Unseeded neighbours fan out 60 beyond the seeded note, away from the origin; the links
    // name the seeded end either first or second.
    const QPointF hub(30, 40);
    const Layout fan({id("hub"), id("p"), id("q"), id("r")}, radius10,
                     {{id("p"), id("hub"), 50}, {id("hub"), id("q"), 50}, {id("r"), id("hub"), 50}}, std::nullopt,
                     {{id("hub"), hub}});
    EXPECT_EQ(fan.position(id("hub")), hub);
    for (int i = 1; i <= 3; ++i) {
        const double theta = std::atan2(40.0, 30.0) + double((i % 7) - 3) * 0.35;
        const Layout::Body &body = fan.bodies()[i];
        EXPECT_EQ(body.x, 30 + 60 * std::cos(theta)) << i;
        EXPECT_EQ(body.y, 40 + 60 * std::sin(theta)) << i;
        EXPECT_EQ(body.vx, 0);
        EXPECT_FALSE(body.pinned);
        EXPECT_EQ(body.radius, 10);
        EXPECT_EQ(body.orbit, 0);
    }
}

TEST(ForceLayout, SpringsCountOnlyLinksBetweenTwoBodies)
{
    // Strength 1 / max(1, min(degrees)): a spring's pull shows as the velocity it gives two
    // bodies far from everything else in one tick, so compare layouts built two ways.
    const auto build = [](const QList<Link> &links) {
        Layout layout({id("a"), id("b"), id("c")}, radius10, links, std::nullopt,
                      {{id("a"), QPointF(0, 0)}, {id("b"), QPointF(300, 0)}, {id("c"), QPointF(0, 300)}});
        layout.setCharge(0);
        layout.setAnchorStrength(0);
        layout.tick();
        return layout;
    };
    const Layout single = build({{id("a"), id("b"), 100}});
    EXPECT_EQ(build({{id("a"), id("b"), 100}, {id("a"), id("ghost"), 100}, {id("b"), id("b"), 100}}), single);
    EXPECT_LT(single.bodies()[1].vx, 0);

    // Listed twice: two springs, each end of degree 2, so each pulls half as hard; together they
    // match one spring of strength 1.
    const Layout twice = build({{id("a"), id("b"), 100}, {id("a"), id("b"), 100}});
    // Two springs of strength 1/2 pull less than one of strength 1 (the second sees the gap the
    // first already closed); two of strength 1 would pull more.
    EXPECT_LT(twice.bodies()[1].vx, 0);
    EXPECT_GT(twice.bodies()[1].vx, single.bodies()[1].vx);
    // A third body tied to a only: a's degree 2 and c's degree 1 give c's spring strength 1.
    const Layout star = build({{id("a"), id("b"), 100}, {id("a"), id("c"), 100}});
    EXPECT_EQ(star.bodies()[1].x, single.bodies()[1].x);
}

TEST(ForceLayout, CoincidentBodiesSeparateTheSameWay)
{
    const QHash<QString, QPointF> seed{{id("a"), QPointF(5, 5)}, {id("b"), QPointF(5, 5)}, {id("c"), QPointF(5, 5)}};
    Layout first({id("a"), id("b"), id("c")}, radius10, {}, std::nullopt, seed);
    Layout second({id("a"), id("b"), id("c")}, radius10, {}, std::nullopt, seed);
    first.setAnchorStrength(0);
    first.tick();
    second.setAnchorStrength(0);
    second.tick();
    EXPECT_EQ(first, second);
    // Pair (0, 1) pushes along (0.37, 0.21): a moves down-left of b.
    EXPECT_LT(first.bodies()[0].x, first.bodies()[1].x);
    EXPECT_LT(first.bodies()[0].y, first.bodies()[1].y);
    EXPECT_NE(first.bodies()[1], first.bodies()[2]);
}

TEST(ForceLayout, PinnedBodyStaysAndStopsEveryTick)
{
    Layout layout = chain({{id("b"), QPointF(0, 0)}, {id("c"), QPointF(1, 0)}});
    layout.setBoundsHalfWidth(20);
    layout.setBoundsHalfHeight(20);
    layout.pin(id("b"), 500, -500); // far outside the box
    for (int i = 0; i < 10; ++i) {
        layout.tick();
        EXPECT_EQ(layout.position(id("b")), QPointF(500, -500));
        EXPECT_EQ(layout.bodies()[1].vx, 0);
        EXPECT_EQ(layout.bodies()[1].vy, 0);
    }
    layout.release(id("b"));
    EXPECT_FALSE(layout.bodies()[1].pinned);
    EXPECT_EQ(layout.position(id("b")), QPointF(500, -500));
    layout.tick();
    EXPECT_NE(layout.position(id("b")), QPointF(500, -500));

    const Layout before = chain();
    Layout unknown = before;
    unknown.pin(id("ghost"), 1, 2);
    unknown.release(id("ghost"));
    EXPECT_EQ(unknown, before);
}

TEST(ForceLayout, BoundsShapeTheCentringPull)
{
    // A lone non-anchor body at (100, 100): its velocity after one tick shows the pull per axis.
    const auto pull = [](double halfWidth, double halfHeight) {
        Layout layout({id("n")}, radius10, {}, std::nullopt, {{id("n"), QPointF(100, 100)}});
        layout.setBoundsHalfWidth(halfWidth);
        layout.setBoundsHalfHeight(halfHeight);
        layout.tick();
        const Layout::Body &body = layout.bodies()[0];
        return std::pair{body.vx, body.vy};
    };
    const auto [freeX, freeY] = pull(0, 0);
    EXPECT_EQ(freeX, freeY);
    EXPECT_EQ(pull(300, 0), pull(0, 0)); // half of the box only: bounds off

    struct Case {
        double halfWidth, halfHeight, sx, sy;
    };
    const Case cases[] = {
        {400, 200, 1, 2},    // wider than tall: the vertical pull is stronger
        {1000, 200, 1, 2.5}, // never more than 2.5 times
        {200, 400, 2, 1},
        {300, 300, 1, 1},
    };
    for (const Case &c : cases) {
        const auto [vx, vy] = pull(c.halfWidth, c.halfHeight);
        EXPECT_DOUBLE_EQ(vx, freeX * c.sx) << c.halfWidth << "x" << c.halfHeight;
        EXPECT_DOUBLE_EQ(vy, freeY * c.sy) << c.halfWidth << "x" << c.halfHeight;
    }

    // Outside a small box the body is steered back, softly.
    const auto [outX, outY] = pull(20, 20);
    EXPECT_LT(outX, freeX);
    EXPECT_LT(outY, freeY);
}

TEST(ForceLayout, Reheat)
{
    Layout layout = chain();
    layout.setAlpha(0.8);
    layout.reheat(0.3);
    EXPECT_EQ(layout.alpha(), 0.8);
    layout.settle();
    layout.reheat();
    EXPECT_EQ(layout.alpha(), 0.5);
    EXPECT_FALSE(layout.isSettled());
}

TEST(ForceLayout, OrbitsDrawBodiesToTheirRings)
{
    // A body outside its ring is pulled in, one inside pushed out; a negative orbit gets no pull.
    struct Case {
        double x, orbit;
        int direction;
    };
    for (const Case &c : {Case{300, 150, -1}, Case{50, 150, 1}, Case{50, -5, 0}}) {
        Layout layout({id("n")}, radius10, {}, std::nullopt, {{id("n"), QPointF(c.x, 0)}},
                      [&](const QString &) { return c.orbit; });
        layout.tick();
        const double vx = layout.bodies()[0].vx;
        EXPECT_EQ((vx > 0) - (vx < 0), c.direction) << c.x << " " << c.orbit;
    }
}
