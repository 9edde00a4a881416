/*
 * Finds the character under a point given in document coordinates, then joins its paragraph with
 * the neighbours on either side, or with fewer at the ends of the text.
 */
#include "TovelEditorKit/ParagraphsNearPoint.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <algorithm>

TextRange paragraphsNearPoint(const TextView &view, QPointF documentPoint)
{
    const TextStorage *storage = view.textStorage();
    LayoutManager *manager = view.layoutManager();
    if (!storage || !manager || !view.textContainer() || storage->length() == 0)
        return {};
    const QString &text = storage->string();
    // The empty-text return above keeps the upper bound at 0 or more, as std::clamp requires.
    const qsizetype under = std::clamp<qsizetype>(
        manager->characterIndexForPoint(documentPoint - view.textContainerOrigin(), view.textContainer()), 0, text.size() - 1);
    const TextRange paragraph = TextLines::paragraphRange(text, under);
    // The character just before a paragraph belongs to the previous one; in the first paragraph
    // the bound of 0 yields that paragraph again.
    const TextRange before = TextLines::paragraphRange(text, std::max<qsizetype>(0, paragraph.location - 1));
    const TextRange after = TextLines::paragraphRange(text, std::min(paragraph.end(), text.size() - 1));
    return TextRange::fromBounds(before.location, std::max(paragraph.end(), after.end()));
}
