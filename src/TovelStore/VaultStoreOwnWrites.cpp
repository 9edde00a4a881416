/*
 * Tells the store's own file writes apart from changes made by others, and takes freshly read or
 * removed notes into the note set. A write leaves its time and a fingerprint of the file under a
 * normalised path, and a later look at that path compares what the disk holds with both. Notes
 * read from changed files go through adoptNotes, which tries one edit in place and otherwise sorts
 * a copy of the list and sets it whole.
 */
#include "TovelStore/VaultStore.h"

#include "TovelStore/FileJobQueue.h"
#include "TovelStore/NoteSetEdit.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr qsizetype pruneThreshold = 256;
constexpr qint64 pruneKeepMs = 30000;
} // namespace

// The canonical path is empty for a file that does not exist, so a deleted file gets its key from
// its folder. With /link pointing to /real, a plain file /link/a.md gives /real/a.md both before
// and after the delete, and its entry is still found.
QString VaultStore::normalisedPath(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Gone (a move or a delete): resolve the folder, keep the name.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return QDir::cleanPath((folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName());
}

static VaultStore::SelfWrittenPaths pruned(VaultStore::SelfWrittenPaths paths, const QDateTime &now)
{
    const QDateTime cutoff = now.addMSecs(-pruneKeepMs);
    paths.removeIf([&](const auto &entry) { return entry.value() <= cutoff; });
    return paths;
}

void VaultStore::recordSelfWrite(const QString &fileUrl)
{
    const QFileInfo info(normalisedPath(fileUrl));
    if (info.exists())
        recordSelfWrite(fileUrl, info.lastModified().toUTC(), info.size());
    else
        recordSelfWrite(fileUrl, QDateTime(), -1);
}

void VaultStore::recordSelfWrite(const QString &fileUrl, const QDateTime &modified, qint64 size)
{
    const QString key = normalisedPath(fileUrl);
    const QDateTime now = m_services.clock->now();
    // finishOutsideBatch compares this count with the one taken when its batch was sent off; a
    // write recorded in between makes it read the batch again.
    ++m_ownWritesRecorded;
    // Size -1 stands for a file that is gone; an empty file has size 0 and still counts as
    // existing.
    m_selfWriteFingerprints.insert(key, {modified, size, size >= 0});
    SelfWrittenPaths paths = m_selfWrittenPaths;
    paths.insert(key, now);
    assignAlways(m_selfWrittenPaths, std::move(paths), Prop::selfWrittenPaths);
    if (m_selfWrittenPaths.size() > pruneThreshold) {
        setSelfWrittenPaths(pruned(m_selfWrittenPaths, now));
        m_selfWriteFingerprints.removeIf([&](const auto &entry) { return !m_selfWrittenPaths.contains(entry.key()); });
    }
}

// The keys are used as they come, so they must already have the form normalisedPath gives, or
// later lookups miss them. The map is assigned once for the whole batch.
void VaultStore::recordSelfWrites(const QList<WriteLeft> &writes)
{
    if (writes.isEmpty())
        return;
    const QDateTime now = m_services.clock->now();
    SelfWrittenPaths paths = m_selfWrittenPaths;
    for (const WriteLeft &write : writes) {
        ++m_ownWritesRecorded;
        m_selfWriteFingerprints.insert(write.key, {write.modified, write.size, write.size >= 0});
        paths.insert(write.key, now);
    }
    assignAlways(m_selfWrittenPaths, std::move(paths), Prop::selfWrittenPaths);
    if (m_selfWrittenPaths.size() > pruneThreshold) {
        setSelfWrittenPaths(pruned(m_selfWrittenPaths, now));
        m_selfWriteFingerprints.removeIf([&](const auto &entry) { return !m_selfWrittenPaths.contains(entry.key()); });
    }
}

bool VaultStore::isSelfWritten(const QString &path) const
{
    const QString key = normalisedPath(path);
    if (!m_selfWrittenPaths.contains(key))
        return false;
    const QFileInfo info(key);
    const bool exists = info.exists();
    return isSelfWrittenAsFound(key, exists, exists ? info.size() : -1, exists ? info.lastModified().toUTC() : QDateTime());
}

// Inside the time window, a recorded path counts as self-written if the disk still shows what the
// write left: no file if it was recorded as gone, otherwise the same size and modification time. A
// file left at 120 bytes and found at 121 is an outside change. Without a fingerprint the time
// alone decides.
bool VaultStore::isSelfWrittenAsFound(const QString &key, bool exists, qint64 size, const QDateTime &modified) const
{
    const auto written = m_selfWrittenPaths.constFind(key);
    if (written == m_selfWrittenPaths.constEnd())
        return false;
    if (written.value() <= m_services.clock->now().addMSecs(-selfWriteWindowMs))
        return false;
    const auto fingerprint = m_selfWriteFingerprints.constFind(key);
    if (fingerprint == m_selfWriteFingerprints.constEnd())
        return true;
    if (!fingerprint->exists)
        return !exists;
    return exists && size == fingerprint->size && modified == fingerprint->modified;
}

// Takes note ids to remove and file URLs to read. Everything is read before anything is adopted,
// so one unreadable file returns false with the note set untouched, and the caller can fall back
// to a reload.
bool VaultStore::adoptChangedFiles(const QStringList &removing, const QStringList &reloading, bool rebuildTree,
                                   bool rebuildIndexNow)
{
    if (!m_vault)
        return false;
    QList<TovelNote> read;
    for (const QString &url : reloading) {
        auto note = m_vault->loadNote(url);
        if (!note)
            return false;
        read.append(std::move(*note));
    }
    adoptNotes(QSet<QString>(removing.begin(), removing.end()), std::move(read), rebuildTree, rebuildIndexNow);
    return true;
}

void VaultStore::adoptNotes(const QSet<QString> &removed, QList<TovelNote> read, bool rebuildTree, bool rebuildIndexNow)
{
    // One note in, a few out (a save, a rename, a property): changed in place rather than sorted
    // and built again, when that gives the same note set. A tree filtered by a tag is built again.
    const auto editedInPlace = [&] {
        // The boards' files follow the notes that leave and the one that comes in.
        QStringList boardsOut;
        // Looked up before the edit, which changes m_notesByID and would take the old URLs with
        // it.
        for (const QString &id : removed) {
            if (const auto gone = m_notesByID.constFind(id); gone != m_notesByID.constEnd() && isBoardFile(gone->fileUrl))
                boardsOut.append(gone->fileUrl);
        }
        // A board read again is taken out and put back, so its URL is not listed twice.
        if (!read.isEmpty()) {
            if (const auto same = m_notesByID.constFind(read.first().id());
                same != m_notesByID.constEnd() && isBoardFile(same->fileUrl))
                boardsOut.append(same->fileUrl);
        }
        const AnnouncementBatch batch(*this);
        ++m_noteSetEdits; // counted whether or not the edit is made: a read then merges again
        withdrawOfferedReadBases();
        NoteSetEdit edit{m_notes, m_notesByID, m_noteTitles, rebuildTree ? &m_treeNodes : nullptr, m_vaultFolderPaths, m_listOrder};
        // A copy, so that read is still whole for the rebuild below when the edit is refused.
        const std::optional<TovelNote> note = read.isEmpty() ? std::nullopt : std::optional<TovelNote>(read.first());
        if (const auto result = edit.apply(removed, note)) {
            logEditSinceSort({{removed, note}});
            for (const QString &board : std::as_const(boardsOut))
                m_boardUrls.removeOne(board);
            if (!read.isEmpty() && isBoardFile(read.first().fileUrl))
                m_boardUrls.append(read.first().fileUrl);
            const qint64 previousGeneration = m_notesGeneration;
            bump(m_notesGeneration, Prop::notesGeneration);
            followJournal(removed, read.isEmpty() ? nullptr : &read.first(), previousGeneration);
            if (result->notesChanged)
                announce(Prop::notes);
            if (result->notesByIdChanged)
                announce(Prop::notesByID);
            if (result->titlesChanged)
                announce(Prop::noteTitles);
            if (rebuildTree)
                announce(Prop::treeNodes);
            bump(m_notesRevision, Prop::notesRevision);
            return true;
        }
        return false;
    };
    // editedInPlace stands last because calling it makes the edit. Three notes removed and one
    // read qualify; two notes read do not.
    if (read.size() <= 1 && !(rebuildTree && m_sidebarTagFilter) && editedInPlace()) {
        if (rebuildIndexNow)
            rebuildDerivedIndexes();
        else
            scheduleDerivedRebuild();
        return;
    }
    QList<TovelNote> notes = m_notes;
    notes.removeIf([&](const TovelNote &note) { return removed.contains(note.id()); });
    // Each read note replaces its old self, found in one walk: a search of the list for each of
    // them would grow with the vault times the notes read.
    QHash<QString, qsizetype> readAt;
    readAt.reserve(read.size());
    for (qsizetype k = 0; k < read.size(); ++k)
        readAt.insert(read.at(k).id(), k); // a later reading of the same file wins
    for (TovelNote &note : notes) {
        const auto found = readAt.constFind(note.id());
        if (found == readAt.constEnd())
            continue;
        note = std::move(read[*found]);
        read[*found] = TovelNote();
        readAt.erase(found);
    }
    // What is left in readAt is new to the list. For readings a, b, a with a already listed, the
    // third takes a's place and b is appended; the first a finds no entry and is skipped.
    for (qsizetype k = 0; k < read.size(); ++k) {
        if (readAt.value(read.at(k).id(), -1) == k)
            notes.append(std::move(read[k]));
    }
    setNotes(sorted(notes), rebuildTree);
    if (rebuildIndexNow)
        rebuildDerivedIndexes();
    else
        scheduleDerivedRebuild();
}

void VaultStore::finishBackgroundWrites()
{
    m_fileJobs->drain();
    // Rewritten linking notes still waiting for the note set go in too: a step that reads or
    // writes their files must find the store holding what the files hold.
    adoptPendingLinkRewrites();
}

bool VaultStore::hasBackgroundWrites() const
{
    // Covers the queue alone: link rewrites waiting to be adopted do not count, so false does not
    // mean finishBackgroundWrites has nothing to do.
    return m_fileJobs->isBusy();
}
