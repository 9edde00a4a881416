#pragma once

#include <QAction>
#include <functional>

// A menu item that runs its own closure when chosen: menus built from commands need no receiver
// object with one slot per command.
class ClosureMenuItem : public QAction {
    Q_OBJECT
public:
    ClosureMenuItem(const QString &title, std::function<void()> run, QObject *parent = nullptr);

    std::function<void()> run;

    // Runs `run`, when there is one.
    void fire();
};
