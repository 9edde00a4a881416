#include "TovelStore/VaultStore.h"

#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelStore/NoteSetEdit.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {
// Rewritten notes that keep their names and places go into the note set this many at a time,
// each batch in one walk of the list and of their folders.
constexpr qsizetype linkAdoptionBatch = 128;
} // namespace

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

// Brings the note's unsaved typing along with its rewritten file; the note itself is put into the
// note set by the caller.
void VaultStore::adoptRewrittenLinkingNote(const RewrittenLinkingNote &rewritten)
{
    const QString id = rewritten.note.id();
    // A note gone meanwhile (deleted, moved away) is not brought back; a rewrite that changed no
    // link (a tag's new name) leaves the typing as it is.
    if (rewritten.epoch != m_vaultEpoch || !m_notesByID.contains(id) || rewritten.fromTitle.isEmpty())
        return;
    // Typing the user has not saved yet was written over the file's old text, not over the
    // rewritten one: it gets the same link change, so that its next save keeps both.
    if (const auto draft = liveDrafts.constFind(id); draft != liveDrafts.constEnd() && hasUnsavedDraft(id)) {
        const QString typed = draft->text();
        const QString merged = TovelLinkRefactorer::rewrittenText(rewritten.fromTitle, rewritten.toTitle, typed);
        if (merged != typed) {
            m_draftLinkRewrites.insert(id, {typed, merged, rewritten.fromTitle, rewritten.toTitle});
            liveDrafts.insert(id, merged);
            keepTyping(id);
        }
    }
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
        // A rewrite changes the notes' texts, never their names or places: in a list and tree
        // ordered by name each of the first `count` waiting notes takes the place of its old self,
        // all in one walk of the list, where putting them in one by one would walk it once for each.
        const auto replacedInOneWalk = [&](qsizetype count) {
            const bool byName = m_listOrder == NoteSortOrder::nameAscending || m_listOrder == NoteSortOrder::nameDescending;
            if (!byName || m_sidebarTagFilter)
                return false;
            const auto taken = m_pendingLinkAdoptions.begin() + count;
            const QString firstTitle = m_pendingLinkAdoptions.front().note.title();
            QHash<QString, TovelNote> replacing;
            replacing.reserve(count);
            for (auto pending = m_pendingLinkAdoptions.begin(); pending != taken; ++pending) {
                const QString &id = pending->note.id();
                const auto stored = m_notesByID.constFind(id);
                if (pending->epoch != m_vaultEpoch || stored == m_notesByID.constEnd())
                    continue;
                if (stored->fileUrl != pending->note.fileUrl || isBoardFile(pending->note.fileUrl))
                    return false;
                replacing.insert(id, pending->note); // a later reading of the same file wins
            }
            // Thousands of notes in one folder: each level is walked once for all of them.
            if (!NoteTreeEdit::canReplaceNotes(m_treeNodes, replacing, m_listOrder))
                return false;
            for (auto pending = m_pendingLinkAdoptions.begin(); pending != taken; ++pending)
                adoptRewrittenLinkingNote(*pending);
            m_pendingLinkAdoptions.erase(m_pendingLinkAdoptions.begin(), taken);
            if (replacing.isEmpty())
                return true;
            ++m_noteSetEdits;
            withdrawOfferedReadBases();
            QList<EditsSinceSort::Edit> logged;
            for (const TovelNote &note : std::as_const(replacing))
                logged.append({{}, note});
            logEditSinceSort(std::move(logged));
            // The notes come in the list's order: the walk starts where the batch's first one
            // stands by its title, and goes round the list only when the others are not after it.
            const qsizetype size = m_notes.size();
            qsizetype at = 0;
            if (m_noteTitles.size() == size) {
                const bool ascending = m_listOrder == NoteSortOrder::nameAscending;
                at = std::partition_point(m_noteTitles.cbegin(), m_noteTitles.cend(), [&](const QString &listed) {
                    const int compared = LocalizedCompare::standardCompare(listed, firstTitle);
                    return ascending ? compared < 0 : compared > 0;
                }) - m_noteTitles.cbegin();
                if (at == size)
                    at = 0;
            }
            qsizetype left = replacing.size();
            for (qsizetype step = 0; step < size && left > 0; ++step, at = at + 1 == size ? 0 : at + 1) {
                const auto found = replacing.constFind(std::as_const(m_notes)[at].id());
                if (found == replacing.constEnd())
                    continue;
                --left;
                m_notes[at] = *found;
                m_notesByID.insert(found.key(), *found);
            }
            NoteTreeEdit::replaceNotes(m_treeNodes, replacing);
            const qint64 previousGeneration = m_notesGeneration;
            bump(m_notesGeneration, Prop::notesGeneration);
            // Names and places stay: the journal the menus read stays as it is, rather than
            // reading every name of the vault again for it.
            followJournal({}, nullptr, previousGeneration);
            announce(Prop::notes);
            announce(Prop::notesByID);
            announce(Prop::treeNodes);
            bump(m_notesRevision, Prop::notesRevision);
            return true;
        };
        // A tag renamed in thousands of notes: a batch at a time, as many as the slice has room
        // for. At least one note a turn, however slow, so that the queue always empties.
        bool inOneWalk = true;
        do {
            if (inOneWalk && replacedInOneWalk(std::min<qsizetype>(qsizetype(m_pendingLinkAdoptions.size()), linkAdoptionBatch)))
                continue;
            inOneWalk = false;
            const RewrittenLinkingNote next = std::move(m_pendingLinkAdoptions.front());
            m_pendingLinkAdoptions.pop_front();
            if (next.epoch != m_vaultEpoch || !m_notesByID.contains(next.note.id()))
                continue;
            adoptRewrittenLinkingNote(next);
            adoptNotes({}, {next.note}, true, false);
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
    while (!m_pendingLinkAdoptions.empty())
        adoptLinkRewriteSlice();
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
