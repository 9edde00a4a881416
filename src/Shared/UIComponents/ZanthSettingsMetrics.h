#pragma once

#include "Shared/Themes/FloatingAvailability.h"

#include <QtGlobal>

// The sizes the settings sidebar and the settings panes share, in points.
namespace ZanthSettingsMetrics {

inline constexpr qreal sidebarWidth = 190;
// The flush rail's header strip.
inline constexpr qreal topInset = 46;
inline constexpr qreal rowVerticalPadding = 6;
// Where a pane's heading starts beside the flush rail.
inline constexpr qreal headingTopInset = 52;
inline constexpr qreal floatingInset = 8;
inline constexpr qreal floatingRadius = 12;
// The empty header of the floating card.
inline constexpr qreal floatingTopInset = 36;
inline constexpr qreal floatingToolbarHeight = 52;
inline constexpr qreal floatingRowVerticalPadding = 7;
inline constexpr qreal floatingHeadingTopInset = 24;

// Whether the floating card and its toolbar can be shown at all (the process-wide flag).
inline bool floatingAvailable() { return ::floatingAvailable(); }

} // namespace ZanthSettingsMetrics
