#include "TovelCore/Vault/FileAccess.h"

#include "TovelCore/Support/TovelError.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHashFunctions>
#include <QStringDecoder>
#include <QStandardPaths>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileAccess {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

Contents readContents(const QString &path, bool withMetadata, QByteArray *into = nullptr)
{
    const QByteArray encoded = QFile::encodeName(path);
    // Non-blocking so that opening a FIFO returns at once; the type check below then refuses it.
    Descriptor fd(::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0)
        throw FileError::fromErrno(path, errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw FileError::fromErrno(path, errno);
    if (S_ISDIR(info.st_mode))
        throw FileError::fromErrno(path, EISDIR);
    if (!S_ISREG(info.st_mode))
        throw FileError(QStringLiteral("Not a regular file"), path, EINVAL);

    Contents contents;
    if (withMetadata) {
        contents.modified = modificationDate(&info);
        contents.identity = FileIdentity::fromStat(&info);
    }
    QByteArray &bytes = into ? *into : contents.bytes;
    // Read straight into the array, growing it when the file is longer than its size said.
    qsizetype filled = 0;
    bytes.resize(std::max<qsizetype>(qsizetype(info.st_size), 0) + 1);
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(path, errno);
        }
        if (n == 0)
            break;
        filled += n;
    }
    bytes.resize(filled);
    return contents;
}

} // namespace

Contents read(const QString &path)
{
    return readContents(path, true);
}

Contents readInto(const QString &path, QByteArray &buffer)
{
    return readContents(path, true, &buffer);
}

QByteArray readAll(const QString &path)
{
    return readContents(path, false).bytes;
}

namespace {

// Writes every byte to `fd`, or answers the errno that stopped it.
int writeFully(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        written += n;
    }
    return 0;
}

// Where a write to `path` lands: the file a symbolic link leads to, else the path itself (a
// link that leads nowhere is replaced by the file).
QByteArray writeTarget(const QString &path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
        return encoded;
    char *real = ::realpath(encoded.constData(), nullptr);
    if (!real)
        return encoded;
    QByteArray target(real);
    ::free(real);
    return target;
}

// 0 or the errno of a rename that never replaces.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // File systems without the no-replace rename: a hard link fails just the same on a taken name.
    if (::link(from.constData(), to.constData()) != 0) {
        // A folder can't be hard-linked: the rename's own reason is the one to report then.
        return error == EINVAL && errno == EPERM ? EINVAL : errno;
    }
    if (::unlink(from.constData()) != 0) {
        const int unlinkError = errno;
        ::unlink(to.constData());
        return unlinkError;
    }
    return 0;
}

// A complete, synced copy of the new bytes under a hidden name beside the file they replace.
struct WrittenBeside {
    QByteArray target;    // where the bytes belong (a symbolic link's target)
    QByteArray temporary; // where they are now
    FileStamp stamp;      // the new file as written; a rename leaves it so
};

FileStamp stampFromStat(const struct stat &info)
{
    return {FileIdentity::fromStat(&info), qint64(info.st_size),
            qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

WrittenBeside writeBeside(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    WrittenBeside written;
    written.target = writeTarget(path);
    const QByteArray &target = written.target;
    struct stat existing {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    if (replacing && S_ISDIR(existing.st_mode))
        throw FileError::fromErrno(path, EISDIR);
    // A file the user made read-only stays as it is: the rename below would not ask.
    if (replacing && ::access(target.constData(), W_OK) != 0)
        throw FileError::fromErrno(path, errno);

    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
    // Every write is checked here, the final flush included: a full disk that took none of the
    // bytes must fail the save rather than put an empty file in the note's place.
    QByteArray &temporary = written.temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder + "/.tovel-save-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            throw FileError::fromErrno(path, errno);
    }
    const auto fail = [&](int error) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        throw FileError::fromErrno(path, error);
    };
    const mode_t mode = ownerOnly ? mode_t(S_IRUSR | S_IWUSR) : replacing ? mode_t(existing.st_mode & 07777) : mode_t(0);
    if ((ownerOnly || replacing) && ::fchmod(fd, mode) != 0)
        fail(errno);
    if (const int error = writeFully(fd, bytes))
        fail(error);
    if (::fsync(fd) != 0 && errno != EINVAL)
        fail(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(errno);
    written.stamp = stampFromStat(info);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR)
        fail(errno);
    return written;
}

bool holdsExpected(const QByteArray &path, const ExpectedOnDisk &expected)
{
    if (!expected.hash && !expected.stamp)
        return true;
    struct stat info {};
    if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (!expected.hash)
        return stampFromStat(info) == *expected.stamp;
    try {
        return contentHash(readAll(QFile::decodeName(path))) == *expected.hash;
    } catch (const FileError &) {
        return false;
    }
}

// Set while a NameSwapRefusal lives: the error a swap of two names fails with.
std::atomic<int> refusedSwapError{0};

// 0 or the errno of a swap of the two names. Both must exist (else ENOENT, as the kernel answers
// before it asks the file system); a file system that can't swap answers EINVAL or the like.
int swapNames(const QByteArray &first, const QByteArray &second)
{
    if (const int refused = refusedSwapError.load()) {
        struct stat info {};
        if (::lstat(first.constData(), &info) != 0 || ::lstat(second.constData(), &info) != 0)
            return ENOENT;
        return refused;
    }
    return ::renameat2(AT_FDCWD, first.constData(), AT_FDCWD, second.constData(), RENAME_EXCHANGE) == 0 ? 0 : errno;
}

// After the swap found another program's file: it takes its name back. What comes back under the
// hidden name is the new file, unless yet another write replaced it in that instant: that one is
// the other program's latest, and it keeps the place.
void putBack(const WrittenBeside &written, const QString &path)
{
    if (::renameat2(AT_FDCWD, written.temporary.constData(), AT_FDCWD, written.target.constData(), RENAME_EXCHANGE) != 0) {
        // The new file went from the name meanwhile: the other program's file takes the free name.
        if (const int error = renameNoReplace(written.temporary, written.target))
            throw FileError::fromErrno(path, error);
        return;
    }
    struct stat back {};
    const bool ours = ::lstat(written.temporary.constData(), &back) == 0 && S_ISREG(back.st_mode)
        && stampFromStat(back) == written.stamp;
    if (ours || ::rename(written.temporary.constData(), written.target.constData()) != 0)
        ::unlink(written.temporary.constData());
}

} // namespace

void writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    const WrittenBeside written = writeBeside(path, bytes, ownerOnly);
    if (::rename(written.temporary.constData(), written.target.constData()) != 0) {
        const int error = errno;
        ::unlink(written.temporary.constData());
        throw FileError::fromErrno(path, error);
    }
}

std::optional<FileStamp> replaceIfUnchanged(const QString &path, const QByteArray &bytes, const ExpectedOnDisk &expected)
{
    const WrittenBeside written = writeBeside(path, bytes, false);
    const QByteArray &temporary = written.temporary;
    const auto fail = [&](int error) {
        ::unlink(temporary.constData());
        throw FileError::fromErrno(path, error);
    };
    // A swap that finds no file at the name: it went since the caller looked (another program
    // deleted it, or renamed it away before the caller could learn of it). A file that shows up
    // there right after is another program's, and the next swap looks at it.
    constexpr int swapAttempts = 3;
    int error = ENOENT;
    for (int attempt = 0; attempt < swapAttempts && error == ENOENT; ++attempt) {
        error = swapNames(temporary, written.target);
        if (error == ENOENT && !exists(QFile::decodeName(written.target)))
            fail(ENOENT);
    }
    if (error == 0) {
        if (!holdsExpected(temporary, expected)) {
            putBack(written, path);
            return std::nullopt;
        }
        ::unlink(temporary.constData()); // the old file, as expected
        return written.stamp;
    }
    if (error != EINVAL && error != ENOSYS && error != EOPNOTSUPP)
        fail(error);
    // No swap on this file system: one more look at the file, as late as it can be taken, and a
    // plain rename. Another program's write, delete or rename in the instant between the two is
    // the one case left that a file system without the swap can't tell.
    if (!exists(QFile::decodeName(written.target)))
        fail(ENOENT);
    if (!holdsExpected(written.target, expected)) {
        ::unlink(temporary.constData());
        return std::nullopt;
    }
    if (::rename(temporary.constData(), written.target.constData()) != 0)
        fail(errno);
    return written.stamp;
}

NameSwapRefusal::NameSwapRefusal(int error)
    : m_previous(refusedSwapError.exchange(error))
{
}

NameSwapRefusal::~NameSwapRefusal()
{
    refusedSwapError.store(m_previous);
}

bool createExclusively(const QString &path, const QByteArray &bytes)
{
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray to = QFile::encodeName(path);
    // A hidden name, so that the vault's listing never shows the file while it is being written;
    // created like any new file (0666 less the umask), unlike a temporary file's 0600.
    QByteArray from;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        from = QFile::encodeName(folder + QStringLiteral("/.tovel-new-")
                                 + QString::number(QRandomGenerator::global()->generate64(), 36));
        fd = ::open(from.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            throw FileError::fromErrno(path, errno);
    }
    const auto fail = [&](int error) {
        ::unlink(from.constData());
        throw FileError::fromErrno(path, error);
    };
    {
        Descriptor file(fd);
        if (const int error = writeFully(fd, bytes))
            fail(error);
        if (::fsync(fd) != 0)
            fail(errno);
    }
    bool placed = false;
    try {
        placed = moveWithoutReplacing(QFile::decodeName(from), path);
    } catch (const FileError &) {
        ::unlink(from.constData());
        throw;
    }
    if (!placed)
        ::unlink(from.constData());
    return placed;
}

bool moveWithoutReplacing(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int error = renameNoReplace(source, target);
    if (error == EEXIST && source != target && isSameFile(from, to)) {
        // The same file under another spelling (a case-only rename on a case-insensitive volume):
        // step aside to a free hidden name, then to the new spelling; put it back if that fails.
        const QByteArray aside = QFile::encodeName(QFileInfo(from).absolutePath() + QStringLiteral("/.tovel-move-")
                                                   + QString::number(QRandomGenerator::global()->generate64(), 36));
        error = renameNoReplace(source, aside);
        if (error == 0) {
            error = renameNoReplace(aside, target);
            if (error != 0)
                renameNoReplace(aside, source);
        }
    }
    if (error == 0)
        return true;
    if (error == EEXIST)
        return false;
    throw FileError::fromErrno(to, error);
}

bool isSameFile(const QString &a, const QString &b)
{
    struct stat first {}, second {};
    return ::lstat(QFile::encodeName(a).constData(), &first) == 0 && ::lstat(QFile::encodeName(b).constData(), &second) == 0
        && first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

void moveToTrash(const QString &path)
{
    if (!exists(path))
        throw FileError::fromErrno(path, ENOENT);
    // Without a usable home Trash the system's trash call moves the file into a "files" folder of
    // the working directory and reports success: the folders are made here first, and a place
    // that is no absolute path in a Trash is undone and reported.
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    for (const QString &sub : {QStringLiteral("/files"), QStringLiteral("/info")}) {
        try {
            makeFolders(trash + sub);
        } catch (const FileError &error) {
            throw FileError(QStringLiteral("The Trash folder can't be used: ") + error.message(), path, error.errorNumber());
        }
    }
    QFile file(path);
    if (!file.moveToTrash())
        throw FileError(file.errorString().isEmpty() ? QStringLiteral("The Trash is not available.") : file.errorString(), path);
    const QString placed = file.fileName();
    if (QFileInfo(placed).isAbsolute() && placed.contains(QStringLiteral("Trash")))
        return;
    const QString stray = QFileInfo(placed).absoluteFilePath();
    try {
        moveWithoutReplacing(stray, path);
    } catch (const FileError &) {
    }
    throw FileError(QStringLiteral("The Trash is not available."), path);
}

void makeFolders(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    struct stat info {};
    if (::stat(QFile::encodeName(clean).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return;
        throw FileError::fromErrno(clean, ENOTDIR);
    }
    const qsizetype slash = clean.lastIndexOf(QLatin1Char('/'));
    if (slash > 0)
        makeFolders(clean.left(slash));
    if (::mkdir(QFile::encodeName(clean).constData(), 0777) != 0 && errno != EEXIST)
        throw FileError::fromErrno(clean, errno);
}

std::optional<QDateTime> modificationDate(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return modificationDate(&info);
}

std::optional<QDateTime> modificationDate(const struct stat *info)
{
    const qint64 ms = qint64(info->st_mtim.tv_sec) * 1000 + info->st_mtim.tv_nsec / 1000000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return stampFromStat(info);
}

QDateTime FileStamp::modified() const
{
    return QDateTime::fromMSecsSinceEpoch(modifiedNs / 1000000, Qt::UTC);
}

bool exists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace FileAccess

quint64 FileAccess::contentHash(QByteArrayView bytes)
{
    constexpr size_t seed = 0x746f76656cU;
    return quint64(qHashMulti(seed, bytes.size(), qHash(bytes, seed)));
}

std::optional<QString> FileAccess::readUtf8(const QString &path)
{
    QByteArray bytes;
    try {
        bytes = readAll(path);
    } catch (const FileError &) {
        return std::nullopt;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
