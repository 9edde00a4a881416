#pragma once

#include <QObject>

class QWidget;

// Ends the application when the user closes the last window it shows. With no dock icon to bring
// a window back, a process left running without a window would be invisible to the user.
class LastWindowQuit : public QObject {
public:
    explicit LastWindowQuit(QObject *parent = nullptr) : QObject(parent) {}

    // Closing `window` quits when no other window remains shown.
    void watch(QWidget *window);
    // Whether any window the user works in (not a popup or a tooltip) is shown.
    static bool anyWindowShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
