#pragma once

#include <QString>
#include <QStringList>

namespace FolderListing {

// The vault's folder list with `folder` ("a/b/c", vault-relative) and every folder above it in
// it, those missing added at the end. The store made that folder itself a moment ago: adding it
// spares walking every file of the vault to list the folders again.
inline QStringList withFolder(QStringList folders, const QString &folder)
{
    QString path;
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        path = path.isEmpty() ? part : path + QLatin1Char('/') + part;
        if (!folders.contains(path))
            folders.append(path);
    }
    return folders;
}

} // namespace FolderListing
