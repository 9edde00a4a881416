/*
 * Keeps the editor's last report and emits changed() only for a value that differs; reset() uses
 * the same three setters, so it can emit up to three times, with the later values still old at the
 * first signal.
 */
#include "Tovel/Menus/EditorMenuState.h"

EditorMenuState &EditorMenuState::shared()
{
    static EditorMenuState state;
    return state;
}

void EditorMenuState::setBlockFormat(std::optional<BlockFormat> format)
{
    if (m_blockFormat == format)
        return;
    m_blockFormat = format;
    emit changed();
}

void EditorMenuState::setInlineFormatting(const InlineFormattingSelection &formatting)
{
    if (m_inline == formatting)
        return;
    m_inline = formatting;
    emit changed();
}

void EditorMenuState::setTableMoves(const std::optional<Moves> &moves)
{
    if (m_tableMoves == moves)
        return;
    m_tableMoves = moves;
    emit changed();
}

void EditorMenuState::reset()
{
    setBlockFormat(std::nullopt);
    setInlineFormatting(InlineFormattingSelection::empty());
    setTableMoves(std::nullopt);
}

bool EditorMenuState::isEnabled(MarkdownTableCommand command) const
{
    if (!m_tableMoves)
        return false;
    // A command that is no reorder needs only a table at the caret; a reorder must also be among
    // the reported moves.
    const std::optional<MarkdownTableEditing::Reorder> move = MarkdownTableCommands::reorder(command);
    return !move || m_tableMoves->contains(*move);
}
