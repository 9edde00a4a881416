#include "TovelStore/VaultStore.h"

#include "TovelStore/BackgroundRelease.h"
#include "TovelStore/BorrowedNotes.h"
#include "TovelStore/NoteSetEdit.h"

#include "TovelCore/Search/VaultSearch.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/NaturalSort.h"
#include "TovelCore/Support/ParallelFor.h"

#include <QPointer>

#include <functional>
#include <memory>

#include <algorithm>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace {

// A list of more runs than this (a first load, a change of order) is sorted by collation keys;
// one nearly in order (a note renamed or added) is merged as it stands.
constexpr std::size_t keyedSortRuns = 4;
constexpr qsizetype keyedSortMinimum = 64;
constexpr qsizetype parallelKeysThreshold = 512;
constexpr int maximumKeyWorkers = 8;

// Room for the notes the user makes after a sort: a list without it is copied whole into a larger
// one by the first note put in, on the window's thread, where a sort already spent its O(n) work
// wherever it ran.
qsizetype withRoomToGrow(qsizetype count)
{
    return count + count / 8 + 32;
}

void reserveRoomToGrow(QList<TovelNote> &notes)
{
    if (notes.capacity() < withRoomToGrow(notes.size()))
        notes.reserve(withRoomToGrow(notes.size()));
}

// The notes by title in standardCompare's order (reversed when descending), stable. Comparing two
// titles by collation costs about as much as making one title's key, so a list far from its order
// makes every key once, spread over threads, and sorts on the keys; titles whose keys are equal
// are compared in full.
QList<TovelNote> sortedByTitle(QList<TovelNote> notes, bool ascending)
{
    const qsizetype count = notes.size();
    const auto plainLess = [ascending](const TovelNote &a, const TovelNote &b) {
        const int order = LocalizedCompare::standardCompare(a.title(), b.title());
        return ascending ? order < 0 : order > 0;
    };
    if (count < keyedSortMinimum) {
        naturalStableSort(notes.begin(), notes.end(), plainLess);
        return notes;
    }
    if (naturalStableSortOfFewRuns(notes.begin(), notes.end(), plainLess, keyedSortRuns))
        return notes;
    std::vector<QString> titles(static_cast<size_t>(count));
    std::vector<std::optional<QCollatorSortKey>> keys(static_cast<size_t>(count));
    // Read through a const list: from several threads, nothing may detach it.
    const QList<TovelNote> &readOnly = notes;
    const auto makeKey = [&](qsizetype i) {
        titles[size_t(i)] = readOnly[i].title();
        keys[size_t(i)].emplace(LocalizedCompare::standardSortKey(titles[size_t(i)]));
    };
    if (count >= parallelKeysThreshold) {
        parallelFor(count, maximumKeyWorkers, makeKey);
    } else {
        for (qsizetype i = 0; i < count; ++i)
            makeKey(i);
    }
    const auto less = [&](qsizetype a, qsizetype b) {
        const QString &first = titles[size_t(a)];
        const QString &second = titles[size_t(b)];
        // An empty title's key may tie with a title of ignorable characters only: compared in full.
        int order = first.isEmpty() || second.isEmpty() ? 0 : keys[size_t(a)]->compare(*keys[size_t(b)]);
        if (order == 0)
            order = LocalizedCompare::standardCompare(first, second);
        return ascending ? order < 0 : order > 0;
    };
    std::vector<qsizetype> positions(static_cast<size_t>(count));
    std::iota(positions.begin(), positions.end(), qsizetype(0));
    std::stable_sort(positions.begin(), positions.end(), less);
    QList<TovelNote> result;
    result.reserve(withRoomToGrow(count));
    for (const qsizetype position : positions)
        result.append(std::move(notes[position]));
    return result;
}

} // namespace

void VaultStore::announce(Prop prop)
{
    if (m_announcementBatchDepth > 0)
        m_heldAnnouncements.append(prop);
    else
        emit changed(prop);
}

VaultStore::AnnouncementBatch::AnnouncementBatch(VaultStore &store)
    : m_store(store)
{
    ++m_store.m_announcementBatchDepth;
}

VaultStore::AnnouncementBatch::~AnnouncementBatch()
{
    if (--m_store.m_announcementBatchDepth > 0)
        return;
    // Taken first: an observer may start another change, whose announcements are its own.
    const QList<Prop> held = std::exchange(m_store.m_heldAnnouncements, {});
    for (const Prop prop : held)
        emit m_store.changed(prop);
}

void VaultStore::setNotes(const QList<TovelNote> &notes, bool rebuildTree)
{
    setNotes(notes, deriveNoteSet(notes), rebuildTree);
}

VaultStore::NoteSetDerived VaultStore::deriveNoteSet(const QList<TovelNote> &notes)
{
    NoteSetDerived derived;
    derived.byId.reserve(withRoomToGrow(notes.size()));
    derived.titles.reserve(withRoomToGrow(notes.size()));
    for (const TovelNote &note : notes) {
        derived.byId.insert(note.id(), note); // a later note with the same id wins
        derived.titles.append(note.title());
        if (isBoardFile(note.fileUrl))
            derived.boardUrls.append(note.fileUrl);
    }
    return derived;
}

void VaultStore::setNotes(const QList<TovelNote> &notes, NoteSetDerived derived, bool rebuildTree)
{
    // The generation, the list, its lookup table, the titles and the tree describe one note set:
    // an observer of any of them (a cache keyed by the generation) must find all of them new.
    const AnnouncementBatch batch(*this);
    const qint64 previousGeneration = m_notesGeneration;
    bump(m_notesGeneration, Prop::notesGeneration);
    ++m_noteSetEdits;
    m_listOrder = m_sortOrder;
    // Taken as this set's journal while the preferences still name the folder and format it was
    // scanned with; the menus then ask for it as the set is announced, without reading every note.
    if (derived.journal)
        m_journalCache = JournalCache{m_notesGeneration, derived.journal->format, derived.journal->folder,
                                      derived.journal->entries, derived.journal->ids};
    // The same notes, perhaps in another order (a new sort): the journal holds the same days.
    else if (derived.sameById == true)
        followJournalOverNewOrder(previousGeneration);
    // Comparing 10,000 notes takes longer than a frame: a read that found already whether they
    // equal the store's ones says so, and the same assignments follow without comparing here.
    if (!derived.sameNotes)
        assignNotes(notes);
    else if (!*derived.sameNotes)
        assignAlways(m_notes, notes, Prop::notes);
    if (!derived.sameById)
        assign(m_notesByID, std::move(derived.byId), Prop::notesByID);
    else if (!*derived.sameById)
        assignAlways(m_notesByID, std::move(derived.byId), Prop::notesByID);
    // The same notes have the same titles.
    if (derived.sameNotes != true)
        assign(m_noteTitles, std::move(derived.titles), Prop::noteTitles);
    m_boardUrls = std::move(derived.boardUrls);
    if (rebuildTree) {
        if (derived.tree)
            assignFreeingOld(m_treeNodes, std::move(*derived.tree), Prop::treeNodes);
        else
            rebuildTreeNodes();
    }
    bump(m_notesRevision, Prop::notesRevision);
    // What a read brought that equals what the store kept is freed off this thread.
    if (derived.sameNotes || derived.sameById)
        releaseInBackground(m_services.executor, std::move(derived));
}

VaultStore::RetiredNoteSet VaultStore::retireNoteSet() const
{
    return std::make_shared<RetiredNoteSet::element_type>(m_notes, m_notesByID, m_treeNodes, m_noteTitles);
}

void VaultStore::freeInBackground(RetiredNoteSet retired) const
{
    releaseInBackground(m_services.executor, std::move(retired));
}

void VaultStore::rebuildTreeNodes()
{
    // Filtered by a tag, the tree shows only folders that hold such notes (no empty folders).
    QList<TovelTreeNode> tree = m_sidebarTagFilter
        ? TovelTreeBuilder::build(VaultSearch::notes(m_notes, *m_sidebarTagFilter, m_index->tagsByNoteId()), {}, m_sortOrder)
        : TovelTreeBuilder::build(m_notes, m_vaultFolderPaths, m_sortOrder);
    assignFreeingOld(m_treeNodes, std::move(tree), Prop::treeNodes);
}

void VaultStore::setSwitcherOrder(SearchRanking::Order order)
{
    if (order == m_switcherOrder)
        return;
    m_switcherOrder = order;
    emit changed(Prop::switcherOrder);
    defaults().setValue(QStringLiteral("TovelSwitcherOrder"), SearchRanking::rawValue(order));
}

void VaultStore::setSortOrder(NoteSortOrder order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    emit changed(Prop::sortOrder);
    defaults().setValue(QStringLiteral("TovelSortOrder"), order.rawValue());
    if (m_notes.size() <= stagedLoadThreshold || !m_vault) {
        const QList<TovelNote> notes = sorted(m_notes);
        NoteSetDerived derived = deriveNoteSet(notes);
        // The same notes in another order: the lookup table stays as it is.
        derived.sameNotes = false;
        derived.sameById = true;
        setNotes(notes, std::move(derived), true);
        return;
    }
    // Sorting a large vault anew, with its lookup table and tree, takes longer than a frame: done
    // off the window's thread and adopted in one assignment. A later order drops this one. The
    // list is borrowed, not shared, until the job has its own copy. Notes changed meanwhile are
    // placed in the list and tree as they stand, in the old order, and logged; when the sort
    // lands they are placed again in the sorted set, each found by a binary search. Only a set
    // that moved in a way the log does not hold (a reload, a change it could not place) is sorted
    // again, on the worker, from the set as it then stands: until one sort lands, the sidebar
    // keeps the order it shows. Sorting it here instead would hold the window for most of a
    // second at 50,000 notes.
    Executor *executor = m_services.executor;
    const auto keepAlive = m_services.owned;
    QPointer<VaultStore> self(this);
    using Attempt = std::function<void()>;
    const auto attempt = std::make_shared<Attempt>();
    *attempt = [self, order, executor, keepAlive, again = std::weak_ptr<Attempt>(attempt)] {
        VaultStore &store = *self;
        const std::shared_ptr<Attempt> next = again.lock();
        if (!next)
            return;
        const std::shared_ptr<OfferedReadBase> offered = store.offerReadBase();
        borrowOnlyNotes(*offered, store.m_notes);
        const quint64 editsAtOffer = store.m_noteSetEdits;
        const auto log = std::make_shared<EditsSinceSort>();
        store.m_editsSinceSort = log;
        const QStringList folders = store.m_vaultFolderPaths;
        const bool buildsTree = !store.m_sidebarTagFilter;
        const quint64 epoch = store.m_vaultEpoch;
        const auto stillWanted = [order, epoch, log](const VaultStore &s) {
            return s.m_sortOrder == order && s.m_vaultEpoch == epoch && s.m_editsSinceSort == log;
        };
        executor->runInBackground([=] {
            bool withdrawn = false;
            QList<TovelNote> notes = takeReadBase(*offered, editsAtOffer, withdrawn).notes;
            if (withdrawn) {
                executor->runOnMain(self, [=] {
                    if (stillWanted(*self))
                        (*next)();
                });
                return;
            }
            auto sortedNotes = std::make_shared<QList<TovelNote>>(sortedBy(std::move(notes), order));
            auto derived = std::make_shared<NoteSetDerived>(deriveNoteSet(*sortedNotes));
            if (buildsTree)
                derived->tree = TovelTreeBuilder::build(*sortedNotes, folders, order);
            // The same notes in another order: the lookup table stays as it is.
            derived->sameNotes = false;
            derived->sameById = true;
            executor->runOnMain(self, [=] {
                if (!stillWanted(*self)) {
                    if (self->m_editsSinceSort == log)
                        self->m_editsSinceSort.reset();
                    releaseInBackground(executor, std::move(*derived));
                    return;
                }
                const bool treeStillFits = bool(derived->tree) == !self->m_sidebarTagFilter;
                const bool placed = self->m_vaultFolderPaths == folders && treeStillFits
                    && self->placeEditsSinceSort(*log, self->m_noteSetEdits - editsAtOffer, *sortedNotes, *derived, order);
                if (!placed) {
                    releaseInBackground(executor, std::move(*derived));
                    (*next)();
                    return;
                }
                self->m_editsSinceSort.reset();
                RetiredNoteSet retired = self->retireNoteSet();
                self->setNotes(*sortedNotes, std::move(*derived), true);
                self->freeInBackground(std::move(retired));
            });
        });
    };
    (*attempt)();
}

void VaultStore::logEditSinceSort(QList<EditsSinceSort::Edit> edits)
{
    if (!m_editsSinceSort)
        return;
    // Past this many, placing them again costs more than sorting on the worker once more.
    constexpr qsizetype mostLoggedEdits = 512;
    if (m_editsSinceSort->edits.size() + edits.size() > mostLoggedEdits) {
        m_editsSinceSort->edits.clear();
        return; // the covered count now falls short: the sort starts again
    }
    m_editsSinceSort->edits.append(std::move(edits));
    ++m_editsSinceSort->noteSetEditsCovered;
}

bool VaultStore::placeEditsSinceSort(const EditsSinceSort &log, quint64 noteSetEditsSince, QList<TovelNote> &sortedNotes,
                                     NoteSetDerived &derived, NoteSortOrder order) const
{
    if (noteSetEditsSince == 0)
        return true;
    if (noteSetEditsSince != log.noteSetEditsCovered)
        return false;
    // The sorted set was the store's set when the sort began: the same edits made on it give the
    // store's set as it stands, in the new order.
    for (const EditsSinceSort::Edit &edit : log.edits) {
        NoteSetEdit place{sortedNotes, derived.byId, derived.titles, derived.tree ? &*derived.tree : nullptr, m_vaultFolderPaths, order};
        if (!place.apply(edit.removed, edit.note))
            return false;
    }
    // The same notes as the store's now, whose lookup table and boards stay as they are.
    derived.boardUrls = m_boardUrls;
    return true;
}

QList<TovelNote> VaultStore::sorted(QList<TovelNote> notes) const
{
    return sortedBy(std::move(notes), m_sortOrder);
}

QList<TovelNote> VaultStore::sortedBy(QList<TovelNote> notes, NoteSortOrder order)
{
    const auto date = [](const TovelNote &note) {
        // A note without a date counts as the distant past.
        return note.loadedModificationDate.value_or(QDateTime::fromMSecsSinceEpoch(std::numeric_limits<qint64>::min() / 2));
    };
    switch (NoteSortOrder::Case(order)) {
    case NoteSortOrder::nameAscending:
    case NoteSortOrder::nameDescending:
        notes = sortedByTitle(std::move(notes), order == NoteSortOrder::nameAscending);
        break;
    case NoteSortOrder::modifiedNewest:
        naturalStableSort(notes.begin(), notes.end(), [&](const TovelNote &a, const TovelNote &b) { return date(a) > date(b); });
        break;
    case NoteSortOrder::modifiedOldest:
        naturalStableSort(notes.begin(), notes.end(), [&](const TovelNote &a, const TovelNote &b) { return date(a) < date(b); });
        break;
    }
    reserveRoomToGrow(notes);
    return notes;
}

const QList<TovelNote> &VaultStore::notesSortedByTitle()
{
    if (m_titleSortedCacheGeneration != m_notesGeneration) {
        m_titleSortedCache = m_notes;
        std::stable_sort(m_titleSortedCache.begin(), m_titleSortedCache.end(), [](const TovelNote &a, const TovelNote &b) {
            return LocalizedCompare::standardLess(a.title(), b.title());
        });
        m_titleSortedCacheGeneration = m_notesGeneration;
    }
    return m_titleSortedCache;
}
