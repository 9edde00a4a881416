#include "TovelStore/VaultStore.h"

#include "TovelStore/FileJobQueue.h"
#include "TovelStore/RenameJournal.h"
#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/TextFileEncoding.h"

#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/VaultError.h"

#include <QFileInfo>

namespace {

QString alreadyExists(const QString &title)
{
    return VaultError::noteAlreadyExists(title).message();
}

QString unreachableSentence(qsizetype count, const QString &oldTitle)
{
    const bool one = count == 1;
    return QStringLiteral("Renamed, but ") + QString::number(count) + QStringLiteral(" linking ")
        + (one ? QStringLiteral("note") : QStringLiteral("notes"))
        + QStringLiteral(" could not be updated because iCloud has not downloaded ")
        + (one ? QStringLiteral("it") : QStringLiteral("them")) + QStringLiteral(" yet. ")
        + (one ? QStringLiteral("Its link") : QStringLiteral("Their links")) + QStringLiteral(" still points at \"")
        + oldTitle + QStringLiteral("\". Download started - rename again once ")
        + (one ? QStringLiteral("it has") : QStringLiteral("they have")) + QStringLiteral(" arrived.");
}

} // namespace

void VaultStore::rekeyRecentNote(const QString &oldId, const QString &newId)
{
    const qsizetype at = m_recentNoteIDs.indexOf(oldId);
    if (at < 0)
        return;
    QStringList recents = m_recentNoteIDs;
    recents[at] = newId;
    // Opening the note under its new id may already have put it in front: keep it once.
    const qsizetype first = recents.indexOf(newId);
    for (qsizetype i = recents.size() - 1; i > first; --i) {
        if (recents.at(i) == newId)
            recents.removeAt(i);
    }
    setRecentNoteIDs(recents);
}

void VaultStore::renameNote(const TovelNote &note, const QString &newTitle)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    const QString title = TextRules::trimmedHorizontally(newTitle);
    const QString oldTitle = note.title();
    if (title == oldTitle)
        return;
    if (const auto problem = TovelLinkRefactorer::validationError(title)) {
        setErrorMessage(*problem);
        return;
    }
    if (!m_vault)
        return;
    const QFileInfo oldInfo(note.fileUrl);
    const QString extension = oldInfo.suffix().isEmpty() ? QStringLiteral("md") : oldInfo.suffix();
    const std::optional<QString> confinedUrl = VaultPath::confined(oldInfo.absolutePath(), title + QLatin1Char('.') + extension);
    if (!confinedUrl) {
        setErrorMessage(VaultError::nameOutsideVault(title).message());
        return;
    }
    // The typing goes to the file under its old name first; a save that couldn't write it has
    // said why, and the rename waits.
    if (hasUnsavedDraft(note.id())) {
        save(m_notesByID.value(note.id(), note));
        if (hasUnsavedDraft(note.id()))
            return;
    }
    const QString oldUrl = note.fileUrl;
    const QString newUrl = *confinedUrl;
    // Another file of that name, also one differing only in letter case on a case-sensitive
    // volume, is never replaced; the note itself under another spelling may be renamed.
    if (FileAccess::exists(newUrl) && !FileAccess::isSameFile(oldUrl, newUrl)) {
        setErrorMessage(alreadyExists(title));
        return;
    }

    // An index still being built (after an undone rename or a save) may not know links written
    // since: the notes that link here are looked up again, in the background, in one built from
    // the notes as they stand now. Building it here would hold the window for the whole vault.
    const bool indexIsCurrent = !(hasPendingDerivedRebuild() || isIndexing());
    const QStringList granted = grantedFolderPaths();
    QStringList linkingUrls;
    {
        // Looked up by id: a walk of the whole list would read every id of the vault for a few
        // linking notes.
        const QStringList ids = m_index->backlinkIds(oldTitle);
        QSet<QString> seen;
        for (const QString &id : ids) {
            const auto candidate = m_notesByID.constFind(id);
            // A linking note whose file is a link to a file outside the vault is left as it is.
            if (candidate != m_notesByID.constEnd() && !seen.contains(id) && writesInsideVault(candidate->fileUrl)) {
                seen.insert(id);
                linkingUrls.append(candidate->fileUrl);
            }
        }
    }
    const QStringList evicted = TovelLinkRefactorer::evictedNotes(linkingUrls, cloudFiles);
    if (!evicted.isEmpty()) {
        TovelLinkRefactorer::beginDownloading(evicted, cloudFiles);
        setVaultOpeningStatus(evicted.size() == 1 ? QStringLiteral("Downloading 1 linked note from iCloud...")
                                                  : QStringLiteral("Downloading ") + QString::number(evicted.size())
                                                        + QStringLiteral(" linked notes from iCloud..."));
    }

    // The plan is in the support folder before anything moves: a rename cut short (a kill, a
    // failed write) is finished from it when the vault opens next. The linking notes are listed
    // now and read in the background, which records their texts' digests before it writes any.
    const QString vaultRoot = m_vault->rootUrl();
    QStringList planned;
    for (const QString &url : std::as_const(linkingUrls)) {
        if (!evicted.contains(url))
            planned.append(url == oldUrl ? newUrl : url);
    }
    RenameJournal::Plan plan{vaultRoot, oldUrl, newUrl, oldTitle, title, {}};
    for (const QString &url : std::as_const(planned))
        plan.rewrites.append({url, {}, {}});
    if (!plan.rewrites.isEmpty())
        RenameJournal::record(plan);

    const QString oldId = note.id();
    const bool wasSelected = m_selectedNoteID == oldId;
    const bool wasInSplit = m_splitNoteID == oldId;
    const bool hadTab = m_openTabs.contains(oldId);

    bool moved = false;
    try {
        moved = FileAccess::moveWithoutReplacing(oldUrl, newUrl);
    } catch (const FileError &error) {
        RenameJournal::forget(vaultRoot);
        setErrorMessage(QStringLiteral("Couldn't rename ") + oldTitle + QStringLiteral(": ") + error.message());
        reloadNotes();
        return;
    }
    if (!moved) {
        // Taken between the check and the move.
        RenameJournal::forget(vaultRoot);
        setErrorMessage(alreadyExists(title));
        return;
    }
    recordSelfWrite(oldUrl);
    recordSelfWrite(newUrl);

    const QString newId = TovelNote::relativePathOf(newUrl, m_vault->rootUrl());
    if (m_snapshots)
        m_snapshots->rekey(oldId, newId);
    retargetBoardsInBackground(oldId, newId);
    rekeyHistory(oldId, newId);
    recordNoteIdMove(oldId, newId);

    {
        // Observers see the renamed note, its selection and its tabs together, never the moment
        // the old id has gone and the new one is not selected yet: a pane showing the note
        // follows it instead of closing.
        const AnnouncementBatch batch(*this);
        if (!adoptChangedFiles({oldId}, {newUrl}, true, false))
            reloadNotes();

        if (hadTab) {
            closeTab(oldId);
            setSelectedNoteID(newId);
        } else if (wasSelected) {
            setSelectedNoteID(newId);
        }
        if (wasInSplit)
            openInSplit(newId);
        rekeyRecentNote(oldId, newId);
    }

    // The notes are taken once the renamed one is in: held from before, the note set's edit for
    // the rename would copy every note on this thread. The links to the old title are the same.
    std::optional<QList<TovelNote>> lookUpAgainIn = indexIsCurrent ? std::nullopt : std::optional(m_notes);

    // Undo is offered at once, as when the links were rewritten before returning: the texts they
    // replace join the record when the job lands, and an undo asked sooner waits for the job.
    const auto linksCalledOff = std::make_shared<std::atomic<bool>>(false);
    setUndoableRename(RenameUndo{plan.oldUrl, plan.newUrl, plan.oldTitle, plan.newTitle, oldId, {}, linksCalledOff});

    // The links are rewritten off the window's thread, after the writes queued before; the notes
    // come into the note set a few at a time once their files are written.
    ++m_linkRewritesInFlight;
    const quint64 epoch = m_vaultEpoch;
    m_fileJobs->enqueue([this, plan, linkingUrls, evicted, oldId, epoch, lookUpAgainIn = std::move(lookUpAgainIn), granted,
                         linksCalledOff]() mutable -> FileJobQueue::Finish {
        // Undone before the job came up (the pool was busy): no linking note was touched, and the
        // undo, which runs what is queued on the window's thread, does not wait for the lookup.
        if (linksCalledOff->load()) {
            RenameJournal::forget(plan.vaultRoot);
            return [this] { linkRewriteLanded(); };
        }
        if (lookUpAgainIn) {
            // A list of its own, made here and the shared one let go at once: the next edit of the
            // note set on the window's thread would otherwise copy every note.
            const QList<TovelNote> notes = [](QList<TovelNote> shared) {
                return QList<TovelNote>(shared.cbegin(), shared.cend());
            }(*std::exchange(lookUpAgainIn, std::nullopt));
            // The notes' links are read one note at a time, as the index reads them, rather than
            // building a whole index for one title: an undo asked meanwhile calls the lookup off
            // within a few notes instead of waiting for a vault's worth of work on the window's
            // thread.
            const QString lowered = plan.oldTitle.toLower();
            for (qsizetype i = 0; i < notes.size(); ++i) {
                if (i % 64 == 0 && linksCalledOff->load()) {
                    RenameJournal::forget(plan.vaultRoot);
                    return [this] { linkRewriteLanded(); };
                }
                const TovelNote &candidate = notes.at(i);
                const QList<TovelParser::LinkNode> links = TovelParser::findLinks(candidate.indexedText());
                const bool linksHere = std::any_of(links.cbegin(), links.cend(),
                                                    [&](const TovelParser::LinkNode &link) { return link.target.toLower() == lowered; });
                if (linksHere && !linkingUrls.contains(candidate.fileUrl)
                    && VaultPath::resolvesInside(plan.vaultRoot, candidate.fileUrl, granted))
                    linkingUrls.append(candidate.fileUrl);
            }
        }
        // Undone while the notes were looked up: none was touched yet.
        if (linksCalledOff->load()) {
            RenameJournal::forget(plan.vaultRoot);
            return [this] { linkRewriteLanded(); };
        }
        TovelLinkRefactorer::Outcome outcome;
        struct Change {
            QString url;
            QString text;
            QString rewritten;
        };
        QList<Change> changes;
        for (const QString &listed : std::as_const(linkingUrls)) {
            // A note that links to itself is rewritten where it now is.
            const QString url = listed == plan.oldUrl ? plan.newUrl : listed;
            // Not downloaded yet (their download has begun): their links stay as they are.
            if (evicted.contains(listed)) {
                outcome.unreachable.append(url);
                continue;
            }
            const std::optional<QString> text = TextFileEncoding::text(url);
            if (!text) {
                outcome.unreachable.append(url);
                continue;
            }
            QString rewritten = TovelLinkRefactorer::rewrittenText(plan.oldTitle, plan.newTitle, *text);
            if (rewritten != *text)
                changes.append({url, *text, std::move(rewritten)});
        }
        // What each note held and will hold, before the first of them is written.
        plan.rewrites.clear();
        for (const Change &change : std::as_const(changes))
            plan.rewrites.append({change.url, RenameJournal::digest(change.text), RenameJournal::digest(change.rewritten)});
        if (!plan.rewrites.isEmpty())
            RenameJournal::record(plan);
        QStringList written;
        std::optional<QString> failure;
        for (const Change &change : std::as_const(changes)) {
            try {
                TovelLinkRefactorer::writeKeepingEncoding(change.rewritten, change.url);
            } catch (const TovelError &error) {
                failure = error.message();
                break;
            }
            written.append(change.url);
            outcome.previousContents.insert(change.url, change.text);
        }
        // A failed write keeps the plan: the links not written yet are finished when the vault
        // opens next.
        if (!failure)
            RenameJournal::forget(plan.vaultRoot);
        QList<TovelNote> read;
        for (const QString &url : std::as_const(written)) {
            if (std::optional<TovelNote> note = Vault::loadNote(url, plan.vaultRoot))
                read.append(std::move(*note));
        }
        // On the main thread, while the store is there.
        return [this, plan, written, failure, outcome, read, epoch, oldId, downloading = !evicted.isEmpty()] {
            linkRewriteLanded();
            if (epoch != m_vaultEpoch)
                return;
            for (const QString &url : written)
                recordSelfWrite(url);
            // A later rename or an undo may have replaced the record meanwhile.
            const bool offered = m_undoableRename && m_undoableRename->oldUrl == plan.oldUrl
                && m_undoableRename->newUrl == plan.newUrl && m_undoableRename->previousContents.isEmpty();
            if (failure) {
                if (offered)
                    setUndoableRename(std::nullopt);
                setErrorMessage(QStringLiteral("Couldn't rename ") + plan.oldTitle + QStringLiteral(": ") + *failure);
                reloadNotes();
                return;
            }
            if (offered)
                setUndoableRename(RenameUndo{plan.oldUrl, plan.newUrl, plan.oldTitle, plan.newTitle, oldId, outcome.previousContents, {}});
            if (downloading)
                setVaultOpeningStatus(std::nullopt);
            if (!outcome.unreachable.isEmpty())
                setErrorMessage(unreachableSentence(outcome.unreachable.size(), plan.oldTitle));
            if (read.size() == written.size()) {
                adoptRewrittenLinkingNotes(read, plan.oldTitle, plan.newTitle);
                if (read.isEmpty())
                    rebuildDerivedIndexesInBackground();
            } else {
                // A note could not be read back: the vault is read again.
                reloadNotes();
            }
        };
    });
}

void VaultStore::undoRename()
{
    if (m_undoableRename && m_undoableRename->linksCalledOff)
        m_undoableRename->linksCalledOff->store(true);
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (!m_undoableRename)
        return;
    const RenameUndo record = *m_undoableRename;
    setUndoableRename(std::nullopt);

    bool movedBack = false;
    if (FileAccess::exists(record.newUrl)) {
        if (!FileAccess::isSameFile(record.oldUrl, record.newUrl) && FileAccess::exists(record.oldUrl)) {
            setErrorMessage(QStringLiteral("Can't undo: a note called \"") + record.oldTitle + QStringLiteral("\" exists again."));
            return;
        }
        try {
            movedBack = FileAccess::moveWithoutReplacing(record.newUrl, record.oldUrl);
        } catch (const FileError &error) {
            setErrorMessage(QStringLiteral("Couldn't undo the rename: ") + error.message());
            reloadNotes();
            return;
        }
        if (!movedBack) {
            setErrorMessage(QStringLiteral("Can't undo: a note called \"") + record.oldTitle + QStringLiteral("\" exists again."));
            return;
        }
        recordSelfWrite(record.newUrl);
        recordSelfWrite(record.oldUrl);
        if (m_vault) {
            const QString newId = TovelNote::relativePathOf(record.newUrl, m_vault->rootUrl());
            if (m_snapshots)
                m_snapshots->rekey(newId, record.oldId);
            retargetBoardsInBackground(newId, record.oldId);
            recordNoteIdMove(newId, record.oldId);
        }
    }

    // The note is back under its old name in the note set at once; the linking notes' texts are
    // written back in the background and come into the note set a few at a time.
    {
        // As for the rename: the pane showing the note follows it back.
        const AnnouncementBatch batch(*this);
        if (movedBack && m_vault) {
            if (!adoptChangedFiles({TovelNote::relativePathOf(record.newUrl, m_vault->rootUrl())}, {record.oldUrl}, true, false))
                reloadNotes();
        }
        setSelectedNoteID(record.oldId);
    }
    if (!m_vault)
        return;
    QHash<QString, QString> restoring;
    for (auto entry = record.previousContents.cbegin(); entry != record.previousContents.cend(); ++entry) {
        // The renamed note's own links were rewritten at its new place; it is back at the old one.
        restoring.insert(movedBack && entry.key() == record.newUrl ? record.oldUrl : entry.key(), entry.value());
    }
    ++m_linkRewritesInFlight;
    const quint64 epoch = m_vaultEpoch;
    const QString vaultRoot = m_vault->rootUrl();
    const std::shared_ptr<SnapshotStore> snapshots = m_snapshots;
    m_fileJobs->enqueue([this, record, restoring, movedBack, vaultRoot, snapshots, epoch]() -> FileJobQueue::Finish {
        QStringList failed;
        QStringList written;
        for (auto entry = restoring.cbegin(); entry != restoring.cend(); ++entry) {
            const QString &url = entry.key();
            const std::optional<QString> current = TextFileEncoding::text(url);
            // What the user wrote there since the rename is kept as a version first.
            if (current && *current != entry.value() && snapshots)
                snapshots->snapshot(TovelNote::relativePathOf(url, vaultRoot), *current);
            try {
                TextFileEncoding::writeKeepingEncoding(entry.value(), url);
            } catch (const TovelError &) {
                failed.append(QFileInfo(url).completeBaseName());
                continue;
            }
            written.append(url);
        }
        QList<TovelNote> read;
        for (const QString &url : std::as_const(written)) {
            if (std::optional<TovelNote> note = Vault::loadNote(url, vaultRoot))
                read.append(std::move(*note));
        }
        // On the main thread, while the store is there.
        return [this, record, movedBack, failed, written, read, epoch] {
            linkRewriteLanded();
            if (epoch != m_vaultEpoch)
                return;
            if (movedBack && read.size() == written.size()) {
                adoptRewrittenLinkingNotes(read, record.newTitle, record.oldTitle);
                if (read.isEmpty())
                    rebuildDerivedIndexesInBackground();
            } else {
                // The note was not where the rename left it (or a note could not be read back):
                // the vault is read again.
                reloadNotes();
            }
            if (!failed.isEmpty())
                setErrorMessage(QStringLiteral("Renamed back, but couldn't restore links in: ") + failed.join(QStringLiteral(", "))
                                + QLatin1Char('.'));
        };
    });
}

std::optional<std::pair<QString, QString>> VaultStore::finishInterruptedRename()
{
    if (!m_vault)
        return std::nullopt;
    const QString root = m_vault->rootUrl();
    const std::optional<RenameJournal::Plan> plan = RenameJournal::pendingFor(root);
    if (!plan)
        return std::nullopt;
    // Links are rewritten only once the file has moved: before that nothing was touched.
    const bool moved = FileAccess::exists(plan->newUrl)
        && (!FileAccess::exists(plan->oldUrl) || FileAccess::isSameFile(plan->oldUrl, plan->newUrl));
    if (!moved) {
        RenameJournal::forget(root);
        return std::nullopt;
    }
    QStringList leftAlone;
    for (const RenameJournal::Rewrite &rewrite : plan->rewrites) {
        // The plan names files by path: only those that are still the vault's are written.
        if (!writesInsideVault(rewrite.fileUrl))
            continue;
        const std::optional<QString> text = TextFileEncoding::text(rewrite.fileUrl);
        if (!text)
            continue;
        const QString rewritten = TovelLinkRefactorer::rewrittenText(plan->oldTitle, plan->newTitle, *text);
        if (rewrite.before.isEmpty()) {
            // Listed before the rename read it: it stopped before writing any linking note, so
            // whatever still links to the old title gets the new one.
            if (rewritten == *text)
                continue;
        } else {
            const QByteArray now = RenameJournal::digest(*text);
            if (now == rewrite.after)
                continue;
            if (now != rewrite.before) {
                leftAlone.append(FileName::baseName(rewrite.fileUrl));
                continue;
            }
        }
        try {
            TovelLinkRefactorer::writeKeepingEncoding(rewritten, rewrite.fileUrl);
            recordSelfWrite(rewrite.fileUrl);
        } catch (const TovelError &error) {
            // The plan stays for the next time; the user learns why it could not be finished.
            setErrorMessage(QStringLiteral("Couldn't finish renaming \"") + plan->oldTitle + QStringLiteral("\" to \"")
                            + plan->newTitle + QStringLiteral("\": ") + error.message());
            return std::make_pair(TovelNote::relativePathOf(plan->oldUrl, root), TovelNote::relativePathOf(plan->newUrl, root));
        }
    }
    RenameJournal::forget(root);
    if (!leftAlone.isEmpty())
        setErrorMessage(QStringLiteral("Renaming \"") + plan->oldTitle + QStringLiteral("\" to \"") + plan->newTitle
                        + QStringLiteral("\" was cut short when Tovel last stopped and has been finished, but ")
                        + (leftAlone.size() == 1 ? QStringLiteral("1 note was") : QString::number(leftAlone.size()) + QStringLiteral(" notes were"))
                        + QStringLiteral(" changed since and still link to \"") + plan->oldTitle + QStringLiteral("\": ")
                        + leftAlone.join(QStringLiteral(", ")) + QLatin1Char('.'));
    return std::make_pair(TovelNote::relativePathOf(plan->oldUrl, root), TovelNote::relativePathOf(plan->newUrl, root));
}
