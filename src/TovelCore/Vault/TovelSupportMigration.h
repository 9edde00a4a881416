#pragma once

#include <QString>
#include <QStringList>

// The one-time import of version histories that an older installation left in the support
// folder under the user's real home folder. The application shell runs it after launch, guarded
// by the preference `completedKey`.
namespace TovelSupportMigration {

struct ImportResult {
    QStringList imported; // vault folder names whose history was copied, ascending
    QStringList failed;   // names whose copy failed, ascending
    bool isEmpty() const { return imported.isEmpty() && failed.isEmpty(); }
    bool operator==(const ImportResult &) const = default;
};

// "TovelHistoryImported": the Boolean preference the caller sets once nothing is left to import.
inline const QString completedKey = QStringLiteral("TovelHistoryImported");

// The home folder of the current user from the password database, else Qt's home folder.
QString realHome();

// The support folders earlier installations on this system used and this one does not: none, as
// every build here has kept its support folder in the user's data folder, so there is nothing to
// bring across and the import never asks.
QStringList legacyRoots();

// `supportFolder` + "snapshots".
QString snapshotsFolder(const QString &supportFolder);

// Where `importSnapshots` builds each copy before renaming it into "snapshots": beside it, on
// the same volume, and outside what the history store reads.
QString stagingFolder(const QString &supportFolder);

// Vault folder names in the first legacy root that has any that the current support folder
// lacks, sorted; names beginning with "." never count. Unreadable folders count as empty.
QStringList pendingVaults(const QStringList &legacyRoots, const QString &destinationRoot);

// Copies every vault folder of `legacyRoot`'s history that `destinationRoot` does not have yet.
// Throws FileError when the target "snapshots" folder cannot be created or the source cannot
// be listed; a vault whose copy fails is reported in `failed` and leaves nothing behind. A vault
// appears under "snapshots" only once its copy is whole, also when the process dies halfway.
ImportResult importSnapshots(const QString &legacyRoot, const QString &destinationRoot);

} // namespace TovelSupportMigration
