#pragma once

class QAccessibleInterface;
class QObject;
class QString;

// The strip to assistive technology: one child per tab, named by its title; pressing it selects
// the tab and its named action "Close Tab" closes it.
namespace TabStripAccessibility {

inline constexpr const char *closeTabAction = "Close Tab";

// The accessibility factory for TabStripView; installed once by the first strip.
QAccessibleInterface *factory(const QString &className, QObject *object);

} // namespace TabStripAccessibility
