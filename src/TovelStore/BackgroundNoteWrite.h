#pragma once

#include "TovelCore/Vault/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The writes of notes' files that leave the main thread and queue behind one another.

// What a background write of a note's file expects to find there: the file as the note was read
// (its date and hash), or the bytes of the write queued before it.
struct ExpectedFile {
    std::optional<QDateTime> loaded;
    std::optional<quint64> hash;
    bool selfWrittenWithoutHash = false; // an own write the store holds no hash of
};

// Whether another program wrote the file since: the same test as a save's, on any thread.
bool changedSince(const QString &fileUrl, const ExpectedFile &expected);

// How a background write of a note's file ended.
struct NoteFileWrite {
    enum Kind { written, conflict, failed } kind = failed;
    QString message;                        // failed: the system's reason
    QString copyUrl;                        // conflict: where the note's text went
    bool copyCreated = false;
    std::optional<QDateTime> modified;      // written: the file's date after the write
    std::optional<FileIdentity> identity;   // written: the file's identity after the write
};
