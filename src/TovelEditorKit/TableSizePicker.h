#pragma once

#include <QRectF>
#include <functional>

class TextView;

// Asks for a new table's size in a small popover under the caret.
namespace TableSizePicker {

inline constexpr int defaultColumns = 3;
inline constexpr int defaultRows = 3;

enum class Behavior { transient, semitransient };

// Shows the picker and calls `then(columns, rows)` once when the user chooses; never when the
// popover is dismissed. Without a visible window the default size is chosen at once.
void present(TextView &textView, Behavior behavior, std::function<void(int columns, int rows)> then);

// Where the popover points: the caret's line, one point wide, in document coordinates.
QRectF caretRect(TextView &textView);

} // namespace TableSizePicker
