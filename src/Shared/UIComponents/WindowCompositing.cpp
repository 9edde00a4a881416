/*
 * Finds out whether the desktop blends windows and makes a window translucent only if it does. On
 * X11 that means asking who owns the compositing manager's selection for the default screen;
 * Wayland platforms count as composited, and others do not.
 */
#include "Shared/UIComponents/WindowCompositing.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QWidget>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The screen the X connection speaks of by default: the number after the dot of DISPLAY.
int defaultScreen()
{
    const char *display = std::getenv("DISPLAY");
    if (!display)
        return 0;
    // The dot is sought after the last colon, so dots in a host name do not count: "a.b:0.1" gives
    // 1 and ":0" gives 0.
    const char *colon = std::strrchr(display, ':');
    const char *dot = colon ? std::strchr(colon, '.') : nullptr;
    return dot ? std::atoi(dot + 1) : 0;
}

bool x11Composited()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(defaultScreen());
    // The 1 asks for an existing atom only; if nobody has created the name, no manager can own it.
    const xcb_intern_atom_cookie_t atomCookie = xcb_intern_atom(connection, 1, quint16(name.size()), name.constData());
    // XCB replies are allocated with malloc and belong to the caller, hence free as the deleter.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(xcb_intern_atom_reply(connection, atomCookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const xcb_get_selection_owner_cookie_t ownerCookie = xcb_get_selection_owner(connection, atom->atom);
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, ownerCookie, nullptr), &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

namespace WindowCompositing {

bool available()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb"))
        return x11Composited();
    return platform.startsWith(QLatin1String("wayland"));
}

bool makeTranslucentIfComposited(QWidget *window)
{
    const bool translucent = available();
    window->setAttribute(Qt::WA_TranslucentBackground, translucent);
    // Qt turns WA_NoSystemBackground on along with translucency but does not clear it when
    // translucency is turned off.
    if (!translucent)
        window->setAttribute(Qt::WA_NoSystemBackground, false);
    return translucent;
}

} // namespace WindowCompositing
