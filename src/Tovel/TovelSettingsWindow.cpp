#include "Tovel/TovelSettingsWindow.h"

#include "Tovel/AppWindows.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "Tovel/Window/DrawnTitleBar.h"
#include "TovelCore/Support/Preferences.h"

#include <QKeyEvent>
#include <QVBoxLayout>

TovelSettingsWindow::TovelSettingsWindow(QWidget *parent) : TovelSettingsWindow(Preferences::standard(), parent) {}

TovelSettingsWindow::TovelSettingsWindow(Preferences &defaults, QWidget *parent)
    : QWidget(parent, Qt::Window), m_defaults(defaults)
{
    WindowOps::setIdentifier(this, identifier);
    setWindowTitle(QStringLiteral("Settings"));
    setFixedSize(TovelSettingsView::windowSize());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Of a fixed size, so there is nothing to maximise.
    drawTitleBarOver(this, WindowControls::Button::minimise | WindowControls::Button::close, titleBarHeight);
}

TovelSettingsView &TovelSettingsWindow::view()
{
    if (!m_view) {
        m_view = new TovelSettingsView(m_defaults, this);
        layout()->addWidget(m_view);
    }
    return *m_view;
}

void TovelSettingsWindow::bringForward()
{
    // The presentation may have changed since the window was made.
    setFixedSize(TovelSettingsView::windowSize());
    view();
    WindowOps::makeKeyAndOrderFront(this);
}

void TovelSettingsWindow::keyPressEvent(QKeyEvent *event)
{
    // A window of preferences has nothing to cancel: Escape leaves it, as its close button does.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
