#include "TovelCore/Navigation/CloseShortcutRule.h"

namespace CloseShortcutRule {

Action action(const std::optional<QString> &selected, const QStringList &openTabs)
{
    // The last tab is never closed by this command: the window goes instead.
    if (openTabs.size() > 1 && selected && openTabs.contains(*selected))
        return Action::closeTab(*selected);
    return Action::closeWindow();
}

QString menuTitle(const Action &action)
{
    return action.kind == Action::Kind::closeTab ? QStringLiteral("Close Tab") : QStringLiteral("Close");
}

} // namespace CloseShortcutRule
