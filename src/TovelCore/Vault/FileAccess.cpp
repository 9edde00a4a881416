#include "TovelCore/Vault/FileAccess.h"

#include "TovelCore/Support/TovelError.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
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

Contents readContents(const QString &path, bool withMetadata)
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
        const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        contents.modified = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        contents.identity = FileIdentity::fromStat(&info);
    }
    QByteArray &bytes = contents.bytes;
    bytes.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError::fromErrno(path, errno);
        }
        if (n == 0)
            break;
        bytes.append(buffer, qsizetype(n));
    }
    return contents;
}

} // namespace

Contents read(const QString &path)
{
    return readContents(path, true);
}

QByteArray readAll(const QString &path)
{
    return readContents(path, false).bytes;
}

void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(file.errorString(), path);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw FileError(reason, path);
    }
    if (!file.commit())
        throw FileError(file.errorString(), path);
}

} // namespace FileAccess
