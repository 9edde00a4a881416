#include "TovelStore/VaultStore.h"

#include "Shared/CanvasKit/CanvasDocument.h"
#include "Shared/CanvasKit/CanvasSummaryCache.h"
#include "TovelStore/BackgroundNoteWrite.h"
#include "TovelStore/BoardFileWrite.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FileIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTimer>

namespace {

// A note's name in messages and conflict copies: its file name without the extension.
QString nameOf(const QString &fileUrl) { return FileName::baseName(fileUrl); }

QString failureMessage(const QString &fileUrl, const TovelError &error)
{
    return QStringLiteral("Couldn't save ") + nameOf(fileUrl) + QStringLiteral(": ") + error.message();
}

QString outsideLinkMessage(const QString &fileUrl, const QString &copyUrl)
{
    const QChar quote = QLatin1Char('"');
    return quote + nameOf(fileUrl) + quote
        + QStringLiteral(" leads to a file outside the vault, so Tovel did not write to it. Your version was saved as ")
        + quote + nameOf(copyUrl) + quote + QStringLiteral(" so nothing is lost.");
}

// The file's text as it stands, for a version; absent when it can't be read or isn't text.
std::optional<QString> currentText(const QString &fileUrl)
{
    return TextFileEncoding::text(fileUrl);
}

bool farApart(const QDateTime &a, const QDateTime &b)
{
    return std::abs(a.msecsTo(b)) > VaultStore::modificationMarginMs;
}

} // namespace

// Documents are read-only; a board has no text body, and writing its empty one would erase it
// (boards are written by saveCanvas).
bool VaultStore::refusesTextSave(const QString &fileUrl)
{
    static const QSet<QString> refused{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx"),
                                       QStringLiteral("ppt"), QStringLiteral("pptx"), QStringLiteral("canvas")};
    return refused.contains(FileName::pathExtension(fileUrl).toLower());
}

std::optional<QDateTime> VaultStore::modificationDate(const QString &url)
{
    return FileAccess::modificationDate(url);
}

// MARK: - Text notes

void VaultStore::save(const TovelNote &note)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (refusesTextSave(note.fileUrl))
        return;
    const auto stored = m_notesByID.constFind(note.id());
    const bool held = stored != m_notesByID.constEnd();
    // A late save of a note deleted or moved away must not bring its file back.
    if (!held && !FileAccess::exists(note.fileUrl))
        return;
    // What could not be read is never written over: its text was never known.
    if (note.unreadableReason || (held && stored->unreadableReason))
        return;
    // A stub was never read: what the caller built from it lacks the note's text, and writing it
    // would empty the file. The note is read now so that the next save starts from its text.
    if (m_stubNoteIDs.contains(note.id())) {
        hydrateStub(note.id());
        setErrorMessage(QStringLiteral("Couldn't save ") + nameOf(note.fileUrl)
                        + QStringLiteral(": The note was still loading. Try again."));
        return;
    }

    TovelNote merged = note;
    const auto draft = liveDrafts.constFind(note.id());
    if (draft != liveDrafts.constEnd() && held && note.body == stored->body) {
        if (QString typed = draft->text(); typed != stored->body)
            merged.body = std::move(typed);
    }

    if (leadsOutOfVault(merged.fileUrl)) {
        // A later save of text already kept (the pane going away) makes no second copy.
        if (!isInConflictCopy(merged.body, merged.id())
            && keepInVaultInstead(merged.fileUrl, QStringLiteral("md"), merged.fileContents().toUtf8()))
            bodyWentToConflictCopy(merged.id(), merged.body);
        return;
    }

    // The file went since the note was read: another program deleted or renamed it. Writing now
    // would bring it back beside the renamed one, or undo the delete.
    if (held && !FileAccess::exists(merged.fileUrl)) {
        keepTypingOfVanishedFile(*stored, merged.body);
        return;
    }
    m_fileMissingSince.remove(merged.id());

    const std::optional<QString> replaced =
        held ? std::optional<QString>(stored->fileContents()) : currentText(merged.fileUrl);
    const auto failure = [&](const TovelError &error) { return failureMessage(merged.fileUrl, error); };
    switch (writeNoteFile(merged, replaced, failure)) {
    case NoteWrite::written:
        break;
    case NoteWrite::busy:
        // Another writer holds the file: what the caller wanted written stays as unsaved typing,
        // so the next save (the editor's autosave) writes it.
        if (held && merged.body != stored->body)
            registerLiveDraft(merged.body, merged.id());
        retryLater(merged.id());
        return;
    case NoteWrite::failed:
        // Deleted or renamed away in the instant after the look: as when the save finds the file
        // gone before writing, the typing waits for the rename to be known, else is recovered.
        if (const auto still = m_notesByID.constFind(merged.id());
            still != m_notesByID.constEnd() && !FileAccess::exists(merged.fileUrl)) {
            keepTypingOfVanishedFile(*still, merged.body);
            return;
        }
        // The cause (a full or read-only disk, a folder that moved) may pass: the typing stays
        // unsaved, kept outside the vault, and the save is tried again.
        if (held && merged.body != stored->body)
            registerLiveDraft(merged.body, merged.id());
        retryLater(merged.id());
        return;
    case NoteWrite::conflict:
        return;
    }
    promoteTab(merged.id());
    noteWasSaved(merged, std::nullopt);
}

VaultStore::NoteWrite VaultStore::writeNoteFile(const TovelNote &note, const std::optional<QString> &replaced,
                                                 const std::function<QString(const TovelError &)> &failure)
{
    // A short wait: this runs on the main thread, and a writer that hangs must not freeze the window.
    std::optional<FileCoordinator::WriteLock> lock;
    try {
        lock.emplace(note.fileUrl, writeLockWaitMs);
    } catch (const TovelError &error) {
        if (!m_retryingSaves)
            setErrorMessage(failure(error));
        return NoteWrite::busy;
    }

    const auto toConflictCopy = [&] {
        QString copy;
        try {
            copy = writeConflictCopy(note);
        } catch (const TovelError &error) {
            setErrorMessage(failure(error));
            return NoteWrite::failed;
        }
        lock.reset();
        bodyWentToConflictCopy(note.id(), note.body);
        reloadNotes();
        reportConflict(note.fileUrl, copy, false);
        return NoteWrite::conflict;
    };
    const ExpectedFile asLoaded = expectedAsLoaded(note);
    // Taken before the look, so that a write landing after it still shows when the file is replaced.
    const FileAccess::ExpectedOnDisk onDisk = expectedOnDisk(note.fileUrl, asLoaded);
    if (changedSince(note.fileUrl, asLoaded))
        return toConflictCopy();

    keepVersion(note.id(), replaced);
    if (m_afterNoteWriteCheck)
        m_afterNoteWriteCheck(note.fileUrl);
    try {
        // Another program may write between the look above and the replacement: the replacement
        // looks once more at the very file it displaces, and leaves that one in place when it is
        // not the file expected.
        if (!note.saveOver(onDisk))
            return toConflictCopy();
    } catch (const TovelError &error) {
        // A retry that fails again says nothing new: the user was told when it first failed. A
        // file that went is no failure to tell of: the caller takes the road of a vanished file.
        if (!m_retryingSaves && FileAccess::exists(note.fileUrl))
            setErrorMessage(failure(error));
        return NoteWrite::failed;
    }
    return NoteWrite::written;
}

ExpectedFile VaultStore::expectedAsLoaded(const TovelNote &note) const
{
    ExpectedFile expected;
    if (const auto stored = m_notesByID.constFind(note.id()); stored != m_notesByID.constEnd()) {
        expected.loaded = stored->loadedModificationDate;
        expected.hash = stored->loadedContentHash;
    }
    if (!expected.loaded)
        expected.loaded = note.loadedModificationDate;
    if (!expected.hash)
        expected.hash = note.loadedContentHash;
    expected.selfWrittenWithoutHash = !expected.hash && isSelfWritten(note.fileUrl);
    return expected;
}

bool VaultStore::fileChangedSinceLoad(const TovelNote &note) const
{
    return changedSince(note.fileUrl, expectedAsLoaded(note));
}

void VaultStore::keepVersion(const QString &id, const std::optional<QString> &previousContents)
{
    if (m_snapshots && previousContents)
        m_snapshots->snapshot(id, *previousContents);
}

void VaultStore::noteWasSaved(const TovelNote &note, const std::optional<CanvasDigest> &canvasDigest)
{
    TovelNote copy = note;
    copy.loadedModificationDate = modificationDate(note.fileUrl);
    copy.canvasDigest = canvasDigest;
    // What we wrote is what the next save must find; a board's bytes are not the note's text.
    copy.loadedContentHash = note.isCanvas() ? std::nullopt : std::optional<quint64>(note.contentHashToWrite());
    // The atomic write put a new file in place: rename detection needs the identity it has now.
    if (auto identity = FileIdentity::of(note.fileUrl))
        copy.fileIdentity = std::move(identity);
    recordSelfWrite(note.fileUrl);
    adoptSavedNote(std::move(copy));
}

void VaultStore::adoptSavedNote(TovelNote copy)
{
    const QString id = copy.id();
    // The note's file holds the user's text again: the copy is no longer what the note stands for.
    m_conflictCopiedBodies.remove(id);
    m_unwrittenTexts.remove(id);
    // What is on disk now is newer than anything a background load read of it.
    if (m_stubNoteIDs.contains(id)) {
        QSet<QString> stubs = m_stubNoteIDs;
        stubs.remove(id);
        setStubNoteIDs(std::move(stubs));
    }
    // A board's save changes only what the store keeps to know its own write (dates, identity,
    // digest): its id, title and place in the list stay. Quick pastes on a large board save many
    // times a second, so its one entry is replaced where it stands rather than the whole vault's
    // list, lookup table and titles derived again.
    const auto stored = m_notesByID.constFind(id);
    // Ordered by date, a new date may move it: then it is placed again like any other note.
    const bool byName = m_listOrder == NoteSortOrder::nameAscending || m_listOrder == NoteSortOrder::nameDescending;
    const auto place = copy.isCanvas() && stored != m_notesByID.constEnd() && stored->fileUrl == copy.fileUrl
            && (byName || stored->loadedModificationDate == copy.loadedModificationDate)
        ? std::find_if(m_notes.cbegin(), m_notes.cend(), [&](const TovelNote &n) { return n.id() == id; })
        : m_notes.cend();
    if (place != m_notes.cend()) {
        const qsizetype index = place - m_notes.cbegin();
        // Set before the batch and dropped after it, so that it covers exactly its announcements.
        struct Announcing {
            std::optional<BoardSaveAnnounced> &slot;
            ~Announcing() { slot.reset(); }
        } announcing{m_boardSaveAnnounced};
        const AnnouncementBatch batch(*this);
        // The same board at the same place: every title stays, and so does the table of them, and
        // the daily notes read from the notes' names.
        const bool titlesCurrent = m_exactTitles.generation == m_notesGeneration;
        const qint64 previousGeneration = m_notesGeneration;
        bump(m_notesGeneration, Prop::notesGeneration);
        m_boardSaveAnnounced = BoardSaveAnnounced{id, m_notesGeneration};
        if (titlesCurrent)
            m_exactTitles.generation = m_notesGeneration;
        followJournal({}, nullptr, previousGeneration);
        ++m_noteSetEdits;
        logEditSinceSort({{{}, copy}});
        m_notes[index] = copy;
        announce(Prop::notes);
        m_notesByID[id] = std::move(copy);
        announce(Prop::notesByID);
        bump(m_notesRevision, Prop::notesRevision);
    } else if (m_notesByID.contains(id)) {
        // Changed where it stands, as the background save's note is, rather than the whole set
        // copied and derived again on the window's thread.
        adoptNotes({}, {std::move(copy)}, true, false);
    } else {
        reloadNotes();
        return;
    }
    scheduleDerivedRebuild();
    if (!hasUnsavedDraft(id))
        forgetKeptTyping(id);
}

// MARK: - Conflict copies

void VaultStore::bodyWentToConflictCopy(const QString &id, const QString &body)
{
    m_conflictCopiedBodies.insert(id, body);
    if (const auto draft = liveDrafts.constFind(id); draft != liveDrafts.constEnd() && draft->text() == body) {
        liveDrafts.erase(draft);
        forgetKeptTyping(id);
    }
}

bool VaultStore::isInConflictCopy(const QString &body, const QString &id) const
{
    const auto copied = m_conflictCopiedBodies.constFind(id);
    return copied != m_conflictCopiedBodies.constEnd() && *copied == body;
}

QString VaultStore::writeConflictCopy(const TovelNote &note)
{
    return writeConflictCopy(note.fileUrl, QStringLiteral("md"), note.fileContents().toUtf8());
}

QString VaultStore::writeCanvasConflictCopy(const TovelNote &note, const QByteArray &data)
{
    return writeConflictCopy(note.fileUrl, QStringLiteral("canvas"), data);
}

QString VaultStore::writeConflictCopy(const QString &fileUrl, const QString &extension, const QByteArray &data)
{
    const QString stem = nameOf(fileUrl) + QStringLiteral(" (conflict ")
        + m_services.clock->now().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")) + QLatin1Char(')');
    return writeUnderFreeName(QFileInfo(fileUrl).absolutePath(), stem, extension, data);
}

bool VaultStore::leadsOutOfVault(const QString &fileUrl) const
{
    return m_vault && !writesInsideVault(fileUrl);
}

bool VaultStore::keepInVaultInstead(const QString &fileUrl, const QString &extension, const QByteArray &data)
{
    // Another program may have swapped the file for a link, or it always was one; as when a file
    // changed behind the store's back, the text goes to a copy beside it (at the top of the vault
    // when its folder leads out too).
    const QFileInfo info(fileUrl);
    const QString place =
        writesInsideVault(info.absolutePath()) ? fileUrl : QDir(m_vault->rootUrl()).filePath(info.fileName());
    QString copy;
    try {
        copy = writeConflictCopy(place, extension, data);
    } catch (const TovelError &error) {
        setErrorMessage(failureMessage(fileUrl, error));
        return false;
    }
    // The listing takes the copy in once the caller has returned: this can run while a pane is
    // being torn down, when views still watching the store must not rebuild.
    QTimer::singleShot(0, this, [this] { reloadNotes(); });
    setErrorMessage(outsideLinkMessage(fileUrl, copy));
    return true;
}

QString VaultStore::writeUnderFreeName(const QString &folder, const QString &stem, const QString &extension,
                                       const QByteArray &data)
{
    const auto [path, created] = freeNamedCopy(folder, stem, extension, data);
    if (created)
        recordSelfWrite(path);
    return path;
}

std::pair<QString, bool> VaultStore::freeNamedCopy(const QString &folder, const QString &stem, const QString &extension,
                                                   const QByteArray &data)
{
    // Two copies within one second share a time stamp; a file already holding these very bytes
    // is this copy, any other file keeps its text and the next number is tried.
    for (int number = 1; number < 1000; ++number) {
        const QString path = folder + QLatin1Char('/') + stem
            + (number == 1 ? QString() : QLatin1Char(' ') + QString::number(number)) + QLatin1Char('.') + extension;
        if (FileAccess::createExclusively(path, data))
            return {path, true};
        try {
            if (FileAccess::readAll(path) == data)
                return {path, false};
        } catch (const FileError &) {
        }
    }
    throw FileError(QStringLiteral("Every name for the copy is taken."), folder + QLatin1Char('/') + stem);
}

void VaultStore::reportConflict(const QString &fileUrl, const QString &copyUrl, bool isBoard)
{
    const QChar quote = QLatin1Char('"');
    setErrorMessage(quote + nameOf(fileUrl) + quote
                    + (isBoard ? QStringLiteral(" changed on disk while you were arranging it - probably a sync service or "
                                                "another app. Your version was saved as ")
                               : QStringLiteral(" changed on disk while you were editing - probably a sync service or "
                                                "another app. Your version was saved as "))
                    + quote + nameOf(copyUrl) + quote
                    + (isBoard ? QStringLiteral(" so nothing is lost. Both canvases are in the sidebar.")
                               : QStringLiteral(" so nothing is lost. Both notes are in the sidebar.")));
}

// MARK: - Boards

bool VaultStore::saveCanvas(const CanvasDocument &document, const TovelNote &note)
{
    // Writes still queued in the background go first: this reads or writes the same files.
    finishBackgroundWrites();
    if (leadsOutOfVault(note.fileUrl)) {
        try {
            keepInVaultInstead(note.fileUrl, QStringLiteral("canvas"), document.serialised());
        } catch (const TovelError &error) {
            setErrorMessage(failureMessage(note.fileUrl, error));
        }
        return false;
    }
    return settleBoardWrite(note, writeBoardFile(document, note.fileUrl, note.id(), boardFileExpectation(note),
                                                 m_snapshots.get(), m_services.clock->now()));
}

VaultStore::BoardFileExpectation VaultStore::boardFileExpectation(const TovelNote &note) const
{
    BoardFileExpectation expected;
    if (const auto written = m_lastCanvasWrite.constFind(note.id()); written != m_lastCanvasWrite.constEnd())
        expected.lastWrite = *written;
    expected.loaded = note.loadedModificationDate;
    return expected;
}

VaultStore::BoardFileWrite VaultStore::writeBoardFile(const CanvasDocument &document, const QString &fileUrl,
                                                      const QString &id, const BoardFileExpectation &expected,
                                                      SnapshotStore *snapshots, const QDateTime &now)
{
    BoardFileWrite outcome;
    try {
        const QByteArray data = document.serialised();
        const FileCoordinator::WriteLock lock(fileUrl, writeLockWaitMs);

        // Key order and spacing on disk never cause a write: compare what the file would write.
        try {
            const QByteArray onDisk = FileAccess::readAll(fileUrl);
            if (onDisk == data || CanvasDocument(onDisk).serialised() == data)
                return outcome;
        } catch (const TovelError &) {
        }

        // Changed since the store's last write of it, or since it was read: another program's.
        const auto current = modificationDate(fileUrl);
        const bool ours = !current || (expected.lastWrite && !farApart(*current, *expected.lastWrite));
        if (!ours && expected.loaded && farApart(*current, *expected.loaded)) {
            const QString stem = nameOf(fileUrl) + QStringLiteral(" (conflict ")
                + now.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HHmmss")) + QLatin1Char(')');
            std::tie(outcome.copyUrl, outcome.copyCreated) =
                freeNamedCopy(QFileInfo(fileUrl).absolutePath(), stem, QStringLiteral("canvas"), data);
            outcome.kind = BoardFileWrite::Kind::conflict;
            return outcome;
        }

        if (const std::optional<QString> previous = currentText(fileUrl); snapshots && previous)
            snapshots->snapshot(id, *previous);
        const QString summary = document.summary();
        FileAccess::writeAtomically(fileUrl, data);
        // The window's title and status bar show the board's counts: they need not read it again.
        // Taken in at once, so that a window asking while this write settles finds them.
        CanvasSummaryCache::shared().remember(fileUrl, summary);
        outcome.kind = BoardFileWrite::Kind::written;
        outcome.modified = modificationDate(fileUrl);
        outcome.digest = CanvasDigest::make(data);
    } catch (const TovelError &error) {
        outcome = {};
        outcome.kind = BoardFileWrite::Kind::failed;
        outcome.message = error.message();
    }
    return outcome;
}

bool VaultStore::settleBoardWrite(const TovelNote &note, const BoardFileWrite &outcome)
{
    switch (outcome.kind) {
    case BoardFileWrite::Kind::unchanged:
        return false;
    case BoardFileWrite::Kind::failed:
        setErrorMessage(QStringLiteral("Couldn't save ") + nameOf(note.fileUrl) + QStringLiteral(": ") + outcome.message);
        return false;
    case BoardFileWrite::Kind::conflict:
        if (outcome.copyCreated)
            recordSelfWrite(outcome.copyUrl);
        reloadNotes();
        reportConflict(note.fileUrl, outcome.copyUrl, true);
        return false;
    case BoardFileWrite::Kind::written:
        break;
    }
    m_lastCanvasWrite.insert(note.id(), outcome.modified.value_or(m_services.clock->now()));
    emit changed(Prop::lastCanvasWrite);
    promoteTab(note.id());
    noteWasSaved(note, outcome.digest);
    return true;
}

std::optional<QString> VaultStore::boardSaveBeingAnnounced() const
{
    // An observer that changes the note set while it hears of the save makes it another change.
    if (m_boardSaveAnnounced && m_boardSaveAnnounced->generation == m_notesGeneration)
        return m_boardSaveAnnounced->id;
    return std::nullopt;
}

bool VaultStore::canvasIsOurOwnLastWrite(const TovelNote &note) const
{
    // An edit still on its way to the file is newer than whatever the file holds.
    if (boardWriteIsPending(note.id()))
        return true;
    const auto written = m_lastCanvasWrite.constFind(note.id());
    if (written == m_lastCanvasWrite.constEnd())
        return false;
    const auto current = modificationDate(note.fileUrl);
    return current && !farApart(*current, *written);
}

// MARK: - Live drafts

quint64 VaultStore::registerLiveDraft(const LiveDraft &draft, const QString &id, std::optional<DraftEdit> edit)
{
    const std::optional<TextEdit> following = edit && m_typingTrails.follows(id, edit->before, typedText(id))
        ? std::optional<TextEdit>(edit->edit)
        : std::nullopt;
    // Read once, for the comparisons below; not kept.
    const QString text = draft.text();
    // Typing past a link rewrite merged into it: the next rewrite starts from the new typing.
    if (const auto merged = m_draftLinkRewrites.constFind(id); merged != m_draftLinkRewrites.constEnd() && merged->rewritten != text)
        m_draftLinkRewrites.erase(merged);
    const auto stored = m_notesByID.constFind(id);
    if (stored != m_notesByID.constEnd() && stored->body == text) {
        // Text the store shows but whose write is still on its way, or did not reach the file,
        // stays kept outside the vault until it is on disk.
        if (!liveDrafts.remove(id))
            return 0;
        const quint64 stamp = ++m_lastDraftStamp;
        m_typingTrails.changed(id, stamp, &stored->body, following);
        if (!m_backgroundSaves.contains(stored->fileUrl) && !m_unwrittenTexts.contains(id))
            forgetKeptTyping(id);
        return stamp;
    }
    // The same text held again (a save tried again) is no change. An editor's reader always
    // reads its newest text, so an editor's registration always is one.
    const auto existing = liveDrafts.constFind(id);
    if (!draft.readsEditor() && existing != liveDrafts.constEnd() && existing->text() == text)
        return existing->stamp();
    LiveDraft registered = draft;
    registered.setStamp(++m_lastDraftStamp);
    const quint64 stamp = registered.stamp();
    liveDrafts.insert(id, std::move(registered));
    m_typingTrails.changed(id, stamp, nullptr, following);
    keepTyping(id);
    return stamp;
}

TypingTrails::Typed VaultStore::typedText(const QString &id) const
{
    const auto draft = liveDrafts.constFind(id);
    const auto stored = m_notesByID.constFind(id);
    return {draft == liveDrafts.constEnd() ? nullptr : &*draft, stored == m_notesByID.constEnd() ? nullptr : &stored->body};
}

TypingTrails::Since VaultStore::typingSince(const QString &id, quint64 serial)
{
    return m_typingTrails.since(id, serial, typedText(id));
}

std::optional<QString> VaultStore::liveDraft(const QString &id) const
{
    const auto draft = liveDrafts.constFind(id);
    return draft == liveDrafts.constEnd() ? std::nullopt : std::optional<QString>(draft->text());
}

void VaultStore::clearLiveDraft(const QString &id)
{
    liveDrafts.remove(id);
}

bool VaultStore::hasUnsavedDraft(const QString &id) const
{
    if (m_unwrittenTexts.contains(id))
        return true;
    const auto stored = m_notesByID.constFind(id);
    // Typing the store shows is not on disk until its background write is done.
    if (stored != m_notesByID.constEnd() && m_backgroundSaves.contains(stored->fileUrl))
        return true;
    const auto draft = liveDrafts.constFind(id);
    if (draft == liveDrafts.constEnd())
        return false;
    return stored == m_notesByID.constEnd() || stored->body != draft->text();
}
