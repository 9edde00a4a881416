/*
 * Drives the real launcher window over a store with fake bookmarks and fake file panels, and
 * checks layout, hover, recent vaults, themes and keys. The Launcher helper writes the recent list
 * into the preferences, builds the store and shows the window, in that order. Tests then click,
 * hover or press keys and read the result from the content's keyboard state, the widgets, the
 * store's error message or the list of panels shown. Store work is queued in the harness, so
 * panelsShown runs that queue before it reports.
 */
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/AppWindows.h"
#include "Tovel/Launcher/LauncherContent.h"
#include "Tovel/Launcher/RecentVaultRow.h"
#include "Tovel/Launcher/VaultPickerView.h"
#include "Tovel/RecentVaultText.h"
#include "Tovel/Themes/ThemeChooser.h"
#include "Tovel/Themes/ThemeSwatch.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/TovelWelcomeWindow.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include "TovelTestSupport.h"
#include "common/StoreTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using LauncherKeyboard::Region;
using LauncherKeyboard::Tile;

namespace {

// Bookmarks that are "bm:" and the folder's path; folders listed in `unmounted` are on a disk
// that is not connected.
struct PathBookmarks final : VaultBookmarks {
    // Holds full paths, not vault names, because it is compared with what pathOf cuts out of a
    // bookmark.
    QSet<QString> unmounted;
    // Skips the three characters of the prefix: "bm:/tmp/A" gives "/tmp/A".
    static QString pathOf(const QByteArray &bookmark) { return QString::fromUtf8(bookmark.mid(3)); }
    std::optional<QByteArray> makeBookmark(const QString &folderUrl) override { return QByteArray("bm:") + folderUrl.toUtf8(); }
    VaultBookmarkAccess::Resolved resolve(const QByteArray &bookmark) override { return {pathOf(bookmark), false}; }
    std::optional<VaultBookmarkAccess::Label> label(const QByteArray &bookmark) override
    {
        // The name is the last part of the path. QFileInfo takes it from the text alone, so a
        // folder that was never made still gets its label.
        return VaultBookmarkAccess::Label{QFileInfo(pathOf(bookmark)).fileName(), pathOf(bookmark)};
    }
    bool isVolumeMounted(const QByteArray &bookmark) override { return !unmounted.contains(pathOf(bookmark)); }
    // Reachability never fails here, which leaves `unmounted` as the one switch these fakes have
    // for a missing disk.
    bool isReachable(const QString &, double) override { return true; }
};

// Records which panel the store ran: "open", or the save panel's title.
struct RecordingPanels final : VaultPanels {
    QStringList shown;
    Result runOpenPanel(const OpenPanel &) override
    {
        shown.append(QStringLiteral("open"));
        return {};
    }
    Result runSavePanel(const SavePanel &panel) override
    {
        // Creating a vault and starting with the starter vault both come through the save panel,
        // so the title is what tells them apart.
        shown.append(panel.title);
        return {};
    }
};

const QString createPanel = QStringLiteral("Create New Vault");
const QString starterPanel = QStringLiteral("Start With the Starter Vault");

// Collects the keys that reach it.
class KeyRecorder final : public QWidget {
public:
    using QWidget::QWidget;
    // Keys in order of arrival. The handler does not ignore the event, so a recorded key stops
    // here and does not go on to the parent widget.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // QTest presses the modifier keys themselves too.
        const int key = event->key();
        // Without this filter one Ctrl+Right would be recorded as two keys, and the counts that
        // press returns would be off.
        if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta)
            keys.append(key);
    }
};

// The launcher window as the application builds it, over a store whose recent list holds the
// named folders (made on disk unless their disk is "not connected").
struct Launcher {
    // The order of these members matters. The store is given pointers to `bookmarks` and `panels`,
    // and the window shows the store; members are destroyed in reverse, so the window goes first,
    // then the store, then what the store points to.
    StoreHarness harness;
    PathBookmarks bookmarks;
    RecordingPanels panels;
    std::unique_ptr<VaultStore> store;
    TovelWelcomeWindow welcome;
    KeyRecorder *recorder = nullptr;

    explicit Launcher(const QStringList &names = {}, const QSet<QString> &unplugged = {})
    {
        StoreServices services = harness.services();
        // The fakes go in before the store is built, since the store is constructed from this set
        // of services.
        services.bookmarks = &bookmarks;
        services.panels = &panels;
        store = std::make_unique<VaultStore>(services);
        QVariantList stored;
        for (const QString &name : names) {
            const QString path = folder(name);
            if (unplugged.contains(name))
                bookmarks.unmounted.insert(path);
            else
                QDir().mkpath(path);
            // An unplugged vault is stored like the others; it differs in having no folder on disk
            // and in being listed as unmounted.
            stored.append(QByteArray("bm:") + path.toUtf8());
        }
        // With no names the preference is left unset instead of being written as an empty list, so
        // the launcher starts as it would on a first launch.
        if (!names.isEmpty())
            harness.preferences.setValue(QStringLiteral("TovelRecentVaultBookmarks"), stored);
        welcome.show(*store);
        // Made after show, when there is a window to be its parent. The window owns it, so the raw
        // pointer is good as long as the window lives.
        recorder = new KeyRecorder(welcome.window());
    }
    QString folder(const QString &name) const { return harness.folder.filePath(QStringLiteral("vaults/") + name); }
    // Looked up on each call because a theme change replaces the content. A reference kept across
    // such a change would dangle, and the same goes for content(), keys() and row().
    VaultPickerView &view() const { return *static_cast<VaultPickerView *>(welcome.window()->findChild<ThemedRoot *>()->content()); }
    LauncherContent &content() const { return *view().content(); }
    const LauncherKeyboard::State &keys() const { return content().keyboard(); }
    // Rows follow the order of the names given to the constructor. The index must be in range, so
    // tests check the row count first where it may have changed.
    RecentVaultRow *row(int p) const { return content().rows().at(p); }
    QStringList panelsShown()
    {
        // The click or key only queues the request. The panel is recorded when the queue runs, so
        // reading `shown` without this would find nothing.
        harness.executor.runAll();
        // Taking the list and leaving it empty means each call reports just the panels run since
        // the last one.
        return std::exchange(panels.shown, {});
    }
    // Presses the keys on a view of the launcher window; returns how many reached the view.
    qsizetype press(std::initializer_list<int> keys, Qt::KeyboardModifiers modifiers = {})
    {
        // The record is kept and the difference returned: 0 means that the launcher swallowed all
        // the keys, and a result equal to the number pressed means that all of them passed on.
        const qsizetype before = recorder->keys.size();
        for (int key : keys)
            QTest::keyClick(recorder, Qt::Key(key), modifiers);
        return recorder->keys.size() - before;
    }
    QRect inWindow(const QWidget *widget) const { return QRect(widget->mapTo(welcome.window(), QPoint(0, 0)), widget->size()); }
};

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

TEST(LauncherContent, ColumnsPlaceTheirContentAtTheWindowsFixedCoordinatesAndNeverPadNegatively)
{
    Launcher launcher;
    EXPECT_EQ(launcher.welcome.window()->size(), QSize(900, 632));
    // A QRect made from two points includes both corners, so 24 to 227 is 204 wide, which is the
    // 252 of the column less 24 on either side. The main content runs from 270 to 871, 602 wide,
    // or 648 less 18 and 28.
    EXPECT_EQ(launcher.inWindow(launcher.view().sidebarContent()), QRect(QPoint(24, 62), QPoint(227, 607)));
    EXPECT_EQ(launcher.inWindow(&launcher.content()), QRect(QPoint(270, 34), QPoint(871, 607)));
    // A disabled handle and columns that cannot collapse keep the user from moving the content off
    // these coordinates.
    EXPECT_FALSE(launcher.view().splitter()->handle(1)->isEnabled());
    EXPECT_FALSE(launcher.view().splitter()->childrenCollapsible());

    struct Case {
        QRect column;
        QRect target;
        QMargins padding;
    };
    const Case cases[] = {
        {QRect(0, 0, 252, 632), VaultPickerView::sidebarTarget, QMargins(24, 62, 24, 24)},
        {QRect(252, 0, 648, 632), VaultPickerView::mainTarget, QMargins(18, 34, 28, 24)},
        // A smaller window: what would be negative stops at 0.
        {QRect(0, 0, 200, 300), VaultPickerView::mainTarget, QMargins(270, 34, 0, 0)},
        {QRect(300, 50, 100, 100), VaultPickerView::sidebarTarget, QMargins(0, 12, 172, 0)},
    };
    // Each margin is the distance from the column's edge to the target's, with negative values cut
    // to 0. In the last case the left one is 24 - 300, so 0; the top is 62 - 50 = 12; the right is
    // 399 - 227 = 172; the bottom is 149 - 607, so 0.
    for (const Case &c : cases)
        EXPECT_EQ(VaultPickerView::padding(c.column, c.target), c.padding) << c.column.x() << "," << c.column.width();
}

TEST(LauncherContent, ButtonsAndTilesPresentTheirPanelsAndAClickMovesNoSelection)
{
    Launcher launcher;
    // Both clicks come before the queue is run, so the comparison below checks the order of the
    // two requests as well.
    click(launcher.view().openButton());
    click(launcher.view().newButton());
    EXPECT_EQ(launcher.panelsShown(), QStringList({QStringLiteral("open"), createPanel}));
    EXPECT_EQ(launcher.view().openButton()->text(), QStringLiteral("Open a Vault…"));
    EXPECT_EQ(launcher.view().newButton()->text(), QStringLiteral("New Vault…"));

    const std::pair<Tile, QString> tiles[] = {{Tile::open, QStringLiteral("open")}, {Tile::create, createPanel}, {Tile::starter, starterPanel}};
    // Clicking create or starter runs its panel yet leaves the keyboard's selection at open: mouse
    // and keyboard do not share a selected tile.
    for (const auto &[tile, panel] : tiles) {
        click(launcher.content().card(tile));
        EXPECT_EQ(launcher.panelsShown(), QStringList{panel});
        EXPECT_EQ(launcher.keys().selectedTile, Tile::open);
        EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);
    }
    // The first-launch card offers the starter vault too.
    auto *starter = launcher.content().firstLaunchCard()->findChild<QPushButton *>();
    // Stops the test here, as the click below would use the null pointer.
    ASSERT_NE(starter, nullptr);
    click(starter);
    EXPECT_EQ(launcher.panelsShown(), QStringList{starterPanel});
}

TEST(LauncherContent, HoverFillIsImmediateUnderReduceMotionAndFadesOtherwise)
{
    Launcher launcher;
    ActionCard *create = launcher.content().card(Tile::create);
    {
        // Lives for this block alone, so the second half of the test runs with motion allowed.
        ScopedReduceMotion reduce(true);
        enter(create);
        EXPECT_EQ(launcher.content().hoveredTile(), Tile::create);
        EXPECT_EQ(create->fillOpacity(), ActionCard::litFill);
        EXPECT_EQ(create->ringColour(), std::nullopt); // hovered, not selected
        // Leaving another tile does not clear this one's hover.
        leave(launcher.content().card(Tile::starter));
        EXPECT_EQ(launcher.content().hoveredTile(), Tile::create);
        leave(create);
        EXPECT_EQ(launcher.content().hoveredTile(), std::nullopt);
        EXPECT_EQ(create->fillOpacity(), ActionCard::quietFill);
    }
    enter(create);
    // Read straight after entering, before the event loop has had time to advance the fade.
    EXPECT_EQ(create->fillOpacity(), ActionCard::quietFill); // on its way
    // Polls for up to about two seconds, 100 waits of 20 ms. If the fade never gets there the loop
    // ends anyway and the check below fails.
    for (int i = 0; i < 100 && create->fillOpacity() != ActionCard::litFill; ++i)
        QTest::qWait(20);
    EXPECT_EQ(create->fillOpacity(), ActionCard::litFill);
}

TEST(LauncherContent, TheRailOffersCustomOnlyWhileStoredAndAThemeChangeRebuildsAndRepaints)
{
    // A stored name that is no theme gets the same four entries as a normal one; the fifth appears
    // for "custom" alone.
    const std::pair<const char *, int> rails[] = {{"system", 4}, {"paper", 4}, {"nonsense", 4}, {"custom", 5}};
    for (const auto &[stored, count] : rails)
        EXPECT_EQ(LauncherContent::railThemes(QString::fromUtf8(stored)).size(), count) << stored;
    EXPECT_EQ(LauncherContent::railThemes(QStringLiteral("custom")).last(), ThemeChoice::custom);

    Launcher launcher({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // A colour chosen by the test, so finding it in the window's palette later shows that the
    // repaint asked this hook.
    launcher.welcome.themeWindowColour = [] { return std::optional<QColor>(QColor(0x12, 0x34, 0x56)); };
    // Moves all three parts of the state off their defaults: Right selects create, the first Down
    // enters the list at row 0 and the second goes to row 1. Without that the reset checked below
    // could not be seen.
    launcher.press({Qt::Key_Right, Qt::Key_Down, Qt::Key_Down});
    ASSERT_EQ(launcher.keys().focusedRegion, Region::recents);
    // A QPointer turns null when its object is destroyed, which tells a rebuilt content from one
    // that was merely repainted.
    QPointer<LauncherContent> before = &launcher.content();

    ThemeSwatch *paper = nullptr;
    for (ThemeSwatch *swatch : launcher.content().themeRail()->swatches())
        if (swatch->theme() == ThemeChoice::paper)
            paper = swatch;
    ASSERT_NE(paper, nullptr);
    click(paper);
    QApplication::processEvents();
    QApplication::processEvents(); // the new content is shown on a later turn
    EXPECT_EQ(launcher.harness.preferences.stringValue(QStringLiteral("TovelTheme")), QStringLiteral("paper"));
    EXPECT_TRUE(before.isNull());
    // keys() now reads the new content's state, which starts from the defaults; nothing is carried
    // over from the old one.
    EXPECT_EQ(launcher.keys().selectedTile, Tile::open);
    EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);
    EXPECT_EQ(launcher.keys().highlightedRecent, 0);
    EXPECT_EQ(launcher.welcome.window()->palette().color(QPalette::Window), QColor(0x12, 0x34, 0x56));
    // The new content's keyboard works: the old one's monitor went with it.
    launcher.press({Qt::Key_Right});
    EXPECT_EQ(launcher.keys().selectedTile, Tile::create);

    // Without a launcher window the repaint touches nothing.
    QWidget other;
    const QColor was = other.palette().color(QPalette::Window);
    // The window passed in is not a launcher window, so the red must not reach its palette.
    VaultPickerView::repaintWindowChrome({&other}, QColor(Qt::red));
    EXPECT_EQ(other.palette().color(QPalette::Window), was);
}

TEST(LauncherRecents, CountCardAndEmptyTextFollowTheListAndWhetherOneWasEverListed)
{
    // One vault needs the singular, so both forms of the text are covered.
    const std::pair<int, QString> counts[] = {{1, QStringLiteral("1 vault")}, {2, QStringLiteral("2 vaults")}};
    for (const auto &[n, text] : counts) {
        QStringList names;
        for (int i = 0; i < n; ++i)
            names.append(QStringLiteral("V%1").arg(i));
        Launcher launcher(names);
        EXPECT_TRUE(launcher.content().countLabel()->isVisible());
        EXPECT_EQ(launcher.content().countLabel()->text(), text);
        EXPECT_TRUE(launcher.content().recentList()->isVisible());
        EXPECT_FALSE(launcher.content().firstLaunchCard()->isVisible());
    }

    // With nothing ever listed the first-launch card takes the place of the list, while the plain
    // empty text stays hidden.
    Launcher fresh;
    EXPECT_FALSE(fresh.content().countLabel()->isVisible());
    EXPECT_TRUE(fresh.content().firstLaunchCard()->isVisible());
    EXPECT_FALSE(fresh.content().emptyText()->isVisible());
    EXPECT_FALSE(fresh.content().recentList()->isVisible());

    Launcher listed({QStringLiteral("Notes")});
    EXPECT_TRUE(listed.content().hasOpenedVault());
    // Removing the last vault must lead to the empty text and not back to the first-launch card,
    // because a vault has been listed before.
    click(listed.row(0)->removeButton());
    EXPECT_TRUE(listed.content().rows().isEmpty());
    EXPECT_FALSE(listed.content().countLabel()->isVisible());
    EXPECT_TRUE(listed.content().emptyText()->isVisible());
    EXPECT_FALSE(listed.content().firstLaunchCard()->isVisible());
    EXPECT_TRUE(QFileInfo(listed.folder(QStringLiteral("Notes"))).isDir()); // the folder stays
}

TEST(LauncherRecents, AVaultOnAMissingDiskIsMarkedDimmedAndExplained)
{
    // The second argument marks Away as unmounted, so its folder is not made either.
    Launcher launcher({QStringLiteral("Here"), QStringLiteral("Away")}, {QStringLiteral("Away")});
    RecentVaultRow *here = launcher.row(0);
    RecentVaultRow *away = launcher.row(1);

    EXPECT_EQ(here->symbol()->objectName(), QStringLiteral("folder"));
    // A connected row has no "not connected" label and no opacity effect at all, as opposed to
    // having them hidden or set to full.
    EXPECT_EQ(here->notConnected(), nullptr);
    EXPECT_EQ(here->graphicsEffect(), nullptr);
    EXPECT_EQ(here->toolTip(), launcher.folder(QStringLiteral("Here")));
    EXPECT_EQ(here->name()->palette().color(QPalette::WindowText), ZanthTheme::textPrimary().resolved());

    EXPECT_EQ(away->symbol()->objectName(), QStringLiteral("externaldrive.badge.xmark"));
    ASSERT_NE(away->notConnected(), nullptr);
    EXPECT_EQ(away->notConnected()->text(), QStringLiteral("Not connected"));
    EXPECT_EQ(away->name()->palette().color(QPalette::WindowText), ZanthTheme::textSecondary().resolved());
    // The cast gives null both when there is no effect and when it is of another kind, so the
    // check below covers the two.
    auto *dim = qobject_cast<QGraphicsOpacityEffect *>(away->graphicsEffect());
    ASSERT_NE(dim, nullptr);
    EXPECT_DOUBLE_EQ(dim->opacity(), 0.72);
    EXPECT_EQ(away->toolTip(), launcher.folder(QStringLiteral("Away")) + QStringLiteral("\nNot connected. Connect the disk or network drive, then open it again."));
    EXPECT_EQ(away->removeButton()->toolTip(), QStringLiteral("Remove from Tovel. Files stay on disk."));

    // Clicking it still asks the store, which explains.
    click(away);
    ASSERT_TRUE(launcher.store->errorMessage().has_value());
    EXPECT_TRUE(launcher.store->errorMessage()->contains(QStringLiteral("\"Away\" isn't connected"))) << launcher.store->errorMessage()->toStdString();
}

TEST(LauncherRecents, PathsShowHomeAsTildeAndLongOnesShortenInTheMiddle)
{
    const QString home = QDir::homePath();
    // The entries are built by hand, so these rows need no store, and the folders need not exist.
    VaultStore::RecentVault inside{0, QStringLiteral("Notes"), home + QStringLiteral("/Notes"), "x", true};
    // The sibling's path begins with the same text as home without lying inside it. With a home of
    // /home/me it is /home/me2/Notes, which a plain prefix match would turn into ~2/Notes.
    VaultStore::RecentVault sibling{1, QStringLiteral("Notes"), home + QStringLiteral("2/Notes"), "y", true};
    EXPECT_EQ(RecentVaultRow(inside).path()->text(), QStringLiteral("~/Notes"));
    EXPECT_EQ(RecentVaultRow(sibling).path()->text(), sibling.path);

    // The path is 97 characters long: 5, 40, 8, 40 and 4. That is too much for a row 300 wide, so
    // it has to be shortened.
    VaultStore::RecentVault deep{2, QStringLiteral("End"), QStringLiteral("/srv/") + QString(40, u'a') + QStringLiteral("/middle/") + QString(40, u'b') + QStringLiteral("/End"), "z", true};
    RecentVaultRow row(deep);
    row.resize(300, 48);
    // Where path()->text() gave the full path above, shownText gives the shortened form. Both ends
    // are checked because the cut belongs in the middle.
    const QString shown = row.path()->shownText();
    EXPECT_TRUE(shown.contains(QStringLiteral("…"))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/End"))) << shown.toStdString();
}

TEST(LauncherRecents, AShortListDoesNotScroll)
{
    Launcher few({QStringLiteral("A"), QStringLiteral("B")});
    // Lets the layout settle first, since the scroll bar's range depends on the final sizes.
    QApplication::processEvents();
    QScrollArea *scroll = few.content().recentScroll();
    // A maximum of 0 means that the rows fit in the visible area.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST(LauncherRecents, HoverMovesTheHighlightWhichTheKeyboardContinuesAndTheRingFollowsTheRegion)
{
    Launcher launcher({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    // The highlight stays on the row after the pointer has left, unlike a tile's hover, which
    // clears on leave.
    enter(launcher.row(2));
    leave(launcher.row(2));
    EXPECT_EQ(launcher.keys().highlightedRecent, 2);
    EXPECT_TRUE(launcher.row(2)->isHighlighted());
    EXPECT_FALSE(launcher.row(0)->isHighlighted());
    EXPECT_EQ(launcher.row(2)->ringColour(), std::nullopt); // the keyboard is in the tiles
    EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);

    // Taken while the tiles hold the keyboard, so this is the active ring colour that the row and
    // then the tile are compared with.
    const QColor accent = launcher.content().card(Tile::open)->ringColour().value();
    launcher.press({Qt::Key_Down});
    EXPECT_EQ(launcher.keys().focusedRegion, Region::recents);
    // The list is entered at the hovered row, not at row 0.
    EXPECT_EQ(launcher.keys().highlightedRecent, 2);
    EXPECT_EQ(launcher.row(2)->ringColour(), accent);
    // The selected tile keeps a grey ring while the list holds the keyboard.
    EXPECT_EQ(launcher.content().card(Tile::open)->ringColour(), ZanthTheme::textSecondary().withAlpha(0.6).resolved());
    launcher.press({Qt::Key_Down});
    EXPECT_EQ(launcher.keys().highlightedRecent, 3);
    // Three steps go from row 3 to row 0 and are still in the list; it takes the fourth to go back
    // to the tiles.
    for (int i = 0; i < 3; ++i)
        launcher.press({Qt::Key_Up});
    EXPECT_EQ(launcher.keys().focusedRegion, Region::recents);
    launcher.press({Qt::Key_Up});
    EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);
    EXPECT_EQ(launcher.content().card(Tile::open)->ringColour(), accent);
}

TEST(LauncherRecents, TheContextMenuForgetsTheVaultAndTheHighlightStaysOnTheList)
{
    Launcher launcher({QStringLiteral("A"), QStringLiteral("B")});
    // Puts the highlight on the row about to be removed, which is the case where it would point
    // past the end.
    enter(launcher.row(1));
    RecentVaultRow *row = launcher.row(1);
    // Set before the event is sent, so it fires once the menu is up even if showing the menu holds
    // the sender in an event loop of its own. If no menu is open nothing is triggered, and the row
    // count below fails.
    QTimer::singleShot(0, [] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            // ASSERT leaves just this lambda, not the test around it.
            ASSERT_EQ(menu->actions().size(), 1);
            EXPECT_EQ(menu->actions().first()->text(), QStringLiteral("Remove from Tovel"));
            menu->actions().first()->trigger();
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
    QApplication::sendEvent(row, &event);
    // Leaves time for the menu to close and the removal to reach the rows.
    QTest::qWait(50);
    // An assertion and not an expectation, because row(0) below needs a row to exist.
    ASSERT_EQ(launcher.content().rows().size(), 1);
    EXPECT_EQ(launcher.row(0)->recent().name, QStringLiteral("A"));
    EXPECT_EQ(launcher.keys().highlightedRecent, 0); // clamped to the last row
    EXPECT_TRUE(QFileInfo(launcher.folder(QStringLiteral("B"))).isDir());
}

TEST(LauncherKeys, ArrowsAndReturnWorkTheTilesAndTheList)
{
    {
        Launcher launcher;
        // Left at the first tile and the third Right at the last one move nothing but are still
        // used, so none of the four reaches the view.
        EXPECT_EQ(launcher.press({Qt::Key_Left, Qt::Key_Right, Qt::Key_Right, Qt::Key_Right}), 0); // all swallowed
        EXPECT_EQ(launcher.keys().selectedTile, Tile::starter);
        EXPECT_EQ(launcher.press({Qt::Key_Return}), 0);
        EXPECT_EQ(launcher.panelsShown(), QStringList{starterPanel});
        // Down with no recent vaults keeps the tile and the region.
        launcher.press({Qt::Key_Down});
        EXPECT_EQ(launcher.keys().selectedTile, Tile::starter);
        EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);
        launcher.press({Qt::Key_Left});
        // Left went from starter to create, so keypad Enter must show the create panel.
        QTest::keyClick(launcher.recorder, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(launcher.panelsShown(), QStringList{createPanel});
    }
    // C is the last of three rows and the one on a missing disk. The block above has ended, so the
    // first launcher is gone by now.
    Launcher launcher({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}, {QStringLiteral("C")});
    launcher.press({Qt::Key_Right, Qt::Key_Down});
    EXPECT_EQ(launcher.keys().focusedRegion, Region::recents);
    EXPECT_EQ(launcher.keys().highlightedRecent, 0);
    // Two Downs reach row 2 and the third stays there. Left and Right are swallowed inside the
    // list and change neither the row nor the tile.
    EXPECT_EQ(launcher.press({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}), 0);
    EXPECT_EQ(launcher.keys().highlightedRecent, 2); // the last row stays
    EXPECT_EQ(launcher.keys().selectedTile, Tile::create);
    // Return opens the highlighted vault, connected or not.
    launcher.press({Qt::Key_Return});
    // The message naming C shows that the store was asked for row 2. With no error set, value_or
    // gives an empty string and the check fails without throwing.
    EXPECT_TRUE(launcher.store->errorMessage().value_or(QString()).contains(QStringLiteral("\"C\" isn't connected")));
    EXPECT_TRUE(launcher.panelsShown().isEmpty());
    // Rows 2, 1, 0 and then the tiles, where create is still selected from before the list was
    // entered.
    launcher.press({Qt::Key_Up, Qt::Key_Up, Qt::Key_Up});
    EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);
    EXPECT_EQ(launcher.keys().selectedTile, Tile::create);
}

TEST(LauncherKeys, KeysTheLauncherCannotUsePassOn)
{
    Launcher launcher({QStringLiteral("A")});
    // Each of these keys would act on the launcher if pressed alone; with a modifier held, each
    // one must reach the view and leave the state as it was.
    EXPECT_EQ(launcher.press({Qt::Key_Right}, Qt::ControlModifier), 1);
    EXPECT_EQ(launcher.press({Qt::Key_Down}, Qt::ShiftModifier), 1);
    EXPECT_EQ(launcher.press({Qt::Key_Left}, Qt::AltModifier), 1);
    EXPECT_EQ(launcher.press({Qt::Key_Return}, Qt::MetaModifier), 1);
    EXPECT_EQ(launcher.press({Qt::Key_Escape, Qt::Key_Space, Qt::Key_A}), 3);
    EXPECT_EQ(launcher.keys().selectedTile, Tile::open);
    EXPECT_EQ(launcher.keys().focusedRegion, Region::tiles);

    // Another window (the open panel) keeps its keys.
    KeyRecorder panel;
    // This recorder has no parent, so it is a window of its own, and the launcher's monitor must
    // leave its keys alone.
    panel.show();
    QTest::keyClick(&panel, Qt::Key_Right);
    QTest::keyClick(&panel, Qt::Key_Return);
    EXPECT_EQ(panel.keys.size(), 2);
    EXPECT_EQ(launcher.keys().selectedTile, Tile::open);
    EXPECT_TRUE(launcher.panelsShown().isEmpty());

    // Return in a list emptied by the mouse passes on.
    launcher.press({Qt::Key_Down});
    ASSERT_EQ(launcher.keys().focusedRegion, Region::recents);
    // The mouse takes away the sole row while the keyboard's region is still the list. Return then
    // has no row to open, so it goes on to the view and no error is raised.
    click(launcher.row(0)->removeButton());
    QApplication::processEvents();
    EXPECT_EQ(launcher.press({Qt::Key_Return}), 1);
    EXPECT_FALSE(launcher.store->errorMessage().has_value());
}


TEST(LauncherContent, EveryWrappedTextGetsTheHeightOfAllItsLines)
{
    // The empty launcher and the one with a vault show different texts, so both are gone through.
    for (const QStringList &names : {QStringList{}, QStringList{QStringLiteral("Field Notes")}}) {
        Launcher launcher(names);
        QCoreApplication::processEvents();
        for (QLabel *label : launcher.welcome.window()->findChildren<QLabel *>()) {
            // A hidden label may not have been laid out, and one that does not wrap has no height
            // that depends on its width.
            if (!label->wordWrap() || !label->isVisible())
                continue;
            // heightForWidth is what the text needs once wrapped at the label's present width;
            // anything less would cut off lines.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
}
