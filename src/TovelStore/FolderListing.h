#pragma once

#include <QString>
#include <QStringList>

namespace FolderListing {

// `folder` ("a/b/c", vault-relative) and the folders above it that `folders` lacks, top first:
// what withFolder adds, and all that a caller who checked the listed folders before must check.
inline QStringList missingFolders(const QStringList &folders, const QString &folder)
{
    QStringList missing;
    QString path;
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = path.isEmpty() ? part : path + QLatin1Char('/') + part;
        if (!folders.contains(path) && !missing.contains(path))
            missing.append(path);
    }
    return missing;
}

// The vault's folder list with `folder` and every folder above it in it, those missing added at
// the end. The store made that folder itself a moment ago: adding it spares walking every file of
// the vault to list the folders again.
inline QStringList withFolder(QStringList folders, const QString &folder)
{
    folders.append(missingFolders(folders, folder));
    return folders;
}

} // namespace FolderListing
