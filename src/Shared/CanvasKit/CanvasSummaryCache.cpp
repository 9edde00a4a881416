#include "Shared/CanvasKit/CanvasSummaryCache.h"

#include "Shared/CanvasKit/CanvasDocument.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/stat.h>

CanvasSummaryCache::Stamp CanvasSummaryCache::stampOf(const QString &path)
{
    // Nanosecond times and the change time, which moves with every write even when the size and
    // the modification time are set back: a board rewritten in place is never shown with its old
    // counts. A board saved by replacing the file shows as a new inode.
    Stamp stamp{path};
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
        stamp.size = qint64(info.st_size);
        stamp.inode = qint64(info.st_ino);
        stamp.modifiedNs = ns(info.st_mtim);
        stamp.changedNs = ns(info.st_ctim);
    }
    return stamp;
}

std::optional<QString> CanvasSummaryCache::summary(const QString &path)
{
    const Stamp stamp = stampOf(path);
    QMutexLocker locker(&m_lock);
    if (m_stamp == stamp)
        return m_summary;
    std::optional<QString> summary;
    try {
        summary = CanvasDocument::contentsOf(path).summary();
    } catch (const std::exception &) {
        summary.reset();
    }
    m_stamp = stamp;
    m_summary = summary;
    return summary;
}

void CanvasSummaryCache::remember(const QString &path, const QString &summary)
{
    const Stamp stamp = stampOf(path);
    if (stamp.size < 0)
        return;
    QMutexLocker locker(&m_lock);
    m_stamp = stamp;
    m_summary = summary;
}

CanvasSummaryCache &CanvasSummaryCache::shared()
{
    static CanvasSummaryCache cache;
    return cache;
}
