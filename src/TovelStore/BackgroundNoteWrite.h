#pragma once

#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The writes of notes' files that leave the main thread and queue behind one another.

// What a background write of a note's file expects to find there: the file as the note was read
// (its date and hash), or the bytes of the write queued before it.
struct ExpectedFile {
    std::optional<QDateTime> loaded;
    std::optional<quint64> hash;
    bool selfWrittenWithoutHash = false; // an own write the store holds no hash of
    // The write queued before went to this conflict copy: the writes behind it carry the same
    // typing on, which the store brings into that copy, and leave the file alone.
    std::optional<QString> conflictCopy;
};

// A write's place among the queued writes of one file: it expects the file as the note was read,
// or, behind another write, as that one leaves it; and it leaves its own result for the next.
struct NoteWriteTurn {
    ExpectedFile asRead;
    std::shared_ptr<const ExpectedFile> queuedBefore;
    std::shared_ptr<ExpectedFile> leaves;
    std::function<void(const QString &fileUrl)> afterCheck; // the store's test hook, if any
    // On the queue, once the write before it has ended.
    ExpectedFile expected() const { return queuedBefore ? *queuedBefore : asRead; }
};

// Whether another program wrote the file since: the same test as a save's, on any thread.
bool changedSince(const QString &fileUrl, const ExpectedFile &expected);

// What the write must find in the file's place at the instant it replaces it: the bytes expected
// when their hash is known, else the file as it is now (looked at before the test above).
FileAccess::ExpectedOnDisk expectedOnDisk(const QString &fileUrl, const ExpectedFile &expected);

// How a background write of a note's file ended.
struct NoteFileWrite {
    // vanished: the file was deleted or renamed away before the write took its place (nothing written)
    enum Kind { written, conflict, failed, vanished } kind = failed;
    QString message;                        // failed: the system's reason
    QString copyUrl;                        // conflict: where the note's text went
    bool copyCreated = false;
    bool intoEarlierCopy = false;           // conflict: the copy is the one of the write queued before
    std::optional<QDateTime> modified;      // written: the file's date after the write
    std::optional<FileIdentity> identity;   // written: the file's identity after the write
    // written: the file as the write left it (date in UTC, size), to tell the store's own write
    // from another program's that comes before the store takes this outcome in
    QDateTime leftModified;
    qint64 leftSize = -1;
};
