#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct TovelNote;

// Search over notes already loaded in memory, without the full-text database, in the search
// box's query language: titles are ranked first, then bodies that hold every word.
namespace VaultSearch {

struct Hit {
    QString id;
    QString title;
    QString folder;
    QString snippet; // body hits only: the text around the first word
    std::optional<QDateTime> modified;
    bool matchedTitle = false;
    bool operator==(const Hit &) const = default;
};

// Characters of context kept on each side of the word in a snippet.
inline constexpr int snippetContext = 40;

// At most `limit` hits (a negative limit counts as 0): title hits, then body hits, newest first.
QList<Hit> run(const QString &query, const QList<TovelNote> &notes, const QHash<QString, QStringList> &tagsByNoteId = {},
               int limit = 30, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The notes carrying the tag or one of its sub-tags, in their order; all notes for an empty tag.
QList<TovelNote> notes(const QList<TovelNote> &notes, const QString &tag, const QHash<QString, QStringList> &tagsByNoteId = {});
// The note's tags as written: inline tags, then the frontmatter "tags" value's.
QStringList tags(const TovelNote &note);

} // namespace VaultSearch
