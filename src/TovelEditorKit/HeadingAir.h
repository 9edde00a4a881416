#pragma once

#include "TovelCore/Support/TextRange.h"

#include <QRectF>

class LayoutManager;

// Heading air: a paragraph whose first characters are hidden marks (a heading whose "## " is
// hidden) gets its spacing before on the line fragment that holds its first visible text, where
// the hidden marks would otherwise have swallowed it. Called from the line-fragment hook.
namespace HeadingAir {

// Adjusts the fragment's rectangle, used rectangle and baseline offset in place; true when it
// changed them.
bool apply(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect, qreal &baselineOffset,
           TextRange glyphRange);

} // namespace HeadingAir
