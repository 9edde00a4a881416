/*
 * Builds a file's identity from stat: the device number plus the inode number as decimal text; an
 * empty path never reaches stat.
 */
#include "TovelCore/Vault/FileIdentity.h"

#include <QFile>

#include <sys/stat.h>

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return fromStat(&info);
}

FileIdentity FileIdentity::fromStat(const struct stat *info)
{
    return FileIdentity{qint64(info->st_dev), QString::number(quint64(info->st_ino))};
}
