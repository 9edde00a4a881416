#pragma once

#include "TovelCore/Search/VaultSearch.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

struct TovelNote;
class Preferences;

// A note as automation sees it: what it can show in a list and read by field name.
struct TovelNoteEntity {
    QString id;       // the vault-relative path with its extension
    QString title;    // the file name without its extension
    QString folder;   // vault-relative; empty for a note in the vault folder itself
    QString path;     // absolute
    QString snippet;  // of the search hit that found it; empty without one
    QString contents; // the body, without the frontmatter block

    TovelNoteEntity(const TovelNote &note, const std::optional<VaultSearch::Hit> &hit = std::nullopt);

    QString displayTitle() const { return title; }
    QString displaySubtitle() const { return snippet.isEmpty() ? folder : snippet; }
    QJsonObject toJson() const;
    bool operator==(const TovelNoteEntity &) const = default;
};

// Every request loads the head vault's notes afresh from disk (boards included, in the vault's
// file order) and keeps nothing. Each throws IntentError (no vault) when there is none.
namespace TovelIntentVault {
QList<TovelNote> notes(const Preferences &preferences);
}

// What automation asks of the notes: the ones offered before anything is typed, those a typed
// text finds, and those named by their ids.
namespace TovelNoteEntityQuery {

inline constexpr int suggestionCount = 10;
inline constexpr int matchLimit = 30;

// The ten most recently modified notes, boards left out; undated notes after every dated one.
QList<TovelNoteEntity> suggestedEntities(const QList<TovelNote> &notes);
QList<TovelNoteEntity> entitiesMatching(const QString &text, const QList<TovelNote> &notes,
                                        const QDateTime &now = QDateTime::currentDateTimeUtc());
// In the vault's file order, whatever the order of `ids`; unknown ids are left out.
QList<TovelNoteEntity> entitiesFor(const QStringList &ids, const QList<TovelNote> &notes);

} // namespace TovelNoteEntityQuery

namespace SearchNotesIntent {

inline constexpr int defaultLimit = 10;
inline constexpr int minimumLimit = 1;
inline constexpr int maximumLimit = 200;

// The best `limit` hits of `query`, each as the note it names with the hit's snippet.
QList<TovelNoteEntity> perform(const QString &query, int limit, const QList<TovelNote> &notes,
                               const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace SearchNotesIntent
