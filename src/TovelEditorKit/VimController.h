#pragma once

#include "TovelEditorKit/VimControlling.h"
#include "TovelEditorKit/VimEngine.h"

#include <QPointer>
#include <memory>

class QKeyEvent;
class QObject;
class TextView;

// A key event as the vim engine sees it. Ctrl with "r", "[", "d" or "u" and any Meta key are vim's
// Control keys; Ctrl with anything else is a shortcut (Command) and stays with the menus and the
// text view. Arrows, Home/End, Page Up/Down, the F-keys, Insert and forward Delete become the
// private-use function-key characters the engine knows; Backspace is U+007F.
VimKey vimKey(const QKeyEvent &event);
// True for the four Ctrl keys that vim keeps for itself.
bool isVimControlShortcut(const QKeyEvent &event);

// Connects a vim engine to a text view: turns key events into engine keys and applies the answers
// through the view's edit bracket, selection, undo stack and find action.
class VimController : public VimControlling {
public:
    // With a view, the controller also claims vim's Ctrl keys before the window's shortcuts.
    explicit VimController(TextView *view = nullptr);
    ~VimController() override;

    const VimEngine &engine() const { return m_engine; }
    // Opens the find bar; the editor sends its text-finder action from here.
    std::function<void()> openFindBar;

    void reset() override;
    bool handle(const QKeyEvent &event) override;
    bool handle(const QKeyEvent &event, TextView &view);
    VimMode mode() const override { return m_engine.mode(); }

    static QString label(VimMode mode);

private:
    void announce();

    VimEngine m_engine;
    std::optional<VimMode> m_announced;
    QPointer<TextView> m_view;
    // Accepts the ShortcutOverride of vim's Ctrl keys on the view.
    std::unique_ptr<QObject> m_shortcutClaim;
};
