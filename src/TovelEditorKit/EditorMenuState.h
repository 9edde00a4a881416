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
class QTimer;
class QWidget;

// What the focused editor shows for the menu bar: the table moves possible at the caret (absent
// outside a table), the block format of the caret's line and the inline formats of the selection.
// It finds the focused editable text widget by itself and reads it again whenever the focus or the
// active window changes, so no editor has to report to it. A change of that widget's text or
// selection is read after a pause in the typing, on a background thread, since reading means
// parsing the whole note: a question asked before then, a menu opening or a shortcut that needs a
// modifier reads it at once, so what the state answers is never behind the text.
class EditorMenuState : public QObject {
    Q_OBJECT
public:
    using Moves = QSet<MarkdownTableEditing::Reorder>;

    static EditorMenuState &shared();

    const std::optional<BlockFormat> &block() const
    {
        catchUp();
        return m_block;
    }
    const InlineFormattingSelection &inlineFormatting() const
    {
        catchUp();
        return m_inline;
    }

    bool isInATable() const
    {
        catchUp();
        return m_available.has_value();
    }
    bool isEnabled(MarkdownTableCommand command) const;
    bool isOn(BlockFormat format) const
    {
        catchUp();
        return m_block == format;
    }
    // Only a presence of on counts; a selection that partly carries the mark does not.
    bool isOn(InlineFormattingKind kind) const
    {
        catchUp();
        return m_inline[kind] == FormattingPresence::on;
    }

    // The focus widget of the application's active window when it is an editable text widget (the
    // editor's text view, a line edit, a text edit); null otherwise.
    static QWidget *focusedEditor(QApplication *app);
    // A text widget's text and selection: the whole text, or the stretch around the selection that
    // answers as the whole text would where the widget knows one; nothing for any other widget.
    struct Reading {
        QString text;
        TextRange selection;
    };
    static std::optional<Reading> read(const QWidget *editor);

    // Within its lifetime the state answers as last read, without reading a changed text again:
    // for an observer refreshed by other changes too, which hears of the state's own through
    // changed() once the reading after the pause lands.
    class AsLastRead {
    public:
        explicit AsLastRead(const EditorMenuState &state) : m_state(state) { ++state.m_asLastRead; }
        ~AsLastRead() { --m_state.m_asLastRead; }
        AsLastRead(const AsLastRead &) = delete;
        AsLastRead &operator=(const AsLastRead &) = delete;

    private:
        const EditorMenuState &m_state;
    };

    // Reads the focused editor again.
    void refresh();
    // Reads it again now when its text or selection changed since it was last read.
    void catchUp() const;
    // How long typing must pause before a change of text or selection is read.
    static constexpr int pauseMs = 150;

    // Each assigns only a value that differs from the current one, so observers hear of real
    // changes only.
    void setTableMoves(const std::optional<Moves> &moves);
    void setBlockFormat(std::optional<BlockFormat> format);
    void setInlineFormatting(const InlineFormattingSelection &formatting);
    // Back to the initial values, as when no editor has the focus.
    void reset();

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditorMenuState();
    void follow(QWidget *editor);
    void editorChanged();

    // What a reading finds; made on any thread.
    struct Found {
        std::optional<Moves> moves;
        BlockFormat block;
        InlineFormattingSelection inlineFormatting;
    };
    static Found find(const Reading &reading);
    void apply(const Found &found);
    // After a pause: the reading is made by a background thread and taken only when nothing
    // changed meanwhile.
    void readInBackground();
    void backgroundReadDone(quint64 generation, const Found &found);

    std::optional<Moves> m_available;
    std::optional<BlockFormat> m_block;
    InlineFormattingSelection m_inline = InlineFormattingSelection::empty();
    QPointer<QWidget> m_followed;
    QList<QMetaObject::Connection> m_followConnections;
    QTimer *m_pause = nullptr;
    bool m_stale = false;
    // Counts the changes followed, so that a background reading of an older text is dropped.
    quint64 m_generation = 0;
    mutable int m_asLastRead = 0; // AsLastRead guards standing
    bool m_reading = false;     // a background reading is under way
    bool m_readAgain = false;   // the pause ended again while it was
};
