#pragma once

// Helpers for journeys through the navigation: sidebar rows where they are drawn, menus opened by
// a right click and items picked in them as a user picks them.

#include "Journey.h"

#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "Tovel/TovelMainWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace JourneyNavigation {

// The shown widget of type T below `root`. By its C++ type: a class without its own meta-object
// would match any widget of its Qt base class.
template <typename T> T *shownOfType(QWidget *root)
{
    for (QWidget *child : root->findChildren<QWidget *>())
        if (auto *typed = dynamic_cast<T *>(child); typed && child->isVisible())
            return typed;
    return nullptr;
}

inline TovelOutlineSidebar *sidebarTree(const Journey &journey)
{
    return shownOfType<TovelOutlineSidebar>(&journey.mainWindow());
}

// Where the row named `name` (a folder name, or a note title) is drawn among the top-level rows,
// in the tree viewport's coordinates; an empty rectangle when there is none.
inline QRect topLevelRow(const Journey &journey, const QString &name)
{
    TovelOutlineSidebar *tree = sidebarTree(journey);
    if (!tree)
        return {};
    for (int row = 0; row < tree->model()->rowCount(); ++row) {
        const QModelIndex index = tree->model()->index(row, 0);
        if (index.data(Qt::DisplayRole).toString() == name) {
            tree->scrollTo(index);
            return tree->visualRect(index);
        }
    }
    return {};
}

// The menu on screen, if any.
inline QMenu *shownMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

// Runs `inMenu` once, from a timer, when the menu that `open` brings up shows: a menu runs its own
// event loop, so its items are chosen from inside it. Answers whether the menu showed and closed.
inline bool whileMenuShows(const std::function<void()> &open, const std::function<void()> &inMenu)
{
    bool started = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!shownMenu() || started)
            return;
        started = true;
        poll.stop();
        Journey::settle(30);
        inMenu();
    });
    poll.start(20);
    open();
    const bool closed = Journey::waitUntil([&] { return started && shownMenu() == nullptr; }, 5000);
    poll.stop();
    return closed;
}

// A right click as the window system gives it (the context menu comes from the press); returns
// the menu it opened, or null.
inline QMenu *rightClick(QWidget *widget, QPoint position)
{
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(position)));
    Journey::waitUntil([] { return shownMenu() != nullptr; }, 2000);
    Journey::settle(50);
    return shownMenu();
}

inline QAction *actionNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// Walks the menu's highlight down with the arrow key to the item titled `text` and presses
// Return, as a user choosing by keyboard; false when the highlight never reached it.
inline bool chooseByKeys(Journey &journey, const QString &text)
{
    for (int step = 0; step < 200; ++step) {
        QMenu *menu = shownMenu();
        if (!menu)
            return false;
        if (menu->activeAction() && menu->activeAction()->text() == text) {
            journey.press(Qt::Key_Return);
            Journey::settle(50);
            return true;
        }
        journey.press(Qt::Key_Down);
    }
    return false;
}

} // namespace JourneyNavigation

namespace JourneyNavigation {

// A menu item's title as the menu draws it: "&&" shows as "&", a lone "&" marks the next letter
// as the item's mnemonic and is not drawn.
inline QString drawnTitle(const QAction *action)
{
    const QString text = action->text();
    QString drawn;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                drawn += text.at(++i);
            continue;
        }
        drawn += text.at(i);
    }
    return drawn;
}

inline QStringList drawnTitles(const QMenu *menu)
{
    QStringList titles;
    for (const QAction *action : menu->actions())
        if (!action->isSeparator())
            titles.append(drawnTitle(action));
    return titles;
}

// The submenu of `menu` titled `text`, or null.
inline QMenu *submenuNamed(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions())
        if (action->menu() && drawnTitle(action) == text)
            return action->menu();
    return nullptr;
}

} // namespace JourneyNavigation

namespace JourneyNavigation {

// Runs `open` (a click that shows a menu, perhaps in a loop of its own), lets `look` see the menu
// once it shows and then leaves it with Escape; false when no menu showed.
inline bool lookAtMenu(Journey &journey, const std::function<void()> &open, const std::function<void(QMenu *)> &look)
{
    bool seen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QMenu *menu = shownMenu();
        if (!menu || seen)
            return;
        seen = true;
        poll.stop();
        Journey::settle(30);
        look(menu);
        journey.press(Qt::Key_Escape);
    });
    poll.start(20);
    open();
    Journey::waitUntil([&] { return seen; }, 3000);
    poll.stop();
    Journey::waitUntil([] { return shownMenu() == nullptr; }, 2000);
    return seen;
}

} // namespace JourneyNavigation

namespace JourneyNavigation {

// A click as the window system gives it: it reaches whatever is drawn at that point of the
// window, so a widget that is clipped or covered there does not get it.
inline void clickInWindow(QWidget *widget, QPoint position)
{
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(position)));
    Journey::settle(50);
}

// The leftmost column of `widget` where something differs from its background (the colour of
// its right edge's middle), in the coordinates of `reference`; -1 when it is blank.
inline int leftmostInk(const Journey &journey, QWidget *widget, QWidget *reference)
{
    const QImage image = journey.grab(widget);
    const QRgb ground = image.pixel(image.width() - 1, image.height() / 2);
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qAbs(qGray(image.pixel(x, y)) - qGray(ground)) > 40)
                return widget->mapTo(reference, QPoint(int(x / widget->devicePixelRatioF()), 0)).x();
    return -1;
}

} // namespace JourneyNavigation

namespace JourneyNavigation {

// A turn of the wheel (or a swipe) over `position` of `widget`, as the window system gives it;
// `angle` in eighths of a degree, x sideways.
inline void wheel(QWidget *widget, QPoint position, QPoint angle)
{
    QWindow *window = widget->window()->windowHandle();
    const QPoint global = widget->mapToGlobal(position);
    QWindowSystemInterface::handleWheelEvent(window, window->mapFromGlobal(global), global, QPoint(), angle);
    QWindowSystemInterface::flushWindowSystemEvents();
    Journey::settle(50);
}

} // namespace JourneyNavigation

namespace JourneyNavigation {

// What the window manager does when a dialog closes: the main window takes the keyboard again
// (the offscreen platform leaves no window with it).
inline void backToMainWindow(Journey &journey)
{
    QWidget *window = &journey.mainWindow();
    if (QGuiApplication::focusWindow() == window->windowHandle())
        return;
    window->activateWindow();
    Journey::waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 2000);
}

} // namespace JourneyNavigation
