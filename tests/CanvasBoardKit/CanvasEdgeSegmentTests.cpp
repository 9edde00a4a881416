#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "Shared/CanvasBoardKit/CanvasStraightLink.h"

#include <QImage>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

void expectPoint(QPointF actual, QPointF expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

} // namespace

TEST(CanvasEdgeSegment, BetweenClipsAtBothRectanglesLessTheGap)
{
    const QRectF a(0, 0, 100, 50);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        QRectF b;
        double gap;
        std::optional<CanvasEdgeSegment> expected;
    } cases[] = {
        // Side by side: a's right border to b's left border, each pulled back by the gap.
        {QRectF(200, 0, 100, 50), 0, CanvasEdgeSegment({100, 25}, {200, 25})},
        {QRectF(200, 0, 100, 50), 10, CanvasEdgeSegment({110, 25}, {190, 25})},
        {QRectF(200, 0, 100, 50), -5, CanvasEdgeSegment({100, 25}, {200, 25})},
        {QRectF(200, 0, 100, 50), nan, CanvasEdgeSegment({100, 25}, {200, 25})},
        // Stacked: a vertical segment from a's bottom to b's top.
        {QRectF(0, 100, 100, 50), 0, CanvasEdgeSegment({50, 50}, {50, 100})},
        // Diagonal: clipped where the centre line leaves each rectangle.
        {QRectF(200, 100, 100, 50), 0, CanvasEdgeSegment({100, 50}, {200, 100})},
        // Coincident centres, overlapping cards.
        {QRectF(0, 0, 100, 50), 0, std::nullopt},
        {QRectF(0.0005, 0, 100, 50), 0, std::nullopt},
        {QRectF(50, 0, 100, 50), 0, std::nullopt},
        // Borders 10 apart: a gap of 4.8 leaves 0.4 of a unit, too little; 4.7 leaves enough.
        {QRectF(110, 0, 100, 50), 4.8, std::nullopt},
        {QRectF(110, 0, 100, 50), 4.7, CanvasEdgeSegment({104.7, 25}, {105.3, 25})},
        {QRectF(100.4, 0, 100, 50), 0, std::nullopt},
    };
    for (const Case &item : cases) {
        const std::optional<CanvasEdgeSegment> segment = CanvasEdgeSegment::between(a, item.b, item.gap);
        ASSERT_EQ(segment.has_value(), item.expected.has_value()) << item.b.x() << " gap " << item.gap;
        if (segment) {
            expectPoint(segment->start, item.expected->start);
            expectPoint(segment->end, item.expected->end);
        }
    }
}

TEST(CanvasEdgeSegment, DerivedValues)
{
    const CanvasEdgeSegment segment({0, 0}, {30, 40});
    EXPECT_DOUBLE_EQ(segment.length(), 50);
    expectPoint(segment.midpoint(), {15, 20});
    expectPoint(segment.direction(), {0.6, 0.8});
    expectPoint(segment.point(2), {60, 80});
    expectPoint(CanvasEdgeSegment({3, 3}, {3, 3}).direction(), {1, 0});
    EXPECT_DOUBLE_EQ(segment.distance({-3, -4}), 5);  // before the start
    EXPECT_DOUBLE_EQ(segment.distance({30, 45}), 5);  // past the end
    EXPECT_DOUBLE_EQ(segment.distance({23, 14}), 10); // beside the middle
    EXPECT_DOUBLE_EQ(CanvasEdgeSegment({1, 1}, {1, 1}).distance({4, 5}), 5);
}

TEST(CanvasEdgeSegment, CrossingSamplesEvenlyAndReportsInListOrder)
{
    const CanvasEdgeSegment short40({0, 0}, {40, 0});   // 9 samples, every 5 units
    const CanvasEdgeSegment long600({0, 0}, {600, 0});  // 101 samples, every 6 units
    struct Case {
        CanvasEdgeSegment segment;
        QRectF rect;
        bool crossed;
    } cases[] = {
        {short40, QRectF(9, -1, 2, 2), true},     // holds the sample at 10
        {short40, QRectF(11, -1, 3, 2), false},   // grazed between 10 and 15
        {short40, QRectF(39, -5, 10, 10), true},  // holds the end
        {short40, QRectF(-5, -5, 6, 10), true},   // holds the start
        {short40, QRectF(40, -5, 10, 10), true},  // the end on its left border, which is inside
        {short40, QRectF(-10, -5, 10, 10), false}, // the start on its right border, outside
        {short40, QRectF(10, 0.5, 10, 10), false}, // beside, within the box test's margin
        {long600, QRectF(5, -1, 2, 2), true},     // holds the sample at 6
        {long600, QRectF(7, -1, 4, 2), false},    // between 6 and 12
        {long600, QRectF(295, -100, 10, 50), false},
    };
    for (const Case &item : cases)
        EXPECT_EQ(item.segment.crossing({item.rect}).size(), item.crossed ? 1 : 0)
            << item.segment.length() << ": " << item.rect.x() << ", " << item.rect.y();

    const QList<QRectF> rects{QRectF(30, -2, 4, 4), QRectF(500, 500, 5, 5), QRectF(10, -2, 4, 4)};
    EXPECT_EQ(short40.crossing(rects), (QList<QRectF>{rects[0], rects[2]}));
    EXPECT_TRUE(short40.crossing({}).isEmpty());
    // A vertical segment has a box of no width and still crosses.
    EXPECT_EQ(CanvasEdgeSegment({5, 0}, {5, 40}).crossing({QRectF(0, 18, 10, 4)}).size(), 1);
}

TEST(CanvasEdgeSegment, CrossingMatchesTestingEverySample)
{
    // The samples one by one, as the rule states them: crossing skips only samples that cannot
    // fall inside, so it must report exactly the same cards on segments short and long.
    const auto sampled = [](const CanvasEdgeSegment &segment, const QList<QRectF> &rects) {
        const long long n = std::max(8LL, (long long)(segment.length() / 6));
        QList<QRectF> result;
        for (const QRectF &rect : rects)
            for (long long j = 0; j <= n; ++j) {
                const QPointF p = segment.point(double(j) / double(n));
                if (p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom()) {
                    result.append(rect);
                    break;
                }
            }
        return result;
    };
    quint64 state = 99;
    const auto next = [&state](double range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 33) / double(1ULL << 31) * range;
    };
    QList<QRectF> rects;
    for (int i = 0; i < 400; ++i)
        rects.append(QRectF(next(2000), next(2000), 1 + next(40), 1 + next(8)));
    rects.append(QRectF(0, 0, 2000, 0.5)); // thin strips along the axes
    rects.append(QRectF(1000, 0, 0.7, 2000));
    for (int i = 0; i < 40; ++i) {
        const QPointF from(next(2000), next(2000));
        const QPointF to = i % 4 == 0 ? QPointF(from.x(), next(2000)) : QPointF(next(2000), next(2000));
        const CanvasEdgeSegment segment(from, to);
        EXPECT_EQ(segment.crossing(rects), sampled(segment, rects)) << i;
    }
}

TEST(CanvasEdgeSegment, Arrowhead)
{
    const auto head = CanvasEdgeSegment({0, 0}, {10, 0}).arrowhead(7);
    expectPoint(head[0], {10, 0});
    expectPoint(head[1], {3, 3.5});
    expectPoint(head[2], {3, -3.5});
    const auto degenerate = CanvasEdgeSegment({2, 2}, {2, 2}).arrowhead(4);
    expectPoint(degenerate[1], {-2, 4});
    expectPoint(degenerate[2], {-2, 0});
}

TEST(CanvasStraightLink, StrokeDimsTheLinkOverCrossedCards)
{
    const auto paint = [](const QList<QRectF> &crossed) {
        QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        QPainterPath path(QPointF(10, 50));
        path.lineTo(190, 50);
        CanvasStraightLink::stroke(painter, path, Qt::black, 4, QColor(Qt::red), 6, crossed);
        CanvasStraightLink::arrow(painter, CanvasEdgeSegment({150, 80}, {190, 80}), Qt::blue, 10);
        painter.end();
        return image;
    };
    const QImage plain = paint({});
    EXPECT_EQ(plain.pixelColor(100, 50), QColor(Qt::black));
    EXPECT_EQ(plain.pixelColor(100, 46), QColor(Qt::red)); // halo: 10 wide under a line 4 wide
    EXPECT_EQ(plain.pixelColor(100, 40), QColor(Qt::white));
    EXPECT_EQ(plain.pixelColor(186, 80), QColor(Qt::blue));
    EXPECT_EQ(plain.pixelColor(175, 85), QColor(Qt::white)); // outside the head, behind its tip

    const QImage crossed = paint({QRectF(80, 30, 40, 40)});
    EXPECT_EQ(crossed.pixelColor(40, 50), QColor(Qt::black));
    EXPECT_EQ(crossed.pixelColor(40, 46), QColor(Qt::red));
    // Over the card: 45 % of the line's alpha on white, and no halo.
    const QColor faint = crossed.pixelColor(100, 50);
    EXPECT_NEAR(faint.red(), 255 * 0.55, 3);
    EXPECT_EQ(faint.red(), faint.blue());
    EXPECT_EQ(crossed.pixelColor(100, 46), QColor(Qt::white));
}

TEST(CanvasStraightLink, PixelClipsDrawWhatTheClipPathsDraw)
{
    struct Case {
        const char *name;
        double scale;
        QPointF shift;
        QPointF from, to;
        double width;
        double haloWidth;
        QList<QRectF> crossed;
        bool clipFirst = false;
    };
    const QList<Case> cases{
        {"diagonal, one card", 1, {0, 0}, {10, 10}, {390, 190}, 1.5, 2, {QRectF(150, 60, 80, 60)}},
        {"overlapping cards, shifted", 1, {-13, -7}, {20, 190}, {380, 30}, 1.75, 0,
         {QRectF(100, 80, 90, 70), QRectF(150, 60, 90, 70), QRectF(300, 20, 40, 40)}},
        {"thick selected link", 1, {0, 0}, {5, 100}, {395, 100}, 3, 2, {QRectF(60, 90, 50, 20), QRectF(200, 40, 100, 120)}},
        {"vertical, card edge on the line", 1, {3, 0}, {120, 5}, {120, 195}, 1.5, 2, {QRectF(120, 50, 60, 40)}},
        {"magnified twice", 2, {-40, -20}, {30, 30}, {180, 90}, 1.5, 2, {QRectF(70, 40, 40, 30)}},
        {"half size, odd card", 0.5, {0, 0}, {10, 10}, {700, 350}, 1.5, 2, {QRectF(301, 151, 81, 61)}},
        {"half size, even card", 0.5, {0, 0}, {10, 10}, {700, 350}, 1.5, 2, {QRectF(300, 150, 80, 60)}},
        {"half-pixel shift", 1, {0.5, 0}, {10, 10}, {390, 190}, 1.5, 2, {QRectF(150, 60, 80, 60)}},
        {"fractional card", 1, {0, 0}, {10, 10}, {390, 190}, 1.5, 2, {QRectF(150.25, 60, 80, 60)}},
        {"a tenth", 0.1, {0, 0}, {100, 100}, {3900, 1900}, 1.5, 2, {QRectF(1500, 600, 800, 600)}},
        {"inside a clip", 1, {0, 0}, {10, 10}, {390, 190}, 1.5, 2, {QRectF(150, 60, 80, 60)}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto paint = [&c](bool plain) {
            QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (c.clipFirst)
                painter.setClipRect(QRectF(0.5, 20.25, 300, 160));
            painter.scale(c.scale, c.scale);
            painter.translate(c.shift);
            QPainterPath path(c.from);
            path.lineTo(c.to);
            const QColor colour(20, 40, 200, 230);
            const std::optional<QColor> halo = c.haloWidth > 0 ? std::optional<QColor>(QColor(250, 200, 0)) : std::nullopt;
            if (plain)
                CanvasStraightLink::strokeThroughPaths(painter, path, colour, c.width, halo, c.haloWidth, c.crossed);
            else
                CanvasStraightLink::stroke(painter, path, colour, c.width, halo, c.haloWidth, c.crossed);
            painter.end();
            return image;
        };
        const QImage reference = paint(true);
        EXPECT_TRUE(paint(false) == reference);
    }
}

TEST(CanvasEdgeSegment, LabelPillOnAStraightLink)
{
    const CanvasEdgeSegment segment({0, 0}, {100, 0});
    const QSizeF size(10, 10);
    // Clear: the middle.
    EXPECT_EQ(segment.labelPill(size, {}, {}, 0), QRectF(45, -5, 10, 10));
    // A card over the middle: the first clear place 2 units at a time, before the middle first.
    EXPECT_EQ(segment.labelPill(size, {QRectF(50, -20, 10, 40)}, {}, 0), QRectF(39, -5, 10, 10));
    // The clearance is kept from cards; below 0 it counts as 0.
    EXPECT_EQ(segment.labelPill(size, {QRectF(50, -20, 10, 40)}, {}, 3), QRectF(37, -5, 10, 10));
    EXPECT_EQ(segment.labelPill(size, {QRectF(50, -20, 10, 40)}, {}, -3), QRectF(39, -5, 10, 10));
    // Under 4 units there is no place but the middle, overlapping or not.
    const CanvasEdgeSegment tiny({0, 0}, {3.9, 0});
    EXPECT_EQ(tiny.labelPill(size, {QRectF(-50, -50, 100, 100)}, {}, 0), QRectF(-3.05, -5, 10, 10));
}

TEST(CanvasEdgeSegment, LabelOverlapCountsBeforeCardOverlap)
{
    // A label sits on the middle; cards cover the rest of the link, so no place is clear. The
    // first place beside the label wins, however much card it covers, and an equal one later on
    // the other side does not replace it.
    const CanvasEdgeSegment segment({0, 0}, {100, 0});
    const QList<QRectF> cards{QRectF(-10, -20, 55, 40), QRectF(55, -20, 55, 40)};
    const QList<QRectF> labels{QRectF(45, -5, 10, 10)};
    EXPECT_EQ(segment.labelPill({10, 10}, cards, labels, 0), QRectF(35, -5, 10, 10));
}

TEST(CanvasEdgeSegment, PlaceLabelsShortestFirstEachAvoidingTheEarlier)
{
    const QSizeF size(10, 10);
    const CanvasEdgeSegment a({0, 0}, {100, 0});
    const CanvasEdgeSegment longer({-50, 0}, {150, 0});
    // Equal lengths keep their order; the second avoids the first.
    const auto equal = CanvasEdgeSegment::placeLabels({{"one", a, size}, {"two", a, size}}, {}, {}, 0);
    EXPECT_EQ(equal.value("one"), QRectF(45, -5, 10, 10));
    EXPECT_EQ(equal.value("two"), QRectF(35, -5, 10, 10));
    const auto swapped = CanvasEdgeSegment::placeLabels({{"two", a, size}, {"one", a, size}}, {}, {}, 0);
    EXPECT_EQ(swapped.value("two"), QRectF(45, -5, 10, 10));
    // The shorter link chooses first, whatever the input order.
    const auto ordered = CanvasEdgeSegment::placeLabels({{"long", longer, size}, {"short", a, size}}, {}, {}, 0);
    EXPECT_EQ(ordered.value("short"), QRectF(45, -5, 10, 10));
    EXPECT_EQ(ordered.value("long"), QRectF(35, -5, 10, 10));
    // Taken rectangles count as labels.
    const auto taken = CanvasEdgeSegment::placeLabels({{"one", a, size}}, {}, {QRectF(45, -5, 10, 10)}, 0);
    EXPECT_EQ(taken.value("one"), QRectF(35, -5, 10, 10));
}

TEST(CanvasEdgeSegment, PlaceLabelsSizesItsRegionWithTheGivenClearance)
{
    const CanvasEdgeSegment a({0, 0}, {100, 0});
    const QList<QRectF> cards{QRectF(45, 4, 10, 10)}; // just under the middle pill
    // At 0 the card is near the link and moves the pill; at −5 the region is the link's own line,
    // the card is not near, and the pill stays on the middle.
    EXPECT_NE(CanvasEdgeSegment::placeLabels({{"e", a, {10, 10}}}, cards, {}, 0).value("e"), QRectF(45, -5, 10, 10));
    EXPECT_EQ(CanvasEdgeSegment::placeLabels({{"e", a, {10, 10}}}, cards, {}, -5).value("e"), QRectF(45, -5, 10, 10));
    // Shrunk past nothing, the region holds nothing, not even a card lying across the whole link.
    EXPECT_EQ(CanvasEdgeSegment::placeLabels({{"e", a, {10, 10}}}, {QRectF(-50, -50, 200, 100)}, {}, -6).value("e"),
              QRectF(45, -5, 10, 10));
}

TEST(CanvasEdgeSegment, IndexedPlacementGivesTheSameRectangles)
{
    // A crowded board of overlapping cards with short links and a few across all of it.
    quint64 state = 12345;
    const auto next = [&state](double range) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return double(state >> 33) / double(1ULL << 31) * range;
    };
    QList<QRectF> cards;
    for (int i = 0; i < 600; ++i)
        cards.append(QRectF(next(3000), next(2000), 60 + next(200), 40 + next(120)));
    QList<CanvasEdgeSegment::LabelRequest> requests;
    for (int i = 0; i < 200; ++i) {
        const QPointF from(next(3000), next(2000));
        const QPointF to = i % 50 == 0 ? QPointF(next(3000), next(2000)) : from + QPointF(next(300), next(300));
        requests.append({QStringLiteral("e%1").arg(i), CanvasEdgeSegment(from, to), QSizeF(30 + next(60), 18)});
    }
    for (const double clearance : {-40.0, -4.0, 0.0, 6.0}) {
        const auto plain = CanvasEdgeSegment::placeLabels(requests, cards, {QRectF(100, 100, 50, 20)}, clearance);
        const auto indexed =
            CanvasEdgeSegment::placeLabelsIndexed(requests, cards, {QRectF(100, 100, 50, 20)}, clearance);
        EXPECT_EQ(plain.size(), 200);
        for (auto it = plain.constBegin(); it != plain.constEnd(); ++it) {
            const QRectF other = indexed.value(it.key());
            // Exactly the same numbers, not merely close ones.
            EXPECT_TRUE(it->x() == other.x() && it->y() == other.y() && it->width() == other.width()
                        && it->height() == other.height())
                << it.key().toStdString() << " at clearance " << clearance;
        }
    }
}
