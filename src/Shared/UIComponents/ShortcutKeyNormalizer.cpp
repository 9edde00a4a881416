/*
 * Intercepts X11 key presses before Qt translates them and replaces those whose shortcut character
 * the layout rules change. The native event filter rebuilds the press as a KeyEvent from the
 * current xkb keymap, passes it through normalized(), and on a difference hands the result to
 * deliver() and swallows the original. At every step that fails it returns false, which leaves the
 * press to Qt's usual handling. installEventNormalizer() puts one such filter on the application
 * for the life of the process.
 */
#include "Shared/UIComponents/ShortcutKeyDelivery.h"
#include "Shared/UIComponents/ShortcutKeyLayout.h"
#include "Shared/UIComponents/XkbAsciiLayout.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <memory>

namespace ShortcutKeyLayout {

int qtKey(const QString &character)
{
    if (character.isEmpty())
        return Qt::Key_unknown;
    // Qt's keys for printable ASCII are the upper-case characters' codes.
    return character.toUpper().at(0).unicode();
}

Qt::KeyboardModifiers qtModifiers(const KeyEvent &event)
{
    Qt::KeyboardModifiers modifiers;
    modifiers.setFlag(Qt::ControlModifier, event.command);
    modifiers.setFlag(Qt::AltModifier, event.option);
    modifiers.setFlag(Qt::MetaModifier, event.control);
    modifiers.setFlag(Qt::ShiftModifier, event.shift);
    return modifiers;
}

void deliver(QWindow *window, const KeyEvent &event, quint32 nativeScanCode, quint32 nativeModifiers,
             ulong timestamp)
{
    // The 0 is the native virtual key, which is not passed on; scan code, modifiers and time come
    // from the original press.
    QWindowSystemInterface::handleExtendedKeyEvent(window, timestamp, QEvent::KeyPress, qtKey(event.characters),
                                                   qtModifiers(event), nativeScanCode, 0, nativeModifiers,
                                                   event.characters, event.isRepeat);
}

namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap *keymap) const { xkb_keymap_unref(keymap); }
};
struct StateDeleter {
    void operator()(xkb_state *state) const { xkb_state_unref(state); }
};
struct ContextDeleter {
    void operator()(xkb_context *context) const { xkb_context_unref(context); }
};

QString utf8Text(xkb_state *state, xkb_keycode_t key)
{
    char buffer[16] = {};
    const int length = xkb_state_key_get_utf8(state, key, buffer, sizeof buffer);
    // xkb reports the full length of the text even when the buffer was too small, so the length is
    // capped at the 15 bytes that can precede the terminator.
    return length > 0 ? QString::fromUtf8(buffer, std::min<int>(length, sizeof buffer - 1)) : QString();
}

// Returning true from the filter drops the native event, so that happens only after a replacement
// has been delivered.
class X11KeyNormalizer : public QAbstractNativeEventFilter {
public:
    X11KeyNormalizer(xcb_connection_t *connection, QString defaultsKey)
        : m_connection(connection), m_defaultsKey(std::move(defaultsKey)),
          m_context(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
    {
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t" || !m_context)
            return false;
        auto *generic = static_cast<xcb_generic_event_t *>(message);
        // The top bit only marks events sent by another client; masking it lets those count as key
        // presses too.
        if ((generic->response_type & ~0x80) != XCB_KEY_PRESS)
            return false;
        auto *press = reinterpret_cast<xcb_key_press_event_t *>(generic);
        // Only Ctrl presses can change; the keymap is read for those alone.
        if (!(press->state & XCB_MOD_MASK_CONTROL))
            return false;
        // Keys missing from the table, such as function keys, are left to Qt.
        const std::optional<quint16> keyCode = keyCodeFromX11(press->detail);
        if (!keyCode)
            return false;
        const int device = xkb_x11_get_core_keyboard_device_id(m_connection);
        if (device < 0)
            return false;
        // Read afresh: the user may have added or switched layouts since the last press.
        std::unique_ptr<xkb_keymap, KeymapDeleter> keymap(
            xkb_x11_keymap_new_from_device(m_context.get(), m_connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (!keymap)
            return false;
        std::unique_ptr<xkb_state, StateDeleter> state(xkb_state_new(keymap.get()));
        if (!state)
            return false;
        // X11 packs the active layout into bits 13 and 14 of the state and the eight modifiers
        // into the low byte: 0x2004 means layout 1 (the second) with Control held.
        const xkb_layout_index_t group = (press->state >> 13) & 3;
        const xkb_mod_mask_t modifiers = press->state & 0xFF;
        // A fresh state knows no held keys, so the event's modifiers and layout must be set before
        // any text is read from it.
        xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, group);

        KeyEvent event;
        event.type = KeyEvent::Type::keyDown;
        event.keyCode = *keyCode;
        event.command = true;
        event.option = press->state & XCB_MOD_MASK_1;
        event.control = press->state & XCB_MOD_MASK_4;
        event.shift = press->state & XCB_MOD_MASK_SHIFT;
        event.characters = utf8Text(state.get(), press->detail);
        const xkb_keysym_t *symbols = nullptr;
        // Level 0 is the key without Shift or other modifiers. The symbols belong to the keymap
        // and must not be freed.
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), press->detail, group, 0, &symbols) > 0) {
            const uint32_t scalar = xkb_keysym_to_utf32(symbols[0]);
            // Control characters and keys without text (arrows, function keys) carry none.
            if (scalar >= 0x20 && scalar != 0x7F)
                event.charactersIgnoringModifiers = QString::fromUcs4(reinterpret_cast<const char32_t *>(&scalar), 1);
        }
        // Ctrl turns letters into control characters: what the key types is its character.
        if (event.characters.isEmpty() || event.characters.at(0).unicode() < 0x20)
            event.characters = event.shift ? event.charactersIgnoringModifiers.toUpper() : event.charactersIgnoringModifiers;

        // The raw pointer is enough because normalized() calls the function before it returns,
        // while the keymap is still held.
        xkb_keymap *asciiKeymap = keymap.get();
        const KeyEvent result = normalized(event, mode(m_defaultsKey), [asciiKeymap](quint16 code) {
            return XkbAsciiLayout::character(asciiKeymap, code);
        });
        // normalized() hands back an equal event when it has nothing to improve, so equality means
        // Qt should see the original press.
        if (result == event)
            return false;
        QWindow *window = windowOf(press->event);
        if (!window)
            return false;
        deliver(window, result, press->detail, press->state, press->time);
        return true;
    }

private:
    static QWindow *windowOf(xcb_window_t id)
    {
        for (QWindow *window : QGuiApplication::allWindows())
            if (window->handle() && window->winId() == id)
                return window;
        return nullptr;
    }

    // Borrowed from the application and never closed here.
    xcb_connection_t *m_connection;
    QString m_defaultsKey;
    std::unique_ptr<xkb_context, ContextDeleter> m_context;
};

bool g_installed = false;

} // namespace

bool installEventNormalizer(const QString &defaultsKey)
{
    if (g_installed)
        return false;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return false;
    // Lives as long as the process: the filter is never removed.
    qGuiApp->installNativeEventFilter(new X11KeyNormalizer(x11->connection(), defaultsKey));
    // Set only after success, so a call that found no X11 connection can be repeated later.
    g_installed = true;
    return true;
}

} // namespace ShortcutKeyLayout
