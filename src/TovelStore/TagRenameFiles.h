#pragma once

#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/TovelNote.h"
#include "TovelStore/BackgroundNoteWrite.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class SnapshotStore;

// A tag's new name written into every note file that carries it, off the window's thread. The
// store lists the files; this reads, rewrites and reads back each one and answers what happened.
namespace TagRenameFiles {

struct File {
    QString id;
    QString fileUrl;
};

// What a rewrite under way has written so far, for the writes of notes queued behind it: each
// expects the file as the rewrite leaves it.
class Progress {
public:
    // What a write of `fileUrl` queued behind the rewrite finds there: the rewritten bytes, or
    // `asRead` when the rewrite leaves the file alone. Filled in by the time that write runs.
    std::shared_ptr<const ExpectedFile> expectationFor(const QString &fileUrl, const ExpectedFile &asRead);
    // The rewrite's own thread: the file is done with (`writtenHash` absent when left alone).
    void finished(const QString &fileUrl, std::optional<quint64> writtenHash);

private:
    QMutex m_mutex;
    QHash<QString, quint64> m_written;
    QHash<QString, std::shared_ptr<ExpectedFile>> m_waiting;
};

struct Plan {
    QString from; // both without "#" and blanks
    QString to;
    QString vaultRoot;
    QStringList grantedFolders;
    QList<File> files;
    std::shared_ptr<SnapshotStore> snapshots;
    int lockWaitMs = 300;
    std::shared_ptr<Progress> progress;
};

struct Written {
    QString fileUrl;
    FileAccess::FileStamp stamp; // the file as the rewrite left it
};

struct Outcome {
    QList<Written> written;
    QList<TovelNote> read;        // the rewritten notes as their files now hold them
    qsizetype unreadable = 0;     // rewritten, but could not be read back
    // "Couldn't rewrite <name>: <reason>" for the last file that could not be written.
    std::optional<QString> failure;
    int count() const { return int(written.size()); }
};

// Any thread. Files outside the vault (a note file that links elsewhere), unreadable files and
// files without the tag are left alone; a file another program changes while it is rewritten is
// read again, and reported when it keeps changing.
Outcome rewrite(const Plan &plan);

} // namespace TagRenameFiles
