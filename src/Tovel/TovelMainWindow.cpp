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
    event->ignore();
    hide();
    m_appearPending = true;
}
