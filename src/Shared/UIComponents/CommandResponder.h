#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// A widget that answers commands sent along the focus chain (the editor's formatting commands, the
// canvas's exports, the find actions).
class CommandResponder {
public:
    virtual ~CommandResponder() = default;
    // True when the command was handled; the payload travels with it.
    virtual bool respondToCommand(const QString &command, const QVariant &payload) = 0;
};

// A widget along the command chain that can say whether a command applies now, so a menu can
// grey out an item that would do nothing (a board's Copy with no cards selected).
class CommandValidator {
public:
    virtual ~CommandValidator() = default;
    // Nothing when this widget has no say over the command.
    virtual std::optional<bool> validateCommand(const QString &command) const = 0;
};
