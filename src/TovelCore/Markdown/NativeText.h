#pragma once

#include <QString>

// Text handed over by the text system may borrow its storage; work on a note's text starts from
// an owned, well-formed copy.
namespace NativeText {

// The same text in storage of its own, each lone surrogate replaced by U+FFFD (so the UTF-16
// length never changes). Text that already owns well-formed storage is returned as it is.
QString contiguous(const QString &text);

} // namespace NativeText
