#pragma once

#include "TovelCore/Query/NoteQuery.h"
#include "TovelCore/Query/QueryNote.h"

#include <QDateTime>
#include <QTimeZone>
#include <optional>
#include <utility>

// Runs a parsed query over query notes, and groups and summarises its results. Every field a
// query names is read through value(), so conditions, sorting, cells, groups and summaries agree.
namespace NoteQueryEngine {

// The notes in `folder`, carrying `tags`, passing `filter`, sorted and cut to `limit`. `now` and
// `timeZone` (the calendar's zone) give the days that "today", "yesterday" and "tomorrow" name.
QList<QueryNote> run(const NoteQuery &query, const QList<QueryNote> &notes,
                     const QDateTime &now = QDateTime::currentDateTimeUtc(),
                     const QTimeZone &timeZone = QTimeZone::systemTimeZone());

// The built-in fields "title", "path", "folder", "tags" / "tag" (joined with ", ") and "modified"
// ("yyyy-MM-dd" in the local time zone), in any letter case; any other name is a property looked
// up without regard to letter case. Absent when the note has no such value.
std::optional<QString> value(const QString &field, const QueryNote &note);

using Group = std::pair<std::optional<QString>, QList<QueryNote>>;

// The notes grouped by the exact text of a field, groups in the order their first note appears;
// an absent or empty value forms the absent-key group.
QList<Group> grouped(const QList<QueryNote> &notes, const QString &field);

// The summary of a column as shown under it: a count, or a sum / average / min / max of the
// values that read as numbers (absent when none do).
std::optional<QString> summary(NoteQuery::Summary summary, const QString &field, const QList<QueryNote> &notes);

} // namespace NoteQueryEngine
