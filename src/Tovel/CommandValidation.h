#pragma once

#include "Shared/UIComponents/CommandResponder.h"

#include <QString>

namespace CommandRouter {

// Whether a menu item sending the command should be enabled: the first validator along the chain
// `send` walks that has a say decides; enabled when none has.
bool validate(const QString &command);

} // namespace CommandRouter
