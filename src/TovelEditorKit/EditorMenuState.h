#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Editing/MarkdownTableCommand.h"
#include "TovelCore/Support/TextRange.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <optional>

class QApplication;
class QWidget;

// What the focused editor shows for the menu bar: the table moves possible at the caret (absent
// outside a table), the block format of the caret's line and the inline formats of the selection.
// It finds the focused editable text widget by itself and reads it again whenever the focus, the
// active window, or that widget's text or selection changes, so no editor has to report to it.
class EditorMenuState : public QObject {
    Q_OBJECT
public:
    using Moves = QSet<MarkdownTableEditing::Reorder>;

    static EditorMenuState &shared();

    const std::optional<BlockFormat> &block() const { return m_block; }
    const InlineFormattingSelection &inlineFormatting() const { return m_inline; }

    bool isInATable() const { return m_available.has_value(); }
    bool isEnabled(MarkdownTableCommand command) const;
    bool isOn(BlockFormat format) const { return m_block == format; }
    // Only a presence of on counts; a selection that partly carries the mark does not.
    bool isOn(InlineFormattingKind kind) const { return m_inline[kind] == FormattingPresence::on; }

    // The focus widget of the application's active window when it is an editable text widget (the
    // editor's text view, a line edit, a text edit); null otherwise.
    static QWidget *focusedEditor(QApplication *app);
    // A text widget's whole text and selection; nothing for any other widget.
    struct Reading {
        QString text;
        TextRange selection;
    };
    static std::optional<Reading> read(const QWidget *editor);

    // Reads the focused editor again.
    void refresh();

    // Each assigns only a value that differs from the current one, so observers hear of real
    // changes only.
    void setTableMoves(const std::optional<Moves> &moves);
    void setBlockFormat(std::optional<BlockFormat> format);
    void setInlineFormatting(const InlineFormattingSelection &formatting);
    // Back to the initial values, as when no editor has the focus.
    void reset();

signals:
    void changed();

private:
    EditorMenuState();
    void follow(QWidget *editor);

    std::optional<Moves> m_available;
    std::optional<BlockFormat> m_block;
    InlineFormattingSelection m_inline = InlineFormattingSelection::empty();
    QPointer<QWidget> m_followed;
    QList<QMetaObject::Connection> m_followConnections;
};
