#pragma once

#include <QList>
#include <optional>

// The application keeps no reference to its editor window: whoever needs it, or the window to
// bring forward, takes a fresh snapshot of every window's facts and asks here for an index into it.
namespace WindowChoice {

// One window's facts, in the application's window order.
struct State {
    bool canBecomeMain = false;
    bool hasContentView = false;
    double width = 0;
    bool isResizable = false;
    bool isVisible = false;
    bool isMiniaturized = false;
    bool isEditorScene = false; // its identifier begins with "tovel.editor"
    bool isPanel = false;       // a panel by kind or class name, or the modal window
    bool isWelcome = false;     // the launcher, identifier "tovel-welcome"
    bool operator==(const State &) const = default;
};

// The steps of the hand-over from the launcher to the editor window.
enum class Handover { raiseEditor, hideLauncher, activateApp };

// Performed in this order when a vault is open.
inline const QList<Handover> vaultOpened{Handover::raiseEditor, Handover::hideLauncher, Handover::activateApp};

// A window that could be the editor window although it is not of the editor scene: no panel, can
// become main, has content, resizable and wider than 400 points (the launcher is never one).
bool isPlainCandidate(const State &state);

// The editor window that is on screen.
std::optional<qsizetype> onScreenEditorIndex(const QList<State> &states);
// The editor window, on screen or not.
std::optional<qsizetype> editorIndex(const QList<State> &states);
// The window to bring forward when the user asks for the application's window.
std::optional<qsizetype> raiseTarget(const QList<State> &states);

} // namespace WindowChoice
