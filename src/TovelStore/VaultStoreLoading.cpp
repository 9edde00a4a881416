#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundRelease.h"

#include "TovelCore/Support/ParallelFor.h"
#include "TovelCore/Vault/FileAccess.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int maximumStubDateWorkers = 8;

QSet<QString> noteIds(const QList<TovelNote> &notes)
{
    QSet<QString> ids;
    ids.reserve(notes.size());
    for (const TovelNote &note : notes)
        ids.insert(note.id());
    return ids;
}
// How many notes, or lookup table entries, a read copies from the store's offered view under one
// hold of its lock: an edit on the main thread waits for one such slice at most.
constexpr qsizetype readBaseCopySlice = 256;

double elapsedMs(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

std::shared_ptr<SearchIndex> VaultStore::openedSearchIndex(const QString &vaultRoot)
{
    auto index = std::make_shared<SearchIndex>(SearchIndex::key(vaultRoot));
    try {
        index->open();
    } catch (const TovelError &error) {
        // Kept all the same: search then finds nothing rather than failing.
        qWarning("Couldn't open the search index: %s", error.what());
    }
    return index;
}

void VaultStore::openSearchIndexIfNeeded(std::shared_ptr<SearchIndex> opened)
{
    if (m_searchIndex || !m_vault)
        return;
    setSearchIndex(opened ? std::move(opened) : openedSearchIndex(m_vault->rootUrl()));
}

void VaultStore::reloadNotes(std::optional<Vault::Listing> listed)
{
    bump(m_reloadNotesCount, Prop::reloadNotesCount);
    setStubNoteIDs({});
    if (!m_vault) {
        setNotes({}, true);
        setIndex(std::make_shared<NoteIndex>());
        return;
    }
    const std::shared_ptr<const Vault> vault = m_vault;
    ReloadTimings timings;
    QElapsedTimer timer;
    timer.start();
    Vault::Listing listing = listed && listed->root == vault->walkedRoot() ? std::move(*listed) : vault->listNotesAndFolders();
    timings.listFoldersMS = elapsedMs(timer);

    timer.restart();
    QList<TovelNote> notes = vault->loadNotes(listing.noteURLs);
    notes.append(loadLinkedFolders(*vault));
    if (listing.pastEntryLimit)
        keepListedPastEntryLimit(notes, listing.folderPaths);
    setVaultFolderPaths(visibleFolderPaths(listing.folderPaths));
    notes = sorted(std::move(notes));
    timings.loadAllNotesMS = elapsedMs(timer);

    timer.restart();
    setNotes(notes, true);
    timings.setNotesMS = elapsedMs(timer);

    loadFolderAppearance();
    loadSidebarWidth();
    openSearchIndexIfNeeded();

    timer.restart();
    rebuildDerivedIndexes();
    timings.derivedIndexesMS = elapsedMs(timer);
    setLastReloadTimings(timings);
    if (listing.pastEntryLimit)
        tellPastEntryLimitOnce();
}

void VaultStore::keepListedPastEntryLimit(QList<TovelNote> &read, QStringList &folders) const
{
    QSet<QString> readIds;
    readIds.reserve(read.size());
    for (const TovelNote &note : std::as_const(read))
        readIds.insert(note.id());
    for (const TovelNote &note : m_notes) {
        if (!readIds.contains(note.id()) && !m_stubNoteIDs.contains(note.id()) && FileAccess::exists(note.fileUrl))
            read.append(note);
    }
    keepListedFolders(folders, m_vaultFolderPaths, m_vault->walkedRoot());
}

void VaultStore::keepListedFolders(QStringList &folders, const QStringList &listed, const QString &root)
{
    const QSet<QString> read(folders.cbegin(), folders.cend());
    for (const QString &folder : listed) {
        if (!read.contains(folder) && QFileInfo(root + QLatin1Char('/') + folder).isDir())
            folders.append(folder);
    }
}

void VaultStore::tellPastEntryLimitOnce()
{
    if (std::exchange(m_toldPastEntryLimit, true) || !m_vault)
        return;
    setErrorMessage(QLatin1Char('"') + QFileInfo(m_vault->walkedRoot()).fileName() + QStringLiteral("\" now holds more than ")
                    + QLocale().toString(qlonglong(Vault::entryLimit))
                    + QStringLiteral(" files and folders, more than Tovel reads as one vault. The notes listed so far stay; "
                                     "newer files and folders are not shown. Move the files that aren't notes out of this folder."));
}

VaultStore::PreparedStubs VaultStore::prepareStubs(const Vault &vault, const Vault::Listing &listing, NoteSortOrder order,
                                                   const QString &hiddenFolder, const QList<TovelNote> &linkedNotes,
                                                   bool buildsTree,
                                                   const std::optional<std::pair<QString, QString>> &dailyFolderAndFormat)
{
    PreparedStubs prepared;
    prepared.order = order;
    prepared.hiddenFolder = hiddenFolder;
    const QStringList &files = listing.noteURLs;
    const QStringList ids = vault.noteIds(files);
    QList<TovelNote> stubs;
    stubs.reserve(files.size() + linkedNotes.size());
    prepared.ids.reserve(files.size());
    // One file-system call per file: spread over threads.
    std::vector<std::optional<QDateTime>> dates(size_t(files.size()));
    parallelFor(files.size(), maximumStubDateWorkers,
                [&](qsizetype i) { dates[size_t(i)] = FileAccess::modificationDate(files[i]); });
    for (qsizetype i = 0; i < files.size(); ++i) {
        stubs.append(TovelNote(ids[i], files[i], {}, QString(), std::move(dates[size_t(i)])));
        prepared.ids.insert(ids[i]);
    }
    stubs.append(linkedNotes);
    prepared.visibleFolders = visibleFolderPaths(listing.folderPaths, hiddenFolder);
    prepared.notes = sortedBy(std::move(stubs), order);
    // The lookup table and the tree depend only on the sorted stubs: built side by side.
    std::thread table([&prepared, &dailyFolderAndFormat] {
        prepared.derived = deriveNoteSet(prepared.notes);
        if (dailyFolderAndFormat)
            prepared.derived.journal = scanJournal(prepared.notes, dailyFolderAndFormat->first, dailyFolderAndFormat->second);
    });
    std::optional<QList<TovelTreeNode>> tree;
    {
        const auto join = qScopeGuard([&table] { table.join(); });
        if (buildsTree)
            tree = TovelTreeBuilder::build(prepared.notes, prepared.visibleFolders, order);
    }
    prepared.derived.tree = std::move(tree);
    return prepared;
}

void VaultStore::beginInitialLoad(std::function<void()> completion, std::optional<Vault::Listing> listed,
                                  std::optional<PreparedStubs> prepared)
{
    if (!m_vault) {
        if (completion)
            completion();
        return;
    }
    const std::shared_ptr<const Vault> vault = m_vault;
    const bool walkedHere = listed && listed->root == vault->walkedRoot();
    Vault::Listing listing = walkedHere ? std::move(*listed) : vault->listNotesAndFolders();
    const QStringList &files = listing.noteURLs;
    if (files.size() <= stagedLoadThreshold) {
        reloadNotes(std::move(listing));
        if (completion)
            completion();
        return;
    }

    // Local folders have no cloud placeholders, so there is never anything to download first.
    setVaultOpeningStatus(QStringLiteral("Opening ") + QLocale().toString(qlonglong(files.size())) +
                          QStringLiteral(" notes..."));

    // Grants are this thread's; reading the linked folders' notes and sorting them in among the
    // placeholders is not, and takes as long as the vault is large: done on a worker.
    const QList<LinkedFolder> granted = grantLinkedFolders(*vault);
    if (!granted.isEmpty()) {
        // Meanwhile the vault shows no notes rather than the ones of the vault it replaces.
        setStubNoteIDs({});
        setVaultFolderPaths({});
        RetiredNoteSet retired = retireNoteSet();
        setNotes({}, true);
        freeInBackground(std::move(retired));
        Executor *executor = m_services.executor;
        const auto keepAlive = m_services.owned;
        const NoteSortOrder order = m_sortOrder;
        const QString hiddenFolder = hiddenFolderPath();
        const bool buildsTree = !m_sidebarTagFilter;
        const std::pair<QString, QString> daily{dailyNoteFolder(), dailyNoteFormat()};
        QPointer<VaultStore> self(this);
        executor->runInBackground([=, listing = std::move(listing), completion = std::move(completion)] {
            const QList<TovelNote> linkedNotes = readLinkedFolders(granted);
            PreparedStubs stubs = prepareStubs(*vault, listing, order, hiddenFolder, linkedNotes, buildsTree, daily);
            executor->runOnMain(self, [=, stubs = std::move(stubs), keepAlive = keepAlive]() mutable {
                if (!self || self->m_vault != vault) {
                    // Another vault was opened meanwhile: its load has taken over.
                    releaseInBackground(executor, std::move(stubs));
                    return;
                }
                // What the user changed meanwhile wins: built again here in that rare case. Notes
                // made meanwhile (the set was empty) are kept, sorted in as the linked ones are.
                const QList<TovelNote> madeMeanwhile = self->m_notes;
                const bool fits = madeMeanwhile.isEmpty() && stubs.order == self->m_sortOrder
                    && stubs.hiddenFolder == self->hiddenFolderPath() && stubs.derived.tree.has_value() == !self->m_sidebarTagFilter;
                if (!fits)
                    stubs = prepareStubs(*vault, listing, self->m_sortOrder, self->hiddenFolderPath(), linkedNotes + madeMeanwhile,
                                         !self->m_sidebarTagFilter);
                self->installStubsAndRead(vault, std::move(stubs), linkedNotes, completion);
            });
        });
        return;
    }
    // The walk's worker built the stubs for the store as it was when the walk began: installed as
    // they are while that still holds, built here otherwise.
    const bool preparedFits = walkedHere && prepared && !m_sidebarTagFilter && prepared->order == m_sortOrder
        && prepared->hiddenFolder == hiddenFolderPath();
    PreparedStubs stubs = preparedFits ? std::move(*prepared)
                                       : prepareStubs(*vault, listing, m_sortOrder, hiddenFolderPath(), {}, !m_sidebarTagFilter);
    installStubsAndRead(vault, std::move(stubs), {}, std::move(completion));
}

void VaultStore::installStubsAndRead(const std::shared_ptr<const Vault> &vault, PreparedStubs stubs,
                                     const QList<TovelNote> &linkedNotes, std::function<void()> completion)
{
    setStubNoteIDs(std::move(stubs.ids));
    setVaultFolderPaths(std::move(stubs.visibleFolders));
    // The set being replaced (a vault left) is freed off this thread.
    RetiredNoteSet retired = retireNoteSet();
    setNotes(stubs.notes, std::move(stubs.derived), true);
    freeInBackground(std::move(retired));
    loadFolderAppearance();
    loadSidebarWidth();

    // The background holds the vault and builds new values only; the store is touched again on
    // the main thread, and only while the same vault is still open.
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    const NoteSortOrder order = m_sortOrder;
    const QString hiddenFolder = hiddenFolderPath();
    const bool buildsTree = !m_sidebarTagFilter && linkedNotes.isEmpty();
    const bool opensSearch = !m_searchIndex;
    const QString dailyFolder = dailyNoteFolder();
    const QString dailyFormat = dailyNoteFormat();
    // The read is brought up to this note set in the background; adoption redoes that only if
    // the set moved since (a stub was opened, a note saved or created meanwhile).
    const NoteSetAtRead base = noteSetNow();
    const QSet<QString> linkedIds = noteIds(linkedNotes);
    QPointer<VaultStore> self(this);
    executor->runInBackground([=, completion = std::move(completion)] {
        VaultRead read;
        read.order = order;
        read.hiddenFolder = hiddenFolder;
        // Opening (or first creating) the full-text database mostly waits on the disk: done beside
        // the read rather than on the main thread at adoption.
        std::thread opening;
        if (opensSearch)
            opening = std::thread([&read, root = vault->rootUrl()] { read.searchIndex = openedSearchIndex(root); });
        const auto joinOpening = qScopeGuard([&opening] {
            if (opening.joinable())
                opening.join();
        });
        QElapsedTimer timer;
        timer.start();
        // Filtering the folders reads the preferences, which are the main thread's: the filter
        // was read before, and adoption checks it still holds.
        read.folders = vault->listFolderPaths();
        read.visibleFolders = visibleFolderPaths(read.folders, hiddenFolder);
        read.timings.listFoldersMS = elapsedMs(timer);
        timer.restart();
        QList<TovelNote> notes = vault->loadAllNotes();
        keepConcurrentChanges(notes, linkedIds, base);
        read.base = base;
        read.notes = sortedBy(std::move(notes), order);
        read.timings.loadAllNotesMS = elapsedMs(timer);
        timer.restart();
        // The sidebar's lookup table and tree and the note index depend only on the sorted
        // notes: built side by side.
        std::thread sidebar([&read, buildsTree, order, dailyFolder, dailyFormat] {
            read.derived = deriveNoteSet(read.notes);
            read.derived.journal = scanJournal(read.notes, dailyFolder, dailyFormat);
            if (buildsTree)
                read.derived.tree = TovelTreeBuilder::build(read.notes, read.visibleFolders, order);
        });
        {
            // Joined however the index build ends: the thread works on `read`.
            const auto join = qScopeGuard([&sidebar] { sidebar.join(); });
            read.index = std::make_shared<const NoteIndex>(read.notes);
        }
        read.timings.derivedIndexesMS = elapsedMs(timer);
        if (opening.joinable())
            opening.join();
        executor->runOnMain(self, [=, read = std::move(read), keepAlive = keepAlive]() mutable {
            if (!self || self->m_vault != vault) {
                // Another vault was opened meanwhile: its load has taken over.
                releaseInBackground(executor, std::move(read));
                return;
            }
            self->adoptInitialLoad(std::move(read), linkedNotes, std::move(completion));
        });
    });
}

void VaultStore::adoptInitialLoad(VaultRead read, const QList<TovelNote> &linkedNotes, std::function<void()> completion)
{
    // A note opened, saved or created while the vault was read moved the note set: the read is
    // brought up to it in the background, as often as it keeps moving, rather than merged and
    // sorted here while the window waits.
    if (!readStillFits(read)) {
        const std::shared_ptr<const Vault> vault = m_vault;
        rebaseReadInBackground(
            std::move(read), noteIds(linkedNotes), [vault](const VaultStore &store) { return store.m_vault == vault; },
            [linkedNotes, completion = std::move(completion)](VaultStore &store, VaultRead rebased) mutable {
                store.adoptInitialLoad(std::move(rebased), linkedNotes, std::move(completion));
            });
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const bool sameFolders = read.hiddenFolder == hiddenFolderPath();
    setVaultFolderPaths(sameFolders ? read.visibleFolders : visibleFolderPaths(read.folders));

    read.base = {};
    setStubNoteIDs({});
    read.notes.append(linkedNotes);
    const bool resorted = !linkedNotes.isEmpty();
    if (resorted) {
        read.notes = sorted(std::move(read.notes));
        read.derived = deriveNoteSet(read.notes);
    }
    if (resorted || !sameFolders || m_sidebarTagFilter)
        read.derived.tree.reset();
    RetiredNoteSet retired = retireNoteSet();
    setNotes(read.notes, std::move(read.derived), true);
    freeInBackground(std::move(retired));
    read.timings.setNotesMS = elapsedMs(timer);

    loadFolderAppearance();
    loadSidebarWidth();
    setIndex(std::move(read.index));
    openSearchIndexIfNeeded(std::move(read.searchIndex));
    setLastReloadTimings(read.timings);
    setVaultOpeningStatus(std::nullopt);
    // Notes put in since the read's index was built (linked folders' ones, what the read was
    // brought up to) are indexed off the main thread; the read's index stands in until then.
    if (read.indexFollows || resorted) {
        rebuildDerivedIndexesInBackground();
    } else {
        // The read's index covers every note as the store now holds it, a note read at once
        // because it was opened meanwhile included: the rebuild that opening scheduled would
        // only build the same index again.
        supersedeDerivedRebuilds();
        refreshSearchForCurrentNotes();
    }
    if (completion)
        completion();
}

bool VaultStore::keepConcurrentChanges(QList<TovelNote> &read, const QSet<QString> &linkedIds) const
{
    return keepConcurrentChanges(read, linkedIds, noteSetNow());
}

// A file's time moves in ticks of a few milliseconds, so two saves in a row can leave it the same:
// a read brought up to the first save would then undo the second. The store's note only ever moves
// forward, so it wins a tie wherever its text differs from what was read.
static bool storeNoteIsNewer(const TovelNote &store, const TovelNote &read)
{
    if (*store.loadedModificationDate != *read.loadedModificationDate)
        return *store.loadedModificationDate > *read.loadedModificationDate;
    return store.body != read.body || store.frontmatterRaw != read.frontmatterRaw;
}

bool VaultStore::keepConcurrentChanges(QList<TovelNote> &read, const QSet<QString> &linkedIds, const NoteSetAtRead &store)
{
    bool changed = false;
    QSet<QString> readIds;
    readIds.reserve(read.size());
    // One lookup per read note decides both cases.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < read.size(); ++i) {
        TovelNote &note = read[i];
        const auto current = store.byId.constFind(note.id());
        if (current == store.byId.constEnd()) {
            // Deleted (or renamed) during the read, which saw it before it went: don't bring it back.
            if (!FileAccess::exists(note.fileUrl)) {
                changed = true;
                continue;
            }
        } else if (!store.stubs.contains(note.id()) && current->loadedModificationDate && note.loadedModificationDate
                   && storeNoteIsNewer(*current, note)) {
            // Opened (or saved) during the read: newer than what the background read, so kept.
            note = *current;
            changed = true;
        }
        readIds.insert(note.id());
        if (kept != i)
            read[kept] = std::move(note);
        ++kept;
    }
    read.resize(kept);
    // A note created during the read may have come after the background listing: keep it too
    // rather than let it vanish from the sidebar while its file is there.
    for (const TovelNote &note : store.notes) {
        if (!readIds.contains(note.id()) && !linkedIds.contains(note.id()) && !store.stubs.contains(note.id()) &&
            FileAccess::exists(note.fileUrl)) {
            read.append(note);
            changed = true;
        }
    }
    return changed;
}

bool VaultStore::noteSetUnchangedSince(const NoteSetAtRead &atRead) const
{
    return m_noteSetEdits == atRead.edits && m_stubNoteIDs == atRead.stubs;
}

VaultStore::NoteSetAtRead VaultStore::noteSetNow() const
{
    return NoteSetAtRead{m_notes, m_notesByID, m_stubNoteIDs, m_noteSetEdits, m_treeNodes};
}

std::shared_ptr<VaultStore::OfferedReadBase> VaultStore::offerReadBase()
{
    auto offered = std::make_shared<OfferedReadBase>();
    offered->base = noteSetNow();
    m_offeredReadBases.removeIf([](const std::weak_ptr<OfferedReadBase> &held) { return held.expired(); });
    m_offeredReadBases.append(offered);
    return offered;
}

VaultStore::NoteSetAtRead VaultStore::takeReadBase(OfferedReadBase &offered, quint64 editsAtOffer, bool &withdrawn)
{
    // Copied a slice at a time, each under the offer's lock, and never held outside it: an edit on
    // the main thread withdraws the offer between two slices and then changes a list and table
    // nobody else holds. A worker sharing them for the whole copy would make that edit copy them
    // as well, on the window's thread.
    const auto withdrawnNow = [&] {
        withdrawn = true;
        return NoteSetAtRead{{}, {}, {}, editsAtOffer, {}};
    };
    NoteSetAtRead own;
    QHash<QString, TovelNote>::const_iterator entry;
    {
        QMutexLocker lock(&offered.mutex);
        if (!offered.base)
            return withdrawnNow();
        own.stubs = offered.base->stubs;
        own.edits = offered.base->edits;
        own.tree = offered.base->tree;
        own.notes.reserve(offered.base->notes.size());
        own.byId.reserve(offered.base->byId.size());
        entry = offered.base->byId.constBegin();
    }
    for (qsizetype copied = 0;;) {
        if (offered.withdrawing.load(std::memory_order_relaxed))
            return withdrawnNow();
        QMutexLocker lock(&offered.mutex);
        if (!offered.base)
            return withdrawnNow(); // what was copied so far is freed here, on the worker
        const QList<TovelNote> &notes = offered.base->notes;
        for (const qsizetype end = std::min(copied + readBaseCopySlice, notes.size()); copied < end; ++copied)
            own.notes.append(notes.at(copied));
        if (copied == notes.size())
            break;
    }
    // The offered table is not changed while the offer holds it (the store's edits detach from
    // it), so the position stays good between slices.
    for (;;) {
        if (offered.withdrawing.load(std::memory_order_relaxed))
            return withdrawnNow();
        QMutexLocker lock(&offered.mutex);
        if (!offered.base)
            return withdrawnNow();
        const QHash<QString, TovelNote> &byId = offered.base->byId;
        for (qsizetype count = 0; count < readBaseCopySlice && entry != byId.constEnd(); ++count, ++entry)
            own.byId.insert(entry.key(), entry.value());
        if (entry == byId.constEnd()) {
            offered.base.reset(); // the store still holds the set: only counts drop
            break;
        }
    }
    withdrawn = false;
    return own;
}

void VaultStore::withdrawOfferedReadBases()
{
    for (const auto &held : std::as_const(m_offeredReadBases)) {
        if (const auto offered = held.lock()) {
            offered->withdrawing.store(true, std::memory_order_relaxed);
            std::optional<NoteSetAtRead> base;
            {
                QMutexLocker lock(&offered->mutex);
                base = std::exchange(offered->base, std::nullopt);
            }
            if (base) {
                // What the store still holds is let go here, so that its edit finds nobody else
                // holding it; a list or table it replaced since the offer (and retired already)
                // may have its last reference here, and is freed off this thread.
                if (base->notes.isSharedWith(m_notes))
                    base->notes = {};
                if (base->byId.isSharedWith(m_notesByID))
                    base->byId = {};
                if (base->tree.isSharedWith(m_treeNodes))
                    base->tree = {};
                if (!base->notes.isEmpty() || !base->byId.isEmpty() || !base->tree.isEmpty())
                    releaseInBackground(m_services.executor, std::move(*base));
            }
        }
    }
    m_offeredReadBases.clear();
}

void VaultStore::reloadNotesInBackground(ReloadKind kind)
{
    if (!m_vault) {
        reloadNotes();
        if (kind == ReloadKind::full)
            finishFullReload({});
        return;
    }
    bump(m_reloadNotesCount, Prop::reloadNotesCount);
    const std::shared_ptr<const Vault> vault = m_vault;
    const quint64 token = ++m_backgroundReloadToken;
    const quint64 epoch = m_vaultEpoch;
    // Linked folders are granted through the main thread's session: read them here.
    const QList<TovelNote> linkedNotes = loadLinkedFolders(*vault);
    const NoteSortOrder order = m_sortOrder;
    const QString hiddenFolder = hiddenFolderPath();
    // Filtered by a tag, the tree depends on the index the main thread holds: built there.
    const bool buildsTree = !m_sidebarTagFilter;
    const std::shared_ptr<OfferedReadBase> offered = offerReadBase();
    const quint64 editsAtOffer = m_noteSetEdits;
    const QSet<QString> linkedIds = noteIds(linkedNotes);
    const QStringList listedFolders = m_vaultFolderPaths;
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    QPointer<VaultStore> self(this);
    executor->runInBackground([=]() mutable {
        VaultRead read;
        read.order = order;
        read.hiddenFolder = hiddenFolder;
        QElapsedTimer timer;
        timer.start();
        Vault::Listing listing = vault->listNotesAndFolders();
        read.folders = std::move(listing.folderPaths);
        read.pastEntryLimit = listing.pastEntryLimit;
        // Past the limit the walk missed part of the folder: what was listed before and is still
        // there stays (the notes are kept below, with what the store did meanwhile).
        if (read.pastEntryLimit)
            keepListedFolders(read.folders, listedFolders, vault->walkedRoot());
        read.visibleFolders = visibleFolderPaths(read.folders, hiddenFolder);
        read.timings.listFoldersMS = elapsedMs(timer);
        timer.restart();
        QList<TovelNote> notes = vault->loadNotes(listing.noteURLs);
        notes.append(linkedNotes);
        // Taken only now, after the files: an edit while they were read withdraws it cheaply
        // (the read is brought up to the moved set when it comes back), where a view taken at
        // once would be copied by that edit on the window's thread.
        bool withdrawn = false;
        const NoteSetAtRead ownBase = takeReadBase(*offered, editsAtOffer, withdrawn);
        if (!withdrawn)
            keepConcurrentChanges(notes, linkedIds, ownBase);
        read.notes = std::move(notes);
        read.timings.loadAllNotesMS = elapsedMs(timer);
        timer.restart();
        deriveRead(read, ownBase, buildsTree, order);
        read.index = std::make_shared<const NoteIndex>(read.notes);
        read.timings.derivedIndexesMS = elapsedMs(timer);
        executor->runOnMain(self, [=, read = std::move(read), keepAlive = keepAlive]() mutable {
            // Only the newest reload of the vault still open is adopted.
            if (!self || self->m_vault != vault || self->m_vaultEpoch != epoch || self->m_backgroundReloadToken != token) {
                releaseInBackground(executor, std::move(read));
                return;
            }
            self->adoptBackgroundReload(std::move(read), linkedNotes, kind);
        });
    });
}

void VaultStore::deriveRead(VaultRead &read, const NoteSetAtRead &base, bool buildsTree, NoteSortOrder order)
{
    read.base = base;
    read.order = order;
    read.notes = sortedBy(std::move(read.notes), order);
    read.derived = deriveNoteSet(read.notes);
    if (buildsTree) {
        read.derived.tree = TovelTreeBuilder::build(read.notes, read.visibleFolders, order);
        TovelTreeBuilder::shareUnchanged(*read.derived.tree, base.tree);
    }
    // Mostly the same notes again: compared here, while the store still holds these.
    read.derived.sameNotes = read.notes == base.notes;
    read.derived.sameById = read.derived.byId == base.byId;
}

void VaultStore::rebaseReadInBackground(VaultRead read, const QSet<QString> &linkedIds,
                                        std::function<bool(const VaultStore &)> stillWanted,
                                        std::function<void(VaultStore &, VaultRead)> land)
{
    const NoteSortOrder order = m_sortOrder;
    const bool buildsTree = !m_sidebarTagFilter;
    const std::shared_ptr<OfferedReadBase> offered = offerReadBase();
    const quint64 editsAtOffer = m_noteSetEdits;
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    QPointer<VaultStore> self(this);
    executor->runInBackground([=, read = std::move(read)]() mutable {
        bool withdrawn = false;
        const NoteSetAtRead ownBase = takeReadBase(*offered, editsAtOffer, withdrawn);
        const bool moved = !withdrawn && keepConcurrentChanges(read.notes, linkedIds, ownBase);
        // The index is what takes longest to build (seconds at 50,000 notes): built again on every
        // rebase, a set that moves every few seconds would keep the read from ever landing. The
        // read's own index stands in once adopted, and one of the adopted set follows.
        if (moved || read.order != order)
            read.indexFollows = true;
        deriveRead(read, ownBase, buildsTree, order);
        executor->runOnMain(self, [=, read = std::move(read), keepAlive = keepAlive]() mutable {
            if (!self || !stillWanted(*self)) {
                releaseInBackground(executor, std::move(read));
                return;
            }
            land(*self, std::move(read));
        });
    });
}

bool VaultStore::readStillFits(const VaultRead &read) const
{
    return noteSetUnchangedSince(read.base) && read.order == m_sortOrder;
}

void VaultStore::adoptBackgroundReload(VaultRead read, const QList<TovelNote> &linkedNotes, ReloadKind kind)
{
    // The store's note set moved while the read ran (a save, an outside change decided meanwhile),
    // or the sidebar's order changed: merging, sorting and deriving 50,000 notes again would hold
    // the window for most of a second, so the read is brought up to the set as it now stands in
    // the background, as often as it keeps moving. The newest set wins; until then the sidebar
    // shows what it showed.
    if (!readStillFits(read)) {
        const std::shared_ptr<const Vault> vault = m_vault;
        const quint64 token = m_backgroundReloadToken;
        const quint64 epoch = m_vaultEpoch;
        rebaseReadInBackground(
            std::move(read), noteIds(linkedNotes),
            [vault, token, epoch](const VaultStore &store) {
                return store.m_vault == vault && store.m_vaultEpoch == epoch && store.m_backgroundReloadToken == token;
            },
            [linkedNotes, kind](VaultStore &store, VaultRead rebased) {
                store.adoptBackgroundReload(std::move(rebased), linkedNotes, kind);
            });
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // Decided on the notes as they stand now, not when the read began: typing may have started.
    const QList<TovelNote> typedOver = notesUnderTyping();
    const QList<TovelNote> typed = kind == ReloadKind::full ? notesWithUnsavedTyping() : QList<TovelNote>();
    // A note with typing may have moved (found again below by its file): a pane showing it sees it
    // go and come back under its new name at once, and so keeps its text view, caret and focus.
    std::optional<AnnouncementBatch> typingMayMove;
    if (!typed.isEmpty())
        typingMayMove.emplace(*this);

    setStubNoteIDs({});
    const bool sameFolders = read.hiddenFolder == hiddenFolderPath();
    setVaultFolderPaths(sameFolders ? read.visibleFolders : visibleFolderPaths(read.folders));
    // What the background derived holds only for the folders and without the tag filter it was
    // built for.
    if (!sameFolders || m_sidebarTagFilter)
        read.derived.tree.reset();
    RetiredNoteSet retired = retireNoteSet();
    setNotes(read.notes, std::move(read.derived), true);
    freeInBackground(std::move(retired));
    read.timings.setNotesMS = elapsedMs(timer);

    loadFolderAppearance();
    loadSidebarWidth();
    openSearchIndexIfNeeded();
    if (read.indexFollows) {
        // The read's index stands in for the notes it was brought up to since; theirs is built
        // off the main thread and installed when done.
        setIndex(read.index);
        rebuildDerivedIndexesInBackground();
    } else {
        supersedeDerivedRebuilds();
        setIndex(read.index);
        refreshSearchForCurrentNotes();
    }
    setLastReloadTimings(read.timings);
    restoreNotesUnderTyping(typedOver);
    if (kind == ReloadKind::full)
        finishFullReload(typed);
    if (read.pastEntryLimit)
        tellPastEntryLimitOnce();
    // The notes read are the only copy when the store kept its equal ones.
    releaseInBackground(m_services.executor, std::move(read));
}

bool VaultStore::hydrateStub(const QString &id)
{
    if (!m_stubNoteIDs.contains(id))
        return true;
    if (!m_vault || !m_notesByID.contains(id))
        return false;
    // Placeholders that must be downloaded first don't exist on local folders: the file is read now.
    std::optional<TovelNote> note = Vault::loadNote(m_notesByID.value(id).fileUrl, m_vault->rootUrl());
    if (!note)
        return false;
    adopt(std::move(*note), id);
    return true;
}

void VaultStore::adopt(TovelNote note, const QString &id)
{
    if (!m_stubNoteIDs.contains(id))
        return;
    QSet<QString> stubs = m_stubNoteIDs;
    stubs.remove(id);
    setStubNoteIDs(std::move(stubs));
    if (!m_notesByID.contains(id))
        return;
    note.relativePath = id; // the id the sidebar and tabs already know it by
    // Put in where its stub stands, as a save is: the note opened while a large vault is read
    // does not copy and derive the whole set again on the window's thread.
    adoptNotes({}, {std::move(note)}, false, false);
}
