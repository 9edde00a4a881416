#include "TovelStore/VaultStore.h"

#include "TovelStore/FileJobQueue.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/Vault.h"

namespace {

// Whether a board's bytes can hold a card of the ASCII name `id` at all, without parsing them.
// A card names it only through its exact bytes, a JSON escape ("\u", "\/"), or a spelling
// canonically equal to it, which can differ only by the three characters whose decomposition is
// ASCII (U+037E, U+1FEF, U+212A). Any of those, or a name that is not plain ASCII, answers true.
bool boardMayReferTo(const QByteArray &data, const QString &id)
{
    for (const QChar c : id) {
        if (c.unicode() < 0x20 || c.unicode() >= 0x80 || c == u'"' || c == u'\\')
            return true;
    }
    if (data.contains("\\u") || data.contains("\\/"))
        return true;
    if (data.contains("\xCD\xBE") || data.contains("\xE1\xBF\xAF") || data.contains("\xE2\x84\xAA"))
        return true;
    return data.contains(id.toLatin1());
}

// Points the boards' cards at the old id to the new id; the boards it wrote (or tried to write).
// Any thread.
QStringList retargetBoardFiles(const QStringList &boards, const QString &oldId, const QString &newId)
{
    QStringList written;
    for (const QString &board : boards) {
        try {
            // Most boards have no card of the note: looked at first without the write lock, which
            // costs a lock file per board.
            const QByteArray bytes = FileAccess::readAll(board);
            if (!boardMayReferTo(bytes, oldId) || !CanvasDocument(bytes).retargetFileNodes(oldId, newId))
                continue;
            const FileCoordinator::WriteLock lock(board, VaultStore::writeLockWaitMs);
            CanvasDocument document(FileAccess::readAll(board));
            if (!document.retargetFileNodes(oldId, newId))
                continue;
            const QByteArray data = document.serialised();
            try {
                FileAccess::writeAtomically(board, data);
            } catch (const TovelError &) {
            }
            written.append(board);
        } catch (const TovelError &) {
            // A board that can't be read or written keeps its cards; nothing to tell the user.
        }
    }
    return written;
}

} // namespace

void VaultStore::adoptExternalRename(const RenameDetection::Rename &rename, const std::optional<TovelNote> &read)
{
    if (!m_vault)
        return;
    const QString &oldId = rename.oldID;
    const QString &newId = rename.newID;
    const QString newUrl = m_vault->rootUrl() + QLatin1Char('/') + newId;
    const QString oldTitle = RenameDetection::title(oldId);
    // Asked before the note set changes: the index still describes the vault before the rename.
    const QStringList linking = rename.isMoveOnly ? QStringList() : m_index->backlinkIds(oldTitle);

    // The boards are read and rewritten in the background: at a hundred boards that would hold
    // the window.
    carryNoteToNewId(oldId, newId, true);

    // Observers see the moved note, its selection and its tabs together, never the moment the old
    // id has gone and the new one is not selected yet: a pane showing the note follows it with its
    // caret and focus, so that typing going on meanwhile lands in the note instead of nowhere.
    const AnnouncementBatch batch(*this);
    const NoteShownAt shown = whereShown(oldId);
    releaseNoteId(oldId);

    // The index follows off the main thread: at 10,000 notes its build would hold the window.
    if (read && read->fileUrl == newUrl) {
        adoptNotes({oldId}, {*read}, true, false);
        rebuildDerivedIndexesInBackground();
    } else if (adoptChangedFiles({oldId}, {newUrl}, true, false)) {
        rebuildDerivedIndexesInBackground();
    } else {
        reloadNotes();
    }

    showAgainAt(shown, newId);
    rekeyRecentNote(oldId, newId);
    if (!rename.isMoveOnly && !linking.isEmpty())
        setExternalRename(ExternalRename{oldTitle, RenameDetection::title(newId), linking});
}

VaultStore::NoteShownAt VaultStore::whereShown(const QString &id) const
{
    return NoteShownAt{m_selectedNoteID == id, m_splitNoteID == id, m_openTabs.contains(id)};
}

void VaultStore::showAgainAt(const NoteShownAt &where, const QString &newId)
{
    if (where.selected || where.inTab)
        setSelectedNoteID(newId);
    if (where.inSplit)
        openInSplit(newId);
}

void VaultStore::releaseNoteId(const QString &oldId)
{
    if (m_openTabs.contains(oldId))
        closeTab(oldId);
    if (m_selectedNoteID == oldId)
        setSelectedNoteID(std::nullopt);
    if (m_splitNoteID == oldId) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
}

void VaultStore::carryNoteToNewId(const QString &oldId, const QString &newId, bool boardsInBackground)
{
    // A write of the note still queued keeps its version under the old id first.
    if (m_vault && m_queuedNoteWrites.contains(m_vault->rootUrl() + QLatin1Char('/') + oldId))
        finishBackgroundWrites();
    if (m_snapshots)
        m_snapshots->rekey(oldId, newId);
    // What the user typed and has not saved yet belongs to the note, whatever its file is called:
    // a live draft (an editor's goes on reading the editor's text), or the text the store shows
    // whose write did not reach the file. The file under the new name holds what the old one did,
    // so that text goes on as a draft there and stays unwritten until a save puts it in the file.
    std::optional<LiveDraft> moving;
    if (const auto draft = liveDrafts.constFind(oldId); draft != liveDrafts.constEnd())
        moving = *draft;
    if (m_unwrittenTexts.remove(oldId)) {
        m_unwrittenTexts.insert(newId);
        if (const auto stored = m_notesByID.constFind(oldId); !moving && stored != m_notesByID.constEnd())
            moving = LiveDraft(stored->body);
    }
    if (moving) {
        const QString typing = moving->text();
        liveDrafts.insert(newId, *moving);
        liveDrafts.remove(oldId);
        // Kept under the new name before the old record goes: a kill between the two must find
        // the typing in one of them.
        keepTypingAt(oldId, newId, typing);
        forgetKeptTyping(oldId);
        keepTypingSoon(newId);
        // A save that waited for the file to come back goes to the file under its new name.
        if (m_savesToRetry.remove(oldId))
            retryLater(newId);
    }
    if (boardsInBackground)
        retargetBoardsInBackground(oldId, newId);
    else
        retargetBoards(oldId, newId);
    rekeyHistory(oldId, newId);
    recordNoteIdMove(oldId, newId);
}

void VaultStore::recordNoteIdMove(const QString &oldId, const QString &newId)
{
    if (oldId == newId)
        return;
    // The new id names a file again: whatever it once moved on to is history.
    m_movedNoteIds.remove(newId);
    m_movedNoteIds.insert(oldId, newId);
}

QString VaultStore::currentNoteId(const QString &id) const
{
    QString current = id;
    // Each step leaves an id that names no file any more; a chain can't be longer than the table.
    for (qsizetype steps = 0; steps < m_movedNoteIds.size(); ++steps) {
        const auto next = m_movedNoteIds.constFind(current);
        if (next == m_movedNoteIds.constEnd())
            break;
        current = *next;
    }
    return current;
}

bool VaultStore::isBoardFile(const QString &fileUrl)
{
    // Every board's path ends so; the exact test runs only for the few that do.
    return fileUrl.endsWith(QLatin1String("canvas"), Qt::CaseInsensitive) && FileName::pathExtension(fileUrl).toLower() == u"canvas";
}

void VaultStore::retargetBoards(const QString &oldId, const QString &newId)
{
    // A rewrite still queued for these boards goes first.
    finishBackgroundWrites();
    for (const QString &board : retargetBoardFiles(boardUrls(), oldId, newId))
        recordSelfWrite(board);
}

void VaultStore::retargetBoardsInBackground(const QString &oldId, const QString &newId)
{
    const QStringList boards = boardUrls();
    if (boards.isEmpty())
        return;
    const quint64 epoch = m_vaultEpoch;
    m_fileJobs->enqueue([this, boards, oldId, newId, epoch]() -> FileJobQueue::Finish {
        const QStringList written = retargetBoardFiles(boards, oldId, newId);
        if (written.isEmpty())
            return {};
        // Runs on the main thread, while the store is there.
        return [this, written, epoch] {
            if (epoch != m_vaultEpoch)
                return;
            for (const QString &board : written)
                recordSelfWrite(board);
        };
    });
}

void VaultStore::acceptExternalRename()
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_externalRename)
        return;
    const ExternalRename record = *m_externalRename;
    setExternalRename(std::nullopt);
    QStringList files;
    for (const QString &id : record.linkingNoteIDs) {
        if (const auto note = m_notesByID.constFind(id); note != m_notesByID.constEnd())
            files.append(note->fileUrl);
    }
    if (files.isEmpty() || !m_vault)
        return;
    // The linking notes are rewritten and read back on the file queue, after the writes queued
    // before; they come into the note set a few at a time and the index is built again off the
    // window's thread, as after a rename of our own.
    ++m_linkRewritesInFlight;
    const quint64 epoch = m_vaultEpoch;
    const QString vaultRoot = m_vault->rootUrl();
    m_fileJobs->enqueue([this, record, files, vaultRoot, epoch]() -> FileJobQueue::Finish {
        std::optional<QString> failure;
        try {
            TovelLinkRefactorer::rewriteLinks(record.oldTitle, record.newTitle, files);
        } catch (const TovelError &error) {
            failure = error.message();
        }
        QList<TovelNote> read;
        if (!failure) {
            for (const QString &file : files) {
                if (std::optional<TovelNote> note = Vault::loadNote(file, vaultRoot))
                    read.append(std::move(*note));
            }
        }
        // On the main thread, while the store is there.
        return [this, record, files, failure, read, epoch] {
            linkRewriteLanded();
            if (epoch != m_vaultEpoch)
                return;
            if (failure) {
                setErrorMessage(QStringLiteral("Couldn't update the links to ") + record.oldTitle + QStringLiteral(": ") + *failure);
                return;
            }
            for (const QString &file : files)
                recordSelfWrite(file);
            if (read.size() == files.size())
                adoptRewrittenLinkingNotes(read, record.oldTitle, record.newTitle);
            else
                reloadNotes();
        };
    });
}
