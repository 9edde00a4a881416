#pragma once

// The measures of the focus view: its chrome row, the row's fading and the window narrowed around
// the text. Points and seconds.
namespace FocusViewMetrics {

inline constexpr double barHeight = 32;
inline constexpr double chromeLeading = 84;
inline constexpr double exitTrailing = 24;
inline constexpr double exitGlyph = 13;
inline constexpr double fadeDuration = 0.2;
inline constexpr double enterDuration = 0.22;
inline constexpr double reducedDuration = 0.15;
inline constexpr double fadeDelay = 0.4;
inline constexpr double windowAir = 120;
inline constexpr double windowMinimumWidth = 760;

} // namespace FocusViewMetrics
