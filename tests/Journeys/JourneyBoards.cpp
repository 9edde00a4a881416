/*
 * Finds a board's row in the sidebar and opens it with a click, works out where a card is drawn,
 * and drags the mouse across a widget in small moves. A failed lookup is recorded as a test
 * failure and answered with null or a default point, so the caller must check before using the
 * result.
 */
#include "JourneyBoards.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/TovelMainWindow.h"

#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace JourneyBoards {

CanvasBoardView *openBySidebar(Journey &journey, const QString &relativePath)
{
    TovelOutlineSidebar *tree = nullptr;
    for (TovelOutlineSidebar *each : journey.mainWindow().findChildren<TovelOutlineSidebar *>()) {
        if (each->isVisible())
            tree = each;
    }
    EXPECT_NE(tree, nullptr) << "no sidebar is shown";
    if (!tree)
        return nullptr;
    // Only the last suffix goes: "Plans/Week.v2.canvas" is looked for as "Week.v2". The folder is
    // dropped too, and only top-level rows are compared, the first match winning.
    const QString name = QFileInfo(relativePath).completeBaseName();
    QModelIndex found;
    const bool listed = Journey::waitUntil([&] {
        for (int row = 0; row < tree->model()->rowCount(); ++row) {
            const QModelIndex index = tree->model()->index(row, 0);
            if (index.data(Qt::DisplayRole).toString() == name) {
                found = index;
                return true;
            }
        }
        return false;
    });
    EXPECT_TRUE(listed) << "no sidebar row " << qPrintable(name);
    if (!listed)
        return nullptr;
    // The row must be scrolled into view first, since its rectangle is in viewport coordinates and
    // a click outside them would miss it.
    tree->scrollTo(found);
    Journey::settle();
    journey.click(tree->viewport(), tree->visualRect(found).center());
    CanvasBoardView *board = nullptr;
    Journey::waitUntil([&] {
        for (CanvasBoardView *each : journey.mainWindow().findChildren<CanvasBoardView *>()) {
            if (each->isVisible())
                board = each;
        }
        return board != nullptr;
    });
    EXPECT_NE(board, nullptr) << "the sidebar did not open the board " << qPrintable(relativePath);
    Journey::settle(200);
    return board;
}

QPoint cardCentre(const CanvasBoardView &board, const QString &id)
{
    const auto node = board.document().node(id);
    EXPECT_TRUE(node.has_value()) << "no card " << qPrintable(id);
    // A missing card gives (0, 0), which is also a valid position.
    return node ? board.toWidget(board.viewRect(*node).center()).toPoint() : QPoint();
}

void drag(Journey &, QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int steps = 6;
    for (int step = 1; step <= steps; ++step) {
        // Multiplying before dividing makes the last move land exactly on `to`: over 100 pixels,
        // step 1 gives 17 and step 6 gives 100.
        QTest::mouseMove(widget, from + (to - from) * step / steps);
        Journey::settle(10);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    Journey::settle();
}

} // namespace JourneyBoards
