/*
 * Turns key presses in the launcher window into moves of its keyboard state or requests to open
 * something. Monitor filters the whole application's events, maps a press through keyFor and
 * passes the key to its handler, whose answer decides whether the press is swallowed. The function
 * handle carries out no action itself: it updates focus, tile and row in the caller's State, using
 * the two move functions, and returns the action for the caller.
 */
#include "Tovel/LauncherKeyboard.h"

#include "Tovel/AppWindows.h"
#include "Tovel/TovelWelcomeWindow.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace LauncherKeyboard {

std::optional<Key> keyFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return Key::opening();
    case Qt::Key_Left:
        return Key::moving(Direction::left);
    case Qt::Key_Right:
        return Key::moving(Direction::right);
    case Qt::Key_Down:
        return Key::moving(Direction::down);
    case Qt::Key_Up:
        return Key::moving(Direction::up);
    default:
        return std::nullopt;
    }
}

std::optional<Key> keyFor(const QKeyEvent &event)
{
    constexpr Qt::KeyboardModifiers blocking = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event.modifiers() & blocking)
        return std::nullopt;
    return keyFor(event.key());
}

TileMove move(Tile from, Direction direction, bool hasRecents)
{
    // The casts rely on the tiles being numbered 0 to 2 in screen order; both ends stop rather
    // than wrap.
    const int index = int(from);
    switch (direction) {
    case Direction::left:
        return {Tile(std::max(index - 1, 0)), Region::tiles};
    case Direction::right:
        return {Tile(std::min(index + 1, int(Tile::starter))), Region::tiles};
    case Direction::down:
        return {from, hasRecents ? Region::recents : Region::tiles};
    case Direction::up:
        break;
    }
    return {from, Region::tiles};
}

RowMove move(int from, Direction direction, int count)
{
    if (count < 1)
        return {0, Region::tiles};
    // The row may lie outside the list: row 7 of 3 counts as row 2, from which up gives 1 and down
    // stays at 2.
    const int i = std::min(std::max(from, 0), count - 1);
    switch (direction) {
    case Direction::up:
        return i == 0 ? RowMove{0, Region::tiles} : RowMove{i - 1, Region::recents};
    case Direction::down:
        return {std::min(i + 1, count - 1), Region::recents};
    case Direction::left:
    case Direction::right:
        break;
    }
    return {i, Region::recents};
}

Outcome handle(State &state, Key key, int recentCount)
{
    if (state.focusedRegion == Region::recents) {
        if (key.kind == Key::Kind::open) {
            // A highlight outside the list opens nothing and leaves the key unused.
            if (state.highlightedRecent >= 0 && state.highlightedRecent < recentCount)
                return {true, {Action::Kind::openRecent, state.highlightedRecent}};
            return {};
        }
        const RowMove moved = move(state.highlightedRecent, key.direction, recentCount);
        state.highlightedRecent = moved.position;
        if (moved.region == Region::tiles)
            state.focusedRegion = Region::tiles;
        return {true, {}};
    }
    if (key.kind == Key::Kind::open) {
        switch (state.selectedTile) {
        case Tile::open:
            return {true, {Action::Kind::presentOpenPanel}};
        case Tile::create:
            return {true, {Action::Kind::presentCreateVaultPanel}};
        case Tile::starter:
            return {true, {Action::Kind::presentCreateStarterVaultPanel}};
        }
    }
    const TileMove moved = move(state.selectedTile, key.direction, recentCount != 0);
    state.selectedTile = moved.tile;
    if (moved.region == Region::recents) {
        // The remembered row is kept but brought back into the list: row 4 with 2 recents becomes
        // row 1.
        state.highlightedRecent = std::min(std::max(recentCount - 1, 0), state.highlightedRecent);
        state.focusedRegion = Region::recents;
    }
    return {true, {}};
}

Monitor::Monitor(std::function<bool(Key)> handle, QObject *parent) : QObject(parent), m_handle(std::move(handle))
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Monitor::~Monitor()
{
    // The application object may already be gone when the monitor is destroyed.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool Monitor::eventFilter(QObject *watched, QEvent *event)
{
    // Qt also sends a key press through the QWindow before the widget; the widget test skips that
    // one and makes the cast below valid.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const QWidget *window = static_cast<QWidget *>(watched)->window();
    if (!window || WindowOps::identifier(window) != TovelWelcomeWindow::identifier)
        return false;
    const std::optional<Key> key = keyFor(*static_cast<QKeyEvent *>(event));
    return key && m_handle && m_handle(*key);
}

} // namespace LauncherKeyboard
