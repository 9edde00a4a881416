#pragma once

#include <QHashFunctions>
#include <QString>
#include <optional>

struct stat;

// The identity of a file that survives renames and moves within its volume: the device it lies
// on and its inode number (as text, so it prints and compares like an opaque identifier).
struct FileIdentity {
    qint64 volume = 0;
    QString file;

    // The identity of the file at `path` (symbolic links followed); absent when it can't be read.
    static std::optional<FileIdentity> of(const QString &path);
    static FileIdentity fromStat(const struct stat *info);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

inline size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept
{
    return qHashMulti(seed, identity.volume, identity.file);
}
