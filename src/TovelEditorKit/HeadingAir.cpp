/*
 * Moves a heading's line down by its spacing before when the paragraph opens with hidden marks.
 * The first overload finds the fragment's character and paragraph style in the layout manager and
 * hands them to the second, which makes the checks and changes the geometry.
 */
#include "TovelEditorKit/HeadingAir.h"
#include "TovelEditorKit/EditorAttributes.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

namespace HeadingAir {

bool apply(LayoutManager &layoutManager, QRectF &lineFragmentRect, QRectF &lineFragmentUsedRect, qreal &baselineOffset,
           TextRange glyphRange)
{
    const TextStorage *storage = layoutManager.textStorage();
    if (!storage || storage->length() == 0)
        return false;
    // The glyph may map to the end of the text, where there is no character to read attributes
    // from.
    const qsizetype character = std::min(layoutManager.characterIndexForGlyph(glyphRange.location), storage->length() - 1);
    const AttributeValue style = storage->attribute(TextAttribute::paragraphStyle, character);
    return apply(*storage, character, style.get<ParagraphStyle>(), lineFragmentRect, lineFragmentUsedRect, baselineOffset);
}

bool apply(const TextStorage &storage, qsizetype character, const ParagraphStyle *style, QRectF &lineFragmentRect,
           QRectF &lineFragmentUsedRect, qreal &baselineOffset)
{
    if (!style || !(style->paragraphSpacingBefore > 0))
        return false;
    const TextRange paragraph = TextLines::paragraphRange(storage.string(), character);
    // The first paragraph of the text gets no air above it.
    if (paragraph.location == 0)
        return false;
    TextRange hidden;
    if (!storage.attribute(EditorAttribute::tovelHiddenMarker, paragraph.location, &hidden, paragraph))
        return false;
    // In "Text\n## Title" the hidden run is 5 to 8, so a fragment starting at 5 or 8 passes, while
    // a wrapped line starting further on gets no second helping of air.
    if (hidden.end() < character)
        return false;
    const qreal air = style->paragraphSpacingBefore;
    // The fragment grows and its used part and baseline move down by the same amount: with air 18,
    // a height of 30 becomes 48 and a baseline of 24 becomes 42.
    lineFragmentRect.setHeight(lineFragmentRect.height() + air);
    lineFragmentUsedRect.translate(0, air);
    baselineOffset += air;
    return true;
}

} // namespace HeadingAir
