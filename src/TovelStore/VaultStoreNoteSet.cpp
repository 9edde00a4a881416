#include "TovelStore/VaultStore.h"

#include "TovelCore/Search/VaultSearch.h"
#include "TovelCore/Support/LocalizedCompare.h"
#include "TovelCore/Support/NaturalSort.h"

#include <algorithm>
#include <utility>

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
    derived.byId.reserve(notes.size());
    derived.titles.reserve(notes.size());
    for (const TovelNote &note : notes) {
        derived.byId.insert(note.id(), note); // a later note with the same id wins
        derived.titles.append(note.title());
    }
    return derived;
}

void VaultStore::setNotes(const QList<TovelNote> &notes, NoteSetDerived derived, bool rebuildTree)
{
    // The generation, the list, its lookup table, the titles and the tree describe one note set:
    // an observer of any of them (a cache keyed by the generation) must find all of them new.
    const AnnouncementBatch batch(*this);
    bump(m_notesGeneration, Prop::notesGeneration);
    assignNotes(notes);
    assign(m_notesByID, std::move(derived.byId), Prop::notesByID);
    assign(m_noteTitles, std::move(derived.titles), Prop::noteTitles);
    if (rebuildTree) {
        if (derived.tree)
            assignAlways(m_treeNodes, std::move(*derived.tree), Prop::treeNodes);
        else
            rebuildTreeNodes();
    }
    bump(m_notesRevision, Prop::notesRevision);
}

VaultStore::RetiredNoteSet VaultStore::retireNoteSet() const
{
    return std::make_shared<RetiredNoteSet::element_type>(m_notes, m_notesByID, m_treeNodes);
}

void VaultStore::freeInBackground(RetiredNoteSet retired) const
{
    if (!m_services.executor)
        return;
    m_services.executor->runInBackground([retired = std::move(retired)]() mutable { retired.reset(); });
}

void VaultStore::rebuildTreeNodes()
{
    // Filtered by a tag, the tree shows only folders that hold such notes (no empty folders).
    QList<TovelTreeNode> tree = m_sidebarTagFilter
        ? TovelTreeBuilder::build(VaultSearch::notes(m_notes, *m_sidebarTagFilter, m_index->tagsByNoteId()), {}, m_sortOrder)
        : TovelTreeBuilder::build(m_notes, m_vaultFolderPaths, m_sortOrder);
    assignAlways(m_treeNodes, std::move(tree), Prop::treeNodes);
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
    setNotes(sorted(m_notes), true);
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
    case NoteSortOrder::nameDescending: {
        const bool ascending = order == NoteSortOrder::nameAscending;
        naturalStableSort(notes.begin(), notes.end(), [&](const TovelNote &a, const TovelNote &b) {
            const int order = LocalizedCompare::standardCompare(a.title(), b.title());
            return ascending ? order < 0 : order > 0;
        });
        break;
    }
    case NoteSortOrder::modifiedNewest:
        naturalStableSort(notes.begin(), notes.end(), [&](const TovelNote &a, const TovelNote &b) { return date(a) > date(b); });
        break;
    case NoteSortOrder::modifiedOldest:
        naturalStableSort(notes.begin(), notes.end(), [&](const TovelNote &a, const TovelNote &b) { return date(a) < date(b); });
        break;
    }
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
