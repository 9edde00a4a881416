#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QRectF>

class LayoutManager;
class TextStorage;
struct ParagraphStyle;

// Heading air: a paragraph whose first characters are hidden marks (a heading whose "## " is
// hidden) gets its spacing before on the line fragment that holds its first visible text, where
// the hidden marks would otherwise have swallowed it. Called from the line-fragment hook.
namespace HeadingAir {

// Adjusts the fragment's rectangle, used rectangle and baseline offset in place; true when it
// changed them.
bool apply(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect, qreal &baselineOffset,
           TextRange glyphRange);
// The same for a caller that has already read the fragment's first character (clamped into the
// text) and the paragraph style there.
bool apply(const TextStorage &storage, qsizetype character, const ParagraphStyle *style, QRectF &lineFragmentRect,
           QRectF &lineFragmentUsedRect, qreal &baselineOffset);

} // namespace HeadingAir
