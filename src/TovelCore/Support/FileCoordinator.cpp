#include "TovelCore/Support/FileCoordinator.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QLockFile>
#include <QMutex>
#include <QWaitCondition>

namespace FileCoordinator {

namespace {

// The paths held in this process. A QLockFile alone does not separate two threads of one
// process reliably, so in-process writers queue here first.
QMutex heldMutex;
QWaitCondition released;
QSet<QString> held;

QString canonical(const QString &path)
{
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    // A file still to be created: its folder resolved, its name as given.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

struct WriteLock::State {
    QString key;
    std::unique_ptr<QLockFile> lockFile;
};

WriteLock::WriteLock(const QString &path, int timeoutMs) : m_state(std::make_unique<State>())
{
    m_state->key = canonical(path);
    {
        // The same bound as for another process: a writer of this process that hangs (or the
        // caller's own thread holding the lock already) must not block the caller for good.
        const QDeadlineTimer deadline(std::max(timeoutMs, 0));
        QMutexLocker locker(&heldMutex);
        while (held.contains(m_state->key)) {
            if (!released.wait(&heldMutex, deadline) && held.contains(m_state->key))
                throw FileError(QStringLiteral("The file is being written by another process."), path);
        }
        held.insert(m_state->key);
    }
    if (const auto support = TovelSupportDirectory::tovelFolder()) {
        const QString folder = *support + QStringLiteral("/Coordination");
        if (QDir().mkpath(folder)) {
            const QByteArray digest = QCryptographicHash::hash(m_state->key.toUtf8(), QCryptographicHash::Sha256).toHex();
            auto lockFile = std::make_unique<QLockFile>(folder + QLatin1Char('/') + QString::fromLatin1(digest) + QStringLiteral(".lock"));
            if (lockFile->tryLock(timeoutMs)) {
                m_state->lockFile = std::move(lockFile);
            } else if (lockFile->error() == QLockFile::LockFailedError) {
                QMutexLocker locker(&heldMutex);
                held.remove(m_state->key);
                released.wakeAll();
                throw FileError(QStringLiteral("The file is being written by another process."), path);
            }
            // A lock file that cannot be made at all (no permission, full disk) leaves the
            // in-process lock as the only one rather than refusing the write.
        }
    }
}

WriteLock::~WriteLock()
{
    if (m_state->lockFile)
        m_state->lockFile->unlock();
    QMutexLocker locker(&heldMutex);
    held.remove(m_state->key);
    released.wakeAll();
}

} // namespace FileCoordinator
