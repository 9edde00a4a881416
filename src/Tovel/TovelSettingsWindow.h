#pragma once

#include <QWidget>

class Preferences;
class TovelSettingsView;

// The settings window: a fixed-size window whose whole content is `TovelSettingsView`, made the
// first time the window is brought forward so that launching pays nothing for it.
class TovelSettingsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("tovel-settings");
    // The band along the top whose background moves the window, where it draws its own title bar.
    static constexpr int titleBarHeight = 38;
    // Over the application's preferences.
    explicit TovelSettingsWindow(QWidget *parent = nullptr);
    explicit TovelSettingsWindow(Preferences &defaults, QWidget *parent = nullptr);
    // Shows it in front, de-miniaturised.
    void bringForward();

    // The content, made on first use.
    TovelSettingsView &view();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Preferences &m_defaults;
    TovelSettingsView *m_view = nullptr;
};
