#pragma once

#include <QDateTime>
#include <QString>

class Preferences;

// The two intents that write into the vault without any window: they find the vault themselves
// (IntentVaultAccess) and touch only its files; a running application sees the change through
// its watcher. Both throw IntentError for their own failures and let the daily-note rules' and
// the file system's errors through unchanged.
namespace WritingIntents {

// Adds `text` as one capture line to today's daily note, with the folder, title format and line
// format of `preferences`. No version-history snapshot is taken of the note's previous text.
void appendToDailyNote(const QString &text, const Preferences &preferences,
                       const QDateTime &now = QDateTime::currentDateTime());

// Writes `contents` verbatim (UTF-8, no byte-order mark) to a new note directly in the vault
// folder, named after `title` with every "/" made "-". Never replaces a file: one that exists,
// or appears meanwhile, is the duplicate error. A title that would name no file of its own in the
// vault folder (empty, a NUL, beginning with ".") is refused.
void createNote(const QString &title, const QString &contents, const Preferences &preferences);

} // namespace WritingIntents
