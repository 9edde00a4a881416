/*
 * Gathers the editor's custom attribute keys into one list, so that code handling them as a group
 * needn't name each.
 */
#include "TovelEditorKit/EditorAttributes.h"

namespace EditorAttribute {

const QStringList &all()
{
    // Built on the first call and then shared by reference. A new key has to be added here by
    // hand, or callers of the list will miss it.
    static const QStringList keys{
        tovelHiddenMarker, tovelBlockBackground, tovelCalloutKind, tovelTaskChecked, tovelDefinitionDescription,
        tovelQuoteBlock, tovelListItem, tovelEmptyBlockPlaceholder, tovelThematicRule, wavyUnderline,
        tovelInlineBackground, tovelQuoteBar, tovelListGlyph, tovelEmptyBlockAnchor, tovelSceneBreakGlyph,
        tovelFootnoteReferenceGlyph, tovelFootnoteLabel, tovelFootnoteNoteLabel, tovelQuoteBarIndent,
        tovelCalloutGlyph, tovelFootnoteRule, tovelNotesSummary, tovelBlockImage, tovelBlockImageSource,
        tovelTableCellPad, tovelTableRow, tovelTableHeaderRule, foldedBody, writingAidMark, writingAidTint,
        tovelImageSource,
    };
    return keys;
}

} // namespace EditorAttribute
