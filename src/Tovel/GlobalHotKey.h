#pragma once

#include <Qt>
#include <QtGlobal>
#include <functional>

// Names one registered key in the events a backend delivers: a four-character signature and a number.
struct HotKeyID {
    quint32 signature = 0;
    quint32 id = 0;
    bool operator==(const HotKeyID &) const = default;
};

// The system-wide quick-capture key. Backends grab the key for the whole desktop where the session
// allows it; where it does not, nothing is registered and a desktop shortcut runs
// `tovel --quick-capture` instead.
class GlobalHotKey {
public:
    virtual ~GlobalHotKey() = default;
    // False when the grab was refused (or the backend cannot grab at all).
    virtual bool registerKey(Qt::Key key, Qt::KeyboardModifiers modifiers, HotKeyID id) = 0;
    virtual void unregisterKey(HotKeyID id) = 0;
    // Called on the main thread with the identifier of a key pressed.
    std::function<void(HotKeyID)> onPressed;
};

// Registers nothing: the backend where the session offers no global keys (Wayland).
class NullGlobalHotKey final : public GlobalHotKey {
public:
    bool registerKey(Qt::Key, Qt::KeyboardModifiers, HotKeyID) override { return false; }
    void unregisterKey(HotKeyID) override {}
};
