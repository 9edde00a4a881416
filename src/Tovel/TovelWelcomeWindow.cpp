/*
 * Builds the launcher window on the first show and brings the same window back on later ones. The
 * store of the first call stays bound to the launcher and to the preference connection, so it has
 * to outlive the window. Background painting goes through one helper, used at each show and after
 * a theme or appearance change.
 */
#include "Tovel/TovelWelcomeWindow.h"

#include "Tovel/AppWindows.h"
#include "Tovel/Launcher/VaultPickerView.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/Window/DrawnTitleBar.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

TovelWelcomeWindow::TovelWelcomeWindow() = default;

TovelWelcomeWindow::~TovelWelcomeWindow()
{
    // Deleting the window also ends the preference connection made in show, whose handler uses
    // this object. Before the first show the pointer is null and nothing happens.
    delete m_window;
}

void TovelWelcomeWindow::show(VaultStore &store)
{
    TovelTrace::log(QStringLiteral("[Tovel window] welcome-show built=%1").arg(m_window ? 1 : 0), store.defaults());
    if (!m_window) {
        // Titled and closable, neither resizable nor miniaturisable.
        m_window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
        WindowOps::setIdentifier(m_window, identifier);
        m_window->setWindowTitle(QStringLiteral("Tovel"));
        auto *layout = new QVBoxLayout(m_window);
        layout->setContentsMargins(0, 0, 0, 0);
        // A theme or appearance change makes the launcher anew, in the new colours.
        layout->addWidget(new ThemedRoot(store.defaults(), [&store](QWidget *parent) { return new VaultPickerView(store, parent); }, m_window));
        m_window->setFixedSize(size);
        m_window->setAutoFillBackground(true);
        // Only a close button, and the whole background moves the window.
        drawTitleBarOver(m_window, WindowControls::Button::close, 0);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
        // Runs after size, title bar and position are set, and before the window is first shown.
        if (prepare)
            prepare(m_window);
        // The window is the connection's context, but the repaint covers the application's other
        // windows too.
        QObject::connect(&store.defaults(), &Preferences::changed, m_window, [this](const QString &key) {
            if (key == QLatin1String("TovelTheme") || key == QLatin1String("appearancePreference"))
                repaintChrome(QtAppWindows().windows());
        });
    }
    repaintChrome({m_window});
    WindowOps::makeKeyAndOrderFront(m_window);
}

void TovelWelcomeWindow::repaintChrome(const QList<QWidget *> &windows)
{
    // Without a colour function the painter gets no colour, just as when the function returns
    // none.
    const std::optional<QColor> themed = themeWindowColour ? themeWindowColour() : std::nullopt;
    VaultPickerView::repaintWindowChrome(windows, themed);
}
