/*
 * Checks the launcher's keyboard handling from the inside out: first the lookup from Qt keys, then
 * the pure moves over tiles and rows, then the handling that changes a state and names an action,
 * and last the monitor that takes key events before widgets see them. The first three need no
 * window. The monitor test shows two windows and reads the effect of real key clicks from a
 * callback's record and from a line edit's text and cursor.
 */
#include "Tovel/AppWindows.h"
#include "Tovel/LauncherKeyboard.h"
#include "Tovel/TovelWelcomeWindow.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace LauncherKeyboard;

namespace {

using Kind = Action::Kind;
const Key Return = Key::opening();
const Key Left = Key::moving(Direction::left);
const Key Right = Key::moving(Direction::right);
const Key Up = Key::moving(Direction::up);
const Key Down = Key::moving(Direction::down);

} // namespace

TEST(LauncherKeyboard, KeyTableAndBlockingModifiers)
{
    EXPECT_EQ(keyFor(Qt::Key_Return), Return);
    EXPECT_EQ(keyFor(Qt::Key_Enter), Return);
    EXPECT_EQ(keyFor(Qt::Key_Left), Left);
    EXPECT_EQ(keyFor(Qt::Key_Right), Right);
    EXPECT_EQ(keyFor(Qt::Key_Down), Down);
    EXPECT_EQ(keyFor(Qt::Key_Up), Up);
    for (int other : {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Space, Qt::Key_A})
        EXPECT_EQ(keyFor(other), std::nullopt) << other;
    // One held modifier is enough to turn a known key into none, so a shortcut such as Ctrl+Down
    // stays free for others.
    for (Qt::KeyboardModifier held : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_Down, held);
        EXPECT_EQ(keyFor(event), std::nullopt) << held;
    }
    // Enter on the number pad arrives with the keypad flag set, so that flag must not count as a
    // blocking modifier.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(keyFor(keypad), Return);
}

TEST(LauncherKeyboard, MovesOverTilesAndRows)
{
    // The tiles run open, create, starter and do not wrap. The last argument tells whether there
    // are recent rows; without them Down has nowhere to go.
    EXPECT_EQ(move(Tile::open, Direction::left, true), (TileMove{Tile::open, Region::tiles}));
    EXPECT_EQ(move(Tile::starter, Direction::left, true), (TileMove{Tile::create, Region::tiles}));
    EXPECT_EQ(move(Tile::starter, Direction::right, true), (TileMove{Tile::starter, Region::tiles}));
    EXPECT_EQ(move(Tile::create, Direction::down, false), (TileMove{Tile::create, Region::tiles}));
    EXPECT_EQ(move(Tile::create, Direction::down, true), (TileMove{Tile::create, Region::recents}));
    EXPECT_EQ(move(Tile::create, Direction::up, true), (TileMove{Tile::create, Region::tiles}));

    // Here the arguments are row, direction and row count. A row out of range is pulled in first:
    // with 3 rows, 9 becomes 2 and -4 becomes 0.
    EXPECT_EQ(move(3, Direction::down, 0), (RowMove{0, Region::tiles}));
    EXPECT_EQ(move(0, Direction::up, 3), (RowMove{0, Region::tiles}));
    EXPECT_EQ(move(2, Direction::up, 3), (RowMove{1, Region::recents}));
    EXPECT_EQ(move(2, Direction::down, 3), (RowMove{2, Region::recents}));
    EXPECT_EQ(move(9, Direction::left, 3), (RowMove{2, Region::recents}));
    EXPECT_EQ(move(-4, Direction::right, 3), (RowMove{0, Region::recents}));
}

TEST(LauncherKeyboard, HandlingWalksTilesAndListAndNamesTheStoreCall)
{
    // One state runs through the whole test, so each step starts where the one before it ended.
    State state;
    EXPECT_TRUE(handle(state, Left, 0).used); // stays at open, still swallowed
    EXPECT_EQ(state.selectedTile, Tile::open);
    handle(state, Right, 0);
    handle(state, Right, 0);
    EXPECT_TRUE(handle(state, Right, 0).used);
    Outcome out = handle(state, Return, 0);
    EXPECT_TRUE(out.used);
    EXPECT_EQ(out.action.kind, Kind::presentCreateStarterVaultPanel);

    // Down without recent vaults keeps the tile and the region.
    handle(state, Down, 0);
    EXPECT_EQ(state.focusedRegion, Region::tiles);
    EXPECT_EQ(state.selectedTile, Tile::starter);

    // Into the list at the hovered row, clamped to the last one.
    state.highlightedRecent = 7;
    handle(state, Down, 3);
    EXPECT_EQ(state.focusedRegion, Region::recents);
    EXPECT_EQ(state.highlightedRecent, 2);
    handle(state, Down, 3); // last row stays
    EXPECT_EQ(state.highlightedRecent, 2);
    EXPECT_TRUE(handle(state, Left, 3).used);
    EXPECT_EQ(state.highlightedRecent, 2);
    out = handle(state, Return, 3);
    EXPECT_EQ(out.action.kind, Kind::openRecent);
    EXPECT_EQ(out.action.recent, 2);
    // From row 2 the first two presses reach rows 1 and 0, and the third returns to the tile
    // chosen earlier.
    handle(state, Up, 3);
    handle(state, Up, 3);
    handle(state, Up, 3); // leaves the list from the first row
    EXPECT_EQ(state.focusedRegion, Region::tiles);
    EXPECT_EQ(state.selectedTile, Tile::starter);

    // Return in a list emptied under the keyboard passes on.
    state.focusedRegion = Region::recents;
    EXPECT_FALSE(handle(state, Return, 0).used);
}

TEST(LauncherKeyboard, TheMonitorLooksOnlyAtTheLauncherWindowAndSwallowsWhatItUses)
{
    QList<Key> handled;
    bool use = true;
    // The callback's result decides whether the event is swallowed. It captures `use` by
    // reference, so the test can change the answer later.
    Monitor monitor([&](Key key) {
        handled.append(key);
        return use;
    });
    QWidget launcher;
    WindowOps::setIdentifier(&launcher, TovelWelcomeWindow::identifier);
    auto *field = new QLineEdit(&launcher);
    QWidget panel;
    auto *panelField = new QLineEdit(&panel);
    launcher.show();
    panel.show();

    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_A);
    QTest::keyClick(field, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(panelField, Qt::Key_Return);
    // Four clicks give one call: A is no launcher key, Ctrl blocks the second Down, and Return
    // went to the other window.
    ASSERT_EQ(handled.size(), 1);
    EXPECT_EQ(handled.first(), Down);
    EXPECT_EQ(field->text(), QStringLiteral("a"));

    // A used key never reaches the view; an unused one does.
    field->setText(QStringLiteral("ab"));
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 2);
    use = false;
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(field->cursorPosition(), 1);
}
