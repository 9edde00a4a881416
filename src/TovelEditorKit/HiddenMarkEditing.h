#pragma once

#include "TovelCore/Editing/InlineMark.h"

#include <QtGlobal>
#include <functional>

class TextView;

// The hidden-mark caret rules applied to a text view. Each operation returns true when it took
// the key; false leaves it to the standard move or deletion.
namespace HiddenMarkEditing {

// Told which pair a deletion emptied and removed, and where it stood.
using EmptiedPair = std::function<void(const InlineMark &mark, qsizetype offset)>;

bool moveRight(TextView &view);
bool moveLeft(TextView &view);
bool deleteBackward(TextView &view, const EmptiedPair &emptiedPair);
bool deleteForward(TextView &view, const EmptiedPair &emptiedPair);

} // namespace HiddenMarkEditing
