#pragma once

#include <QString>

namespace TovelControlAccessibility {

// A control's accessible label from its tooltip: a trailing " (shortcut)" is dropped when the
// parenthesised part holds a modifier (the modifier symbols, or "Ctrl+", "Alt+", "Meta+" as
// shortcuts are written here); anything else is returned unchanged.
QString label(const QString &help);

} // namespace TovelControlAccessibility
