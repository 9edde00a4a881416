/*
 * Drives the inspector's widgets with real clicks and resizes and reads back geometry, pixels and
 * bound variables. A bound bool is the state a test shares with an accordion or panel: a click
 * writes through the binding, and a change made by the test reaches the accordion on updateView().
 * Animations are not waited for: a test fetches motion(), sets its current time and checks the
 * size limits at that point. Tests that click, grab or map coordinates first wait for the window
 * to be exposed, so that layout has run.
 */
#include "Shared/UIComponents/Inspector.h"
#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/ToolbarComposerAnchor.h"
#include "Shared/UIComponents/ToolbarComposition.h"
#include "TovelText/Font.h"

#include <QApplication>

#include <QAbstractButton>
#include <QHBoxLayout>

#include "Themes/FakeSettingsPortal.h"
#include <QTest>

#include <gtest/gtest.h>

TEST(InspectorCard, scalesItsWidthAndInsetsButNotItsCornerOrOutline)
{
    // The first argument is the scale: the surface is 280 wide with 8 to its right at scale 1, and
    // 560 with 16 at scale 2.
    InspectorCard card(2, new QWidget);
    card.resize(card.sizeHint().width(), 400);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    EXPECT_EQ(card.surface()->width(), 560);
    const QRect surface = card.surface()->geometry();
    EXPECT_EQ(surface.left(), 0);
    EXPECT_EQ(surface.top(), 2);
    // QRect::right() is left + width - 1, so one more pixel comes off to get the real gap: with
    // right() at 559 the card must be 576 wide.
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
            // A line stops short of the box by 20 in all, leaving 240 of the 260.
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
    // The width the text needs at 13 points, its full size. Deriving the cases from it keeps them
    // valid for whatever font is installed.
    const qreal fullWidth = Font::systemFont(13).width(row.label()->text());
    // The first case has 40 to spare beyond text and control. The second leaves about nine tenths
    // of the text's width after the control's 60 and 16 more; 10/13 is about 0.77, so shrinking is
    // enough and nothing is cut. The third leaves at most 60 for the label, too little even at 10
    // points.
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
    // 34 is the row's lower bound, so a resize to 10 is raised to it.
    row.resize(300, 10);
    EXPECT_EQ(row.height(), 34);
}

TEST(InspectorAccordion, collapsingRemovesTheContentAndTurnsTheChevron)
{
    bool expanded = false;
    int made = 0;
    // Becomes null when the widget is destroyed, which lets the test see the deletion without
    // touching freed memory.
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
    // content() is null as soon as the section closes, while the old widget lives on until its
    // fold ends.
    EXPECT_EQ(accordion.content(), nullptr);
    EXPECT_EQ(accordion.chevronSymbol(), QStringLiteral("chevron.right"));
    // The content folds away, then goes.
    ASSERT_NE(accordion.motion(), nullptr);
    // Jumping to the end finishes the fold at once, and the widget must be gone without a pass
    // through the event loop.
    accordion.motion()->setCurrentTime(accordion.motion()->duration());
    EXPECT_TRUE(lastContent.isNull());
    // Writing the variable tells the accordion nothing by itself; updateView() makes it read the
    // binding and build a second content.
    expanded = true;
    accordion.updateView();
    EXPECT_EQ(made, 2);
}

TEST(InspectorAccordion, unfoldsAndFoldsOverAThreeTwentiethsSecondEaseInOutWhateverReduceMotion)
{
    SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u));
    bool expanded = false;
    InspectorAccordion accordion(QStringLiteral("Spacing"), ToolbarBinding<bool>::to(expanded), [] {
        auto *content = new QWidget;
        content->setFixedHeight(60);
        return content;
    });
    accordion.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&accordion));
    QTest::mouseClick(accordion.header(), Qt::LeftButton);
    QVariantAnimation *unfolding = accordion.motion();
    ASSERT_NE(unfolding, nullptr);
    EXPECT_EQ(unfolding->duration(), 150);
    // A quarter of the time covers about 13% of the way. The tolerance is tight enough to tell
    // this curve from a quadratic ease in and out, which gives 0.125.
    EXPECT_NEAR(unfolding->easingCurve().valueForProgress(0.25), 0.1291, 0.002);
    // The content's 60 plus 12 more is a travel of 72. The curve is symmetric, so half the time
    // gives 36.
    EXPECT_EQ(unfolding->endValue().toInt(), 60 + 4 + 8);
    EXPECT_EQ(accordion.content()->maximumHeight(), 0);
    unfolding->setCurrentTime(75);
    EXPECT_EQ(accordion.content()->maximumHeight(), 36);
    unfolding->setCurrentTime(150);
    // The limit is lifted at the end; left at 72 it would keep the content from growing later.
    EXPECT_EQ(accordion.content()->maximumHeight(), QWIDGETSIZE_MAX);

    // Folding half way and unfolding again ends the fold at once: one content, made afresh.
    QTest::mouseClick(accordion.header(), Qt::LeftButton);
    accordion.motion()->setCurrentTime(75);
    QTest::mouseClick(accordion.header(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // An old content left behind by the interrupted fold would be a fourth direct child.
    EXPECT_EQ(accordion.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(), 3);

    // The owner's own updates do not animate.
    expanded = false;
    accordion.updateView();
    EXPECT_EQ(accordion.content(), nullptr);
    // The last click began an unfolding, and the update must leave no motion of it behind.
    EXPECT_EQ(accordion.motion(), nullptr);
    // The settings object is shared, so a plain portal goes back in for the tests that follow.
    SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
}

TEST(InspectorPanel, foldsAwayOverAFifthOfASecondAfterItsHideButton)
{
    bool shown = true;
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    auto *panel = new InspectorPanel(ToolbarBinding<bool>::to(shown), new QWidget);
    row->addWidget(new QWidget);
    row->addWidget(panel);
    host.resize(600, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    QTest::mouseClick(panel->hideButton(), Qt::LeftButton);
    EXPECT_FALSE(shown);
    QVariantAnimation *folding = panel->motion();
    ASSERT_NE(folding, nullptr);
    EXPECT_EQ(folding->duration(), 200);
    EXPECT_EQ(folding->easingCurve(), Animation::easeInOut(0.2).easingCurve());
    folding->setCurrentTime(100);
    EXPECT_EQ(panel->maximumWidth(), 125);
    folding->setCurrentTime(200);
    EXPECT_TRUE(panel->isHidden());
    // Once hidden, the panel has its fixed width back, so showing it again does not start from a
    // width of 0.
    EXPECT_EQ(panel->minimumWidth(), 250);
    EXPECT_EQ(panel->maximumWidth(), 250);
}

TEST(InspectorCard, clipsItsContentToTheRoundedShape)
{
    auto *content = new QWidget;
    // A plain child widget fills no background by default; without this there would be no red to
    // look for.
    content->setAutoFillBackground(true);
    QPalette red = content->palette();
    red.setColor(QPalette::Window, Qt::red);
    content->setPalette(red);
    content->setMinimumHeight(200);
    InspectorCard card(1, content);
    card.resize(card.sizeHint().width(), 300);
    card.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&card));
    const QImage image = card.surface()->grab().toImage();
    // With the content in the surface's corner, this pixel is 11 * sqrt(2), about 15.6, from the
    // centre of the corner's arc, so it lies outside the radius of 12. Twelve further in each way
    // is well inside.
    const QPoint corner = content->mapTo(card.surface(), QPoint(1, 1));
    EXPECT_NE(image.pixelColor(corner), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(corner + QPoint(12, 12)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(content->mapTo(card.surface(), content->rect().center())), QColor(Qt::red));
}

TEST(InspectorCard, givesTheToolbarCompositionItsCardSpanInAWindow)
{
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QWidget, 1);
    auto *card = new InspectorCard(1, new QWidget);
    row->addWidget(card);
    window.resize(900, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int left = card->surface()->mapTo(&window, QPoint(0, 0)).x();
    const auto span = ToolbarComposition::anchor(ToolbarComposerRegion::card, &window);
    ASSERT_TRUE(span.has_value());
    // The span is in window coordinates: the card ends at 892, 8 before the edge, and being 280
    // wide begins at 612.
    EXPECT_DOUBLE_EQ(span->lower, left);
    EXPECT_DOUBLE_EQ(span->upper, left + 280);
    EXPECT_DOUBLE_EQ(span->upper, 900 - 8);
}

TEST(InspectorPanel, isTitledAndItsHideButtonOnlyEverHides)
{
    QList<bool> writes;
    bool shown = true;
    // The binding logs its writes, since the bool alone cannot tell two writes of false from one.
    InspectorPanel panel({[&] { return shown; }, [&](const bool &v) { shown = v; writes.append(v); }}, new QWidget);
    EXPECT_EQ(panel.width(), 250);
    EXPECT_EQ(panel.title()->text(), QStringLiteral("INSPECTOR"));
    EXPECT_EQ(panel.hideButton()->toolTip(), QStringLiteral("Hide Inspector"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    // The bool is already false here. A button that toggled would write true and bring the panel
    // back.
    QTest::mouseClick(panel.hideButton(), Qt::LeftButton);
    EXPECT_FALSE(shown);
    EXPECT_EQ(writes, (QList<bool>{false, false}));
}
