#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What the window's close command does: close the current tab when that makes sense, the window
// otherwise. The window's close routing performs the action and titles its menu item after it.
namespace CloseShortcutRule {

struct Action {
    enum class Kind { closeTab, closeWindow };
    Kind kind = Kind::closeWindow;
    QString noteID; // the tab's note, for closeTab only

    static Action closeTab(const QString &id) { return {Kind::closeTab, id}; }
    static Action closeWindow() { return {}; }
    friend bool operator==(const Action &, const Action &) = default;
};

// `openTabs` are the open tabs' note ids in tab order.
Action action(const std::optional<QString> &selected, const QStringList &openTabs);
QString menuTitle(const Action &action);

} // namespace CloseShortcutRule
