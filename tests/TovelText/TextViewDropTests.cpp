// Drops delivered the way the window system delivers them: Qt picks the widget under the pointer
// that accepts drops (here the view's viewport) and sends it the drag and drop events.
#include "TovelText/TextView.h"

#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

struct Dropped {
    bool dragAccepted = false;
    bool dropAccepted = false;
};

// Drags `data` over the window to `at` (window coordinates), then drops it there.
Dropped dragAndDrop(QWidget &window, const QMimeData &data, QPoint at)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    const QPlatformDragQtResponse drag = QWindowSystemInterface::handleDrag(window.windowHandle(), &data, at, actions, Qt::LeftButton, Qt::NoModifier);
    const QPlatformDropQtResponse drop = QWindowSystemInterface::handleDrop(window.windowHandle(), &data, at, actions, Qt::LeftButton, Qt::NoModifier);
    return {drag.isAccepted(), drop.isAccepted()};
}

} // namespace

TEST(TextViewDrop, TextDroppedOnTheViewGoesInWhereItLands)
{
    QWidget window;
    window.resize(320, 200);
    auto *view = new TextView;
    view->setParent(&window);
    view->setGeometry(10, 10, 300, 180);
    view->setString(QStringLiteral("hello world"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMimeData data;
    data.setText(QStringLiteral("big "));
    const auto pointBefore = [view](qsizetype index) {
        const QRectF caret = view->caretRectForInsertionPoint(index, SelectionAffinity::downstream);
        return view->viewport()->mapTo(view->window(), view->viewportPoint(caret.center()).toPoint() + QPoint(1, 0));
    };

    Dropped result = dragAndDrop(window, data, pointBefore(6));
    EXPECT_TRUE(result.dragAccepted);
    EXPECT_TRUE(result.dropAccepted);
    EXPECT_EQ(view->string(), QStringLiteral("hello big world"));

    // A read-only view turns the drag away and keeps its text.
    view->setEditable(false);
    result = dragAndDrop(window, data, pointBefore(0));
    EXPECT_FALSE(result.dragAccepted);
    EXPECT_FALSE(result.dropAccepted);
    EXPECT_EQ(view->string(), QStringLiteral("hello big world"));
}
