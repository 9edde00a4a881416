#include "Tovel/TabStrip/TabStripView.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelStore/VaultStore.h"

#include "TovelTestSupport.h"
#include "common/DiskVault.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QToolTip>
#include <QWheelEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Twelve notes "n01" to "n12", a note in a folder and a board.
QList<std::pair<QString, QByteArray>> files()
{
    QList<std::pair<QString, QByteArray>> list;
    for (int i = 1; i <= 12; ++i)
        list.append({QStringLiteral("n%1.md").arg(i, 2, 10, QLatin1Char('0')), QByteArray()});
    list.append({QStringLiteral("Projects/Inbox/Plan.md"), QByteArray()});
    return list;
}

// `top` painted over the opaque `bottom`.
QColor over(const QColor &bottom, const QColor &top)
{
    const qreal a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

QString id(int i)
{
    return QStringLiteral("n%1.md").arg(i, 2, 10, QLatin1Char('0'));
}

QStringList ids(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(id(i));
    return list;
}

// A strip over a real store, `width` wide (the strip's content has 8 points less).
struct Strip : DiskVault {
    std::unique_ptr<TabStripView> strip;

    explicit Strip(int width = 1008, const QStringList &tabs = {}, const std::optional<QString> &selected = std::nullopt)
        : DiskVault(files())
    {
        store->setOpenTabs(tabs);
        store->assignSelectedNoteID(selected);
        strip = std::make_unique<TabStripView>(*store);
        strip->resize(width, TabStripView::stripHeight);
        strip->show();
    }

    // Lets the deferred reveal and every animation finish.
    void settle()
    {
        QCoreApplication::processEvents();
        QTRY_VERIFY_WITH_TIMEOUT(!strip->isAnimating(), 3000);
        QCoreApplication::processEvents();
    }

    QPoint centre(const QString &tab) const { return strip->tabRect(tab)->center().toPoint(); }
    QPoint closeCentre(const QString &tab) const { return strip->closeButtonRect(tab)->center().toPoint(); }
    void move(const QPoint &at) { QTest::mouseMove(strip.get(), at); }
    void click(const QPoint &at) { QTest::mouseClick(strip.get(), Qt::LeftButton, {}, at); }
    bool visible(const QString &tab) const
    {
        const QRectF r = *strip->tabRect(tab);
        const QRectF region = strip->regionRect();
        return r.left() >= region.left() - 0.5 && r.right() <= region.right() + 0.5;
    }
};

} // namespace

TEST(TabStripLayout, EveryTabOneWidthFromOneRule)
{
    struct Case {
        int tabs;
        qreal available;
        TabStripView::Layout expected;
    };
    const Case cases[] = {
        {5, 908, {150, 750, false}},
        {12, 908, {96, 848, true}},
        {0, 908, {150, 0, false}},
        {-1, 908, {150, 0, false}},
        {1, 908, {150, 150, false}},
        // 3 × 96 = 288 within 287.6 + 0.5: fits; within 287.4 + 0.5 it does not.
        {3, 317.6, {96, 288, false}},
        {3, 317.4, {96, 257.4, true}},
        // No room at all: the region never goes below zero.
        {2, 20, {96, 0, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tabs << " tabs in " << c.available);
        const TabStripView::Layout l = TabStripView::layout(c.tabs, c.available);
        EXPECT_DOUBLE_EQ(l.tabWidth, c.expected.tabWidth);
        EXPECT_NEAR(l.regionWidth, c.expected.regionWidth, 1e-9);
        EXPECT_EQ(l.overflowing, c.expected.overflowing);
    }
}

TEST(TabStripLayout, EdgesFadeOnlyWhereTabsAreHidden)
{
    const TabStripView::Layout fits{150, 750, false};
    const TabStripView::Layout over{96, 848, true};
    struct Case {
        const char *name;
        TabStripView::Layout layout;
        qreal offset;
        TabStripView::Fade expected;
    };
    const qreal f = 18.0 / 848;
    const Case cases[] = {
        {"fits", fits, 0, {18.0 / 750, 1, 1}},
        {"at rest, tabs hidden on the right", over, 0, {f, 1, 0}},
        {"scrolled to the end", over, 848 - 12 * 96, {f, 0, 1}},
        {"in the middle", over, -100, {f, 0, 0}},
        {"within a point of either end", over, -0.5, {f, 1, 0}},
        {"no region, fitting", {150, 0, false}, 0, {0.5, 1, 1}},
        {"no region, overflowing", {96, 0, true}, 0, {0.5, 1, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TabStripView::Fade fade = TabStripView::edgeFadeMask(c.layout, 12, c.offset);
        EXPECT_NEAR(fade.fraction, c.expected.fraction, 1e-9);
        EXPECT_EQ(fade.leading, c.expected.leading);
        EXPECT_EQ(fade.trailing, c.expected.trailing);
    }
}

TEST(TabStripLayout, SymbolsByKindAndTitlesByFileName)
{
    struct Case {
        const char *path;
        std::optional<QString> symbol;
        const char *title;
    };
    const Case cases[] = {
        {"Boards/Plan.canvas", QStringLiteral("square.grid.2x2"), "Plan"},
        {"Boards/Plan.CaNvAs", QStringLiteral("square.grid.2x2"), "Plan"},
        {"Papers/paper.PDF", QStringLiteral("doc.richtext"), "paper"},
        {"photo.png", QStringLiteral("photo"), "photo"},
        {"notes/v1.2.md", std::nullopt, "v1.2"},
        {"sheet.csv", std::nullopt, "sheet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        // The title comes from the file, not the note's heading.
        const TovelNote note = makeNote(QString::fromUtf8(c.path), QStringLiteral("# Another Title\n"));
        EXPECT_EQ(TabStripView::symbol(note), c.symbol);
        EXPECT_EQ(TabStripView::tabTitle(note), QString::fromUtf8(c.title));
    }
}

TEST(TabStrip, ButtonsFollowTheTabsAndTheMenuShowsOnOverflow)
{
    ScopedReduceMotion reduce(true);
    {
        Strip s;
        EXPECT_TRUE(s.strip->entries().isEmpty());
        EXPECT_EQ(s.strip->newNoteButtonRect(), QRectF(8, 0, 30, 34));
        EXPECT_FALSE(s.strip->allTabsButtonRect());
    }
    {
        // One tab in a wide window; a tab whose note is not loaded is left out.
        Strip s(1008, {id(1), QStringLiteral("Gone.md")}, id(1));
        ASSERT_EQ(s.strip->entries().size(), 1);
        EXPECT_EQ(*s.strip->tabRect(id(1)), QRectF(8, 0, 150, 34));
        EXPECT_FALSE(s.strip->tabRect(QStringLiteral("Gone.md")));
        EXPECT_EQ(s.strip->newNoteButtonRect(), QRectF(158, 0, 30, 34));
        EXPECT_FALSE(s.strip->allTabsButtonRect());
    }
    {
        // Twelve tabs in 908 points: 96 wide, overflowing, the region 848 and the menu after the button.
        Strip s(916, ids(12), id(1));
        EXPECT_EQ(s.strip->currentLayout(), (TabStripView::Layout{96, 848, true}));
        EXPECT_EQ(s.strip->newNoteButtonRect(), QRectF(856, 0, 30, 34));
        EXPECT_EQ(s.strip->allTabsButtonRect(), QRectF(886, 0, 30, 34));
        EXPECT_EQ(s.strip->tabRect(id(2))->width(), 96);
    }
}

TEST(TabStrip, TheSelectedTabIsRevealedWithTheLeastScrolling)
{
    ScopedReduceMotion reduce(true);
    Strip s(916, ids(12), id(1));
    s.settle();
    EXPECT_EQ(s.strip->scrollOffset(), 0);
    EXPECT_FALSE(s.visible(id(12)));

    // Selected from elsewhere, as the quick switcher does: the last tab comes into view at the right edge.
    s.store->setSelectedNoteID(id(12));
    s.settle();
    EXPECT_NEAR(s.strip->scrollOffset(), 848 - 12 * 96, 1e-6);
    EXPECT_TRUE(s.visible(id(12)));
    TabStripView::Fade fade = TabStripView::edgeFadeMask(s.strip->currentLayout(), 12, s.strip->scrollOffset());
    EXPECT_EQ(fade.leading, 0);
    EXPECT_EQ(fade.trailing, 1);

    // Selecting a hidden tab at the left scrolls only as far as its leading edge.
    s.store->setSelectedNoteID(id(1));
    s.settle();
    EXPECT_EQ(s.strip->scrollOffset(), 0);

    // The all-tabs menu marks the selected note; choosing an item selects it and reveals its tab.
    std::unique_ptr<QMenu> menu(s.strip->makeAllTabsMenu());
    ASSERT_EQ(menu->actions().size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(menu->actions()[i]->text(), QStringLiteral("n%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(!menu->actions()[i]->icon().isNull(), i == 0) << i;
    }
    menu->actions()[10]->trigger();
    s.settle();
    EXPECT_EQ(s.store->selectedNoteID(), id(11));
    EXPECT_TRUE(s.visible(id(11)));

    // A change of the tabs reveals the selected tab again: moved to the end, then with a tab closed.
    s.store->setSelectedNoteID(id(1));
    s.settle();
    QStringList reordered = ids(12);
    reordered.append(reordered.takeFirst());
    s.store->setOpenTabs(reordered);
    s.settle();
    EXPECT_NEAR(s.strip->scrollOffset(), 848 - 12 * 96, 1e-6);
    s.store->closeTab(id(2));
    s.settle();
    EXPECT_TRUE(s.visible(id(1)));
    EXPECT_NEAR(s.strip->scrollOffset(), 848 - 11 * 96, 1e-6);
}

TEST(TabStrip, TheMenuButtonOpensTheListOfTabs)
{
    ScopedReduceMotion reduce(true);
    Strip s(916, ids(12), id(3));
    s.click(s.strip->allTabsButtonRect()->center().toPoint());
    QMenu *menu = s.strip->openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->actions().size(), 12);
    menu->close();
}

TEST(TabStrip, CloseButtonsShowOnTheActiveAndTheHoveredTabOnly)
{
    ScopedReduceMotion reduce(true);
    Strip s(1008, ids(4), id(2));
    EXPECT_TRUE(s.strip->showsCloseButton(id(2)));
    EXPECT_FALSE(s.strip->showsCloseButton(id(3)));

    // A hidden close button takes no clicks: the click selects its tab.
    s.click(s.closeCentre(id(3)));
    EXPECT_EQ(s.store->openTabs(), ids(4));
    EXPECT_EQ(s.store->selectedNoteID(), id(3));

    // Hovered, the close button of another tab shows and closes that tab alone.
    s.move(s.centre(id(4)));
    EXPECT_EQ(s.strip->hoveredID(), id(4));
    EXPECT_TRUE(s.strip->showsCloseButton(id(4)));
    s.move(s.closeCentre(id(4)));
    s.click(s.closeCentre(id(4)));
    EXPECT_EQ(s.store->openTabs(), ids(3));
    EXPECT_EQ(s.store->selectedNoteID(), id(3));

    // The active tab's close button closes it; the store picks the tab now in its place.
    s.click(s.closeCentre(id(3)));
    EXPECT_EQ(s.store->openTabs(), ids(2));
    EXPECT_EQ(s.store->selectedNoteID(), id(2));
}

TEST(TabStrip, DividersAvoidTheActiveAndTheHoveredTab)
{
    ScopedReduceMotion reduce(true);
    Strip s(1008, ids(5), id(2));
    const auto dividers = [&] {
        QList<bool> shown;
        for (int i = 1; i <= 5; ++i)
            shown.append(s.strip->showsDivider(id(i)));
        return shown;
    };
    // Nothing beside the active second tab, nothing after the last.
    EXPECT_EQ(dividers(), (QList<bool>{false, false, true, true, false}));
    s.move(s.centre(id(4)));
    EXPECT_EQ(dividers(), (QList<bool>{false, false, false, false, false}));
    s.move(s.centre(id(1)));
    EXPECT_EQ(dividers(), (QList<bool>{false, false, true, true, false}));
    leave(s.strip.get());
    EXPECT_FALSE(s.strip->hoveredID());

    // What is drawn: the divider line at the third tab's trailing edge, none at the first's.
    const QImage image = paintedImage(*s.strip);
    const QColor window = ZanthTheme::windowBg().resolved();
    const QColor divider = over(window, ZanthTheme::dividerColor().resolved());
    const int third = int(s.strip->tabRect(id(3))->right()) - 1;
    const int first = int(s.strip->tabRect(id(1))->right()) - 1;
    EXPECT_TRUE(near(QColor::fromRgba(image.pixel(third, 17)), divider)) << qPrintable(rgba(image.pixel(third, 17)));
    EXPECT_TRUE(near(QColor::fromRgba(image.pixel(first, 17)), window)) << qPrintable(rgba(image.pixel(first, 17)));
    // The active card lies on the canvas colour.
    const QPoint card(int(s.strip->tabRect(id(2))->left()) + 20, 7);
    EXPECT_TRUE(near(QColor::fromRgba(image.pixel(card)), ZanthTheme::canvasBg().resolved())) << qPrintable(rgba(image.pixel(card)));
}

TEST(TabStrip, ThePreviewTabIsItalic)
{
    ScopedReduceMotion reduce(true);
    Strip s(1008, ids(3), id(1));
    s.store->setPreviewTabID(id(3));
    EXPECT_EQ(s.strip->italicWeight(id(3)), 1);
    EXPECT_EQ(s.strip->italicWeight(id(1)), 0);
    // The store promotes it: upright at once with Reduce Motion.
    s.store->promoteTab(id(3));
    EXPECT_EQ(s.strip->italicWeight(id(3)), 0);
    EXPECT_FALSE(s.strip->isAnimating());
}

TEST(TabStrip, NewNoteButtonCreatesUntitledWhereNewNotesGo)
{
    ScopedReduceMotion reduce(true);
    Strip s(1008, {QStringLiteral("Projects/Inbox/Plan.md")}, QStringLiteral("Projects/Inbox/Plan.md"));
    ASSERT_EQ(s.store->newNoteFolder(), QStringLiteral("Projects/Inbox"));
    const QPoint button = s.strip->newNoteButtonRect().center().toPoint();
    QHelpEvent help(QEvent::ToolTip, button, s.strip->mapToGlobal(button));
    QCoreApplication::sendEvent(s.strip.get(), &help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("New Note in Inbox"));
    s.click(button);
    EXPECT_TRUE(QFileInfo::exists(s.path(QStringLiteral("Projects/Inbox/Untitled.md"))));
    s.harness.executor.runAll();
    EXPECT_EQ(s.store->selectedNoteID(), QStringLiteral("Projects/Inbox/Untitled.md"));
}

TEST(TabStrip, TabsGrowInAndShrinkOutUnlessMotionIsReduced)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        ScopedReduceMotion reduce(reduced);
        Strip s(1008, {id(1), id(3)}, id(1));
        s.store->setOpenTabs({id(1), id(2), id(3)});
        // Just inserted: transparent; full width at once with Reduce Motion, from zero width otherwise.
        EXPECT_LT(s.strip->presence(id(2)), 0.5);
        const qreal third = s.strip->tabRect(id(3))->left();
        if (reduced)
            EXPECT_EQ(third, 8 + 2 * 150);
        else
            EXPECT_LT(third, 8 + 2 * 150 - 50);
        s.settle();
        EXPECT_EQ(s.strip->presence(id(2)), 1);
        EXPECT_EQ(s.strip->tabRect(id(3))->left(), 8 + 2 * 150);

        // Leaving: the closed tab stays listed where it stood until it has gone.
        s.store->setOpenTabs({id(1), id(3)});
        EXPECT_EQ(s.strip->shownIDs(), (QStringList{id(1), id(2), id(3)}));
        EXPECT_FALSE(s.strip->tabRect(id(2)));
        s.settle();
        EXPECT_EQ(s.strip->shownIDs(), (QStringList{id(1), id(3)}));
        EXPECT_EQ(s.strip->tabRect(id(3))->left(), 8 + 150);

        // Hover and selection changes animate only with full motion.
        s.move(s.centre(id(3)));
        EXPECT_EQ(s.strip->isAnimating(), !reduced);
        s.settle();
        s.store->assignSelectedNoteID(id(3));
        EXPECT_EQ(s.strip->isAnimating(), !reduced);
        s.settle();
    }
}

TEST(TabStrip, TheBottomDividerShowsWithoutFloatingPresentations)
{
    ScopedReduceMotion reduce(true);
    for (const bool floating : {false, true}) {
        setFloatingAvailable(floating);
        Strip s(400);
        const QImage image = paintedImage(*s.strip);
        const QColor bottom = QColor::fromRgba(image.pixel(200, TabStripView::stripHeight - 1));
        const QColor window = ZanthTheme::windowBg().resolved();
        const QColor expected = floating ? window : over(window, ZanthTheme::dividerColor().resolved());
        EXPECT_TRUE(near(bottom, expected)) << floating << ' ' << qPrintable(rgba(bottom));
    }
    setFloatingAvailable(false);
}

TEST(TabStrip, EachTabIsAnAccessibleChildThatSelectsAndCloses)
{
    ScopedReduceMotion reduce(true);
    Strip s(1008, ids(3), id(1));
    QAccessibleInterface *strip = QAccessible::queryAccessibleInterface(s.strip.get());
    ASSERT_NE(strip, nullptr);
    // The three tabs, then the new-note button.
    ASSERT_EQ(strip->childCount(), 4);
    EXPECT_EQ(strip->child(3)->text(QAccessible::Name), QStringLiteral("New Note"));
    EXPECT_EQ(strip->child(3)->role(), QAccessible::Button);
    QAccessibleInterface *second = strip->child(1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("n02"));
    EXPECT_EQ(strip->indexOfChild(second), 1);
    EXPECT_TRUE(strip->child(0)->state().selected);
    EXPECT_FALSE(second->state().selected);
    QAccessibleActionInterface *actions = second->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(), QStringLiteral("Close Tab")}));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(s.store->selectedNoteID(), id(2));
    EXPECT_TRUE(second->state().selected);
    actions->doAction(QStringLiteral("Close Tab"));
    EXPECT_EQ(s.store->openTabs(), (QStringList{id(1), id(3)}));
    EXPECT_EQ(strip->childCount(), 3);
}

TEST(TabStrip, TheWheelScrollsOverflowingTabsWithinTheirRow)
{
    ScopedReduceMotion reduce(true);
    const auto wheel = [](TabStripView &strip, QPoint angle) {
        QWheelEvent event(QPointF(100, 17), strip.mapToGlobal(QPointF(100, 17)), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&strip, &event);
    };
    Strip s(916, ids(12), id(1));
    s.settle();
    // A vertical wheel scrolls sideways too; the row never scrolls past either end.
    wheel(*s.strip, QPoint(0, -120));
    EXPECT_LT(s.strip->scrollOffset(), 0);
    for (int i = 0; i < 20; ++i)
        wheel(*s.strip, QPoint(-120, 0));
    EXPECT_EQ(s.strip->scrollOffset(), 848 - 12 * 96);
    for (int i = 0; i < 20; ++i)
        wheel(*s.strip, QPoint(0, 120));
    EXPECT_EQ(s.strip->scrollOffset(), 0);

    // Tabs that fit do not scroll.
    Strip fits(1008, ids(3), id(1));
    wheel(*fits.strip, QPoint(0, -120));
    EXPECT_EQ(fits.strip->scrollOffset(), 0);
}
