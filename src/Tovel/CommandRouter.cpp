/*
 * Walks from a starting widget up its parents to find who handles a command, who can say whether
 * it is valid, or whose undo text applies. Sending and validating ask in the same order, with a
 * window's own responder before the window. That responder and a menu item's command are kept as
 * dynamic properties on the window and the action, so the router has no state of its own.
 */
#include "Tovel/CommandRouter.h"

#include "Tovel/CommandValidation.h"
#include "TovelText/TextView.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QUndoStack>
#include <QWidget>

namespace {

const char *const windowResponderProperty = "tovelWindowResponder";
const char *const actionCommandProperty = "tovelCommand";

} // namespace

namespace CommandRouter {

QObject *windowResponder(const QWidget *window)
{
    return window ? window->property(windowResponderProperty).value<QPointer<QObject>>().data() : nullptr;
}

void setWindowResponder(QWidget *window, QObject *responder)
{
    // The window doesn't own the responder. The guarded pointer reads as null once the responder
    // is destroyed, and passing null clears it.
    window->setProperty(windowResponderProperty, QVariant::fromValue(QPointer<QObject>(responder)));
}

QString actionCommand(const QAction *action)
{
    return action ? action->property(actionCommandProperty).toString() : QString();
}

void setActionCommand(QAction *action, const QString &command)
{
    action->setProperty(actionCommandProperty, command);
}

bool sendFrom(QWidget *start, const QString &command, const QVariant &payload)
{
    // The walk doesn't stop at a window: from a dialog with a parent it goes on into the parent's
    // chain. A responder that returns false passes the command on.
    for (QWidget *widget = start; widget; widget = widget->parentWidget()) {
        if (widget->isWindow()) {
            if (auto *responder = dynamic_cast<CommandResponder *>(windowResponder(widget)); responder && responder->respondToCommand(command, payload))
                return true;
        }
        if (auto *responder = dynamic_cast<CommandResponder *>(widget); responder && responder->respondToCommand(command, payload))
            return true;
    }
    return false;
}

bool validate(const QString &command)
{
    QWidget *start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // An empty result means no opinion, either because the object is null or no validator or
    // because it doesn't judge this command; the walk then goes on.
    const auto verdict = [&command](QObject *object) -> std::optional<bool> {
        const auto *validator = dynamic_cast<const CommandValidator *>(object);
        return validator ? validator->validateCommand(command) : std::nullopt;
    };
    for (QWidget *widget = start; widget; widget = widget->parentWidget()) {
        if (widget->isWindow())
            if (const std::optional<bool> said = verdict(windowResponder(widget)))
                return *said;
        if (const std::optional<bool> said = verdict(widget))
            return *said;
    }
    // A command nobody judges counts as valid.
    return true;
}

QString undoActionName(bool redo)
{
    QWidget *start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    for (QWidget *widget = start; widget; widget = widget->parentWidget()) {
        // A text view keeps its own steps, whatever answers the command on its behalf.
        if (const auto *text = qobject_cast<const TextView *>(widget)) {
            // The nearest text view settles the answer, even when its stack is missing or has
            // nothing to undo and the name is empty.
            const QUndoStack *stack = text->undoStack();
            return !stack ? QString() : redo ? stack->redoText() : stack->undoText();
        }
    }
    return QString();
}

bool send(const QString &command, const QVariant &payload)
{
    QWidget *start = QApplication::focusWidget();
    if (!start)
        start = QApplication::activeWindow();
    // With neither a focus widget nor an active window the start is null, and the result is false.
    return sendFrom(start, command, payload);
}

} // namespace CommandRouter
