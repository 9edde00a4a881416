#include "Shared/UIComponents/Inspector.h"
#include "Shared/UIComponents/ToolbarComposerAnchor.h"
#include "TovelText/Font.h"

#include <QApplication>

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(InspectorCard, scalesItsWidthAndInsetsButNotItsCornerOrOutline)
{
    InspectorCard card(2, new QWidget);
    card.resize(card.sizeHint().width(), 400);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.surface()->width(), 560);
    const QRect surface = card.surface()->geometry();
    EXPECT_EQ(surface.left(), 0);
    EXPECT_EQ(surface.top(), 2);
    EXPECT_EQ(card.width() - surface.right() - 1, 16);
    EXPECT_EQ(card.height() - surface.bottom() - 1, 16);
    EXPECT_EQ(card.anchor()->region(), ToolbarComposerRegion::card);
    EXPECT_EQ(card.anchor()->geometry(), card.surface()->rect());
    EXPECT_EQ(InspectorCardMetrics::cornerRadius, 12);
    EXPECT_EQ(InspectorCardMetrics::hairlineWidth, 0.5);
}

TEST(InspectorGroupBox, drawsAHairlineBetweenEachTwoRows)
{
    for (int rows : {1, 3}) {
        InspectorGroupBox box;
        for (int i = 0; i < rows; ++i)
            box.addRow(new InspectorRow(QStringLiteral("Row %1").arg(i), new QWidget));
        box.resize(260, box.sizeHint().height());
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
        const QList<QRectF> lines = box.separatorRects();
        EXPECT_EQ(lines.size(), rows - 1);
        for (const QRectF &line : lines) {
            EXPECT_DOUBLE_EQ(line.height(), 0.5);
            EXPECT_DOUBLE_EQ(line.width(), 260 - 20);
        }
    }
}

TEST(InspectorRow, aLongLabelShrinksToTenPointsThenTruncates)
{
    auto *control = new QWidget;
    control->setFixedSize(60, 20);
    InspectorRow row(QStringLiteral("Paragraph spacing before"), control);
    struct Case {
        int width;
        bool full;
        bool truncated;
    };
    const qreal fullWidth = Font::systemFont(13).width(row.label()->text());
    for (const Case &c : {Case{int(fullWidth) + 100, true, false}, Case{int(fullWidth * 0.9) + 76, false, false}, Case{120, false, true}}) {
        row.resize(c.width, 34);
        row.show();
        QApplication::processEvents();
        const qreal size = row.label()->shownPointSize();
        EXPECT_EQ(size == 13, c.full) << c.width;
        EXPECT_GE(size, 10) << c.width;
        EXPECT_EQ(row.label()->shownText() != row.label()->text(), c.truncated) << c.width;
        if (c.truncated) {
            EXPECT_EQ(size, 10);
        }
    }
    row.resize(300, 10);
    EXPECT_EQ(row.height(), 34);
}

TEST(InspectorAccordion, collapsingRemovesTheContentAndTurnsTheChevron)
{
    bool expanded = false;
    int made = 0;
    QPointer<QWidget> lastContent;
    InspectorAccordion accordion(QStringLiteral("Spacing"), ToolbarBinding<bool>::to(expanded), [&] {
        ++made;
        auto *content = new QWidget;
        lastContent = content;
        return content;
    });
    accordion.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&accordion));
    EXPECT_EQ(accordion.content(), nullptr);
    EXPECT_EQ(accordion.chevronSymbol(), QStringLiteral("chevron.right"));
    QTest::mouseClick(accordion.header(), Qt::LeftButton);
    EXPECT_TRUE(expanded);
    EXPECT_EQ(made, 1);
    EXPECT_NE(accordion.content(), nullptr);
    EXPECT_EQ(accordion.chevronSymbol(), QStringLiteral("chevron.down"));
    QTest::mouseClick(accordion.header(), Qt::LeftButton);
    EXPECT_FALSE(expanded);
    EXPECT_EQ(accordion.content(), nullptr);
    EXPECT_TRUE(lastContent.isNull());
    EXPECT_EQ(accordion.chevronSymbol(), QStringLiteral("chevron.right"));
    expanded = true;
    accordion.updateView();
    EXPECT_EQ(made, 2);
}

TEST(InspectorPanel, isTitledAndItsHideButtonOnlyEverHides)
{
    QList<bool> writes;
    bool shown = true;
    InspectorPanel panel({[&] { return shown; }, [&](const bool &v) { shown = v; writes.append(v); }}, new QWidget);
    EXPECT_EQ(panel.width(), 250);
    EXPECT_EQ(panel.title()->text(), QStringLiteral("INSPECTOR"));
    EXPECT_EQ(panel.hideButton()->toolTip(), QStringLiteral("Hide Inspector"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    EXPECT_FALSE(shown);
    EXPECT_EQ(writes, (QList<bool>{false, false}));
}
