#pragma once

#include "TovelCore/Vault/FileIdentity.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

// What reconciling a batch of outside changes needs to know of one reported path. Gathering it
// reads the disk (links resolved, the file's state, the note read), so it is done in one pass that
// may run off the main thread; the main thread then decides on these facts alone.
struct OutsidePathFacts {
    QString path; // symbolic links resolved, standardised
    bool exists = false;
    bool isFolder = false;
    qint64 size = -1;
    QDateTime modified; // UTC; what an own write's fingerprint is compared with
    // Below the vault's root and not hidden: only then are the rest filled in.
    bool inVault = false;
    bool isNoteKind = false;
    QString id;
    // For an existing note file: its identity now and the note read from "<root>/<id>" (absent
    // when it could not be read).
    std::optional<FileIdentity> identity;
    std::optional<TovelNote> note;
};

namespace OutsideChangeFacts {

// Hidden below the vault root: a dot-file, or anything inside a dot-folder such as ".tovel".
// The folders above the root don't count, so a vault kept inside a dot-folder still sees changes.
bool isHiddenBelowRoot(QStringView relative);

// The facts of every path of the batch, in the order given. Any thread.
QList<OutsidePathFacts> gather(const QStringList &paths, const QString &vaultRoot);

// The facts of the existing note file with `id`, or null.
const OutsidePathFacts *noteFile(const QList<OutsidePathFacts> &facts, const QString &id);

} // namespace OutsideChangeFacts
