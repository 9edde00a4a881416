#pragma once

#include "Shared/UIComponents/CommandResponder.h"

#include <QString>

namespace CommandRouter {

// Whether a menu item sending the command should be enabled: the first validator along the chain
// `send` walks that has a say decides; enabled when none has.
bool validate(const QString &command);

// The name of the step that "undo:" (or "redo:") would take back for the focus: the named edit of
// the text view it is in; empty when unnamed or outside a text view.
QString undoActionName(bool redo);

} // namespace CommandRouter
