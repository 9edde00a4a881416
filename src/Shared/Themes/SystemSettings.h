#pragma once

#include "Shared/Themes/SettingsPortal.h"

#include <QObject>

#include <memory>
#include <optional>

// The desktop's appearance settings the application follows: Reduce Motion, Increase Contrast and
// the preferred colour scheme. Read from a settings portal on first use, then kept up to date by its change
// signal. Without an answer, motion is on, contrast is normal and the scheme is light.
class SystemSettings : public QObject {
    Q_OBJECT
public:
    explicit SystemSettings(std::unique_ptr<SettingsPortal> portal, QObject *parent = nullptr);
    ~SystemSettings() override;

    // The application's instance, over the desktop portal on the session bus.
    static SystemSettings &shared();

    // Replaces where the settings come from (tests install a fake); re-read at the next query,
    // with change signals for what differs.
    void setPortal(std::unique_ptr<SettingsPortal> portal);

    bool reduceMotion();
    bool prefersDark();
    bool increaseContrast();

signals:
    void reduceMotionChanged(bool reduceMotion);
    void prefersDarkChanged(bool prefersDark);
    void increaseContrastChanged(bool increaseContrast);

private:
    void connectPortal();
    void ensureRead();
    void apply(const QString &nameSpace, const QString &key, const std::optional<QVariant> &value);

    std::unique_ptr<SettingsPortal> m_portal;
    bool m_read = false;
    bool m_reduceMotion = false;
    bool m_prefersDark = false;
    bool m_increaseContrast = false;
};
