/*
 * Lists the application's top-level widgets in a steady order and carries out the basic window
 * operations. Identifiers are kept as a dynamic property on the widget itself, so they need no
 * registry and vanish with the window.
 */
#include "Tovel/AppWindows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QList<QWidget *> QtAppWindows::windows() const
{
    // Top-level widgets come unordered; windows that exist on the platform keep their creation
    // order, the rest follow.
    QList<QWidget *> widgets;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isWindow() && widget->windowType() != Qt::Desktop && !widget->inherits("QMenu"))
            widgets.append(widget);
    }
    const QList<QWindow *> order = QGuiApplication::allWindows();
    const auto rank = [&](QWidget *w) {
        // windowHandle() is null until the native window is created. Such widgets all rank as
        // order.size(), behind every known window, and the stable sort leaves them in the order
        // they were listed.
        const qsizetype i = w->windowHandle() ? order.indexOf(w->windowHandle()) : -1;
        return i < 0 ? order.size() : i;
    };
    std::stable_sort(widgets.begin(), widgets.end(), [&](QWidget *a, QWidget *b) { return rank(a) < rank(b); });
    return widgets;
}

void QtAppWindows::activate()
{
    if (QWidget *active = QApplication::activeWindow())
        active->activateWindow();
}

namespace WindowOps {

namespace {
constexpr const char *identifierProperty = "tovelIdentifier";
}

QString identifier(const QWidget *window)
{
    return window->property(identifierProperty).toString();
}

void setIdentifier(QWidget *window, const QString &identifier)
{
    window->setProperty(identifierProperty, identifier);
}

void deminiaturize(QWidget *window)
{
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
}

void makeKeyAndOrderFront(QWidget *window)
{
    // Comes first because show() keeps the window state and would leave a minimised window
    // minimised.
    deminiaturize(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowOps
