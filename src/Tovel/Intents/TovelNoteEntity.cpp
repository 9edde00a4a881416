/*
 * Loads the head vault's notes and turns chosen ones into the flat entities that automation reads.
 * A caller first gets the list from TovelIntentVault::notes and then passes it to one of the
 * queries, which pick notes by date, by search text or by id. The queries work on that list alone,
 * so several can share one load.
 */
#include "Tovel/Intents/TovelNoteEntity.h"

#include "Tovel/Intents/IntentError.h"
#include "Tovel/Intents/IntentVaultAccess.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelCore/Vault/Vault.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

// The title drops the last suffix alone: "v1.2.md" becomes "v1.2".
TovelNoteEntity::TovelNoteEntity(const TovelNote &note, const std::optional<VaultSearch::Hit> &hit)
    : id(note.id()), title(QFileInfo(note.fileUrl).completeBaseName()), path(note.fileUrl),
      snippet(hit ? hit->snippet : QString()), contents(note.body)
{
    // The folder is the id without its last piece: "Work/Plans/a.md" gives "Work/Plans", and
    // "a.md" leaves no pieces and so an empty folder.
    QStringList pieces = note.id().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!pieces.isEmpty())
        pieces.removeLast();
    folder = pieces.join(QLatin1Char('/'));
}

QJsonObject TovelNoteEntity::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("title"), title},
        {QStringLiteral("folder"), folder},
        {QStringLiteral("path"), path},
        {QStringLiteral("snippet"), snippet},
        {QStringLiteral("contents"), contents},
        {QStringLiteral("displayTitle"), displayTitle()},
        {QStringLiteral("displaySubtitle"), displaySubtitle()},
    };
}

namespace TovelIntentVault {

QList<TovelNote> notes(const Preferences &preferences)
{
    const auto root = IntentVaultAccess::resolveVaultUrl(preferences);
    if (!root)
        throw IntentErrors::noVault();
    return Vault(*root).loadAllNotes();
}

} // namespace TovelIntentVault

namespace TovelNoteEntityQuery {

QList<TovelNoteEntity> suggestedEntities(const QList<TovelNote> &notes)
{
    // Pointers into `notes` spare copying whole notes while sorting; they stay valid because the
    // list is not changed here.
    QList<const TovelNote *> candidates;
    for (const TovelNote &note : notes) {
        if (QFileInfo(note.fileUrl).suffix().toLower() != QLatin1String("canvas"))
            candidates.append(&note);
    }
    // Newest first. Two undated notes compare as equal in both directions, which keeps the
    // ordering strict as the sort requires, and the stable sort then leaves them in file order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const TovelNote *a, const TovelNote *b) {
        if (!b->loadedModificationDate)
            return a->loadedModificationDate.has_value();
        return a->loadedModificationDate && *a->loadedModificationDate > *b->loadedModificationDate;
    });
    QList<TovelNoteEntity> entities;
    for (const TovelNote *note : candidates.mid(0, suggestionCount))
        entities.append(TovelNoteEntity(*note));
    return entities;
}

QList<TovelNoteEntity> entitiesMatching(const QString &text, const QList<TovelNote> &notes, const QDateTime &now)
{
    QList<TovelNoteEntity> entities;
    // Entities keep the order of the hits. A hit whose id matches no note is skipped.
    for (const VaultSearch::Hit &hit : VaultSearch::run(text, notes, {}, matchLimit, now)) {
        const auto note = std::find_if(notes.begin(), notes.end(), [&](const TovelNote &n) { return n.id() == hit.id; });
        if (note != notes.end())
            entities.append(TovelNoteEntity(*note, hit));
    }
    return entities;
}

QList<TovelNoteEntity> entitiesFor(const QStringList &ids, const QList<TovelNote> &notes)
{
    QSet<QString> wanted(ids.begin(), ids.end());
    QList<TovelNoteEntity> entities;
    for (const TovelNote &note : notes) {
        // remove() succeeds once per id, so an id repeated in `ids` still yields one entity.
        if (wanted.remove(note.id()))
            entities.append(TovelNoteEntity(note));
    }
    return entities;
}

} // namespace TovelNoteEntityQuery

namespace SearchNotesIntent {

QList<TovelNoteEntity> perform(const QString &query, int limit, const QList<TovelNote> &notes, const QDateTime &now)
{
    // An index by id, so that a large `limit` does not scan the whole list for each hit. The first
    // note with an id wins, as in entitiesMatching.
    QHash<QString, const TovelNote *> byId;
    for (const TovelNote &note : notes) {
        if (!byId.contains(note.id()))
            byId.insert(note.id(), &note);
    }
    QList<TovelNoteEntity> entities;
    // `limit` goes to the search as given; keeping it between minimumLimit and maximumLimit is up
    // to the caller.
    for (const VaultSearch::Hit &hit : VaultSearch::run(query, notes, {}, limit, now)) {
        if (const TovelNote *note = byId.value(hit.id))
            entities.append(TovelNoteEntity(*note, hit));
    }
    return entities;
}

} // namespace SearchNotesIntent
