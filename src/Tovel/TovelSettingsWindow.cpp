#include "Tovel/TovelSettingsWindow.h"

#include "Tovel/AppWindows.h"
#include "Tovel/Settings/TovelSettingsView.h"
#include "TovelCore/Support/Preferences.h"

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
