/*
 * Checks the arithmetic of two settings layouts: one packs tiles into rows that wrap at a given
 * width, the other gives a pane a fixed width and a height taken from its first widget. The static
 * functions are tested on bare sizes first, then the layouts are given real widgets to show that
 * they follow the same sums.
 */
#include "Shared/UIComponents/ZanthSettingsPaneSizer.h"
#include "Shared/UIComponents/ZanthSettingsTileRow.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

namespace {

QList<QSizeF> tiles(int count, QSizeF size) { return QList<QSizeF>(count, size); }

QList<int> rowLengths(const QList<ZanthSettingsTileRow::Row> &rows)
{
    QList<int> lengths;
    for (const auto &row : rows)
        lengths.append(int(row.size()));
    return lengths;
}

} // namespace

TEST(SettingsTileRow, PacksAndSizes)
{
    struct Case {
        const char *name;
        QList<QSizeF> sizes;
        std::optional<qreal> width;
        QList<int> rows;
        QSizeF size;
    };
    // The spacing is 10 between tiles and 20 between rows. Three tiles of 100 need 3 * 100 + 2 *
    // 10 = 320. At 319 the third wraps, giving a width of 210 and a height of 40 + 20 + 40 = 100.
    // A tile wider than the limit still gets a row, and the reported width is held to the limit of
    // 200. No tiles give one empty row, not zero rows.
    const QList<Case> cases = {
        {"empty", {}, 0, {0}, {0, 0}},
        {"empty, unlimited", {}, std::nullopt, {0}, {0, 0}},
        {"exact fit", tiles(3, {100, 40}), 320, {3}, {320, 40}},
        {"one short", tiles(3, {100, 40}), 319, {2, 1}, {210, 100}},
        {"no width: one row", tiles(5, {100, 40}), std::nullopt, {5}, {540, 40}},
        {"oversized tile alone", {{500, 40}, {50, 30}}, 200, {1, 1}, {200, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rowLengths(ZanthSettingsTileRow::rows(c.sizes, c.width, 10)), c.rows);
        EXPECT_EQ(ZanthSettingsTileRow::sizeThatFits(c.sizes, c.width, 10, 20), c.size);
    }
}

TEST(SettingsTileRow, RowsAreTopAlignedAndStartBelowTheTallestTile)
{
    // Two tiles take 210 of the 215 available, so the third wraps. The 60-tall tile sets where the
    // second row starts, at y 71.
    const QList<QSizeF> sizes = {{100, 30}, {100, 60}, {100, 20}};
    const QList<QPointF> origins =
        ZanthSettingsTileRow::placements(sizes, QRectF(5, 7, 215, 500), 10, 4);
    EXPECT_EQ(origins, (QList<QPointF>{{5, 7}, {115, 7}, {5, 7 + 60 + 4}}));
}

TEST(SettingsTileRow, LaysOutWidgetsByTheirSizeHints)
{
    QWidget host;
    auto *layout = new ZanthSettingsTileRow(10, 4, &host);
    QList<QWidget *> children;
    for (int i = 0; i < 3; ++i) {
        auto *child = new QWidget;
        // Heights are 30, 40 and 50, so the first row of two is 40 tall and the third tile starts
        // at 40 + 4 = 44.
        child->setFixedSize(100, 30 + 10 * i);
        layout->addWidget(child);
        children.append(child);
    }
    EXPECT_EQ(layout->sizeHint(), QSize(320, 50));
    EXPECT_EQ(layout->heightForWidth(319), 40 + 4 + 50);
    layout->setGeometry(QRect(0, 0, 319, 200));
    EXPECT_EQ(children[2]->geometry(), QRect(0, 44, 100, 50));
}

TEST(SettingsPaneSizer, HeightIsRoundedUpCappedAndAtLeastOne)
{
    struct Case {
        qreal wanted, maxHeight, height;
    };
    // The lower limit of one is applied after the cap, so a maximum of 0.5 still yields 1.
    for (const Case &c : {Case{100.2, 500, 101}, Case{700, 500, 500}, Case{0, 500, 1}, Case{100, 0.5, 1}}) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(ZanthSettingsPaneSizer::height(c.wanted, c.maxHeight), c.height);
    }
}

TEST(SettingsPaneSizer, SizesFromTheFirstAndPlacesAllOverTheBounds)
{
    QWidget host;
    auto *sizer = new ZanthSettingsPaneSizer(300, 500);
    EXPECT_EQ(sizer->sizeHint(), QSize(300, 1));
    auto *first = new QWidget;
    first->setFixedSize(120, 80);
    auto *second = new QWidget;
    second->setFixedSize(50, 400);
    sizer->addWidget(first);
    sizer->addWidget(second);
    host.setLayout(sizer);
    // The width is the pane's own, and the 400-tall second widget does not count towards the
    // height.
    EXPECT_EQ(sizer->sizeHint(), QSize(300, 80));

    // Widgets without a fixed size are needed here, since a fixed size would keep them from
    // filling the bounds.
    auto *plainFirst = new QWidget;
    auto *plainSecond = new QWidget;
    QWidget other;
    auto *placing = new ZanthSettingsPaneSizer(300, 500, &other);
    placing->addWidget(plainFirst);
    placing->addWidget(plainSecond);
    placing->setGeometry(QRect(0, 0, 300, 90));
    EXPECT_EQ(plainFirst->geometry(), QRect(0, 0, 300, 90));
    EXPECT_EQ(plainSecond->geometry(), QRect(0, 0, 300, 90));
}
