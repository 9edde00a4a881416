#pragma once

// Helpers for journeys on boards: where the open board and its cards are drawn, the board file as
// it stands on disk, and the right-click as the window system delivers it.

#include "Journey.h"

#include "Shared/CanvasBoardKit/CanvasBoardView.h"
#include "Shared/CanvasBoardKit/CanvasScrollView.h"
#include "Tovel/Canvas/CanvasView.h"
#include "Tovel/TovelMainWindow.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

namespace JourneyBoards {

// The board pane shown in the main window, or null.
inline CanvasView *pane(const Journey &journey)
{
    for (CanvasView *view : journey.mainWindow().findChildren<CanvasView *>())
        if (view->isVisible())
            return view;
    return nullptr;
}

inline CanvasBoardView *board(const Journey &journey)
{
    CanvasView *view = pane(journey);
    if (!view || !view->surface())
        return nullptr;
    CanvasBoardView *shown = view->surface()->board();
    return shown && shown->isVisible() ? shown : nullptr;
}

// Opens the board through its sidebar row and waits until it is drawn.
inline void open(Journey &journey, const QString &relativePath)
{
    journey.openBySidebar(relativePath);
    ASSERT_TRUE(Journey::waitUntil([&] { return board(journey) && board(journey)->width() > 100; }))
        << "the board pane did not show " << qPrintable(relativePath);
    Journey::settle(200);
}

// Where a card is drawn, in the board's widget coordinates.
inline QRectF drawnRect(const CanvasBoardView &shown, const QString &id)
{
    const std::optional<CanvasDocument::Node> card = shown.document().node(id);
    if (!card)
        return {};
    const QRectF view = shown.viewRect(*card);
    return QRectF(shown.toWidget(view.topLeft()), shown.toWidget(view.bottomRight()));
}

inline QPoint drawnCentre(const CanvasBoardView &shown, const QString &id)
{
    return drawnRect(shown, id).center().toPoint();
}

// The board file as it stands on disk.
inline QJsonObject onDisk(const Journey &journey, const QString &relativePath)
{
    return QJsonDocument::fromJson(journey.readFile(relativePath)).object();
}

// The card of that id on disk, or an empty object.
inline QJsonObject cardOnDisk(const Journey &journey, const QString &relativePath, const QString &id)
{
    for (const QJsonValue &node : onDisk(journey, relativePath).value(QStringLiteral("nodes")).toArray())
        if (node.toObject().value(QStringLiteral("id")).toString() == id)
            return node.toObject();
    return {};
}

inline QStringList idsOnDisk(const Journey &journey, const QString &relativePath)
{
    QStringList ids;
    for (const QJsonValue &node : onDisk(journey, relativePath).value(QStringLiteral("nodes")).toArray())
        ids.append(node.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

// What the window manager does when a popup or a sheet closes, or a sheet opens: the window
// takes the keyboard (the offscreen platform leaves no window with it).
inline void giveBackTheKeyboard(QWidget *window)
{
    if (QGuiApplication::focusWindow() == window->windowHandle())
        return;
    window->activateWindow();
    Journey::waitUntil([&] { return QGuiApplication::focusWindow() == window->windowHandle(); }, 2000);
}

// A right-click as the window system gives it (the context menu comes from the press); the menu
// it opens is answered with Escape, as a user leaving it would, after `whileOpen` looked at the
// window with the menu showing.
inline void rightClick(QWidget *widget, QPoint position, const std::function<void()> &whileOpen = {})
{
    ASSERT_NE(widget, nullptr);
    QPointer<QTimer> poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, whileOpen] {
        QWidget *popup = QApplication::activePopupWidget();
        if (!popup || !poll)
            return;
        poll->stop();
        poll->deleteLater();
        if (whileOpen)
            whileOpen();
        QTest::keyClick(popup, Qt::Key_Escape);
    });
    poll->start(20);
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(position)));
    Journey::settle(100);
    if (poll)
        poll->deleteLater();
    giveBackTheKeyboard(widget->window());
}

// A double-click as the window system gives it.
inline void doubleClick(QWidget *widget, QPoint position)
{
    QWindow *window = widget->window()->windowHandle();
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(widget->mapToGlobal(position)));
    Journey::settle(50);
}

// A key held down, or let go, on the focus window (Space held while dragging).
inline void holdKey(int key, const QString &text, bool down = true)
{
    QWindow *window = QGuiApplication::focusWindow();
    ASSERT_NE(window, nullptr) << "no window has keyboard focus";
    QWindowSystemInterface::handleExtendedKeyEvent(window, down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, 0, 0,
                                                   0, text);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// A press at `from`, the pointer carried through `through` (widget coordinates), a release at
// the last point, as the window system delivers them.
inline void drag(QWidget *widget, QPoint from, const QList<QPoint> &through,
                 const std::function<void()> &whileHeld = {})
{
    QWindow *window = widget->window()->windowHandle();
    const auto inWindow = [&](QPoint p) { return window->mapFromGlobal(widget->mapToGlobal(p)); };
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, inWindow(from));
    Journey::settle(20);
    for (qsizetype i = 0; i < through.size(); ++i) {
        if (i == through.size() - 1 && whileHeld)
            whileHeld();
        QTest::mouseMove(window, inWindow(through.at(i)));
        Journey::settle(20);
    }
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, inWindow(through.isEmpty() ? from : through.last()));
    Journey::settle(50);
}

// Presses the left button at `from`, moves the mouse to `to` in steps and releases it there.
inline void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    constexpr int steps = 6;
    for (int step = 1; step <= steps; ++step) {
        QTest::mouseMove(widget, from + (to - from) * step / steps);
        Journey::settle(10);
    }
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
    Journey::settle();
}

} // namespace JourneyBoards
