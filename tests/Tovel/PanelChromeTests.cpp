/*
 * Checks panel chrome widgets by building each one directly, laying it out at a fixed size, and
 * reading back labels, geometry, masks and signals. Colours are compared with the theme's resolved
 * values, and one row is painted to an image to see where its hairline falls. Hover is driven by
 * synthetic enter and leave events, once with reduced motion and once by moving the animation's
 * clock by hand, so no test waits for real time. Floating availability and reduced motion are
 * process-wide switches, so each is held in a scope object around the widgets that depend on it.
 */
#include "Tovel/Panels/TovelFloatingPanel.h"
#include "Tovel/Panels/TovelIconSegments.h"
#include "Tovel/Panels/TovelPanelGroup.h"
#include "Tovel/Panels/TovelPanelRow.h"
#include "Tovel/Panels/TovelPanelSectionTitle.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelTestSupport.h"
#include "TovelText/SystemFonts.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

// Reads the palette entry rather than painted pixels, so the widgets under test must colour their
// labels through WindowText for these checks to see it.
QColor textColour(QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

// Rows built here get the separator flag set to true and no click action. Tests that need a row
// without a separator, or one with an action, call the constructor themselves.
std::unique_ptr<TovelPanelRow> row(std::optional<QString> symbol, std::optional<QString> context,
                                   std::optional<QString> trailing, bool dimmed, qreal indent,
                                   const QString &title = QStringLiteral("Title"))
{
    return std::make_unique<TovelPanelRow>(symbol, title, SystemFonts::font(13), context, trailing, dimmed, indent,
                                           true, nullptr);
}

// The destructor sets the switch to false rather than to its earlier value. Scopes therefore must
// not be nested: when an inner one ends, floating is off for the rest of the outer one.
struct ScopedFloating {
    explicit ScopedFloating(bool available) { setFloatingAvailable(available); }
    ~ScopedFloating() { setFloatingAvailable(false); }
};

} // namespace

TEST(TovelPanelSectionTitle, showsTheCountOnlyWhenThereIsOneAndZeroAsADigit)
{
    // The title holds markup on purpose: the label has to show the characters as typed, not read
    // them as rich text.
    TovelPanelSectionTitle alone(QStringLiteral("Links <i>"), std::nullopt);
    EXPECT_EQ(alone.countLabel(), nullptr);
    EXPECT_EQ(alone.titleLabel()->text(), "Links <i>");
    EXPECT_EQ(alone.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(alone.accessibleName(), "Links <i>");

    // A count of 0 is still a present count, so it gets a label and a place in the accessible
    // name. Only nullopt means that there is no count label.
    TovelPanelSectionTitle zero(QStringLiteral("Backlinks"), 0);
    ASSERT_NE(zero.countLabel(), nullptr);
    EXPECT_EQ(zero.countLabel()->text(), "0");
    EXPECT_EQ(zero.accessibleName(), "Backlinks 0");
    EXPECT_EQ(rgba(textColour(zero.countLabel())), rgba(ZanthTheme::textSecondary().resolved()));
}

TEST(TovelPanelRow, aBareRowIsThirtyFourTallAndItsSeparatorIgnoresTheIndent)
{
    // With indents 0 and 24 the left content margin becomes 10 and 34, while the separator inset
    // stays at 10. A symbol moves the inset to 34, again the same for both indents.
    for (qreal indent : {0.0, 24.0}) {
        auto bare = row(std::nullopt, std::nullopt, std::nullopt, false, indent);
        EXPECT_EQ(bare->sizeHint().height(), 34) << indent;
        EXPECT_EQ(bare->separatorInset(), 10.0) << indent;
        EXPECT_EQ(bare->layout()->contentsMargins().left(), int(indent) + 10);
        auto withSymbol = row(QStringLiteral("bold"), std::nullopt, std::nullopt, false, indent);
        EXPECT_EQ(withSymbol->separatorInset(), 34.0) << indent;
    }
    // The hairline is drawn from the inset on.
    auto bare = row(std::nullopt, std::nullopt, std::nullopt, false, 24);
    // The indent of 24 puts the content at x = 34 but leaves the inset at 10. So x = 5 on the top
    // pixel row must be transparent, and x = 15 must be drawn although it lies left of the
    // content.
    bare->resize(200, 34);
    const QImage image = paintedImage(*bare);
    EXPECT_EQ(image.pixelColor(5, 0).alpha(), 0);
    EXPECT_GT(image.pixelColor(15, 0).alpha(), 0);
}

TEST(TovelPanelRow, aDimmedRowDimsOnlyItsTitleAndCallerTextStaysPlain)
{
    // The two rows differ in the dimmed flag, so only the title colours may differ. The context
    // carries markup to show that text from the caller is kept literally.
    auto dimmed = row(QStringLiteral("bold"), QStringLiteral("in <b>Notes</b>"), QStringLiteral("3"), true, 0);
    auto normal = row(QStringLiteral("bold"), QStringLiteral("context"), QStringLiteral("3"), false, 0);
    const QColor primary = ZanthTheme::textPrimary().resolved();
    const QColor secondary = ZanthTheme::textSecondary().resolved();
    EXPECT_EQ(rgba(textColour(dimmed->titleLabel())), rgba(secondary));
    EXPECT_EQ(rgba(textColour(normal->titleLabel())), rgba(primary));
    for (TovelPanelRow *r : {dimmed.get(), normal.get()}) {
        EXPECT_EQ(rgba(textColour(r->contextLabel())), rgba(secondary));
        EXPECT_EQ(rgba(textColour(r->trailingLabel())), rgba(secondary));
        EXPECT_EQ(r->contextLabel()->textFormat(), Qt::PlainText);
        EXPECT_EQ(r->titleLabel()->textFormat(), Qt::PlainText);
    }
    EXPECT_EQ(dimmed->contextLabel()->text(), "in <b>Notes</b>");
}

TEST(TovelPanelRow, aClickRunsTheActionAndTheHoverBackgroundAnimatesUnlessMotionIsReduced)
{
    int clicks = 0;
    // The action is the last argument, and the false before it turns the separator off, which is
    // why separatorInset is nullopt below.
    TovelPanelRow clickable(std::nullopt, QStringLiteral("Open"), SystemFonts::font(13), std::nullopt, std::nullopt,
                            false, 0, false, [&clicks] { ++clicks; });
    clickable.resize(200, 34);
    clickable.show();
    QTest::mouseClick(&clickable, Qt::LeftButton, {}, QPoint(150, 17));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickable.separatorInset(), std::nullopt);

    {
        // With motion reduced, the amount has to reach 1 or 0 during the enter or leave event
        // itself, because nothing runs the event loop between the event and the check.
        const ScopedReduceMotion reduced(true);
        auto r = row(std::nullopt, std::nullopt, std::nullopt, false, 0);
        enter(r.get());
        EXPECT_TRUE(r->isHovering());
        EXPECT_EQ(r->hoverAmount(), 1);
        leave(r.get());
        EXPECT_EQ(r->hoverAmount(), 0);
    }
    // Set explicitly so that the row takes the animated path. The row is created inside this
    // scope, after the reduced one has ended.
    const ScopedReduceMotion motion(false);
    auto r = row(std::nullopt, std::nullopt, std::nullopt, false, 0);
    enter(r.get());
    EXPECT_TRUE(r->isHovering());
    // Under way, not there yet; driven to its end it shows fully.
    EXPECT_LT(r->hoverAmount(), 1);
    // The animation is found through the object tree, so the row must stay its parent, directly or
    // through another child.
    auto *animation = r->findChild<QVariantAnimation *>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->duration(), ZanthTheme::Motion::hover().durationMs());
    // Setting the clock to the full duration applies the end value at once, without waiting for
    // timer ticks.
    animation->setCurrentTime(animation->duration());
    EXPECT_EQ(r->hoverAmount(), 1);
    // The same animation object serves the way out. Its full duration must now mean 0, so leaving
    // has to animate towards a new end value; playing the old animation backwards would reach 0 at
    // time 0 instead.
    leave(r.get());
    animation->setCurrentTime(animation->duration());
    EXPECT_EQ(r->hoverAmount(), 0);
}

TEST(TovelPanelGroup, stacksItsRowsWithoutSpacingOnATintedRoundedBox)
{
    TovelPanelGroup group;
    auto first = new TovelPanelRow(std::nullopt, QStringLiteral("A"), SystemFonts::font(13), std::nullopt,
                                   std::nullopt, false, 0, false, nullptr);
    auto second = new TovelPanelRow(std::nullopt, QStringLiteral("B"), SystemFonts::font(13), std::nullopt,
                                    std::nullopt, false, 0, true, nullptr);
    group.addContent(first);
    group.addContent(second);
    // The height is exactly two rows of 34, so a gap or an outer margin would shift the second row
    // away from y = 34.
    group.resize(240, 68);
    group.show();
    // Lets pending layout work finish, so that the geometries read next are the final ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(first->geometry(), QRect(0, 0, 240, 34));
    EXPECT_EQ(second->geometry(), QRect(0, 34, 240, 34));
    // The rounded box cuts off the corner pixel but must keep the point in the middle, where the
    // second row begins.
    EXPECT_FALSE(group.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(group.mask().contains(QPoint(120, 34)));
}

TEST(TovelIconSegments, aValueNoItemCarriesKeepsTheSegmentAndAClickWritesItsValue)
{
    // Each item is a value, a symbol name and a label; the label serves as tooltip and accessible
    // name. The third symbol name is one meant not to be found, and its segment must still exist
    // and be clickable.
    TovelIconSegments segments({{QStringLiteral("a"), QStringLiteral("bold"), QStringLiteral("Bold")},
                                {QStringLiteral("b"), QStringLiteral("italic"), QStringLiteral("Italic")},
                                {QStringLiteral("c"), QStringLiteral("missing.symbol"), QStringLiteral("Other")}},
                               QStringLiteral("b"), QStringLiteral("Style"));
    segments.resize(150, 28);
    segments.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(segments.accessibleName(), "Style");
    EXPECT_EQ(segments.selectedSegment(), 1);
    const QList<QToolButton *> buttons = segments.segments();
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0]->toolTip(), "Bold");
    EXPECT_EQ(buttons[2]->accessibleName(), "Other");
    EXPECT_EQ(buttons[0]->width(), buttons[1]->width());
    EXPECT_LE(buttons[0]->iconSize().width(), 16);

    // No item has this value, so the selection stays on index 1 instead of being cleared or
    // falling back to the first segment.
    segments.setSelection(QStringLiteral("zzz"));
    EXPECT_EQ(segments.selectedSegment(), 1);
    // The spy starts after the unknown value was set, so it counts the click and whatever follows.
    QSignalSpy written(&segments, &TovelIconSegments::selectionChanged);
    QTest::mouseClick(buttons[2], Qt::LeftButton);
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(written.at(0).at(0).toString(), "c");
    EXPECT_EQ(segments.selectedSegment(), 2);
    // Setting the selection from code moves the segment but must not emit selectionChanged, so the
    // count stays at 1. Otherwise an owner that writes the value back on each signal would hear
    // its own change.
    segments.setSelection(QStringLiteral("a"));
    EXPECT_EQ(segments.selectedSegment(), 0);
    EXPECT_EQ(written.count(), 1);
}

TEST(TovelFloatingPanel, withoutFloatingOnlyTheLeadingDividerWithItTheCardPaddedAndClipped)
{
    {
        const ScopedFloating off(false);
        auto *content = new QWidget;
        // Without floating, the function returns the content widget itself, so this pointer owns
        // the content directly.
        std::unique_ptr<QWidget> framed(tovelFloatingPanel(content));
        EXPECT_EQ(framed.get(), content);
        framed->resize(200, 300);
        framed->show();
        QCoreApplication::processEvents();
        // The one direct child is the divider: one pixel wide, at the left edge, over the full
        // height of 300.
        const QList<QWidget *> children = content->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(children.size(), 1);
        EXPECT_EQ(children[0]->geometry(), QRect(0, 0, 1, 300));
    }
    const ScopedFloating on(true);
    auto *content = new QWidget;
    // With floating, the result is a new outer frame. The content sits in a card inside it and is
    // deleted through the parent chain, so it must not be deleted separately.
    std::unique_ptr<QWidget> frame(tovelFloatingPanel(content));
    ASSERT_NE(frame.get(), content);
    frame->resize(200, 300);
    frame->show();
    QCoreApplication::processEvents();
    QWidget *card = content->parentWidget();
    // From a 200 by 300 frame the card leaves 0 on the left, 4 above, 200 - 192 = 8 on the right
    // and 300 - 4 - 288 = 8 below. The content then fills the card without further padding.
    EXPECT_EQ(card->geometry(), QRect(0, 4, 192, 288));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 192, 288));
    EXPECT_FALSE(card->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(card->mask().contains(QPoint(96, 144)));
    // The leading divider belongs to the form without floating, so here the content gets no extra
    // child.
    EXPECT_TRUE(content->findChildren<QWidget *>().isEmpty());
}
