/*
 * Shows a state that is given from outside and never keeps the one a click produces. A click puts
 * the check back to the last value passed to setState and then runs the action; the new state
 * arrives with the next setState.
 */
#include "Tovel/Toolbar/TovelToolbarToggle.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Themes/TovelControlAccessibility.h"

TovelToolbarToggle::TovelToolbarToggle(const QString &symbol, std::function<void()> action, QWidget *parent)
    : QToolButton(parent), m_action(std::move(action))
{
    setObjectName(symbol);
    setCheckable(true);
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIcon(SymbolIcon::named(symbol).icon(ZanthTheme::textSecondary().resolved()));
    setIconSize(QSize(16, 16));
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The click's own toggling is undone: only the action changes what shows.
        setChecked(m_isOn);
        // With an empty action a click changes nothing.
        if (m_action)
            m_action();
    });
}

void TovelToolbarToggle::setState(const QString &help, bool isOn)
{
    // Kept apart from the button's own check, which Qt flips before the click handler runs.
    m_isOn = isOn;
    setChecked(isOn);
    setToolTip(help);
    const QString label = TovelControlAccessibility::label(help);
    setText(label);
    setAccessibleName(label);
}
