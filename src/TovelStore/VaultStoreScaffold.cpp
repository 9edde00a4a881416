// SCAFFOLD (never to land): minimal stand-ins until the loading and tabs operations are on main.
#include "TovelStore/VaultStore.h"

void VaultStore::reloadNotes()
{
    bump(m_reloadNotesCount, Prop::reloadNotesCount);
    // The stub set is emptied because the whole note list is replaced next; without a vault that
    // list becomes empty.
    setStubNoteIDs({});
    setNotes(m_vault ? sorted(m_vault->loadAllNotes()) : QList<TovelNote>(), true);
    rebuildDerivedIndexes();
}

// Returns true for an id that is not a stub, even an unknown one, so true means nothing is left to
// load. When loading fails, the id stays in the stub set and a later call tries again.
bool VaultStore::hydrateStub(const QString &id)
{
    if (!m_stubNoteIDs.contains(id))
        return true;
    auto note = m_vault ? m_vault->loadNote(m_notesByID.value(id).fileUrl) : std::nullopt;
    if (!note)
        return false;
    QSet<QString> stubs = m_stubNoteIDs;
    stubs.remove(id);
    setStubNoteIDs(stubs);
    QList<TovelNote> notes = m_notes;
    for (TovelNote &n : notes)
        if (n.id() == id)
            n = *note;
    setNotes(notes, false);
    return true;
}

void VaultStore::promoteTab(const QString &id)
{
    if (m_previewTabID == id)
        setPreviewTabID(std::nullopt);
    if (!m_openTabs.contains(id))
        setOpenTabs(m_openTabs + QStringList{id});
}

void VaultStore::closeTab(const QString &id)
{
    const qsizetype at = m_openTabs.indexOf(id);
    if (at < 0)
        return;
    QStringList tabs = m_openTabs;
    tabs.removeAt(at);
    setOpenTabs(tabs);
    if (m_previewTabID == id)
        setPreviewTabID(std::nullopt);
    if (m_splitNoteID == id) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
    // After the removal, index at holds the right-hand neighbour, and min falls back to the new
    // last tab. With tabs A, B, C: closing B (at 1) selects C, closing C (at 2) gives min(2, 1)
    // and selects B.
    if (m_selectedNoteID == id)
        setSelectedNoteID(tabs.isEmpty() ? std::nullopt : std::optional<QString>(tabs.at(std::min(at, tabs.size() - 1))));
}

// The selected note is refused, so both panes never start out on the same note.
void VaultStore::openInSplit(const QString &id)
{
    if (m_selectedNoteID == id)
        return;
    setSplitNoteID(id);
    promoteTab(id);
    setIsSplit(true);
}

void VaultStore::rekeyHistory(const QString &oldId, const QString &newId)
{
    for (TovelPane pane : TovelPanes::allCases())
        m_histories[pane].rename(oldId, newId);
    bump(m_historyRevision, Prop::historyRevision);
}
