#pragma once

#include "Tovel/GlobalHotKey.h"

#include <QByteArray>
#include <QList>
#include <QObject>

class QSocketNotifier;
struct xcb_connection_t;
struct _XCBKeySymbols; // xcb_key_symbols_t

// Global keys on X11: the key is grabbed on the root window through a connection of our own (also
// with Num Lock and Caps Lock held), and its presses are read from that connection.
class X11GlobalHotKey final : public QObject, public GlobalHotKey {
    Q_OBJECT
public:
    // `display` as in $DISPLAY; empty takes the environment's. Without a display it grabs nothing.
    explicit X11GlobalHotKey(const QByteArray &display = QByteArray(), QObject *parent = nullptr);
    ~X11GlobalHotKey() override;

    bool isConnected() const { return m_connection != nullptr; }
    bool registerKey(Qt::Key key, Qt::KeyboardModifiers modifiers, HotKeyID id) override;
    void unregisterKey(HotKeyID id) override;

    // The X modifier mask of Qt modifiers: Ctrl is Control, Alt Mod1, Meta Mod4 (Super).
    static quint16 xModifiers(Qt::KeyboardModifiers modifiers);
    // The keysym of a Qt key; 0 when it has none.
    static quint32 keysym(Qt::Key key);

private:
    struct Grab {
        quint8 keycode;
        quint16 modifiers;
        HotKeyID id;
    };
    void readEvents();
    void ungrab(const Grab &grab);

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_symbols = nullptr;
    quint32 m_root = 0;
    QSocketNotifier *m_notifier = nullptr;
    QList<Grab> m_grabs;
};
