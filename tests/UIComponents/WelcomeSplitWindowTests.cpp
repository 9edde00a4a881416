/*
 * Covers the welcome window from its geometry to its texts. WelcomeWindowLayout starts from
 * estimated column frames, and the split view controller replaces them with measured ones once its
 * columns are in a shown window. The fixture connects layout, columns, controller and window,
 * while the pure calculations are tested without any widget. The remaining tests deal with reduced
 * motion, folder paths and relative dates, where the settings or the current time are supplied by
 * the test.
 */
#include "Shared/Themes/SystemSettings.h"
#include "Shared/UIComponents/WelcomeRecentText.h"
#include "Shared/UIComponents/WelcomeSplitWindow.h"
#include "Shared/UIComponents/WelcomeWindowLayout.h"

#include "Themes/FakeSettingsPortal.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QSplitterHandle>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/timezone.h>

#include <memory>

namespace {

using Insets = WelcomeWindowLayout::EdgeInsets;

TEST(WelcomeSplitWindow, CardWidthLeavesBothInsetsAndNeverGoesNegative)
{
    // The inset is 8 on each side: 260 - 16 = 244. A width of 10 would give -6 and is held at 0.
    EXPECT_DOUBLE_EQ(WelcomeSplitWindow::cardWidth(260), 244);
    EXPECT_DOUBLE_EQ(WelcomeSplitWindow::cardWidth(10), 0);
}

TEST(WelcomeWindowLayout, StartsFromEstimatesAndSignalsOnlyRealChanges)
{
    WelcomeWindowLayout layout(QSizeF(800, 500), 260);
    // The sidebar is inset by 8 on all sides, which leaves 500 - 16 = 484 in height. The content
    // begins at its right edge, 8 + 244 = 252, and takes the remaining 548.
    EXPECT_EQ(layout.sidebarFrame(), QRectF(8, 8, 244, 484));
    EXPECT_EQ(layout.contentFrame(), QRectF(252, 0, 548, 500));
    EXPECT_EQ(layout.windowSize(), QSizeF(800, 500));

    QSignalSpy sidebar(&layout, &WelcomeWindowLayout::sidebarFrameChanged);
    QSignalSpy contentMoves(&layout, &WelcomeWindowLayout::contentFrameChanged);
    QSignalSpy size(&layout, &WelcomeWindowLayout::windowSizeChanged);
    // An update with an empty column frame is refused as a whole. Neither the valid frame beside
    // it nor the new window size of 900 is taken over.
    layout.update(QRectF(0, 0, 0, 500), QRectF(10, 0, 700, 500), QSizeF(900, 500));
    layout.update(QRectF(0, 0, 244, 500), QRectF(), QSizeF(900, 500));
    EXPECT_EQ(sidebar.count() + contentMoves.count() + size.count(), 0);
    EXPECT_EQ(layout.windowSize(), QSizeF(800, 500));

    // Only the sidebar differs from the estimate, so it alone signals, and repeating the same
    // values signals nothing.
    layout.update(QRectF(0, 0, 244, 500), QRectF(252, 0, 548, 500), QSizeF(800, 500));
    layout.update(QRectF(0, 0, 244, 500), QRectF(252, 0, 548, 500), QSizeF(800, 500));
    EXPECT_EQ(sidebar.count(), 1);
    EXPECT_EQ(contentMoves.count(), 0);
    EXPECT_EQ(size.count(), 0);
    EXPECT_EQ(layout.sidebarFrame(), QRectF(0, 0, 244, 500));
}

TEST(WelcomeWindowLayout, PaddingCarriesTheContainersEdgesOntoThePlacedRectangle)
{
    struct Case {
        QRectF placing, container;
        Insets expected;
    };
    // The insets run top, left, bottom, right. For the first case the bottom is 500 - 8 - 484 = 8
    // and the right 800 - 8 - 244 = 548. An edge that lies outside the container gives 0 and not a
    // negative inset.
    const Case cases[] = {
        {{8, 8, 244, 484}, {0, 0, 800, 500}, {8, 8, 8, 548}},
        {{-10, 20, 100, 100}, {0, 0, 800, 500}, {20, 0, 380, 710}},
        {{700, 450, 200, 100}, {0, 0, 800, 500}, {450, 700, 0, 0}},
        {{0, 0, 800, 500}, {0, 0, 800, 500}, {0, 0, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WelcomeWindowLayout::padding(c.placing, c.container), c.expected) << c.placing.x();

    WelcomeWindowLayout layout(QSizeF(800, 500), 260);
    // The column's own frame is the container here. The sidebar starts at y = 8 and ends at 492,
    // so the top is 60 - 8 = 52 and the bottom 492 - 160 = 332.
    EXPECT_EQ(layout.padding(QRectF(8, 60, 244, 100), WelcomeWindowLayout::Column::sidebar), (Insets{52, 0, 332, 0}));
    EXPECT_EQ(layout.padding(QRectF(300, 20, 400, 400), WelcomeWindowLayout::Column::content),
              (Insets{20, 48, 80, 100}));
}

TEST(WelcomeSplitViewController, FrameCountsTheTopEdgeFromTheContainersTop)
{
    EXPECT_EQ(WelcomeSplitViewController::frame(QRectF(10, 20, 100, 50), QSizeF(400, 300), true),
              QRectF(10, 20, 100, 50));
    // With the origin at the bottom the top edge becomes 300 - 20 - 50 = 230; the x position and
    // the size stay the same.
    EXPECT_EQ(WelcomeSplitViewController::frame(QRectF(10, 20, 100, 50), QSizeF(400, 300), false),
              QRectF(10, 230, 100, 50));
}

// Builds a complete welcome window for each test. The columns and the controller are raw pointers
// because they end up below the window, which deletes them as its Qt children.
class WelcomeWindowTest : public ::testing::Test {
protected:
    // Declared before the window and so destroyed after it, since the controller keeps being
    // handed this layout's address.
    WelcomeWindowLayout layout{QSizeF(800, 500), 260};
    QWidget *sidebar = new QWidget;
    QWidget *content = new QWidget;
    WelcomeSplitViewController *split = new WelcomeSplitViewController(sidebar, content, 260, &layout);
    std::unique_ptr<WelcomeWindow> window{WelcomeSplitWindow::makeWindow(QStringLiteral("Welcome"), QSize(800, 500), split)};
};

TEST_F(WelcomeWindowTest, IsAFixedWindowWithAnEmptyToolbarThatStays)
{
    EXPECT_EQ(window->windowTitle(), u"Welcome");
    EXPECT_EQ(window->minimumSize(), QSize(800, 500));
    EXPECT_EQ(window->maximumSize(), QSize(800, 500));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    // The fixture's unique_ptr owns the window, so deletion on close would destroy it twice.
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(window->property("zanthTitleHidden").toBool());
    EXPECT_TRUE(window->property("zanthTitlebarTransparent").toBool());

    auto *toolbar = window->findChild<QToolBar *>(WelcomeWindow::toolbarName);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(toolbar->actions().isEmpty());
    EXPECT_FALSE(toolbar->isMovable());
    EXPECT_EQ(toolbar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(window->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(window->focusWidget(), content);

    // The router reaches the window as a responder: the toggle is taken, does nothing, and is disabled.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *responder = dynamic_cast<CommandResponder *>(window.get());
    ASSERT_NE(responder, nullptr);
    EXPECT_TRUE(responder->respondToCommand(WelcomeWindow::toggleToolbarCommand, {}));
    EXPECT_TRUE(toolbar->isVisible());
    // There are three answers: true or false for a command the window handles, and no value for
    // one it does not know. An unknown command is also not taken by respondToCommand.
    EXPECT_EQ(window->validateCommand(WelcomeWindow::toggleToolbarCommand), std::optional<bool>(false));
    EXPECT_EQ(window->validateCommand(QStringLiteral("performClose:")), std::nullopt);
    EXPECT_FALSE(responder->respondToCommand(QStringLiteral("performClose:"), {}));
}

TEST_F(WelcomeWindowTest, SidebarKeepsItsWidthAndTheDividerNeitherMovesNorCollapses)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(sidebar->width(), 244);
    EXPECT_FALSE(split->isCollapsible(0));
    EXPECT_FALSE(split->isCollapsible(1));

    // Handle 1 is the one between the two columns; a QSplitter keeps handle 0 hidden.
    QSplitterHandle *divider = split->handle(1);
    const QPoint middle = divider->rect().center();
    QTest::mousePress(divider, Qt::LeftButton, {}, middle);
    QTest::mouseMove(divider, middle + QPoint(120, 0));
    QTest::mouseRelease(divider, Qt::LeftButton, {}, middle + QPoint(120, 0));
    // Sizes set from code must be resisted just like the drag above.
    split->setSizes({400, 399});
    EXPECT_EQ(sidebar->width(), 244);
    EXPECT_GT(content->width(), 0);
}

TEST_F(WelcomeWindowTest, MeasuresBothColumnsInWindowCoordinates)
{
    // Created before the window is shown, so that the first measurement is counted too.
    QSignalSpy contentMoves(&layout, &WelcomeWindowLayout::contentFrameChanged);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Gives pending layout and resize events a chance to arrive before the frames are read.
    QCoreApplication::processEvents();
    const QPoint sidebarAt = sidebar->mapTo(window.get(), QPoint(0, 0));
    const QPoint contentAt = content->mapTo(window.get(), QPoint(0, 0));
    EXPECT_EQ(layout.sidebarFrame(), QRectF(QPointF(sidebarAt), QSizeF(sidebar->size())));
    EXPECT_EQ(layout.contentFrame(), QRectF(QPointF(contentAt), QSizeF(content->size())));
    EXPECT_EQ(layout.sidebarFrame().width(), 244);
    EXPECT_EQ(layout.windowSize(), QSizeF(800, 500));
    EXPECT_GT(contentMoves.count(), 0);

    // A column that changes its geometry is measured again.
    content->setFixedWidth(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(layout.contentFrame().width(), 300);
}

TEST(WelcomeSplitViewController, MeasuresNothingOutsideAWindow)
{
    WelcomeWindowLayout layout(QSizeF(800, 500), 260);
    WelcomeSplitViewController split(new QWidget, new QWidget, 260, &layout);
    split.resize(600, 400);
    // Even a direct call leaves the estimates in place as long as the columns are not in a window.
    split.measureColumns();
    EXPECT_EQ(layout.sidebarFrame(), QRectF(8, 8, 244, 484));
}

TEST(WelcomeSplitWindow, HostedContentDoesNotSizeItsHost)
{
    auto *big = new QWidget;
    // A minimum this large would normally force the surrounding window to grow, so the host must
    // report no size of its own.
    big->setMinimumSize(2000, 2000);
    std::unique_ptr<QWidget> hosted(WelcomeSplitWindow::hosting(big));
    EXPECT_EQ(hosted->minimumSizeHint(), QSize(0, 0));
    EXPECT_EQ(hosted->sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    hosted->resize(300, 200);
    hosted->show();
    EXPECT_EQ(hosted->size(), QSize(300, 200));
}

TEST(WelcomeMotion, ReduceMotionAppliesTheChangeWithoutAnimation)
{
    const Animation fade = Animation::easeInOut(0.3);
    for (const bool reduce : {false, true}) {
        // The motion setting is read through a shared object, so a fake portal supplies it. The
        // change has to run in both cases; only the animation passed to it differs.
        SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), reduce ? 1u : 0u));
        std::optional<Animation> used;
        withWelcomeMotionSafe(fade, [&](const Animation &animation) { used = animation; });
        ASSERT_TRUE(used.has_value());
        EXPECT_EQ(*used, reduce ? Animation::none() : fade);
    }
    // The settings object outlives this test, so a fresh fake portal removes the reduced-motion
    // value for the tests that follow.
    SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
}

TEST(WelcomeRecentText, FolderWritesTheHomeFolderAsATilde)
{
    struct Case {
        const char *file, *home, *expected;
    };
    // A slash at the end of the home folder makes no difference. "/Users/me/Notes/" is itself the
    // recent item, so its folder is the home. "/Users/meg" begins with the same letters but is
    // another folder, and without a home nothing is shortened.
    const Case cases[] = {
        {"/Users/me/a.md", "/Users/me", "~"},
        {"/Users/me/a.md", "/Users/me/", "~"},
        {"/Users/me/Notes/a.md", "/Users/me", "~/Notes"},
        {"/Users/me/Notes/a.md", "/Users/me/", "~/Notes"},
        {"/Users/me/Notes/", "/Users/me", "~"},
        {"/Users/meg/Notes/a.md", "/Users/me", "/Users/meg/Notes"},
        {"/Users/me/Notes/a.md", "", "/Users/me/Notes"},
        {"/a.md", "", "/"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WelcomeRecentText::folder(QUrl::fromLocalFile(QString::fromUtf8(c.file)), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.expected))
            << c.file << " in " << c.home;
}

TEST(WelcomeRecentText, RealHomeIsAFolderReadOnce)
{
    const QString &home = WelcomeRecentText::realHome();
    EXPECT_FALSE(home.isEmpty());
    EXPECT_TRUE(QDir(home).isAbsolute());
    // Equal addresses show that both calls return the same stored string.
    EXPECT_EQ(&home, &WelcomeRecentText::realHome());
}

TEST(WelcomeRecentText, RelativeDatesInEnglish)
{
    UErrorCode status = U_ZERO_ERROR;
    // The calendar runs in GMT to match the UTC dates, so both change day at the same moment.
    icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), icu::Locale::getUS(), status);
    ASSERT_TRUE(U_SUCCESS(status));
    const icu::Locale english = icu::Locale::getUS();
    // The words for today and yesterday name the present day, so `now` is the present, at noon.
    const QDateTime now(QDateTime::currentDateTimeUtc().date(), QTime(12, 0), Qt::UTC);
    const auto text = [&](const QDateTime &date) {
        return WelcomeRecentText::relativeDate(date, now, calendar, english);
    };
    const QDate today = now.date();
    // Three hours before noon is still the same day; with the real time of day this could fall on
    // yesterday.
    EXPECT_EQ(text(now.addSecs(-3 * 3600)), u"Today");
    EXPECT_EQ(text(now.addDays(-1)), u"Yesterday");
    // Midnight yesterday is 36 hours back, so calendar days are counted and not spans of 24 hours.
    EXPECT_EQ(text(QDateTime(today.addDays(-1), QTime(0, 0), Qt::UTC)), u"Yesterday");
    EXPECT_EQ(text(now.addDays(-3)), QLocale(QLocale::English).dayName(today.addDays(-3).dayOfWeek()));
    // Six days back is the last day shown by its weekday. At seven the name would be that of
    // today, and a date is used, as with Jul 8 below.
    EXPECT_EQ(text(now.addDays(-6)), QLocale(QLocale::English).dayName(today.addDays(-6).dayOfWeek()));

    // Away from the present, with a fixed now in the middle of a year.
    const QDateTime midYear(QDate(2024, 7, 15), QTime(12, 0), Qt::UTC);
    const auto fixed = [&](const QDateTime &date) {
        return WelcomeRecentText::relativeDate(date, midYear, calendar, english);
    };
    EXPECT_EQ(fixed(midYear.addDays(-40)), u"Jun 5");
    EXPECT_EQ(fixed(midYear.addDays(-7)), u"Jul 8");
    // A day in the future gets a date even when it is only one day away.
    EXPECT_EQ(fixed(midYear.addDays(1)), u"Jul 16");
    // The year is written only when it differs from that of the present day passed in.
    EXPECT_EQ(fixed(QDateTime(QDate(2023, 12, 30), QTime(9, 0), Qt::UTC)), u"Dec 30, 2023");
    EXPECT_EQ(fixed(midYear.addDays(-2)), u"Saturday");
}

} // namespace
