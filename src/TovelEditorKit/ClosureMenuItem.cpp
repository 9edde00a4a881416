/*
 * Connects the action's triggered signal to a call of whatever closure it holds at that moment.
 */
#include "TovelEditorKit/ClosureMenuItem.h"

ClosureMenuItem::ClosureMenuItem(const QString &title, std::function<void()> run, QObject *parent)
    : QAction(title, parent), run(std::move(run))
{
    connect(this, &QAction::triggered, this, &ClosureMenuItem::fire);
}

void ClosureMenuItem::fire()
{
    if (run)
        run();
}
