#pragma once

#include <QObject>
#include <QString>

class QMenu;
class TovelCommands;
class VaultStore;

// The Edit menu's own items: undoing the last rename and the last deletion (after Undo and Redo),
// copying and pasting Markdown, and the find commands of the focused editor.
class EditMenuAdditions : public QObject {
    Q_OBJECT
public:
    EditMenuAdditions(TovelCommands &commands, VaultStore &store, QMenu *edit);

    void refresh();
    QString undoRenameTitle() const;
    QString undoDeleteTitle() const;

private:
    void copyAsMarkdown();

    TovelCommands &m_commands;
    VaultStore &m_store;
};
