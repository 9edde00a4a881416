#include "Tovel/TovelSettingsWindow.h"

#include "Tovel/AppWindows.h"

TovelSettingsWindow::TovelSettingsWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    WindowOps::setIdentifier(this, identifier);
    setWindowTitle(QStringLiteral("Settings"));
    resize(640, 480);
}

void TovelSettingsWindow::bringForward()
{
    WindowOps::makeKeyAndOrderFront(this);
}
