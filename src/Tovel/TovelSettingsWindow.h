#pragma once

#include <QWidget>

// The settings window; its panes come with the settings issues.
class TovelSettingsWindow : public QWidget {
    Q_OBJECT
public:
    static inline const QString identifier = QStringLiteral("tovel-settings");
    explicit TovelSettingsWindow(QWidget *parent = nullptr);
    // Shows it in front, de-miniaturised.
    void bringForward();
};
