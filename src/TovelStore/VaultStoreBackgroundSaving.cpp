#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundNoteWrite.h"
#include "TovelStore/FileJobQueue.h"
#include "TovelStore/TagRenameFiles.h"

#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FileIdentity.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include <QFileInfo>
#include <QScopedValueRollback>

// The editor's autosave of a long note: encoding, hashing, the conflict test, the version and the
// write itself took the window's thread tens of milliseconds at a note of megabytes. They run on
// the store's file queue, behind any write of the same file queued before, and the store takes
// the saved note in once the write is done. Whatever asks more than a plain write (a note not read
// yet, a file that went or leads out of the vault, a save waiting to be tried again) takes the
// waiting road of save().
void VaultStore::saveInBackground(const TovelNote &note)
{
    // Rewritten notes still waiting for the note set (a tag renamed in thousands of notes goes in
    // over several turns) go in first: the save expects the file as the rewrite left it.
    if (!m_pendingLinkAdoptions.empty())
        adoptPendingLinkRewrites();
    const QString id = note.id();
    const auto stored = m_notesByID.constFind(id);
    if (stored == m_notesByID.constEnd() || refusesTextSave(note.fileUrl) || m_stubNoteIDs.contains(id) || note.unreadableReason
        || stored->unreadableReason || stored->fileUrl != note.fileUrl || leadsOutOfVault(note.fileUrl)
        || m_savesToRetry.contains(id) || m_fileMissingSince.contains(id) || !FileAccess::exists(note.fileUrl)) {
        save(note);
        return;
    }
    TovelNote merged = note;
    const auto draft = liveDrafts.constFind(id);
    if (draft != liveDrafts.constEnd() && note.body == stored->body) {
        if (QString typed = draft->text(); typed != stored->body)
            merged.body = std::move(typed);
    }
    if (merged.body == stored->body && merged.frontmatterRaw == stored->frontmatterRaw && merged.frontmatter == stored->frontmatter)
        return;

    const TovelNote previous = *stored;
    const QString url = merged.fileUrl;
    const NoteWriteTurn turn = takeNoteWriteTurn(url, previous);
    m_backgroundSaves.insert(url);

    // The note is shown at once as the written file will hold it, so that whatever reads the
    // store meanwhile (a property edit, a task ticked elsewhere) builds on the typing. What the
    // store knows of the file (its date, identity and hash) follows when the write is done.
    {
        const QScopedValueRollback settling(m_settlingSaveOf, id);
        adoptNotes({}, {merged}, true, false);
    }

    const quint64 epoch = m_vaultEpoch;
    const std::shared_ptr<SnapshotStore> snapshots = m_snapshots;
    const QDateTime now = m_services.clock->now();
    const bool retrying = m_retryingSaves;
    m_fileJobs->enqueue([this, merged, previous, turn, snapshots, now, epoch,
                         retrying]() mutable -> FileJobQueue::Finish {
        const QString url = merged.fileUrl;
        const QString contents = merged.fileContents();
        const QByteArray bytes = merged.encoding.encode(contents);
        const quint64 hash = FileAccess::contentHash(bytes);
        const NoteFileWrite outcome = writeNoteFile(url, contents, bytes, hash, turn, previous, snapshots.get(), now);
        return [this, merged, hash, epoch, retrying, outcome] { backgroundSaveEnded(merged, hash, epoch, retrying, outcome); };
    });
}

void VaultStore::backgroundSaveEnded(const TovelNote &saved, quint64 hash, quint64 epoch, bool retrying, const NoteFileWrite &outcome)
{
    const QString &url = saved.fileUrl;
    const QString id = saved.id();
    const auto queued = m_queuedNoteWrites.find(url);
    if (queued != m_queuedNoteWrites.end() && --queued->count <= 0)
        m_queuedNoteWrites.erase(queued);
    if (!m_queuedNoteWrites.contains(url))
        m_backgroundSaves.remove(url);
    if (epoch != m_vaultEpoch)
        return;
    const auto current = m_notesByID.constFind(id);
    const bool holdsSaved = current != m_notesByID.constEnd() && current->fileUrl == url && current->body == saved.body;
    switch (outcome.kind) {
    case NoteFileWrite::written: {
        // As the write left the file: another program may have written it since.
        recordSelfWrite(url, outcome.leftModified, outcome.leftSize);
        promoteTab(id);
        if (current == m_notesByID.constEnd() || current->fileUrl != url)
            return;
        // The file holds this write now, whatever the store shows meanwhile: the next write's
        // conflict test expects exactly these bytes.
        TovelNote settled = *current;
        settled.loadedModificationDate = outcome.modified;
        if (outcome.identity)
            settled.fileIdentity = outcome.identity;
        settled.loadedContentHash = hash;
        m_conflictCopiedBodies.remove(id);
        if (holdsSaved)
            m_unwrittenTexts.remove(id);
        {
            const QScopedValueRollback settling(m_settlingSaveOf, id);
            adoptNotes({}, {settled}, false, false);
        }
        if (!hasUnsavedDraft(id) && !m_backgroundSaves.contains(url))
            forgetKeptTyping(id);
        return;
    }
    case NoteFileWrite::conflict: {
        if (outcome.intoEarlierCopy) {
            // The write before this one found the file changed and took this typing into its copy.
            m_unwrittenTexts.remove(id);
            if (!hasUnsavedDraft(id) && !m_backgroundSaves.contains(url))
                forgetKeptTyping(id);
            return;
        }
        if (outcome.copyCreated)
            recordSelfWrite(outcome.copyUrl);
        const CopiedTyping copied = copyTypingOnTop(saved, holdsSaved || m_queuedNoteWrites.contains(url), outcome);
        bodyWentToConflictCopy(id, copied.body);
        m_unwrittenTexts.remove(id);
        reloadNotes();
        reportConflict(url, copied.copyUrl, false);
        if (!copied.failure.isEmpty())
            setErrorMessage(copied.failure);
        return;
    }
    case NoteFileWrite::failed:
        // The cause (a full or read-only disk, a folder that moved, another writer) may pass: the
        // store goes on showing the typing, which stays kept outside the vault and is tried again.
        if (!retrying)
            setErrorMessage(QStringLiteral("Couldn't save ") + FileName::baseName(url) + QStringLiteral(": ") + outcome.message);
        // A store showing a later text has that text's write queued behind this one, which
        // writes this typing too: the older text must not come back as the typing to keep.
        if (holdsSaved)
            m_unwrittenTexts.insert(id);
        keepTypingSoon(id);
        retryLater(id);
        return;
    case NoteFileWrite::vanished:
        // Another program deleted or renamed the file just before the write: the typing stays
        // unsaved and kept outside the vault, and takes the road of a save that finds its file gone
        // (a rename is followed once known, else the typing becomes a recovered note).
        if (holdsSaved)
            m_unwrittenTexts.insert(id);
        keepTypingSoon(id);
        if (current != m_notesByID.constEnd() && current->fileUrl == url)
            keepTypingOfVanishedFile(*current, liveDraft(id).value_or(current->body));
        else
            retryLater(id);
        return;
    }
}

VaultStore::CopiedTyping VaultStore::copyTypingOnTop(const TovelNote &taken, bool typingOnTop, const NoteFileWrite &outcome)
{
    CopiedTyping copied{outcome.copyUrl, taken.body, {}};
    // Keys typed while the write was on its way (shown by the store as a later queued write, or
    // still a live draft) are newer than the text the copy was made of. The note shows the other
    // program's text from now on: left out of the copy, they would be nowhere but in the window,
    // to be written over that text.
    const auto current = m_notesByID.constFind(taken.id());
    if (!typingOnTop || current == m_notesByID.constEnd() || current->fileUrl != taken.fileUrl)
        return copied;
    TovelNote typed = *current;
    if (const auto draft = liveDrafts.constFind(taken.id()); draft != liveDrafts.constEnd())
        typed.body = draft->text();
    const QString contents = typed.fileContents();
    if (contents == taken.fileContents())
        return copied;
    try {
        // The copy this write made holds an older state of the same typing: it is brought up to
        // date. One it found already holding that state stays, and the typing gets its own.
        if (outcome.copyCreated) {
            FileAccess::writeAtomically(outcome.copyUrl, contents.toUtf8());
            recordSelfWrite(outcome.copyUrl);
        } else {
            copied.copyUrl = writeConflictCopy(typed);
        }
        copied.body = typed.body;
    } catch (const TovelError &error) {
        // The newer keys stay in the window as unsaved typing; the user learns why.
        copied.failure = QStringLiteral("Couldn't save ") + FileName::baseName(typed.fileUrl) + QStringLiteral(": ") + error.message();
    }
    return copied;
}

NoteFileWrite VaultStore::writeNoteFile(const QString &url, const QString &contents, const QByteArray &bytes, quint64 hash,
                                        const NoteWriteTurn &turn, const TovelNote &previous,
                                        SnapshotStore *snapshots, const QDateTime &now)
{
    const ExpectedFile expected = turn.expected();
    NoteFileWrite outcome;
    if (expected.conflictCopy) {
        outcome.kind = NoteFileWrite::conflict;
        outcome.copyUrl = *expected.conflictCopy;
        outcome.intoEarlierCopy = true;
        *turn.leaves = expected;
        return outcome;
    }
    const auto intoConflictCopy = [&] {
        const QString stem = FileName::baseName(url) + QStringLiteral(" (conflict ")
            + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")) + QLatin1Char(')');
        std::tie(outcome.copyUrl, outcome.copyCreated) =
            freeNamedCopy(QFileInfo(url).absolutePath(), stem, QStringLiteral("md"), contents.toUtf8());
        outcome.kind = NoteFileWrite::conflict;
    };
    try {
        const FileCoordinator::WriteLock lock(url, writeLockWaitMs);
        // Taken before the look, so that a write landing after it still shows when the file is
        // replaced.
        const FileAccess::ExpectedOnDisk onDisk = expectedOnDisk(url, expected);
        if (changedSince(url, expected)) {
            intoConflictCopy();
        } else {
            if (snapshots)
                snapshots->snapshot(previous.id(), previous.fileContents());
            if (turn.afterCheck)
                turn.afterCheck(url);
            // Another program may write between the look above and the replacement: the
            // replacement looks once more at the very file it displaces, and leaves that one in
            // place when it is not the file expected.
            if (const std::optional<FileAccess::FileStamp> written = FileAccess::replaceIfUnchanged(url, bytes, onDisk)) {
                // As this write left the file, whatever another program does to it afterwards.
                outcome.kind = NoteFileWrite::written;
                outcome.modified = written->modified();
                outcome.identity = written->identity;
                outcome.leftModified = written->modified();
                outcome.leftSize = written->size;
            } else {
                intoConflictCopy();
            }
        }
    } catch (const TovelError &error) {
        // Not written anew at its old name: another program deleted it or renamed it away.
        outcome.kind = FileAccess::exists(url) ? NoteFileWrite::failed : NoteFileWrite::vanished;
        outcome.message = error.message();
    }
    // A write that wrote nothing leaves the file as this one expected to find it: the write
    // queued after it expects the same, not bytes that never reached the disk.
    *turn.leaves = outcome.kind == NoteFileWrite::written ? ExpectedFile{std::nullopt, hash, false, std::nullopt} : expected;
    if (outcome.kind == NoteFileWrite::conflict)
        turn.leaves->conflictCopy = outcome.copyUrl;
    return outcome;
}

NoteWriteTurn VaultStore::takeNoteWriteTurn(const QString &url, const TovelNote &previous)
{
    NoteWriteTurn turn;
    turn.leaves = std::make_shared<ExpectedFile>();
    turn.afterCheck = m_afterNoteWriteCheck;
    QueuedNoteWrite &queued = m_queuedNoteWrites[url];
    if (queued.count > 0) {
        turn.queuedBefore = queued.leaves;
    } else {
        turn.asRead.loaded = previous.loadedModificationDate;
        turn.asRead.hash = previous.loadedContentHash;
        turn.asRead.selfWrittenWithoutHash = !turn.asRead.hash && isSelfWritten(url);
        // Behind a tag's rename under way: the file as the rename leaves it.
        if (m_tagRenameProgress)
            turn.queuedBefore = m_tagRenameProgress->expectationFor(url, turn.asRead);
    }
    ++queued.count;
    queued.leaves = turn.leaves;
    return turn;
}
