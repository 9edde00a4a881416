/*
 * Runs searches, opens a hit with its highlight, suggests and writes links between notes, and
 * resolves titles to notes. A query with text goes to the search index in the background and comes
 * back to the main thread, while a query of filters alone is answered at once from the notes in
 * memory; both end in the same filtering and trimming step. The title lookups keep caches stamped
 * with m_notesGeneration and rebuild them when that number has moved on, so a change to the notes
 * must also change the generation.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Markdown/LinkSuggestionDismissals.h"
#include "TovelCore/Search/SearchFilter.h"
#include "TovelCore/Search/SearchQueryParser.h"

#include <QFileInfo>
#include <QPointer>

QList<SearchIndex::Result> VaultStore::finishedSearchResults(QList<SearchIndex::Result> results,
                                                             const SearchQueryParser::Parsed &parsed) const
{
    results = SearchFilter::apply(results, parsed, m_index->tagsByNoteId());
    // The database may still hold notes removed since its last refresh.
    results.removeIf([&](const SearchIndex::Result &result) { return !m_notesByID.contains(result.id); });
    // Trimming comes last: cutting before the filters and the removal above would let hits that
    // are dropped anyway use up places in the window.
    if (results.size() > searchResultWindow)
        results.resize(searchResultWindow);
    return results;
}

// Hands the results to done instead of returning them. Without text to search for, done runs
// before this method returns; otherwise it runs later, so callers must cope with both.
void VaultStore::fullTextResults(const QString &query, std::function<void(QList<SearchIndex::Result>)> done)
{
    const SearchQueryParser::Parsed parsed = SearchQueryParser::parse(query);
    if (!parsed.ftsQuery.isEmpty()) {
        // The filters run only after the fetch, so the limit is worked out from the parsed query
        // as well as the window.
        const int limit = SearchFilter::fetchLimit(parsed, searchResultWindow);
        // The background task works on this shared copy, not on the member, so the index stays
        // alive until the search ends.
        const std::shared_ptr<SearchIndex> search = m_searchIndex;
        Executor *executor = m_services.executor;
        const auto keepAlive = m_services.owned;
        QPointer<VaultStore> self(this);
        executor->runInBackground([=, done = std::move(done)] {
            QList<SearchIndex::Result> hits = search ? search->search(query, limit) : QList<SearchIndex::Result>();
            // Finishing reads m_index and m_notesByID, so it waits for the main thread. It sees
            // their state on arrival: a note removed while the search ran is dropped.
            executor->runOnMain(self, [self, hits, parsed, done, keepAlive] {
                done(self->finishedSearchResults(hits, parsed));
            });
        });
        return;
    }
    // Neither text nor filters: done still gets an empty list, so the caller is not left waiting.
    if (!SearchFilter::hasFilters(parsed)) {
        done({});
        return;
    }
    // Filters alone list the notes that pass them, by title; boards have no text to list.
    QList<SearchIndex::Result> listing;
    for (const TovelNote &note : notesSortedByTitle()) {
        if (QFileInfo(note.id()).suffix().toLower() != QLatin1String("canvas"))
            listing.append(SearchIndex::Result{note.id(), note.title(), QString(), 0});
    }
    done(finishedSearchResults(std::move(listing), parsed));
}

// An id that is no longer known only sets the error message; reading mode, highlight and selection
// stay as they were.
void VaultStore::openSearchResult(const QString &noteID, const QString &query, std::optional<int> occurrence)
{
    if (!m_notesByID.contains(noteID)) {
        setErrorMessage(QStringLiteral("That note is no longer in the vault."));
        return;
    }
    if (isReading())
        setIsReading(false);
    // The highlight is stored before the selection changes, so whatever reacts to the new
    // selection already finds it in place.
    setPendingHighlightQuery(query);
    setPendingHighlightOccurrence(occurrence);
    // The highlight outlives the one selection below, also when the note is already selected.
    highlightArmed = true;
    setSelectedNoteID(noteID);
}

// An empty list can mean no mentions or no scan yet: on a cache miss the scan is only scheduled,
// and a later call picks up its result.
QList<TovelNote> VaultStore::unlinkedMentions(const TovelNote &note)
{
    if (auto cached = cachedMentions(note.id()))
        return *cached;
    scheduleMentionsScan(note);
    return {};
}

QList<TovelNote> VaultStore::suggestedLinks(const TovelNote &note)
{
    // Scanning is only worth it while a panel shows the suggestions.
    if (!m_isGraphShown && !m_isExploring && !m_isInspectorShown)
        return {};
    const LinkSuggestionDismissals dismissals(m_vault ? m_vault->rootUrl() : QString(), &defaults());
    QList<TovelNote> suggestions = unlinkedMentions(note);
    // Dismissals are applied to this local list, not to the cached mentions, so a new dismissal
    // takes effect on the next call without another scan.
    suggestions.removeIf([&](const TovelNote &mentioner) { return dismissals.isDismissed(mentioner.id(), note.id()); });
    return suggestions;
}

void VaultStore::raiseMentionsRevision()
{
    bump(m_mentionsRevision, Prop::mentionsRevision);
}

// Appends a link to target at the end of source's body and saves the changed copy. A note is never
// linked to itself, and a link already in the index is not repeated, whatever its letter case.
void VaultStore::link(const TovelNote &source, const TovelNote &target)
{
    if (source.id() == target.id())
        return;
    // Only links written by title count: one by path or alias is not recognised.
    const QString title = target.title().toLower();
    const QList<TovelParser::LinkNode> existing = m_index->outgoingLinks().value(source.id());
    if (std::any_of(existing.cbegin(), existing.cend(), [&](const auto &link) { return link.target.toLower() == title; }))
        return;
    TovelNote changed = source;
    // Ends an unfinished last line so that the link gets a blank line above it: "abc" and "abc\n"
    // both become "abc\n\n[[Title]]".
    if (!changed.body.isEmpty() && !changed.body.endsWith(QLatin1Char('\n')))
        changed.body += QLatin1Char('\n');
    changed.body += QStringLiteral("\n[[") + target.title() + QStringLiteral("]]");
    save(changed);
}

QStringList VaultStore::noteTitles(const QString &excludingID)
{
    // Only the latest answer is kept, so alternating between two ids rebuilds the list each time.
    if (m_titlesExcludingCache && m_titlesExcludingCache->id == excludingID
        && m_titlesExcludingCache->generation == m_notesGeneration)
        return m_titlesExcludingCache->titles;
    QStringList titles = m_noteTitles;
    const auto excluded = m_notesByID.constFind(excludingID);
    if (excluded != m_notesByID.constEnd())
        titles.removeAll(excluded->title());
    // Removal goes by title, so another note with the same title disappears from the list too; an
    // unknown id leaves the list whole.
    m_titlesExcludingCache = TitlesExcluding{excludingID, m_notesGeneration, titles};
    return titles;
}

// Matches letter case exactly and skips canvases. The map is built on the first call after the
// generation changes, then reused.
std::optional<QString> VaultStore::noteIdTitledExactly(const QString &title) const
{
    if (m_exactTitles.generation != m_notesGeneration) {
        QHash<QString, QString> ids;
        ids.reserve(m_notes.size());
        for (const TovelNote &note : m_notes)
            if (!note.isCanvas()) {
                const QString title = note.title();
                if (!ids.contains(title)) // the first in the store's order stays
                    ids.insert(title, note.id());
            }
        m_exactTitles = {m_notesGeneration, std::move(ids)};
    }
    const auto found = m_exactTitles.ids.constFind(title);
    return found == m_exactTitles.ids.constEnd() ? std::nullopt : std::optional<QString>(*found);
}

std::optional<TovelNote> VaultStore::note(const QString &titled) const
{
    const std::optional<QString> id = m_index->noteId(titled);
    if (!id)
        return std::nullopt;
    const auto found = m_notesByID.constFind(*id);
    // The index can name a note that the store does not hold; that counts as not found.
    if (found == m_notesByID.constEnd())
        return std::nullopt;
    return *found;
}
