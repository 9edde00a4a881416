/*
 * Checks the shared widgets by building real ones, sending them events or new sizes, and reading
 * back geometry, painted pixels and signal counts. Widgets whose layout matters are resized and
 * shown, then the event loop gets a turn, because positions read before that turn may be stale.
 * Hover is reached by sending enter and leave events straight to the widget, and the fade is
 * stepped by setting the animation's time, so the hover case waits for nothing. Column fitting is
 * checked twice, first as plain arithmetic and then through a real layout.
 */
#include "Shared/UIComponents/EmptyStateView.h"
#include "Shared/UIComponents/HoverHighlight.h"
#include "Shared/UIComponents/SplitColumnFit.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Shared/UIComponents/ZanthStatusBar.h"
#include "Shared/UIComponents/ZanthTreeView.h"

#include "Shared/Themes/ZanthTheme.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace {

void enter(QWidget *widget)
{
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Delivery is synchronous and takes no ownership, so an event on the stack is enough.
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

QImage painted(QWidget &widget)
{
    // The format needs an alpha channel and a transparent start, and leaving out
    // DrawWindowBackground keeps the palette background away, so the alpha read later comes from
    // the widget's own painting.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ZanthStatusBar, aSingleItemKeepsTheTopDividerAndTheFullInsets)
{
    ZanthStatusBar bar;
    auto *item = new QLabel(QStringLiteral("120 words"));
    bar.addItem(item);
    bar.resize(300, 30);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.layout()->contentsMargins(), QMargins(12, 4, 12, 4));
    EXPECT_EQ(item->x(), 12);
    EXPECT_EQ(bar.divider()->geometry(), QRect(0, 0, 300, 1));
    EXPECT_TRUE(bar.divider()->isVisible());
    const QImage image = painted(bar);
    EXPECT_EQ(image.pixelColor(150, 25), ZanthTheme::windowBg().resolved());

    auto *second = new QLabel(QStringLiteral("Saved"));
    bar.addItem(second);
    QCoreApplication::processEvents();
    // QRect::right() is left + width - 1, so 1 is added to reach the first pixel past the item,
    // and 16 is the gap. An item at 12 that is 60 wide has right() 71, which puts the second at
    // 88.
    EXPECT_EQ(second->x(), item->geometry().right() + 1 + 16);
}

TEST(EmptyStateView, staysCentredInALargePaneAndWrapsALongSubtitle)
{
    EmptyStateView empty(QStringLiteral("point.3.connected.trianglepath.dotted"), QStringLiteral("No notes <yet>"),
                         QStringLiteral("Write a note and link it to another: the graph draws every note of the "
                                        "vault with the links between them, and this text is long enough to wrap."));
    empty.resize(1200, 900);
    empty.show();
    QCoreApplication::processEvents();
    const QRect stack = empty.stack()->geometry();
    // Half of 1200 by 900; the tolerance of 2 absorbs integer rounding.
    EXPECT_NEAR(stack.center().x(), 600, 2);
    EXPECT_NEAR(stack.center().y(), 450, 2);
    EXPECT_EQ(empty.titleLabel()->text(), "No notes <yet>");
    // With automatic format detection, "<yet>" could be taken for a tag and vanish from the title.
    EXPECT_EQ(empty.titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(empty.symbolView()->pointSize(), 48);
    EXPECT_FALSE(empty.symbolView()->symbol().isNull());
    // Wrapped: taller than one line.
    QLabel *subtitle = empty.subtitleLabel();
    EXPECT_GT(subtitle->height(), 2 * subtitle->fontMetrics().height());

    empty.resize(260, 500);
    QCoreApplication::processEvents();
    EXPECT_LE(subtitle->width(), 260);
    EXPECT_GE(empty.stack()->geometry().left(), 0);
}

TEST(ZanthTreeView, indicatorsFollowChildrenAndSelectionWritesTheIdOrNone)
{
    // An empty child list and std::nullopt differ: Inbox is a container with nothing in it, so it
    // keeps its indicator with zero rows, while Loose is a leaf without one.
    const QList<ZanthTreeNode> nodes = {
        {QStringLiteral("inbox"), QStringLiteral("Inbox"), QList<ZanthTreeNode>{}},
        {QStringLiteral("projects"), QStringLiteral("Projects"),
         QList<ZanthTreeNode>{{QStringLiteral("alpha"), QStringLiteral("Alpha"), std::nullopt}}},
        {QStringLiteral("loose"), QStringLiteral("Loose"), std::nullopt},
    };
    ZanthTreeView tree(nodes, std::nullopt);
    ZanthTreeModel *model = tree.treeModel();
    const QModelIndex inbox = model->index(0, 0);
    const QModelIndex loose = model->index(2, 0);
    EXPECT_TRUE(model->hasChildren(inbox));
    EXPECT_EQ(model->rowCount(inbox), 0);
    EXPECT_FALSE(model->hasChildren(loose));
    const QModelIndex alpha = model->index(0, 0, model->index(1, 0));
    EXPECT_EQ(alpha.data().toString(), "Alpha");
    EXPECT_EQ(model->parent(alpha), model->index(1, 0));

    tree.resize(300, 300);
    tree.show();
    QCoreApplication::processEvents();
    EXPECT_GE(tree.visualRect(loose).height(), ZanthTreeView::minimumRowHeight);

    QSignalSpy written(&tree, &ZanthTreeView::selectionChanged);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(loose).center());
    ASSERT_EQ(written.count(), 1);
    EXPECT_EQ(tree.selection(), std::optional<QString>(QStringLiteral("loose")));
    tree.selectionModel()->clearSelection();
    // Clearing the selection is a write of its own, which leaves the id as nullopt.
    ASSERT_EQ(written.count(), 2);
    EXPECT_EQ(tree.selection(), std::nullopt);
    // The owner's changes show without writing back.
    tree.setSelection(QStringLiteral("alpha"));
    EXPECT_EQ(written.count(), 2);
    EXPECT_EQ(tree.selectionModel()->selectedRows().value(0), alpha);
}

TEST(HoverHighlight, showsThePlateOnEntryFadesItOnLeaveAndStaysWhilePresenting)
{
    QWidget row;
    row.resize(120, 28);
    HoverHighlight *highlight = hoverHighlight(&row, 6);
    QVariantAnimation *animation = highlight->animation();
    EXPECT_EQ(animation->duration(), 90);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    EXPECT_EQ(painted(row).pixelColor(60, 14).alpha(), 0);

    enter(&row);
    EXPECT_TRUE(highlight->isHovering());
    // Jumps to the end of the 90 ms run, so the amount is exactly 1.
    animation->setCurrentTime(90);
    EXPECT_EQ(highlight->amount(), 1);
    QColor plate = ZanthTheme::textSecondary().resolved();
    // The plate takes 0.14 of the text colour's own alpha: an opaque colour gives about 36 of 255.
    plate.setAlphaF(plate.alphaF() * 0.14);
    EXPECT_NEAR(painted(row).pixelColor(60, 14).alpha(), plate.alpha(), 1);
    // The rounded corner stays clear.
    EXPECT_EQ(painted(row).pixelColor(0, 0).alpha(), 0);

    leave(&row);
    // Halfway in time OutCubic has covered 0.875 of its way, so a little of the plate must remain.
    animation->setCurrentTime(45);
    EXPECT_GT(highlight->amount(), 0);
    animation->setCurrentTime(90);
    EXPECT_EQ(highlight->amount(), 0);

    highlight->setPresenting(true);
    // No animation time passes here: presenting sets the full amount at once, without a pointer
    // over the row.
    EXPECT_EQ(highlight->amount(), 1);
    EXPECT_GT(painted(row).pixelColor(60, 14).alpha(), 0);
    highlight->setPresenting(false);
    EXPECT_EQ(highlight->amount(), 0);
}

TEST(SplitColumnFit, reportsAtLeastItsMinimumAndFillsTheBoundsItIsGiven)
{
    // A missing width gives the minimum and a missing height gives 0. A width of 200 is raised to
    // 252, while 300 passes unchanged.
    const struct {
        std::optional<qreal> width, height;
        QSizeF expected;
    } cases[] = {
        {std::nullopt, std::nullopt, QSizeF(252, 0)},
        {200, 600, QSizeF(252, 600)},
        {300, 600, QSizeF(300, 600)},
        {std::nullopt, 400, QSizeF(252, 400)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SplitColumnFit::size(252, {c.width, c.height}), c.expected);

    // Content that would like more room than the column gets.
    auto *content = new QLabel(QString(80, u'm'));
    // Guards the checks below, which would prove nothing if the label fitted into the minimum
    // anyway.
    ASSERT_GT(content->minimumSizeHint().width(), 252);
    std::unique_ptr<QWidget> column(splitColumn(content, 252));
    EXPECT_EQ(column->sizeHint(), QSize(252, 0));
    EXPECT_EQ(column->layout()->minimumSize(), QSize(252, 0));
    // 200 is less than the reported minimum, yet the content must take the given rectangle and not
    // spill over it.
    column->layout()->setGeometry(QRect(0, 0, 200, 600));
    EXPECT_EQ(content->geometry(), QRect(0, 0, 200, 600));
}
