/*
 * Brings version histories from an older support folder into the current one, and tells beforehand
 * which are missing. `pendingVaults` compares the names under an old root's "snapshots" with those
 * at the destination; `importSnapshots` then takes one root and copies the missing folders,
 * building each in the staging folder and moving it into place by a rename. No state is kept
 * between calls: what is on disk decides what is left, so a repeated import takes up just the
 * names still missing.
 */
#include "TovelCore/Vault/TovelSupportMigration.h"

#include "TovelCore/Support/TovelError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <pwd.h>
#include <unistd.h>

namespace TovelSupportMigration {

namespace {

// A missing or unreadable folder gives the same empty list as an empty one; `ok` tells them apart
// for a caller that must know.
QStringList entryNames(const QString &folder, bool *ok = nullptr)
{
    QDir dir(folder);
    const bool readable = dir.exists() && dir.isReadable();
    if (ok)
        *ok = readable;
    if (!readable)
        return {};
    return dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Copies `source` (a folder) to `target`, which must not exist yet. Symbolic links are copied
// as links, so a link inside an old history never pulls in files from elsewhere.
bool copyFolder(const QString &source, const QString &target)
{
    // mkdir fails on an existing folder, which enforces the precondition. A false return from
    // further down leaves a partial copy, which `importSnapshots` removes.
    if (!QDir().mkdir(target))
        return false;
    QDir dir(source);
    if (!dir.isReadable())
        return false;
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        const QString destination = target + QLatin1Char('/') + entry.fileName();
        bool ok;
        // Links are tested first because isDir follows them: a link to a folder would otherwise be
        // copied as a whole tree.
        if (entry.isSymLink())
            ok = QFile::link(entry.symLinkTarget(), destination);
        else if (entry.isDir())
            ok = copyFolder(entry.filePath(), destination);
        else
            ok = QFile::copy(entry.filePath(), destination);
        if (!ok)
            return false;
    }
    return true;
}

} // namespace

QString realHome()
{
    // The record lives in storage of the C library that a later lookup may overwrite, so the path
    // is copied out at once.
    if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_dir && *entry->pw_dir)
        return QString::fromLocal8Bit(entry->pw_dir);
    return QDir::homePath();
}

QStringList legacyRoots()
{
    return {};
}

QString snapshotsFolder(const QString &supportFolder)
{
    return QDir(supportFolder).filePath(QStringLiteral("snapshots"));
}

QString stagingFolder(const QString &supportFolder)
{
    return QDir(supportFolder).filePath(QStringLiteral(".history-import"));
}

QStringList pendingVaults(const QStringList &roots, const QString &destinationRoot)
{
    const QStringList currentList = entryNames(snapshotsFolder(destinationRoot));
    const QSet<QString> current(currentList.begin(), currentList.end());
    for (const QString &root : roots) {
        bool ok = false;
        const QStringList names = entryNames(snapshotsFolder(root), &ok);
        if (!ok)
            continue;
        QStringList pending;
        for (const QString &name : names) {
            if (!name.startsWith(QLatin1Char('.')) && !current.contains(name))
                pending.append(name);
        }
        // The first root with something missing ends the search: with {a} at the destination and
        // roots holding {a} and {a, b}, the result is [b].
        if (!pending.isEmpty()) {
            std::sort(pending.begin(), pending.end());
            return pending;
        }
    }
    return {};
}

ImportResult importSnapshots(const QString &legacyRoot, const QString &destinationRoot)
{
    ImportResult result;
    const QString source = snapshotsFolder(legacyRoot);
    // Tested before any folder is made, so that without an old history the destination stays
    // untouched.
    if (!QFileInfo(source).isDir())
        return result;
    const QString target = snapshotsFolder(destinationRoot);
    if (!QDir().mkpath(target))
        throw FileError(QStringLiteral("The folder couldn't be created."), target);
    const QStringList existingList = entryNames(target);
    const QSet<QString> existing(existingList.begin(), existingList.end());
    bool readable = false;
    QStringList names = entryNames(source, &readable);
    if (!readable)
        throw FileError(QStringLiteral("The folder couldn't be read."), source);
    std::sort(names.begin(), names.end());
    const QString staging = stagingFolder(destinationRoot);
    if (!QDir().mkpath(staging))
        throw FileError(QStringLiteral("The folder couldn't be created."), staging);
    for (const QString &name : names) {
        if (name.startsWith(QLatin1Char('.')) || existing.contains(name))
            continue;
        const QFileInfo entry(source + QLatin1Char('/') + name);
        if (!entry.isDir())
            continue;
        // The copy is made beside "snapshots" and renamed in only when whole: a history cut short
        // by a crash must never stand under the vault's name, where it would count as imported
        // and block the rest for good. Leftovers of such a crash are cleared before each copy.
        const QString staged = staging + QLatin1Char('/') + name;
        // `copyFolder` refuses a target that exists, so a leftover here would make this vault fail
        // on each run.
        QDir(staged).removeRecursively();
        const QString destination = target + QLatin1Char('/') + name;
        if (copyFolder(entry.filePath(), staged) && QDir().rename(staged, destination)) {
            result.imported.append(name);
        } else {
            QDir(staged).removeRecursively();
            result.failed.append(name);
        }
    }
    // rmdir removes only an empty folder: if a cleanup above failed, the staging folder stays and
    // the result is unaffected.
    QDir().rmdir(staging);
    return result;
}

} // namespace TovelSupportMigration
