/*
 * Checks how content insets and a minimum document height change the vertical scroll range, and
 * which mouse event the view exposes while its selection changes. The tests share a small view
 * filled with numbered lines and compare the scroll bar's limits with the laid-out height. The
 * last test sends a press, a move and a release by hand and reads the current event from inside
 * the selectionChanged signal.
 */
#include "TovelText/TextView.h"

#include "common/TestEnvironment.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct InsetView {
    TextView view;
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit InsetView(int lines)
    {
        view.layoutManager()->setDefaultFont(font);
        view.setCaretBlinks(false);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A hidden bar still has its range and value, which the tests read, and takes no room from
        // the viewport.
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(300, 200);
        view.show();
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("Line %1").arg(i);
        view.setString(text.join(u'\n'));
    }
    qreal documentHeight()
    {
        LayoutManager *manager = view.layoutManager();
        // The used rect is only complete once the whole container is laid out, so layout is forced
        // before it is read.
        manager->ensureLayoutForTextContainer(view.textContainer());
        // The container inset applies above and below the text, hence twice.
        return manager->usedRectForTextContainer(view.textContainer()).height() + 2 * view.textContainerInset().height();
    }
};

} // namespace

TEST(TextViewContentInsets, WidenTheScrollRangeAndShiftTheDocumentAtTheStart)
{
    InsetView f(40);
    EXPECT_TRUE(f.view.automaticallyAdjustsContentInsets());
    QScrollBar *bar = f.view.verticalScrollBar();
    const qreal height = f.documentHeight();
    // Lets pending events run, so that the range is read after any posted update.
    QCoreApplication::processEvents();
    const int plainMaximum = bar->maximum();
    ASSERT_EQ(plainMaximum, int(std::ceil(height)) - f.view.viewport()->height());

    f.view.setContentInsets(QMarginsF(0, 30, 0, 120));
    // The top inset extends the range below zero, and the bottom inset adds to the maximum.
    EXPECT_EQ(bar->minimum(), -30);
    EXPECT_EQ(bar->maximum(), plainMaximum + 120);
    // A view resting at the start stays there, so the document's top shows 30 points down.
    EXPECT_EQ(bar->value(), -30);
    EXPECT_EQ(f.view.documentPoint({0, 30}), QPointF(0, 0));

    // Scrolled into the text, the view stays where it is when the insets go again.
    bar->setValue(100);
    f.view.setContentInsets({});
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), plainMaximum);
    EXPECT_EQ(bar->value(), 100);

    f.view.setAutomaticallyAdjustsContentInsets(false);
    EXPECT_FALSE(f.view.automaticallyAdjustsContentInsets());
}

TEST(TextViewContentInsets, MinimumDocumentHeightOnlyEverGrowsTheRange)
{
    InsetView f(3);
    QScrollBar *bar = f.view.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    f.view.setMinimumDocumentHeight(500);
    EXPECT_EQ(bar->maximum(), 500 - f.view.viewport()->height());
    f.view.setMinimumDocumentHeight(10);
    // A minimum below the real height has no effect, and it also replaces the earlier 500, so the
    // range shrinks back.
    EXPECT_EQ(bar->maximum(), 0);
}

TEST(TextViewCurrentMouseEvent, IsTheEventWhoseHandlerChangedTheSelection)
{
    InsetView f(3);
    QList<std::pair<QEvent::Type, Qt::MouseButton>> seen;
    QObject::connect(&f.view, &TextView::selectionChanged, &f.view, [&] {
        const QMouseEvent *event = f.view.currentMouseEvent();
        seen.append(event ? std::pair(event->type(), event->button()) : std::pair(QEvent::None, Qt::NoButton));
    });
    // A pointer selection is reported once it is finished, while the release is handled.
    const QPoint from = f.view.viewportPoint(f.view.firstRectForCharacterRange({8, 1}).center()).toPoint();
    const QPoint to = f.view.viewportPoint(f.view.firstRectForCharacterRange({18, 1}).center()).toPoint();
    QTest::mousePress(f.view.viewport(), Qt::LeftButton, {}, from);
    // A move has no button of its own; the held left button goes in the separate buttons argument.
    QMouseEvent drag(QEvent::MouseMove, to, f.view.viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.view.viewport(), &drag);
    QTest::mouseRelease(f.view.viewport(), Qt::LeftButton, {}, to);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0), std::pair(QEvent::MouseButtonRelease, Qt::LeftButton));
    EXPECT_GT(f.view.selectedRange().length, 0);
    // The event is available only while it is being handled.
    EXPECT_EQ(f.view.currentMouseEvent(), nullptr);

    seen.clear();
    QTest::keyClick(&f.view, Qt::Key_Right);
    ASSERT_EQ(seen.size(), 1);
    // None is what the listener records for a null event: a key changed the selection, not the
    // mouse.
    EXPECT_EQ(seen.first().first, QEvent::None);
}
