#pragma once

#include "TovelCore/Vault/FileIdentity.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Pairs files that vanished from the vault with files that appeared in it when both are the same
// file by identity, so that a rename or move made by another program keeps the note's tabs,
// selection and history instead of looking like a deletion and a new note.
namespace RenameDetection {

struct Rename {
    QString oldID;
    QString newID;
    bool isMoveOnly = false; // same file name on both sides: moved to another folder

    friend bool operator==(const Rename &, const Rename &) = default;
};

// `vanished`: ids that were loaded but whose files are gone; `appeared`: relative paths of new
// files; `identities`: the identities recorded at load; `identityNow`: the identity of the file
// at a relative path now. Ambiguous identities pair with nothing; pairs come ascending by old id.
QList<Rename> pair(const QStringList &vanished, const QStringList &appeared,
                   const QHash<QString, FileIdentity> &identities,
                   const std::function<std::optional<FileIdentity>(const QString &)> &identityNow);

// The last path component of a path.
QString filename(const QString &path);
// The last path component without its extension: the title a note with that id would have.
QString title(const QString &path);

} // namespace RenameDetection
