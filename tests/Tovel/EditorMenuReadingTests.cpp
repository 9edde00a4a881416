/*
 * Checks the part of a note that EditorMenuState reads around the caret against the note as a
 * whole. One long note holds a heading, links, a table and a quote far apart between filler; for
 * each caret position the block format, table reorders and inline formatting are worked out twice,
 * from the reading and from the full text, and must agree. The reading carries its own selection,
 * relative to its own text.
 */
#include "EditorHostFixture.h"

#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Editing/MarkdownTableEditing.h"
#include "TovelEditorKit/EditorMenuState.h"

// The menus read the editor's caret from the parts of the note around it, never from the whole
// note, and find there what the whole note would tell them.
namespace {

class EditorMenuReading : public EditorHostTest {};

TEST_F(EditorMenuReading, TheCaretsBlocksAnswerAsTheWholeNoteDoes)
{
    QString text = QStringLiteral("# Title\n\nSee [the guide][g] and **bold** words.\n\n");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("Filler paragraph %1 with *emphasis*.\n\n").arg(i);
    text += QStringLiteral("| a | b |\n|---|---|\n| one | [two][g] |\n| three | four |\n\n");
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("More filler %1.\n\n").arg(i);
    // The definition stands at the far end and is labelled G while the links say g: labels match
    // without regard to case, and a short reading near the links does not reach this line by
    // itself.
    text += QStringLiteral("> quoted *line*\n\n[G]: https://example.com/guide\n");
    make(text);

    const struct {
        const char *what;
        QString at;
        qsizetype length;
    } carets[] = {
        {"a heading", QStringLiteral("Title"), 0},
        {"a reference link, selected", QStringLiteral("the guide"), 9},
        {"bold words", QStringLiteral("bold**"), 2},
        {"a table cell", QStringLiteral("one |"), 0},
        {"a link in a table cell", QStringLiteral("two]"), 3},
        {"a quote", QStringLiteral("quoted"), 3},
    };
    for (const auto &caret : carets) {
        SCOPED_TRACE(caret.what);
        const TextRange selection{text.indexOf(caret.at), caret.length};
        view->setSelectedRange(selection);
        const std::optional<EditorMenuState::Reading> reading = EditorMenuState::read(view.get());
        ASSERT_TRUE(reading);
        EXPECT_LT(reading->text.size(), text.size() / 10) << "the whole note was read";
        // Proves the selection was shifted into the excerpt's coordinates: "bold**" with length 2
        // must give "bo". For a bare caret both sides are empty.
        EXPECT_EQ(reading->text.mid(reading->selection.location, reading->selection.length), caret.at.left(caret.length));
        EXPECT_EQ(BlockFormatCommand::currentFormat(reading->text, reading->selection), BlockFormatCommand::currentFormat(text, selection));
        EXPECT_EQ(MarkdownTableEditing::availableReorders(reading->text, reading->selection),
                  MarkdownTableEditing::availableReorders(text, selection));
        EXPECT_EQ(InlineFormattingSelection::read(reading->text, reading->selection), InlineFormattingSelection::read(text, selection));
    }
}

} // namespace
