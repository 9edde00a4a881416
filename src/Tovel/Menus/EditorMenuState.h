#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Editing/MarkdownTableCommand.h"

#include <QObject>
#include <QSet>
#include <optional>

// What the focused editor reports for the menus: the block format at the caret, the inline
// formatting of the selection, and the table moves possible at the caret (absent outside a
// table). The editor writes it as the caret moves; the Format menu reads it.
class EditorMenuState : public QObject {
    Q_OBJECT
public:
    using Moves = QSet<MarkdownTableEditing::Reorder>;

    static EditorMenuState &shared();

    void setBlockFormat(std::optional<BlockFormat> format);
    void setInlineFormatting(const InlineFormattingSelection &formatting);
    void setTableMoves(const std::optional<Moves> &moves);
    // Back to nothing reported, as when no editor has the focus.
    void reset();

    bool isOn(BlockFormat format) const { return m_blockFormat == format; }
    // Only a presence of on counts; a selection that partly carries the mark does not.
    bool isOn(InlineFormattingKind kind) const { return m_inline[kind] == FormattingPresence::on; }
    bool isInATable() const { return m_tableMoves.has_value(); }
    bool isEnabled(MarkdownTableCommand command) const;

signals:
    void changed();

private:
    std::optional<BlockFormat> m_blockFormat;
    InlineFormattingSelection m_inline;
    std::optional<Moves> m_tableMoves;
};
