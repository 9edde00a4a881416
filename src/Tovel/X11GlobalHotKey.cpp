/*
 * Grabs key combinations on the X root window and reports their presses by id. Registration turns
 * a Qt key into a keysym, then a keycode, and grabs it once per lock-key state; the list of grabs
 * kept is what incoming presses are compared with. A socket notifier on the connection drives the
 * reading of events. Without a connection, registering fails and the other calls do nothing.
 */
#include "Tovel/X11GlobalHotKey.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace {

// Num Lock (Mod2) and Caps Lock change nothing about which key the user meant.
constexpr quint16 ignoredMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

} // namespace

X11GlobalHotKey::X11GlobalHotKey(const QByteArray &display, QObject *parent) : QObject(parent)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    // xcb_connect returns an object even on failure, and that too must be released. Returning
    // before the members are set leaves m_connection null, which the other methods test.
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    // No screens remain when the display names a number beyond those the server has.
    if (!screens.rem) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = screens.data->root;
    m_symbols = xcb_key_symbols_alloc(m_connection);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11GlobalHotKey::readEvents);
}

X11GlobalHotKey::~X11GlobalHotKey()
{
    if (!m_connection)
        return;
    for (const Grab &grab : std::as_const(m_grabs))
        ungrab(grab);
    // The ungrab requests are only buffered until flushed. The symbol table was allocated on this
    // connection, so it is freed before the disconnect.
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_symbols);
    xcb_disconnect(m_connection);
}

quint16 X11GlobalHotKey::xModifiers(Qt::KeyboardModifiers modifiers)
{
    // Modifiers without a case here are dropped. Ctrl+Alt gives 0x04 | 0x08 = 0x0c.
    quint16 mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

quint32 X11GlobalHotKey::keysym(Qt::Key key)
{
    // Must precede the printable range, which also contains the capitals: Qt::Key_C is 0x43, but
    // the unshifted keysym wanted is 'c', 0x63.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return quint32(key - Qt::Key_A + 'a');
    if (key >= 0x20 && key <= 0x7e)
        return quint32(key); // Latin-1 keys share their code with the keysym
    // Function keysyms are consecutive, so F5 is 0xffbe + 4 = 0xffc2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return 0xffbe + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Delete: return 0xffff;
    case Qt::Key_Insert: return 0xff63;
    case Qt::Key_Help: return 0xff6a;
    case Qt::Key_Home: return 0xff50;
    case Qt::Key_Left: return 0xff51;
    case Qt::Key_Up: return 0xff52;
    case Qt::Key_Right: return 0xff53;
    case Qt::Key_Down: return 0xff54;
    case Qt::Key_PageUp: return 0xff55;
    case Qt::Key_PageDown: return 0xff56;
    case Qt::Key_End: return 0xff57;
    default: return 0;
    }
}

bool X11GlobalHotKey::registerKey(Qt::Key key, Qt::KeyboardModifiers modifiers, HotKeyID id)
{
    const quint32 symbol = keysym(key);
    if (!m_connection || symbol == 0)
        return false;
    xcb_keycode_t *keycodes = xcb_key_symbols_get_keycode(m_symbols, symbol);
    if (!keycodes)
        return false;
    // The list is allocated for the caller and ends with XCB_NO_SYMBOL. Only the first keycode is
    // grabbed when several produce the symbol.
    const xcb_keycode_t keycode = keycodes[0];
    std::free(keycodes);
    if (keycode == XCB_NO_SYMBOL)
        return false;

    const quint16 mask = xModifiers(modifiers);
    QList<xcb_void_cookie_t> cookies;
    // X matches a grab's modifiers exactly, so Ctrl needs 0x04, 0x06, 0x14 and 0x16 to work under
    // either lock. All four requests go out before any reply is awaited, which saves round trips.
    for (const quint16 ignored : ignoredMasks)
        cookies.append(xcb_grab_key_checked(m_connection, 1, m_root, mask | ignored, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    bool refused = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    const Grab grab{keycode, mask, id};
    if (refused) {
        // Another client holds the combination: leave nothing half grabbed.
        ungrab(grab);
        xcb_flush(m_connection);
        return false;
    }
    m_grabs.append(grab);
    // Events read while waiting for the replies sit in the connection's queue.
    QTimer::singleShot(0, this, &X11GlobalHotKey::readEvents);
    return true;
}

// Releases the same four lock variants that registerKey grabs. It only queues the requests; the
// caller flushes.
void X11GlobalHotKey::ungrab(const Grab &grab)
{
    for (const quint16 ignored : ignoredMasks)
        xcb_ungrab_key(m_connection, grab.keycode, m_root, grab.modifiers | ignored);
}

void X11GlobalHotKey::unregisterKey(HotKeyID id)
{
    // Walks backwards so that removing an entry does not shift those still to be visited; several
    // grabs may share an id.
    for (qsizetype i = m_grabs.size() - 1; i >= 0; --i) {
        if (m_grabs.at(i).id == id) {
            ungrab(m_grabs.at(i));
            m_grabs.removeAt(i);
        }
    }
    if (m_connection)
        xcb_flush(m_connection);
}

void X11GlobalHotKey::readEvents()
{
    if (!m_connection)
        return;
    // Drains the queue, since one activation of the notifier may stand for several events.
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client and is masked off to leave the type.
        if ((event->response_type & ~0x80) == XCB_KEY_PRESS) {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            // Lock bits are cleared to match the stored mask: Ctrl with Num Lock arrives as 0x14
            // and compares as 0x04.
            const quint16 held = press->state & ~(XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
            for (const Grab &grab : std::as_const(m_grabs)) {
                if (grab.keycode == press->detail && grab.modifiers == held && onPressed)
                    onPressed(grab.id);
            }
        } else if ((event->response_type & ~0x80) == XCB_MAPPING_NOTIFY) {
            // Keeps the symbol table current, so that later registrations look up keycodes in the
            // new layout.
            xcb_refresh_keyboard_mapping(m_symbols, reinterpret_cast<xcb_mapping_notify_event_t *>(event));
        }
        std::free(event);
    }
    // A lost server leaves the socket readable for ever: stop listening rather than spin.
    if (xcb_connection_has_error(m_connection) && m_notifier)
        m_notifier->setEnabled(false);
}
