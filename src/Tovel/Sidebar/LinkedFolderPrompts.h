#pragma once

#include <QWidget>

class QVBoxLayout;
class VaultStore;

// The foot of the sidebar while linked folders outside the vault still wait for permission: a
// divider, a caption, one "Allow" row per folder and a note. Hidden when none waits.
class LinkedFolderPrompts : public QWidget {
public:
    explicit LinkedFolderPrompts(VaultStore &store, QWidget *parent = nullptr);

    // Rebuilds the rows from the store's linked folders.
    void refresh();
    // The rows' buttons, top to bottom.
    QList<QWidget *> rows() const { return m_rowWidgets; }

private:
    VaultStore &m_store;
    QVBoxLayout *m_rows;
    QList<QWidget *> m_rowWidgets;
};
