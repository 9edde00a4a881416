#include "Tovel/TovelMainWindow.h"

#include "Tovel/AppWindows.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

TovelMainWindow::TovelMainWindow(QWidget *parent) : QMainWindow(parent)
{
    WindowOps::setIdentifier(this, identifier);
    setWindowTitle(QStringLiteral("Tovel"));
    setMinimumSize(900, 600);
    resize(1200, 750);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TovelMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (event->spontaneous() || !std::exchange(m_appearPending, false))
        return;
    if (onAppear)
        onAppear();
}

void TovelMainWindow::closeEvent(QCloseEvent *event)
{
    // Accepted, so that the window only hides: quitting closes every window and gives up at the
    // first that refuses, so a refusal here would keep the application running whenever another
    // window (the settings) is open.
    event->accept();
    m_appearPending = true;
}
