#pragma once

#include "Tovel/GlobalHotKey.h"
#include "TovelCore/Url/CaptureShortcut.h"

#include <QKeyCombination>
#include <QString>
#include <functional>
#include <optional>

class Preferences;
class QuickCapturePanel;

// Quick capture: a global key shows a small panel with one field; Return adds the text to
// today's daily note through `onCapture`, Escape or a click elsewhere dismisses it.
class QuickCaptureController {
public:
    static constexpr quint32 signature = 0x5A514858; // 'ZQHX'
    static constexpr HotKeyID hotKeyID{signature, 1};

    QuickCaptureController(Preferences &preferences, GlobalHotKey &backend);
    ~QuickCaptureController();

    // The running application's controller (set by the application), which the settings keep in
    // step with the preferences; null when there is none.
    static QuickCaptureController *shared();
    static void setShared(QuickCaptureController *controller);

    // Adds a text to today's daily note; true when it was added. Unset until the start-up runs.
    std::function<bool(const QString &)> onCapture;

    // "TovelGlobalCapture": on unless it holds a false Boolean.
    bool globalHotKeyEnabled() const;
    // The stored shortcut, the default one when missing or unreadable.
    CaptureShortcut shortcut() const;
    // The keys of a shortcut as the desktop knows them (Command is Ctrl, Control is Meta); absent
    // for a key code that names no key.
    static std::optional<QKeyCombination> keys(const CaptureShortcut &shortcut);
    // The shortcut as shown to users, in the notation of every other shortcut ("Meta+Ctrl+Alt+Space").
    static QString text(const CaptureShortcut &shortcut);
    // The mask of the original key registry: command 0x100, shift 0x200, option 0x800, control 0x1000.
    static quint32 carbonModifiers(CaptureShortcut::Modifiers modifiers);

    // Registers the key when enabled and none is registered; a refused grab leaves none, silently.
    void registerGlobalHotKey();
    void unregisterGlobalHotKey();
    const std::optional<HotKeyID> &hotKey() const { return m_hotKey; }

    // A key event from the backend: only this controller's signature shows the panel, on a later turn.
    void handleHotKey(HotKeyID id);

    // Shows the panel with an empty field, ready for typing.
    void show();
    // Absent until the first show.
    QuickCapturePanel *panel() const { return m_panel; }

private:
    void commit(const QString &text);

    Preferences &m_preferences;
    GlobalHotKey &m_backend;
    std::optional<HotKeyID> m_hotKey;
    QuickCapturePanel *m_panel = nullptr;
};
