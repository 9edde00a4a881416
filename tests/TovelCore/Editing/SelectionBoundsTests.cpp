/*
 * Feeds one set of out-of-range selections to the editing commands and checks how they cope. The
 * paragraph, list and code block rules must decline, while the block format, bold and clear format
 * commands may still return a result, whose ranges must then lie within the text they refer to.
 */
#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelCore/Editing/ClearFormatCommand.h"
#include "TovelCore/Editing/CodeBlockExit.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Editing/InlineWrapCommand.h"
#include "TovelCore/Editing/ListEditing.h"
#include "TovelCore/Editing/ParagraphEditing.h"

#include <gtest/gtest.h>

// Every command meets selections that lie partly or wholly outside the text: the rules that answer
// nothing do so, the ones that clamp stay inside the text, and none of them crashes.
TEST(EditingSelectionBoundsTest, SelectionsOutsideTheText)
{
    const QString text = "# Title\n\n- a\n\n```\ncode\n```\n**b**";
    // The set covers starts before the text, starts past its end, a start inside with a length
    // that runs over, and a negative length.
    const QList<TextRange> outside = {{-5, 0}, {-1, 3}, {text.size() + 1, 0}, {text.size() - 2, 40},
                                      {text.size() + 10, 5}, {3, -2}};
    for (const TextRange &selection : outside) {
        SCOPED_TRACE(testing::Message() << selection.location << ", " << selection.length);
        EXPECT_FALSE(ParagraphEditing::returnKey(text, selection));
        EXPECT_FALSE(ParagraphEditing::lineBreak(text, selection));
        EXPECT_FALSE(ParagraphEditing::backspace(text, selection));
        EXPECT_FALSE(ParagraphEditing::deleteForward(text, selection));
        EXPECT_FALSE(CodeBlockExit::apply(text, selection));
        EXPECT_FALSE(ListEditing::newline(text, selection));
        EXPECT_FALSE(ListEditing::indent(text, selection, true));
        EXPECT_FALSE(ListEditing::backspace(text, selection));
        // Just {text.size() - 2, 40} skips this check: it starts inside the text, so the part it
        // covers may carry formatting.
        if (selection.location < 0 || selection.location >= text.size() || selection.length < 0)
            EXPECT_EQ(InlineFormattingSelection::read(text, selection), InlineFormattingSelection::empty());

        for (BlockFormat format : BlockFormat::allCases()) {
            const BlockFormatCommand::Result result = BlockFormatCommand::apply(format, text, selection);
            // editedRange counts in the old text and selection in the new one, hence the two
            // different sizes.
            EXPECT_LE(result.editedRange.end(), text.size());
            EXPECT_LE(result.selection.end(), result.text.size());
            EXPECT_GE(result.selection.location, 0);
        }
        // The answer isn't compared; the call only has to return without crashing.
        BlockFormatCommand::currentFormat(text, selection);
        const InlineWrapCommand::Result wrapped = InlineWrapCommand::toggle(InlineMark::bold, text, selection);
        EXPECT_LE(wrapped.editedRange.end(), text.size());
        EXPECT_GE(wrapped.editedRange.location, 0);
        if (const auto cleared = ClearFormatCommand::apply(text, selection, true))
            EXPECT_LE(cleared->editedRange.end(), text.size());
    }
}
