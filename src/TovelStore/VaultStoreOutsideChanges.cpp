#include "TovelStore/VaultStore.h"

#include "TovelStore/OutsideChangeFacts.h"
#include "TovelStore/VaultWatcher.h"
#include "TovelCore/Support/Executor.h"
#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileIdentity.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/RenameDetection.h"

#include <QFileInfo>
#include <QPointer>

bool VaultStore::isNoteFileKind(const QString &path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == u"md" || extension == u"markdown" || extension == u"canvas"
        || DocumentFileKind::pathExtensions().contains(extension);
}

void VaultStore::reloadFromDisk(const QStringList &changedPaths)
{
    // Batches are decided one after the other, each on the note set its predecessor left.
    m_outsideBatches.append(changedPaths);
    startNextOutsideBatch(0);
}

void VaultStore::startNextOutsideBatch(int attempt)
{
    // While linking notes are rewritten in the background, their files change before the store
    // can know them as its own writes: the batches wait until the rewrite has landed.
    while (!m_outsideBatchInFlight && m_linkRewritesInFlight == 0 && !m_outsideBatches.isEmpty()) {
        const int tries = std::exchange(attempt, 0); // only the first batch is one read again
        const QStringList batch = m_outsideBatches.takeFirst();
        if (batch.contains(VaultWatcher::rescanMarker())) {
            fullReload();
            continue;
        }
        if (batch.isEmpty() || !m_vault)
            continue;
        // The disk is read off the main thread (links resolved, states, the changed notes read);
        // the batch is decided on the main thread from what was found, unless the note set moved
        // meanwhile: then what was found may be older than the store's own latest write, and
        // the batch is read again.
        m_outsideBatchInFlight = true;
        const std::shared_ptr<const Vault> vault = m_vault;
        const OutsideBatchBase base{vault.get(), m_vaultEpoch, m_notesGeneration, m_ownWritesRecorded};
        Executor *executor = m_services.executor;
        const auto keepAlive = m_services.owned;
        QPointer<VaultStore> self(this);
        executor->runInBackground([batch, vault, base, tries, executor, keepAlive, self] {
            auto facts = std::make_shared<const QList<OutsidePathFacts>>(OutsideChangeFacts::gather(batch, vault->rootUrl()));
            executor->runOnMain(self, [self, batch, vault, base, tries, facts = std::move(facts)] {
                self->finishOutsideBatch(batch, *facts, base, tries);
            });
        });
    }
}

void VaultStore::finishOutsideBatch(const QStringList &batch, const QList<OutsidePathFacts> &facts,
                                    const OutsideBatchBase &base, int attempt)
{
    m_outsideBatchInFlight = false;
    if (m_linkRewritesInFlight > 0 && base.epoch == m_vaultEpoch) {
        // Read while a rewrite was writing: decided once it has landed.
        m_outsideBatches.prepend(batch);
        return;
    }
    // Another vault: the batch was about files it no longer shows.
    if (base.epoch == m_vaultEpoch && base.vault == m_vault.get()) {
        if (base.generation == m_notesGeneration && base.ownWrites == m_ownWritesRecorded) {
            reconcileOutsideBatch(facts);
        } else if (attempt + 1 < outsideBatchAttempts) {
            m_outsideBatches.prepend(batch);
            startNextOutsideBatch(attempt + 1);
            return;
        } else {
            // The store keeps moving under the batch: decided here, on what the disk holds now.
            reconcileOutsideBatch(OutsideChangeFacts::gather(batch, m_vault->rootUrl()));
        }
    }
    startNextOutsideBatch(0);
}

void VaultStore::reconcileOutsideBatch(const QList<OutsidePathFacts> &facts)
{
    QList<const OutsidePathFacts *> paths;
    for (const OutsidePathFacts &path : facts) {
        if (!isSelfWrittenAsFound(path.path, path.exists, path.size, path.modified))
            paths.append(&path);
    }
    if (paths.isEmpty() || !m_vault)
        return;

    QStringList changed; // file URLs of known notes, as the store holds them
    QStringList vanished;
    QStringList appeared;
    // A folder event means a full reload; the notes of the batch are still paired first, so that
    // a note filed into a new folder (or a renamed folder) keeps its typing as a move does.
    bool foldersChanged = false;
    for (const OutsidePathFacts *path : std::as_const(paths)) {
        if (!path->inVault)
            continue;
        if (path->exists && path->isFolder) {
            foldersChanged = true;
            continue;
        }
        const QString &id = path->id;
        // A folder that is gone (moved or deleted) is reported by its own path only: its notes
        // vanished with it. Those with typing in them are paired (they may have moved with the
        // folder); the full reload takes care of the rest at once.
        if (!path->exists && !path->isNoteKind && isKnownFolder(id)) {
            foldersChanged = true;
            const QString below = id + QLatin1Char('/');
            for (auto draft = liveDrafts.cbegin(); draft != liveDrafts.cend(); ++draft) {
                if (draft.key().startsWith(below) && hasUnsavedDraft(draft.key()) && m_notesByID.contains(draft.key())
                    && !FileAccess::exists(m_notesByID.value(draft.key()).fileUrl))
                    vanished.append(draft.key());
            }
            continue;
        }
        if (!path->isNoteKind)
            continue;
        if (const auto known = m_notesByID.constFind(id); known != m_notesByID.constEnd()) {
            if (path->exists)
                changed.append(known->fileUrl);
            else
                vanished.append(id);
        } else if (path->exists) {
            appeared.append(id);
        }
    }
    vanished.removeDuplicates();
    if (!vanished.isEmpty() && !appeared.isEmpty())
        reconcileRenames(vanished, appeared, !changed.isEmpty(), foldersChanged, facts);
    else if (foldersChanged)
        fullReload();
    else if (!vanished.isEmpty() || !appeared.isEmpty())
        reconcileRenames(vanished, appeared, !changed.isEmpty(), false, facts);
    else
        reconcileContents(changed, facts);
}

bool VaultStore::isKnownFolder(const QString &folder) const
{
    if (m_vaultFolderPaths.contains(folder))
        return true;
    const QString prefix = folder + QLatin1Char('/');
    return std::any_of(m_notes.begin(), m_notes.end(), [&](const TovelNote &note) { return note.id().startsWith(prefix); });
}

void VaultStore::reconcileRenames(const QStringList &vanished, const QStringList &appeared, bool contentsChanged,
                                  bool foldersChanged, const QList<OutsidePathFacts> &facts)
{
    // Only the vanished notes are paired by what their files were.
    QHash<QString, FileIdentity> identities;
    for (const QString &id : vanished) {
        const auto note = m_notesByID.constFind(id);
        if (note != m_notesByID.constEnd() && note->fileIdentity)
            identities.insert(id, *note->fileIdentity);
    }
    const QString root = m_vault->rootUrl();
    const QList<RenameDetection::Rename> pairs = RenameDetection::pair(vanished, appeared, identities, [&](const QString &id) {
        if (const OutsidePathFacts *found = OutsideChangeFacts::noteFile(facts, id))
            return found->identity;
        return FileIdentity::of(root + QLatin1Char('/') + id);
    });
    QSet<QString> explained;
    for (const RenameDetection::Rename &rename : pairs) {
        explained.insert(rename.oldID);
        explained.insert(rename.newID);
    }
    const auto isExplained = [&](const QString &id) { return explained.contains(id); };
    const bool unexplained = !std::all_of(vanished.begin(), vanished.end(), isExplained)
        || !std::all_of(appeared.begin(), appeared.end(), isExplained);
    if (pairs.isEmpty()) {
        fullReload();
        return;
    }

    // What the user is typing over follows its note to the new name, so that reading the renamed
    // (or otherwise changed) files below doesn't quietly take the ground from under the typing.
    QList<TovelNote> typedOver = notesUnderTyping();
    for (TovelNote &note : typedOver) {
        for (const RenameDetection::Rename &rename : pairs) {
            if (note.relativePath == rename.oldID) {
                note.relativePath = rename.newID;
                note.fileUrl = root + QLatin1Char('/') + rename.newID;
            }
        }
    }
    for (const RenameDetection::Rename &rename : pairs) {
        const OutsidePathFacts *found = OutsideChangeFacts::noteFile(facts, rename.newID);
        adoptExternalRename(rename, found ? found->note : std::nullopt);
    }
    // Put back first: the reload that may follow keeps whatever is under the typing when it is
    // adopted.
    restoreNotesUnderTyping(typedOver);
    if (unexplained || foldersChanged)
        fullReload();
    else if (contentsChanged)
        reloadNotesInBackground(ReloadKind::keepTyping);
}

namespace {
// Up to this many notes changed together are changed in place one by one; more are sorted in as a
// new note set.
constexpr qsizetype inPlaceReconcileLimit = 16;
} // namespace

void VaultStore::reconcileContents(const QStringList &changedFiles, const QList<OutsidePathFacts> &facts)
{
    // Decided against the note set as it stands, by id; where a note stands in the list is looked
    // up only when more than one note changed, since one edited note (the common case) is changed
    // in place from the reading made here.
    struct Change {
        TovelNote fresh;
        bool dateOnly;
    };
    QList<Change> changes;
    QSet<QString> seen;
    int replaced = 0;
    int touched = 0;
    // What the batch read of the file, unless it was read under another name.
    const auto read = [&](const QString &url) -> std::optional<TovelNote> {
        for (const OutsidePathFacts &path : facts) {
            if (path.note && path.note->fileUrl == url)
                return path.note;
        }
        return m_vault->loadNote(url);
    };
    for (const QString &url : changedFiles) {
        std::optional<TovelNote> fresh = read(url);
        if (!fresh)
            continue;
        const auto entry = m_notesByID.constFind(fresh->id());
        if (entry == m_notesByID.constEnd())
            continue;
        if (seen.contains(entry->id()))
            continue; // the same file twice: its first reading stands
        seen.insert(entry->id());
        if (entry->body == fresh->body && entry->frontmatter == fresh->frontmatter && entry->canvasDigest == fresh->canvasDigest) {
            changes.append({std::move(*fresh), true});
            ++touched;
            continue;
        }
        const bool onScreen = entry->id() == m_selectedNoteID || entry->id() == m_splitNoteID;
        if (onScreen && hasUnsavedDraft(entry->id()))
            continue; // the next save finds the file changed and keeps both texts
        changes.append({std::move(*fresh), false});
        ++replaced;
    }
    if (replaced == 1 && touched == 0) {
        bump(m_externalReloadCount, Prop::externalReloadCount);
        adoptNotes({}, {changes.first().fresh}, true, false);
        return;
    }
    if (changes.isEmpty())
        return;
    // Ordered by date, a new date moves its note in the list and the tree: the list must stay in
    // its order, since every later change searches it for its places.
    const bool byName = m_listOrder == NoteSortOrder::nameAscending || m_listOrder == NoteSortOrder::nameDescending;
    if (replaced == 0 && byName) {
        // Only dates moved (our own rewrites seen again): each note takes the date where it
        // stands, found in one walk of the list. A copy of the list edited and assigned whole
        // would copy every note of the vault on the window's thread.
        const AnnouncementBatch batch(*this);
        QHash<QString, const Change *> byId;
        byId.reserve(changes.size());
        for (const Change &change : std::as_const(changes))
            byId.insert(change.fresh.id(), &change);
        ++m_noteSetEdits;
        withdrawOfferedReadBases(); // the list is edited in place below
        bool listChanged = false;
        bool lookupChanged = false;
        for (qsizetype i = 0; i < m_notes.size() && !byId.isEmpty(); ++i) {
            const auto found = byId.constFind(std::as_const(m_notes)[i].id());
            if (found == byId.constEnd())
                continue;
            const TovelNote &fresh = (*found)->fresh;
            byId.erase(found); // the first of an id takes it, as a search would find
            const TovelNote &listed = std::as_const(m_notes)[i];
            // Keep everything else (encoding, raw frontmatter, identity) as loaded, but take what
            // the file holds now as the ground of the next save's test.
            if (listed.loadedModificationDate != fresh.loadedModificationDate || listed.loadedContentHash != fresh.loadedContentHash) {
                TovelNote &entry = m_notes[i];
                entry.loadedModificationDate = fresh.loadedModificationDate;
                entry.loadedContentHash = fresh.loadedContentHash;
                listChanged = true;
            }
            const TovelNote &note = std::as_const(m_notes)[i];
            const auto stored = m_notesByID.find(note.id());
            if (stored != m_notesByID.end()
                && (stored->loadedModificationDate != note.loadedModificationDate || stored->loadedContentHash != note.loadedContentHash)) {
                *stored = note;
                lookupChanged = true;
            }
        }
        if (listChanged)
            announce(Prop::notes);
        if (lookupChanged)
            announce(Prop::notesByID);
        return;
    }
    // A few notes with new text (a rename undone rewrites the note and the notes linking to it):
    // each is changed where it stands, as one edited note is, rather than sorting and indexing
    // the whole vault again on the window's thread.
    if (changes.size() <= inPlaceReconcileLimit) {
        const AnnouncementBatch batch(*this);
        if (replaced > 0)
            bump(m_externalReloadCount, Prop::externalReloadCount);
        for (Change &change : changes) {
            if (!change.dateOnly) {
                adoptNotes({}, {std::move(change.fresh)}, true, false);
                continue;
            }
            // Only the date moved: everything else stays as loaded (see below).
            const auto entry = m_notesByID.constFind(change.fresh.id());
            if (entry == m_notesByID.constEnd())
                continue;
            TovelNote kept = *entry;
            kept.loadedModificationDate = change.fresh.loadedModificationDate;
            kept.loadedContentHash = change.fresh.loadedContentHash;
            adoptNotes({}, {std::move(kept)}, true, false);
        }
        return;
    }
    QHash<QString, qsizetype> positions;
    positions.reserve(m_notes.size());
    for (qsizetype i = m_notes.size() - 1; i >= 0; --i)
        positions.insert(std::as_const(m_notes)[i].id(), i); // the first of an id wins, as a search would find
    changes.removeIf([&](const Change &change) { return !positions.contains(change.fresh.id()); });
    QList<TovelNote> copy = m_notes;
    for (Change &change : changes) {
        TovelNote &entry = copy[positions.value(change.fresh.id())];
        if (change.dateOnly) {
            // Only the date moved: keep everything else (encoding, raw frontmatter, identity) as
            // loaded, but take what the file holds now as the ground of the next save's test.
            entry.loadedModificationDate = change.fresh.loadedModificationDate;
            entry.loadedContentHash = change.fresh.loadedContentHash;
        } else {
            entry = std::move(change.fresh);
        }
    }
    if (replaced > 0 && !(replaced == 1 && touched == 0))
        bump(m_externalReloadCount, Prop::externalReloadCount);
    setNotes(sorted(copy), true);
    scheduleDerivedRebuild();
}

void VaultStore::fullReload()
{
    bump(m_fullReloadCount, Prop::fullReloadCount);
    bump(m_externalReloadCount, Prop::externalReloadCount);
    // The vault is read off the main thread; what the user typing keeps and what is dropped is
    // decided when the read is adopted.
    reloadNotesInBackground(ReloadKind::full);
}

void VaultStore::finishFullReload(const QList<TovelNote> &typed)
{
    recoverTypingOfVanishedNotes(typed);

    if (m_selectedNoteID)
        setSelectedNoteID(m_notesByID.contains(*m_selectedNoteID) ? m_selectedNoteID : std::nullopt);
    QStringList tabs = m_openTabs;
    tabs.removeIf([&](const QString &id) { return !m_notesByID.contains(id); });
    setOpenTabs(tabs);
    if (m_previewTabID && !m_notesByID.contains(*m_previewTabID))
        setPreviewTabID(std::nullopt);
    if (m_splitNoteID && !m_notesByID.contains(*m_splitNoteID)) {
        setSplitNoteID(std::nullopt);
        setIsSplit(false);
    }
    QStringList recents = m_recentNoteIDs;
    recents.removeIf([&](const QString &id) { return !m_notesByID.contains(id); });
    setRecentNoteIDs(recents);
}

QList<TovelNote> VaultStore::notesUnderTyping() const
{
    QList<TovelNote> typedOver;
    for (const std::optional<QString> &id : {m_selectedNoteID, m_splitNoteID}) {
        if (!id || !hasUnsavedDraft(*id))
            continue;
        if (const auto stored = m_notesByID.constFind(*id); stored != m_notesByID.constEnd())
            typedOver.append(*stored);
    }
    return typedOver;
}

void VaultStore::restoreNotesUnderTyping(const QList<TovelNote> &typedOver)
{
    for (const TovelNote &kept : typedOver) {
        const auto stored = m_notesByID.constFind(kept.id());
        if (stored == m_notesByID.constEnd() || (stored->body == kept.body && stored->frontmatter == kept.frontmatter))
            continue;
        // Put back where it stands, as a save is: copying and deriving a vault's worth of notes
        // again for the one note under the cursor would hold the window after every whole read.
        // A tree filtered by a tag is left as it is.
        adoptNotes({}, {kept}, !m_sidebarTagFilter, false);
    }
}

QList<TovelNote> VaultStore::notesWithUnsavedTyping() const
{
    QList<TovelNote> typed;
    const auto take = [&](const QString &id) {
        const auto stored = m_notesByID.constFind(id);
        if (stored == m_notesByID.constEnd() || !hasUnsavedDraft(id))
            return;
        if (std::any_of(typed.cbegin(), typed.cend(), [&](const TovelNote &note) { return note.id() == id; }))
            return;
        typed.append(*stored);
    };
    for (auto draft = liveDrafts.cbegin(); draft != liveDrafts.cend(); ++draft)
        take(draft.key());
    // The text the store shows is the typing where its write did not reach the file, or is still
    // on its way there: a file that went meanwhile takes that typing with it otherwise.
    for (const QString &id : m_unwrittenTexts)
        take(id);
    if (m_vault) {
        const QString prefix = m_vault->rootUrl() + QLatin1Char('/');
        for (const QString &url : m_backgroundSaves) {
            if (url.startsWith(prefix))
                take(url.mid(prefix.size()));
        }
    }
    return typed;
}

void VaultStore::recoverTypingOfVanishedNotes(const QList<TovelNote> &typed)
{
    if (!m_vault)
        return;
    const QChar quote = QLatin1Char('"');
    QStringList written;
    QString message;
    for (const TovelNote &note : typed) {
        if (m_notesByID.contains(note.id()))
            continue;
        // A live draft, or else the text the store showed, whose write did not reach the file.
        const auto draft = liveDrafts.constFind(note.id());
        const bool drafted = draft != liveDrafts.constEnd();
        const QString typing = drafted ? draft->text() : note.body;
        // Moved, not gone: another program renamed the note or moved its folder and the reload
        // came before the watcher's report of it (a save that found the file gone looks at the
        // vault itself after a while). The typing follows the file.
        if (const std::optional<QString> movedTo = sameFileElsewhere(note, typed)) {
            // An editor's draft goes on reading the editor; the text the store showed becomes one.
            if (!drafted)
                liveDrafts.insert(note.id(), typing);
            followNoteToItsFile(note.id(), *movedTo);
            // The store showed the typing as the note's text: it goes on showing it under the new
            // name, unwritten until a save puts it in the file, so that a pane taking the note from
            // the store keeps the typing instead of the file's older text.
            if (const auto moved = m_notesByID.constFind(*movedTo); typing == note.body && moved != m_notesByID.constEnd()) {
                TovelNote shown = *moved;
                shown.body = typing;
                m_unwrittenTexts.insert(*movedTo);
                adoptNotes({}, {shown}, !m_sidebarTagFilter, false);
                retryLater(*movedTo);
            }
            continue;
        }
        TovelNote recovered = note;
        recovered.body = typing;
        const QString title = FileName::baseName(note.fileUrl);
        const QString beside = QFileInfo(note.fileUrl).absolutePath();
        const QString folder = QFileInfo(beside).isDir() ? beside : m_vault->rootUrl();
        try {
            const QString url = writeUnderFreeName(folder, title + QStringLiteral(" (recovered)"), QStringLiteral("md"),
                                                   recovered.fileContents().toUtf8());
            written.append(url);
            liveDrafts.remove(note.id());
            m_unwrittenTexts.remove(note.id());
            forgetKeptTyping(note.id());
            message = quote + title + quote
                + QStringLiteral(" was deleted or moved by another app while you were typing in it. Your typing was "
                                 "saved as ")
                + quote + FileName::baseName(url) + quote + QStringLiteral(" so nothing is lost.");
        } catch (const TovelError &error) {
            // The typing stays in memory under its old id; say why it could not be kept on disk.
            message = QStringLiteral("Couldn't save ") + title + QStringLiteral(": ") + error.message();
        }
    }
    if (!written.isEmpty() && !adoptChangedFiles({}, written, true, false))
        reloadNotes();
    if (!message.isEmpty())
        setErrorMessage(message);
}

std::optional<QString> VaultStore::sameFileElsewhere(const TovelNote &typed, const QList<TovelNote> &allTyped) const
{
    if (!typed.fileIdentity)
        return std::nullopt;
    std::optional<QString> found;
    for (const TovelNote &note : m_notes) {
        if (note.fileIdentity != typed.fileIdentity)
            continue;
        // A note with typing of its own, or a second file of that identity (hard links): no move.
        if (found || liveDrafts.contains(note.id())
            || std::any_of(allTyped.cbegin(), allTyped.cend(), [&](const TovelNote &t) { return t.id() == note.id(); }))
            return std::nullopt;
        found = note.id();
    }
    // The file must still be the one found: the reload read it a moment ago.
    if (found && FileIdentity::of(m_notesByID.value(*found).fileUrl) != typed.fileIdentity)
        return std::nullopt;
    return found;
}

void VaultStore::followNoteToItsFile(const QString &oldId, const QString &newId)
{
    carryNoteToNewId(oldId, newId, true);
    // Observers see the note, its selection and its tabs move together, as after a rename the
    // watcher reported.
    const AnnouncementBatch batch(*this);
    const NoteShownAt shown = whereShown(oldId);
    releaseNoteId(oldId);
    showAgainAt(shown, newId);
    rekeyRecentNote(oldId, newId);
}
