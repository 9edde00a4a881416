/*
 * Keeps the open tabs, each pane's back and forward history, the recent notes and the split in
 * step with which note is shown where. A change of the selection, the split note or the split flag
 * ends in one of the reactions at the top, which update tabs, recents and history from it. The
 * methods further down mostly set those properties and leave the bookkeeping to the reactions.
 * Steps through history run under isNavigatingHistory, which keeps them from being recorded as new
 * visits.
 */
#include "TovelStore/VaultStore.h"

#include <QDir>
#include <QFileInfo>

// ---- Reactions to the pane properties ----

void VaultStore::selectionDidChange(const std::optional<QString> &previous)
{
    // Selecting the same note again doesn't end exploring; only a different one does.
    if (m_isExploring && m_selectedNoteID != previous)
        setIsExploring(false);
    if (m_selectedNoteID)
        hydrateStub(*m_selectedNoteID);
    syncTabs();
    recordRecent(m_selectedNoteID);
    record(previous, m_selectedNoteID, TovelPane::primary);
    // An armed highlight survives exactly one selection; any other selection drops it.
    if (highlightArmed) {
        highlightArmed = false;
    } else {
        setPendingHighlightQuery(std::nullopt);
        setPendingHighlightOccurrence(std::nullopt);
    }
}

void VaultStore::splitNoteDidChange(const std::optional<QString> &previous)
{
    record(previous, m_splitNoteID, TovelPane::secondary);
}

void VaultStore::splitDidChange(bool wasSplit)
{
    // Closing the split forgets the secondary pane's history and gives the focus back.
    if (wasSplit && !m_isSplit) {
        // An empty history replaces the old one, so a split opened later can't step back into
        // notes from the closed one.
        m_histories.insert(TovelPane::secondary, NavigationHistory());
        bump(m_historyRevision, Prop::historyRevision);
        setFocusedPane(TovelPane::primary);
    }
}

// ---- Derived values ----

std::optional<TovelNote> VaultStore::selectedNote() const
{
    if (!m_selectedNoteID)
        return std::nullopt;
    const auto it = m_notesByID.constFind(*m_selectedNoteID);
    if (it == m_notesByID.constEnd())
        return std::nullopt;
    return *it;
}

bool VaultStore::canGoBack() const
{
    // value() hands back an empty history for a pane that has none yet, so asking adds no entry to
    // the map.
    return m_histories.value(m_focusedPane).canGoBack();
}

bool VaultStore::canGoForward() const
{
    return m_histories.value(m_focusedPane).canGoForward();
}

QString VaultStore::focusedPaneName() const
{
    return m_focusedPane == TovelPane::secondary ? QStringLiteral("Split") : QStringLiteral("This Pane");
}

QList<TovelNote> VaultStore::recentNotes() const
{
    QList<TovelNote> notes;
    for (const QString &id : m_recentNoteIDs) {
        // An id whose note is no longer loaded is skipped here but stays in the stored list.
        const auto it = m_notesByID.constFind(id);
        if (it != m_notesByID.constEnd())
            notes.append(*it);
    }
    return notes;
}

QString VaultStore::recentsKey() const
{
    // Keyed by the folder's name alone: vaults in folders of the same name share their recents.
    return perVaultKey(QStringLiteral("TovelRecents-"));
}

std::optional<QString> VaultStore::noteID(TovelPane pane) const
{
    return pane == TovelPane::primary ? m_selectedNoteID : m_splitNoteID;
}

// ---- Tabs ----

void VaultStore::syncTabs()
{
    // A note that already has a tab leaves both the tabs and the preview mark as they are.
    if (!m_selectedNoteID || m_openTabs.contains(*m_selectedNoteID))
        return;
    // An untabbed selection takes over the preview tab's slot, so browsing keeps to one tab.
    QStringList tabs = m_openTabs;
    // With tabs A, B, C and B as the preview, selecting D gives A, D, C with D as the new preview.
    // Without a preview tab, D goes to the end.
    const qsizetype preview = m_previewTabID ? tabs.indexOf(*m_previewTabID) : -1;
    if (preview >= 0)
        tabs[preview] = *m_selectedNoteID;
    else
        tabs.append(*m_selectedNoteID);
    setOpenTabs(std::move(tabs));
    setPreviewTabID(m_selectedNoteID);
}

void VaultStore::promoteTab(const QString &id)
{
    // Once the mark is gone, the next untabbed selection can't take over this tab.
    if (m_previewTabID == id)
        setPreviewTabID(std::nullopt);
    if (!m_openTabs.contains(id))
        setOpenTabs(m_openTabs + QStringList{id});
}

void VaultStore::closeTab(const QString &id)
{
    const qsizetype position = m_openTabs.indexOf(id);
    if (position < 0)
        return;
    QStringList tabs = m_openTabs;
    tabs.removeAt(position);
    // The shortened list is set before the selection moves, so the neighbour selected below is
    // already among the open tabs and syncTabs adds nothing.
    setOpenTabs(tabs);
    if (m_previewTabID == id)
        setPreviewTabID(std::nullopt);
    if (m_splitNoteID == id) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
    // The tab that slid into the closed one's position is selected, or the new last one. Closing B
    // in A, B, C selects C (index 1); closing C selects B (index 2 is cut to 1).
    if (m_selectedNoteID == id) {
        if (tabs.isEmpty())
            setSelectedNoteID(std::nullopt);
        else
            setSelectedNoteID(tabs.at(std::min(position, tabs.size() - 1)));
    }
}

void VaultStore::openInNewTab(const QString &id)
{
    // Cleared first so that syncTabs finds no preview slot to reuse and appends the note;
    // promoteTab then makes the new tab permanent.
    setPreviewTabID(std::nullopt);
    setSelectedNoteID(id);
    promoteTab(id);
}

bool VaultStore::openNote(const QString &title)
{
    const std::optional<QString> id = m_index->noteId(title);
    if (!id)
        return false;
    // The preview mark is left in place here, so an untabbed note takes the preview's slot before
    // promoteTab makes it permanent.
    setSelectedNoteID(*id);
    promoteTab(*id);
    return true;
}

// ---- History ----

void VaultStore::show(const std::optional<QString> &id, TovelPane pane)
{
    if (pane == TovelPane::primary)
        setSelectedNoteID(id);
    else
        setSplitNoteID(id);
}

void VaultStore::record(const std::optional<QString> &leaving, const std::optional<QString> &arrivingAt, TovelPane pane)
{
    if (isNavigatingHistory)
        return;
    m_histories[pane].record(leaving, arrivingAt);
    // Raised even when the history ignored the move: the views re-read what they show of it.
    bump(m_historyRevision, Prop::historyRevision);
}

void VaultStore::step(bool back)
{
    const TovelPane pane = m_focusedPane;
    if (!m_histories.contains(pane))
        return;
    // Worked on as a copy: when there is nothing to step to, the stored history stays untouched.
    NavigationHistory history = m_histories.value(pane);
    const std::optional<QString> target = back ? history.stepBack(noteID(pane)) : history.stepForward(noteID(pane));
    if (!target)
        return;
    m_histories.insert(pane, history);
    bump(m_historyRevision, Prop::historyRevision);
    // The reaction to a split note change doesn't hydrate, so a step in the secondary pane relies
    // on this call.
    hydrateStub(*target);
    // The flag has to cover the whole of show(); otherwise record() would add the step as a fresh
    // visit.
    isNavigatingHistory = true;
    show(target, pane);
    isNavigatingHistory = false;
}

void VaultStore::goBack()
{
    step(true);
}

void VaultStore::goForward()
{
    step(false);
}

void VaultStore::forgetInHistory(const QString &id)
{
    for (TovelPane pane : TovelPanes::allCases())
        m_histories[pane].forget(id);
    bump(m_historyRevision, Prop::historyRevision);
}

void VaultStore::rekeyHistory(const QString &oldId, const QString &newId)
{
    for (TovelPane pane : TovelPanes::allCases())
        m_histories[pane].rename(oldId, newId);
    bump(m_historyRevision, Prop::historyRevision);
}

// ---- Recents ----

void VaultStore::recordRecent(const std::optional<QString> &id)
{
    if (!id)
        return;
    QStringList recents = m_recentNoteIDs;
    // Removed before it is put in front, so a note appears once: A, B, C becomes C, A, B when C is
    // shown again.
    recents.removeAll(*id);
    recents.prepend(*id);
    // A call adds at most one id, so dropping one is enough to keep a list within the limit.
    if (recents.size() > recentNotesLimit)
        recents.removeLast();
    setRecentNoteIDs(recents);
    defaults().setValue(recentsKey(), recents);
}

// ---- The split ----

void VaultStore::openInSplit(const QString &id)
{
    // The note in the primary pane is not opened beside itself.
    if (m_selectedNoteID == id)
        return;
    hydrateStub(id);
    setSplitNoteID(id);
    promoteTab(id);
    setIsSplit(true);
}

void VaultStore::openBeside(const QString &id)
{
    if (m_selectedNoteID == id)
        return;
    // Copied before the split changes and set again afterwards, so the primary pane ends on the
    // note it had.
    const std::optional<QString> selection = m_selectedNoteID;
    setSplitNoteID(id);
    setIsSplit(true);
    if (selection)
        setSelectedNoteID(selection);
}

void VaultStore::toggleSplit()
{
    if (m_isSplit) {
        setIsSplit(false);
        setSplitNoteID(std::nullopt);
        return;
    }
    // With no other note to show, the split stays closed.
    const std::optional<QString> companion = companionForSplit();
    if (!companion)
        return;
    setSplitNoteID(companion);
    setIsSplit(true);
}

std::optional<QString> VaultStore::companionForSplit() const
{
    // Open tabs come first, in tab order, then the vault's notes. With nothing selected, the first
    // tab is taken.
    for (const QString &tab : m_openTabs) {
        if (tab != m_selectedNoteID)
            return tab;
    }
    for (const TovelNote &note : m_notes) {
        if (note.id() != m_selectedNoteID)
            return note.id();
    }
    return std::nullopt;
}

void VaultStore::swapSplit()
{
    if (!m_isSplit || !m_splitNoteID || !m_selectedNoteID || m_splitNoteID == m_selectedNoteID)
        return;
    // Both ids are copied first, because the setters below overwrite the members they come from.
    const QString former = *m_selectedNoteID;
    const QString split = *m_splitNoteID;
    setSelectedNoteID(split);
    promoteTab(split);
    setSplitNoteID(former);
}
