/*
 * Checks that a popover opens at the bottom edge of its anchor, takes the size of its content, and
 * on closing reports once and deletes itself, whether closed by a call or by a click elsewhere in
 * the window.
 */
#include "Shared/UIComponents/Popover.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

TEST(Popover, ShowsBelowItsAnchorAndTellsWhenItCloses)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (Popover::Behavior behavior : {Popover::Behavior::transient, Popover::Behavior::semitransient}) {
        auto *content = new QLabel(QStringLiteral("content"));
        content->setFixedSize(100, 50);
        QPointer<Popover> popover = new Popover(behavior, content);
        popover->setAnimated(false);
        int closed = 0;
        popover->setOnClose([&] { ++closed; });
        popover->showRelativeTo(&window, QRect(50, 60, 1, 20));
        EXPECT_TRUE(popover->isVisible());
        // The anchor rectangle starts at y 60 and is 20 tall, so the popover's top belongs at
        // window y 80.
        EXPECT_EQ(popover->geometry().top(), window.mapToGlobal(QPoint(0, 80)).y());
        EXPECT_EQ(popover->size(), QSize(100, 50));
        if (behavior == Popover::Behavior::semitransient) {
            // Working in one of our windows closes it.
            QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 250));
        } else {
            popover->close();
        }
        // Deferred deletion waits for an event loop, so it is flushed by hand before the pointer
        // is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(popover.isNull()) << "deleted on close";
    }
}
