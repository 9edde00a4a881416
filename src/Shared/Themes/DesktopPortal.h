#pragma once

#include "Shared/Themes/SettingsPortal.h"

#include <QDBusConnection>
#include <QDBusVariant>

// The XDG desktop portal's Settings interface on a bus (the session bus by default). Calls wait
// at most `timeoutMs`, so that a desktop without a portal costs start-up no more than that.
class DesktopPortal : public SettingsPortal {
    Q_OBJECT
public:
    explicit DesktopPortal(QObject *parent = nullptr);
    DesktopPortal(const QDBusConnection &bus, int timeoutMs, QObject *parent = nullptr);

    std::optional<QVariant> read(const QString &nameSpace, const QString &key) override;

private slots:
    void onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};
