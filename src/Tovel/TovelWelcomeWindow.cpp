#include "Tovel/TovelWelcomeWindow.h"

#include "Tovel/AppWindows.h"
#include "TovelCore/Support/TovelTrace.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// The launcher's content until the vault picker comes: what the window is for, and the two ways
// into a vault.
QWidget *launcherStandIn(VaultStore &store, QWidget *parent)
{
    auto *content = new QWidget(parent);
    auto *layout = new QVBoxLayout(content);
    layout->addStretch();
    auto *title = new QLabel(QStringLiteral("Tovel vault launcher"), content);
    QFont font = title->font();
    font.setPointSizeF(font.pointSizeF() * 1.8);
    title->setFont(font);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto *open = new QPushButton(QStringLiteral("Open a Vault…"), content);
    auto *create = new QPushButton(QStringLiteral("New Vault…"), content);
    QObject::connect(open, &QPushButton::clicked, &store, &VaultStore::presentOpenPanel);
    QObject::connect(create, &QPushButton::clicked, &store, &VaultStore::presentCreateVaultPanel);
    for (QPushButton *button : {open, create})
        layout->addWidget(button, 0, Qt::AlignHCenter);
    layout->addStretch();
    return content;
}

} // namespace

TovelWelcomeWindow::TovelWelcomeWindow() = default;

TovelWelcomeWindow::~TovelWelcomeWindow()
{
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
        layout->addWidget(launcherStandIn(store, m_window));
        m_window->setFixedSize(size);
        m_window->setAutoFillBackground(true);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_window->move(screen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
        if (prepare)
            prepare(m_window);
    }
    const std::optional<QColor> themed = themeWindowColour ? themeWindowColour() : std::nullopt;
    QPalette palette = m_window->palette();
    palette.setColor(QPalette::Window, themed.value_or(QApplication::palette().color(QPalette::Window)));
    m_window->setPalette(palette);
    WindowOps::makeKeyAndOrderFront(m_window);
}
