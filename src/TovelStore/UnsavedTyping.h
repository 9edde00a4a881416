#pragma once

#include <QList>
#include <QString>
#include <optional>

// Typing that has not reached its note's file yet, kept in the application's support folder (never
// in the vault) until it has, so that a crash, a kill, a full or read-only disk or a vault folder
// that went away loses none of it. One small file per note of a vault; any thread.
namespace UnsavedTyping {

struct Kept {
    QString vaultRoot;
    QString noteId;
    QString fileUrl;
    // The note's whole text as its file would hold it.
    QString contents;
    friend bool operator==(const Kept &, const Kept &) = default;
};

// The folder the typing is kept in; absent when the system names no support folder.
std::optional<QString> folder();
// Replaces what was kept for the note; false when it could not be written.
bool keep(const Kept &kept);
// The same, written by a background thread: a note of megabytes took the window's thread several
// milliseconds to encode and write. Writes and forgets are done in the order they were asked, so a
// newer text is never overtaken by an older one, and a text not yet written gives way to a newer
// one for the same note.
void keepInBackground(const Kept &kept);
// Waits until every write asked for in the background is done.
void waitForBackgroundWrites();
// Removes what was kept for the note, in the background after any write asked for before.
void forget(const QString &vaultRoot, const QString &noteId);
// Everything kept for the vault, in no particular order, once the background writes are done.
// Files that cannot be read are skipped.
QList<Kept> keptFor(const QString &vaultRoot);

} // namespace UnsavedTyping
