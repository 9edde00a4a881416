#pragma once

#include "Shared/UIComponents/CommandResponder.h"

#include <QString>
#include <QVariant>

class QAction;
class QObject;
class QWidget;

// Sends a command to the first widget, from the focus widget up through its parents, that handles
// it. A window may keep one responder of its own, asked after everything inside the window and
// before the window itself. Commands with no responder in the chain have no effect.
namespace CommandRouter {

// The text-finder actions travel under this command with their tag as the payload.
inline const QString textFinderCommand = QStringLiteral("performTextFinderAction:");
enum TextFinderTag { showFindBar = 1, nextMatch = 2, previousMatch = 3, useSelectionForFind = 7, showReplaceBar = 12 };

bool send(const QString &command, const QVariant &payload = {});

// The responder a window keeps in front of itself (a CommandResponder that is a QObject), or null.
QObject *windowResponder(const QWidget *window);
void setWindowResponder(QWidget *window, QObject *responder);

// The command a menu item sends, as its responders know it ("performClose:"); empty when unset.
QString actionCommand(const QAction *action);
void setActionCommand(QAction *action, const QString &command);
// The same from a given widget (the focus widget of the active window when null).
bool sendFrom(QWidget *start, const QString &command, const QVariant &payload = {});

} // namespace CommandRouter
