#pragma once

#include <QString>
#include <optional>

// A widget along the command chain that can say whether a command applies now, so a menu can
// grey out an item that would do nothing (a board's Copy with no cards selected).
class CommandValidator {
public:
    virtual ~CommandValidator() = default;
    // Nothing when this widget has no say over the command.
    virtual std::optional<bool> validateCommand(const QString &command) const = 0;
};

namespace CommandRouter {

// Whether a menu item sending the command should be enabled: the first validator along the chain
// `send` walks that has a say decides; enabled when none has.
bool validate(const QString &command);

} // namespace CommandRouter
