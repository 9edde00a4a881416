#pragma once

#include "TovelCore/Vault/FileIdentity.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// Reading and writing whole note files. Reads take regular files only, so that a FIFO or a device
// that happens to carry a note's name fails at once instead of blocking the reader; writes go to a
// temporary file beside the target that then replaces it, so the target is always either the old
// file or the complete new one. Failures throw FileError with the system's description.
namespace FileAccess {

struct Contents {
    QByteArray bytes;
    std::optional<QDateTime> modified; // content modification date, UTC
    std::optional<FileIdentity> identity;
};

// The bytes of the regular file at `path` (symbolic links followed), with its modification date
// and identity as they were when it was read.
Contents read(const QString &path);

// Just the bytes.
QByteArray readAll(const QString &path);

// Writes `bytes` to `path` atomically. A symbolic link at `path` is followed: its target is replaced.
void writeAtomically(const QString &path, const QByteArray &bytes);

} // namespace FileAccess
