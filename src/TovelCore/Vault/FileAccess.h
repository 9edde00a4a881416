#pragma once

#include "TovelCore/Support/TovelError.h"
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

// The same, with the bytes in `buffer` (its capacity is reused: loading many files through one
// buffer saves an allocation per file). The returned Contents has no bytes.
Contents readInto(const QString &path, QByteArray &buffer);

// Just the bytes.
QByteArray readAll(const QString &path);

// The text of a file that is valid UTF-8 (a leading byte-order mark is dropped); absent when it
// cannot be read or is not UTF-8.
std::optional<QString> readUtf8(const QString &path);

// Writes `bytes` to `path` atomically: a temporary file beside it takes every byte and is synced,
// then replaces it, so a failure at any step (a full disk among them) throws and leaves the old
// file as it was. A symbolic link at `path` is followed: its target is replaced. The file keeps the
// old file's permissions (a new one gets the umask's); `ownerOnly` makes it readable and writable
// by its owner alone. A read-only file is refused. Every file the application writes whole goes
// through here or through replaceIfUnchanged below.
void writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly = false);

// What one look at a file found: which file it is, its length and its modification time to the
// nanosecond. Two looks that find the same stamp found the same file, untouched in between (short
// of a rewrite of the same length within one tick of the file system's clock).
struct FileStamp {
    FileIdentity identity;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    // The modification date as modificationDate() gives it (milliseconds, UTC).
    QDateTime modified() const;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file at `path` (symbolic links followed); absent when it can't be read.
std::optional<FileStamp> stampOf(const QString &path);

// What the file a write replaces must be for the write to go ahead: a regular file holding the
// bytes whose contentHash is `hash` when that is known, else the very file `stamp` describes.
// Neither: whatever is there.
struct ExpectedOnDisk {
    std::optional<quint64> hash;
    std::optional<FileStamp> stamp;
};

// Writes `bytes` to `path` as writeAtomically does, but takes the file's place only if the file
// there at that very instant is the one `expected` describes: the new file and the old one swap
// names in one step, and the old one, now under the new file's hidden name, is looked at. When
// another program wrote in between, its file is swapped back, nothing of `bytes` is left, and the
// answer is absent. A file that went meanwhile is never written anew (a rename may have taken it):
// FileError with ENOENT, and nothing written. Where the file system can't swap names (some network
// and user-space file systems), the file is looked at once more just before a plain rename
// replaces it. Answers the stamp of the file written.
std::optional<FileStamp> replaceIfUnchanged(const QString &path, const QByteArray &bytes, const ExpectedOnDisk &expected);

// While one lives, swapping two names fails with `error` as on a file system that can't swap
// (EINVAL, ENOSYS or EOPNOTSUPP), so that tests run the road replaceIfUnchanged takes there on
// one that can. For tests only: it holds for every thread of the process.
class NameSwapRefusal {
public:
    explicit NameSwapRefusal(int error);
    ~NameSwapRefusal();
    NameSwapRefusal(const NameSwapRefusal &) = delete;
    NameSwapRefusal &operator=(const NameSwapRefusal &) = delete;

private:
    int m_previous;
};

// Writes `bytes` to a new file at `path`, never replacing anything there: the bytes go to a
// temporary file first, which is then renamed into place only if the name is still free. Returns
// false when something already exists at `path` (nothing is written then).
bool createExclusively(const QString &path, const QByteArray &bytes);

// Gives the file or folder at `from` the name `to` (on the same volume), never replacing anything
// at `to`, even something that appears while this runs: the no-replace rename of the kernel, or a
// hard link and an unlink where the file system lacks it. A `to` that names `from` itself under
// another letter case (a case-insensitive volume) is renamed through a hidden temporary name.
// Returns false when something else already exists at `to`; throws FileError for other failures.
bool moveWithoutReplacing(const QString &from, const QString &to);

// True when both paths name one file (the same device and inode; links not followed): the two
// spellings of a name on a case-insensitive volume, or two hard links.
bool isSameFile(const QString &a, const QString &b);

// Moves the file or folder at `path` to the user's Trash (the freedesktop trash of its volume).
// Never deletes instead: when the Trash can't take it, throws FileError and leaves it in place.
void moveToTrash(const QString &path);

// Creates the folder at `path` with every missing folder above it; an existing folder is fine.
void makeFolders(const QString &path);

// The content modification date of the file at `path` (links followed), UTC; absent when it
// can't be read.
std::optional<QDateTime> modificationDate(const QString &path);
std::optional<QDateTime> modificationDate(const struct stat *info);

// A digest of a file's bytes, to tell two reads of one file apart within a run of the
// application (not stable across versions of it: never store it). Mixes in the length.
quint64 contentHash(QByteArrayView bytes);

// True when anything (a file, a folder, a link, even a broken one) exists at `path`.
bool exists(const QString &path);

} // namespace FileAccess
