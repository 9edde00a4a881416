#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Remembered vault folders. A bookmark is a small record of what identified the folder when it
// was remembered: its path and name, the mount point of its volume, and its device and inode.
// It resolves to the folder when the folder is still there; it is stale when the folder at the
// recorded path is no longer the same one (another folder now has its name).
namespace VaultBookmarkAccess {

struct Resolved {
    QString url;
    bool isStale = false;
    friend bool operator==(const Resolved &, const Resolved &) = default;
};

struct Label {
    QString name;
    QString path;
    friend bool operator==(const Label &, const Label &) = default;
};

// The bookmark of the folder at `folderUrl`; nothing when it cannot be read.
std::optional<QByteArray> makeBookmark(const QString &folderUrl);

// The same record of a single regular file (an application's desktop entry); `resolve` then
// leads to that file.
std::optional<QByteArray> makeFileBookmark(const QString &fileUrl);

// The folder the bookmark leads to. Throws FileError with the system's description when the
// bookmark is unreadable or the folder is gone.
Resolved resolve(const QByteArray &bookmark);

// The folder's name and path as recorded, without looking at the disk.
std::optional<Label> label(const QByteArray &bookmark);

// Whether the volume the folder was on is mounted now; true when the bookmark records no volume.
bool isVolumeMounted(const QByteArray &bookmark);

// Whether `folderUrl` is an existing folder, answered within `timeoutSeconds`: a hung file
// system gives false at the limit. The probe then finishes on its own thread and its late answer
// is dropped safely. `probe` replaces the file-system check (for tests).
bool isReachable(const QString &folderUrl, double timeoutSeconds,
                 const std::function<bool(const QString &)> &probe = {});

} // namespace VaultBookmarkAccess
