#pragma once

#include <QObject>
#include <functional>
#include <optional>

class QKeyEvent;

// How the arrow keys and Return work the launcher: a selection over the three start tiles and a
// highlight over the recent vaults, one of the two regions holding the keyboard at a time.
namespace LauncherKeyboard {

enum class Region { tiles, recents };
// In their order on screen, left to right.
enum class Tile { open = 0, create = 1, starter = 2 };
enum class Direction { up, down, left, right };

struct Key {
    enum class Kind { move, open };
    Kind kind = Kind::open;
    Direction direction = Direction::up; // only for a move
    static Key opening() { return {Kind::open, Direction::up}; }
    static Key moving(Direction d) { return {Kind::move, d}; }
    bool operator==(const Key &other) const { return kind == other.kind && (kind == Kind::open || direction == other.direction); }
};

// Return and the keypad's Enter open; the arrows move; every other key is none.
std::optional<Key> keyFor(int qtKey);
// The key of a key press, or none when it is held with Shift, Control, Alt or Meta (the keypad
// flag does not count) or is not in the table.
std::optional<Key> keyFor(const QKeyEvent &event);

struct TileMove {
    Tile tile;
    Region region;
    bool operator==(const TileMove &) const = default;
};
struct RowMove {
    int position;
    Region region;
    bool operator==(const RowMove &) const = default;
};

TileMove move(Tile from, Direction direction, bool hasRecents);
RowMove move(int from, Direction direction, int count);

// The keyboard state of the launcher content.
struct State {
    Region focusedRegion = Region::tiles;
    Tile selectedTile = Tile::open;
    int highlightedRecent = 0;
};

// What a handled key asks of the store.
struct Action {
    enum class Kind { none, presentOpenPanel, presentCreateVaultPanel, presentCreateStarterVaultPanel, openRecent };
    Kind kind = Kind::none;
    int recent = -1; // the row, for openRecent
};

struct Outcome {
    bool used = false;
    Action action;
};

// Moves the state for a key; every arrow key is used even when nothing moves, Return in an empty
// list is not.
Outcome handle(State &state, Key key, int recentCount);

// Looks at the key presses of the launcher window ("tovel-welcome") only and swallows the ones
// `handle` uses; everything else passes on untouched.
class Monitor final : public QObject {
public:
    explicit Monitor(std::function<bool(Key)> handle, QObject *parent = nullptr);
    ~Monitor() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<bool(Key)> m_handle;
};

} // namespace LauncherKeyboard
