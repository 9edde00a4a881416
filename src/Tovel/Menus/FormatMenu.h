#pragma once

#include "TovelCore/Editing/BlockFormat.h"
#include "TovelCore/Editing/FormatItem.h"
#include "TovelCore/Editing/InlineFormattingSelection.h"
#include "TovelCore/Editing/MarkdownTableCommand.h"

#include <QList>
#include <QObject>
#include <optional>

class QAction;
class QMenu;
class EditorMenuState;
class TovelCommands;
class VaultStore;

// The Format menu: block formats, inline marks, line break, clear formatting, the table commands
// and the hard wrap, each sent to the focused editor. Check marks follow what the editor reports
// at the caret; everything needs an editable note (a note selected, not in read mode).
class FormatMenu : public QObject {
    Q_OBJECT
public:
    FormatMenu(TovelCommands &commands, VaultStore &store, EditorMenuState &state, QMenu *format);

    void refresh();
    QMenu *moreHeadingsMenu() const { return m_moreHeadings; }
    QMenu *tableMenu() const { return m_table; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct BlockRow {
        BlockFormat format;
        QAction *action;
    };
    struct InlineRow {
        std::optional<InlineFormattingKind> kind;
        QAction *action;
    };
    struct TableRow {
        MarkdownTableCommand command;
        QAction *action;
    };

    QAction *blockRow(QMenu *menu, BlockFormat format);
    QAction *inlineRow(QMenu *menu, FormatItem item, bool icon);
    bool editable() const;
    // Ctrl+Return also opens the link under the caret: this row gives way while there is one.
    void refreshInsertRowBelow();
    // Shift+Return: a line break in the editor; elsewhere the field gets its Return back.
    void lineBreak();

    TovelCommands &m_commands;
    VaultStore &m_store;
    EditorMenuState &m_state;
    QMenu *m_moreHeadings = nullptr;
    QMenu *m_table = nullptr;
    QList<QAction *> m_editableRows;
    QList<BlockRow> m_blockRows;
    QList<InlineRow> m_inlineRows;
    QList<TableRow> m_tableRows;
    // Set while the line-break keys are on their way to the shortcut.
    QObject *m_lineBreakKeys = nullptr;
};
