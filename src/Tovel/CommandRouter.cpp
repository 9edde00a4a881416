#include "Tovel/CommandRouter.h"

#include <QApplication>
#include <QWidget>

namespace CommandRouter {

bool sendFrom(QWidget *start, const QString &command, const QVariant &payload)
{
    for (QWidget *widget = start; widget; widget = widget->parentWidget()) {
        if (auto *responder = dynamic_cast<CommandResponder *>(widget); responder && responder->respondToCommand(command, payload))
            return true;
    }
    return false;
}

bool send(const QString &command, const QVariant &payload)
{
    QWidget *start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    return sendFrom(start, command, payload);
}

} // namespace CommandRouter
