#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundRelease.h"
#include "TovelStore/BorrowedNotes.h"

#include <QPointer>

namespace {

// A background job's own list of the notes, made on its thread. The store's list shared with a
// job for as long as the job runs (a search rebuild takes seconds in a large vault) would make
// every edit of the note set on the window's thread meanwhile copy all of its entries.
QList<TovelNote> ownCopy(QList<TovelNote> shared)
{
    return QList<TovelNote>(shared.cbegin(), shared.cend());
}

} // namespace

void VaultStore::setIndex(std::shared_ptr<const NoteIndex> index)
{
    // Raised before the announcement, so that observers of the index read its generation.
    ++m_indexGeneration;
    assignFreeingOld(m_index, std::move(index), Prop::index);
    if (m_sidebarTagFilter)
        rebuildTreeNodes();
}

void VaultStore::refreshSearchInBackground(const QList<TovelNote> &notes, std::function<void()> done)
{
    // The database belongs to the vault whose index was just installed; its own lock serialises
    // concurrent refreshes.
    std::shared_ptr<SearchIndex> search = m_searchIndex;
    SpotlightIndexer *spotlight = m_vault ? m_services.spotlight : nullptr;
    const QString vaultName = m_vault ? vaultFolderName() : QString();
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    QPointer<VaultStore> self(this);
    const auto refresh = [search, spotlight, vaultName](const QList<TovelNote> &own) {
        if (search) {
            try {
                search->rebuild(own);
            } catch (const TovelError &error) {
                qWarning("Search index rebuild failed: %s", error.what());
            }
        }
        if (spotlight)
            spotlight->index(own, vaultName);
    };
    if (!notes.isSharedWith(m_notes)) {
        executor->runInBackground([notes = notes, refresh, executor, keepAlive, self, done = std::move(done)]() mutable {
            notes = ownCopy(std::move(notes));
            refresh(notes);
            executor->runOnMain(self, done);
        });
        return;
    }
    // The store's own list is lent, not shared, while the job waits for the pool: a note put in
    // meanwhile withdraws it, and the refresh starts again from the list as it then stands.
    const std::shared_ptr<OfferedReadBase> offered = offerReadBase();
    borrowOnlyNotes(*offered, notes);
    const quint64 editsAtOffer = m_noteSetEdits;
    executor->runInBackground([offered, editsAtOffer, refresh, executor, keepAlive, self, done = std::move(done)]() mutable {
        bool withdrawn = false;
        const QList<TovelNote> own = takeReadBase(*offered, editsAtOffer, withdrawn).notes;
        if (withdrawn) {
            executor->runOnMain(self, [self, done = std::move(done)]() mutable {
                self->refreshSearchInBackground(self->m_notes, std::move(done));
            });
            return;
        }
        refresh(own);
        executor->runOnMain(self, done);
    });
}

void VaultStore::scheduleDerivedRebuild()
{
    m_services.scheduler->cancel(m_derivedRebuildTask);
    const quint64 token = ++m_derivedRebuildToken;
    const quint64 epoch = m_vaultEpoch;
    QPointer<VaultStore> self(this);
    // The notes are taken when the quiet period ends, not now: a list held for the period would
    // make every edit of the note set in it copy all of its entries.
    m_derivedRebuildTask = m_services.scheduler->schedule(derivedRebuildDelayMs, [self, token, epoch] {
        if (!self || token != self->m_derivedRebuildToken || epoch != self->m_vaultEpoch)
            return;
        self->m_derivedRebuildTask = 0;
        self->buildDerivedIndexesInBackground(token, epoch, self->m_notes, self->m_notesGeneration);
    });
    emit changed(Prop::derivedRebuildTask);
}

void VaultStore::buildDerivedIndexesInBackground(quint64 token, quint64 epoch, const QList<TovelNote> &notes,
                                                 qint64 generation)
{
    setIsIndexing(true);
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    QPointer<VaultStore> self(this);
    // Lent, not shared, while the job waits for the pool (busy for seconds with a search refresh
    // in a large vault): a note put in meanwhile withdraws it rather than copying the whole list
    // on the window's thread, and the build starts again from the list as it then stands.
    const std::shared_ptr<OfferedReadBase> offered = offerReadBase();
    borrowOnlyNotes(*offered, notes);
    const quint64 editsAtOffer = m_noteSetEdits;
    executor->runInBackground([offered, editsAtOffer, executor, keepAlive, self, token, epoch, generation] {
        bool withdrawn = false;
        QList<TovelNote> notes = takeReadBase(*offered, editsAtOffer, withdrawn).notes;
        if (withdrawn) {
            executor->runOnMain(self, [self, token, epoch] {
                VaultStore &store = *self;
                if (token != store.m_derivedRebuildToken || epoch != store.m_vaultEpoch) {
                    store.setIsIndexing(false);
                    return;
                }
                store.buildDerivedIndexesInBackground(token, epoch, store.m_notes, store.m_notesGeneration);
            });
            return;
        }
        auto built = std::make_shared<const NoteIndex>(notes);
        executor->runOnMain(self, [self, executor, built, notes, token, epoch, generation]() mutable {
            VaultStore &store = *self;
            // A later change (or another vault) cancelled this build: its index is dropped (off
            // this thread, with the notes it may be the last to hold).
            if (token != store.m_derivedRebuildToken || epoch != store.m_vaultEpoch) {
                releaseInBackground(executor, std::make_pair(std::move(built), std::move(notes)));
                store.setIsIndexing(false);
                return;
            }
            store.setIndex(built);
            store.refreshSearchFor(notes, generation);
        });
    });
}

void VaultStore::rebuildDerivedIndexes()
{
    supersedeDerivedRebuilds();
    setIndex(std::make_shared<const NoteIndex>(m_notes));
    refreshSearchForCurrentNotes();
}

void VaultStore::rebuildDerivedIndexesInBackground()
{
    // At once, but off the main thread: the build starts now rather than after the quiet period,
    // supersedes any build scheduled or running, and its index is installed when it is done.
    supersedeDerivedRebuilds();
    buildDerivedIndexesInBackground(m_derivedRebuildToken, m_vaultEpoch, m_notes, m_notesGeneration);
}

void VaultStore::supersedeDerivedRebuilds()
{
    m_services.scheduler->cancel(m_derivedRebuildTask);
    if (m_derivedRebuildTask != 0) {
        m_derivedRebuildTask = 0;
        emit changed(Prop::derivedRebuildTask);
    }
    ++m_derivedRebuildToken;
}

void VaultStore::refreshSearchForCurrentNotes()
{
    refreshSearchFor(m_notes, m_notesGeneration);
}

void VaultStore::refreshSearchFor(const QList<TovelNote> &notes, qint64 generation)
{
    const quint64 epoch = m_vaultEpoch;
    setIsIndexing(true);
    ++m_pendingSearchRefreshes;
    QPointer<VaultStore> self(this);
    refreshSearchInBackground(notes, [self, generation, epoch] {
        if (!self)
            return;
        VaultStore &store = *self;
        --store.m_pendingSearchRefreshes;
        if (epoch == store.m_vaultEpoch)
            store.m_searchIndexedGeneration = generation;
        store.setIsIndexing(false);
        if (store.m_pendingSearchRefreshes == 0) {
            auto waiting = std::exchange(store.m_afterSearchRefresh, {});
            for (const auto &start : waiting)
                start();
            // A scan that waited holds the index and the notes of its day: replaced meanwhile,
            // they would be freed here, on the window's thread, for the last time.
            releaseInBackground(store.m_services.executor, std::move(waiting));
        }
    });
}

std::optional<QList<TovelNote>> VaultStore::cachedMentions(const QString &id) const
{
    const auto it = m_mentionsCache.constFind(id);
    if (it != m_mentionsCache.constEnd() && it->generation == m_notesGeneration)
        return it->mentions;
    return std::nullopt;
}

void VaultStore::scheduleMentionsScan(const TovelNote &note)
{
    const quint64 token = ++m_mentionsToken;
    const qint64 generation = m_notesGeneration;
    const QString title = note.title();
    const QString id = note.id();
    m_mentionsScans.insert(id, token);
    const std::shared_ptr<const NoteIndex> index = m_index;
    const QList<TovelNote> notes = m_notes;
    QPointer<VaultStore> self(this);
    auto start = [self, token, generation, title, id, index, notes] {
        if (!self || self->m_mentionsScans.value(id) != token)
            return;
        // The database narrows the candidates only when it holds exactly these notes.
        std::shared_ptr<SearchIndex> prefilter =
            self->m_searchIndexedGeneration == generation ? self->m_searchIndex : nullptr;
        Executor *executor = self->m_services.executor;
        const auto keepAlive = self->m_services.owned;
        executor->runInBackground([=] {
            QList<TovelNote> candidates = notes;
            if (prefilter) {
                if (const auto ids = prefilter->noteIds(title)) {
                    const QSet<QString> wanted(ids->begin(), ids->end());
                    candidates.removeIf([&](const TovelNote &n) { return !wanted.contains(n.id()); });
                }
            }
            const QStringList found = index->unlinkedMentionIds(title, candidates);
            executor->runOnMain(self, [self, token, generation, id, found, keepAlive] {
                VaultStore &store = *self;
                if (store.m_mentionsScans.value(id) != token)
                    return;
                store.m_mentionsScans.remove(id);
                if (generation != store.m_notesGeneration)
                    return;
                QList<TovelNote> mentions;
                for (const QString &mentionId : found) {
                    const auto it = store.m_notesByID.constFind(mentionId);
                    if (it != store.m_notesByID.constEnd())
                        mentions.append(*it);
                }
                store.m_mentionsCache.removeIf([&](QHash<QString, MentionsEntry>::iterator entry) { return entry->generation != generation; });
                store.m_mentionsCache.insert(id, MentionsEntry{generation, mentions});
                store.bump(store.m_mentionsRevision, Prop::mentionsRevision);
            });
        });
    };
    if (m_pendingSearchRefreshes > 0)
        m_afterSearchRefresh.append(start);
    else
        start();
}
