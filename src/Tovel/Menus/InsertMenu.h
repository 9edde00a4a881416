#pragma once

#include "TovelEditorKit/EditorInsertItem.h"

#include <QList>
#include <QObject>
#include <QStringList>

class QAction;
class QMenu;
class TovelCommands;
class VaultStore;

// The Insert menu: the insert catalogue in its groups, with the callout kinds and the vault's tags
// as submenus. Every entry sends its insertion to the focused editor and needs an editable note.
class InsertMenu : public QObject {
    Q_OBJECT
public:
    InsertMenu(TovelCommands &commands, VaultStore &store, QMenu *insert);

    void refresh();
    QMenu *calloutMenu() const { return m_callout; }
    QMenu *tagMenu() const { return m_tag; }

    // The tag submenu offers no more than this many of the sorted tags.
    static constexpr int maxTagRows = 40;

private:
    QAction *entry(QMenu *menu, EditorInsertItem item);
    void rebuildTags(const QStringList &tags);

    TovelCommands &m_commands;
    VaultStore &m_store;
    QMenu *m_callout = nullptr;
    QMenu *m_tag = nullptr;
    QList<QAction *> m_entries;
    // The tags the submenu shows, so that it is rebuilt only when they change.
    std::optional<QStringList> m_shownTags;
};
