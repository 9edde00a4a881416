#include "TovelStore/VaultStore.h"

#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Support/Executor.h"

#include <QElapsedTimer>

// Linking notes whose links a rename (or its undo) rewrote are written and read back off the
// window's thread; here they come into the note set a few at a time, so that a title with
// thousands of backlinks never holds the window for longer than a frame.

std::optional<VaultStore::DraftLinkRewrite> VaultStore::draftWithRewrittenLinks(const QString &id, const QString &draft) const
{
    const auto found = m_draftLinkRewrites.constFind(id);
    if (found == m_draftLinkRewrites.constEnd() || found->typed != draft)
        return std::nullopt;
    return *found;
}

qsizetype VaultStore::DraftLinkRewrite::rewrittenPosition(qsizetype position) const
{
    // The links wholly before the position are rewritten in the text up to it as in the whole text.
    position = std::clamp<qsizetype>(position, 0, typed.size());
    const qsizetype moved = TovelLinkRefactorer::rewrittenText(fromTitle, toTitle, typed.left(position)).size();
    return std::min(moved, rewritten.size());
}

void VaultStore::adoptRewrittenLinkingNotes(const QList<TovelNote> &read, const QString &fromTitle, const QString &toTitle)
{
    for (const TovelNote &note : read)
        m_pendingLinkAdoptions.push_back({note, fromTitle, toTitle, m_vaultEpoch});
    adoptLinkRewriteSlice();
}

void VaultStore::adoptRewrittenLinkingNote(const RewrittenLinkingNote &rewritten)
{
    const QString id = rewritten.note.id();
    // A note gone meanwhile (deleted, moved away) is not brought back.
    if (rewritten.epoch != m_vaultEpoch || !m_notesByID.contains(id))
        return;
    // Typing the user has not saved yet was written over the file's old text, not over the
    // rewritten one: it gets the same link change, so that its next save keeps both.
    if (const auto draft = liveDrafts.constFind(id); draft != liveDrafts.constEnd() && hasUnsavedDraft(id)) {
        const QString typed = *draft;
        const QString merged = TovelLinkRefactorer::rewrittenText(rewritten.fromTitle, rewritten.toTitle, typed);
        if (merged != typed) {
            m_draftLinkRewrites.insert(id, {typed, merged, rewritten.fromTitle, rewritten.toTitle});
            liveDrafts.insert(id, merged);
            keepTyping(id);
        }
    }
    adoptNotes({}, {rewritten.note}, true, false);
}

void VaultStore::adoptLinkRewriteSlice()
{
    if (m_pendingLinkAdoptions.empty())
        return;
    QElapsedTimer slice;
    slice.start();
    {
        const AnnouncementBatch batch(*this);
        const qsizetype held = m_heldAnnouncements.size();
        // At least one note a turn, however slow, so that the queue always empties.
        do {
            const RewrittenLinkingNote next = std::move(m_pendingLinkAdoptions.front());
            m_pendingLinkAdoptions.pop_front();
            adoptRewrittenLinkingNote(next);
        } while (!m_pendingLinkAdoptions.empty() && slice.elapsed() < linkAdoptionSliceMs);
        collapseHeldAnnouncements(held);
    }
    if (m_pendingLinkAdoptions.empty()) {
        if (m_vault)
            rebuildDerivedIndexesInBackground();
        return;
    }
    if (m_linkAdoptionPosted)
        return;
    m_linkAdoptionPosted = true;
    m_services.executor->runOnMain(this, [this] {
        m_linkAdoptionPosted = false;
        adoptLinkRewriteSlice();
    });
}

void VaultStore::adoptPendingLinkRewrites()
{
    if (m_pendingLinkAdoptions.empty())
        return;
    {
        const AnnouncementBatch batch(*this);
        const qsizetype held = m_heldAnnouncements.size();
        while (!m_pendingLinkAdoptions.empty()) {
            const RewrittenLinkingNote next = std::move(m_pendingLinkAdoptions.front());
            m_pendingLinkAdoptions.pop_front();
            adoptRewrittenLinkingNote(next);
        }
        collapseHeldAnnouncements(held);
    }
    if (m_vault)
        rebuildDerivedIndexesInBackground();
}

void VaultStore::collapseHeldAnnouncements(qsizetype from)
{
    // Views refresh on each announcement; notes put in one after the other announce the same few
    // properties each time, and the views need to hear of each only once, after the last note.
    QList<Prop> collapsed;
    for (qsizetype i = m_heldAnnouncements.size() - 1; i >= from; --i) {
        const Prop prop = m_heldAnnouncements.at(i);
        if (!collapsed.contains(prop))
            collapsed.prepend(prop);
    }
    m_heldAnnouncements.resize(from);
    m_heldAnnouncements.append(collapsed);
}

void VaultStore::linkRewriteLanded()
{
    if (m_linkRewritesInFlight > 0)
        --m_linkRewritesInFlight;
    // Outside changes held back meanwhile are decided now that the rewritten files are known.
    if (m_linkRewritesInFlight == 0)
        startNextOutsideBatch(0);
}
